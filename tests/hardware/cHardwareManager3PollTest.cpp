// Tests of the 100 ms poll pass on the manual clock: the flash phase, output levels and
// pulses, writes on change, input edges and the report of failing reads and writes, on the
// simulated cards and the joystick fake.
#include "HardwareTest.h"

#include "hardware/cHardwareManager3.h"
#include "platform/Clock.h"
#include "platform/GeneralHelper.h"
#include "support/fakes/RecordingHardwareCallback.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test describes a device, sets up a card with SetCard, opens it with LoadSettings and runs
// poll passes by hand with Pass. Between passes it moves the clock, rewrites the simulated cards
// or the joystick's position, or calls SetHardware. Results are read from the manager's last
// output bytes, the recorded callback and driver calls, the messages shown, the trace and the
// simulated cards' file. Cards, HardwareManager and HardwareCallback are global, so the fixture
// hooks them up after the base reset and destroys the manager before the base tears down.
class cHardwareManager3PollTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        Manager = std::make_unique<cHardwareManager3>();
        HardwareManager = Manager.get();
        HardwareCallback = &Callback;
    }
    void TearDown() override {
        // The manager goes first, while the drivers set by the base fixture are still in place;
        // the base TearDown resets them.
        Manager.reset();
        HardwareTest::TearDown();
    }

    // A card of the type on the device, its lines counted from the device; on the Advantech
    // types the inputs come first.
    static void SetCard(int16_t number, int32_t type, int32_t reference) {
        HardwareCard& card = Cards(number);
        card.Type = type;
        card.Reference = reference;
        Hardware3_FN::GetNumberHardwareLines(card, true);
        for (int16_t m = 1; m <= card.NumberOfLines; ++m) {
            card.Lines(m).Type = m <= card.NumberOfInputs ? 1 : 2;
        }
    }
    // Time stands still between calls, so a test decides exactly what has changed by each pass.
    void Pass() { Manager->UpdateHardware(3); }
    // The calls the legacy driver got that begin with the text.
    std::vector<std::string> DriverCalls(const std::string& start) const {
        // The result covers the whole test so far unless Recorder->Calls is cleared. DAQNavi cards
        // do not go through this driver, so their writes are not in it.
        std::vector<std::string> calls;
        std::copy_if(Recorder->Calls.begin(), Recorder->Calls.end(), std::back_inserter(calls),
                     [&](const std::string& call) { return call.rfind(start, 0) == 0; });
        return calls;
    }
    // The log is read afresh on each call and counted from its beginning, so an expected 1 means
    // once in the whole test up to then.
    int CountTraces(const std::string& part) const {
        const std::vector<std::string> texts = TraceTexts();
        return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.find(part) != std::string::npos;
        }));
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& message : Messages.Messages) {
            texts.push_back(message.Text);
        }
        return texts;
    }

    RecordingHardwareCallback Callback;
    std::unique_ptr<cHardwareManager3> Manager;
};

TEST_F(cHardwareManager3PollTest, TheFlashPhaseIsFourCyclesASecondByTheHundredth) {
    SimulateCards(Card(1, "InputChannels=0\r\nOutputChannels=8\r\n"));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    Manager->LoadSettings(true);
    Hardware3_FN::SetHardware(1, Hardware3_FN::OutputFlash);
    for (int32_t c = 0; c < 100; ++c) {
        // The lamp is on for the first 13 hundredths of each quarter second: 0 to 12, 25 to 37, 50
        // to 62 and 75 to 87.
        const bool on = c <= 12 || (c >= 25 && c <= 37) || (c >= 50 && c <= 62) || (c >= 75 && c <= 87);
        // The time is set outright for each step rather than advanced, so rounding errors do not
        // add up over the hundred steps. It stays within the last second of the day.
        SetNowLocal(2026, 12, 14, 23, 59, 59.0 + c / 100.0);
        Pass();
        EXPECT_EQ(Manager->FlashOn(), on) << c;
        EXPECT_EQ(Manager->LastOutputByte(1, 1), on ? 1 : 0) << c;
        EXPECT_EQ(Cards(1).Lines(1).State, true) << "a flashing line stays on throughout";
    }
}

TEST_F(cHardwareManager3PollTest, OutputLevelsFollowStateFlashAndPulseInvertedWhenActiveLow) {
    SimulateCards(Card(1, "InputChannels=0\r\nOutputChannels=8\r\n"));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    Manager->LoadSettings(true);
    // Set after opening, which takes an active-low line at level 0 as on.
    Cards(1).Lines(5).ActiveLow = true;
    Cards(1).Lines(6).ActiveLow = true;
    // Starting on a whole second puts the flash in its on phase and lets the pulse run out exactly
    // at the next second.
    SetNowLocal(2026, 12, 14, 10, 0, 0.0);
    Hardware3_FN::SetHardware(2, Hardware3_FN::OutputOn);
    Hardware3_FN::SetHardware(3, Hardware3_FN::OutputFlash);
    Hardware3_FN::SetHardware(4, Hardware3_FN::OutputPulse);
    Hardware3_FN::SetHardware(5, Hardware3_FN::OutputOn);
    // The calls made by SetHardware above are dropped, so what is recorded from here on comes from
    // the passes.
    Callback.Calls.clear();

    // Line 1 off, 2 on, 3 flashing (on at .00), 4 pulsing, 5 on and active-low (bit clear),
    // 6 off and active-low (bit set).
    Pass();
    EXPECT_EQ(Manager->LastOutputByte(1, 1), 2 | 4 | 8 | 32);
    Clock::Advance(0.99);
    Pass();
    EXPECT_EQ(Manager->LastOutputByte(1, 1), 2 | 8 | 32) << "flash off at .99, the pulse still on";
    EXPECT_THAT(Callback.Calls, IsEmpty());

    // The pulse ends at the first pass at or after one second, through SetHardware.
    Clock::Advance(0.01);
    Pass();
    EXPECT_EQ(Manager->LastOutputByte(1, 1), 2 | 4 | 32);
    EXPECT_THAT(Callback.Calls, ElementsAre("Pre 1,4,0", "Post 1,4,0", "Process 1,4"));
    EXPECT_FALSE(Cards(1).Lines(4).State);
    // Day 0 marks a line without a pending pulse.
    EXPECT_EQ(Cards(1).Lines(4).PulseEnd.Day, 0);
    EXPECT_EQ(ReadFile("ProgramData/SimulatedCards.ini"),
              "[Device1]\r\nInputChannels=0\r\nOutputChannels=8\r\nOutput0=38\r\n");
}

TEST_F(cHardwareManager3PollTest, WithCheckingOffAPassWritesNothingEndsNoPulseAndReportsNoEdge) {
    SimulateCards(Card(1, "InputChannels=8\r\nOutputChannels=8\r\n"));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    Manager->LoadSettings(false);
    Hardware3_FN::SetHardware(9, Hardware3_FN::OutputPulse);
    Callback.Calls.clear();
    Recorder->Calls.clear();
    // All eight inputs go high, and the clock then moves well past the one-second pulse, so both
    // an edge and a pulse end are due.
    SimulateCards(Card(1, "InputChannels=8\r\nOutputChannels=8\r\nInput0=255\r\n"));
    Clock::Advance(5.0);
    Pass();
    EXPECT_THAT(Recorder->Calls, IsEmpty());
    EXPECT_THAT(Callback.Calls, IsEmpty());
    EXPECT_GT(Cards(1).Lines(9).PulseEnd.Day, 0);
    // No port has been written since opening, which shows as -1.
    EXPECT_EQ(Manager->LastOutputByte(1, 1), -1);

    // Nothing is lost while checking is off: the next pass reports the waiting input edges first
    // and then ends the overdue pulse.
    Manager->SetCheckingEnabled(true);
    Pass();
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 1,1", "Process 1,2", "Process 1,3", "Process 1,4",
                                            "Process 1,5", "Process 1,6", "Process 1,7", "Process 1,8",
                                            "Pre 1,9,0", "Post 1,9,0", "Process 1,9"));
}

TEST_F(cHardwareManager3PollTest, EveryPortIsWrittenOnceAfterOpeningThenOnlyOnChangeAtItsBoardsPort) {
    const struct {
        int32_t type;
        int32_t boardId;
        std::string keys;
        // Where PortConfiguration is given, a 1 marks an output port: 0,0,1 leaves only board port
        // 2, so the card's first output line lands there.
        std::vector<int> ports; // the board ports written for output ports 0, 1, ...
    } cases[] = {
        {Hardware3_FN::CardTypeAdvantech, 0, "InputChannels=16\r\nOutputChannels=16\r\n", {0, 1}},
        {Hardware3_FN::CardTypeAdvantech, 6, "BoardId=6\r\nPortConfiguration=1,1,1\r\n", {0, 1, 2}},
        {Hardware3_FN::CardTypeAdvantech, 8, "BoardId=8\r\nPortConfiguration=0,0,1\r\n", {2}},
        {Hardware3_FN::CardTypeAdvantech, 9, "BoardId=9\r\nPortConfiguration=0,1,1\r\n", {1, 2}},
        {Hardware3_FN::CardTypeAdvantech, 39, "BoardId=39\r\nPortConfiguration=0,1\r\n", {1}},
        {Hardware3_FN::CardTypeAdvantech,
         153,
         "BoardId=153\r\nInputChannels=16\r\nOutputChannels=8\r\n",
         {0}},
        {Hardware3_FN::CardTypeDAQNavi, 0, "InputChannels=16\r\nOutputChannels=8\r\n", {0}},
        {Hardware3_FN::CardTypeDAQNavi, 153, "InputChannels=16\r\nOutputChannels=16\r\n", {2, 3}},
        {Hardware3_FN::CardTypeDAQNavi, 8, "InputChannels=8\r\nOutputChannels=8\r\n", {1}},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.type) + "/" + std::to_string(c.boardId);
        // The cards left by the previous row are cleared, and since this resets the shared
        // hardware state, the manager and the callback are hooked up again.
        Hardware3_FN::ResetForTests();
        HardwareManager = Manager.get();
        HardwareCallback = &Callback;
        SimulateCards(Card(1, c.keys));
        SetCard(1, c.type, 1);
        // A DAQNavi board says nothing of itself; its identifier is the one stored.
        Cards(1).BoardId = static_cast<int16_t>(c.boardId);
        Manager->LoadSettings(true);
        // One active-low line makes the resting byte of the first output port 1 instead of 0, so
        // that port can be told from the others.
        Cards(1).Lines(Cards(1).NumberOfInputs + 1).ActiveLow = true;
        // The loops below index c.ports by output port, so the card must have as many as the row
        // lists.
        ASSERT_EQ(static_cast<std::size_t>(Hardware3_FN::PortCount(Cards(1).NumberOfOutputs)), c.ports.size())
            << label;

        // The first pass writes every port, all off (the active-low line's bit set).
        Pass();
        // The expected file is built in the order of the ports: for board 9 it ends in Output1=1
        // and Output2=0.
        std::string expected = "[Device1]\r\n" + c.keys;
        for (std::size_t p = 0; p < c.ports.size(); ++p) {
            expected += "Output" + std::to_string(c.ports[p]) + "=" + (p == 0 ? "1" : "0") + "\r\n";
            // LastOutputByte counts board ports from 1, so board port 2 is asked for as 3.
            EXPECT_EQ(Manager->LastOutputByte(1, static_cast<int16_t>(c.ports[p] + 1)), p == 0 ? 1 : 0)
                << label;
        }
        EXPECT_EQ(ReadFile("ProgramData/SimulatedCards.ini"), expected) << label;

        // Nothing changed: nothing written (a write would fail and be reported).
        SimulateCards(Card(1, c.keys + expected.substr(11 + c.keys.size()) + "WriteError=4101\r\n"));
        Pass();
        EXPECT_THAT(Messages.Messages, IsEmpty()) << label;
        SimulateCards(Card(1, c.keys));

        // A change writes its own port only.
        Hardware3_FN::SetHardware(static_cast<int16_t>(Cards(1).NumberOfInputs + 2), Hardware3_FN::OutputOn);
        Pass();
        // The file was put back without Output lines, so a write to any other port would show up
        // as an extra line.
        EXPECT_EQ(ReadFile("ProgramData/SimulatedCards.ini"),
                  "[Device1]\r\n" + c.keys + "Output" + std::to_string(c.ports[0]) + "=3\r\n")
            << label;
        // The device is closed before the next row describes another board under the same number.
        Manager->UnloadDevices();
    }
}

// A station that ran before left its card's file with every output at rest: opening the cards
// again sets them to what the file holds, and nobody is told of a problem.
TEST_F(cHardwareManager3PollTest, AStartOnTheOutputsTheLastRunLeftReportsNothing) {
    const std::string keys = "InputChannels=8\r\nOutputChannels=16\r\n";
    SimulateCards(Card(1, keys));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    Manager->LoadSettings(true);
    Pass();
    const std::string left = ReadFile("ProgramData/SimulatedCards.ini");
    // This guards the test itself: without a written second port the file would hold no outputs at
    // rest to start from.
    ASSERT_NE(left.find("Output1=0"), std::string::npos) << left;
    Manager->UnloadDevices();

    // Unloading and loading on the same manager plays the part of a restart, with the file as the
    // only thing carried over.
    Manager->LoadSettings(true);
    Pass();
    Pass();
    EXPECT_THAT(MessageTexts(), IsEmpty());
    // Opening and polling again must leave the file exactly as it was, not only free of messages.
    EXPECT_EQ(ReadFile("ProgramData/SimulatedCards.ini"), left);
}

TEST_F(cHardwareManager3PollTest, ALegacyPortIsWrittenAgainWhenTheDeviceDrivesSomethingElse) {
    SimulateCards(Card(1, "InputChannels=0\r\nOutputChannels=8\r\n"));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    Manager->LoadSettings(true);
    Pass();
    Pass();
    // The entry reads port 0, mask 255 for all eight bits, state 0. The second pass adds none
    // because nothing has changed.
    EXPECT_THAT(DriverCalls("Write"), ElementsAre("Write 0,255,0"));
    // Something else drove the port: the next pass puts the lines' levels back.
    SimulateCards(Card(1, "InputChannels=0\r\nOutputChannels=8\r\nOutput0=255\r\n"));
    // No line has changed here. Only the device's own level differs from the last written byte,
    // and that alone causes the second write.
    Pass();
    EXPECT_THAT(DriverCalls("Write"), ElementsAre("Write 0,255,0", "Write 0,255,0"));
}

TEST_F(cHardwareManager3PollTest, InputEdgesAreReportedInAscendingOrderAndOnlyWhenTheStateChanged) {
    SimulateCards(Card(1, "InputChannels=16\r\nOutputChannels=0\r\nInput0=0\r\nInput1=0\r\n"));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    Cards(1).Lines(12).ActiveLow = true;
    Manager->LoadSettings(true);
    Pass();
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 1,12")) << "an active-low input at 0 is on";
    EXPECT_TRUE(Cards(1).Lines(12).State);

    Callback.Calls.clear();
    SimulateCards(Card(1, "InputChannels=16\r\nOutputChannels=0\r\nInput0=5\r\nInput1=9\r\n"));
    Pass();
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 1,1", "Process 1,3", "Process 1,9", "Process 1,12"));
    EXPECT_FALSE(Cards(1).Lines(12).State);
    Pass();
    EXPECT_EQ(Callback.Calls.size(), 4u) << "no change, no call";

    // Line 2 goes on and off again between two passes: no call.
    Callback.Calls.clear();
    SimulateCards(Card(1, "InputChannels=16\r\nOutputChannels=0\r\nInput0=7\r\nInput1=9\r\n"));
    SimulateCards(Card(1, "InputChannels=16\r\nOutputChannels=0\r\nInput0=5\r\nInput1=9\r\n"));
    Pass();
    EXPECT_THAT(Callback.Calls, IsEmpty());
}

TEST_F(cHardwareManager3PollTest, AFailingReadKeepsThePortsLinesAndIsReportedOnceUntilItRecovers) {
    const std::string message =
        "There was a problem reading data from the Advantech Card for Hardware Card 2 "
        "and the error's description was reported as : \n\n\"The port number is out "
        "of range\"";
    SimulateCards(Card(1, "InputChannels=8\r\nOutputChannels=0\r\nInput0=1\r\n"));
    // The card number differs from the device number on purpose: message and callback must name
    // hardware card 2, not device 1.
    SetCard(2, Hardware3_FN::CardTypeAdvantech, 1);
    Manager->LoadSettings(true);
    Pass();
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 2,1"));

    GeneralHelper::SetDebugLevel(5);
    SimulateCards(Card(1, "InputChannels=8\r\nOutputChannels=0\r\nInput0=2\r\nReadError=4101\r\n"));
    for (int pass = 0; pass < 5; ++pass) {
        Pass();
    }
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 2,1")) << "the lines keep their states";
    EXPECT_TRUE(Cards(2).Lines(1).State);
    EXPECT_THAT(MessageTexts(), ElementsAre(message));
    // The poll goes on while the operator reads it.
    EXPECT_FALSE(Messages.Messages[0].Modal);
    EXPECT_EQ(CountTraces(message), 1) << "a lasting fault is traced once, not every pass";

    // Reapplying the settings does not announce the same fault again.
    Manager->LoadSettings(true);
    Pass();
    EXPECT_EQ(Messages.Messages.size(), 1u);

    // The card recovers: said once, and the lines are read again. Line 1 was on before the
    // reload, which kept it so (the same device), and is now seen going off.
    SimulateCards(Card(1, "InputChannels=8\r\nOutputChannels=0\r\nInput0=2\r\n"));
    Pass();
    Pass();
    EXPECT_EQ(CountTraces("Working again: reading data from the Advantech Card for Hardware Card 2"), 1);
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 2,1", "Process 2,1", "Process 2,2"));
    EXPECT_FALSE(Cards(2).Lines(1).State);

    // A new fault after the recovery is news again, once the operator has closed the notice
    // of the first.
    Messages.CloseNotices();
    SimulateCards(Card(1, "InputChannels=8\r\nOutputChannels=0\r\nReadError=4101\r\n"));
    Pass();
    EXPECT_THAT(MessageTexts(), ElementsAre(message, message));

    // Silent keeps the box away, not the trace.
    Manager->SetSilent(true);
    // The error number differs from the one before, so its text is new and can be counted on its
    // own in the trace.
    SimulateCards(Card(1, "InputChannels=8\r\nOutputChannels=0\r\nReadError=4100\r\n"));
    Pass();
    EXPECT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(CountTraces("\"The device handle is not valid\""), 1);
}

TEST_F(cHardwareManager3PollTest, TheSameFaultAgainAfterARecoveryIsShownAgainWithoutAReload) {
    const std::string message =
        "There was a problem reading data from the Advantech Card for Hardware Card 2 "
        "and the error's description was reported as : \n\n\"The port number is out "
        "of range\"";
    // Both descriptions hold the same input level, so only the error comes and goes between passes
    // and no edge interferes.
    const std::string failing = "InputChannels=8\r\nOutputChannels=0\r\nInput0=0\r\nReadError=4101\r\n";
    const std::string working = "InputChannels=8\r\nOutputChannels=0\r\nInput0=0\r\n";
    SimulateCards(Card(1, working));
    SetCard(2, Hardware3_FN::CardTypeAdvantech, 1);
    Manager->LoadSettings(true);
    Pass();

    SimulateCards(Card(1, failing));
    Pass();
    Pass();
    EXPECT_THAT(MessageTexts(), ElementsAre(message));
    Messages.CloseNotices();
    SimulateCards(Card(1, working));
    // This pass is needed for the recovery to be noticed; without a good read in between, the
    // fault would count as the same lasting one.
    Pass();
    SimulateCards(Card(1, failing));
    // Two passes follow the returning fault, so the test also shows that it is announced once and
    // not on each pass.
    Pass();
    Pass();

    EXPECT_THAT(MessageTexts(), ElementsAre(message, message));
}

TEST_F(cHardwareManager3PollTest, AFailingDAQNaviReadRaisesNoPhantomEdgesOnActiveLowInputs) {
    SimulateCards(Card(4, "InputChannels=8\r\nOutputChannels=0\r\nInput0=255\r\n"));
    SetCard(1, Hardware3_FN::CardTypeDAQNavi, 4);
    // With active-low lines a failed read taken as 0 would turn all eight inputs on at once, which
    // is the false alarm this test looks for.
    for (int16_t m = 1; m <= 8; ++m) {
        Cards(1).Lines(m).ActiveLow = true;
    }
    Manager->LoadSettings(true);
    GeneralHelper::SetDebugLevel(5);
    Pass();
    EXPECT_THAT(Callback.Calls, IsEmpty()) << "all inputs high: all off";

    SimulateCards(Card(4, "InputChannels=8\r\nOutputChannels=0\r\nInput0=255\r\nReadError=0xE0000001\r\n"));
    Pass();
    Pass();
    EXPECT_THAT(Callback.Calls, IsEmpty());
    EXPECT_THAT(
        MessageTexts(),
        ElementsAre("There was a problem reading data from the Advantech DAQNavi card for Hardware Card 1 "
                    "and the error's description was reported as : \n\n\"Parameter out of range.\""));

    SimulateCards(Card(4, "InputChannels=8\r\nOutputChannels=0\r\nInput0=254\r\n"));
    Pass();
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 1,1"));
    EXPECT_EQ(CountTraces("Working again: reading data from the Advantech DAQNavi card for Hardware Card 1"),
              1);
}

TEST_F(cHardwareManager3PollTest, AFailingWriteIsReportedOnceWhileItLasts) {
    SimulateCards(Card(1, "InputChannels=0\r\nOutputChannels=8\r\nWriteError=4101\r\n") +
                  Card(2, "InputChannels=0\r\nOutputChannels=8\r\nWriteError=0xE0000001\r\n"));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    SetCard(3, Hardware3_FN::CardTypeDAQNavi, 2);
    Manager->LoadSettings(true);
    GeneralHelper::SetDebugLevel(5);
    for (int pass = 0; pass < 3; ++pass) {
        Hardware3_FN::SetHardware(1, pass % 2 == 0 ? 1 : 0);
        Hardware3_FN::SetHardware(201, pass % 2 == 0 ? 1 : 0);
        Pass();
    }
    EXPECT_EQ(DriverCalls("Write").size(), 3u) << "each change is tried";
    // Three failed writes on each card give one message each. The two card types word it
    // differently, and the DAQNavi text has no quotes round the reason.
    EXPECT_THAT(
        MessageTexts(),
        ElementsAre("There was a problem updating the outputs on the Advantech Card for Hardware Card 1 "
                    "and the error's description was reported as : \n\n\"The port number is out of "
                    "range\"",
                    "There was a problem updating the outputs on the Advantech DAQNavi card 3, and the "
                    "error message was:\n\nParameter out of range."));
    EXPECT_EQ(Messages.Messages[1].IconKind, MessageService::Icon::Exclamation);

    SimulateCards(Card(1, "InputChannels=0\r\nOutputChannels=8\r\n") +
                  Card(2, "InputChannels=0\r\nOutputChannels=8\r\n"));
    // Both lines were left on by the last pass. Switching them off makes a write due, and only a
    // write that succeeds can show the recovery.
    Hardware3_FN::SetHardware(1, 0);
    Hardware3_FN::SetHardware(201, 0);
    Pass();
    EXPECT_EQ(CountTraces("Working again: updating the outputs on the Advantech Card for Hardware Card 1"),
              1);
    EXPECT_EQ(CountTraces("Working again: updating the outputs on the Advantech DAQNavi card 3"), 1);
    EXPECT_EQ(Messages.Messages.size(), 2u);
}

TEST_F(cHardwareManager3PollTest, JoystickAxisLevelsHatDirectionsAndButtons) {
    Joysticks.Joysticks[2] = {4, true, {}};
    SetCard(1, Hardware3_FN::CardTypeJoystick, 2);
    ASSERT_EQ(Cards(1).NumberOfInputs, 4);
    ASSERT_EQ(Cards(1).NumberOfAnalogue, 4);
    // LoadManager reads the switch from the command line, so the switch has to be in place before
    // it.
    GeneralHelper::SetCommandLine("LumoraNetwork4 /AnalogueHardware=1");
    Manager->LoadManager();
    ASSERT_TRUE(Manager->AnalogueEnabled());
    Manager->LoadSettings(true);
    // This refers into the fake's own entry, so setting it moves the stick. It must not be used
    // after the entry is erased further down.
    JoystickPosition& position = Joysticks.Joysticks[2].Position;

    const struct {
        uint32_t position;
        int16_t level;
    } axes[] = {{0, 0},     {8191, 0},  {8192, 1},  {24575, 1}, {24576, 2}, {40959, 2},
                {40960, 3}, {57343, 3}, {57344, 4}, {65535, 4}, {32767, 2}};
    int16_t previous = 0;
    for (const auto& axis : axes) {
        Callback.Calls.clear();
        position.Axes[2] = axis.position;
        Pass();
        EXPECT_EQ(Cards(1).AnalogueValue(3), axis.level) << axis.position;
        // A call is expected only when the level differs from the row before: going from 8192 to
        // 24575 stays at 1 and is silent.
        if (axis.level != previous) {
            EXPECT_THAT(Callback.Calls, ElementsAre("Analogue 1,3")) << axis.position;
        } else {
            EXPECT_THAT(Callback.Calls, IsEmpty()) << axis.position;
        }
        previous = axis.level;
    }

    const struct {
        uint32_t pov;
        int16_t line; // 0: none of the four
    } hats[] = {{0, 5}, {18000, 6}, {27000, 7}, {9000, 8}, {4500, 0}, {65535, 0}};
    for (const auto& hat : hats) {
        position.PointOfView = hat.pov;
        Pass();
        for (int16_t m = 5; m <= 8; ++m) {
            EXPECT_EQ(Cards(1).Lines(m).State, m == hat.line) << hat.pov << " line " << m;
        }
    }

    Callback.Calls.clear();
    position.Buttons = 0b1010;
    Pass();
    EXPECT_THAT(Callback.Calls, ElementsAre("Process 1,2", "Process 1,4"));

    // Unplugged: the card is passed over silently.
    Joysticks.Joysticks.erase(2);
    Callback.Calls.clear();
    Pass();
    EXPECT_THAT(Callback.Calls, IsEmpty());
    EXPECT_THAT(Messages.Messages, IsEmpty());
    // The command line is not part of the fixture, so the switch is taken out again by hand.
    GeneralHelper::SetCommandLine("");
}

TEST_F(cHardwareManager3PollTest, JoystickAxesAreNotReportedWithoutTheSwitch) {
    const struct {
        const char* commandLine;
        // The last row shows that the switch's name is matched without regard to case and that a
        // value other than 1 turns it on too.
        bool enabled;
    } cases[] = {{"", false}, {"LumoraNetwork4 /AnalogueHardware=0", false}, {"/analoguehardware=2", true}};
    for (const auto& c : cases) {
        GeneralHelper::SetCommandLine(c.commandLine);
        Manager->LoadManager();
        EXPECT_EQ(Manager->AnalogueEnabled(), c.enabled) << c.commandLine;
    }
    GeneralHelper::SetCommandLine("");
    // The last row left the analogue inputs enabled, so the manager has to read the emptied
    // command line before the second half.
    Manager->LoadManager();
    Joysticks.Joysticks[0] = {2, false, {}};
    SetCard(1, Hardware3_FN::CardTypeJoystick, 0);
    Manager->LoadSettings(true);
    // With the switch on, every axis at its end would give level 4, so silence here comes from the
    // switch alone.
    Joysticks.Joysticks[0].Position.Axes = {65535, 65535, 65535, 65535, 65535, 65535};
    Pass();
    EXPECT_THAT(Callback.Calls, IsEmpty());
    EXPECT_EQ(Cards(1).AnalogueValue(1), 0);
}

TEST_F(cHardwareManager3PollTest, TheListShowsEachLinesStateAfterAPassWhileTheWindowShowsIt) {
    SimulateCards(Card(1, "InputChannels=0\r\nOutputChannels=8\r\n"));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    Manager->LoadSettings(true);
    // The modes 1, 2 and 3 are on, flash and pulse, and lead to the three status texts below.
    Hardware3_FN::SetHardware(1, 1);
    Hardware3_FN::SetHardware(2, 2);
    Hardware3_FN::SetHardware(3, 3);
    Pass();
    EXPECT_EQ(Manager->Rows()[1].Status, "") << "not refreshed while the window is hidden";
    Manager->SetRefreshListOnPoll(true);
    Pass();
    const std::vector<HardwareListRow>& rows = Manager->Rows();
    EXPECT_EQ(rows[1].Status, "On");
    EXPECT_EQ(rows[2].Status, "Flash");
    EXPECT_EQ(rows[3].Status, "Pulse");
    EXPECT_EQ(rows[4].Status, "");
    EXPECT_TRUE(rows[1].Checked);
    EXPECT_FALSE(rows[4].Checked);
}

// A simulated card whose input level is not a byte, or missing, is at rest at the card's
// polarity: no line turns on and no action fires, and the trace names the key.
struct RestingInputCase {
    // It becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* Name;
    const char* Keys;  // of the card's section after its channel counts
    bool ActiveLow;    // the polarity of the card and of its eight input lines
    // This is searched for within a line, so a row may give only the beginning of the text.
    const char* Trace; // expected in the trace
};

// GoogleTest finds this function through the type's namespace and prints the row's name in place
// of its raw bytes.
void PrintTo(const RestingInputCase& c, std::ostream* os) {
    *os << c.Name;
}

class cHardwareManager3RestingInputTest : public cHardwareManager3PollTest,
                                          public ::testing::WithParamInterface<RestingInputCase> {};

TEST_P(cHardwareManager3RestingInputTest, AnInputWithoutAValidLevelFiresNoAction) {
    const RestingInputCase& c = GetParam();
    GeneralHelper::SetDebugLevel(5);
    SimulateCards(Card(1, std::string("InputChannels=8\r\nOutputChannels=0\r\n") + c.Keys));
    SetCard(1, Hardware3_FN::CardTypeAdvantech, 1);
    for (int16_t m = 1; m <= 8; ++m) {
        // The polarity is set before the card is opened, so that lines and card agree from the
        // first level on.
        Cards(1).Lines(m).ActiveLow = c.ActiveLow;
    }
    Manager->LoadSettings(true);

    // Two passes show that neither the first look at the input nor a repeated one raises an edge.
    Pass();
    Pass();

    EXPECT_THAT(Callback.Calls, IsEmpty());
    for (int16_t m = 1; m <= 8; ++m) {
        EXPECT_FALSE(Cards(1).Lines(m).State) << m;
    }
    // At least one trace line is asked for, which leaves open how often the key is named.
    EXPECT_GE(CountTraces(c.Trace), 1);
}

// The resting level depends on the card's polarity: 255 on an active-low card, 0 on the one with
// ActiveLow=0. A fixed 0 would turn all eight lines on in the first four rows. 999 is refused
// because a port's level ends at 255.
INSTANTIATE_TEST_SUITE_P(
    Table, cHardwareManager3RestingInputTest,
    ::testing::Values(
        RestingInputCase{"TooLarge", "Input0=999\r\n", true, "[Device1] Input0=999 is not a number"},
        RestingInputCase{"NotANumber", "Input0=x\r\n", true, "[Device1] Input0=x is not a number"},
        RestingInputCase{"Missing", "", true, "[Device1] Input0 has no level; taken as 255"},
        RestingInputCase{"Empty", "Input0=\r\n", true, "[Device1] Input0 has no level; taken as 255"},
        RestingInputCase{"ActiveHighCard", "ActiveLow=0\r\nInput0=x\r\n", false,
                         "[Device1] Input0=x is not a number from 0 to 255; taken as 0"}),
    [](const ::testing::TestParamInfo<RestingInputCase>& info) { return std::string(info.param.Name); });

} // namespace
