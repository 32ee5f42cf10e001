// The serial master link: serial text logged, framed and carried out on the splits as the
// serial master, the RCS stream, the watchdog on the manual clock, the TCP listener's one peer
// and a COM port on a pseudo-terminal end to end.
#include "SerialMasterTest.h"

#include "network/cRcsProtocol.h"
#include "platform/Clock.h"

using namespace SocketTest;

namespace {

using Strings = std::vector<std::string>;

class cSerialMasterLinkTest : public SerialMasterTest {
protected:
    // Counts trace lines, not occurrences: a line that holds the text twice adds one.
    int TraceCount(const std::string& text) const {
        int count = 0;
        for (const std::string& line : TraceTexts()) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    // An RCS serial master over a TCP link to the harness.
    void ConnectToRcsHarness(Master& harness) {
        // Listening comes first because the remote address needs the harness's port. A failed
        // ASSERT only leaves this helper, so tests call it through ASSERT_NO_FATAL_FAILURE to stop
        // as well.
        ASSERT_TRUE(harness.Listen());
        Network.SetMasterMode(cNetworkControl::MasterSerial);
        Network.SerialEnabled = true;
        Network.SerialMode = cNetworkControl::SerialTcpClient;
        Network.SerialRemoteAddress = "127.0.0.1:" + std::to_string(harness.Port());
        Network.SerialProfileMode = 11;
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        // The status query arriving at the harness proves that the link is up and that the RCS
        // profile was in force when it opened.
        ASSERT_TRUE(WaitUntil([&] { return harness.LastReceived() == cRcsProtocol::StatusQuery; }))
            << harness.LastReceived();
    }
};

TEST_F(cSerialMasterLinkTest, ArrivalsAreLoggedCollectedAndDiscardsGoToTheApplicationLog) {
    Network.SerialControlString = "SG1E=GR12 SG2E=GR13 ";
    // No start code occurs in "xyz", so all of it is dropped, whereas "SG1" is the beginning of a
    // packet and waits for its end code.
    Arrive("xyz");
    Arrive("SG1");
    EXPECT_TRUE(Coordinator.Calls.empty());
    EXPECT_EQ(Link().SerialDataBuffer, "SG1");
    Arrive("E");
    EXPECT_EQ(Coordinator.Calls, Strings{"CartGroupPlay 12 1"});
    // A second start code before any end code gives up the first packet: "SG9" is dropped and
    // "SG2E" still runs.
    Arrive("SG9SG2E");
    EXPECT_EQ(Coordinator.Calls, (Strings{"CartGroupPlay 12 1", "CartGroupPlay 13 1"}));
    EXPECT_EQ(Link().SerialDataBuffer, "");

    EXPECT_TRUE(CommLogHas("Msg-In:[F:Serial]xyz"));
    // The line end directly after "SG1" shows that the log holds each arrival as it came, not the
    // packet put together later.
    EXPECT_TRUE(CommLogHas("Msg-In:[F:Serial]SG1\r\n"));
    const std::string appLog = AppLogText();
    EXPECT_NE(appLog.find("SerialBuffer:DISCARD : xyz : PREVALID START CODE"), std::string::npos) << appLog;
    EXPECT_NE(appLog.find("SerialBuffer:DISCARD : SG9 : NO END CODE"), std::string::npos) << appLog;

    // Fixed-length packets.
    Network.SerialEndCode = "";
    // With no end code the length alone closes a packet. Four characters from the first start code
    // would be "SG9S", but the new start code inside them wins: "SG9" is discarded and "SG1X" is
    // the packet.
    Network.SerialPacketLength = 4;
    Network.SerialControlString = "SG1X=KILL ";
    Arrive("SG9SG1X");
    EXPECT_EQ(Coordinator.Calls.back(), "KillAllOutput 1");
    EXPECT_NE(AppLogText().find("SerialBuffer:DISCARD : SG9 : NOT IN PACKET"), std::string::npos);
}

// A controller that sends one character a key, framed by a length of 1 alone.
TEST_F(cSerialMasterLinkTest, OneCharacterPacketsCarryTheirActions) {
    Network.SerialStartCode = "";
    Network.SerialEndCode = "";
    Network.SerialPacketLength = 1;
    Network.SerialControlString = "A=GR1 K=KILL ";
    // "x" is a packet of its own without an entry, so it is used up with no action and "K" is
    // still read in step. The lower-case "a" then finds the entry for "A".
    Arrive("AxK");
    Arrive("a");
    EXPECT_EQ(Coordinator.Calls, (Strings{"CartGroupPlay 1 1", "KillAllOutput 1", "CartGroupPlay 1 1"}));
    EXPECT_EQ(Link().SerialDataBuffer, "");
}

TEST_F(cSerialMasterLinkTest, ActionCodesReachTheSplitsAsTheSerialMaster) {
    // The longer key first: a packet must not take the action of a key it is the tail of.
    std::string section;
    for (const char* entry : {"XSG1E=KILL", "SG1E=Group 12", "SBRE=Breakout", "SKIE=KILLALL", "SCAE=Cart 3",
                              "SOTE=Other", "S0E=GROUP 0", "S4E=Group 401", "SBIGE=GROUP 99999", "SCRE=CR"}) {
        // The null is appended as a character, since the section is a run of null-terminated
        // entries. Appending it as a string literal would add nothing and the entries would run
        // together.
        section += std::string(entry) + '\0';
    }
    Network.SerialControlString = cNetworkControl::CompileCodeTable(section);
    // "SCAE", "SOTE" and "SCRE" have entries whose actions are not serial commands, and "SNOE" has
    // no entry, so none of the four reaches the coordinator. "sg1e" shows that both framing and
    // lookup disregard case.
    for (const char* packet :
         {"SG1E", "SBRE", "SKIE", "SCAE", "SOTE", "S0E", "S4E", "SBIGE", "SCRE", "SNOE", "sg1e"}) {
        Arrive(packet);
    }
    // A group beyond 16 bits is none; the coordinator itself refuses 0 and 401.
    EXPECT_EQ(Coordinator.Calls, (Strings{"CartGroupPlay 12 1", "BreakPlay 46370 36000 1", "KillAllOutput 1",
                                          "CartGroupPlay 0 1", "CartGroupPlay 401 1", "CartGroupPlay 12 1"}));
    EXPECT_EQ(Link().SerialDataBuffer, "");
    // Called directly, without framing or the code table. The result tells whether the text was a
    // known action, and the short form "gr7" works in lower case.
    EXPECT_FALSE(Link().PerformSerialCommand("CA3"));
    EXPECT_TRUE(Link().PerformSerialCommand("gr7"));
    EXPECT_EQ(Coordinator.Calls.back(), "CartGroupPlay 7 1");
}

TEST_F(cSerialMasterLinkTest, WhileCommandsAreIgnoredPacketsAreConsumedWithoutEffect) {
    // The flag suppresses the action, not the framing. Packets must still leave the buffer, or
    // they would all run once the flag is cleared.
    Network.SerialIgnoreCommands = true;
    Arrive("SG1ESG1E");
    EXPECT_TRUE(Coordinator.Calls.empty());
    EXPECT_EQ(Link().SerialDataBuffer, "");
    Network.SerialIgnoreCommands = false;
    Arrive("SG1E");
    // Exactly one call: the two packets that came while ignoring are not made up for.
    EXPECT_EQ(Coordinator.Calls, Strings{"CartGroupPlay 12 1"});
}

TEST_F(cSerialMasterLinkTest, TestCommandsCountUntilTheWindowIsClosed) {
    Network.SerialControlString = "STE=TEST ";
    EXPECT_FALSE(Link().CommTest().Shown());
    // Two complete packets in one arrival are both carried out, so the count is 2 after a single
    // call.
    Arrive("STESTE");
    EXPECT_TRUE(Link().CommTest().Shown());
    EXPECT_EQ(Link().CommTest().CountText(), "2");
    // Closing also sets the count back, so the next test command shows 1 and not 3.
    Link().CommTest().Close();
    EXPECT_FALSE(Link().CommTest().Shown());
    Arrive("STE");
    EXPECT_EQ(Link().CommTest().CountText(), "1");
    EXPECT_TRUE(Coordinator.Calls.empty());
}

TEST_F(cSerialMasterLinkTest, DataWaitsForTheCoordinatorAndForAParserAndIsBounded) {
    // Without a coordinator the text is logged at once but stays in the buffer uncut, so no
    // command is lost.
    Coordinator.IsAvailable = false;
    Arrive("SG1E");
    EXPECT_TRUE(CommLogHas("Msg-In:[F:Serial]SG1E"));
    EXPECT_EQ(Link().SerialDataBuffer, "SG1E");
    Coordinator.IsAvailable = true;
    // The coordinator becoming available does not itself run the waiting text; the buffer has to
    // be processed again.
    Link().ProcessSerialBuffer();
    EXPECT_EQ(Coordinator.Calls, Strings{"CartGroupPlay 12 1"});

    // A profile without a parser keeps the text, up to the bound.
    Network.SerialProfileMode = 0;
    Arrive("SG1E");
    EXPECT_EQ(Link().SerialDataBuffer, "SG1E");
    // Together with the 4 characters already waiting this exceeds the bound. The whole buffer is
    // then dropped, not just the excess, so the "SG1E" in it never runs.
    Arrive(std::string(cSerialMasterLink::MaxBufferBytes, 'x'));
    EXPECT_EQ(Link().SerialDataBuffer, "");
    EXPECT_TRUE(TracedContaining("bytes of serial data that no packet could be cut from were dropped"));
    EXPECT_EQ(Coordinator.Calls.size(), 1u);
}

TEST_F(cSerialMasterLinkTest, RcsKeysPlayGroupsOfThePageOrPickThePage) {
    Network.SerialProfileMode = 11;
    // Keys without a group number take their action from the code table, with the "@" as part of
    // the entry's key.
    Network.SerialControlString = "@Z=KI @1=GR5 ";
    // The group is the page base plus the key number: 40 + 3 = 43 for C.
    StatusBar.PageBase = 40;
    Arrive("@C");
    // Lower case is the same key.
    Arrive("@c");
    EXPECT_EQ(Coordinator.Calls, (Strings{"CartGroupPlay 43 1", "CartGroupPlay 43 1"}));

    // While the ranges are shown the same key picks a page instead of playing. Pages hold 20
    // groups, so C gives (3 - 1) * 20 = 40 and T gives (20 - 1) * 20 = 380. Picking one hides the
    // ranges again.
    StatusBar.RangesVisible = true;
    Arrive("@C");
    EXPECT_EQ(StatusBar.PageCalls, (std::vector<std::pair<int16_t, bool>>{{40, true}}));
    EXPECT_FALSE(StatusBar.RangesVisible);
    EXPECT_EQ(Coordinator.Calls.size(), 2u);
    StatusBar.RangesVisible = true;
    Arrive("@t");
    EXPECT_EQ(StatusBar.PageCalls.back(), (std::pair<int16_t, bool>{380, true}));

    // The "?" key toggles the ranges, so a second press hides them without changing the page.
    Arrive("@?");
    EXPECT_TRUE(StatusBar.RangesVisible);
    Arrive("@?");
    EXPECT_FALSE(StatusBar.RangesVisible);

    Coordinator.Calls.clear();
    // V and y are unused keys and do nothing; only "@Z" acts, through its table entry.
    Arrive("@V@y@Z");
    Arrive("@");
    EXPECT_EQ(Link().SerialDataBuffer, "@");
    // The "1" completes the "@" left from the arrival before, giving "@1" and group 5. The return
    // and the dots are skipped one by one, and "@9" has no entry.
    Arrive("1\r..@9");
    EXPECT_EQ(Coordinator.Calls, (Strings{"KillAllOutput 1", "CartGroupPlay 5 1"}));
    EXPECT_EQ(Link().SerialDataBuffer, "");
}

TEST_F(cSerialMasterLinkTest, RcsCuePacketsCueTodaysBreakOrOneLaterInSplitOne) {
    Network.SerialProfileMode = 11;
    // In seconds of the day these are 50400, 52200, 53100 and 54000, all of which a float holds
    // exactly.
    const float t1400 = 14 * 3600, t1430 = t1400 + 1800, t1445 = t1430 + 900, t1500 = t1400 + 3600;
    Coordinator.Split1Breaks = {t1400, t1430, t1445, t1500};
    struct Case {
        const char* packet;
        float cued;
    };
    // The offset counts breaks in the list, not minutes: two places after 14:30 is 15:00, with
    // 14:45 between them. Five places after 14:45 runs past the end of the list.
    const Case cases[] = {
        {"Y 14:30:00 000", t1430},
        {"Y 14:30:00 002", t1500},
        {"y.14:30:00.001", t1445},
        // No break at the exact time, or none that many places later: the time as read.
        {"Y 14:31:00 002", t1430 + 60},
        {"Y 14:45:00 005", t1445},
    };
    for (const Case& c : cases) {
        Coordinator.Calls.clear();
        Arrive(c.packet);
        EXPECT_EQ(Coordinator.Calls,
                  Strings{"BreakCueSD 46370 " + std::to_string(static_cast<int64_t>(c.cued)) + " F T 1 T"})
            << c.packet;
    }
    // Characters the packet cannot be read whole with cue nothing, each named in the
    // application log; the same packet well formed still cues.
    for (const char* packet : {"Y 14:30:00 02x", "Y 14:30:00 0 2", "Y 14:3x:00 002", "Y xx:xx:xx 000"}) {
        Coordinator.Calls.clear();
        Arrive(packet);
        EXPECT_TRUE(Coordinator.Calls.empty()) << packet;
        EXPECT_NE(AppLogText().find(std::string("SerialBuffer:DISCARD : ") + packet + " : CUE NOT READABLE"),
                  std::string::npos)
            << packet;
        // An unreadable cue still leaves the buffer; kept there, it would block everything that
        // follows.
        EXPECT_EQ(Link().SerialDataBuffer, "") << packet;
    }
    Coordinator.Calls.clear();
    // Only 12 of the 14 characters are here, so nothing may be cued yet although the time is
    // already complete.
    Arrive("Y 14:30:00 0");
    EXPECT_TRUE(Coordinator.Calls.empty());
    Arrive("02");
    EXPECT_EQ(Coordinator.Calls.size(), 1u);

    Network.SerialIgnoreCommands = true;
    // Both the cue and the key after it are consumed without effect, so the count stays at the one
    // call from before.
    Arrive("Y 14:30:00 000@A");
    EXPECT_EQ(Coordinator.Calls.size(), 1u);
    EXPECT_EQ(Link().SerialDataBuffer, "");
}

TEST_F(cSerialMasterLinkTest, AMasterElementInAnyCaseIsAnsweredToEveryMonitorEvenWhileIgnoring) {
    Network.SetMasterMode(cNetworkControl::MasterSerial);
    Network.SerialEnabled = true;
    Network.SerialMode = cNetworkControl::SerialTcpListener;
    Network.SerialPortNumber = FreePort();
    // The status element takes its host and port from this address, which gives the expected "h"
    // and "4001".
    Network.SerialRemoteAddress = "h:4001";
    Network.SerialMonitorPort = FreePort();
    Network.SerialProfileMode = 11;
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    Peer first, second;
    ASSERT_TRUE(first.ConnectTo(Network.SerialMonitorPort));
    ASSERT_TRUE(second.ConnectTo(Network.SerialMonitorPort));
    // Each monitor gets the status once on connecting. Both greetings must have arrived before the
    // received text is cleared, or a late one would pass for the answer to the master element.
    ASSERT_TRUE(first.WaitFor(kStatusHost4001));
    ASSERT_TRUE(second.WaitFor(kStatusHost4001));
    first.Received.clear();
    second.Received.clear();

    Network.SerialIgnoreCommands = true;
    Arrive("<mAsTeR id=\"RCS\">");
    EXPECT_TRUE(first.WaitFor(kStatusHost4001));
    EXPECT_TRUE(second.WaitFor(kStatusHost4001));
    Arrive("<SLAVE x=1>");
    // Leaves time for a wrong answer to the slave element to arrive. The exact comparison below
    // then proves that there was one answer in all.
    Settle(100);
    EXPECT_EQ(first.Received, kStatusHost4001);
    EXPECT_EQ(second.Received, kStatusHost4001);
    EXPECT_TRUE(Coordinator.Calls.empty());
}

TEST_F(cSerialMasterLinkTest, TheWatchdogReopensOnlyASilentRcsLinkAndOnlyOnceAfterData) {
    Master harness;
    ASSERT_NO_FATAL_FAILURE(ConnectToRcsHarness(harness));
    auto slave = ConnectPeer();
    // Remembers how much the slave had been sent, so that any further traffic from a
    // re-initialised network shows up.
    const std::size_t slaveSeen = slave->Received.size();

    // Before any data since the link came up, silence is no fault.
    Clock::Advance(100);
    Manager->tmrPeriodic_Timer();
    Settle(100);
    EXPECT_EQ(harness.Sockets.size(), 1u);

    harness.Write("@A");
    ASSERT_TRUE(WaitForCall("CartGroupPlay 1 1"));
    // Exactly 40 seconds of silence is still accepted. The one second added below makes 41 and
    // crosses the limit.
    Clock::Advance(40);
    Manager->tmrPeriodic_Timer();
    Settle(100);
    EXPECT_EQ(harness.Sockets.size(), 1u);

    Clock::Advance(1);
    Manager->tmrPeriodic_Timer();
    // The harness keeps the sockets of earlier connections, so a second one means that the link
    // was closed and dialled again.
    ASSERT_TRUE(WaitUntil([&] { return harness.Sockets.size() == 2u; }));
    // The new connection starts with its own status query, as the first one did.
    EXPECT_TRUE(WaitUntil([&] { return harness.LastReceived() == cRcsProtocol::StatusQuery; }));
    EXPECT_EQ(TraceCount("the serial link is reopened"), 1);
    // Only the serial link: the slave saw no re-initialisation of the network.
    Settle(100);
    EXPECT_EQ(slave->Received.size(), slaveSeen) << slave->Received;
    EXPECT_EQ(slave->Socket.state(), QAbstractSocket::ConnectedState);

    // Silence goes on: nothing more until data arrives again.
    for (int i = 0; i < 3; ++i) {
        Clock::Advance(60);
        Manager->tmrPeriodic_Timer();
    }
    Settle(100);
    EXPECT_EQ(harness.Sockets.size(), 2u);
    EXPECT_EQ(TraceCount("the serial link is reopened"), 1);
}

TEST_F(cSerialMasterLinkTest, TheWatchdogLeavesAGenericLinkAlone) {
    Master harness;
    ASSERT_NO_FATAL_FAILURE(ConnectToRcsHarness(harness));
    // The profile changes only after connecting, because the helper waits for the query that an
    // RCS link sends.
    Network.SerialProfileMode = 1;
    harness.Write("SG1E");
    // Data must have arrived first; otherwise the watchdog would stay quiet for lack of a data
    // time and the test would prove nothing about the profile.
    ASSERT_TRUE(WaitForCall("CartGroupPlay 12 1"));
    Clock::Advance(100);
    Manager->tmrPeriodic_Timer();
    Settle(100);
    EXPECT_EQ(harness.Sockets.size(), 1u);
}

TEST_F(cSerialMasterLinkTest, AComPortPlaysAGroupEndToEndAndAPortThatCannotReopenIsReportedOnce) {
    // Puts a pseudo-terminal behind COM7, so the bytes pass through the real port code without any
    // hardware.
    ASSERT_NO_FATAL_FAILURE(MapComPortToPty(7));
    Network.SetMasterMode(cNetworkControl::MasterSerial);
    Network.SerialEnabled = true;
    Network.SerialMode = cNetworkControl::SerialComPort;
    Network.SerialPortNumber = 7;
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    ASSERT_TRUE(Manager->twcommSerial().IsConnected());

    // The packet is split over two writes and has stray characters in front, so it must be put
    // together across reads and the "xx" dropped.
    WritePty("xxSG");
    WritePty("1E");
    ASSERT_TRUE(WaitForCall("CartGroupPlay 12 1"));
    EXPECT_EQ(Coordinator.Calls, Strings{"CartGroupPlay 12 1"});
    EXPECT_NE(AppLogText().find("SerialBuffer:DISCARD : xx : PREVALID START CODE"), std::string::npos);

    // An RCS controller goes silent and its adapter is pulled out.
    Network.SerialProfileMode = 11;
    WritePty("@B");
    // This data arms the watchdog: without it the silence below would never count as a fault.
    ASSERT_TRUE(WaitForCall("CartGroupPlay 2 1"));
    // COM7 now leads to a device that does not exist, so the port that is open still works but
    // reopening it must fail.
    WriteFile("ProgramData/SerialPorts.ini", "[Ports]\r\nCOM7=" + Path("no-such-device") + "\r\n");
    Messages.Messages.clear();
    // Each pass goes past the 40 second limit. The first reopens and fails; the other three must
    // neither try again nor repeat the message.
    for (int i = 0; i < 4; ++i) {
        Clock::Advance(41);
        Manager->tmrPeriodic_Timer();
    }
    ASSERT_EQ(Messages.Messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(Messages.Messages[0].Text.rfind("There was a problem opening the Serial control port", 0), 0u);
    EXPECT_EQ(TraceCount("There was a problem opening the Serial control port"), 1);
    EXPECT_EQ(TraceCount("the serial link is reopened"), 1);
}

TEST_F(cSerialMasterLinkTest, AListeningLinkServesOnePeerAtATime) {
    Network.SetMasterMode(cNetworkControl::MasterSerial);
    Network.SerialEnabled = true;
    Network.SerialMode = cNetworkControl::SerialTcpListener;
    Network.SerialPortNumber = FreePort();
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());

    Peer first;
    ASSERT_TRUE(first.ConnectTo(Network.SerialPortNumber));
    ASSERT_TRUE(WaitUntil([&] { return Manager->twcommSerial().ConnectionCount() == 1; }));
    // Half a packet is left waiting, so that any byte taken from the second peer would spoil it.
    first.Write("SG");
    Peer second;
    // It may be closed before its connection is ever seen as up.
    second.Socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(Network.SerialPortNumber));
    EXPECT_TRUE(WaitUntil(
        [&] { return CommLogHas("]:Refused, the serial master link takes one connection at a time"); }));
    EXPECT_TRUE(second.WaitClosed());
    // The second peer's bytes never joined the first one's packet.
    second.Write("G2E");
    first.Write("1E");
    ASSERT_TRUE(WaitForCall("CartGroupPlay 12 1"));
    EXPECT_EQ(Coordinator.Calls, Strings{"CartGroupPlay 12 1"});

    first.Socket.disconnectFromHost();
    // The place is free only once the link has noticed the disconnect; a third peer connecting
    // before that would be refused like the second.
    ASSERT_TRUE(WaitUntil([&] { return Manager->twcommSerial().ConnectionCount() == 0; }));
    Peer third;
    ASSERT_TRUE(third.ConnectTo(Network.SerialPortNumber));
    third.Write("SG1E");
    ASSERT_TRUE(WaitUntil([&] { return Coordinator.Calls.size() == 2u; }));
    EXPECT_EQ(third.Socket.state(), QAbstractSocket::ConnectedState);
}

// The first controller to connect was taken as the master whatever its host: only the hosts of
// the list are, and an empty list lets no remote host in.
TEST_F(cSerialMasterLinkTest, TheTcpListenerTakesControllersOnlyFromItsAllowedHosts) {
    Network.SetMasterMode(cNetworkControl::MasterSerial);
    Network.SerialEnabled = true;
    Network.SerialMode = cNetworkControl::SerialTcpListener;
    Network.SerialPortNumber = FreePort();
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    // The list is changed with the listener already open and is applied to the next connection
    // without a new initialisation. Neither value names the loopback address from which the peer
    // connects.
    for (const char* list : {"10.9.9.9", ""}) {
        SCOPED_TRACE(list);
        Network.SerialMasterAllowedHosts = list;
        Peer stranger;
        stranger.Socket.connectToHost(QHostAddress::LocalHost,
                                      static_cast<quint16>(Network.SerialPortNumber));
        EXPECT_TRUE(stranger.WaitClosed());
        // Sent after the refusal; the single call expected at the end shows that it never ran.
        stranger.Write("SG1E");
    }
    EXPECT_TRUE(CommLogHas("NewCon:[I:127.0.0.1]:Refused, not one of the SerialMasterAllowedHosts"));
    // Entries are separated by commas, and a blank after the comma does not keep a host from
    // matching.
    Network.SerialMasterAllowedHosts = "10.9.9.9, 127.0.0.1";
    Peer controller;
    ASSERT_TRUE(controller.ConnectTo(Network.SerialPortNumber));
    controller.Write("SG1E");
    ASSERT_TRUE(WaitForCall("CartGroupPlay 12 1"));
    EXPECT_EQ(Coordinator.Calls, Strings{"CartGroupPlay 12 1"});
}

// Fixed three-byte packets: a half packet left by a controller that vanished would shift every
// packet of the next one, so none of them would run.
TEST_F(cSerialMasterLinkTest, AVanishedTcpControllersHalfPacketNeverJoinsTheNextOnesBytes) {
    std::string section;
    for (const char* entry : {"G01=Group 1", "KI1=KILLALL", "BR1=Breakout"}) {
        section += std::string(entry) + '\0';
    }
    Network.SerialControlString = cNetworkControl::CompileCodeTable(section);
    Network.SerialStartCode = "";
    Network.SerialEndCode = "";
    // With neither start nor end code, packets are found by counting characters alone, so nothing
    // in the data could bring a shifted stream back into step.
    Network.SerialPacketLength = 3;
    Network.SetMasterMode(cNetworkControl::MasterSerial);
    Network.SerialEnabled = true;
    // The first controller gives one call and leaves "BR"; the second gives the other three. If
    // "BR" were kept, the second's bytes would be cut as "BRG", "01K" and "I1B" with "R1" left
    // over, and none of them has an entry.
    const Strings expected{"CartGroupPlay 1 1", "CartGroupPlay 1 1", "KillAllOutput 1",
                           "BreakPlay 46370 36000 1"};
    // The half packet must be dropped whether the link accepts its controllers or dials out to
    // them, so both ways run the same bytes.
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "listening" : "connecting");
        Coordinator.Calls.clear();
        Master controllers;
        if (listening) {
            Network.SerialMode = cNetworkControl::SerialTcpListener;
            Network.SerialPortNumber = FreePort();
        } else {
            ASSERT_TRUE(controllers.Listen());
            Network.SerialMode = cNetworkControl::SerialTcpClient;
            Network.SerialRemoteAddress = "127.0.0.1:" + std::to_string(controllers.Port());
        }
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        // Shortens the wait before the outgoing link dials again, which the second controller
        // depends on.
        Manager->twcommSerial().ReconnectIntervalMs = 1;
        // Plays one controller that connects, sends its bytes and vanishes. A failed ASSERT inside
        // leaves only the lambda; the failure is recorded but the test goes on.
        const auto controller = [&](const std::string& bytes) {
            if (listening) {
                Peer peer;
                ASSERT_TRUE(peer.ConnectTo(Network.SerialPortNumber));
                peer.Write(bytes);
                peer.Socket.disconnectFromHost();
                // Waiting until the link has seen the peer go keeps the two controllers apart;
                // otherwise the second could be refused as a second connection.
                ASSERT_TRUE(WaitUntil([&] { return Manager->twcommSerial().ConnectionCount() == 0; }));
                return;
            }
            // The link dials by itself here, so the controller's arrival shows as one more socket
            // than the harness had before.
            const std::size_t before = controllers.Sockets.size();
            ASSERT_TRUE(WaitUntil([&] { return controllers.Sockets.size() == before + 1; }));
            controllers.Write(bytes);
            controllers.Last()->disconnectFromHost();
            ASSERT_TRUE(WaitUntil([&] { return !Manager->twcommSerial().IsConnected(); }));
        };
        controller("G01BR");
        controller("G01KI1BR1");
        // Waits for at least the expected number of calls; the full comparison that follows
        // catches extra or wrong ones.
        EXPECT_TRUE(WaitUntil([&] { return Coordinator.Calls.size() >= expected.size(); }));
        EXPECT_EQ(Coordinator.Calls, expected);
    }
}

} // namespace

TEST_F(cSerialMasterLinkTest, WithoutARecordingCoordinatorTheCommandsReachTheProgramsSplits) {
    // The fixture's recording coordinator is taken away, so commands go to the program's own
    // splits and only the trace can show that they arrived.
    Link().Coordinator = nullptr;
    Network.SerialControlString = "SKIE=KI SBRE=BR ";
    Arrive("SKIESBRE");
    // The coordinator has no profile: it refuses, after its own trace lines.
    EXPECT_TRUE(TracedContaining("Start KillAllOutput"));
    EXPECT_TRUE(TracedContaining("Start BreakPlay:CommReference:1"));
    EXPECT_EQ(Link().SerialDataBuffer, "");

    Network.SerialProfileMode = 11;
    // An RCS cue takes the same route. The traced time is the 14:30:00 of the packet, although its
    // offset is 2.
    Arrive("Y 14:30:00 002");
    EXPECT_TRUE(TracedContaining("Start SetCurrentAdBreakTimeSD:2026-12-14 14:30:00:QueueIfLogRunning:Yes"));
}

TEST_F(cSerialMasterLinkTest, ALinkEventClearsTheLastDataTime) {
    Master harness;
    ASSERT_NO_FATAL_FAILURE(ConnectToRcsHarness(harness));
    harness.Write("@A");
    ASSERT_TRUE(WaitForCall("CartGroupPlay 1 1"));
    // A day of 0 stands for no data since the last link event, so a positive one shows that the
    // key's arrival was noted.
    EXPECT_GT(Link().LastSerialDataSD().Day, 0);

    // The master goes away: the outage is a link event, and silence after it is no fault.
    const int refreshes = StatusBar.Refreshes;
    harness.GoDown();
    ASSERT_TRUE(WaitUntil([&] { return Link().LastSerialDataSD().Day == 0; }));
    EXPECT_GT(StatusBar.Refreshes, refreshes);
    // Far beyond the 40 seconds, yet nothing is reopened, because the outage left no data time
    // from which to measure the silence.
    Clock::Advance(100);
    Manager->tmrPeriodic_Timer();
    EXPECT_EQ(TraceCount("the serial link is reopened"), 0);
}
