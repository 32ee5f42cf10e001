// What the main window's buttons and scrolling call on one split window besides its
// ISplitDisplayServices: the break its log view starts from, the page feed to its remote
// clients and the keyboard focus. The split display window implements it.
#pragma once

#include <array>
#include <cstdint>

class ISplitWindowControls {
public:
    virtual ~ISplitWindowControls() = default;

    // The time of day, in seconds, of the first break row the log view shows; -1 when none.
    virtual float DisplayBreakTime() const = 0;
    // Shows the log from the break at that time of day, without jumping to the current break.
    virtual void DisplayBreak(float NewBreakTime) = 0;
    // Sends the window's display state ("SET DIS CGR," with the page base among it) to its
    // subscribed remote clients; Destination 0 is every one of them.
    virtual void SendCurrentDisplayInformation(int32_t Destination, bool ForceSend) = 0;
    // Gives the window the keyboard focus, so that its shortcut keys stay live.
    virtual void SetFocus() = 0;
};

// The window of split 1..12 (index 0 unused); null where there is none.
using SplitWindowList = std::array<ISplitWindowControls*, 13>;
