// The network manager window's layout arithmetic in twips: where the log box and the loop
// banner go for an inner size of the window.
#pragma once

#include <cstdint>

struct TwipsRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

class cNetworkManagerLayout {
public:
    // The window as designed, and the smallest it may be made.
    static constexpr int32_t WindowWidth = 8655;
    static constexpr int32_t WindowHeight = 6705;
    static constexpr int32_t MinimumWidth = 4000;
    static constexpr int32_t MinimumHeight = 4000;
    // The control server's place, the only control above the log.
    static constexpr TwipsRect ControlServer{120, 120, 3600, 675};
    // The loop banner's size.
    static constexpr int32_t LoopPanelWidth = 4515;
    static constexpr int32_t LoopPanelHeight = 1035;

    // The log box 120 twips in from the left, right and bottom and 60 below the control
    // server; never narrower or lower than nothing.
    static TwipsRect LogBox(int32_t innerWidth, int32_t innerHeight);
    // The loop banner centred on the log box.
    static TwipsRect LoopPanel(const TwipsRect& logBox);
};
