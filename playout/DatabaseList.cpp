// The station databases of the playout system: the folders in its databases folder.
#include "playout/DatabaseList.h"

#include "platform/FileHelper.h"
#include "playout/MediaLibrary.h"

#include <cctype>

namespace {

// Turns the folders inside a databases folder into database records, keeping those with a plain
// name that match the filter. Nothing is cached: each call lists the folder again. Counting and
// finding both go through Databases, so they pass over the same folders it does.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool MatchesPattern(const std::string& name, std::size_t n, const std::string& pattern, std::size_t p) {
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            // Tries each tail of the name, the empty one included, against the pattern after the
            // star. For "st*n" and "Station" the tails from position 2 on are tried until the last
            // "n" fits.
            for (std::size_t skip = n; skip <= name.size(); ++skip) {
                if (MatchesPattern(name, skip, pattern, p + 1)) {
                    return true;
                }
            }
            return false;
        }
        if (n >= name.size() || (pattern[p] != '?' && Lower(pattern[p]) != Lower(name[n]))) {
            return false;
        }
        ++n;
        ++p;
    }
    // The pattern must cover the whole name: "Main" does not take "Main2".
    return n == name.size();
}

} // namespace

std::vector<DatabaseInfo> DatabaseList::Databases(int32_t kind, const std::string& filter,
                                                  const std::string& folder) const {
    std::vector<DatabaseInfo> databases;
    if (kind != StationDatabaseKind || folder.empty()) {
        return databases;
    }
    for (const std::string& name : FileHelper::ListFolders(folder)) {
        if (MediaLibrary::IsPlainName(name) && (filter.empty() || MatchesPattern(name, 0, filter, 0))) {
            databases.push_back({name, name, FileHelper::JoinPath(folder, name)});
        }
    }
    return databases;
}

int32_t DatabaseList::CountDatabases(int32_t kind, const std::string& folder, std::string& onlyName) const {
    const std::vector<DatabaseInfo> databases = Databases(kind, "", folder);
    if (databases.size() == 1) {
        onlyName = databases.front().Name;
    }
    return static_cast<int32_t>(databases.size());
}

std::optional<DatabaseInfo> DatabaseList::FindDatabase(const std::string& databaseFolder,
                                                       const std::string& databasesFolder,
                                                       const std::string& name, int32_t) const {
    for (const DatabaseInfo& database : Databases(StationDatabaseKind, "", databasesFolder)) {
        // The name must match exactly, case included; the paths are normalised first, so two
        // spellings of one folder still agree.
        if (database.Name == name &&
            FileHelper::NormalisePath(database.Folder) == FileHelper::NormalisePath(databaseFolder)) {
            return database;
        }
    }
    return std::nullopt;
}
