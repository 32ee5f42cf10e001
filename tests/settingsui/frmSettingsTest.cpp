// The general settings dialog on the offscreen platform: which tabs, fields and options the
// feature switches leave, what a refused OK shows and keeps, the ways of cancelling, the
// field rules as the user meets them, and the dialog shown modally through the service.
#include "settingsui/frmSettings.h"

#include "SettingsFormTest.h"
#include "coordinator/cKVTFileSource.h"
#include "platform/IniRegistryHelper.h"
#include "settingsui/cSettingsDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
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

    template <typename T> T* Get(const char* name) const {
        auto* widget = qobject_cast<T*>(Dialog->Field(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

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
    EXPECT_EQ(dialog.windowTitle(), "General Settings:");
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
    EXPECT_EQ(Network->MasterAddress, "studio");
    MessageService::SetBackend(&Messages);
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

TEST_F(frmSettingsTest, TheControlPortIsAskedForAndKeptWithinRange) {
    const std::vector<std::tuple<std::vector<std::string>, int32_t, size_t>> cases = {
        // typed answers (none: cancelled), port stored, messages shown
        {{"7000"}, 7000, 0}, {{}, 6969, 0}, {{"0"}, 6969, 0}, {{"abc"}, 6969, 0}, {{"70000"}, 6969, 1},
    };
    for (const auto& [answers, port, messages] : cases) {
        Network->MasterLumoraControlPort = 6969;
        Messages.Messages.clear();
        Messages.InputAnswers = answers;
        Open();
        Get<QRadioButton>("optNetMasterLumora")->setChecked(true);
        Get<QPushButton>("cmdNetMasterLumoraPort")->click();
        ASSERT_EQ(Messages.Inputs.size(), 1u);
        EXPECT_EQ(Messages.Inputs[0].Title, "Select Lumora Control Port");
        EXPECT_EQ(Messages.Inputs[0].Proposed, "6969");
        Messages.Inputs.clear();
        Dialog->cmdOK_Click();
        EXPECT_EQ(Network->MasterLumoraControlPort, port) << (answers.empty() ? "cancelled" : answers[0]);
        EXPECT_EQ(Messages.Messages.size(), messages) << (answers.empty() ? "cancelled" : answers[0]);
    }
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
    press("cmdCancel", 3);
    EXPECT_FALSE(dialogs.ShowGeneralSettings(*Store));
    EXPECT_EQ(Store->NumberSplits(), 2);
    press("cmdOK", 3);
    EXPECT_TRUE(dialogs.ShowGeneralSettings(*Store));
    EXPECT_EQ(Store->NumberSplits(), 4);
}

} // namespace
