// Each split's part of each break on its own, on stations whose splits' logs differ and take their
// deliveries in at their own moments: what one split aired, or had left out or named, says nothing
// of another split's part at that time; an item that aired on a split is known there by its
// reference wherever the scheduler puts it; a re-cue (and any command's cue of a break by name)
// brings a break back; and every split's part ends aired once or named with its split.
#include "AccountStation.h"

#include <gmock/gmock.h>

#include <ostream>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using By = cAiredBreaks::By;

class SplitPartsTest : public AccountStationTest {
protected:
    // The split's application-log line, as the log holds it.
    static std::string FromSplit(int16_t split, const std::string& text) {
        return "Split " + std::to_string(split) + ":" + text;
    }
};

// ---- Another split's aired part moved onto a split's own break ----

struct OwnBreak {
    const char* Name;
    int16_t Splits;
    // The split whose break aired and is moved, and the split whose own break stands at the time
    // it is moved to.
    int16_t Moved;
    int16_t Own;
    // Stopped while the moved split's log is delivered, and started again 34 s before the break.
    bool Restart;
};
void PrintTo(const OwnBreak& c, std::ostream* out) {
    *out << c.Name;
}

class SplitPartsOwnBreakTest : public SplitPartsTest, public ::testing::WithParamInterface<OwnBreak> {};

// Before, the account counted a time as aired when any split began it, and a move copied the moved
// split's start to the new time: the other split's own break there never aired, and nothing named it.
TEST_P(SplitPartsOwnBreakTest, ASplitsOwnBreakAirsWhereTheSchedulerMovesAnotherSplitsAiredBreak) {
    const OwnBreak& c = GetParam();
    // The moved split's B1 at 10:00:10; the other's own D at 10:01:40.
    const std::vector<AccountBreak> before = {
        {10, "B1", false, {}, {c.Moved}}, {100, "D", false, {}, {c.Own}}, {600, "Z"}};
    const std::vector<AccountBreak> after = {
        {100, "B1", false, {}, {c.Moved}}, {100, "D", false, {}, {c.Own}}, {600, "Z"}};
    Station(before, true, 0, c.Splits);
    Run(40);
    ASSERT_EQ(Aired(c.Moved, "B1"), 1) << StartsText();
    if (c.Restart) {
        // Stopped at 10:00:30; the scheduler delivers meanwhile, and the program starts again at
        // 10:01:06.
        Loop.reset();
        RestartCoordinator();
        Write(after, {c.Moved});
        Clock::Advance(36);
        Start(true, 0);
    } else {
        Deliver(after, {c.Moved});
    }
    Run(120);
    double late = 0;
    EXPECT_EQ(Aired(c.Own, "D", 100, &late), 1) << StartsText();
    EXPECT_LE(late, 0.2) << StartsText();
    EXPECT_EQ(Aired(c.Moved, "B1"), 1) << StartsText();
    // Named once, by the split whose break moved (as the delivery is taken in); a start names
    // nothing of the other's.
    if (!c.Restart) {
        EXPECT_THAT(
            AppLogLinesWith("[Code:ADT7]", true),
            ElementsAre(FromSplit(c.Moved, cBreakAccount::MovedText(
                                               At(10), At(100), cBreakAccount::Outcome::Aired, By::None))));
    }
    EXPECT_THAT(AppLogLinesWith("[Code:ADT3]"), IsEmpty());
    EXPECT_FALSE(NoteRead(100).Splits[static_cast<std::size_t>(c.Own)].Named);
}

INSTANTIATE_TEST_SUITE_P(Stations, SplitPartsOwnBreakTest,
                         ::testing::Values(OwnBreak{"TwoSplits", 2, 2, 1, false},
                                           OwnBreak{"Mirrored", 2, 1, 2, false},
                                           OwnBreak{"ThreeSplits", 3, 3, 2, false},
                                           OwnBreak{"StartedAgain", 2, 2, 1, true}),
                         [](const ::testing::TestParamInfo<OwnBreak>& info) { return info.param.Name; });

// ---- Items the scheduler moves, changes or merges ----

struct ItemsMoved {
    const char* Name;
    std::vector<AccountBreak> Before;
    // Delivered at 10:00:27, after the 10:00:05 break aired and while the 10:00:25 one plays.
    std::vector<AccountBreak> After;
    // On every split: the adverts that air once in all, and those that air once after the
    // delivery is taken in (within a second of their time, or late where it has passed).
    std::vector<std::string> AirOnce;
    std::vector<std::string> AirAfterDelivery;
    // The ADT9 line names the break at that time, with that many adverts that aired already.
    float NamedAt = -1;
    int NamedAdverts = 0;
};
void PrintTo(const ItemsMoved& c, std::ostream* out) {
    *out << c.Name;
}

class SplitPartsItemsTest : public SplitPartsTest, public ::testing::WithParamInterface<ItemsMoved> {};

TEST_P(SplitPartsItemsTest, NoItemAirsTwiceOnASplitAndNoneThatDidNotAirIsLeftOut) {
    const ItemsMoved& c = GetParam();
    Station(c.Before);
    Run(37);
    ASSERT_TRUE(Coordinator().LogRunning()) << StartsText();
    Write(c.After);
    // Taken in once the break on air has ended.
    Run(5);
    ASSERT_FALSE(Coordinator().LogRunning()) << StartsText();
    ASSERT_TRUE(CheckLogFiles());
    Run(120);
    for (int16_t n = 1; n <= 2; ++n) {
        for (const std::string& advert : c.AirOnce) {
            EXPECT_EQ(Aired(n, advert), 1) << "split " << n << " " << advert << StartsText();
        }
        for (const std::string& advert : c.AirAfterDelivery) {
            double late = 0;
            EXPECT_EQ(Aired(n, advert, 32, &late), 1) << "split " << n << " " << advert << StartsText();
            EXPECT_GE(late, 0.0) << "split " << n << " " << advert << StartsText();
        }
    }
    const std::vector<std::string> named = AppLogLinesWith("[Code:ADT9]", true);
    if (c.NamedAt < 0) {
        EXPECT_THAT(named, IsEmpty());
    } else {
        ASSERT_EQ(named.size(), 2u) << "each split's part alike";
        for (int16_t n = 1; n <= 2; ++n) {
            std::vector<std::string> refs;
            for (int k = 1; k <= c.NamedAdverts; ++k) {
                refs.push_back("x" + std::to_string(k) + "-" + std::to_string(n));
            }
            EXPECT_THAT(named,
                        Contains(FromSplit(n, cBreakAccount::ItemsAiredText(At(c.NamedAt), refs, false))));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Deliveries, SplitPartsItemsTest,
    ::testing::Values(
        // The aired break moved later with its first advert kept and the others new: the kept one
        // does not air again, the new ones air at the new time.
        ItemsMoved{"AiredBreakMovedWithNewItems",
                   {{5, "b0", false, {"x1", "x2", "x3"}}, {25, "b1", false, {"p"}}, {600, "z"}},
                   {{25, "b1", false, {"p"}}, {45, "b0", false, {"x1", "y2", "y3"}}, {600, "z"}},
                   {"x1", "x2", "x3", "p"},
                   {"y2", "y3"},
                   45,
                   1},
        // A break merged into the aired one's time, both kept: what did not air airs there, late.
        ItemsMoved{"MergedIntoTheAiredBreak",
                   {{5, "b0", false, {"x1", "x2"}},
                    {25, "b1", false, {"p"}},
                    {60, "b2", false, {"m1", "m2"}},
                    {600, "z"}},
                   {{5, "b0", false, {"x1", "x2", "m1", "m2"}}, {25, "b1", false, {"p"}}, {600, "z"}},
                   {"x1", "x2", "p"},
                   {"m1", "m2"},
                   5,
                   2},
        // Moved onto the aired break's time, which the scheduler took out: a break of its own there.
        ItemsMoved{
            "MovedOntoTheAiredBreaksTime",
            {{5, "b0", false, {"x1"}}, {25, "b1", false, {"p"}}, {60, "b2", false, {"m1", "m2"}}, {600, "z"}},
            {{5, "b2", false, {"m1", "m2"}}, {25, "b1", false, {"p"}}, {600, "z"}},
            {"x1", "p"},
            {"m1", "m2"},
            -1,
            0},
        // The same break's adverts, one kept and one new, at a new time: the new one is no advert
        // that aired, whatever the kept one is.
        ItemsMoved{"OneKeptOneNew",
                   {{5, "b0", false, {"x1", "k"}}, {25, "b1", false, {"p"}}, {600, "z"}},
                   {{25, "b1", false, {"p"}}, {50, "b0", false, {"x1", "n"}}, {600, "z"}},
                   {"x1", "k", "p"},
                   {"n"},
                   50,
                   1}),
    [](const ::testing::TestParamInfo<ItemsMoved>& info) { return info.param.Name; });

// The scheduler splits an aired break's second half off to a later time; the program is stopped
// and started again after it. The half that aired there does not air again, and the start names
// none of its items as not aired (they aired at the break's old time). Before, the start-up report
// went by the places noted at the new time, and named them.
TEST_F(SplitPartsTest, AnAiredBreaksHalfSplitOffToALaterTimeNeitherAirsAgainNorIsNamedAfterAStart) {
    Station({{5, "b0", false, {"x1", "x2", "x3", "x4"}}, {600, "z"}});
    Run(40);
    ASSERT_EQ(Aired(1, "x4"), 1) << StartsText();
    Deliver({{5, "b0", false, {"x1", "x2"}}, {45, "b0b", false, {"x3", "x4"}}, {600, "z"}});
    Run(20);
    Loop.reset();
    RestartCoordinator();
    Clock::Advance(10);
    Start(true, 0);
    Run(30);
    for (int16_t n = 1; n <= 2; ++n) {
        for (const char* advert : {"x1", "x2", "x3", "x4"}) {
            EXPECT_EQ(Aired(n, advert), 1) << "split " << n << " " << advert << StartsText();
        }
    }
    EXPECT_THAT(AppLogLinesWith("[Code:ADT3]"), IsEmpty());
    EXPECT_THAT(AppLogLinesWith("[Code:ADT4]"), IsEmpty());
}

// ---- A delivery taken in at each split's own moment ----

// The scheduler moves b2 onto a time that passes while b1 still plays; each split takes its log in
// once b1 has ended, seconds apart. Before, b2 aired on the split that took its log first and was
// lost, named nowhere, on the others.
class SplitPartsAllowanceTest : public SplitPartsTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(SplitPartsAllowanceTest, ABreakMovedOntoATimeThatPassedAirsOnEverySplitWhateverMomentItTakesItsLogIn) {
    const int16_t allowance = GetParam();
    {
        Station({{0, "b1", false, {"a1", "a2", "a3"}}, {120, "b2", false, {"c1"}}, {600, "z"}}, true,
                allowance, 3);
        Run(12);
        ASSERT_TRUE(Coordinator().LogRunning()) << StartsText();
        // 10:00:02: b2 to 10:00:04, written to every split; each takes it in at its own moment
        // once b1 has ended, the last past the minute an allowance gives it.
        Write({{0, "b1", false, {"a1", "a2", "a3"}}, {4, "b2", false, {"c1"}}, {600, "z"}});
        Run(14);
        ASSERT_FALSE(Coordinator().LogRunning()) << StartsText();
        const double waits[] = {8, 40, 60};
        for (int16_t n = 1; n <= 3; ++n) {
            for (int16_t other = 1; other <= 3; ++other) {
                if (other != n) {
                    // The others' files not yet newer than what they hold.
                    Touch(SourceLog(other, kDay), -(200 + m_deliveries));
                }
            }
            Touch(SourceLog(n, kDay), 0);
            ASSERT_TRUE(CheckLogFiles()) << "split " << n << StartsText();
            Run(waits[n - 1]);
        }
        Run(30);
        for (int16_t n = 1; n <= 3; ++n) {
            const bool named = allowance == 1 && n == 3;
            EXPECT_EQ(Aired(n, "c1"), named ? 0 : 1) << "split " << n << StartsText();
            EXPECT_EQ(NoteRead(4).Splits[static_cast<std::size_t>(n)].Named, named) << "split " << n;
            EXPECT_EQ(Aired(n, "a1"), 1) << "split " << n << StartsText();
        }
    }
}

// ---- A break played early, then re-cued or cued back before its time ----

struct BackBeforeItsTime {
    const char* Name;
    By Source;
    // Seconds after the early play.
    double After;
    // A re-cue; else a cue of the break by name, as a master sends the break it stands on again.
    bool ReCue;
    // Seconds of the early play its players have not reported yet when the command comes (they
    // tick every few milliseconds; a command comes between two ticks).
    double Unreported = 0;
};
void PrintTo(const BackBeforeItsTime& c, std::ostream* out) {
    *out << c.Name;
}

class SplitPartsBackTest : public SplitPartsTest, public ::testing::WithParamInterface<BackBeforeItsTime> {};

// Before, a re-cued break came back drawn as aired, and the clock did not start it: the note had it
// left out by whoever re-cued it, and nothing named it. A cue that names the break is no re-cue:
// the break a master fired early stays aired when it sends its cue again.
TEST_P(SplitPartsBackTest, ABreakPlayedEarlyAndReCuedBeforeItsTimeAirsAtItsTime) {
    const BackBeforeItsTime& c = GetParam();
    Station({{60, "b1", false, {"a1", "a2", "a3", "a4", "a5"}}, {600, "z"}});
    Run(30);
    ASSERT_TRUE(PlayBy(By::Operator, 60));
    Run(c.After);
    Clock::Advance(c.Unreported);
    ASSERT_TRUE(Coordinator().LogRunning());
    ASSERT_TRUE(Command(c.Source, [&] {
        return c.ReCue ? Coordinator().BreakReCueCurrent(2)
                       : Coordinator().BreakCueSD(At(60), false, true, 2, false);
    }));
    for (int16_t n = 1; n <= 2; ++n) {
        EXPECT_EQ(Coordinator().PartAired(n, At(60)), !c.ReCue) << "drawn as aired on split " << n;
    }
    Run(60);
    for (int16_t n = 1; n <= 2; ++n) {
        double late = 0;
        EXPECT_EQ(Aired(n, "a1", 60, &late), c.ReCue ? 2 : 1) << "split " << n << StartsText();
        EXPECT_LE(late, -(30 - c.After)) << "the early play first";
        // The clock's play, at its time.
        const auto onTime = std::count_if(Airings.All.begin(), Airings.All.end(), [&](const auto& airing) {
            const double late =
                DateTimeHelper::SecondsSince(At(60)) - DateTimeHelper::SecondsSince(airing.Clock);
            return airing.Split == n && !airing.ByCommand && airing.Reference == "a1-" + std::to_string(n) &&
                   late >= 0 && late <= 0.2;
        });
        EXPECT_EQ(onTime, c.ReCue ? 1 : 0) << "split " << n << StartsText();
        if (c.ReCue) {
            EXPECT_EQ(NoteRead(60).Splits[static_cast<std::size_t>(n)].LeftOutBy, By::None);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SplitPartsBackTest,
    ::testing::Values(BackBeforeItsTime{"OperatorsReCue", By::Operator, 1.7, true},
                      BackBeforeItsTime{"MastersReCue", By::Master, 2, true},
                      BackBeforeItsTime{"SlavesReCueLater", By::Slave, 20, true},
                      BackBeforeItsTime{"RemotesReCue", By::RemoteControl, 2, true},
                      // The first advert ended just before the re-cue: its player reports that as it closes.
                      BackBeforeItsTime{"ReCueAsAnAdvertEnds", By::Operator, 4.9, true, 0.15},
                      BackBeforeItsTime{"MastersCueSentAgain", By::Master, 2, false}),
    [](const ::testing::TestParamInfo<BackBeforeItsTime>& info) { return info.param.Name; });

// ---- A command's cue brings a break it left out back ----

class SplitPartsCueBackTest : public SplitPartsTest, public ::testing::WithParamInterface<By> {};

// A slave dumps the cued break before its time; another source cues it by name: it comes back and
// airs at its time on every split (not only where it plays by name).
TEST_P(SplitPartsCueBackTest, ACommandsCueOfABreakLeftOutBringsItBack) {
    Station({{30, "b1"}, {60, "b2", false, {}, {2}}, {600, "z"}});
    ASSERT_TRUE(Command(By::Slave, [&] { return Coordinator().BreakDump(true, 2); }));
    ASSERT_EQ(NoteRead(30).Splits[1].LeftOutBy, By::Slave);
    Run(5);
    ASSERT_TRUE(Command(GetParam(), [&] { return Coordinator().BreakCueSD(At(30), false, true, 2, false); }));
    Run(80);
    for (int16_t n = 1; n <= 2; ++n) {
        double late = 0;
        EXPECT_EQ(Aired(n, "b1", 30, &late), 1) << "split " << n << StartsText();
        EXPECT_LE(std::abs(late), 0.2) << StartsText();
    }
    EXPECT_EQ(Aired(2, "b2"), 1) << StartsText();
}

INSTANTIATE_TEST_SUITE_P(Sources, SplitPartsCueBackTest,
                         ::testing::Values(By::Master, By::Slave, By::Operator, By::RemoteControl,
                                           By::InputLine, By::SerialMaster, By::StationPlayout),
                         [](const ::testing::TestParamInfo<By>& info) {
                             return std::string(cAiredBreaks::ByWord(info.param));
                         });

// ---- A part a command passed over, moved by the scheduler ----

// The master cues past a break only split 2 holds; the scheduler then moves it. It stays left out by
// the master where it went (each split's part followed on its own, the last split's too).
TEST_F(SplitPartsTest, APartACommandPassedOverStaysLeftOutWhereTheSchedulerMovesIt) {
    Station({{30, "b1", false, {}, {2}}, {60, "b2"}, {600, "z"}}, false, 1);
    ASSERT_TRUE(Command(By::Master, [&] { return Coordinator().BreakCueSD(At(60), false, true, 2, false); }));
    EXPECT_EQ(Coordinator().BreakAccount().PartOutcome(2, At(30)), cBreakAccount::Outcome::PassedOver);
    Run(5);
    Deliver({{45, "b1", false, {}, {2}}, {60, "b2"}, {600, "z"}});
    EXPECT_EQ(Coordinator().BreakAccount().PartOutcome(2, At(45)), cBreakAccount::Outcome::PassedOver);
    ASSERT_TRUE(Command(
        By::Master, [&] { return Coordinator().BreakPlay(At(60), 2); }, true));
    Run(60);
    EXPECT_EQ(Aired(2, "b1"), 0) << StartsText();
    EXPECT_EQ(NoteRead(45).Splits[2].LeftOutBy, By::Master);
}

// ---- A part delivered to one split after its time ----

// Split 1's part at 10:00:30 aired; split 2's log gains a part at that time at 10:00:50. Before,
// nothing named it in the run where another split's part had aired there, and with an allowance it
// neither aired nor was named.
TEST_P(SplitPartsAllowanceTest,
       APartDeliveredToOneSplitAfterItsTimeIsNamedOrAirsLateWhateverTheOtherSplitAired) {
    const int16_t allowance = GetParam();
    {
        Station({{30, "b1", false, {}, {1}}, {600, "z"}}, true, allowance);
        Run(60);
        ASSERT_EQ(Aired(1, "b1"), 1) << StartsText();
        const std::size_t lines = AppLogLinesWith("[Code:ADT8]").size();
        Deliver({{30, "b1"}, {600, "z"}}, {2});
        Run(30);
        if (allowance == 0) {
            EXPECT_EQ(Aired(2, "b1"), 0) << StartsText();
            const std::vector<std::string> named = AppLogLinesWith("[Code:ADT8]", true);
            ASSERT_EQ(named.size(), lines + 1);
            EXPECT_EQ(named.back(), FromSplit(2, cBreakAccount::DeliveredLateText(At(30))));
            EXPECT_TRUE(NoteRead(30).Splits[2].Named);
            EXPECT_FALSE(NoteRead(30).Splits[1].Named);
        } else {
            double late = 0;
            EXPECT_EQ(Aired(2, "b1", 30, &late), 1) << StartsText();
            EXPECT_LE(late, 21.0) << StartsText();
        }
        EXPECT_EQ(Aired(1, "b1"), 1) << StartsText();
    }
}

INSTANTIATE_TEST_SUITE_P(LateAllowances, SplitPartsAllowanceTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int16_t>& info) {
                             return info.param == 0 ? std::string("None")
                                                    : std::to_string(info.param) + "Minute";
                         });

// ---- Swapped breaks ----

// The scheduler swaps b1 and b2 after b1 aired: each split names the move of its aired b1 as aired,
// and b2, now at b1's time, airs late on every split.
TEST_F(SplitPartsTest, SwappedBreaksAreNamedByEachSplitAsWhatBecameOfThem) {
    Station({{5, "b1"}, {40, "b2"}, {600, "z"}}, true, 1);
    Run(25);
    Deliver({{5, "b2"}, {40, "b1"}, {600, "z"}});
    Run(60);
    const std::string moved =
        cBreakAccount::MovedText(At(5), At(40), cBreakAccount::Outcome::Aired, By::None);
    EXPECT_THAT(AppLogLinesWith("[Code:ADT7]", true), ElementsAre(FromSplit(1, moved), FromSplit(2, moved)));
    for (int16_t n = 1; n <= 2; ++n) {
        EXPECT_EQ(Aired(n, "b1"), 1) << StartsText();
        EXPECT_EQ(Aired(n, "b2"), 1) << StartsText();
    }
}

} // namespace
