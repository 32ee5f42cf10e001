// The network manager as the main window's logic reaches it.
#include "mainwindow/cMainWindowNetwork.h"

#include "network/cNetworkManager.h"

// Passes each request of the main window's logic to the network manager and hands back its answer,
// keeping no state or cached result. Sends go straight through, while link states are read from
// the manager's net control, remote and serial objects at the moment of the call. Controlling
// client and peer details are turned into plain strings and a NetworkPeer, so callers need none of
// the manager's own types.
bool cMainWindowNetwork::SendMessageToNetwork(const std::string& strMessage, int32_t Destination,
                                              bool AddToLog) {
    return m_manager.SendMessageToNetwork(strMessage, Destination, AddToLog);
}

void cMainWindowNetwork::SendCGPlay(int16_t GroupNo) {
    m_manager.SendCGPlay(GroupNo);
}

bool cMainWindowNetwork::SendMessageToMaster(const std::string& strMessage) {
    return m_manager.SendMessageToMaster(strMessage);
}

void cMainWindowNetwork::SendBreakCue(const SDate& sdBreak, bool CueAudioInPlayers) {
    m_manager.SendBreakCue(sdBreak, CueAudioInPlayers);
}

void cMainWindowNetwork::SendBreakPlay(const SDate& sdBreak) {
    m_manager.SendBreakPlay(sdBreak);
}

bool cMainWindowNetwork::InitialiseNetworkSockets() {
    return m_manager.InitialiseNetworkSockets();
}

int32_t cMainWindowNetwork::NetControlState() const {
    return m_manager.lumNetControl().State();
}

// Gives an empty string when no client is in control, so the caller needs no separate test.
std::string cMainWindowNetwork::ControllingClientName() const {
    const auto client = m_manager.lumNetControl().ControllingClient();
    return client.has_value() ? client->ClientName : std::string();
}

// Looks the client up anew, apart from ControllingClientName; a caller that shows both makes two
// separate queries.
std::string cMainWindowNetwork::ControllingClientHost() const {
    const auto client = m_manager.lumNetControl().ControllingClient();
    return client.has_value() ? client->ClientHost : std::string();
}

// Connected and active are separate questions to the same link object; neither answer is derived
// from the other here.
bool cMainWindowNetwork::RemoteIsConnected() const {
    return m_manager.twCommRemote().IsConnected();
}

bool cMainWindowNetwork::RemoteIsActive() const {
    return m_manager.twCommRemote().IsActive();
}

bool cMainWindowNetwork::SerialIsConnected() const {
    return m_manager.twcommSerial().IsConnected();
}

bool cMainWindowNetwork::SerialIsActive() const {
    return m_manager.twcommSerial().IsActive();
}

bool cMainWindowNetwork::SerialIsListening() const {
    return m_manager.twcommSerial().IsListening();
}

int32_t cMainWindowNetwork::SerialConnectionCount() const {
    return m_manager.twcommSerial().ConnectionCount();
}

int16_t cMainWindowNetwork::GetNumberSlavesConnected() const {
    return m_manager.GetNumberSlavesConnected();
}

int16_t cMainWindowNetwork::GetNumberSplitsConnected(bool IncludeOwn) const {
    return m_manager.GetNumberSplitsConnected(IncludeOwn);
}

int16_t cMainWindowNetwork::GetConnectionCount() const {
    return m_manager.GetConnectionCount();
}

// Copies the peer field by field into the window's own type, so a field added to NetworkPeer stays
// at its default until it is also copied here. Index goes to the manager as given.
NetworkPeer cMainWindowNetwork::GetConnection(int32_t Index) const {
    const ConnectionInfo info = m_manager.GetConnection(Index);
    NetworkPeer peer;
    peer.AppName = info.AppName;
    peer.Version = info.Version;
    peer.HostName = info.HostName;
    peer.ProtocolVersion = info.ProtocolVersion;
    peer.SlavesBehind = info.SlavesBehind;
    peer.SplitsBehind = info.SplitsBehind;
    return peer;
}
