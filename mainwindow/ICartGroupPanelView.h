// What the split-group page model tells the panel's widgets: the tab strip, the 20 group
// buttons, the 20 range panels and the range picture. The panel widget implements it; each
// call takes effect at once, since the tab strip raises its click inside a tab change.
#pragma once

#include <cstdint>
#include <string>

class ICartGroupPanelView {
public:
    virtual ~ICartGroupPanelView() = default;

    // Tab 0..5 (5 is the "More" tab).
    virtual void SetTabCaption(int16_t Tab, const std::string& Caption) = 0;
    // Selects the tab; the strip then raises its click when the selection changed.
    virtual void SelectTab(int16_t Tab) = 0;
    // Button 1..20: the caption (it may hold a CR LF) and whether it can be pressed.
    virtual void SetCartGroupButton(int16_t Index, const std::string& Caption, bool Enabled) = 0;
    virtual void SetCartGroupButtonHighlighted(int16_t Index, bool Highlighted) = 0;
    // Range panel 1..20.
    virtual void SetRangePanelCaption(int16_t Index, const std::string& Caption) = 0;
    // Shows the range picture in front of the buttons, or hides it.
    virtual void ShowRangePicture(bool Visible) = 0;
};
