// The record the network manager keeps for each connection of the master/slave socket and of
// the RCS monitor socket: who the peer said it is, what stands behind it, and its unfinished line.
#pragma once

#include "network/cLineFramer.h"

#include <cstdint>
#include <string>

struct ConnectionInfo {
    // From the peer's "+Connected" greeting; empty while the slot is free or the peer has not
    // greeted.
    std::string AppName;
    std::string Version;
    // The peer's address as the socket gave it when the connection was accepted; empty for
    // the master link.
    std::string HostName;
    // The peer's instance identifier from its greeting.
    std::string GUID;
    // 0 not a known peer, 3 or 4 the protocol version of the peer's name.
    int32_t ProtocolVersion = 0;
    // The peer's last "SET SPLITS COUNTALL": the slaves and the splits at and behind it.
    int16_t SlavesBehind = 0;
    int16_t SplitsBehind = 0;
    // The blank-separated GUIDs of the peer's last "SET SLAVES GUIDS,".
    std::string SlaveGUIDs;
    // The peer greeted as a network director.
    bool IsNetworkDirector = false;
    // Received text not yet handled as lines.
    cLineFramer ReceiveBuffer;
};
