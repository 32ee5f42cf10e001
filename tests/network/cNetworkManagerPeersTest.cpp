// The network manager's peers against real sockets: the greeting both ways, identification by
// name and GUID, the state queries, the counts of splits and slaves and what a departure sends
// to the master, unidentified connections, and the slave port's host list.
#include "NetworkManagerTest.h"

using namespace SocketTest;

namespace {

const std::string kVersion3Queries =
    "GET SPLITS NAMES\r\nGET CG INS,INUSE\r\nGET CGR INS\r\nGET CG STATUS\r\nGET LOG STATUS\r\n";
const std::string kVersion4Queries = "GET STATUSXML\r\n";

std::string Greeting(const std::string& appName, const std::string& guid) {
    return "+Connected AppName=\"" + appName + "\" Version=\"4%2E5.0\" GUID=\"" + guid + "\"\r\n";
}

class cNetworkManagerPeersTest : public NetworkManagerTest {
protected:
    void SetUp() override {
        NetworkManagerTest::SetUp();
        StartCoordinator();
    }

    // Makes the manager follow a test master on this computer and waits for its link.
    void FollowMaster() {
        ASSERT_TRUE(TheMaster.Listen());
        Network.SetMasterMode(cNetworkControl::MasterNetwork);
        Network.MasterAddress = "127.0.0.1:" + std::to_string(TheMaster.Port());
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        ASSERT_TRUE(
            WaitUntil([&] { return TheMaster.LastReceived().find("SET SYS NM,2") != std::string::npos; }));
        TheMaster.Received.back().clear();
    }
    // As Sync, for lines the master writes.
    void SyncMaster() {
        const std::string line = "GET SYNC" + std::to_string(++m_masterSyncs);
        TheMaster.Write(line + "\r\n");
        EXPECT_TRUE(WaitUntil([&] {
            return TheMaster.LastReceived().find("+FAIL " + line + "\r\n") != std::string::npos;
        })) << TheMaster.LastReceived();
    }
    std::string MasterReceived() const { return WithoutSyncs(TheMaster.LastReceived()); }
    // Forgets what the master received, once everything sent to it before has arrived.
    void ClearMaster() {
        SyncMaster();
        TheMaster.Received.back().clear();
    }

    Master TheMaster;

private:
    int m_masterSyncs = 0;
};

TEST_F(cNetworkManagerPeersTest, AConnectingPeerIsGreetedAnnouncedAndToldWhoTheMasterIs) {
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    const int refreshes = StatusBar.Refreshes;
    auto peer = ConnectPeer();
    EXPECT_EQ(peer->Received, cNetworkManager::GreetingLine() + "\r\nSET SYS NM,0\r\n");
    EXPECT_EQ(Manager->GetConnection(3).HostName, "127.0.0.1");
    EXPECT_TRUE(Manager->GetConnection(3).AppName.empty());
    EXPECT_EQ(Manager->GetConnectionCount(), 3);
    EXPECT_TRUE(CommLogHas("NewCon:[I:127.0.0.1]\r\n"));
    EXPECT_TRUE(CommLogHas("MsgOut:[T:127.0.0.1]:" + cNetworkManager::GreetingLine() + "\r\n"));
    EXPECT_GT(StatusBar.Refreshes, refreshes);
    // Outside the table: empty records.
    EXPECT_TRUE(Manager->GetConnection(0).HostName.empty());
    EXPECT_TRUE(Manager->GetConnection(4).HostName.empty());
    EXPECT_EQ(Manager->Connection(4), nullptr);
}

TEST_F(cNetworkManagerPeersTest, ThePeerNameDecidesTheProtocolVersionAndTheStateQueries) {
    struct Case {
        std::string appName;
        std::string expectedName;
        int32_t protocolVersion;
        bool director;
        std::string queries;
    };
    const std::vector<Case> cases = {
        {"LumoraNet3", "LumoraNet3", 3, false, kVersion3Queries},
        {"LUMORANETMASTER3", "LUMORANETMASTER3", 3, false, kVersion3Queries},
        {"Lumora%4Eetwork4", "LumoraNetwork4", 4, false, kVersion4Queries},
        {"lumoranet4", "lumoranet4", 4, false, kVersion4Queries},
        {"LumoraNetworkMaster4", "LumoraNetworkMaster4", 4, false, kVersion4Queries},
        {"LumoraNetMaster4", "LumoraNetMaster4", 4, false, kVersion4Queries},
        // A director is not asked: it hears the counts that go to the master.
        {"LumoraNetDir3", "LumoraNetDir3", 0, true, "SET SPLITS COUNTALL,0,0\r\n"},
        {"LumoraNetwork5", "LumoraNetwork5", 0, false, ""},
    };
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    auto peer = ConnectPeer();
    // A later greeting identifies the same peer anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appName);
        peer->Received.clear();
        peer->Write(Greeting(c.appName, "{G%41}"));
        Sync(*peer);
        EXPECT_EQ(WithoutSyncs(peer->Received), c.queries);
        const ConnectionInfo record = Manager->GetConnection(3);
        EXPECT_EQ(record.AppName, c.expectedName);
        EXPECT_EQ(record.Version, "4.5.0");
        EXPECT_EQ(record.GUID, "{G%41}");
        EXPECT_EQ(record.ProtocolVersion, c.protocolVersion);
        EXPECT_EQ(record.IsNetworkDirector, c.director);
        EXPECT_TRUE(CommLogHas("RecMsg:[F:127.0.0.1]:" + Greeting(c.appName, "{G%41}")));
        // Only the master link's greeting decides how player status goes to the master.
        EXPECT_FALSE(Manager->MasterUsesXML());
    }

    // A greeting without keys leaves the peer unidentified.
    peer->Write("+Connected\r\n");
    Sync(*peer);
    EXPECT_TRUE(Manager->GetConnection(3).AppName.empty());
    EXPECT_EQ(Manager->GetConnection(3).ProtocolVersion, 0);
    EXPECT_FALSE(Manager->GetConnection(3).IsNetworkDirector);
}

TEST_F(cNetworkManagerPeersTest, OnlyAVersionFourNetworkMasterAtTheMasterLinkGetsPlayerStatusAsXML) {
    FollowMaster();
    struct Case {
        const char* appName;
        bool usesXML;
    };
    const Case cases[] = {
        {"LumoraNetworkMaster4", true}, {"LumoraNet4", false},       {"lumoranetmaster4", true},
        {"LumoraNetwork4", false},      {"LumoraNetMaster3", false}, {"LumoraNetDir3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appName);
        TheMaster.Write(Greeting(c.appName, "{M}"));
        SyncMaster();
        EXPECT_EQ(Manager->MasterUsesXML(), c.usesXML);
        EXPECT_EQ(Manager->GetConnection(2).AppName, c.appName);
        EXPECT_EQ(Manager->GetConnection(2).ProtocolVersion, 0);
        EXPECT_TRUE(CommLogHas("RecMsg:[F:002]:" + Greeting(c.appName, "{M}")));
    }
    // The master is never asked for its state; it hears this computer's counts instead.
    EXPECT_EQ(MasterReceived().find("GET "), std::string::npos) << MasterReceived();
    EXPECT_NE(MasterReceived().find("SET SPLITS COUNTALL,0,0\r\n"), std::string::npos);

    // Every re-initialisation clears it, and so does the master going down.
    TheMaster.Write(Greeting("LumoraNetMaster4", "{M}"));
    SyncMaster();
    ASSERT_TRUE(Manager->MasterUsesXML());
    const std::size_t links = TheMaster.Sockets.size();
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    EXPECT_FALSE(Manager->MasterUsesXML());
    ASSERT_TRUE(
        WaitUntil([&] { return TheMaster.Sockets.size() > links && Manager->twCommRemote().IsConnected(); }));
    TheMaster.Write(Greeting("LumoraNetMaster4", "{M}"));
    SyncMaster();
    ASSERT_TRUE(Manager->MasterUsesXML());
    TheMaster.GoDown();
    EXPECT_TRUE(WaitUntil([&] { return !Manager->MasterUsesXML(); }));
}

TEST_F(cNetworkManagerPeersTest, ASecondGreetingWithAConnectedSlavesGUIDClosesTheOlderConnection) {
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    auto older = ConnectPeer();
    auto newer = ConnectPeer();
    older->Write(Greeting("LumoraNetwork4", "{ABC}"));
    ASSERT_TRUE(older->WaitFor(kVersion4Queries));

    newer->Received.clear();
    newer->Write(Greeting("LumoraNet3", "{abc}"));
    EXPECT_TRUE(older->WaitClosed());
    Sync(*newer);
    // The instance is known already: no queries.
    EXPECT_EQ(WithoutSyncs(newer->Received), "");
    EXPECT_TRUE(Manager->GetConnection(3).AppName.empty());
    EXPECT_EQ(Manager->GetConnection(4).GUID, "{abc}");
    EXPECT_EQ(Manager->GetNumberSlavesConnected(), 1);
    EXPECT_TRUE(TracedContaining("greeted with the GUID {abc} of connection 3, which is closed"));

    // An unknown program claiming the GUID closes nothing.
    auto other = ConnectPeer();
    other->Write(Greeting("SomethingElse", "{ABC}"));
    Sync(*other);
    Sync(*newer);
    EXPECT_EQ(newer->Socket.state(), QAbstractSocket::ConnectedState);
}

// A GUID is only a claim: a peer from another host greeting with an established slave's GUID
// is closed, and the slave keeps its place.
TEST_F(cNetworkManagerPeersTest, AGreetingWithASlavesGUIDFromAnotherHostClosesTheNewcomer) {
    Network.SlaveAllowedHosts = "127.0.0.1, 127.0.0.2";
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    auto slave = std::make_unique<Peer>();
    ASSERT_TRUE(slave->Socket.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    ASSERT_TRUE(slave->ConnectTo(SlavePort()));
    ASSERT_TRUE(slave->WaitFor("SET SYS NM,"));
    slave->Write(Greeting("LumoraNetwork4", "{ABC}"));
    ASSERT_TRUE(slave->WaitFor(kVersion4Queries));

    auto impostor = ConnectPeer();
    impostor->Write(Greeting("LumoraNetwork4", "{abc}"));
    EXPECT_TRUE(impostor->WaitClosed());
    Sync(*slave);
    EXPECT_EQ(slave->Socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(Manager->GetConnection(3).GUID, "{ABC}");
    EXPECT_EQ(Manager->GetNumberSlavesConnected(), 1);
    EXPECT_TRUE(
        TracedContaining("greeted with the GUID {abc} of connection 3 from 127.0.0.2, and is closed"));
}

TEST_F(cNetworkManagerPeersTest, PeersWithoutGUIDAreNotTakenForTheSameInstance) {
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    auto first = ConnectPeer();
    auto second = ConnectPeer();
    first->Write("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\"\r\n");
    ASSERT_TRUE(first->WaitFor(kVersion4Queries));
    second->Write(Greeting("LumoraNet3", ""));
    ASSERT_TRUE(second->WaitFor(kVersion3Queries));
    Sync(*first);
    EXPECT_EQ(first->Socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(Manager->GetNumberSlavesConnected(), 2);
}

TEST_F(cNetworkManagerPeersTest, CountsAndWhatTheMasterHearsWhenPeersLeave) {
    FollowMaster();
    auto director = ConnectPeer(); // index 3
    auto slave = ConnectPeer();    // index 4
    auto stranger = ConnectPeer(); // index 5, greets with a name no peer has
    stranger->Write(Greeting("SomethingElse", "{X}"));
    Sync(*stranger);
    director->Write(Greeting("LumoraNetDir3", "{D}"));
    Sync(*director);
    slave->Write(Greeting("LumoraNetwork4", "{S}"));
    Sync(*slave);
    // What their "SET SPLITS COUNTALL" reports would leave in the table.
    Manager->Connection(3)->SplitsBehind = 4;
    Manager->Connection(4)->SplitsBehind = 2;
    Manager->Connection(4)->SlavesBehind = 1;

    // A director's splits count, but it is no slave; a peer of no known name counts for nothing.
    EXPECT_EQ(Manager->GetNumberSplitsConnected(true), 6);
    EXPECT_EQ(Manager->GetNumberSplitsConnected(false), 6);
    EXPECT_EQ(Manager->GetNumberSlavesConnected(), 2);
    EXPECT_TRUE(Manager->IsUnidentifiedConnection(5));

    ClearMaster();
    Sync(*director);
    director->Received.clear();
    Sync(*slave);
    slave->Received.clear();
    Manager->SendSlaveInfoToMaster();
    ASSERT_TRUE(WaitUntil([&] { return MasterReceived().find("GUIDS") != std::string::npos; }));
    EXPECT_EQ(MasterReceived(), "SET SPLITS COUNTALL,6,2\r\nSET SLAVES GUIDS,{D} {S}\r\n");
    EXPECT_TRUE(director->WaitFor("SET SPLITS COUNTALL,6,2\r\n"));
    Sync(*slave);
    EXPECT_EQ(WithoutSyncs(slave->Received), "");

    // The unidentified peer leaves: nothing to tell. The last slave leaves: its counts go, and
    // the master is told to read split groups and breaks again.
    ClearMaster();
    stranger->Socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return Manager->GetConnection(5).HostName.empty(); }));
    slave->Socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return MasterReceived().find("LOG EDITED") != std::string::npos; }));
    EXPECT_EQ(MasterReceived(),
              "SET SPLITS COUNTALL,4,0\r\nSET SLAVES GUIDS,{D}\r\nCG EDITED\r\nLOG EDITED\r\n");

    // The director leaves: its splits go, but it was no slave.
    ClearMaster();
    director->Socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return Manager->GetConnection(3).HostName.empty(); }));
    SyncMaster();
    EXPECT_EQ(MasterReceived(), "SET SPLITS COUNTALL,0,0\r\n");
    EXPECT_EQ(Manager->GetNumberSplitsConnected(true), 0);
}

TEST_F(cNetworkManagerPeersTest, ClosingAnIdentifiedSlaveWhileAnotherStaysSendsNoEdits) {
    FollowMaster();
    auto first = ConnectPeer();
    auto second = ConnectPeer();
    first->Write(Greeting("LumoraNetwork4", "{1}"));
    Sync(*first);
    second->Write(Greeting("LumoraNet3", "{2}"));
    Sync(*second);
    ClearMaster();
    first->Socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return Manager->GetConnection(3).HostName.empty(); }));
    SyncMaster();
    EXPECT_EQ(MasterReceived(), "");
    second->Socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return MasterReceived().find("LOG EDITED") != std::string::npos; }));
    EXPECT_EQ(MasterReceived(), "CG EDITED\r\nLOG EDITED\r\n");
}

TEST_F(cNetworkManagerPeersTest, AnUnidentifiedConnectionMayOnlyAsk) {
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    auto peer = ConnectPeer();
    struct Case {
        const char* line;
        bool allowed;
    };
    const Case cases[] = {
        {"?", true},
        {"get time", true},
        {"REQUEST SYS", true},
        {" GET SPLITS NAMES", true},
        {"LOG PLAY x", false},
        {"KILL", false},
        {"CFG SYS NM,0", false},
        {"CG PLAY 1", false},
        {"SET SPLITS COUNTALL,1,0", false},
        {"", false},
        {"GETX", false},
    };
    const auto expectRights = [&](bool identified, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Manager->IsUnidentifiedConnection(3), !identified);
        for (const Case& c : cases) {
            EXPECT_EQ(Manager->SourceMayCommand(3, c.line), identified || c.allowed) << c.line;
        }
    };
    expectRights(false, "before its greeting");
    peer->Write(Greeting("SomethingElse", "{X}"));
    Sync(*peer);
    expectRights(false, "greeted with an unknown name");
    peer->Write(Greeting("LumoraNetDir3", "{X}"));
    Sync(*peer);
    expectRights(true, "a network director");
    peer->Write(Greeting("LumoraNet4", "{X}"));
    Sync(*peer);
    expectRights(true, "a version 4 slave");

    // The master link, the station playout and a connection that is not there.
    for (const int32_t source : {2, -1, 1}) {
        EXPECT_FALSE(Manager->IsUnidentifiedConnection(source)) << source;
        EXPECT_TRUE(Manager->SourceMayCommand(source, "LOG PLAY x")) << source;
    }
    EXPECT_TRUE(Manager->IsUnidentifiedConnection(9));
    EXPECT_FALSE(Manager->SourceMayCommand(9, "KILL"));
}

// Slave rights reach up to the master, so only listed hosts get in, and an empty list lets no
// remote host in rather than every one.
TEST_F(cNetworkManagerPeersTest, APeerFromAHostOutsideSlaveAllowedHostsIsClosedAtOnce) {
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    for (const char* list : {"10.1.2.3, ::1", "", " "}) {
        SCOPED_TRACE(list);
        Network.SlaveAllowedHosts = list;
        const std::string refusal = "NewCon:[I:127.0.0.1]:Refused, not one of the SlaveAllowedHosts\r\n";
        const auto refusals = [&] {
            int count = 0;
            const std::string log = Manager->CommLogText();
            for (std::size_t at = log.find(refusal); at != std::string::npos;
                 at = log.find(refusal, at + 1)) {
                ++count;
            }
            return count;
        };
        const int before = refusals();
        Peer refused;
        refused.Socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(SlavePort()));
        ASSERT_TRUE(WaitUntil([&] { return refusals() == before + 1; }));
        EXPECT_TRUE(refused.WaitClosed());
        EXPECT_EQ(refused.Received, "");
        EXPECT_FALSE(CommLogHas("NewCon:[I:127.0.0.1]\r\n"));
        EXPECT_TRUE(Manager->GetConnection(3).HostName.empty());
    }
    for (const std::string list : {"10.1.2.3, 127.0.0.1", "127.0.0.1,::1"}) {
        SCOPED_TRACE(list);
        Network.SlaveAllowedHosts = list;
        auto allowed = ConnectPeer();
        EXPECT_EQ(allowed->Received, cNetworkManager::GreetingLine() + "\r\nSET SYS NM,0\r\n");
    }
}

// Idle connections once took every file handle the program had: the slave port refuses those
// past the caps of the settings at accept, and takes new ones as others leave.
TEST_F(cNetworkManagerPeersTest, TheSlavePortRefusesConnectionsPastItsCaps) {
    Network.MaxConnectionsPerHost = 2;
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    auto first = ConnectPeer();
    auto second = ConnectPeer();
    Peer third;
    third.Socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(SlavePort()));
    EXPECT_TRUE(third.WaitClosed());
    EXPECT_EQ(third.Received, "");
    EXPECT_EQ(Manager->twCommRemote().ConnectionCount(), 2);
    first->Socket.abort();
    auto fourth = ConnectPeer();
    EXPECT_EQ(fourth->Received, cNetworkManager::GreetingLine() + "\r\nSET SYS NM,0\r\n");
}

} // namespace
