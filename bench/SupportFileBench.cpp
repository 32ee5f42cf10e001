// A Support File of a year of logs, as a make over a year's range would take it: 366 days of
// two splits' source log, working copy and reconcile file (about 2,200 files, 35 MB). Reported:
// the make's time, the longest wait between two progress events (when the window can redraw
// and Stop can answer), and how much the process's peak memory grew (the files are streamed
// into the zip, so it stays near one block, not the whole year).
#include "auxiliary/SupportFileGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kDays = 366;
constexpr int kSplits = 2;
constexpr std::size_t kFileBytes = 16 * 1024;

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Notes the longest pause between two progress events.
class Timing : public ISupportFileGeneratorEvents {
public:
    using Clock = std::chrono::steady_clock;
    Clock::time_point Last = Clock::now();
    double LongestGap = 0;
    int Events = 0;

    void Note() {
        const Clock::time_point now = Clock::now();
        LongestGap = std::max(LongestGap, std::chrono::duration<double, std::milli>(now - Last).count());
        Last = now;
        ++Events;
    }
    void CreateStarted() override { Last = Clock::now(); }
    void CreateProgress(float, bool&) override { Note(); }
    void CreateFinished() override { Note(); }
    void CreateError(int32_t, const std::string&) override {}
    void UploadStarted() override {}
    void UploadProgress(float, bool&) override {}
    void UploadFinished() override {}
    void UploadError(int32_t, const std::string&) override {}
    void UploadWarning(int32_t, bool&) override {}
    void SaveFinished(const std::string&) override {}
    void SaveError(const std::string&, const std::string&) override {}
};

void MakeAYearsSupportFile(benchmark::State& state) {
    QTemporaryDir home;
    setenv("LUMORA_HOME", home.path().toLocal8Bit().constData(), 1);
    std::vector<std::string> files;
    std::string line(kFileBytes, 'x');
    for (std::size_t at = 0; at < line.size(); at += 97) {
        line[at] = '\n';
    }
    for (int split = 1; split <= kSplits; ++split) {
        const std::string folder = home.path().toStdString() + "/Split" + std::to_string(split);
        QDir().mkpath(QString::fromStdString(folder));
        for (int day = 0; day < kDays; ++day) {
            for (const char* kind : {".log", ".wrk", ".rec"}) {
                files.push_back(folder + "/" + std::to_string(46000 + day) + kind);
                std::ofstream(files.back(), std::ios::binary) << line;
            }
        }
    }
    const long before = PeakKilobytes();
    Timing timing;
    for (auto _ : state) {
        SupportFileGenerator generator;
        generator.SetEvents(&timing);
        generator.Initialise();
        generator.Begin();
        generator.SetReason("A year of logs");
        for (const std::string& file : files) {
            generator.AddFile(file);
        }
        if (generator.Create(true) != ISupportFileGenerator::CreateMade) {
            state.SkipWithError("the Support File was not made");
        }
        generator.Finish();
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["longest_gap_ms"] = timing.LongestGap;
    state.counters["progress_events"] = timing.Events;
    state.counters["peak_growth_MB"] = static_cast<double>(PeakKilobytes() - before) / 1024.0;
}
BENCHMARK(MakeAYearsSupportFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
