// The socket component over Qt Network (listener, outgoing TCP link) and Qt SerialPort.
#include "platform/uComm3.h"

#include "platform/BufferedLogWriter.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Received bytes reach the owner in pieces of at most this size.
constexpr qint64 kChunkBytes = 64 * 1024;
// A peer that stops taking data must not make the program hold ever more of it.
constexpr qint64 kMaxUnsentBytes = 4 * 1024 * 1024;
// An opening that hears nothing back (a master whose computer is off) counts as failed after
// this long, instead of the system's two minutes, so the retries keep their rhythm.
constexpr int kAttemptTimeoutMs = 10000;
// How long a closed connection may take to hand its last data to the peer.
constexpr int kFlushTimeoutMs = 5000;
// Everything runs on one thread, so one connection's backlog must not hold it: each event-loop
// turn hands the owner at most this many line ends of a connection, the rest waits ...
constexpr int kLineEndsPerTurn = 32;
// ... and once its lines have taken this long, the next waits for the next turn.
constexpr qint64 kTurnSliceNs = 2 * 1000 * 1000;
// What waits unread is bounded; past it the system stops taking the peer's data, so a flood
// slows its sender instead of filling the program's memory.
constexpr qint64 kReadBufferBytes = 64 * 1024;
// A peer whose queue is full may still be sent notifications for a while; past twice the bound
// it is closed rather than sent a stream with a hole in it.
constexpr qint64 kHardUnsentBytes = 2 * kMaxUnsentBytes;
// Refused connections are traced at most once a second, with how many were refused meanwhile.
constexpr qint64 kRefusalTraceIntervalMs = 1000;

// A program that serves many peers must not run out of file handles before its caps refuse
// them: the soft limit goes up to the hard one, once.
void RaiseFileLimit() {
    static bool raised = false;
    if (raised) {
        return;
    }
    raised = true;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The peer has closed its side, though the event that says so has not run yet.
bool PeerHasLeft(const QTcpSocket* socket) {
    if (socket->state() != QAbstractSocket::ConnectedState) {
        return true;
    }
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor < 0) {
        return true;
    }
    char byte = 0;
    const ssize_t peeked = ::recv(static_cast<int>(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

uComm3::TraceHandler g_traceHandler;

QByteArray ToBytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToText(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string Number(int64_t value) {
    return GeneralHelper::LongToText(value);
}

// An IPv4 peer reached through the dual-stack listener shows as ::ffff:a.b.c.d; people and
// allow-lists know it as a.b.c.d.
std::string PlainAddress(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4) {
        return QHostAddress(ipv4).toString().toStdString();
    }
    return address.toString().toStdString();
}

int32_t ErrnoOf(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return ECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError:
        return ECONNRESET;
    case QAbstractSocket::HostNotFoundError:
        return EHOSTUNREACH;
    case QAbstractSocket::SocketAccessError:
        return EACCES;
    case QAbstractSocket::SocketResourceError:
        return EMFILE;
    case QAbstractSocket::SocketTimeoutError:
        return ETIMEDOUT;
    case QAbstractSocket::NetworkError:
        return ENETUNREACH;
    case QAbstractSocket::AddressInUseError:
        return EADDRINUSE;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return EADDRNOTAVAIL;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return EOPNOTSUPP;
    default:
        return EIO;
    }
}

int32_t ErrnoOf(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return ENOENT;
    case QSerialPort::PermissionError:
        return EACCES;
    case QSerialPort::OpenError:
        return EBUSY;
    case QSerialPort::NotOpenError:
        return EBADF;
    case QSerialPort::ResourceError:
        return ENODEV;
    case QSerialPort::UnsupportedOperationError:
        return EOPNOTSUPP;
    case QSerialPort::TimeoutError:
        return ETIMEDOUT;
    default:
        return EIO;
    }
}

bool AllDigits(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A decimal number of digits only, within low..high.
bool ReadNumberInRange(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    if (!AllDigits(text) || text.size() > 10) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
    }
    return low <= value && value <= high;
}

// "host:port", "[address]:port", or an IPv6 address and its port after the last colon.
bool ReadHostAndPort(const std::string& text, std::string& host, quint16& port) {
    std::string portText;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return false;
        }
        host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) {
            return false;
        }
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    int64_t number = 0;
    if (host.empty() || !ReadNumberInRange(portText, 1, 65535, number)) {
        return false;
    }
    port = static_cast<quint16>(number);
    return true;
}

struct SerialSettings {
    qint32 Baud = 9600;
    QSerialPort::Parity Parity = QSerialPort::NoParity;
    QSerialPort::DataBits DataBits = QSerialPort::Data8;
    QSerialPort::StopBits StopBits = QSerialPort::OneStop;
};

bool ReadSerialSettings(const std::string& text, SerialSettings& settings) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (fields.size() != 4) {
        return false;
    }
    for (std::string& field : fields) {
        field = ToText(ToBytes(field).trimmed());
    }
    int64_t number = 0;
    if (!ReadNumberInRange(fields[0], 1, 4000000, number)) {
        return false;
    }
    settings.Baud = static_cast<qint32>(number);
    if (fields[1].size() != 1) {
        return false;
    }
    switch (fields[1][0]) {
    case 'n':
    case 'N':
        settings.Parity = QSerialPort::NoParity;
        break;
    case 'e':
    case 'E':
        settings.Parity = QSerialPort::EvenParity;
        break;
    case 'o':
    case 'O':
        settings.Parity = QSerialPort::OddParity;
        break;
    case 'm':
    case 'M':
        settings.Parity = QSerialPort::MarkParity;
        break;
    case 's':
    case 'S':
        settings.Parity = QSerialPort::SpaceParity;
        break;
    default:
        return false;
    }
    if (!ReadNumberInRange(fields[2], 5, 8, number)) {
        return false;
    }
    settings.DataBits = static_cast<QSerialPort::DataBits>(number);
    if (fields[3] == "1") {
        settings.StopBits = QSerialPort::OneStop;
    } else if (fields[3] == "1.5") {
        settings.StopBits = QSerialPort::OneAndHalfStop;
    } else if (fields[3] == "2") {
        settings.StopBits = QSerialPort::TwoStop;
    } else {
        return false;
    }
    return true;
}

QSerialPort::FlowControl FlowControlOf(int32_t handshaking) {
    switch (handshaking) {
    case 1:
        return QSerialPort::SoftwareControl;
    case 2:
    case 3:
        return QSerialPort::HardwareControl;
    default:
        return QSerialPort::NoFlowControl;
    }
}

// What is sent to an accepted connection, written to the socket here rather than by Qt: Qt
// closes a socket whole once its peer has closed its sending side and drops what it still
// held to send, yet a peer that has only stopped sending (a question followed by a
// half-close) still reads its answers. While the connection has something in hand (input not
// yet handed over or answered, text not yet written) it holds a duplicate of the socket's
// descriptor, which keeps the socket open for writing after Qt has closed its own; an idle
// connection costs no second file handle.
class AcceptedOutput : public QObject {
public:
    AcceptedOutput(int sharedDescriptor, QObject* parent)
        : QObject(parent), m_shared(sharedDescriptor), m_descriptor(sharedDescriptor),
          m_finishTimer(new QTimer(this)) {
        Watch();
        m_finishTimer->setSingleShot(true);
        connect(m_finishTimer, &QTimer::timeout, this, [this] { Close(); });
    }
    ~AcceptedOutput() override { CloseOwn(); }
    AcceptedOutput(const AcceptedOutput&) = delete;
    AcceptedOutput& operator=(const AcceptedOutput&) = delete;

    // Raised when the peer took some of the queue; not after Finish.
    std::function<void()> Taken;

    // A write failed, or the socket is gone: nothing more reaches the peer.
    bool Broken() const { return m_broken || m_descriptor < 0; }
    // The peer is gone for good (a write failed, or the connection was reset).
    bool PeerGone() const {
        if (Broken()) {
            return true;
        }
        tcp_info info{};
        socklen_t size = sizeof info;
        return getsockopt(m_descriptor, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
               info.tcpi_state == TCP_CLOSE;
    }
    // Bytes queued and not yet handed to the system.
    qint64 Queued() const { return m_queued; }

    // The connection has something in hand: its own handle on the socket, if one is left.
    void Protect() {
        if (m_owned || m_descriptor < 0) {
            return;
        }
        const int own = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
        if (own < 0) {
            // Out of file handles: the connection goes on as Qt's alone.
            return;
        }
        m_descriptor = own;
        m_owned = true;
        Watch();
    }
    // Nothing in hand any more, and Qt's socket is still open: back to Qt's handle.
    void Unprotect() {
        if (!m_owned || m_shared < 0 || !m_queue.empty() || m_finishing) {
            return;
        }
        CloseOwn();
        m_descriptor = m_shared;
        Watch();
    }
    // Qt has closed its socket (its peer closed its side, or it failed).
    void SharedGone() {
        m_shared = -1;
        if (!m_owned) {
            m_descriptor = -1;
            m_broken = true;
            Clear();
            Watch();
        }
    }

    void Append(const QByteArray& bytes) {
        if (Broken() || bytes.isEmpty()) {
            return;
        }
        // A short text goes to the system at once when nothing waits before it; anything else
        // is written from the event loop, as a socket's own queue is, so that what is sent in
        // one turn counts against the bound until the peer can have taken it.
        qsizetype written = 0;
        if (m_queue.empty() && bytes.size() <= kShortText) {
            written = std::max<ssize_t>(0, Send(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            if (m_broken || written == bytes.size()) {
                return;
            }
        }
        Protect();
        m_queue.push_back(written == 0 ? bytes : bytes.mid(written));
        m_queued += m_queue.back().size();
        Enable(true);
    }

    // The connection is over here: what is queued still goes out while the peer takes it
    // (a peer that takes nothing for the flush time loses the rest), then the socket closes.
    // Runs before Qt's socket is closed.
    void Finish(int flushTimeoutMs) {
        Taken = nullptr;
        m_finishing = true;
        m_flushTimeoutMs = flushTimeoutMs;
        // Handed to the system now: a program that closes its links on the way out has no
        // event loop left to write them.
        WriteSome();
        if (!m_queue.empty() && !m_broken) {
            Protect();
        }
        m_shared = -1;
        if (!m_owned) {
            m_descriptor = -1;
        }
        if (m_queue.empty() || Broken()) {
            Close();
            return;
        }
        m_finishTimer->start(m_flushTimeoutMs);
    }

private:
    // Texts up to this size are handed to the system as they are sent.
    static constexpr qsizetype kShortText = 64 * 1024;

    ssize_t Send(const char* data, std::size_t size) {
        for (;;) {
            const ssize_t written = ::send(m_descriptor, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written >= 0) {
                return written;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Reset, or gone: nothing more can reach the peer.
                m_broken = true;
                Clear();
            }
            return -1;
        }
    }

    void WriteSome() {
        bool took = false;
        while (!m_queue.empty() && !Broken()) {
            const QByteArray& front = m_queue.front();
            const ssize_t written =
                Send(front.constData() + m_offset, static_cast<std::size_t>(front.size() - m_offset));
            if (written <= 0) {
                break;
            }
            took = true;
            m_offset += written;
            m_queued -= written;
            if (m_offset == front.size()) {
                m_queue.pop_front();
                m_offset = 0;
            }
        }
        Enable(!m_queue.empty());
        if (m_finishing) {
            if (m_queue.empty()) {
                Close();
            } else if (took) {
                m_finishTimer->start(m_flushTimeoutMs);
            }
            return;
        }
        if (took && Taken) {
            const std::function<void()> taken = Taken;
            taken();
        }
    }

    void Clear() {
        m_queue.clear();
        m_queued = 0;
        m_offset = 0;
    }

    // The write notifier follows the descriptor written to.
    void Watch() {
        Drop(m_notifier);
        if (m_descriptor >= 0) {
            m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Write, this);
            m_notifier->setEnabled(!m_queue.empty());
            connect(m_notifier, &QSocketNotifier::activated, this, [this] { WriteSome(); });
        }
    }

    // From the event loop: a notifier may be dropped inside its own signal.
    static void Drop(QSocketNotifier*& notifier) {
        if (notifier != nullptr) {
            notifier->setEnabled(false);
            notifier->deleteLater();
            notifier = nullptr;
        }
    }

    void Enable(bool enabled) {
        if (m_notifier != nullptr) {
            m_notifier->setEnabled(enabled);
        }
    }

    void Close() {
        Enable(false);
        m_finishTimer->stop();
        CloseOwn();
        m_descriptor = -1;
        // From the event loop: this may run inside its own slot.
        deleteLater();
    }

    void CloseOwn() {
        if (m_owned) {
            Drop(m_notifier);
            ::close(m_descriptor);
            m_owned = false;
        }
    }

    // Qt's descriptor while its socket is open; -1 after.
    int m_shared;
    // The descriptor written to: Qt's, or this object's own duplicate.
    int m_descriptor;
    bool m_owned = false;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_finishTimer;
    std::deque<QByteArray> m_queue;
    qint64 m_queued = 0;
    qsizetype m_offset = 0;
    bool m_broken = false;
    bool m_finishing = false;
    int m_flushTimeoutMs = kFlushTimeoutMs;
};

} // namespace

class uComm3::Impl : public QObject {
public:
    explicit Impl(uComm3& owner) : Owner(&owner), RetryTimer(new QTimer(this)) {
        RetryTimer->setSingleShot(true);
        connect(RetryTimer, &QTimer::timeout, this, [this] { OnRetryTimer(); });
    }

    // Null once the component is destroyed; nothing of it may be touched then.
    uComm3* Owner;

    enum class LinkState { Closed, Opening, Connected, Waiting };

    struct Accepted {
        QTcpSocket* Socket = nullptr;
        std::string Address;
        // The peer closed; what it sent is still being handed over, turn by turn.
        bool Down = false;
        // To be closed from the event loop: nothing more is written to it.
        bool Condemned = false;
        // Runs while the peer leaves its queue full.
        QTimer* StallTimer = nullptr;
        // The owner holds its input (HoldInput).
        bool InputHeld = false;
        // The owner still has answers for it (KeepOpen): a peer that has closed its side is
        // reported closed only once it is let go.
        bool KeptOpen = false;
        // Everything sent to it goes through here.
        AcceptedOutput* Output = nullptr;
        // A line sent in pieces is open (SendPiece): whatever else is sent waits here.
        bool LineOpen = false;
        QByteArray Deferred;

        // Bytes sent to it that the system has not yet taken.
        qint64 Unsent() const { return Output->Queued() + Deferred.size(); }
    };

    QTcpServer* Server = nullptr;
    QTcpSocket* Outgoing = nullptr;
    QSerialPort* Serial = nullptr;
    std::map<int32_t, Accepted> Connections; // by ordinal
    QTimer* RetryTimer;
    LinkState State = LinkState::Closed;
    bool Active = false;
    // The current outage of the outgoing link has been reported.
    bool OutageReported = false;
    // Counts every change of the outgoing link, so a chain of events stops when a handler
    // closed or re-opened the link in between.
    uint64_t LinkGeneration = 0;
    std::string OutgoingHost;
    quint16 OutgoingPort = 0;
    int32_t ComPort = 0;
    // The owner holds the outgoing link's input (HoldInput); ends with the link.
    bool OutgoingHeld = false;
    int32_t ErrorNumber = 0;
    std::string ErrorText;
    // Devices with a delivery waiting for the next event-loop turn.
    std::set<const QIODevice*> Queued;
    // Counts the passes that read input, so a turn notices that a handler's wait read on.
    uint64_t Reads = 0;
    int32_t RefusedSinceTrace = 0;
    QElapsedTimer LastRefusalTrace;
    // How many of this object's slots are on the stack; while any is, released Qt objects
    // are deleted from the outermost event loop, never from a wait a handler runs.
    int Depth = 0;

    struct SlotScope {
        explicit SlotScope(Impl& impl) : Self(impl) { ++Self.Depth; }
        ~SlotScope() { --Self.Depth; }
        Impl& Self;
    };

    // Runs the owner's handler, a copy of it, since the handler may replace itself. False
    // when the component was destroyed meanwhile: the caller returns at once.
    template <typename Event, typename... Values> bool Raise(Event uComm3::*event, Values&&... values) {
        if (Owner == nullptr) {
            return false;
        }
        const Event handler = Owner->*event;
        if (handler) {
            const MessageService::UnattendedScope unattended;
            handler(std::forward<Values>(values)...);
        }
        return Owner != nullptr;
    }

    // Received bytes to the owner; what the program logs meanwhile counts against the peer.
    bool RaiseData(const QByteArray& bytes, int32_t index) {
        const std::string address = Owner != nullptr ? Owner->ConnectionAddress(index) : "";
        const BufferedLogWriter::PeerScope peer(address.empty() ? "" : "[F:" + address + "]");
        return Raise(&uComm3::DataArrival, ToText(bytes), index);
    }

    void Detail(const std::string& line) const {
        if (Owner != nullptr && Owner->DebugLevel != 0) {
            uComm3::Trace(line, 10);
        }
    }

    void SetError(int32_t number, const std::string& text) {
        ErrorNumber = number;
        ErrorText = text;
    }

    std::string ListenerName() const {
        return "uComm3 on port " + Number(Server != nullptr ? Server->serverPort() : 0);
    }

    std::string LinkName() const {
        if (ComPort > 0) {
            return "uComm3 link to COM" + Number(ComPort);
        }
        return "uComm3 link to " + OutgoingHost + ":" + Number(OutgoingPort);
    }

    // ---- Releasing Qt objects: no signal of theirs reaches this object afterwards ----

    void Release(QObject* object) {
        object->disconnect(this);
        if (Depth > 0) {
            NestedEventLoops::DeleteAtTopLevel(object);
        } else {
            delete object;
        }
    }

    void RetireSocket(QTcpSocket* socket) {
        socket->disconnect(this);
        // Handed to the system now: a program that closes its links on the way out has no
        // event loop left to write them, and the peer would never hear its last lines.
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->flush();
        }
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0) {
            // Let the last lines reach the peer; the socket goes when that is done.
            connect(socket, &QAbstractSocket::disconnected, socket,
                    [socket] { NestedEventLoops::DeleteAtTopLevel(socket); });
            QTimer::singleShot(kFlushTimeoutMs, socket, [socket] { socket->abort(); });
            socket->disconnectFromHost();
            return;
        }
        socket->abort();
        Release(socket);
    }

    // An accepted connection's socket goes at once; what was sent to it still goes out.
    void RetireAccepted(Accepted& accepted) {
        accepted.Socket->disconnect(this);
        if (!accepted.Deferred.isEmpty()) {
            accepted.Output->Append(accepted.Deferred);
            accepted.Deferred.clear();
        }
        accepted.Output->Finish(kFlushTimeoutMs);
        accepted.Socket->abort();
        Release(accepted.Socket);
    }

    // Input not yet handed over or answered, or text not yet written: the connection keeps its
    // own handle on the socket, so that its peer's half-close loses nothing.
    void UpdateProtection(Accepted& accepted) {
        const bool inHand = accepted.InputHeld || accepted.KeptOpen || accepted.Output->Queued() > 0 ||
                            (!accepted.Down && accepted.Socket->bytesAvailable() > 0);
        if (inHand) {
            accepted.Output->Protect();
        } else if (!accepted.Down) {
            accepted.Output->Unprotect();
        }
    }

    void RetireSerial(QSerialPort* port) {
        port->disconnect(this);
        port->flush();
        port->close();
        Release(port);
    }

    void RetireServer(QTcpServer* server) {
        server->disconnect(this);
        server->close();
        Release(server);
    }

    void CloseOutgoing() {
        ++LinkGeneration;
        OutgoingHeld = false;
        RetryTimer->stop();
        if (Outgoing != nullptr) {
            QTcpSocket* socket = std::exchange(Outgoing, nullptr);
            RetireSocket(socket);
        }
        if (Serial != nullptr) {
            QSerialPort* port = std::exchange(Serial, nullptr);
            RetireSerial(port);
        }
        Active = false;
        State = LinkState::Closed;
        ComPort = 0;
    }

    void CloseListener() {
        if (Server != nullptr) {
            QTcpServer* server = std::exchange(Server, nullptr);
            RetireServer(server);
        }
    }

    void CloseAccepted() {
        std::map<int32_t, Accepted> connections;
        connections.swap(Connections);
        for (auto& entry : connections) {
            RetireAccepted(entry.second);
        }
    }

    // ---- Receiving ----

    bool IsCurrent(const QIODevice* device, int32_t index) const {
        if (index == 2) {
            return device == Outgoing || device == Serial;
        }
        const auto found = Connections.find(index - 2);
        return found != Connections.end() && found->second.Socket == device;
    }

    Accepted* AcceptedAt(int32_t index) {
        const auto found = Connections.find(index - 2);
        return index >= 3 && found != Connections.end() ? &found->second : nullptr;
    }

    enum class Delivery { Gone, Done, More, Held };

    bool InputHeld(int32_t index) {
        if (index == 2) {
            return OutgoingHeld;
        }
        const Accepted* accepted = AcceptedAt(index);
        return accepted != nullptr && accepted->InputHeld;
    }

    // Hands the owner one turn's share of what waits on the device: up to kLineEndsPerTurn
    // line ends. A peer that leaves its queue full has its input held until it takes it, so
    // its questions cannot pile up answers.
    Delivery DeliverTurn(QIODevice* device, int32_t index) {
        if (Owner == nullptr || !IsCurrent(device, index)) {
            return Delivery::Gone;
        }
        if (InputHeld(index)) {
            return Delivery::Held;
        }
        if (const Accepted* accepted = AcceptedAt(index);
            accepted != nullptr && !accepted->Down && accepted->Unsent() >= kMaxUnsentBytes) {
            return Delivery::Held;
        }
        if (device->bytesAvailable() <= 0) {
            return Delivery::Done;
        }
        // Line by line: a line whose answer takes long (a year of break lengths) ends the
        // connection's turn, instead of being followed by as many more.
        QElapsedTimer slice;
        slice.start();
        const QByteArray waiting = device->peek(kChunkBytes);
        const uint64_t readsBefore = ++Reads;
        qsizetype from = 0;
        int ends = 0;
        while (from < waiting.size() && ends < kLineEndsPerTurn) {
            if (from > 0 && slice.nsecsElapsed() >= kTurnSliceNs) {
                break;
            }
            // Up to and including the next line end, a CR LF kept whole, and the backspaces
            // right after it (which may take it back); the rest when none.
            qsizetype end = from;
            while (end < waiting.size() && waiting[end] != '\n' && waiting[end] != '\r') {
                ++end;
            }
            if (end < waiting.size()) {
                ++ends;
                if (waiting[end] == '\r' && end + 1 < waiting.size() && waiting[end + 1] == '\n') {
                    ++end;
                    ++ends;
                }
                ++end;
                while (end < waiting.size() && waiting[end] == '\b') {
                    ++end;
                }
            }
            const QByteArray piece = device->read(end - from);
            if (piece.isEmpty()) {
                break;
            }
            from = end;
            if (!RaiseData(piece, index) || !IsCurrent(device, index)) {
                return Delivery::Gone;
            }
            // A handler's own wait may have handed over more of the input: what was looked at
            // is no longer what waits. A handler may have held the input.
            if (Reads != readsBefore || InputHeld(index)) {
                break;
            }
            if (const Accepted* accepted = AcceptedAt(index);
                accepted != nullptr && !accepted->Down && accepted->Unsent() >= kMaxUnsentBytes) {
                break;
            }
        }
        return device->bytesAvailable() > 0 ? Delivery::More : Delivery::Done;
    }

    // Goes on with the device's input from the next event-loop turn.
    void QueueDelivery(QIODevice* device, int32_t index) {
        if (!Queued.insert(device).second) {
            return;
        }
        QTimer::singleShot(0, this, [this, device, index] {
            Queued.erase(device);
            OnReadyRead(device, index);
        });
    }

    // Hands every byte waiting on the device to the owner, for a link that is ending (its
    // unread data is bounded by the read buffer). False when the component was destroyed or
    // the device released by a handler.
    bool Deliver(QIODevice* device, int32_t index) {
        ++Reads;
        while (IsCurrent(device, index) && device->bytesAvailable() > 0) {
            const QByteArray chunk = device->read(kChunkBytes);
            if (chunk.isEmpty()) {
                break;
            }
            if (!RaiseData(chunk, index)) {
                return false;
            }
        }
        return Owner != nullptr && IsCurrent(device, index);
    }

    void OnReadyRead(QIODevice* device, int32_t index) {
        SlotScope scope(*this);
        if (Accepted* accepted = AcceptedAt(index); accepted != nullptr && accepted->Socket == device) {
            UpdateProtection(*accepted);
        }
        const Delivery delivery = DeliverTurn(device, index);
        if (Accepted* accepted = AcceptedAt(index);
            accepted != nullptr && accepted->Socket == device && delivery != Delivery::Gone) {
            UpdateProtection(*accepted);
        }
        if (delivery == Delivery::More) {
            QueueDelivery(device, index);
        } else if (delivery == Delivery::Done) {
            if (Accepted* accepted = AcceptedAt(index);
                accepted != nullptr && accepted->Down && !accepted->KeptOpen) {
                FinishAccepted(index - 2);
            }
        }
    }

    // ---- Listener ----

    int32_t LowestFreeOrdinal() const {
        int32_t ordinal = 1;
        for (const auto& entry : Connections) {
            if (entry.first != ordinal) {
                break;
            }
            ++ordinal;
        }
        return ordinal;
    }

    // Connections whose peer is still there (from the host, or from any host for ""): a peer
    // that has just left is not counted, though the event that says so has not run yet.
    int32_t OpenConnections(const std::string& host) const {
        int32_t count = 0;
        for (const auto& entry : Connections) {
            const Accepted& accepted = entry.second;
            if (!accepted.Down && !accepted.Condemned && !PeerHasLeft(accepted.Socket) &&
                (host.empty() || accepted.Address == host)) {
                ++count;
            }
        }
        return count;
    }

    // Empty when the caps leave room for one more connection from the host; else why not.
    std::string RefusalOf(const std::string& address) const {
        if (Owner->MaxConnectionsPerHost > 0 && OpenConnections(address) >= Owner->MaxConnectionsPerHost) {
            return Number(Owner->MaxConnectionsPerHost) + " connections from that host are open";
        }
        if (Owner->MaxConnections > 0 && OpenConnections("") >= Owner->MaxConnections) {
            return Number(Owner->MaxConnections) + " connections are open";
        }
        return "";
    }

    void TraceRefusal(const std::string& address, const std::string& reason) {
        ++RefusedSinceTrace;
        if (LastRefusalTrace.isValid() && !LastRefusalTrace.hasExpired(kRefusalTraceIntervalMs)) {
            return;
        }
        std::string line = ListenerName() + ": a connection from " + address + " was refused, " + reason;
        if (RefusedSinceTrace > 1) {
            line += " (" + Number(RefusedSinceTrace) + " refused since the last such line)";
        }
        uComm3::Trace(line, 5);
        RefusedSinceTrace = 0;
        LastRefusalTrace.start();
    }

    void OnNewConnection(QTcpServer* server) {
        SlotScope scope(*this);
        while (Server == server && server->hasPendingConnections()) {
            QTcpSocket* socket = server->nextPendingConnection();
            if (socket == nullptr) {
                break;
            }
            // Accepted sockets belong to the server until taken over; they must outlive it.
            socket->setParent(this);
            const std::string address = PlainAddress(socket->peerAddress());
            if (const std::string refusal = RefusalOf(address); !refusal.empty()) {
                TraceRefusal(address, refusal);
                socket->abort();
                Release(socket);
                continue;
            }
            socket->setReadBufferSize(kReadBufferBytes);
            const int32_t ordinal = LowestFreeOrdinal();
            Accepted accepted;
            accepted.Socket = socket;
            accepted.Address = address;
            accepted.Output = new AcceptedOutput(static_cast<int>(socket->socketDescriptor()), this);
            accepted.Output->Taken = [this, socket, ordinal] { OnBytesTaken(socket, ordinal); };
            Connections[ordinal] = std::move(accepted);
            connect(socket, &QIODevice::readyRead, this,
                    [this, socket, ordinal] { OnReadyRead(socket, ordinal + 2); });
            connect(socket, &QAbstractSocket::disconnected, this,
                    [this, socket, ordinal] { OnAcceptedDown(socket, ordinal); });
            connect(
                socket, &QAbstractSocket::errorOccurred, this,
                [this, socket, ordinal](QAbstractSocket::SocketError) { OnAcceptedDown(socket, ordinal); });
            Detail(ListenerName() + ": connection " + Number(ordinal + 2) + " from " + address + " opened");
            if (!Raise(&uComm3::ConnectionOpened, ordinal, address)) {
                return;
            }
            if (IsCurrent(socket, ordinal + 2) && socket->bytesAvailable() > 0) {
                QueueDelivery(socket, ordinal + 2);
            }
        }
    }

    void OnAcceptedDown(QTcpSocket* socket, int32_t ordinal) {
        SlotScope scope(*this);
        Accepted* accepted = AcceptedAt(ordinal + 2);
        if (accepted == nullptr || accepted->Socket != socket || accepted->Down) {
            return;
        }
        // What the peer sent before it left still reaches the owner first, turn by turn; the
        // connection is closed when it has.
        // A peer that has only closed its sending side may still be taking what it is sent: a
        // stall is watched as ever.
        accepted->Down = true;
        accepted->Output->SharedGone();
        OnReadyRead(socket, ordinal + 2);
    }

    void FinishAccepted(int32_t ordinal) {
        const auto found = Connections.find(ordinal);
        if (found == Connections.end()) {
            return;
        }
        Accepted accepted = std::move(found->second);
        Connections.erase(found);
        RetireAccepted(accepted);
        Detail("uComm3: connection " + Number(ordinal + 2) + " closed");
        Raise(&uComm3::ConnectionClosed, ordinal);
    }

    // The peer took some of its queue: a stall is over once the queue is below the bound, and
    // the input held meanwhile goes on.
    void OnBytesTaken(QTcpSocket* socket, int32_t ordinal) {
        Accepted* accepted = AcceptedAt(ordinal + 2);
        if (accepted == nullptr || accepted->Socket != socket) {
            return;
        }
        UpdateProtection(*accepted);
        if (accepted->Unsent() >= kMaxUnsentBytes) {
            return;
        }
        if (accepted->StallTimer != nullptr && accepted->StallTimer->isActive()) {
            accepted->StallTimer->stop();
            if (socket->bytesAvailable() > 0 || accepted->Down) {
                QueueDelivery(socket, ordinal + 2);
            }
        }
    }

    // A queue that has just reached the bound: the peer has so long to start taking it.
    void WatchStall(int32_t index) {
        Accepted* accepted = AcceptedAt(index);
        if (accepted == nullptr || accepted->Unsent() < kMaxUnsentBytes) {
            return;
        }
        if (accepted->StallTimer == nullptr) {
            QTcpSocket* socket = accepted->Socket;
            const int32_t ordinal = index - 2;
            accepted->StallTimer = new QTimer(socket);
            accepted->StallTimer->setSingleShot(true);
            connect(accepted->StallTimer, &QTimer::timeout, this, [this, socket, ordinal] {
                const Accepted* stalled = AcceptedAt(ordinal + 2);
                if (stalled != nullptr && stalled->Socket == socket) {
                    Condemn(ordinal + 2, "has not taken what was sent to it for " +
                                             GeneralHelper::SingleToText(
                                                 static_cast<float>(Owner->StalledPeerTimeoutMs) / 1000.0f) +
                                             " s");
                }
            });
        }
        if (!accepted->StallTimer->isActive()) {
            accepted->StallTimer->start(Owner != nullptr ? Owner->StalledPeerTimeoutMs : 30000);
        }
    }

    // Closes the connection from the event loop, with a trace line saying why; nothing more is
    // written to it, so its peer never gets a stream with a hole in it.
    void Condemn(int32_t index, const std::string& why) {
        Accepted* accepted = AcceptedAt(index);
        if (accepted == nullptr || accepted->Condemned) {
            return;
        }
        accepted->Condemned = true;
        uComm3::Trace(ListenerName() + ": connection " + Number(index) + " from " + accepted->Address + " " +
                          why + "; it is closed",
                      5);
        QTcpSocket* socket = accepted->Socket;
        QTimer::singleShot(0, this, [this, socket, index] {
            const Accepted* condemned = AcceptedAt(index);
            if (Owner != nullptr && condemned != nullptr && condemned->Socket == socket) {
                Owner->CloseConnection(index);
            }
        });
    }

    void OnAcceptError(QTcpServer* server) {
        SlotScope scope(*this);
        if (Server != server) {
            return;
        }
        const int32_t number = ErrnoOf(server->serverError());
        const std::string text = server->errorString().toStdString();
        uComm3::Trace(ListenerName() + ": a connection could not be accepted (" + text + ")", 5);
        SetError(number, text);
        Raise(&uComm3::Error, number, text, 0);
    }

    // ---- Outgoing TCP link ----

    void OnRetryTimer() {
        SlotScope scope(*this);
        if (!Active || ComPort > 0) {
            return;
        }
        if (State == LinkState::Opening && Outgoing != nullptr) {
            OnOutgoingDown(Outgoing, ETIMEDOUT, "The connection attempt timed out");
            return;
        }
        StartAttempt();
    }

    void StartAttempt() {
        QTcpSocket* socket = new QTcpSocket(this);
        socket->setReadBufferSize(kReadBufferBytes);
        Outgoing = socket;
        State = LinkState::Opening;
        connect(socket, &QAbstractSocket::connected, this, [this, socket] { OnOutgoingConnected(socket); });
        connect(socket, &QIODevice::readyRead, this, [this, socket] { OnReadyRead(socket, 2); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            OnOutgoingDown(socket, ECONNRESET, "The remote host closed the connection");
        });
        connect(socket, &QAbstractSocket::errorOccurred, this,
                [this, socket](QAbstractSocket::SocketError error) {
                    OnOutgoingDown(socket, ErrnoOf(error), socket->errorString().toStdString());
                });
        RetryTimer->start(kAttemptTimeoutMs);
        Detail(LinkName() + ": opening");
        socket->connectToHost(QString::fromStdString(OutgoingHost), OutgoingPort);
    }

    void OnOutgoingConnected(QTcpSocket* socket) {
        SlotScope scope(*this);
        if (Outgoing != socket) {
            return;
        }
        RetryTimer->stop();
        State = LinkState::Connected;
        OutageReported = false;
        Detail(LinkName() + ": connected");
        const uint64_t generation = LinkGeneration;
        if (!Raise(&uComm3::StateChanged) || generation != LinkGeneration) {
            return;
        }
        Raise(&uComm3::Connected);
    }

    void OnOutgoingDown(QTcpSocket* socket, int32_t number, const std::string& text) {
        SlotScope scope(*this);
        if (Outgoing != socket || !Deliver(socket, 2)) {
            return;
        }
        const bool wasUp = State == LinkState::Connected;
        Outgoing = nullptr;
        OutgoingHeld = false;
        RetireSocket(socket);
        const uint64_t generation = ++LinkGeneration;
        State = LinkState::Waiting;
        const int32_t interval = Owner->ReconnectIntervalMs > 0 ? Owner->ReconnectIntervalMs : 5000;
        RetryTimer->start(interval);
        const std::string again =
            " (" + text + "); trying again in " + GeneralHelper::SingleToText(interval / 1000.0f) + " s";
        uComm3::Trace(LinkName() + (wasUp ? ": the link went down" : ": could not connect") + again, 5);
        const bool report = !OutageReported;
        OutageReported = true;
        if (report) {
            SetError(number, text);
        }
        if (!Raise(&uComm3::StateChanged) || generation != LinkGeneration) {
            return;
        }
        if (wasUp && (!Raise(&uComm3::Closed) || generation != LinkGeneration)) {
            return;
        }
        if (report) {
            if (!Raise(&uComm3::ConnectionLost) || generation != LinkGeneration) {
                return;
            }
            Raise(&uComm3::Error, number, text, 2);
        }
    }

    // ---- Serial link ----

    void OnSerialUp(QSerialPort* port) {
        SlotScope scope(*this);
        if (Serial != port) {
            return;
        }
        const uint64_t generation = LinkGeneration;
        if (!Raise(&uComm3::StateChanged) || generation != LinkGeneration) {
            return;
        }
        Raise(&uComm3::Connected);
    }

    void OnSerialError(QSerialPort* port, QSerialPort::SerialPortError error) {
        SlotScope scope(*this);
        if (Serial != port || error == QSerialPort::NoError || error == QSerialPort::TimeoutError) {
            return;
        }
        const int32_t number = ErrnoOf(error);
        const std::string text = port->errorString().toStdString();
        if (error != QSerialPort::ResourceError) {
            // A failed read or write leaves the port open; the owner may report it.
            uComm3::Trace(LinkName() + ": " + text, 5);
            SetError(number, text);
            Raise(&uComm3::Error, number, text, 2);
            return;
        }
        // The device went away (a USB adapter pulled out): the link is over.
        if (!Deliver(port, 2)) {
            return;
        }
        uComm3::Trace(LinkName() + ": the port closed (" + text + ")", 5);
        CloseOutgoing();
        const uint64_t generation = LinkGeneration;
        SetError(number, text);
        if (!Raise(&uComm3::StateChanged) || generation != LinkGeneration) {
            return;
        }
        if (!Raise(&uComm3::Closed) || generation != LinkGeneration) {
            return;
        }
        if (!Raise(&uComm3::ConnectionLost) || generation != LinkGeneration) {
            return;
        }
        Raise(&uComm3::Error, number, text, 2);
    }

    bool OpenSerial(int32_t comPort, int32_t handshaking, const std::string& commSettings) {
        SerialSettings settings;
        if (!ReadSerialSettings(commSettings, settings)) {
            SetError(EINVAL, "The serial settings \"" + commSettings + "\" cannot be read");
            return false;
        }
        const std::string path = uComm3::SerialDevicePath(comPort);
        QSerialPort* port = new QSerialPort(this);
        port->setPortName(QString::fromStdString(TextCodec::ToUtf8(path)));
        bool opened = port->open(QIODevice::ReadWrite);
        opened = opened && port->setBaudRate(settings.Baud) && port->setParity(settings.Parity) &&
                 port->setDataBits(settings.DataBits) && port->setStopBits(settings.StopBits) &&
                 port->setFlowControl(FlowControlOf(handshaking));
        if (!opened) {
            SetError(ErrnoOf(port->error()),
                     "COM" + Number(comPort) + " (" + path + "): " + port->errorString().toStdString());
            port->close();
            delete port;
            return false;
        }
        port->setReadBufferSize(kReadBufferBytes);
        Serial = port;
        ComPort = comPort;
        Active = true;
        State = LinkState::Connected;
        connect(port, &QIODevice::readyRead, this, [this, port] { OnReadyRead(port, 2); });
        connect(port, &QSerialPort::errorOccurred, this,
                [this, port](QSerialPort::SerialPortError error) { OnSerialError(port, error); });
        // Reported from the event loop, as a TCP link's connection is.
        QTimer::singleShot(0, port, [this, port] { OnSerialUp(port); });
        Detail(LinkName() + ": opened " + path);
        return true;
    }

    // ---- Sending ----

    // A piece of a line (SendPiece) goes out even while the line is open; anything else waits
    // for the line's end.
    bool WriteTo(QIODevice* device, const QByteArray& bytes, int32_t index, bool piece = false) {
        if (Accepted* accepted = AcceptedAt(index); accepted != nullptr) {
            // A peer that has only closed its sending side still takes what it is sent.
            if (accepted->Condemned || accepted->Output->Broken()) {
                return false;
            }
            // An answer is queued whole while the queue is below the bound (the peer's input is
            // held until it is again); only notifications can reach a full queue.
            const qint64 unsent = accepted->Unsent();
            if (unsent >= kMaxUnsentBytes && unsent + bytes.size() > kHardUnsentBytes) {
                Condemn(index, "has " + Number(unsent) + " bytes not yet taken by its peer");
                return false;
            }
            if (accepted->LineOpen && !piece) {
                accepted->Deferred.append(bytes);
            } else {
                accepted->Output->Append(bytes);
            }
            WatchStall(index);
            return true;
        }
        const qint64 unsent = device->bytesToWrite();
        if (unsent + bytes.size() > kMaxUnsentBytes) {
            uComm3::Trace("uComm3: connection " + Number(index) + " has " + Number(unsent) +
                              " bytes not yet taken by its peer; " + Number(bytes.size()) +
                              " bytes were dropped",
                          5);
            return false;
        }
        return device->write(bytes) == bytes.size();
    }

    QIODevice* OutgoingDevice() const {
        if (Serial != nullptr) {
            return Serial;
        }
        if (Outgoing != nullptr && State == LinkState::Connected) {
            return Outgoing;
        }
        return nullptr;
    }
};

uComm3::uComm3() : m_impl(new Impl(*this)) {}

uComm3::~uComm3() {
    m_impl->Owner = nullptr;
    m_impl->CloseOutgoing();
    m_impl->CloseListener();
    m_impl->CloseAccepted();
    if (m_impl->Depth > 0) {
        // Destroyed inside one of its own events: the slot that raised it still runs.
        NestedEventLoops::DeleteAtTopLevel(m_impl);
    } else {
        delete m_impl;
    }
}

int16_t uComm3::ConnectionCount() const {
    return static_cast<int16_t>(m_impl->OpenConnections(""));
}

bool uComm3::IsListening() const {
    return m_impl->Server != nullptr && m_impl->Server->isListening();
}

bool uComm3::IsConnected() const {
    return m_impl->OutgoingDevice() != nullptr;
}

bool uComm3::IsActive() const {
    return m_impl->Active;
}

std::string uComm3::ConnectedAddress() const {
    return m_impl->Serial == nullptr ? ConnectionAddress(2) : "";
}

int32_t uComm3::ListeningPort() const {
    return IsListening() ? m_impl->Server->serverPort() : 0;
}

std::string uComm3::ConnectionAddress(int32_t index) const {
    if (index == 2) {
        const QTcpSocket* socket = m_impl->Outgoing;
        return socket != nullptr && m_impl->State == Impl::LinkState::Connected
                   ? PlainAddress(socket->peerAddress())
                   : "";
    }
    const auto found = m_impl->Connections.find(index - 2);
    return found != m_impl->Connections.end() ? found->second.Address : "";
}

bool uComm3::ConnectionIsOpen(int32_t index) const {
    const auto found = m_impl->Connections.find(index - 2);
    if (index < 3 || found == m_impl->Connections.end()) {
        return false;
    }
    const Impl::Accepted& accepted = found->second;
    return !accepted.Down && !accepted.Condemned && !PeerHasLeft(accepted.Socket);
}

bool uComm3::ConnectionTakesOutput(int32_t index) const {
    const auto found = m_impl->Connections.find(index - 2);
    if (index < 3 || found == m_impl->Connections.end()) {
        return false;
    }
    const Impl::Accepted& accepted = found->second;
    return !accepted.Condemned && !accepted.Output->PeerGone();
}

int64_t uComm3::UnsentBytes(int32_t index) const {
    if (index == 2) {
        const QIODevice* device = m_impl->OutgoingDevice();
        return device != nullptr ? device->bytesToWrite() : 0;
    }
    const auto found = m_impl->Connections.find(index - 2);
    return index >= 3 && found != m_impl->Connections.end() ? found->second.Unsent() : 0;
}

bool uComm3::OutputFull(int32_t index) const {
    return UnsentBytes(index) >= kMaxUnsentBytes;
}

int32_t uComm3::LastErrorNumber() const {
    return m_impl->ErrorNumber;
}

std::string uComm3::LastErrorText() const {
    return m_impl->ErrorText;
}

bool uComm3::Listen() {
    if (Port < 0 || Port > 65535) {
        m_impl->SetError(EINVAL, "The port " + Number(Port) + " is not a port number");
        return false;
    }
    if (IsListening()) {
        if (Port == 0 || Port == m_impl->Server->serverPort()) {
            return true;
        }
        m_impl->CloseListener();
    }
    QTcpServer* server = new QTcpServer(m_impl);
    const quint16 port = static_cast<quint16>(Port);
    // The dual-stack address takes IPv4 and IPv6 peers alike; a machine without IPv6 takes IPv4.
    bool listening = server->listen(QHostAddress::Any, port);
    if (!listening && server->serverError() != QAbstractSocket::AddressInUseError) {
        listening = server->listen(QHostAddress::AnyIPv4, port);
    }
    if (!listening) {
        m_impl->SetError(ErrnoOf(server->serverError()), server->errorString().toStdString());
        uComm3::Trace("uComm3: could not listen on port " + Number(Port) + " (" + m_impl->ErrorText + ")", 5);
        delete server;
        return false;
    }
    m_impl->Server = server;
    RaiseFileLimit();
    QObject::connect(server, &QTcpServer::newConnection, m_impl,
                     [impl = m_impl, server] { impl->OnNewConnection(server); });
    QObject::connect(server, &QTcpServer::acceptError, m_impl,
                     [impl = m_impl, server](QAbstractSocket::SocketError) { impl->OnAcceptError(server); });
    m_impl->Detail(m_impl->ListenerName() + ": listening");
    return true;
}

void uComm3::StopListening() {
    m_impl->CloseListener();
}

bool uComm3::Connect() {
    m_impl->CloseOutgoing();
    const std::string target = GeneralHelper::UnquoteText(ToText(ToBytes(RemoteHost).trimmed()));
    if (AllDigits(target)) {
        int64_t comPort = 0;
        if (!ReadNumberInRange(target, 1, 255, comPort)) {
            m_impl->SetError(EINVAL, "COM" + target + " is not a serial port");
            return false;
        }
        if (!m_impl->OpenSerial(static_cast<int32_t>(comPort), Handshaking, CommSettings)) {
            uComm3::Trace("uComm3: could not open " + m_impl->ErrorText, 5);
            return false;
        }
        return true;
    }
    std::string host;
    quint16 port = 0;
    if (!ReadHostAndPort(target, host, port)) {
        m_impl->SetError(EINVAL, "\"" + RemoteHost + "\" is not a host and a port joined by a colon");
        uComm3::Trace("uComm3: could not connect: " + m_impl->ErrorText, 5);
        return false;
    }
    m_impl->OutgoingHost = host;
    m_impl->OutgoingPort = port;
    m_impl->Active = true;
    m_impl->OutageReported = false;
    m_impl->State = Impl::LinkState::Opening;
    // The first attempt starts from the event loop, so whatever it meets is reported as an
    // event and never inside this call.
    m_impl->RetryTimer->start(0);
    return true;
}

void uComm3::HoldInput(int32_t index, bool hold) {
    QIODevice* device = nullptr;
    if (index == 2) {
        device = m_impl->Outgoing != nullptr ? static_cast<QIODevice*>(m_impl->Outgoing)
                                             : static_cast<QIODevice*>(m_impl->Serial);
        if (device == nullptr) {
            return;
        }
        m_impl->OutgoingHeld = hold;
    } else if (Impl::Accepted* accepted = m_impl->AcceptedAt(index)) {
        device = accepted->Socket;
        accepted->InputHeld = hold;
        m_impl->UpdateProtection(*accepted);
    } else {
        return;
    }
    // Let go, what waited goes on from the next turn (and a peer that left meanwhile is
    // closed once it has all been handed over).
    if (!hold) {
        m_impl->QueueDelivery(device, index);
    }
}

void uComm3::KeepOpen(int32_t index, bool keep) {
    Impl::Accepted* accepted = m_impl->AcceptedAt(index);
    if (accepted == nullptr) {
        return;
    }
    accepted->KeptOpen = keep;
    m_impl->UpdateProtection(*accepted);
    // Let go, a peer that left meanwhile is closed once its input has been handed over.
    if (!keep) {
        m_impl->QueueDelivery(accepted->Socket, index);
    }
}

bool uComm3::SendPiece(const std::string& text, int32_t index, bool lineEnded) {
    Impl::Accepted* accepted = m_impl->AcceptedAt(index);
    if (accepted == nullptr) {
        return false;
    }
    accepted->LineOpen = true;
    const bool sent = m_impl->WriteTo(accepted->Socket, ToBytes(text), index, true);
    // The write may have condemned the connection; the entry is still there until the close.
    accepted = m_impl->AcceptedAt(index);
    if (accepted != nullptr && (lineEnded || !sent)) {
        accepted->LineOpen = false;
        if (!accepted->Deferred.isEmpty() && !accepted->Condemned) {
            accepted->Output->Append(accepted->Deferred);
        }
        accepted->Deferred.clear();
    }
    return sent;
}

void uComm3::Disconnect() {
    m_impl->CloseOutgoing();
}

void uComm3::CloseAll() {
    m_impl->CloseOutgoing();
    m_impl->CloseListener();
    m_impl->CloseAccepted();
}

bool uComm3::CloseConnection(int32_t index) {
    if (index == 2) {
        const bool open = m_impl->Active;
        Disconnect();
        return open;
    }
    const auto found = m_impl->Connections.find(index - 2);
    if (index < 3 || found == m_impl->Connections.end()) {
        return false;
    }
    const int32_t ordinal = found->first;
    Impl::Accepted accepted = std::move(found->second);
    m_impl->Connections.erase(found);
    Impl::SlotScope scope(*m_impl);
    m_impl->RetireAccepted(accepted);
    m_impl->Detail("uComm3: connection " + Number(index) + " closed here");
    m_impl->Raise(&uComm3::ConnectionClosed, ordinal);
    return true;
}

bool uComm3::Send(const std::string& text, int32_t index, int32_t exceptIndex) {
    bool sent = false;
    // Converted only for a connection that is there: an answer can run to megabytes.
    QByteArray bytes;
    const bool there = index == 0 || (index == 2 && m_impl->OutgoingDevice() != nullptr) ||
                       (index >= 3 && m_impl->Connections.count(index - 2) > 0);
    if (there) {
        bytes = ToBytes(text);
    }
    if (index == 0) {
        if (QIODevice* device = m_impl->OutgoingDevice(); device != nullptr && exceptIndex != 2) {
            m_impl->WriteTo(device, bytes, 2);
        }
        for (const auto& entry : m_impl->Connections) {
            if (entry.first + 2 != exceptIndex) {
                m_impl->WriteTo(entry.second.Socket, bytes, entry.first + 2);
            }
        }
        sent = true;
    } else if (index == 2) {
        QIODevice* device = m_impl->OutgoingDevice();
        sent = device != nullptr && m_impl->WriteTo(device, bytes, 2);
    } else if (const auto found = m_impl->Connections.find(index - 2);
               index >= 3 && found != m_impl->Connections.end()) {
        sent = m_impl->WriteTo(found->second.Socket, bytes, index);
    }
    if (sent) {
        Impl::SlotScope scope(*m_impl);
        m_impl->Raise(&uComm3::DataSent, text, index);
    }
    return sent;
}

bool uComm3::AddressInList(const std::string& address, const std::string& hostList) {
    const QHostAddress peer(TextCodec::ToQString(address));
    for (const QString& item : TextCodec::ToQString(hostList).split(QLatin1Char(','))) {
        const QString entry = item.trimmed();
        if (entry.isEmpty()) {
            continue;
        }
        const QHostAddress allowed(entry);
        if (!allowed.isNull() ? allowed.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4)
                              : GeneralHelper::SameTextNoCase(TextCodec::FromQString(entry), address)) {
            return true;
        }
    }
    return false;
}

std::string uComm3::FirstEntryNotAnAddress(const std::string& hostList) {
    for (const QString& item : TextCodec::ToQString(hostList).split(QLatin1Char(','))) {
        const QString entry = item.trimmed();
        if (!entry.isEmpty() && QHostAddress(entry).isNull()) {
            return TextCodec::FromQString(entry);
        }
    }
    return {};
}

void uComm3::SetTraceHandler(TraceHandler handler) {
    g_traceHandler = std::move(handler);
}

void uComm3::Trace(const std::string& line, int32_t level) {
    if (g_traceHandler) {
        const TraceHandler handler = g_traceHandler;
        handler(line, level);
    }
}

std::string uComm3::SerialDevicePath(int32_t comPort) {
    const std::string file = FileHelper::JoinPath(FileHelper::SpecialFolder(35), "SerialPorts.ini");
    const std::string mapped = IniRegistryHelper::ReadIniString("Ports", "COM" + Number(comPort), "", file);
    if (!mapped.empty()) {
        return mapped;
    }
    return "/dev/ttyS" + Number(comPort - 1);
}
