// Tests of split-group progress across splits: each split's reports latched per player, the
// one line to the master per event once the last running split has reported, "Group Active"
// going off at the extro, reports during a dump, and the combined player state.
#include "CoordinatorTest.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <map>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class cSplitsCartGroupNotifyTest : public CoordinatorTest {
protected:
    // Line 6 of card 1 carries "Group Active" of group 7.
    static constexpr int16_t kGroup7Line = 6;

    void SetUp() override {
        CoordinatorTest::SetUp();
        ConfigureLine(1, kGroup7Line, 258, 7);
        // A page without the groups the tests play: no button flash, so the clock moves
        // only when a test plays.
        MainWindow.RangeBase = 380;
    }

    void GiveCarts(int16_t split, int16_t group, const std::vector<std::string>& carts) {
        std::string& text = m_splitGroups[split];
        text += "[CartGroup" + std::to_string(group) + "]\r\n";
        for (std::size_t k = 0; k < carts.size(); ++k) {
            text += "HDReference" + std::to_string(k + 1) + "=" + carts[k] + "\r\n";
        }
    }
    void Load(int16_t splits) {
        ConfigureSplits(splits);
        for (const auto& [split, text] : m_splitGroups) {
            WriteFile("Profiles/Studio/Lumora Network v4.5/SplitCartGroups" + std::to_string(split) + ".ini",
                      "[General]\r\nReloadNeeded=0\r\n" + text);
        }
        LoadProfile(0);
    }

    // A run of the group on the player as a play leaves it: the splits given run it, the
    // others count as finished.
    void StartRun(int16_t group, int16_t player, const std::vector<int16_t>& running) {
        for (int16_t n = 1; n <= Coordinator().NumberSplits(); ++n) {
            const bool runs = std::find(running.begin(), running.end(), n) != running.end();
            SplitAt(n).SetCGActive(player, runs ? group : 0);
            SplitAt(n).SetCGNearEnd(player, !runs);
            SplitAt(n).SetCGReachedExtro(player, !runs);
            SplitAt(n).SetCGAudioCompleted(player, !runs);
        }
        HardwareServices->SetHardwareItem(258, 1, group, 255, 255, 255, false);
        ClearRecords();
    }

    // How many lines the master had been sent when "Group Active" of group 7 went off; -1
    // while it has not.
    int32_t SentWhenGroupLineWentOff() const { return m_sentWhenOff; }
    void WatchGroupLine() {
        HardwareCalls.OnPostSetHardware = [this](int16_t card, int16_t line, int32_t value) {
            if (card == 1 && line == kGroup7Line && value == 0) {
                m_sentWhenOff = static_cast<int32_t>(Network.Calls.size());
            }
        };
    }

    std::map<int16_t, std::string> m_splitGroups;

private:
    int32_t m_sentWhenOff = -1;
};

// ---- The latches and the lines, reported by hand ----

TEST_F(cSplitsCartGroupNotifyTest, ALineGoesOutWhenTheLastRunningSplitReports) {
    Load(3);
    StartRun(7, 2, {1, 3});
    WatchGroupLine();

    Coordinator().NotifyCartGroupNearEnd(1, 2, 9.5f);
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(NewTraceTexts(),
                ElementsAre("Start NotifyCartGroupNearEnd 1, 2, 9.5",
                            "Check Split 1 : CorrectGroup=7 NearEnd=True",
                            "Check Split 2 : CorrectGroup=0 NearEnd=True",
                            "Check Split 3 : CorrectGroup=7 NearEnd=False", "Finish NotifyCartGroupNearEnd"));

    ClearRecords();
    Coordinator().NotifyCartGroupNearEnd(3, 2, 9.8f);
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster CG PLAYENDING 7,9.8"));
    EXPECT_TRUE(Traced("Group NearEnd, Notifying Network"));
    EXPECT_TRUE(Coordinator().CGNearEnd(2));

    // Split 1 closes: its near end is latched already; its extro and completion wait for split 3.
    ClearRecords();
    Coordinator().NotifyCartGroupNearEnd(1, 2, 0.1f);
    Coordinator().NotifyCartGroupReachedExtro(1, 2);
    Coordinator().NotifyCartGroupAudioCompleted(1, 2);
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(
        NewTraceTexts(),
        ElementsAre("Start NotifyCartGroupNearEnd 1, 2, 0.1", "Exit : Already NearEnd",
                    "Start NotifyCartGroupReachedExtro 1, 2", "Start CheckAllGroupsReachedExtro 2,7",
                    "Check Split 1 : CorrectGroup=7 ReachedExtro=True",
                    "Check Split 2 : CorrectGroup=0 ReachedExtro=True",
                    "Check Split 3 : CorrectGroup=7 ReachedExtro=False",
                    "Finish CheckAllCartGroupsReachedExtro", "Finish NotifyCartGroupReachedExtro",
                    "Start NotifyCartGroupAudioCompleted 1, 2", "Start CheckAllCartGroupsAudioCompleted 2, 7",
                    "Check Split 1 : CorrectBreak=7 AudioCompleted=True",
                    "Check Split 2 : CorrectBreak=0 AudioCompleted=True",
                    "Check Split 3 : CorrectBreak=7 AudioCompleted=False",
                    "Finish CheckAllCartGroupsAudioCompleted", "Finish NotifyCartGroupAudioCompleted"));
    EXPECT_TRUE(LineOn(kGroup7Line));

    // Split 3 closes: played, the group's line off after it, then completed.
    ClearRecords();
    Coordinator().NotifyCartGroupNearEnd(3, 2, 0.1f);
    Coordinator().NotifyCartGroupReachedExtro(3, 2);
    Coordinator().NotifyCartGroupAudioCompleted(3, 2);
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster CG PLAYED 7", "ToMaster CG PLAYCOMPLETE 7"));
    EXPECT_EQ(SentWhenGroupLineWentOff(), 1);
    EXPECT_FALSE(LineOn(kGroup7Line));
    EXPECT_TRUE(Traced("GroupReachedExtro, Notifying Network"));
    EXPECT_TRUE(Traced("Clearing Hardware Line : GroupActive"));
    EXPECT_TRUE(Traced("GroupAudioCompleted, Notifying Network"));
    // The split windows pass on the items of the finished play.
    EXPECT_THAT(Displays[1].Calls, ElementsAre("SendCurrentInfoToKVT"));
    // The run's values stay until the next run or a dump.
    EXPECT_EQ(Coordinator().CGActive(2), 7);
    EXPECT_TRUE(Coordinator().CGReachedExtro(2));
    EXPECT_TRUE(Coordinator().CGAudioCompleted(2));

    // Repeated reports change nothing.
    ClearRecords();
    Coordinator().NotifyCartGroupReachedExtro(3, 2);
    Coordinator().NotifyCartGroupAudioCompleted(3, 2);
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(NewTraceTexts(),
                ElementsAre("Start NotifyCartGroupReachedExtro 3, 2", "Exit : Already ReachedExtro",
                            "Start NotifyCartGroupAudioCompleted 3, 2", "Exit : Already Completed"));
}

TEST_F(cSplitsCartGroupNotifyTest, AnyGroupRunningOnThePlayerHoldsTheNearEndBack) {
    Load(2);
    StartRun(7, 1, {1, 2});
    SplitAt(2).SetCGActive(1, 9);

    Coordinator().NotifyCartGroupNearEnd(1, 1, 8.25f);
    EXPECT_THAT(Network.Calls, IsEmpty());
    Coordinator().NotifyCartGroupNearEnd(2, 1, 7.5f);
    // The line names the reporting split's group.
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster CG PLAYENDING 9,7.5"));
}

TEST_F(cSplitsCartGroupNotifyTest, ReportsWithBadNumbersAreRefused) {
    Load(2);
    StartRun(7, 1, {1, 2});
    const struct {
        int16_t split;
        int16_t player;
    } cases[] = {{0, 1}, {3, 1}, {-1, 1}, {1, 0}, {1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.split) + "," + std::to_string(c.player));
        ClearRecords();
        Coordinator().NotifyCartGroupNearEnd(c.split, c.player, 1.0f);
        Coordinator().NotifyCartGroupReachedExtro(c.split, c.player);
        Coordinator().NotifyCartGroupAudioCompleted(c.split, c.player);
        const std::vector<std::string> texts = NewTraceTexts();
        ASSERT_EQ(texts.size(), 6u);
        for (const std::size_t exit : {1u, 3u, 5u}) {
            EXPECT_EQ(texts[exit], "Exit : Invalid Split or Player Number");
        }
    }
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_FALSE(SplitAt(1).CGNearEnd(1));
    EXPECT_FALSE(SplitAt(2).CGReachedExtro(1));
}

// A split that runs no group on the player has nothing to tell: a line naming group 0 would
// announce a group that does not exist.
TEST_F(cSplitsCartGroupNotifyTest, ReportsOfASplitRunningNoGroupSendNoGroupZeroLines) {
    Load(1);
    HardwareServices->SetHardwareItem(151, 1, 3, 255, 255, 255, false);
    ClearRecords();

    Coordinator().NotifyCartGroupNearEnd(1, 3, 0.1f);
    Coordinator().NotifyCartGroupReachedExtro(1, 3);
    Coordinator().NotifyCartGroupAudioCompleted(1, 3);
    EXPECT_THAT(Network.Calls, IsEmpty());
    // The lines still follow what plays: nothing does.
    EXPECT_FALSE(LineOn(kAudioRunningLine));
}

TEST_F(cSplitsCartGroupNotifyTest, AMasterTakingDocumentsGetsThePlayersStatusForEachEvent) {
    Load(2);
    Network.UsesXML = true;
    StartRun(7, 3, {1, 2});
    for (const int16_t n : {int16_t{1}, int16_t{2}}) {
        Coordinator().NotifyCartGroupNearEnd(n, 3, 0.1f);
        Coordinator().NotifyCartGroupReachedExtro(n, 3);
        Coordinator().NotifyCartGroupAudioCompleted(n, 3);
    }
    EXPECT_THAT(Network.Calls, ElementsAre("CGStatusXML 3", "CGStatusXML 3", "CGStatusXML 3"));
    EXPECT_FALSE(LineOn(kGroup7Line));
}

TEST_F(cSplitsCartGroupNotifyTest, ClearingOnePlayerOfOneSplitLeavesTheOthers) {
    Load(2);
    StartRun(7, 2, {1, 2});
    SplitAt(1).SetCGNearEnd(2, true);
    SplitAt(1).SetCGReachedExtro(2, true);
    SplitAt(1).SetCGActive(3, 9);

    Coordinator().ClearGroupNotifications(1, 2);
    EXPECT_EQ(SplitAt(1).CGActive(2), 0);
    EXPECT_FALSE(SplitAt(1).CGNearEnd(2));
    EXPECT_FALSE(SplitAt(1).CGReachedExtro(2));
    EXPECT_FALSE(SplitAt(1).CGAudioCompleted(2));
    EXPECT_EQ(SplitAt(1).CGActive(3), 9);
    EXPECT_EQ(SplitAt(2).CGActive(2), 7);
    EXPECT_THAT(NewTraceTexts(), ElementsAre("ClearGroupNotifications 1, 2"));
    // Out of range: nothing happens.
    Coordinator().ClearGroupNotifications(3, 2);
    Coordinator().ClearGroupNotifications(2, 0);
    EXPECT_EQ(SplitAt(2).CGActive(2), 7);
}

// ---- The combined state ----

TEST_F(cSplitsCartGroupNotifyTest, TheCombinedStateReadsAcrossTheSplits) {
    AddCart("1001", "Jingle", 20);
    GiveCarts(1, 7, {"1001"});
    GiveCarts(2, 9, {"1001"});
    Load(3);
    ASSERT_EQ(SplitAt(1).CartGroupCue(7, 1), 1);
    ASSERT_EQ(SplitAt(2).CartGroupPlay(9, 1), 1);
    SplitAt(2).SetCGActive(1, 9);
    SplitAt(3).SetCGActive(1, 4);
    for (const int16_t n : {int16_t{1}, int16_t{2}, int16_t{3}}) {
        SplitAt(n).SetCGNearEnd(2, true);
    }
    SplitAt(3).SetCGReachedExtro(2, true);

    // Split 1's cued player decides before split 2's playing one.
    EXPECT_EQ(Coordinator().CGStatus(1), 11);
    EXPECT_EQ(Coordinator().CGStatus(2), 18);
    EXPECT_EQ(Coordinator().CGActive(1), 9);
    EXPECT_EQ(Coordinator().CGActive(2), 0);
    EXPECT_TRUE(Coordinator().CGNearEnd(2));
    EXPECT_FALSE(Coordinator().CGReachedExtro(2));
    EXPECT_FALSE(Coordinator().CGNearEnd(1));
    for (const int16_t player : {int16_t{0}, int16_t{5}, int16_t{-1}}) {
        EXPECT_EQ(Coordinator().CGStatus(player), 0) << player;
        EXPECT_EQ(Coordinator().CGActive(player), 0) << player;
        EXPECT_FALSE(Coordinator().CGNearEnd(player)) << player;
        EXPECT_FALSE(Coordinator().CGReachedExtro(player)) << player;
        EXPECT_FALSE(Coordinator().CGAudioCompleted(player)) << player;
    }
}

TEST_F(cSplitsCartGroupNotifyTest, WithoutSplitsTheLatchesReadSetAndNothingPlays) {
    EXPECT_TRUE(Coordinator().CGNearEnd(1));
    EXPECT_TRUE(Coordinator().CGReachedExtro(4));
    EXPECT_TRUE(Coordinator().CGAudioCompleted(2));
    EXPECT_EQ(Coordinator().CGActive(1), 0);
    EXPECT_EQ(Coordinator().CGStatus(1), 18);
}

// ---- Whole runs on real players ----

TEST_F(cSplitsCartGroupNotifyTest, AGroupOnTwoOfThreeSplitsTellsTheMasterOncePerEvent) {
    AddCart("1001", "Short", 20);
    AddCart("1002", "Long", 25);
    GiveCarts(1, 7, {"1001"});
    GiveCarts(3, 7, {"1002"});
    Load(3);
    WatchGroupLine();

    ASSERT_TRUE(Coordinator().CartGroupPlay(7, 0));
    EXPECT_TRUE(LineOn(kGroup7Line));
    EXPECT_TRUE(SplitAt(2).CGAudioCompleted(1));
    EXPECT_THAT(Network.Calls, IsEmpty());

    // Split 1 passes 10 s before its end; split 3 still runs.
    Play(10.5);
    EXPECT_TRUE(SplitAt(1).CGNearEnd(1));
    EXPECT_THAT(Network.Calls, IsEmpty());

    // Split 3 passes 10 s before its end: one near-end line with its remaining time.
    Play(5);
    ASSERT_EQ(Network.Calls.size(), 1u);
    const std::string prefix = "ToMaster CG PLAYENDING 7,";
    ASSERT_EQ(Network.Calls[0].rfind(prefix, 0), 0u) << Network.Calls[0];
    const double seconds = std::strtod(Network.Calls[0].c_str() + prefix.size(), nullptr);
    EXPECT_GT(seconds, 9.5);
    EXPECT_LT(seconds, 10.0);

    // Split 1 ends: nothing for the master yet, the group's line stays on.
    Play(5);
    EXPECT_TRUE(SplitAt(1).CGAudioCompleted(1));
    EXPECT_EQ(Network.Calls.size(), 1u);
    EXPECT_TRUE(LineOn(kGroup7Line));
    EXPECT_TRUE(Traced("Exit : Already NearEnd"));

    // Split 3 ends: played, then complete; the line went off right after the played line.
    Play(5);
    EXPECT_THAT(std::vector<std::string>(Network.Calls.begin() + 1, Network.Calls.end()),
                ElementsAre("ToMaster CG PLAYED 7", "ToMaster CG PLAYCOMPLETE 7"));
    EXPECT_EQ(SentWhenGroupLineWentOff(), 2);
    EXPECT_FALSE(LineOn(kGroup7Line));
    EXPECT_FALSE(LineOn(kAudioRunningLine));
}

TEST_F(cSplitsCartGroupNotifyTest, ADumpedGroupTellsTheMasterOnlyOfTheDump) {
    AddCart("1001", "Jingle", 20);
    GiveCarts(1, 7, {"1001"});
    GiveCarts(2, 7, {"1001"});
    Load(2);
    ASSERT_TRUE(Coordinator().CartGroupPlay(7, 0));
    Play(12);
    ClearRecords();

    ASSERT_TRUE(Coordinator().CartGroupDump(7, 0));
    // The closes report, and every report is dropped as part of the dump.
    EXPECT_TRUE(Traced("Exit : Dumped"));
    EXPECT_FALSE(Traced("Group NearEnd, Notifying Network"));
    EXPECT_FALSE(Traced("GroupReachedExtro, Notifying Network"));
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster CG DUMPED 7"));
    // The dumped group's lines do not stay on.
    EXPECT_FALSE(LineOn(kGroup7Line));
    EXPECT_FALSE(LineOn(kAudioRunningLine));
    EXPECT_EQ(Coordinator().CGActive(1), 0);
    EXPECT_FALSE(SplitAt(1).CGNearEnd(1));

    Play(10);
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster CG DUMPED 7"));
}

} // namespace
