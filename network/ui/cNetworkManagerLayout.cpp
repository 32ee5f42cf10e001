// cNetworkManagerLayout: the network manager window's layout arithmetic.
#include "network/ui/cNetworkManagerLayout.h"

#include <algorithm>

// Pure arithmetic in twips: LoopPanel takes the box LogBox returns, so the banner follows the log
// as the window is resized.
TwipsRect cNetworkManagerLayout::LogBox(int32_t innerWidth, int32_t innerHeight) {
    const int32_t top = ControlServer.Top + ControlServer.Height + 60;
    return {120, top, std::max(0, innerWidth - 240), std::max(0, innerHeight - 120 - top)};
}

TwipsRect cNetworkManagerLayout::LoopPanel(const TwipsRect& logBox) {
    // Negative offsets, when the log is smaller than the banner, let it overhang both sides
    // equally.
    return {logBox.Left + (logBox.Width - LoopPanelWidth) / 2, logBox.Top + (logBox.Height - LoopPanelHeight) / 2,
            LoopPanelWidth, LoopPanelHeight};
}
