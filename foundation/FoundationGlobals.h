// The program-wide references of the foundation: the one settings store, the feature
// switches, and the services of higher subsystems that the main window wires in at start-up.
#pragma once

#include <memory>
#include <string>

class cSettings;
class Directory;
class MediaLibrary;
class Playout;
class IHardwareServices;
class IMainWindowServices;
class INetworkServices;
class ISettingsDialogs;
class ISplashServices;
class ISplitDisplayServices;

// The one settings store; owned by the main window, null until it is created.
extern cSettings* Settings;

// The settings profile chosen at start-up, and this program's settings folder in it (holding
// Settings.ini, CartGroups.ini, the split files and the serial profiles), without a closing
// "/". Both are set by the tool start-up.
extern std::string ProfileName;
extern std::string ToolDataFolder;
// The playout-system object opened with the profile, its media library (the station
// database's carts), and the users directory (only when the start-up opens one). Set by the
// tool start-up, released by the tool shut-down; null otherwise.
extern std::shared_ptr<Playout> PlayoutSystem;
extern std::shared_ptr<MediaLibrary> MediaDatabase;
extern std::shared_ptr<Directory> UserDirectory;

// Log playback; off with "/DisableLog". While off, the settings of the log are neither read
// nor written and the break commands refuse.
extern bool LogFeature;
// Split groups; off with "/DisableCartGroups".
extern bool SplitGroupsFeature;
// The break-placeholder now-playing options; always on.
extern bool PlaceholderFeature;

// The services of the main window, the splash window, the network manager and the settings
// dialogs; null until wired (a headless run and most tests leave them null).
extern IMainWindowServices* MainWindowServices;
extern ISplashServices* SplashServices;
extern INetworkServices* NetworkServices;
extern ISettingsDialogs* SettingsDialogs;
// The hardware lines; null until wired (the calls then do nothing).
extern IHardwareServices* HardwareServices;
// The display window of split 1..12 (index 0 unused); null where there is none.
extern ISplitDisplayServices* SplitDisplays[13];

namespace FoundationGlobals {

// Every reference back to its start value: no settings, no profile, no services, every
// switch on.
void ResetForTests();

} // namespace FoundationGlobals
