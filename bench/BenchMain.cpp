/*
 * Settles the process environment before Qt starts, then takes Google Benchmark from argument
 * parsing to shutdown.
 */
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

namespace BenchMain {

void UseLondonDay() {
    setenv("TZ", "Europe/London", 1);
    tzset();
    // Overwrite 0 keeps a platform already set by the caller; the other variables are replaced.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LUMORA_AUDIO_DEVICES", "null", 1);
}

int Run(int& argc, char** argv, const std::function<void()>& afterRuns) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (afterRuns) {
        afterRuns();
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchMain
