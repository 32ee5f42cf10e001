// The program-wide references of the foundation.
#include "foundation/FoundationGlobals.h"

#include "playout/Directory.h"
#include "playout/MediaLibrary.h"
#include "playout/Playout.h"

// Defines the program-wide references at their start values, pointers null and switches on, and
// puts them back to those values for tests. A variable added here needs its line in ResetForTests
// too, or one test's value reaches the next.
cSettings* Settings = nullptr;
std::string ProfileName;
std::string ToolDataFolder;
std::shared_ptr<Playout> PlayoutSystem;
std::shared_ptr<MediaLibrary> MediaDatabase;
std::shared_ptr<Directory> UserDirectory;
bool LogFeature = true;
bool SplitGroupsFeature = true;
bool PlaceholderFeature = true;
IMainWindowServices* MainWindowServices = nullptr;
ISplashServices* SplashServices = nullptr;
INetworkServices* NetworkServices = nullptr;
ISettingsDialogs* SettingsDialogs = nullptr;
IHardwareServices* HardwareServices = nullptr;
ISplitDisplayServices* SplitDisplays[13] = {};

namespace FoundationGlobals {

void ResetForTests() {
    Settings = nullptr;
    ProfileName.clear();
    ToolDataFolder.clear();
    // Gives up this reference only: the object lives on while another shared_ptr holds it. The raw
    // pointers are just cleared, with nothing deleted through them.
    PlayoutSystem = nullptr;
    MediaDatabase = nullptr;
    UserDirectory = nullptr;
    LogFeature = true;
    SplitGroupsFeature = true;
    PlaceholderFeature = true;
    MainWindowServices = nullptr;
    SplashServices = nullptr;
    NetworkServices = nullptr;
    SettingsDialogs = nullptr;
    HardwareServices = nullptr;
    for (ISplitDisplayServices*& display : SplitDisplays) {
        display = nullptr;
    }
}

} // namespace FoundationGlobals
