// The split window and its tiles as widgets, offscreen at 96 dpi, on real splits playing to the
// null output: what the tiles show of a playing break and a playing group, the close rule,
// key preview, the status-bar panels' clicks, the layout, and the window hosted frameless in a
// main window's area.
#include "SplitDisplayTest.h"

#include "controls/ControlUnits.h"
#include "controls/LayoutCheck.h"
#include "controls/uHoverButton.h"
#include "controls/uPanel.h"
#include "coordinator/LumoraNet4ZE_FN.h"
#include "splitdisplay/LogPlayerProgress.h"
#include "splitdisplay/LogView.h"
#include "splitdisplay/ProgressView.h"
#include "splitdisplay/SplitDisplayFactory.h"
#include "splitdisplay/SplitWindowLayout.h"
#include "splitdisplay/frmSplitDisplay.h"
#include "splitdisplay/uCGPlayer.h"
#include "splitdisplay/uLogPlayer.h"
#include "support/PaintWatch.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <filesystem>

#include <algorithm>

using ::testing::ElementsAre;

class frmSplitDisplayTest : public SplitDisplayTest {
protected:
    static constexpr float kTen = 10 * 3600;

    // Two splits; split 1's 10:00 break holds three adverts of 20 s, the second without
    // audio; cart "200" is a 30 s jingle whose intro ends at 8 s.
    void SetUp() override {
        SplitDisplayTest::SetUp();
        ConfigureSplits(2);
        AddCart("101", "First advert", 20);
        AddCart("102", "Silent", 0);
        AddCart("103", "Third advert", 20);
        AddCart("200", "Jingle", 30);
        WriteFile("Media/200.ini", "[Item]\r\nTitle=Jingle\r\nIntroEnd=8\r\n");
        WriteLog(1, kDay,
                 Line(kTen, "101", "First advert", 20) + Line(kTen, "102", "Silent", 20) +
                     Line(kTen, "103", "Third advert", 20));
        WriteLog(2, kDay, Line(kTen, "101", "First advert", 20));
        LoadProfile();
    }
    void TearDown() override {
        Windows.clear();
        SplitDisplayTest::TearDown();
    }

    // A window of split n on its own, laid out at 600 x 500 pixels, bound to its split.
    frmSplitDisplay& OpenWindow(int16_t n) {
        Windows.push_back(std::make_unique<frmSplitDisplay>(n, nullptr, BaseFor(n), BaseFor(n)));
        frmSplitDisplay& window = *Windows.back();
        window.resize(600, 500);
        window.show();
        window.SetSplit(&SplitAt(n));
        return window;
    }

    static std::vector<std::string> Column(const QTreeWidget& list, int column, int role = Qt::DisplayRole) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            texts.push_back(list.topLevelItem(i)->data(column, role).toString().toStdString());
        }
        return texts;
    }
    static QRgb Rgb(int32_t colour) { return ControlUnits::ToQColor(colour).rgb(); }
    // The colour of the bar's played part, a pixel in from its left end and half way down.
    static QRgb PlayedPixel(ProgressView& bar) { return bar.grab().toImage().pixel(1, bar.height() / 2); }
    static bool Key(QWidget& target, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&target, &press);
        return press.isAccepted();
    }
    static void Click(QWidget& target) {
        const QPointF point(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, point, target.mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, target.mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &release);
    }
    static void Mouse(QWidget& target, QEvent::Type type, QPointF point, Qt::MouseButton button,
                      Qt::MouseButtons held) {
        QMouseEvent event(type, point, target.mapToGlobal(point), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
    }

    std::vector<std::unique_ptr<frmSplitDisplay>> Windows;
};

TEST_F(frmSplitDisplayTest, TheLogTileListsThePlayingBreakAndPaintsItsPlayedPart) {
    frmSplitDisplay& window = OpenWindow(1);
    uLogPlayer& tile = window.LogPlayer();
    // Loaded but closed: every row plain, and no played part.
    EXPECT_THAT(Column(tile.ItemsList(), 0, Qt::UserRole), ElementsAre("i1", "i3"));
    EXPECT_THAT(Column(tile.ItemsList(), 0), ElementsAre("First advert", "Third advert"));
    EXPECT_FALSE(tile.ItemsList().topLevelItem(0)->font(0).bold());
    EXPECT_EQ(tile.ProgressBar().Picture().Played, 0);

    ASSERT_TRUE(Splits->BreakPlay(SplitAt(1).GetCurrentBreakDate(), 0));
    Play(2);
    ASSERT_EQ(SplitAt(1).CurrentAdvert, 1);
    EXPECT_TRUE(tile.ItemsList().topLevelItem(0)->font(0).bold());
    EXPECT_TRUE(tile.ItemsList().topLevelItem(0)->font(1).bold());
    EXPECT_FALSE(tile.ItemsList().topLevelItem(1)->font(0).bold());
    EXPECT_EQ(tile.ItemsList().topLevelItem(0)->text(1).toStdString(), LogPlayerModel::LengthText(20, 20, 0));

    // Some 18 s left of the first advert: the blue shade, painted where the model put it.
    const ProgressPicture& picture = tile.ProgressBar().Picture();
    ASSERT_TRUE(picture.Drawn);
    EXPECT_GT(picture.Played, 0);
    EXPECT_EQ(picture.PlayedColour, LogPlayerProgress::RemainingColour(18));
    EXPECT_EQ(PlayedPixel(tile.ProgressBar()), Rgb(picture.PlayedColour));
    EXPECT_FALSE(picture.RightText.empty());
    // The silent advert is not played but counted: the third plays next, its row bold.
    Play(19);
    ASSERT_EQ(SplitAt(1).CurrentAdvert, 3);
    EXPECT_FALSE(tile.ItemsList().topLevelItem(0)->font(0).bold());
    EXPECT_TRUE(tile.ItemsList().topLevelItem(1)->font(0).bold());
    // The bar turns red in the last 5 s of an item.
    Play(16);
    EXPECT_EQ(tile.ProgressBar().Picture().PlayedColour, ProgressPicture::Red);
    EXPECT_EQ(PlayedPixel(tile.ProgressBar()), Rgb(ProgressPicture::Red));
}

TEST_F(frmSplitDisplayTest, TheGroupTileShowsItsItemCountsDownToTheIntroEndAndSeeksOnARightClick) {
    frmSplitDisplay& window = OpenWindow(1);
    ASSERT_EQ(window.GroupPlayersLoaded(), 4);
    uCGPlayer& tile = *window.GroupPlayer(1);
    EXPECT_EQ(tile.Player(), SplitAt(1).Players()->Item(2));
    EXPECT_EQ(tile.Frame().Caption(), "");

    const PlayerPtr player = SplitAt(1).Players()->Item(2);
    ASSERT_TRUE(player->PlayItem(MediaDatabase->GetItem("200")));
    Play(2);
    EXPECT_EQ(tile.Frame().Caption(), "200:Jingle\n");
    // In the intro: red, counting down to its end at 8 s.
    const ProgressPicture& picture = tile.ProgressBar().Picture();
    ASSERT_TRUE(picture.Drawn);
    EXPECT_EQ(picture.PlayedColour, ProgressPicture::Red);
    EXPECT_EQ(picture.LeftText, "6");
    EXPECT_EQ(PlayedPixel(tile.ProgressBar()), Rgb(ProgressPicture::Red));
    Play(7);
    EXPECT_EQ(tile.ProgressBar().Picture().PlayedColour, ProgressPicture::LightGreen);

    // A right click at the bar's left edge goes back to the start; one at its right edge
    // does not move the item.
    ProgressView& bar = tile.ProgressBar();
    Mouse(bar, QEvent::MouseButtonPress, QPointF(bar.width(), 5), Qt::RightButton, Qt::RightButton);
    EXPECT_NEAR(player->Position(), 9, 0.2);
    Mouse(bar, QEvent::MouseButtonPress, QPointF(0, 5), Qt::RightButton, Qt::RightButton);
    EXPECT_NEAR(player->Position(), 0, 0.01);
    EXPECT_EQ(player->Status(), PlayerStatus::Playing);

    // Closed: no caption, the bar cleared.
    player->CloseItem();
    EXPECT_EQ(tile.Frame().Caption(), "");
    EXPECT_FALSE(tile.ProgressBar().Picture().Drawn);
}

TEST_F(frmSplitDisplayTest, TheGroupTileDragsWithoutDataAndHandsDropsOnInItsOwnTwips) {
    frmSplitDisplay& window = OpenWindow(1);
    uCGPlayer& tile = *window.GroupPlayer(2);
    int drags = 0;
    tile.StartDrag = [&drags] { ++drags; };
    ProgressView& bar = tile.ProgressBar();
    // Without an item the left button only records its point.
    Mouse(bar, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
    Mouse(bar, QEvent::MouseMove, QPointF(30, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 0);
    ASSERT_TRUE(SplitAt(1).Players()->Item(3)->CueItem(MediaDatabase->GetItem("200")));
    // Within 5 twips of the press nothing starts; beyond it the drag does, once a move.
    Mouse(bar, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
    Mouse(bar, QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 0);
    Mouse(bar, QEvent::MouseMove, QPointF(30, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 1);
    Mouse(bar, QEvent::MouseButtonRelease, QPointF(30, 5), Qt::LeftButton, Qt::NoButton);
    Mouse(bar, QEvent::MouseMove, QPointF(60, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 1);

    // A drop on the bar reaches the tile's handler at the bar's place plus the point.
    std::vector<std::pair<int32_t, int32_t>> drops;
    tile.OLEDragDrop = [&drops](int32_t X, int32_t Y, int32_t& Effect) {
        drops.emplace_back(X, Y);
        Effect = 0;
    };
    QMimeData data;
    data.setText("anything");
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &enter);
    QDropEvent drop(QPointF(2, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &drop);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].first, tile.ToTwips(bar.x() + 2));
    EXPECT_EQ(drops[0].second, tile.ToTwips(bar.y() + 3));
    EXPECT_EQ(bar.x(), tile.ToPixels(90));
    EXPECT_FALSE(drop.isAccepted());
}

TEST_F(frmSplitDisplayTest, TheUserCannotCloseTheWindowTheProgramCan) {
    frmSplitDisplay& window = OpenWindow(1);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Controller().Split(), &SplitAt(1));

    window.Form_Unload();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Controller().Split(), nullptr);
    EXPECT_EQ(window.LogPlayer().Split(), nullptr);
    EXPECT_FALSE(window.TimerRunning());
}

TEST_F(frmSplitDisplayTest, KeysGoToTheShortcutTableFirstAndOnlyAConsumedKeyStopsThere) {
    frmSplitDisplay& window = OpenWindow(1);
    std::vector<std::pair<int16_t, int16_t>> keys;
    window.ShortcutKey = [&keys](int16_t KeyCode, int16_t Shift) {
        keys.emplace_back(KeyCode, Shift);
        return KeyCode;
    };
    EXPECT_FALSE(Key(window, Qt::Key_A, Qt::NoModifier));
    EXPECT_FALSE(Key(window, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_THAT(keys, ElementsAre(std::pair<int16_t, int16_t>{65, 0}, std::pair<int16_t, int16_t>{38, 3}));

    // The shared table: Ctrl with a digit fires a group button and takes the key; Ctrl+Up
    // scrolls the logs and leaves the key alone.
    window.ShortcutKey = [](int16_t KeyCode, int16_t Shift) {
        return LumoraNet4ZE_FN::ProcessShortcutKey(KeyCode, Shift, "", true);
    };
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool consumed;
        const char* call;
    };
    const Case cases[] = {
        {Qt::Key_2, Qt::ControlModifier, true, "hovCartGroup_Click 2"},
        {Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, true, "hovCartGroup_Click 12"},
        {Qt::Key_3, Qt::ControlModifier | Qt::AltModifier, true, "SetDisplayCartGroupRangeBase 40 notify"},
        {Qt::Key_Up, Qt::ControlModifier, false, "ScrollDisplayUp"},
    };
    for (const Case& c : cases) {
        MainWindow.Calls.clear();
        EXPECT_EQ(Key(window, c.key, c.modifiers), c.consumed) << c.call;
        EXPECT_THAT(MainWindow.Calls, ElementsAre(c.call));
    }
    MainWindow.Calls.clear();
    EXPECT_FALSE(Key(window, Qt::Key_2, Qt::NoModifier));
    EXPECT_TRUE(MainWindow.Calls.empty());
}

TEST_F(frmSplitDisplayTest, PanelClicksOpenTheLogViewerAndListTheRemotes) {
    OpenWindow(1);
    frmSplitDisplay& window = OpenWindow(2);
    Click(window.FutureLogPanel());
    EXPECT_THAT(MainWindow.Calls, ElementsAre("ViewLogSplit 2"));

    Click(window.StatusPanel(ISplitDisplayView::PanelRemoteStatus));
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "There are no Remotes currently connected");
    // The other panels do not answer.
    Click(window.StatusPanel(ISplitDisplayView::PanelKVTControl));
    Click(window.KVTStatusPanel());
    EXPECT_EQ(Messages.Messages.size(), 1u);
}

TEST_F(frmSplitDisplayTest, PanelsShowTheLogicsTextsAndANetworkErrorOnActivation) {
    WarnDays(1);
    WriteFile(SourceLog(1, kDay + 1), Line(kTen, "101"));
    frmSplitDisplay& window = OpenWindow(1);
    EXPECT_EQ(window.SplitNamePanel().Caption().toStdString(), "Split 1 : 14 Dec 2026");
    EXPECT_EQ(window.FutureLogPanel().Caption().toStdString(), "All Logs available");
    EXPECT_EQ(window.FutureLogPanel().BackColour(), 0x00FF00);
    EXPECT_EQ(window.StatusPanel(ISplitDisplayView::PanelKVTControl).text().toStdString(),
              window.KVTStatusPanel().Caption().toStdString());

    window.Controller().LastNetworkError = "The address is in use";
    window.Form_Activate();
    EXPECT_EQ(window.StatusPanel(ISplitDisplayView::PanelRemoteStatus).text().toStdString(),
              " NetError: The address is in use");

    // The import's progress bar lies over the future-log panel while a log is read.
    int16_t progress = 40;
    window.Controller().ImportingLogFileStart();
    window.Controller().ImportingLogFileProgress(progress);
    EXPECT_TRUE(window.ImportProgressBar().isVisible());
    EXPECT_EQ(window.ImportProgressBar().value(), 40);
    EXPECT_TRUE(window.FutureLogPanel().geometry().contains(window.ImportProgressBar().geometry().center()));
    window.Controller().ImportingLogFileFinish();
    EXPECT_FALSE(window.ImportProgressBar().isVisible());
}

// The content server's link says its state at every attempt to reconnect (every 5 s on a station
// whose server does not answer), and the checks theirs at every check: a text said again draws
// nothing, and a new one moves the bar's panels as their texts need and draws nothing else.
TEST_F(frmSplitDisplayTest, AStatusSaidAgainDrawsNothingAndANewOneOnlyTheStatusBar) {
    frmSplitDisplay& window = OpenWindow(1);
    PaintWatch log(window.Log());
    PaintWatch tiles(window.PlayersArea());
    PaintWatch caption(window.SplitNamePanel());
    PaintWatch kvt(window.KVTStatusPanel());
    PaintWatch remote(window.StatusPanel(ISplitDisplayView::PanelRemoteStatus));
    const std::string disconnected = " KVT: Disconnected from 127.0.0.1";
    const std::string connecting = " KVT: Connecting to a content server with a long name";
    window.SetPanelText(ISplitDisplayView::PanelKVTControl, disconnected);
    window.SetPanelText(ISplitDisplayView::PanelRemoteStatus, " Network listening");
    for (PaintWatch* watch : {&log, &tiles, &caption, &kvt, &remote}) {
        watch->Reset();
    }

    for (int attempt = 0; attempt < 3; ++attempt) {
        window.SetPanelText(ISplitDisplayView::PanelKVTControl, disconnected);
        window.SetPanelText(ISplitDisplayView::PanelRemoteStatus, " Network listening");
    }
    PaintWatch::Settle();
    for (PaintWatch* watch : {&log, &tiles, &caption, &kvt, &remote}) {
        EXPECT_EQ(watch->Paints, 0);
    }

    const QRect remoteBefore = window.StatusPanel(ISplitDisplayView::PanelRemoteStatus).geometry();
    const int kvtBefore = window.KVTStatusPanel().width();
    window.SetPanelText(ISplitDisplayView::PanelKVTControl, connecting);
    PaintWatch::Settle();
    EXPECT_EQ(window.KVTStatusPanel().Caption().toStdString(), connecting);
    EXPECT_GT(kvt.Paints, 0);
    // Its panel grew with its text and pushed the future-log panel aside; the remote panel, at
    // the bar's right end, kept its place.
    EXPECT_GT(window.KVTStatusPanel().width(), kvtBefore);
    EXPECT_EQ(window.StatusPanel(ISplitDisplayView::PanelKVTControl).width(),
              window.KVTStatusPanel().width());
    EXPECT_GE(window.FutureLogPanel().x(), window.KVTStatusPanel().geometry().right());
    EXPECT_EQ(window.StatusPanel(ISplitDisplayView::PanelRemoteStatus).geometry(), remoteBefore);
    EXPECT_EQ(log.Paints, 0);
    EXPECT_EQ(tiles.Paints, 0);
    EXPECT_EQ(caption.Paints, 0);
}

TEST_F(frmSplitDisplayTest, TheWindowLaysOutItsPartsAndTilesByTheLayoutRules) {
    frmSplitDisplay& window = OpenWindow(1);
    const int32_t width = window.ToTwips(window.width());
    const int32_t logTile = window.LogPlayer().NeededHeight();
    // The caption strip across the top, the log view 30 below it, the groove 60 under the log
    // and the tiles under the groove, above the status bar.
    EXPECT_EQ(window.SplitNamePanel().geometry(), QRect(0, 0, 600, window.ToPixels(435)));
    EXPECT_EQ(window.Log().y(), window.ToPixels(465));
    EXPECT_EQ(window.StatusBar().geometry().bottom(), 499);
    EXPECT_EQ(window.PlayersArea().height(),
              window.ToPixels(SplitWindowLayout::PlayersHeightFor(logTile, true)));
    EXPECT_EQ(window.GrooveDark().y(), window.ToPixels(window.ToTwips(window.PlayersArea().y()) - 30));
    // The log player tile across the area as high as its font needs; the four group tiles in
    // one row under it, as high as ever.
    EXPECT_EQ(window.LogPlayer().geometry(), QRect(0, 0, 600, window.ToPixels(logTile)));
    for (int16_t i = 1; i <= 4; ++i) {
        const QRect tile = window.GroupPlayer(i)->geometry();
        EXPECT_EQ(tile.x(), window.ToPixels((i - 1) * (width / 4))) << i;
        EXPECT_EQ(tile.y(), window.ToPixels(logTile + 60)) << i;
        EXPECT_EQ(tile.width(), window.ToPixels(width / 4)) << i;
        EXPECT_NEAR(window.ToTwips(tile.height()), 780, 15) << i;
        EXPECT_TRUE(window.GroupPlayer(i)->isVisible()) << i;
    }
    EXPECT_TRUE(window.Log().isVisible());
}

TEST_F(frmSplitDisplayTest, TheLogTileShowsItsHeaderAndThreeWholeRowsAtEveryWindowSize) {
    // The split windows' sizes in the main window at 1000 x 650 (the least a split window may
    // be), 1300 x 800 and maximised on 1920 x 1080.
    frmSplitDisplay& window = OpenWindow(1);
    ASSERT_TRUE(Splits->BreakPlay(SplitAt(1).GetCurrentBreakDate(), 0));
    Play(2);
    for (const QSize size : {QSize(400, 267), QSize(550, 350), QSize(880, 480)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        QTreeWidget& list = window.LogPlayer().ItemsList();
        ASSERT_EQ(list.topLevelItemCount(), 2);
        ASSERT_TRUE(list.topLevelItem(0)->font(0).bold());
        const QRect header = list.header()->geometry();
        const QRect viewport = list.viewport()->geometry();
        EXPECT_TRUE(list.rect().contains(header)) << size.height();
        EXPECT_GE(header.height(), QFontMetrics(list.font()).height()) << size.height();
        // Both rows whole, and room for a third under them.
        const QRect first = list.visualItemRect(list.topLevelItem(0));
        const QRect second = list.visualItemRect(list.topLevelItem(1));
        EXPECT_EQ(first.top(), 0) << size.height();
        EXPECT_GT(first.height(), 0) << size.height();
        EXPECT_GE(viewport.height(), second.bottom() + 1 + first.height()) << size.height();
        // The tile stays inside its area, the log view keeps a place above it, and the bar
        // stays under the list.
        EXPECT_LE(window.LogPlayer().geometry().bottom(), window.PlayersArea().height()) << size.height();
        EXPECT_GT(window.Log().height(), 0) << size.height();
        const QRect listInTile = list.geometry();
        EXPECT_LE(listInTile.bottom(), window.LogPlayer().ProgressBar().geometry().top()) << size.height();
    }
}

// A split whose working folder cannot take its log (a file stands in its place) shows no empty
// view under a green "All Logs available": the view says what is wrong and where, the panel
// says the log was not copied, in red; a copy that works again brings the log back.
TEST_F(frmSplitDisplayTest, AWorkingFolderThatCannotTakeTheLogIsNamedInTheWindow) {
    const std::string folder = Path("work2");
    std::filesystem::remove_all(folder);
    WriteFile("work2", "");
    WriteLog(2, kDay + 1, Line(kTen, "101", "First advert", 20));
    WarnDays(1);
    testing::internal::CaptureStderr();
    SplitAt(2).OpenLogFileByDate(kDay);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(SplitAt(2).HasLogItems());
    frmSplitDisplay& window = OpenWindow(2);
    window.Controller().CheckForFutureLogFiles();
    QApplication::processEvents();
    std::vector<std::string> shown;
    for (const IDrawnTexts::DrawnText& text : window.Log().TextsDrawn()) {
        shown.push_back(text.Text.toStdString());
    }
    EXPECT_THAT(shown, ElementsAre("The working folder cannot take the log: Not a directory", folder));
    EXPECT_EQ(window.FutureLogPanel().Caption().toStdString(), "Log not copied");
    EXPECT_EQ(window.FutureLogPanel().BackColour(), 0x0000FF);
    std::string unfit;
    for (const LayoutCheck::Finding& finding : LayoutCheck().Inspect(window)) {
        unfit += finding.Describe() + "\n";
    }
    EXPECT_EQ(unfit, "");

    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
    SplitAt(2).OpenLogFileByDate(kDay);
    QApplication::processEvents();
    EXPECT_TRUE(SplitAt(2).HasLogItems());
    EXPECT_EQ(window.FutureLogPanel().Caption().toStdString(), "All Logs available");
}

TEST_F(frmSplitDisplayTest, EveryStatusPanelSaysWhatItShowsEvenWhenBlank) {
    frmSplitDisplay& window = OpenWindow(1);
    std::vector<QWidget*> panels = {&window.KVTStatusPanel(), &window.FutureLogPanel()};
    for (const char* key : {ISplitDisplayView::PanelKVTControl, ISplitDisplayView::PanelStatus,
                            ISplitDisplayView::PanelRemoteStatus}) {
        panels.push_back(&window.StatusPanel(key));
    }
    for (QWidget* panel : panels) {
        EXPECT_FALSE(panel->toolTip().isEmpty()) << panel->metaObject()->className();
    }
    // The panels laid over the bar's panels say what those say.
    EXPECT_EQ(window.KVTStatusPanel().toolTip(),
              window.StatusPanel(ISplitDisplayView::PanelKVTControl).toolTip());
    EXPECT_EQ(window.FutureLogPanel().toolTip(),
              window.StatusPanel(ISplitDisplayView::PanelStatus).toolTip());
}

TEST_F(frmSplitDisplayTest, AMinimisedWindowMovesNothingAndKeysReachItThroughLaterChildren) {
    frmSplitDisplay& window = OpenWindow(1);
    const QRect log = window.Log().geometry();
    const QRect bar = window.StatusBar().geometry();
    window.setWindowState(Qt::WindowMinimized);
    window.resize(700, 650);
    EXPECT_EQ(window.Log().geometry(), log);
    EXPECT_EQ(window.StatusBar().geometry(), bar);
    window.setWindowState(Qt::WindowNoState);
    window.resize(700, 640);
    EXPECT_EQ(window.StatusBar().geometry().bottom(), 639);

    std::vector<int16_t> keys;
    window.ShortcutKey = [&keys](int16_t KeyCode, int16_t) {
        keys.push_back(KeyCode);
        return KeyCode;
    };
    auto* later = new QWidget(&window.LogPlayer());
    later->setFocusPolicy(Qt::StrongFocus);
    later->show();
    window.activateWindow();
    later->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), later);
    // A key the table leaves alone goes up through the parents, but the table sees it once.
    EXPECT_FALSE(Key(*later, Qt::Key_B, Qt::NoModifier));
    EXPECT_THAT(keys, ElementsAre(66));
}

// Shift+F10 and the menu key open the break menu of the first break the log view shows,
// highlighted while it is open, from wherever in the window the keys are.
TEST_F(frmSplitDisplayTest, TheContextMenuKeysOpenTheBreakMenuOfTheFirstBreakShown) {
    frmSplitDisplay& window = OpenWindow(1);
    window.UpdateLogDisplay(true);
    const std::vector<DisplayRow> rows = window.Controller().DisplayRows;
    ASSERT_GE(rows.size(), 2u);
    ASSERT_GE(rows[1].BreakIndex, 1);
    auto* child = new QWidget(&window.LogPlayer());
    child->setFocusPolicy(Qt::StrongFocus);
    child->show();
    window.activateWindow();
    QCoreApplication::processEvents();
    const struct {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {
        {"Shift+F10 on the window", &window, Qt::Key_F10, Qt::ShiftModifier, true},
        {"the menu key on the window", &window, Qt::Key_Menu, Qt::NoModifier, true},
        {"Shift+F10 on a child", child, Qt::Key_F10, Qt::ShiftModifier, true},
        {"the menu key on a child", child, Qt::Key_Menu, Qt::NoModifier, true},
        {"F10 alone", &window, Qt::Key_F10, Qt::NoModifier, false},
        {"Ctrl+Shift+F10", &window, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow.BreakMenuSeconds.clear();
        c.focus->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        int32_t highlighted = -1;
        QRect pointed;
        MainWindow.WhileBreakMenuOpen = [&] {
            highlighted = window.Log().HighlightTop();
            pointed = window.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        };
        EXPECT_EQ(Key(*c.focus, c.key, c.modifiers), c.opens);
        if (c.opens) {
            EXPECT_EQ(MainWindow.BreakMenuSeconds, std::vector<float>{kTen});
            EXPECT_EQ(highlighted, rows[1].Top);
            // The menu stands under the highlighted row.
            EXPECT_EQ(pointed.top(),
                      window.Log().mapTo(&window, QPoint(0, window.Log().ToPixels(rows[1].Top))).y());
            EXPECT_EQ(pointed.left(), window.Log().mapTo(&window, QPoint(0, 0)).x());
            EXPECT_EQ(window.Log().HighlightTop(), -1) << "the highlight goes with the menu";
        } else {
            EXPECT_TRUE(MainWindow.BreakMenuSeconds.empty());
        }
    }
}

// A split released while its window stands: the window and its log player tile let go of it,
// so nothing in the window reaches the split that went (the sanitizer build reads a use after
// free when the window is closed later).
TEST_F(frmSplitDisplayTest, AWindowThatOutlivesItsSplitHoldsNothingOfIt) {
    frmSplitDisplay& window = OpenWindow(2);
    ASSERT_EQ(window.Controller().Split(), &SplitAt(2));
    ASSERT_EQ(window.LogPlayer().Split(), &SplitAt(2));
    Settings->SetNumberSplits(1);
    ASSERT_TRUE(Coordinator().LoadProfile(kProfile, Settings));
    ASSERT_EQ(Coordinator().Split(2), nullptr);
    EXPECT_EQ(window.Controller().Split(), nullptr);
    EXPECT_EQ(window.LogPlayer().Split(), nullptr);
    window.Form_Unload();
}

TEST_F(frmSplitDisplayTest, WithoutTheLogFeatureTheLogPartsHideAndTheTilesMakeAGrid) {
    LogFeature = false;
    frmSplitDisplay& window = OpenWindow(1);
    EXPECT_FALSE(window.Log().isVisible());
    EXPECT_FALSE(window.LogPlayer().isVisible());
    EXPECT_FALSE(window.FutureLogPanel().isVisible());
    EXPECT_FALSE(window.GrooveDark().isVisible());
    EXPECT_FALSE(window.GrooveLight().isVisible());
    EXPECT_FALSE(window.TimerRunning());
    EXPECT_EQ(window.PlayersArea().y(), window.ToPixels(465));
    const QRect first = window.GroupPlayer(1)->geometry();
    const QRect fourth = window.GroupPlayer(4)->geometry();
    EXPECT_EQ(first.topLeft(), QPoint(0, 0));
    EXPECT_EQ(fourth.topLeft(), QPoint(first.width(), first.height()));
}

TEST_F(frmSplitDisplayTest, WithoutSplitGroupsTheLogTileFillsTheTileArea) {
    SplitGroupsFeature = false;
    frmSplitDisplay& window = OpenWindow(1);
    for (int16_t i = 1; i <= 4; ++i) {
        EXPECT_FALSE(window.GroupPlayer(i)->isVisible()) << i;
        // Each still shows its player, for when the switch is on again.
        EXPECT_EQ(window.GroupPlayer(i)->Player(), SplitAt(1).Players()->Item(i + 1)) << i;
    }
    EXPECT_TRUE(window.LogPlayer().isVisible());
    EXPECT_EQ(window.LogPlayer().geometry(), window.PlayersArea().rect());
}

TEST_F(frmSplitDisplayTest, TheFactoryHostsEachWindowFramelessInTheArea) {
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    SplitDisplayFactory factory(area);
    std::unique_ptr<ISplitWindow> made = factory.CreateSplitWindow(1);
    auto* window = dynamic_cast<frmSplitDisplay*>(made.get());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->Host(), nullptr);
    EXPECT_TRUE(window->Host()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_THAT(area.subWindowList(), ElementsAre(window->Host()));
    EXPECT_EQ(made->Services(), &window->Controller());

    made->SetSplit(&SplitAt(1));
    made->Move(1500, 750, 6000, 4500);
    made->Show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Host()->geometry(), QRect(100, 50, 400, 300));
    EXPECT_EQ(window->size(), QSize(400, 300));
    // The window keeps its minimum width of 4000 twips, and goes no lower than its parts
    // need, which is less than 4000 twips: twelve splits on a small screen need that.
    made->Move(0, 0, 1500, 1500);
    EXPECT_EQ(window->Host()->size(), QSize(267, window->minimumHeight()));
    EXPECT_LT(window->minimumHeight(), 267);
    EXPECT_EQ(window->Host()->minimumSize(), window->minimumSize());

    // Activated in its area, it shows the listener's last error.
    window->Controller().LastNetworkError = "The address is in use";
    std::unique_ptr<ISplitWindow> other = factory.CreateSplitWindow(2);
    other->Show();
    area.setActiveSubWindow(dynamic_cast<frmSplitDisplay&>(*other).Host());
    area.setActiveSubWindow(window->Host());
    EXPECT_EQ(window->StatusPanel(ISplitDisplayView::PanelRemoteStatus).text().toStdString(),
              " NetError: The address is in use");
    other.reset();

    // Its area cannot close it; the program unloads it with the window object.
    EXPECT_FALSE(window->Host()->close());
    EXPECT_TRUE(window->Host()->isVisible());
    made.reset();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(frmSplitDisplayTest, TheLogTileShowsItsSampleRowUntilItHasASplitAndEmptiesWithoutOne) {
    uLogPlayer tile;
    tile.resize(400, 150);
    tile.show();
    ASSERT_EQ(tile.ItemsList().topLevelItemCount(), 1);
    EXPECT_EQ(tile.ItemsList().topLevelItem(0)->text(0).toStdString(), "Items");
    EXPECT_EQ(tile.ItemsList().topLevelItem(0)->text(1).toStdString(), "30");
    EXPECT_EQ(tile.ItemsList().headerItem()->text(0).toStdString(), "Description");
    EXPECT_EQ(tile.ItemsList().headerItem()->text(1).toStdString(), "Length");

    tile.SetSplit(&SplitAt(1));
    EXPECT_THAT(Column(tile.ItemsList(), 0, Qt::UserRole), ElementsAre("i1", "i3"));
    EXPECT_TRUE(tile.ProgressBar().Picture().Drawn);
    // The bar 90 in from the tile's sides and foot, the list above it.
    EXPECT_EQ(tile.ProgressBar().geometry(), QRect(6, 150 - 6 - 21, 400 - 12, 21));
    EXPECT_EQ(tile.ItemsList().geometry().topLeft(), QPoint(6, 6));

    tile.SetSplit(nullptr);
    EXPECT_EQ(tile.ItemsList().topLevelItemCount(), 0);
    EXPECT_FALSE(tile.ProgressBar().Picture().Drawn);
    // Detached, the tile no longer follows the split.
    tile.CurrentBreakChanged();
    EXPECT_EQ(tile.ItemsList().topLevelItemCount(), 0);
}

TEST_F(frmSplitDisplayTest, AGroupTileTooSmallGrowsToItsLeastSize) {
    struct Case {
        QSize given;
        QSize grown;
    };
    // 500 twips are 33.3 pixels and 1000 twips 66.7: the tile takes the whole pixels that hold them.
    for (const Case& c : {Case{{200, 27}, {200, 34}}, Case{{53, 200}, {67, 200}}, Case{{53, 27}, {67, 34}},
                          Case{{200, 100}, {200, 100}}}) {
        QWidget container;
        container.resize(400, 400);
        container.show();
        uCGPlayer tile(&container);
        tile.show();
        tile.resize(c.given);
        EXPECT_EQ(tile.size(), c.grown) << c.given.width() << " x " << c.given.height();
    }
}

// The window at the size four splits give it in a main window of 1280 x 720, and a little
// larger and smaller, and at the sizes twelve splits give it at 1280 x 720 and 1366 x 768,
// while a group with a long title plays: the window takes its cell's size, its caption strip,
// log view and status bar stand in it one under the other, and the layout check finds no text
// of the log view cut at its foot, no status panel's text cut and no tile caption cut or under
// its bar.
TEST_F(frmSplitDisplayTest, AtTheSizesOfASmallScreenEveryRowAndCaptionIsWhole) {
    AddCart("201", "Promos for the whole of the weekend schedule", 27);
    for (const QSize size : {QSize(541, 310), QSize(541, 290), QSize(640, 330), QSize(470, 300),
                             QSize(270, 206), QSize(292, 223)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        frmSplitDisplay& window = OpenWindow(1);
        window.resize(size);
        EXPECT_EQ(window.size(), size);
        window.UpdateLogDisplay(true);
        const PlayerPtr player = SplitAt(1).Players()->Item(2);
        ASSERT_TRUE(player->PlayItem(MediaDatabase->GetItem("201")));
        Play(1);
        QApplication::processEvents();
        ASSERT_THAT(window.GroupPlayer(1)->Frame().Caption().toStdString(), ::testing::StartsWith("201"));
        if (size.width() > 400) {
            EXPECT_THAT(window.GroupPlayer(1)->Frame().Caption().toStdString(),
                        ::testing::StartsWith("201:Promos"));
        }
        // The log view shows the 10:00 break's time and its first item at least.
        ASSERT_FALSE(window.Log().TextsDrawn().empty());
        const QRect name = window.SplitNamePanel().geometry();
        const QRect log = window.Log().geometry();
        const QRect bar = window.StatusBar().geometry();
        EXPECT_EQ(name.top(), 0);
        EXPECT_LT(name.bottom(), log.top());
        EXPECT_LT(log.bottom(), window.PlayersArea().geometry().top());
        EXPECT_LT(window.PlayersArea().geometry().bottom(), bar.top());
        EXPECT_EQ(bar.bottom(), size.height() - 1);
        // The caption holds whole words of the title after the cart and a colon, or the cart alone.
        const std::string caption = window.GroupPlayer(1)->Frame().Caption().toStdString();
        const std::string title = caption == "201\n" ? "" : caption.substr(4, caption.size() - 5);
        EXPECT_TRUE(caption == "201\n" || (caption.rfind("201:", 0) == 0 && !title.empty())) << caption;
        const std::string whole = "Promos for the whole of the weekend schedule";
        EXPECT_EQ(whole.compare(0, title.size(), title), 0) << caption;
        EXPECT_TRUE(title.empty() || title.size() == whole.size() || whole[title.size()] == ' ') << caption;
        std::string unfit;
        for (const LayoutCheck::Finding& finding : LayoutCheck().Inspect(window)) {
            unfit += finding.Describe() + "\n";
        }
        EXPECT_EQ(unfit, "");
        player->CloseItem();
        Windows.clear();
    }
}

// Three split windows side by side, registered as the program's split displays: the rows of
// their log views line up break for break, whichever split's break changed.
class frmSplitDisplayRowsTest : public SplitDisplayTest {
protected:
    static constexpr float kTen = 10 * 3600;
    static constexpr float kHalfPast = kTen + 1800;

    // Every split has a 10:00 and a 10:30 break of one advert each.
    void SetUp() override {
        SplitDisplayTest::SetUp();
        ConfigureSplits(3);
        AddCart("101", "Advert", 20);
        AddCart("102", "Dropped", 10);
        for (int16_t n = 1; n <= 3; ++n) {
            WriteLog(n, kDay, Line(kTen, "101", "Advert", 20) + Line(kHalfPast, "101", "Advert", 20));
        }
        LoadProfile();
        for (int16_t n = 1; n <= 3; ++n) {
            Windows.push_back(std::make_unique<frmSplitDisplay>(n, nullptr, BaseFor(n), BaseFor(n)));
            frmSplitDisplay& window = *Windows.back();
            window.resize(600, 500);
            window.show();
            window.SetSplit(&SplitAt(n));
            SplitDisplays[n] = window.Services();
        }
        for (auto& window : Windows) {
            window->UpdateLogDisplay(true);
        }
    }
    void TearDown() override {
        for (int16_t n = 1; n <= 3; ++n) {
            SplitDisplays[n] = nullptr;
        }
        Windows.clear();
        SplitDisplayTest::TearDown();
    }

    // What a log view shows of its rows: each row box's top and bottom, and the break times
    // (the lengths, which differ from split to split, are left out).
    static std::vector<std::string> RowsShown(const frmSplitDisplay& window) {
        std::vector<std::string> rows;
        for (const LogDrawing& d : window.Log().Picture().Drawings) {
            if (d.What == LogDrawing::Kind::Box && d.Edge == LogViewModel::RowEdge) {
                rows.push_back("box " + std::to_string(d.Y1) + "-" + std::to_string(d.Y2));
            } else if (d.What == LogDrawing::Kind::Text && d.Text.size() == 5 && d.Text[0] != ' ' &&
                       d.Text[2] == ':') {
                rows.push_back(d.Text);
            }
        }
        return rows;
    }

    // A cart dropped from the pad on the row of window n that shows the break at index.
    void DropCart(int16_t n, int16_t breakIndex, const std::string& cart) {
        frmSplitDisplay& window = *Windows[static_cast<std::size_t>(n - 1)];
        int32_t top = -1;
        for (const DisplayRow& row : window.Controller().DisplayRows) {
            if (row.BreakIndex == breakIndex) {
                top = row.Top;
            }
        }
        ASSERT_GE(top, 0);
        LogView& view = window.Log();
        QMimeData data;
        data.setText(QString::fromStdString("!TWHardDiskItem Reference=" + cart + " Title=Dropped"));
        const QPointF point(20, view.ToPixels(top) + 2);
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &enter);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &drop);
        ASSERT_TRUE(drop.isAccepted());
    }

    void ExpectTheSameRowsEverywhere(const std::string& when) {
        const std::vector<std::string> first = RowsShown(*Windows[0]);
        EXPECT_EQ(std::count(first.begin(), first.end(), "10:00"), 1) << when;
        EXPECT_EQ(std::count(first.begin(), first.end(), "10:30"), 1) << when;
        for (std::size_t w = 1; w < Windows.size(); ++w) {
            EXPECT_EQ(RowsShown(*Windows[w]), first) << when << ": window " << w + 1;
        }
    }

    std::vector<std::unique_ptr<frmSplitDisplay>> Windows;
};

TEST_F(frmSplitDisplayRowsTest, ADropOnOneSplitsBreakRedrawsEverySplitsRowsInLine) {
    ExpectTheSameRowsEverywhere("before the drops");
    const std::vector<std::string> before = RowsShown(*Windows[0]);

    // The 10:00 break of split 3 grows by one advert: its row, and every split's 10:00 row
    // with it, grows by a line, and the 10:30 rows move down alike.
    DropCart(3, 1, "102");
    ExpectTheSameRowsEverywhere("after the first drop");
    EXPECT_NE(RowsShown(*Windows[0]), before);
    EXPECT_EQ(SplitAt(3).GetBreak(1, 1, true)->Count(), 2);

    // A second drop, on split 2's 10:30 break, keeps them in line too.
    DropCart(2, 2, "102");
    ExpectTheSameRowsEverywhere("after the second drop");
    EXPECT_EQ(SplitAt(2).GetBreak(2, 1, true)->Count(), 2);
}
