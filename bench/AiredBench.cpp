// What knowing what aired costs the playout's one thread on a full day of twelve splits with a
// break every minute, eight carts a break: the splits' note of the day read at a start, the
// start-up's report over the day (every break aired whole, as a station that ran all day finds
// it, and none aired, as a station started for the first time at midnight's end finds it), and
// a log delivery to every split followed by the automation's question of the current break.
// Each is timed as the wall time of the one call; the least of the runs is the cost, the most
// what a loaded machine added.
#include "bench/BenchMain.h"
#include "bench/BenchStation.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "mainwindow/cStartupBreakReport.h"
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
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Scenario::BroadcastDay;

const int32_t kDay = DateTimeHelper::DayFromYMD(2026, 7, 14);
constexpr int32_t kBreaksADay = 24 * 60;
constexpr int32_t kCartsABreak = 8;
constexpr double kGoalMs = 20;

// The broadcast day's station with every split's log of the day replaced by one of a break
// every minute, eight of the library's carts each, opened on every split.
class MinuteDay {
public:
    MinuteDay() : m_station(kDay) {
        if (!m_station.Load(0)) {
            return;
        }
        std::vector<const Scenario::DayCart*> carts;
        for (const Scenario::DayCart& cart : m_station.Plan().Carts()) {
            if (!cart.Missing) {
                carts.push_back(&cart);
            }
        }
        for (int16_t n = 1; n <= BroadcastDay::kSplits; ++n) {
            std::string text;
            for (int32_t minute = 0; minute < kBreaksADay; ++minute) {
                for (int32_t k = 0; k < kCartsABreak; ++k) {
                    const Scenario::DayCart& cart =
                        *carts[static_cast<std::size_t>(minute * 3 + k * 7 + n) % carts.size()];
                    text +=
                        AdvertLog_FN::MakeLogLineAtTime(static_cast<float>(minute * 60), "", cart.Reference,
                                                        cart.Title, "S" + std::to_string(minute),
                                                        static_cast<float>(cart.Seconds), false, "", 0) +
                        "\r\n";
                }
            }
            m_logs.push_back(text);
        }
        if (!Deliver()) {
            return;
        }
        Scenario::OpenDay(Coordinator(), kDay);
        Tools45_Common::OpenAppLog(m_station.Root() + "/AppLogs", Tools45_Common::AppLogDaily);
        m_loaded = Coordinator().Split(1)->BreakCount() == kBreaksADay;
        if (!m_loaded) {
            std::fprintf(stderr, "Split 1 holds %d breaks\n", Coordinator().Split(1)->BreakCount());
        }
    }
    // Every split's log of the day written again into the scheduler's folder, newer than the
    // working copy.
    bool Deliver() {
        for (int16_t n = 1; n <= BroadcastDay::kSplits; ++n) {
            const std::string path = Coordinator().Split(n)->GetSourceLogFileName(kDay, false);
            if (!FileHelper::WriteWholeFileUnsynced(path, m_logs[static_cast<std::size_t>(n) - 1])) {
                std::fprintf(stderr, "The log of split %d could not be written\n", n);
                return false;
            }
        }
        return true;
    }

    // The note of a day on which every split aired every break whole, or none.
    void NoteTheDay(bool aired) {
        std::filesystem::remove_all(Folder());
        // The coordinator reads the note afresh at its next question.
        Coordinator().AiredBreaks()->ForgetForTests();
        if (!aired) {
            return;
        }
        cAiredBreaks note(Folder());
        for (int16_t n = 1; n <= BroadcastDay::kSplits; ++n) {
            cSplit& split = *Coordinator().Split(n);
            for (int16_t index = 1; index <= split.BreakCount(); ++index) {
                const SDate at{kDay, split.GetBreakTime(index)};
                note.NoteBegan(n, at);
                const ItemListPtr items = split.GetBreak(index, 0, true);
                for (int32_t place = 1; place <= items->Count(); ++place) {
                    note.NotePlayed(n, at, place);
                }
            }
        }
    }

    std::string Folder() const { return ToolDataFolder + "/AiredBreaks"; }
    bool Loaded() const { return m_loaded; }
    cSplits& Coordinator() { return m_station.Coordinator(); }
    MessageService::RecordingBackend& Messages() { return m_station.Station().Messages; }

private:
    BenchStation m_station;
    std::vector<std::string> m_logs;
    bool m_loaded = false;
};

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
    std::string written;
    FileHelper::ReadWholeFile(file, written);
    if (!known || written.rfind(cAiredBreaks::FileHeader, 0) != 0 || written.size() < whole.size()) {
        state.SkipWithError("the note was not written whole again");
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

// Every split's log delivered again and copied in, then the automation's question of the
// current break: the delivery's import (the logs' own reading, which the automation holds back
// while a break falls due) and the first question after it, each timed on its own.
void LogDeliveryThenHasAired(benchmark::State& state) {
    MinuteDay& day = Day();
    if (!day.Loaded()) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    day.NoteTheDay(true);
    cSplits& splits = day.Coordinator();
    bool aired = true;
    double leastImport = 1e9;
    double mostImport = 0;
    double leastQuestion = 1e9;
    double mostQuestion = 0;
    for (auto _ : state) {
        state.PauseTiming();
        day.Deliver();
        splits.AiredBreaks()->Began(SDate{kDay, 0});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        splits.CheckForUpdatedLogFile(true);
        const auto imported = std::chrono::steady_clock::now();
        aired = aired && splits.HasAired(SDate{kDay, 12 * 3600});
        const auto answered = std::chrono::steady_clock::now();
        const std::chrono::duration<double, std::milli> import = imported - start;
        const std::chrono::duration<double, std::milli> question = answered - imported;
        leastImport = std::min(leastImport, import.count());
        mostImport = std::max(mostImport, import.count());
        leastQuestion = std::min(leastQuestion, question.count());
        mostQuestion = std::max(mostQuestion, question.count());
    }
    if (!aired) {
        state.SkipWithError("the noon break was not known to have aired");
    }
    state.counters["import_least_ms"] = leastImport;
    state.counters["import_most_ms"] = mostImport;
    state.counters["question_least_ms"] = leastQuestion;
    state.counters["question_most_ms"] = mostQuestion;
    state.counters["goal_ms"] = kGoalMs;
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
BENCHMARK(ANoteNoLongerWholeWrittenAgain)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    BenchMain::UseLondonDay();
    QCoreApplication app(argc, argv);
    return BenchMain::Run(argc, argv);
}
