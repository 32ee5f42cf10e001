// One split's link to its on-air content server: opening it with the split's settings, its
// state in the "kvtcontrol" panel, the split's now-playing items sent to the server, and the
// server's messages answered, passed on to the network master and logged.
#pragma once

#include "platform/uNetControlClient.h"

#include <cstdint>
#include <optional>
#include <string>

class cSplit;
class ISplitDisplayView;

class KVTLink {
public:
    static constexpr int32_t DefaultPortBase = 6900;
    // A message the master takes as one command line holds no line break and no NUL, and
    // fits a line of the master's protocol.
    static constexpr std::size_t MaxForwardedBytes = 8 * 1024;

    explicit KVTLink(ISplitDisplayView& view, int32_t portBase = DefaultPortBase);
    KVTLink(const KVTLink&) = delete;
    KVTLink& operator=(const KVTLink&) = delete;

    // The split whose settings and items the link uses; null unbinds it.
    void SetSplit(cSplit* split) { m_split = split; }

    // Closes the link and opens it again with the split's server and port (the port base +
    // KVTControlPort) as "LumNet." + this computer's name, asking for control and for
    // reconnects. With no server configured only the panel changes.
    void ConnectToKVT();
    // Shows the link's state in the "kvtcontrol" panel.
    void UpdateKVTStatus();
    // "SET LOG CURRENTITEMS," + the split's now-playing items to the server, whatever the
    // link's state. False when there is no split or it gives no list.
    bool SendCurrentInfoToKVT();
    // One message of the coordinator's to the server.
    bool Send(const std::string& message) { return m_client.Send(message); }
    void Disconnect() { m_client.Disconnect(); }
    int32_t State() const { return m_client.State(); }
    // The port the split's settings point at.
    int32_t ServerPort() const;
    uNetControlClient& Client() { return m_client; }

    // The client's events.
    void OnStateChanged();
    void OnReconnectNeeded();
    void OnMessageReceived(const std::string& message);
    void OnControlLost();
    void OnControlGained();

private:
    ISplitDisplayView& m_view;
    const int32_t m_portBase;
    cSplit* m_split = nullptr;
    uNetControlClient m_client;
    // What the panel shows, so only changes reach the widget.
    std::optional<std::string> m_shownText;
    std::optional<int32_t> m_shownColour;
};
