// The main window's menu bar: every item with its caption in its menu, what the features and
// "/NOSETTINGS" hide, which items wait for their windows, and chosen items reaching their
// commands (the split-group editor's lines to the master, split settings' captions, Exit's
// question and the break pop-up).
#include "mainwindow/MainWindowTest.h"

#include "foundation/FoundationGlobals.h"
#include "mainwindow/IEditorsServices.h"
#include "mainwindow/cMenuCommands.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/NestedEventLoops.h"
#include "split/cSplit.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kHour = 3600;

class FakeEditors : public IEditorsServices {
public:
    explicit FakeEditors(std::vector<std::string>& journal) : m_journal(journal) {}

    SDate SelectDate(const SDate&, int16_t) override {
        m_journal.push_back("SelectDate");
        return SDate{0, 0};
    }
    void EditBreak(const SDate& BreakDate) override {
        m_journal.push_back("EditBreak " + std::to_string(static_cast<int32_t>(BreakDate.Seconds)));
        if (WhileEditing) {
            WhileEditing();
        }
    }
    void DisplayLog(cSplit*, int32_t, float) override { m_journal.push_back("DisplayLog"); }
    void ShowCartGroupsEditor() override { m_journal.push_back("CartGroupsEditor"); }

    // Runs while the editor stands, as its own loop would.
    std::function<void()> WhileEditing;

private:
    std::vector<std::string>& m_journal;
};

class cMainMenusTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        MainWindowServices = &Main;
        Window = std::make_unique<frmMain>(Main);
        Window->resize(1280, 800);
        Window->show();
        QApplication::processEvents();
        Menu.Network = &Net;
    }
    void TearDown() override {
        Window.reset();
        MainWindowServices = nullptr;
        MainWindowTest::TearDown();
    }

    QAction& Item(const std::string& name) const {
        QAction* item = Window->Menus().Item(name);
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }
    // The control names of a menu's items, in order.
    std::vector<std::string> ItemsOf(const std::string& menu) const {
        std::vector<std::string> names;
        for (const QAction* item : Item(menu).menu()->actions()) {
            names.push_back(item->objectName().toStdString());
        }
        return names;
    }
    std::vector<std::string> VisibleItemsOf(const std::string& menu) const {
        std::vector<std::string> names;
        for (const QAction* item : Item(menu).menu()->actions()) {
            if (item->isVisible()) {
                names.push_back(item->objectName().toStdString());
            }
        }
        return names;
    }
    // Opening a menu renews which of its items can act.
    void Open(const std::string& menu) const { emit Item(menu).menu()->aboutToShow(); }

    // One split whose log has breaks at 10:00 and 11:00, the menus bound to their commands and
    // the editors, and nothing journaled yet.
    void LoadTwoBreaks() {
        ConfigureSplits(1);
        AddCart("100", "Advert", 5.0);
        WriteLog(1, kDay, Line(10 * kHour, "100") + Line(11 * kHour, "100"), 100);
        LoadProfile(kDay);
        Window->SetMenuCommands(&Menu);
        Menu.Editors = &Editors;
        Journal.clear();
    }

    std::unique_ptr<frmMain> Window;
    FakeEditors Editors{Journal};
    cMenuCommands Menu;
};

TEST_F(cMainMenusTest, EveryItemStandsInItsMenuWithItsCaption) {
    EXPECT_THAT(ItemsOf("mnuFile"), ElementsAre("mnuJump", "mnuExitSep", "mnuFileExit"));
    EXPECT_THAT(ItemsOf("mnuView"),
                ElementsAre("mnuAudioBrowser", "mnuViewLogSep", "mnuViewLog", "mnuSplitUpdateFutureSep",
                            "mnuSplitUpdateFutureWarning", "mnuDisplayCartGroupsSep", "mnuDisplayCartGroups",
                            "mnuViewNetMasterSep", "mnuViewNetManager"));
    EXPECT_THAT(ItemsOf("mnuSettings"),
                ElementsAre("mnuCartGroupSettings", "mnuLumoraSettingsSep", "mnuLumoraFileLocations",
                            "mnuHardwareSettingsSep", "mnuEditCommands", "mnuHardwareSettings",
                            "mnuStationDBSettingsSep", "mnuLumoraSettings", "mnuSplitSettingsPop"));
    EXPECT_THAT(ItemsOf("mnuHelp"), ElementsAre("mnuCreateSupportFile", "mnuUpdateInfoSep",
                                                "mnuVersionHistory", "mnuHelpAboutSep", "mnuHelpAbout"));
    EXPECT_THAT(ItemsOf("mnuEditLog"), ElementsAre("mnuEditSetnext", "mnuEditSepNext", "mnuEditBreak"));

    const std::pair<const char*, const char*> captions[] = {
        {"mnuFile", "&File"},
        {"mnuJump", "&Jump To Date/Time"},
        {"mnuFileExit", "E&xit"},
        {"mnuView", "&View"},
        {"mnuAudioBrowser", "&Media Browser"},
        {"mnuViewLog", "&View Log"},
        {"mnuSplitUpdateFutureWarning", "Update Future Log Warning"},
        {"mnuDisplayCartGroups", "Display Split &Groups"},
        {"mnuViewNetManager", "View &Network Manager Status"},
        {"mnuSettings", "Settin&gs"},
        {"mnuCartGroupSettings", "&Split Groups"},
        {"mnuLumoraFileLocations", "Lumora &File Locations"},
        {"mnuEditCommands", "&Edit Commands"},
        {"mnuHardwareSettings", "&Hardware Card Settings"},
        {"mnuLumoraSettings", "&Lumora (Network) Settings"},
        {"mnuSplitSettingsPop", "Split Se&ttings"},
        {"mnuHelp", "&Help"},
        {"mnuCreateSupportFile", "Create &Support File"},
        {"mnuVersionHistory", "&Version History"},
        {"mnuHelpAbout", "&About Lumora Network..."},
        {"mnuEditSetnext", "Set This Break to play next"},
        {"mnuEditBreak", "Edit this Break"},
    };
    for (const auto& [name, caption] : captions) {
        EXPECT_EQ(Item(name).text().toStdString(), caption) << name;
    }
    EXPECT_TRUE(Item("mnuDisplayCartGroups").isCheckable());

    // The bar holds the four menus; the break pop-up is never on it.
    std::vector<std::string> bar;
    for (const QAction* item : Window->menuBar()->actions()) {
        bar.push_back(item->objectName().toStdString());
    }
    EXPECT_THAT(bar, ElementsAre("mnuFile", "mnuView", "mnuSettings", "mnuHelp"));
}

// The access letters of one menu's items; a second item with the same letter is never reached
// by it (Alt, the menu's letter, the item's letter).
void ExpectUniqueAccessLetters(const QList<QAction*>& items, const std::string& path) {
    std::map<QString, QString> taken;
    for (const QAction* item : items) {
        if (item->isSeparator()) {
            continue;
        }
        const QKeySequence letter = QKeySequence::mnemonic(item->text());
        if (!letter.isEmpty()) {
            const QString key = letter.toString();
            const auto [other, fresh] = taken.emplace(key, item->text());
            EXPECT_TRUE(fresh) << path << ": \"" << item->text().toStdString() << "\" and \""
                               << other->second.toStdString() << "\" share " << key.toStdString();
        }
        if (item->menu() != nullptr) {
            ExpectUniqueAccessLetters(item->menu()->actions(), path + " > " + item->text().toStdString());
        }
    }
}

// The whole tree, the split items of four splits in their submenus, and the break pop-up.
TEST_F(cMainMenusTest, EveryMenusAccessLettersAreUnique) {
    for (int16_t split = 1; split <= 4; ++split) {
        Window->Menus().SetSplitItems(split, "Split " + std::to_string(split));
    }
    ExpectUniqueAccessLetters(Window->menuBar()->actions(), "the menu bar");
    ExpectUniqueAccessLetters(Item("mnuEditLog").menu()->actions(), "the break menu");
}

// With twelve splits, each split of View > View Log and of Settings > Split Settings is chosen by
// one key once its menu is open: 1 to 9, 0, A and B, as its caption marks them.
TEST_F(cMainMenusTest, WithTwelveSplitsEverySplitIsOneKeyAwayInBothMenus) {
    ConfigureSplits(12);
    LoadProfile(kDay);
    Menu.Editors = &Editors;
    Window->SetMenuCommands(&Menu);
    for (int16_t split = 1; split <= 12; ++split) {
        Window->SetSplitMenuItems(split,
                                  cMenuCommands::SplitMenuCaption(split, "Split " + std::to_string(split)));
    }
    ExpectUniqueAccessLetters(Window->menuBar()->actions(), "the menu bar");
    const char keys[] = "1234567890AB";
    for (QMenu* menu : {&Window->Menus().ViewLogMenu(), &Window->Menus().SplitSettingsMenu()}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        std::vector<int16_t> chosen;
        for (int16_t split = 1; split <= 12; ++split) {
            QAction* item = menu == &Window->Menus().ViewLogMenu() ? Window->Menus().ViewLogSplitItem(split)
                                                                   : Window->Menus().SplitSettingsItem(split);
            ASSERT_NE(item, nullptr);
            QObject::connect(item, &QAction::triggered, menu, [&chosen, split] { chosen.push_back(split); });
        }
        // The split settings dialog opens and is left unconfirmed.
        Dialogs.ConfirmSplit = false;
        for (int16_t split = 1; split <= 12; ++split) {
            menu->popup(QPoint(10, 10));
            QApplication::processEvents();
            const char key = keys[split - 1];
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key)));
            QApplication::sendEvent(menu, &press);
            QApplication::processEvents();
            ASSERT_EQ(chosen.size(), static_cast<std::size_t>(split))
                << "the key " << key << " chose nothing";
            EXPECT_EQ(chosen.back(), split) << "the key " << key;
            EXPECT_FALSE(menu->isVisible());
            menu->hide();
        }
    }
}

TEST_F(cMainMenusTest, TheFeaturesAndNoSettingsHideTheirItems) {
    // All on: every item shows.
    EXPECT_EQ(VisibleItemsOf("mnuFile"), ItemsOf("mnuFile"));
    EXPECT_EQ(VisibleItemsOf("mnuView"), ItemsOf("mnuView"));
    EXPECT_EQ(VisibleItemsOf("mnuSettings"), ItemsOf("mnuSettings"));

    // "/DisableLog": File keeps only its separator and Exit; View loses the log items.
    Window->SetLogFeatureVisible(false);
    EXPECT_THAT(VisibleItemsOf("mnuFile"), ElementsAre("mnuExitSep", "mnuFileExit"));
    EXPECT_THAT(VisibleItemsOf("mnuView"),
                ElementsAre("mnuAudioBrowser", "mnuDisplayCartGroupsSep", "mnuDisplayCartGroups",
                            "mnuViewNetMasterSep", "mnuViewNetManager"));
    Window->SetLogFeatureVisible(true);

    // "/DisableCartGroups": Display Split Groups, its separator and Settings > Split Groups go.
    Window->SetSplitGroupsFeatureVisible(false);
    EXPECT_THAT(VisibleItemsOf("mnuView"),
                ElementsAre("mnuAudioBrowser", "mnuViewLogSep", "mnuViewLog", "mnuSplitUpdateFutureSep",
                            "mnuSplitUpdateFutureWarning", "mnuViewNetMasterSep", "mnuViewNetManager"));
    EXPECT_FALSE(Item("mnuCartGroupSettings").isVisible());
    EXPECT_TRUE(Item("mnuLumoraFileLocations").isVisible());
    Window->SetSplitGroupsFeatureVisible(true);
    EXPECT_TRUE(Item("mnuCartGroupSettings").isVisible());
    EXPECT_TRUE(Item("mnuSettings").isVisible());

    // "/NOSETTINGS": the whole Settings menu, and it stays hidden as the features change.
    Window->HideSettingsMenu();
    EXPECT_FALSE(Item("mnuSettings").isVisible());
    Window->SetLogFeatureVisible(true);
    EXPECT_FALSE(Item("mnuSettings").isVisible());
    EXPECT_TRUE(Item("mnuHelp").isVisible());
}

TEST_F(cMainMenusTest, ItemsWaitForTheirWindowsAndActOnceTheyAreWiredIn) {
    Window->SetSplitMenuItems(1, "&1 : South");
    // Without commands nothing acts.
    EXPECT_FALSE(Item("mnuFileExit").isEnabled());

    SettingsDialogs = nullptr;
    Window->SetMenuCommands(&Menu);
    const std::set<std::string> waiting = {"mnuJump",
                                           "mnuAudioBrowser",
                                           "mnuViewNetManager",
                                           "mnuCartGroupSettings",
                                           "mnuHardwareSettings",
                                           "mnuLumoraSettings",
                                           "mnuCreateSupportFile",
                                           "mnuEditBreak"};
    const std::set<std::string> acting = {
        "mnuFileExit",     "mnuSplitUpdateFutureWarning", "mnuDisplayCartGroups", "mnuLumoraFileLocations",
        "mnuEditCommands", "mnuVersionHistory",           "mnuHelpAbout",         "mnuEditSetnext"};
    for (const std::string& name : waiting) {
        EXPECT_FALSE(Item(name).isEnabled()) << name;
    }
    for (const std::string& name : acting) {
        EXPECT_TRUE(Item(name).isEnabled()) << name;
    }
    EXPECT_FALSE(Window->Menus().ViewLogSplitItem(1)->isEnabled());
    EXPECT_FALSE(Window->Menus().SplitSettingsItem(1)->isEnabled());

    // Wired in during the start-up: the next opening of a menu enables them.
    Menu.Editors = &Editors;
    Menu.ShowNetworkManager = [] {};
    SettingsDialogs = &Dialogs;
    Open("mnuView");
    for (const char* name :
         {"mnuJump", "mnuViewNetManager", "mnuCartGroupSettings", "mnuLumoraSettings", "mnuEditBreak"}) {
        EXPECT_TRUE(Item(name).isEnabled()) << name;
    }
    EXPECT_TRUE(Window->Menus().ViewLogSplitItem(1)->isEnabled());
    EXPECT_TRUE(Window->Menus().SplitSettingsItem(1)->isEnabled());
    // What is still not wired in stays disabled.
    EXPECT_FALSE(Item("mnuAudioBrowser").isEnabled());
    EXPECT_FALSE(Item("mnuHardwareSettings").isEnabled());
    EXPECT_FALSE(Item("mnuCreateSupportFile").isEnabled());

    // A split's log item opens the viewer on it.
    Journal.clear();
    Window->Menus().ViewLogSplitItem(1)->trigger();
    EXPECT_THAT(Journal, ElementsAre("DisplayLog"));
}

TEST_F(cMainMenusTest, SplitGroupsTellsTheMasterBothLinesThenRenewsTheTabs) {
    Window->SetMenuCommands(&Menu);
    Menu.Editors = &Editors;
    Open("mnuSettings");
    Journal.clear();
    ASSERT_TRUE(Window->CartGroupTabs().tabText(cCartGroupPages::MoreTab).isEmpty());

    Item("mnuCartGroupSettings").trigger();

    EXPECT_THAT(Journal, ElementsAre("CartGroupsEditor", "Master CG EDITED", "Master CGR EDITED"));
    EXPECT_EQ(Window->CartGroupTabs().tabText(cCartGroupPages::MoreTab), "More");
}

TEST_F(cMainMenusTest, DisplaySplitGroupsShowsThePanelAndTheCheckFollowsIt) {
    Window->SetMenuCommands(&Menu);
    ASSERT_FALSE(Window->CartGroupsStrip().isVisible());
    Item("mnuDisplayCartGroups").trigger();
    EXPECT_TRUE(Window->CartGroupsStrip().isVisible());
    EXPECT_TRUE(Item("mnuDisplayCartGroups").isChecked());
    Item("mnuDisplayCartGroups").trigger();
    EXPECT_FALSE(Window->CartGroupsStrip().isVisible());
    EXPECT_FALSE(Item("mnuDisplayCartGroups").isChecked());
}

TEST_F(cMainMenusTest, SplitSettingsRenewBothCaptionsOfTheirSplitOnlyOnOK) {
    ConfigureSplits(2);
    LoadProfile(kDay);
    Window->SetMenuCommands(&Menu);
    Window->SetSplitMenuItems(1, cMenuCommands::SplitMenuCaption(1, "South"));
    Window->SetSplitMenuItems(2, cMenuCommands::SplitMenuCaption(2, "East"));

    Dialogs.ConfirmSplit = false;
    Dialogs.EditSplit = [](cSplit& split) { split.SplitName = "North"; };
    Window->Menus().SplitSettingsItem(2)->trigger();
    EXPECT_EQ(Window->Menus().SplitSettingsItem(2)->text(), "&2 : East");

    Dialogs.ConfirmSplit = true;
    Window->Menus().SplitSettingsItem(2)->trigger();
    EXPECT_EQ(Window->Menus().SplitSettingsItem(2)->text(), "&2 : North");
    EXPECT_EQ(Window->Menus().ViewLogSplitItem(2)->text(), "&2 : North");
    EXPECT_EQ(Window->Menus().SplitSettingsItem(1)->text(), "&1 : South");
    EXPECT_THAT(Dialogs.Calls, ElementsAre("Split", "Split"));

    // A split that goes from the profile takes its two items with it.
    Window->RemoveSplitMenuItems(2);
    EXPECT_EQ(Window->Menus().SplitSettingsItem(2), nullptr);
    EXPECT_EQ(Window->Menus().ViewLogMenu().actions().size(), 1);
}

TEST_F(cMainMenusTest, ExitAsksOnceAndClosesTheWindowOnlyOnYes) {
    Window->SetMenuCommands(&Menu);
    Messages.ShowAnswers = {MessageService::No};
    Item("mnuFileExit").trigger();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "Are you sure you want to quit from Lumora Network ZE by Quillmarsh?");
    EXPECT_EQ(Messages.Messages[0].ButtonSet, MessageService::Buttons::YesNo);
    EXPECT_TRUE(Window->isVisible());

    Messages.ShowAnswers = {MessageService::Yes};
    Item("mnuFileExit").trigger();
    EXPECT_EQ(Messages.Messages.size(), 2u);
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(cMainMenusTest, TheBreakPopUpActsOnTheRightClickedBreakOfTheCurrentDay) {
    LoadTwoBreaks();

    // The split window's right click pops the menu up; the operator chooses an item.
    const auto choose = [this](const char* name) {
        QTimer::singleShot(0, Window.get(), [this, name] {
            QMenu& popup = Window->Menus().EditLogMenu();
            EXPECT_TRUE(popup.isVisible());
            popup.hide();
            Item(name).trigger();
        });
    };
    choose("mnuEditSetnext");
    Main.PopupBreakMenu({0, kDay, 11 * kHour, {}});
    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Seconds, 11 * kHour);
    EXPECT_THAT(Journaled("Net "), ElementsAre("Net LOG CUE " + std::to_string(kDay) + "@39600,0"));

    choose("mnuEditBreak");
    Main.PopupBreakMenu({0, kDay, 10 * kHour, {}});
    EXPECT_THAT(Journaled("EditBreak"), ElementsAre("EditBreak 36000"));
}

// The item chosen in the break menu runs once the menu's loop has ended: the break editor it
// opens stands in a loop of its own for as long as the operator keeps it open, not inside the
// menu's, which would count as a nested loop below everything the editor's turns run.
TEST_F(cMainMenusTest, TheItemChosenInTheBreakMenuRunsOnceTheMenusLoopHasEnded) {
    LoadTwoBreaks();
    int loops = -1;
    bool menuShown = true;
    Editors.WhileEditing = [&] {
        loops = NestedEventLoops::Depth();
        menuShown = Window->Menus().EditLogMenu().isVisible();
    };
    int loopsOfTheMenu = -1;
    QTimer::singleShot(0, Window.get(), [&] {
        loopsOfTheMenu = NestedEventLoops::Depth();
        Window->Menus().EditLogMenu().hide();
        Item("mnuEditBreak").trigger();
    });
    Main.PopupBreakMenu({0, kDay, 10 * kHour, {}});
    EXPECT_EQ(loopsOfTheMenu, 1);
    EXPECT_THAT(Journaled("EditBreak"), ElementsAre("EditBreak 36000"));
    EXPECT_EQ(loops, 0);
    EXPECT_FALSE(menuShown);
}

// A stop that ends the menu's loop just as an item was chosen runs nothing: the program is
// going, and the editor it would open would stand in the shut-down.
TEST_F(cMainMenusTest, AnItemChosenAsAStopEndsTheMenusLoopDoesNotRun) {
    LoadTwoBreaks();
    QTimer::singleShot(0, Window.get(), [&] {
        Window->Menus().EditLogMenu().hide();
        Item("mnuEditBreak").trigger();
        NestedEventLoops::EndAll();
    });
    Main.PopupBreakMenu({0, kDay, 10 * kHour, {}});
    EXPECT_THAT(Journaled("EditBreak"), IsEmpty());
}

// Opened from the keys, the break menu stands under the input cursor rectangle of the widget
// with the keys (a split window's highlighted row), not wherever the pointer was left.
TEST_F(cMainMenusTest, TheBreakMenuOpenedFromTheKeysStandsUnderTheWidgetWithTheKeys) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 5.0);
    WriteLog(1, kDay, Line(10 * kHour, "100"), 100);
    LoadProfile(kDay);
    Window->SetMenuCommands(&Menu);
    class Pointing : public QWidget {
    public:
        QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
            return query == Qt::ImCursorRectangle ? QVariant(QRect(40, 30, 200, 20))
                                                  : QWidget::inputMethodQuery(query);
        }
    };
    Pointing keys;
    keys.setFocusPolicy(Qt::StrongFocus);
    keys.setGeometry(100, 120, 300, 200);
    keys.show();
    QApplication::setActiveWindow(&keys);
    keys.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &keys);
    ASSERT_NE(QCursor::pos(), keys.mapToGlobal(QRect(40, 30, 200, 20).bottomLeft()));

    QPoint shownAt;
    QTimer::singleShot(0, Window.get(), [this, &shownAt] {
        QMenu& popup = Window->Menus().EditLogMenu();
        shownAt = popup.pos();
        popup.hide();
    });
    Main.PopupBreakMenu({0, kDay, 10 * kHour, {}});
    EXPECT_EQ(shownAt, keys.mapToGlobal(QRect(40, 30, 200, 20).bottomLeft()))
        << "under the pointed rectangle";
}

} // namespace
