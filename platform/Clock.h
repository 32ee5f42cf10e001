// The one source of "now" for the whole program: the system clock, or a manual clock in tests.
#pragma once

#include <cstdint>

namespace Clock {

// Milliseconds since 1 January 1970 UTC.
int64_t NowUtcMs();

// Switches to the manual clock, standing still at the given instant until moved.
void SetManual(int64_t utcMs);
// Moves the manual clock on (negative moves it back). Does nothing on the system clock.
void Advance(double seconds);
// Returns to the system clock.
void UseSystem();
bool IsManual();

} // namespace Clock
