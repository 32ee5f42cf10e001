// The general settings dialog on the offscreen platform: which tabs, fields and options the
// feature switches leave, what a refused OK shows and keeps, the ways of cancelling, the
// field rules as the user meets them, and the dialog shown modally through the service.
#include "settingsui/frmSettings.h"

#include "SettingsFormTest.h"
#include "coordinator/cKVTFileSource.h"
#include "platform/BackgroundJobs.h"
#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"
#include "settingsui/cSettingsDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <memory>

namespace {

// Records the tab the dialog shows at the moment each message box appears.
class TabRecordingBackend : public MessageService::RecordingBackend {
public:
    QTabWidget* Tabs = nullptr;
    std::vector<int> TabsAtMessage;

    int32_t Show(const MessageService::Message& message) override {
        TabsAtMessage.push_back(Tabs != nullptr ? Tabs->currentIndex() : -1);
        return RecordingBackend::Show(message);
    }
};

class frmSettingsTest : public SettingsFormTest {
protected:
    void TearDown() override {
        BackgroundJobs::ResetForTests();
        Dialog.reset();
        QLocale::setDefault(QLocale::c());
        SettingsFormTest::TearDown();
    }

    frmSettings& Open() {
        Dialog = std::make_unique<frmSettings>();
        Dialog->Load(*Store, *Network, Library.get(), ToolDataFolder);
        Dialog->show();
        QApplication::processEvents();
        return *Dialog;
    }

public:
    template <typename T> T* Get(const char* name) const {
        auto* widget = qobject_cast<T*>(Dialog->Field(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

protected:
    std::vector<std::string> GroupKeys() const {
        std::vector<std::string> keys;
        for (int i = 0; i < Dialog->OptionTree()->topLevelItemCount(); ++i) {
            keys.push_back(
                Dialog->OptionTree()->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString());
        }
        return keys;
    }

    int OptionCount() const {
        int count = 0;
        for (int i = 0; i < Dialog->OptionTree()->topLevelItemCount(); ++i) {
            count += Dialog->OptionTree()->topLevelItem(i)->childCount();
        }
        return count;
    }

    // Shown on its tab page, whichever tab is in front.
    bool Shown(const char* name) const {
        QWidget* widget = Dialog->Field(name);
        QWidget* page = widget;
        while (page != nullptr && Dialog->Tabs()->indexOf(page) < 0) {
            page = page->parentWidget();
        }
        return page != nullptr && widget->isVisibleTo(page);
    }

    static void Type(QWidget* widget, const QString& text) {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(widget, &press);
        }
    }
    static void Leave(QWidget* widget) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &out);
    }

    std::unique_ptr<frmSettings> Dialog;
};

TEST_F(frmSettingsTest, FeatureSwitchesShapeTabsFieldsAndOptions) {
    frmSettings& dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), "General Settings: every split");
    EXPECT_EQ(dialog.Tabs()->count(), 4);
    EXPECT_EQ(dialog.Tabs()->tabText(3), "Log Files");
    EXPECT_EQ(OptionCount(), 19);
    EXPECT_FALSE(Shown("fraLogDisabled"));
    EXPECT_TRUE(Shown("fraCheckNewLogFiles"));

    LogFeature = false;
    Open();
    EXPECT_TRUE(Shown("fraLogDisabled"));
    for (const char* name :
         {"chkCheckForUpdatedLogFiles", "fraCheckNewLogFiles", "fraLogFileReloading",
          "frameLogReconciliation", "picDropBreaks", "chkTimeStretchLogItems", "fraAudio", "chkMuteSource"}) {
        EXPECT_FALSE(Shown(name)) << name;
    }
    EXPECT_TRUE(Shown("chkTimeStretchCartGroups"));
    EXPECT_THAT(GroupKeys(),
                ::testing::ElementsAre("LUMNET", "OTHERNET", "KVT", "AUDIO", "DISPLAY", "Other"));

    SplitGroupsFeature = false;
    Open();
    EXPECT_FALSE(Shown("chkTimeStretchCartGroups"));
    EXPECT_THAT(GroupKeys(), ::testing::ElementsAre("LUMNET", "OTHERNET", "AUDIO", "Other"));

    LogFeature = true;
    SplitGroupsFeature = true;
    PlaceholderFeature = false;
    Open();
    EXPECT_EQ(Dialog->OptionTree()->topLevelItem(2)->childCount(), 2);
}

TEST_F(frmSettingsTest, ThresholdsUseAPointUnderADecimalCommaLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Store->AudioLengthMismatchThreshold = 0.5f;
    Open();
    EXPECT_EQ(Get<QLineEdit>("txtAudioLengthMismatchThreshold")->text(), "0.5");
    Get<QLineEdit>("txtBreakLengthMismatchThreshold")->setText("1.25");
    Dialog->cmdOK_Click();
    EXPECT_FALSE(Dialog->Cancelled);
    EXPECT_EQ(Store->AudioLengthMismatchThreshold, 0.5f);
    EXPECT_EQ(Store->BreakLengthMismatchThreshold, 1.25f);
}

TEST_F(frmSettingsTest, RefusedOkShowsItsTabFirstAndStoresNothing) {
    TabRecordingBackend messages;
    MessageService::SetBackend(&messages);
    Open();
    messages.Tabs = Dialog->Tabs();
    Get<QComboBox>("comboNumberSplits")->setCurrentIndex(5);
    Get<QRadioButton>("optNetMasterLumNet")->setChecked(true);
    Get<QLineEdit>("txtNetworkMaster")->setText("  ");
    Dialog->cmdOK_Click();
    ASSERT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(messages.Messages[0].Text,
              "You must enter the name or address of the Network Master computer running 'Lumora Network'");
    EXPECT_EQ(messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_EQ(messages.TabsAtMessage[0], 1);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(Store->NumberSplits(), 2);
    EXPECT_EQ(Network->MasterMode(), 0);

    Get<QLineEdit>("txtNetworkMaster")->setText("studio");
    Dialog->cmdOK_Click();
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Store->NumberSplits(), 6);
    EXPECT_EQ(Network->MasterMode(), 2);
    // The refusal left the focus in the box, so OK makes the box's correction on leaving.
    EXPECT_EQ(Network->MasterAddress, "studio:6931");
    MessageService::SetBackend(&Messages);
}

// Each refusal alone: its message shows over its own tab, and the field it names gets the
// focus (none for a preset, whose editor is not open).
TEST_F(frmSettingsTest, EachRefusedOkShowsItsMessageOnItsTabAndFocusesItsField) {
    struct Case {
        const char* name;
        int16_t presetMode; // of preset 4, stored without an address
        std::function<void(frmSettingsTest&)> fault;
        std::string message;
        int tab;
        const char* focused;
    };
    const std::vector<Case> cases = {
        {"network master", 1,
         [](frmSettingsTest& t) {
             t.Get<QRadioButton>("optNetMasterLumNet")->setChecked(true);
             t.Get<QLineEdit>("txtNetworkMaster")->setText("  ");
         },
         "You must enter the name or address of the Network Master computer running 'Lumora Network'", 1,
         "txtNetworkMaster"},
        {"slave port", 1,
         [](frmSettingsTest& t) {
             t.Get<QCheckBox>("chkSlavePort")->setChecked(true);
             t.Get<QLineEdit>("txtSlavePort")->setText("70000");
         },
         "The Slave Connections TCP/IP port must be a number from 1 to 65535", 1, "txtSlavePort"},
        {"mode 3 preset", 3, [](frmSettingsTest&) {},
         "You have not specified a Network Name for Network Master 4 (BCD)", 2, nullptr},
        {"mode 2 preset", 2, [](frmSettingsTest&) {},
         "You have not specified a Network Name for Network Master 4 (BCD)", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network->SetMasterHWBCDMode(4, c.presetMode);
        Network->SetMasterHWBCDAddress(4, "");
        TabRecordingBackend messages;
        MessageService::SetBackend(&messages);
        Open();
        messages.Tabs = Dialog->Tabs();
        c.fault(*this);
        Get<QComboBox>("comboNumberSplits")->setFocus();
        Dialog->cmdOK_Click();
        ASSERT_EQ(messages.Messages.size(), 1u);
        EXPECT_EQ(messages.Messages[0].Text, c.message);
        EXPECT_EQ(messages.TabsAtMessage[0], c.tab);
        EXPECT_EQ(Dialog->Tabs()->currentIndex(), c.tab);
        EXPECT_TRUE(Dialog->isVisible());
        if (c.focused != nullptr) {
            EXPECT_EQ(Dialog->focusWidget(), Dialog->Field(c.focused));
        }
        EXPECT_EQ(Network->MasterMode(), 0);
        MessageService::SetBackend(&Messages);
        Dialog.reset();
    }
}

// The slaves' hosts are edited beside the slave port: shown, checked at OK with the field
// named and focused, stored once every entry is an address.
TEST_F(frmSettingsTest, TheAllowedSlaveHostsAreEditedBesideTheSlavePort) {
    Network->AllowSlaveConnections = false;
    Network->SlaveAllowedHosts = "127.0.0.1,::1";
    Open();
    auto* hosts = Get<QLineEdit>("txtSlaveAllowedHosts");
    EXPECT_EQ(hosts->text(), "127.0.0.1,::1");
    EXPECT_THAT(hosts->toolTip().toStdString(),
                ::testing::HasSubstr("Empty: every remote computer is refused"));
    EXPECT_FALSE(hosts->isEnabled());
    Get<QCheckBox>("chkSlavePort")->setChecked(true);
    EXPECT_TRUE(hosts->isEnabled());

    hosts->setText("127.0.0.1, studio-2");
    Dialog->cmdOK_Click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(
        Messages.Messages[0].Text,
        "The Allowed Slave Hosts must be IPv4 or IPv6 addresses separated by commas: 'studio-2' is not one");
    EXPECT_EQ(Dialog->Tabs()->currentIndex(), 1);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(Network->SlaveAllowedHosts, "127.0.0.1,::1");

    hosts->setText("127.0.0.1, 10.0.0.7");
    Dialog->cmdOK_Click();
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Network->SlaveAllowedHosts, "127.0.0.1, 10.0.0.7");
    EXPECT_TRUE(Network->AllowSlaveConnections);
}

TEST_F(frmSettingsTest, EveryWayOfCancellingKeepsTheStoredValues) {
    const std::vector<std::pair<const char*, std::function<void(frmSettings&)>>> ways = {
        {"Cancel", [](frmSettings& d) { qobject_cast<QPushButton*>(d.Field("cmdCancel"))->click(); }},
        {"Escape",
         [](frmSettings& d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &escape);
         }},
        {"close box", [](frmSettings& d) { d.close(); }},
    };
    for (const auto& [name, end] : ways) {
        Open();
        Get<QComboBox>("comboNumberSplits")->setCurrentIndex(8);
        Get<QCheckBox>("chkSlavePort")->setChecked(true);
        Get<QLineEdit>("txtTimeStretchMaxPerc")->setText("40");
        end(*Dialog);
        EXPECT_TRUE(Dialog->Cancelled) << name;
        EXPECT_FALSE(Dialog->isVisible()) << name;
        EXPECT_EQ(Store->NumberSplits(), 2) << name;
        EXPECT_FALSE(Network->AllowSlaveConnections) << name;
        Open();
        EXPECT_EQ(Get<QComboBox>("comboNumberSplits")->currentIndex(), 1) << name;
        EXPECT_FALSE(Get<QCheckBox>("chkSlavePort")->isChecked()) << name;
        EXPECT_EQ(Get<QLineEdit>("txtTimeStretchMaxPerc")->text(), "10") << name;
    }
}

TEST_F(frmSettingsTest, FieldRulesAsTheUserMeetsThem) {
    Network->SerialEnabled = true;
    Network->KVTFileSource()->SourceLocation = "/srv/kvt.txt";
    Open();
    auto* source = Get<QLineEdit>("txtSerialKVTSource");
    EXPECT_TRUE(source->isEnabled());
    Get<QCheckBox>("chkSerialEnabled")->setChecked(false);
    EXPECT_TRUE(Get<QCheckBox>("chkSerialKVTSource")->isChecked());
    EXPECT_FALSE(source->isEnabled());
    Get<QCheckBox>("chkSerialEnabled")->setChecked(true);
    EXPECT_TRUE(source->isEnabled());

    Get<QCheckBox>("chkTimeStretchLogItems")->setChecked(false);
    Get<QCheckBox>("chkTimeStretchCartGroups")->setChecked(true);
    EXPECT_TRUE(Get<QLineEdit>("txtTimeStretchMaxPerc")->isEnabled());
    EXPECT_FALSE(Get<QLineEdit>("txtTimeStretchAdjustMS")->isEnabled());

    Get<QCheckBox>("chkSlavePort")->setChecked(true);
    auto* port = Get<QLineEdit>("txtSlavePort");
    port->clear();
    Type(port, "a7b0");
    EXPECT_EQ(port->text(), "70");
    port->clear();
    Leave(port);
    EXPECT_EQ(port->text(), "6931");

    Get<QRadioButton>("optNetMasterLumNet")->setChecked(true);
    auto* master = Get<QLineEdit>("txtNetworkMaster");
    Type(master, "st udio");
    EXPECT_EQ(master->text(), "studio");
    Leave(master);
    EXPECT_EQ(master->text(), "studio:6931");

    auto* daily = Get<QLineEdit>("mskLogResyncDaily");
    daily->setText("25:00:00");
    Leave(daily);
    EXPECT_EQ(daily->text(), "23:59:59");
}

// Enter confirms while the cursor is still in the field: the correction the field gets when it
// is left is part of OK, so nothing beyond the field's limit is stored.
TEST_F(frmSettingsTest, OkByEnterStoresTheCorrectedValueOfTheFieldStillBeingEdited) {
    struct Case {
        const char* field;
        const char* typed;
        int32_t resyncMode; // the resync mode the field belongs to, 0 for the stretch
        float stored;
    };
    for (const Case& c :
         {Case{"txtTimeStretchMaxPerc", "75", 0, 50}, Case{"txtTimeStretchMaxPerc", "99", 0, 50},
          Case{"mskLogResyncDaily", "25:00:00", 1, 86399}, Case{"mskLogResyncHourly", "75:00", 2, 3599}}) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        Store->TimeStretchCartGroups = true;
        Store->LogResyncMode = c.resyncMode;
        Store->LogReSyncInterval = 300;
        Open();
        auto* edit = Get<QLineEdit>(c.field);
        ASSERT_TRUE(edit->isEnabled());
        edit->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        edit->selectAll();
        Type(edit, c.typed);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QApplication::processEvents();
        EXPECT_FALSE(Dialog->isVisible());
        EXPECT_FALSE(Dialog->Cancelled);
        if (c.resyncMode == 0) {
            EXPECT_EQ(Store->TimeStretchMaxPercentage, c.stored);
        } else {
            EXPECT_EQ(Store->LogResyncMode, c.resyncMode);
            EXPECT_EQ(Store->LogReSyncInterval, c.stored);
        }
        Dialog.reset();
    }
}

// Stored log-check and re-sync times as the time boxes show them, and what OK on the untouched
// dialog stores: a time a box cannot show is brought into its range at load, so the box shows
// exactly what is stored. The hourly re-sync box shows the re-sync time, not the check's.
TEST_F(frmSettingsTest, StoredTimesShowAsOkWillStoreThem) {
    struct Case {
        float check;    // hourly log check (mode 2)
        int32_t resync; // resync mode, 1 daily, 2 hourly
        float interval;
        const char* checkShown;
        const char* resyncField;
        const char* resyncShown;
        float checkStored;
        float resyncStored;
    };
    for (const Case& c : {
             Case{900, 2, 420, "15:00", "mskLogResyncHourly", "07:00", 900, 420},
             Case{7200, 2, 360000, "59:59", "mskLogResyncHourly", "59:59", 3599, 3599},
             Case{360000, 1, 90000, "59:59", "mskLogResyncDaily", "23:59:59", 3599, 86399},
             Case{3600, 1, 86400, "60:00", "mskLogResyncDaily", "24:00:00", 3600, 86400},
         }) {
        SCOPED_TRACE(c.check);
        Store->LogFilesCheckMode = 2;
        Store->LogFilesCheckInterval = c.check;
        Store->LogResyncMode = c.resync;
        Store->LogReSyncInterval = c.interval;
        Open();
        EXPECT_EQ(Get<QLineEdit>("mskLogFileCheckHourly")->displayText(), c.checkShown);
        EXPECT_EQ(Get<QLineEdit>(c.resyncField)->displayText(), c.resyncShown);
        Get<QPushButton>("cmdOK")->click();
        EXPECT_FALSE(Dialog->isVisible());
        EXPECT_EQ(Store->LogFilesCheckMode, 2);
        EXPECT_EQ(Store->LogFilesCheckInterval, c.checkStored);
        EXPECT_EQ(Store->LogResyncMode, c.resync);
        EXPECT_EQ(Store->LogReSyncInterval, c.resyncStored);
        Dialog.reset();
    }
}

// Values loaded into the window and confirmed untouched are stored as they were, and a changed
// one as the user left it: the serial port as its number, the reconcile-file location either
// way, the week grid to its last day, and an unticked drop box as 0 whatever its minutes say.
TEST_F(frmSettingsTest, ValuesLoadedIntoTheWindowAreStoredAsTheyStandOrAsChanged) {
    struct Case {
        int16_t recInDest;
        bool change;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{0, true}, Case{1, true}}) {
        SCOPED_TRACE(std::to_string(c.recInDest) + (c.change ? " changed" : " untouched"));
        WriteProfile("Rcs.sp4", "RCS", "19200,e,7,1", 1);
        Network->SetSerialProfileName("Rcs.sp4");
        Network->SerialEnabled = true;
        Network->SerialMode = cNetworkControl::SerialComPort;
        Network->SerialPortNumber = 5;
        Network->SerialCommSettings = "9600,n,8,1";
        Store->LogFilesRecInDestDirectory = c.recInDest;
        Store->DropLateLogItems = 12;
        for (int32_t day = 1; day <= 7; ++day) {
            Store->SetLogWarningDays(day, 23, static_cast<int16_t>(day));
            Store->SetLogWarningDays(day, 3, 0);
        }
        Open();
        auto* port = Get<QComboBox>("comboSerialPort");
        EXPECT_EQ(port->currentData().toInt(), 5);
        EXPECT_TRUE(port->currentText().startsWith("Com 5"));
        EXPECT_EQ(Get<QComboBox>("comboRecFileLocation")->currentIndex(), c.recInDest);
        EXPECT_EQ(Get<QLineEdit>("txtDropMins")->text(), "12");
        auto* week = Get<QTableWidget>("gridWeek");
        if (c.change) {
            port->setCurrentIndex(port->findData(7));
            Get<QComboBox>("comboRecFileLocation")->setCurrentIndex(1 - c.recInDest);
            Get<QCheckBox>("chkDropBreak")->setChecked(false);
            week->item(6, 3)->setText("4");
            week->item(6, 23)->setText("");
        }
        Get<QPushButton>("cmdOK")->click();
        ASSERT_FALSE(Dialog->isVisible()) << (Messages.Messages.empty() ? "" : Messages.Messages.back().Text);
        EXPECT_EQ(Network->SerialPortNumber, c.change ? 7 : 5);
        EXPECT_EQ(Store->LogFilesRecInDestDirectory, c.change ? 1 - c.recInDest : c.recInDest);
        EXPECT_EQ(Store->DropLateLogItems, c.change ? 0 : 12);
        for (int32_t day = 1; day <= 6; ++day) {
            EXPECT_EQ(Store->GetLogWarningDays(day, 23), day) << day;
        }
        EXPECT_EQ(Store->GetLogWarningDays(7, 23), c.change ? 0 : 7);
        EXPECT_EQ(Store->GetLogWarningDays(7, 3), c.change ? 4 : 0);
        Dialog.reset();
    }
}

TEST_F(frmSettingsTest, ForgettingTheDatabaseIsWrittenAtOnceAndOutlivesCancel) {
    WriteFile("Tool/Settings.ini", "[General]\r\nLumora5Database=Station1\r\nNumberSplits=2\r\n");
    const std::string ini = ToolDataFolder + "/Settings.ini";
    Messages.ShowAnswers = {MessageService::No};
    Open();
    auto* clear = Get<QPushButton>("cmdClearLumora5Connection");
    clear->click();
    EXPECT_EQ(IniRegistryHelper::ReadIniString("General", "Lumora5Database", "", ini), "Station1");
    EXPECT_TRUE(clear->isEnabled());

    Messages.ShowAnswers = {MessageService::Yes};
    clear->click();
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[1].DefaultButton, MessageService::No);
    EXPECT_EQ(IniRegistryHelper::ReadIniString("General", "Lumora5Database", "x", ini), "");
    EXPECT_EQ(Get<QLabel>("lblLumora5Database")->text(),
              " (Cleared, need to restart to choose new database)");
    EXPECT_FALSE(clear->isEnabled());
    Dialog->cmdCancel_Click();
    EXPECT_EQ(IniRegistryHelper::ReadIniString("General", "Lumora5Database", "x", ini), "");
}

// A choice that could not be cleared (a folder where the file should be, a full disk) is
// reported with its reason; the label and the button stay as they were.
TEST_F(frmSettingsTest, ADatabaseChoiceThatCannotBeClearedIsReportedAndNotShownCleared) {
    const std::vector<std::pair<std::string, std::string>> ways = {{"folder", "Is a directory"},
                                                                   {"full disk", "No space left on device"}};
    for (const auto& [way, reason] : ways) {
        SCOPED_TRACE(way);
        const std::string ini = ToolDataFolder + "/Settings.ini";
        if (way == "folder") {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ini)));
        } else {
            ASSERT_TRUE(QDir(QString::fromStdString(ini)).removeRecursively());
            WriteFile("Tool/Settings.ini", "[General]\r\nLumora5Database=Station1\r\n");
            FileHelper::FailWritesForTests("Tool/Settings.ini");
        }
        Messages.Messages.clear();
        Messages.ShowAnswers = {MessageService::Yes};
        Open();
        const QString before = Get<QLabel>("lblLumora5Database")->text();
        auto* clear = Get<QPushButton>("cmdClearLumora5Connection");
        clear->click();
        FileHelper::FailWritesForTests("");
        ASSERT_EQ(Messages.Messages.size(), 2u);
        EXPECT_THAT(Messages.Messages[1].Text, ::testing::HasSubstr("could not be cleared"));
        EXPECT_THAT(Messages.Messages[1].Text, ::testing::HasSubstr(reason));
        EXPECT_EQ(Messages.Messages[1].IconKind, MessageService::Icon::Exclamation);
        EXPECT_EQ(Get<QLabel>("lblLumora5Database")->text(), before);
        EXPECT_TRUE(clear->isEnabled());
        if (way != "folder") {
            EXPECT_EQ(IniRegistryHelper::ReadIniString("General", "Lumora5Database", "", ini), "Station1");
        }
        Dialog.reset();
    }
}

TEST_F(frmSettingsTest, TheControlPortIsAskedForAndKeptWithinRange) {
    const std::vector<std::tuple<const char*, bool, int32_t, size_t>> cases = {
        // typed, cancelled, port stored, messages shown
        {"7000", false, 7000, 0}, {"7000", true, 6969, 0}, {"0", false, 6969, 0},
        {"", false, 6969, 0},     {"abc", false, 6969, 0}, {"70000", false, 6969, 1},
    };
    for (const auto& [typed, cancelled, port, messages] : cases) {
        Network->MasterLumoraControlPort = 6969;
        Messages.Messages.clear();
        Open();
        std::vector<std::string> asked;
        Dialog->InputBox = [&asked, typed = std::string(typed), cancelled = cancelled](
                               const std::string& prompt, const std::string& title,
                               const std::string& proposed, int32_t maxLength, std::string& result) {
            asked.push_back(title + "|" + proposed + "|" + std::to_string(maxLength) + "|" + prompt);
            result = cancelled ? "" : typed;
            return cancelled;
        };
        Get<QRadioButton>("optNetMasterLumora")->setChecked(true);
        Get<QPushButton>("cmdNetMasterLumoraPort")->click();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "Select Lumora Control Port|6969|5|Enter the TCP/IP Port number used to accept "
                            "connections from Lumora:\n\n(Default is 6969)");
        Dialog->cmdOK_Click();
        EXPECT_EQ(Network->MasterLumoraControlPort, port) << typed << cancelled;
        EXPECT_EQ(Messages.Messages.size(), messages) << typed << cancelled;
    }
}

// A mouse button released over the cell (row, column) of a grid, after the cell became current.
void ReleaseOver(QTableWidget& grid, int row, int column, bool pressFirst) {
    grid.setCurrentCell(row, column, QItemSelectionModel::NoUpdate);
    const QPointF at = grid.visualRect(grid.model()->index(row, column)).center();
    if (pressFirst) {
        QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &press);
        grid.setCurrentCell(row, column);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &release);
}

void Key(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// Scrolled sideways, the grid hides its open editors as it does when scrolled down: they would
// stand over another cell than their own.
TEST_F(frmSettingsTest, ScrollingThePresetGridSidewaysHidesItsOpenEditors) {
    Network->SetMasterHWBCDMode(2, 2);
    Network->SetMasterHWBCDAddress(2, "master");
    Open();
    Dialog->Tabs()->setCurrentIndex(2);
    auto* grid = Get<QTableWidget>("grdNMBCD");
    // A column too wide for the grid gives it something to scroll sideways.
    grid->setColumnWidth(2, 3 * grid->viewport()->width());
    QApplication::processEvents();
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
    for (const auto& [column, name] :
         std::vector<std::pair<int, const char*>>{{0, "comboNetMasterType"}, {1, "txtNMBCD"}}) {
        SCOPED_TRACE(name);
        grid->horizontalScrollBar()->setValue(0);
        ReleaseOver(*grid, 1, column, false);
        ASSERT_TRUE(Dialog->Field(name)->isVisible());
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->value() + 20);
        EXPECT_FALSE(Dialog->Field(name)->isVisible());
    }
}

// Each tick enables its fields only while it is ticked, and the number fields take digits only.
TEST_F(frmSettingsTest, TicksEnableTheirFieldsAndNumberFieldsTakeDigitsOnly) {
    Open();
    const std::vector<std::pair<const char*, std::vector<const char*>>> ticks = {
        {"chkDropBreak", {"txtDropMins"}},
        {"chkRecAudioRange", {"txtRecAudioRangeStart", "txtRecAudioRangeEnd"}},
    };
    for (const auto& [tick, fields] : ticks) {
        for (const bool ticked : {true, false, true}) {
            Get<QCheckBox>(tick)->setChecked(ticked);
            for (const char* field : fields) {
                EXPECT_EQ(Get<QLineEdit>(field)->isEnabled(), ticked) << field;
            }
        }
        for (const char* field : fields) {
            auto* edit = Get<QLineEdit>(field);
            edit->clear();
            Type(edit, "a1 b2.-");
            EXPECT_EQ(edit->text(), "12") << field;
        }
    }
}

// The labels of each serial link grey with its fields: only the chosen link's are enabled, and
// none while serial control is off.
TEST_F(frmSettingsTest, TheSerialLinksLabelsGreyWithTheirFields) {
    Network->SerialEnabled = true;
    Open();
    const std::vector<std::vector<const char*>> labels = {
        {"lblSerialRemoteAddressDesc", "lblSerialRemoteAddressDesc2", "txtSerialRemoteAddress"},
        {"lblSerialTCPPort", "txtSerialTCPPort"},
        {"lblSerialPortDesc", "lblSerialSettingsDesc", "lblSerialExample", "lblSerialHandshakingDesc",
         "comboSerialPort"},
    };
    const std::vector<const char*> links = {"optSerialRemoteTCP", "optSerialTCPPort", "optSerialCOMMPort"};
    for (std::size_t chosen = 0; chosen <= links.size(); ++chosen) {
        // The last round turns serial control off with the COM port chosen.
        if (chosen < links.size()) {
            Get<QRadioButton>(links[chosen])->setChecked(true);
        } else {
            Get<QCheckBox>("chkSerialEnabled")->setChecked(false);
        }
        for (std::size_t link = 0; link < labels.size(); ++link) {
            for (const char* name : labels[link]) {
                QWidget* widget = Dialog->Field(name);
                ASSERT_NE(widget, nullptr) << name;
                EXPECT_EQ(widget->isEnabled(), link == chosen) << name << " with link " << chosen;
            }
        }
    }
}

TEST_F(frmSettingsTest, PresetGridEditorsOpenWhereTheModeAllowsAndKeepTheirKeys) {
    Network->SetMasterHWBCDMode(1, 1);
    Network->SetMasterHWBCDMode(2, 2);
    Network->SetMasterHWBCDAddress(2, "master");
    Open();
    Dialog->Tabs()->setCurrentIndex(2);
    auto* grid = Get<QTableWidget>("grdNMBCD");
    auto* mode = Get<QComboBox>("comboNetMasterType");
    auto* text = Get<QLineEdit>("txtNMBCD");
    EXPECT_EQ(grid->item(0, 1)->text(), "(Not Applicable)");
    EXPECT_EQ(grid->item(2, 0)->text(), "");

    // Table rows count presets from 0, columns the grid's columns from 0.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {2, 1}, {2, 2}}) {
        ReleaseOver(*grid, row, column, false);
        EXPECT_FALSE(mode->isVisible() || text->isVisible()) << row << "," << column;
    }
    ReleaseOver(*grid, 1, 1, false);
    ASSERT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), "master");
    Type(text, " x");
    EXPECT_EQ(text->text(), "masterx"); // the address takes no blank
    EXPECT_EQ(grid->item(1, 1)->text(), "masterx");
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        ReleaseOver(*grid, 1, 2, false);
        ASSERT_TRUE(text->isVisible());
        Type(text, " ");
        Key(text, key);
        EXPECT_FALSE(text->isVisible());
        EXPECT_TRUE(Dialog->isVisible()) << key;
        EXPECT_FALSE(Dialog->Cancelled) << key;
    }
    ReleaseOver(*grid, 1, 0, false);
    EXPECT_TRUE(mode->isVisible());
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + 5);
    EXPECT_FALSE(mode->isVisible());

    Dialog->cmdOK_Click();
    EXPECT_EQ(Network->MasterHWBCDAddress(2), "masterx");
    EXPECT_EQ(Network->MasterHWBCDKVTSource(2), ""); // a network master has no source of its own
    EXPECT_EQ(Store->NumberSplits(), 2);
}

TEST_F(frmSettingsTest, AChoiceSetsTheSelectedRunButOpeningChangesNoRow) {
    Network->SetMasterHWBCDMode(10, 2);
    Network->SetMasterHWBCDAddress(10, "first");
    Open();
    Dialog->Tabs()->setCurrentIndex(2);
    auto* grid = Get<QTableWidget>("grdNMBCD");
    auto* mode = Get<QComboBox>("comboNetMasterType");
    grid->setRangeSelected(QTableWidgetSelectionRange(9, 0, 19, 0), true);
    ReleaseOver(*grid, 9, 0, false);
    ASSERT_TRUE(mode->isVisible());
    EXPECT_EQ(grid->item(15, 0)->text(), ""); // row 16 still has no mode
    mode->setCurrentIndex(3);
    emit mode->activated(3);
    for (int row = 9; row <= 19; ++row) {
        EXPECT_EQ(grid->item(row, 0)->text(), "Serial") << row;
    }
    EXPECT_EQ(grid->item(20, 0)->text(), "");
    EXPECT_EQ(grid->item(9, 1)->text(), "first");
}

TEST_F(frmSettingsTest, WeekGridEditorTakesOneDigitAfterAClickOnTheGrid) {
    Store->SetLogWarningDays(2, 5, 3);
    Store->LogFilesCheckMode = 1;
    Store->LogFilesCheckInterval = 20;
    Open();
    Dialog->Tabs()->setCurrentIndex(3);
    auto* week = Get<QTableWidget>("gridWeek");
    auto* editor = Get<QLineEdit>("txtLogWarning");
    ReleaseOver(*week, 1, 5, false); // a drag that started elsewhere
    EXPECT_FALSE(editor->isVisible());
    ReleaseOver(*week, 1, 5, true);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "3");
    editor->clear();
    Type(editor, "a7");
    EXPECT_EQ(week->item(1, 5)->text(), "7");
    Key(editor, Qt::Key_Backspace, "\b");
    EXPECT_EQ(week->item(1, 5)->text(), "");
    Type(editor, "0");
    EXPECT_EQ(week->item(1, 5)->text(), "");
    Type(editor, "9"); // the editor holds one digit: "0" stays
    EXPECT_EQ(week->item(1, 5)->text(), "");
    editor->clear();
    Type(editor, "4");
    Key(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(Dialog->isVisible());
    Dialog->cmdOK_Click();
    EXPECT_EQ(Store->GetLogWarningDays(2, 5), 4);
}

TEST_F(frmSettingsTest, SerialPortsShowTheDeviceTheyOpen) {
    WriteFile("ProgramData/SerialPorts.ini", "[Ports]\r\nCOM3=/dev/ttyUSB0\r\n");
    Open();
    auto* ports = Get<QComboBox>("comboSerialPort");
    ASSERT_EQ(ports->count(), 16);
    EXPECT_EQ(ports->itemText(0), "Com 1 - /dev/ttyS0");
    EXPECT_EQ(ports->itemText(2), "Com 3 - /dev/ttyUSB0");
    EXPECT_EQ(ports->itemData(15).toInt(), 16);
}

TEST_F(frmSettingsTest, TheServiceShowsTheDialogModallyAndReportsTheEnding) {
    cSettingsDialogs dialogs;
    const auto press = [](const char* button, int splitsIndex) {
        QTimer::singleShot(0, [button, splitsIndex] {
            auto* dialog = dynamic_cast<frmSettings*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            qobject_cast<QComboBox*>(dialog->Field("comboNumberSplits"))->setCurrentIndex(splitsIndex);
            qobject_cast<QPushButton*>(dialog->Field(button))->click();
        });
    };
    const auto saved = [](ISettingsDialogs::SaveDone done) { done(true, ""); };
    press("cmdCancel", 3);
    EXPECT_FALSE(dialogs.ShowGeneralSettings(*Store, saved));
    EXPECT_EQ(Store->NumberSplits(), 2);
    press("cmdOK", 3);
    EXPECT_TRUE(dialogs.ShowGeneralSettings(*Store, saved));
    EXPECT_EQ(Store->NumberSplits(), 4);
}

// OK writes the settings beside the playout thread: the dialog stands, its fields and buttons
// still, until the write is over, and closes once the file holds the edits; the event loop
// turns all the while.
TEST_F(frmSettingsTest, OkStandsWhileTheSettingsAreWrittenBesideAndClosesOnceTheyAre) {
    ProfileName = "Test";
    cSettingsDialogs dialogs;
    SettingsDialogs = &dialogs;
    BackgroundJobs::HoldForTests(true);
    bool saving = false;
    bool okEnabled = true;
    bool writtenWhileSaving = true;
    int turns = 0;
    int turnsWhileHeld = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++turns; });
    ticks.start(1);
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<frmSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        qobject_cast<QComboBox*>(dialog->Field("comboNumberSplits"))->setCurrentIndex(5);
        qobject_cast<QPushButton*>(dialog->Field("cmdOK"))->click();
        saving = dialog->Saving();
        okEnabled = dialog->Field("cmdOK")->isEnabled();
        // Escape while the write is under way waits for it.
        dialog->reject();
        QTimer::singleShot(50, [&] {
            writtenWhileSaving = FileHelper::FileExists(ToolDataFolder + "/Settings.ini");
            turnsWhileHeld = turns;
            BackgroundJobs::HoldForTests(false);
        });
    });
    EXPECT_TRUE(Store->DisplaySettings());
    EXPECT_TRUE(saving);
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(writtenWhileSaving);
    // The loop turned while the write was held (how often a loaded machine lets a 1 ms timer
    // fire in 50 ms is not the question).
    EXPECT_GE(turnsWhileHeld, 1);
    EXPECT_EQ(
        IniRegistryHelper::ReadIniString("General", "NumberSplits", "", ToolDataFolder + "/Settings.ini"),
        "6");
    EXPECT_EQ(Store->NumberSplits(), 6);
    EXPECT_TRUE(Messages.Messages.empty());
}

// A save that fails is shown, the program goes on with exactly the values that were in force
// (stored values the fields cannot show as they are among them) and the dialog stays open with
// the edits, so that OK can be tried again or the edits cancelled.
TEST_F(frmSettingsTest, ASaveThatFailsKeepsTheDialogOpenWithTheEditsAndTheValuesInForce) {
    // The master's respond switches apart from the slaves', which the one option shows.
    Network->RespondSlavePlayCommands = false;
    Network->RespondMasterPlayCommands = true;
    Network->RespondSlaveOtherCommands = true;
    Network->RespondMasterOtherCommands = false;
    // A range of carts the library lacks, an unknown check mode and a resync interval unused.
    Store->LogFilesRecAudioStartRef = "7";
    Store->LogFilesRecAudioEndRef = "9";
    Store->LogFilesRecInDestDirectory = 2;
    Store->LogFilesCheckMode = 3;
    Store->LogFilesCheckInterval = 7.5f;
    Store->LogResyncMode = 0;
    Store->LogReSyncInterval = 123.0f;
    std::string week(168, ' ');
    week[30] = '3';
    Store->SetLogWarningDaysText(week);
    // A network master's source beside its mode, blanks round the master's address, a COM
    // port and handshaking the lists lack.
    Network->SetMasterHWBCDMode(5, 2);
    Network->SetMasterHWBCDAddress(5, "master5:6931");
    Network->SetMasterHWBCDKVTSource(5, "kvt5.txt");
    Network->SetMasterMode(cNetworkControl::MasterNetwork);
    Network->MasterAddress = " master:6931 ";
    Network->SerialMode = cNetworkControl::SerialComPort;
    Network->SerialPortNumber = 20;
    Network->SerialCommHandshaking = 7;
    // Every value the dialog writes, as the program saves it: Settings.ini as the settings
    // would write it now.
    ProfileName = "Test";
    const auto everyValueInForce = [this] {
        EXPECT_TRUE(Store->WriteSettings()) << Store->LastWriteProblem();
        return ReadFile("Tool/Settings.ini");
    };
    const std::string before = everyValueInForce();
    ASSERT_THAT(before, ::testing::HasSubstr("RespondMasterPlayCommands=1"));

    cSettingsDialogs dialogs;
    int32_t splitsWhenSaving = 0;
    bool masterPlayWhenSaving = true;
    // The save is over a turn later, as the write's work beside the playout thread is.
    const auto save = [this, &splitsWhenSaving, &masterPlayWhenSaving](ISettingsDialogs::SaveDone done) {
        splitsWhenSaving = Store->NumberSplits();
        masterPlayWhenSaving = Network->RespondMasterPlayCommands;
        QTimer::singleShot(0, [done] {
            done(false,
                 "The settings could not be saved:\nCannot write \"Settings.ini\": No space left on device");
        });
    };
    bool saving = false;
    bool stillOpen = false;
    int shownIndex = -1;
    std::string shownHosts;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<frmSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* splits = qobject_cast<QComboBox*>(dialog->Field("comboNumberSplits"));
        splits->setCurrentIndex(3);
        auto* hosts = qobject_cast<QLineEdit*>(dialog->Field("txtSlaveAllowedHosts"));
        hosts->setText("10.1.2.3");
        qobject_cast<QCheckBox*>(dialog->Field("chkTimeStretchCartGroups"))->click();
        qobject_cast<QLineEdit*>(dialog->Field("txtSourceHWLine"))->setText("5");
        // A master mode chosen anew, which the failed save must not leave in force.
        qobject_cast<QAbstractButton*>(dialog->Field("optNetMasterNone"))->click();
        qobject_cast<QPushButton*>(dialog->Field("cmdOK"))->click();
        saving = dialog->Saving();
        QTimer::singleShot(0, [&, dialog, splits, hosts] {
            stillOpen = dialog->isVisible() && !dialog->Saving();
            shownIndex = splits->currentIndex();
            shownHosts = hosts->text().toStdString();
            qobject_cast<QPushButton*>(dialog->Field("cmdCancel"))->click();
        });
    });
    EXPECT_FALSE(dialogs.ShowGeneralSettings(*Store, save));
    // The save was asked with the edits and the form's rules in force, and the dialog stood
    // while it was under way.
    EXPECT_TRUE(saving);
    EXPECT_EQ(splitsWhenSaving, 4);
    EXPECT_FALSE(masterPlayWhenSaving);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shownIndex, 3);
    EXPECT_EQ(shownHosts, "10.1.2.3");
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_THAT(Messages.Messages[0].Text, ::testing::HasSubstr("No space left on device"));
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);

    EXPECT_EQ(everyValueInForce(), before);
    EXPECT_EQ(Store->NumberSplits(), 2);
    EXPECT_TRUE(Network->RespondMasterPlayCommands);
    EXPECT_FALSE(Network->RespondMasterOtherCommands);
    EXPECT_EQ(Network->MasterMode(), cNetworkControl::MasterNetwork);
    EXPECT_EQ(Store->LogFilesRecAudioStartRef, "7");
    EXPECT_EQ(Store->LogFilesRecAudioEndRef, "9");
    EXPECT_EQ(Store->LogWarningDaysText(), week);
    EXPECT_EQ(Network->MasterHWBCDKVTSource(5), "kvt5.txt");
}

} // namespace
