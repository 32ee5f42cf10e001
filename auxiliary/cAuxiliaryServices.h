// The auxiliary windows as the main window opens them: the media browser and the support-file
// window. The program makes one and wires it into the menu commands.
#pragma once

#include "mainwindow/IAuxiliaryServices.h"

class cAuxiliaryServices : public IAuxiliaryServices {
public:
    std::string BrowseForCart(const std::string& InitialHDRef, bool ShowModal) override;
    void ShowSupportFile() override;
    // A picture of the support-file window as it opens, for the README's screenshots.
    bool SaveSupportFilePicture(const std::string& file) const;
};
