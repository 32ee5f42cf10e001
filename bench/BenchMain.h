#pragma once

#include <functional>

// What every benchmark program of the broadcast day does around its measures.
namespace BenchMain {

// The day's local times are London's, whatever the machine's zone; no sound card and no
// display are touched. Before the application object is made.
void UseLondonDay();

// Runs the benchmarks registered and those named on the command line, then afterRuns when
// given (figures printed beside the measures); 1 when an argument is not understood.
int Run(int& argc, char** argv, const std::function<void()>& afterRuns = {});

} // namespace BenchMain
