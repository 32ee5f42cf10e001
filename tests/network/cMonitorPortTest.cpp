// The RCS monitor port over real sockets: the status element, elements in any pieces with
// stray text and line ends, CONNECT from an allowed and from another host, presets of a
// serial master only, and nothing answered without the RCS profile.
#include "SerialMasterTest.h"

#include "coordinator/cKVTFileSource.h"

using namespace SocketTest;

namespace {

using Strings = std::vector<std::string>;

// Drives the monitor port through real local sockets: a Peer writes Control elements and reads
// back Slave status elements, and the tests compare these with the settings, the stored keys and
// the communication log. SetUp opens the sockets with a serial master at h:4001, and
// ConnectMonitor hands out a connection whose first status has already been taken. Silence cannot
// be waited for, so tests that expect it write a query behind the dropped element or let some time
// pass before they compare. TakeControlElements is also checked directly, on plain strings.
class cMonitorPortTest : public SerialMasterTest {
protected:
    void SetUp() override {
        SerialMasterTest::SetUp();
        Network.SetMasterMode(cNetworkControl::MasterSerial);
        Network.SerialEnabled = true;
        // A listening serial link: a stored master address is only reported, never dialled.
        Network.SerialMode = cNetworkControl::SerialTcpListener;
        Network.SerialPortNumber = FreePort();
        Network.SerialRemoteAddress = "h:4001";
        Network.SerialMonitorPort = FreePort();
        // Mode 11 is the one in which the monitor port answers; a test below sets 1 to see it stay
        // silent.
        Network.SerialProfileMode = 11;
        // The modes and ports above have to be set first, since the sockets are opened from them
        // here. A failure ends SetUp, and the test body is then not run.
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    }
    // A monitor connection, once it has the status element every new connection gets.
    std::unique_ptr<Peer> ConnectMonitor(const std::string& firstStatus = kStatusHost4001) {
        auto peer = std::make_unique<Peer>();
        EXPECT_TRUE(peer->ConnectTo(Network.SerialMonitorPort));
        EXPECT_TRUE(peer->WaitFor(firstStatus)) << peer->Received;
        peer->Received.clear();
        return peer;
    }
    static std::string Connect(const std::string& host, const std::string& port) {
        return "<Control cmd=\"CONNECT\" host=\"" + host + "\" port=\"" + port + "\" />";
    }

    static constexpr const char* kStatusQuery = "<Control cmd=\"STATUS?\" />";
};

TEST_F(cMonitorPortTest, AStatusQuestionIsAnsweredWithWhereTheSerialMasterIs) {
    auto monitor = ConnectMonitor();
    monitor->Write(kStatusQuery);
    ASSERT_TRUE(monitor->WaitFor(kStatusHost4001));
    // WaitFor returns as soon as the text is there; the pause gives a second, unwanted answer time
    // to arrive before everything received is compared.
    Settle(100);
    EXPECT_EQ(monitor->Received, kStatusHost4001);

    // Outside serial-master mode there is no serial master to report.
    Network.SetMasterMode(cNetworkControl::MasterNone);
    monitor->Received.clear();
    monitor->Write(kStatusQuery);
    ASSERT_TRUE(monitor->WaitFor("<Slave status=\"OK\" host=\"\" port=\"\" />"));
    EXPECT_EQ(monitor->Received, "<Slave status=\"OK\" host=\"\" port=\"\" />");
}

TEST_F(cMonitorPortTest, ElementsAreHandledInAnyPiecesWithStrayTextAndLineEnds) {
    struct Case {
        const char* name;
        Strings pieces;
        int answersAfterLast;
    };
    const std::string query = kStatusQuery;
    // An unfinished element is given up where the next one opens, so its query goes unanswered and
    // the count is 1, not 2. The backspace takes the X out of "STATUX", which leaves a valid
    // STATUS? command.
    const std::vector<Case> cases = {
        {"two elements in one piece", {query + query}, 2},
        {"one element over two pieces", {"<Control cmd=\"STA", "TUS?\" />"}, 1},
        {"an element with a trailing line end", {query + "\r\n"}, 1},
        {"line ends and blanks between elements", {query + "\r\n", " \n" + query + "\r\n"}, 2},
        {"a stray byte before the element", {"x" + query}, 1},
        {"an element never finished, then a whole one", {"<Control cmd=\"STATUS?\" " + query}, 1},
        {"a backspace mends a typing error", {"<Control cmd=\"STATUX\bS?\" />"}, 1},
        {"another element is dropped", {"<Other cmd=\"STATUS?\" />"}, 0},
        {"another command is dropped", {"<Control cmd=\"RESET\" />"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto monitor = ConnectMonitor();
        for (const std::string& piece : c.pieces) {
            monitor->Write(piece);
            // TCP may join writes that follow each other closely; the pause lets each piece arrive
            // by itself.
            Settle(50);
        }
        // For the cases that expect 0 this holds at once, so there only the pause after it gives a
        // wrong answer time to show.
        EXPECT_TRUE(
            WaitUntil([&] { return Occurrences(monitor->Received, kStatusHost4001) >= c.answersAfterLast; }));
        Settle(100);
        EXPECT_EQ(Occurrences(monitor->Received, kStatusHost4001), c.answersAfterLast) << monitor->Received;
        // The connection is not blocked by what came before.
        monitor->Received.clear();
        monitor->Write(kStatusQuery);
        EXPECT_TRUE(monitor->WaitFor(kStatusHost4001));
    }
}

TEST_F(cMonitorPortTest, TakingElementsKeepsOnlyWhatMayStillBecomeOne) {
    struct Case {
        std::string buffer;
        Strings elements;
        std::string left;
    };
    // An element comes out without its closing slash and bracket, and its name is matched in any
    // letter case. What stays is an element begun but not closed, even one cut off inside its
    // name; other text goes.
    const std::vector<Case> cases = {
        {"<Control a/><control b/>", {"<Control a", "<control b"}, ""},
        {"junk<Contr", {}, "<Contr"},
        {"junk<Control a", {}, "<Control a"},
        {"junk\r\r", {}, ""},
        {"<Control a <Control b/>", {"<Control b"}, ""},
        {"<Other/>x", {}, ""},
    };
    for (const Case& c : cases) {
        std::string buffer = c.buffer;
        Strings elements;
        EXPECT_TRUE(cMonitorPort::TakeControlElements(buffer, elements));
        EXPECT_EQ(elements, c.elements) << c.buffer;
        EXPECT_EQ(buffer, c.left) << c.buffer;
    }
    // Nine characters over the bound: an element that never closes makes the call return false and
    // empties the buffer.
    std::string overlong = "<Control " + std::string(cMonitorPort::MaxBufferBytes, 'x');
    Strings elements;
    EXPECT_FALSE(cMonitorPort::TakeControlElements(overlong, elements));
    EXPECT_EQ(overlong, "");
}

TEST_F(cMonitorPortTest, AnAllowedHostRePointsTheSerialMaster) {
    auto monitor = ConnectMonitor();
    monitor->Write(Connect("10.1.2.3", "5000"));
    // The links re-open and every monitor hears the new master.
    ASSERT_TRUE(monitor->WaitFor("<Slave status=\"OK\" host=\"10.1.2.3\" port=\"5000\" />"))
        << monitor->Received;
    EXPECT_EQ(Network.SerialRemoteAddress, "10.1.2.3:5000");
    EXPECT_EQ(Key("Serial", "RemoteAddress"), "10.1.2.3:5000");
    EXPECT_EQ(Network.MasterMode(), cNetworkControl::MasterSerial);
    EXPECT_TRUE(CommLogHas("Monitor:[F:127.0.0.1]:CONNECT 10.1.2.3:5000"));
    // The links were re-opened for the new address, yet the monitor port must still listen and the
    // monitor that asked must keep its connection.
    EXPECT_TRUE(Manager->twCommMonitor().IsListening());
    EXPECT_EQ(monitor->Socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(cMonitorPortTest, AnotherHostMayAskButNotRePoint) {
    Network.MonitorAllowedHosts = "192.0.2.1, ::1";
    auto monitor = ConnectMonitor();
    monitor->Write(Connect("10.1.2.3", "5000"));
    // The query follows the CONNECT on the same connection, so its answer shows that the CONNECT
    // has been dealt with and that the old address still stands.
    monitor->Write(kStatusQuery);
    ASSERT_TRUE(monitor->WaitFor(kStatusHost4001));
    Settle(100);
    EXPECT_EQ(monitor->Received, kStatusHost4001);
    EXPECT_EQ(Network.SerialRemoteAddress, "h:4001");
    EXPECT_EQ(Key("Serial", "RemoteAddress"), "<none>");
    EXPECT_TRUE(CommLogHas(
        "Monitor:[F:127.0.0.1]:CONNECT 10.1.2.3:5000 refused, not one of the MonitorAllowedHosts"));

    // An empty list lets nobody re-point it.
    Network.MonitorAllowedHosts = "";
    monitor->Received.clear();
    monitor->Write(Connect("10.1.2.3", "5000") + kStatusQuery);
    ASSERT_TRUE(monitor->WaitFor(kStatusHost4001));
    EXPECT_EQ(Network.SerialRemoteAddress, "h:4001");
}

TEST_F(cMonitorPortTest, ConnectAppliesOnlyASerialMastersPreset) {
    const std::string networkMaster = "127.0.0.1:" + std::to_string(FreePort());
    const std::string serialMaster = "127.0.0.1:" + std::to_string(FreePort());
    Network.SetMasterHWBCDAddress(1, networkMaster);
    Network.SetMasterHWBCDMode(1, cNetworkControl::MasterNetwork);
    Network.SetMasterHWBCDAddress(2, serialMaster);
    Network.SetMasterHWBCDMode(2, cNetworkControl::MasterSerial);
    Network.SetMasterHWBCDKVTSource(2, "np-serial.txt");
    Network.MasterAddress = "before";
    auto monitor = ConnectMonitor();

    // The network master's preset is not applied: the text only becomes the serial address.
    monitor->Write(Connect("127.0.0.1", networkMaster.substr(10)));
    ASSERT_TRUE(WaitUntil([&] { return Network.SerialRemoteAddress == networkMaster; }));
    EXPECT_EQ(Network.MasterMode(), cNetworkControl::MasterSerial);
    EXPECT_EQ(Network.MasterAddress, "before");
    EXPECT_FALSE(Manager->twCommRemote().IsActive());

    // This address belongs to preset 2, a serial master, so its source is taken over too, and the
    // link changes from the listener chosen in SetUp to a client.
    monitor->Write(Connect("127.0.0.1", serialMaster.substr(10)));
    ASSERT_TRUE(WaitUntil([&] { return Network.SerialRemoteAddress == serialMaster; }));
    EXPECT_EQ(Network.KVTFileSource()->SourceLocation, "np-serial.txt");
    EXPECT_EQ(Network.SerialMode, cNetworkControl::SerialTcpClient);
    EXPECT_EQ(Key("Serial", "KVTSource"), "np-serial.txt");
}

TEST_F(cMonitorPortTest, ACONNECTWithoutAUsableHostAndPortIsDropped) {
    auto monitor = ConnectMonitor();
    // In order: no port, no host, a port above 65535, a port with a letter behind its digits, a
    // blank in the host, and a CR in the host with text shaped like a setting after it.
    const Strings elements = {
        "<Control cmd=\"CONNECT\" host=\"10.1.2.3\" />",
        "<Control cmd=\"CONNECT\" port=\"5000\" />",
        Connect("10.1.2.3", "70000"),
        Connect("10.1.2.3", "50x"),
        Connect("bad host", "5000"),
        Connect("a\rMasterMode=2", "5000"),
    };
    for (const std::string& element : elements) {
        monitor->Write(element);
    }
    monitor->Write(kStatusQuery);
    ASSERT_TRUE(monitor->WaitFor(kStatusHost4001));
    Settle(100);
    EXPECT_EQ(monitor->Received, kStatusHost4001);
    EXPECT_EQ(Network.SerialRemoteAddress, "h:4001");
    EXPECT_EQ(Key("Serial", "RemoteAddress"), "<none>");
}

TEST_F(cMonitorPortTest, WithoutTheRcsProfileNothingIsAnswered) {
    Network.SerialProfileMode = 1;
    // ConnectMonitor would fail here: it expects a first status, which does not come in this mode.
    Peer monitor;
    ASSERT_TRUE(monitor.ConnectTo(Network.SerialMonitorPort));
    monitor.Write(kStatusQuery);
    Settle(200);
    EXPECT_EQ(monitor.Received, "");
    // Nothing kept to be answered once the profile changes.
    Network.SerialProfileMode = 11;
    // A new arrival makes the port look at its text again; a query kept from mode 1 would be
    // answered now.
    monitor.Write("x");
    Settle(200);
    EXPECT_EQ(monitor.Received, "");
    EXPECT_FALSE(Manager->MonitorPort().SendSlaveStatusToRCS(-1));
}

} // namespace

namespace {

TEST_F(cMonitorPortTest, AClosedMonitorConnectionIsForgotten) {
    auto monitor = ConnectMonitor();
    monitor->Write("<Control cmd=\"STA");
    ASSERT_TRUE(WaitUntil([&] { return Manager->GetMonitorConnectionCount() >= 3; }));
    EXPECT_EQ(Manager->MonitorConnection(3).HostName, "127.0.0.1");
    const int refreshes = StatusBar.Refreshes;
    monitor->Socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return Manager->MonitorConnection(3).HostName.empty(); }));
    EXPECT_GT(StatusBar.Refreshes, refreshes);

    // The next connection at that place starts afresh: the half element is gone.
    auto next = ConnectMonitor();
    // Joined to the first connection's half element this would make a whole status query, so
    // silence shows that nothing was carried over.
    next->Write("TUS?\" />");
    Settle(200);
    EXPECT_EQ(next->Received, "");
    next->Write(kStatusQuery);
    EXPECT_TRUE(next->WaitFor(kStatusHost4001));
}

} // namespace
