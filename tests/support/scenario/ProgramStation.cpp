// A station for the real program to run as a network slave.
#include "support/scenario/ProgramStation.h"

#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"

#include <QDateTime>

namespace Scenario {

// Prepares on disk and in the registry a station that the real program can run under a network
// master. BuildProgramStation lets DemoProfile create the station from the options and the real
// local time, then overwrites a few of its settings and stores an audio profile that sends each
// player to its own WAV file. Any failed step ends the build with a reason and leaves what was
// already written in place.
SDate RealLocalNow() {
    // Date and time come from a single reading, so a call around midnight cannot pair the old date
    // with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // Milliseconds become seconds with a fraction: 01:00:00.500 is 3600500 ms and gives 3600.5.
    // Late in the day a float resolves only about 8 ms.
    return SDate{DateTimeHelper::DayFromYMD(date.year(), date.month(), date.day()),
                 static_cast<float>(time.msecsSinceStartOfDay()) / 1000.0f};
}

std::string WavPath(const std::string& wavFolder, int16_t split) {
    return wavFolder + "/split" + GeneralHelper::LongToText(split) + ".wav";
}

std::string NetworkDate(const SDate& local) {
    return twGeneral::FormatISODateTime(local, true, true);
}

bool BuildProgramStation(const ProgramStationOptions& options, DemoProfile::Station& station,
                         std::string& error) {
    DemoProfile::Options demo;
    demo.Now = RealLocalNow();
    demo.FirstBreakSeconds = options.FirstBreakSeconds;
    demo.SlavePort = options.SlavePort;
    demo.Splits = options.Splits;
    demo.BreakSpacingSeconds = options.BreakSpacingSeconds;
    demo.BreakCount = options.BreakCount;
    demo.ShortCarts = options.ShortCarts;
    demo.StretchSeconds = options.StretchSeconds;
    demo.StretchEveryBreak = options.StretchEveryBreak;
    // Build has to run first: it fills in station, whose ToolDataFolder locates the settings file
    // changed below.
    if (!DemoProfile::Build(demo, station, error)) {
        return false;
    }
    // The master plays every break: the program's own automation leaves them alone.
    const std::string settings = station.ToolDataFolder + "/Settings.ini";
    using IniRegistryHelper::WriteIniString;
    // The chain stops at the first write that fails. Both ports are written whatever the master
    // mode. The 30 % limit gives a 4 s break 1.2 s of room, enough for a one-second stretch.
    if (!WriteIniString("General", "AutoPlayLogItems", "0", settings) ||
        !WriteIniString("General", "TimeStretchMaxPercentage", "30", settings) ||
        !WriteIniString("Network", "MasterMode", GeneralHelper::LongToText(options.MasterMode), settings) ||
        !WriteIniString("Network", "MasterAddress",
                        "127.0.0.1:" + GeneralHelper::LongToText(options.MasterPort), settings) ||
        !WriteIniString("Network", "MasterLumoraControlPort", GeneralHelper::LongToText(options.ControlPort),
                        settings)) {
        error = "cannot write " + settings;
        return false;
    }
    // A split met for the first time plays all its players on the output the default audio
    // profile gives the player of its own number.
    using IniRegistryHelper::Hive;
    const std::string key = "SOFTWARE\\Tarnwell\\AudioSettings\\Profiles\\Default\\Players";
    // All twelve players are stored even when fewer splits are asked for. With the folder /tmp/w,
    // Player3Output becomes wav:/tmp/w/split3.wav, the same path WavPath gives a caller for split
    // 3.
    for (int16_t n = 1; n <= 12; ++n) {
        const std::string player = "Player" + GeneralHelper::LongToText(n);
        if (!IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, player + "Output",
                                                    "wav:" + WavPath(options.WavFolder, n)) ||
            !IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, player + "Volume", 100)) {
            error = "cannot write the default audio profile";
            return false;
        }
    }
    // The count must equal the loop bound above, and is written only once every player has its
    // entry.
    if (!IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers", 12)) {
        error = "cannot write the default audio profile";
        return false;
    }
    return true;
}

} // namespace Scenario
