// The hardware action a media item's marker runs when the player reaches it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class ItemMarkerAction {
public:
    // The marker codes a media item can carry, one marker each.
    static constexpr int32_t Codes[] = {31, 32, 41, 42, 61};

    // The hardware line to set: (card - 1) x 100 + line, 1..300.
    int32_t HardwareNo = 0;
    // The output value to set it to: 0 off, 1 on, 2 flash, 3 pulse.
    int32_t Value = 0;

    // True for one of the marker codes above.
    static bool IsMarkerCode(int32_t code);
    // A marker's stored text "HardwareNo,Value" (blanks allowed around each number); none
    // for a text that is not two whole numbers, a line outside 1..300 or a value outside 0..3.
    static std::optional<ItemMarkerAction> FromText(const std::string& text);
};
