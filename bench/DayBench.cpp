// What a broadcast day of twelve splits costs: importing one split's day log (the
// record-coded layout against the program's own), the coordinator's twelve-split break play
// from the command to every log player playing, and the whole simulated day as CPU time per
// simulated hour, with the trace off (as the program runs by default) and at level 5, and
// with every player rendered and mixed for a sound card rather than played to null.
#include "audio/AudioMixer.h"
#include "bench/BenchMain.h"
#include "bench/BenchStation.h"
#include "coordinator/cSplits.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "playout/MediaFolderIndex.h"
#include "split/cSplit.h"
#include "support/scenario/BroadcastDay.h"
#include "support/scenario/DayMaster.h"
#include "support/scenario/DayStation.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

using Scenario::BroadcastDay;
using Scenario::DayMaster;
using Scenario::DayStation;

// 14 July 2026: a summer day, local time an hour ahead of UTC.
const int32_t kDay = DateTimeHelper::DayFromYMD(2026, 7, 14);

// A sound card without a card: it takes the mixed frames as the clock passes them, as a
// card takes them at its rate, and drops them.
class DroppingCard final : public AudioSink {
public:
    bool PacesItself() const override { return false; }
    bool Write(const float*, int32_t) override { return true; }
    bool Failed() const override { return false; }
    std::string Error() const override { return {}; }
    bool Close() override { return true; }
};

// A station with the day loaded in a data root of its own, the clock at the day's start.
// extraCarts more carts (their ".ini" only) fill the media library, as a station's library
// holds thousands of carts besides the day's.
class LoadedDay {
public:
    explicit LoadedDay(int32_t debugLevel, int32_t extraCarts = 0, const std::string& output = "null")
        : m_station(kDay) {
        const std::string media = m_station.Root() + "/Media/";
        FileHelper::CreateFolderPath(media);
        for (int32_t cart = 0; cart < extraCarts; ++cart) {
            const std::string reference = std::to_string(50000 + cart);
            FileHelper::WriteWholeFile(media + reference + ".ini",
                                       "[Item]\r\nTitle=Cart " + reference + "\r\n");
        }
        m_station.Station().PlayersOutput = output;
        if (output != "null") {
            // After the station's start, which puts the engine's device opener back.
            unsetenv("LUMORA_AUDIO_DEVICES");
            AudioMixer::SetDeviceOpener(
                [](const std::string&, AudioMixer&, std::string&) -> std::unique_ptr<AudioSink> {
                    return std::make_unique<DroppingCard>();
                });
        }
        m_loaded = m_station.Load(debugLevel);
    }

    bool Loaded() const { return m_loaded; }
    const BroadcastDay& Plan() const { return m_station.Plan(); }
    DayStation& Station() { return m_station.Station(); }
    cSplits& Coordinator() { return m_station.Coordinator(); }
    std::string Root() const { return m_station.Root(); }

private:
    BenchStation m_station;
    bool m_loaded = false;
};

// One split's day log copied from the scheduler's folder, converted and read into breaks,
// per file: split 11's record-coded log (first argument 11) and split 1's standard one (1),
// with the second argument's number of further carts in the media library. The record
// layout looks every cart up in the library: those lookups answer from the library's index
// (file_looks counts what the index still asked of the disk per import: once the folder,
// once each distinct cart's files, nothing per line); the goal is printed beside the time.
void ImportOneSplitsDayLog(benchmark::State& state) {
    const auto number = static_cast<int16_t>(state.range(0));
    LoadedDay day(0, static_cast<int32_t>(state.range(1)));
    if (!day.Loaded()) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    cSplit& split = *day.Coordinator().Split(number);
    const std::string working = split.GetDestLogFileName(kDay, false);
    const double bytes = FileHelper::FileLength(split.GetSourceLogFileName(kDay, false));
    const int64_t looksBefore = MediaFolderIndex::FileLooks();
    // A loaded machine only ever adds to an import: the least of them is its cost.
    double leastMs = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        // Without a working copy the scheduler's file is newer, so it is imported again.
        std::remove(working.c_str());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool read = split.OpenLogFileByDate(kDay);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(read);
        leastMs = std::min(leastMs, took.count());
    }
    const bool records = day.Plan().Layout(number) == Scenario::LogLayout::Records;
    state.counters["breaks"] = split.BreakCount();
    state.counters["file_looks"] = benchmark::Counter(
        static_cast<double>(MediaFolderIndex::FileLooks() - looksBefore), benchmark::Counter::kAvgIterations);
    state.counters["least_ms"] = leastMs;
    state.counters["goal_ms"] = records ? 3.0 : 1.5;
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.SetLabel(records ? "record layout, goal <= 3 ms" : "standard layout, goal <= 1.5 ms");
}

// The master's "play" of the 10:07 break on twelve splits: the call until it returns, when
// every log player that has the break plays. First argument 0: the players closed, as a
// cue leaves them; 1: the break already cued into the players. Second: further carts in
// the media library.
void TwelveSplitBreakPlay(benchmark::State& state) {
    const bool cuedInPlayers = state.range(0) == 1;
    LoadedDay day(0, static_cast<int32_t>(state.range(1)));
    if (!day.Loaded()) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    cSplits& splits = day.Coordinator();
    const SDate at{kDay, 10 * 3600 + 7 * 60};
    DayMaster::SetClock(at);
    splits.BreakCueSD(at, false, true, DayMaster::kCommReference, false);
    int16_t playing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cuedInPlayers) {
            splits.BreakCueInPlayers(DayMaster::kCommReference);
        }
        state.ResumeTiming();
        splits.BreakPlay(at, DayMaster::kCommReference);
        state.PauseTiming();
        playing = 0;
        for (int16_t n = 1; n <= splits.NumberSplits(); ++n) {
            playing = static_cast<int16_t>(playing + (splits.Split(n)->LogStatus() == 5 ? 1 : 0));
        }
        if (playing != BroadcastDay::kSplits) {
            state.SkipWithError("not every log player played");
            break;
        }
        splits.BreakReCueCurrent(DayMaster::kCommReference);
        day.Station().Network.Calls.clear();
        day.Station().HardwareCalls.Calls.clear();
        state.ResumeTiming();
    }
    state.counters["splits_playing"] = playing;
}

// The whole day as the master runs it (every break, a group every hour, one dump, a cue
// while a break plays, a group during a break, midnight and two breaks of the next day):
// CPU seconds per simulated hour, at the trace level of the first argument; the second 1
// plays every split's players on a sound card (DroppingCard), so that their sound is
// rendered and mixed, where 0 plays them to null, which renders nothing.
void WholeSimulatedDay(benchmark::State& state) {
    const auto level = static_cast<int32_t>(state.range(0));
    const bool card = state.range(1) == 1;
    double hours = 0;
    double steps = 0;
    double traceBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto day = std::make_unique<LoadedDay>(level, 0, card ? "card" : "null");
        if (!day->Loaded()) {
            state.SkipWithError("the day could not be loaded");
            break;
        }
        const std::vector<DayMaster::Step> schedule = DayMaster::Schedule(day->Plan(), 2, 3.5);
        DayMaster master(day->Coordinator());
        const int64_t start = Clock::NowUtcMs();
        state.ResumeTiming();

        const std::vector<DayMaster::Outcome> outcomes = master.RunAll(schedule);

        state.PauseTiming();
        hours += static_cast<double>(Clock::NowUtcMs() - start) / 3600000.0;
        steps += static_cast<double>(outcomes.size());
        bool ended = true;
        for (const DayMaster::Outcome& outcome : outcomes) {
            ended = ended && outcome.Ended;
        }
        const std::string traceFolder = day->Root() + "/Windows/DebugFiles";
        for (const std::string& name : FileHelper::ListFiles(traceFolder, "*.log")) {
            traceBytes += FileHelper::FileLength(traceFolder + "/" + name);
        }
        day.reset();
        if (!ended) {
            state.SkipWithError("a step of the day did not end");
            break;
        }
        state.ResumeTiming();
    }
    if (card) {
        AudioMixer::SetDeviceOpener(nullptr);
        setenv("LUMORA_AUDIO_DEVICES", "null", 1);
    }
    state.SetLabel(card ? "rendered and mixed for a sound card" : "played to null");
    state.counters["simulated_hours"] = hours;
    state.counters["steps"] = steps;
    state.counters["trace_MB"] = traceBytes / 1e6;
    // CPU time over simulated hours.
    state.counters["cpu_s_per_sim_hour"] =
        benchmark::Counter(hours, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Fixed iteration counts: the set-up between iterations (a re-cue, a removed working copy)
// costs more than what is measured, and would otherwise stretch the run to minutes.
BENCHMARK(ImportOneSplitsDayLog)
    ->Args({11, 0})
    ->Args({11, 2000})
    ->Args({1, 0})
    ->Args({1, 2000})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TwelveSplitBreakPlay)
    ->Args({0, 0})
    ->Args({0, 2000})
    ->Args({1, 0})
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WholeSimulatedDay)
    ->Args({0, 0})
    ->Args({5, 0})
    ->Args({0, 1})
    ->Iterations(1)
    ->Repetitions(2)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    BenchMain::UseLondonDay();
    QCoreApplication app(argc, argv);
    return BenchMain::Run(argc, argv);
}
