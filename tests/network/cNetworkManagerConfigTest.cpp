// CFG re-pointing the master (only from this system's own master, saved and the links
// re-opened once) and SET carrying items down and counts and GUID lists up, with the network
// loop those lists reveal.
#include "NetworkManagerTest.h"

#include "foundation/twGeneral.h"
#include "platform/SystemInfoHelper.h"

#include <algorithm>

using namespace SocketTest;

namespace {

// Feeds CFG and SET lines to a network manager and checks what each one changes, in memory, in the
// saved profile and on the sockets. Most lines go straight to ProcessConfigCommand or
// ProcessSetCommand with a connection number as their source, so a test can speak as the master,
// station playout or a slave; a few travel over real loopback connections. ResetSettings gives the
// tests a known starting state: mode 2, a master address that nothing answers, and a zeroed count
// of link openings. Held and Saved put the same six settings in the same order, so one string
// comparison covers memory against file. Tests that make a new manager must start the coordinator
// and reset the settings again, in that order.
class cNetworkManagerConfigTest : public NetworkManagerTest {
protected:
    void SetUp() override {
        NetworkManagerTest::SetUp();
        StartCoordinator();
        ResetSettings();
    }

    // The settings as the profile holds them (saved, so WriteSettings knows the profile), the
    // links opened by them, and a fresh count of re-initialisations.
    void ResetSettings(int32_t mode = cNetworkControl::MasterNetwork) {
        // The empty file takes Network back to its defaults, so nothing leaks from one table case
        // to the next. After a case that sets COM2 with 19200,e,7,2, for example, the next one
        // again starts from serial port 0 and 9600,n,8,1.
        WriteSettingsIni("");
        ASSERT_TRUE(Network.ReadSettings("Studio"));
        Network.AllowSlaveConnections = true;
        Network.SlaveConnectionPort = 0;
        Network.MasterLumoraControlPort = 0;
        Network.SetMasterMode(mode);
        // An address from the range reserved for documentation, so no master answers and the link
        // stays quiet unless a test points it elsewhere.
        Network.MasterAddress = "192.0.2.10";
        Network.SerialEnabled = true;
        // Cleared so that saving or changing settings cannot re-open the links through this hook;
        // the count then shows what the manager does by itself.
        Network.ConfigurationChanged = nullptr;
        ASSERT_TRUE(Network.WriteSettings("Studio"));
        Manager->InitialiseNetworkSockets();
        // Zeroed after the links are opened: on a repeated call the hook of the previous round is
        // still in place and may count that opening too. The hook below is set last for the same
        // reason, so the count covers just the line under test.
        Initialisations = 0;
        Manager->EnablePeriodicTimer = [this] { ++Initialisations; };
    }

    // "mode|master address|serial mode|serial remote|serial port|comm settings" as held and as
    // saved.
    std::string Held() const {
        return std::to_string(Network.MasterMode()) + "|" + Network.MasterAddress + "|" +
               std::to_string(Network.SerialMode) + "|" + Network.SerialRemoteAddress + "|" +
               std::to_string(Network.SerialPortNumber) + "|" + Network.SerialCommSettings;
    }
    // Read from the profile's keys and not from Network, so a setting changed in memory but never
    // written shows up as a difference from Held().
    std::string Saved() const {
        return Key("Network", "MasterMode") + "|" + Key("Network", "MasterAddress") + "|" +
               Key("Serial", "Mode") + "|" + Key("Serial", "RemoteAddress") + "|" +
               Key("Serial", "PortNumber") + "|" + Key("Serial", "CommSettings");
    }

    // A peer on the slave port; identified when it greets as a version 4 slave.
    std::unique_ptr<Peer> Slave(bool greets,
                                const std::string& guid = "{11111111-2222-3333-4444-555555555555}",
                                const char* from = nullptr) {
        std::unique_ptr<Peer> peer;
        if (from == nullptr) {
            peer = ConnectPeer();
        } else {
            // Another address of this computer, as a second host would be.
            peer = std::make_unique<Peer>();
            // The bind must come before the connect, as it fixes the source address the manager
            // sees. The checks here are EXPECT and not ASSERT because a function that returns a
            // value cannot use ASSERT.
            EXPECT_TRUE(peer->Socket.bind(QHostAddress(QString::fromLatin1(from))));
            EXPECT_TRUE(peer->ConnectTo(SlavePort()));
            EXPECT_TRUE(peer->WaitFor("SET SYS NM,")) << peer->Received;
        }
        // Without this greeting the connection stays open but unidentified, which several cases
        // need.
        if (greets) {
            peer->Write("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\" GUID=\"" + guid + "\"\r\n");
        }
        // Callers take GetConnectionCount() as this peer's index as soon as this returns, so the
        // manager has to have dealt with the connection and its greeting by then.
        Sync(*peer);
        return peer;
    }

    // Raised by the EnablePeriodicTimer hook, which the tests take as the sign that the links were
    // opened once.
    int Initialisations = 0;
};

// In mode 3 the third field decides the kind of serial master. A bare number gives serial mode 1
// with that port, COM2 gives serial mode 2 with port 2, and host:port gives serial mode 0 with the
// text kept as remote address and port 0. The network master address stays as it was in all three.
TEST_F(cNetworkManagerConfigTest, TheMasterLinkReconfiguresByTheModeTable) {
    const int32_t listenPort = FreePort();
    const std::string ownName = twGeneral::LowerCase(SystemInfoHelper::ComputerName());
    // What Held() gives straight after ResetSettings: mode 2, the master address, serial mode 0,
    // no remote address, port 0 and the default comm settings. A refused line must leave exactly
    // this.
    const std::string unchanged = "2|192.0.2.10|0||0|9600,n,8,1";
    struct Case {
        std::string line;
        bool serialEnabled;
        bool result;
        std::string held; // after the line; saved alike when the line was obeyed
    };
    const std::vector<Case> cases = {
        {"CFG SYS NM,0", true, true, "0|192.0.2.10|0||0|9600,n,8,1"},
        {"CONFIG SYSTEM NETMASTER,1", true, true, "1|192.0.2.10|0||0|9600,n,8,1"},
        {"cfg sys nm,2,192.0.2.20", true, true, "2|192.0.2.20|0||0|9600,n,8,1"},
        {"CFG SYS NM,2,  192.0.2.30  ", true, true, "2|192.0.2.30|0||0|9600,n,8,1"},
        {"CFG SYS NM,2,127.0.0.1:7931", true, true, "2|127.0.0.1:7931|0||0|9600,n,8,1"},
        {"CFG SYSTEM NETMASTER,2,localhost", true, false, unchanged},
        {"CFG SYS NM,2,127.0.0.1", true, false, unchanged},
        {"CFG SYS NM,2," + ownName, true, false, unchanged},
        {"CFG SYS NM,2, LOCALHOST", true, false, unchanged},
        {"CFG SYS NM,2,   ", true, false, unchanged},
        {"CFG SYS NM,2", true, false, unchanged},
        {"CFG SYS NM,1.5", true, false, unchanged},
        {"CFG SYS NM,4", true, false, unchanged},
        {"CFG SYS NM", true, false, unchanged},
        {"CFG LOG NM,0", true, false, unchanged},
        {"CFG SYS OTHER,0", true, false, unchanged},
        {"CFG SYS NM,3," + std::to_string(listenPort), true, true,
         "3|192.0.2.10|1||" + std::to_string(listenPort) + "|9600,n,8,1"},
        {"CFG SYS NM,3,com2,19200%2Ce%2C7%2C2", true, true, "3|192.0.2.10|2||2|19200,e,7,2"},
        {"CFG SYS NM,3,COM3", true, true, "3|192.0.2.10|2||3|9600,n,8,1"},
        {"CFG SYS NM,3,127.0.0.1:" + std::to_string(listenPort), true, true,
         "3|192.0.2.10|0|127.0.0.1:" + std::to_string(listenPort) + "|0|9600,n,8,1"},
        {"CFG SYS NM,3", true, false, unchanged},
        {"CFG SYS NM,3,5000", false, false, unchanged},
        // A mode or a port the line does not hold whole changes nothing: "2x" is no mode 2,
        // "COM3x" no COM3, a listener on "6000x" none on 6000.
        {"CFG SYS NM,0x", true, false, unchanged},
        {"CFG SYS NM,2x,192.0.2.20", true, false, unchanged},
        {"CFG SYS NM,3," + std::to_string(listenPort) + "x", true, false, unchanged},
        {"CFG SYS NM,3,COM3x", true, false, unchanged},
        {"CFG SYS NM,3,COM", true, false, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResetSettings();
        // Set after ResetSettings, which turns it on for each case.
        Network.SerialEnabled = c.serialEnabled;
        const std::string savedBefore = Saved();
        EXPECT_EQ(Manager->ProcessConfigCommand(c.line, cNetworkManager::MasterLink), c.result);
        EXPECT_EQ(Held(), c.held);
        // An obeyed line must save all it set, so file and memory agree; a refused one must leave
        // the file as it was before the call.
        EXPECT_EQ(Saved(), c.result ? c.held : savedBefore);
        EXPECT_EQ(Initialisations, c.result ? 1 : 0);
    }
}

// The notice and the trace are counted apart: two refused instructions give one message for the
// operator but two trace entries.
TEST_F(cNetworkManagerConfigTest, ASerialMasterWithoutAProfileIsWarnedOnceAndAlwaysTraced) {
    Network.SerialEnabled = false;
    const std::string warning =
        "An instruction has been recieved to connect to a Serial Master but no Serial "
        "Profile has been configured";
    EXPECT_FALSE(Manager->ProcessConfigCommand("CFG SYS NM,3,5000", cNetworkManager::MasterLink));
    // A different form of serial address from the line before, to show that the warning does not
    // depend on how the serial master is named.
    EXPECT_FALSE(Manager->ProcessConfigCommand("CFG SYS NM,3,COM1", cNetworkManager::MasterLink));
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, warning);
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    // The master's link goes on while the operator reads it.
    EXPECT_FALSE(Messages.Messages[0].Modal);
    const std::vector<std::string> traces = TraceTexts();
    EXPECT_EQ(std::count(traces.begin(), traces.end(), warning), 2);
    EXPECT_EQ(Network.MasterMode(), cNetworkControl::MasterNetwork);
}

// Preset 9 holds the same host and port as the line, with serial as its mode. The outcome must
// equal that of a plain host:port line: mode 3, serial mode 0 and the remote address filled in.
TEST_F(cNetworkManagerConfigTest, AHostAndPortOfAPresetAppliesThePresetAndReopensTheLinksOnce) {
    Network.SetMasterHWBCDAddress(9, "127.0.0.1:7001");
    Network.SetMasterHWBCDMode(9, cNetworkControl::MasterSerial);
    // With this hook in place both the settings and the command handler can re-open the links. The
    // final count of 1 shows that the two do not add up to a second opening, which would drop
    // links just made.
    Network.ConfigurationChanged = [this] { Manager->InitialiseNetworkSockets(); };
    EXPECT_TRUE(Manager->ProcessConfigCommand("CFG SYS NM,3,127.0.0.1:7001", cNetworkManager::MasterLink));
    EXPECT_EQ(Held(), "3|192.0.2.10|0|127.0.0.1:7001|0|9600,n,8,1");
    EXPECT_EQ(Saved(), Held());
    EXPECT_EQ(Initialisations, 1);
}

TEST_F(cNetworkManagerConfigTest, OnlyTheMasterOfTheCurrentModeMayReconfigure) {
    struct Case {
        const char* name;
        int32_t mode;
        // 2 is the network master's link, -1 station playout, 1 the serial master and 0 everyone.
        // The source has to fit the mode: 2 may reconfigure in mode 2 and -1 in mode 1, but not
        // the other way round.
        int32_t source; // 3: the peer connected in the case
        bool peerGreets;
        bool allowRemoteConfig;
        bool result;
    };
    const std::vector<Case> cases = {
        {"network master in mode 2", 2, 2, false, true, true},
        {"station playout in mode 1", 1, -1, false, true, true},
        {"network master link in mode 1", 1, 2, false, true, false},
        {"station playout in mode 2", 2, -1, false, true, false},
        {"identified slave", 2, 3, true, true, false},
        {"unidentified peer", 2, 3, false, true, false},
        {"serial master", 3, 1, false, true, false},
        {"everyone", 2, 0, false, true, false},
        {"network master with AllowRemoteConfig off", 2, 2, false, false, false},
        {"station playout with AllowRemoteConfig off", 1, -1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own manager, so connections left from the case before cannot shift
        // the index worked out below.
        MakeManager();
        StartCoordinator();
        ResetSettings(c.mode);
        // Must follow ResetSettings, which reads an empty profile and so turns this setting back
        // on.
        Network.AllowRemoteConfig = c.allowRemoteConfig;
        std::unique_ptr<Peer> peer;
        int32_t source = c.source;
        if (c.source == 3) {
            peer = Slave(c.peerGreets);
            // The peer connected last, so its index equals the connection count. The check below
            // makes sure the case really tests the identified or unidentified peer its name
            // promises.
            source = Manager->GetConnectionCount();
            ASSERT_EQ(Manager->IsUnidentifiedConnection(source), !c.peerGreets);
        }
        EXPECT_EQ(Manager->ProcessConfigCommand("CFG SYS NM,2,192.0.2.99", source), c.result);
        EXPECT_EQ(Network.MasterAddress, c.result ? "192.0.2.99" : "192.0.2.10");
        EXPECT_EQ(Key("Network", "MasterAddress"), c.result ? "192.0.2.99" : "192.0.2.10");
        EXPECT_EQ(Initialisations, c.result ? 1 : 0);
    }
}

TEST_F(cNetworkManagerConfigTest, ARefusedConfigurationIsAnsweredWithFailOnce) {
    std::unique_ptr<Peer> slave = Slave(true);
    // Marks the end of the greeting traffic, so the comparison below covers just the answer. It
    // compares the whole text, so a second +FAIL would fail the test as surely as a missing one.
    const std::size_t before = slave->Received.size();
    slave->Write("CFG SYS NM,0\r\n");
    Sync(*slave);
    EXPECT_EQ(WithoutSyncs(slave->Received.substr(before)), "+FAIL CFG SYS NM,0\r\n");
    EXPECT_EQ(Network.MasterMode(), cNetworkControl::MasterNetwork);
    EXPECT_TRUE(TracedContaining("ProcessConfigCommand: refused from [F:127.0.0.1]"));
}

TEST_F(cNetworkManagerConfigTest, TheMasterHandsThisSystemToAnotherMasterOverItsOwnLink) {
    Master first;
    Master second;
    ASSERT_TRUE(first.Listen());
    ASSERT_TRUE(second.Listen());
    // A changed address has no effect on an open link; InitialiseNetworkSockets has to run before
    // the manager connects to it.
    Network.MasterAddress = "127.0.0.1:" + std::to_string(first.Port());
    Manager->InitialiseNetworkSockets();
    ASSERT_TRUE(WaitUntil([&] { return first.LastReceived().find("+Connected") != std::string::npos; }));

    first.Write("CFG SYS NM,2,127.0.0.1:" + std::to_string(second.Port()) + "\r\n");
    ASSERT_TRUE(WaitUntil([&] { return second.LastReceived().find("+Connected") != std::string::npos; }));
    EXPECT_EQ(Key("Network", "MasterAddress"), "127.0.0.1:" + std::to_string(second.Port()));
    EXPECT_EQ(first.LastReceived().find("+FAIL"), std::string::npos) << first.LastReceived();
}

// With no key in the profile the setting reads as on; switched off, it is saved as 0 and must come
// back as off instead of falling back to the default.
TEST_F(cNetworkManagerConfigTest, TheSettingIsReadAndWrittenWithItsDefaultOn) {
    WriteSettingsIni("");
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    EXPECT_TRUE(Network.AllowRemoteConfig);
    Network.AllowRemoteConfig = false;
    ASSERT_TRUE(Network.WriteSettings("Studio"));
    EXPECT_EQ(Key("Network", "AllowRemoteConfig"), "0");
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    EXPECT_FALSE(Network.AllowRemoteConfig);
}

// ---- SET ----

TEST_F(cNetworkManagerConfigTest, NowPlayingItemsAreTakenOnlyFromTheMasterOfTheMode) {
    struct Case {
        const char* name;
        int32_t mode;
        int32_t source; // 3: the first peer
        bool taken;
    };
    const std::vector<Case> cases = {
        {"network master in mode 2", 2, 2, true},
        {"station playout in mode 1", 1, -1, true},
        {"network master in mode 1", 1, 2, false},
        {"station playout in mode 2", 2, -1, false},
        {"slave", 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeManager();
        StartCoordinator();
        ResetSettings(c.mode);
        std::unique_ptr<Peer> first = Slave(true, "{A}");
        std::unique_ptr<Peer> second = Slave(true, "{B}");
        // The first peer connected one before the last, so with two peers its index is the count
        // less one.
        const int32_t source = c.source == 3 ? Manager->GetConnectionCount() - 1 : c.source;
        const std::size_t firstBefore = first->Received.size();
        const std::size_t secondBefore = second->Received.size();
        const std::string line = "SET LOG CURRENTITEMS,Title=Morning%20News";
        // Taken before the call, because a refused line must leave the items exactly as they were,
        // whatever they held.
        const std::string itemsBefore = Splits->GetCurrentKVTItemsSerialisation();
        Manager->ProcessSetCommand(line, source);
        Sync(*first);
        Sync(*second);
        const std::string relayed = line + "\r\n";
        // A line that is taken goes on to both slaves unchanged, with %20 still encoded and a line
        // end added. When it is refused neither peer receives anything, so a slave cannot reach
        // the other slaves this way.
        EXPECT_EQ(WithoutSyncs(second->Received.substr(secondBefore)), c.taken ? relayed : "");
        EXPECT_EQ(WithoutSyncs(first->Received.substr(firstBefore)), c.taken ? relayed : "");
        if (c.taken) {
            EXPECT_NE(Splits->GetCurrentKVTItemsSerialisation().find("Morning%20News"), std::string::npos)
                << Splits->GetCurrentKVTItemsSerialisation();
        } else {
            EXPECT_EQ(Splits->GetCurrentKVTItemsSerialisation(), itemsBefore);
        }
    }
}

TEST_F(cNetworkManagerConfigTest, CountsFromASlaveAreKeptAndReportedUpward) {
    Master master;
    ASSERT_TRUE(master.Listen());
    Network.MasterAddress = "127.0.0.1:" + std::to_string(master.Port());
    Manager->InitialiseNetworkSockets();
    ASSERT_TRUE(WaitUntil([&] { return master.LastReceived().find("+Connected") != std::string::npos; }));
    std::unique_ptr<Peer> slave = Slave(true);
    const int32_t index = Manager->GetConnectionCount();
    // The slave's arrival alone is reported as 0 splits and 1 slave. Waiting for that report keeps
    // it from turning up later among the ones checked below.
    ASSERT_TRUE(WaitUntil(
        [&] { return master.LastReceived().find("SET SPLITS COUNTALL,0,1") != std::string::npos; }));

    const int refreshes = StatusBar.Refreshes;
    // Emptied so that the search below can find just a report sent after this point; the same goes
    // for the second clearing, where the expected text is identical.
    master.Received.back().clear();
    // False does not mean refused here, as the counts are stored all the same. Upward the slave
    // itself is added to the slaves behind it: 2 behind plus 1 makes 3, while the splits stay 4,
    // hence COUNTALL,4,3.
    EXPECT_FALSE(Manager->ProcessSetCommand("SET SPLITS COUNTALL,4,2", index));
    EXPECT_EQ(Manager->GetConnection(index).SplitsBehind, 4);
    EXPECT_EQ(Manager->GetConnection(index).SlavesBehind, 2);
    EXPECT_TRUE(WaitUntil([&] {
        return master.LastReceived().find("SET SPLITS COUNTALL,4,3\r\n") != std::string::npos;
    })) << master.LastReceived();
    EXPECT_GT(StatusBar.Refreshes, refreshes);

    // With one number the counts stay, and the totals still go up.
    master.Received.back().clear();
    // The single number is not taken as a new split count: 9 is dropped and the earlier 4 and 2
    // remain.
    EXPECT_FALSE(Manager->ProcessSetCommand("SET SPLITS COUNTALL,9", index));
    EXPECT_EQ(Manager->GetConnection(index).SplitsBehind, 4);
    EXPECT_EQ(Manager->GetConnection(index).SlavesBehind, 2);
    EXPECT_TRUE(WaitUntil(
        [&] { return master.LastReceived().find("SET SPLITS COUNTALL,4,3\r\n") != std::string::npos; }));
}

// Our GUID is in our greeting, so anyone can name it, and our master's GUID is in its greeting to
// every slave: only our own master's instance, connected back to us as a slave from the address
// our master link is connected to, closes a loop.
TEST_F(cNetworkManagerConfigTest, OurOwnGUIDFromOurMastersInstanceDetectsTheLoopOncePerState) {
    bool panelShown = false;
    Manager->ShowLoopPanel = [&](bool shown) { panelShown = shown; };
    Network.SlaveAllowedHosts = "127.0.0.1,::1,127.0.0.2";
    Master master;
    ASSERT_TRUE(master.Listen());
    Network.MasterAddress = "127.0.0.1:" + std::to_string(master.Port());
    Manager->InitialiseNetworkSockets();
    ASSERT_TRUE(WaitUntil([&] { return master.LastReceived().find("+Connected") != std::string::npos; }));
    std::unique_ptr<Peer> stranger = Slave(false);
    const int32_t strangerIndex = Manager->GetConnectionCount();
    std::unique_ptr<Peer> slave = Slave(true);
    const int32_t slaveIndex = Manager->GetConnectionCount();
    // The GUID is sent in lower case to show that letter case makes no difference when it is
    // recognised.
    const std::string ownInLowerCase = twGeneral::LowerCase(kOwnGUID);
    const std::string slaveGUID = "{11111111-2222-3333-4444-555555555555}";
    // A slave of our master on another host, greeting with the master's GUID it heard.
    const std::string masterGUID = "{99999999-8888-7777-6666-555555555555}";
    std::unique_ptr<Peer> forger = Slave(true, masterGUID, "127.0.0.2");
    const int32_t forgerIndex = Manager->GetConnectionCount();
    // Without a different source address the forger would pass for the master's own instance, and
    // its case would prove nothing.
    ASSERT_EQ(Manager->twCommRemote().ConnectionAddress(forgerIndex), "127.0.0.2");

    struct Case {
        const char* name;
        int32_t source;
        std::string guids;
        std::string masterGUID; // the GUID our master greeted with
        bool loop;
        std::string kept; // the source's SlaveGUIDs afterwards
    };
    // The order matters. The second case stores {A} {B}, and the next two expect to find it still
    // there, since a refused list replaces nothing. The one case that closes the loop comes last
    // because the state stays on once set. It needs both halves: the slave's GUID equals the
    // master's, and both connections are with 127.0.0.1.
    const std::vector<Case> cases = {
        {"unidentified peer with our GUID", strangerIndex, ownInLowerCase, slaveGUID, false, ""},
        {"identified slave with other GUIDs", slaveIndex, "{A} {B}", "", false, "{A} {B}"},
        {"identified slave, not our master, with our GUID", slaveIndex, "{A} " + ownInLowerCase, "{M}", false,
         "{A} {B}"},
        {"identified slave without a master, with our GUID", slaveIndex, ownInLowerCase, "", false,
         "{A} {B}"},
        {"another host greeted with our master's GUID", forgerIndex, "{A} " + ownInLowerCase, masterGUID,
         false, ""},
        {"our master's instance with our GUID in another case", slaveIndex, "{A} " + ownInLowerCase,
         twGeneral::LowerCase(slaveGUID), true, "{A} " + ownInLowerCase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Manager->Connection(2), nullptr);
        // The test's master never sends a greeting of its own, so its GUID is set on the link
        // directly for each case.
        Manager->Connection(2)->GUID = c.masterGUID;
        EXPECT_FALSE(Manager->ProcessSetCommand("SET SLAVES GUIDS," + c.guids, c.source));
        EXPECT_EQ(Manager->LoopDetected, c.loop);
        EXPECT_EQ(panelShown, c.loop);
        EXPECT_EQ(Manager->GetConnection(c.source).SlaveGUIDs, c.kept);
    }
    EXPECT_TRUE(TracedContaining("[F:127.0.0.2] listed this system's GUID but is not its master; the list is "
                                 "refused"));

    const std::string warning =
        "A 'Lumora Network Loop' has been detected:\n\n Network Slave '127.0.0.1' is attempting to connect "
        "as a "
        "Slave but this computer already has a connection to it either directly on indirectly as this "
        "computers "
        "Master.\n\nALL Network Commands (except those from Network Director) will now be discarded, and no "
        "Commands will be sent out until the settings are altered to resolve the loop.";
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, warning);
    EXPECT_FALSE(Messages.Messages[0].Modal);
    EXPECT_TRUE(CommLogHas("Warning: A 'Lumora Network Loop' has been detected:"));

    // The same state again: traced, but no second notice.
    Manager->ProcessSetCommand("SET SLAVES GUIDS," + ownInLowerCase, slaveIndex);
    // The trace grows to two, one from the last table case and one from this call, while the
    // operator still has a single notice.
    EXPECT_EQ(Messages.Messages.size(), 1u);
    const std::vector<std::string> traces = TraceTexts();
    EXPECT_EQ(std::count(traces.begin(), traces.end(), warning), 2);

    // A re-initialisation ends the state; the next loop is a new one and is shown once the
    // operator has closed the first notice.
    Messages.CloseNotices();
    Manager->InitialiseNetworkSockets();
    EXPECT_FALSE(Manager->LoopDetected);
    EXPECT_FALSE(panelShown);
    // The master link is connected anew.
    ASSERT_TRUE(WaitUntil([&] { return !Manager->twCommRemote().ConnectionAddress(2).empty(); }));
    // Set again because the link was opened anew, and only after it is connected: until then it
    // has no address to match against the slave's. The slave's own connection has outlived the
    // re-initialisation and keeps its index.
    Manager->Connection(2)->GUID = slaveGUID;
    Manager->ProcessSetCommand("SET SLAVES GUIDS," + ownInLowerCase, slaveIndex);
    EXPECT_TRUE(Manager->LoopDetected);
    EXPECT_EQ(Messages.Messages.size(), 2u);

    // Another connection leaving ends nothing; the one that showed the loop leaving ends it.
    forger.reset();
    // The stranger connected before the slave and the forger after it, so connections on both
    // sides of the one that showed the loop are gone before the state is checked.
    stranger->Socket.disconnectFromHost();
    Sync(*slave);
    EXPECT_TRUE(Manager->LoopDetected);
    slave->Socket.disconnectFromHost();
    // The manager learns of the closed socket through the event loop, so the end of the state has
    // to be waited for.
    EXPECT_TRUE(WaitUntil([&] { return !Manager->LoopDetected; }));
    EXPECT_FALSE(panelShown);
    EXPECT_TRUE(TracedContaining("Network loop: the connection that showed it has ended"));
}

TEST_F(cNetworkManagerConfigTest, OtherSetLinesChangeNothing) {
    std::unique_ptr<Peer> slave = Slave(true);
    const int32_t index = Manager->GetConnectionCount();
    // True is returned for the time line, while the lines below return false, just as the count
    // and GUID lines do elsewhere.
    EXPECT_TRUE(Manager->ProcessSetCommand("SET TIME 2026-12-14T10:00:00Z", index));
    for (const std::string line :
         {"SET LOG BL,2026-12-14T10:00:00Z,30,30,-1", "SET SPLITS NAMES,A,B", "SET CG IN,5,0,0,News,-1",
          "SET STATUSXML <splits/>", "SET SLAVES OTHER,x", "SET SPLITS", "SET OTHER THING,1"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(Manager->ProcessSetCommand(line, index));
    }
    // The SPLITS lines above carry either another kind or no kind at all, so the counts must still
    // be at zero.
    EXPECT_EQ(Manager->GetConnection(index).SplitsBehind, 0);
    EXPECT_FALSE(Manager->LoopDetected);
}

} // namespace
