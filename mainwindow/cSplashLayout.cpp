// The splash window's places, step icons and fade.
#include "mainwindow/cSplashLayout.h"

#include "platform/AppInfo.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Five steps have a plain key and one ending in "on"; "lt" stands alone. A key missing here is
// refused by SetIconInfo.
constexpr std::array<const char*, 11> PictureKeys = {
    "local",          "localon",          "playout",  "playouton",  "security", "securityon",
    "opendatabase",   "opendatabaseon",   "validate", "validateon", "lt",
};

} // namespace

cSplashLayout::cSplashLayout() {
    Load();
}

bool cSplashLayout::IsKnownPicture(const std::string& key) {
    return std::find(PictureKeys.begin(), PictureKeys.end(), key) != PictureKeys.end();
}

void cSplashLayout::Load() {
    // Two thirds of the spare width go to the left: (9000 - 6000) * 2 / 3 = 2000.
    m_logo.Left = (InnerWidth - m_logo.Width) * 2 / 3;
    // The word ends inside the logo's width, just above its bottom edge.
    m_productName.Left = m_logo.Left - 630;
    m_productName.Top = m_logo.Top + m_logo.Height - 60 - m_productName.Height;
    // A fade cut off before its end starts again from white at the next Load.
    if (!m_fadeDone) {
        m_productNameColour = White;
    }
    // Put back to its designed place before any icons are laid out, because SetNumberIcons takes
    // the slot width from its left edge and then makes the box taller.
    m_company = {InnerWidth - 1755, InnerHeight - 855, 1755, 855};
    SetNumberIcons(0);
}

void cSplashLayout::Unload() {
    SetNumberIcons(0);
    m_lastIconChangedIndex = 0;
}

void cSplashLayout::SetNumberIcons(int16_t n) {
    if (n <= 0) {
        for (std::size_t i = 1; i < m_icons.size(); ++i) {
            m_icons[i].Picture.clear();
            m_icons[i].Caption.clear();
            m_icons[i].Visible = false;
        }
        m_numberIcons = 0;
        return;
    }
    // With the box at 7245 and five icons, a slot is (7245 - 120) / 5 = 1425 wide.
    const int32_t slot = static_cast<int32_t>(std::lround((m_company.Left - 120) / static_cast<double>(n)));
    // One more than n, as element 0 is unused. The list is not shrunk; surplus icons are hidden
    // below.
    if (m_icons.size() < static_cast<std::size_t>(n) + 1) {
        m_icons.resize(static_cast<std::size_t>(n) + 1);
    }
    for (int32_t i = 1; i <= n; ++i) {
        auto& icon = m_icons[static_cast<std::size_t>(i)];
        // Centred in its slot: for slots of 1425 the first icon stands at 472 + 60 = 532 and the
        // second at 1957; the top is 4005.
        icon.Icon = {(slot - IconSize) / 2 + (i - 1) * slot + 60, InnerHeight - 90 - IconSize - CaptionHeight,
                     IconSize, IconSize};
        icon.Label.Width = slot - 60;
        icon.Label.Height = CaptionHeight;
        icon.Label.Left = icon.Icon.Left + (IconSize - icon.Label.Width) / 2;
        icon.Label.Top = InnerHeight - 90 - CaptionHeight;
        icon.Visible = true;
    }
    for (std::size_t i = static_cast<std::size_t>(n) + 1; i < m_icons.size(); ++i) {
        m_icons[i].Picture.clear();
        m_icons[i].Visible = false;
    }
    // The company box reaches from just above the icon row to the bottom edge.
    m_company.Left = InnerWidth - m_company.Width;
    // With the icons at 4005 the box starts at 3945 and is 1020 high.
    m_company.Top = m_icons[1].Icon.Top - 60;
    m_company.Height = InnerHeight - m_company.Top;
    m_numberIcons = n;
}

void cSplashLayout::SetIconInfo(int16_t IconIndex, const std::string& IconReference,
                                const std::string& IconDescription) {
    if (IconIndex <= 0 || IconIndex > m_numberIcons) {
        return;
    }
    auto& icon = m_icons[static_cast<std::size_t>(IconIndex)];
    if (IsKnownPicture(IconReference)) {
        icon.Picture = IconReference;
    }
    icon.Caption = IconDescription;
    // Noted even when the key was unknown and the old picture stayed, since the caption has
    // changed.
    m_lastIconChangedIndex = IconIndex;
}

bool cSplashLayout::FadeStep() {
    if (m_fadeDone) {
        return false;
    }
    bool changed = false;
    uint32_t colour = 0;
    // Takes the three colour bytes in turn. From 255 to 43, 42 passes reach 45 and the 43rd is
    // held at 43; the 44th changes nothing and ends the fade.
    for (int shift = 0; shift <= 16; shift += 8) {
        int32_t channel = static_cast<int32_t>((m_productNameColour >> shift) & 0xFF);
        const int32_t target = static_cast<int32_t>((FadeTarget >> shift) & 0xFF);
        if (channel > target) {
            channel = std::max(channel - 5, target);
            changed = true;
        }
        colour |= static_cast<uint32_t>(channel) << shift;
    }
    if (!changed) {
        m_fadeDone = true;
        return false;
    }
    m_productNameColour = colour;
    return true;
}

TwipsRect cSplashLayout::Bars() const {
    // Centred on the box's present height, so it moves with SetNumberIcons: a height of 1020 gives
    // a top of 150.
    return {60, (m_company.Height - BarsSize) / 2, BarsSize, BarsSize};
}

int32_t cSplashLayout::NameLabelsTop(int32_t labelHeight) const {
    const auto bars = Bars();
    return bars.Top + bars.Height - labelHeight;
}

std::string cSplashLayout::VersionText() {
    return "Version " + std::to_string(AppInfo::VersionMajor()) + "." + std::to_string(AppInfo::VersionMinor()) +
           "." + std::to_string(AppInfo::VersionRevision());
}
