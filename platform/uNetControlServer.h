// The station-playout control server: a listener through which one client at a time takes
// control of this system, gives it command lines, asks for its status text and receives its
// messages, speaking the control-link protocol (docs/control-link.md).
//
// Only clients on the hosts of AllowedHosts may take control or read the status; every other
// request is answered "DENY". Events are raised on the user-interface thread, one at a time;
// a handler may stop, close or destroy the server.
#pragma once

#include "platform/uComm3.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// Who a client is: the name it greeted with, and its host and address as the connection gives
// them (both the peer's address: no name lookup is made, so a slow name server never stalls
// the program).
struct NetClientDetails {
    std::string ClientName;
    std::string ClientHost;
    std::string ClientAddress;
};

class ControlLinkFramer;

class uNetControlServer {
public:
    // State bits.
    static constexpr int32_t StateListening = 1;
    static constexpr int32_t StateControlled = 2;

    uNetControlServer();
    ~uNetControlServer();
    uNetControlServer(const uNetControlServer&) = delete;
    uNetControlServer& operator=(const uNetControlServer&) = delete;

    // The program's name; kept for the callers, the protocol does not carry it.
    std::string HostApplication;
    // The hosts whose clients may take control: addresses separated by commas (blanks around
    // them ignored), compared as addresses ("::1" matches "0:0:0:0:0:0:0:1"). Names are not
    // looked up. Read at each request.
    std::string AllowedHosts = "127.0.0.1,::1";
    // As uComm3's.
    int32_t DebugLevel = 0;
    int32_t MaxConnectionsPerHost = 16;
    int32_t MaxConnections = 64;

    // StateListening while listening, StateControlled while a client has control.
    int32_t State() const;
    // The client in control; nothing while nobody has it.
    std::optional<NetClientDetails> ControllingClient() const;
    // The port listened on (the one the system picked for port 0); 0 while not listening.
    int32_t ListeningPort() const;
    int32_t LastErrorNumber() const;
    std::string LastErrorText() const;

    // Listens on the port; already listening there is success and changes nothing. False,
    // with LastErrorNumber and LastErrorText, when the port cannot be opened.
    bool StartListening(int32_t port);
    // One command line to the client in control ("MSG " + text); a text holding line breaks
    // goes as one MSG line per line. False when nobody has control or a line is longer than
    // the protocol allows (traced, nothing sent).
    bool SendCommand(const std::string& text);
    // Holds the input of the client in control (no more command lines reach CommandReceived
    // until it is let go; past 64 KiB waiting the client is slowed), or lets it go.
    void HoldInput(bool hold);
    // Stops listening; connected clients stay, and so does control.
    void StopServer();
    // Closes every client connection. A client in control is told "REVOKE" first, and
    // ControlEnded follows.
    void CloseServer();

    // Events. The client details are never null from this server; handlers take null too.
    std::function<void(const NetClientDetails* client)> ControlGranted;
    std::function<void(const NetClientDetails* client)> ControlDenied;
    std::function<void(const NetClientDetails* client)> ControlEnded;
    // One command line from the client in control, without its line end.
    std::function<void(const std::string& command)> CommandReceived;
    // The handler puts the status text into its argument; lines end with CR LF.
    std::function<void(std::string& statusText)> StatusRequest;

private:
    struct Client;

    void OnConnectionOpened(int32_t ordinal, const std::string& address);
    void OnConnectionClosed(int32_t ordinal);
    void OnDataArrival(const std::string& text, int32_t index);
    // False when the server was destroyed or the client left meanwhile.
    bool HandleLine(int32_t index, uint64_t clientId, const std::string& line);
    bool IsClient(int32_t index, uint64_t clientId) const;
    bool IsAllowed(const std::string& address) const;
    NetClientDetails Details(int32_t index) const;
    // False, traced, for a line longer than the protocol allows.
    bool SendLine(int32_t index, const std::string& line);
    // Runs a copy of the handler; False when the server was destroyed meanwhile.
    template <typename Event, typename... Values> bool Raise(const Event& event, Values&&... values);

    // Expires when the server is destroyed, which a handler may do.
    std::shared_ptr<bool> m_life;
    std::map<int32_t, std::unique_ptr<Client>> m_clients; // by connection index
    uint64_t m_lastClientId = 0;
    int32_t m_controller = 0; // connection index of the client in control, 0 none
    uComm3 m_comm;
};
