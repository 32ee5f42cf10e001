// The playout-system object: its data folders, its settings profile, the open station
// database with its media library, the station in use and the play log.
#include "playout/Playout.h"

#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "playout/ProfileLibrary.h"

#include <charconv>

namespace {

std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    // The length runs from the first to the last character that is no blank, so blanks inside
    // stay: " Go on " gives "Go on".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string CommandsFile(const Playout& playout) {
    // DataFolder gives "" when the folder cannot be created. That is passed on as "", so callers
    // do not end up with a bare "Commands.ini" in the current folder.
    const std::string folder = playout.DataFolder(Playout::DataKind);
    return folder.empty() ? std::string() : FileHelper::JoinPath(folder, "Commands.ini");
}

} // namespace

Playout::Playout()
    : m_mediaLibrary(std::make_shared<::MediaLibrary>()), m_playLog(std::make_shared<::PlayLog>()) {}

bool Playout::Initialise(int32_t debugLevel) {
    m_debugMode = debugLevel;
    return true;
}

int32_t Playout::OpenProfile(const std::string& name, bool createWhenMissing, bool createDataFolders,
                             int32_t stationId) {
    // Gives -1 for a name that is no plain file name, 0 when a folder is missing or cannot be
    // created, and 1 when the profile is open.
    if (!::MediaLibrary::IsPlainName(name)) {
        return -1;
    }
    const std::string folder = FileHelper::JoinPath(ProfileLibrary::ProfilesFolder(), name);
    if (!FileHelper::FolderExists(folder) && !(createWhenMissing && FileHelper::CreateFolderPath(folder))) {
        return 0;
    }
    if (createDataFolders) {
        for (int32_t kind : {DataKind, LogsKind, DatabasesKind, DirectoryKind}) {
            // Asking for a folder creates it, so this loop does the creating as well as the
            // checking.
            if (DataFolder(kind).empty()) {
                return 0;
            }
        }
    }
    // Set only after every check has passed, so a failed call keeps the former profile and
    // station.
    m_profileName = name;
    m_stationId = stationId;
    return 1;
}

std::string Playout::DataFolder(int32_t kind) const {
    std::string name;
    switch (kind) {
    case DataKind:
        name = "Data";
        break;
    case LogsKind:
        name = "Logs";
        break;
    case DatabasesKind:
        name = "Databases";
        break;
    case DirectoryKind:
        name = "Directory";
        break;
    case DatabaseFolderKind:
        // The database folder is only composed, not created, while the inner call does create the
        // "Databases" folder above it. These cases and the default return early, so an unknown
        // kind creates nothing.
        return m_databaseName.empty() ? std::string()
                                      : FileHelper::JoinPath(DataFolder(DatabasesKind), m_databaseName);
    case DatabaseNameKind:
        return m_databaseName;
    default:
        return "";
    }
    const std::string folder =
        FileHelper::JoinPath(FileHelper::JoinPath(FileHelper::SpecialFolder(35), "Tarnwell/Playout"), name);
    return FileHelper::CreateFolderPath(folder) ? folder : std::string();
}

bool Playout::OpenDatabase(const std::string& name) {
    if (!::MediaLibrary::IsPlainName(name)) {
        return false;
    }
    const std::string databases = DataFolder(DatabasesKind);
    const std::string folder = FileHelper::JoinPath(databases, name);
    // An empty databases path is tested before the folder is looked for, so a database is not
    // searched for under a relative path. On failure the database open before stays open.
    if (databases.empty() || !FileHelper::FolderExists(folder)) {
        return false;
    }
    m_databaseName = name;
    // The same library object moves to the new folder, so those already holding it see the new
    // database's carts.
    m_mediaLibrary->SetFolder(FileHelper::JoinPath(folder, "Media"));
    return true;
}

bool Playout::SelectStation(const std::string& station) {
    int32_t number = 0;
    const std::string text = TrimBlanks(station);
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be one number that is not negative: " 12 " selects 12, while "12a", "-1"
    // and "" are refused and the station stays as it was.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || number < 0) {
        return false;
    }
    m_stationId = number;
    return true;
}

std::vector<std::string> Playout::CommandNames() const {
    std::vector<std::string> names;
    const std::string file = CommandsFile(*this);
    if (file.empty()) {
        return names;
    }
    // Only the values count; the keys are ignored, and entries with an empty value are skipped.
    for (const auto& entry : IniRegistryHelper::ReadIniSectionPairs("Commands", file)) {
        const std::string name = GeneralHelper::UnquoteText(entry.second);
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

bool Playout::EditCommands() {
    const std::string file = CommandsFile(*this);
    if (file.empty()) {
        return false;
    }
    std::string text;
    for (const std::string& name : CommandNames()) {
        text += (text.empty() ? "" : " | ") + name;
    }
    // The box starts with the present names and the edited text comes back in the same string. On
    // False nothing is written.
    if (!MessageService::Input("Edit Commands", "Playout command names, separated by \"|\":", text)) {
        return false;
    }
    std::string entries;
    int32_t count = 0;
    std::size_t start = 0;
    // The bound includes the size itself, so an empty text still gets one pass, with an empty
    // name. After the last name start is one past the size, which ends the loop.
    while (start <= text.size()) {
        std::size_t bar = text.find('|', start);
        if (bar == std::string::npos) {
            bar = text.size();
        }
        const std::string name = TrimBlanks(text.substr(start, bar - start));
        // A line break inside a name would split its entry in the settings file, so such a name is
        // dropped, as are empty ones. The count goes up only for names that are kept: "Start | |
        // Stop" gives Command1=Start and Command2=Stop.
        if (!name.empty() && name.find_first_of("\r\n") == std::string::npos) {
            // Each entry ends with a zero character; the string carries its length, so these
            // characters inside it do not cut it short.
            entries += "Command" + GeneralHelper::LongToText(++count) + "=" + name + '\0';
        }
        start = bar + 1;
    }
    return IniRegistryHelper::WriteIniSection("Commands", entries, file);
}

bool Playout::EditFileLocations(bool showDatabase) {
    // Each path in quotes, as the program's other messages give theirs: a path with a blank in it
    // ("Lumora Network") reads and stays whole as one.
    const auto folder = [this](int32_t kind) {
        const std::string path = DataFolder(kind);
        return path.empty() ? std::string("(none)") : "\"" + path + "\"";
    };
    std::string text = "Data: " + folder(DataKind) + "\r\nLogs: " + folder(LogsKind) +
                       "\r\nDatabases: " + folder(DatabasesKind) + "\r\nDirectory: " + folder(DirectoryKind);
    if (showDatabase) {
        text += "\r\nOpen database: " + (m_databaseName.empty() ? std::string("(none)") : m_databaseName);
    }
    MessageService::Show(text, MessageService::Buttons::OK, MessageService::Icon::Information,
                         "File Locations");
    return true;
}

std::vector<std::string> Playout::SupportFileList() const {
    std::vector<std::string> files;
    // DataFolder creates a missing folder, so on a new system this gives an empty list. A folder
    // that cannot be created is left out and the other is still listed.
    const std::string logs = DataFolder(LogsKind);
    if (!logs.empty()) {
        for (const std::string& name : FileHelper::ListFiles(logs, "*.*")) {
            files.push_back(FileHelper::JoinPath(logs, name));
        }
    }
    const std::string directory = DataFolder(DirectoryKind);
    if (!directory.empty()) {
        // Unlike the logs folder, this one gives only its ".log" files.
        for (const std::string& name : FileHelper::ListFiles(directory, "*.log")) {
            files.push_back(FileHelper::JoinPath(directory, name));
        }
    }
    return files;
}
