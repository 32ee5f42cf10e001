// Puts every process-wide state of the layers up to the audio engine back to its start values,
// so each test starts as a fresh process would (platform state, output hooks, engine level).
#pragma once

namespace AudioState {

void ResetForTests();

} // namespace AudioState
