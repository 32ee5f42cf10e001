// The fixture of the end-to-end tests that show the real program on an X display, as an operator
// sees it: an Xvfb the test starts (the test is skipped where Xvfb or xdotool is missing),
// stopped at the end after the program.
#pragma once

#include "endtoend/ProgramTest.h"
#include "support/XvfbDisplay.h"

namespace EndToEnd {

class DisplayProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (!SocketTest::XvfbDisplay::Available()) {
            GTEST_SKIP() << "Xvfb or xdotool is missing (scripts/install-deps installs both)";
        }
        ASSERT_TRUE(m_x.Start(kLongWaitMs));
    }

    void TearDown() override {
        m_program.Kill();
        m_x.Stop();
        ProgramTest::TearDown();
    }

    SocketTest::XvfbDisplay m_x;
};

} // namespace EndToEnd
