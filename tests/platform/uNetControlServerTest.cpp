// The station-playout control server with real clients on 127.0.0.1: control granted, denied
// and ended, command lines both ways, the status text, the allowed hosts and the line limits;
// and the control link's line framing at every split point.
#include "platform/uNetControlServer.h"

#include "platform/ControlLinkFramer.h"

#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"

#include <memory>
#include <string>
#include <vector>

using namespace SocketTest;

// Drives a listening control server through real sockets on the loopback address and checks both
// what goes over the wire and which callbacks fire. SetUp turns each callback into one line of
// text in Events and each trace line into an entry in Traced, so a test can compare outcomes and
// their order as plain strings. A Peer writes raw protocol lines, waits for the reply, and then
// the test waits for the event count before it reads Events. The framer tests at the end use no
// server: they feed bytes straight to Append and look at the lines returned.
class uNetControlServerTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        uComm3::SetTraceHandler([this](const std::string& line, int32_t) { Traced.push_back(line); });
        Server.ControlGranted = [this](const NetClientDetails* client) { Record("Granted", client); };
        Server.ControlDenied = [this](const NetClientDetails* client) { Record("Denied", client); };
        Server.ControlEnded = [this](const NetClientDetails* client) { Record("Ended", client); };
        Server.CommandReceived = [this](const std::string& command) {
            Events.push_back("Command " + command);
        };
        // Port 0 lets the system pick a free port, so a port in use elsewhere cannot fail the
        // test; the real number is read back afterwards.
        ASSERT_TRUE(Server.StartListening(0));
        Port = Server.ListeningPort();
    }
    void TearDown() override {
        // The handler is held outside the fixture and captures this, so it must be cleared before
        // the fixture goes; a later trace would otherwise write into a destroyed Traced.
        uComm3::SetTraceHandler(nullptr);
        PlatformTest::TearDown();
    }

    // Builds "what name, host, address", the text the tests compare with. The assertion returns
    // from this function only, so a null client fails the test and adds no event.
    void Record(const std::string& what, const NetClientDetails* client) {
        ASSERT_NE(client, nullptr);
        Events.push_back(what + " " + client->ClientName + ", " + client->ClientHost + ", " +
                         client->ClientAddress);
    }
    // The count is the total since the test began, not the number of new events, which is why the
    // tests ask for 1, 2, 3 and so on.
    bool WaitForEvents(std::size_t count) {
        return WaitUntil([&] { return Events.size() >= count; });
    }
    bool TracedContaining(const std::string& text) const {
        for (const std::string& line : Traced) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    uNetControlServer Server;
    int32_t Port = 0;
    std::vector<std::string> Events;
    std::vector<std::string> Traced;
};

TEST_F(uNetControlServerTest, OneClientHoldsControlUntilItLeaves) {
    EXPECT_EQ(Server.State(), uNetControlServer::StateListening);
    EXPECT_FALSE(Server.ControllingClient().has_value());
    // With nobody in control there is no one to send to, and the caller is told so by false.
    EXPECT_FALSE(Server.SendCommand("SET SYS NM,1"));

    Peer station;
    ASSERT_TRUE(station.ConnectTo(Port));
    // Two lines in one write. HELLO gets no reply of its own; its text only becomes the client
    // name seen in the events.
    station.Write("HELLO Station One\r\nREQUEST\r\n");
    ASSERT_TRUE(station.WaitFor("GRANT\r\n"));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(Events.back(), "Granted Station One, 127.0.0.1, 127.0.0.1");
    // The state is a set of bits: listening and being controlled are independent of each other.
    EXPECT_EQ(Server.State(), uNetControlServer::StateListening | uNetControlServer::StateControlled);
    ASSERT_TRUE(Server.ControllingClient().has_value());
    EXPECT_EQ(Server.ControllingClient()->ClientName, "Station One");

    // A second request by the holder is granted again without a new event.
    station.Write("request\n");
    // Received keeps everything since the connection, so waiting for a single GRANT would be met
    // at once by the first one.
    ASSERT_TRUE(station.WaitFor("GRANT\r\nGRANT\r\n"));

    Peer other;
    ASSERT_TRUE(other.ConnectTo(Port));
    // A bare CR ends these lines, where the station used CR LF and then a bare LF; the server
    // takes all three.
    other.Write("HELLO Other\rREQUEST\r");
    ASSERT_TRUE(other.WaitFor("DENY\r\n"));
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(Events.back(), "Denied Other, 127.0.0.1, 127.0.0.1");

    // Commands come only from the holder, exactly as sent.
    other.Write("MSG KILL\r\n");
    // The refused MSG is answered but raises no event: the next one waited for is number 3, and it
    // is the holder's command.
    ASSERT_TRUE(other.WaitFor("DENY\r\nDENY\r\n"));
    // The byte 80 hex is not valid UTF-8 by itself, so this fails if the command is converted on
    // its way instead of passed as bytes.
    const std::string command = "LOG PLAY 2026-12-14T10:00:00Z \x80,x";
    station.Write("MSG " + command + "\r\n");
    ASSERT_TRUE(WaitForEvents(3));
    EXPECT_EQ(Events.back(), "Command " + command);

    EXPECT_TRUE(Server.SendCommand("SET SYS NM,1,Station One,127.0.0.1"));
    // One call with a line break inside goes out as two lines, each with its own MSG. Waiting for
    // the last of them lets the whole of Received be compared next.
    EXPECT_TRUE(Server.SendCommand("LOG PLAYED a\r\nLOG PLAYCOMPLETE a"));
    ASSERT_TRUE(station.WaitFor("MSG LOG PLAYCOMPLETE a\r\n"));
    EXPECT_EQ(station.Received, "GRANT\r\nGRANT\r\nMSG SET SYS NM,1,Station One,127.0.0.1\r\n"
                                "MSG LOG PLAYED a\r\nMSG LOG PLAYCOMPLETE a\r\n");
    EXPECT_EQ(other.Received, "DENY\r\nDENY\r\n");

    // Leaving gives control back; the other client may then take it.
    station.Socket.disconnectFromHost();
    // The server must have noticed the departure before the other client asks again; a request
    // sent too early would find control still held.
    ASSERT_TRUE(WaitForEvents(4));
    EXPECT_EQ(Events.back(), "Ended Station One, 127.0.0.1, 127.0.0.1");
    EXPECT_EQ(Server.State(), uNetControlServer::StateListening);
    EXPECT_FALSE(Server.ControllingClient().has_value());
    other.Write("REQUEST\r\n");
    ASSERT_TRUE(other.WaitFor("GRANT\r\n"));
    ASSERT_TRUE(WaitForEvents(5));
    EXPECT_EQ(Events.back(), "Granted Other, 127.0.0.1, 127.0.0.1");
}

TEST_F(uNetControlServerTest, TheStatusTextGoesBackLineByLineAndIsClosed) {
    // The handler fills one text of two lines. Each goes out behind "STATUS ", and "STATUS." marks
    // the end, so the final line break adds no empty status line. The client needs neither HELLO
    // nor control to ask.
    Server.StatusRequest = [](std::string& status) {
        status = "-Number Splits : 0\r\n-Number Slaves      : 2\r\n";
    };
    Peer station;
    ASSERT_TRUE(station.ConnectTo(Port));
    station.Write("STATUS?\r\n");
    ASSERT_TRUE(station.WaitFor("STATUS.\r\n"));
    EXPECT_EQ(station.Received, "STATUS -Number Splits : 0\r\nSTATUS -Number Slaves      : 2\r\nSTATUS.\r\n");
    // Anything the protocol does not know is refused.
    station.Write("PLAY\r\n");
    ASSERT_TRUE(station.WaitFor("STATUS.\r\nDENY\r\n"));
    // An unknown word is answered with DENY on the wire only; the ControlDenied callback is not
    // raised for it.
    EXPECT_TRUE(Events.empty());
}

// A word that takes nothing after it, with more on its line, is a line the link cannot read
// whole: refused, and no control is taken nor status sent; the bare word still is obeyed.
TEST_F(uNetControlServerTest, ALineWithMoreThanItsWordIsRefused) {
    Server.StatusRequest = [](std::string& status) { status = "-Number Splits : 0\r\n"; };
    Peer station;
    ASSERT_TRUE(station.ConnectTo(Port));
    // REQUEST1 has no blank in it, so the word must match whole and not merely as the start of the
    // line.
    station.Write("REQUEST now\r\nSTATUS? x\r\nREQUEST1\r\n");
    ASSERT_TRUE(station.WaitFor("DENY\r\nDENY\r\nDENY\r\n"));
    EXPECT_EQ(station.Received, "DENY\r\nDENY\r\nDENY\r\n");
    EXPECT_TRUE(Events.empty());
    EXPECT_FALSE(Server.ControllingClient().has_value());
    // A trailing blank does not count as more text: this REQUEST is granted.
    station.Write("REQUEST \r\nSTATUS?\r\n");
    ASSERT_TRUE(station.WaitFor("STATUS.\r\n"));
    EXPECT_EQ(station.Received, "DENY\r\nDENY\r\nDENY\r\nGRANT\r\nSTATUS -Number Splits : 0\r\nSTATUS.\r\n");
}

TEST_F(uNetControlServerTest, AHostOutsideTheAllowedHostsIsDeniedAndReported) {
    // Entries are separated by commas and may have blanks around them. None of these three matches
    // 127.0.0.1.
    Server.AllowedHosts = " 10.1.2.3 , 0:0:0:0:0:0:0:2,station.example";
    Server.StatusRequest = [](std::string& status) { status = "secret\r\n"; };
    Peer station;
    ASSERT_TRUE(station.ConnectTo(Port));
    station.Write("HELLO Intruder\r\nREQUEST\r\nSTATUS?\r\n");
    // One DENY answers REQUEST and the other STATUS?. They must follow each other directly, so a
    // status line between them would fail the wait.
    ASSERT_TRUE(station.WaitFor("DENY\r\nDENY\r\n"));
    ASSERT_TRUE(WaitForEvents(1));
    // Two refusals but one event: only the refused REQUEST is reported, not the refused status.
    EXPECT_EQ(Events, std::vector<std::string>{"Denied Intruder, 127.0.0.1, 127.0.0.1"});
    EXPECT_EQ(Server.State(), uNetControlServer::StateListening);
    EXPECT_TRUE(TracedContaining("control refused to 127.0.0.1, which is not one of the allowed hosts"));

    // Addresses compare as addresses, whatever their spelling.
    Server.AllowedHosts = "10.1.2.3,::ffff:127.0.0.1";
    station.Write("REQUEST\r\n");
    ASSERT_TRUE(station.WaitFor("DENY\r\nDENY\r\nGRANT\r\n"));
}

TEST_F(uNetControlServerTest, ClosingTheServerRevokesControl) {
    Peer station;
    ASSERT_TRUE(station.ConnectTo(Port));
    station.Write("HELLO Station\r\nREQUEST\r\n");
    ASSERT_TRUE(station.WaitFor("GRANT\r\n"));
    ASSERT_TRUE(WaitForEvents(1));

    // Listening again on the same port changes nothing.
    EXPECT_TRUE(Server.StartListening(Port));
    EXPECT_EQ(Server.State(), uNetControlServer::StateListening | uNetControlServer::StateControlled);
    // Stopping only ends the listening. The controlling client keeps its link and its control, so
    // a command still reaches it.
    Server.StopServer();
    EXPECT_EQ(Server.State(), uNetControlServer::StateControlled);
    EXPECT_TRUE(Server.SendCommand("still in control"));

    Server.CloseServer();
    // Read without waiting: the Ended event has been raised by the time CloseServer returns.
    EXPECT_EQ(Events.back(), "Ended Station, 127.0.0.1, 127.0.0.1");
    EXPECT_EQ(Server.State(), 0);
    ASSERT_TRUE(station.WaitClosed());
    // REVOKE is the last line the client gets before the link closes.
    EXPECT_EQ(station.Received, "GRANT\r\nMSG still in control\r\nREVOKE\r\n");

    // Closing a server nobody controls raises nothing.
    Server.CloseServer();
    // The two are Granted and Ended from the first close; the second close added none.
    EXPECT_EQ(Events.size(), 2u);
}

TEST_F(uNetControlServerTest, AnOverlongLineIsDroppedAndTheLinkGoesOn) {
    Peer station;
    ASSERT_TRUE(station.ConnectTo(Port));
    // The "MSG " in front takes the line four bytes over the limit. It is dropped without a DENY,
    // and the REQUEST behind it is still read.
    station.Write("MSG " + std::string(ControlLinkFramer::MaxLineBytes, 'x') + "\r\nREQUEST\r\n");
    ASSERT_TRUE(station.WaitFor("GRANT\r\n"));
    EXPECT_EQ(station.Received, "GRANT\r\n");
    EXPECT_TRUE(TracedContaining("1 line(s) from 127.0.0.1 longer than 8192 bytes were dropped"));

    // A command that would make an overlong line is not sent at all.
    EXPECT_FALSE(Server.SendCommand("short\r\n" + std::string(ControlLinkFramer::MaxLineBytes, 'y')));
    // With the four bytes of "MSG " this line is exactly at the limit, which does not count the
    // line end.
    EXPECT_TRUE(Server.SendCommand(std::string(ControlLinkFramer::MaxLineBytes - 4, 'z')));
    ASSERT_TRUE(station.WaitFor("zz\r\n"));
    // 7 bytes of "GRANT\r\n", one line of the full limit and its 2 bytes of line end: 7 + 8192 + 2
    // = 8201.
    EXPECT_EQ(station.Received.size(), 7u + ControlLinkFramer::MaxLineBytes + 2);
}

TEST_F(uNetControlServerTest, TheServerMayBeDestroyedInsideItsOwnEvents) {
    auto server = std::make_unique<uNetControlServer>();
    ASSERT_TRUE(server->StartListening(0));
    int commands = 0;
    server->CommandReceived = [&](const std::string&) {
        ++commands;
        // Destroys the server while it is still handling the lines of one write. "MSG two" may
        // already have been received by then and must not reach the handler.
        server.reset();
    };
    Peer station;
    ASSERT_TRUE(station.ConnectTo(server->ListeningPort()));
    station.Write("REQUEST\r\nMSG one\r\nMSG two\r\n");
    ASSERT_TRUE(WaitUntil([&] { return server == nullptr; }));
    ASSERT_TRUE(station.WaitClosed());
    Settle();
    // Counted after Settle, so that a late second call would still show.
    EXPECT_EQ(commands, 1);
}

TEST(ControlLinkFramerTest, LinesComeOutTheSameWhereverTheBytesAreSplit) {
    const std::string bytes = "HELLO a b\r\nREQUEST\n\nMSG \x80\xff\rSTATUS?\r\n";
    // The empty line between the two LFs yields nothing, and neither may a CR LF that is cut
    // between its two bytes.
    const std::vector<std::string> expected = {"HELLO a b", "REQUEST", "MSG \x80\xff", "STATUS?"};
    for (std::size_t first = 0; first <= bytes.size(); ++first) {
        // Every pair of cut points is tried, equal ones included, so empty pieces are fed as well.
        // With 36 bytes that makes 37 * 38 / 2 = 703 splits, each with a fresh framer.
        for (std::size_t second = first; second <= bytes.size(); ++second) {
            ControlLinkFramer framer;
            std::vector<std::string> lines;
            for (const std::string& piece :
                 {bytes.substr(0, first), bytes.substr(first, second - first), bytes.substr(second)}) {
                for (const std::string& line : framer.Append(piece)) {
                    lines.push_back(line);
                }
            }
            EXPECT_EQ(lines, expected) << first << " " << second;
            EXPECT_EQ(framer.Pending(), 0u);
        }
    }
}

TEST(ControlLinkFramerTest, ALineLongerThanTheLimitIsDroppedUpToItsEnd) {
    ControlLinkFramer framer;
    const std::string longest(ControlLinkFramer::MaxLineBytes, 'a');
    // A line of exactly the limit still passes and is not counted as dropped.
    EXPECT_EQ(framer.Append(longest + "\r\n"), std::vector<std::string>{longest});
    EXPECT_EQ(framer.TakeDroppedLines(), 0);

    // Sent in pieces, so the limit is met while the line end has not yet come.
    EXPECT_TRUE(framer.Append(longest).empty());
    // This byte takes the line over the limit; from here on its bytes are discarded until a line
    // end comes.
    EXPECT_TRUE(framer.Append("b").empty());
    EXPECT_TRUE(framer.Append(std::string(100000, 'c')).empty());
    // What is held stays within the limit although more than 100000 bytes of the line have come.
    EXPECT_LE(framer.Pending(), ControlLinkFramer::MaxLineBytes);
    // "tail" still belongs to the dropped line, whose end is the first LF; only "next" is a line
    // of its own.
    EXPECT_EQ(framer.Append("tail\nnext\n"), std::vector<std::string>{"next"});
    // One line counts once, however many pieces it came in, and taking the count sets it back to
    // 0.
    EXPECT_EQ(framer.TakeDroppedLines(), 1);
    EXPECT_EQ(framer.TakeDroppedLines(), 0);
}
