// The playout-system object: its data folders, its settings profile, the open station
// database with its media library, the station in use and the play log.
#pragma once

#include "playout/MediaLibrary.h"
#include "playout/PlayLog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Playout;
using PlayoutPtr = std::shared_ptr<Playout>;

// The data folders lie under the common application-data folder, in "Tarnwell/Playout".
// A station database is a folder in the databases folder; its media library is the
// database's "Media" folder.
class Playout {
public:
    // Data-folder kinds. The folders are created when asked for.
    static constexpr int32_t DataKind = 1;       // "Data"
    static constexpr int32_t LogsKind = 4;       // "Logs"
    static constexpr int32_t DatabasesKind = 8;  // "Databases"
    static constexpr int32_t DirectoryKind = 15; // "Directory"
    // Not folders of their own: the open database's folder and its name ("" when none is open).
    static constexpr int32_t DatabaseFolderKind = 6;
    static constexpr int32_t DatabaseNameKind = 10;

    Playout();

    // Takes the trace level (the application object is the process's one). Always True.
    bool Initialise(int32_t debugLevel);
    int32_t DebugMode() const { return m_debugMode; }

    // Opens the settings profile (its folder under ProfileLibrary::ProfilesFolder), creating
    // the folder when createWhenMissing and the data folders when createDataFolders, and
    // takes stationId as the station in use. 1 when opened, 0 when the folder is missing or
    // cannot be made, -1 for a name that is empty or no plain folder name.
    int32_t OpenProfile(const std::string& name, bool createWhenMissing = true, bool createDataFolders = true,
                        int32_t stationId = 0);
    const std::string& ProfileName() const { return m_profileName; }

    // The data folder of the kind (without a closing "/"); "" for another kind or a folder
    // that could not be made.
    std::string DataFolder(int32_t kind) const;

    // Opens the station database of that name; the media library then reads its "Media"
    // folder. False, with the open database left as it was, for a name that is no plain
    // folder name or names no database.
    bool OpenDatabase(const std::string& name);
    const std::string& DatabaseName() const { return m_databaseName; }
    // Takes the station given as whole-number text. False for any other text.
    bool SelectStation(const std::string& station);
    int32_t StationId() const { return m_stationId; }

    const MediaLibraryPtr& MediaLibrary() const { return m_mediaLibrary; }
    const PlayLogPtr& PlayLog() const { return m_playLog; }

    // The playout system's command names, kept in "Commands.ini" of the data folder
    // (section [Commands], one key a command, in order).
    std::vector<std::string> CommandNames() const;
    // Asks for the command names, separated by "|", and stores them when confirmed.
    // True when confirmed and stored.
    bool EditCommands();
    // Shows where the data folders lie (they are fixed below the data root), with the open
    // database when showDatabase. Always True.
    bool EditFileLocations(bool showDatabase);
    // The files that belong in a support file: every file of the logs folder and the
    // users directory's logs.
    std::vector<std::string> SupportFileList() const;

private:
    int32_t m_debugMode = 0;
    std::string m_profileName;
    std::string m_databaseName;
    int32_t m_stationId = 0;
    MediaLibraryPtr m_mediaLibrary;
    PlayLogPtr m_playLog;
};
