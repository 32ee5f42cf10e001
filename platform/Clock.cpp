// The one source of "now": the system clock, or the manual clock the tests move.
#include "platform/Clock.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

namespace Clock {
namespace {
// While this is set, NowUtcMs, Advance and SetNow work on g_manualUtcMs alone, and the system
// clock is neither read nor set.
bool g_manual = false;
int64_t g_manualUtcMs = 0;

int SetRealTimeClock(int64_t utcMs) {
    timespec when{};
    when.tv_sec = static_cast<time_t>(utcMs / 1000);
    when.tv_nsec = static_cast<long>(utcMs % 1000) * 1000000L;
    // Division truncates toward zero, so an instant before 1970 can leave a negative remainder,
    // which clock_settime refuses: -1 ms becomes second -1 with 999000000 ns.
    if (when.tv_nsec < 0) {
        when.tv_sec -= 1;
        when.tv_nsec += 1000000000L;
    }
    return clock_settime(CLOCK_REALTIME, &when) == 0 ? 0 : errno;
}

SystemClockSetter g_systemSetter = SetRealTimeClock;
} // namespace

int64_t NowUtcMs() {
    if (g_manual) {
        return g_manualUtcMs;
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SetManual(int64_t utcMs) {
    g_manual = true;
    g_manualUtcMs = utcMs;
}

void Advance(double seconds) {
    if (g_manual) {
        g_manualUtcMs += static_cast<int64_t>(std::llround(seconds * 1000.0));
    }
}

void UseSystem() {
    // g_manualUtcMs keeps its last value, which nothing reads until SetManual replaces it.
    g_manual = false;
}

bool IsManual() {
    return g_manual;
}

int SetNow(int64_t utcMs) {
    if (g_manual) {
        g_manualUtcMs = utcMs;
        return 0;
    }
    // An empty setter counts as a refusal: EPERM comes back and the clock stays.
    return g_systemSetter ? g_systemSetter(utcMs) : EPERM;
}

void SetSystemClockSetter(SystemClockSetter setter) {
    g_systemSetter = std::move(setter);
}

void ResetForTests() {
    g_manual = false;
    g_systemSetter = [](int64_t) { return EPERM; };
}

} // namespace Clock
