// The fixture of every end-to-end test: a temporary data root, the station built in it and
// the real program started on it, which is killed at the end whatever the test left running.
#pragma once

#include "demo/DemoProfile.h"
#include "support/ProgramProcess.h"
#include "support/TestDataRoot.h"

#include <cstdint>

namespace EndToEnd {

// Every end-to-end station has four splits.
constexpr int16_t kSplits = 4;
// The longest a test waits for one thing the program does: generous, for a busy machine.
constexpr int kLongWaitMs = 60000;

class ProgramTest : public PlatformTest {
protected:
    void TearDown() override {
        m_program.Kill();
        PlatformTest::TearDown();
    }

    DemoProfile::Station m_station;
    SocketTest::ProgramProcess m_program;
};

} // namespace EndToEnd
