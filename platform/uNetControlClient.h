// The client side of the control link (docs/control-link.md): one link to a content server
// that greets it, may ask it for control, passes message lines both ways and reports the
// link's state and the control the server gives and takes through events.
//
// States: 0 no link, 1 connecting, 2 connected (HELLO sent), 3 control requested, 4 in
// control. "DENY" and "REVOKE" bring the link back to 2. Entering 4 raises ControlGained,
// leaving it (for whatever reason) ControlLost; every change of state raises StateChanged.
//
// Events are raised on the user-interface thread, one at a time, each handler running before
// the client goes on; a handler may connect, disconnect or destroy the client. Disconnect
// raises StateChanged (and ControlLost when the link was in control) but never leads to
// ReconnectNeeded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class uNetControlClient {
public:
    static constexpr int32_t StateDisconnected = 0;
    static constexpr int32_t StateConnecting = 1;
    static constexpr int32_t StateConnected = 2;
    static constexpr int32_t StateRequesting = 3;
    static constexpr int32_t StateControlling = 4;

    uNetControlClient();
    ~uNetControlClient();
    uNetControlClient(const uNetControlClient&) = delete;
    uNetControlClient& operator=(const uNetControlClient&) = delete;

    // How long after a failed or lost link ReconnectNeeded is raised (with reconnect asked for).
    int32_t ReconnectDelayMs = 5000;
    // 0: only failures are traced; otherwise every line in and out too.
    int32_t DebugLevel = 0;

    int32_t State() const;
    // The server and port of the last Connect.
    const std::string& Server() const;
    int32_t Port() const;

    // Opens the link to server:port, closing an earlier one first. Once it is up the client
    // sends "HELLO " + applicationName and, with requestControl 1, "REQUEST". With reconnect 1
    // a link that fails or is lost raises ReconnectNeeded once, ReconnectDelayMs later. False
    // (traced) for an empty server, a port outside 1..65535 or a name holding a line break.
    bool Connect(const std::string& server, int32_t port, int32_t requestControl, int32_t reconnect,
                 const std::string& applicationName);
    // Closes the link and forgets a pending reconnect; harmless when closed.
    void Disconnect();
    // Sends "MSG " + message. False, traced, outside states 2 to 4, for a text holding CR or
    // LF, or for one longer than a control-link line may be.
    bool Send(const std::string& message);

    // A reconnect is waiting for its delay to pass.
    bool ReconnectPending() const;
    // Ends the reconnect delay now (tests, which do not wait on the wall clock); nothing when
    // none is pending.
    void FireReconnectTimer();

    // Events.
    std::function<void()> StateChanged;
    std::function<void()> ReconnectNeeded;
    // The text of one "MSG" line from the server, unchanged.
    std::function<void(const std::string& message)> MessageReceived;
    std::function<void()> ControlLost;
    std::function<void()> ControlGained;

private:
    class Impl;
    // A Qt object; released from the event loop when the client is destroyed inside an event.
    Impl* m_impl;
};
