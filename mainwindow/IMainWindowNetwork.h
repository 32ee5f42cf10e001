// The network manager as the main window uses it beyond INetworkServices: the page and group
// lines it sends, and the state of the links and of the connection table that the status bar
// shows. The network manager is adapted to it where the main window is wired up.
#pragma once

#include "platform/SDate.h"

#include <cstdint>
#include <string>

// What the status bar's slave list shows of one connection of the master/slave socket.
struct NetworkPeer {
    std::string AppName;
    std::string Version;
    std::string HostName;
    // 0 while the peer has not greeted with a known name.
    int32_t ProtocolVersion = 0;
    int16_t SlavesBehind = 0;
    int16_t SplitsBehind = 0;
};

class IMainWindowNetwork {
public:
    virtual ~IMainWindowNetwork() = default;

    // ---- Sending ----

    // One line to a destination (0 every master/slave connection), written to the
    // communication log when AddToLog.
    virtual bool SendMessageToNetwork(const std::string& strMessage, int32_t Destination, bool AddToLog) = 0;
    // "CG PLAY " + the group to every master/slave connection.
    virtual void SendCGPlay(int16_t GroupNo) = 0;
    // One line towards this computer's master by the master mode (nothing in mode 0).
    virtual bool SendMessageToMaster(const std::string& strMessage) = 0;
    // "LOG CUE " + the break's network date text + ",1" or ",0" to every connection.
    virtual void SendBreakCue(const SDate& sdBreak, bool CueAudioInPlayers) = 0;
    // "LOG PLAY " + the break's network date text to every connection.
    virtual void SendBreakPlay(const SDate& sdBreak) = 0;
    // Closes and reopens the links to match the network settings.
    virtual bool InitialiseNetworkSockets() = 0;

    // ---- The station-playout control server (MasterMode 1) ----

    // Bit 1: listening; bit 2: a client has control.
    virtual int32_t NetControlState() const = 0;
    virtual std::string ControllingClientName() const = 0;
    virtual std::string ControllingClientHost() const = 0;

    // ---- The link to the network master (MasterMode 2) ----
    virtual bool RemoteIsConnected() const = 0;
    virtual bool RemoteIsActive() const = 0;

    // ---- The serial master link (MasterMode 3) ----
    virtual bool SerialIsConnected() const = 0;
    virtual bool SerialIsActive() const = 0;
    virtual bool SerialIsListening() const = 0;
    virtual int32_t SerialConnectionCount() const = 0;

    // ---- The connection table of the master/slave socket ----

    // The identified slaves plus the slaves each of them reports.
    virtual int16_t GetNumberSlavesConnected() const = 0;
    // The splits the slaves report, with this computer's own when IncludeOwn.
    virtual int16_t GetNumberSplitsConnected(bool IncludeOwn) const = 0;
    // The highest index of the table.
    virtual int16_t GetConnectionCount() const = 0;
    // The connection at 1..GetConnectionCount; an empty record for a free slot or outside.
    virtual NetworkPeer GetConnection(int32_t Index) const = 0;
};
