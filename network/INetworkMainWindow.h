// What the network manager and its command parsers call on the main window: the refresh of
// the status bar's master and slave panels when a link or a peer changes, and the split-group
// page and range picture that remote commands move. The main window implements it and wires
// its one instance into the network manager; while none is wired nothing is refreshed and the
// page commands are refused.
#pragma once

#include <cstdint>

class INetworkMainWindow {
public:
    virtual ~INetworkMainWindow() = default;
    virtual void UpdateNetMasterCaption() = 0;

    // ---- The split-group panel's page and range picture ----

    // Shows the page starting at NewBase (0, 20, .. 380); announces it to the network when
    // NotifyNetwork. False when the page is refused.
    virtual bool SetDisplayCartGroupRangeBase(int16_t NewBase, bool NotifyNetwork) = 0;
    virtual int16_t DisplayCartGroupRangeBase() const = 0;
    virtual void ToggleCartGroupRangeDisplay() = 0;
    virtual void HideCartGroupRangeDisplay() = 0;
    virtual bool CartGroupRangesVisible() const = 0;
};
