// The log-warning week grid's cell rules.
#include "settingsui/WeekGridModel.h"

#include "platform/GeneralHelper.h"
#include "split/AdvertLog_FN.h"

namespace WeekGridModel {

// Keeps no state and treats a number below 1 and an empty cell as the same thing, so a zero never
// shows in the grid.
const char* DayName(int day) {
    static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return day >= 0 && day < 7 ? names[day] : "";
}

std::string CellText(int value) {
    return value < 1 ? "" : GeneralHelper::LongToText(value);
}

std::string CellFromTyped(const std::string& typed) {
    return AdvertLog_FN::LeadingNumber(typed) > 0 ? typed : "";
}

bool KeyAllowed(char typed) {
    // Backspace arrives as a character too, so without this exception a digit could not be deleted
    // with it.
    return typed == '\b' || GeneralHelper::IsCharOfClass(typed, 1);
}

} // namespace WeekGridModel
