// A log the scheduler delivers shortly before a break, taken in on a station of two splits whose
// automation plays the breaks by the clock: a break the new log moves or adds ahead of the one the
// station stood on airs at its time (also ahead of a break a master cued), one it removes does not
// air, and a break a master cued on purpose stays cued while the new log holds it.
#include "MainWindowTest.h"

#include "coordinator/cBreakAccount.h"
#include "foundation/cAiredBreaks.h"
#include "mainwindow/cAutomationLoop.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kAt = 10 * 3600;

struct Delivery {
    const char* Name;
    // Seconds after 10:00 of the breaks of the log delivered (besides the 10:30 break).
    std::vector<float> Breaks;
    // The splits it is delivered to: both, or split 1 alone.
    bool BothSplits;
    // A master cued the 10:00:30 break with a command before the delivery.
    bool CuedOnPurpose;
    // The starts that follow, by seconds after 10:00, and the splits that begin each.
    std::vector<float> Starts;
    std::vector<std::vector<int16_t>> Splits;
};
void PrintTo(const Delivery& delivery, std::ostream* out) {
    *out << delivery.Name;
}

class DeliveryTakeInTest : public MainWindowTest, public ::testing::WithParamInterface<Delivery> {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Both splits have a 5 s break at 10:00:30 and one at 10:30.
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
        for (int16_t n = 1; n <= 2; ++n) {
            WriteLog(n, kDay, Lines({30}), 100);
        }
        LoadProfile(kDay);
        // Older working copies than anything the scheduler writes from now on.
        for (int16_t n = 1; n <= 2; ++n) {
            Touch(WorkingLog(n, kDay), -50);
        }
        Settings->AutoPlayLogItems = true;
        Settings->DropLateLogItems = 1;
        SetNowLocal(2026, 12, 14, 9, 59, 40);
        // As the settings are applied: the first break at or after now is current.
        ASSERT_TRUE(Coordinator().BreakCueSD(LumoraNet4_CommonFN::GetFirstBreak(DateTimeHelper::NowSD()),
                                             true, false, 0, false));
        ASSERT_TRUE(At(Coordinator().GetCurrentBreakDate(), 30));
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
    }

    // The log lines of 5 s breaks that many seconds after 10:00, and the 10:30 break.
    static std::string Lines(const std::vector<float>& breaks) {
        std::string lines;
        for (const float seconds : breaks) {
            lines += Line(kAt + seconds, "100", "T", 5);
        }
        return lines + Line(kAt + 1800, "100", "T", 5);
    }
    static bool At(const SDate& date, float seconds) {
        return DateTimeHelper::IsEqualSD(date, SDate{kDay, kAt + seconds});
    }

    // Ticks the automation every 100 ms for the seconds given, noting each start of a play.
    void Run(double seconds) {
        RunAutomation(*Loop, seconds, [this](const SDate& aired) {
            Started.push_back({aired, DateTimeHelper::NowSD()});
        });
    }
    std::string StartsText() const {
        std::string text;
        for (const auto& [aired, clock] : Started) {
            text += " " + DateTimeHelper::FormatSD(aired, 2) + " at " + DateTimeHelper::FormatSD(clock, 2);
        }
        return text.empty() ? " none" : text;
    }

    std::unique_ptr<cAutomationLoop> Loop;
    std::vector<std::pair<SDate, SDate>> Started;
};

TEST_P(DeliveryTakeInTest, EveryBreakOfTheDeliveredLogAirsAtItsTimeAndNoOther) {
    const Delivery& delivery = GetParam();
    if (delivery.CuedOnPurpose) {
        // The master's LOG CUE of the break the station stands on.
        const cBreakAccount::Command command(&Coordinator(), cAiredBreaks::By::Master);
        ASSERT_TRUE(Coordinator().BreakCueSD(SDate{kDay, kAt + 30}, false, true, 2, true));
    }
    // At 09:59:50 the scheduler delivers, and the check takes the logs in.
    Run(10);
    ASSERT_TRUE(Started.empty()) << StartsText();
    for (int16_t n = 1; n <= (delivery.BothSplits ? 2 : 1); ++n) {
        WriteLog(n, kDay, Lines(delivery.Breaks), 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    ASSERT_EQ(SplitAt(1).BreakCount(), static_cast<int32_t>(delivery.Breaks.size()) + 1);

    Run(60);
    ASSERT_EQ(Started.size(), delivery.Starts.size()) << delivery.Name << ":" << StartsText();
    cAiredBreaks& aired = *Coordinator().AiredBreaks();
    for (std::size_t n = 0; n < Started.size(); ++n) {
        const auto& [onAir, clock] = Started[n];
        EXPECT_TRUE(At(onAir, delivery.Starts[n])) << delivery.Name << ":" << StartsText();
        const double late = DateTimeHelper::SecondsSince(onAir) - DateTimeHelper::SecondsSince(clock);
        EXPECT_GE(late, 0.0) << delivery.Name << ":" << StartsText();
        EXPECT_LE(late, 0.2) << delivery.Name << ":" << StartsText();
        for (int16_t split = 1; split <= 2; ++split) {
            const std::vector<int16_t>& splits = delivery.Splits[n];
            EXPECT_EQ(aired.Began(split, onAir),
                      std::find(splits.begin(), splits.end(), split) != splits.end())
                << delivery.Name << ": split " << split << ", " << DateTimeHelper::FormatSD(onAir, 2);
        }
    }
    // Nothing more before the 10:30 break.
    EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), 1800))
        << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, DeliveryTakeInTest,
    ::testing::Values(
        Delivery{"MovedEarlier", {25}, true, false, {25}, {{1, 2}}},
        Delivery{"AddedBefore", {15, 30}, true, false, {15, 30}, {{1, 2}, {1, 2}}},
        Delivery{"MovedLater", {35}, true, false, {35}, {{1, 2}}},
        Delivery{"Removed", {}, true, false, {}, {}},
        Delivery{"MovedEarlierOnOneSplit", {25}, false, false, {25, 30}, {{1}, {2}}},
        Delivery{"AddedBeforeOnOneSplit", {15, 30}, false, false, {15, 30}, {{1}, {1, 2}}},
        // The station plays by its own clock: a break delivered ahead of the one
        // its master cued airs at its time, and the cued one after it.
        Delivery{"AddedBeforeABreakCuedOnPurpose", {15, 30}, true, true, {15, 30}, {{1, 2}, {1, 2}}}),
    [](const ::testing::TestParamInfo<Delivery>& info) { return info.param.Name; });

// A break not played at its time (no automatic play: the master plays them) stays current
// through a delivery that still holds it, also when it adds a break between it and now; one the
// delivery moves a moment earlier takes its place, late as it is, within the late allowance.
TEST_F(DeliveryTakeInTest, ALateBreakStaysCurrentAndOneMovedALittleEarlierTakesItsPlace) {
    Settings->AutoPlayLogItems = false;
    Run(54);
    ASSERT_TRUE(At(Coordinator().GetCurrentBreakDate(), 30));
    for (int16_t n = 1; n <= 2; ++n) {
        WriteLog(n, kDay, Lines({30, 32}), 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), 30));

    Run(1);
    for (int16_t n = 1; n <= 2; ++n) {
        Touch(WorkingLog(n, kDay), -40);
        WriteLog(n, kDay, Lines({28, 32}), 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), 28))
        << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
    ASSERT_TRUE(Started.empty()) << StartsText();
}

// The hourly resync leaves a late break nobody played to its late allowance, as the automation's
// drop does: it stays the station's (a master may still play it) until the allowance has passed,
// when the drop names it; a delivery that still holds it then does not bring it back, while one
// that adds a break ahead of the station's takes its place.
TEST_F(DeliveryTakeInTest, ALateBreakTheResyncLeavesToItsAllowanceDoesNotComeBackWithADelivery) {
    Settings->AutoPlayLogItems = false;
    Settings->LogResyncMode = 2;
    Settings->LogReSyncInterval = 0;
    for (int16_t n = 1; n <= 2; ++n) {
        WriteLog(n, kDay, Lines({-5, 90}), 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    ASSERT_TRUE(At(Coordinator().GetCurrentBreakDate(), -5));
    Loop->SettingsApplied();
    // 10:00:10: the resync ran at ten, 15 s after the break's time.
    Run(30);
    EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), -5))
        << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
    EXPECT_FALSE(Coordinator().Settled(SDate{kDay, kAt - 5}));
    // 10:01:00: its minute has passed, and the drop named it.
    Run(50);
    EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), 90))
        << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
    EXPECT_TRUE(Coordinator().AiredBreaks()->Named(1, SDate{kDay, kAt - 5}));

    for (int16_t n = 1; n <= 2; ++n) {
        Touch(WorkingLog(n, kDay), -40);
        WriteLog(n, kDay, Lines({-5, 90, 100}), 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), 90))
        << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);

    for (int16_t n = 1; n <= 2; ++n) {
        Touch(WorkingLog(n, kDay), -30);
        WriteLog(n, kDay, Lines({-5, 75, 90, 100}), 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), 75))
        << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
}

// A break the master fired early has aired: a delivery that still holds it, with a break added
// after it, stands the station on the added break, not back on the one that aired.
TEST_F(DeliveryTakeInTest, ABreakThatAiredEarlyIsNotStoodOnAgain) {
    Run(30);
    {
        const cBreakAccount::Command command(&Coordinator(), cAiredBreaks::By::Master);
        ASSERT_TRUE(Coordinator().BreakPlay(SDate{kDay, kAt + 30}, 2));
    }
    Run(8);
    ASSERT_FALSE(Coordinator().LogRunning());
    ASSERT_TRUE(Coordinator().HasAired(SDate{kDay, kAt + 30}));
    ASSERT_TRUE(At(Coordinator().GetCurrentBreakDate(), 1800));
    for (int16_t n = 1; n <= 2; ++n) {
        WriteLog(n, kDay, Lines({30, 40}), 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), 40))
        << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
    Run(25);
    ASSERT_EQ(Started.size(), 1u) << StartsText();
    EXPECT_TRUE(At(Started[0].first, 40)) << StartsText();
}

// A master plays the break on air again while it plays (played again from its start, or refused
// where a play already playing is ignored): every split takes in the log delivered after it, and
// the break that log adds airs at its time on each.
TEST_F(DeliveryTakeInTest, ALogDeliveredAfterABreakPlayedAgainWhileItPlayedAirsOnEverySplit) {
    const auto runTo = [this](float seconds) {
        Run(seconds - DateTimeHelper::SecondsSince(SDate{kDay, kAt}));
    };
    const struct {
        bool Ignored;
        // The break on air, by seconds after 10:00, and the breaks of the log delivered after it.
        float OnAir;
        std::vector<float> Delivered;
        float Added;
    } rounds[] = {{false, 30, {30, 60}, 60}, {true, 60, {30, 60, 120}, 120}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.Ignored ? "a play already playing ignored" : "played again");
        Settings->IgnorePlayLogIfAlreadyPlaying = round.Ignored;
        runTo(round.OnAir + 2);
        ASSERT_TRUE(Coordinator().LogRunning());
        ASSERT_TRUE(At(Coordinator().GetCurrentBreakDate(), round.OnAir)) << StartsText();
        {
            const cBreakAccount::Command command(&Coordinator(), cAiredBreaks::By::Master);
            EXPECT_EQ(Coordinator().BreakPlay(SDate{kDay, kAt + round.OnAir}, 2), !round.Ignored);
        }
        Run(10);
        ASSERT_FALSE(Coordinator().LogRunning());
        for (int16_t n = 1; n <= 2; ++n) {
            Touch(WorkingLog(n, kDay), -40);
            WriteLog(n, kDay, Lines(round.Delivered), 0);
        }
        ASSERT_TRUE(CheckLogFiles());
        EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), round.Added))
            << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
        Started.clear();
        runTo(round.Added + 1);
        ASSERT_EQ(Started.size(), 1u) << StartsText();
        EXPECT_TRUE(At(Started[0].first, round.Added)) << StartsText();
        for (int16_t split = 1; split <= 2; ++split) {
            EXPECT_TRUE(Coordinator().AiredBreaks()->Began(split, SDate{kDay, kAt + round.Added}))
                << "split " << split;
        }
    }
}

// A master cues a later break while one plays: the cue waits for the playing break's end, and
// is then carried out as the master's, on purpose: the break it passes over is left out by the
// master, and stays so through a log delivered after it. A break that delivery adds between them
// airs at its time on this station, which plays by its own clock (no command named it or a later
// break since it was delivered), and the break the master chose airs at its own.
TEST_F(DeliveryTakeInTest, ACueQueuedBehindThePlayingBreakStaysCuedThroughADelivery) {
    for (int16_t n = 1; n <= 2; ++n) {
        WriteLog(n, kDay, Lines({30, 45, 60}), 40);
    }
    ASSERT_TRUE(CheckLogFiles());
    Run(52);
    ASSERT_TRUE(Coordinator().LogRunning());
    ASSERT_TRUE(At(Coordinator().GetCurrentBreakDate(), 30));
    {
        const cBreakAccount::Command command(&Coordinator(), cAiredBreaks::By::Master);
        ASSERT_TRUE(Coordinator().BreakCueSD(SDate{kDay, kAt + 60}, false, true, 2, true));
    }
    // The break on air plays on; the cue is carried out at its end.
    EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), 30));
    Run(6);
    ASSERT_FALSE(Coordinator().LogRunning());
    ASSERT_TRUE(At(Coordinator().GetCurrentBreakDate(), 60))
        << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
    for (int16_t n = 1; n <= 2; ++n) {
        Touch(WorkingLog(n, kDay), -30);
        WriteLog(n, kDay, Lines({30, 45, 50, 60}), 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    EXPECT_TRUE(At(Coordinator().GetCurrentBreakDate(), 50))
        << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2);
    // To 10:01:01.
    Run(23);
    ASSERT_EQ(Started.size(), 3u) << StartsText();
    const float expected[] = {30, 50, 60};
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_TRUE(At(Started[n].first, expected[n])) << StartsText();
        const double late =
            DateTimeHelper::SecondsSince(Started[n].first) - DateTimeHelper::SecondsSince(Started[n].second);
        EXPECT_GE(late, 0.0) << StartsText();
        EXPECT_LE(late, 0.2) << StartsText();
    }
    for (int16_t split = 1; split <= 2; ++split) {
        EXPECT_TRUE(Coordinator().AiredBreaks()->Began(split, SDate{kDay, kAt + 60})) << "split " << split;
    }
    EXPECT_FALSE(Coordinator().HasAired(SDate{kDay, kAt + 45}));
    EXPECT_EQ(Coordinator().AiredBreaks()->LeftOutBy(1, SDate{kDay, kAt + 45}), cAiredBreaks::By::Master);
}

} // namespace
