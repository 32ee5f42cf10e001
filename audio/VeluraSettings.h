// The audio engine's own settings object. Its trace level is the engine's, shared by every
// object of the engine, so setting it on a short-lived object keeps it for the process.
#pragma once

#include <cstdint>

class VeluraSettings {
public:
    int32_t DebugMode() const;
    void SetDebugMode(int32_t level);

    // Back to the level of a fresh process, 0 (tests only).
    static void ResetForTests();
};
