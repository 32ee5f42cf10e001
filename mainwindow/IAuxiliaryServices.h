// What the main window's menus open of the auxiliary windows: the media browser and the
// support-file window. The auxiliary folder implements it and the main window wires the one instance in; while
// none is wired those commands do nothing.
#pragma once

#include <string>

class IAuxiliaryServices {
public:
    virtual ~IAuxiliaryServices() = default;

    // Opens a new media browser (at the reference when not empty), modal or, with ShowModal
    // False, modeless while the call waits until it is hidden; the chosen reference, "" when
    // cancelled.
    virtual std::string BrowseForCart(const std::string& InitialHDRef, bool ShowModal) = 0;
    virtual void ShowSupportFile() = 0;
};
