// The cart-list columns' layout arithmetic, from the design's first column.
#include "editors/CartStripGeometry.h"

#include <algorithm>

namespace {

// The design's column 1.
constexpr TwipsBox kLabel{60, 60, 2355, 255};
constexpr TwipsBox kCartBox{0, 360, 2055, 375};
constexpr TwipsBox kAddButton{2100, 360, 375, 375};
constexpr TwipsBox kList{0, 840, 2055, 1425};
constexpr int32_t kButtonSize = 375;
constexpr int32_t kRemoveTop = 840;
constexpr int32_t kUpTop = 1320;
constexpr int32_t kDownTop = 1740;

// A column's controls keep their column-1 tops and sizes and take a new left.
TwipsBox At(const TwipsBox& design, int32_t left) {
    return TwipsBox{left, design.Top, design.Width, design.Height};
}

} // namespace

CartStripGeometry::CartStripGeometry(int16_t numberSplits, int32_t columnWidth)
    : m_numberSplits(std::max<int16_t>(numberSplits, 1)),
      m_wider(std::max(0, columnWidth - DesignColumnWidth)) {}

int32_t CartStripGeometry::CartBoxLeft(int16_t s) const {
    if (s <= 1) {
        return kCartBox.Left;
    }
    return AddButtonLeft(static_cast<int16_t>(s - 1)) + kAddButton.Width + 120;
}

int32_t CartStripGeometry::AddButtonLeft(int16_t s) const {
    // Column 1 stands as designed; each later one is laid out from its cart box.
    if (s <= 1) {
        return kAddButton.Left + m_wider;
    }
    return CartBoxLeft(s) + kCartBox.Width + m_wider + 60;
}

TwipsBox CartStripGeometry::Label(int16_t s) const {
    const TwipsBox label = s <= 1 ? kLabel : At(kLabel, CartBoxLeft(s) + 60);
    return TwipsBox{label.Left, label.Top, label.Width + m_wider, label.Height};
}

TwipsBox CartStripGeometry::CartBox(int16_t s) const {
    return TwipsBox{CartBoxLeft(s), kCartBox.Top, kCartBox.Width + m_wider, kCartBox.Height};
}

TwipsBox CartStripGeometry::AddButton(int16_t s) const {
    return At(kAddButton, AddButtonLeft(s));
}

TwipsBox CartStripGeometry::List(int16_t s) const {
    return TwipsBox{CartBoxLeft(s), kList.Top, kList.Width + m_wider, kList.Height};
}

TwipsBox CartStripGeometry::RemoveButton(int16_t s) const {
    return TwipsBox{AddButtonLeft(s), kRemoveTop, kButtonSize, kButtonSize};
}

TwipsBox CartStripGeometry::UpButton(int16_t s) const {
    return TwipsBox{AddButtonLeft(s), kUpTop, kButtonSize, kButtonSize};
}

TwipsBox CartStripGeometry::DownButton(int16_t s) const {
    return TwipsBox{AddButtonLeft(s), kDownTop, kButtonSize, kButtonSize};
}

int32_t CartStripGeometry::StripWidth() const {
    return AddButton(m_numberSplits).Right();
}

int32_t CartStripGeometry::StripHeight() const {
    return kList.Top + kList.Height;
}

int32_t CartStripGeometry::ViewportWidth() const {
    if (!Scrolls()) {
        // Room for two columns at least, so one split's column does not stand alone in a
        // narrow dialog.
        return (kAddButton.Right() + m_wider + 120) * std::max<int32_t>(2, m_numberSplits);
    }
    // Three columns and half of the fourth in view: the cut column shows there is more.
    const TwipsBox fourth = List(4);
    return fourth.Left + fourth.Width / 2 + BorderWidth;
}

int32_t CartStripGeometry::ViewportInnerWidth() const {
    return Scrolls() ? ViewportWidth() - BorderWidth : ViewportWidth();
}

int32_t CartStripGeometry::ViewportHeight() const {
    return Scrolls() ? StripHeight() + ScrollBarHeight + BorderWidth : StripHeight();
}

TwipsBox CartStripGeometry::ScrollBar() const {
    if (!Scrolls()) {
        return {};
    }
    return TwipsBox{0, StripHeight(), ViewportInnerWidth(), ScrollBarHeight};
}

int32_t CartStripGeometry::ScrollMaximum() const {
    return Scrolls() ? std::max(0, StripWidth() - ViewportInnerWidth()) : 0;
}

int32_t CartStripGeometry::ScrollLargeChange() const {
    return kAddButton.Right() + m_wider;
}

int32_t CartStripGeometry::ScrollSmallChange() const {
    // A tenth of the large step, rounded half to even as the step was always rounded.
    const int32_t large = ScrollLargeChange();
    const int32_t whole = large / 10;
    const int32_t rest = large % 10;
    if (rest > 5 || (rest == 5 && whole % 2 == 1)) {
        return whole + 1;
    }
    return whole;
}
