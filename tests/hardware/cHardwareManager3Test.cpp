// Tests of opening the cards: the serial controller on a pseudo-terminal, legacy and DAQNavi
// cards on the simulated cards, joysticks on the fake, and the list the window shows.
#include "HardwareTest.h"
#include "support/SocketTestSupport.h"

#include "devices/ISerialPort.h"
#include "hardware/cHardwareManager3.h"
#include "platform/GeneralHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <functional>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Colour = HardwareListRow::Colour;

using SocketTest::WaitUntil;

// Builds one cHardwareManager3 for each test and feeds it through pseudo-terminals, the simulated
// card file and the fakes of the base fixture. A test describes its devices with Controller or
// SimulateCards, fills the shared card table with SetCard, then calls LoadSettings and looks at
// the rows, line states, messages, trace and timer. The devices and the table have to be in place
// before LoadSettings, because that call opens the cards. Manager owns the object; HardwareManager
// is a plain pointer to the same one and has to be set again whenever Manager is replaced.
class cHardwareManager3Test : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        Manager = std::make_unique<cHardwareManager3>();
        HardwareManager = Manager.get();
    }
    // Takes things down in the reverse order of SetUp: the manager goes first, while the terminals
    // it may have open still exist, and the base fixture last.
    void TearDown() override {
        Manager.reset();
        for (const auto& [master, slave] : m_terminals) {
            ::close(master);
            ::close(slave);
        }
        HardwareTest::TearDown();
    }

    // A pseudo-terminal that COM port n maps to; the controller's end is returned.
    int Controller(int32_t comPort) {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        // Without O_NONBLOCK the read in WaitForText would hang on an empty terminal and the wait
        // could not run out.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        // The slave descriptor is kept open as well as the master. On Linux a read from the master
        // fails once no slave is open, which would happen whenever the manager closes its port
        // between two loads.
        m_terminals.emplace_back(master, slave);
        m_ports += "COM" + std::to_string(comPort) + "=" + name + "\r\n";
        WriteFile("ProgramData/SerialPorts.ini",
                  "[Ports]\r\n" + m_ports + "[Settings]\r\nCOM3=19200,N,8,1\r\nCOM4=19200,N,8,1\r\n");
        return master;
    }
    // Collects what the controller's end receives until it equals the text exactly. The bytes may
    // arrive in pieces, so they are added to the caller's string, which can also be printed when
    // the wait fails. An unexpected extra byte ahead of the match makes it fail, as nothing is
    // ever removed.
    static bool WaitForText(int controller, std::string& received, const std::string& text) {
        return WaitUntil([&] {
            char buffer[256];
            const ssize_t count = ::read(controller, buffer, sizeof buffer);
            if (count > 0) {
                received.append(buffer, static_cast<std::size_t>(count));
            }
            return received == text;
        });
    }

    // Fills in one card of the shared table as the settings would. The type is set before the
    // lines are counted. State, ActiveLow, Action and Description stay as they were, so a test
    // that calls this twice for a card carries them over.
    static void SetCard(int16_t number, int32_t type, int32_t reference) {
        HardwareCard& card = Cards(number);
        card.Type = type;
        card.Reference = reference;
        Hardware3_FN::GetNumberHardwareLines(card, true);
        for (int16_t m = 1; m <= card.NumberOfLines; ++m) {
            if (type == Hardware3_FN::CardTypeAdvantech || type == Hardware3_FN::CardTypeDAQNavi) {
                card.Lines(m).Type = m <= card.NumberOfInputs ? 1 : 2;
            }
        }
    }
    // Keeps just the text of each message, in the order shown, so that tests can compare whole
    // lists of wording.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& message : Messages.Messages) {
            texts.push_back(message.Text);
        }
        return texts;
    }

    std::unique_ptr<cHardwareManager3> Manager;

private:
    // Master and slave of each terminal opened by Controller, closed in TearDown.
    std::vector<std::pair<int, int>> m_terminals;
    // The "COMn=path" lines gathered so far, written again in full at each call of Controller.
    std::string m_ports;
};

TEST_F(cHardwareManager3Test, ThreeDisabledCardsAreListedGreyAndStartNoPoll) {
    GeneralHelper::SetDebugLevel(10);
    Manager->LoadSettings(true);
    ASSERT_EQ(Manager->Rows().size(), 3u);
    for (int16_t c = 1; c <= 3; ++c) {
        const HardwareListRow& row = Manager->Rows()[static_cast<std::size_t>(c - 1)];
        EXPECT_EQ(row.Key, "c" + std::to_string(c));
        EXPECT_EQ(row.Text, "---");
        EXPECT_EQ(row.Status, "(Card " + std::to_string(c) + ")");
        EXPECT_EQ(row.Description, "(Not in use)");
        EXPECT_EQ(row.Assigned, "---");
        EXPECT_EQ(row.TextColour, Colour::GreyText);
        // The base is the position, counted from 1, of the row after the card's heading, where its
        // first line would stand. With headings alone in the list, card 1 is at position 1 and its
        // base is 2.
        EXPECT_EQ(Manager->CardListBase(c), c + 1);
    }
    EXPECT_FALSE(Manager->TimerEnabled());
    EXPECT_TRUE(Manager->CheckingEnabled());
    // The exact list also proves that "Enabling Timer" was not traced.
    EXPECT_THAT(TraceTexts(), ElementsAre("Start frmHardwareManager3:LoadSettings",
                                          "Finish frmHardwareManager3:LoadSettings"));
}

TEST_F(cHardwareManager3Test, ASerialControllerIsToldItsInputLinesOnceThePortIsOpen) {
    const int controller = Controller(3);
    SetCard(1, Hardware3_FN::CardTypeSerial, 3);
    for (int16_t m = 1; m <= 8; ++m) {
        Cards(1).Lines(m).Type = m == 1 || m == 4 ? 1 : 2;
        // Switched on beforehand so that the checks after loading show the states being cleared,
        // not merely never set.
        Cards(1).Lines(m).State = true;
    }
    Cards(1).Lines(2).Description = "On air";
    Cards(1).Lines(2).Action = 151;
    // A line with no direction adds nothing to the input mask and is listed in the default colour.
    Cards(1).Lines(3).Type = 0;
    GeneralHelper::SetDebugLevel(10);
    Manager->LoadSettings(false);

    std::string received;
    EXPECT_TRUE(WaitForText(controller, received, "!C9\r")) << received;
    EXPECT_TRUE(Manager->SerialPort(1).IsOpen());
    EXPECT_TRUE(Manager->TimerEnabled());
    // Loaded with false here, and with true in the test before, where checking was enabled.
    EXPECT_FALSE(Manager->CheckingEnabled());
    for (int16_t m = 1; m <= 8; ++m) {
        EXPECT_FALSE(Cards(1).Lines(m).State) << m;
        EXPECT_FALSE(Cards(1).Lines(m).PreviousState) << m;
    }
    const std::vector<HardwareListRow>& rows = Manager->Rows();
    // Three headings and the eight lines of card 1. Card 2's heading is thus the tenth row and its
    // base 11; card 3 follows directly with 12.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0].Description, "(Serial interface card: Port 3)");
    EXPECT_EQ(Manager->CardListBase(1), 2);
    EXPECT_EQ(Manager->CardListBase(2), 11);
    EXPECT_EQ(Manager->CardListBase(3), 12);
    EXPECT_EQ(rows[1].Key, "l1");
    EXPECT_EQ(rows[1].Text, "1");
    EXPECT_EQ(rows[1].TextColour, Colour::Input);
    EXPECT_EQ(rows[1].Assigned, "No");
    EXPECT_EQ(rows[2].TextColour, Colour::Output);
    EXPECT_EQ(rows[2].Description, "On air");
    EXPECT_EQ(rows[2].Assigned, "Yes");
    EXPECT_EQ(rows[2].Status, "");
    EXPECT_EQ(rows[3].TextColour, Colour::ListDefault);
    EXPECT_THAT(TraceTexts(), ElementsAre("Start frmHardwareManager3:LoadSettings", "Enabling Timer",
                                          "Finish frmHardwareManager3:LoadSettings"));
}

TEST_F(cHardwareManager3Test, ASerialCardOutsideTheComPortsIsListedButNotOpened) {
    // Ports 0 and 17 are passed over without a message and without starting the poll, unlike a
    // port that is tried and fails, as in the next test.
    SetCard(2, Hardware3_FN::CardTypeSerial, 0);
    SetCard(3, Hardware3_FN::CardTypeSerial, 17);
    Manager->LoadSettings(true);
    EXPECT_EQ(Manager->Rows()[1].Description, "(Serial interface card: Port 0)");
    EXPECT_EQ(Manager->Rows().size(), 3u + 16u);
    EXPECT_EQ(Manager->CardListBase(2), 3);
    EXPECT_FALSE(Manager->SerialPort(2).IsOpen());
    EXPECT_FALSE(Manager->SerialPort(3).IsOpen());
    EXPECT_FALSE(Manager->TimerEnabled());
    EXPECT_THAT(Messages.Messages, IsEmpty());
}

TEST_F(cHardwareManager3Test, APortThatCannotOpenIsReportedOnceAndStillRunsThePoll) {
    // The path does not exist, so the system's own text for a missing file ends up in quotes in
    // the message.
    WriteFile("ProgramData/SerialPorts.ini", "[Ports]\r\nCOM5=" + Root() + "/no-such-tty\r\n");
    SetCard(1, Hardware3_FN::CardTypeSerial, 5);
    Manager->LoadSettings(true);
    const std::string message =
        "There was a problem opening Serial Port 5 for serial I/O card and the error's "
        "description was reported as : \n\n\"No such file or directory\"";
    EXPECT_THAT(MessageTexts(), ElementsAre(message));
    EXPECT_TRUE(Manager->TimerEnabled());

    // The settings are applied twice on every save: the same fault is traced, not shown again.
    GeneralHelper::SetDebugLevel(5);
    Manager->LoadSettings(true);
    EXPECT_EQ(Messages.Messages.size(), 1u);
    EXPECT_THAT(TraceTexts(), ::testing::Contains(message));

    // Once the port opens, a later fault is news again (the operator closed the notice).
    Messages.CloseNotices();
    // Replaces the broken COM5 entry with a working terminal, so the next load opens the port. No
    // serial line has been made an input, hence the mask of 0.
    const int controller = Controller(5);
    Manager->LoadSettings(true);
    std::string received;
    EXPECT_TRUE(WaitForText(controller, received, "!C0\r"));
    WriteFile("ProgramData/SerialPorts.ini", "[Ports]\r\nCOM5=" + Root() + "/no-such-tty\r\n");
    Manager->LoadSettings(true);
    // The first message is still in the list, so 2 means that one new message was shown.
    EXPECT_EQ(Messages.Messages.size(), 2u);

    // Silent shows nothing at all.
    Manager->SetSilent(true);
    // COM6 has not been reported before, so the once-only rule cannot be what keeps this fault
    // quiet.
    SetCard(1, Hardware3_FN::CardTypeSerial, 6);
    Manager->LoadSettings(true);
    EXPECT_EQ(Messages.Messages.size(), 2u);
}

TEST_F(cHardwareManager3Test, ALegacyCardStartsFromTheOutputsItsDeviceDrives) {
    SimulateCards(Card(1, "InputChannels=16\r\nOutputChannels=16\r\nOutput0=5\r\nOutput1=128\r\n") +
                  Card(2, "BoardId=8\r\nPortConfiguration=0,0,1\r\nOutput2=5\r\n"));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    SetCard(2, Hardware3_FN::CardTypeAdvantech, 2);
    Cards(1).Lines(18).ActiveLow = true;
    Cards(1).Lines(3).State = true;
    Manager->LoadSettings(true);

    const struct {
        int16_t card, line;
        bool on;
    } cases[] = {{1, 17, true},  {1, 18, true}, {1, 19, true}, {1, 20, false}, {1, 32, true},
                 {1, 31, false}, {1, 3, false}, {2, 17, true}, {2, 18, false}, {2, 19, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(Cards(c.card).Lines(c.line).State, c.on) << c.card << "-" << c.line;
        // Both states must agree, so that the starting pattern does not look like a change.
        EXPECT_EQ(Cards(c.card).Lines(c.line).PreviousState, c.on) << c.card << "-" << c.line;
    }
    EXPECT_NE(Cards(1).DriverHandle, 0);
    EXPECT_EQ(Cards(2).BoardId, 8);
    EXPECT_EQ(Recorder->OpenHandles, 2);
    EXPECT_TRUE(Manager->TimerEnabled());
    EXPECT_EQ(Manager->Rows()[0].Description, "(Advantech Card)");
    EXPECT_EQ(Manager->Rows()[1].TextColour, Colour::Input);
    EXPECT_EQ(Manager->Rows()[17].TextColour, Colour::Output);
    EXPECT_THAT(Messages.Messages, IsEmpty());
}

// Uses one card of each kind that holds something open: a legacy handle, a serial port and a pair
// of DAQNavi objects. A second load has to release and reopen all three, and UnloadDevices has to
// leave none open.
TEST_F(cHardwareManager3Test, LoadingTwiceClosesAndReopensEverythingWithoutLeakingAHandle) {
    SimulateCards(Card(1, "") + Card(2, "InputChannels=8\r\nOutputChannels=8\r\n"));
    const int controller = Controller(4);
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    SetCard(2, Hardware3_FN::CardTypeSerial, 4);
    SetCard(3, Hardware3_FN::CardTypeDAQNavi, 2);
    Manager->LoadSettings(true);
    const int32_t firstHandle = Cards(1).DriverHandle;
    EXPECT_NE(firstHandle, 0);
    EXPECT_TRUE(Manager->DAQInput(3)->Initialized());
    EXPECT_TRUE(Manager->DAQOutput(3)->Initialized());
    EXPECT_FALSE(Manager->DAQInput(0)->Initialized());
    for (int16_t c = 1; c <= 3; ++c) {
        for (int16_t p = 1; p <= 6; ++p) {
            // A marker value in each output port's memory; after the next load it must read -1, so
            // that no byte from before the reopening is taken as already written.
            Manager->SetLastOutputByte(c, p, 0x55);
        }
    }

    // Emptied so that the front entry is the first driver call of the second load.
    Recorder->Calls.clear();
    Manager->LoadSettings(true);
    EXPECT_EQ(Recorder->Calls.front(), "Close") << "the old handle goes before the new one is opened";
    EXPECT_EQ(Recorder->OpenHandles, 1);
    EXPECT_EQ(Driver->OpenDeviceCount(), 1);
    EXPECT_NE(Cards(1).DriverHandle, 0);
    for (int16_t c = 1; c <= 3; ++c) {
        for (int16_t p = 1; p <= 6; ++p) {
            EXPECT_EQ(Manager->LastOutputByte(c, p), -1) << c << "," << p;
        }
    }
    std::string received;
    // One mask from each load. Nothing was read in between, so both are still waiting in the
    // terminal.
    EXPECT_TRUE(WaitForText(controller, received, "!C0\r!C0\r"));
    EXPECT_TRUE(Manager->DAQInput(3)->Initialized());

    // A card's type changed away from the legacy driver still lets go of its handle.
    Cards(1).Type = Hardware3_FN::CardTypeDisabled;
    Manager->LoadSettings(true);
    EXPECT_EQ(Cards(1).DriverHandle, 0);
    EXPECT_EQ(Driver->OpenDeviceCount(), 0);

    // Opens a handle once more, so that UnloadDevices has something to close.
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    Manager->LoadSettings(true);
    Manager->UnloadDevices();
    EXPECT_EQ(Driver->OpenDeviceCount(), 0);
    EXPECT_EQ(Cards(1).DriverHandle, 0);
    EXPECT_FALSE(Manager->SerialPort(2).IsOpen());
    EXPECT_FALSE(Manager->DAQInput(3)->Initialized());
    EXPECT_FALSE(Manager->DAQOutput(3)->Initialized());
}

// The settings are applied again on every save. A card opened again on its device keeps the
// state of each line whose direction and polarity stay: an input held on is no new press.
// Another device, or a line turned round, starts the line off.
TEST_F(cHardwareManager3Test, OpeningTheSameDeviceAgainKeepsItsLinesOnly) {
    SimulateCards(Card(1, "InputChannels=8\r\nOutputChannels=8\r\n") +
                  Card(2, "InputChannels=8\r\nOutputChannels=8\r\n"));
    const struct {
        const char* name;
        std::function<void()> change;
        bool kept;
    } cases[] = {
        {"nothing changed", [] {}, true},
        {"another device", [] { Cards(1).Reference = 2; }, false},
        {"the line turned into an output", [] { Cards(1).Lines(2).Type = Hardware3_FN::LineTypeOutput; },
         false},
        {"the line's polarity turned", [] { Cards(1).Lines(2).ActiveLow = !Cards(1).Lines(2).ActiveLow; },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the device and the line directions that an earlier case changed. It does not
        // put back ActiveLow, which is why the polarity case flips the present value instead of
        // setting a fixed one.
        SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
        Manager->LoadSettings(true);
        Cards(1).Lines(2).State = true;
        Cards(1).Lines(2).PreviousState = true;
        Cards(1).Lines(3).State = true;
        Cards(1).Lines(3).PreviousState = true;
        c.change();
        Manager->LoadSettings(true);
        EXPECT_EQ(Cards(1).Lines(2).State, c.kept);
        EXPECT_EQ(Cards(1).Lines(2).PreviousState, c.kept);
        // Line 3 is changed in no case; on another device it starts off too.
        EXPECT_EQ(Cards(1).Lines(3).State, c.kept || Cards(1).Reference == 1);
    }
    EXPECT_THAT(Messages.Messages, IsEmpty());
}

// Walks through the opening stage by stage: loading the driver, connecting, reading the features
// and reading the current outputs. The card is number 2 on device 1, so the number in the message
// is shown to be the card's and not the device's.
TEST_F(cHardwareManager3Test, EveryLegacyOpeningFailureIsReportedWithItsCardNumber) {
    const std::string prefix = "There was a problem ";
    const struct {
        const char* keys;
        std::string message;
        // Whether the card counts as opened and so starts the poll. A failed read of the outputs
        // does not prevent that; a failure at any earlier stage does.
        bool opened;
        // Whether a driver handle remains after the failure. From the features stage on the device
        // is already connected, so the handle stays in the card until UnloadDevices closes it.
        bool handleKept;
    } cases[] = {
        {"DriverError=2\r\n",
         prefix + "trying to load the Advantech Driver to 'open' the hardware card 2 to use and the error's "
                  "description was reported as : \n\n\"No such file or directory\"",
         false, false},
        {"OpenError=4122\r\n",
         prefix +
             "connecting to the Advantech Card for Hardware Card 2 and the error's description was reported "
             "as : \n\n\"The device was not found\"",
         false, false},
        {"FeaturesError=4101\r\n",
         prefix +
             "getting information about the Advantech Card for Hardware Card 2 and the error's description "
             "was reported as : \n\n\"The port number is out of range\"",
         false, true},
        {"CurrentOutputError=4100\r\n",
         prefix + "reading data from the Advantech Card for Hardware Card 2 and the error's description was "
                  "reported as : \n\n\"The device handle is not valid\"",
         true, true},
    };
    for (const auto& c : cases) {
        SimulateCards(Card(1, c.keys));
        SetCard(2, Hardware3_FN::CardTypeAdvantech, 1);
        // A new manager for each case, so that nothing remembered about earlier faults can hold
        // back a message.
        Manager = std::make_unique<cHardwareManager3>();
        HardwareManager = Manager.get();
        Messages.Messages.clear();
        Manager->LoadSettings(true);
        // Two output ports, both failing, give one box.
        EXPECT_THAT(MessageTexts(), ElementsAre(c.message)) << c.keys;
        EXPECT_EQ(Manager->TimerEnabled(), c.opened) << c.keys;
        EXPECT_EQ(Cards(2).DriverHandle != 0, c.handleKept) << c.keys;
        Manager->UnloadDevices();
        EXPECT_EQ(Driver->OpenDeviceCount(), 0) << c.keys;
    }
}

TEST_F(cHardwareManager3Test, DAQNaviAndJoystickCardsCountAsOpenedOnlyWhenTheirDeviceIsThere) {
    SetCard(1, Hardware3_FN::CardTypeDAQNavi, 6);
    SetCard(2, Hardware3_FN::CardTypeJoystick, 0);
    Manager->LoadSettings(true);
    EXPECT_FALSE(Manager->TimerEnabled());
    EXPECT_FALSE(Manager->DAQInput(1)->Initialized());
    EXPECT_EQ(Manager->Rows()[0].Description, "(Advantech Card-DAQNavi)");
    // Card 1 takes a heading and 32 lines, rows 0 to 32, which puts card 2's heading at row 33.
    EXPECT_EQ(Manager->Rows()[33].Description, "(Joystick/Gameport)");
    // Both messages come from the DAQNavi card; the missing joystick adds none.
    ASSERT_EQ(Messages.Messages.size(), 2u);
    // The unreachable device is reported once for each direction, then only traced.
    Manager->LoadSettings(true);
    EXPECT_EQ(Messages.Messages.size(), 2u);

    // Card 1 still has no device, so the poll that now starts is owed to the joystick card alone.
    Joysticks.Joysticks[3] = {4, false, {}};
    Manager->LoadSettings(true);
    EXPECT_TRUE(Manager->TimerEnabled());
}

TEST_F(cHardwareManager3Test, AnEditedSimulatedCardIsSeenByTheNextRead) {
    SimulateCards(Card(1, "Input0=0\r\nInput1=3\r\n") + Card(2, "Input0=0\r\n"));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    SetCard(2, Hardware3_FN::CardTypeDAQNavi, 2);
    Manager->LoadSettings(true);
    ILegacyDioDriver& driver = DeviceDrivers::LegacyDriver();
    // Both start at values the file does not hold, so that reading 0 proves the call filled them
    // in.
    int16_t value = -1;
    uint8_t data = 0xFF;
    ASSERT_EQ(driver.DRV_DioReadPortByte(Cards(1).DriverHandle, 0, value), 0);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(Hardware3_FN::ReadDAQNaviInputPort(2, 0, data), 0);
    EXPECT_EQ(data, 0);

    // A person switches input 3 of each card on by editing one line.
    SimulateCards(Card(1, "Input0=4\r\nInput1=3\r\n") + Card(2, "Input0=4\r\n"));
    ASSERT_EQ(driver.DRV_DioReadPortByte(Cards(1).DriverHandle, 0, value), 0);
    EXPECT_EQ(value, 4);
    ASSERT_EQ(Hardware3_FN::ReadDAQNaviInputPort(2, 0, data), 0);
    EXPECT_EQ(data, 4);

    // What the program drives lands in the file.
    ASSERT_EQ(driver.DRV_DioWritePortByte(Cards(1).DriverHandle, 1, 0xFF, 0x11), 0);
    ASSERT_EQ(Hardware3_FN::WriteDAQNaviOutputPort(2, 0, 0x22), 0);
    EXPECT_EQ(ReadFile("ProgramData/SimulatedCards.ini"),
              "[Device1]\r\nInput0=4\r\nInput1=3\r\nOutput1=17\r\n[Device2]\r\nInput0=4\r\nOutput0=34\r\n");
}

} // namespace
