// Fuzzes the network settings in Settings.ini and the serial profile they name: any file is
// read, and what the program writes back reads as itself, so a second save changes nothing;
// a key the file holds twice keeps the value that was read.
#include "FuzzSupport.h"

#include "foundation/FoundationGlobals.h"
#include "network/cNetworkControl.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    FuzzSupport::Input input(data, size);
    const std::string profile = input.Text(255);
    const std::string settings = input.Rest();

    ToolDataFolder = FuzzSupport::Path("Tool");
    FuzzSupport::WriteFile("Tool/Settings.ini", settings);
    FuzzSupport::WriteFile("Tool/Serial.sp4", profile);
    {
        cNetworkControl first;
        first.ReadSettings("Studio");
        first.ReadSerialProfile(FuzzSupport::Path("Tool/Serial.sp4"));
        first.WriteSettings("Studio");
    }
    const std::string saved = FuzzSupport::ReadFile("Tool/Settings.ini");
    {
        cNetworkControl second;
        second.ReadSettings("Studio");
        second.WriteSettings("Studio");
    }
    Check(FuzzSupport::ReadFile("Tool/Settings.ini") == saved,
          "settings saved once read back and save as they are");
    FuzzSupport::ClearRecords();
    return 0;
}
