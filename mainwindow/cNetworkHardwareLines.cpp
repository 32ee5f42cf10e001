// The hardware cards' lines as the network settings read them.
#include "mainwindow/cNetworkHardwareLines.h"

#include "hardware/Hardware3_FN.h"

// A card number outside 1 to NumberCards gives an empty list, and the count is capped at
// LinesPerCard so that no line past it is asked for. Line n of the card becomes element n - 1.
std::vector<INetworkHardwareLines::Line> cNetworkHardwareLines::CardLines(int16_t cardNumber) {
    std::vector<Line> lines;
    if (cardNumber < 1 || cardNumber > Hardware3_FN::NumberCards) {
        return lines;
    }
    const HardwareCard& card = Cards(static_cast<std::size_t>(cardNumber));
    const int16_t count =
        card.NumberOfLines < Hardware3_FN::LinesPerCard ? card.NumberOfLines : Hardware3_FN::LinesPerCard;
    for (int16_t n = 1; n <= count; ++n) {
        const HardwareLine& line = card.Lines(static_cast<std::size_t>(n));
        lines.push_back(Line{line.Type, line.Action, line.State});
    }
    return lines;
}
