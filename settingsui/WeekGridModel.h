// The log-warning week grid's cells: how a stored number of days shows, and what the one-digit
// cell editor lets through and writes back.
#pragma once

#include <string>

namespace WeekGridModel {

// The row headings, Monday first.
const char* DayName(int day);
// A stored value as its cell shows it: empty for 0 (and below), else the value.
std::string CellText(int value);
// The cell's text after the editor holds the typed text: empty for "" or 0.
std::string CellFromTyped(const std::string& typed);
// Digits and Backspace reach the editor; every other key is swallowed.
bool KeyAllowed(char typed);

} // namespace WeekGridModel
