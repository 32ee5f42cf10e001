#include "auxiliary/AutoLogonStore.h"

#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/TextCodec.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* GdmSection = "daemon";
constexpr const char* LightDmSection = "Seat:*";

bool IsTrue(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == "true" || text == "1" || text == "yes";
}

} // namespace

AutoLogonStore::AutoLogonStore(std::string gdmFile, std::string lightDmFile)
    : m_gdmFile(std::move(gdmFile)), m_lightDmFile(std::move(lightDmFile)) {}

AutoLogonStore::Manager AutoLogonStore::Which() const {
    if (FileHelper::FileExists(m_gdmFile)) {
        return Manager::Gdm;
    }
    if (FileHelper::FileExists(m_lightDmFile)) {
        return Manager::LightDm;
    }
    return Manager::None;
}

std::string AutoLogonStore::FileName() const {
    switch (Which()) {
    case Manager::Gdm:
        return m_gdmFile;
    case Manager::LightDm:
        return m_lightDmFile;
    case Manager::None:
        break;
    }
    return "";
}

bool AutoLogonStore::Enabled() const {
    switch (Which()) {
    case Manager::Gdm:
        return IsTrue(IniRegistryHelper::ReadIniString(GdmSection, "AutomaticLoginEnable", "", m_gdmFile));
    case Manager::LightDm:
        return !IniRegistryHelper::ReadIniString(LightDmSection, "autologin-user", "", m_lightDmFile).empty();
    case Manager::None:
        break;
    }
    return false;
}

std::string AutoLogonStore::UserName() const {
    switch (Which()) {
    case Manager::Gdm:
        return IniRegistryHelper::ReadIniString(GdmSection, "AutomaticLogin", "", m_gdmFile);
    case Manager::LightDm: {
        const std::string user =
            IniRegistryHelper::ReadIniString(LightDmSection, "autologin-user", "", m_lightDmFile);
        // LightDM has no switch of its own: while it is off the name is kept in the machine
        // store, so that turning it on again offers the same account.
        return !user.empty() ? user
                             : IniRegistryHelper::ReadRegistryString(IniRegistryHelper::Hive::LocalMachine,
                                                                     ReminderKey, "DefaultUserName", "");
    }
    case Manager::None:
        break;
    }
    return "";
}

bool AutoLogonStore::Write(bool enabled, const std::string& user, std::string& error) const {
    const std::string file = FileName();
    if (file.empty()) {
        error = "no display manager that can log on by itself (GDM or LightDM) is installed";
        return false;
    }
    const QFileInfo info(TextCodec::ToQString(file));
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable()) {
        error = "permission denied: only the system administrator (root) may change " + file;
        return false;
    }
    bool written = false;
    if (Which() == Manager::Gdm) {
        written = IniRegistryHelper::WriteIniString(GdmSection, "AutomaticLoginEnable",
                                                    enabled ? "true" : "false", file) &&
                  IniRegistryHelper::WriteIniString(GdmSection, "AutomaticLogin", user, file);
    } else {
        IniRegistryHelper::WriteRegistryString(IniRegistryHelper::Hive::LocalMachine, ReminderKey,
                                               "DefaultUserName", user);
        written =
            IniRegistryHelper::WriteIniString(LightDmSection, "autologin-user", enabled ? user : "", file);
    }
    if (!written) {
        error = "the file " + file + " could not be written";
    }
    return written;
}

int32_t AutoLogonStore::NoReminder() {
    return IniRegistryHelper::ReadRegistryDword(IniRegistryHelper::Hive::LocalMachine, ReminderKey,
                                                "NoReminder", 0);
}

bool AutoLogonStore::SetNoReminder(bool on) {
    return IniRegistryHelper::WriteRegistryDword(IniRegistryHelper::Hive::LocalMachine, ReminderKey,
                                                 "NoReminder", on ? 1 : 0);
}

bool AutoLogonStore::ShouldDisplay() const {
    return Which() != Manager::None && !Enabled() && NoReminder() == 0;
}
