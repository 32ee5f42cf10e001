// The actions of the hardware input lines on the broadcast day: each action code on the edge
// it acts on, the network told first where the settings say so, the network settings changed
// and saved, and the clock set only where the process may set it.
#include "DayMainWindowTest.h"

#include "foundation/cAiredBreaks.h"
#include "mainwindow/cHardwareActions.h"
#include "mainwindow/cNetworkHardwareLines.h"
#include "network/cNetworkControl.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <memory>
#include <ostream>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The input line the table's actions sit on, away from card 1's status lines.
constexpr int16_t kCard = 2;
// Inside the 8 inputs that SetUp gives card kCard, so an action put here is in range. Configure
// and Edge use this line unless told otherwise.
constexpr int16_t kLine = 7;
// The "Group Active" line of split group 2 on the day's card 1.
constexpr int16_t kGroup2Line = Scenario::BroadcastDay::kGroupLineBase + 2;

// Runs cHardwareActions against a real Control, the day's coordinator and a network that journals.
// A test describes one input line with Configure, switches it with Edge, then reads the effect
// from the journal, Control, the coordinator, Settings or Settings.ini.
class cHardwareActionsTest : public DayMainWindowTest {
protected:
    // The base class goes first, because the settings, coordinator and main window used below come
    // from it. The journal is emptied last, so that a test sees only what its own edges caused.
    void SetUp() override {
        DayMainWindowTest::SetUp();
        ASSERT_TRUE(Control.ReadSettings(kProfile));
        // A preset a name can choose: a serial master reached over TCP.
        Control.SetMasterHWBCDAddress(4, "playout-b:7000");
        // The table's MasterByPreset row spells this address "Playout-B:7000" and still expects
        // mode 3, so presets are matched without regard to case. That row also expects
        // MasterAddress to keep its former value.
        Control.SetMasterHWBCDMode(4, cNetworkControl::MasterSerial);
        Control.HardwareLines = &Lines;
        // Logging starts off and the caption is redrawn to agree, since the table checks the
        // status bar text even in rows whose action never touches logging.
        Settings->GenerateLogFiles = false;
        Main.UpdateLoggingCaption();
        // Tests go on changing Control after this point, for instance SendPlayFromHardware, and
        // expect the actions to follow, so the object must work on this very Control and not on a
        // copy.
        Actions = std::make_unique<cHardwareActions>(*Settings, Control, &Coordinator(), Main, Net);
        Cards(kCard).Type = Hardware3_FN::CardTypeSerial;
        Cards(kCard).NumberOfLines = 8;
        Cards(kCard).NumberOfInputs = 8;
        Journal.clear();
    }

    // The line kLine of card kCard carries the action; it goes on (or off) and the hardware
    // layer reports it.
    void Configure(int32_t action, int32_t data1, int32_t data2 = 0, const std::string& name = "") {
        // Writes everything about the line except its State. A test may therefore switch the line
        // on once and then give it a second action, as PlaysGoToTheNetworkBeforeTheyStartHere
        // does.
        HardwareLine& line = Cards(kCard).Lines(kLine);
        line.Type = Hardware3_FN::LineTypeInput;
        line.Action = action;
        line.ActionData(1) = data1;
        line.ActionData(2) = data2;
        line.StringData(1) = name;
    }
    // State is written before the call because ProcessHardware receives only card and line number
    // and has to look up the new state itself. Repeating the same value still counts as a report,
    // so a test can run several actions with Edge(true) and no release between them.
    void Edge(bool on, int16_t card = kCard, int16_t number = kLine) {
        Cards(card).Lines(number).State = on;
        Actions->ProcessHardware(card, number);
    }

    // Reads the file and not Control, so it shows what was really stored. The default "(none)"
    // keeps a key that was never written apart from a saved "0", which is the mode for no master.
    std::string SavedSetting(const std::string& key) const {
        return IniRegistryHelper::ReadIniString("Network", key, "(none)", ToolDataFolder + "/Settings.ini");
    }

    cNetworkControl Control;
    cNetworkHardwareLines Lines;
    // Declared last and so destroyed first, while the Control it was built on still exists.
    std::unique_ptr<cHardwareActions> Actions;
};

// ---- The action table ----

struct ActionCase {
    // Also becomes the last part of the generated test name, so it must be unique in the table and
    // made of letters and digits only.
    const char* Name;
    int32_t Action;
    // The row with 65538 guards the width of a group number: 65538 - 65536 = 2, so narrowing it to
    // 16 bits before the range check would play group 2. The row expects nothing sent and nothing
    // played.
    int32_t Data1;
    int32_t Data2;
    std::string Name1;
    bool On;
    // Decides only whether a play is also sent; the play here happens either way. Sending does not
    // depend on the group being known here: group 12 goes out although nothing starts.
    bool SendPlayFromHardware;
    // What follows, beyond which nothing changes.
    std::vector<std::string> Network;
    int32_t LogStatus;
    bool GroupActive;
    bool GenerateLogFiles;
    bool SerialIgnoreCommands;
    // 2 is MasterNetwork, where each row begins, 3 is MasterSerial and 0 is MasterNone.
    int32_t MasterMode;
    std::string MasterAddress;
    // The Settings.ini key MasterMode as saved; "(none)" when nothing was saved.
    std::string SavedMode;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.Name;
}

// WithParamInterface is used and not TestWithParam, because the fixture already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class cHardwareActionsTableTest : public cHardwareActionsTest,
                                  public ::testing::WithParamInterface<ActionCase> {};

// Each row is compared with the whole set of effects, so it also proves that its action leaves the
// others alone. The rows for a release, an unassigned code or a bad value expect the starting
// state: log closed, group line off, logging off, master "director".
TEST_P(cHardwareActionsTableTest, TheLineRunsItsActionOnItsEdgeOnly) {
    const ActionCase& c = GetParam();
    Control.SetMasterMode(cNetworkControl::MasterNetwork);
    Control.MasterAddress = "director";
    Control.SendPlayFromHardware = c.SendPlayFromHardware;
    Configure(c.Action, c.Data1, c.Data2, c.Name1);
    const std::string logging = c.GenerateLogFiles ? "Logging OK" : "Logging OFF!";

    Edge(c.On);

    std::vector<std::string> expected;
    for (const std::string& note : c.Network) {
        // The rows are built outside any fixture and cannot call PlayNote, so "PLAY" stands in
        // them for the note of the 10:07 break and is replaced here.
        expected.push_back(note == "PLAY" ? PlayNote(At(10, 7)) : note);
    }
    EXPECT_THAT(Journaled("Net "), ElementsAreArray(expected));
    EXPECT_EQ(Coordinator().LogStatus(), c.LogStatus);
    EXPECT_EQ(LineOn(kGroup2Line), c.GroupActive);
    EXPECT_EQ(Settings->GenerateLogFiles, c.GenerateLogFiles);
    EXPECT_EQ(Main.StatusBar.LoggingText(), logging);
    EXPECT_EQ(Control.SerialIgnoreCommands, c.SerialIgnoreCommands);
    EXPECT_EQ(Control.MasterMode(), c.MasterMode);
    EXPECT_EQ(Control.MasterAddress, c.MasterAddress);
    EXPECT_EQ(SavedSetting("MasterMode"), c.SavedMode);
}

constexpr int32_t kClosed = PlayerStatus::Closed;
constexpr int32_t kPlaying = PlayerStatus::Playing;
const std::string kInit = "Net InitialiseNetworkSockets";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Actions, cHardwareActionsTableTest,
    ::testing::Values(
        // name, action, data 1, data 2, text, on, send, network, log, group, logging, ignore, mode, address, saved
        ActionCase{"PlayBreakSentFirst", 5, 1, 0, "", true, true, {"PLAY"}, kPlaying, false, false, false, 2, "director", "(none)"},
        ActionCase{"PlayBreakHereOnly", 5, 1, 0, "", true, false, {}, kPlaying, false, false, false, 2, "director", "(none)"},
        ActionCase{"PlayBreakReleased", 5, 1, 0, "", false, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"AdvertsOtherItem", 5, 2, 0, "", true, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"PlayGroupSentFirst", 257, 2, 0, "", true, true, {"Net CG PLAY 2"}, kClosed, true, false, false, 2, "director", "(none)"},
        ActionCase{"PlayGroupHereOnly", 257, 2, 0, "", true, false, {}, kClosed, true, false, false, 2, "director", "(none)"},
        ActionCase{"PlayGroupUnknownHere", 257, 12, 0, "", true, true, {"Net CG PLAY 12"}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"PlayGroupReleased", 257, 2, 0, "", false, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"PlayGroupOutOfRange", 257, 65538, 0, "", true, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"LoopingCarts", 144, 1, 0, "", true, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"PlayLoggingOn", 144, 2, 0, "", true, true, {}, kClosed, false, true, false, 2, "director", "(none)"},
        ActionCase{"SerialFilterOn", 144, 3, 0, "", true, true, {}, kClosed, false, false, true, 2, "director", "(none)"},
        ActionCase{"TagAudio", 144, 4, 0, "", true, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"StationPlayoutMaster", 148, 0, 0, "", true, true, {kInit}, kClosed, false, false, false, 1, "", "1"},
        ActionCase{"StationPlayoutReleased", 148, 0, 0, "", false, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"MasterByPreset", 149, 0, 0, "Playout-B:7000", true, true, {kInit}, kClosed, false, false, false, 3, "director", "3"},
        ActionCase{"MasterByName", 149, 0, 0, "relay-7", true, true, {kInit}, kClosed, false, false, false, 2, "relay-7", "2"},
        ActionCase{"NoMaster", 149, 0, 0, "", true, true, {kInit}, kClosed, false, false, false, 0, "", "0"},
        ActionCase{"SelectMasterReleased", 149, 0, 0, "relay-7", false, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"Command", 112, 0, 0, "KILL", true, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"StatusItemOn", 151, 3, 0, "", true, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"StatusItemOff", 151, 3, 0, "", false, true, {}, kClosed, false, false, false, 2, "director", "(none)"},
        ActionCase{"Unassigned", 77, 1, 0, "", true, true, {}, kClosed, false, false, false, 2, "director", "(none)"}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.Name); });
// clang-format on

TEST_F(cHardwareActionsTest, NoMasterIsSavedAndReadBack) {
    Control.SetMasterMode(cNetworkControl::MasterNetwork);
    Control.MasterAddress = "director";
    // Stores "director" first, so that the file holds a master which the empty name has to
    // overwrite. Otherwise an action that saved nothing could pass.
    ASSERT_TRUE(Control.WriteSettings(""));
    Configure(149, 0, 0, "");

    Edge(true);

    // A fresh object, so the values below can come only from the file.
    cNetworkControl again;
    ASSERT_TRUE(again.ReadSettings(kProfile));
    EXPECT_EQ(again.MasterMode(), cNetworkControl::MasterNone);
    EXPECT_EQ(again.MasterAddress, "");
}

// For these two switches the line's state is the setting: going on turns it on and the release
// turns it off again. The table covers only the on edge of action 144.
TEST_F(cHardwareActionsTest, PlayLoggingAndTheSerialFilterFollowTheLine) {
    Configure(144, 2);
    Edge(true);
    EXPECT_EQ(Main.StatusBar.LoggingText(), "Logging OK");
    Edge(false);
    EXPECT_EQ(Main.StatusBar.LoggingText(), "Logging OFF!");
    EXPECT_FALSE(Settings->GenerateLogFiles);

    Configure(144, 3);
    Edge(true);
    EXPECT_TRUE(Control.SerialIgnoreCommands);
    Edge(false);
    EXPECT_FALSE(Control.SerialIgnoreCommands);
    // Neither switch is stored.
    EXPECT_EQ(SavedSetting("MasterMode"), "(none)");
}

TEST_F(cHardwareActionsTest, KillStopsTheRunningBreakAndGroups) {
    // Both are started directly on the coordinator and asserted to run, so that the checks after
    // the kill cannot pass on something that never played.
    ASSERT_TRUE(Coordinator().BreakPlay(Current(), 0));
    ASSERT_TRUE(Coordinator().CartGroupPlay(2, 0));
    ASSERT_TRUE(LineOn(kGroup2Line));
    Configure(272, 0);

    // The release must leave the break running; only the on edge kills.
    Edge(false);
    EXPECT_EQ(Coordinator().LogStatus(), kPlaying);

    Edge(true);
    EXPECT_NE(Coordinator().LogStatus(), kPlaying);
    EXPECT_FALSE(LineOn(kGroup2Line));
    EXPECT_THAT(Journaled("Net "), IsEmpty());
}

// The break the kill line stops on air was left out on purpose, and by the input line, so that a
// later start names it as the line's doing and not as a break missed.
TEST_F(cHardwareActionsTest, ABreakTheKillLineStopsOnAirIsLeftOutByTheInputLine) {
    // Kept from before the stop, since the last check asks about this very break, whatever
    // Current() returns by then.
    const SDate stopped = Current();
    ASSERT_TRUE(Coordinator().BreakPlay(stopped, 0));
    // Shows that the mark is not there beforehand, so the InputLine found at the end is the kill's
    // work.
    ASSERT_EQ(Coordinator().AiredBreaks()->LeftOutBy(1, stopped), cAiredBreaks::By::None);
    Configure(272, 0);

    Edge(true);

    EXPECT_NE(Coordinator().LogStatus(), kPlaying);
    EXPECT_EQ(Coordinator().AiredBreaks()->LeftOutBy(1, stopped), cAiredBreaks::By::InputLine);
}

// The network manager noting, as each play goes out, whether it already runs here.
class PlayNotingNetwork : public FakeMainWindowNetwork {
public:
    using FakeMainWindowNetwork::FakeMainWindowNetwork;
    std::vector<std::string> StateAtSend;

    // Notes the state before passing the call on to the base class, which journals it as usual.
    void SendBreakPlay(const SDate& sdBreak) override {
        StateAtSend.push_back("break " + std::to_string(Splits->LogStatus()));
        FakeMainWindowNetwork::SendBreakPlay(sdBreak);
    }
    void SendCGPlay(int16_t GroupNo) override {
        StateAtSend.push_back(std::string("group ") + (Cards(1).Lines(kGroup2Line).State ? "on" : "off"));
        FakeMainWindowNetwork::SendCGPlay(GroupNo);
    }
};

// Builds its own cHardwareActions on the noting network. Edge would go through the fixture's
// Actions and its network Net, so ProcessHardware is called directly.
TEST_F(cHardwareActionsTest, PlaysGoToTheNetworkBeforeTheyStartHere) {
    PlayNotingNetwork network(Journal);
    cHardwareActions actions(*Settings, Control, &Coordinator(), Main, network);
    Control.SendPlayFromHardware = true;

    Configure(5, 1);
    Cards(kCard).Lines(kLine).State = true;
    actions.ProcessHardware(kCard, kLine);
    Configure(257, 2);
    actions.ProcessHardware(kCard, kLine);

    // 18 is the value of kClosed, the log status before any play. Had the break started first, the
    // note would carry the status kPlaying, and the group's would read "on".
    EXPECT_THAT(network.StateAtSend, ElementsAre("break 18", "group off"));
    EXPECT_EQ(Coordinator().LogStatus(), kPlaying);
    EXPECT_TRUE(LineOn(kGroup2Line));
}

TEST_F(cHardwareActionsTest, WithoutACurrentBreakNothingIsSentOrPlayed) {
    // Every split's log of a day without logs: nothing is current.
    Coordinator().OpenLogFileByDate(m_day + 5);
    ASSERT_EQ(Current().Day, 0);
    // With sending allowed, the silence below can only come from the missing break and not from
    // the setting.
    Control.SendPlayFromHardware = true;
    Configure(5, 1);

    Edge(true);

    EXPECT_THAT(Journaled("Net "), IsEmpty());
    EXPECT_THAT(TracedWith("ProcessHardware"),
                ElementsAre("ProcessHardware : No current break, nothing sent or played"));
}

TEST_F(cHardwareActionsTest, WithoutTheCoordinatorTheActionsThatNeedItDoNothing) {
    // Only the pointer held by the actions is cleared. The fixture's coordinator lives on and can
    // still be asked for its status at the end.
    Actions->SetSplits(nullptr);
    Control.SendPlayFromHardware = true;
    for (int32_t action : {5, 257, 272}) {
        Configure(action, action == 257 ? 2 : 1);
        Edge(true);
    }
    // A group play needs just the number from the line, so it is still sent. A break play needs
    // the current break from the coordinator, so without one there is nothing to send.
    EXPECT_THAT(Journaled("Net "), ElementsAre("Net CG PLAY 2"));
    EXPECT_EQ(Coordinator().LogStatus(), kClosed);
}

TEST_F(cHardwareActionsTest, LinesOutsideTheCardsAreIgnored) {
    Control.SendPlayFromHardware = true;
    Configure(5, 1);
    // The valid line is configured and on, so a play would follow if a bad number were mapped onto
    // it.
    Cards(kCard).Lines(kLine).State = true;
    for (const auto& [card, line] :
         std::vector<std::pair<int16_t, int16_t>>{{0, 7}, {4, 7}, {2, 0}, {2, 101}, {-1, -1}}) {
        // Called directly because Edge would first write State through Cards and Lines with these
        // numbers. ProcessHardware has to reject them before it looks anything up.
        Actions->ProcessHardware(card, line);
    }
    EXPECT_THAT(Journaled("Net "), IsEmpty());
    EXPECT_EQ(Coordinator().LogStatus(), kClosed);
}

TEST_F(cHardwareActionsTest, TheAnalogueAndSetCallbacksChangeNothing) {
    int32_t value = 2;
    bool cancel = false;
    Actions->PreSetHardware(1, 3, value, cancel);
    Actions->PostSetHardware(1, 3, value);
    Actions->ProcessAnalogueLine(1, 1);
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(cancel);
    EXPECT_THAT(Journal, IsEmpty());
}

// ---- Master chosen by the selector lines ----

TEST_F(cHardwareActionsTest, EveryChangeOfASelectorLineSpellsTheMasterAgain) {
    Control.SetMasterHWBCDAddress(1, "alpha");
    Control.SetMasterHWBCDMode(1, cNetworkControl::MasterNetwork);
    Control.SetMasterHWBCDAddress(3, "gamma");
    Control.SetMasterHWBCDMode(3, cNetworkControl::MasterNetwork);
    int32_t announced = 0;
    Control.ConfigurationChanged = [&] { ++announced; };
    // Selector lines on card 1, weighing 1 and 2 in line order.
    Cards(1).NumberOfLines = 45;
    for (int16_t n : {40, 41}) {
        HardwareLine& line = Cards(1).Lines(n);
        line.Type = Hardware3_FN::LineTypeInput;
        line.Action = 150;
    }

    Edge(true, 1, 40);
    EXPECT_EQ(Control.MasterAddress, "alpha");
    Edge(true, 1, 41);
    EXPECT_EQ(Control.MasterAddress, "gamma");
    // The release of a line counts too.
    Edge(false, 1, 41);
    EXPECT_EQ(Control.MasterAddress, "alpha");
    EXPECT_EQ(Control.MasterMode(), cNetworkControl::MasterNetwork);
    // One announcement for each of the three edges, the release included.
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(
        IniRegistryHelper::ReadIniString("Network", "MasterAddress", "", ToolDataFolder + "/Settings.ini"),
        "alpha");
}

// ---- Set Time ----

struct ClockCase {
    const char* Name;
    double Now; // seconds after 10:00:00 (negative: before)
    // Goes into the line's first parameter: the second, counted from the full hour, at which the
    // signal arrives. It may be negative.
    int32_t Offset;
    double After; // seconds after 10:00:00 once set
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.Name;
}

class cHardwareActionsClockTest : public cHardwareActionsTest,
                                  public ::testing::WithParamInterface<ClockCase> {};

TEST_P(cHardwareActionsClockTest, TheClockIsPutOnTheSignalsHour) {
    const ClockCase& c = GetParam();
    ClockAt(10, 0, 0);
    Clock::Advance(c.Now);
    // Works back to 10:00:00 from the advanced clock, so that results can be compared as distances
    // from the hour. For Now = 7.5 it takes off 7500 ms.
    const int64_t tenOClock = Clock::NowUtcMs() - static_cast<int64_t>(c.Now * 1000);
    Configure(6, c.Offset, 0);

    Edge(true);

    EXPECT_EQ(Clock::NowUtcMs() - tenOClock, static_cast<int64_t>(c.After * 1000));
}

// OffsetPastTheHour: the clock shows 10:00:07.5 when a signal due at 10:00:05 comes, and is set
// back to 5 s past. OffsetBeforeTheHour goes from 09:59:52 to 09:59:50. HalfAnHourOut stays one
// minute short of the half hour, beyond which 11:00 would be nearer.
INSTANTIATE_TEST_SUITE_P(
    Signals, cHardwareActionsClockTest,
    ::testing::Values(ClockCase{"FastByThreeSeconds", 3, 0, 0}, ClockCase{"SlowByTwoSeconds", -2, 0, 0},
                      ClockCase{"OffsetPastTheHour", 7.5, 5, 5},
                      ClockCase{"OffsetBeforeTheHour", -8, -10, -10},
                      ClockCase{"HalfAnHourOut", 29 * 60, 0, 0}, ClockCase{"AlreadyRight", 0, 0, 0}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.Name); });

// With 0 as second parameter the clock is set when the line goes on, with 1 when it is released.
// Each half tries the other edge first and expects the clock untouched.
TEST_F(cHardwareActionsTest, TheClockIsSetOnTheEdgeTheSecondParameterChooses) {
    ClockAt(10, 0, 4);
    const int64_t wrong = Clock::NowUtcMs();
    const int64_t right = wrong - 4000;

    Configure(6, 0, 0);
    Edge(false);
    EXPECT_EQ(Clock::NowUtcMs(), wrong);
    Edge(true);
    EXPECT_EQ(Clock::NowUtcMs(), right);

    // Puts the corrected clock 4 s ahead again, so that the second half can reuse the same two
    // times.
    Clock::Advance(4);
    Configure(6, 0, 1);
    Edge(true);
    EXPECT_EQ(Clock::NowUtcMs(), wrong);
    Edge(false);
    EXPECT_EQ(Clock::NowUtcMs(), right);
}

TEST_F(cHardwareActionsTest, ARefusedClockIsTracedEachTimeAndReportedOnce) {
    std::vector<int64_t> asked;
    Clock::UseSystem();
    // Replaces the call that would set the computer's clock, so the test changes nothing on the
    // machine. It returns 0 for success or an errno value.
    Clock::SetSystemClockSetter([&](int64_t utcMs) {
        asked.push_back(utcMs);
        return EPERM;
    });
    const int64_t before = Clock::NowUtcMs();
    Configure(6, 0, 0);

    Edge(true);
    Edge(false);
    Edge(true);

    ASSERT_EQ(asked.size(), 2u);
    // The hour nearest to now.
    EXPECT_EQ(asked[0] % 3600000, 0);
    // The nearest hour is at most 1800000 ms away. The extra 5 s allow for the real clock running
    // on between the reading above and the edge.
    EXPECT_LE(std::llabs(asked[0] - before), 1800000 + 5000);
    const std::string line =
        "ProcessHardware : Set Time: the computer's clock was not set: this program may not "
        "set the clock (it needs the CAP_SYS_TIME capability)";
    // Two on edges give two trace lines but a single message, so a signal that returns every hour
    // does not bring up a new message each time.
    EXPECT_THAT(TracedWith("ProcessHardware"), ElementsAre(line, line));
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_THAT(Messages.Messages[0].Text, HasSubstr("it needs the CAP_SYS_TIME capability"));
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    // The line came from the hardware poll, which goes on while the operator reads it.
    EXPECT_FALSE(Messages.Messages[0].Modal);
}

TEST_F(cHardwareActionsTest, APermittedClockIsSetWithoutAWord) {
    std::vector<int64_t> asked;
    Clock::UseSystem();
    Clock::SetSystemClockSetter([&](int64_t utcMs) {
        asked.push_back(utcMs);
        return 0;
    });
    Configure(6, 0, 0);

    Edge(true);

    EXPECT_EQ(asked.size(), 1u);
    EXPECT_THAT(TracedWith("ProcessHardware"), IsEmpty());
    EXPECT_THAT(Messages.Messages, IsEmpty());
}

// 40000 is above 32767 and would turn into 40000 - 65536 = -25536 in 16 bits, setting the clock
// some seven hours wrong. The offset has to be refused before it is narrowed, and the refusal is
// traced.
TEST_F(cHardwareActionsTest, AnOffsetBeyondSixteenBitsSetsNothing) {
    const int64_t before = Clock::NowUtcMs();
    Configure(6, 40000, 0);
    Edge(true);
    EXPECT_EQ(Clock::NowUtcMs(), before);
    EXPECT_THAT(TracedWith("ProcessHardware"),
                ElementsAre("ProcessHardware : Set Time offset 40000 out of range, clock not set"));
}

} // namespace
