// What the program holds as its scheduler delivers every split's full-day log (1,440 breaks of
// eight carts each, twelve splits, the next day's logs read ahead) again and again, and as the
// day changes: the resident memory after the start and after each delivery or day change, once
// every split has taken its log in and let the old one go, with the part of it the days' own
// memory regions hold, and how many regions were unmapped on a thread other than the worker
// (none should be: the playout thread never waits on an unmapping). A program that keeps what
// each delivery replaced grows delivery after delivery; one that does not stays within a few MB
// of where the first delivery left it.
#include "bench/BenchMain.h"
#include "bench/MinuteDay.h"
#include "coordinator/cSplits.h"
#include "platform/BackgroundJobs.h"
#include "platform/MemoryRegion.h"
#include "split/cSplit.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Scenario::BroadcastDay;

constexpr int kDeliveries = 20;
// After every fourth delivery the day changes: five day changes among the twenty.
constexpr int kDeliveriesADay = 4;

// The resident memory now, in MB, as the kernel counts it (VmRSS); -1 where it cannot be read.
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return -1;
}

// What was measured after the start, then after each delivery or day change.
struct Step {
    std::string What;
    double ResidentMb = 0;
    double RegionsMb = 0;
};
std::vector<Step> g_steps;

void Measure(const std::string& what) {
    g_steps.push_back(
        {what, ResidentMb(), static_cast<double>(MemoryRegion::BytesMapped()) / (1024.0 * 1024.0)});
}

// The event loop turned, as the program turns it, until every split has taken its log in and
// the old breaks are let go.
bool Settle(cSplits& splits) {
    while (BackgroundJobs::PendingCount() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    splits.TakeInLogReads();
    for (int16_t n = 1; n <= BroadcastDay::kSplits; ++n) {
        if (splits.Split(n)->BreakCount() != MinuteDay::kBreaksADay || splits.Split(n)->LogReadPending()) {
            return false;
        }
    }
    return true;
}

// Every split's log of the open day (the day's number after the first) delivered again and
// the periodic check run.
bool DeliverAndTakeIn(MinuteDay& day, int32_t open) {
    cSplits& splits = day.Coordinator();
    if (!day.Deliver(BroadcastDay::kSplits, open)) {
        return false;
    }
    splits.CheckForUpdatedLogFile(true);
    return Settle(splits);
}

// The station moved on to the next day, as the day's last break moves it, its logs read ahead
// beside the playout thread; the day after it delivered and read ahead in turn.
bool ChangeDay(MinuteDay& day, int32_t next) {
    cSplits& splits = day.Coordinator();
    if (!day.Deliver(BroadcastDay::kSplits, next + 1)) {
        return false;
    }
    splits.OpenLogFileByDate(MinuteDay::DayNumber() + next);
    splits.StartLogReadFollowUps();
    return Settle(splits);
}

void ResidentMemoryOverDeliveries(benchmark::State& state) {
    static auto* const day = new MinuteDay();
    if (!day->Loaded() || !day->Deliver(BroadcastDay::kSplits, 1)) {
        state.SkipWithError("the day could not be loaded");
        return;
    }
    // The next day's logs read ahead, as a running station holds them.
    day->Coordinator().StartLogReadFollowUps();
    while (BackgroundJobs::PendingCount() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    Measure("the start");
    const int64_t givenBackElsewhere = MemoryRegion::GivenBackOffTheWorker();
    int32_t open = 0;
    int deliveries = 0;
    for (auto _ : state) {
        if (!DeliverAndTakeIn(*day, open)) {
            state.SkipWithError("a delivered log was not taken in");
            return;
        }
        ++deliveries;
        Measure("delivery " + std::to_string(deliveries));
        if (deliveries % kDeliveriesADay == 0) {
            ++open;
            if (!ChangeDay(*day, open)) {
                state.SkipWithError("the next day was not taken in");
                return;
            }
            Measure("day change " + std::to_string(open));
        }
    }
    const double first = g_steps[1].ResidentMb;
    double most = 0;
    double least = 0;
    for (std::size_t n = 2; n < g_steps.size(); ++n) {
        most = std::max(most, g_steps[n].ResidentMb - first);
        least = std::min(least, g_steps[n].ResidentMb - first);
    }
    state.counters["started_mb"] = g_steps.front().ResidentMb;
    state.counters["first_mb"] = first;
    state.counters["last_mb"] = g_steps.back().ResidentMb;
    state.counters["most_over_first_mb"] = most;
    state.counters["least_over_first_mb"] = least;
    state.counters["goal_over_first_mb"] = 10;
    state.counters["regions_unmapped_off_the_worker"] =
        static_cast<double>(MemoryRegion::GivenBackOffTheWorker() - givenBackElsewhere);
}

void PrintResident() {
    if (g_steps.size() < 2) {
        return;
    }
    const double first = g_steps[1].ResidentMb;
    std::printf("Resident memory (VmRSS), and what the days' memory regions hold mapped of it:\n");
    for (const Step& step : g_steps) {
        std::printf("  after %-13s %.1f MB (%+.1f MB from the first delivery), regions %.1f MB\n",
                    (step.What + ":").c_str(), step.ResidentMb, step.ResidentMb - first, step.RegionsMb);
    }
}

BENCHMARK(ResidentMemoryOverDeliveries)->Iterations(kDeliveries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    BenchMain::UseLondonDay();
    QCoreApplication app(argc, argv);
    return BenchMain::Run(argc, argv, PrintResident);
}
