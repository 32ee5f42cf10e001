// The socket component against real sockets on 127.0.0.1 and a pseudo-terminal: connection
// indices, the outgoing link's states and retries, failures at once, re-opening everything
// inside its own event, many peers, and the serial link.
#include "platform/uComm3.h"
#include "platform/BufferedLogWriter.h"
#include "platform/DateTimeHelper.h"
#include "platform/MessageService.h"

#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace SocketTest;

class uComm3Test : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        uComm3::SetTraceHandler([this](const std::string& line, int32_t level) {
            Traced.push_back(line);
            TracedLevels.push_back(level);
        });
    }
    void TearDown() override {
        uComm3::SetTraceHandler(nullptr);
        PlatformTest::TearDown();
    }

    int TracedContaining(const std::string& text) const {
        int count = 0;
        for (const std::string& line : Traced) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    std::vector<std::string> Traced;
    std::vector<int32_t> TracedLevels;
};

TEST_F(uComm3Test, IndicesAddressEveryConnectionAllButOneOrTheOutgoingLink) {
    Master master;
    ASSERT_TRUE(master.Listen());
    uComm3 comm;
    Recorder events(comm);
    ASSERT_TRUE(comm.Listen());
    ASSERT_TRUE(comm.IsListening());
    ASSERT_GT(comm.ListeningPort(), 0);
    comm.RemoteHost = "127.0.0.1:" + std::to_string(master.Port());
    ASSERT_TRUE(comm.Connect());
    ASSERT_TRUE(WaitUntil([&] { return events.Has("Connected") && master.Last() != nullptr; }));
    EXPECT_EQ(comm.ConnectedAddress(), "127.0.0.1");

    Peer peers[3];
    for (Peer& peer : peers) {
        ASSERT_TRUE(peer.ConnectTo(comm.ListeningPort()));
    }
    ASSERT_TRUE(WaitUntil([&] { return comm.ConnectionCount() == 3; }));
    // IPv4 peers of the dual-stack listener show as plain IPv4 addresses.
    EXPECT_TRUE(events.Has("Opened 1 127.0.0.1"));
    EXPECT_TRUE(events.Has("Opened 2 127.0.0.1"));
    EXPECT_TRUE(events.Has("Opened 3 127.0.0.1"));
    EXPECT_EQ(comm.ConnectionAddress(4), "127.0.0.1");
    EXPECT_EQ(comm.ConnectionAddress(6), "");

    // Bytes pass unchanged, code-page bytes and NUL included; no line end is added.
    const std::string all("all\x80\xff\0|", 8);
    EXPECT_TRUE(comm.Send(all, 0));
    EXPECT_TRUE(comm.Send("but4|", 0, 4));
    EXPECT_TRUE(comm.Send("out|", 2));
    EXPECT_TRUE(comm.Send("only5|", 5));
    EXPECT_FALSE(comm.Send("none|", 6));
    EXPECT_FALSE(comm.Send("none|", 1));
    const std::string all3 = all + "but4|";
    ASSERT_TRUE(WaitUntil([&] {
        return peers[0].Received == all3 && peers[1].Received == all &&
               peers[2].Received == all3 + "only5|" && master.LastReceived() == all3 + "out|";
    })) << peers[1].Received;

    // Received bytes come with the index they arrived on.
    peers[1].Write("from four");
    master.Write("from master");
    ASSERT_TRUE(WaitUntil([&] { return events.Data[4] == "from four" && events.Data[2] == "from master"; }));
    EXPECT_TRUE(events.Data.count(3) == 0);
}

TEST_F(uComm3Test, AnOutgoingLinkIsActiveWhileItOpensAndReportsEachOutageOnce) {
    uComm3 comm;
    Recorder events(comm);
    comm.ReconnectIntervalMs = 50;
    comm.RemoteHost = "127.0.0.1:" + std::to_string(FreePort());
    ASSERT_TRUE(comm.Connect());
    EXPECT_TRUE(comm.IsActive());
    EXPECT_FALSE(comm.IsConnected());
    // Whatever the opening meets is reported from the event loop, never inside Connect.
    EXPECT_TRUE(events.Events.empty());

    ASSERT_TRUE(WaitUntil([&] { return TracedContaining(": could not connect (") >= 3; }));
    EXPECT_TRUE(comm.IsActive());
    EXPECT_FALSE(comm.IsConnected());
    EXPECT_EQ(events.Events, (std::vector<std::string>{"ConnectionLost", "Error 2"}));
    EXPECT_EQ(events.ErrorNumbers.front(), ECONNREFUSED);
    EXPECT_EQ(comm.LastErrorNumber(), ECONNREFUSED);
    EXPECT_FALSE(comm.LastErrorText().empty());

    comm.Disconnect();
    EXPECT_FALSE(comm.IsActive());
    const std::size_t traced = Traced.size();
    Settle();
    EXPECT_EQ(Traced.size(), traced) << "no attempt after Disconnect";
    EXPECT_EQ(events.Events.size(), 2u);
}

TEST_F(uComm3Test, TheOutgoingLinkFindsAMasterThatRestartsAndSaysSoOncePerOutage) {
    Master master;
    ASSERT_TRUE(master.Listen());
    const int32_t port = master.Port();
    uComm3 comm;
    Recorder events(comm);
    comm.ReconnectIntervalMs = 50;
    comm.RemoteHost = "127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(comm.Connect());
    ASSERT_TRUE(WaitUntil([&] { return comm.IsConnected(); }));
    EXPECT_EQ(events.Events, std::vector<std::string>{"Connected"});

    master.GoDown();
    ASSERT_TRUE(WaitUntil([&] { return TracedContaining(": could not connect (") >= 3; }));
    EXPECT_TRUE(comm.IsActive());
    EXPECT_FALSE(comm.IsConnected());
    EXPECT_EQ(comm.ConnectedAddress(), "");
    EXPECT_EQ(events.Events, (std::vector<std::string>{"Connected", "Closed", "ConnectionLost", "Error 2"}));
    EXPECT_EQ(TracedContaining(": the link went down ("), 1);

    Master restarted;
    ASSERT_TRUE(restarted.Listen(port));
    ASSERT_TRUE(WaitUntil([&] { return events.Count("Connected") == 2 && restarted.Last() != nullptr; }));
    EXPECT_TRUE(comm.Send("back\r\n", 2));
    ASSERT_TRUE(WaitUntil([&] { return restarted.LastReceived() == "back\r\n"; }));

    // A new outage is reported again.
    restarted.GoDown();
    ASSERT_TRUE(WaitUntil([&] { return events.Count("ConnectionLost") == 2; }));
    EXPECT_EQ(events.Count("Error 2"), 2);
}

TEST_F(uComm3Test, AListenOrConnectThatCannotStartFailsAtOnceWithItsError) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    uComm3 comm;
    Recorder events(comm);
    comm.Port = holder.serverPort();
    EXPECT_FALSE(comm.Listen());
    EXPECT_EQ(comm.LastErrorNumber(), EADDRINUSE);
    EXPECT_FALSE(comm.LastErrorText().empty());
    EXPECT_FALSE(comm.IsListening());

    struct Case {
        std::string RemoteHost;
        std::string CommSettings;
        int32_t Number;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", "", EINVAL}, {"127.0.0.1:", "", EINVAL},  {"127.0.0.1:70000", "", EINVAL},
        {":6931", "", EINVAL},     {"0", "9600,n,8,1", EINVAL}, {"3", "9600,x,8,1", EINVAL},
        {"3", "9600,n,8", EINVAL}, {"3", "fast,n,8,1", EINVAL}, {"3", "9600,n,9,1", EINVAL},
    };
    for (const Case& c : cases) {
        comm.RemoteHost = c.RemoteHost;
        comm.CommSettings = c.CommSettings;
        EXPECT_FALSE(comm.Connect()) << c.RemoteHost << " " << c.CommSettings;
        EXPECT_EQ(comm.LastErrorNumber(), c.Number) << c.RemoteHost << " " << c.CommSettings;
        EXPECT_FALSE(comm.IsActive());
    }
    comm.Port = 70000;
    EXPECT_FALSE(comm.Listen());
    EXPECT_EQ(comm.LastErrorNumber(), EINVAL);
    Settle(100);
    EXPECT_TRUE(events.Events.empty());
}

TEST_F(uComm3Test, ListeningAgainOnTheSamePortKeepsTheConnections) {
    uComm3 comm;
    Recorder events(comm);
    ASSERT_TRUE(comm.Listen());
    comm.Port = comm.ListeningPort();
    Peer peer;
    ASSERT_TRUE(peer.ConnectTo(comm.Port));
    ASSERT_TRUE(WaitUntil([&] { return comm.ConnectionCount() == 1; }));
    EXPECT_TRUE(comm.Listen());
    comm.StopListening();
    EXPECT_FALSE(comm.IsListening());
    EXPECT_EQ(comm.ListeningPort(), 0);
    EXPECT_TRUE(comm.Send("still here", 3));
    ASSERT_TRUE(peer.WaitFor("still here"));
    EXPECT_TRUE(comm.Listen());
    Peer second;
    ASSERT_TRUE(second.ConnectTo(comm.Port));
    ASSERT_TRUE(WaitUntil([&] { return events.Has("Opened 2 127.0.0.1"); }));
}

TEST_F(uComm3Test, ClosingAConnectionHereReportsItLikeAPeerLeaving) {
    uComm3 comm;
    Recorder events(comm);
    ASSERT_TRUE(comm.Listen());
    Peer first;
    Peer second;
    ASSERT_TRUE(first.ConnectTo(comm.ListeningPort()));
    ASSERT_TRUE(WaitUntil([&] { return comm.ConnectionCount() == 1; }));
    ASSERT_TRUE(second.ConnectTo(comm.ListeningPort()));
    ASSERT_TRUE(WaitUntil([&] { return comm.ConnectionCount() == 2; }));

    // The last line sent before the close still reaches the peer.
    EXPECT_TRUE(comm.Send("bye\r\n", 3));
    EXPECT_TRUE(comm.CloseConnection(3));
    EXPECT_EQ(events.Events.back(), "ClosedConnection 1");
    EXPECT_FALSE(comm.CloseConnection(3));
    EXPECT_FALSE(comm.CloseConnection(1));
    ASSERT_TRUE(first.WaitClosed());
    EXPECT_EQ(first.Received, "bye\r\n");
    EXPECT_EQ(comm.ConnectionCount(), 1);

    second.Socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return events.Has("ClosedConnection 2"); }));
    EXPECT_EQ(comm.ConnectionCount(), 0);
    EXPECT_EQ(events.Count("ClosedConnection 1"), 1);
}

// A program that closes its links and ends at once (no event loop after the close) still gets
// its last lines out: a control link's REVOKE at shut-down, for one.
TEST_F(uComm3Test, TheLastLinesSentBeforeTheComponentGoesReachThePeer) {
    auto comm = std::make_unique<uComm3>();
    ASSERT_TRUE(comm->Listen());
    Peer peer;
    ASSERT_TRUE(peer.ConnectTo(comm->ListeningPort()));
    ASSERT_TRUE(WaitUntil([&] { return comm->ConnectionCount() == 1; }));
    EXPECT_TRUE(comm->Send("REVOKE\r\n", 3));
    comm->CloseAll();
    comm.reset();
    ASSERT_TRUE(peer.WaitClosed());
    EXPECT_EQ(peer.Received, "REVOKE\r\n");
}

TEST_F(uComm3Test, APeersLastBytesArriveBeforeItsConnectionCloses) {
    uComm3 comm;
    std::vector<std::string> order;
    comm.DataArrival = [&](const std::string& text, int32_t index) {
        order.push_back("data " + std::to_string(index) + " " + text);
    };
    comm.ConnectionClosed = [&](int32_t ordinal) { order.push_back("closed " + std::to_string(ordinal)); };
    ASSERT_TRUE(comm.Listen());
    Peer peer;
    ASSERT_TRUE(peer.ConnectTo(comm.ListeningPort()));
    peer.Write("last words");
    peer.Socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return !order.empty() && order.back() == "closed 1"; }));
    EXPECT_EQ(order, (std::vector<std::string>{"data 3 last words", "closed 1"}));
}

// A box asked for however deep in a peer's handler is a notice: the handler goes on at once and
// the peer's next bytes are handled while the notice stands. Outside the handler a box waits.
TEST_F(uComm3Test, ABoxAskedForInAPeersHandlerIsANoticeThatHoldsNothingUp) {
    uComm3 comm;
    std::vector<std::string> handled;
    comm.DataArrival = [&](const std::string& text, int32_t) {
        const int32_t answer = MessageService::Show(
            "Nobody can answer " + text, MessageService::Buttons::YesNo, MessageService::Icon::Question);
        MessageService::Show("A warning about " + text, MessageService::Buttons::OK,
                             MessageService::Icon::Exclamation);
        handled.push_back(text + " " + std::to_string(answer));
    };
    ASSERT_TRUE(comm.Listen());
    Peer peer;
    ASSERT_TRUE(peer.ConnectTo(comm.ListeningPort()));
    testing::internal::CaptureStderr();
    peer.Write("first");
    ASSERT_TRUE(WaitUntil([&] { return handled.size() == 1; }));
    peer.Write("second");
    ASSERT_TRUE(WaitUntil([&] { return handled.size() == 2; }));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(handled, (std::vector<std::string>{"first 6", "second 6"}));
    ASSERT_EQ(Messages.Messages.size(), 2u);
    for (const MessageService::Message& message : Messages.Messages) {
        EXPECT_FALSE(message.Modal) << message.Text;
    }
    EXPECT_EQ(Messages.Messages[1].Text, "A warning about second");

    MessageService::Show("The user's own", MessageService::Buttons::OK, MessageService::Icon::Information);
    ASSERT_EQ(Messages.Messages.size(), 3u);
    EXPECT_TRUE(Messages.Messages[2].Modal);
}

// What the program logs while it handles a peer's bytes counts against that peer's bound: the
// handler runs with the peer's tag, accepted connection and outgoing link alike.
TEST_F(uComm3Test, APeersBytesAreHandledWithThePeerAsTheSourceOfTheLogLines) {
    uComm3 listener;
    uComm3 link;
    std::vector<std::string> peers;
    const auto record = [&](const std::string& text, int32_t index) {
        peers.push_back(std::to_string(index) + " " + text + " " + BufferedLogWriter::CurrentPeer());
    };
    listener.DataArrival = record;
    link.DataArrival = record;
    ASSERT_TRUE(listener.Listen());
    link.RemoteHost = "127.0.0.1:" + std::to_string(listener.ListeningPort());
    ASSERT_TRUE(link.Connect());
    ASSERT_TRUE(WaitUntil([&] { return link.IsConnected() && listener.ConnectionCount() == 1; }));
    Peer peer;
    ASSERT_TRUE(peer.Socket.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    ASSERT_TRUE(peer.ConnectTo(listener.ListeningPort()));
    ASSERT_TRUE(WaitUntil([&] { return listener.ConnectionCount() == 2; }));
    link.Send("up\r\n", 2);
    ASSERT_TRUE(WaitUntil([&] { return peers.size() == 1; }));
    peer.Write("second\r\n");
    ASSERT_TRUE(WaitUntil([&] { return peers.size() == 2; }));
    listener.Send("down\r\n", 3);
    ASSERT_TRUE(WaitUntil([&] { return peers.size() == 3; }));
    EXPECT_EQ(peers, (std::vector<std::string>{"3 up\r\n [F:127.0.0.1]", "4 second\r\n [F:127.0.0.2]",
                                               "2 down\r\n [F:127.0.0.1]"}));
    EXPECT_EQ(BufferedLogWriter::CurrentPeer(), "");
}

// A handler that holds a connection's input gets nothing more of it, however much waits, until
// it lets go; then the rest comes in order, and a peer that left meanwhile is reported closed
// only after its last lines. Other connections are handed over as ever.
TEST_F(uComm3Test, HeldInputWaitsUntilLetGoAndThenComesInOrder) {
    uComm3 comm;
    std::vector<std::string> order;
    comm.DataArrival = [&](const std::string& text, int32_t index) {
        order.push_back("data " + std::to_string(index) + " " + text);
        if (text == "long question\n") {
            comm.HoldInput(index, true);
        }
    };
    comm.ConnectionClosed = [&](int32_t ordinal) { order.push_back("closed " + std::to_string(ordinal)); };
    ASSERT_TRUE(comm.Listen());
    Peer asker;
    Peer other;
    ASSERT_TRUE(asker.ConnectTo(comm.ListeningPort()));
    ASSERT_TRUE(other.ConnectTo(comm.ListeningPort()));
    ASSERT_TRUE(WaitUntil([&] { return comm.ConnectionCount() == 2; }));
    asker.Write("long question\nnext\nlast\n");
    ASSERT_TRUE(WaitUntil([&] { return !order.empty(); }));
    other.Write("meanwhile\n");
    ASSERT_TRUE(WaitUntil([&] { return order.size() == 2; }));
    asker.Socket.disconnectFromHost();
    Settle(100);
    EXPECT_EQ(order, (std::vector<std::string>{"data 3 long question\n", "data 4 meanwhile\n"}));

    comm.HoldInput(3, false);
    ASSERT_TRUE(WaitUntil([&] { return order.back() == "closed 1"; }));
    EXPECT_EQ(order, (std::vector<std::string>{"data 3 long question\n", "data 4 meanwhile\n",
                                               "data 3 next\n", "data 3 last\n", "closed 1"}));
}

// A plain socket that writes its questions and closes its sending side (shutdown), as
// `printf 'question\r\n' | nc -N host port` does, then reads until the connection ends.
class HalfClosingPeer {
public:
    explicit HalfClosingPeer(int32_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected =
            m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~HalfClosingPeer() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    HalfClosingPeer(const HalfClosingPeer&) = delete;
    HalfClosingPeer& operator=(const HalfClosingPeer&) = delete;

    bool AskAndHalfClose(const std::string& text) {
        return m_connected &&
               ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()) &&
               ::shutdown(m_fd, SHUT_WR) == 0;
    }
    // Reads what has come without waiting; True once the connection has ended.
    bool ReadSome() {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                Received.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            m_ended = m_ended || got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            return m_ended;
        }
    }

    std::string Received;

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_ended = false;
};

// A peer that closes its sending side right after its question still gets the answers, both
// one sent at once and one sent turns later, after the component has seen the half-close
// (while the owner holds the input); the connection is closed once they are written, and
// reported closed once.
TEST_F(uComm3Test, APeerThatHalfClosesAfterItsQuestionsStillGetsEveryAnswer) {
    uComm3 comm;
    std::vector<int32_t> closed;
    comm.ConnectionClosed = [&](int32_t ordinal) { closed.push_back(ordinal); };
    int32_t asker = 0;
    comm.DataArrival = [&](const std::string& text, int32_t index) {
        if (text == "quick\r\n") {
            EXPECT_TRUE(comm.Send("quick answer\r\n", index));
        } else if (text == "slow\r\n") {
            asker = index;
            comm.HoldInput(index, true);
        }
    };
    ASSERT_TRUE(comm.Listen());
    HalfClosingPeer peer(comm.ListeningPort());
    ASSERT_TRUE(peer.AskAndHalfClose("quick\r\nslow\r\n"));
    // The component notices the half-close while the slow answer is still being worked out.
    ASSERT_TRUE(WaitUntil([&] { return asker == 3 && !comm.ConnectionIsOpen(3); }));
    // ... and the socket's own end-of-input events have run.
    Settle(100);
    EXPECT_TRUE(comm.ConnectionTakesOutput(3));
    const std::string slowAnswer(300 * 1024, 's');
    EXPECT_TRUE(comm.Send(slowAnswer + "\r\n", 3));
    comm.HoldInput(3, false);
    ASSERT_TRUE(WaitUntil([&] { return peer.ReadSome(); }));
    EXPECT_EQ(peer.Received, "quick answer\r\n" + slowAnswer + "\r\n");
    EXPECT_EQ(closed, std::vector<int32_t>{1});
    EXPECT_FALSE(comm.ConnectionTakesOutput(3));
}

TEST_F(uComm3Test, EveryLinkCanBeClosedAndReopenedInsideItsOwnDataEvent) {
    Master master;
    ASSERT_TRUE(master.Listen());
    uComm3 comm;
    Recorder events(comm);
    ASSERT_TRUE(comm.Listen());
    comm.Port = comm.ListeningPort();
    comm.RemoteHost = "127.0.0.1:" + std::to_string(master.Port());
    ASSERT_TRUE(comm.Connect());
    ASSERT_TRUE(WaitUntil([&] { return comm.IsConnected(); }));

    Peer peers[3];
    for (Peer& peer : peers) {
        ASSERT_TRUE(peer.ConnectTo(comm.Port));
    }
    ASSERT_TRUE(WaitUntil([&] { return comm.ConnectionCount() == 3; }));

    int reinitialisations = 0;
    std::vector<int32_t> dataIndices;
    comm.DataArrival = [&](const std::string& text, int32_t index) {
        dataIndices.push_back(index);
        if (text.find("REINIT") == std::string::npos) {
            return;
        }
        ++reinitialisations;
        // What the network manager does when a command changes the master: everything closed
        // and opened again, the link this event came on included.
        comm.CloseAll();
        EXPECT_TRUE(comm.Listen());
        EXPECT_TRUE(comm.Connect());
        EXPECT_FALSE(comm.Send("gone", index));
        comm.Send("after\r\n", 0);
    };
    // Data queued on every link at once, so more events are pending when the links go.
    for (Peer& peer : peers) {
        peer.Write("REINIT more");
    }
    master.Write("REINIT too");
    ASSERT_TRUE(WaitUntil([&] { return reinitialisations >= 1; }));
    for (Peer& peer : peers) {
        ASSERT_TRUE(peer.WaitClosed());
    }
    ASSERT_TRUE(WaitUntil([&] { return comm.IsConnected() && master.Sockets.size() >= 2; }));
    Settle();
    // Each closed link's pending data died with it: nothing came on an index closed here.
    EXPECT_EQ(reinitialisations, 1);
    EXPECT_EQ(dataIndices.size(), 1u);
    EXPECT_EQ(comm.ConnectionCount(), 0);
    EXPECT_EQ(events.Count("ClosedConnection 1") + events.Count("ClosedConnection 2") +
                  events.Count("ClosedConnection 3"),
              0);

    // The re-opened listener and link work as new.
    Peer fresh;
    ASSERT_TRUE(fresh.ConnectTo(comm.Port));
    ASSERT_TRUE(WaitUntil([&] { return comm.ConnectionCount() == 1; }));
    EXPECT_TRUE(events.Has("Opened 1 127.0.0.1"));
    fresh.Write("hello");
    ASSERT_TRUE(WaitUntil([&] { return dataIndices.size() == 2; }));
    EXPECT_EQ(dataIndices.back(), 3);
}

TEST_F(uComm3Test, TheComponentMayBeDestroyedInsideItsOwnEvents) {
    auto comm = std::make_unique<uComm3>();
    ASSERT_TRUE(comm->Listen());
    const int32_t port = comm->ListeningPort();
    int arrivals = 0;
    comm->DataArrival = [&](const std::string&, int32_t) {
        ++arrivals;
        comm.reset();
    };
    Peer first;
    Peer second;
    ASSERT_TRUE(first.ConnectTo(port));
    ASSERT_TRUE(second.ConnectTo(port));
    first.Write("one");
    second.Write("two");
    ASSERT_TRUE(WaitUntil([&] { return comm == nullptr; }));
    ASSERT_TRUE(first.WaitClosed());
    ASSERT_TRUE(second.WaitClosed());
    Settle();
    EXPECT_EQ(arrivals, 1);

    // Destroyed inside the event of a connection it closes itself.
    comm = std::make_unique<uComm3>();
    ASSERT_TRUE(comm->Listen());
    comm->ConnectionClosed = [&](int32_t) { comm.reset(); };
    Peer third;
    ASSERT_TRUE(third.ConnectTo(comm->ListeningPort()));
    ASSERT_TRUE(WaitUntil([&] { return comm->ConnectionCount() == 1; }));
    EXPECT_TRUE(comm->CloseConnection(3));
    EXPECT_EQ(comm, nullptr);
    Settle();
}

// A handler that waits (as a split-group play lights its button) sees its peer leave in the
// wait: the socket whose data event is still on the stack must outlive the wait, whether the
// link is a connection to the listener or the outgoing link.
TEST_F(uComm3Test, APeerLeavingWhileAHandlerWaitsNeverTakesTheSocketFromUnderIt) {
    SetNowLocal(2026, 12, 14, 10, 0, 0);
    for (const bool outgoing : {false, true}) {
        SCOPED_TRACE(outgoing ? "outgoing link" : "listener");
        uComm3 comm;
        Master master;
        int closes = 0;
        int commands = 0;
        comm.ConnectionClosed = [&](int32_t) { ++closes; };
        comm.Closed = [&] { ++closes; };
        comm.DataArrival = [&](const std::string& text, int32_t index) {
            if (text.find("CG PLAY 7") != std::string::npos) {
                ++commands;
                const int before = closes;
                WaitInHandler([&] { return closes > before; });
            }
            if (text.find('?') != std::string::npos) {
                comm.Send("!\r\n", index);
            }
        };
        if (outgoing) {
            comm.ReconnectIntervalMs = 1;
            ASSERT_TRUE(master.Listen());
            comm.RemoteHost = "127.0.0.1:" + std::to_string(master.Port());
            ASSERT_TRUE(comm.Connect());
        } else {
            ASSERT_TRUE(comm.Listen());
        }
        for (int round = 0; round < 200; ++round) {
            if (outgoing) {
                ASSERT_TRUE(WaitUntil([&] {
                    return comm.IsConnected() && master.Sockets.size() == std::size_t(round + 1);
                })) << "round "
                    << round;
                QTcpSocket* link = master.Last();
                link->write("CG PLAY 7\r\n");
                link->flush();
                link->close();
            } else {
                ASSERT_TRUE(SendAndLeave(comm.ListeningPort(), "CG PLAY 7\r\n"));
            }
            ASSERT_TRUE(WaitUntil([&] { return commands == round + 1 && closes == round + 1; }))
                << "round " << round;
        }
        // Still answering.
        if (outgoing) {
            ASSERT_TRUE(WaitUntil([&] { return comm.IsConnected() && master.Sockets.size() == 201; }));
            master.Write("?\r\n");
            EXPECT_TRUE(WaitUntil([&] { return master.LastReceived() == "!\r\n"; }));
        } else {
            Peer peer;
            ASSERT_TRUE(peer.ConnectTo(comm.ListeningPort()));
            peer.Write("?\r\n");
            EXPECT_TRUE(peer.WaitFor("!\r\n"));
        }
    }
}

TEST_F(uComm3Test, TwoHundredPeersComingAndGoingReuseTheLowestOrdinals) {
    uComm3 comm;
    int32_t highest = 0;
    int32_t open = 0;
    comm.ConnectionOpened = [&](int32_t ordinal, const std::string&) {
        highest = std::max(highest, ordinal);
        ++open;
    };
    comm.ConnectionClosed = [&](int32_t) { --open; };
    ASSERT_TRUE(comm.Listen());
    for (int wave = 0; wave < 20; ++wave) {
        std::vector<std::unique_ptr<Peer>> peers;
        for (int i = 0; i < 10; ++i) {
            peers.push_back(std::make_unique<Peer>());
            peers.back()->Socket.connectToHost(QHostAddress::LocalHost,
                                               static_cast<quint16>(comm.ListeningPort()));
        }
        ASSERT_TRUE(WaitUntil([&] { return open == 10; })) << "wave " << wave;
        // Leave in a different order each wave, so the free ordinals lie anywhere.
        for (std::size_t i = 0; i < peers.size(); ++i) {
            peers[(i * 3 + static_cast<std::size_t>(wave)) % peers.size()]->Socket.disconnectFromHost();
        }
        ASSERT_TRUE(WaitUntil([&] { return open == 0; })) << "wave " << wave;
    }
    EXPECT_EQ(highest, 10);
    EXPECT_EQ(comm.ConnectionCount(), 0);
}

TEST_F(uComm3Test, AnIPv6PeerKeepsItsAddress) {
    uComm3 comm;
    Recorder events(comm);
    ASSERT_TRUE(comm.Listen());
    Peer peer;
    if (!peer.ConnectTo(comm.ListeningPort(), QHostAddress::LocalHostIPv6)) {
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    ASSERT_TRUE(WaitUntil([&] { return comm.ConnectionCount() == 1; }));
    EXPECT_EQ(events.Events, std::vector<std::string>{"Opened 1 ::1"});
}

class uComm3SerialTest : public uComm3Test {
protected:
    void SetUp() override {
        uComm3Test::SetUp();
        char name[256] = {};
        ASSERT_EQ(openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        SlavePath = name;
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override {
        close(m_master);
        close(m_slave);
        uComm3Test::TearDown();
    }
    void WritePort(const std::string& text) {
        ASSERT_EQ(write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    bool WaitForPort(const std::string& text) {
        return WaitUntil([&] {
            char buffer[256];
            const ssize_t count = read(m_master, buffer, sizeof buffer);
            if (count > 0) {
                FromPort.append(buffer, static_cast<std::size_t>(count));
            }
            return FromPort.find(text) != std::string::npos;
        });
    }

    std::string SlavePath;
    std::string FromPort;
    // The test's own descriptors of the two ends.
    int MasterFd() const { return m_master; }
    int SlaveFd() const { return m_slave; }

private:
    int m_master = -1;
    int m_slave = -1;
};

TEST_F(uComm3SerialTest, AComPortMapsToItsDeviceAndCarriesBytesBothWays) {
    EXPECT_EQ(uComm3::SerialDevicePath(3), "/dev/ttyS2");
    EXPECT_EQ(uComm3::SerialDevicePath(1), "/dev/ttyS0");
    WriteFile("ProgramData/SerialPorts.ini",
              "[Ports]\r\nCOM3=" + SlavePath + "\r\nCOM4=" + Root() + "/no-such-tty\r\n");
    EXPECT_EQ(uComm3::SerialDevicePath(3), SlavePath);

    uComm3 comm;
    Recorder events(comm);
    comm.RemoteHost = "4";
    EXPECT_FALSE(comm.Connect());
    EXPECT_EQ(comm.LastErrorNumber(), ENOENT);
    EXPECT_NE(comm.LastErrorText().find("COM4"), std::string::npos);

    for (int32_t handshaking : {0, 1, 2, 3}) {
        comm.RemoteHost = "3";
        comm.CommSettings = "9600,n,8,1";
        comm.Handshaking = handshaking;
        ASSERT_TRUE(comm.Connect()) << comm.LastErrorText();
        EXPECT_TRUE(comm.IsActive());
        EXPECT_TRUE(comm.IsConnected());
        EXPECT_FALSE(comm.IsListening());
        EXPECT_EQ(comm.ConnectedAddress(), "");
        comm.Disconnect();
    }
    comm.Handshaking = 0;
    // A pseudo-terminal takes any speed and stop bits, but only 8 data bits without parity.
    comm.CommSettings = "19200,N,8,2";
    ASSERT_TRUE(comm.Connect()) << comm.LastErrorText();
    ASSERT_TRUE(WaitUntil([&] { return events.Has("Connected"); }));
    EXPECT_EQ(events.Count("Connected"), 1) << "ports closed before the event loop ran report nothing";

    WritePort("!I0\r");
    ASSERT_TRUE(WaitUntil([&] { return events.Data[2] == "!I0\r"; }));
    EXPECT_TRUE(comm.Send("!C\r", 2));
    EXPECT_TRUE(comm.Send("!W1\r", 0));
    ASSERT_TRUE(WaitForPort("!C\r!W1\r"));

    comm.Disconnect();
    EXPECT_FALSE(comm.IsActive());
    EXPECT_FALSE(comm.IsConnected());
    EXPECT_FALSE(comm.Send("x", 2));
}

// A serial link's device never holds this thread (the playout's), whether the device is slow
// to take what is written (a controller at 9600 baud, output stalled under hardware flow
// control) or takes nothing at all: Qt's serial port opens the device non-blocking, keeps what
// the device has not taken in its own buffer (within the link's bound) and writes it from the
// event loop as the device takes it, never waiting in a write. So the link needs no writer
// beside the playout thread. A peer that reads nothing fills the device's buffer here, while
// this thread goes on turning its event loop; were a write to wait, a watchdog reading the peer
// side after a while lets it go, and says so.
TEST_F(uComm3SerialTest, ADeviceThatTakesNothingNeverHoldsTheThreadThatWritesIt) {
    WriteFile("ProgramData/SerialPorts.ini", "[Ports]\r\nCOM3=" + SlavePath + "\r\n");
    uComm3 comm;
    comm.RemoteHost = "3";
    comm.CommSettings = "9600,n,8,1";
    ASSERT_TRUE(comm.Connect()) << comm.LastErrorText();

    // The link's own descriptor of the device: opened non-blocking.
    int linkFds = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        std::error_code failed;
        const auto target = std::filesystem::read_symlink(entry.path(), failed);
        if (failed || target.string() != SlavePath || fd == SlaveFd()) {
            continue;
        }
        ++linkFds;
        EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "descriptor " << fd;
    }
    EXPECT_EQ(linkFds, 1);

    std::mutex mutex;
    std::condition_variable stop;
    bool stopped = false;
    bool letGo = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (stop.wait_for(lock, std::chrono::seconds(10), [&] { return stopped; })) {
            return;
        }
        letGo = true;
        while (!stopped) {
            lock.unlock();
            char buffer[4096];
            while (read(MasterFd(), buffer, sizeof buffer) > 0) {
            }
            lock.lock();
            stop.wait_for(lock, std::chrono::milliseconds(10), [&] { return stopped; });
        }
    });
    const std::string chunk(64 * 1024, 'x');
    for (int n = 0; n < 16; ++n) {
        EXPECT_TRUE(comm.Send(chunk, 2));
    }
    // Turns of the event loop in which Qt writes what the device takes.
    WaitLimit turning(0.5);
    while (!turning.Over()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    {
        const std::lock_guard lock(mutex);
        stopped = true;
    }
    stop.notify_all();
    watchdog.join();
    EXPECT_FALSE(letGo) << "a write waited for the device until its peer read";
    EXPECT_TRUE(comm.IsConnected());
    comm.Disconnect();
}

TEST_F(uComm3Test, AddressInListComparesAddressesNotTexts) {
    struct Case {
        const char* address;
        const char* list;
        bool inList;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", " 10.1.2.3 , 127.0.0.1 ", true},
        {"127.0.0.1", "::ffff:127.0.0.1", true},
        {"0:0:0:0:0:0:0:1", "::1", true},
        {"127.0.0.1", "10.1.2.3,::1", false},
        {"127.0.0.1", "", false},
        {"127.0.0.1", ",,", false},
        {"10.1.2.30", "10.1.2.3", false},
        // An entry that is no address matches only the same text, case aside: no lookup.
        {"Studio-Master", "studio-master", true},
        {"127.0.0.1", "localhost", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uComm3::AddressInList(c.address, c.list), c.inList)
            << c.address << " in \"" << c.list << "\"";
    }
}

// The settings dialog refuses a host list with an entry that the listener would never match.
TEST_F(uComm3Test, FirstEntryNotAnAddressNamesWhatNoPeerCanMatch) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {" 127.0.0.1 , ::1 ,, fd00::5", ""},
        {"::ffff:10.0.0.7", ""},
        {"10.0.0.7, studio-2 ,10.0.0.8", "studio-2"},
        {"10.0.0.300", "10.0.0.300"},
        {"10.0.0.0/24", "10.0.0.0/24"},
        {"localhost", "localhost"},
    };
    for (const auto& [list, entry] : cases) {
        EXPECT_EQ(uComm3::FirstEntryNotAnAddress(list), entry) << list;
    }
}

// ---- Bounds against peers that flood, hoard or crowd ----

namespace {

int LineEnds(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// One connection's backlog must not hold the one thread: another event runs after at most a
// turn's share of its lines, and every line still arrives.
TEST_F(uComm3Test, AFloodOfLinesIsHandedOverAFewLinesPerEventLoopTurn) {
    uComm3 comm;
    int received = 0;
    int seenByAnotherEvent = -1;
    comm.DataArrival = [&](const std::string& text, int32_t) {
        if (received == 0) {
            QTimer::singleShot(0, [&] { seenByAnotherEvent = received; });
        }
        received += LineEnds(text);
    };
    ASSERT_TRUE(comm.Listen());
    Peer peer;
    ASSERT_TRUE(peer.ConnectTo(comm.ListeningPort()));
    std::string flood;
    for (int n = 0; n < 2000; ++n) {
        flood += "GET STATUSXML\n";
    }
    peer.Write(flood);
    ASSERT_TRUE(WaitUntil([&] { return received == 2000; }));
    ASSERT_GE(seenByAnotherEvent, 1);
    EXPECT_LE(seenByAnotherEvent, 64);
}

// A client that pipelines questions with long answers and reads as fast as it can gets every
// answer whole, though together they are far over the queue's bound.
TEST_F(uComm3Test, PipelinedQuestionsWithLongAnswersAllGetTheirWholeAnswers) {
    uComm3 comm;
    const std::string answer(200 * 1024, 'x');
    int answered = 0;
    comm.DataArrival = [&](const std::string& text, int32_t index) {
        for (int n = LineEnds(text); n > 0; --n) {
            EXPECT_TRUE(comm.Send(answer + "\r\n", index));
            ++answered;
        }
    };
    ASSERT_TRUE(comm.Listen());
    Peer peer;
    ASSERT_TRUE(peer.ConnectTo(comm.ListeningPort()));
    std::string questions;
    for (int n = 0; n < 50; ++n) {
        questions += "GET LOG CURRENTITEMSXML\r\n";
    }
    peer.Write(questions);
    ASSERT_TRUE(WaitUntil([&] { return peer.Received.size() == 50 * (answer.size() + 2); }));
    EXPECT_EQ(answered, 50);
    EXPECT_EQ(peer.Socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(TracedContaining("dropped"), 0);
}

// A peer whose queue would grow past twice the bound is closed with a trace line: what it got
// ends at a whole text, never with a hole in the middle.
TEST_F(uComm3Test, APeerThatTakesNothingIsClosedRatherThanSentAStreamWithAHole) {
    uComm3 comm;
    std::vector<int32_t> closed;
    comm.ConnectionClosed = [&](int32_t ordinal) { closed.push_back(ordinal); };
    ASSERT_TRUE(comm.Listen());
    Peer peer;
    ASSERT_TRUE(peer.ConnectTo(comm.ListeningPort()));
    ASSERT_TRUE(WaitUntil([&] { return comm.ConnectionCount() == 1; }));
    const std::string text(5 * 1024 * 1024, 'a');
    EXPECT_TRUE(comm.Send(text, 3));
    EXPECT_FALSE(comm.Send(std::string(5 * 1024 * 1024, 'b'), 3));
    EXPECT_FALSE(comm.Send("c", 3));
    ASSERT_TRUE(peer.WaitClosed());
    EXPECT_EQ(peer.Received, text);
    EXPECT_EQ(closed, std::vector<int32_t>{1});
    EXPECT_EQ(TracedContaining("connection 3 from 127.0.0.1 has 5242880 bytes not yet taken"), 1);
}

// A peer that leaves its full queue untaken for the stall time is closed with a trace line.
TEST_F(uComm3Test, APeerThatStopsReadingIsClosedAfterTheStallTime) {
    uComm3 comm;
    comm.StalledPeerTimeoutMs = 200;
    bool closed = false;
    comm.ConnectionClosed = [&](int32_t) { closed = true; };
    ASSERT_TRUE(comm.Listen());
    QTcpSocket hoarder;
    // Small system buffers, so the queue stays full once it is.
    hoarder.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    hoarder.setReadBufferSize(1);
    hoarder.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(comm.ListeningPort()));
    ASSERT_TRUE(WaitUntil([&] { return comm.ConnectionCount() == 1; }));
    EXPECT_TRUE(comm.Send(std::string(16 * 1024 * 1024, 'q'), 3));
    ASSERT_TRUE(WaitUntil([&] { return closed; }));
    EXPECT_EQ(TracedContaining("has not taken what was sent to it for 0.2 s; it is closed"), 1);
}

// Connections past the caps are refused at accept with a trace line, and a peer that has
// closed its side counts no more, even before its close has been handled.
TEST_F(uComm3Test, ConnectionsPastTheCapsAreRefusedAndOnlyOpenOnesCount) {
    uComm3 comm;
    comm.MaxConnectionsPerHost = 2;
    comm.MaxConnections = 3;
    std::vector<std::string> opened;
    comm.ConnectionOpened = [&](int32_t, const std::string& address) { opened.push_back(address); };
    ASSERT_TRUE(comm.Listen());
    struct Case {
        const char* From;
        bool Admitted;
    };
    const Case cases[] = {
        {"127.0.0.1", true}, {"127.0.0.1", true},  {"127.0.0.1", false}, // per host
        {"127.0.0.2", true}, {"127.0.0.3", false},                       // in all
    };
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.From);
        auto peer = std::make_unique<QTcpSocket>();
        ASSERT_TRUE(peer->bind(QHostAddress(QString::fromLatin1(c.From))));
        peer->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(comm.ListeningPort()));
        const std::size_t before = opened.size();
        if (c.Admitted) {
            ASSERT_TRUE(WaitUntil([&] { return opened.size() == before + 1; }));
            EXPECT_EQ(opened.back(), c.From);
        } else {
            ASSERT_TRUE(WaitUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
            EXPECT_EQ(opened.size(), before);
        }
        peers.push_back(std::move(peer));
    }
    EXPECT_EQ(TracedContaining("a connection from 127.0.0.1 was refused, 2 connections from that host"), 1);
    EXPECT_EQ(comm.ConnectionCount(), 3);

    // Every peer leaves; no event runs before the count is read.
    for (auto& peer : peers) {
        peer->abort();
    }
    bool counted = false;
    for (int spin = 0; spin < 100000 && !counted; ++spin) {
        counted = comm.ConnectionCount() == 0;
    }
    EXPECT_TRUE(counted);
    auto newcomer = std::make_unique<QTcpSocket>();
    newcomer->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(comm.ListeningPort()));
    const std::size_t before = opened.size();
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == before + 1; }));
}
