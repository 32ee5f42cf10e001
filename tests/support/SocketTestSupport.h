// Shared by the tests that talk to real sockets: bounded waits that pump the event loop for real
// socket events, peers made of plain Qt sockets, and a recorder of a component's events.
#pragma once

#include "platform/DateTimeHelper.h"
#include "platform/uComm3.h"
#include "support/WaitLimit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace SocketTest {

// Pumps events while waiting: processEvents returns at once when nothing is pending, so a bare
// loop of it would keep a core busy that the program under test needs; the tick wakes a
// blocking wait instead.
inline void PumpEventsAWhile() {
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(5);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Pumps events until done() holds or the time is up (support/WaitLimit.h: the time the test and
// the programs it follows had besides their waits for a processor, scaled for the build); what
// done() says at the end.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    WaitLimit limit(timeoutMs / 1000.0);
    while (!done()) {
        if (limit.Over()) {
            return done();
        }
        PumpEventsAWhile();
    }
    return true;
}

// Lets pending events run for a while on the wall clock, for checks that something does not
// happen within that time and for pauses that let the real clock move on.
inline void Settle(int ms = 200) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        PumpEventsAWhile();
    }
}

// A handler's wait that pumps events, as the program's own waits do, for as long as it takes
// done() to hold (then a few passes more, so whatever the events left behind runs in the wait
// too) or a limit of two seconds. Whether done() held: a link that reconnects at once may make
// it false again during the passes after.
inline bool WaitInHandler(const std::function<bool()>& done) {
    WaitLimit limit(2.0);
    bool held = done();
    while (!held && !limit.Over()) {
        DateTimeHelper::WaitSeconds(0.01);
        held = done();
    }
    for (int pass = 0; pass < 3; ++pass) {
        DateTimeHelper::WaitSeconds(0.01);
    }
    return held;
}

// Connects to the port on 127.0.0.1 with a plain system socket, sends the text and closes,
// all before the event loop runs again: the listener finds the bytes and the close at once,
// as from a controller that opens one connection per command.
inline bool SendAndLeave(int32_t port, const std::string& text) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return sent;
}

// A port nothing listens on now.
// A port nobody listens on now, for a listener the test configures before it listens. It lies
// below the range the kernel hands out to outgoing connections: a port of that range, free a
// moment ago, may be taken by any process's next connection (a test peer of another program
// run beside this one, or one of this test's own, which then connects to itself) before the
// listener under test takes it. Each is handed out once in the process, and programs run side
// by side start from places of their own.
inline int32_t FreePort() {
    static std::set<int32_t> handedOut;
    static std::mt19937 random(static_cast<std::mt19937::result_type>(::getpid()) * 2654435761u ^
                               static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch()));
    int32_t ephemeralLow = 32768;
    if (std::FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        int low = 0;
        if (std::fscanf(range, "%d", &low) == 1 && low > 11000) {
            ephemeralLow = low;
        }
        std::fclose(range);
    }
    std::uniform_int_distribution<int32_t> ports(10000, ephemeralLow - 1);
    for (int tries = 0; tries < 500; ++tries) {
        const int32_t port = ports(random);
        QTcpServer probe;
        if (handedOut.count(port) == 0 && probe.listen(QHostAddress::Any, static_cast<quint16>(port))) {
            handedOut.insert(port);
            return port;
        }
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline std::string Bytes(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A test peer: a client socket that keeps everything it receives.
class Peer {
public:
    Peer() {
        QObject::connect(&Socket, &QIODevice::readyRead, [this] { Received += Bytes(Socket.readAll()); });
    }
    bool ConnectTo(int32_t port, const QHostAddress& host = QHostAddress::LocalHost) {
        Socket.connectToHost(host, static_cast<quint16>(port));
        return WaitUntil([this] { return Socket.state() == QAbstractSocket::ConnectedState; });
    }
    void Write(const std::string& text) {
        Socket.write(text.data(), static_cast<qint64>(text.size()));
        Socket.flush();
    }
    bool WaitFor(const std::string& text) {
        return WaitUntil([&] { return Received.find(text) != std::string::npos; });
    }
    bool WaitClosed() {
        return WaitUntil([this] { return Socket.state() == QAbstractSocket::UnconnectedState; });
    }

    QTcpSocket Socket;
    std::string Received;
};

// A test master: a listener that keeps the bytes each accepted connection sends.
class Master {
public:
    Master() {
        QObject::connect(&Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = Server.nextPendingConnection()) {
                Sockets.push_back(socket);
                const std::size_t slot = Received.size();
                Received.push_back("");
                QObject::connect(socket, &QIODevice::readyRead,
                                 [this, socket, slot] { Received[slot] += Bytes(socket->readAll()); });
            }
        });
    }
    bool Listen(int32_t port = 0) { return Server.listen(QHostAddress::Any, static_cast<quint16>(port)); }
    int32_t Port() const { return Server.serverPort(); }
    // Drops every connection and stops listening, as a master that goes down.
    void GoDown() {
        for (QTcpSocket* socket : Sockets) {
            socket->abort();
        }
        Server.close();
    }
    QTcpSocket* Last() const { return Sockets.empty() ? nullptr : Sockets.back(); }
    std::string LastReceived() const { return Received.empty() ? "" : Received.back(); }
    void Write(const std::string& text) {
        Last()->write(text.data(), static_cast<qint64>(text.size()));
        Last()->flush();
    }

    QTcpServer Server;
    std::vector<QTcpSocket*> Sockets; // children of Server
    std::vector<std::string> Received;
};

// Every event of a component as a line, and what arrived per index.
struct Recorder {
    explicit Recorder(uComm3& comm) {
        comm.DataArrival = [this](const std::string& text, int32_t index) { Data[index] += text; };
        comm.Connected = [this] { Events.push_back("Connected"); };
        comm.Closed = [this] { Events.push_back("Closed"); };
        comm.ConnectionLost = [this] { Events.push_back("ConnectionLost"); };
        comm.Error = [this](int32_t number, const std::string& text, int32_t index) {
            Events.push_back("Error " + std::to_string(index));
            ErrorNumbers.push_back(number);
            ErrorTexts.push_back(text);
        };
        comm.ConnectionOpened = [this](int32_t ordinal, const std::string& host) {
            Events.push_back("Opened " + std::to_string(ordinal) + " " + host);
        };
        comm.ConnectionClosed = [this](int32_t ordinal) {
            Events.push_back("ClosedConnection " + std::to_string(ordinal));
        };
    }
    int Count(const std::string& event) const {
        int count = 0;
        for (const std::string& line : Events) {
            count += line == event ? 1 : 0;
        }
        return count;
    }
    bool Has(const std::string& event) const { return Count(event) > 0; }

    std::vector<std::string> Events;
    std::map<int32_t, std::string> Data;
    std::vector<int32_t> ErrorNumbers;
    std::vector<std::string> ErrorTexts;
};

} // namespace SocketTest
