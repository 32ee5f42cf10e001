// The dialogs' field helpers and the window-size limiter.
#include "controls/FormHelper.h"
#include "controls/ControlUnits.h"
#include "controls/uHWndGrab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(FormHelperTest, EnableFieldGreysADisabledFieldWithTheButtonFace) {
    QLineEdit box;
    FormHelper::EnableField(&box, false);
    EXPECT_FALSE(box.isEnabled());
    // Qt keeps a colour for each palette group and paints a disabled widget from Disabled, so that
    // group is named here.
    EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::Base),
              ControlUnits::ToQColor(ControlUnits::SystemButtonFace));
    // The same box is switched back, so grey left in the Active group would show.
    FormHelper::EnableField(&box, true);
    EXPECT_TRUE(box.isEnabled());
    EXPECT_EQ(box.palette().color(QPalette::Active, QPalette::Base),
              ControlUnits::ToQColor(ControlUnits::SystemWindow));
}

TEST(FormHelperTest, ComboIndexOfDataFindsTheFirstEntryCarryingTheValue) {
    QComboBox list;
    list.addItem("none");
    list.addItem("a", 7);
    list.addItem("b", 3);
    list.addItem("c", 7);
    // Entries 1 and 3 both carry 7; the lower index wins.
    EXPECT_EQ(FormHelper::ComboIndexOfData(&list, 7), 1);
    EXPECT_EQ(FormHelper::ComboIndexOfData(&list, 3), 2);
    EXPECT_EQ(FormHelper::ComboIndexOfData(&list, 0), -1); // an entry without data is no 0
    EXPECT_EQ(FormHelper::ComboIndexOfData(nullptr, 7), -1);
}

TEST(FormHelperTest, SelectAllTextSelectsTheWholeText) {
    // The blanks at both ends must be selected too.
    QLineEdit box("  some text ");
    FormHelper::SelectAllText(&box);
    EXPECT_EQ(box.selectedText(), "  some text ");
}

TEST(uHWndGrabTest, LimitsTheWindowOnlyWhileLimitingIsOn) {
    QWidget window;
    // Declared after the window it refers to, the limiter is destroyed before it.
    uHWndGrab limiter(window);
    limiter.setminwidth(5000);
    limiter.setminheight(3000);
    limiter.setmaxwidth(90000);
    limiter.setmaxheight(90000);
    // The setters alone leave the window free; the limits reach it once limiting is switched on.
    EXPECT_EQ(window.minimumWidth(), 0);
    limiter.setlimitsize(true);
    const double dpi = window.logicalDpiX();
    // Limits are given in twips: at 96 dpi, 5000 become 333 pixels and 90000 become 6000.
    EXPECT_EQ(window.minimumWidth(), ControlUnits::TwipsToPixels(5000, dpi));
    EXPECT_EQ(window.maximumWidth(), ControlUnits::TwipsToPixels(90000, dpi));
    // Qt holds a resize to the minimum size, so asking for 10 pixels stops at the limit.
    window.resize(10, 10);
    EXPECT_GE(window.width(), ControlUnits::TwipsToPixels(5000, dpi));
    limiter.setlimitsize(false);
    EXPECT_EQ(window.minimumWidth(), 0);
    // QWIDGETSIZE_MAX is Qt's default maximum, meaning no limit.
    EXPECT_EQ(window.maximumWidth(), QWIDGETSIZE_MAX);
}

} // namespace
