// The hardware cards as the network settings read them to choose a master preset: the one
// implementation of their view of the lines, wired in by the main window, which sees both.
#pragma once

#include "network/INetworkHardwareLines.h"

class cNetworkHardwareLines : public INetworkHardwareLines {
public:
    // Lines 1..NumberOfLines of card 1..3 as the hardware layer holds them now.
    std::vector<Line> CardLines(int16_t cardNumber) override;
};
