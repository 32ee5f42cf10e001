// One row of a split window's remote-control connection table: who is connected on that
// connection reference, what it subscribed to and what it sent without a line end yet.
#pragma once

#include "splitdisplay/RemoteLineBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

struct RemoteConnection {
    // The remote's address as the listener reported it; "" while the row is free.
    std::string Address;
    // The version a recognised remote application announced; "" otherwise.
    std::string Version;
    // Tells this connection from a later one on the same reference (0 while free): a reply
    // to a command that waited goes out only while the connection is still the same.
    uint64_t Serial = 0;
    // Player-event feed: 0 none, 1 text, any other value XML.
    int32_t PlayerEventFormat = 0;
    // Position feed: 0 none, -1 every position event, n > 0 at most one per n seconds played.
    int16_t PositionInterval = 0;
    bool SendVolumes = false;
    // Items wanted in the text and the XML log-item feeds; 0 not subscribed.
    int16_t LogItemCount = 0;
    int16_t LogItemXMLCount = 0;
    // The split-group page base is pushed when it changes.
    bool DisplayFeed = false;
    // Play position in seconds last sent to this remote, per player number (index 0 unused).
    std::vector<float> LastPosition;
    RemoteLineBuffer ReceiveBuffer;

    // Every field but LastPosition back to a free row's value.
    void Clear() {
        const std::vector<float> kept = std::move(LastPosition);
        *this = RemoteConnection();
        LastPosition = kept;
    }
};
