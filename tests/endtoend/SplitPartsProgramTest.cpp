// Each split's part of each break on the real program, on stations whose splits' logs differ (a
// break on some splits only, parts of other lengths and references on each), with the scheduler's
// deliveries written whole aside and renamed in place, to one split or to every split, at once or
// seconds apart: every split's part of every break airs once or is named, and the application log
// and the note of aired breaks (read as a start reads it) say so split by split.
//
// Another split's aired break moved onto a split's own break's time: the own break airs at its
// time, the moved one not again, and only the moved split names the move. A part delivered to one
// split after its time, where another split's part aired: named at once by that split where no late
// allowance is set, aired late within one. A break moved onto a time that passes while the break
// before plays, each split taking its log in when it comes: it airs late on every split, once. A
// break merged into one that aired: its items air late on every split, the aired ones not again
// (named). An aired break moved later with new items: only the new ones air. The operator's Play of
// a break before its time and then Re-Cue, or a master's LOG PLAY and LOG RECUE: it airs at its
// time; a master's LOG CUE of the break it fired early does not air it again.
//
// Every step sets its breaks up with a delivery of its own, seconds ahead; where a busy machine
// made the step's premise false (its break aired too late for the delivery after it), the step
// is taken again with later breaks under other references.
#include "endtoend/BreakAccountStation.h"
#include "endtoend/DisplayProgramTest.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/MinuteStation.h"
#include "endtoend/ProgramTest.h"
#include "foundation/BreakReferences.h"
#include "foundation/cAiredBreaks.h"
#include "platform/DateTimeHelper.h"
#include "support/scenario/ProgramStation.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace SplitPartsEndToEnd {

using namespace BreakAccountEndToEnd;
using namespace EndToEnd;

// How often the program looks for new logs (the station's check interval).
constexpr double kCheckInterval = 0.5;
// The program's own time (besides its waits for a processor) a delivery may take to be taken in:
// many check intervals.
constexpr double kTakeInSeconds = 8;
// The late allowance of the stations that have one, in minutes.
constexpr int32_t kAllowanceMinutes = 1;

// A split's part of a break as a step sets it up.
struct Part {
    int16_t Split = 0;
    float At = 0;
    std::vector<LogLine> Lines;

    std::vector<std::string> References() const {
        std::vector<std::string> references;
        for (const LogLine& line : Lines) {
            references.push_back(line.Reference);
        }
        return references;
    }
    double Length() const {
        double length = 0;
        for (const LogLine& line : Lines) {
            length += line.Length;
        }
        return length;
    }
};

template <class Fixture> class SplitPartsFixture : public BreakAccountHarness<Fixture> {
protected:
    using Base = BreakAccountHarness<Fixture>;
    using Base::AllPlayed;
    using Base::Day;
    using Base::Deliver;
    using Base::Delivered;
    using Base::m_master;
    using Base::m_output;
    using Base::m_program;
    using Base::m_splits;
    using Base::m_station;
    using Base::PlayLog;
    using Base::Root;
    using Base::StandsOn;

    // The station of that many splits with that late allowance (minutes, 0: none), its only
    // built break a quarter of an hour away (the steps deliver their own), and the program
    // started on it with a slave greeted.
    void StartStation(int16_t splits, int32_t allowance, bool withMaster,
                      const std::map<QString, QString>& environment = {}) {
        ASSERT_NO_FATAL_FAILURE(this->BuildStation(900, 60, 1, withMaster, splits, allowance));
        for (int16_t split = 1; split <= splits; ++split) {
            for (const LogLine& line : Delivered(split)) {
                const bool known = std::any_of(m_carts.begin(), m_carts.end(),
                                               [&](const LogLine& cart) { return cart.Cart == line.Cart; });
                if (line.Cart != "TSTRETCH" && !known) {
                    m_carts.push_back(line);
                }
            }
        }
        std::stable_sort(m_carts.begin(), m_carts.end(),
                         [](const LogLine& a, const LogLine& b) { return a.Length < b.Length; });
        ASSERT_GE(m_carts.size(), 3u);
        ASSERT_NO_FATAL_FAILURE(this->StartProgram(environment));
        ASSERT_NO_FATAL_FAILURE(this->GreetSlave());
    }

    // The split's part at that time: `items` lines of the station's shortest carts (its longest,
    // where long), each under the reference "<name>-<split>-<item>".
    Part MakePart(int16_t split, float at, const std::string& name, int items, bool longCarts = false) const {
        Part part{split, at, {}};
        for (int item = 1; item <= items; ++item) {
            const std::size_t place = static_cast<std::size_t>(item - 1 + split) % 3;
            LogLine line = m_carts[longCarts ? m_carts.size() - 1 - place : place];
            line.At = at;
            line.Title = name;
            line.Reference = name + "-" + std::to_string(split) + "-" + std::to_string(item);
            part.Lines.push_back(line);
        }
        return part;
    }

    // The time of a step's first break, lead seconds on, once every break a step set up before
    // has had its time and length (a try whose premise a busy machine made false leaves its breaks
    // to air).
    float StepTime(double lead) {
        WaitUntilTime(m_clear);
        return static_cast<float>(std::ceil(LocalNow() + lead));
    }

    // Delivers every split's log with the parts added, at once, and waits until the station stands
    // on the earliest of them. False where that came less than lead seconds before its time (a
    // busy machine kept the program waiting); a failure where the program, given the seconds,
    // did not come to it.
    bool SetUpParts(const std::vector<Part>& parts, double lead) {
        float earliest = 1e9f;
        for (const Part& part : parts) {
            earliest = std::min(earliest, part.At);
            m_clear = std::max(m_clear, std::ceil(part.At + part.Length()) + 2.0);
            m_longest = std::max(m_longest, part.Length());
        }
        EXPECT_TRUE(Deliver([&](int16_t split, std::vector<LogLine>& lines) {
            for (const Part& part : parts) {
                if (part.Split == split) {
                    lines.insert(lines.end(), part.Lines.begin(), part.Lines.end());
                }
            }
        }));
        const std::string date = Scenario::NetworkDate(SDate{Day(), earliest});
        const double from = m_program.Waits.Mark();
        std::string stands;
        m_program.WaitWhileRunning(
            [&] {
                // Asked a few times a second, not in a flood of questions.
                SocketTest::Settle(250);
                stands = StandsOn(Sender::Slave);
                return stands == date || LocalNow() > earliest;
            },
            kTakeInSeconds + m_longest);
        const double ahead = earliest - LocalNow();
        if (stands != date) {
            // Its own time (besides its waits) was enough for the take-in many times over, after
            // the end of any break still on air (a late one).
            EXPECT_LT(m_program.Waits.Unexplained(from, m_program.Waits.Mark()), kTakeInSeconds + m_longest)
                << "the station stood on " << stands << ", not on the delivered " << date;
            return false;
        }
        if (ahead < lead) {
            std::printf("the station stood on the step's first break only %.1f s before its time\n", ahead);
            return false;
        }
        return true;
    }

    // Runs the step (given its try, from 1) until it says its premise held, three tries at most, each
    // with its breaks later than the last's and under other references; skips the test naming the
    // premise where no try had it (the caller returns on IsSkipped()). A step that failed is not
    // taken again.
    void UntilThePremiseHolds(const std::string& premise, const std::function<bool(int)>& step) {
        constexpr int kTries = 3;
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            const int failedBefore = Failures();
            if (step(attempt) || Failures() != failedBefore) {
                return;
            }
            std::printf("%s: not so in try %d, taken again with later breaks\n", premise.c_str(), attempt);
        }
        GTEST_SKIP() << premise << ": not so in any of " << kTries << " tries";
    }

    // How many failures the test has had so far.
    static int Failures() {
        const ::testing::TestResult* result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int failures = 0;
        for (int n = 0; n < result->total_part_count(); ++n) {
            failures += result->GetTestPartResult(n).failed() ? 1 : 0;
        }
        return failures;
    }

    // Waits until the local time, or the condition, comes.
    void WaitUntilTime(double local, const std::function<bool()>& unless = {}) {
        m_program.WaitWhileRunning([&] { return LocalNow() >= local || (unless && unless()); },
                                   std::max(0.0, local - LocalNow()) + 30);
    }
    // Waits until every part has aired whole: a failure (and False) where one has not a minute past
    // the latest's time besides the program's waits.
    bool WaitAired(const std::vector<Part>& parts) {
        std::vector<std::vector<std::string>> references;
        double latest = 0;
        for (const Part& part : parts) {
            references.push_back(part.References());
            latest = std::max(latest, static_cast<double>(part.At));
        }
        const bool aired = m_program.WaitWhileRunning([&] { return AllPlayed(PlayLog(), references); },
                                                      std::max(0.0, latest - LocalNow()) + 60);
        EXPECT_TRUE(aired) << "a part did not air: " << ::testing::PrintToString(references) << "\n"
                           << PlayLog();
        return aired;
    }

    // Each split's log delivered in turn, `apart` seconds between two, with the lines at `from`
    // moved to `to`: the moments each split's log came (a failure where one could not be written).
    std::vector<double> MoveApart(double apart, float from, float to) {
        const std::vector<double> delivered = this->DeliverApart(
            apart, [&](int16_t, std::vector<LogLine>& lines) { this->Move(lines, from, to); });
        EXPECT_EQ(delivered.size(), static_cast<std::size_t>(m_splits));
        if (!delivered.empty()) {
            std::printf("the logs went %.3f to %.3f s after the time they moved the break to\n",
                        delivered.front() - to, delivered.back() - to);
        }
        return delivered;
    }
    // Waits until the local time, or until an item of the parts has aired twice.
    void WaitWhileNoneTwice(const std::vector<Part>& parts, double local) {
        std::vector<std::vector<std::string>> all;
        for (const Part& part : parts) {
            all.push_back(part.References());
        }
        WaitUntilTime(local, [&] { return this->AnyTwice(PlayLog(), all); });
    }

    // ---- What the application log and the note say ----
    std::string When(float seconds) const { return DateTimeHelper::FormatSD(SDate{Day(), seconds}, 2); }
    static std::string FromSplit(int16_t split, const std::string& text) {
        return "Split " + std::to_string(split) + ":" + text;
    }
    std::string MovedText(float from, float to) const {
        return "[Code:ADT7] The scheduler moved the " + When(from) + " break, which aired, to " +
               DateTimeHelper::SecondsToText(to, 2) + ": it does not air there";
    }
    std::string DeliveredLateText(float at) const {
        return "[Code:ADT8] The " + When(at) + " break was delivered after its time and does not air";
    }
    std::string ItemsAiredText(float at, const std::vector<std::string>& references) const {
        std::string list;
        for (const std::string& reference : references) {
            list += (list.empty() ? "" : ", ") + reference;
        }
        const bool one = references.size() == 1;
        return "[Code:ADT9] The scheduler put into the " + When(at) + " break " +
               (one ? std::string("an item that has")
                    : std::to_string(references.size()) + " items that have") +
               " aired already on this split (" + list + "): the break airs without " + (one ? "it" : "them");
    }
    // The application log's lines with a code of the break account's or the automation's
    // (ADT...) that name the break at that time, from any split.
    std::vector<std::string> CodedLinesNaming(float at) const {
        std::vector<std::string> found;
        for (const std::string& line : AppLogLinesWith(Root(), When(at))) {
            if (line.find("[Code:ADT") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
    // How many of the application log's lines hold the text.
    std::size_t AppLogCount(const std::string& text) const { return AppLogLinesWith(Root(), text).size(); }

    // A check of the note of aired breaks, made once the program has stopped, as a start reads it.
    void CheckNote(std::function<void(cAiredBreaks&)> check) { m_noteChecks.push_back(std::move(check)); }
    // Stops the program and makes the checks of the note.
    void StopAndCheckTheNote() {
        ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
        cAiredBreaks note(m_station.ToolDataFolder + "/AiredBreaks");
        for (const std::function<void(cAiredBreaks&)>& check : m_noteChecks) {
            check(note);
        }
    }
    // The note has every item of the part as one that aired on its split.
    void ExpectNotedAired(cAiredBreaks& note, const Part& part) {
        for (const std::string& reference : part.References()) {
            EXPECT_TRUE(note.KeyAired(part.Split, Day(), BreakReferences::HashOf(reference)))
                << "split " << part.Split << ": " << reference;
        }
    }
    // The note's outcome of the split's part at that time: begun, and named or not.
    void ExpectNoted(cAiredBreaks& note, int16_t split, float at, bool began, bool named) {
        const SDate date{Day(), at};
        EXPECT_EQ(note.Began(split, date), began) << "split " << split << ", " << When(at);
        EXPECT_EQ(note.Named(split, date), named) << "split " << split << ", " << When(at);
    }

    std::vector<LogLine> m_carts;
    // When every break set up so far has had its time and length, and the longest of them.
    double m_clear = 0;
    double m_longest = 0;
    std::vector<std::function<void(cAiredBreaks&)>> m_noteChecks;
};

using SplitPartsProgramTest = SplitPartsFixture<ProgramTest>;

// ---- Another split's aired break moved onto a split's own; a part delivered late to one split ----

class SplitPartsOwnAndLateTest : public SplitPartsProgramTest,
                                 public ::testing::WithParamInterface<int32_t> {};

// Before, the account counted a time as aired when any split began it, and a move copied the
// moved split's start to the new time: split 1's own break there never aired and nothing named
// it. And a part delivered to one split after its time, where another split's part had aired, was
// named by no one in the run (with an allowance it neither aired nor was named).
TEST_P(SplitPartsOwnAndLateTest, AnOwnBreakAirsUnderAnotherSplitsMovedOneAndALatePartIsNamedOrAirsLate) {
    const int32_t allowance = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartStation(3, allowance, false));

    // Split 2's B1 alone at t1; split 1's own D and split 3's own S at t2, 20 s on. Once B1 has
    // aired, the scheduler delivers split 2's log alone with B1 at t2.
    UntilThePremiseHolds(
        "split 2's break aired in time for its move ahead of the other splits' breaks", [&](int attempt) {
            const std::string name = "O" + std::to_string(attempt);
            const float t1 = StepTime(10);
            const float t2 = t1 + 20;
            const Part b1 = MakePart(2, t1, name + "B", 2);
            const Part d = MakePart(1, t2, name + "D", 2);
            const Part s = MakePart(3, t2, name + "S", 3);
            if (!SetUpParts({b1, d, s}, 6) || !WaitAired({b1}) || LocalNow() > t2 - 6) {
                return false;
            }
            EXPECT_TRUE(DeliverTo(2, [&](std::vector<LogLine>& lines) { Move(lines, t1, t2); }));
            std::printf("split 2's delivery went %.3f s before t2\n", t2 - LocalNow());
            // Past t2 and every part's length: each airs, and nothing again.
            WaitWhileNoneTwice({b1, d, s}, t2 + std::max(b1.Length(), std::max(d.Length(), s.Length())) + 4);
            const std::string playLog = PlayLog();
            ExpectAiredOnceAt(playLog, 1, d.References(), t2, "split 1's own D");
            ExpectAiredOnceAt(playLog, 3, s.References(), t2, "split 3's own S");
            ExpectAiredOnceAt(playLog, 2, b1.References(), t1, "split 2's B1 at its first time");
            // Named once, by split 2 alone; nothing names t2.
            EXPECT_EQ(AppLogCount(FromSplit(2, MovedText(t1, t2))), 1u)
                << ::testing::PrintToString(AppLogLines(Root()));
            EXPECT_EQ(AppLogCount(MovedText(t1, t2)), 1u);
            EXPECT_TRUE(CodedLinesNaming(t2).empty()) << ::testing::PrintToString(CodedLinesNaming(t2));
            CheckNote([=, this](cAiredBreaks& note) {
                ExpectNoted(note, 1, t2, true, false);
                ExpectNoted(note, 3, t2, true, false);
                ExpectNoted(note, 2, t1, true, false);
                ExpectNotedAired(note, d);
                ExpectNotedAired(note, s);
            });
            return true;
        });
    if (IsSkipped()) {
        return;
    }

    // Split 1's E alone at t3; once it aired, split 2's log alone gains a part at t3.
    UntilThePremiseHolds(
        "split 1's part aired in time for a delivery to split 2 well within the late allowance",
        [&](int attempt) {
            const std::string name = "L" + std::to_string(attempt);
            const float t3 = StepTime(10);
            const Part e1 = MakePart(1, t3, name + "E", 2);
            const Part e2 = MakePart(2, t3, name + "E", 2);
            if (!SetUpParts({e1}, 6) || !WaitAired({e1}) || LocalNow() > t3 + 30) {
                return false;
            }
            EXPECT_TRUE(DeliverTo(2, [&](std::vector<LogLine>& lines) {
                lines.insert(lines.end(), e2.Lines.begin(), e2.Lines.end());
            }));
            const double delivered = LocalNow();
            std::printf("split 2's part went %.3f s after its time\n", delivered - t3);
            if (allowance == 0) {
                // Named at once, by split 2: it never airs.
                const std::string named = FromSplit(2, DeliveredLateText(t3));
                EXPECT_TRUE(m_program.WaitWhileRunning([&] { return AppLogCount(named) > 0; }, 5))
                    << ::testing::PrintToString(AppLogLines(Root()));
                WaitUntilTime(LocalNow() + e2.Length() + 2,
                              [&] { return FirstStart(PlayLog(), e2.References()) >= 0; });
                EXPECT_LT(FirstStart(PlayLog(), e2.References()), 0) << "split 2's part aired after its time";
                EXPECT_EQ(AppLogCount(named), 1u);
                EXPECT_EQ(AppLogCount(DeliveredLateText(t3)), 1u) << "named by another split";
            } else {
                // Within the allowance: it airs late, at once.
                WaitAired({e2});
                ExpectAiredOnceAt(PlayLog(), 2, e2.References(), delivered, "split 2's part delivered late",
                                  kCheckInterval);
                EXPECT_TRUE(CodedLinesNaming(t3).empty()) << ::testing::PrintToString(CodedLinesNaming(t3));
            }
            ExpectAiredOnceAt(PlayLog(), 1, e1.References(), t3, "split 1's part");
            CheckNote([=, this](cAiredBreaks& note) {
                ExpectNoted(note, 1, t3, true, false);
                ExpectNoted(note, 2, t3, allowance != 0, allowance == 0);
                ExpectNotedAired(note, e1);
                if (allowance != 0) {
                    ExpectNotedAired(note, e2);
                }
            });
            return true;
        });
    if (IsSkipped()) {
        return;
    }
    StopAndCheckTheNote();
}

INSTANTIATE_TEST_SUITE_P(Allowances, SplitPartsOwnAndLateTest, ::testing::Values(0, kAllowanceMinutes),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param == 0 ? std::string("NoAllowance") : std::string("OneMinute");
                         });

// ---- A break moved onto a time that passes while the break before plays ----

// The splits' logs written at once, or one after another 3 s apart.
class SplitPartsTakenInTest : public SplitPartsProgramTest, public ::testing::WithParamInterface<double> {};

// Before, the splits that took the log in first aired the moved break and the others lost it,
// named nowhere.
TEST_P(SplitPartsTakenInTest, ABreakMovedOntoATimeThatPassesWhileTheOneBeforePlaysAirsLateOnEverySplit) {
    const double apart = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartStation(4, kAllowanceMinutes, false));
    // b1 at t on every split, of the longest carts (split 4's a line longer); b2 30 s on (split
    // 3's of one line). 2 s into b1 the scheduler moves b2 to t + 5.
    UntilThePremiseHolds(
        "b1 played on every split when the first log came and when b2's new time passed", [&](int attempt) {
            const std::string name = "M" + std::to_string(attempt);
            const float t = StepTime(10);
            const float movedTo = t + 5;
            const float old = t + 30;
            std::vector<Part> b1;
            std::vector<Part> b2;
            for (int16_t split = 1; split <= 4; ++split) {
                b1.push_back(MakePart(split, t, name + "A", split == 4 ? 4 : 3, true));
                b2.push_back(MakePart(split, old, name + "B", split == 3 ? 1 : 2));
            }
            std::vector<Part> parts = b1;
            parts.insert(parts.end(), b2.begin(), b2.end());
            if (!SetUpParts(parts, 6)) {
                return false;
            }
            WaitUntilTime(t + 2);
            const std::vector<double> delivered = MoveApart(apart, old, movedTo);
            if (delivered.size() != 4) {
                return true;
            }
            // Each split airs b2 once; past its old time nothing airs again.
            WaitAired(b2);
            WaitWhileNoneTwice(parts, old + 4);

            // The premise: b1 began on every split before the first log came, and ended on none
            // before b2's new time or before that log came.
            const std::string playLog = PlayLog();
            for (const Part& part : b1) {
                const double start = FirstStart(playLog, part.References());
                if (start < 0 || start > delivered.front() ||
                    start + part.Length() < std::max(static_cast<double>(movedTo), delivered.front())) {
                    std::printf("split %d's b1 began %.3f s after its time\n", part.Split, start - t);
                    return false;
                }
            }
            for (std::size_t n = 0; n < b2.size(); ++n) {
                const Part& part = b2[n];
                SCOPED_TRACE("split " + std::to_string(part.Split) + ", b2");
                for (const std::string& reference : part.References()) {
                    EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference;
                }
                const double start = FirstStart(playLog, part.References());
                EXPECT_GE(start, movedTo - 0.05) << "it aired before its new time";
                EXPECT_GE(start, delivered[n] - 0.05) << "it aired before its split had the log";
                EXPECT_LE(start, movedTo + 60.0 * kAllowanceMinutes) << "it aired past the late allowance";
                std::printf("split %d, b2: started %.3f s after its new time, %.3f s after its log came\n",
                            part.Split, start - movedTo, start - delivered[n]);
            }
            for (const Part& part : b1) {
                for (const std::string& reference : part.References()) {
                    EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference;
                }
            }
            EXPECT_TRUE(CodedLinesNaming(movedTo).empty())
                << ::testing::PrintToString(CodedLinesNaming(movedTo));
            EXPECT_TRUE(CodedLinesNaming(old).empty()) << ::testing::PrintToString(CodedLinesNaming(old));
            CheckNote([=, this](cAiredBreaks& note) {
                for (const Part& part : b2) {
                    ExpectNoted(note, part.Split, movedTo, true, false);
                    ExpectNotedAired(note, part);
                }
            });
            return true;
        });
    if (IsSkipped()) {
        return;
    }
    StopAndCheckTheNote();
}

INSTANTIATE_TEST_SUITE_P(Deliveries, SplitPartsTakenInTest, ::testing::Values(0.0, 5.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 0 ? std::string("AtOnce") : std::string("SecondsApart");
                         });

// ---- Items merged into an aired break; an aired break moved later with new items ----

// Before, the items a delivery put at an aired break's time were named nowhere and aired on some
// splits only; an aired break moved later with some items changed aired whole again.
TEST_F(SplitPartsProgramTest, ItemsPutInAnAiredBreakAirOnceEachAndTheAiredOnesAreNamed) {
    ASSERT_NO_FATAL_FAILURE(StartStation(3, kAllowanceMinutes, false));

    // b0 at t on every split, b1 30 s on (split 2's of three lines); once b0 has aired, the
    // scheduler moves b1's lines into b0's, one split's log at a time, 2 s apart.
    UntilThePremiseHolds("b0 aired in time for the merge well within the late allowance", [&](int attempt) {
        const std::string name = "G" + std::to_string(attempt);
        const float t = StepTime(10);
        const float old = t + 30;
        std::vector<Part> b0;
        std::vector<Part> b1;
        for (int16_t split = 1; split <= 3; ++split) {
            b0.push_back(MakePart(split, t, name + "A", 2));
            b1.push_back(MakePart(split, old, name + "B", split == 2 ? 3 : 2));
        }
        std::vector<Part> parts = b0;
        parts.insert(parts.end(), b1.begin(), b1.end());
        if (!SetUpParts(parts, 6) || !WaitAired(b0) || LocalNow() > t + 20) {
            return false;
        }
        const std::vector<double> delivered = MoveApart(2, old, t);
        if (delivered.size() != 3) {
            return true;
        }
        WaitAired(b1);
        WaitWhileNoneTwice(parts, old + 4);

        const std::string playLog = PlayLog();
        // The merged items air late on each split once it has its log; a split that takes its
        // log in while another airs them waits for that.
        double before = 0;
        for (std::size_t n = 0; n < b1.size(); ++n) {
            ExpectAiredOnceAt(playLog, b1[n].Split, b1[n].References(), delivered[n],
                              "b1's items merged into b0", kCheckInterval + before);
            before += b1[n].Length();
            for (const std::string& reference : b0[n].References()) {
                EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference;
            }
            // Each split names the items of its part that aired already, once.
            EXPECT_EQ(AppLogCount(FromSplit(b0[n].Split, ItemsAiredText(t, b0[n].References()))), 1u)
                << ::testing::PrintToString(AppLogLinesWith(Root(), "[Code:ADT"));
        }
        EXPECT_EQ(CodedLinesNaming(t).size(), 3u)
            << ::testing::PrintToString(AppLogLinesWith(Root(), "[Code:ADT"));
        EXPECT_TRUE(CodedLinesNaming(old).empty()) << ::testing::PrintToString(CodedLinesNaming(old));
        CheckNote([=, this](cAiredBreaks& note) {
            for (std::size_t n = 0; n < b1.size(); ++n) {
                ExpectNoted(note, b0[n].Split, t, true, false);
                ExpectNotedAired(note, b0[n]);
                ExpectNotedAired(note, b1[n]);
            }
        });
        return true;
    });
    if (IsSkipped()) {
        return;
    }

    // c at t on every split (split 3's of two lines); once it has aired, every split's log is
    // delivered at once with it 20 s later, its first line kept and the others new.
    UntilThePremiseHolds("the break aired in time for its move ahead of its new time", [&](int attempt) {
        const std::string name = "K" + std::to_string(attempt);
        const float t = StepTime(10);
        const float movedTo = t + 20;
        std::vector<Part> before;
        std::vector<Part> after;
        for (int16_t split = 1; split <= 3; ++split) {
            before.push_back(MakePart(split, t, name + "C", split == 3 ? 2 : 3));
            Part moved = before.back();
            moved.At = movedTo;
            for (std::size_t line = 0; line < moved.Lines.size(); ++line) {
                moved.Lines[line].At = movedTo;
                if (line > 0) {
                    moved.Lines[line].Reference =
                        name + "N-" + std::to_string(split) + "-" + std::to_string(line);
                }
            }
            after.push_back(moved);
        }
        if (!SetUpParts(before, 6) || !WaitAired(before) || LocalNow() > movedTo - 6) {
            return false;
        }
        double longest = 0;
        for (const Part& part : before) {
            longest = std::max(longest, part.Length());
        }
        m_clear = std::max(m_clear, std::ceil(movedTo + longest) + 2);
        EXPECT_TRUE(Deliver([&](int16_t split, std::vector<LogLine>& lines) {
            std::erase_if(lines, [&](const LogLine& line) { return line.At == t; });
            const Part& moved = after[static_cast<std::size_t>(split - 1)];
            lines.insert(lines.end(), moved.Lines.begin(), moved.Lines.end());
        }));
        std::printf("the move went %.3f s before the new time\n", movedTo - LocalNow());
        std::vector<Part> added;
        for (const Part& moved : after) {
            added.push_back(moved);
            added.back().Lines.erase(added.back().Lines.begin());
        }
        WaitAired(added);
        std::vector<Part> all = before;
        all.insert(all.end(), added.begin(), added.end());
        WaitWhileNoneTwice(all, movedTo + longest + 3);

        const std::string playLog = PlayLog();
        for (std::size_t n = 0; n < after.size(); ++n) {
            const int16_t split = after[n].Split;
            // The new items air at the new time; the kept one, and those replaced, not again.
            ExpectAiredOnceAt(playLog, split, added[n].References(), movedTo,
                              "the new items of the moved break");
            for (const std::string& reference : before[n].References()) {
                EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference;
            }
            EXPECT_EQ(AppLogCount(FromSplit(split, ItemsAiredText(movedTo, {after[n].Lines[0].Reference}))),
                      1u)
                << ::testing::PrintToString(AppLogLinesWith(Root(), "[Code:ADT"));
        }
        // Only those lines name the new time; nothing names the old one (the break airs, so no
        // move of an aired break is named).
        EXPECT_EQ(CodedLinesNaming(movedTo).size(), 3u)
            << ::testing::PrintToString(CodedLinesNaming(movedTo));
        EXPECT_TRUE(CodedLinesNaming(t).empty()) << ::testing::PrintToString(CodedLinesNaming(t));
        CheckNote([=, this](cAiredBreaks& note) {
            for (std::size_t n = 0; n < after.size(); ++n) {
                ExpectNoted(note, after[n].Split, movedTo, true, false);
                ExpectNotedAired(note, added[n]);
            }
        });
        return true;
    });
    if (IsSkipped()) {
        return;
    }
    StopAndCheckTheNote();
}

// ---- A break played early, then cued back before its time ----

// Who plays the break early and cues it back: the operator's keys (Play, then Re-Cue 2 s later),
// or the network master's LOG PLAY of the break and its LOG RECUE 2 s later, or its LOG CUE of the
// break once that play has ended (as a master sends the break it stands on again after its own
// resync).
struct EarlyPlay {
    const char* What;
    bool ByTheOperator;
    bool ReCue;
};

class SplitPartsDisplayTest : public SplitPartsFixture<DisplayProgramTest> {};

// Before, a break played early and re-cued came back drawn as aired and the clock did not start
// it: it never aired at its time, and the note had it left out by whoever re-cued it.
TEST_F(SplitPartsDisplayTest, ABreakPlayedEarlyAndReCuedAirsAtItsTimeAndOneCuedByNameDoesNot) {
    ASSERT_NO_FATAL_FAILURE(
        StartStation(2, kAllowanceMinutes, true, m_x.ProgramEnvironment(Path("lsan.supp"))));
    const std::string main = m_x.Window("^Lumora Network ZE by");
    ASSERT_FALSE(main.empty());
    const std::vector<EarlyPlay> plays = {{"the operator's Play and Re-Cue", true, true},
                                          {"the master's LOG PLAY and LOG RECUE", false, true},
                                          {"the master's LOG PLAY and LOG CUE", false, false}};
    for (const EarlyPlay& play : plays) {
        SCOPED_TRACE(play.What);
        // The break at t on both splits: of the longest carts (split 2's of two lines), played 12 s
        // before its time; or of two short lines, played 14 s before it.
        UntilThePremiseHolds(
            std::string(play.What) + " began the break and cued it back before its time", [&](int attempt) {
                const std::string name = std::string(play.ByTheOperator ? "P"
                                                     : play.ReCue       ? "R"
                                                                        : "C") +
                                         std::to_string(attempt);
                const float t = StepTime(20);
                const std::vector<Part> parts =
                    play.ReCue
                        ? std::vector<Part>{MakePart(1, t, name, 3, true), MakePart(2, t, name, 2, true)}
                        : std::vector<Part>{MakePart(1, t, name, 2), MakePart(2, t, name, 2)};
                if (!SetUpParts(parts, 14)) {
                    return false;
                }
                const std::string date = Scenario::NetworkDate(SDate{Day(), t});
                WaitUntilTime(t - (play.ReCue ? 12 : 14));
                const std::size_t heard = m_master.LastReceived().size();
                const double played = LocalNow();
                if (play.ByTheOperator) {
                    m_x.Press(main, {"ctrl+space"});
                } else {
                    Send(Sender::Master, "LOG PLAY " + date);
                }
                if (play.ReCue) {
                    WaitUntilTime(played + 2);
                } else if (!WaitAired(parts)) {
                    return true;
                }
                // The master heard the break on air before the cue back.
                const bool began =
                    m_master.LastReceived().find("<itemDate>" + date + "</itemDate><mode>playing</mode>",
                                                 heard) != std::string::npos;
                if (play.ByTheOperator) {
                    m_x.Press(main, {"ctrl+BackSpace"});
                } else {
                    Send(Sender::Master, play.ReCue ? std::string("LOG RECUE") : "LOG CUE " + date + ",0");
                }
                const double back = LocalNow();
                std::printf("%s: played %.3f s and cued back %.3f s before its time\n", play.What, t - played,
                            t - back);
                if (!began || back > t - 4) {
                    return false;
                }
                if (play.ReCue) {
                    WaitAired(parts);
                }
                WaitUntilTime(t + std::max(parts[0].Length(), parts[1].Length()) + 3);

                const std::string playLog = PlayLog();
                for (const Part& part : parts) {
                    SCOPED_TRACE("split " + std::to_string(part.Split));
                    double first = -1;
                    for (const std::string& reference : part.References()) {
                        // The early play: an item that ended before the cue back; then the clock's.
                        int early = 0;
                        int onTime = 0;
                        for (const double start : PlayLogStarts(playLog, reference)) {
                            (start < t - 0.05 ? early : onTime) += 1;
                            EXPECT_TRUE(start >= t - 0.05 || start < back)
                                << reference << " started " << start - t;
                            if (start >= t - 0.05) {
                                first = first < 0 ? start : std::min(first, start);
                            }
                        }
                        EXPECT_LE(early, 1) << reference;
                        if (!play.ReCue) {
                            EXPECT_EQ(early, 1) << reference << ": the early play did not air whole";
                        }
                        EXPECT_EQ(onTime, play.ReCue ? 1 : 0) << reference;
                    }
                    if (play.ReCue && first >= 0) {
                        const double beyond = LateBeyondWaitsAt(m_program.Waits, t, first - t);
                        EXPECT_LE(beyond, kMinuteLateBound)
                            << "it started " << first - t << " s after its time";
                        std::printf("split %d: started %.3f s after its time\n", part.Split, first - t);
                    }
                }
                EXPECT_TRUE(CodedLinesNaming(t).empty()) << ::testing::PrintToString(CodedLinesNaming(t));
                CheckNote([=, this](cAiredBreaks& note) {
                    for (const Part& part : parts) {
                        ExpectNoted(note, part.Split, t, true, false);
                        EXPECT_EQ(note.LeftOutBy(part.Split, SDate{Day(), t}), cAiredBreaks::By::None);
                        if (play.ReCue) {
                            for (const std::string& reference : part.References()) {
                                EXPECT_TRUE(
                                    note.KeyPlayed(part.Split, Day(), BreakReferences::HashOf(reference)))
                                    << reference;
                            }
                        }
                    }
                });
                return true;
            });
        if (IsSkipped()) {
            return;
        }
    }
    StopAndCheckTheNote();
}

} // namespace SplitPartsEndToEnd
