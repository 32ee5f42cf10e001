// The log view widget with real fonts, offscreen: the rows' fills where the logic put them,
// the inverted drop marker, drags and drops handed over as Qt delivers them, and the texts
// measured again when the log's font changes.
#include "SplitDisplayTest.h"

#include "controls/ControlUnits.h"
#include "splitdisplay/LogView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>

#include <gmock/gmock.h>

#include <algorithm>
#include <map>

using ::testing::ElementsAre;

class LogViewWidgetTest : public SplitDisplayTest {
protected:
    static constexpr float kTen = 10 * 3600;
    static constexpr float kEleven = 11 * 3600;

    // Both splits hold the same 10:00 break (the current one: green) and different 11:00
    // breaks (30 s against 60 s: red in both windows).
    void SetUp() override {
        SplitDisplayTest::SetUp();
        ConfigureSplits(2);
        AddCart("100", "Advert", 30);
        AddCart("101", "Other", 30);
        AddCart("501", "Dropped", 10);
        WriteLog(1, kDay, Line(kTen, "100", "Advert") + Line(kEleven, "100", "Advert"));
        WriteLog(2, kDay,
                 Line(kTen, "100", "Advert") + Line(kEleven, "100", "Advert") +
                     Line(kEleven, "101", "Other"));
        LoadProfile();
    }

    static QRgb Rgb(int32_t colour) { return ControlUnits::ToQColor(colour).rgb(); }
    // A point just inside the row box's fill, clear of its edge and of the texts.
    static QPoint InsideRow(const LogView& view, const LogDrawing& box) {
        return {view.ToPixels(box.X1) + 1, view.ToPixels(box.Y1) + 1};
    }
    static std::vector<LogDrawing> RowBoxes(const LogView& view) {
        std::vector<LogDrawing> boxes;
        for (const LogDrawing& d : view.Picture().Drawings) {
            if (d.What == LogDrawing::Kind::Box && d.Edge == LogViewModel::RowEdge) {
                boxes.push_back(d);
            }
        }
        return boxes;
    }
};

TEST_F(LogViewWidgetTest, AGrabbedViewShowsTheRowFillsWhereTheLogicDrewThem) {
    SplitDisplayController controller(View);
    LogView view(controller);
    view.resize(400, 300);
    EXPECT_EQ(view.ScaleWidth(), 6000);
    EXPECT_EQ(view.ScaleHeight(), 4500);
    controller.SetSplit(&SplitAt(1));
    controller.UpdateLogDisplay(true);

    const auto boxes = RowBoxes(view);
    ASSERT_EQ(boxes.size(), 2u);
    // A line of the real font is more than 10 and less than 30 pixels high at 96 dpi.
    EXPECT_GT(view.TextHeight("W"), 150);
    EXPECT_LT(view.TextHeight("W"), 450);
    const QImage image = view.grab().toImage();
    ASSERT_EQ(image.width(), 400);
    EXPECT_EQ(image.pixel(InsideRow(view, boxes[0])),
              Rgb(MainWindow.RendererBackColour(IMainWindowServices::Renderer::Green)));
    EXPECT_EQ(image.pixel(InsideRow(view, boxes[1])),
              Rgb(MainWindow.RendererBackColour(IMainWindowServices::Renderer::Red)));
    // The edge of the box, and the background between the rows.
    EXPECT_EQ(image.pixel(view.ToPixels(boxes[0].X1), view.ToPixels(boxes[0].Y1) + 3),
              Rgb(LogViewModel::RowEdge));
    EXPECT_EQ(image.pixel(InsideRow(view, boxes[0]).x(), view.ToPixels(boxes[0].Y2) + 1),
              Rgb(MainWindow.RendererPanelColour(IMainWindowServices::Renderer::Advert)));
}

// The 10:00 break aired (played whole): its row is filled in the windows' own colour, and the
// 11:00 break the split stands on now is the green one.
TEST_F(LogViewWidgetTest, AGrabbedViewShowsAnAiredBreakInTheAiredColour) {
    SplitDisplayController controller(View);
    LogView view(controller);
    view.resize(400, 300);
    controller.SetSplit(&SplitAt(1));
    Settings->BreakLengthMismatchThreshold = 60;
    ASSERT_TRUE(Splits->BreakPlay(SDate{kDay, kTen}, 0));
    Play(35, 0.5);
    ASSERT_FALSE(Splits->LogRunning());
    ASSERT_EQ(SplitAt(1).GetCurrentBreakDate().Seconds, kEleven);
    controller.DisplayBreak(kTen);

    const auto boxes = RowBoxes(view);
    ASSERT_EQ(boxes.size(), 2u);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixel(InsideRow(view, boxes[0])),
              Rgb(MainWindow.RendererBackColour(IMainWindowServices::Renderer::Default)));
    EXPECT_EQ(image.pixel(InsideRow(view, boxes[1])),
              Rgb(MainWindow.RendererBackColour(IMainWindowServices::Renderer::Green)));
}

TEST_F(LogViewWidgetTest, DragsAndDropsReachTheLogicInTwipsAndTheMarkerInvertsTheRow) {
    SplitDisplayController controller(View);
    LogView view(controller);
    view.resize(400, 300);
    view.show();
    controller.SetSplit(&SplitAt(1));
    controller.UpdateLogDisplay(true);
    const DisplayRow row = controller.DisplayRows[1];
    const QPoint point(100, view.ToPixels(row.Top) + 2);

    QMimeData data;
    data.setText("!TWHardDiskItem Reference=501 Title=Dropped");
    QDragEnterEvent enter(QPoint(100, 1), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    EXPECT_EQ(controller.Drop.DropTargetRow, 1);
    ASSERT_EQ(view.DropMarkerY(), row.Top);

    // The marker inverts what lies under it: the green fill at the row's first text line.
    const QImage image = view.grab().toImage();
    const QColor green =
        ControlUnits::ToQColor(MainWindow.RendererBackColour(IMainWindowServices::Renderer::Green));
    const QColor marked = image.pixelColor(view.ToPixels(30) + 1, view.ToPixels(row.Top));
    EXPECT_EQ(marked, QColor(255 - green.red(), 255 - green.green(), 255 - green.blue()));

    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    const ItemListPtr items = SplitAt(1).GetBreak(1, 1, true);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(1)->HDReference(), "501");
    EXPECT_EQ(view.DropMarkerY(), -1);

    // Text that is no media item is refused.
    QMimeData other;
    other.setText("hello");
    QDragMoveEvent refused(point, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(LogViewWidgetTest, ARightClickReachesTheBreakMenuWithTheRowsBreakTime) {
    SplitDisplayController controller(View);
    LogView view(controller);
    view.resize(400, 300);
    controller.SetSplit(&SplitAt(1));
    controller.UpdateLogDisplay(true);
    const DisplayRow row = controller.DisplayRows[2];
    const QPointF point(100, view.ToPixels(row.Top) + 2);

    QMouseEvent left(QEvent::MouseButtonPress, point, view.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &left);
    EXPECT_TRUE(MainWindow.BreakMenuSeconds.empty());

    int32_t highlighted = -1;
    MainWindow.WhileBreakMenuOpen = [&] { highlighted = view.HighlightTop(); };
    QMouseEvent right(QEvent::MouseButtonPress, point, view.mapToGlobal(point), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &right);
    EXPECT_EQ(MainWindow.BreakMenuSeconds, std::vector<float>{kEleven});
    EXPECT_EQ(highlighted, row.Top);
    EXPECT_EQ(view.HighlightTop(), -1);
}

// The log's font changes on a live view (the large font switched on, or off): every text is
// measured again in the new font, so the lengths and totals painted in it end at the view's
// right margin, where the logic put them, not where the old font's widths would.
class LogViewFontChangeTest : public LogViewWidgetTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LogViewFontChangeTest, TheTextsAreMeasuredAgainInTheNewFont) {
    const bool largeFirst = GetParam();
    SplitDisplayController controller(View);
    LogView view(controller);
    view.resize(400, 300);
    controller.SetSplit(&SplitAt(2));
    Settings->DisplayLogUseLargeFont = largeFirst;
    controller.UpdateLogDisplay(true);
    const int32_t widthBefore = view.TextWidth("Advert");
    Settings->DisplayLogUseLargeFont = !largeFirst;
    controller.UpdateLogDisplay(true);

    ASSERT_EQ(view.Picture().FontSize, largeFirst ? 12 : 16);
    const QFontMetrics metrics(ControlUnits::MakeFont("Arial", view.Picture().FontSize), &view);
    EXPECT_NE(view.TextWidth("Advert"), widthBefore);
    EXPECT_EQ(view.TextWidth("Advert"), view.ToTwips(metrics.horizontalAdvance("Advert")));
    // Each row's last text ends at the margin, 120 twips in from the right.
    std::map<int, int> rowEnds;
    for (const IDrawnTexts::DrawnText& text : view.TextsDrawn()) {
        rowEnds[text.Box.y()] = std::max(rowEnds[text.Box.y()], text.Box.x() + text.Box.width());
    }
    ASSERT_EQ(rowEnds.size(), 5u);
    const int margin = view.ToPixels(view.ScaleWidth() - 120);
    for (const auto& [top, end] : rowEnds) {
        EXPECT_NEAR(end, margin, 1) << "the row at " << top << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, LogViewFontChangeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "LargeToNormal" : "NormalToLarge";
                         });
