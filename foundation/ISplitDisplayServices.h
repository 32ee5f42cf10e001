// What the settings store, the split engine and the coordinator call on one split's
// display window. The split display implements it; the main window fills the program-wide
// SplitDisplays with one instance per split.
#pragma once

#include <cstdint>
#include <string>

class ISplitDisplayServices {
public:
    virtual ~ISplitDisplayServices() = default;

    // Redraws the log view from the break it shows, or from the split's current break.
    virtual void UpdateLogDisplay(bool jumpToCurrentBreak) = 0;
    // Checks that the log files the week table asks for at this hour exist and shows the outcome.
    virtual bool CheckForFutureLogFiles() = 0;
    // Sends "SET LOG CURRENTITEMS," + the split's now-playing list to its content server.
    // False when the window has no split or the split gives no list.
    virtual bool SendCurrentInfoToKVT() = 0;
    // The state of the window's content-server client: 0 disconnected, 1 connecting,
    // 2 connected, 3 requesting, 4 controlling.
    virtual int32_t KVTClientState() const = 0;
    // Sends one message to the split's content server.
    virtual void KVTClientSendMessage(const std::string& message) = 0;
};
