// The audio engine's own settings object. Its trace level is the engine's, shared by every
// object of the engine, so setting it on a short-lived object keeps it for the process.
#include "audio/VeluraSettings.h"

namespace {

int32_t g_engineDebugMode = 0;

} // namespace

int32_t VeluraSettings::DebugMode() const {
    return g_engineDebugMode;
}

void VeluraSettings::SetDebugMode(int32_t level) {
    g_engineDebugMode = level;
}

void VeluraSettings::ResetForTests() {
    g_engineDebugMode = 0;
}
