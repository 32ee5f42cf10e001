// A whole broadcast day across twelve splits, end to end: the scheduler's logs imported in
// their layouts, every break of the day cued, played and completed as the network master
// runs them (one of them dumped), a split group every hour, and midnight crossed into the
// next day's logs. Checked against what the master heard, the status lines, the reconcile
// files and the play log, with nothing lost.
#include "CoordinatorTest.h"

#include "foundation/cCSVFile.h"
#include "platform/BackgroundWriter.h"
#include "playout/LogItem.h"
#include "support/scenario/BroadcastDay.h"
#include "support/scenario/DayMaster.h"
#include "support/scenario/DayStation.h"

#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <sstream>

namespace {

using Scenario::BroadcastDay;
using Scenario::DayBreak;
using Scenario::DayMaster;
using Scenario::LogLayout;
using Step = DayMaster::Step;

// The master dumps its break this far in: past the first advert of every split (1 to 3 s),
// never on an advert's boundary (the carts are whole seconds).
constexpr double kDumpAfter = 3.5;
constexpr int32_t kNextDayBreaks = 2;
constexpr int16_t kSplits = BroadcastDay::kSplits;

std::string Text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// "2026-07-14 09:22:00" of a local day and time, for the findings.
std::string When(int32_t day, float seconds) {
    int32_t year = 0, month = 0, dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    char text[64];
    const auto time = static_cast<int32_t>(seconds);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, dayOfMonth, time / 3600,
                  time / 60 % 60, time % 60);
    return text;
}

std::string Where(int16_t split, int32_t day, float seconds) {
    return "split " + std::to_string(split) + " at " + When(day, seconds);
}

// The network date text of a local date-time of the summer day: UTC is an hour behind, so
// a break in the first hour of a day belongs to the UTC day before.
std::string SummerDateText(int32_t day, float seconds) {
    auto utc = static_cast<int32_t>(seconds) - 3600;
    if (utc < 0) {
        utc += 86400;
        --day;
    }
    int32_t year = 0, month = 0, dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, month, dayOfMonth, utc / 3600,
                  utc / 60 % 60, utc % 60);
    return text;
}

// What went wrong over a run, reported as a count and the first few, so that one broken
// rule does not bury the report under a thousand failures.
std::string Summary(const std::vector<std::string>& findings) {
    std::string text = std::to_string(findings.size()) + " finding(s):";
    for (std::size_t i = 0; i < findings.size() && i < 25; ++i) {
        text += "\n  " + findings[i];
    }
    return text;
}

// One step of the day as the test saw it.
struct StepRecord {
    Step What;
    DayMaster::Outcome Outcome;
    // The calls the network manager got and the hardware lines set (card 1, "line,value")
    // during the step.
    std::vector<std::string> Master;
    std::vector<std::string> Lines;
    // Right after the play command, by split (1..12): the log player's status and the items
    // of the split's current break.
    std::vector<int32_t> StatusAtPlay;
    std::vector<int32_t> ItemsAtPlay;
    // At the end of the step.
    bool AudioRunning = false;
    bool BreakRunning = false;
    bool SourceOn = false;
    bool MarkerOn = false;
    bool GroupOn = false;
    std::vector<int32_t> StatusAtEnd;
};

// One item a split is expected to play.
struct Expected {
    std::string Cart;
    int32_t Day = 0;
    // The break's or the group play's local time.
    float At = 0;
    // Seconds as played (stretched where the break is), and when the play ends (local
    // seconds after midnight).
    double Seconds = 0;
    double Ends = 0;
    std::string SchedulerRef;
    bool Group = false;
    // Cut off by the dump.
    bool Partial = false;
};

// One line of a reconcile file or one play-log record, as read back.
struct Played {
    std::string Cart;
    std::string Title;
    int32_t Day = 0;
    float Time = 0;
    double Seconds = 0;
    std::string SchedulerRef;
};

class BroadcastDayTest : public CoordinatorTest {
protected:
    void SetUp() override {
        CoordinatorTest::SetUp();
        // A summer day: local time is an hour ahead of UTC, so every date the master hears
        // shows the conversion.
        m_day = DateTimeHelper::DayFromYMD(2026, 7, 14);
        SetNowLocal(2026, 7, 14, 0, 0, 0);
        m_plan = std::make_unique<BroadcastDay>(m_day);
        std::string error;
        ASSERT_TRUE(m_plan->Write(Root(), ToolDataFolder, error)) << error;
        Scenario::ApplyDaySettings(*Settings);
        Scenario::ConfigureDayLines();
        PlayoutSystem = Scenario::MakeDayPlayout(Path(Scenario::kPlayLogFolder));
        for (int16_t n = 1; n <= kSplits; ++n) {
            SplitDisplays[n] = &Displays[n];
        }
        LoadProfile(m_day);
    }

    const BroadcastDay& Plan() const { return *m_plan; }

    // Runs the master's day, noting each step. The trace is off meanwhile: a day writes some
    // 13 MB of it, which adds half as much again to the run, and what is checked here is what
    // the peers and the files see.
    void RunDay() {
        GeneralHelper::SetDebugLevel(0);
        m_steps = DayMaster::Schedule(Plan(), kNextDayBreaks, kDumpAfter);
        DayMaster master(Coordinator());
        std::size_t networkMark = 0;
        std::size_t lineMark = 0;
        StepRecord record;
        master.BeforeStep = [&](const Step& step) {
            networkMark = Network.Calls.size();
            lineMark = HardwareCalls.Calls.size();
            record = StepRecord{};
            record.What = step;
        };
        master.AfterPlay = [&](const Step&) {
            record.StatusAtPlay.assign(kSplits + 1, 0);
            record.ItemsAtPlay.assign(kSplits + 1, 0);
            for (int16_t n = 1; n <= kSplits; ++n) {
                record.StatusAtPlay[n] = SplitAt(n).LogStatus();
                record.ItemsAtPlay[n] = SplitAt(n).CurrentBreak() ? SplitAt(n).CurrentBreak()->Count() : 0;
            }
        };
        master.AfterStep = [&](const Step& step, const DayMaster::Outcome& outcome) {
            record.Outcome = outcome;
            record.Master.assign(Network.Calls.begin() + static_cast<std::ptrdiff_t>(networkMark),
                                 Network.Calls.end());
            for (std::size_t i = lineMark; i < HardwareCalls.Calls.size(); ++i) {
                const std::string& call = HardwareCalls.Calls[i];
                if (call.rfind("Post 1,", 0) == 0) {
                    record.Lines.push_back(call.substr(7));
                }
            }
            record.AudioRunning = LineOn(Scenario::kAudioRunningLine);
            record.BreakRunning = LineOn(Scenario::kBreakRunningLine);
            record.SourceOn = LineOn(Scenario::kSourceLine);
            record.MarkerOn = LineOn(BroadcastDay::kMarkerLine);
            const int16_t group = step.What == Step::Kind::Group ? step.Group : step.GroupDuring;
            record.GroupOn = group > 0 && LineOn(BroadcastDay::kGroupLineBase + group);
            record.StatusAtEnd.assign(kSplits + 1, 0);
            for (int16_t n = 1; n <= kSplits; ++n) {
                record.StatusAtEnd[n] = SplitAt(n).LogStatus();
            }
            m_records.push_back(record);
        };
        master.RunAll(m_steps);
    }

    // The playable carts of the split's break, or none when the split sits it out.
    std::vector<std::string> Playing(int16_t split, const SDate& at) const {
        const DayBreak* planned = Plan().BreakAt(split, at.Day, at.Seconds);
        return planned != nullptr ? Plan().PlayableCarts(*planned) : std::vector<std::string>{};
    }

    // The stretch a split's break plays at: its stretch length over its recorded length.
    double Ratio(const DayBreak& planned) const {
        if (planned.StretchTo <= 0) {
            return 1;
        }
        double recorded = 0;
        for (const std::string& cart : Plan().PlayableCarts(planned)) {
            recorded += Plan().Cart(cart)->Seconds;
        }
        return planned.StretchTo / recorded;
    }

    // The seconds the break plays for in the split that plays it longest.
    double LongestSplitBreak(const SDate& at) const {
        double longest = 0;
        for (int16_t n = 1; n <= kSplits; ++n) {
            const DayBreak* planned = Plan().BreakAt(n, at.Day, at.Seconds);
            double seconds = 0;
            for (const std::string& cart : Playing(n, at)) {
                seconds += Plan().Cart(cart)->Seconds * Ratio(*planned);
            }
            longest = std::max(longest, seconds);
        }
        return longest;
    }

    // Everything the split should have played over the day, in the order the plays end (and
    // their records are written).
    std::vector<Expected> ExpectedPlays(int16_t split) const {
        std::vector<Expected> plays;
        std::map<int16_t, std::size_t> groupPlays;
        const auto playGroup = [&](int16_t group, const SDate& at, double after) {
            const std::vector<std::string> carts = Plan().GroupCarts(split, group);
            if (carts.empty()) {
                return;
            }
            Expected play;
            play.Cart = carts[groupPlays[group]++ % carts.size()];
            play.Day = at.Day;
            play.At = at.Seconds;
            play.Seconds = Plan().Cart(play.Cart)->Seconds;
            play.Ends = at.Seconds + after + play.Seconds;
            play.Group = true;
            plays.push_back(play);
        };
        for (const Step& step : m_steps) {
            if (step.What == Step::Kind::Group) {
                playGroup(step.Group, step.At, 0);
                continue;
            }
            if (step.GroupDuring > 0) {
                playGroup(step.GroupDuring, step.At, step.GroupDuringAfter);
            }
            const DayBreak* planned = Plan().BreakAt(split, step.At.Day, step.At.Seconds);
            if (planned == nullptr) {
                continue;
            }
            const double ratio = Ratio(*planned);
            double end = 0;
            for (std::size_t k = 0; k < planned->Carts.size(); ++k) {
                const Scenario::DayCart* cart = Plan().Cart(planned->Carts[k]);
                if (cart->Missing) {
                    continue;
                }
                Expected play;
                play.Cart = cart->Reference;
                play.Day = step.At.Day;
                play.At = step.At.Seconds;
                play.Seconds = cart->Seconds * ratio;
                play.SchedulerRef =
                    Plan().Layout(split) == LogLayout::Records ? std::string() : planned->SchedulerRefs[k];
                end += play.Seconds;
                play.Ends = step.At.Seconds + end;
                if (step.DumpAfter > 0 && end > step.DumpAfter) {
                    play.Partial = true;
                    plays.push_back(play);
                    break;
                }
                plays.push_back(play);
            }
        }
        std::stable_sort(plays.begin(), plays.end(), [](const Expected& a, const Expected& b) {
            return a.Day != b.Day ? a.Day < b.Day : a.Ends < b.Ends;
        });
        return plays;
    }

    // The split's reconcile lines of the day and the next, in order.
    std::vector<Played> ReconcileLines(int16_t split) const {
        std::vector<Played> lines;
        for (int32_t day = m_day; day <= m_day + 1; ++day) {
            const std::string text =
                ReadFile("src" + std::to_string(split) + "/" + BroadcastDay::LogName(day, "rec"));
            std::size_t start = 0;
            while (start < text.size()) {
                std::size_t end = text.find("\r\n", start);
                if (end == std::string::npos) {
                    end = text.size();
                }
                const std::string line = text.substr(start, end - start);
                start = end + 2;
                if (line.empty()) {
                    continue;
                }
                Played played;
                played.Cart = AdvertLog_FN::GetLogLineCart(line, 0);
                played.Title = AdvertLog_FN::GetLogLineTitle(line);
                played.Day = day;
                played.Time = AdvertLog_FN::GetLogLineTime(line);
                played.Seconds = AdvertLog_FN::GetLogLineLength(line);
                played.SchedulerRef = twGeneral::TrimBlanks(AdvertLog_FN::GetLogLineSchedulerRef(line));
                lines.push_back(played);
            }
        }
        return lines;
    }

    // The play-log records of each split (index 1..12), in the order they were written.
    std::vector<std::vector<Played>> PlayLogRecords(std::vector<std::string>& findings) const {
        // The records are written beside the playout thread.
        BackgroundWriter::SettleAllForTests();
        std::vector<std::vector<Played>> records(kSplits + 1);
        for (int32_t day = m_day; day <= m_day + 1; ++day) {
            int32_t year = 0, month = 0, dayOfMonth = 0;
            DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
            char name[64];
            std::snprintf(name, sizeof name, "%s/PlayLog-%04d-%02d-%02d.tsv", Scenario::kPlayLogFolder, year,
                          month, dayOfMonth);
            cCSVFile file;
            if (file.OpenFile(Path(name), "") != cCSVFile::ErrNone) {
                findings.push_back(std::string("no play log ") + name);
                continue;
            }
            std::vector<std::string> fields;
            bool optional = false;
            while (file.ReadRecord(fields) == cCSVFile::ErrNone) {
                const int32_t source =
                    std::atoi(file.GetFieldFromRecordData("SourceId", fields, optional).c_str()) - 1000;
                if (source < 1 || source > kSplits) {
                    findings.push_back("play-log record of source " + std::to_string(source + 1000));
                    continue;
                }
                Played played;
                played.Cart = file.GetFieldFromRecordData("Reference", fields, optional);
                played.Day = day;
                played.Time = static_cast<float>(
                    std::atof(file.GetFieldFromRecordData("StartTime", fields, optional).c_str()));
                played.Seconds = std::atof(file.GetFieldFromRecordData("Duration", fields, optional).c_str());
                records[static_cast<std::size_t>(source)].push_back(played);
            }
            file.CloseFile();
        }
        return records;
    }

    int32_t m_day = 0;
    std::unique_ptr<BroadcastDay> m_plan;
    std::vector<Step> m_steps;
    std::vector<StepRecord> m_records;
};

TEST_F(BroadcastDayTest, EverySplitsLogIsImportedAsItsSchedulerPlannedIt) {
    for (int32_t day = m_day; day <= m_day + 1; ++day) {
        if (day != m_day) {
            Coordinator().OpenLogFileByDate(day);
        }
        for (int16_t n = 1; n <= kSplits; ++n) {
            SCOPED_TRACE(Where(n, day, 0));
            cSplit& split = SplitAt(n);
            EXPECT_EQ(split.CurrentLogFileName,
                      Path("work" + std::to_string(n) + "/" + BroadcastDay::LogName(day, "log")));
            const std::vector<DayBreak>& planned = Plan().Breaks(n, day);
            ASSERT_EQ(split.BreakCount(), static_cast<int32_t>(planned.size()));
            for (std::size_t i = 0; i < planned.size(); ++i) {
                const auto index = static_cast<int16_t>(i + 1);
                ASSERT_EQ(split.GetBreakTime(index), planned[i].Seconds) << "break " << index;
                const ItemListPtr items = split.GetBreak(index, 0, true);
                ASSERT_NE(items, nullptr);
                std::vector<std::string> carts;
                std::vector<std::string> references;
                float stretch = 0;
                for (int32_t k = 1; k <= items->Count(); ++k) {
                    const LogItemPtr item = items->Item(k);
                    if (item->HDReference() == "TSTRETCH") {
                        stretch = item->StretchLength();
                        continue;
                    }
                    carts.push_back(item->HDReference());
                    references.push_back(twGeneral::TrimBlanks(item->SchedulerReference()));
                }
                EXPECT_EQ(carts, planned[i].Carts) << "break " << index;
                EXPECT_EQ(stretch, static_cast<float>(planned[i].StretchTo)) << "break " << index;
                if (Plan().Layout(n) != LogLayout::Records) {
                    EXPECT_EQ(references, planned[i].SchedulerRefs) << "break " << index;
                }
            }
        }
    }
}

TEST_F(BroadcastDayTest, AWholeDayPlaysEveryBreakInEverySplitAndLosesNothing) {
    // The group the master plays during a break ends before that break does.
    ASSERT_GT(LongestSplitBreak(SDate{m_day, DayMaster::kGroupDuringBreak}),
              DayMaster::kGroupDuringAfter + 3);
    RunDay();
    ASSERT_EQ(m_records.size(), m_steps.size());

    // Each step was taken up and came to its end in time, each split playing exactly when
    // its log holds something to play at that time, and no status line left on.
    std::vector<std::string> steps;
    for (const StepRecord& record : m_records) {
        const Step& step = record.What;
        const std::string where = When(step.At.Day, step.At.Seconds);
        if (!record.Outcome.Cued || !record.Outcome.Played || !record.Outcome.Ended) {
            steps.push_back(where + ": cued " + Text(record.Outcome.Cued) + " played " +
                            Text(record.Outcome.Played) + " ended " + Text(record.Outcome.Ended));
            continue;
        }
        if (step.CueNext.Day > 0 && !record.Outcome.NextQueued) {
            steps.push_back(where + ": the cue given during the play was not queued");
        }
        if (step.GroupDuring > 0 && !record.Outcome.GroupDuringPlayed) {
            steps.push_back(where + ": the group played during the break did not start");
        }
        const int16_t group = step.What == Step::Kind::Group ? step.Group : step.GroupDuring;
        if (group > 0 && (record.GroupOn || record.AudioRunning)) {
            steps.push_back(where + ": a line left on after group " + std::to_string(group));
        }
        if (step.What == Step::Kind::Group) {
            if (record.Outcome.Seconds > 3.5) {
                steps.push_back(where + ": group " + std::to_string(step.Group) + " ended after " +
                                Text(record.Outcome.Seconds) + " s");
            }
            continue;
        }
        for (int16_t n = 1; n <= kSplits; ++n) {
            const std::vector<std::string> carts = Playing(n, step.At);
            const bool plays = !carts.empty();
            if ((record.StatusAtPlay[n] == 5) != plays) {
                steps.push_back(Where(n, step.At.Day, step.At.Seconds) + ": log player status " +
                                std::to_string(record.StatusAtPlay[n]) + " after the play");
            }
            const DayBreak* planned = Plan().BreakAt(n, step.At.Day, step.At.Seconds);
            const int32_t items =
                plays ? static_cast<int32_t>(carts.size()) + (planned->StretchTo > 0 ? 1 : 0) : 0;
            if (plays && record.ItemsAtPlay[n] != items) {
                steps.push_back(Where(n, step.At.Day, step.At.Seconds) + ": " +
                                std::to_string(record.ItemsAtPlay[n]) + " items in the break, not " +
                                std::to_string(items));
            }
            if (record.StatusAtEnd[n] != 18) {
                steps.push_back(Where(n, step.At.Day, step.At.Seconds) + ": log player status " +
                                std::to_string(record.StatusAtEnd[n]) + " at the end");
            }
        }
        const double longest = LongestSplitBreak(step.At);
        if (record.AudioRunning || record.BreakRunning || record.MarkerOn || !record.SourceOn) {
            steps.push_back(where + ": lines at the end: audio running " + Text(record.AudioRunning) +
                            ", break running " + Text(record.BreakRunning) + ", marker " +
                            Text(record.MarkerOn) + ", source " + Text(record.SourceOn));
        }
        // The break ends when its longest split ends (on the next engine tick; a group play
        // moves the clock on by the quarter second its button flashes).
        const double expectedEnd = step.DumpAfter > 0 ? step.DumpAfter : longest;
        const double late = step.GroupDuring > 0 ? 0.4 : 0.15;
        if (record.Outcome.Seconds < expectedEnd - 0.01 || record.Outcome.Seconds > expectedEnd + late) {
            steps.push_back(where + ": ended after " + Text(record.Outcome.Seconds) + " s, not " +
                            Text(expectedEnd));
        }
    }
    EXPECT_TRUE(steps.empty()) << Summary(steps);

    // The master hears each stage of each break exactly once, in order, with the break's
    // date; the dumped break only as dumped; each group play likewise.
    std::vector<std::string> master;
    const std::string dumpedDate = SummerDateText(Plan().DumpBreak().Day, Plan().DumpBreak().Seconds);
    // The near end, carrying the seconds left when the last split reported it, then the
    // other stages, and nothing else.
    const auto stages = [](std::vector<std::string> heard, const std::string& nearEnd,
                           const std::vector<std::string>& rest) {
        if (!nearEnd.empty()) {
            const bool first = !heard.empty() && heard.front().rfind(nearEnd, 0) == 0;
            const float left = first ? std::stof(heard.front().substr(nearEnd.size())) : -1;
            if (!first || !(left > 0 && left < 10)) {
                return false;
            }
            heard.erase(heard.begin());
        }
        return heard == rest;
    };
    for (const StepRecord& record : m_records) {
        const Step& step = record.What;
        std::vector<std::string> log;
        std::vector<std::string> groups;
        for (const std::string& call : record.Master) {
            (call.rfind("ToMaster CG ", 0) == 0 ? groups : log).push_back(call);
        }
        const int16_t group = step.What == Step::Kind::Group ? step.Group : step.GroupDuring;
        const std::string number = std::to_string(group);
        const bool groupHeard =
            group > 0 ? stages(groups, "ToMaster CG PLAYENDING " + number + ",",
                               {"ToMaster CG PLAYED " + number, "ToMaster CG PLAYCOMPLETE " + number})
                      : groups.empty();
        bool logHeard = log.empty();
        if (step.What == Step::Kind::Break && step.DumpAfter > 0) {
            logHeard = log == std::vector<std::string>{"ToMaster LOG DUMPED " + dumpedDate};
        } else if (step.What == Step::Kind::Break) {
            const std::string date = SummerDateText(step.At.Day, step.At.Seconds);
            logHeard = stages(log, "ToMaster LOG PLAYENDING " + date + ",",
                              {"ToMaster LOG PLAYED " + date, "ToMaster LOG PLAYCOMPLETE " + date});
        }
        if (!groupHeard || !logHeard) {
            master.push_back(When(step.At.Day, step.At.Seconds) + ": heard " +
                             ::testing::PrintToString(record.Master));
        }
    }
    for (const std::string& call : Network.Calls) {
        if (call.find(dumpedDate) != std::string::npos && call.rfind("ToMaster LOG DUMPED ", 0) != 0) {
            master.push_back("the dumped break reported as " + call);
        }
    }
    EXPECT_TRUE(master.empty()) << Summary(master);

    // A break switches "Audio Running" and "Break Running" on at its play, pulses "Audio
    // Run Ended" once at its extro (or dump) and switches both off; the source line goes
    // off for the play and on at the end.
    std::vector<std::string> lines;
    for (const StepRecord& record : m_records) {
        const Step& step = record.What;
        const std::string where = When(step.At.Day, step.At.Seconds);
        std::vector<std::string> status;
        std::vector<std::string> source;
        std::vector<std::string> group;
        for (const std::string& set : record.Lines) {
            const int32_t line = std::atoi(set.c_str());
            if (line >= Scenario::kAudioRunEndedLine && line <= Scenario::kBreakRunningLine) {
                status.push_back(set);
            } else if (line == Scenario::kSourceLine) {
                source.push_back(set);
            } else if (line > BroadcastDay::kGroupLineBase) {
                group.push_back(set);
            }
        }
        const int16_t played = step.What == Step::Kind::Group ? step.Group : step.GroupDuring;
        const std::string line = std::to_string(BroadcastDay::kGroupLineBase + played);
        if (played > 0 ? group != std::vector<std::string>{line + ",1", line + ",0"} : !group.empty()) {
            lines.push_back(where + ": group lines " + ::testing::PrintToString(group));
        }
        if (step.What == Step::Kind::Group) {
            continue;
        }
        std::vector<std::string> expected = {"3,1", "4,1", "2,3", "3,0", "4,0"};
        if (step.GroupDuring > 0) {
            // The group sets "Audio Running" again; it ends before the break here, so the
            // line goes off with the break's extro.
            expected = {"3,1", "4,1", "3,1", "2,3", "3,0", "4,0"};
        }
        if (status != expected) {
            lines.push_back(where + ": status lines " + ::testing::PrintToString(status));
        }
        if (source.empty() || source.front() != "5,0" || source.back() != "5,1") {
            lines.push_back(where + ": source line " + ::testing::PrintToString(source));
        }
    }
    EXPECT_TRUE(lines.empty()) << Summary(lines);

    // Each split's reconcile files hold one line per advert it played with audio and per
    // split-group cart, in the order played, in the file of the day it played, with the
    // cart's title, the seconds played and the scheduler's reference; the advert the dump
    // cut off has none.
    std::vector<std::string> reconcile;
    for (int16_t n = 1; n <= kSplits; ++n) {
        std::vector<Expected> expected = ExpectedPlays(n);
        std::erase_if(expected, [](const Expected& play) { return play.Partial; });
        const std::vector<Played> written = ReconcileLines(n);
        if (written.size() != expected.size()) {
            reconcile.push_back("split " + std::to_string(n) + ": " + std::to_string(written.size()) +
                                " reconcile lines, not " + std::to_string(expected.size()));
        }
        for (std::size_t i = 0; i < std::min(written.size(), expected.size()); ++i) {
            const Played& line = written[i];
            const Expected& play = expected[i];
            const bool inTime = line.Day == play.Day && line.Time >= play.At && line.Time < play.At + 60;
            const bool sameRef = play.Group || line.SchedulerRef == play.SchedulerRef;
            if (line.Cart != play.Cart || line.Title != Plan().Cart(play.Cart)->Title || !inTime ||
                !sameRef || line.Seconds != static_cast<float>(std::nearbyint(play.Seconds))) {
                reconcile.push_back(Where(n, play.Day, play.At) + ": reconcile line " +
                                    std::to_string(i + 1) + " " + line.Cart + " at " + Text(line.Time) +
                                    " for " + Text(line.Seconds) + " s ref '" + line.SchedulerRef +
                                    "', expected " + play.Cart + " for " + Text(play.Seconds) + " s ref '" +
                                    play.SchedulerRef + "'");
                break;
            }
        }
    }
    EXPECT_TRUE(reconcile.empty()) << Summary(reconcile);

    // The play log holds every item played, each with the seconds it played; of the advert
    // the dump cut off, at most its part.
    std::vector<std::string> playLog;
    const std::vector<std::vector<Played>> records = PlayLogRecords(playLog);
    for (int16_t n = 1; n <= kSplits; ++n) {
        const std::vector<Expected> expected = ExpectedPlays(n);
        const std::vector<Played>& logged = records[static_cast<std::size_t>(n)];
        std::size_t at = 0;
        for (const Expected& play : expected) {
            const bool present =
                at < logged.size() && logged[at].Cart == play.Cart && logged[at].Day == play.Day;
            if (play.Partial) {
                if (present && logged[at].Seconds < play.Seconds) {
                    ++at;
                }
                continue;
            }
            if (!present || std::abs(logged[at].Seconds - play.Seconds) > 0.05) {
                playLog.push_back(
                    Where(n, play.Day, play.At) + ": play-log record " + std::to_string(at + 1) +
                    (at < logged.size() ? " " + logged[at].Cart + " for " + Text(logged[at].Seconds)
                                        : std::string(" missing")) +
                    ", expected " + play.Cart + " for " + Text(play.Seconds) + " s");
                break;
            }
            ++at;
        }
        if (at < logged.size() && playLog.empty()) {
            playLog.push_back("split " + std::to_string(n) + ": " + std::to_string(logged.size() - at) +
                              " play-log record(s) more than played, first " + logged[at].Cart);
        }
    }
    EXPECT_TRUE(playLog.empty()) << Summary(playLog);

    // After midnight every split stands in the next day's log, opened when the day's last
    // break completed, and has played from it; no error came up all day.
    for (int16_t n = 1; n <= kSplits; ++n) {
        EXPECT_EQ(SplitAt(n).CurrentLogFileName,
                  Path("work" + std::to_string(n) + "/" + BroadcastDay::LogName(m_day + 1, "log")));
        EXPECT_EQ(SplitAt(n).GetCurrentBreakDate().Day, m_day + 1);
        EXPECT_THAT(FileHelper::ListFiles(Path("src" + std::to_string(n)), "*.ERR"), ::testing::IsEmpty());
    }
    EXPECT_THAT(Messages.Messages, ::testing::IsEmpty());
}

} // namespace
