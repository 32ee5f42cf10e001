// The main window's widgets bound to the real rules: the split-group panel's tabs and buttons,
// where the playout and scroll buttons stand with and without the split-group feature, the
// colour scheme, the status bar as the master link changes, and colours of the drawn window.
#include "mainwindow/MainWindowTest.h"

#include "controls/ControlUnits.h"
#include "controls/VirtualKeys.h"
#include "controls/uHoverButton.h"
#include "controls/uPanel.h"
#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "mainwindow/ui/frmMain.h"
#include "network/cNetworkControl.h"
#include "platform/IniRegistryHelper.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>

#include <QKeySequence>
#include <gmock/gmock.h>

#include <memory>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class frmMainTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        MainWindowServices = &Main;
        Window = std::make_unique<frmMain>(Main);
        Window->resize(1280, 800);
        Window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        Window.reset();
        MainWindowServices = nullptr;
        MainWindowTest::TearDown();
    }

    // One split with group 7 in use, the panel built as the settings application does.
    void LoadOneSplitWithGroupSeven() {
        AddCart("1001", "Jingle", 20);
        ConfigureSplits(1);
        WriteFile("Profiles/Studio/Lumora Network v4.5/SplitCartGroups1.ini",
                  "[General]\r\nReloadNeeded=0\r\n[CartGroup7]\r\nHDReference1=1001\r\n");
        LoadProfile(0);
        OpenWindows(1);
        Main.Pages.UpdateCartGroupTabs();
        Journal.clear();
    }

    // A left click, press and release, at a point of the widget.
    static void Click(QWidget& widget, QPoint at) {
        const QPointF local(at);
        const QPointF global(widget.mapToGlobal(at));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&widget, &release);
        QApplication::processEvents();
    }

    // Where a widget stands in its parent, in twips.
    QPoint TwipsPosition(const QWidget& widget) const {
        return {Window->Twips(widget.x()), Window->Twips(widget.y())};
    }

    // The colour drawn at a point of a widget when the whole window is rendered.
    QColor Drawn(const QWidget& widget, QPoint at) const {
        const QImage image = Window->grab().toImage();
        return image.pixelColor(widget.mapTo(Window.get(), at));
    }

    std::unique_ptr<frmMain> Window;
};

TEST_F(frmMainTest, TheMoreTabTogglesTheRangePictureAndChangesNoPageWhileOtherTabsChooseTheirPage) {
    Window->SetCartGroupsDisplayed(true);
    Main.Pages.UpdateCartGroupTabs();
    Journal.clear();
    QTabBar& tabs = Window->CartGroupTabs();
    // The six tabs share the strip, so the "More" tab is its lowest sixth.
    const QRect more = tabs.tabRect(cCartGroupPages::MoreTab);
    ASSERT_GT(more.top(), tabs.height() * 5 / 6 - 2);

    Click(tabs, more.center());
    EXPECT_TRUE(Window->CartGroupRangePicture().isVisible());
    EXPECT_TRUE(Main.CartGroupRangesVisible());
    EXPECT_EQ(Main.DisplayCartGroupRangeBase(), 0);
    EXPECT_THAT(Journaled("Net"), IsEmpty());

    Click(tabs, more.center());
    EXPECT_FALSE(Window->CartGroupRangePicture().isVisible());
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(Main.DisplayCartGroupRangeBase(), 0);
    EXPECT_THAT(Journaled("Net"), IsEmpty());

    Click(tabs, tabs.tabRect(2).center());
    EXPECT_EQ(Main.DisplayCartGroupRangeBase(), 40);
    EXPECT_THAT(Journaled("Net"), ElementsAre("Net DIS CG RG,40 to 0 logged"));
}

TEST_F(frmMainTest, AClickOnAnyPartOfTabFourChoosesItsPageAndLeavesTheRangesClosed) {
    LoadOneSplitWithGroupSeven();
    for (int16_t range = 1; range <= 5; ++range) {
        Coordinator().CartGroups()->SetCartGroupRangeName(range, "Station idents and sweepers " +
                                                                     std::to_string(range));
    }
    Window->SetCartGroupsDisplayed(true);
    Main.Pages.UpdateCartGroupTabs();
    QTabBar& tabs = Window->CartGroupTabs();
    // The tabs are sized by their captions, so tab 4 need not end where the lowest sixth of
    // the strip begins: its lowest row is the one that shows whether the real tabs are used.
    const QRect four = tabs.tabRect(4);
    ASSERT_FALSE(four.intersects(tabs.tabRect(cCartGroupPages::MoreTab)));

    Click(tabs, QPoint(four.center().x(), four.bottom()));

    EXPECT_FALSE(Window->CartGroupRangePicture().isVisible());
    EXPECT_FALSE(Main.CartGroupRangesVisible());
    EXPECT_EQ(Main.DisplayCartGroupRangeBase(), 80);
}

TEST_F(frmMainTest, EveryTabCaptionStandsWholeInItsTabFromTheSmallestWindowUp) {
    LoadOneSplitWithGroupSeven();
    Window->SetCartGroupsDisplayed(true);
    QTabBar& tabs = Window->CartGroupTabs();
    const QFontMetrics metrics(tabs.font());
    // The smallest window the program allows, a middle one and a full-HD one; on the page of
    // groups 101 to 120 the "More" tab names that page too.
    const QSize sizes[] = {{1000, 650}, {1300, 800}, {1920, 1080}};
    for (const QSize& size : sizes) {
        for (const int16_t base : {0, 100}) {
            Window->resize(size);
            QApplication::processEvents();
            Main.Pages.SetDisplayCartGroupRangeBase(base, false);
            QApplication::processEvents();
            const std::string where = std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                                      ", page " + std::to_string(base);
            ASSERT_EQ(Window->height(), size.height()) << where;
            EXPECT_LE(tabs.geometry().bottom(), Window->CartGroupsStrip().height()) << where;
            for (int16_t tab = 0; tab < cCartGroupPages::NumberTabs; ++tab) {
                const QString shown = tabs.tabText(tab);
                // The whole caption, at most broken into lines.
                EXPECT_EQ(QString(shown).replace('\n', ' ').toStdString(), Main.Pages.TabCaption(tab))
                    << where;
                // The tabs stand on end: a line runs along the tab's height.
                const QSize text = metrics.size(Qt::TextShowMnemonic, shown);
                const QRect rect = tabs.tabRect(tab);
                EXPECT_GE(rect.height(), text.width()) << where << ", tab " << tab;
                EXPECT_GE(rect.width(), text.height()) << where << ", tab " << tab;
                EXPECT_TRUE(tabs.rect().contains(rect)) << where << ", tab " << tab;
            }
        }
    }
    // Where there is room the captions keep to one line.
    for (int16_t tab = 0; tab < cCartGroupPages::NumberTabs; ++tab) {
        EXPECT_FALSE(tabs.tabText(tab).contains('\n')) << tab;
    }
    EXPECT_EQ(Main.Pages.TabCaption(0), "Groups 1 to 20");
}

// The logging panel tells a failing log on one line the operator reads whole, from the smallest
// screen the program is run on up: the panel grows to its words and the master panel gives way.
TEST_F(frmMainTest, TheLoggingPanelsWordsStandWholeOnOneLineFrom1280By720Up) {
    const QSize sizes[] = {{1280, 720}, {1366, 768}, {1920, 1080}};
    const char* const texts[] = {"Logging OK", "Logging FAILED! 12 records held",
                                 "Logging FAILED! 20000 records held",
                                 "Logging FAILED! note of aired breaks"};
    uPanel& logging = Window->StatusPanel("logging");
    const QFontMetrics metrics(logging.font());
    for (const QSize& size : sizes) {
        Window->resize(size);
        QApplication::processEvents();
        for (const char* text : texts) {
            const std::string where =
                std::to_string(size.width()) + " x " + std::to_string(size.height()) + ": " + text;
            Window->SetPanelText("logging", text);
            QApplication::processEvents();
            ASSERT_EQ(logging.Caption().toStdString(), text) << where;
            // On one line, within the panel, none of it cut off.
            const QRect drawn = logging.CaptionRect();
            EXPECT_LE(drawn.height(), metrics.height()) << where;
            EXPECT_GE(drawn.width(), metrics.horizontalAdvance(logging.Caption())) << where;
            EXPECT_TRUE(logging.rect().contains(drawn)) << where;
            // The panels stand side by side within the bar, the master panel still there.
            const QRect slaves = Window->StatusPanel("netslaves").geometry();
            EXPECT_LE(slaves.right(), logging.geometry().left()) << where;
            EXPECT_LE(logging.geometry().right(), Window->StatusStrip().width()) << where;
            EXPECT_GE(Window->StatusPanel("netmaster").width(), slaves.width()) << where;
        }
    }
    // The design width where the words are short.
    Window->SetPanelText("logging", "Logging OK");
    EXPECT_EQ(Window->Twips(logging.width()), frmMain::StatusLoggingWidth);
}

TEST_F(frmMainTest, ARangePanelClickShowsItsPageAndClosesThePicture) {
    Window->SetCartGroupsDisplayed(true);
    Main.Pages.ShowCartGroupRangeDisplay();
    ASSERT_TRUE(Window->CartGroupRangePicture().isVisible());
    Journal.clear();

    uPanel& panel = Window->CartGroupRangePanel(8);
    Click(panel, panel.rect().center());

    EXPECT_EQ(Main.DisplayCartGroupRangeBase(), 140);
    EXPECT_FALSE(Window->CartGroupRangePicture().isVisible());
    EXPECT_EQ(Window->CartGroupTabs().currentIndex(), cCartGroupPages::MoreTab);
    EXPECT_THAT(Journaled("Net"), ElementsAre("Net DIS CG RG,140 to 0 logged"));
}

TEST_F(frmMainTest, AGroupButtonClickGoesThroughThePagesWithTheNetworkLineFirst) {
    LoadOneSplitWithGroupSeven();
    uHoverButton& button = Window->CartGroupButton(7);
    ASSERT_TRUE(button.isEnabled());
    // The caption the pages made, its CR LF as a line break.
    EXPECT_EQ(button.Caption().toStdString(), "Jingle \n0:20");
    EXPECT_EQ(Main.Pages.ButtonCaption(7), "Jingle \r\n0:20");
    EXPECT_FALSE(Window->CartGroupButton(8).isEnabled());

    button.click();

    ASSERT_FALSE(Journal.empty());
    EXPECT_EQ(Journal.front(), "Net CG PLAY 7");
    EXPECT_EQ(Journal.back(), "Window1 SetFocus");
    EXPECT_EQ(Coordinator().GetCartGroupInPlayer(1), 7);
    // The coordinator's play lit the button while it started, as the pages told the widget.
    EXPECT_FALSE(button.Highlighted());
}

TEST_F(frmMainTest, TheLogButtonsStandRightOfThePanelOrOfDumpAllGroupsOrAtTheCornerWithoutGroups) {
    struct Case {
        const char* name;
        bool feature;
        bool panelShown;
        int32_t logControlsLeft; // twips
        int32_t darkLeft;        // twips, when the separators stand
    };
    const Case cases[] = {
        {"panel shown", true, true, 2475 + 15 + 60, 2475},
        {"panel hidden", true, false, 60 + 1500 + 60 + 15 + 60, 60 + 1500 + 60},
        {"no split groups", false, false, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window->SetSplitGroupsFeatureVisible(c.feature);
        Window->SetFeatureSeparatorVisible(c.feature);
        Window->SetCartGroupsDisplayed(c.panelShown);
        Window->ctlClockSweep_Resize();

        EXPECT_EQ(TwipsPosition(Window->LogControls()), QPoint(c.logControlsLeft, 60));
        EXPECT_EQ(Window->DumpGroupsButton().isVisible(), c.feature);
        EXPECT_EQ(Window->SeparatorDark().isVisible(), c.feature);
        EXPECT_EQ(Window->CartGroupsStrip().isVisible(), c.panelShown);
        if (c.feature) {
            EXPECT_EQ(TwipsPosition(Window->DumpGroupsButton()), QPoint(60, 60));
            EXPECT_EQ(TwipsPosition(Window->SeparatorDark()), QPoint(c.darkLeft, 60));
            EXPECT_EQ(TwipsPosition(Window->SeparatorLight()), QPoint(c.darkLeft + 15, 60));
            EXPECT_EQ(Window->Twips(Window->SeparatorDark().height()), 720);
        }
    }
}

TEST_F(frmMainTest, TheStripsAndButtonsHaveTheirPlacesSizesAndTooltips) {
    // The scroll panels: up at the top, down 30 twips above the strip's foot.
    QWidget& scroll = Window->LogScrollStrip();
    EXPECT_EQ(Window->Twips(scroll.width()), 450);
    EXPECT_EQ(scroll.x() + scroll.width(), Window->centralWidget()->width());
    EXPECT_EQ(TwipsPosition(Window->LogUpPanel()), QPoint(0, 0));
    EXPECT_EQ(Window->LogDownPanel().x(), 0);
    EXPECT_EQ(Window->LogDownPanel().geometry().bottom() + 1, scroll.height() - Window->Px(30));
    EXPECT_EQ(Window->Twips(Window->LogUpPanel().width()), 435);
    EXPECT_EQ(Window->Twips(Window->LogUpPanel().height()), 975);

    // The clock strip along the foot, the status bar 60 twips in from its left and foot.
    QWidget& clock = Window->ClockSweepStrip();
    EXPECT_EQ(Window->Twips(clock.height()), 1170);
    EXPECT_EQ(clock.geometry().bottom() + 1, Window->centralWidget()->height());
    QWidget& status = Window->StatusStrip();
    EXPECT_EQ(Window->Twips(status.x()), 60);
    EXPECT_EQ(status.geometry().bottom() + 1, clock.height() - Window->Px(60));
    // The master panel lies over the "netmaster" panel, 30 twips below the bar's top.
    const QRect master = Window->MasterStatusPanel().geometry();
    const QRect netMaster = Window->StatusPanel("netmaster").geometry();
    EXPECT_EQ(master.x(), status.x() + netMaster.x());
    EXPECT_EQ(master.width(), netMaster.width());
    EXPECT_EQ(master.y(), status.y() + Window->Px(30));

    // The three log buttons left to right, 615 twips square, with their tooltips.
    const uHoverButton* buttons[] = {&Window->PlayBreakButton(), &Window->ReCueBreakButton(),
                                     &Window->DumpBreakButton()};
    EXPECT_LT(buttons[0]->x(), buttons[1]->x());
    EXPECT_LT(buttons[1]->x(), buttons[2]->x());
    for (const uHoverButton* button : buttons) {
        EXPECT_EQ(Window->Twips(button->width()), 615);
        EXPECT_TRUE(button->Caption().isEmpty());
    }
    EXPECT_EQ(Window->DumpGroupsButton().Caption(), "Dump All Groups");
    // Each tip names its shortcut key, a key the shortcut table knows, with Ctrl.
    const std::pair<const QWidget*, QString> tips[] = {
        {buttons[0], "Play Break (Ctrl+Space)"},
        {buttons[1], "Re-Cue Break (Ctrl+Backspace)"},
        {buttons[2], "Dump Current Break (Ctrl+Pause)"},
        {&Window->DumpGroupsButton(), "Dump all Playing Groups (Ctrl+Alt+Pause)"},
    };
    for (const auto& [widget, tip] : tips) {
        EXPECT_EQ(widget->toolTip(), tip);
        const QString keys = tip.section('(', 1).chopped(1);
        const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
        ASSERT_EQ(sequence.count(), 1) << keys.toStdString();
        const QKeyCombination key = sequence[0];
        EXPECT_NE(VirtualKeys::FromQtKey(key.key(), key.keyboardModifiers()), 0) << keys.toStdString();
        EXPECT_NE(VirtualKeys::ShiftBits(key.keyboardModifiers()) & VirtualKeys::CtrlBit, 0)
            << keys.toStdString();
    }

    // The split-group panel at the left, 2475 twips wide, and the MDI area between the strips.
    Window->SetCartGroupsDisplayed(true);
    EXPECT_EQ(Window->Twips(Window->CartGroupsStrip().width()), 2475);
    EXPECT_EQ(Window->MdiArea().x(), Window->CartGroupsStrip().width());
    EXPECT_EQ(Window->MdiArea().geometry().right() + 1, scroll.x());
}

TEST_F(frmMainTest, TheScrollPanelsDriveTheRepeatAndAShortClickScrollsOnce) {
    int ups = 0;
    int downs = 0;
    Main.ScrollRepeat.ScrollUp = [&] { ++ups; };
    Main.ScrollRepeat.ScrollDown = [&] { ++downs; };
    uPanel& down = Window->LogDownPanel();
    const QPoint middle = down.rect().center();

    const QPointF global(down.mapToGlobal(middle));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(middle), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&down, &press);
    EXPECT_TRUE(Main.ScrollRepeat.TimerEnabled());
    EXPECT_EQ(Main.ScrollRepeat.TimerTag(), "1");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(middle), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&down, &release);
    EXPECT_FALSE(Main.ScrollRepeat.TimerEnabled());
    EXPECT_EQ(downs, 1);

    Click(Window->LogUpPanel(), {3, 3});
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 1);
}

TEST_F(frmMainTest, ThePlayoutButtonsSendTheirLines) {
    ConfigureSplits(1);
    LoadProfile(0);
    OpenWindows(1);
    Network.Calls.clear();
    Window->DumpGroupsButton().click();
    Window->ReCueBreakButton().click();
    // Each line first, before the coordinator's own report to the master.
    EXPECT_THAT(Network.Calls, ElementsAre("CG DUMPALL", StartsWith("ToMaster CG DUMPED"), "LOG RECUE",
                                           StartsWith("ToMaster LOG RECUED")));
}

TEST_F(frmMainTest, AColourSchemeChangeRecoloursTheFourButtonsAndThePanelsAtOnce) {
    Window->SetCartGroupsDisplayed(true);
    constexpr int32_t kScheme = 0x336699;
    Main.SetDefaultRendererBase(kScheme);

    for (uHoverButton* button : {&Window->DumpGroupsButton(), &Window->PlayBreakButton(),
                                 &Window->ReCueBreakButton(), &Window->DumpBreakButton()}) {
        EXPECT_EQ(button->BackColour(), kScheme);
    }
    const QColor expected = ControlUnits::ToQColor(kScheme);
    EXPECT_EQ(Window->CartGroupsStrip().palette().color(QPalette::Window), expected);
    EXPECT_EQ(Window->LogControls().palette().color(QPalette::Window), expected);
    // The range picture keeps the green renderer's colour.
    EXPECT_EQ(Window->CartGroupRangePicture().BackColour(), cMainWindow::GreenRendererBase);
    // And the screen shows it without a restart.
    EXPECT_EQ(Drawn(Window->DumpGroupsButton(), {4, 4}), expected);
    EXPECT_EQ(Drawn(Window->CartGroupsStrip(), {0, 0}), expected);
}

TEST_F(frmMainTest, TheStatusBarShowsTheStatusTextsAndColoursAsTheMasterLinkChanges) {
    // The real network settings, in place of the fixture's fake, for this test only.
    auto networkControl = std::make_unique<cNetworkControl>();
    cNetworkControl& control = *networkControl;
    cSettings settings(std::move(networkControl));
    cSettings* const fixtureSettings = Settings;
    Settings = &settings;
    struct Restore {
        cSettings* Saved;
        ~Restore() { Settings = Saved; }
    } restore{fixtureSettings};
    control.SetMasterMode(cNetworkControl::MasterNetwork);
    control.MasterAddress = "hub.example";
    control.AllowSlaveConnections = true;
    EXPECT_EQ(Window->StatusPanel("logging").Caption(), "Logging OFF!");

    Net.RemoteConnected = true;
    Net.RemoteActive = true;
    Net.Slaves = 2;
    Net.SplitsBehind = 3;
    Main.UpdateNetMasterCaption();
    EXPECT_EQ(Window->MasterStatusPanel().Caption(), " Master: Connected to hub.example");
    EXPECT_EQ(Drawn(Window->MasterStatusPanel(), {8, 2}), QColor(0, 255, 0));
    EXPECT_EQ(Window->StatusPanel("netslaves").Caption(), "Slaves: 2  (Splits: 3)");

    Net.RemoteConnected = false;
    Main.UpdateNetMasterCaption();
    EXPECT_EQ(Window->MasterStatusPanel().Caption(), " Master: Not connected to hub.example");
    EXPECT_EQ(Drawn(Window->MasterStatusPanel(), {8, 2}), QColor(255, 255, 0));

    Net.RemoteActive = false;
    Main.UpdateNetMasterCaption();
    EXPECT_EQ(Window->MasterStatusPanel().Caption(), " Master: (Off)");
    EXPECT_EQ(Drawn(Window->MasterStatusPanel(), {8, 2}), QColor(255, 0, 0));
}

TEST_F(frmMainTest, TheRenderedWindowHasTheRenderersColoursWhereTheyBelong) {
    Window->SetCartGroupsDisplayed(true);
    Main.Pages.ShowCartGroupRangeDisplay();
    const QColor face = ControlUnits::ToQColor(cMainWindow::DefaultRendererBase);
    const QColor green = ControlUnits::ToQColor(cMainWindow::GreenRendererBase);

    // Between the first two log buttons the box's own colour shows.
    const int32_t gap = Window->Px(frmMain::LogButtonSize) + Window->Px(frmMain::LogButtonGap) / 2;
    EXPECT_EQ(Drawn(Window->LogControls(), {gap, Window->Px(300)}), face);
    EXPECT_EQ(Drawn(Window->PlayBreakButton(), {3, 3}), face);
    // The range picture and its panels are green; the strip around them the scheme's colour.
    uPanel& range = Window->CartGroupRangePanel(3);
    EXPECT_EQ(Drawn(range, {range.width() - 4, 4}), green);
    EXPECT_EQ(Drawn(Window->CartGroupsStrip(), {1, 1}), face);
}

} // namespace

namespace {

// A window that starts maximised and is never in its normal state has no known normal size:
// none is saved, so the next start maximises again rather than taking a placeholder size.
TEST_F(frmMainTest, ASizeThatWasNeverKnownIsNotSaved) {
    const std::string key = "Software\\Quillmarsh\\Test Window";
    frmMain fresh(Main);
    fresh.RestoreFormPosition(key);
    ASSERT_TRUE(fresh.isMaximized());

    fresh.SaveFormPosition(key);

    for (const char* name : {"Left", "Top", "Width", "Height"}) {
        EXPECT_FALSE(IniRegistryHelper::RegistryValueExists(IniRegistryHelper::Hive::CurrentUser, key, name))
            << name;
    }
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(IniRegistryHelper::Hive::CurrentUser, key, "Maximised", 0),
              1);

    // Once the window has had a normal size, that size is kept.
    fresh.showNormal();
    fresh.setGeometry(40, 30, 1100, 700);
    QApplication::processEvents();
    fresh.SaveFormPosition(key);
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(IniRegistryHelper::Hive::CurrentUser, key, "Width", 0),
              1100);
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(IniRegistryHelper::Hive::CurrentUser, key, "Height", 0),
              700);
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(IniRegistryHelper::Hive::CurrentUser, key, "Maximised", 1),
              0);
}

} // namespace
