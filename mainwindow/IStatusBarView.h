// What the status-bar texts tell the status bar's widgets: the master panel's caption and
// colour, and the texts of the keyed panels "netslaves" and "logging" (and the logging panel's
// tip). The main window's status bar implements it; each call is made only when the value
// changed.
#pragma once

#include <cstdint>
#include <string>

class IStatusBarView {
public:
    virtual ~IStatusBarView() = default;

    virtual void SetMasterCaption(const std::string& Caption) = 0;
    // A colour &HBBGGRR (red in the low byte), or a system colour with bit 31 set.
    virtual void SetMasterColour(uint32_t Colour) = 0;
    virtual void SetPanelText(const std::string& PanelKey, const std::string& Text) = 0;
    // What the panel says when the pointer rests on it ("" for nothing).
    virtual void SetPanelTip(const std::string& PanelKey, const std::string& Tip) = 0;
};
