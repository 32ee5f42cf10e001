// The control link's client against a plain Qt server on 127.0.0.1 and against the program's
// own control server: greeting, control given and taken, message lines cut at any point,
// refused sends, lost links and the reconnect delay.
#include "platform/uNetControlClient.h"

#include "platform/ControlLinkFramer.h"
#include "platform/uNetControlServer.h"

#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace SocketTest;

// Each test drives one client and compares what its callbacks recorded. As the tests use the state
// numbers, 0 means no link, 1 a connect under way, 2 linked without control, 3 control requested
// and unanswered, and 4 in control.
class uNetControlClientTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The trace handler is set outside this object and captures the fixture, so TearDown has
        // to remove it before the fixture goes away.
        uComm3::SetTraceHandler([this](const std::string& line, int32_t) { Traced.push_back(line); });
        Client = std::make_unique<uNetControlClient>();
        // Reads the state back from the client, so the recorded number also shows that State() has
        // already changed when the callback runs.
        Client->StateChanged = [this] { Events.push_back("State " + std::to_string(Client->State())); };
        Client->ControlGained = [this] { Events.push_back("Gained"); };
        Client->ControlLost = [this] { Events.push_back("Lost"); };
        Client->ReconnectNeeded = [this] { Events.push_back("Reconnect"); };
        Client->MessageReceived = [this](const std::string& message) { Messages.push_back(message); };
        ASSERT_TRUE(Server.Listen());
    }
    void TearDown() override {
        // The client goes first, while the trace handler and the lists its callbacks write to
        // still exist.
        Client.reset();
        uComm3::SetTraceHandler(nullptr);
        PlatformTest::TearDown();
    }

    // Connects (asking for control with request 1) and waits for the greeting at the server.
    void ConnectAndGreet(int32_t request = 1) {
        // A failed ASSERT leaves only this helper, not the calling test, which carries on with its
        // next step.
        ASSERT_TRUE(Client->Connect("127.0.0.1", Server.Port(), request, 1, "LumNet.Studio"));
        const std::string expected =
            request == 1 ? "HELLO LumNet.Studio\r\nREQUEST\r\n" : "HELLO LumNet.Studio\r\n";
        ASSERT_TRUE(WaitUntil([&] { return Server.LastReceived() == expected; }));
    }
    bool WaitForState(int32_t state) {
        return WaitUntil([&] { return Client->State() == state; });
    }
    bool TracedContaining(const std::string& text) const {
        for (const std::string& line : Traced) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    Master Server;
    std::unique_ptr<uNetControlClient> Client;
    // State and control events share one list so that a test can check their order against each
    // other.
    std::vector<std::string> Events;
    std::vector<std::string> Messages;
    std::vector<std::string> Traced;
};

TEST_F(uNetControlClientTest, GreetsRequestsAndFollowsTheControlTheServerGivesAndTakes) {
    EXPECT_EQ(Client->State(), 0);
    ConnectAndGreet();
    ASSERT_TRUE(WaitForState(3));
    EXPECT_EQ(Events, (std::vector<std::string>{"State 1", "State 2", "State 3"}));

    Events.clear();
    Server.Write("GRANT\r\n");
    ASSERT_TRUE(WaitForState(4));
    // The state changes before the control event is raised, so a Gained handler already sees 4.
    EXPECT_EQ(Events, (std::vector<std::string>{"State 4", "Gained"}));

    Events.clear();
    // Lower case on purpose: the client must match keywords regardless of case.
    Server.Write("revoke\r\n");
    ASSERT_TRUE(WaitForState(2));
    EXPECT_EQ(Events, (std::vector<std::string>{"State 2", "Lost"}));

    // A refused request also returns to 2, without a control event.
    Events.clear();
    // Connecting over a live link drops that link first, hence the leading State 0. No Lost
    // follows, because control was already revoked.
    ASSERT_TRUE(Client->Connect("127.0.0.1", Server.Port(), 1, 0, "Second"));
    ASSERT_TRUE(WaitForState(3));
    Server.Write("DENY\r\n");
    ASSERT_TRUE(WaitForState(2));
    EXPECT_EQ(Events, (std::vector<std::string>{"State 0", "State 1", "State 2", "State 3", "State 2"}));
}

TEST_F(uNetControlClientTest, WithoutRequestItStaysConnectedUntilGranted) {
    ConnectAndGreet(0);
    ASSERT_TRUE(WaitForState(2));
    Settle(100);
    EXPECT_EQ(Client->State(), 2);
    // Control may arrive without a request, from state 2 directly, and a bare LF ends the line as
    // well as CR LF does.
    Server.Write("GRANT\n");
    ASSERT_TRUE(WaitForState(4));
}

TEST_F(uNetControlClientTest, MessageLinesArriveWholeWhereverTheBytesAreCut) {
    ConnectAndGreet();
    Server.Write("MSG first half");
    Settle(50);
    EXPECT_TRUE(Messages.empty());
    // CR LF, CR and LF each end a line. "msg " and a bare "MSG" both give an empty message, while
    // the final blank line gives none, so five messages result.
    Server.Write(" and the rest\r\nMSG two\rMSG three\nmsg \r\nMSG\r\n\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Messages.size() >= 5; }));
    // Allows time for a wrongly produced sixth message, which the wait for at least five would
    // miss.
    Settle(50);
    EXPECT_EQ(Messages, (std::vector<std::string>{"first half and the rest", "two", "three", "", ""}));

    // Bytes pass unchanged, the code page's letters and separators included.
    Server.Write("MSG caf\xE9, \"x\" %41\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Messages.size() == 6; }));
    EXPECT_EQ(Messages.back(), "caf\xE9, \"x\" %41");
}

TEST_F(uNetControlClientTest, SendsOnlyOneLineAndOnlyOnALink) {
    EXPECT_FALSE(Client->Send("too early"));
    EXPECT_TRUE(TracedContaining("message dropped: too early"));
    ConnectAndGreet();
    ASSERT_TRUE(WaitForState(3));
    // Sending needs a link but not control: the state here is still 3.
    EXPECT_TRUE(Client->Send("SET LOG CURRENTITEMS,"));
    // A line break inside the text would put a second line on the link, so the whole message is
    // refused, not cut. The expected bytes below show that nothing of it was sent.
    EXPECT_FALSE(Client->Send("LOG PLAY\r\nKILL"));
    EXPECT_FALSE(Client->Send("KILL\n"));
    // The limit covers the "MSG " prefix but not the line end. With 4 prefix bytes, a text of
    // MaxLineBytes - 3 makes a line one byte too long, and MaxLineBytes - 4 fits exactly.
    EXPECT_FALSE(Client->Send(std::string(ControlLinkFramer::MaxLineBytes - 3, 'x')));
    EXPECT_TRUE(Client->Send(std::string(ControlLinkFramer::MaxLineBytes - 4, 'y')));
    const std::string expected = "HELLO LumNet.Studio\r\nREQUEST\r\nMSG SET LOG CURRENTITEMS,\r\nMSG " +
                                 std::string(ControlLinkFramer::MaxLineBytes - 4, 'y') + "\r\n";
    // Waits for the length only, so that differing bytes show up in the comparison below, not as a
    // bare timeout.
    ASSERT_TRUE(WaitUntil([&] { return Server.LastReceived().size() >= expected.size(); }));
    EXPECT_EQ(Server.LastReceived(), expected);
}

TEST_F(uNetControlClientTest, ALostLinkAsksOnceForAReconnectAfterTheDelay) {
    ConnectAndGreet();
    Server.Write("GRANT\r\n");
    ASSERT_TRUE(WaitForState(4));
    Events.clear();
    Server.Last()->abort();
    ASSERT_TRUE(WaitForState(0));
    // No Reconnect yet: the loss only starts the delay, which ReconnectPending reports.
    EXPECT_EQ(Events, (std::vector<std::string>{"State 0", "Lost"}));
    EXPECT_TRUE(Client->ReconnectPending());
    EXPECT_EQ(Client->Send("x"), false);

    // Fires the timer by hand instead of waiting out the delay. The first call clears the pending
    // state, so the second must do nothing.
    Client->FireReconnectTimer();
    Client->FireReconnectTimer();
    EXPECT_EQ(Events, (std::vector<std::string>{"State 0", "Lost", "Reconnect"}));
    EXPECT_FALSE(Client->ReconnectPending());
}

TEST_F(uNetControlClientTest, AFailedConnectAsksForAReconnectButDisconnectNever) {
    // Connect returning true means only that the attempt began; the failure shows later as state
    // 0.
    ASSERT_TRUE(Client->Connect("127.0.0.1", FreePort(), 1, 1, "A"));
    ASSERT_TRUE(WaitForState(0));
    EXPECT_TRUE(Client->ReconnectPending());
    // There is no link to close here, yet Disconnect must still cancel the pending reconnect.
    Client->Disconnect();
    EXPECT_FALSE(Client->ReconnectPending());

    ConnectAndGreet();
    Client->Disconnect();
    Client->Disconnect();
    EXPECT_EQ(Client->State(), 0);
    EXPECT_FALSE(Client->ReconnectPending());
    Settle(100);
    // Events is not cleared in this test, so the count also covers the failed connect at the top.
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "Reconnect"), 0);

    // Without the reconnect argument a lost link stays lost.
    ASSERT_TRUE(Client->Connect("127.0.0.1", FreePort(), 1, 0, "A"));
    ASSERT_TRUE(WaitForState(0));
    EXPECT_FALSE(Client->ReconnectPending());

    EXPECT_FALSE(Client->Connect("", 6901, 1, 1, "A"));
    // The name is sent within the HELLO line, so a line break in it would start a second line.
    // Connect refuses it up front.
    EXPECT_FALSE(Client->Connect("127.0.0.1", 6901, 1, 1, "A\r\nMSG KILL"));
}

TEST_F(uNetControlClientTest, AnOverlongLineDropsTheLink) {
    ConnectAndGreet();
    // The long line has no end, so the client must give up once the limit is passed and not wait
    // for a terminator. The complete line ahead of it is still delivered.
    Server.Write("MSG before\r\n" + std::string(ControlLinkFramer::MaxLineBytes + 1, 'z'));
    ASSERT_TRUE(WaitForState(0));
    EXPECT_EQ(Messages, (std::vector<std::string>{"before"}));
    EXPECT_TRUE(TracedContaining("longer than 8192 bytes"));
    EXPECT_TRUE(Client->ReconnectPending());
}

TEST_F(uNetControlClientTest, AHandlerMayDestroyTheClient) {
    ConnectAndGreet();
    // The client is destroyed inside its own callback with two more lines in the same write. Once
    // the handler returns, the client must not touch its members or handle those lines.
    Client->MessageReceived = [this](const std::string&) { Client.reset(); };
    Server.Write("MSG one\r\nMSG two\r\nGRANT\r\n");
    // WaitForState would dereference the client, which is null by then.
    ASSERT_TRUE(WaitUntil([&] { return Client == nullptr; }));
    Settle(50);
}

TEST_F(uNetControlClientTest, SpeaksWithTheProgramsOwnControlServer) {
    uNetControlServer control;
    std::vector<std::string> commands;
    control.CommandReceived = [&](const std::string& command) { commands.push_back(command); };
    // Port 0 lets the system pick a free port, which ListeningPort then reports.
    ASSERT_TRUE(control.StartListening(0));
    ASSERT_TRUE(Client->Connect("127.0.0.1", control.ListeningPort(), 1, 1, "LumNet.Studio"));
    ASSERT_TRUE(WaitForState(4));
    // Must be fatal, since the next line dereferences the optional.
    ASSERT_TRUE(control.ControllingClient().has_value());
    EXPECT_EQ(control.ControllingClient()->ClientName, "LumNet.Studio");

    EXPECT_TRUE(Client->Send("LOG RECUE"));
    ASSERT_TRUE(WaitUntil([&] { return !commands.empty(); }));
    EXPECT_EQ(commands.front(), "LOG RECUE");
    EXPECT_TRUE(control.SendCommand("SET SYS NM,1"));
    ASSERT_TRUE(WaitUntil([&] { return !Messages.empty(); }));
    EXPECT_EQ(Messages.front(), "SET SYS NM,1");

    control.CloseServer();
    ASSERT_TRUE(WaitForState(0));
    EXPECT_NE(std::find(Events.begin(), Events.end(), "Lost"), Events.end());
}

TEST_F(uNetControlClientTest, ControlEventsComeInPairsWhenAHandlerMovesTheLinkOn) {
    ConnectAndGreet();
    // Losing the link while in control, with a state handler that connects again at once.
    Server.Write("GRANT\r\n");
    ASSERT_TRUE(WaitForState(4));
    Events.clear();
    bool reconnected = false;
    Client->StateChanged = [&] {
        Events.push_back("State " + std::to_string(Client->State()));
        if (Client->State() == 0 && !reconnected) {
            // Set before Connect, so a further State 0 raised during that call cannot start
            // another connect.
            reconnected = true;
            Client->Connect("127.0.0.1", Server.Port(), 1, 1, "Again");
        }
    };
    Server.Last()->abort();
    ASSERT_TRUE(WaitForState(3));
    // Connect runs inside the State 0 callback, so the client has moved on before Lost is due.
    // Lost must still come, exactly once.
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "Lost"), 1);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "Gained"), 0);

    // Gaining control with a handler that disconnects at once raises neither.
    Events.clear();
    Client->StateChanged = [&] {
        Events.push_back("State " + std::to_string(Client->State()));
        if (Client->State() == 4) {
            // Disconnect runs before Gained would be raised. As gaining was never announced, Lost
            // must stay away too, which keeps the two events paired.
            Client->Disconnect();
        }
    };
    Server.Write("GRANT\r\n");
    ASSERT_TRUE(WaitForState(0));
    Settle(50);
    EXPECT_EQ(Events, (std::vector<std::string>{"State 4", "State 0"}));
}
