// A station whose logs hold a break every minute from midnight, played by the program's own
// automation: the end-to-end tests that run many breaks in a few minutes of real time.
#pragma once

#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProcessorWaits.h"
#include "support/Sanitizers.h"
#include "support/scenario/ProgramStation.h"

#include <cstdint>
#include <string>

namespace EndToEnd {

constexpr double kMinuteSlowdown = TestBuild::kSlowdown;
// A break starts within this of its time, besides the time the program waited for a processor
// meanwhile: the automation's tick and the program's own work.
constexpr double kMinuteLateBound = 1.0 * kMinuteSlowdown;

// How late a break due at that local time (seconds after midnight), which started that many
// seconds after it, was beyond the time the program waited for a processor meanwhile: what the
// program's own doing made it.
inline double LateBeyondWaitsAt(const ProcessorWaits& waits, double dueSeconds, double late) {
    const double at = waits.FromLocalSeconds(dueSeconds);
    return waits.Unexplained(at, at + late);
}

// How late the break of the minute, which started at that local time, was beyond the time the
// program waited for a processor, counted from the moment it fell due (`DueSeconds`).
inline double LateBeyondWaits(const ProcessorWaits& waits, const DemoProfile::Station& station,
                              const std::string& playLog, int minute, double startSeconds) {
    const double due = DueSeconds(station, playLog, static_cast<std::size_t>(minute));
    return LateBeyondWaitsAt(waits, due, startSeconds - due);
}

// Whether the break of the minute, started at that local time, was later than the bound besides
// those waits. A break due before readyAt (local seconds: when the program first answered a
// peer) is late by the start-up's own work, as one due while the program starts is meant to
// be, and is not held to it.
inline bool LateBeyondBound(const ProcessorWaits& waits, double readyAt, const DemoProfile::Station& station,
                            const std::string& playLog, int minute, double startSeconds) {
    const double time = minute * 60.0;
    if (time < readyAt) {
        return false;
    }
    // Counted from its own time first: it never fell due earlier, and only a break late by that
    // count needs the play log read again for when it fell due (the waits poll this often).
    return LateBeyondWaitsAt(waits, time, startSeconds - time) > kMinuteLateBound &&
           LateBeyondWaits(waits, station, playLog, minute, startSeconds) > kMinuteLateBound;
}

// Builds it with the options given (their spacing, count and first break aside), automatic
// play on and late breaks dropped after dropMinutes (0: never). False, with the reason.
inline bool BuildMinuteStation(Scenario::ProgramStationOptions options, int32_t dropMinutes,
                               DemoProfile::Station& station, std::string& error) {
    options.BreakSpacingSeconds = 60;
    options.BreakCount = 0;
    // The grid runs through the first break after the build: it is put on a whole minute, so
    // that the day's breaks stand on every minute from midnight. The build reads the clock
    // itself, so a second turning meanwhile is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int32_t now = static_cast<int32_t>(Scenario::RealLocalNow().Seconds + 0.999f);
        options.FirstBreakSeconds = 60 - now % 60 + (now % 60 > 30 ? 60 : 0);
        if (!Scenario::BuildProgramStation(options, station, error)) {
            return false;
        }
        if (!station.Breaks.empty() && station.Breaks.front().Seconds == 0) {
            break;
        }
    }
    if (station.Breaks.size() != 24 * 60 || station.Breaks.front().Seconds != 0) {
        error = "the breaks do not stand on every minute from midnight";
        return false;
    }
    const std::string settings = station.ToolDataFolder + "/Settings.ini";
    using IniRegistryHelper::WriteIniString;
    if (!WriteIniString("General", "AutoPlayLogItems", "1", settings) ||
        !WriteIniString("General", "DropLateLogItems", std::to_string(dropMinutes), settings)) {
        error = "cannot write " + settings;
        return false;
    }
    return true;
}

} // namespace EndToEnd
