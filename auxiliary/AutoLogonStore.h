// Where automatic logon is set on this machine: the configuration of the display manager the
// system uses (GDM's daemon.conf, [daemon] AutomaticLoginEnable and AutomaticLogin, or
// LightDM's lightdm.conf, [Seat:*] autologin-user); and the reminder flag of the automatic
// logon window in the machine store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class AutoLogonStore {
public:
    static constexpr const char* ReminderKey = "SOFTWARE\\Tarnwell\\Utils\\AutoLogon";
    static constexpr const char* DefaultGdmFile = "/etc/gdm3/daemon.conf";
    static constexpr const char* DefaultLightDmFile = "/etc/lightdm/lightdm.conf";
    // Where Debian names the display manager in use: the program's path in the one, the
    // manager's service as the target of the other.
    static constexpr const char* DefaultDisplayManagerFile = "/etc/X11/default-display-manager";
    static constexpr const char* DefaultDisplayManagerService = "/etc/systemd/system/display-manager.service";

    enum class Manager { None, Gdm, LightDm };

    // The files are given for tests; the program uses the system's.
    explicit AutoLogonStore(std::string gdmFile = DefaultGdmFile,
                            std::string lightDmFile = DefaultLightDmFile,
                            std::string displayManagerFile = DefaultDisplayManagerFile,
                            std::string displayManagerService = DefaultDisplayManagerService);

    // The display manager the system names as its own (the display-manager file first, then
    // the service link), when it is GDM or LightDM and its file exists; none for another
    // one. Where the system names none, the one whose file exists, when only one does.
    Manager Which() const;
    // The configuration file in use; empty without a display manager.
    std::string FileName() const;
    // Automatic logon is switched on (LightDM: a user is named).
    bool Enabled() const;
    // The account that is logged on; kept while automatic logon is off.
    std::string UserName() const;
    // Switches automatic logon on or off for the user. Only the keys' lines change: every
    // other line of the system's file stays byte for byte, line ends included. False with the
    // reason when the file could not be changed (changing it needs the administrator); it then
    // stays as it was.
    bool Write(bool enabled, const std::string& user, std::string& error) const;

    // The reminder flag: 1 when the window is not to be shown again; missing counts as 0.
    static int32_t NoReminder();
    static bool SetNoReminder(bool on);

    // Worth showing: a display manager that can log on by itself, automatic logon off, and
    // the reminder not turned off. Read afresh on every call.
    bool ShouldDisplay() const;

private:
    std::optional<Manager> Named() const;

    std::string m_gdmFile;
    std::string m_lightDmFile;
    std::string m_displayManagerFile;
    std::string m_displayManagerService;
};
