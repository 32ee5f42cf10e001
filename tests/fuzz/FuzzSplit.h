// The one split the split fuzz targets work on, set up once a process as the split tests set
// theirs up: profile "Studio", split 1, source folder "src", working folder "work", log files
// "AD" + yymmdd + ".log", every player on the null output, a media library in "Media".
#pragma once

#include "FuzzSupport.h"

#include "audio/AudioSettings.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "foundation/cSettings.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "playout/MediaLibrary.h"
#include "split/cSplit.h"
#include "support/fakes/FakeNetworkControl.h"

#include <memory>
#include <string>

namespace FuzzSplit {

// 14 December 2026, the day of the manual clock.
inline int32_t Today() {
    return DateTimeHelper::DayFromYMD(2026, 12, 14);
}

inline cSplit& TheSplit() {
    static cSplit* split = [] {
        FuzzSupport::Initialise();
        FoundationState::ResetForTests();
        ToolDataFolder = FuzzSupport::Path("Profiles/Studio/Lumora Network v4.5");
        FuzzSupport::WriteFile("Media/.keep", "");
        MediaDatabase = std::make_shared<MediaLibrary>(FuzzSupport::Path("Media"));
        static cSettings settings(std::make_unique<FakeNetworkControl>());
        Settings = &settings;
        using IniRegistryHelper::Hive;
        const std::string key = AudioSettings::ProfileKey(AudioSettings::DefaultProfile);
        for (int player = 1; player <= 5; ++player) {
            const std::string prefix = "Player" + std::to_string(player);
            IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, prefix + "Output", "null");
            IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, prefix + "Volume", 100);
        }
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "LogVolume", 100);
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers", 5);

        auto* made = new cSplit();
        made->ReadSettings("Studio", 1);
        made->LogSourceDirectoryRaw = FuzzSupport::Path("src");
        made->LogDestinationDirectoryRaw = FuzzSupport::Path("work");
        made->LogFileExtension = "log";
        made->LogFileRecExtension = "rec";
        made->LogFileDateFormat = "yymmdd";
        made->LogFilePrefix = "AD";
        FuzzSupport::WriteFile("src/.keep", "");
        FuzzSupport::WriteFile("work/.keep", "");
        return made;
    }();
    return *split;
}

} // namespace FuzzSplit
