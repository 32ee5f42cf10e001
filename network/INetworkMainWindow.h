// What the network manager calls on the main window: the refresh of the status bar's master
// and slave panels when a link or a peer changes. The main window implements it and wires its
// one instance into the network manager; while none is wired nothing is refreshed.
#pragma once

class INetworkMainWindow {
public:
    virtual ~INetworkMainWindow() = default;
    virtual void UpdateNetMasterCaption() = 0;
};
