// Tests of the split-group commands across splits: the one player every split uses, what a
// play switches and sends in which order, the dumps and their lines, and the queries on a
// group's carts, first item, lengths and names.
#include "CoordinatorTest.h"

#include "foundation/cCartGroups.h"
#include "split/cCartGroupSplit.h"

#include <gmock/gmock.h>

#include <map>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests collect group texts in memory through DefineGroup and GiveCarts, and Load then writes
// them as INI files and loads the profile. That order matters, because a group added after Load
// never reaches the files the coordinator reads. The split-level calls made through SplitAt set up
// states that the coordinator's own commands then have to cope with.
class cSplitsCartGroupsTest : public CoordinatorTest {
protected:
    // Lines 6 to 9 of card 1 carry "Group Active" of groups 7, 9, 25 and 45.
    static constexpr int16_t kGroup7Line = 6;
    static constexpr int16_t kGroup9Line = 7;
    static constexpr int16_t kGroup25Line = 8;
    static constexpr int16_t kGroup45Line = 9;

    void SetUp() override {
        CoordinatorTest::SetUp();
        Cards(1).NumberOfLines = 16;
        Cards(1).NumberOfOutputs = 16;
        // Each call ties one output line of card 1 to one group number, so a test can read
        // LineOn(kGroup7Line) as the state of group 7. Groups without such a line, like 1 to 5,
        // can be played as well but show nothing on these four lines.
        ConfigureLine(1, kGroup7Line, 258, 7);
        ConfigureLine(1, kGroup9Line, 258, 9);
        ConfigureLine(1, kGroup25Line, 258, 25);
        ConfigureLine(1, kGroup45Line, 258, 45);
        Settings->SourceLine = kSourceLine;
    }

    // The shared definition of a group in CartGroups.ini.
    void DefineGroup(int16_t group, const std::string& name, int32_t mute = 0, int32_t requiredMs = 0) {
        // Sections are appended, so several groups can be defined before one Load. The tests pass
        // -1 as mute for a group that silences the source line and 0 for one that does not. The
        // required length is in milliseconds, so 30000 stands for 30 seconds.
        m_definitions += "[CartGroup" + std::to_string(group) + "]\r\nName=" + name +
                         "\r\nMute=" + std::to_string(mute) +
                         "\r\nRequiredLengthms=" + std::to_string(requiredMs) + "\r\n";
    }
    // The group's carts in one split (SplitCartGroups<split>.ini).
    void GiveCarts(int16_t split, int16_t group, const std::vector<std::string>& carts) {
        // The map creates the split's text on first use. A split that is never given carts
        // therefore has no entry, and Load writes no SplitCartGroups file for it.
        std::string& text = m_splitGroups[split];
        text += "[CartGroup" + std::to_string(group) + "]\r\n";
        // References are numbered from 1 in the file while the vector counts from 0, so the first
        // cart becomes HDReference1.
        for (std::size_t k = 0; k < carts.size(); ++k) {
            text += "HDReference" + std::to_string(k + 1) + "=" + carts[k] + "\r\n";
        }
    }
    // Writes the group files and loads a profile of that many splits (no day's log).
    void Load(int16_t splits) {
        ConfigureSplits(splits);
        WriteFile("Profiles/Studio/Lumora Network v4.5/CartGroups.ini", "[General]\r\n" + m_definitions);
        // Group files must be in place before LoadProfile runs, since the profile load is what
        // reads them. Only splits with an entry in the map get a file here.
        for (const auto& [split, text] : m_splitGroups) {
            WriteFile("Profiles/Studio/Lumora Network v4.5/SplitCartGroups" + std::to_string(split) + ".ini",
                      "[General]\r\nReloadNeeded=0\r\n" + text);
        }
        LoadProfile(0);
    }

    // The group each split's player holds ("-" for a closed player), split by split.
    std::vector<std::string> Holders(int16_t player) {
        // Each entry reads group@status. The tests see status 11 after a cue and 5 while playing,
        // so "7@11" is group 7 cued and "7@5" is group 7 on air. Entry 0 belongs to split 1,
        // because splits count from 1.
        std::vector<std::string> holders;
        for (int16_t n = 1; n <= Coordinator().NumberSplits(); ++n) {
            const int16_t group = SplitAt(n).IsCartGroupPlayerInUse(player);
            holders.push_back(
                group == 0 ? "-" : std::to_string(group) + "@" + std::to_string(SplitAt(n).CGStatus(player)));
        }
        return holders;
    }

    std::string m_definitions;
    std::map<int16_t, std::string> m_splitGroups;
};

// ---- Refusals ----

TEST_F(cSplitsCartGroupsTest, BeforeAProfileIsLoadedEveryCommandRefuses) {
    EXPECT_FALSE(Coordinator().CartGroupCue(7, 0));
    EXPECT_FALSE(Coordinator().CartGroupPlay(7, 0));
    EXPECT_FALSE(Coordinator().CartGroupDump(7, 0));
    EXPECT_FALSE(Coordinator().CartGroupDumpAll(0));
    EXPECT_FALSE(Coordinator().CartGroupDumpAllCued(0));
    EXPECT_FALSE(Coordinator().IsCartGroupInUse(7, false));
    EXPECT_EQ(Coordinator().GetCartGroupFirstHD(7), nullptr);
    // Starting all three at 5 shows that even a refused call writes its outputs: both lengths
    // become 0 and the priority becomes -1, so a caller never keeps stale values.
    float shortest = 5, longest = 5, priority = 5;
    EXPECT_FALSE(Coordinator().GetCartGroupLength(7, shortest, longest, priority, true));
    EXPECT_EQ(shortest, 0);
    EXPECT_EQ(longest, 0);
    EXPECT_EQ(priority, -1);
    // The start line is traced before the check, so each refused command leaves exactly a pair:
    // what was asked and why it stopped.
    EXPECT_THAT(NewTraceTexts(),
                ElementsAre("Start CartGroupCue:Group:7", "Exit : No Splits Profile loaded",
                            "Start CartGroupPlay:Group:7", "Exit : No Splits Profile loaded",
                            "Start CartGroupDump:Group:7", "Exit : No Splits Profile loaded",
                            "Start CartGroupDumpAll", "Exit : No Splits Profile loaded",
                            "Start CartGroupDumpAllCued", "Exit : No Splits Profile loaded",
                            "Start IsCartGroupInUse:7", "Exit : No Splits Profile loaded",
                            "Start GetCartGroupFirstHD:7", "Exit : No Splits Profile loaded",
                            "Start GetCartGroupLength:7", "Exit : No Splits Profile loaded"));
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(HardwareSets(), IsEmpty());
}

// The cart has 5 seconds of audio and the group is loaded, so the switch is the only thing that
// can stop these commands. It is turned off after Load, which shows that it is consulted at the
// time of the command.
TEST_F(cSplitsCartGroupsTest, WithSplitGroupsSwitchedOffNothingIsCuedPlayedOrSent) {
    AddCart("1001", "Jingle", 5);
    GiveCarts(1, 7, {"1001"});
    Load(1);
    SplitGroupsFeature = false;
    EXPECT_FALSE(Coordinator().CartGroupCue(7, 0));
    EXPECT_FALSE(Coordinator().CartGroupPlay(7, 0));
    EXPECT_FALSE(Coordinator().CartGroupDump(7, 0));
    EXPECT_FALSE(Coordinator().CartGroupDumpAll(0));
    EXPECT_FALSE(Coordinator().CartGroupDumpAllCued(0));
    EXPECT_THAT(Holders(1), ElementsAre("-"));
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(HardwareSets(), IsEmpty());
    EXPECT_THAT(MainWindow.Calls, IsEmpty());
}

// The numbers 0 and 401 lie just outside the valid range of 1 to 400, and -1 covers negative
// input. Each command must refuse before it uses the number to look anything up.
TEST_F(cSplitsCartGroupsTest, GroupNumbersOutsideTheFourHundredAreRefused) {
    Load(1);
    for (const int16_t group : {int16_t{0}, int16_t{-1}, int16_t{401}}) {
        SCOPED_TRACE(group);
        // Emptying the records on each pass keeps the expected trace to the eight lines of the
        // current group number.
        ClearRecords();
        EXPECT_FALSE(Coordinator().CartGroupCue(group, 0));
        EXPECT_FALSE(Coordinator().CartGroupPlay(group, 0));
        EXPECT_FALSE(Coordinator().CartGroupDump(group, 0));
        EXPECT_FALSE(Coordinator().IsCartGroupInUse(group, false));
        const std::string number = std::to_string(group);
        EXPECT_THAT(NewTraceTexts(),
                    ElementsAre("Start CartGroupCue:Group:" + number, "Exit : Invalid GroupNo",
                                "Start CartGroupPlay:Group:" + number, "Exit : Invalid GroupNo",
                                "Start CartGroupDump:Group:" + number, "Exit : Invalid GroupNo",
                                "Start IsCartGroupInUse:" + number, "Exit : Invalid Group Number"));
    }
}

// ---- The one player of all splits ----

TEST_F(cSplitsCartGroupsTest, APlayUsesThePlayerInWhichSomeSplitHasTheGroupCued) {
    AddCart("1001", "Jingle", 20);
    AddCart("1002", "Promo", 20);
    GiveCarts(1, 25, {"1001"});
    GiveCarts(2, 25, {"1002"});
    Load(2);
    // Only split 2 is cued, directly and in player 3, while players 1 and 2 are free everywhere. A
    // choice by lowest free player would give 1, so the expected 3 proves that an existing cue in
    // one split decides for all of them.
    ASSERT_EQ(SplitAt(2).CartGroupCue(25, 3), 3);
    EXPECT_EQ(Coordinator().IsGroupCuedInPlayer(25), 3);

    EXPECT_TRUE(Coordinator().CartGroupPlay(25, 0));
    // Split 1 loaded the group afresh into the same player.
    EXPECT_THAT(Holders(3), ElementsAre("25@5", "25@5"));
    // Player 1 stays closed in both splits, so the play did not open a second copy of the group
    // beside the cued one.
    EXPECT_THAT(Holders(1), ElementsAre("-", "-"));
    EXPECT_EQ(Coordinator().CGActive(3), 25);
    EXPECT_EQ(Coordinator().GetCartGroupInPlayer(3), 25);
    EXPECT_EQ(Coordinator().GetCartGroupInPlayer(1), 0);
}

// A group has to sit in the same player number in every split, so a player counts as free only
// when no split uses it. Here player 1 is taken in split 1 and player 2 in split 2. Each split
// alone would offer a lower number, but 3 is the first one free in both.
TEST_F(cSplitsCartGroupsTest, ThePlayerChosenIsTheLowestFreeInEverySplit) {
    for (const char* cart : {"1001", "1002", "1003", "1004", "1005"}) {
        AddCart(cart, "Cart", 20);
    }
    GiveCarts(1, 1, {"1001"});
    GiveCarts(2, 2, {"1002"});
    GiveCarts(1, 7, {"1003"});
    GiveCarts(2, 7, {"1004"});
    Load(2);
    ASSERT_EQ(SplitAt(1).CartGroupCue(1, 1), 1);
    ASSERT_EQ(SplitAt(2).CartGroupCue(2, 2), 2);
    EXPECT_EQ(Coordinator().GetAvailableCartGroupPlayer(), 3);

    EXPECT_TRUE(Coordinator().CartGroupCue(7, 0));
    EXPECT_THAT(Holders(3), ElementsAre("7@11", "7@11"));
}

// Split 1 fills its four players with groups 1 to 4 while split 2 has all of its players free. No
// player number is free in both, so the answer is 0 and the cue and the play are refused.
TEST_F(cSplitsCartGroupsTest, AllPlayersBusyInOneSplitRefusesEvenWhenOthersAreFree) {
    for (const char* cart : {"1001", "1002", "1003", "1004", "1005"}) {
        AddCart(cart, "Cart", 20);
    }
    for (int16_t group = 1; group <= 4; ++group) {
        GiveCarts(1, group, {"100" + std::to_string(group)});
    }
    GiveCarts(2, 7, {"1005"});
    Load(2);
    // The cues go straight to split 1 with a fixed player, because cueing through the coordinator
    // would also touch split 2.
    for (int16_t group = 1; group <= 4; ++group) {
        ASSERT_EQ(SplitAt(1).CartGroupCue(group, group), group);
    }
    EXPECT_EQ(Coordinator().GetAvailableCartGroupPlayer(), 0);
    ClearRecords();

    EXPECT_FALSE(Coordinator().CartGroupCue(7, 0));
    EXPECT_FALSE(Coordinator().CartGroupPlay(7, 0));
    EXPECT_THAT(NewTraceTexts(),
                ElementsAre("Start CartGroupCue:Group:7", "Exit as all group players busy",
                            "Start CartGroupPlay:Group:7", "Exit as all group players busy"));
    EXPECT_THAT(HardwareSets(), IsEmpty());
    // The refusal comes before any split is asked to cue, so split 2 has not taken the group on
    // its own.
    EXPECT_EQ(SplitAt(2).IsCartGroupPlayerInUse(1), 0);
}

// ---- Cue ----

TEST_F(cSplitsCartGroupsTest, ACueOpensARunAndSendsOnlyTheStatusDocument) {
    AddCart("1001", "Jingle", 20);
    GiveCarts(1, 7, {"1001"});
    Load(2);
    // Left over from an earlier run on the same player.
    SplitAt(2).SetCGActive(1, 9);
    SplitAt(2).SetCGReachedExtro(1, true);

    EXPECT_TRUE(Coordinator().CartGroupCue(7, 0));
    EXPECT_THAT(Holders(1), ElementsAre("7@11", "-"));
    EXPECT_EQ(SplitAt(1).CGActive(1), 7);
    EXPECT_EQ(SplitAt(2).CGActive(1), 0);
    EXPECT_FALSE(SplitAt(2).CGReachedExtro(1));
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(HardwareSets(), IsEmpty());
    EXPECT_EQ(NewTraceTexts().back(), "Finish CartGroupCue");

    Network.UsesXML = true;
    ClearRecords();
    // The group is already cued, so this second cue reuses player 1 and succeeds again. The
    // document names that player.
    EXPECT_TRUE(Coordinator().CartGroupCue(7, 0));
    EXPECT_THAT(Network.Calls, ElementsAre("CGStatusXML 1"));
}

// The cart exists but has no audio, and split 2 has no carts at all, so no split can take the
// group. With documents switched on, a status document would show up in the calls if the failed
// cue still sent one.
TEST_F(cSplitsCartGroupsTest, ACueNoSplitCanTakeFails) {
    AddCart("1001", "No audio", 0);
    GiveCarts(1, 7, {"1001"});
    Load(2);
    Network.UsesXML = true;
    EXPECT_FALSE(Coordinator().CartGroupCue(7, 0));
    EXPECT_EQ(NewTraceTexts().back(), "Finish CartGroupCue (Failed)");
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_EQ(Coordinator().CGActive(1), 0);
}

// ---- Play ----

// The main window fake that notes the clock at each change of a button's look.
class TimedMainWindow : public FakeMainWindowServices {
public:
    std::vector<int64_t> At;
    void SetCartGroupButtonHighlighted(int16_t index, bool highlighted) override {
        FakeMainWindowServices::SetCartGroupButtonHighlighted(index, highlighted);
        At.push_back(Clock::NowUtcMs());
    }
};

// One play followed from start to end: group 7 is muted and has a cart in both splits, so each
// step of a play has something to do. The checks cover which lines change, in what order, what
// each window is told and how long the button is lit.
TEST_F(cSplitsCartGroupsTest, APlaySwitchesTheLinesMutesStartsEverySplitAndFlashesTheButton) {
    AddCart("1001", "Jingle", 20);
    AddCart("1002", "Promo", 20);
    DefineGroup(7, "News jingle", -1);
    GiveCarts(1, 7, {"1001"});
    GiveCarts(2, 7, {"1002"});
    Load(2);
    TimedMainWindow mainWindow;
    MainWindowServices = &mainWindow;
    // The source line is on while the network programme runs.
    HardwareServices->SetHardware(kSourceLine, 1);
    // Clearing after the source line is set keeps that switch out of HardwareSets, so the list
    // below holds only what the play itself did.
    ClearRecords();

    EXPECT_TRUE(Coordinator().CartGroupPlay(7, 0));

    // "Group Active" of the group, "Audio Running", then the muted source.
    EXPECT_THAT(HardwareSets(), ElementsAre("6,1", "3,1", "5,0"));
    EXPECT_TRUE(LineOn(kGroup7Line));
    EXPECT_FALSE(LineOn(kGroup9Line));
    EXPECT_TRUE(LineOn(kAudioRunningLine));
    EXPECT_FALSE(LineOn(kSourceLine));
    EXPECT_THAT(Holders(1), ElementsAre("7@5", "7@5"));
    // Nobody has finished, so the master hears nothing yet.
    EXPECT_THAT(Network.Calls, IsEmpty());
    // The split windows pass the new now-playing items on.
    EXPECT_THAT(Displays[1].Calls, ElementsAre("SendCurrentInfoToKVT"));
    EXPECT_THAT(Displays[2].Calls, ElementsAre("SendCurrentInfoToKVT"));
    // Button 7 of page 0 is lit for a quarter of a second.
    EXPECT_THAT(mainWindow.Calls,
                ElementsAre("SetCartGroupButtonHighlighted 7 on", "SetCartGroupButtonHighlighted 7 off"));
    ASSERT_EQ(mainWindow.At.size(), 2u);
    // The first entry is the button going on and the second is it going off, so their difference
    // is the time it was lit, in milliseconds.
    EXPECT_EQ(mainWindow.At[1] - mainWindow.At[0], 250);

    const std::vector<std::string> texts = NewTraceTexts();
    // A text that was not traced gets the position past the end, so the comparison fails when it
    // stands on the left side.
    const auto position = [&texts](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    EXPECT_EQ(texts.front(), "Start CartGroupPlay:Group:7");
    // The cue has to come first, because a group that no split can cue must leave the lines
    // untouched. The lines then change before the first split starts its audio, so the source is
    // already muted when the jingle is heard.
    EXPECT_LT(position("(1) Finish SplitCueCartGroup:GroupNumber"),
              position("Setting Hardware Line : GroupActive"));
    EXPECT_LT(position("Setting Hardware Line : GroupActive"),
              position("Setting Hardware Line : LumNetAudioRunning"));
    EXPECT_LT(position("Setting Hardware Line : LumNetAudioRunning"),
              position("Clearing Source Hardware Line"));
    EXPECT_LT(position("Clearing Source Hardware Line"), position("(1) SplitPlayCartGroup:GroupNumber:7"));
    EXPECT_EQ(texts.back(), "Finish CartGroupPlay");
}

// The button is the group number less the page's base, and it exists only from 1 to 20. Group 45
// on base 40 gives 5, and group 60 gives 20. Group 45 on base 20 gives 25 and group 40 on base 40
// gives 0, so neither flashes.
TEST_F(cSplitsCartGroupsTest, ThePlayedGroupsButtonFlashesOnlyWhenItsPageIsShown) {
    const struct {
        int16_t group;
        int16_t base;
        int16_t button; // 0: none flashes
    } cases[] = {
        {45, 40, 5}, {45, 60, 0}, {45, 20, 0}, {41, 40, 1}, {60, 40, 20}, {40, 40, 0}, {7, 0, 7},
    };
    for (const int16_t group : {7, 40, 41, 45, 60}) {
        AddCart("10" + std::to_string(group), "Cart", 20);
        GiveCarts(1, group, {"10" + std::to_string(group)});
    }
    Load(1);
    for (const auto& c : cases) {
        SCOPED_TRACE("group " + std::to_string(c.group) + " base " + std::to_string(c.base));
        // Each case starts a play that holds a player, and seven cases would run out of the four
        // players. Dumping first also keeps one case from affecting the next.
        Coordinator().CartGroupDumpAll(0);
        MainWindow.RangeBase = c.base;
        MainWindow.Calls.clear();
        ASSERT_TRUE(Coordinator().CartGroupPlay(c.group, 0));
        if (c.button == 0) {
            EXPECT_THAT(MainWindow.Calls, IsEmpty());
        } else {
            const std::string button = std::to_string(c.button);
            EXPECT_THAT(MainWindow.Calls, ElementsAre("SetCartGroupButtonHighlighted " + button + " on",
                                                      "SetCartGroupButtonHighlighted " + button + " off"));
        }
    }
}

// A run ends for the master when every split has finished. Splits 1, 2 and 4 have no carts for
// group 25, so they must count as finished from the start, or the run would never be reported
// complete.
TEST_F(cSplitsCartGroupsTest, SplitsWithoutTheGroupCountAsFinishedAtOnce) {
    AddCart("1001", "Jingle", 20);
    GiveCarts(3, 25, {"1001"});
    Load(4);

    EXPECT_TRUE(Coordinator().CartGroupPlay(25, 0));
    for (const int16_t n : {int16_t{1}, int16_t{2}, int16_t{4}}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(SplitAt(n).CGActive(1), 0);
        EXPECT_TRUE(SplitAt(n).CGNearEnd(1));
        EXPECT_TRUE(SplitAt(n).CGReachedExtro(1));
        EXPECT_TRUE(SplitAt(n).CGAudioCompleted(1));
    }
    EXPECT_EQ(SplitAt(3).CGActive(1), 25);
    EXPECT_FALSE(SplitAt(3).CGNearEnd(1));
    EXPECT_FALSE(SplitAt(3).CGReachedExtro(1));
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_TRUE(LineOn(kGroup25Line));

    // The cart lasts 20 seconds, so at 19.9 the line must still be on. Another 0.5 takes the clock
    // to 20.4, past the end, and both lines go off.
    Play(19.9);
    EXPECT_TRUE(LineOn(kGroup25Line));
    Play(0.5);
    EXPECT_FALSE(LineOn(kGroup25Line));
    EXPECT_FALSE(LineOn(kAudioRunningLine));
    ASSERT_EQ(Network.Calls.size(), 3u);
    // Finding the text at position 0 makes this a prefix test. The value after the comma is left
    // open, while the two later messages are compared in full.
    EXPECT_EQ(Network.Calls[0].rfind("ToMaster CG PLAYENDING 25,", 0), 0u) << Network.Calls[0];
    EXPECT_EQ(Network.Calls[1], "ToMaster CG PLAYED 25");
    EXPECT_EQ(Network.Calls[2], "ToMaster CG PLAYCOMPLETE 25");
}

// A group no split can cue leaves every line as it was: nothing would switch "Group Active"
// off again, and "Audio Running" would claim local audio that never started.
TEST_F(cSplitsCartGroupsTest, APlayNoSplitCanCueLeavesTheLinesAsTheyWere) {
    // The two splits fail for different reasons: split 1 has a cart without audio, and split 2 has
    // a reference with no item behind it. The play must treat both as a failed cue.
    AddCart("1001", "No audio", 0);
    DefineGroup(7, "Muted", -1);
    GiveCarts(1, 7, {"1001"});
    GiveCarts(2, 7, {"1404"}); // not in the library
    Load(2);
    // The group is muted, so a play that went ahead would clear the source line. Having it on
    // beforehand makes such a switch visible.
    HardwareServices->SetHardware(kSourceLine, 1);
    ClearRecords();

    EXPECT_FALSE(Coordinator().CartGroupPlay(7, 0));
    EXPECT_EQ(NewTraceTexts().back(), "Exit CartGroupPlay (Failed to Cue any)");
    EXPECT_THAT(HardwareSets(), IsEmpty());
    EXPECT_FALSE(LineOn(kGroup7Line));
    EXPECT_FALSE(LineOn(kAudioRunningLine));
    EXPECT_TRUE(LineOn(kSourceLine));
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(MainWindow.Calls, IsEmpty());
}

// The cue succeeds, so the lines go on and the run is opened, but then no split has anything to
// play. No audio end will ever arrive to close the run, so the play itself has to send the three
// reports and switch the lines off again.
TEST_F(cSplitsCartGroupsTest, APlayThatCuesButStartsNowhereReportsTheWholeRunAtOnce) {
    AddCart("1001", "Jingle", 20);
    AddCart("1002", "Promo", 20);
    GiveCarts(1, 7, {"1001"});
    GiveCarts(3, 7, {"1002"});
    Load(3);
    // Once the group's line goes on (after the cue), the splits lose their carts, so the
    // play that follows finds nothing to play.
    HardwareCalls.OnPostSetHardware = [this](int16_t, int16_t line, int32_t value) {
        if (line == kGroup7Line && value == 1) {
            for (int16_t n = 1; n <= 3; ++n) {
                SplitAt(n).CartGroupSplit(7)->HDReferences.clear();
            }
        }
    };

    EXPECT_TRUE(Coordinator().CartGroupPlay(7, 0));
    // The near-end line names the group, never group 0.
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster CG PLAYENDING 7,0", "ToMaster CG PLAYED 7",
                                           "ToMaster CG PLAYCOMPLETE 7"));
    EXPECT_FALSE(LineOn(kGroup7Line));
    EXPECT_FALSE(LineOn(kAudioRunningLine));
    EXPECT_EQ(Coordinator().CGActive(1), 0);
    EXPECT_TRUE(Coordinator().CGAudioCompleted(1));
}

// Both splits play the group, yet the master gets one document for player 1 and not one for each
// split. Splits share the player number, so one document covers them all.
TEST_F(cSplitsCartGroupsTest, AMasterTakingDocumentsGetsThePlayersStatusAfterThePlay) {
    AddCart("1001", "Jingle", 20);
    GiveCarts(1, 7, {"1001"});
    GiveCarts(2, 7, {"1001"});
    Load(2);
    Network.UsesXML = true;
    EXPECT_TRUE(Coordinator().CartGroupPlay(7, 0));
    EXPECT_THAT(Network.Calls, ElementsAre("CGStatusXML 1"));
}

// ---- Dumps ----

TEST_F(cSplitsCartGroupsTest, ADumpClosesTheGroupEverywhereAndSwitchesItsLinesOff) {
    AddCart("1001", "Jingle", 20);
    AddCart("1002", "Promo", 20);
    DefineGroup(7, "Muted", -1);
    GiveCarts(1, 7, {"1001"});
    GiveCarts(2, 7, {"1002"});
    // Group 9 has carts in split 1 only and takes player 2, since group 7 holds player 1. It is
    // the unmuted group that must survive the first dump.
    GiveCarts(1, 9, {"1002"});
    Load(2);
    HardwareServices->SetHardware(kSourceLine, 1);
    ASSERT_TRUE(Coordinator().CartGroupPlay(7, 0));
    ASSERT_TRUE(Coordinator().CartGroupPlay(9, 0));
    Play(1);
    ClearRecords();

    EXPECT_TRUE(Coordinator().CartGroupDump(7, 0));
    EXPECT_THAT(Holders(1), ElementsAre("-", "-"));
    EXPECT_THAT(Holders(2), ElementsAre("9@5", "-"));
    // Group 7's line goes off; group 9 still plays, so "Audio Running" stays on, and the
    // source comes back now that no muted group plays.
    EXPECT_FALSE(LineOn(kGroup7Line));
    EXPECT_TRUE(LineOn(kGroup9Line));
    EXPECT_TRUE(LineOn(kAudioRunningLine));
    EXPECT_TRUE(LineOn(kSourceLine));
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster CG DUMPED 7"));
    EXPECT_EQ(Coordinator().CGActive(1), 0);

    ClearRecords();
    // With group 9 gone nothing plays any more, so this time "Audio Running" goes off together
    // with the group's own line.
    EXPECT_TRUE(Coordinator().CartGroupDump(9, 0));
    EXPECT_FALSE(LineOn(kGroup9Line));
    EXPECT_FALSE(LineOn(kAudioRunningLine));
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster CG DUMPED 9"));
}

// Two groups play in different splits and a third is only cued, so the dump has to reach every
// player in every split whatever its state. The master still gets a single message for all of
// them.
TEST_F(cSplitsCartGroupsTest, DumpAllClosesEveryGroupAndSwitchesAllTheirLinesOff) {
    AddCart("1001", "Jingle", 20);
    AddCart("1002", "Promo", 20);
    GiveCarts(1, 7, {"1001"});
    GiveCarts(2, 9, {"1002"});
    GiveCarts(1, 25, {"1002"});
    Load(2);
    ASSERT_TRUE(Coordinator().CartGroupPlay(7, 0));
    ASSERT_TRUE(Coordinator().CartGroupPlay(9, 0));
    ASSERT_TRUE(Coordinator().CartGroupCue(25, 0));
    ClearRecords();

    EXPECT_TRUE(Coordinator().CartGroupDumpAll(0));
    for (int16_t player = 1; player <= 4; ++player) {
        EXPECT_THAT(Holders(player), ElementsAre("-", "-")) << player;
    }
    EXPECT_FALSE(LineOn(kGroup7Line));
    EXPECT_FALSE(LineOn(kGroup9Line));
    EXPECT_FALSE(LineOn(kAudioRunningLine));
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster CG DUMPED ALL"));

    Network.UsesXML = true;
    ClearRecords();
    // Nothing is open any more, and the command still succeeds and reports. The document carries 0
    // here, where a single player's document carries its number.
    EXPECT_TRUE(Coordinator().CartGroupDumpAll(0));
    EXPECT_THAT(Network.Calls, ElementsAre("CGStatusXML 0"));
}

// Group 7 plays in player 1 and is cued again in player 2, with group 9 cued in player 3. The dump
// must therefore go by the state of each player and not by the group number, or it would stop the
// running play or switch its line off.
TEST_F(cSplitsCartGroupsTest, DumpAllCuedLeavesPlayingGroupsAndTheirLinesAlone) {
    AddCart("1001", "Jingle", 20);
    AddCart("1002", "Promo", 20);
    GiveCarts(1, 7, {"1001", "1002"});
    GiveCarts(2, 7, {"1002"});
    GiveCarts(1, 9, {"1002"});
    Load(2);
    ASSERT_TRUE(Coordinator().CartGroupPlay(7, 0));
    // The group again, cued beside its running play, and another group cued.
    ASSERT_TRUE(Coordinator().CartGroupCue(7, 0));
    ASSERT_TRUE(Coordinator().CartGroupCue(9, 0));
    ClearRecords();

    EXPECT_TRUE(Coordinator().CartGroupDumpAllCued(0));
    EXPECT_THAT(Holders(1), ElementsAre("7@5", "7@5"));
    EXPECT_THAT(Holders(2), ElementsAre("-", "-"));
    EXPECT_THAT(Holders(3), ElementsAre("-", "-"));
    EXPECT_TRUE(LineOn(kGroup7Line));
    EXPECT_TRUE(LineOn(kAudioRunningLine));
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster CG DUMPED ALLCUED"));
}

// ---- Queries ----

TEST_F(cSplitsCartGroupsTest, AGroupIsInUseByItsNameOrByItsCarts) {
    DefineGroup(3, "Named only");
    GiveCarts(2, 5, {"1001"});
    Load(2);
    const struct {
        int16_t group;
        bool mustHaveCarts;
        bool inUse;
    } cases[] = {
        {3, false, true}, {3, true, false},  {5, false, true},
        {5, true, true},  {6, false, false}, {6, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Coordinator().IsCartGroupInUse(c.group, c.mustHaveCarts), c.inUse)
            << c.group << " " << c.mustHaveCarts;
    }
}

// Split 1's first cart, 1404, has no item, so the search has to go on instead of answering null. A
// group without carts in any split does give null, and the trace says which of the two happened.
TEST_F(cSplitsCartGroupsTest, TheFirstItemComesFromTheFirstSplitWhoseFirstCartExists) {
    AddCart("2002", "Second split", 5);
    GiveCarts(1, 5, {"1404", "2002"}); // first cart not in the library
    GiveCarts(2, 5, {"2002"});
    Load(3);
    const HDItemPtr item = Coordinator().GetCartGroupFirstHD(5);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Reference(), "2002");
    EXPECT_EQ(NewTraceTexts().back(), "Finished GetCartGroupFirstHD - Found: True");

    EXPECT_EQ(Coordinator().GetCartGroupFirstHD(6), nullptr);
    EXPECT_EQ(NewTraceTexts().back(), "Finished GetCartGroupFirstHD - Found: False");
}

// With stretching on, a group with a required length is taken to last just that long: 30000 ms
// answers 30 for both the shortest and the longest. The last argument asks for the real lengths,
// and only then are the splits queried.
TEST_F(cSplitsCartGroupsTest, StretchedGroupsAnswerTheirRequiredLengthUnlessAskedForTheActualOnes) {
    AddCart("1001", "Jingle", 20);
    DefineGroup(7, "Stretched", 0, 30000);
    GiveCarts(1, 7, {"1001"});
    Load(2);
    Settings->TimeStretchCartGroups = true;

    float shortest = 0, longest = 0, priority = 0;
    EXPECT_TRUE(Coordinator().GetCartGroupLength(7, shortest, longest, priority, false));
    EXPECT_EQ(shortest, 30);
    EXPECT_EQ(longest, 30);
    EXPECT_EQ(priority, -1);
    EXPECT_FALSE(Traced("Requesting Split.GetCartGroupLength 1"));

    EXPECT_TRUE(Coordinator().GetCartGroupLength(7, shortest, longest, priority, true));
    EXPECT_TRUE(Traced("Requesting Split.GetCartGroupLength 1"));
    EXPECT_TRUE(Traced("Requesting Split.GetCartGroupLength 2"));
    EXPECT_NEAR(longest, 20, 0.01);
    // Split 2 has no carts for the group.
    EXPECT_EQ(shortest, 0);
    EXPECT_EQ(priority, -1);
}

// The shortest length is the least over all splits whatever their order.
TEST_F(cSplitsCartGroupsTest, TheShortestGroupLengthDoesNotDependOnTheOrderOfTheSplits) {
    AddCart("1030", "Thirty", 30);
    AddCart("1025", "Twenty-five", 25);
    const struct {
        std::vector<std::string> carts; // per split; "" none
        // An empty entry counts as a length of 0, so one split without carts brings the shortest
        // to 0 wherever it stands. With carts in all three splits the answer is 25, whether that
        // cart comes first or second.
        float shortest;
        float longest;
    } cases[] = {
        {{"1030", "", "1025"}, 0, 30},      {{"1030", "1025", ""}, 0, 30}, {{"1030", "1025", "1030"}, 25, 30},
        {{"1025", "1030", "1030"}, 25, 30}, {{"", "", ""}, 0, 0},
    };
    // Each case gets a group of its own, 10 to 14, so a single Load serves them all. The loop that
    // checks must count up in the same way, or a case would be compared with another one's group.
    int16_t group = 10;
    for (const auto& c : cases) {
        for (int16_t n = 1; n <= 3; ++n) {
            if (!c.carts[static_cast<std::size_t>(n - 1)].empty()) {
                GiveCarts(n, group, {c.carts[static_cast<std::size_t>(n - 1)]});
            }
        }
        ++group;
    }
    Load(3);
    group = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(group);
        // The lengths start at -5, a value no answer can have, so an output that was left
        // unwritten would fail the comparison.
        float shortest = -5, longest = -5, priority = 0;
        EXPECT_TRUE(Coordinator().GetCartGroupLength(group, shortest, longest, priority, true));
        EXPECT_NEAR(shortest, c.shortest, 0.01);
        EXPECT_NEAR(longest, c.longest, 0.01);
        ++group;
    }
}

// Five outcomes are checked. A missing name is filled from the first item's title, and a given
// name is kept. "Group" and the number stand in when the item is missing or has no title. A group
// without carts stays unnamed.
TEST_F(cSplitsCartGroupsTest, UnnamedGroupsWithCartsAreNamedAfterTheirFirstItem) {
    AddCart("1001", "Morning jingle", 5);
    AddCart("1002", "", 5);
    DefineGroup(4, "Kept");
    GiveCarts(1, 3, {"1001"});
    GiveCarts(2, 4, {"1001"});
    GiveCarts(1, 5, {"1404"}); // missing from the library in every split
    GiveCarts(2, 5, {"1405"});
    GiveCarts(2, 6, {"1002"}); // an item without a title
    Load(2);
    // The profile load names the groups; a second check changes nothing.
    EXPECT_TRUE(Coordinator().CheckCartGroupNames());
    cCartGroups& groups = *Coordinator().CartGroups();
    EXPECT_EQ(groups.CartGroup(3)->GroupName, "Morning jingle");
    EXPECT_EQ(groups.CartGroup(4)->GroupName, "Kept");
    EXPECT_EQ(groups.CartGroup(5)->GroupName, "Group 5");
    EXPECT_EQ(groups.CartGroup(6)->GroupName, "Group 6");
    EXPECT_EQ(groups.CartGroup(7)->GroupName, "");
}

// ---- What a play leaves behind ----

TEST_F(cSplitsCartGroupsTest, ADumpAfterTheExtroLeavesTheOneReconcileLineTheExtroWrote) {
    AddCart("1001", "Jingle", 20);
    // The extro lies at 1.5 seconds, so two seconds of play pass it while most of the 20 seconds
    // of audio remain. The dump then hits a player that is still running but has already been
    // logged.
    WriteFile("Media/1001.ini", "[Item]\r\nTitle=Jingle\r\nExtro=1.5\r\n");
    GiveCarts(1, 7, {"1001"});
    Load(1);
    Settings->GenerateLogFiles = true;
    Settings->LogCartGroupPlays = true;
    ASSERT_TRUE(Coordinator().CartGroupPlay(7, 0));
    Play(2);
    ASSERT_TRUE(SplitAt(1).CGReachedExtro(1));

    ASSERT_TRUE(Coordinator().CartGroupDump(7, 0));
    const std::string rec = ReadFile("src1/" + LogName(kDay, "rec"));
    // Each reconcile line ends in a line feed, so counting them counts the lines. A second one
    // would mean the dump logged the same play again.
    EXPECT_EQ(std::count(rec.begin(), rec.end(), '\n'), 1) << rec;
}

// The rotation position decides which cart the next play takes. It has to survive a reload of the
// profile, or each change of settings would start every group at its first cart again.
TEST_F(cSplitsCartGroupsTest, RotationPositionsOutliveAReReadOfTheSettingsAndReachTheFileAtOnce) {
    AddCart("1001", "One", 20);
    AddCart("1002", "Two", 20);
    AddCart("1003", "Three", 20);
    GiveCarts(1, 7, {"1001", "1002", "1003"});
    Load(1);
    const std::string file = "Profiles/Studio/Lumora Network v4.5/SplitCartGroups1.ini";

    ASSERT_TRUE(Coordinator().CartGroupPlay(7, 0));
    EXPECT_EQ(SplitAt(1).CartGroupSplit(7)->LastItemPlayed, 1);
    // Written as the position changes: a crash now loses nothing.
    EXPECT_EQ(IniRegistryHelper::ReadIniInt("CartGroup7", "LastItemPlayed", 0, Path(file)), 1);
    // One second more than the cart lasts, so the first play is over before the settings are
    // applied again.
    Play(21);

    // The settings are applied again, as the settings dialogs do.
    ASSERT_TRUE(Coordinator().LoadProfile(kProfile, Settings));
    EXPECT_EQ(SplitAt(1).CartGroupSplit(7)->LastItemPlayed, 1);
    ASSERT_TRUE(Coordinator().CartGroupPlay(7, 0));
    // Position 1 was kept, so the rotation moves on to the second cart. Had it been reset, 1001
    // would play again.
    EXPECT_EQ(SplitAt(1).Players()->Item(2)->CurrentHDItem()->Reference(), "1002");
    EXPECT_EQ(IniRegistryHelper::ReadIniInt("CartGroup7", "LastItemPlayed", 0, Path(file)), 2);
    // The rest of the file stands as it was.
    EXPECT_EQ(IniRegistryHelper::ReadIniString("CartGroup7", "HDReference3", "", Path(file)), "1003");
    EXPECT_EQ(IniRegistryHelper::ReadIniInt("General", "ReloadNeeded", -1, Path(file)), 0);
}

} // namespace
