// The users directory: who may use the program, who is logged on, and its event log.
#pragma once

#include "playout/DirectoryEventLog.h"
#include "playout/DirectoryUser.h"

#include <cstdint>
#include <memory>
#include <string>

class Directory;
using DirectoryPtr = std::shared_ptr<Directory>;

// The store is an INI file in the directory's data folder, named after the directory
// opened ("Users" gives "Users.ini"), with one section per user, "[<GUID>]": Name, Salt,
// PasswordHash (SHA-256 of the salt and the password, hex) and MediaRights. The event log
// lies beside it as "<name>-Events.log". No user identifier or password ever reaches a log.
class Directory {
public:
    Directory() = default;

    // The trace level, the settings profile and the product that uses the directory.
    void Configure(int32_t debugLevel, const std::string& profileName, const std::string& productName);
    int32_t DebugMode() const { return m_debugMode; }
    const std::string& ProfileName() const { return m_profileName; }
    const std::string& ProductName() const { return m_productName; }
    // The folder the store and its event log lie in.
    void SetDataFolder(const std::string& folder) { m_dataFolder = folder; }

    // Opens the directory named by the last part of the path; the store is made empty
    // when missing. False without a data folder, for a path whose name is no plain file
    // name, for a database folder that does not exist, or when the folder cannot be made.
    bool Open(const std::string& directoryPath, const std::string& databaseFolder);
    bool IsOpen() const { return !m_storeFile.empty(); }
    const std::string& StoreFile() const { return m_storeFile; }
    // The event log; null while the directory is not open.
    const DirectoryEventLogPtr& EventLog() const { return m_eventLog; }

    // Adds a user who may edit the media ids the rights text names. The new user's GUID,
    // "" when the directory is not open, the name is empty or taken, or the store could
    // not be written.
    std::string AddUser(const std::string& name, const std::string& password, const std::string& mediaRights);
    // The user with that GUID; null when the directory does not know it.
    DirectoryUserPtr UserByGuid(const std::string& guid) const;
    // Logs the user on for the product. 0 when logged on; 1 when the directory is not
    // open; 2 for a user the directory does not know.
    int32_t LogOnUser(const DirectoryUserPtr& user, const std::string& productName);
    // Asks for a user name and password (the message service's input), up to three
    // times. True when a user was logged on; False when cancelled or after three failures.
    bool LogOn(const std::string& productName);
    // The logged-on user, or null.
    const DirectoryUserPtr& CurrentUser() const { return m_currentUser; }
    // Logs the current user out. False when nobody was logged on.
    bool LogOut();
    // Closes the directory (the current user is forgotten, not logged out).
    bool Close();

private:
    DirectoryUserPtr UserByName(const std::string& name) const;
    DirectoryUserPtr UserFromSection(const std::string& section) const;
    bool PasswordMatches(const std::string& section, const std::string& password) const;

    int32_t m_debugMode = 0;
    std::string m_profileName;
    std::string m_productName;
    std::string m_dataFolder;
    std::string m_storeFile;
    DirectoryEventLogPtr m_eventLog;
    DirectoryUserPtr m_currentUser;
};
