// sox's "tempo" effect, the time stretch the engine's is measured against, run on a signal
// held in memory. For the benchmarks only: the Debian package sox, where it is installed.
#pragma once

#include <vector>

namespace SoxTempo {

// Whether the sox program is on PATH.
bool OnPath();

// The interleaved stereo signal at 48 kHz stretched by the ratio (played length / recorded)
// with sox's tempo effect at its defaults (music), through float WAV files in a temporary
// folder: all sox wrote, which is about the signal's length times the ratio; empty where sox
// failed.
std::vector<float> Stretch(const std::vector<float>& input, double ratio);

} // namespace SoxTempo
