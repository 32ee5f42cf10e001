// The break date-time every subsystem passes: a day serial and the seconds since midnight.
#pragma once

#include <cstdint>

// Day numbers are the platform's calendar serial: day 1 is 31 December 1899, so
// 1 January 1900 is day 2 and 14 December 2026 is day 46370. A day of 0 or less
// means "no date"; "no break" is day 0 with seconds -1.
struct SDate {
    int32_t Day = 0;
    float Seconds = -1.0f;
};

// A platform date value: days since 30 December 1899 with the time of day as the
// fraction, the form the maker's libraries pass dates in.
using PlatformDate = double;
