// The break commands across splits: play with its status lines and master report, the dump
// of a running break, the one-deep queued cue, the cue of the next break (also into the next
// day), re-cue, stop all output, and when the source and "Audio Running" lines come back.
#include "CoordinatorTest.h"

#include "coordinator/cBreakAccount.h"
#include "foundation/cAiredBreaks.h"

#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <tuple>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr float kHour = 3600;

class cSplitsBreaksTest : public CoordinatorTest {
protected:
    // Splits 1..count whose logs of the day hold breaks at the given hours, each break one
    // cart "100" of the given seconds of audio; then the profile is loaded.
    void Profile(const std::vector<std::vector<float>>& breaks, double cartSeconds = 5.0,
                 int32_t day = kDay) {
        const auto count = static_cast<int16_t>(breaks.size());
        ConfigureSplits(count);
        AddCart("100", "Advert", cartSeconds);
        for (int16_t n = 1; n <= count; ++n) {
            std::string lines;
            for (float hour : breaks[static_cast<std::size_t>(n - 1)]) {
                lines += Line(hour * kHour, "100");
            }
            if (!lines.empty()) {
                WriteLog(n, day, lines, 100);
            }
        }
        LoadProfile(day);
    }

    static SDate At(float hour, int32_t day = kDay) { return SDate{day, hour * kHour}; }

    // The seconds of the split's current break, in hours.
    float CurrentHour(int16_t n) { return SplitAt(n).GetCurrentBreakDate().Seconds / kHour; }

    // The "UpdateLogDisplay" calls of split window n, once the views waiting for their turn are
    // drawn.
    std::vector<std::string> DisplayUpdates(int16_t n) {
        DrawWaitingLogViews();
        std::vector<std::string> updates;
        for (const std::string& call : Displays[n].Calls) {
            if (call.rfind("UpdateLogDisplay", 0) == 0) {
                updates.push_back(call);
            }
        }
        return updates;
    }
};

TEST_F(cSplitsBreaksTest, PlayMutesTheSourceSwitchesTheLinesAndPlaysTheSplitsHoldingTheBreak) {
    Profile({{10, 11}, {10, 11}, {10.5f, 11}});
    Settings->SourceLine = kSourceLine;
    Settings->SourceMuteDuringLogPlay = true;
    Cards(1).Lines(kSourceLine).State = true;

    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 2));

    EXPECT_THAT(HardwareSets(), ElementsAre("5,0", "3,1", "4,1"));
    EXPECT_FALSE(LineOn(kSourceLine));
    EXPECT_TRUE(LineOn(kAudioRunningLine));
    EXPECT_TRUE(LineOn(kBreakRunningLine));
    EXPECT_TRUE(Coordinator().LogRunning());
    EXPECT_EQ(SplitAt(1).LogStatus(), 5);
    EXPECT_EQ(SplitAt(2).LogStatus(), 5);
    EXPECT_TRUE(SplitAt(1).CorrectBreak);
    EXPECT_TRUE(SplitAt(2).CorrectBreak);
    // Split 3 stands on another break: it takes no part and counts as done with every stage.
    EXPECT_EQ(SplitAt(3).LogStatus(), 18);
    EXPECT_FALSE(SplitAt(3).CorrectBreak);
    EXPECT_TRUE(SplitAt(3).NearEnd);
    EXPECT_TRUE(SplitAt(3).ReachedExtro);
    EXPECT_TRUE(SplitAt(3).AudioCompleted);
    // A text master hears nothing until the near end.
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(DisplayUpdates(1), ElementsAre("UpdateLogDisplay 1"));
    EXPECT_THAT(DisplayUpdates(2), ElementsAre("UpdateLogDisplay 1"));
    EXPECT_THAT(DisplayUpdates(3), IsEmpty());

    const std::vector<std::string> trace = NewTraceTexts();
    EXPECT_EQ(trace.front(), "Start BreakPlay:CommReference:2");
    EXPECT_THAT(trace, Contains("Split 3 Break is different: " + DateTimeHelper::FormatSD(At(10.5f), 2)));
    EXPECT_THAT(trace, Contains("Split 1 Cueing Break Into Player"));
    EXPECT_THAT(trace, Contains("Split 3 Not Correct Break so notifying near end"));
    EXPECT_THAT(trace, Contains("Clearing Source Hardware Line"));
    EXPECT_EQ(trace.back(), "Finish BreakPlay");
}

TEST_F(cSplitsBreaksTest, PlayReportsTheStatusDocumentToAnXmlMaster) {
    Profile({{10}, {10}});
    Network.UsesXML = true;
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    EXPECT_THAT(Network.Calls, ElementsAre("LogStatusXML"));
    // Without the mute setting the source line is left alone.
    EXPECT_THAT(HardwareSets(), ElementsAre("3,1", "4,1"));
}

TEST_F(cSplitsBreaksTest, PlayOfAnotherBreakCuesItFirst) {
    Profile({{10, 11}, {10, 11}});
    ASSERT_TRUE(Coordinator().BreakPlay(At(11), 0));
    EXPECT_EQ(CurrentHour(1), 11);
    EXPECT_EQ(CurrentHour(2), 11);
    EXPECT_EQ(Coordinator().LogStatus(), 5);
    EXPECT_TRUE(Traced("Start SetCurrentAdBreakTimeSD:" + DateTimeHelper::FormatSD(At(11), 2) +
                       ":QueueIfLogRunning:No"));
}

TEST_F(cSplitsBreaksTest, PlayWhileABreakRunsDumpsTheRunningBreakFirst) {
    Profile({{10, 11}, {10, 11}});
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    Play(1);
    ClearRecords();

    ASSERT_TRUE(Coordinator().BreakPlay(At(11), 0));

    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG DUMPED " + DateText(kDay, 10, 0)));
    // The dump pulses "Audio Run Ended" and clears both lines; the play sets them again.
    EXPECT_THAT(HardwareSets(), ElementsAre("2,3", "3,0", "4,0", "3,1", "4,1"));
    EXPECT_TRUE(Traced("Already playing, so moving on to next break"));
    EXPECT_TRUE(Coordinator().LogRunning());
    EXPECT_EQ(CurrentHour(1), 11);
    EXPECT_EQ(Coordinator().LogStatus(), 5);
}

TEST_F(cSplitsBreaksTest, PlayOfTheBreakStillRunningOnSomeSplitsPlaysItOnEverySplit) {
    // Splits 1 and 2 have a short break and have finished it; 3 and 4 are mid-advert.
    ConfigureSplits(4);
    AddCart("100", "Short", 2.0);
    AddCart("200", "Long", 20.0);
    for (int16_t n = 1; n <= 4; ++n) {
        WriteLog(n, kDay, Line(10 * kHour, n <= 2 ? "100" : "200"), 100);
    }
    LoadProfile(kDay);
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    Play(5);
    ASSERT_EQ(SplitAt(1).LogStatus(), PlayerStatus::Closed);
    ASSERT_EQ(SplitAt(3).LogStatus(), PlayerStatus::Playing);

    ASSERT_TRUE(Coordinator().BreakPlay(Coordinator().GetCurrentBreakDate(), 0));

    // The running break was dumped, and the break asked for plays again from its start on
    // every split: none is left silent with its break cleared.
    EXPECT_TRUE(Traced("Already playing, so moving on to next break"));
    for (int16_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(CurrentHour(n), 10) << n;
        EXPECT_TRUE(SplitAt(n).CorrectBreak) << n;
        EXPECT_EQ(SplitAt(n).LogStatus(), PlayerStatus::Playing) << n;
        ASSERT_NE(SplitAt(n).CurrentBreak(), nullptr);
        EXPECT_EQ(SplitAt(n).CurrentBreak()->Count(), 1) << n;
    }
    Play(1);
    for (int16_t n = 3; n <= 4; ++n) {
        EXPECT_EQ(SplitAt(n).LogStatus(), PlayerStatus::Playing) << n;
    }
}

TEST_F(cSplitsBreaksTest, PlayWhileABreakRunsIsRefusedWhenTheSettingSaysSo) {
    Profile({{10, 11}, {10, 11}});
    Settings->IgnorePlayLogIfAlreadyPlaying = true;
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    ClearRecords();

    EXPECT_FALSE(Coordinator().BreakPlay(At(11), 0));

    EXPECT_THAT(NewTraceTexts(), ElementsAre("Start BreakPlay:CommReference:0", "GetLogStatus?",
                                             "GetLogStatus=5", "Exit : break already playing"));
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(HardwareSets(), IsEmpty());
    EXPECT_EQ(CurrentHour(1), 10);
    EXPECT_EQ(Coordinator().LogStatus(), 5);
}

TEST_F(cSplitsBreaksTest, ASplitThatCannotCueTheBreakTakesNoPart) {
    ConfigureSplits(2);
    AddCart("100", "Advert", 5.0);
    AddCart("200", "Silent", 0); // in the library, but without audio
    WriteLog(1, kDay, Line(10 * kHour, "100"), 100);
    WriteLog(2, kDay, Line(10 * kHour, "200"), 100);
    LoadProfile();

    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    EXPECT_TRUE(SplitAt(1).CorrectBreak);
    EXPECT_FALSE(SplitAt(2).CorrectBreak);
    EXPECT_TRUE(Coordinator().LogRunning());
}

TEST_F(cSplitsBreaksTest, CueInPlayersMarksAndCuesTheSplitsHoldingTheCurrentBreak) {
    Profile({{10, 11}, {10.5f}, {10, 11}});
    SplitAt(1).NearEnd = true;
    SplitAt(2).CorrectBreak = true;
    ASSERT_TRUE(Coordinator().BreakCueInPlayers(0));
    EXPECT_TRUE(SplitAt(1).CorrectBreak);
    EXPECT_FALSE(SplitAt(1).NearEnd);
    EXPECT_FALSE(SplitAt(2).CorrectBreak);
    EXPECT_TRUE(SplitAt(3).CorrectBreak);
    EXPECT_EQ(SplitAt(1).LogStatus(), 11);
    EXPECT_EQ(SplitAt(2).LogStatus(), 18);
    EXPECT_EQ(SplitAt(3).LogStatus(), 11);
    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_THAT(Network.Calls, IsEmpty());

    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    ClearRecords();
    EXPECT_FALSE(Coordinator().BreakCueInPlayers(0));
    EXPECT_THAT(NewTraceTexts(), ElementsAre("Start BreakCueInPlayers", "Exit as already playing"));
}

TEST_F(cSplitsBreaksTest, ACueWaitsWhileABreakRunsAndOnlyTheLastOneIsCuedWhenItIsDumped) {
    Profile({{10, 11, 12}, {10, 11, 12}});
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    ClearRecords();

    EXPECT_TRUE(Coordinator().BreakCueSD(At(11), false, true, 3, true));
    EXPECT_TRUE(Traced("Log is Running, Queuing Cue command until finished"));
    EXPECT_EQ(Coordinator().QueuedCue().Seconds, 11 * kHour);
    EXPECT_TRUE(Coordinator().BreakCueSD(At(12), false, true, 3, true));
    EXPECT_EQ(Coordinator().QueuedCue().Day, kDay);
    EXPECT_EQ(Coordinator().QueuedCue().Seconds, 12 * kHour);
    // Nothing was cued meanwhile.
    EXPECT_EQ(CurrentHour(1), 10);
    EXPECT_EQ(Coordinator().LogStatus(), 5);
    EXPECT_THAT(Network.Calls, IsEmpty());

    // A dump cues the waiting cue even though it was not asked to cue the next break.
    ASSERT_TRUE(Coordinator().BreakDump(false, 0));
    EXPECT_EQ(CurrentHour(1), 12);
    EXPECT_EQ(CurrentHour(2), 12);
    EXPECT_LE(Coordinator().QueuedCue().Day, 0);
    EXPECT_FALSE(Coordinator().LogRunning());
}

TEST_F(cSplitsBreaksTest, ADirectCueEndsTheRunningBreakAndDropsTheWaitingCue) {
    Profile({{10, 11, 12}, {10, 11, 12}});
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    ASSERT_TRUE(Coordinator().BreakCueSD(At(11), false, true, 0, true));
    ClearRecords();

    EXPECT_TRUE(Coordinator().BreakCueSD(At(12), false, true, 0, false));

    EXPECT_LE(Coordinator().QueuedCue().Day, 0);
    EXPECT_EQ(CurrentHour(1), 12);
    EXPECT_EQ(CurrentHour(2), 12);
    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_EQ(Coordinator().LogStatus(), 18);
    // The running break ends as a dump ends it, never as a completed play.
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG DUMPED " + DateText(kDay, 10, 0)));
    EXPECT_FALSE(LineOn(kBreakRunningLine));
}

TEST_F(cSplitsBreaksTest, AReCueStopsThePlayAndDropsTheWaitingCue) {
    Profile({{10, 11}, {10, 11}});
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    ASSERT_TRUE(Coordinator().BreakCueSD(At(11), false, true, 0, true));
    ClearRecords();

    ASSERT_TRUE(Coordinator().BreakReCueCurrent(0));

    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_LE(Coordinator().QueuedCue().Day, 0);
    EXPECT_EQ(Coordinator().LogStatus(), 18);
    EXPECT_EQ(CurrentHour(1), 10);
    EXPECT_THAT(HardwareSets(), ElementsAre("3,0", "4,0"));
    EXPECT_FALSE(LineOn(kAudioRunningLine));
    EXPECT_FALSE(LineOn(kBreakRunningLine));
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG RECUED " + DateText(kDay, 10, 0)));
    EXPECT_THAT(DisplayUpdates(1), ElementsAre("UpdateLogDisplay 1"));
    EXPECT_THAT(DisplayUpdates(2), ElementsAre("UpdateLogDisplay 1"));

    // Nothing waits any more: playing the re-cued break and dumping it cues nothing.
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    ASSERT_TRUE(Coordinator().BreakDump(false, 0));
    EXPECT_EQ(CurrentHour(1), 10);
}

TEST_F(cSplitsBreaksTest, DumpReportsTheDumpedBreakAndCuesTheNextWhenAsked) {
    Profile({{10, 11}, {10, 10.5f}});
    Settings->SourceLine = kSourceLine;
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    ClearRecords();

    ASSERT_TRUE(Coordinator().BreakDump(true, 0));

    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG DUMPED " + DateText(kDay, 10, 0)));
    EXPECT_THAT(HardwareSets(), ElementsAre("2,3", "5,1", "3,0", "4,0"));
    EXPECT_TRUE(LinePulsing(kAudioRunEndedLine));
    EXPECT_TRUE(Traced("Pulsing Hardware Line : AudioRunEnd"));
    // The next break over both splits is 10:30; split 1 has none then and stands on that
    // time with no break.
    EXPECT_EQ(CurrentHour(2), 10.5f);
    EXPECT_EQ(SplitAt(2).GetCurrentBreakIndex(), 2);
    EXPECT_EQ(CurrentHour(1), 10.5f);
    EXPECT_EQ(SplitAt(1).GetCurrentBreakIndex(), 0);
    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Seconds, 10.5f * kHour);
}

TEST_F(cSplitsBreaksTest, DumpActsOnlyOnTheSplitsTheLastPlayMarked) {
    Profile({{10}, {10}});
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    SplitAt(2).CorrectBreak = false;
    ASSERT_TRUE(Coordinator().BreakDump(false, 0));
    EXPECT_EQ(SplitAt(1).LogStatus(), 18);
    EXPECT_EQ(SplitAt(2).LogStatus(), 5);
}

TEST_F(cSplitsBreaksTest, SourceAndAudioRunningLinesComeBackOnlyWhenNoAudioStillRuns) {
    // Split 2 keeps playing after the dump (the last play did not mark it): "Audio Running"
    // stays on, and the source line comes back only when its log audio does not mute it.
    const struct {
        bool muteDuringLogPlay;
        std::vector<std::string> sets;
    } cases[] = {
        {false, {"2,3", "5,1", "4,0"}},
        {true, {"2,3", "4,0"}},
    };
    Profile({{10}, {10}});
    Settings->SourceLine = kSourceLine;
    for (const auto& c : cases) {
        Settings->SourceMuteDuringLogPlay = c.muteDuringLogPlay;
        ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
        SplitAt(2).CorrectBreak = false;
        ClearRecords();
        ASSERT_TRUE(Coordinator().BreakDump(false, 0));
        EXPECT_EQ(HardwareSets(), c.sets) << c.muteDuringLogPlay;
        EXPECT_TRUE(LineOn(kAudioRunningLine));
        EXPECT_FALSE(Traced("Clearing Hardware Line : LumNetAudioRunning"));
        // Both splits back on the break, players closed, for the next case.
        ASSERT_TRUE(Coordinator().BreakReCueCurrent(0));
        EXPECT_EQ(Coordinator().LogStatus(), 18);
    }
}

TEST_F(cSplitsBreaksTest, CueNextTakesTheNextBreakOverAllSplits) {
    Profile({{10, 12}, {10, 11}});
    ASSERT_TRUE(Coordinator().BreakCueNext());
    EXPECT_EQ(CurrentHour(2), 11);
    EXPECT_EQ(SplitAt(2).GetCurrentBreakIndex(), 2);
    // Split 1 has no break at 11:00: it stands on that time with no break loaded.
    EXPECT_EQ(CurrentHour(1), 11);
    EXPECT_EQ(SplitAt(1).GetCurrentBreakIndex(), 0);
    EXPECT_EQ(SplitAt(1).CurrentBreak()->Count(), 0);
    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Seconds, 11 * kHour);
    EXPECT_THAT(DisplayUpdates(1), ElementsAre("UpdateLogDisplay 1"));
    EXPECT_THAT(DisplayUpdates(2), ElementsAre("UpdateLogDisplay 1"));
    // A second step reaches split 1's 12:00.
    ASSERT_TRUE(Coordinator().BreakCueNext());
    EXPECT_EQ(CurrentHour(1), 12);
    EXPECT_EQ(SplitAt(1).GetCurrentBreakIndex(), 2);
}

TEST_F(cSplitsBreaksTest, CueNextAfterTheDaysLastBreakMovesToTheNextDaysFirstBreak) {
    Profile({{23}, {23.5f}});
    WriteLog(1, kDay + 1, Line(6 * kHour, "100") + Line(7 * kHour, "100"), 100);
    WriteLog(2, kDay + 1, Line(5 * kHour, "100") + Line(7 * kHour, "100"), 100);
    ASSERT_TRUE(Coordinator().BreakCueSD(At(23.5f), false, false, 0, false));

    ASSERT_TRUE(Coordinator().BreakCueNext());

    // Both splits are on the next day; the earliest first break (split 2's 05:00) is cued
    // with force, so split 1 has no break at that time.
    EXPECT_EQ(SplitAt(1).GetCurrentBreakDate().Day, kDay + 1);
    EXPECT_EQ(SplitAt(2).GetCurrentBreakDate().Day, kDay + 1);
    EXPECT_EQ(CurrentHour(2), 5);
    EXPECT_EQ(SplitAt(2).GetCurrentBreakIndex(), 1);
    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Day, kDay + 1);
    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Seconds, 5 * kHour);
    EXPECT_TRUE(Traced("Start OpenLogFileByDate:15/12/2026"));
}

TEST_F(cSplitsBreaksTest, CueNextWithoutAnyBreakStaysOnTheOpenLogs) {
    Profile({{}, {}});
    EXPECT_FALSE(Coordinator().BreakCueNext());
    EXPECT_TRUE(Traced("Exit : No current break"));
    EXPECT_EQ(SplitAt(1).CurrentLogFileName, Path(WorkingLog(1, kDay)));
}

TEST_F(cSplitsBreaksTest, KillAllOutputDumpsARunningBreakAndCuesTheNext) {
    Profile({{10, 11}, {10, 11}});
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    ClearRecords();
    ASSERT_TRUE(Coordinator().KillAllOutput(0));
    EXPECT_THAT(Network.Calls, Contains("ToMaster LOG DUMPED " + DateText(kDay, 10, 0)));
    EXPECT_EQ(CurrentHour(1), 11);
    EXPECT_EQ(Coordinator().LogStatus(), 18);
    EXPECT_TRUE(Traced("Start CartGroupDumpAll"));
}

TEST_F(cSplitsBreaksTest, KillAllOutputWithoutARunningBreakOnlyDumpsTheSplitGroups) {
    Profile({{10, 11}, {10, 11}});
    ASSERT_TRUE(Coordinator().KillAllOutput(0));
    EXPECT_FALSE(Traced("Start BreakDump"));
    EXPECT_TRUE(Traced("Start CartGroupDumpAll"));
    EXPECT_THAT(Network.Calls, Not(Contains(testing::StartsWith("ToMaster LOG"))));
    EXPECT_EQ(CurrentHour(1), 10);
}

TEST_F(cSplitsBreaksTest, CueRefusesAnInvalidDateAndKeepsTheWaitingCue) {
    Profile({{10, 11}, {10, 11}});
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    ASSERT_TRUE(Coordinator().BreakCueSD(At(11), false, true, 0, true));
    ClearRecords();
    EXPECT_FALSE(Coordinator().BreakCueSD(SDate{0, 11 * kHour}, false, true, 0, false));
    EXPECT_TRUE(Traced("Exit as invalid date"));
    EXPECT_EQ(Coordinator().QueuedCue().Seconds, 11 * kHour);
    EXPECT_TRUE(Coordinator().LogRunning());
}

TEST_F(cSplitsBreaksTest, BreakCommandsRefuseWhileLogPlaybackIsOff) {
    Profile({{10}, {10}});
    LogFeature = false;
    const struct {
        const char* name;
        std::function<bool()> command;
    } commands[] = {
        {"play", [this] { return Coordinator().BreakPlay(At(10), 0); }},
        {"re-cue", [this] { return Coordinator().BreakReCueCurrent(0); }},
        {"dump", [this] { return Coordinator().BreakDump(true, 0); }},
        {"next", [this] { return Coordinator().BreakCueNext(); }},
        {"cue", [this] { return Coordinator().BreakCueSD(At(10), true, true, 0, false); }},
    };
    for (const auto& c : commands) {
        ClearRecords();
        EXPECT_FALSE(c.command()) << c.name;
        const std::vector<std::string> trace = NewTraceTexts();
        ASSERT_EQ(trace.size(), 2u) << c.name;
        EXPECT_EQ(trace[1], "Exit : Log feature disabled") << c.name;
    }
    EXPECT_EQ(Coordinator().LogStatus(), 18);
    EXPECT_FALSE(Coordinator().LogRunning());
}

TEST_F(cSplitsBreaksTest, ApplyingTheSettingsDuringABreakEndsItAsItsClosingPlayersReport) {
    Profile({{10, 11}, {10, 11}}, 30.0);
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    Play(5);
    ClearRecords();

    // The settings dialogs apply the settings again while the break plays.
    ASSERT_TRUE(Coordinator().LoadProfile(kProfile, Settings));

    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_THAT(Network.Calls, Contains("ToMaster LOG PLAYED " + DateText(kDay, 10, 0)));
    EXPECT_THAT(Network.Calls, Contains("ToMaster LOG PLAYCOMPLETE " + DateText(kDay, 10, 0)));
    EXPECT_FALSE(LineOn(kAudioRunningLine));
    EXPECT_FALSE(LineOn(kBreakRunningLine));
    EXPECT_EQ(Coordinator().LogStatus(), 18);
    // The new players play the next break as usual.
    ASSERT_TRUE(Coordinator().BreakPlay(At(11), 0));
    EXPECT_EQ(Coordinator().LogStatus(), 5);
}

TEST_F(cSplitsBreaksTest, CueNextOfABreakOnlyCuedIntoThePlayersReportsNoDump) {
    Profile({{10, 11}, {10, 11}});
    ASSERT_TRUE(Coordinator().BreakCueInPlayers(0));
    ASSERT_EQ(Coordinator().LogStatus(), PlayerStatus::Cued);
    ClearRecords();

    ASSERT_TRUE(Coordinator().BreakCueNext());

    // The master never heard of a play, and "Audio Run Ended" does not pulse.
    EXPECT_THAT(Network.Calls, Not(Contains(testing::StartsWith("ToMaster LOG DUMPED"))));
    EXPECT_THAT(HardwareSets(), Not(Contains("2,3")));
    EXPECT_FALSE(LinePulsing(kAudioRunEndedLine));
    // The players let the cued break go and the splits stand on the next one.
    EXPECT_EQ(Coordinator().LogStatus(), 18);
    EXPECT_EQ(CurrentHour(1), 11);
    EXPECT_EQ(CurrentHour(2), 11);
}

TEST_F(cSplitsBreaksTest, CueNextOfAPlayingBreakReportsItsDump) {
    Profile({{10, 11}, {10, 11}});
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    Play(1);
    ClearRecords();

    ASSERT_TRUE(Coordinator().BreakCueNext());

    EXPECT_THAT(Network.Calls, Contains("ToMaster LOG DUMPED " + DateText(kDay, 10, 0)));
    EXPECT_THAT(HardwareSets(), Contains("2,3"));
    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_EQ(Coordinator().LogStatus(), 18);
    EXPECT_EQ(CurrentHour(1), 11);
}

TEST_F(cSplitsBreaksTest, TomorrowsLogArrivingAfterTheSplitsMovedOnIsCuedAtItsFirstBreak) {
    Profile({{9}, {9}});
    // After today's last break the splits move on to tomorrow, whose logs are not there yet.
    ASSERT_TRUE(Coordinator().BreakCueNext());
    ASSERT_EQ(SplitAt(1).GetCurrentBreakDate().Day, kDay + 1);
    // Tomorrow's logs arrive before midnight; their first break is earlier than now's time.
    WriteLog(1, kDay + 1, Line(6 * kHour, "100") + Line(7 * kHour, "100"), 0);
    WriteLog(2, kDay + 1, Line(6 * kHour, "100"), 0);
    EXPECT_TRUE(CheckLogFiles());

    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Day, kDay + 1);
    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Seconds, 6 * kHour);
    EXPECT_EQ(SplitAt(1).GetCurrentBreakIndex(), 1);
    EXPECT_EQ(SplitAt(2).GetCurrentBreakIndex(), 1);
    EXPECT_THAT(Coordinator().GetLogPlayerStatusXML(), Not(testing::HasSubstr("1899")));
}

} // namespace

namespace {

TEST_F(cSplitsBreaksTest, CueNextIntoADayWithoutLogsLeavesTheSplitsOnThatDaysLogs) {
    Profile({{10}, {10}});
    ASSERT_TRUE(Coordinator().BreakCueNext());
    EXPECT_EQ(SplitAt(1).CurrentLogFileName, Path(WorkingLog(1, kDay + 1)));
    EXPECT_EQ(SplitAt(2).CurrentLogFileName, Path(WorkingLog(2, kDay + 1)));
    EXPECT_EQ(SplitAt(1).GetCurrentBreakDate().Day, kDay + 1);
    // The day's log arrives later: the periodic check reads it.
    WriteLog(1, kDay + 1, Line(6 * kHour, "100"), 0);
    EXPECT_TRUE(CheckLogFiles());
    EXPECT_TRUE(SplitAt(1).HasLogItems());
}

} // namespace

// ---- A station with a break every minute from midnight ----

class cSplitsMinuteBreaksTest : public cSplitsBreaksTest {
protected:
    static constexpr int32_t kMinutes = 24 * 60;

    // Two splits whose logs of the day and the next hold a break every minute from 00:00,
    // except the minutes given for split 2 (or the split given); the 10:30 break is current and
    // cued into the players.
    void SetUp() override {
        cSplitsBreaksTest::SetUp();
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
    }
    void Load(const std::vector<int32_t>& missing = {}, int16_t missingIn = 2) {
        for (int16_t n = 1; n <= 2; ++n) {
            for (int32_t day : {kDay - 1, kDay, kDay + 1}) {
                std::string lines;
                for (int32_t minute = 0; minute < kMinutes; ++minute) {
                    if (n == missingIn &&
                        std::find(missing.begin(), missing.end(), minute) != missing.end()) {
                        continue;
                    }
                    lines += Line(static_cast<float>(minute * 60), "100");
                }
                WriteLog(n, day, lines, 100);
            }
        }
        LoadProfile(kDay);
        ASSERT_TRUE(Coordinator().BreakCueSD(Minute(10 * 60 + 30), false, true, 0, false));
        ASSERT_TRUE(Coordinator().BreakCueInPlayers(0));
        ClearRecords();
    }
    static SDate Minute(int32_t minute, float second = 0, int32_t day = kDay) {
        return SDate{day, static_cast<float>(minute * 60) + second};
    }
    // Moves the clock to that local date-time (December: local time is UTC).
    void ClockAt(const SDate& when) {
        int32_t year = 0, month = 0, dayOfMonth = 0;
        DateTimeHelper::YMDFromDay(when.Day, year, month, dayOfMonth);
        const int32_t minutes = static_cast<int32_t>(when.Seconds) / 60;
        SetNowLocal(year, month, dayOfMonth, minutes / 60, minutes % 60,
                    when.Seconds - static_cast<float>(minutes * 60));
    }
    // Every break the account has next before until has aired (the last of them) or was dropped
    // (those before it), as the automation would have it: the station stands where the clock is.
    void AirDueBreaks(const SDate& until) {
        SDate last{0, -1.0f};
        for (SDate next = Coordinator().NextBreak(); next.Day > 0 && DateTimeHelper::IsEarlier(next, until);
             next = Coordinator().NextBreak()) {
            Coordinator().BreakAccount().Named(next);
            last = next;
        }
        if (last.Day <= 0) {
            return;
        }
        // The last of them airs (its play makes it a break like any other again).
        if (DateTimeHelper::IsEarlier(DateTimeHelper::NowSD(), last)) {
            ClockAt(last);
        }
        ASSERT_TRUE(Coordinator().BreakPlay(last, 0));
        Play(6);
    }
    // Each split stands on the break, loaded, in the working log of the break's day.
    void ExpectStandingOn(const SDate& date, const std::string& what) {
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), date))
            << what << ": " << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
        for (int16_t n = 1; n <= 2; ++n) {
            EXPECT_EQ(SplitAt(n).CurrentLogFileName, Path(WorkingLog(n, date.Day)))
                << what << ", split " << n;
            EXPECT_EQ(SplitAt(n).CurrentBreak()->Count(), 1) << what << ", split " << n;
        }
    }
    // Each split still stands on the 10:30 break of the day's log, loaded and cued.
    void ExpectOnTenThirty(const std::string& what) {
        ExpectStandingOn(Minute(10 * 60 + 30), what);
        for (int16_t n = 1; n <= 2; ++n) {
            EXPECT_TRUE(DateTimeHelper::IsEqualSD(SplitAt(n).GetCurrentBreakDate(), Minute(10 * 60 + 30)))
                << what << ", split " << n << ": "
                << DateTimeHelper::FormatSD(SplitAt(n).GetCurrentBreakDate(), 2);
            EXPECT_EQ(SplitAt(n).GetCurrentBreakIndex(), 10 * 60 + 31) << what;
        }
    }
};

TEST_F(cSplitsMinuteBreaksTest, ACueThatNoSplitFindsChangesNothingAndFails) {
    Load();
    const struct {
        const char* what;
        SDate date;
    } cases[] = {
        {"a second past midnight", Minute(0, 1)},
        {"between two breaks", Minute(6 * 60, 30)},
        {"a second past midnight tomorrow", Minute(0, 1, kDay + 1)},
        {"a day without a log", Minute(6 * 60, 0, kDay + 2)},
    };
    for (const auto& c : cases) {
        for (const bool queue : {false, true}) {
            for (const bool force : {false, true}) {
                EXPECT_FALSE(Coordinator().BreakCueSD(c.date, force, true, 0, queue)) << c.what;
                ExpectOnTenThirty(c.what);
                EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Cued) << c.what;
            }
        }
    }
    // While the break plays, such a cue is neither queued nor ends the play.
    ASSERT_TRUE(Coordinator().BreakPlay(Minute(10 * 60 + 30), 0));
    for (const auto& c : cases) {
        for (const bool queue : {false, true}) {
            EXPECT_FALSE(Coordinator().BreakCueSD(c.date, false, true, 0, queue)) << c.what;
            EXPECT_TRUE(Coordinator().LogRunning()) << c.what;
            EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Playing) << c.what;
            EXPECT_LE(Coordinator().QueuedCue().Day, 0) << c.what;
        }
    }
    EXPECT_THAT(Network.Calls, Not(Contains(testing::HasSubstr("LOG DUMPED"))));
}

TEST_F(cSplitsMinuteBreaksTest, ACueSomeSplitsFindMovesEverySplitToItsTime) {
    // Split 2 has no 10:45 break: it waits at 10:45 with nothing, rather than keep 10:30.
    Load({10 * 60 + 45});
    ASSERT_TRUE(Coordinator().BreakCueSD(Minute(10 * 60 + 45), false, true, 0, false));
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(SplitAt(1).GetCurrentBreakDate(), Minute(10 * 60 + 45)));
    EXPECT_EQ(SplitAt(1).CurrentBreak()->Count(), 1);
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(SplitAt(2).GetCurrentBreakDate(), Minute(10 * 60 + 45)));
    EXPECT_EQ(SplitAt(2).CurrentBreak()->Count(), 0);
    EXPECT_EQ(SplitAt(2).GetCurrentBreakIndex(), 0);
    EXPECT_EQ(SplitAt(2).LogStatus(), PlayerStatus::Closed);
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), Minute(10 * 60 + 45)));

    // Tomorrow's break: both splits move to tomorrow's logs.
    ASSERT_TRUE(Coordinator().BreakCueSD(Minute(10 * 60 + 45, 0, kDay + 1), false, true, 0, false));
    EXPECT_EQ(SplitAt(2).CurrentLogFileName, Path(WorkingLog(2, kDay + 1)));
    EXPECT_TRUE(
        DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), Minute(10 * 60 + 45, 0, kDay + 1)));
}

TEST_F(cSplitsMinuteBreaksTest, AQueuedCueOfABreakThatAiredGivesWayToTheNextBreak) {
    Load();
    // Each row plays a break, queues the cue while it plays, and ends the break.
    const struct {
        const char* what;
        int32_t played;
        int32_t cued;
        bool dumped;
        int32_t current;
    } cases[] = {
        {"the break on air", 10 * 60 + 30, 10 * 60 + 30, false, 10 * 60 + 31},
        {"the break before it, which aired", 10 * 60 + 31, 10 * 60 + 30, false, 10 * 60 + 32},
        {"the break on air, dumped", 10 * 60 + 32, 10 * 60 + 32, true, 10 * 60 + 33},
        {"a break that never aired", 10 * 60 + 33, 10 * 60 + 20, false, 10 * 60 + 20},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Coordinator().BreakPlay(Minute(c.played), 0)) << c.what;
        ASSERT_TRUE(Coordinator().BreakCueSD(Minute(c.cued), false, true, 2, true)) << c.what;
        ASSERT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().QueuedCue(), Minute(c.cued))) << c.what;
        if (c.dumped) {
            ASSERT_TRUE(Coordinator().BreakDump(true, 0)) << c.what;
        } else {
            Play(6);
        }
        EXPECT_FALSE(Coordinator().LogRunning()) << c.what;
        EXPECT_LE(Coordinator().QueuedCue().Day, 0) << c.what;
        EXPECT_TRUE(Coordinator().HasAired(Minute(c.played))) << c.what;
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), Minute(c.current)))
            << c.what << ": " << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
        for (int16_t n = 1; n <= 2; ++n) {
            EXPECT_EQ(SplitAt(n).CurrentBreak()->Count(), 1) << c.what << ", split " << n;
        }
    }
    EXPECT_FALSE(Coordinator().HasAired(Minute(10 * 60 + 20)));
}

// A break only split 2 holds has aired when split 2 began it, for a program started again too:
// a cue of it that waited while the next break played gives way, rather than air it again.
TEST_F(cSplitsMinuteBreaksTest, ABreakBegunOnlyOnSplitTwoHasAiredAlsoAfterARestart) {
    const SDate onlyOnTwo = Minute(10 * 60 + 40);
    Load({10 * 60 + 40}, 1);
    ASSERT_TRUE(Coordinator().BreakPlay(onlyOnTwo, 0));
    Play(6);
    cAiredBreaks& aired = *Coordinator().AiredBreaks();
    ASSERT_FALSE(aired.Began(1, onlyOnTwo));
    ASSERT_TRUE(aired.Began(2, onlyOnTwo));
    // What a program started again knows: the note's file alone.
    aired.ForgetForTests();
    EXPECT_TRUE(Coordinator().HasAired(onlyOnTwo));

    ASSERT_TRUE(Coordinator().BreakPlay(Minute(10 * 60 + 41), 0));
    ASSERT_TRUE(Coordinator().BreakCueSD(onlyOnTwo, false, true, 2, true));
    Play(6);
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), Minute(10 * 60 + 42)))
        << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
}

TEST_F(cSplitsMinuteBreaksTest, AWaitingCueWhoseBreakWentMeanwhileGivesWayToTheNextBreak) {
    Load();
    ASSERT_TRUE(Coordinator().BreakPlay(Minute(10 * 60 + 30), 0));
    ASSERT_TRUE(Coordinator().BreakCueSD(Minute(9 * 60, 0, kDay + 1), false, true, 0, true));
    // Tomorrow's log goes before the break ends.
    ASSERT_TRUE(std::filesystem::remove(Path(SourceLog(1, kDay + 1))));
    ASSERT_TRUE(std::filesystem::remove(Path(SourceLog(2, kDay + 1))));
    std::filesystem::remove(Path(WorkingLog(1, kDay + 1)));
    std::filesystem::remove(Path(WorkingLog(2, kDay + 1)));

    Play(6);

    // The station moves on as after a break with nothing waiting, not back to 10:30.
    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), Minute(10 * 60 + 31)));
    EXPECT_EQ(SplitAt(1).CurrentBreak()->Count(), 1);
}

TEST_F(cSplitsMinuteBreaksTest, APlayNamingATimeNoSplitHoldsABreakAtIsRefusedAndChangesNothing) {
    Load();
    const struct {
        const char* what;
        SDate date;
    } cases[] = {
        {"another year", DateTimeHelper::ParseSD("2030-01-01T00:00:00Z")},
        {"the day after the zero date", SDate{1, 0}},
        {"a day without a log, at a break's time", Minute(10 * 60 + 30, 0, kDay + 2)},
        {"a break's time and five seconds", Minute(10 * 60 + 31, 5)},
        {"between two breaks of tomorrow", Minute(10 * 60 + 31, 5, kDay + 1)},
        {"between two breaks of yesterday", Minute(10 * 60 + 31, 5, kDay - 1)},
        {"no date", SDate{0, -1.0f}},
    };
    const auto refuseEach = [&](int32_t status, bool running) {
        for (const auto& c : cases) {
            ClearRecords();
            EXPECT_FALSE(Coordinator().BreakPlay(c.date, 2)) << c.what;
            EXPECT_TRUE(Traced("Exit : No split has a break at that time")) << c.what;
            ExpectOnTenThirty(c.what);
            EXPECT_EQ(Coordinator().LogStatus(), status) << c.what;
            EXPECT_EQ(Coordinator().LogRunning(), running) << c.what;
            EXPECT_THAT(Network.Calls, IsEmpty()) << c.what;
            EXPECT_THAT(HardwareSets(), IsEmpty()) << c.what;
        }
    };
    // The 10:30 break cued into the players.
    refuseEach(PlayerStatus::Cued, false);
    // The 10:30 break on air, a cue of 10:40 waiting for it to end.
    ASSERT_TRUE(Coordinator().BreakPlay(Minute(10 * 60 + 30), 0));
    ASSERT_TRUE(Coordinator().BreakCueSD(Minute(10 * 60 + 40), false, true, 2, true));
    refuseEach(PlayerStatus::Playing, true);
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().QueuedCue(), Minute(10 * 60 + 40)));
    // The break plays on to its end, and the waiting cue follows it.
    Play(6);
    EXPECT_TRUE(Coordinator().HasAired(Minute(10 * 60 + 30)));
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), Minute(10 * 60 + 40)));
}

TEST_F(cSplitsMinuteBreaksTest, AfterABreakOfAnotherDayTheStationCuesTheBreakTheClockComesTo) {
    Load();
    // In the order of the clock. Each row may cue a break first (at the clock given); then it
    // sets the clock, plays a break (5 s of audio), lets it end or dumps it, and names the
    // break the station stands on afterwards.
    const SDate noCue{0, -1.0f};
    const struct {
        const char* what;
        SDate cueClock;
        SDate clock;
        SDate played;
        bool dumped;
        SDate next;
    } cases[] = {
        {"tomorrow's break, today's falling due as it plays", noCue, Minute(10 * 60 + 29, 58),
         Minute(10 * 60 + 30, 0, kDay + 1), false, Minute(10 * 60 + 30)},
        {"yesterday's break", noCue, Minute(10 * 60 + 30, 58), Minute(10 * 60 + 30, 0, kDay - 1), false,
         Minute(10 * 60 + 31)},
        {"tomorrow's break, cued minutes before", Minute(10 * 60 + 31, 10), Minute(10 * 60 + 35, 58),
         Minute(10 * 60 + 40, 0, kDay + 1), false, Minute(10 * 60 + 36)},
        {"tomorrow's first break, dumped", noCue, Minute(10 * 60 + 36, 50), Minute(0, 0, kDay + 1), true,
         Minute(10 * 60 + 37)},
        {"yesterday's last break", noCue, Minute(12 * 60, 10), Minute(23 * 60 + 59, 0, kDay - 1), false,
         Minute(12 * 60 + 1)},
        // Played early, it moves the station on past the breaks before it: they are not come
        // back to, so it comes after the rows that come back to the clock.
        {"a break of the day played early", noCue, Minute(12 * 60 + 2), Minute(12 * 60 + 45), false,
         Minute(12 * 60 + 46)},
        // The new day's 00:00 fell due as it played, but the master dumped it before: its 00:01.
        {"tomorrow's break, ending after midnight", noCue, Minute(23 * 60 + 59, 58),
         Minute(10 * 60 + 30, 0, kDay + 1), false, Minute(1, 0, kDay + 1)},
    };
    for (const auto& c : cases) {
        // The breaks due before the row's commands aired, as the automation airs them.
        AirDueBreaks(c.cueClock.Day > 0 ? c.cueClock : c.clock);
        // Each a command of the master's.
        const auto master = [this](const std::function<bool()>& command) {
            const cBreakAccount::Command scope(&Coordinator(), cAiredBreaks::By::Master);
            return command();
        };
        if (c.cueClock.Day > 0) {
            ClockAt(c.cueClock);
            ASSERT_TRUE(master([&] { return Coordinator().BreakCueSD(c.played, false, true, 2, true); }))
                << c.what;
        }
        ClockAt(c.clock);
        ASSERT_TRUE(master([&] { return Coordinator().BreakPlay(c.played, 2); })) << c.what;
        if (c.dumped) {
            Play(1);
            ASSERT_TRUE(master([&] { return Coordinator().BreakDump(true, 2); })) << c.what;
        } else {
            Play(6);
        }
        EXPECT_FALSE(Coordinator().LogRunning()) << c.what;
        EXPECT_TRUE(Coordinator().HasAired(c.played)) << c.what;
        ExpectStandingOn(c.next, c.what);
    }
}

TEST_F(cSplitsMinuteBreaksTest, TheDaysLastBreakPlayedLateJustAfterMidnightIsFollowedByTheNewDaysFirst) {
    Load();
    // The station comes to the last break before its time, and plays it only after midnight.
    ClockAt(Minute(23 * 60 + 58, 30));
    ASSERT_TRUE(Coordinator().BreakCueSD(Minute(23 * 60 + 59), false, true, 0, false));
    ClockAt(Minute(0, 10, kDay + 1));
    ASSERT_TRUE(Coordinator().BreakPlay(Minute(23 * 60 + 59), 0));
    Play(6);
    EXPECT_FALSE(Coordinator().LogRunning());
    // The new day's first break fell due while it waited: it follows, late, as the log runs.
    ExpectStandingOn(Minute(0, 0, kDay + 1), "after the day's last break");
}

// ---- A break of the day played on purpose behind the clock, or again ----

namespace {

// How the break the command plays came to lie behind the clock.
enum class Behind {
    // A cue of the source's passed over it before its time.
    PassedOverByACue,
    // It aired at its time.
    Aired,
    // The program was down at its time: the start stood the station on the break due.
    MissedWhileDown,
    // Passed over by a cue; the source cues it back, and the clock plays it.
    PassedOverCuedBackPlayedByTheClock,
    // Missed; the command comes while the station stands on a break due and not yet begun.
    MissedWhileTheBreakDueWaits,
    // Aired; the source has since played b3 before its time.
    AiredAfterALaterBreakFiredEarly,
};

struct PlayBehind {
    const char* Name;
    Behind How;
    // The clock at the command's play, seconds after 10:42:00 (b2's time).
    float PlayAt;
    // The break (minutes after 10:40, b0) the station stands on when the play has ended.
    int32_t Next;
    // The breaks that stay not aired, and those the source left out.
    std::vector<int32_t> NotAired;
    std::vector<int32_t> LeftOut;
};

struct Source {
    const char* Name;
    cAiredBreaks::By By;
    int32_t CommReference;
};

void PrintTo(const std::tuple<Source, PlayBehind>& param, std::ostream* out) {
    *out << std::get<0>(param).Name << ", " << std::get<1>(param).Name;
}

class cSplitsPlayBehindTheClockTest : public cSplitsMinuteBreaksTest,
                                      public ::testing::WithParamInterface<std::tuple<Source, PlayBehind>> {
protected:
    // b0..b4: the breaks of 10:40 .. 10:44.
    static SDate B(int32_t n, float second = 0) { return Minute(10 * 60 + 40 + n, second); }
    const Source& From() const { return std::get<0>(GetParam()); }
    // The automation's tick: the breaks passed over whose time came are noted.
    void ClockTo(const SDate& when) {
        ClockAt(when);
        Coordinator().BreakAccount().NoteDueBreaks();
    }
    // The break airs by the clock at its time, whole.
    void AirByTheClock(int32_t n) {
        ClockTo(B(n));
        ASSERT_TRUE(Coordinator().BreakPlay(B(n), 0)) << n;
        Play(6);
    }
};

} // namespace

TEST_P(cSplitsPlayBehindTheClockTest, TheStationComesBackToTheBreakTheClockComesTo) {
    const PlayBehind& play = std::get<1>(GetParam());
    Load();
    const auto command = [&](const std::function<bool()>& carriedOut) {
        const cBreakAccount::Command held(&Coordinator(), From().By);
        ASSERT_TRUE(carriedOut());
    };
    switch (play.How) {
    case Behind::PassedOverByACue:
    case Behind::PassedOverCuedBackPlayedByTheClock:
        ClockTo(B(0, -5));
        command([&] { return Coordinator().BreakCueSD(B(2), false, true, From().CommReference, true); });
        AirByTheClock(2);
        break;
    case Behind::Aired:
    case Behind::AiredAfterALaterBreakFiredEarly:
        AirByTheClock(0);
        AirByTheClock(1);
        if (play.How == Behind::AiredAfterALaterBreakFiredEarly) {
            ClockTo(B(2, 10));
            command([&] { return Coordinator().BreakPlay(B(3), From().CommReference); });
            Play(6);
        }
        break;
    case Behind::MissedWhileDown:
        ClockTo(B(1, 30));
        ASSERT_TRUE(Coordinator().BreakCueSD(B(2), false, true, 0, false));
        AirByTheClock(2);
        break;
    case Behind::MissedWhileTheBreakDueWaits:
        ClockTo(B(2, 30));
        ASSERT_TRUE(Coordinator().BreakCueSD(B(3), false, true, 0, false));
        break;
    }
    ClockTo(B(2, play.PlayAt));
    if (play.How == Behind::PassedOverCuedBackPlayedByTheClock) {
        command([&] { return Coordinator().BreakCueSD(B(0), false, true, From().CommReference, true); });
        ASSERT_TRUE(Coordinator().BreakPlay(B(0), 0));
    } else {
        command([&] { return Coordinator().BreakPlay(B(0), From().CommReference); });
    }
    Play(6);
    Coordinator().BreakAccount().NoteDueBreaks();

    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_TRUE(Coordinator().HasAired(B(0)));
    ExpectStandingOn(B(play.Next), "after the play");
    EXPECT_FALSE(Coordinator().HasAired(B(play.Next)));
    cAiredBreaks& aired = *Coordinator().AiredBreaks();
    for (const int32_t n : play.NotAired) {
        EXPECT_FALSE(Coordinator().HasAired(B(n))) << "b" << n;
    }
    for (const int32_t n : play.LeftOut) {
        EXPECT_EQ(aired.LeftOutBy(1, B(n)), From().By) << "b" << n;
    }
    // The played break began again, and is no break left out any more.
    EXPECT_EQ(aired.LeftOutBy(1, B(0)), cAiredBreaks::By::None);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, cSplitsPlayBehindTheClockTest,
    ::testing::Combine(
        ::testing::Values(Source{"Slave", cAiredBreaks::By::Slave, 3},
                          Source{"Master", cAiredBreaks::By::Master, 2},
                          Source{"RemoteControl", cAiredBreaks::By::RemoteControl, 0}),
        ::testing::Values(
            // b0 ends at 10:42:17: b3 at its time, b1 stays left out.
            PlayBehind{"PassedOverByACue", Behind::PassedOverByACue, 12, 3, {1}, {1}},
            PlayBehind{"PassedOverCuedBackPlayedByTheClock",
                       Behind::PassedOverCuedBackPlayedByTheClock,
                       12,
                       3,
                       {1},
                       {1}},
            // b2 falls due while b0 plays again: it follows, late.
            PlayBehind{"Aired", Behind::Aired, -4, 2, {}, {}},
            // b3 falls due while b0 plays: it follows, late; b1 stays missed.
            PlayBehind{"MissedWhileDown", Behind::MissedWhileDown, 57, 3, {1}, {}},
            // b3 aired early, and b2 was left out by its play: b4 is the first the clock comes to.
            PlayBehind{
                "AiredAfterALaterBreakFiredEarly", Behind::AiredAfterALaterBreakFiredEarly, 20, 4, {2}, {2}},
            // b3 waited past its time when the command came: the command left it out.
            PlayBehind{
                "MissedWhileTheBreakDueWaits", Behind::MissedWhileTheBreakDueWaits, 61, 4, {1, 2, 3}, {3}},
            // Played at the very instant a break falls due: that break falls due as the play
            // begins, and follows it, late, as one falling due while it plays does.
            PlayBehind{"AiredPlayedAsTheNextFallsDue", Behind::Aired, 0, 2, {}, {}},
            PlayBehind{"MissedWhileDownPlayedAsTheNextFallsDue", Behind::MissedWhileDown, 60, 3, {1}, {}},
            PlayBehind{"PassedOverByACuePlayedAsTheNextFallsDue", Behind::PassedOverByACue, 60, 3, {1}, {1}},
            PlayBehind{"MissedWhileTheBreakDueWaitsPlayedAsItFallsDue",
                       Behind::MissedWhileTheBreakDueWaits,
                       60,
                       3,
                       {1, 2},
                       {}},
            // The break falling due then aired early: the one after it follows.
            PlayBehind{"AiredAfterALaterBreakFiredEarlyPlayedAsThatOneFallsDue",
                       Behind::AiredAfterALaterBreakFiredEarly,
                       60,
                       4,
                       {2},
                       {2}})),
    [](const ::testing::TestParamInfo<std::tuple<Source, PlayBehind>>& info) {
        return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
    });
