// cHardwareManagerLayout: the hardware manager window's layout arithmetic and tray actions.
#include "hardware/ui/cHardwareManagerLayout.h"

#include <algorithm>

// Turns the window's inner size into places for the list, its columns and the labels, and a tray
// click into an action, keeping no state between calls.
cHardwareManagerLayout::Places cHardwareManagerLayout::LayOut(int32_t innerWidth, int32_t innerHeight,
                                                              int32_t labelHeight) {
    Places places;
    places.LabelTop = innerHeight - 60 - labelHeight;
    places.ListWidth = std::max(0, innerWidth - 240);
    places.ListHeight = std::max(0, places.LabelTop - 60 - 120);
    places.ColumnWidths = {ReferenceWidth, StatusWidth, DescriptionWidth(places.ListWidth), AssignedWidth};
    return places;
}

// At the designed inner width of 6870 the list is 6630 wide, which leaves 6630 - 90 - 225 - 720 -
// 795 - 900 = 3900 here. A list too narrow for the other columns gives 0.
int32_t cHardwareManagerLayout::DescriptionWidth(int32_t listWidth) {
    return std::max(0, listWidth - 90 - 225 - ReferenceWidth - StatusWidth - AssignedWidth);
}

cHardwareManagerLayout::TrayAction cHardwareManagerLayout::ActionFor(TrayReason reason, bool viewEnabled) {
    if (!viewEnabled) {
        return TrayAction::Nothing;
    }
    switch (reason) {
    case TrayReason::Trigger:
    case TrayReason::DoubleClick:
        return TrayAction::Restore;
    case TrayReason::Context:
        return TrayAction::PopupMenu;
    default:
        return TrayAction::Nothing;
    }
}
