// Fixture of the network manager's tests: the manager over real sockets on 127.0.0.1 with
// ports the system picks, network settings set by the test, a recording command interpreter,
// a recording status bar, and (on demand) the coordinator with the application log.
#pragma once

#include "NetworkTest.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cSettings.h"
#include "network/INetworkMainWindow.h"
#include "network/cNetworkControl.h"
#include "network/cNetworkManager.h"
#include "platform/Clock.h"
#include "platform/GeneralHelper.h"

#include "support/SocketTestSupport.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class RecordingStatusBar : public INetworkMainWindow {
public:
    int Refreshes = 0;
    void UpdateNetMasterCaption() override { ++Refreshes; }

    // The split-group page as the main window keeps it: bases 0..380 in steps of 20.
    std::vector<std::pair<int16_t, bool>> PageCalls;
    int16_t PageBase = 0;
    bool RangesVisible = false;
    bool SetDisplayCartGroupRangeBase(int16_t NewBase, bool NotifyNetwork) override {
        PageCalls.emplace_back(NewBase, NotifyNetwork);
        if (NewBase < 0 || NewBase > 380) {
            return false;
        }
        PageBase = NewBase;
        return true;
    }
    int16_t DisplayCartGroupRangeBase() const override { return PageBase; }
    void ToggleCartGroupRangeDisplay() override { RangesVisible = !RangesVisible; }
    void HideCartGroupRangeDisplay() override { RangesVisible = false; }
    bool CartGroupRangesVisible() const override { return RangesVisible; }
};

class NetworkManagerTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        SetNowLocal(2026, 12, 14, 10, 0, 0);
        GeneralHelper::SetCommandLine("");
        Network.SetMasterMode(cNetworkControl::MasterNone);
        Network.AllowSlaveConnections = true;
        Network.SlaveConnectionPort = 0; // the system picks a free port
        Network.MasterLumoraControlPort = 0;
        Network.LumoraControlAllowedHosts = "127.0.0.1,::1";
        Network.SerialCommSettings = "9600,n,8,1";
        MakeManager();
    }
    void TearDown() override {
        Manager.reset();
        NetworkServices = nullptr;
        Splits = nullptr;
        Settings = nullptr;
        m_splits.reset();
        m_settings.reset();
        GeneralHelper::SetCommandLine("");
        NetworkTest::TearDown();
    }

    void MakeManager() {
        const bool wired = NetworkServices != nullptr;
        Manager.reset();
        Manager = std::make_unique<cNetworkManager>(Network);
        if (wired) {
            NetworkServices = Manager.get();
        }
        Manager->MainWindow = &StatusBar;
    }

    // The coordinator (no splits), the settings store with this instance's GUID and the
    // application log: the communication log then goes to the application log, and the
    // coordinator reports to the master through this manager.
    void StartCoordinator() {
        m_settings = std::make_unique<cSettings>(nullptr);
        m_settings->GUID = kOwnGUID;
        Settings = m_settings.get();
        m_splits = std::make_unique<cSplits>();
        Splits = m_splits.get();
        NetworkServices = Manager.get();
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), 0));
    }
    std::string AppLogText() const {
        const std::string file = Tools45_Common::AppLogFileName();
        return file.empty() ? "" : ReadFile(file.substr(Root().size() + 1));
    }

    int32_t SlavePort() { return Manager->twCommRemote().ListeningPort(); }

    // A peer connected to the slave port, once it has the greeting and the master info.
    std::unique_ptr<SocketTest::Peer> ConnectPeer() {
        auto peer = std::make_unique<SocketTest::Peer>();
        EXPECT_TRUE(peer->ConnectTo(SlavePort()));
        EXPECT_TRUE(peer->WaitFor("SET SYS NM,")) << peer->Received;
        EXPECT_TRUE(SocketTest::WaitUntil([&] {
            return peer->Received.find("\r\n", peer->Received.find("SET SYS NM,")) != std::string::npos;
        }));
        return peer;
    }
    // Writes a query that no peer can answer and waits for its "+FAIL " answer: every line
    // the peer wrote before has then been handled.
    void Sync(SocketTest::Peer& peer) {
        const std::string line = "GET SYNC" + std::to_string(++m_syncs);
        peer.Write(line + "\r\n");
        EXPECT_TRUE(peer.WaitFor("+FAIL " + line + "\r\n")) << peer.Received;
    }
    // What the peer received after the greeting and master info of its connection.
    static std::string AfterWelcome(const std::string& received) {
        const std::size_t info = received.find("SET SYS NM,");
        const std::size_t end = info == std::string::npos ? std::string::npos : received.find("\r\n", info);
        return end == std::string::npos ? received : received.substr(end + 2);
    }
    // The received text without the lines the Sync calls caused.
    static std::string WithoutSyncs(const std::string& received) {
        std::string kept;
        std::size_t start = 0;
        while (start < received.size()) {
            std::size_t end = received.find("\r\n", start);
            end = end == std::string::npos ? received.size() : end + 2;
            const std::string line = received.substr(start, end - start);
            if (line.rfind("+FAIL GET SYNC", 0) != 0) {
                kept += line;
            }
            start = end;
        }
        return kept;
    }
    // The lines the interpreter took from the source tag, in order, from the communication
    // log's "PrcMsg:" entries (the Sync queries left out).
    std::vector<std::string> ProcessedLines(const std::string& tag) const {
        const std::string marker = "PrcMsg:" + tag + ":";
        std::vector<std::string> lines;
        const std::string& text = Manager->CommLogText();
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find("\r\n", start);
            end = end == std::string::npos ? text.size() : end;
            const std::string entry = text.substr(start, end - start);
            const std::size_t at = entry.find(marker);
            if (at != std::string::npos) {
                const std::string line = entry.substr(at + marker.size());
                if (line.rfind("GET SYNC", 0) != 0) {
                    lines.push_back(line);
                }
            }
            start = end + 2;
        }
        return lines;
    }
    bool CommLogHas(const std::string& text) const {
        return Manager->CommLogText().find(text) != std::string::npos;
    }

    static constexpr const char* kOwnGUID = "{0F0E0D0C-0B0A-0908-0706-050403020100}";

    cNetworkControl Network;
    RecordingStatusBar StatusBar;
    std::unique_ptr<cNetworkManager> Manager;

private:
    std::unique_ptr<cSettings> m_settings;
    std::unique_ptr<cSplits> m_splits;
    int m_syncs = 0;
};
