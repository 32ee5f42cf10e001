// The one source of "now" for the whole program: the system clock, or a manual clock in tests.
#pragma once

#include <cstdint>
#include <functional>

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

// Sets the computer's clock to the instant: on the manual clock the manual clock moves there;
// otherwise the system clock is set, which needs the CAP_SYS_TIME capability. 0 when set,
// else the errno of the refusal or failure (EPERM when the process may not set the clock).
int SetNow(int64_t utcMs);

// What sets the system clock: the instant in, 0 or an errno out. Tests put a stand-in here;
// ResetForTests installs one that refuses with EPERM, so no test can move the machine's clock.
using SystemClockSetter = std::function<int(int64_t utcMs)>;
void SetSystemClockSetter(SystemClockSetter setter);
void ResetForTests();

} // namespace Clock
