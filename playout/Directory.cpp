// The users directory: who may use the program, who is logged on, and its event log.
#include "playout/Directory.h"

#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "playout/MediaLibrary.h"
#include "platform/MessageService.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

// Keeps the program's users in an ini file, one section per user named by the GUID, and checks a
// log-on against a salted password hash. Open comes first: it sets the store file and the event
// log that the other methods work with, and Close lets go of both. LogOn and LogOnUser set the
// current user and write a log entry; LogOut, Close and a new Open clear that user.
constexpr int32_t LogOnAttempts = 3;

// Removes blanks only; tabs stay. In "  Ann " the first other character is at 2 and the last at 4,
// so 3 characters are kept.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// User sections are the GUIDs themselves, "{...}"; the settings sections carry more.
bool IsUserSection(const std::string& section) {
    // "{}" is too short to pass, and a name such as "{...} Settings" fails on its last character.
    return section.size() > 2 && section.front() == '{' && section.back() == '}' &&
           section.find(' ') == std::string::npos;
}

// Stored hashes depend on the salt coming first and on SHA-256; changing either would lock out
// every user already in the store.
std::string PasswordHash(const std::string& salt, const std::string& password) {
    const QByteArray bytes = QByteArray::fromStdString(salt + password);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// Four 32-bit numbers from the system's random source, 128 bits in all. Each user gets a new salt,
// so equal passwords give different hashes.
std::string NewSalt() {
    std::string salt;
    for (int i = 0; i < 4; ++i) {
        salt += GeneralHelper::ToHex(QRandomGenerator::system()->generate(), 8);
    }
    return salt;
}

} // namespace

void Directory::Configure(int32_t debugLevel, const std::string& profileName,
                          const std::string& productName) {
    m_debugMode = debugLevel;
    m_profileName = profileName;
    m_productName = productName;
}

bool Directory::Open(const std::string& directoryPath, const std::string& databaseFolder) {
    // Only the last part of the path counts: one ending in "Users" leads to Users.ini and
    // Users-Events.log in the data folder. As it becomes a file name, it must be a plain name.
    const std::string name = FileHelper::FileNameOf(FileHelper::NormalisePath(directoryPath));
    if (m_dataFolder.empty() || !MediaLibrary::IsPlainName(name) ||
        (!databaseFolder.empty() && !FileHelper::FolderExists(databaseFolder)) ||
        !FileHelper::CreateFolderPath(m_dataFolder)) {
        return false;
    }
    const std::string store = FileHelper::JoinPath(m_dataFolder, name + ".ini");
    // An existing store is kept as it is; an empty one is written only when there is none.
    if (!FileHelper::FileExists(store) && !FileHelper::WriteWholeFile(store, "")) {
        return false;
    }
    // Members change only from here on, so a failed Open leaves the directory opened before, and
    // its user, in place.
    m_storeFile = store;
    m_eventLog =
        std::make_shared<DirectoryEventLog>(FileHelper::JoinPath(m_dataFolder, name + "-Events.log"));
    m_currentUser = nullptr;
    return true;
}

DirectoryUserPtr Directory::UserFromSection(const std::string& section) const {
    const std::string name = IniRegistryHelper::ReadIniString(section, "Name", "", m_storeFile);
    // A section without a name is not taken as a user.
    if (name.empty()) {
        return nullptr;
    }
    return std::make_shared<DirectoryUser>(
        section, name, IniRegistryHelper::ReadIniString(section, "MediaRights", "", m_storeFile),
        m_storeFile);
}

DirectoryUserPtr Directory::UserByGuid(const std::string& guid) const {
    if (!IsOpen() || !IsUserSection(guid)) {
        return nullptr;
    }
    for (const std::string& section : IniRegistryHelper::ReadIniSectionNames(m_storeFile)) {
        // Case is ignored in the search, but the user is built from the section name as the store
        // spells it.
        if (GeneralHelper::SameTextNoCase(section, guid)) {
            return UserFromSection(section);
        }
    }
    return nullptr;
}

DirectoryUserPtr Directory::UserByName(const std::string& name) const {
    // Does not check IsOpen itself; AddUser and LogOn do so before they call it.
    for (const std::string& section : IniRegistryHelper::ReadIniSectionNames(m_storeFile)) {
        if (IsUserSection(section) &&
            GeneralHelper::SameTextNoCase(IniRegistryHelper::ReadIniString(section, "Name", "", m_storeFile),
                                          name)) {
            return UserFromSection(section);
        }
    }
    return nullptr;
}

bool Directory::PasswordMatches(const std::string& section, const std::string& password) const {
    const std::string salt = IniRegistryHelper::ReadIniString(section, "Salt", "", m_storeFile);
    const std::string stored = IniRegistryHelper::ReadIniString(section, "PasswordHash", "", m_storeFile);
    // A user without a stored hash never matches, whatever is typed. Ignoring case affects only
    // the hex digits of the hash.
    return !stored.empty() && GeneralHelper::SameTextNoCase(stored, PasswordHash(salt, password));
}

std::string Directory::AddUser(const std::string& name, const std::string& password,
                               const std::string& mediaRights) {
    const std::string trimmed = Trim(name);
    // Names are unique without regard to case: with "Ann" in the store, " ann " is refused.
    if (!IsOpen() || trimmed.empty() || UserByName(trimmed)) {
        return "";
    }
    const std::string guid = GeneralHelper::NewGuid();
    const std::string salt = NewSalt();
    // One write of the store, so a user is never there without a password.
    IniRegistryHelper::IniBatch batch(m_storeFile);
    const bool written =
        IniRegistryHelper::WriteIniString(guid, "Name", trimmed, m_storeFile) &&
        IniRegistryHelper::WriteIniString(guid, "Salt", salt, m_storeFile) &&
        IniRegistryHelper::WriteIniString(guid, "PasswordHash", PasswordHash(salt, password), m_storeFile) &&
        IniRegistryHelper::WriteIniString(guid, "MediaRights", mediaRights, m_storeFile);
    return written && batch.Commit() ? guid : std::string();
}

int32_t Directory::LogOnUser(const DirectoryUserPtr& user, const std::string& productName) {
    if (!IsOpen()) {
        return 1;
    }
    // Looks the user up again by GUID, so one that is null or no longer in this store gives 2, and
    // the current user comes from the store, not from the caller's object. No password is checked
    // here; LogOn does that.
    DirectoryUserPtr known = user ? UserByGuid(user->Guid()) : nullptr;
    if (!known) {
        return 2;
    }
    m_currentUser = known;
    m_eventLog->AddEntry("Logged on: " + known->Name() + " (" + productName + ")");
    return 0;
}

bool Directory::LogOn(const std::string& productName) {
    if (!IsOpen()) {
        return false;
    }
    for (int32_t attempt = 1; attempt <= LogOnAttempts; ++attempt) {
        std::string name;
        // Cancelling either box ends the log-on at once, without a log entry.
        if (!MessageService::Input("Log On - " + productName, "User name:", name)) {
            return false;
        }
        std::string password;
        if (!MessageService::Input("Log On - " + productName, "Password:", password)) {
            return false;
        }
        DirectoryUserPtr user = UserByName(Trim(name));
        // An unknown name and a wrong password take the same path, so neither the message nor the
        // log tells which it was. The name is trimmed; the password is compared as typed.
        if (user && PasswordMatches(user->Guid(), password)) {
            m_currentUser = user;
            m_eventLog->AddEntry("Logged on: " + user->Name() + " (" + productName + ")");
            return true;
        }
        // What was typed is not logged: people type a password into the name box.
        m_eventLog->AddEntry("Log on refused (" + productName + ")");
        MessageService::Show("The user name or password is not correct.", MessageService::Buttons::OK,
                             MessageService::Icon::Exclamation);
    }
    return false;
}

bool Directory::LogOut() {
    if (!m_currentUser) {
        return false;
    }
    if (m_eventLog) {
        // Written before the user is cleared, as the entry needs the name.
        m_eventLog->AddEntry("Logged out: " + m_currentUser->Name());
    }
    m_currentUser = nullptr;
    return true;
}

bool Directory::Close() {
    if (!IsOpen()) {
        return false;
    }
    // Ends the session without a "Logged out" entry; only LogOut writes one, so it has to be
    // called before Close.
    m_storeFile.clear();
    m_eventLog = nullptr;
    m_currentUser = nullptr;
    return true;
}
