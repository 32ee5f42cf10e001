// Tests of the card line counts, the device error texts and the DAQNavi operations, on the
// simulated cards, the fake joysticks and a driver that finds no comedi card.
#include "FakeHardwareManager.h"
#include "HardwareTest.h"

#include "platform/GeneralHelper.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives each test its own FakeHardwareManager, published through the global HardwareManager
// pointer that the Hardware3_FN functions look up. The fake owns real DAQNavi controls over the
// simulated cards, so a test describes cards as ini text, calls the function and then checks the
// counts, the messages, the traces and the driver calls recorded by the base fixture.
class Hardware3_FNDevicesTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        Manager = std::make_unique<FakeHardwareManager>();
        HardwareManager = Manager.get();
    }
    void TearDown() override {
        // The global is cleared before the manager it points to is destroyed, so nothing run by
        // the base TearDown can reach a freed object.
        HardwareManager = nullptr;
        Manager.reset();
        HardwareTest::TearDown();
    }

    // Presets the four counts to 7, a number no successful case here expects a card to report. A
    // count still at 7 afterwards was not written: a serial card ends as 8 lines, 8 inputs, 8
    // outputs and analogue 7.
    static HardwareCard CardOf(int32_t type, int32_t reference) {
        HardwareCard card;
        card.Type = type;
        card.Reference = reference;
        card.NumberOfLines = card.NumberOfInputs = card.NumberOfAnalogue = card.NumberOfOutputs = 7;
        return card;
    }
    // Keeps just the texts, in the order they were reported, so that a whole sequence can be
    // compared with ElementsAre.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& message : Messages.Messages) {
            texts.push_back(message.Text);
        }
        return texts;
    }

    std::unique_ptr<FakeHardwareManager> Manager;
};

TEST_F(Hardware3_FNDevicesTest, EachCardTypeCountsItsLines) {
    // Card 1 gets its counts from its port configuration, card 2 from fixed channel counts (16 + 8
    // = 24 lines), and card 3 is read through DAQNavi (24 + 16 = 40 lines).
    SimulateCards(Card(1, "BoardId=8\r\nPortConfiguration=0,1,3\r\n") +
                  Card(2, "BoardId=20\r\nInputChannels=16\r\nOutputChannels=8\r\n") +
                  Card(3, "InputChannels=24\r\nOutputChannels=16\r\n"));
    // A joystick reference is an index starting at 0. The first one has 12 buttons and a hat,
    // which counts as 4 analogue lines, giving 16 lines in total; the second has 6 buttons and no
    // hat. Index 4 is not set up here and falls back to 4 inputs.
    Joysticks.Joysticks[0] = {12, true, {}};
    Joysticks.Joysticks[1] = {6, false, {}};
    const struct {
        const char* name;
        int32_t type, reference;
        bool result;
        int16_t lines, inputs, analogue, outputs;
    } cases[] = {
        {"disabled", 0, 0, true, 0, 0, 0, 0},
        {"serial", 3, 9, true, 8, 8, 7, 8},
        {"legacy without a device", 4, -1, true, 32, 16, 7, 16},
        {"legacy, ports configured 0, 1, 3", 4, 1, true, 24, 12, 7, 12},
        {"legacy, fixed ports", 4, 2, true, 24, 16, 7, 8},
        {"joystick with a hat", 5, 0, true, 16, 12, 4, 0},
        {"joystick without a hat", 5, 1, true, 6, 6, 0, 0},
        {"joystick not connected", 5, 4, true, 4, 4, 0, 0},
        {"DAQNavi without a device", 6, -1, true, 32, 16, 7, 16},
        {"DAQNavi", 6, 3, true, 40, 24, 7, 16},
        {"unknown", 9, 1, false, 7, 7, 7, 7},
    };
    for (const auto& c : cases) {
        // The false argument asks for failures to be shown as messages. The unknown type 9 returns
        // false, yet leaves its counts at 7 and shows no message, which the IsEmpty check after
        // the loop relies on.
        HardwareCard card = CardOf(c.type, c.reference);
        EXPECT_EQ(Hardware3_FN::GetNumberHardwareLines(card, false), c.result) << c.name;
        EXPECT_EQ(card.NumberOfLines, c.lines) << c.name;
        EXPECT_EQ(card.NumberOfInputs, c.inputs) << c.name;
        EXPECT_EQ(card.NumberOfAnalogue, c.analogue) << c.name;
        EXPECT_EQ(card.NumberOfOutputs, c.outputs) << c.name;
    }
    EXPECT_THAT(Messages.Messages, IsEmpty());
    // Only the two legacy cards with a device were asked, and each was closed again.
    EXPECT_THAT(Recorder->Calls, ElementsAre("LoadError 1", "Open 1", "Features", "Config", "Close",
                                             "LoadError 2", "Open 2", "Features", "Close"));
    // Open handles are counted on both sides, in the recorded comedi calls and in the driver's own
    // table, so a close missed by either one shows up.
    EXPECT_EQ(Recorder->OpenHandles, 0);
    EXPECT_EQ(Driver->OpenDeviceCount(), 0);
}

TEST_F(Hardware3_FNDevicesTest, ATraceFramesEveryCountButTheDAQNaviFailures) {
    // The trace texts compared below need a debug level that lets them through. Passing true as
    // the second argument sends the failure text to the trace instead of a message.
    GeneralHelper::SetDebugLevel(5);
    SimulateCards(Card(2, "ReadError=&HE0000015\r\n"));
    // Reference 7 has no simulated card, so opening it fails. Reference 2 does have one, but its
    // reads return an error code.
    HardwareCard legacy = CardOf(4, 7);
    HardwareCard daqNavi = CardOf(6, 2);
    EXPECT_FALSE(Hardware3_FN::GetNumberHardwareLines(legacy, true));
    EXPECT_FALSE(Hardware3_FN::GetNumberHardwareLines(daqNavi, true));
    // The legacy run is framed by Start and Finish even though it fails. The DAQNavi run returns
    // straight after its failure text, so the list ends there without a Finish line.
    EXPECT_THAT(
        TraceTexts(),
        ElementsAre("Start GetNumberHardwareLines", "Hardware Card Type : Advantech",
                    "There was a problem connecting to the Advantech Card, and the error message was:\n\n"
                    "The device was not found (this usually means the Advantech card cannot be found)",
                    "Finish GetNumberHardwareLines", "Start GetNumberHardwareLines",
                    "There was a problem connecting to the Advantech DAQNavi Card for input, and the error "
                    "message was:\n\nDAQNavi device 2 is unavailable."));
    EXPECT_THAT(Messages.Messages, IsEmpty());
}

TEST_F(Hardware3_FNDevicesTest, ADAQNaviDeviceThatCannotBeReachedIsWarnedAboutAndKeepsTheDefaults) {
    // Three ways of being out of reach: reference 5 has no card at all, card 2 fails its reads and
    // card 4 reports a driver error. In each case the input side is the one named in the message.
    SimulateCards(Card(2, "ReadError=&HE0000015\r\n") + Card(4, "DriverError=19\r\n"));
    const struct {
        int32_t reference;
        const char* direction;
    } cases[] = {{5, "input"}, {2, "input"}, {4, "input"}};
    for (const auto& c : cases) {
        // Messages are emptied for each case, so that the last one found below belongs to this
        // reference.
        Messages.Messages.clear();
        HardwareCard card = CardOf(6, c.reference);
        EXPECT_FALSE(Hardware3_FN::GetNumberHardwareLines(card, false)) << c.reference;
        // The preset 7s are replaced by 16 inputs and 16 outputs, 32 lines together, the same
        // numbers a DAQNavi card without a device gets. A failed call therefore still leaves
        // usable counts in the card.
        EXPECT_EQ(card.NumberOfLines, 32);
        EXPECT_EQ(card.NumberOfInputs, 16);
        EXPECT_EQ(card.NumberOfOutputs, 16);
        // An assertion rather than an expectation, because calling back() on an empty vector is
        // undefined behaviour.
        ASSERT_FALSE(Messages.Messages.empty());
        // The last message is compared, not the whole list, because reference 5 produces an
        // earlier one when its selection fails.
        EXPECT_EQ(Messages.Messages.back().Text,
                  "There was a problem connecting to the Advantech DAQNavi Card for " +
                      std::string(c.direction) + ", and the error message was:\n\nDAQNavi device " +
                      std::to_string(c.reference) + " is unavailable.");
        EXPECT_EQ(Messages.Messages.back().IconKind, MessageService::Icon::Exclamation);
    }
    // A device missing altogether also fails its selection, which is reported first.
    Messages.Messages.clear();
    HardwareCard missing = CardOf(6, 5);
    Hardware3_FN::GetNumberHardwareLines(missing, false);
    EXPECT_EQ(MessageTexts().front(),
              "There was a problem setting the Advantech DAQ Selected Device to read the "
              "input status and the error's description was reported as : \n\n\"No such "
              "device\"");
}

TEST_F(Hardware3_FNDevicesTest, EveryLegacyFailureIsReportedWithItsContextAndTheDeviceClosedAgain) {
    const std::string prefix = "There was a problem ";
    // Each row breaks one step of the legacy sequence, and its call list shows how far the
    // sequence got. A failed open is not followed by Close, since there is no device to close,
    // while a failure in Features or Config still is.
    const struct {
        const char* keys;
        std::vector<std::string> calls;
        std::string message;
    } cases[] = {
        {"DriverError=2\r\n",
         {"LoadError 1"},
         prefix +
             "Calling the Advantech Driver and the error's description was reported as : \n\n\"No such file "
             "or directory\""},
        {"OpenError=4122\r\n",
         {"LoadError 1", "Open 1"},
         prefix +
             "connecting to the Advantech Card, and the error message was:\n\nThe device was not found (this "
             "usually means the Advantech card cannot be found)"},
        {"FeaturesError=4101\r\n",
         {"LoadError 1", "Open 1", "Features", "Close"},
         prefix +
             "getting information about the Advantech Card, and the error message was:\n\nThe port number is "
             "out of range"},
        {"BoardId=39\r\nConfigError=4100\r\n",
         {"LoadError 1", "Open 1", "Features", "Config", "Close"},
         prefix +
             "getting information about the Advantech Card, and the error message was:\n\nThe device handle "
             "is not valid"},
        {"InputChannels=8\r\nCloseError=77\r\n",
         {"LoadError 1", "Open 1", "Features", "Close"},
         prefix +
             "disconnecting from the Advantech Card, and the error message was:\n\nUnknown error code 77"},
    };
    for (const auto& c : cases) {
        // Card 1 is described anew for each row, and the recorded calls and messages are emptied,
        // so the exact comparisons below see one run.
        SimulateCards(Card(1, c.keys));
        Recorder->Calls.clear();
        Messages.Messages.clear();
        HardwareCard card = CardOf(4, 1);
        EXPECT_FALSE(Hardware3_FN::GetNumberHardwareLines(card, false)) << c.keys;
        EXPECT_EQ(Recorder->Calls, c.calls) << c.keys;
        EXPECT_THAT(MessageTexts(), ElementsAre(c.message)) << c.keys;
        // This also holds for the CloseError row: the driver no longer counts the device as open
        // although closing it reported an error.
        EXPECT_EQ(Driver->OpenDeviceCount(), 0) << c.keys;
    }
    // A close that failed keeps the counts the device gave.
    HardwareCard card = CardOf(4, 1);
    // Runs against the card left by the last row of the table, with InputChannels=8 and a failing
    // close, so that row has to stay last. The count moves from the preset 7 to 8 although the
    // close fails.
    Hardware3_FN::GetNumberHardwareLines(card, true);
    EXPECT_EQ(card.NumberOfInputs, 8);
}

TEST_F(Hardware3_FNDevicesTest, CountsBeyondTheLineTableOrSixOutputPortsAreCutBack) {
    GeneralHelper::SetDebugLevel(5);
    // Two limits apply: 100 lines in a card's table and six output ports. Card 1 exceeds the first
    // with 64 + 64 = 128 lines, card 2 the second with 64 outputs, and card 3 the first with its
    // 120 inputs alone. Card 4 has 48 + 52 = 100 lines and fits exactly.
    SimulateCards(Card(1, "InputChannels=64\r\nOutputChannels=64\r\n") +
                  Card(2, "InputChannels=0\r\nOutputChannels=64\r\n") +
                  Card(3, "InputChannels=120\r\nOutputChannels=40\r\n") +
                  Card(4, "InputChannels=48\r\nOutputChannels=52\r\n"));
    // 120 buttons and a hat make 124 lines. The hat keeps its 4 analogue lines and the buttons are
    // cut to 96.
    Joysticks.Joysticks[0] = {120, true, {}};
    // Inputs are kept first and outputs get what remains: 64 inputs leave 100 - 64 = 36 outputs,
    // and 120 inputs are cut to 100 and leave none. With no inputs, the port limit alone brings 64
    // outputs down to 52.
    const struct {
        const char* name;
        int32_t type, reference;
        int16_t lines, inputs, analogue, outputs;
    } cases[] = {
        {"128 lines", 4, 1, 100, 64, 0, 36},
        {"eight output ports", 4, 2, 52, 0, 0, 52},
        {"DAQNavi of 160 lines", 6, 3, 100, 100, 0, 0},
        {"joystick of 124 lines", 5, 0, 100, 96, 4, 0},
        {"exactly 100 lines in six ports", 4, 4, 100, 48, 0, 52},
    };
    for (const auto& c : cases) {
        HardwareCard card = CardOf(c.type, c.reference);
        // Legacy and DAQNavi cards leave the analogue count untouched, so the preset 7 would
        // otherwise remain and miss the expected 0.
        card.NumberOfAnalogue = 0;
        // Cutting back is not a failure; the call still returns true.
        EXPECT_TRUE(Hardware3_FN::GetNumberHardwareLines(card, false)) << c.name;
        EXPECT_EQ(card.NumberOfLines, c.lines) << c.name;
        EXPECT_EQ(card.NumberOfInputs, c.inputs) << c.name;
        EXPECT_EQ(card.NumberOfAnalogue, c.analogue) << c.name;
        EXPECT_EQ(card.NumberOfOutputs, c.outputs) << c.name;
        EXPECT_LE(Hardware3_FN::PortCount(card.NumberOfOutputs), 6) << c.name;
    }
    const std::vector<std::string> traces = TraceTexts();
    // Four traces for five rows, because the card with exactly 100 lines is not cut. The rfind
    // from position 0 tests whether the line begins with the phrase.
    EXPECT_EQ(
        std::count_if(traces.begin(), traces.end(),
                      [](const std::string& line) { return line.rfind("Line counts cut back", 0) == 0; }),
        4);
    // The numbers are lines, inputs and outputs, before and after the cut.
    EXPECT_THAT(traces,
                ::testing::Contains(
                    "Line counts cut back to the line table and six output ports: 128,64,64 to 100,64,36"));
}

TEST_F(Hardware3_FNDevicesTest, ErrorTextsOfBothDrivers) {
    EXPECT_EQ(Hardware3_FN::GetAdvantechErrorText(4122),
              "The device was not found (this usually means the Advantech card cannot be found)");
    EXPECT_EQ(Hardware3_FN::GetAdvantechErrorText(LegacyDriverErrors::InvalidPort),
              "The port number is out of range");
    // The rows take the first and last code of the warning and error ranges, the separate
    // undefined error, and codes just past an end. For example 0xE000001D has a text, while
    // 0xE000001E gives an empty one.
    const struct {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0x00000000u, "Success."},
        {0xA0000000u, "Warning: Intr not available."},
        {0xA0000005u, "Warning: Vrg of group not the same."},
        {0xE0000000u, "Handle not valid."},
        {0xE000000Du, "Property value out of range."},
        {0xE0000015u, "Device does not exist."},
        {0xE000001Du, "Signature does not match."},
        {0xE000FFFFu, "Undefined error."},
        {0x00000001u, ""},
        {0xE000001Eu, ""},
        {0xA0000006u, ""},
    };
    for (const auto& c : cases) {
        // The function takes a signed code, so the 0xA and 0xE codes arrive as negative numbers.
        // The table keeps them unsigned to stay readable, and a failure prints the code in hex.
        EXPECT_EQ(Hardware3_FN::GetDAQNaviErrorText(static_cast<int32_t>(c.code)), c.text)
            << std::hex << c.code;
    }
}

// A driver whose messages are long and carry a NUL, as a C driver's buffer may.
class VerboseDriver : public cLegacyDioDriver {
public:
    // Takes over the fake comedi calls, so everything except the message text behaves as in the
    // base driver.
    explicit VerboseDriver(ComediCalls calls) : cLegacyDioDriver(std::move(calls)) {}
    std::string DRV_GetErrorMessage(int32_t errorCode) override {
        if (errorCode == 1) {
            // The NUL is added as a single character, since one inside a string literal would end
            // the text at that point and "rest" would never be part of it.
            return std::string("  short  ") + '\0' + "rest";
        }
        // 81 characters in all: the cut at 80 keeps the y and drops the z.
        return std::string(79, 'x') + "yz";
    }
};

TEST_F(Hardware3_FNDevicesTest, DriverMessagesEndAtTheirFirstNulAndAfterEightyCharacters) {
    VerboseDriver verbose(Comedi.Calls());
    DeviceDrivers::SetLegacyDriver(&verbose);
    // The text is cut at the NUL, which drops "rest", and the blanks around "short" are trimmed.
    EXPECT_EQ(Hardware3_FN::GetAdvantechErrorText(1), "short");
    EXPECT_EQ(Hardware3_FN::AdvantechDriverMessage(2), std::string(79, 'x') + "y");
    // The explanation in brackets is added after the cut, so the finished text may be longer than
    // 80 characters.
    EXPECT_EQ(Hardware3_FN::GetAdvantechErrorText(4122),
              std::string(79, 'x') + "y (this usually means the Advantech card cannot be found)");
}

TEST_F(Hardware3_FNDevicesTest, DAQNaviOperationsUseTheSharedAndTheCardsControls) {
    SimulateCards(Card(2, "Description=PCIE-1730,BID#0\r\nInput1=9\r\n") +
                  Card(4, "ReadError=&HE000001C\r\n"));
    // Starts with a text so that both outcomes show: a found device overwrites it, and a missing
    // one empties it and returns ENODEV.
    std::string description = "old";
    EXPECT_EQ(Hardware3_FN::GetDAQNaviDeviceName(2, description), 0);
    EXPECT_EQ(description, "PCIE-1730,BID#0");
    EXPECT_EQ(Hardware3_FN::GetDAQNaviDeviceName(3, description), ENODEV);
    EXPECT_EQ(description, "");
    // Index 0 holds the shared controls. Reading a name must leave them unbound, so that a later
    // caller does not find a device still selected.
    EXPECT_FALSE(Manager->DAQInput(0)->Initialized());
    EXPECT_FALSE(Manager->DAQOutput(0)->Initialized());

    bool silent = false;
    // The second argument is the direction, 1 for input and 2 for output. A read error on card 4
    // is returned as its code without a message, while direction 7 selects nothing and returns 0
    // even though device 3 does not exist.
    EXPECT_EQ(Hardware3_FN::SelectDAQNaviDevice(2, 1, silent), 0);
    EXPECT_EQ(Hardware3_FN::SelectDAQNaviDevice(2, 2, silent), 0);
    EXPECT_EQ(Hardware3_FN::SelectDAQNaviDevice(4, 1, silent), static_cast<int32_t>(0xE000001Cu));
    EXPECT_EQ(Hardware3_FN::SelectDAQNaviDevice(3, 7, silent), 0);
    EXPECT_THAT(Messages.Messages, IsEmpty());
    // A missing device gives -1 and, as silent is false, a message.
    EXPECT_EQ(Hardware3_FN::SelectDAQNaviDevice(3, 2, silent), -1);
    EXPECT_THAT(MessageTexts(),
                ElementsAre("There was a problem setting the Advantech DAQ Selected Device to read "
                            "the output status and the error's description was reported as : "
                            "\n\n\"No such device\""));
    EXPECT_FALSE(Manager->DAQInput(0)->Initialized());

    int32_t count = 0;
    EXPECT_EQ(Hardware3_FN::GetDAQNaviInputCount(2, count), 0);
    // Card 2 names no channel counts, so the simulated card gives its default of 16 inputs.
    EXPECT_EQ(count, 16);
    EXPECT_EQ(Hardware3_FN::GetDAQNaviOutputCount(3, count), ENODEV);

    // A card's own controls: an unbound output is not written at all.
    const std::string before = ReadFile("ProgramData/SimulatedCards.ini");
    // Selecting device 2 above did not bind the card's own control, so this write is refused.
    // Comparing the whole ini file proves that no output value was stored.
    EXPECT_EQ(Hardware3_FN::WriteDAQNaviOutputPort(2, 0, 0xFF), Hardware3_FN::DAQNaviUndefinedError);
    EXPECT_EQ(ReadFile("ProgramData/SimulatedCards.ini"), before);
    uint8_t data = 0;
    EXPECT_EQ(Hardware3_FN::ReadDAQNaviInputPort(2, 1, data), Hardware3_FN::DAQNaviUndefinedError);
    // Binds the controls of card 2 directly, which is what the port functions need before they
    // reach a device. Without this step both calls below would return the undefined error again.
    ASSERT_EQ(Manager->DAQInput(2)->SelectDevice(2, 0), 0);
    ASSERT_EQ(Manager->DAQOutput(2)->SelectDevice(2, 2), 0);
    EXPECT_EQ(Hardware3_FN::ReadDAQNaviInputPort(2, 1, data), 0);
    EXPECT_EQ(data, 9);
    EXPECT_EQ(Hardware3_FN::WriteDAQNaviOutputPort(2, 1, 0x42), 0);
    // 0x42 is 66 in decimal, the form in which the simulated card stores its output port 1.
    EXPECT_NE(ReadFile("ProgramData/SimulatedCards.ini").find("Output1=66"), std::string::npos);
    // Index 4 is past the fake's four controls, so it hands back a null pointer. Index 0 does
    // exist but is unbound. Both end in the same undefined error.
    EXPECT_EQ(Hardware3_FN::ReadDAQNaviInputPort(4, 0, data), Hardware3_FN::DAQNaviUndefinedError);
    EXPECT_EQ(Hardware3_FN::ReadDAQNaviInputPort(0, 0, data), Hardware3_FN::DAQNaviUndefinedError);

    // Without a manager there are no controls to bind.
    HardwareManager = nullptr;
    silent = true;
    EXPECT_EQ(Hardware3_FN::SelectDAQNaviDevice(2, 1, silent), -1);
    EXPECT_EQ(Hardware3_FN::GetDAQNaviDeviceName(2, description), ENODEV);
}

} // namespace
