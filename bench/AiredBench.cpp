// What knowing what aired costs the playout's one thread on a full day of twelve splits with a
// break every minute, eight carts a break: the splits' note of the day read at a start, the
// start-up's report over the day (every break aired whole, as a station that ran all day finds
// it, and none aired, as a station started for the first time at midnight's end finds it), and
// a log delivery to every split followed by the automation's question of the current break; and
// what a delivered log and the day change hold the playout thread for, now that the logs are
// copied and read beside it, against the check and the day change that read them on it.
// Each is timed as the wall time of the one call; the least of the runs is the cost, the most
// what a loaded machine added.
#include "bench/BenchMain.h"
#include "bench/MinuteDay.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "mainwindow/cStartupBreakReport.h"
#include "platform/BackgroundJobs.h"
#include "platform/BackgroundWriter.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"
#include "support/scenario/BroadcastDay.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Scenario::BroadcastDay;

const int32_t kDay = MinuteDay::DayNumber();
constexpr int32_t kBreaksADay = MinuteDay::kBreaksADay;
constexpr double kGoalMs = 20;

MinuteDay& Day() {
    static auto* const day = new MinuteDay();
    return *day;
}

// Times one call, each run after an untimed preparation; the least and the most of the runs are
// kept as counters.
template <typename Prepare, typename Call>
void TimeEachAfter(benchmark::State& state, Prepare prepare, Call call) {
    double least = 1e9;
    double most = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        call();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        least = std::min(least, took.count());
        most = std::max(most, took.count());
    }
    state.counters["least_ms"] = least;
    state.counters["most_ms"] = most;
    state.counters["goal_ms"] = kGoalMs;
}

template <typename Call> void TimeEach(benchmark::State& state, Call call) {
    TimeEachAfter(
        state, [] {}, call);
}

// The day's note read whole, as a program started again reads it at its first question.
void ReadTheDaysNote(benchmark::State& state) {
    MinuteDay& day = Day();
    if (!day.Loaded()) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    day.NoteTheDay(true);
    bool began = false;
    TimeEach(state, [&] {
        cAiredBreaks note(day.Folder());
        began = note.Began(SDate{kDay, 12 * 3600});
    });
    if (!began) {
        state.SkipWithError("the note did not show the noon break begun");
    }
    state.counters["bytes"] = FileHelper::FileLength(day.Folder() + "/2026-07-14.txt");
}

// The day's note found no longer whole: argument 0, its first line cut, found at a start's first
// question (the file read, set aside, and the day's whole note written in its place through a
// temporary file made durable); 1, a copy of it renamed over it while the program writes it,
// found by the next note (the copy read into what is known, and the whole note written again).
void ANoteNoLongerWholeWrittenAgain(benchmark::State& state) {
    MinuteDay& day = Day();
    if (!day.Loaded()) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    const bool replaced = state.range(0) == 1;
    day.NoteTheDay(true);
    const std::string file = day.Folder() + "/2026-07-14.txt";
    std::string whole;
    if (!FileHelper::ReadWholeFile(file, whole)) {
        state.SkipWithError("the note could not be read");
        return;
    }
    const SDate noon{kDay, 12 * 3600};
    std::unique_ptr<cAiredBreaks> note;
    bool known = true;
    TimeEachAfter(
        state,
        [&] {
            note = std::make_unique<cAiredBreaks>(day.Folder());
            for (const std::string& name : FileHelper::ListFiles(day.Folder(), "*.damaged*")) {
                std::filesystem::remove(day.Folder() + "/" + name);
            }
            if (replaced) {
                FileHelper::WriteWholeFileUnsynced(file, whole);
                note->Began(noon);
                FileHelper::WriteWholeFileUnsynced(file, whole);
            } else {
                FileHelper::WriteWholeFileUnsynced(file, whole.substr(12));
            }
            day.Messages().CloseNotices();
        },
        [&] {
            if (replaced) {
                note->NotePlayed(1, noon, 9);
            } else {
                known = known && note->Began(noon);
            }
        });
    // Written by the note's writer, beside this thread.
    BackgroundWriter::SettleAllForTests();
    std::string written;
    FileHelper::ReadWholeFile(file, written);
    if (!known || written.rfind(cAiredBreaks::FileHeader, 0) != 0 || written.size() < whole.size()) {
        state.SkipWithError(("the note was not written whole again: " + std::to_string(written.size()) +
                             " bytes of " + std::to_string(whole.size()) +
                             (known ? "" : ", a break that aired not known"))
                                .c_str());
    }
    state.counters["bytes"] = static_cast<double>(written.size());
}

// The start-up's report at 23:59:59 over the whole day: the note read afresh and every split's
// breaks compared with it. First argument 1: every break aired whole; 0: none aired. Second
// argument 0: the finding alone; 1: the whole report, its application-log lines written and the
// breaks it named noted (the note of the day written afresh before each).
void StartUpReportOfTheDay(benchmark::State& state) {
    MinuteDay& day = Day();
    if (!day.Loaded()) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    const bool aired = state.range(0) == 1;
    const bool whole = state.range(1) == 1;
    day.NoteTheDay(aired);
    cStartupBreakReport::Findings found;
    TimeEachAfter(
        state,
        [&] {
            if (whole) {
                day.NoteTheDay(aired);
                day.Messages().CloseNotices();
            }
        },
        [&] {
            day.Coordinator().AiredBreaks()->ForgetForTests();
            if (whole) {
                cStartupBreakReport::Report(day.Coordinator(), SDate{kDay, 86399.0f});
            } else {
                cStartupBreakReport::Find(day.Coordinator(), SDate{kDay, 86399.0f}, found);
            }
        });
    if (!whole) {
        state.counters["breaks_named"] = static_cast<double>(found.NotWhole.size());
        if (found.NotWhole.size() != (aired ? 0u : static_cast<std::size_t>(kBreaksADay))) {
            state.SkipWithError("the report found another number of breaks");
        }
    }
}

// Every split's log delivered again, copied and read in, then the automation's question of the
// current break: the delivery from the check's start until every split has taken its log in
// (mostly the worker's time, beside the playout thread) and the first question after it.
void LogDeliveryThenHasAired(benchmark::State& state) {
    MinuteDay& day = Day();
    if (!day.Loaded()) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    day.NoteTheDay(true);
    cSplits& splits = day.Coordinator();
    bool aired = true;
    double leastDelivery = 1e9;
    double mostDelivery = 0;
    double leastQuestion = 1e9;
    double mostQuestion = 0;
    for (auto _ : state) {
        state.PauseTiming();
        day.Deliver();
        splits.AiredBreaks()->Began(SDate{kDay, 0});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        splits.CheckForUpdatedLogFile(true);
        BackgroundJobs::FinishAll();
        splits.TakeInLogReads();
        const auto imported = std::chrono::steady_clock::now();
        aired = aired && splits.HasAired(SDate{kDay, 12 * 3600});
        const auto answered = std::chrono::steady_clock::now();
        const std::chrono::duration<double, std::milli> delivery = imported - start;
        const std::chrono::duration<double, std::milli> question = answered - imported;
        leastDelivery = std::min(leastDelivery, delivery.count());
        mostDelivery = std::max(mostDelivery, delivery.count());
        leastQuestion = std::min(leastQuestion, question.count());
        mostQuestion = std::max(mostQuestion, question.count());
    }
    if (!aired) {
        state.SkipWithError("the noon break was not known to have aired");
    }
    state.counters["delivery_least_ms"] = leastDelivery;
    state.counters["delivery_most_ms"] = mostDelivery;
    state.counters["question_least_ms"] = leastQuestion;
    state.counters["question_most_ms"] = mostQuestion;
    state.counters["goal_ms"] = kGoalMs;
}

// The account's question of the break that comes next, as the automation asks it every tick
// while the break the station stands on has aired: through a full day of twelve splits that
// aired every break, its worst (every break looked at, none left to come).
void NextBreakThroughAnAiredDay(benchmark::State& state) {
    MinuteDay& day = Day();
    if (!day.Loaded()) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    day.NoteTheDay(true);
    cSplits& splits = day.Coordinator();
    // The note is read at the first question.
    benchmark::DoNotOptimize(splits.NextBreak());
    TimeEach(state, [&splits] { benchmark::DoNotOptimize(splits.NextBreak()); });
}

// How long the playout thread is held at a stretch while a delivery is taken: the longest of a
// run's holds, the least and the most of that over the runs, by the wall clock and by the
// thread's own processor time (which a machine's load does not add to: the work itself).
class Holds {
public:
    template <typename Call> void Time(Call call) {
        const double cpuStart = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        call();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        m_run = std::max(m_run, took.count());
        m_runCpu = std::max(m_runCpu, ThreadCpuMs() - cpuStart);
    }
    void EndRun() {
        m_least = std::min(m_least, m_run);
        m_most = std::max(m_most, m_run);
        m_mostCpu = std::max(m_mostCpu, m_runCpu);
        m_run = 0;
        m_runCpu = 0;
    }
    void Report(benchmark::State& state, const std::string& name = "longest_hold") const {
        state.counters[name + "_least_ms"] = m_least;
        state.counters[name + "_most_ms"] = m_most;
        state.counters[name + "_cpu_most_ms"] = m_mostCpu;
    }

private:
    static double ThreadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    double m_run = 0;
    double m_runCpu = 0;
    double m_least = 1e9;
    double m_most = 0;
    double m_mostCpu = 0;
};

// The periodic check that finds the first argument's number of splits' full-day logs delivered
// again (1,440 breaks of eight carts each), until every one is taken in. Second argument 0: as
// the check was, copying and reading each log on the playout thread in one call (as a cue of the
// day still copies and reads its log there); 1: beside it, the thread held only by the check's
// start and by the take-ins: each split's (a turn of the event loop each, the turns between them
// free for the peers) and the tick's telling the master (the views are drawn a turn each after
// it). The goal is that of a play's sound: 10 ms.
void DeliveryHoldsThePlayoutThread(benchmark::State& state) {
    MinuteDay& day = Day();
    if (!day.Loaded()) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    const auto delivered = static_cast<int16_t>(state.range(0));
    const bool beside = state.range(1) == 1;
    cSplits& splits = day.Coordinator();
    // Beside: the check's start, and the turns that take the logs in, apart.
    Holds holds;
    Holds takeIns;
    int64_t turns = 0;
    for (auto _ : state) {
        day.Deliver(delivered);
        if (!beside) {
            holds.Time([&] {
                for (int16_t n = 1; n <= delivered; ++n) {
                    splits.Split(n)->OpenLogFileByDate(kDay);
                }
            });
        } else {
            holds.Time([&] { splits.CheckForUpdatedLogFile(true); });
            // The event loop's turns as the program runs them; most find nothing to do.
            while (BackgroundJobs::PendingCount() > 0) {
                takeIns.Time([] { QCoreApplication::processEvents(); });
                ++turns;
            }
            takeIns.Time([&] { splits.TakeInLogReads(); });
            takeIns.EndRun();
        }
        holds.EndRun();
    }
    if (beside) {
        holds.Report(state, "check_start");
        takeIns.Report(state, "take_in");
        state.counters["turns"] =
            benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kAvgIterations);
    } else {
        holds.Report(state);
    }
    state.counters["goal_ms"] = 10;
    for (int16_t n = 1; n <= delivered; ++n) {
        if (splits.Split(n)->BreakCount() != kBreaksADay || splits.Split(n)->LogReadPending()) {
            state.SkipWithError("a delivered log was not taken in");
        }
    }
}

// The day change on every split: the next day's full-day logs opened (as the day's last break
// moves the station on, or the midnight resync). First argument 0: read on the playout thread
// when opened; 1: read ahead beside it at the last check or tick, taken in whole.
void DayChangeHoldsThePlayoutThread(benchmark::State& state) {
    MinuteDay& day = Day();
    if (!day.Loaded() || !day.Deliver(BroadcastDay::kSplits, 1)) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    const bool readAhead = state.range(0) == 1;
    cSplits& splits = day.Coordinator();
    // The next day's working copies made, so that each run opens the same files.
    splits.OpenLogFileByDate(kDay + 1);
    Holds holds;
    Holds account;
    for (auto _ : state) {
        state.PauseTiming();
        splits.OpenLogFileByDate(kDay);
        splits.NextBreak();
        if (readAhead) {
            splits.StartLogReadFollowUps();
        }
        BackgroundJobs::FinishAll();
        state.ResumeTiming();
        holds.Time([&] { splits.OpenLogFileByDate(kDay + 1); });
        holds.EndRun();
        // The account's first look at the new day, as the cue of its first break asks it.
        account.Time([&] { splits.NextBreak(); });
        account.EndRun();
    }
    holds.Report(state);
    account.Report(state, "account");
    state.counters["goal_ms"] = 10;
    if (splits.Split(BroadcastDay::kSplits)->BreakCount() != kBreaksADay) {
        state.SkipWithError("the next day's log was not opened");
    }
    splits.OpenLogFileByDate(kDay);
    BackgroundJobs::FinishAll();
}

BENCHMARK(ReadTheDaysNote)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(StartUpReportOfTheDay)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LogDeliveryThenHasAired)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(NextBreakThroughAnAiredDay)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ANoteNoLongerWholeWrittenAgain)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(DeliveryHoldsThePlayoutThread)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({12, 0})
    ->Args({12, 1})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DayChangeHoldsThePlayoutThread)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    BenchMain::UseLondonDay();
    QCoreApplication app(argc, argv);
    return BenchMain::Run(argc, argv);
}
