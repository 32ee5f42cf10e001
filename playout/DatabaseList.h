// The station databases of the playout system: the folders in its databases folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One station database.
struct DatabaseInfo {
    // The folder's name, which is the database's name.
    std::string Name;
    std::string DisplayName;
    // The database's folder.
    std::string Folder;
};

class DatabaseList;
using DatabaseListPtr = std::shared_ptr<DatabaseList>;

// Kind 25 is the station playout database, the one kind there is; any other kind lists
// nothing. A filter is a name pattern (* and ?, without regard to case); "" takes every name.
class DatabaseList {
public:
    static constexpr int32_t StationDatabaseKind = 25;

    // The databases of the kind in the folder matching the filter, sorted by name.
    std::vector<DatabaseInfo> Databases(int32_t kind, const std::string& filter,
                                        const std::string& folder) const;
    // How many databases of the kind lie in the folder; when exactly one, its name goes
    // into onlyName (left as it was otherwise).
    int32_t CountDatabases(int32_t kind, const std::string& folder, std::string& onlyName) const;
    // The database whose folder is databaseFolder, found in the databases folder under the
    // name; none when it is not there. option is 0 from every caller and changes nothing.
    std::optional<DatabaseInfo> FindDatabase(const std::string& databaseFolder,
                                             const std::string& databasesFolder, const std::string& name,
                                             int32_t option = 0) const;
};
