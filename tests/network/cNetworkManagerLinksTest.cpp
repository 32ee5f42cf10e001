// The network manager's links against real sockets: what each master mode opens and closes,
// the slave and monitor listeners, "SET SYS NM" to every connection, the master link's
// greeting, and failures to open reported once per cause while the trace keeps each one.
#include "NetworkManagerTest.h"

#include "foundation/twGeneral.h"
#include "platform/SystemInfoHelper.h"
#include "platform/uComm3.h"

#include <QTcpServer>

using namespace SocketTest;

namespace {

// The tests fill in the Network settings, call InitialiseNetworkSockets and then check which links
// are listening or active, what real peers received, and how the status bar, message boxes and
// trace reacted. The call is repeated on a running manager to check what changes and what stays,
// while the table tests that need a fresh start build a new manager for each case. Messages holds
// the boxes shown and TraceCount counts the trace, and the difference between the two shows that a
// lasting failure is displayed once but traced each time.
class cNetworkManagerLinksTest : public NetworkManagerTest {
protected:
    // Counts trace lines, not occurrences: a line that holds the text twice adds one.
    int TraceCount(const std::string& text) const {
        int count = 0;
        for (const std::string& line : TraceTexts()) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

TEST_F(cNetworkManagerLinksTest, NoNetworkOnTheCommandLineTouchesNoLink) {
    // The switch stands in lower case after another one. The settings below would otherwise call
    // for a master link, a serial link and a monitor listener, so each closed link is the switch's
    // doing.
    GeneralHelper::SetCommandLine("/PROFILE=STUDIO /nonetwork ");
    Network.SetMasterMode(cNetworkControl::MasterNetwork);
    Network.MasterAddress = "192.0.2.10";
    Network.SerialEnabled = true;
    Network.SerialMonitorPort = FreePort();
    StartCoordinator();

    // LoadSettings still succeeds and still reports the splits to the master.
    EXPECT_TRUE(Manager->LoadSettings());
    EXPECT_FALSE(Manager->twCommRemote().IsListening());
    EXPECT_FALSE(Manager->twCommRemote().IsActive());
    EXPECT_FALSE(Manager->twCommMonitor().IsListening());
    EXPECT_EQ(Manager->lumNetControl().State(), 0);
    EXPECT_FALSE(Manager->PeriodicTimerEnabled());
    EXPECT_EQ(StatusBar.Refreshes, 0);
    EXPECT_TRUE(CommLogHas("MsgOut:[T:(NM)]:SET SPLITS COUNTALL,0,0"));
    EXPECT_FALSE(CommLogHas("SET SYS NM"));
}

TEST_F(cNetworkManagerLinksTest, EachMasterModeOpensItsOwnLink) {
    struct Case {
        const char* name;
        int32_t mode;
        std::string masterAddress;
        bool serialEnabled;
        int32_t serialMode;
        // What is open afterwards.
        bool masterLink;
        std::string remoteHost;
        bool controlServer;
        bool serialListening;
        bool serialActive;
    };
    const int32_t serialPort = FreePort();
    const std::string serialPeer = "127.0.0.1:" + std::to_string(FreePort());
    const std::vector<Case> cases = {
        {"nobody", 0, "192.0.2.10", false, 0, false, "", false, false, false},
        {"station playout", 1, "192.0.2.10", false, 0, false, "", true, false, false},
        {"master without port", 2, "192.0.2.10", false, 0, true, "192.0.2.10:6931", false, false, false},
        {"master with port", 2, " 192.0.2.10:7000 ", false, 0, true, "192.0.2.10:7000", false, false, false},
        {"master on this computer at another port", 2, "127.0.0.1:7000", false, 0, true, "127.0.0.1:7000",
         false, false, false},
        {"no master address", 2, "  ", false, 0, false, "", false, false, false},
        {"master is this computer", 2, "127.0.0.1", false, 0, false, "", false, false, false},
        {"master is localhost", 2, " LocalHost ", false, 0, false, "", false, false, false},
        {"master is this computer's name", 2, twGeneral::LowerCase(SystemInfoHelper::ComputerName()), false,
         0, false, "", false, false, false},
        {"master is this computer's full name", 2, twGeneral::UpperCase(SystemInfoHelper::FullComputerName()),
         false, 0, false, "", false, false, false},
        {"serial master off", 3, "", false, 1, false, "", false, false, false},
        {"serial master listening", 3, "", true, 1, false, "", false, true, false},
        {"serial master as client", 3, "", true, 0, false, "", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so that a link left open by the previous row cannot satisfy
        // this one.
        MakeManager();
        Network.SetMasterMode(c.mode);
        Network.MasterAddress = c.masterAddress;
        Network.SerialEnabled = c.serialEnabled;
        Network.SerialMode = c.serialMode;
        Network.SerialPortNumber = serialPort;
        Network.SerialRemoteAddress = serialPeer;
        // The recorded boxes outlive the manager, so they are emptied for the check at the end of
        // the case.
        Messages.Messages.clear();

        EXPECT_TRUE(Manager->InitialiseNetworkSockets());
        // Active does not mean connected: a link that is still trying to reach its master counts
        // as well, so no master has to answer here.
        EXPECT_EQ(Manager->twCommRemote().IsActive(), c.masterLink);
        if (c.masterLink) {
            EXPECT_EQ(Manager->twCommRemote().RemoteHost, c.remoteHost);
        }
        // State is a set of flags, so the listening bit is masked out rather than comparing the
        // whole value.
        EXPECT_EQ((Manager->lumNetControl().State() & uNetControlServer::StateListening) != 0,
                  c.controlServer);
        EXPECT_EQ(Manager->twcommSerial().IsListening(), c.serialListening);
        EXPECT_EQ(Manager->twcommSerial().IsActive(), c.serialActive);
        // The slave listener follows AllowSlaveConnections in every mode.
        EXPECT_TRUE(Manager->twCommRemote().IsListening());
        EXPECT_TRUE(Manager->PeriodicTimerEnabled());
        // Nothing here fails, and an address naming this computer is no failure either.
        EXPECT_TRUE(Messages.Messages.empty()) << Messages.Messages.front().Text;
    }
}

TEST_F(cNetworkManagerLinksTest, ReInitialisingClosesWhatTheNewModeDoesNotUseAndKeepsTheSlaves) {
    Master master;
    ASSERT_TRUE(master.Listen());
    Network.SetMasterMode(cNetworkControl::MasterNetwork);
    Network.MasterAddress = "127.0.0.1:" + std::to_string(master.Port());
    Network.SerialEnabled = true;
    Network.SerialMode = cNetworkControl::SerialTcpListener;
    Network.SerialPortNumber = FreePort();
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    // The link has to be fully up, so that the later mode change closes a real connection and not
    // just an attempt.
    ASSERT_TRUE(WaitUntil([&] { return Manager->twCommRemote().IsConnected(); }));
    auto slave = ConnectPeer();

    // A mode the links do not know leaves them as they are.
    Network.SetMasterMode(7);
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    EXPECT_TRUE(Manager->twCommRemote().IsActive());

    Network.SetMasterMode(cNetworkControl::MasterSerial);
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    EXPECT_FALSE(Manager->twCommRemote().IsActive());
    // The close is also checked at the master's end, where it arrives a little later, hence the
    // wait.
    EXPECT_TRUE(WaitUntil([&] { return master.Last()->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(Manager->twcommSerial().IsListening());

    Network.SetMasterMode(cNetworkControl::MasterNone);
    // Turning this off closes the listener only; connections it has already accepted are kept, as
    // the checks below show.
    Network.AllowSlaveConnections = false;
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    EXPECT_FALSE(Manager->twcommSerial().IsListening());
    EXPECT_FALSE(Manager->twCommRemote().IsListening());
    // The slave already connected stays and hears who the master is now.
    EXPECT_TRUE(slave->WaitFor("SET SYS NM,0\r\n"));
    EXPECT_EQ(slave->Socket.state(), QAbstractSocket::ConnectedState);
    // The one connection left is the slave's; the master link no longer counts.
    EXPECT_EQ(Manager->twCommRemote().ConnectionCount(), 1);
}

// Both conditions must hold: a monitor port with serial off opens nothing, and neither does serial
// on with port 0.
TEST_F(cNetworkManagerLinksTest, TheMonitorListenerOpensOnlyWithSerialOnAndAMonitorPort) {
    struct Case {
        bool serialEnabled;
        bool monitorPort;
        bool listening;
    };
    const Case cases[] = {
        {true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serialEnabled ? "serial on" : "serial off") +
                     (c.monitorPort ? ", monitor port" : ", no monitor port"));
        MakeManager();
        std::vector<int32_t> statusSent;
        // The hook records each destination, so the test sees both whether the status was sent and
        // how often.
        Manager->SendSlaveStatusToRCS = [&](int32_t destination) { statusSent.push_back(destination); };
        Network.SerialEnabled = c.serialEnabled;
        Network.SerialMonitorPort = c.monitorPort ? FreePort() : 0;
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        EXPECT_EQ(Manager->twCommMonitor().IsListening(), c.listening);
        // An opened listener brings exactly one status, to destination 0; without a listener none
        // is sent.
        EXPECT_EQ(statusSent, c.listening ? std::vector<int32_t>{0} : std::vector<int32_t>{});
    }
}

TEST_F(cNetworkManagerLinksTest, SetSysNMGoesToEveryConnectionByMode) {
    StartCoordinator();
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    auto first = ConnectPeer();
    auto second = ConnectPeer();
    // Both peers connected after the sockets were set up, so beyond the welcome nothing has been
    // sent to them yet.
    EXPECT_EQ(AfterWelcome(first->Received), "");

    struct Case {
        int32_t mode;
        bool serialEnabled;
        int32_t serialMode;
        std::string line;
    };
    // The fields after the mode depend on the link. Mode 2 gives the address completed with port
    // 6931, then a second host and port whose host is empty here. Mode 3 gives nothing more with
    // serial off, the remote address as a client, or the port name and its parameters for a COM
    // port. Commas inside the parameters are sent as %2C, so that "9600,n,8,1" stays one field.
    const std::vector<Case> cases = {
        {0, false, 0, "SET SYS NM,0"},
        // No station playout has control.
        {1, false, 0, "SET SYS NM,1,,"},
        {2, false, 0, "SET SYS NM,2,192.0.2.10:6931,:6931"},
        {3, false, 0, "SET SYS NM,3"},
        {3, true, 0, "SET SYS NM,3,10.9.8.7:4000"},
        {3, true, 2, "SET SYS NM,3,COM4,9600%2Cn%2C8%2C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Network.SetMasterMode(c.mode);
        Network.MasterAddress = "192.0.2.10";
        Network.SerialEnabled = c.serialEnabled;
        Network.SerialMode = c.serialMode;
        Network.SerialRemoteAddress = "10.9.8.7:4000";
        // A port that cannot open: the line still goes out.
        Network.SerialPortNumber = 4;
        WriteFile("ProgramData/SerialPorts.ini", "[Ports]\r\nCOM4=" + Path("no-such-device") + "\r\n");
        // Without clearing, a line from an earlier case could satisfy the wait below.
        first->Received.clear();
        second->Received.clear();
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        // The CR LF is part of the search: a bare "SET SYS NM,3" would also be found at the start
        // of the longer serial lines.
        EXPECT_TRUE(first->WaitFor(c.line + "\r\n")) << first->Received;
        EXPECT_TRUE(second->WaitFor(c.line + "\r\n")) << second->Received;
        // The send to all connections is logged under the tag "All", not under each peer's
        // address.
        EXPECT_TRUE(CommLogHas("MsgOut:[T:All]:" + c.line + "\r\n"));
    }
}

TEST_F(cNetworkManagerLinksTest, TheMasterLinkGreetsAsksForTheCurrentItemsAndAnnouncesItself) {
    StartCoordinator();
    Master master;
    ASSERT_TRUE(master.Listen());
    const std::string address = "127.0.0.1:" + std::to_string(master.Port());
    Network.SetMasterMode(cNetworkControl::MasterNetwork);
    Network.MasterAddress = address;
    std::vector<int32_t> statusSent;
    Manager->SendSlaveStatusToRCS = [&](int32_t destination) { statusSent.push_back(destination); };
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    // Taken after the call returns, so that refreshes made during the call do not count; the
    // increase checked below has to come from what follows, as the link connects.
    const int refreshesBefore = StatusBar.Refreshes;

    // The order is part of the check: greeting, then the request for the current items, then the
    // mode line. In that line the configured address comes first and the host and port of the link
    // second; both are the same here because the address is already numeric.
    const std::string expected = cNetworkManager::GreetingLine() + "\r\nGET LOG CURRENTITEMS\r\n" +
                                 "SET SYS NM,2," + address + ",127.0.0.1:" + std::to_string(master.Port()) +
                                 "\r\n";
    // Waits for the length only and leaves the content to the comparison below, so that wrong text
    // of the same length shows up as a readable difference and not as a timeout.
    ASSERT_TRUE(WaitUntil([&] { return master.LastReceived().size() >= expected.size(); }))
        << master.LastReceived();
    EXPECT_EQ(master.LastReceived(), expected);
    EXPECT_EQ(cNetworkManager::GreetingLine(),
              std::string("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\" "
                          "GUID=\"") +
                  kOwnGUID + "\"");
    EXPECT_GT(StatusBar.Refreshes, refreshesBefore);
    // This slave connects after the mode line went out and no further initialisation follows, so
    // it has to be told the current master on connecting.
    auto slave = ConnectPeer();
    EXPECT_TRUE(
        slave->WaitFor("SET SYS NM,2," + address + ",127.0.0.1:" + std::to_string(master.Port()) + "\r\n"));
    EXPECT_TRUE(CommLogHas("MsgOut:[T:" + address + "(NM)]:GET LOG CURRENTITEMS"));
    // Still a single status: the slave that has connected meanwhile did not trigger another.
    EXPECT_EQ(statusSent, std::vector<int32_t>{0});

    // The master goes down: the status bar is told.
    const int refreshesUp = StatusBar.Refreshes;
    master.GoDown();
    EXPECT_TRUE(WaitUntil([&] { return !Manager->twCommRemote().IsConnected(); }));
    EXPECT_TRUE(WaitUntil([&] { return StatusBar.Refreshes > refreshesUp; }));
}

TEST_F(cNetworkManagerLinksTest, AFailureToOpenIsShownOncePerCauseAndTracedEveryTime) {
    QTcpServer blocker;
    // Port 0 lets the system pick a free port; the blocker then holds it, so the slave listener
    // cannot open there.
    ASSERT_TRUE(blocker.listen(QHostAddress::Any, 0));
    Network.SlaveConnectionPort = blocker.serverPort();
    const std::string problem =
        "There was a problem opening the connection that allows Network Slaves to connect";

    // Peers can make the links re-open as often as they like: one box, a trace line each time.
    for (int i = 0; i < 3; ++i) {
        // A link that fails to open does not make the call itself fail: it still returns true.
        EXPECT_TRUE(Manager->InitialiseNetworkSockets());
    }
    ASSERT_EQ(Messages.Messages.size(), 1u);
    // rfind with position 0 tests whether the text starts with the problem; what follows it is
    // left open.
    EXPECT_EQ(Messages.Messages[0].Text.rfind(problem, 0), 0u) << Messages.Messages[0].Text;
    EXPECT_FALSE(Messages.Messages[0].Modal);
    EXPECT_EQ(TraceCount(problem), 3);
    // The remaining steps still ran.
    EXPECT_TRUE(Manager->PeriodicTimerEnabled());

    // Once the link opened, a new failure is shown again (the operator closed the notice).
    Messages.CloseNotices();
    blocker.close();
    Network.SlaveConnectionPort = 0;
    // This successful opening is what makes the link forget the failure it has already shown.
    EXPECT_TRUE(Manager->InitialiseNetworkSockets());
    EXPECT_TRUE(Manager->twCommRemote().IsListening());
    // Closes the listener, so that the next call has to open it again and runs into the blocked
    // port.
    Network.AllowSlaveConnections = false;
    EXPECT_TRUE(Manager->InitialiseNetworkSockets());
    ASSERT_TRUE(blocker.listen(QHostAddress::Any, 0));
    // Listening again may have given the blocker a different port, so it is read anew.
    Network.SlaveConnectionPort = blocker.serverPort();
    Network.AllowSlaveConnections = true;
    EXPECT_TRUE(Manager->InitialiseNetworkSockets());
    // Closing the notices does not remove them from this record: one box from the three failed
    // calls and one from the new failure make two, while the trace stands at three plus one.
    EXPECT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(TraceCount(problem), 4);
}

TEST_F(cNetworkManagerLinksTest, EachLinkReportsItsOwnFailure) {
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::Any, 0));
    // COM9 is mapped to a device path that does not exist, so opening it fails on any computer.
    WriteFile("ProgramData/SerialPorts.ini", "[Ports]\r\nCOM9=" + Path("no-such-device") + "\r\n");
    Network.SetMasterMode(cNetworkControl::MasterSerial);
    Network.SerialEnabled = true;
    Network.SerialMode = cNetworkControl::SerialComPort;
    Network.SerialPortNumber = 9;
    Network.SerialMonitorPort = blocker.serverPort();
    EXPECT_TRUE(Manager->InitialiseNetworkSockets());
    // The second call repeats both failures. Each link remembers its own, so there are two boxes
    // and not four, but two trace lines for each link.
    EXPECT_TRUE(Manager->InitialiseNetworkSockets());
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[0].Text.rfind("There was a problem opening the Serial control port", 0), 0u);
    EXPECT_EQ(Messages.Messages[1].Text.rfind("There was a problem opening the Monitor control port", 0), 0u);
    EXPECT_EQ(TraceCount("There was a problem opening the Serial control port"), 2);
    EXPECT_EQ(TraceCount("There was a problem opening the Monitor control port"), 2);

    // The station-playout control server on a port in use.
    Network.SetMasterMode(cNetworkControl::MasterStationPlayout);
    // With serial off the monitor listener is not opened, so the only new failure can come from
    // the control server.
    Network.SerialEnabled = false;
    Network.MasterLumoraControlPort = blocker.serverPort();
    EXPECT_TRUE(Manager->InitialiseNetworkSockets());
    // The earlier notices are still open, yet a failure of another link gets its own box.
    ASSERT_EQ(Messages.Messages.size(), 3u);
    EXPECT_EQ(Messages.Messages[2].Text.rfind(
                  "There was a problem opening the connection that allows Lumora to connect", 0),
              0u);
}

} // namespace

// CloseLinks goes further than initialising with another mode: it also drops slaves that are
// already connected and leaves both connection tables empty.
TEST_F(cNetworkManagerLinksTest, ClosingTheLinksTakesEachOneDownAndErasesTheTables) {
    struct Case {
        const char* name;
        int32_t mode;
        int32_t serialMode;
    };
    // The master address answers nothing, so the master link is still opening (active).
    const std::vector<Case> cases = {
        {"master link still opening", 2, 0},
        {"station playout", 1, 0},
        {"serial master listening", 3, 1},
        {"serial master as client", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeManager();
        Network.SetMasterMode(c.mode);
        Network.MasterAddress = "127.0.0.1:" + std::to_string(FreePort());
        Network.SerialEnabled = c.mode == 3;
        Network.SerialMode = c.serialMode;
        Network.SerialPortNumber = FreePort();
        Network.SerialRemoteAddress = "127.0.0.1:" + std::to_string(FreePort());
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        std::unique_ptr<Peer> slave = ConnectPeer();
        // The slave's entry lies behind those of lower index, so the count is at least 3 with a
        // single slave. This makes sure there is something to erase.
        ASSERT_GE(Manager->GetConnectionCount(), 3);
        // Depending on SerialMode the serial link either listens or acts as a client, so either
        // state counts as open.
        const bool serialOpen = Manager->twcommSerial().IsListening() || Manager->twcommSerial().IsActive();
        EXPECT_EQ(serialOpen, c.mode == 3);

        Manager->CloseLinks();
        EXPECT_FALSE(Manager->twCommRemote().IsActive());
        EXPECT_FALSE(Manager->twCommRemote().IsListening());
        EXPECT_EQ(Manager->lumNetControl().State() & uNetControlServer::StateListening, 0);
        EXPECT_FALSE(Manager->twcommSerial().IsListening());
        EXPECT_FALSE(Manager->twcommSerial().IsActive());
        // The close is checked from the slave's side, which shows that the connection itself ended
        // and not just its table entry.
        EXPECT_TRUE(slave->WaitClosed());
        EXPECT_EQ(Manager->GetConnectionCount(), 0);
        EXPECT_EQ(Manager->GetMonitorConnectionCount(), 0);
    }
}
