// What the program holds as its scheduler delivers every split's full-day log (1,440 breaks of
// eight carts each, twelve splits, the next day's logs read ahead) again and again: the resident
// memory after the start and after each delivery, once every split has taken its log in and
// let the old one go. A program that keeps what each delivery replaced grows delivery after
// delivery; one that does not stays within a few MB of where the first delivery left it.
#include "bench/BenchMain.h"
#include "bench/MinuteDay.h"
#include "coordinator/cSplits.h"
#include "platform/BackgroundJobs.h"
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

// The resident memory after the start, then after each delivery.
std::vector<double> g_resident;

// Every split's log delivered again, the periodic check run and the event loop turned, as the
// program turns it, until every split has taken its log in and the old breaks are let go.
bool DeliverAndTakeIn(MinuteDay& day) {
    cSplits& splits = day.Coordinator();
    if (!day.Deliver()) {
        return false;
    }
    splits.CheckForUpdatedLogFile(true);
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
    g_resident = {ResidentMb()};
    for (auto _ : state) {
        if (!DeliverAndTakeIn(*day)) {
            state.SkipWithError("a delivered log was not taken in");
            return;
        }
        g_resident.push_back(ResidentMb());
    }
    const double first = g_resident[1];
    const auto later = std::minmax_element(g_resident.begin() + 1, g_resident.end());
    state.counters["started_mb"] = g_resident.front();
    state.counters["first_mb"] = first;
    state.counters["last_mb"] = g_resident.back();
    state.counters["most_over_first_mb"] = *later.second - first;
    state.counters["least_over_first_mb"] = *later.first - first;
}

void PrintResident() {
    if (g_resident.empty()) {
        return;
    }
    std::printf("Resident memory (VmRSS): after the start %.1f MB\n", g_resident.front());
    for (std::size_t n = 1; n < g_resident.size(); ++n) {
        std::printf("  after delivery %2zu: %.1f MB (%+.1f MB from the first)\n", n, g_resident[n],
                    g_resident[n] - g_resident[1]);
    }
}

BENCHMARK(ResidentMemoryOverDeliveries)->Iterations(kDeliveries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    BenchMain::UseLondonDay();
    QCoreApplication app(argc, argv);
    return BenchMain::Run(argc, argv, PrintResident);
}
