// The hardware lines as the network settings read them to choose a master preset: a card's
// lines in line order with their direction, action and state. The hardware folder holds the
// cards and the network folder may not include it, so the main window, which sees both, wires
// in the one implementation; while none is wired no line is seen.
#pragma once

#include <cstdint>
#include <vector>

class INetworkHardwareLines {
public:
    struct Line {
        int32_t Type = 0;   // 1 input, 2 output, 0 none
        int32_t Action = 0; // action code, 0 none
        bool State = false; // logical state, True = on
    };

    virtual ~INetworkHardwareLines() = default;
    // Lines 1 to the card's NumberOfLines of card 1..3; empty for another number.
    virtual std::vector<Line> CardLines(int16_t cardNumber) = 0;
};
