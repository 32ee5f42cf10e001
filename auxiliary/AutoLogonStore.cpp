/*
 * Works out which display manager logs users on, reads and changes its automatic-logon settings,
 * and decides whether the reminder is worth showing. FileName(), Enabled(), UserName(), Write()
 * and ShouldDisplay() all start from Which(), which weighs the name found by Named() against the
 * configuration files present; its answer is not kept, so each call looks again. Write() changes
 * the text in memory through KeyFileText and then replaces the file, where Enabled() and
 * UserName() find the new values. The object itself holds just the four paths; the reminder flag
 * and LightDM's remembered name live under ReminderKey in the machine store.
 */
#include "auxiliary/AutoLogonStore.h"

#include "auxiliary/KeyFileText.h"
#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/TextCodec.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

constexpr const char* GdmSection = "daemon";
// Literal text, not a pattern: KeyFileText looks for a header spelled [Seat:*], so a section for
// one named seat is left alone when writing.
constexpr const char* LightDmSection = "Seat:*";

// Folds case in its own copy, so "True" and "YES" count as on; an empty value counts as off.
bool IsTrue(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == "true" || text == "1" || text == "yes";
}

// "gdm3", "gdm3.service", "lightdm" and the like: the manager a program or service name is of.
AutoLogonStore::Manager ManagerOf(const std::string& name) {
    // Just the last part of the path is tested, by prefix: /usr/sbin/gdm3 gives Gdm, while a
    // folder named gdm decides nothing.
    const std::string base = FileHelper::FileNameOf(name);
    if (base.rfind("gdm", 0) == 0) {
        return AutoLogonStore::Manager::Gdm;
    }
    if (base.rfind("lightdm", 0) == 0) {
        return AutoLogonStore::Manager::LightDm;
    }
    return AutoLogonStore::Manager::None;
}

} // namespace

AutoLogonStore::AutoLogonStore(std::string gdmFile, std::string lightDmFile, std::string displayManagerFile,
                               std::string displayManagerService)
    : m_gdmFile(std::move(gdmFile)), m_lightDmFile(std::move(lightDmFile)),
      m_displayManagerFile(std::move(displayManagerFile)),
      m_displayManagerService(std::move(displayManagerService)) {}

// What the system names, through its display-manager file or its service link. Another
// manager than these two counts as none; nothing named at all as unknown.
std::optional<AutoLogonStore::Manager> AutoLogonStore::Named() const {
    std::string text;
    if (FileHelper::FileExists(m_displayManagerFile) &&
        FileHelper::ReadWholeFile(m_displayManagerFile, text)) {
        // Without a line end this is npos and substr takes the whole text. An empty first line
        // names nothing, so the service link is asked next.
        const std::size_t end = text.find_first_of("\r\n");
        const std::string program = text.substr(0, end);
        if (!program.empty()) {
            return ManagerOf(program);
        }
    }
    const QFileInfo link(TextCodec::ToQString(m_displayManagerService));
    // A link whose target is gone still counts, because only the target's name is needed.
    if (link.isSymLink()) {
        return ManagerOf(TextCodec::FromQString(link.symLinkTarget()));
    }
    return std::nullopt;
}

AutoLogonStore::Manager AutoLogonStore::Which() const {
    const bool gdm = FileHelper::FileExists(m_gdmFile);
    const bool lightDm = FileHelper::FileExists(m_lightDmFile);
    // A manager named by the system wins over the files, even when that name maps to None. The
    // files decide when Named() has no value: with daemon.conf alone, gdm != lightDm holds and Gdm
    // is taken; with both or neither present nothing tells them apart, so None. The cases below
    // then turn a manager whose file does not exist into None.
    switch (Named().value_or(gdm != lightDm ? (gdm ? Manager::Gdm : Manager::LightDm) : Manager::None)) {
    case Manager::Gdm:
        return gdm ? Manager::Gdm : Manager::None;
    case Manager::LightDm:
        return lightDm ? Manager::LightDm : Manager::None;
    case Manager::None:
        break;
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
    // The folder must be writable too: the new file is renamed into it, which write access to the
    // old file alone does not permit.
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable()) {
        error = "permission denied: only the system administrator (root) may change " + file;
        return false;
    }
    std::string text;
    std::string reason;
    if (!FileHelper::ReadWholeFile(file, text, &reason)) {
        error = "the file " + file + " could not be read: " + reason;
        return false;
    }
    // All edits are made on the text in memory, so GDM's two keys reach the disk together in one
    // write.
    if (Which() == Manager::Gdm) {
        KeyFileText::SetValue(text, GdmSection, "AutomaticLoginEnable", enabled ? "true" : "false");
        // GDM has a switch of its own, so the name is written even when turning off and UserName()
        // still finds it here.
        KeyFileText::SetValue(text, GdmSection, "AutomaticLogin", user);
    } else {
        IniRegistryHelper::WriteRegistryString(IniRegistryHelper::Hive::LocalMachine, ReminderKey,
                                               "DefaultUserName", user);
        // Blanking the name is what turns LightDM off: after Write(false, "user1") the file holds
        // "autologin-user=", Enabled() reads that as off, and UserName() falls back to the "user1"
        // stored above.
        KeyFileText::SetValue(text, LightDmSection, "autologin-user", enabled ? user : "");
    }
    // One rename of a whole new file: the display manager never reads half of one.
    if (!FileHelper::WriteWholeFile(file, text, &reason)) {
        error = "the file " + file + " could not be written";
        return false;
    }
    return true;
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
    // Enabled() is also false without a display manager, so the test of Which() is what keeps the
    // reminder away on such a machine.
    return Which() != Manager::None && !Enabled() && NoReminder() == 0;
}
