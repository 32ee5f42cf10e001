// The station-playout control server over the socket component and the control-link lines.
#include "platform/uNetControlServer.h"

#include "platform/ControlLinkFramer.h"
#include "platform/GeneralHelper.h"

#include <utility>
#include <vector>

// Speaks the control link to its clients over a socket component: text that arrives goes through
// the client's own framer, HandleLine acts on each complete line, and SendLine sends the answers.
// Clients are kept by connection index, and m_controller holds the index of the one in control.
// Handlers run through Raise and may close or destroy the server, so code that goes on after an
// event first checks that the server lives and that the same client still sits at its index.
struct uNetControlServer::Client {
    // Unlike the connection index it is never given twice, so IsClient can tell a newcomer at an
    // index from the client that was there before.
    uint64_t Id = 0;
    std::string Name;
    std::string Address;
    ControlLinkFramer Framer;
};

// The callbacks capture this, which holds because the server cannot be copied and m_comm, its last
// member, is destroyed first.
uNetControlServer::uNetControlServer() : m_life(std::make_shared<bool>(true)) {
    m_comm.ConnectionOpened = [this](int32_t ordinal, const std::string& address) {
        OnConnectionOpened(ordinal, address);
    };
    m_comm.ConnectionClosed = [this](int32_t ordinal) { OnConnectionClosed(ordinal); };
    m_comm.DataArrival = [this](const std::string& text, int32_t index) { OnDataArrival(text, index); };
}

uNetControlServer::~uNetControlServer() {
    // Drops the only strong reference, so a Raise still on the stack finds its weak pointer
    // expired.
    m_life.reset();
}

template <typename Event, typename... Values>
bool uNetControlServer::Raise(const Event& event, Values&&... values) {
    // What is needed after the call lives in locals: the handler may destroy the server, or
    // replace the very event being raised. An event without a handler counts as survived.
    const std::weak_ptr<bool> life = m_life;
    const Event handler = event;
    if (handler) {
        handler(std::forward<Values>(values)...);
    }
    return !life.expired();
}

int32_t uNetControlServer::State() const {
    return (m_comm.IsListening() ? StateListening : 0) | (m_controller != 0 ? StateControlled : 0);
}

std::optional<NetClientDetails> uNetControlServer::ControllingClient() const {
    if (m_controller == 0) {
        return std::nullopt;
    }
    return Details(m_controller);
}

void uNetControlServer::HoldInput(bool hold) {
    // Without a controller the request is dropped, not remembered for the next client to gain
    // control.
    if (m_controller != 0) {
        m_comm.HoldInput(m_controller, hold);
    }
}

int32_t uNetControlServer::ListeningPort() const {
    return m_comm.ListeningPort();
}

int32_t uNetControlServer::LastErrorNumber() const {
    return m_comm.LastErrorNumber();
}

std::string uNetControlServer::LastErrorText() const {
    return m_comm.LastErrorText();
}

bool uNetControlServer::StartListening(int32_t port) {
    // The settings are copied here, so a later change reaches m_comm only with the next
    // StartListening.
    m_comm.DebugLevel = DebugLevel;
    m_comm.MaxConnectionsPerHost = MaxConnectionsPerHost;
    m_comm.MaxConnections = MaxConnections;
    m_comm.Port = port;
    return m_comm.Listen();
}

bool uNetControlServer::SendCommand(const std::string& text) {
    if (m_controller == 0) {
        return false;
    }
    ControlLinkFramer framer;
    std::vector<std::string> lines = framer.Append(text + ControlLinkFramer::LineEnd);
    // An empty list also comes from a text whose only line was dropped for its length. The added
    // line makes the check below run once, so that such a text is refused instead of reported as
    // sent.
    if (lines.empty()) {
        lines.push_back("");
    }
    for (const std::string& line : lines) {
        // The 4 is the length of "MSG ": a line of MaxLineBytes - 3 bytes would be one byte too
        // long with it. All lines are checked before the first is sent, so a refused command
        // leaves no part on the link.
        if (framer.TakeDroppedLines() > 0 || line.size() + 4 > ControlLinkFramer::MaxLineBytes) {
            uComm3::Trace("uNetControlServer: a command of " + GeneralHelper::LongToText(text.size()) +
                              " bytes holds a line longer than a control-link line may be; it was not sent",
                          5);
            return false;
        }
    }
    for (const std::string& line : lines) {
        SendLine(m_controller, "MSG " + line);
    }
    return true;
}

void uNetControlServer::StopServer() {
    m_comm.StopListening();
}

void uNetControlServer::CloseServer() {
    std::optional<NetClientDetails> ended;
    if (m_controller != 0) {
        // REVOKE has to go out while the connection is open, and the details must be copied before
        // m_clients is cleared.
        SendLine(m_controller, "REVOKE");
        ended = Details(m_controller);
        m_controller = 0;
    }
    // Client and controller are forgotten before the connections close, so a ConnectionClosed
    // raised by CloseAll finds no client and cannot raise ControlEnded a second time.
    m_clients.clear();
    m_comm.CloseAll();
    if (ended) {
        uComm3::Trace(
            "uNetControlServer: control of " + ended->ClientAddress + " ended by closing the server", 10);
        Raise(ControlEnded, &*ended);
    }
}

void uNetControlServer::OnConnectionOpened(int32_t ordinal, const std::string& address) {
    auto client = std::make_unique<Client>();
    client->Id = ++m_lastClientId;
    client->Address = address;
    // Ordinals lie 2 below the connection index that DataArrival and Send use: ordinal 0 is stored
    // under 2. With ordinals from 0 up, no client gets the 0 that means nobody is in control.
    m_clients[ordinal + 2] = std::move(client);
    if (DebugLevel != 0) {
        uComm3::Trace("uNetControlServer: " + address + " connected", 10);
    }
}

void uNetControlServer::OnConnectionClosed(int32_t ordinal) {
    const int32_t index = ordinal + 2;
    if (m_clients.find(index) == m_clients.end()) {
        return;
    }
    // Copied before the erase, since the event still needs the name and address.
    const NetClientDetails details = Details(index);
    m_clients.erase(index);
    if (m_controller != index) {
        return;
    }
    // Leaving is how a client gives control back.
    m_controller = 0;
    Raise(ControlEnded, &details);
}

void uNetControlServer::OnDataArrival(const std::string& text, int32_t index) {
    const auto found = m_clients.find(index);
    if (found == m_clients.end()) {
        return;
    }
    Client& client = *found->second;
    // Kept apart from client, whose reference is dead once a handler lets the client go.
    const uint64_t clientId = client.Id;
    const std::vector<std::string> lines = client.Framer.Append(text);
    if (const int32_t dropped = client.Framer.TakeDroppedLines(); dropped > 0) {
        uComm3::Trace("uNetControlServer: " + GeneralHelper::LongToText(dropped) + " line(s) from " +
                          client.Address + " longer than " +
                          GeneralHelper::LongToText(ControlLinkFramer::MaxLineBytes) + " bytes were dropped",
                      5);
    }
    for (const std::string& line : lines) {
        // On false neither the server nor the client may be touched again; the lines left over
        // from this arrival are discarded.
        if (!HandleLine(index, clientId, line)) {
            return;
        }
    }
}

bool uNetControlServer::IsClient(int32_t index, uint64_t clientId) const {
    const auto found = m_clients.find(index);
    return found != m_clients.end() && found->second->Id == clientId;
}

bool uNetControlServer::HandleLine(int32_t index, uint64_t clientId, const std::string& line) {
    // "MSG PLAY 3" gives the verb "MSG" and the rest "PLAY 3"; a line without a blank is all verb.
    const std::size_t blank = line.find(' ');
    const std::string verb = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    const auto is = [&verb](const char* word) { return GeneralHelper::SameTextNoCase(verb, word); };
    Client& client = *m_clients.at(index);

    if (is("HELLO")) {
        client.Name = rest;
        return true;
    }
    // REQUEST and STATUS? take nothing after them: a line with more is not one the link knows
    // ("REQUEST now" takes no control), refused as any other.
    const bool nothingAfter = rest.find_first_not_of(' ') == std::string::npos;
    if (is("REQUEST") && nothingAfter) {
        const NetClientDetails details = Details(index);
        if (!IsAllowed(client.Address)) {
            uComm3::Trace("uNetControlServer: control refused to " + client.Address +
                              ", which is not one of the allowed hosts",
                          5);
            SendLine(index, "DENY");
            // The order matters: IsClient reads members, so it may run only after Raise has
            // reported the server alive.
            return Raise(ControlDenied, &details) && IsClient(index, clientId);
        }
        // A repeated REQUEST from the controller is confirmed again but raises no second
        // ControlGranted.
        if (m_controller == index) {
            SendLine(index, "GRANT");
            return true;
        }
        if (m_controller != 0) {
            SendLine(index, "DENY");
            return Raise(ControlDenied, &details) && IsClient(index, clientId);
        }
        // Set, and GRANT sent, before the event, so a handler can already call SendCommand and its
        // lines follow the GRANT.
        m_controller = index;
        SendLine(index, "GRANT");
        return Raise(ControlGranted, &details) && IsClient(index, clientId);
    }
    if (is("MSG")) {
        if (m_controller != index) {
            SendLine(index, "DENY");
            return true;
        }
        return Raise(CommandReceived, rest) && IsClient(index, clientId);
    }
    if (is("STATUS?") && nothingAfter) {
        if (!IsAllowed(client.Address)) {
            SendLine(index, "DENY");
            return true;
        }
        std::string status;
        if (!Raise(StatusRequest, status) || !IsClient(index, clientId)) {
            return false;
        }
        ControlLinkFramer framer;
        for (const std::string& statusLine : framer.Append(status + ControlLinkFramer::LineEnd)) {
            SendLine(index, "STATUS " + statusLine);
        }
        // Marks the end of the answer and is sent even when the status is empty.
        SendLine(index, "STATUS.");
        return true;
    }
    SendLine(index, "DENY");
    return true;
}

bool uNetControlServer::IsAllowed(const std::string& address) const {
    return uComm3::AddressInList(address, AllowedHosts);
}

NetClientDetails uNetControlServer::Details(int32_t index) const {
    const auto found = m_clients.find(index);
    if (found == m_clients.end()) {
        return {};
    }
    return NetClientDetails{found->second->Name, found->second->Address, found->second->Address};
}

bool uNetControlServer::SendLine(int32_t index, const std::string& line) {
    // The length is measured without the line end. A line that is too long is skipped whole, not
    // cut; in a status answer the other lines still go out.
    if (line.size() > ControlLinkFramer::MaxLineBytes) {
        uComm3::Trace("uNetControlServer: a line of " + GeneralHelper::LongToText(line.size()) +
                          " bytes is longer than a control-link line may be; it was not sent",
                      5);
        return false;
    }
    return m_comm.Send(line + ControlLinkFramer::LineEnd, index);
}
