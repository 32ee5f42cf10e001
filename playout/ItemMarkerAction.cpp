// The hardware action a media item's marker runs when the player reaches it.
#include "playout/ItemMarkerAction.h"

#include <charconv>

namespace {

// A whole number with optional blanks around it and nothing else.
bool ParseWhole(const std::string& text, int32_t& value) {
    std::size_t first = text.find_first_not_of(' ');
    std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) {
        return false;
    }
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

bool ItemMarkerAction::IsMarkerCode(int32_t code) {
    for (int32_t known : Codes) {
        if (known == code) {
            return true;
        }
    }
    return false;
}

std::optional<ItemMarkerAction> ItemMarkerAction::FromText(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    ItemMarkerAction action;
    if (!ParseWhole(text.substr(0, comma), action.HardwareNo) ||
        !ParseWhole(text.substr(comma + 1), action.Value)) {
        return std::nullopt;
    }
    if (action.HardwareNo < 1 || action.HardwareNo > 300 || action.Value < 0 || action.Value > 3) {
        return std::nullopt;
    }
    return action;
}
