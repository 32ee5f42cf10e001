// The progress of a break across splits: one master message per stage once every split
// taking part has reported it, in text and XML mode, the status lines at the extro, and the
// cue of the waiting or the next break at completion.
#include "CoordinatorTest.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kOneHour = 3600;

// Records the display updates a split raises.
class DisplayUpdateRecorder : public cSplitEvents {
public:
    std::vector<bool> Jumps;
    void UpdateDisplay(bool& JumpToCurrentBreak) override { Jumps.push_back(JumpToCurrentBreak); }
};

class cSplitsNotifyTest : public CoordinatorTest {
protected:
    // Splits 1..count whose logs of the day hold breaks at the given hours, each break one
    // cart "100" of 5 s; then the profile is loaded.
    void Profile(const std::vector<std::vector<float>>& breaks) {
        const auto count = static_cast<int16_t>(breaks.size());
        ConfigureSplits(count);
        AddCart("100", "Advert", 5.0);
        for (int16_t n = 1; n <= count; ++n) {
            std::string lines;
            for (float hour : breaks[static_cast<std::size_t>(n - 1)]) {
                lines += Line(hour * kOneHour, "100");
            }
            WriteLog(n, kDay, lines, 100);
        }
        LoadProfile();
    }

    // A play of the current break on the splits given, as the play command leaves the flags,
    // with the players left closed so that the test alone reports the stages.
    void MarkPlaying(const std::vector<int16_t>& taking) {
        for (int16_t n = 1; n <= Coordinator().NumberSplits(); ++n) {
            const bool takes = std::find(taking.begin(), taking.end(), n) != taking.end();
            SplitAt(n).CorrectBreak = takes;
            SplitAt(n).NearEnd = !takes;
            SplitAt(n).ReachedExtro = !takes;
            SplitAt(n).AudioCompleted = !takes;
        }
        Coordinator().SetLogRunning(true);
    }

    static SDate At(float hour) { return SDate{kDay, hour * kOneHour}; }
    float CurrentHour(int16_t n) { return SplitAt(n).GetCurrentBreakDate().Seconds / kOneHour; }
};

TEST_F(cSplitsNotifyTest, EachStageIsReportedOnceWhenTheLastTakingPartSplitReachesIt) {
    Profile({{10, 11}, {10, 11}, {10, 11}});
    MarkPlaying({1, 2});
    const std::string date = DateText(kDay, 10, 0);

    Coordinator().NotifyBreakNearEnd(1, 8.2f);
    EXPECT_THAT(Network.Calls, IsEmpty());
    Coordinator().NotifyBreakNearEnd(2, 7.9f);
    // The seconds are those of the report that completed the set.
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG PLAYENDING " + date + ",7.9"));
    EXPECT_THAT(HardwareSets(), IsEmpty());

    Coordinator().NotifyBreakReachedExtro(2);
    EXPECT_EQ(Network.Calls.size(), 1u);
    Coordinator().NotifyBreakReachedExtro(1);
    EXPECT_EQ(Network.Calls.back(), "ToMaster LOG PLAYED " + date);
    EXPECT_THAT(HardwareSets(), ElementsAre("2,3", "3,0", "4,0"));
    EXPECT_TRUE(LinePulsing(kAudioRunEndedLine));
    EXPECT_TRUE(Traced("Pulsing Hardware Line : tAudioRunEnd"));
    EXPECT_THAT(Displays[1].Calls, Contains("SendCurrentInfoToKVT"));
    EXPECT_TRUE(Coordinator().LogRunning());

    Coordinator().NotifyBreakAudioCompleted(1);
    EXPECT_EQ(Network.Calls.size(), 2u);
    SetNowLocal(2026, 12, 14, 10, 1, 0);
    Coordinator().NotifyBreakAudioCompleted(2);
    EXPECT_THAT(Network.Calls,
                ElementsAre("ToMaster LOG PLAYENDING " + date + ",7.9", "ToMaster LOG PLAYED " + date,
                            "ToMaster LOG PLAYCOMPLETE " + date));
    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_EQ(Coordinator().GetLastLogFileCheckSD().Seconds, 10 * kOneHour + 60);
    // Then the next break is cued on every split.
    EXPECT_EQ(CurrentHour(1), 11);
    EXPECT_EQ(CurrentHour(3), 11);
}

TEST_F(cSplitsNotifyTest, AnXmlMasterGetsOneStatusDocumentPerStage) {
    Profile({{10, 11}, {10, 11}});
    Network.UsesXML = true;
    MarkPlaying({1, 2});
    for (int16_t n = 1; n <= 2; ++n) {
        Coordinator().NotifyBreakNearEnd(n, 5);
    }
    for (int16_t n = 1; n <= 2; ++n) {
        Coordinator().NotifyBreakReachedExtro(n);
    }
    for (int16_t n = 1; n <= 2; ++n) {
        Coordinator().NotifyBreakAudioCompleted(n);
    }
    // One per stage, and one more from the cue of the next break after completion.
    EXPECT_THAT(Network.Calls, ElementsAre("LogStatusXML", "LogStatusXML", "LogStatusXML", "LogStatusXML"));
    // "LOG EDITED" stays a text line.
    Network.Calls.clear();
    EXPECT_TRUE(Coordinator().NotifyMasterBreaksChanged(2));
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG EDITED"));
}

// The play's own report reaches the master before anything its players report from the
// engine's pass, which the play runs itself before the displays: a break already within its
// near end is reported playing, and then ending.
TEST_F(cSplitsNotifyTest, ThePlaysReportGoesBeforeWhatItsPlayersReportFromTheFirstPass) {
    Profile({{10, 11}});
    Network.UsesXML = true;
    // Driven by the engine's clock, as in the program.
    SplitAt(1).Players()->StartTimer();
    // The play's report takes a while to send (a loaded machine), so that the pass after it
    // has a tick to report.
    std::vector<bool> nearEnd;
    Network.OnLogStatusXML = [&] {
        nearEnd.push_back(SplitAt(1).NearEnd);
        Clock::Advance(0.2);
    };
    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    Network.OnLogStatusXML = nullptr;
    SplitAt(1).Players()->StopTimer();
    ASSERT_EQ(nearEnd.size(), 2u);
    EXPECT_FALSE(nearEnd[0]);
    EXPECT_TRUE(nearEnd[1]);
}

TEST_F(cSplitsNotifyTest, TheNearEndWalkStopsAtTheFirstSplitStillOutstanding) {
    Profile({{10}, {10}, {10}});
    MarkPlaying({1, 2, 3});
    Coordinator().NotifyBreakNearEnd(1, 9.5f);
    const std::vector<std::string> trace = NewTraceTexts();
    EXPECT_THAT(trace,
                ElementsAre("Start NotifyBreakNearEnd: 1, 9.5",
                            "Check Split 1 : CorrectBreak=True NearEnd=True",
                            "Check Split 2 : CorrectBreak=True NearEnd=False", "Finish NotifyBreakNearEnd"));
}

TEST_F(cSplitsNotifyTest, RepeatedReportsAreIgnored) {
    Profile({{10, 11}, {10, 11}});
    MarkPlaying({1, 2});
    Coordinator().NotifyBreakNearEnd(1, 3);
    Coordinator().NotifyBreakReachedExtro(1);
    Coordinator().NotifyBreakAudioCompleted(1);
    ClearRecords();

    Coordinator().NotifyBreakNearEnd(1, 0.1f);
    Coordinator().NotifyBreakReachedExtro(1);
    Coordinator().NotifyBreakAudioCompleted(1);

    EXPECT_THAT(NewTraceTexts(),
                ElementsAre("Start NotifyBreakNearEnd: 1, 0.1", "Exit : Already NearEnd",
                            "Start NotifyBreakReachedExtro: 1", "Exit : Already ReachedExtro",
                            "Start NotifyBreakAudioCompleted: 1", "Exit : Already Completed"));
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(HardwareSets(), IsEmpty());
}

TEST_F(cSplitsNotifyTest, CompletionCuesTheWaitingCueInsteadOfTheNextBreak) {
    Profile({{10, 11, 12}, {10, 11, 12}});
    MarkPlaying({1, 2});
    ASSERT_TRUE(Coordinator().BreakCueSD(At(12), false, true, 0, true));
    DisplayUpdateRecorder updates;
    SplitAt(1).AddEventHandler(&updates);

    for (int16_t n = 1; n <= 2; ++n) {
        Coordinator().NotifyBreakAudioCompleted(n);
    }
    SplitAt(1).RemoveEventHandler(&updates);

    EXPECT_EQ(CurrentHour(1), 12);
    EXPECT_EQ(CurrentHour(2), 12);
    EXPECT_LE(Coordinator().QueuedCue().Day, 0);
    // The waiting cue is cued with a display update.
    EXPECT_THAT(updates.Jumps, Contains(true));
    EXPECT_FALSE(Traced("Start BreakCueNext"));
}

TEST_F(cSplitsNotifyTest, ABreakNoSplitCanPlayCompletesAtOnce) {
    // The 10:15 break is in both logs, but its cart is not in the media library.
    ConfigureSplits(2);
    AddCart("100", "Advert", 5.0);
    for (int16_t n = 1; n <= 2; ++n) {
        WriteLog(n, kDay,
                 Line(10 * kOneHour, "100") + Line(10.25f * kOneHour, "999") + Line(11 * kOneHour, "100"),
                 100);
    }
    LoadProfile();
    ASSERT_TRUE(Coordinator().BreakPlay(At(10.25f), 0));
    const std::string date = DateText(kDay, 10, 15);
    // Each split's report finds nothing outstanding.
    EXPECT_THAT(Network.Calls,
                ElementsAre("ToMaster LOG PLAYENDING " + date + ",0",
                            "ToMaster LOG PLAYENDING " + date + ",0", "ToMaster LOG PLAYED " + date,
                            "ToMaster LOG PLAYCOMPLETE " + date));
    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_FALSE(LineOn(kBreakRunningLine));
    EXPECT_FALSE(LineOn(kAudioRunningLine));
    EXPECT_EQ(CurrentHour(1), 11);
    EXPECT_EQ(CurrentHour(2), 11);
}

TEST_F(cSplitsNotifyTest, TwoSplitsPlayingABreakReportItsEndOnce) {
    // Split 1 plays two carts of 2 s, split 2 one of 3 s; split 3 stands on its 11:00 break.
    ConfigureSplits(3);
    AddCart("100", "Two", 2.0);
    AddCart("200", "Three", 3.0);
    WriteLog(1, kDay, Line(10 * kOneHour, "100") + Line(10 * kOneHour, "100") + Line(11 * kOneHour, "100"),
             100);
    WriteLog(2, kDay, Line(10 * kOneHour, "200") + Line(11 * kOneHour, "100"), 100);
    WriteLog(3, kDay, Line(11 * kOneHour, "200") + Line(12 * kOneHour, "100"), 100);
    LoadProfile();
    const std::string date = DateText(kDay, 10, 0);

    ASSERT_TRUE(Coordinator().BreakPlay(At(10), 0));
    EXPECT_THAT(Network.Calls, IsEmpty());
    Play(6);

    ASSERT_EQ(Network.Calls.size(), 3u) << ::testing::PrintToString(Network.Calls);
    // The near end goes when the later split reports, with that split's remaining time:
    // split 1 reports first (its whole break is under 10 s), so split 2's 3 s cart decides.
    const std::string ending = "ToMaster LOG PLAYENDING " + date + ",";
    ASSERT_EQ(Network.Calls[0].rfind(ending, 0), 0u) << Network.Calls[0];
    const double seconds = std::atof(Network.Calls[0].substr(ending.size()).c_str());
    EXPECT_GT(seconds, 2.5);
    EXPECT_LT(seconds, 3.0);
    EXPECT_EQ(Network.Calls[1], "ToMaster LOG PLAYED " + date);
    EXPECT_EQ(Network.Calls[2], "ToMaster LOG PLAYCOMPLETE " + date);

    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_FALSE(LineOn(kAudioRunningLine));
    EXPECT_FALSE(LineOn(kBreakRunningLine));
    EXPECT_THAT(HardwareSets(), Contains("2,3"));
    // The next break stands cued on every split.
    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Seconds, 11 * kOneHour);
    EXPECT_EQ(CurrentHour(1), 11);
    EXPECT_EQ(CurrentHour(2), 11);
    EXPECT_EQ(CurrentHour(3), 11);
}

TEST_F(cSplitsNotifyTest, TheSummaryPropertiesLookAtEverySplit) {
    Profile({{10}, {10}});
    MarkPlaying({1});
    EXPECT_TRUE(Coordinator().CorrectBreak());
    EXPECT_FALSE(Coordinator().BreakNearEnd());
    Coordinator().NotifyBreakNearEnd(1, 4);
    EXPECT_TRUE(Coordinator().BreakNearEnd());
    EXPECT_FALSE(Coordinator().BreakReachedExtro());
    EXPECT_FALSE(Coordinator().BreakAudioCompleted());
    SplitAt(1).CorrectBreak = false;
    EXPECT_FALSE(Coordinator().CorrectBreak());
    // A split that takes no part still counts in the properties.
    SplitAt(2).ReachedExtro = false;
    SplitAt(1).ReachedExtro = true;
    EXPECT_FALSE(Coordinator().BreakReachedExtro());
}

TEST_F(cSplitsNotifyTest, BreaksChangedIsSentAsTextWithTheResultOfSending) {
    Profile({{10}});
    Network.SendResult = false;
    EXPECT_FALSE(Coordinator().NotifyMasterBreaksChanged(1));
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG EDITED"));
    EXPECT_TRUE(Traced("NotifyMasterBreaksChanged: 1"));
    NetworkServices = nullptr;
    EXPECT_FALSE(Coordinator().NotifyMasterBreaksChanged(1));
}

TEST_F(cSplitsNotifyTest, AMasterThatCannotBeReachedStopsNeitherTheLinesNorTheNextCue) {
    Profile({{10, 11}, {10, 11}});
    Network.SendResult = false;
    MarkPlaying({1, 2});
    for (int16_t n = 1; n <= 2; ++n) {
        Coordinator().NotifyBreakReachedExtro(n);
        Coordinator().NotifyBreakAudioCompleted(n);
    }
    EXPECT_FALSE(LineOn(kBreakRunningLine));
    EXPECT_EQ(CurrentHour(1), 11);
    // Without a network manager nothing is sent and the rest still happens.
    NetworkServices = nullptr;
    MarkPlaying({1, 2});
    for (int16_t n = 1; n <= 2; ++n) {
        Coordinator().NotifyBreakNearEnd(n, 1);
        Coordinator().NotifyBreakReachedExtro(n);
        Coordinator().NotifyBreakAudioCompleted(n);
    }
    EXPECT_FALSE(Coordinator().LogRunning());
}

} // namespace
