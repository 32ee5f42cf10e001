// The one source of "now": the system clock, or the manual clock the tests move.
#include "platform/Clock.h"

#include <chrono>
#include <cmath>

namespace Clock {
namespace {
bool g_manual = false;
int64_t g_manualUtcMs = 0;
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
    g_manual = false;
}

bool IsManual() {
    return g_manual;
}

} // namespace Clock
