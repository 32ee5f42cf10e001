// A station with a break every minute from midnight, its automation playing them by the clock:
// a cue that finds no break, whichever way it comes (a peer through the coordinator, the menu,
// a hardware play input after it), changes nothing, and no break airs before its time or hours
// late after it. A break that has aired airs again only when someone plays it: not after a
// peer's cue of it queued while a break plays, nor after the operator cued it back.
#include "MinuteStationCueTest.h"

#include "mainwindow/cHardwareActions.h"
#include "network/cNetworkControl.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// The input line of the hardware play, away from card 1's status lines.
constexpr int16_t kPlayInputCard = 2;
constexpr int16_t kPlayInputLine = 7;

// How a cue that finds no break comes, and whether late breaks are dropped.
struct CuePath {
    const char* Name;
    int16_t DropLateMinutes;
};
void PrintTo(const CuePath& path, std::ostream* out) {
    *out << path.Name << ", drop after " << path.DropLateMinutes << " minutes";
}

class MinuteStationCuePathTest : public MinuteStationCueTest, public ::testing::WithParamInterface<CuePath> {
protected:
    void Cue(const std::string& name) {
        if (name == "PeerMidnight") {
            EXPECT_FALSE(Coordinator().BreakCueSD(SDate{kDay, 1}, false, true, 2, true));
        } else if (name == "PeerBetweenBreaks") {
            EXPECT_FALSE(Coordinator().BreakCueSD(SDate{kDay, 6 * 3600 + 30}, false, true, 2, true));
        } else {
            Menu.EditLogTag = 6 * 3600 + 30;
            Menu.mnuEditSetnext_Click();
        }
    }
};

TEST_P(MinuteStationCuePathTest, ACueThatFindsNoBreakChangesNothingAndTheNextBreakAirsAtItsTime) {
    Settings->DropLateLogItems = GetParam().DropLateMinutes;
    Cue(GetParam().Name);
    EXPECT_TRUE(IsAt(Coordinator().GetCurrentBreakDate(), 11, 17));
    Run(65);
    ExpectOnlyTheBreakDueAiredOnTime(GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(Paths, MinuteStationCuePathTest,
                         ::testing::Values(CuePath{"PeerMidnight", 0}, CuePath{"PeerMidnight", 5},
                                           CuePath{"PeerBetweenBreaks", 0}, CuePath{"PeerBetweenBreaks", 5},
                                           CuePath{"MenuSetNext", 0}, CuePath{"MenuSetNext", 5}),
                         [](const ::testing::TestParamInfo<CuePath>& info) {
                             return std::string(info.param.Name) +
                                    (info.param.DropLateMinutes != 0 ? "Dropping" : "");
                         });

TEST_F(MinuteStationCueTest, AJumpToTomorrowCuesTomorrowsBreakAndNothingAirsToday) {
    Picker.Picked = SDate{kDay + 1, 9 * 3600 + 18 * 60};
    Menu.mnuJump_Click();
    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_TRUE(
        DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), SDate{kDay + 1, 9 * 3600 + 18 * 60}));
    for (int16_t n = 1; n <= 2; ++n) {
        EXPECT_EQ(SplitAt(n).CurrentLogFileName, Path(WorkingLog(n, kDay + 1))) << n;
        EXPECT_EQ(SplitAt(n).CurrentBreak()->Count(), 1) << n;
    }
    Run(65);
    EXPECT_TRUE(Starts.empty()) << DateTimeHelper::FormatSD(Starts.front().Break, 2);
}

TEST_F(MinuteStationCueTest, AHardwarePlayAfterACueThatFoundNoBreakPlaysTheBreakCued) {
    cNetworkControl control;
    cHardwareActions actions(*Settings, control, &Coordinator(), Main, Net);
    Cards(kPlayInputCard).Type = Hardware3_FN::CardTypeSerial;
    Cards(kPlayInputCard).NumberOfLines = 8;
    Cards(kPlayInputCard).NumberOfInputs = 8;
    HardwareLine& line = Cards(kPlayInputCard).Lines(kPlayInputLine);
    line.Type = Hardware3_FN::LineTypeInput;
    line.Action = 5;
    line.ActionData(1) = 1;

    EXPECT_FALSE(Coordinator().BreakCueSD(SDate{kDay, 1}, false, true, 2, true));
    line.State = true;
    actions.ProcessHardware(kPlayInputCard, kPlayInputLine);

    EXPECT_TRUE(Coordinator().LogRunning());
    EXPECT_TRUE(IsAt(Coordinator().GetCurrentBreakDate(), 11, 17));
    EXPECT_EQ(SplitAt(1).LogStatus(), PlayerStatus::Playing);
    EXPECT_EQ(SplitAt(2).LogStatus(), PlayerStatus::Playing);
}

// A cue a peer sends while a break plays, naming a break that is on air or has aired.
struct AiredCue {
    const char* Name;
    // The break named, in minutes before the one on air.
    int32_t MinutesBefore;
    int16_t DropLateMinutes;
};
void PrintTo(const AiredCue& cue, std::ostream* out) {
    *out << cue.Name << ", drop after " << cue.DropLateMinutes << " minutes";
}

class MinuteStationAiredCueTest : public MinuteStationCueTest,
                                  public ::testing::WithParamInterface<AiredCue> {};

TEST_P(MinuteStationAiredCueTest, AQueuedCueOfABreakThatAiredNeverAirsItAgain) {
    Settings->DropLateLogItems = GetParam().DropLateMinutes;
    // The 11:17 and 11:18 breaks air; the 11:18 break is on air.
    Run(121);
    ASSERT_TRUE(Coordinator().LogRunning());
    ASSERT_TRUE(IsAt(Coordinator().GetCurrentBreakDate(), 11, 18));
    const SDate named{kDay, static_cast<float>((11 * 60 + 18 - GetParam().MinutesBefore) * 60)};
    EXPECT_TRUE(Coordinator().BreakCueSD(named, false, true, 2, true));
    Run(150);
    // Every break once, each at its own time.
    ASSERT_EQ(Starts.size(), 4u) << StartsText();
    for (std::size_t n = 0; n < Starts.size(); ++n) {
        ExpectStart(n, 11, 17 + static_cast<int32_t>(n), GetParam().Name);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, MinuteStationAiredCueTest,
                         ::testing::Values(AiredCue{"OnAir", 0, 0}, AiredCue{"OnAir", 0, 5},
                                           AiredCue{"Previous", 1, 0}, AiredCue{"Previous", 1, 5}),
                         [](const ::testing::TestParamInfo<AiredCue>& info) {
                             return std::string(info.param.Name) +
                                    (info.param.DropLateMinutes != 0 ? "Dropping" : "");
                         });

// How an operator brings back a break that has aired: Re-Cue while it plays, or Set Next on
// its row after it.
class MinuteStationCuedBackTest : public MinuteStationCueTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MinuteStationCuedBackTest, ABreakThatAiredAndIsCuedBackAirsAgainOnlyWhenPlayed) {
    const bool reCue = GetParam();
    Run(reCue ? 61 : 75);
    ASSERT_EQ(Starts.size(), 1u);
    ASSERT_EQ(Coordinator().LogRunning(), reCue);
    if (reCue) {
        Main.PlayoutButtons.cmdReCueBreak_Click();
    } else {
        Menu.EditLogTag = 11 * 3600 + 17 * 60;
        Menu.mnuEditSetnext_Click();
    }
    ASSERT_TRUE(IsAt(Coordinator().GetCurrentBreakDate(), 11, 17));
    ASSERT_FALSE(Coordinator().LogRunning());

    // The automation leaves it for the operator, who plays it again.
    Run(20);
    EXPECT_EQ(Starts.size(), 1u);
    EXPECT_TRUE(IsAt(Coordinator().GetCurrentBreakDate(), 11, 17));
    Main.PlayoutButtons.cmdPlayBreak_Click();
    ASSERT_TRUE(Coordinator().LogRunning());
    Starts.push_back({Coordinator().GetCurrentBreakDate(), DateTimeHelper::NowSD()});

    // Once it ends the station stands on it again, until the next break is due and airs.
    Run(50);
    ASSERT_EQ(Starts.size(), 3u) << StartsText();
    EXPECT_TRUE(IsAt(Starts[1].Break, 11, 17)) << StartsText();
    ExpectStart(2, 11, 18, reCue ? "re-cued" : "set next");
}

INSTANTIATE_TEST_SUITE_P(Ways, MinuteStationCuedBackTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ReCueWhileItPlays" : "SetNextAfterIt";
                         });

} // namespace
