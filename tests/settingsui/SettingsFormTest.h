// Fixture of the general settings dialog's tests: a settings store with real network settings,
// a media library of a few carts and a tool data folder for serial profiles, all in the
// temporary data root; the feature switches on.
#pragma once

#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "network/cNetworkControl.h"
#include "playout/MediaLibrary.h"
#include "support/TestDataRoot.h"

#include <memory>
#include <string>

class SettingsFormTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        FoundationGlobals::ResetForTests();
        MessageService::SetBackend(&Messages);
        ToolDataFolder = Path("Tool");
        auto network = std::make_unique<cNetworkControl>();
        Network = network.get();
        Store = std::make_unique<cSettings>(std::move(network));
        Store->SetNumberSplits(2);
        Store->TimeStretchMaxPercentage = 10;
        Network->SlaveConnectionPort = 6931;
        Network->MasterLumoraControlPort = 6969;
        for (const char* cart : {"50", "100", "200"}) {
            WriteFile(std::string("Media/") + cart + ".ini", "[Item]\r\nTitle=Cart\r\n");
        }
        Library = std::make_shared<MediaLibrary>(Path("Media"));
        MediaDatabase = Library;
    }
    void TearDown() override {
        Store.reset();
        FoundationGlobals::ResetForTests();
        MessageService::SetBackend(nullptr);
        PlatformTest::TearDown();
    }

    void WriteProfile(const std::string& file, const std::string& name, const std::string& settings,
                      int handshaking) {
        WriteFile("Tool/" + file, "[General]\r\nProfileName=" + name + "\r\n[Serial]\r\nSettings=" +
                                      settings + "\r\nHandshaking=" + std::to_string(handshaking) + "\r\n");
    }

    std::unique_ptr<cSettings> Store;
    cNetworkControl* Network = nullptr;
    std::shared_ptr<MediaLibrary> Library;
};
