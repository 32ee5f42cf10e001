// A station for the real program to run under a master: the demo station with short carts and
// breaks a few seconds apart, network master mode 2 pointed at a test master on 127.0.0.1 (or
// mode 1, a station playout's control port), the slave port open, and every split's players
// recording into a WAV file of its own. The end-to-end tests and the program benchmarks build
// it alike.
#pragma once

#include "demo/DemoProfile.h"
#include "platform/SDate.h"

#include <cstdint>
#include <string>

namespace Scenario {

struct ProgramStationOptions {
    int16_t Splits = 4;
    // 2: the program connects out to a test master on MasterPort; 1: a station playout
    // takes control on ControlPort.
    int32_t MasterMode = 2;
    int32_t MasterPort = 0;
    int32_t ControlPort = 0;
    int32_t SlavePort = 0;
    int32_t FirstBreakSeconds = 20;
    int32_t BreakSpacingSeconds = 15;
    int32_t BreakCount = 6;
    // Whole seconds; the station lets a break stretch by up to 30 %, so a second is within
    // reach of the shortest break (4 s).
    int32_t StretchSeconds = 1;
    bool StretchEveryBreak = false;
    // Carts of 2 to 4 s; otherwise the demo's 5 to 30 s.
    bool ShortCarts = true;
    // The folder the WAV recordings go to.
    std::string WavFolder;
};

// The local date-time of the real clock, as the program reads it (the tests' own clock is
// the manual one).
SDate RealLocalNow();
// The recording of split n.
std::string WavPath(const std::string& wavFolder, int16_t split);
// The network date text a master writes for the break.
std::string NetworkDate(const SDate& local);

// Builds the station below the data root ($LUMORA_HOME, set). False, with the reason.
bool BuildProgramStation(const ProgramStationOptions& options, DemoProfile::Station& station,
                         std::string& error);

} // namespace Scenario
