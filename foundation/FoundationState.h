// Puts every process-wide state of the platform layer and the foundation back to its start
// values, so each test starts as a fresh process would.
#pragma once

namespace FoundationState {

// The platform layer, the trace log, the application log and the tool start-up, the
// localisation and the program-wide references of the foundation. It resets the clock and
// the message and progress services too, so a fixture calls it before PlatformTest::SetUp
// and after PlatformTest::TearDown.
void ResetForTests();

} // namespace FoundationState
