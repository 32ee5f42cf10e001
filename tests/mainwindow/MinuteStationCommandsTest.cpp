// A station with a break every minute from midnight, its automation playing them by the clock,
// and the LOG commands of its master: a break of another day played on purpose airs, and then
// the breaks due air at their times, however it ended; a break the logs delivered again no
// longer hold is passed at its time; and sequences of valid and invalid LOG commands drawn at
// random (from a seed each, named when a check fails) leave the station airing the break due
// next at its time, every command that names no break refused with nothing changed.
#include "MinuteStationCueTest.h"

#include "coordinator/cBreakAccount.h"
#include "foundation/cAiredBreaks.h"
#include "network/cNetworkControl.h"
#include "network/cNetworkManager.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- A break of another day played on purpose ----

enum class Ending { Whole, ReCued, Dumped };

struct AnotherDay {
    const char* Name;
    int32_t DayOffset;
    Ending How;
};
void PrintTo(const AnotherDay& play, std::ostream* out) {
    *out << play.Name;
}

class MinuteStationAnotherDayTest : public MinuteStationCueTest,
                                    public ::testing::WithParamInterface<AnotherDay> {};

TEST_P(MinuteStationAnotherDayTest, ABreakOfAnotherDayPlayedOnPurposeAirsAndThenTheBreaksDueAirAtTheirTimes) {
    const AnotherDay& play = GetParam();
    Run(49);
    ASSERT_TRUE(Starts.empty()) << StartsText();
    // At 11:16:50 the master plays the other day's 09:00 break (5 s).
    ASSERT_TRUE(Coordinator().BreakPlay(SDate{kDay + play.DayOffset, 9 * 3600}, 2));
    if (play.How != Ending::Whole) {
        Run(1);
        ASSERT_TRUE(Coordinator().LogRunning());
        ASSERT_TRUE(play.How == Ending::ReCued ? Coordinator().BreakReCueCurrent(2)
                                               : Coordinator().BreakDump(true, 2));
    }
    Run(125);
    ASSERT_EQ(Starts.size(), 2u) << play.Name << ":" << StartsText();
    ExpectStart(0, 11, 17, play.Name);
    ExpectStart(1, 11, 18, play.Name);
}

INSTANTIATE_TEST_SUITE_P(Plays, MinuteStationAnotherDayTest,
                         ::testing::Values(AnotherDay{"Tomorrow", 1, Ending::Whole},
                                           AnotherDay{"TomorrowReCued", 1, Ending::ReCued},
                                           AnotherDay{"TomorrowDumped", 1, Ending::Dumped},
                                           AnotherDay{"Yesterday", -1, Ending::Whole},
                                           AnotherDay{"YesterdayReCued", -1, Ending::ReCued},
                                           AnotherDay{"YesterdayDumped", -1, Ending::Dumped}),
                         [](const ::testing::TestParamInfo<AnotherDay>& info) { return info.param.Name; });

// ---- A break of the day that aired, played again on purpose ----

struct PlayedAgain {
    const char* Name;
    Ending How;
    // Seconds of the play (5 s long, from 11:18:56) before it is re-cued or dumped.
    double Played;
    // How late 11:19 may start: what was left of the play after its time, and a tick.
    double Late;
};
void PrintTo(const PlayedAgain& play, std::ostream* out) {
    *out << play.Name;
}

class MinuteStationPlayedAgainTest : public MinuteStationCueTest,
                                     public ::testing::WithParamInterface<PlayedAgain> {};

TEST_P(MinuteStationPlayedAgainTest, TheBreakFallingDueWhileItPlaysFollowsItOnceAndTheNextAirsAtItsTime) {
    const PlayedAgain& play = GetParam();
    // 11:17 and 11:18 air; at 11:18:56 the master plays 11:17 again.
    Run(175);
    ASSERT_EQ(Starts.size(), 2u) << StartsText();
    {
        const cBreakAccount::Command command(&Coordinator(), cAiredBreaks::By::Master);
        ASSERT_TRUE(Coordinator().BreakPlay(SDate{kDay, (11 * 60 + 17) * 60.0f}, 2));
    }
    if (play.How != Ending::Whole) {
        Run(play.Played);
        ASSERT_TRUE(Coordinator().LogRunning());
        const cBreakAccount::Command command(&Coordinator(), cAiredBreaks::By::Master);
        ASSERT_TRUE(play.How == Ending::ReCued ? Coordinator().BreakReCueCurrent(2)
                                               : Coordinator().BreakDump(true, 2));
    }
    Run(70);
    // The automation's starts: 11:19, late by no more than the row lets it; 11:20 at its time;
    // nothing else.
    ASSERT_EQ(Starts.size(), 4u) << StartsText();
    EXPECT_TRUE(IsAt(Starts[2].Break, 11, 19)) << StartsText();
    const double late =
        DateTimeHelper::SecondsSince(Starts[2].Break) - DateTimeHelper::SecondsSince(Starts[2].Clock);
    EXPECT_GE(late, 0.0) << StartsText();
    EXPECT_LE(late, play.Late) << StartsText();
    ExpectStart(3, 11, 20, "after the play");
}

INSTANTIATE_TEST_SUITE_P(Endings, MinuteStationPlayedAgainTest,
                         ::testing::Values(PlayedAgain{"Whole", Ending::Whole, 0, 1.2},
                                           PlayedAgain{"ReCued", Ending::ReCued, 1, 0.2},
                                           PlayedAgain{"Dumped", Ending::Dumped, 1, 0.2},
                                           PlayedAgain{"ReCuedAfterTheNextFellDue", Ending::ReCued, 4.5, 0.7},
                                           PlayedAgain{"DumpedAfterTheNextFellDue", Ending::Dumped, 4.5,
                                                       0.7}),
                         [](const ::testing::TestParamInfo<PlayedAgain>& info) { return info.param.Name; });

TEST_F(MinuteStationCueTest, ABreakItsLogLostBeforeItsTimeIsPassedAndTheNextAirsAtItsTime) {
    // The master has cued the 11:17 break. The scheduler delivers the day's logs again without
    // it: each split waits at its time with nothing, and a play of it (the master's, without a
    // date) is refused.
    {
        const cBreakAccount::Command command(&Coordinator(), cAiredBreaks::By::Master);
        ASSERT_TRUE(Coordinator().BreakCueSD(SDate{kDay, (11 * 60 + 17) * 60.0f}, false, true, 2, true));
    }
    for (int16_t n = 1; n <= 2; ++n) {
        std::string lines;
        for (int32_t minute = 0; minute < kMinutesADay; ++minute) {
            if (minute != 11 * 60 + 17) {
                lines += Line(static_cast<float>(minute * 60), "100");
            }
        }
        // Older working copies than anything the scheduler writes from now on.
        Touch(WorkingLog(n, kDay), -50);
        WriteLog(n, kDay, lines, 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    ASSERT_TRUE(IsAt(Coordinator().GetCurrentBreakDate(), 11, 17));
    ASSERT_EQ(SplitAt(1).CurrentBreak()->Count(), 0);
    EXPECT_FALSE(Coordinator().BreakPlay(Coordinator().GetCurrentBreakDate(), 2));

    // At its time the station moves on; the next break airs at its own, and nothing tries to
    // play the lost one meanwhile.
    ClearRecords();
    Run(185);
    ASSERT_EQ(Starts.size(), 2u) << StartsText();
    ExpectStart(0, 11, 18, "after the lost break");
    ExpectStart(1, 11, 19, "after the lost break");
    const std::vector<std::string> traced = NewTraceTexts();
    EXPECT_EQ(std::count_if(traced.begin(), traced.end(),
                            [](const std::string& text) { return text.rfind("Start BreakPlay", 0) == 0; }),
              2);
}

// ---- Random sequences of LOG commands ----

// Each instance draws its sequence from its own seed; LUMORA_COMMAND_SEED in the environment
// gives every instance that seed instead, to replay one a failure named.
constexpr int kCommandsASequence = 10;

struct Sequence {
    int16_t DropLateMinutes;
    uint32_t Seed;
};
void PrintTo(const Sequence& sequence, std::ostream* out) {
    *out << "seed " << sequence.Seed << ", late breaks dropped after " << sequence.DropLateMinutes
         << " minutes (0: never)";
}

// One LOG line of the master, and whether it must be refused: it names a time at which no
// split holds a break, or a date this side cannot read, or lacks the date it needs (a cue),
// or names a break other than the current one (a dump).
struct Command {
    std::string Line;
    bool Refused = false;
    // A cue of a break some split holds, of that day: only such a cue stands the station on a
    // break of another day.
    int32_t CuedDay = 0;
};

class MinuteStationCommandSequenceTest : public MinuteStationCueTest,
                                         public ::testing::WithParamInterface<Sequence> {
protected:
    void SetUp() override {
        MinuteStationCueTest::SetUp();
        Settings->DropLateLogItems = GetParam().DropLateMinutes;
        Control.RespondMasterPlayCommands = true;
        Control.RespondMasterOtherCommands = true;
        Manager = std::make_unique<cNetworkManager>(Control);
    }
    void TearDown() override {
        Manager.reset();
        MinuteStationCueTest::TearDown();
    }

    static uint32_t Seed() {
        if (const char* seed = std::getenv("LUMORA_COMMAND_SEED")) {
            return static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
        }
        return GetParam().Seed;
    }

    // Everything a command could change on air or in what the station will air, as text.
    std::string StationState() {
        std::string text = "current " + DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2) +
                           (Coordinator().LogRunning() ? ", running" : "") + ", status " +
                           std::to_string(Coordinator().LogStatus()) + ", queued " +
                           DateTimeHelper::FormatSD(Coordinator().QueuedCue(), 2) + ", master heard " +
                           std::to_string(Network.Calls.size());
        for (int16_t n = 1; n <= 2; ++n) {
            cSplit& split = SplitAt(n);
            text += "; split " + std::to_string(n) + " " + split.CurrentLogFileName + " " +
                    DateTimeHelper::FormatSD(split.GetCurrentBreakDate(), 2) + " holding " +
                    std::to_string(split.CurrentBreak()->Count());
        }
        return text;
    }

    Command Draw(std::mt19937& random) {
        const auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        const auto at = [](int32_t day, int32_t minute, int32_t second = 0) {
            return DateText(day, minute / 60, minute % 60, second);
        };
        const int32_t nowMinute = static_cast<int32_t>(DateTimeHelper::NowSD().Seconds / 60);
        const SDate current = Coordinator().GetCurrentBreakDate();
        static const char* const verbs[] = {"PLAY", "GO", "CUE", "DUMP", "RECUE"};
        const std::string verb = verbs[pick(0, 4)];
        if (verb == "RECUE") {
            return {"LOG RECUE", false};
        }
        std::string date;
        // Whether the date names a break some split holds; with none, the command's own rule.
        bool names = true;
        bool given = true;
        SDate named{0, -1.0f};
        switch (pick(0, 8)) {
        case 0:
            given = false;
            break;
        case 1:
            date = Coordinator().CurrentBreakDateText();
            named = current;
            break;
        case 2: {
            // A break of the day near the clock, behind or ahead of it.
            const int32_t minute = nowMinute + pick(-3, 3);
            date = at(kDay, minute);
            named = SDate{kDay, static_cast<float>(minute * 60)};
            break;
        }
        case 3: {
            const int32_t minute = pick(0, 23 * 60);
            date = at(kDay + 1, minute);
            named = SDate{kDay + 1, static_cast<float>(minute * 60)};
            break;
        }
        case 4: {
            const int32_t minute = pick(0, 23 * 60);
            date = at(kDay - 1, minute);
            named = SDate{kDay - 1, static_cast<float>(minute * 60)};
            break;
        }
        case 5:
            // The day's time a few seconds past a break.
            date = at(kDay, nowMinute + pick(-3, 3), pick(1, 59));
            names = false;
            break;
        case 6: {
            static const char* const others[] = {"2030-01-01T00:00:00Z", "1899-12-31T00:00:00Z",
                                                 "2026-12-16T11:17:00Z", "2026-12-13T11:17:05Z"};
            date = others[pick(0, 3)];
            names = false;
            break;
        }
        case 7: {
            static const char* const zeros[] = {"1899-12-30T00:00:00Z", "1899-12-29T23:00:00"};
            date = zeros[pick(0, 1)];
            given = false;
            break;
        }
        default: {
            static const char* const unreadable[] = {"2026-13-45T99:99:99Z", "soon", "2026-02-30T10:00:00Z"};
            date = unreadable[pick(0, 2)];
            names = false;
            break;
        }
        }
        Command command{"LOG " + verb + (date.empty() ? "" : " " + date)};
        if (verb == "CUE") {
            static const char* const loads[] = {"", ",0", ",1"};
            command.Line += loads[pick(0, 2)];
            command.Refused = !names || !given;
            command.CuedDay = command.Refused ? 0 : named.Day;
        } else if (verb == "DUMP") {
            command.Refused = given && (!names || !DateTimeHelper::IsEqualSD(named, current));
        } else {
            command.Refused = given && !names;
        }
        return command;
    }

    // The first break of a whole minute from that one on that has not aired.
    SDate NotAiredFrom(SDate minute) {
        while (Coordinator().HasAired(minute)) {
            minute.Seconds += 60;
        }
        return minute;
    }

    // Moves the clock to that local date-time (December: local time is UTC).
    void ClockAtDate(const SDate& when) {
        int32_t year = 0, month = 0, dayOfMonth = 0;
        DateTimeHelper::YMDFromDay(when.Day, year, month, dayOfMonth);
        const int32_t minutes = static_cast<int32_t>(when.Seconds) / 60;
        SetNowLocal(year, month, dayOfMonth, minutes / 60, minutes % 60,
                    static_cast<double>(when.Seconds) - minutes * 60.0);
    }

    cNetworkControl Control;
    std::unique_ptr<cNetworkManager> Manager;
};

TEST_P(MinuteStationCommandSequenceTest, AfterAnySequenceOfLogCommandsTheBreakDueNextAirsAtItsTime) {
    const uint32_t seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (LUMORA_COMMAND_SEED=" + std::to_string(seed) +
                 " replays it)");
    std::mt19937 random(seed);
    std::string history;
    std::set<int32_t> cuedDays;
    for (int n = 0; n < kCommandsASequence; ++n) {
        const Command command = Draw(random);
        const std::string before = StationState();
        const bool done = Manager->ProcessLogCommand(command.Line, cNetworkManager::MasterLink);
        history += "\n  " + DateTimeHelper::FormatSD(DateTimeHelper::NowSD(), 2) + " " + command.Line +
                   (done ? "" : " (refused)");
        if (command.Refused) {
            EXPECT_FALSE(done) << history;
            EXPECT_EQ(StationState(), before) << history;
        } else {
            EXPECT_TRUE(done) << history;
            cuedDays.insert(command.CuedDay);
        }
        Run(std::uniform_int_distribution<int>(0, 150)(random) / 10.0);
    }
    // No break the automation started began before its time.
    for (const Start& started : Starts) {
        EXPECT_GE(DateTimeHelper::SecondsSince(started.Break) - DateTimeHelper::SecondsSince(started.Clock),
                  0.0)
            << "started early:" << StartsText() << history;
    }

    // What the commands set going ends: a minute on, to the half minute.
    Run(60);
    while (static_cast<int32_t>(DateTimeHelper::NowSD().Seconds + 0.05f) % 60 != 30) {
        Run(0.1);
    }
    const SDate current = Coordinator().GetCurrentBreakDate();
    // A play of another day's break comes back to the clock when it ends; only a cue stands
    // the station on another day.
    ASSERT_TRUE(current.Day == kDay || cuedDays.count(current.Day) == 1)
        << "standing on " << DateTimeHelper::FormatSD(current, 2) << history;
    for (int16_t n = 1; n <= 2; ++n) {
        ASSERT_EQ(SplitAt(n).CurrentBreak()->Count(), 1) << "split " << n << history;
    }
    // The break due next: the break the station stands on where it lies ahead and has not
    // aired (a cue put it in place, of this day or a later one: the clock moves to it), else the
    // first break of a minute to come that has not aired (some aired early, played by name).
    const SDate now = DateTimeHelper::NowSD();
    SDate due = current;
    if (!DateTimeHelper::IsEarlier(now, current) || Coordinator().HasAired(current)) {
        due = NotAiredFrom(SDate{kDay, static_cast<float>(static_cast<int32_t>(now.Seconds / 60 + 1) * 60)});
    } else if (DateTimeHelper::SecondsSince(current) < -30) {
        ClockAtDate(SDate{current.Day, current.Seconds - 10});
    }
    const SDate after = NotAiredFrom(SDate{due.Day, due.Seconds + 60});
    const std::size_t before = Starts.size();
    Run(5 - DateTimeHelper::SecondsSince(after));
    ASSERT_EQ(Starts.size(), before + 2)
        << "due " << DateTimeHelper::FormatSD(due, 2) << ", then " << DateTimeHelper::FormatSD(after, 2)
        << ":" << StartsText() << history;
    const SDate expected[] = {due, after};
    for (std::size_t n = 0; n < 2; ++n) {
        const Start& started = Starts[before + n];
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(started.Break, expected[n]))
            << "due " << DateTimeHelper::FormatSD(expected[n], 2) << ":" << StartsText() << history;
        const double late =
            DateTimeHelper::SecondsSince(started.Break) - DateTimeHelper::SecondsSince(started.Clock);
        EXPECT_GE(late, 0.0) << StartsText() << history;
        EXPECT_LE(late, 0.2) << StartsText() << history;
    }
}

std::vector<Sequence> Sequences() {
    std::vector<Sequence> sequences;
    for (const int16_t drop : {int16_t{0}, int16_t{1}}) {
        for (uint32_t seed = 1; seed <= 24; ++seed) {
            sequences.push_back({drop, seed});
        }
    }
    return sequences;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MinuteStationCommandSequenceTest, ::testing::ValuesIn(Sequences()),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                             return std::string(info.param.DropLateMinutes == 0 ? "NeverDropped"
                                                                                : "Dropped") +
                                    "Seed" + std::to_string(info.param.Seed);
                         });

} // namespace
