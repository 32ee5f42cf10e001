// The network manager as the main window's logic reaches it (IMainWindowNetwork): the lines
// the pages and buttons send and the link and peer state the status bar shows.
#pragma once

#include "mainwindow/IMainWindowNetwork.h"

class cNetworkManager;

class cMainWindowNetwork : public IMainWindowNetwork {
public:
    explicit cMainWindowNetwork(cNetworkManager& manager) : m_manager(manager) {}

    bool SendMessageToNetwork(const std::string& strMessage, int32_t Destination, bool AddToLog) override;
    void SendCGPlay(int16_t GroupNo) override;
    bool SendMessageToMaster(const std::string& strMessage) override;
    void SendBreakCue(const SDate& sdBreak, bool CueAudioInPlayers) override;
    void SendBreakPlay(const SDate& sdBreak) override;
    bool InitialiseNetworkSockets() override;
    int32_t NetControlState() const override;
    std::string ControllingClientName() const override;
    std::string ControllingClientHost() const override;
    bool RemoteIsConnected() const override;
    bool RemoteIsActive() const override;
    bool SerialIsConnected() const override;
    bool SerialIsActive() const override;
    bool SerialIsListening() const override;
    int32_t SerialConnectionCount() const override;
    int16_t GetNumberSlavesConnected() const override;
    int16_t GetNumberSplitsConnected(bool IncludeOwn) const override;
    int16_t GetConnectionCount() const override;
    NetworkPeer GetConnection(int32_t Index) const override;

private:
    cNetworkManager& m_manager;
};
