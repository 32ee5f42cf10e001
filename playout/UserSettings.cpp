// The personal settings of one user of the users directory, kept in the directory's store.
#include "playout/UserSettings.h"

#include "platform/IniRegistryHelper.h"

std::string UserSettings::GetValue(const std::string& name, const std::string& defaultValue) const {
    if (m_file.empty()) {
        return defaultValue;
    }
    return IniRegistryHelper::ReadIniString(m_section, name, defaultValue, m_file);
}

bool UserSettings::SetValue(const std::string& name, const std::string& value, const std::string&) {
    return !m_file.empty() && IniRegistryHelper::WriteIniString(m_section, name, value, m_file);
}
