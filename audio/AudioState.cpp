// Puts every process-wide state of the layers up to the audio engine back to its start values.
#include "audio/AudioState.h"

#include "audio/AudioMixer.h"
#include "audio/VeluraSettings.h"

#include "platform/PlatformState.h"

namespace AudioState {

void ResetForTests() {
    PlatformState::ResetForTests();
    AudioMixer::SetTraceHandler(nullptr);
    AudioMixer::SetDeviceOpener(nullptr);
    VeluraSettings::ResetForTests();
}

} // namespace AudioState
