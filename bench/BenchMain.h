#pragma once

// What every benchmark program of the broadcast day does around its measures.
namespace BenchMain {

// The day's local times are London's, whatever the machine's zone; no sound card and no
// display are touched. Before the application object is made.
void UseLondonDay();

// Runs the benchmarks registered and those named on the command line; 1 when an argument
// is not understood.
int Run(int& argc, char** argv);

} // namespace BenchMain
