// Where automatic logon is set on this machine: the display manager's configuration (GDM's
// daemon.conf, [daemon] AutomaticLoginEnable and AutomaticLogin, or LightDM's lightdm.conf,
// [Seat:*] autologin-user), whichever is installed; and the reminder flag of the automatic
// logon window in the machine store.
#pragma once

#include <cstdint>
#include <string>

class AutoLogonStore {
public:
    static constexpr const char* ReminderKey = "SOFTWARE\\Tarnwell\\Utils\\AutoLogon";
    static constexpr const char* DefaultGdmFile = "/etc/gdm3/daemon.conf";
    static constexpr const char* DefaultLightDmFile = "/etc/lightdm/lightdm.conf";

    enum class Manager { None, Gdm, LightDm };

    // The files are given for tests; the program uses the system's.
    explicit AutoLogonStore(std::string gdmFile = DefaultGdmFile,
                            std::string lightDmFile = DefaultLightDmFile);

    // GDM when its file exists, else LightDM when its file exists, else none.
    Manager Which() const;
    // The configuration file in use; empty without a display manager.
    std::string FileName() const;
    // Automatic logon is switched on (LightDM: a user is named).
    bool Enabled() const;
    // The account that is logged on; kept while automatic logon is off.
    std::string UserName() const;
    // Switches automatic logon on or off for the user. False with the reason when the file
    // could not be changed (changing it needs the administrator); it then stays as it was.
    bool Write(bool enabled, const std::string& user, std::string& error) const;

    // The reminder flag: 1 when the window is not to be shown again; missing counts as 0.
    static int32_t NoReminder();
    static bool SetNoReminder(bool on);

    // Worth showing: a display manager that can log on by itself, automatic logon off, and
    // the reminder not turned off. Read afresh on every call.
    bool ShouldDisplay() const;

private:
    std::string m_gdmFile;
    std::string m_lightDmFile;
};
