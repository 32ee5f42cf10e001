// Fixture base of the hardware tests: a fresh data root and manual clock, zeroed cards, no
// callback, and the trace texts written meanwhile.
#pragma once

#include "foundation/twGeneral.h"
#include "hardware/Hardware3_FN.h"
#include "platform/AppInfo.h"
#include "support/TestDataRoot.h"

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
        const std::string trace = ReadFile("Windows/DebugFiles/" + AppInfo::ExeName() + ".20261214.log");
        std::vector<std::string> texts;
        const std::string column = " U:    0";
        std::size_t start = 0;
        while (start < trace.size()) {
            std::size_t end = trace.find("\r\n", start);
            if (end == std::string::npos) {
                end = trace.size();
            }
            const std::string line = trace.substr(start, end - start);
            const std::size_t at = line.find(column);
            if (at != std::string::npos) {
                const std::size_t text = line.find_first_not_of(' ', at + column.size());
                texts.push_back(text == std::string::npos ? "" : line.substr(text));
            }
            start = end + 2;
        }
        return texts;
    }
};
