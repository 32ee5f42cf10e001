// The control link's client on a Qt socket: the state machine, the lines and the reconnect delay.
#include "platform/uNetControlClient.h"

#include "platform/ControlLinkFramer.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/NestedEventLoops.h"
#include "platform/uComm3.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

// Peer text for a trace line: control bytes written "{XX}", so a line cannot be broken or
// forged, and cut short, so one message cannot flood the trace.
std::string TraceText(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : text.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            result += {'{', digits[byte >> 4], digits[byte & 15], '}'};
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

class uNetControlClient::Impl : public QObject {
public:
    explicit Impl(uNetControlClient& owner) : Owner(&owner), ReconnectTimer(new QTimer(this)) {
        ReconnectTimer->setSingleShot(true);
        connect(ReconnectTimer, &QTimer::timeout, this, [this] { OnReconnectTimer(); });
    }

    // Null once the client is destroyed; nothing of it may be touched then.
    uNetControlClient* Owner;
    QTcpSocket* Socket = nullptr;
    QTimer* ReconnectTimer;
    ControlLinkFramer Framer;
    int32_t State = StateDisconnected;
    std::string Server;
    int32_t Port = 0;
    std::string ApplicationName;
    bool RequestControl = false;
    bool Reconnect = false;
    // ControlGained was raised and ControlLost not yet.
    bool ControlReported = false;

    // Runs a copy of the owner's handler (it may replace itself). False when the client was
    // destroyed meanwhile: the caller returns at once.
    template <typename Event, typename... Values>
    bool Raise(Event uNetControlClient::*event, Values&&... values) {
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

    void Detail(const std::string& line) const {
        if (Owner != nullptr && Owner->DebugLevel != 0) {
            uComm3::Trace(line, 10);
        }
    }

    // Moves to the state and raises what the move means. ControlGained and ControlLost come in
    // pairs, each once, even when a handler moves the link on meanwhile (the nested move then
    // reports what it changed). False when the client was destroyed, or the link moved on or
    // was replaced by a handler, so the caller stops.
    bool MoveTo(int32_t state) {
        if (state == State) {
            return true;
        }
        const QTcpSocket* socket = Socket;
        State = state;
        if (!Raise(&uNetControlClient::StateChanged)) {
            return false;
        }
        if (State == StateControlling && !ControlReported) {
            ControlReported = true;
            if (!Raise(&uNetControlClient::ControlGained)) {
                return false;
            }
        } else if (State != StateControlling && ControlReported) {
            ControlReported = false;
            if (!Raise(&uNetControlClient::ControlLost)) {
                return false;
            }
        }
        return Socket == socket && State == state;
    }

    void ReleaseSocket() {
        if (Socket == nullptr) {
            return;
        }
        QTcpSocket* socket = Socket;
        Socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        // Its own signal may be on the stack.
        NestedEventLoops::DeleteAtTopLevel(socket);
    }

    bool WriteLine(const std::string& line) {
        if (Socket == nullptr) {
            return false;
        }
        Detail("uNetControlClient: out " + TraceText(line));
        const std::string bytes = line + ControlLinkFramer::LineEnd;
        return Socket->write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
    }

    void Open() {
        ReleaseSocket();
        Framer = ControlLinkFramer();
        Socket = new QTcpSocket(this);
        QTcpSocket* socket = Socket;
        connect(socket, &QTcpSocket::connected, this, [this, socket] {
            if (Socket == socket) {
                OnConnected();
            }
        });
        connect(socket, &QIODevice::readyRead, this, [this, socket] {
            if (Socket == socket) {
                OnReadyRead();
            }
        });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            if (Socket == socket) {
                OnLinkDown("the server closed the link");
            }
        });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
            if (Socket == socket) {
                OnLinkDown(socket->errorString().toStdString());
            }
        });
        socket->connectToHost(QString::fromStdString(Server), static_cast<quint16>(Port));
    }

    void OnConnected() {
        QTcpSocket* socket = Socket;
        WriteLine("HELLO " + ApplicationName);
        if (!MoveTo(StateConnected) || Socket != socket) {
            return;
        }
        if (RequestControl) {
            WriteLine("REQUEST");
            if (!MoveTo(StateRequesting)) {
                return;
            }
        }
    }

    void OnReadyRead() {
        QTcpSocket* socket = Socket;
        const QByteArray bytes = socket->readAll();
        const std::vector<std::string> lines =
            Framer.Append(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        const int32_t dropped = Framer.TakeDroppedLines();
        for (const std::string& line : lines) {
            if (!HandleLine(line) || Socket != socket) {
                return;
            }
        }
        if (dropped > 0) {
            // A server that sends such a line does not speak this protocol; whatever follows
            // on the link cannot be trusted to be cut right either.
            OnLinkDown("the server sent a line longer than " +
                       GeneralHelper::LongToText(static_cast<int32_t>(ControlLinkFramer::MaxLineBytes)) +
                       " bytes");
        }
    }

    // False when the client was destroyed or the link replaced meanwhile.
    bool HandleLine(const std::string& line) {
        Detail("uNetControlClient: in " + TraceText(line));
        const std::size_t blank = line.find(' ');
        const std::string verb = line.substr(0, blank);
        const auto is = [&verb](const char* word) { return GeneralHelper::SameTextNoCase(verb, word); };
        if (is("GRANT")) {
            return State == StateConnected || State == StateRequesting ? MoveTo(StateControlling) : true;
        }
        if (is("DENY") || is("REVOKE")) {
            return State == StateRequesting || State == StateControlling ? MoveTo(StateConnected) : true;
        }
        if (is("MSG")) {
            const std::string text = blank == std::string::npos ? "" : line.substr(blank + 1);
            const QTcpSocket* socket = Socket;
            return Raise(&uNetControlClient::MessageReceived, text) && Socket == socket;
        }
        // STATUS lines answer a question this client never asks; anything else is unknown.
        Detail("uNetControlClient: line ignored: " + TraceText(line));
        return true;
    }

    void OnLinkDown(const std::string& reason) {
        uComm3::Trace("uNetControlClient: link to " + Server + ":" + GeneralHelper::LongToText(Port) +
                          " down: " + reason,
                      5);
        ReleaseSocket();
        if (Reconnect) {
            ReconnectTimer->start(Owner != nullptr ? Owner->ReconnectDelayMs : 5000);
        }
        MoveTo(StateDisconnected);
    }

    void OnReconnectTimer() {
        ReconnectTimer->stop();
        Raise(&uNetControlClient::ReconnectNeeded);
    }

    void Close() {
        ReconnectTimer->stop();
        Reconnect = false;
        ReleaseSocket();
    }
};

uNetControlClient::uNetControlClient() : m_impl(new Impl(*this)) {}

uNetControlClient::~uNetControlClient() {
    m_impl->Owner = nullptr;
    m_impl->Close();
    NestedEventLoops::DeleteAtTopLevel(m_impl);
}

int32_t uNetControlClient::State() const {
    return m_impl->State;
}

const std::string& uNetControlClient::Server() const {
    return m_impl->Server;
}

int32_t uNetControlClient::Port() const {
    return m_impl->Port;
}

bool uNetControlClient::Connect(const std::string& server, int32_t port, int32_t requestControl,
                                int32_t reconnect, const std::string& applicationName) {
    Disconnect();
    if (server.empty() || port < 1 || port > 65535 ||
        applicationName.find_first_of("\r\n") != std::string::npos) {
        uComm3::Trace("uNetControlClient: cannot connect to \"" + TraceText(server) + "\" port " +
                          GeneralHelper::LongToText(port) + " as \"" + TraceText(applicationName) + "\"",
                      5);
        return false;
    }
    m_impl->Server = server;
    m_impl->Port = port;
    m_impl->RequestControl = requestControl == 1;
    m_impl->Reconnect = reconnect == 1;
    m_impl->ApplicationName = applicationName;
    m_impl->Open();
    m_impl->MoveTo(StateConnecting);
    return true;
}

void uNetControlClient::Disconnect() {
    m_impl->Close();
    m_impl->MoveTo(StateDisconnected);
}

bool uNetControlClient::Send(const std::string& message) {
    if (m_impl->State < StateConnected) {
        uComm3::Trace("uNetControlClient: not connected, message dropped: " + TraceText(message), 5);
        return false;
    }
    if (message.find_first_of("\r\n") != std::string::npos) {
        uComm3::Trace("uNetControlClient: a message holding a line break was not sent", 5);
        return false;
    }
    if (message.size() + 4 > ControlLinkFramer::MaxLineBytes) {
        uComm3::Trace("uNetControlClient: a message of " +
                          GeneralHelper::LongToText(static_cast<int32_t>(message.size())) +
                          " bytes is longer than a control-link line may be; it was not sent",
                      5);
        return false;
    }
    return m_impl->WriteLine("MSG " + message);
}

bool uNetControlClient::ReconnectPending() const {
    return m_impl->ReconnectTimer->isActive();
}

void uNetControlClient::FireReconnectTimer() {
    if (m_impl->ReconnectTimer->isActive()) {
        m_impl->OnReconnectTimer();
    }
}
