// Puts every process-wide state of the platform layer back to its start values, so each
// test starts as a fresh process would (data root, clock, time zone, levels, caches).
#pragma once

namespace PlatformState {

void ResetForTests();

} // namespace PlatformState
