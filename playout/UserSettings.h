// The personal settings of one user of the users directory, kept in the directory's store.
#pragma once

#include <string>

class UserSettings {
public:
    UserSettings() = default;
    // The settings in that section of the store file.
    UserSettings(const std::string& storeFile, const std::string& section)
        : m_file(storeFile), m_section(section) {}

    // The user's value of the setting, or the default when the user has none.
    std::string GetValue(const std::string& name, const std::string& defaultValue) const;
    // Stores the user's value. scope is "" from every caller: the user's own settings.
    // False when it could not be stored.
    bool SetValue(const std::string& name, const std::string& value, const std::string& scope = "");

private:
    std::string m_file;
    std::string m_section;
};
