// Our own widgets: the hover button's colours and highlight as drawn, the panel's press,
// release and click, and the clock strip's repaints.
#include "controls/ControlUnits.h"
#include "controls/uClockStrip.h"
#include "controls/uHoverButton.h"
#include "controls/uPanel.h"
#include "support/PaintWatch.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Grabbing renders the widget into a pixmap whether or not it is shown, so the colour tests need
// neither a visible window nor an event loop.
QColor DrawnAt(QWidget& widget, QPoint at) {
    return widget.grab().toImage().pixelColor(at);
}

// Sends the event straight to the widget and returns once it has been handled, so callbacks have
// run by the next line. With no hit testing on the way, even a point outside the widget reaches
// it.
void Mouse(QWidget& widget, QEvent::Type type, QPoint at) {
    // Qt's held buttons describe the state after the event: a press includes the left button, a
    // release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

TEST(uHoverButtonTest, DrawsItsBackColourAndTheHighlightOverIt) {
    uHoverButton button;
    button.resize(80, 40);
    button.SetCaption("Group 7\r\n00:20");
    EXPECT_EQ(button.Caption(), "Group 7\n00:20");

    // Red sits in the low byte: 0x1010FF is blue 0x10, green 0x10, red 0xFF.
    button.SetBackColour(0x1010FF);
    EXPECT_EQ(DrawnAt(button, {4, 4}), QColor(0xFF, 0x10, 0x10));

    button.SetHighlighted(true);
    // Only a difference from the back colour is required, so the highlight's exact shade may
    // change freely.
    const QColor lit = DrawnAt(button, {4, 4});
    EXPECT_NE(lit, QColor(0xFF, 0x10, 0x10));
    button.SetHighlighted(false);
    EXPECT_EQ(DrawnAt(button, {4, 4}), QColor(0xFF, 0x10, 0x10));
}

TEST(uPanelTest, APressAndAReleaseInsideMakeAClickButAReleaseOutsideDoesNot) {
    uPanel panel;
    panel.resize(60, 60);
    std::vector<std::string> seen;
    panel.Pressed = [&] { seen.push_back("pressed"); };
    panel.Released = [&] { seen.push_back("released"); };
    panel.Clicked = [&] { seen.push_back("clicked"); };

    Mouse(panel, QEvent::MouseButtonPress, {10, 10});
    Mouse(panel, QEvent::MouseButtonRelease, {12, 12});
    Mouse(panel, QEvent::MouseButtonPress, {10, 10});
    // x = 200 lies beyond the 60-pixel panel: the release is still reported, but no click follows.
    Mouse(panel, QEvent::MouseButtonRelease, {200, 12});

    EXPECT_THAT(seen, ElementsAre("pressed", "released", "clicked", "pressed", "released"));
}

TEST(uPanelTest, DrawsItsCaptionOnItsBackColour) {
    uPanel panel;
    panel.resize(100, 20);
    panel.SetCaption(" Master: (Off)");
    panel.SetBackColour(0x0000FF);
    EXPECT_EQ(panel.Caption(), " Master: (Off)");
    // Four pixels in from the right edge, the sample has to miss the caption's text.
    EXPECT_EQ(DrawnAt(panel, {panel.width() - 4, 4}), QColor(255, 0, 0));
}

} // namespace

TEST(uClockStripTest, APassInTheSameSecondPaintsNothingAndANewSecondOnlyTheTime) {
    uClockStrip strip;
    QTime now(10, 15, 30, 100);
    // The clock is captured by reference, so advancing the local value moves the strip's time.
    strip.Now = [&now] { return now; };
    strip.SetCaption("On air");
    strip.resize(600, 80);
    strip.show();
    PaintWatch watch(strip);
    watch.Reset();

    // 30.100 s becomes 30.600 s, still second 30; the next half second gives 31.100 s and a new
    // second.
    now = now.addMSecs(500);
    strip.Tick();
    PaintWatch::Settle();
    EXPECT_EQ(watch.Paints, 0);

    now = now.addMSecs(500);
    strip.Tick();
    PaintWatch::Settle();
    EXPECT_EQ(watch.Paints, 1);
    EXPECT_EQ(watch.Painted, QRegion(QRect(strip.width() - strip.ReservedWidth(), 0, strip.ReservedWidth(),
                                           strip.height())));
    EXPECT_EQ(watch.OnScreen(), watch.Fresh());
}

TEST(uWidgetsTest, SettingWhatIsShownAlreadyRepaintsNothingAndAChangeRepaints) {
    uPanel panel;
    uHoverButton button;
    // What a pass sets again and again: the same value repaints nothing, a new one repaints.
    const std::vector<std::pair<QWidget*, std::function<void(int)>>> setters = {
        {&panel, [&](int n) { panel.SetCaption("Split " + std::to_string(n)); }},
        {&panel, [&](int n) { panel.SetBackColour(n); }},
        {&panel, [&](int n) { panel.SetSunken(n % 2 == 1); }},
        {&button, [&](int n) { button.SetCaption("Group\r\n00:0" + std::to_string(n)); }},
        {&button, [&](int n) { button.SetBackColour(n); }},
        {&button, [&](int n) { button.SetHighlighted(n % 2 == 1); }},
    };
    for (std::size_t i = 0; i < setters.size(); ++i) {
        QWidget& widget = *setters[i].first;
        widget.resize(80, 40);
        widget.show();
        // Sets the baseline before watching, so the second call with 1 is a true repeat.
        setters[i].second(1);
        PaintWatch watch(widget);
        watch.Reset();
        setters[i].second(1);
        PaintWatch::Settle();
        EXPECT_EQ(watch.Paints, 0) << "setter " << i;
        // 2 differs from 1 for the flag setters too: n % 2 == 1 turns from true to false.
        setters[i].second(2);
        PaintWatch::Settle();
        EXPECT_EQ(watch.Paints, 1) << "setter " << i;
    }
}
