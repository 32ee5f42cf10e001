// The split-group panel of the main window as rules: pages, tabs, captions and group play.
#include "mainwindow/cCartGroupPages.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "mainwindow/ICartGroupPanelView.h"
#include "mainwindow/IMainWindowNetwork.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The buttons' inner margin: a caption is cut to the button's width less this, in twips.
constexpr int32_t kButtonCaptionMargin = 360;
// The tabs 0..4 stand for ranges 1..5; from base 100 on the page is reached by "More".
constexpr int16_t kFirstMoreBase = 100;

std::string WithoutAmpersands(std::string text) {
    std::erase(text, '&');
    return text;
}

// A caption's words, split at blanks.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) {
            words.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

// The caption broken into at most lines lines so that its widest line is as narrow as it can
// be; with its width.
std::pair<std::string, int32_t> WrapCaption(const std::string& caption, int16_t lines,
                                            const twGeneral::TextWidthFunction& measure) {
    const std::vector<std::string> words = Words(caption);
    // A name of many words stays on one line rather than being measured in every split.
    constexpr std::size_t kMostWords = 24;
    const std::size_t n = words.size();
    if (lines <= 1 || n <= 1 || n > kMostWords) {
        return {caption, measure(caption)};
    }
    const auto line = [&words](std::size_t from, std::size_t to) {
        std::string text = words[from];
        for (std::size_t k = from + 1; k < to; ++k) {
            text += ' ' + words[k];
        }
        return text;
    };
    // widest[j][i]: the narrowest widest line of words 0..i-1 on j lines; from[j][i] where the
    // last of those lines starts.
    constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
    const auto most = static_cast<std::size_t>(lines);
    std::vector<std::vector<int32_t>> widest(most + 1, std::vector<int32_t>(n + 1, kNone));
    std::vector<std::vector<std::size_t>> from(most + 1, std::vector<std::size_t>(n + 1, 0));
    std::vector<std::vector<int32_t>> width(n, std::vector<int32_t>(n + 1, 0));
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b <= n; ++b) {
            width[a][b] = measure(line(a, b));
        }
    }
    widest[0][0] = 0;
    for (std::size_t j = 1; j <= most; ++j) {
        for (std::size_t i = 1; i <= n; ++i) {
            for (std::size_t k = 0; k < i; ++k) {
                if (widest[j - 1][k] == kNone) {
                    continue;
                }
                const int32_t candidate = std::max(widest[j - 1][k], width[k][i]);
                // Of equal widths, the break that keeps more words on the earlier lines.
                if (candidate <= widest[j][i]) {
                    widest[j][i] = candidate;
                    from[j][i] = k;
                }
            }
        }
    }
    std::size_t best = 1;
    for (std::size_t j = 2; j <= most; ++j) {
        // More lines only where they make the caption narrower.
        if (widest[j][n] < widest[best][n]) {
            best = j;
        }
    }
    std::string text;
    for (std::size_t j = best, end = n; j > 0; --j) {
        const std::size_t start = from[j][end];
        text = line(start, end) + (text.empty() ? "" : "\n" + text);
        end = start;
    }
    return {text, widest[best][n]};
}

} // namespace

cCartGroupPages::cCartGroupPages(const SplitWindowList& splitWindows) : m_splitWindows(splitWindows) {
    m_tabCaptions[MoreTab] = "More";
}

void cCartGroupPages::SetButtonTextMeasure(twGeneral::TextWidthFunction measure, int32_t buttonWidth) {
    const bool redraw = buttonWidth != m_buttonWidth || !m_measure;
    m_measure = std::move(measure);
    m_buttonWidth = buttonWidth;
    // The captions drawn before the panel had its real width were cut to the wrong width.
    if (redraw) {
        UpdateCartGroupDisplay();
    }
}

// ---- The page ----

bool cCartGroupPages::SetDisplayCartGroupRangeBase(int16_t NewBase, bool NotifyNetwork) {
    if (NewBase < 0 || NewBase > MaxRangeBase) {
        return false;
    }
    // The strip raises its click for each tab the program selects; the guard keeps those
    // clicks from choosing a page (and announcing it) themselves.
    m_pageGuard = true;
    if (m_rangesVisible) {
        HideCartGroupRangeDisplay();
    }
    m_rangeBase = static_cast<int16_t>((NewBase / NumberButtons) * NumberButtons);
    if (m_rangeBase < kFirstMoreBase) {
        SelectTab(static_cast<int16_t>(m_rangeBase / NumberButtons));
        SetTabCaption(MoreTab, "More");
    } else {
        SelectTab(MoreTab);
        SetTabCaption(MoreTab, RangeName(static_cast<int16_t>(m_rangeBase / NumberButtons + 1)) + " (More)");
    }
    m_pageGuard = false;
    UpdateCartGroupDisplay();

    // The page goes out after the buttons show it, so a slave never shows a page its master
    // has not drawn yet.
    if (NotifyNetwork && Network != nullptr) {
        Network->SendMessageToNetwork("DIS CG RG," + std::to_string(m_rangeBase), 0, true);
    }
    const int16_t numberSplits = Settings != nullptr ? Settings->NumberSplits() : 0;
    for (int16_t n = 1; n <= numberSplits && n < static_cast<int16_t>(m_splitWindows.size()); ++n) {
        if (m_splitWindows[n] != nullptr) {
            m_splitWindows[n]->SendCurrentDisplayInformation(0, false);
        }
    }
    return true;
}

void cCartGroupPages::UpdateCartGroupTabs() {
    m_pageGuard = true;
    for (int16_t tab = 0; tab < MoreTab; ++tab) {
        SetTabCaption(tab, RangeName(static_cast<int16_t>(tab + 1)));
    }
    SetTabCaption(MoreTab, "More");
    m_pageGuard = false;

    // The range panels are drawn with a mnemonic-free caption: an "&" would be shown as is.
    for (int16_t i = 1; i <= NumberRanges; ++i) {
        m_rangeCaptions[i] = WithoutAmpersands(RangeName(i));
        if (View != nullptr) {
            View->SetRangePanelCaption(i, m_rangeCaptions[i]);
        }
    }
    SetDisplayCartGroupRangeBase(m_rangeBase, false);
}

void cCartGroupPages::UpdateCartGroupDisplay() {
    for (int16_t i = 1; i <= NumberButtons; ++i) {
        const auto groupNo = static_cast<int16_t>(m_rangeBase + i);
        const bool inUse = Splits != nullptr && Splits->IsCartGroupInUse(groupNo, true);
        m_buttonCaptions[i] = ButtonCaptionFor(groupNo, inUse);
        m_buttonEnabled[i] = inUse;
        if (View != nullptr) {
            View->SetCartGroupButton(i, m_buttonCaptions[i], inUse);
        }
    }
}

std::string cCartGroupPages::ButtonCaptionFor(int16_t GroupNo, bool InUse) const {
    std::string caption;
    if (Splits != nullptr && Splits->CartGroups() != nullptr) {
        if (const auto group = Splits->CartGroups()->CartGroup(GroupNo)) {
            caption = group->GroupName;
        }
    }
    if (caption.empty() && InUse) {
        caption = "Group " + std::to_string(GroupNo);
    }
    if (m_measure) {
        caption = twGeneral::FitTextToWidth(m_measure, caption, m_buttonWidth - kButtonCaptionMargin);
    }
    float shortest = 0;
    float longest = -1;
    float priority = 0;
    if (Splits == nullptr || !Splits->GetCartGroupLength(GroupNo, shortest, longest, priority, false)) {
        longest = -1;
    }
    if (longest > 0) {
        // Lengths read alike everywhere on screen: "m:ss", "h:mm:ss" from an hour.
        caption += " \r\n" + DateTimeHelper::SecondsToText(longest, 203);
    }
    return caption;
}

// ---- The range picture ----

void cCartGroupPages::ToggleCartGroupRangeDisplay() {
    if (m_rangesVisible) {
        HideCartGroupRangeDisplay();
    } else {
        ShowCartGroupRangeDisplay();
    }
}

void cCartGroupPages::ShowCartGroupRangeDisplay() {
    // Without the guard: the strip's click then only moves the focus, since "More" is no page.
    SelectTab(MoreTab);
    m_rangesVisible = true;
    if (View != nullptr) {
        View->ShowRangePicture(true);
    }
}

void cCartGroupPages::HideCartGroupRangeDisplay() {
    m_rangesVisible = false;
    if (View != nullptr) {
        View->ShowRangePicture(false);
    }
    // A page change hides the picture inside its own guarded stretch, which must outlast this.
    const bool guardBefore = m_pageGuard;
    m_pageGuard = true;
    SelectTab(static_cast<int16_t>(GeneralHelper::ClampLong(m_rangeBase / NumberButtons, 0, MoreTab)));
    m_pageGuard = guardBefore;
}

// ---- Input ----

void cCartGroupPages::hovCartGroup_Click(int16_t Index) {
    if (!SplitGroupsFeature) {
        return;
    }
    const auto groupNo = static_cast<int16_t>(m_rangeBase + Index);
    if (Network != nullptr) {
        Network->SendCGPlay(groupNo);
    }
    if (Splits != nullptr) {
        Splits->CartGroupPlay(groupNo, 0);
    }
    FocusFirstSplitWindow();
}

void cCartGroupPages::pnlCartGroupRange_Click(int16_t Index) {
    SetDisplayCartGroupRangeBase(static_cast<int16_t>((Index - 1) * NumberButtons), true);
    HideCartGroupRangeDisplay();
}

void cCartGroupPages::tbsCartGroups_Click(int16_t SelectedTab) {
    m_selectedTab = SelectedTab;
    if (m_pageGuard) {
        return;
    }
    if (SelectedTab >= 0 && SelectedTab < MoreTab) {
        SetDisplayCartGroupRangeBase(static_cast<int16_t>(SelectedTab * NumberButtons), true);
    }
    FocusFirstSplitWindow();
}

void cCartGroupPages::tbsCartGroups_MouseUp(float Y, float MoreTop, float MoreBottom) {
    if (Y >= MoreTop && Y < MoreBottom) {
        ToggleCartGroupRangeDisplay();
    }
}

void cCartGroupPages::SetCartGroupButtonHighlighted(int16_t Index, bool Highlighted) {
    if (View != nullptr && Index >= 1 && Index <= NumberButtons) {
        View->SetCartGroupButtonHighlighted(Index, Highlighted);
    }
}

// ---- Layout ----

CartGroupPanelLayout cCartGroupPages::Layout(int32_t StripWidth, int32_t StripHeight, int32_t TabHeight) {
    // Margins of the buttons and of the range picture inside the strip, in twips.
    constexpr double kMargin = 120;
    constexpr int32_t kButtonInset = 30;
    constexpr int32_t kPictureInset = 60;
    constexpr int32_t kPanelGap = 30;
    CartGroupPanelLayout layout;
    const auto height = static_cast<int32_t>(std::nearbyint((StripHeight - kMargin) / NumberButtons));
    const auto width = static_cast<int32_t>(std::nearbyint(StripWidth - TabHeight - kMargin));
    layout.RangePicture = {kPictureInset, kPictureInset, width, static_cast<int32_t>(StripHeight - kMargin)};
    for (int16_t i = 1; i <= NumberButtons; ++i) {
        layout.Buttons[i] = {kButtonInset, kButtonInset + height * (i - 1), width, height};
        layout.RangePanels[i] = {0, height * (i - 1), width, height - kPanelGap};
    }
    return layout;
}

TabCaptionLines cCartGroupPages::WrapTabCaptions(const std::array<std::string, NumberTabs>& Captions,
                                                 int32_t Length, int32_t Padding,
                                                 const twGeneral::TextWidthFunction& Measure) {
    TabCaptionLines wrapped;
    for (int16_t lines = 1; lines <= MaxTabLines; ++lines) {
        int64_t total = 0;
        for (std::size_t tab = 0; tab < Captions.size(); ++tab) {
            auto [text, width] = WrapCaption(Captions[tab], lines, Measure);
            total += width + Padding;
            wrapped.Texts[tab] = std::move(text);
        }
        wrapped.Fits = total <= Length;
        if (wrapped.Fits) {
            break;
        }
    }
    wrapped.Lines = 1;
    for (const std::string& text : wrapped.Texts) {
        wrapped.Lines = std::max<int16_t>(
            wrapped.Lines, static_cast<int16_t>(1 + std::count(text.begin(), text.end(), '\n')));
    }
    return wrapped;
}

// ---- What is shown ----

std::string cCartGroupPages::TabCaption(int16_t Tab) const {
    return Tab >= 0 && Tab < NumberTabs ? m_tabCaptions[Tab] : std::string();
}

std::string cCartGroupPages::ButtonCaption(int16_t Index) const {
    return Index >= 1 && Index <= NumberButtons ? m_buttonCaptions[Index] : std::string();
}

bool cCartGroupPages::ButtonEnabled(int16_t Index) const {
    return Index >= 1 && Index <= NumberButtons && m_buttonEnabled[Index];
}

std::string cCartGroupPages::RangePanelCaption(int16_t Index) const {
    return Index >= 1 && Index <= NumberRanges ? m_rangeCaptions[Index] : std::string();
}

// ---- Helpers ----

std::string cCartGroupPages::RangeName(int16_t Range) {
    if (Splits == nullptr || Splits->CartGroups() == nullptr) {
        return {};
    }
    return Splits->CartGroups()->CartGroupRangeName(Range);
}

void cCartGroupPages::SelectTab(int16_t Tab) {
    m_selectedTab = Tab;
    if (View != nullptr) {
        View->SelectTab(Tab);
    }
}

void cCartGroupPages::SetTabCaption(int16_t Tab, const std::string& Caption) {
    m_tabCaptions[Tab] = Caption;
    if (View != nullptr) {
        View->SetTabCaption(Tab, Caption);
    }
}

void cCartGroupPages::FocusFirstSplitWindow() {
    if (m_splitWindows[1] != nullptr) {
        m_splitWindows[1]->SetFocus();
    }
}
