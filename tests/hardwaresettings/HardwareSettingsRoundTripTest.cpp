// The hardware settings dialog's Apply against the real hardware layer: the profile it writes,
// read back as the program reads it at start-up, drives a simulated card's lines as set.
#include "hardwaresettings/HardwareSettingsModel.h"
#include "hardwaresettings/cHardwareSettingsLayer.h"
#include "hardwaresettings/cHardwareSettingsServices.h"
#include "hardwaresettings/frmHardwareSettings3.h"

#include "devices/DeviceDrivers.h"
#include "devices/cLegacyDioDriver.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "hardware/cHardwareManager3.h"
#include "platform/IniRegistryHelper.h"
#include "support/TestDataRoot.h"
#include "support/fakes/FakeComedi.h"
#include "support/fakes/FakeJoysticks.h"
#include "support/fakes/RecordingHardwareCallback.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gmock/gmock.h>

#include <pty.h>
#include <unistd.h>

#include <memory>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int32_t kSerialPosition = 1, kAdvantechPosition = 2; // positions in the card-type list

class HardwareSettingsRoundTripTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        twGeneral::ResetForTests();
        Hardware3_FN::ResetForTests();
        DeviceDrivers::ResetForTests();
        Driver = std::make_unique<cLegacyDioDriver>(Comedi.Calls());
        DeviceDrivers::SetLegacyDriver(Driver.get());
        DeviceDrivers::SetJoysticks(&Joysticks);
        // The serial controller's COM 3 is a pseudo-terminal, so opening it stays in the test.
        char name[256] = {};
        ASSERT_EQ(openpty(&m_ptyMaster, &m_ptySlave, name, nullptr, nullptr), 0);
        WriteFile("ProgramData/SerialPorts.ini", "[Ports]\r\nCOM3=" + std::string(name) + "\r\n");
        Manager = std::make_unique<cHardwareManager3>();
        HardwareManager = Manager.get();
        HardwareCallback = &Callback;
    }
    void TearDown() override {
        ProfileName.clear();
        Manager.reset();
        Hardware3_FN::ResetForTests();
        DeviceDrivers::ResetForTests();
        twGeneral::ResetForTests();
        ::close(m_ptySlave);
        ::close(m_ptyMaster);
        PlatformTest::TearDown();
    }

    FakeComedi Comedi;
    FakeJoysticks Joysticks;
    std::unique_ptr<cLegacyDioDriver> Driver;
    std::unique_ptr<cHardwareManager3> Manager;
    RecordingHardwareCallback Callback;

private:
    int m_ptyMaster = -1;
    int m_ptySlave = -1;
};

TEST_F(HardwareSettingsRoundTripTest, AnAppliedProfileReadBackDrivesTheSimulatedCard) {
    // Inputs all high, so the active-low inputs are off; the outputs as the card drives them
    // now, line 10 high.
    WriteFile("ProgramData/SimulatedCards.ini",
              "[Device1]\r\nInputChannels=8\r\nOutputChannels=8\r\nInput0=255\r\nOutput0=2\r\n");
    cHardwareSettingsLayer layer(Manager.get());
    HardwareSettingsModel model(layer, "Studio A");
    model.Load();
    model.SetEnableLumoraNetworkSettings(true);

    // Card 1: the Advantech card, device 1, inputs 1-8 and outputs 9-16.
    model.SelectCardType(1, kAdvantechPosition);
    model.SetReferenceText(1, "1");
    ASSERT_EQ(model.Controls(1).RowCount, 16);
    HardwareCard& advantech = model.WorkingCard(1);
    ActionCatalogue::ChooseAction({&advantech.Lines(2)}, 257);
    advantech.Lines(2).ActionData(1) = 12;
    ActionCatalogue::ChooseAction({&advantech.Lines(9)}, 151);
    advantech.Lines(9).ActionData(1) = 3; // "Audio Running"
    advantech.Lines(10).ActiveLow = true;
    for (int16_t m = 1; m <= 16; ++m) {
        model.RowTexts(1, m);
    }
    // Card 2: the serial controller on COM 3, its line 3 turned into an input and nothing else.
    model.SelectCardType(2, kSerialPosition);
    model.SelectCommPort(2, 2);
    for (int16_t m = 1; m <= 8; ++m) {
        model.WorkingCard(2).Lines(m).Type = m == 3 ? 1 : 2;
    }

    ASSERT_TRUE(model.OK());
    EXPECT_TRUE(Manager->CheckingEnabled());
    for (const MessageService::Message& message : Messages.Messages) {
        EXPECT_THAT(message.Text, Not(HasSubstr("hardware settings")));
    }

    // The program's start-up read of the profile, from nothing.
    Cards = NumberedArray<HardwareCard, 3>{};
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(Hardware3_FN::ProfileRegistryKey("Studio A"), true));
    EXPECT_EQ(Cards(1).Type, Hardware3_FN::CardTypeAdvantech);
    EXPECT_EQ(Cards(1).Reference, 1);
    EXPECT_EQ(Cards(1).Lines(2).Action, 257);
    EXPECT_EQ(Cards(1).Lines(2).ActionData(1), 12);
    EXPECT_EQ(Cards(1).Lines(2).Description, "LumNet:Play Group 12");
    EXPECT_EQ(Cards(2).Type, Hardware3_FN::CardTypeSerial);
    EXPECT_EQ(Cards(2).Reference, 3);
    EXPECT_EQ(Cards(2).Lines(3).Type, 1) << "an input without description or action stays an input";
    EXPECT_EQ(Cards(2).Lines(4).Type, 2);

    // "Audio Running" on: line 9 drives bit 0; line 10, off and active-low, bit 1.
    Manager->UpdateHardware(3);
    Callback.Calls.clear();
    Hardware3_FN::SetHardwareItem(151, Hardware3_FN::OutputOn, 3, 255, 255, 255, true);
    Manager->UpdateHardware(3);
    EXPECT_THAT(ReadFile("ProgramData/SimulatedCards.ini"), HasSubstr("Output0=3\r\n"));

    // Input line 2 pulled low is on, and reported for its action.
    Callback.Calls.clear();
    WriteFile("ProgramData/SimulatedCards.ini",
              "[Device1]\r\nInputChannels=8\r\nOutputChannels=8\r\nInput0=253\r\nOutput0=3\r\n");
    Manager->UpdateHardware(3);
    EXPECT_THAT(Callback.Calls, Contains("Process 1,2"));
    EXPECT_TRUE(Cards(1).Lines(2).State);
}

// Apply, then OK, while a break plays: the cards open again on the devices they had, with no
// warning (the handle the first Apply opened is the one closed next, and no handle is left
// open), an input held on since before is no new press (its action would play the break
// again), and "Audio Running" stays on at the serial controller.
TEST_F(HardwareSettingsRoundTripTest, ApplyThenOKWarnsOfNothingAndKeepsTheLinesAsTheyStand) {
    // Device 1's inputs at the levels given; line 2 is on when its bit is low.
    const auto inputs = [this](const std::string& level) {
        WriteFile("ProgramData/SimulatedCards.ini",
                  "[Device1]\r\nInputChannels=8\r\nOutputChannels=8\r\nInput0=" + level +
                      "\r\nOutput0=0\r\n");
    };
    inputs("255");
    {
        cHardwareSettingsLayer layer(Manager.get());
        HardwareSettingsModel model(layer, "Studio A");
        model.Load();
        model.SelectCardType(1, kAdvantechPosition);
        model.SetReferenceText(1, "1");
        ActionCatalogue::ChooseAction({&model.WorkingCard(1).Lines(2)}, 5); // play the break
        model.WorkingCard(1).Lines(2).ActionData(1) = 1;
        model.SelectCardType(2, kSerialPosition);
        model.SelectCommPort(2, 2);
        model.WorkingCard(2).Lines(4).Type = 2;
        ActionCatalogue::ChooseAction({&model.WorkingCard(2).Lines(4)}, 151);
        model.WorkingCard(2).Lines(4).ActionData(1) = 3; // "Audio Running"
        ASSERT_TRUE(model.OK());
    }
    // The station runs: input 2 goes on and plays the break, which sets "Audio Running".
    Manager->UpdateHardware(3);
    inputs("253");
    Callback.Calls.clear();
    Manager->UpdateHardware(3);
    ASSERT_THAT(Callback.Calls, Contains("Process 1,2"));
    Hardware3_FN::SetHardwareItem(151, Hardware3_FN::OutputOn, 3, 255, 255, 255, true);
    Manager->UpdateHardware(3);
    ASSERT_TRUE(Cards(2).Lines(4).State);
    Callback.Calls.clear();
    Messages.Messages.clear();

    cHardwareSettingsLayer layer(Manager.get());
    HardwareSettingsModel model(layer, "Studio A");
    model.Load();
    ASSERT_TRUE(model.Apply());
    ASSERT_TRUE(model.OK());

    for (const MessageService::Message& message : Messages.Messages) {
        ADD_FAILURE() << message.Text;
    }
    EXPECT_EQ(Driver->OpenDeviceCount(), 1);
    EXPECT_TRUE(Cards(2).Lines(4).State) << "\"Audio Running\" went off";
    Manager->UpdateHardware(3);
    EXPECT_THAT(Callback.Calls, Not(Contains("Process 1,2"))) << "the held input played the break again";
    EXPECT_TRUE(Cards(1).Lines(2).State);
    EXPECT_TRUE(Cards(2).Lines(4).State);

    // Letting go of the input and pressing it again is a press, as before.
    inputs("255");
    Manager->UpdateHardware(3);
    inputs("253");
    Callback.Calls.clear();
    Manager->UpdateHardware(3);
    EXPECT_THAT(Callback.Calls, Contains("Process 1,2"));
}

TEST_F(HardwareSettingsRoundTripTest, TheDialogAsTheMenuOpensItSetsALineThatThePollThenActsOn) {
    // Device 0 is there too: choosing the type counts the device the box shows before its
    // number is typed.
    const std::string device0 = "[Device0]\r\nInputChannels=8\r\nOutputChannels=8\r\n";
    WriteFile("ProgramData/SimulatedCards.ini",
              device0 + "[Device1]\r\nInputChannels=8\r\nOutputChannels=8\r\nInput0=255\r\nOutput0=0\r\n");
    cHardwareSettingsServices services(Manager.get(), nullptr);
    bool shownModally = false;
    services.DialogLoaded = [&](frmHardwareSettings3& dialog) {
        // Driven from inside the modal loop, as the user would.
        QTimer::singleShot(0, &dialog, [&] {
            shownModally = dialog.isModal() && dialog.isVisible();
            dialog.comboCardType(1)->setCurrentIndex(kAdvantechPosition);
            dialog.txtReference(1)->setText("1");
            emit dialog.txtReference(1)->textEdited("1");
            QTableWidget* grid = dialog.gridUsage(1);
            grid->setCurrentCell(2, GridColumns::BuiltInAction);
            dialog.GridMouseUp(1);
            QComboBox* list = dialog.comboOptions(1);
            list->hidePopup();
            emit list->activated(list->findText("LumNet:Play Group"));
            grid->setCurrentCell(2, GridColumns::Info1);
            dialog.GridMouseUp(1);
            list->hidePopup();
            emit list->activated(list->findText("Group : 12"));
            dialog.cmdOK()->click();
            if (dialog.isVisible()) {
                dialog.reject();
            }
        });
    };
    services.ShowHardwareSettings(false, true);
    EXPECT_TRUE(shownModally);
    EXPECT_TRUE(Messages.Messages.empty()) << Messages.Messages.front().Text;

    // The cards in force are the profile read back: line 3 plays split group 12.
    EXPECT_EQ(Cards(1).Type, Hardware3_FN::CardTypeAdvantech);
    EXPECT_EQ(Cards(1).Lines(3).Action, 257);
    EXPECT_EQ(Cards(1).Lines(3).ActionData(1), 12);
    EXPECT_EQ(Cards(1).Lines(3).Description, "LumNet:Play Group 12");
    EXPECT_TRUE(Manager->CheckingEnabled());

    Manager->UpdateHardware(3);
    Callback.Calls.clear();
    WriteFile("ProgramData/SimulatedCards.ini",
              device0 + "[Device1]\r\nInputChannels=8\r\nOutputChannels=8\r\nInput0=251\r\nOutput0=0\r\n");
    Manager->UpdateHardware(3);
    EXPECT_THAT(Callback.Calls, Contains("Process 1,3"));
    EXPECT_TRUE(Cards(1).Lines(3).State);
}

TEST_F(HardwareSettingsRoundTripTest, ApplyAloneWritesTheProfileAndLeavesTheDialogOpenAsItWas) {
    using IniRegistryHelper::Hive;
    WriteFile("ProgramData/SimulatedCards.ini", "[Device0]\r\nInputChannels=8\r\nOutputChannels=8\r\n"
                                                "[Device1]\r\nInputChannels=8\r\nOutputChannels=8\r\n");
    ProfileName = "Studio B"; // the profile the program runs, which the menu's dialog writes
    const std::string profile = Hardware3_FN::ProfileRegistryKey("Studio B");
    const auto stored = [&](const std::string& key, const std::string& name) {
        return IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, profile + key, name, 99);
    };
    cHardwareSettingsServices services(Manager.get(), nullptr);
    bool ran = false;
    services.DialogLoaded = [&](frmHardwareSettings3& dialog) {
        // Driven from inside the modal loop, as the user would.
        QTimer::singleShot(0, &dialog, [&] {
            ran = true;
            dialog.tbsSettings()->setCurrentIndex(1);
            dialog.comboCardType(2)->setCurrentIndex(kSerialPosition);
            dialog.comboCommPort(2)->setCurrentIndex(2);
            dialog.gridUsage(2)->setCurrentCell(1, GridColumns::ActiveLow);
            dialog.GridMouseUp(2);
            dialog.cmdApply()->click();
            EXPECT_TRUE(Messages.Messages.empty()) << Messages.Messages.front().Text;
            EXPECT_TRUE(dialog.isVisible()) << "Apply leaves the dialog open";
            EXPECT_EQ(dialog.tbsSettings()->currentIndex(), 1);
            EXPECT_EQ(dialog.comboCardType(2)->currentIndex(), kSerialPosition);
            EXPECT_EQ(dialog.gridUsage(2)->item(1, GridColumns::ActiveLow)->text(), "Y");
            EXPECT_EQ(stored("\\Card2", "Type"), Hardware3_FN::CardTypeSerial);
            EXPECT_EQ(stored("\\Card2", "Reference"), 3);
            EXPECT_EQ(stored("\\Card2\\Line2", "ActiveLow"), 1);
            EXPECT_EQ(Cards(2).Reference, 3) << "the cards in force are those applied";
            EXPECT_TRUE(Cards(2).Lines(2).ActiveLow);
            EXPECT_TRUE(Manager->CheckingEnabled());

            // A second change in the same opening: Apply writes it too, and still stays.
            dialog.tbsSettings()->setCurrentIndex(0);
            dialog.comboCardType(1)->setCurrentIndex(kAdvantechPosition);
            dialog.txtReference(1)->setText("1");
            emit dialog.txtReference(1)->textEdited("1");
            dialog.cmdApply()->click();
            EXPECT_TRUE(dialog.isVisible()) << "Apply leaves the dialog open";
            EXPECT_EQ(stored("\\Card1", "Type"), Hardware3_FN::CardTypeAdvantech);
            EXPECT_EQ(stored("\\Card1", "Reference"), 1);
            EXPECT_EQ(stored("\\Card2", "Reference"), 3);
            EXPECT_EQ(Cards(1).Type, Hardware3_FN::CardTypeAdvantech);

            // Cancel then closes without undoing what Apply did.
            dialog.cmdCancel()->click();
            if (dialog.isVisible()) {
                dialog.reject();
            }
        });
    };
    services.ShowHardwareSettings(false, true);
    ASSERT_TRUE(ran);
    EXPECT_EQ(stored("\\Card1", "Type"), Hardware3_FN::CardTypeAdvantech);
    EXPECT_EQ(stored("\\Card2", "Type"), Hardware3_FN::CardTypeSerial);
    EXPECT_EQ(Cards(1).Type, Hardware3_FN::CardTypeAdvantech);
    EXPECT_EQ(Cards(2).Reference, 3);
}

TEST_F(HardwareSettingsRoundTripTest, TheLinesOfACardOfATypeThisProgramCannotCountSurviveAnApply) {
    using IniRegistryHelper::Hive;
    const std::string profile = Hardware3_FN::ProfileRegistryKey("Studio A");
    const auto put = [&](const std::string& key, const std::string& name, uint32_t value) {
        ASSERT_TRUE(IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, profile + key, name, value));
    };
    put("\\Card1", "Type", Hardware3_FN::CardTypeSerial);
    put("\\Card1", "Reference", 3);
    put("\\Card2", "Type", 9);
    put("\\Card2", "Reference", 7);
    for (const int line : {1, 2}) {
        const std::string key = profile + "\\Card2\\Line" + std::to_string(line);
        ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, "Description",
                                                           "Newer line " + std::to_string(line)));
        put("\\Card2\\Line" + std::to_string(line), "Action", 100 + line);
        put("\\Card2\\Line" + std::to_string(line), "ActionData1", 40 + line);
    }

    // The program's start-up read, then the dialog's Apply of a change to card 1 alone.
    Cards = NumberedArray<HardwareCard, 3>{};
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(profile, true));
    cHardwareSettingsLayer layer(Manager.get());
    HardwareSettingsModel model(layer, "Studio A");
    model.Load();
    model.WorkingCard(1).Lines(2).Type = 1;
    model.WorkingCard(1).Lines(2).Description = "Studio door";
    ASSERT_TRUE(model.Apply());

    EXPECT_EQ(IniRegistryHelper::ReadRegistryString(Hive::LocalMachine, profile + "\\Card1\\Line2",
                                                    "Description", ""),
              "Studio door");
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, profile + "\\Card2", "Type", 0), 9);
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, profile + "\\Card2", "Reference", 0),
              7);
    for (const int line : {1, 2}) {
        SCOPED_TRACE(line);
        const std::string key = profile + "\\Card2\\Line" + std::to_string(line);
        EXPECT_EQ(IniRegistryHelper::ReadRegistryString(Hive::LocalMachine, key, "Description", ""),
                  "Newer line " + std::to_string(line));
        EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "Action", 0), 100 + line);
        EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "ActionData1", 0), 40 + line);
    }
}

TEST_F(HardwareSettingsRoundTripTest, AStoreWithGarbageAndACutSectionIsOpenedAndAppliedThroughTheDialog) {
    using IniRegistryHelper::Hive;
    const std::string profile = Hardware3_FN::ProfileRegistryKey("Studio A");
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, profile + "\\Card1", "Type",
                                                      Hardware3_FN::CardTypeSerial));
    ASSERT_TRUE(
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, profile + "\\Card1", "Reference", 3));
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, profile + "\\Card1\\Line4",
                                                       "Description", "Fader 4"));
    ASSERT_TRUE(
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, profile + "\\Card1\\Line4", "Type", 1));
    // Bytes no writer of ours leaves: a line of binary garbage, a name without a value, a
    // header never closed, and a file cut in the middle of a section's header.
    const std::string store = "Registry/HKEY_LOCAL_MACHINE.ini";
    WriteFile(store, ReadFile(store) + std::string("\x01\xFF\xFEgarbage \x00 bytes\r\n") +
                         "=no name\r\nno value at all\r\n[" + profile + "\\Card3\r\nType=dword:x\r\n[" +
                         profile + "\\Car");

    Cards = NumberedArray<HardwareCard, 3>{};
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(profile, true));
    ASSERT_EQ(Cards(1).Lines(4).Description, "Fader 4");
    cHardwareSettingsServices services(Manager.get(), nullptr);
    services.DialogLoaded = [&](frmHardwareSettings3& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.comboCardType(1)->currentIndex(), kSerialPosition);
            EXPECT_EQ(dialog.gridUsage(1)->item(3, GridColumns::Description)->text(), "Fader 4");
            dialog.cmdOK()->click();
            if (dialog.isVisible()) {
                dialog.reject();
            }
        });
    };
    services.ShowHardwareSettings(false, true);
    EXPECT_TRUE(Messages.Messages.empty()) << Messages.Messages.front().Text;

    // Applied and read back: card 1 as stored, the others as they read.
    EXPECT_EQ(Cards(1).Type, Hardware3_FN::CardTypeSerial);
    EXPECT_EQ(Cards(1).Reference, 3);
    EXPECT_EQ(Cards(1).Lines(4).Description, "Fader 4");
    EXPECT_EQ(Cards(1).Lines(4).Type, 1);
    EXPECT_EQ(Cards(3).Type, Hardware3_FN::CardTypeDisabled);
    Cards = NumberedArray<HardwareCard, 3>{};
    ASSERT_TRUE(Hardware3_FN::ReadHardwareSettings(profile, true));
    EXPECT_EQ(Cards(1).Lines(4).Description, "Fader 4");
}

} // namespace
