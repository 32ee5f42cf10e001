// Fixture base of the hardware tests: a fresh data root and manual clock, zeroed cards, no
// callback, and the trace texts written meanwhile.
#pragma once

#include "foundation/twGeneral.h"
#include "hardware/Hardware3_FN.h"
#include "platform/AppInfo.h"
#include "support/TestDataRoot.h"
#include "support/TraceLines.h"

#include <string>
#include <vector>

class HardwareTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        twGeneral::ResetForTests();
        Hardware3_FN::ResetForTests();
    }
    void TearDown() override {
        Hardware3_FN::ResetForTests();
        twGeneral::ResetForTests();
        PlatformTest::TearDown();
    }

    // The texts of today's trace lines, without time, figures and indent.
    std::vector<std::string> TraceTexts() const {
        return TraceLines::TextsOf(ReadFile("Windows/DebugFiles/" + AppInfo::ExeName() + ".20261214.log"));
    }
};
