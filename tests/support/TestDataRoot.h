// Fixture base for every test: a fresh temporary data root, the manual clock, sound
// devices switched to the null output, recording message and progress services, and the
// system temporary folder moved inside the data root, with the platform reset around each
// test.
#pragma once

#include "platform/MessageService.h"
#include "platform/ProgressService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The temporary data root ($LUMORA_HOME), without a closing "/".
    std::string Root() const;
    // The system temporary folder while the test runs ($TMPDIR): "Temp" below the data root,
    // so that nothing a test makes lands in the machine's own.
    std::string TempFolder() const;
    // A path below the data root.
    std::string Path(const std::string& relative) const;
    // Writes a file below the data root (folders created); the text is written as given.
    void WriteFile(const std::string& relative, const std::string& text) const;
    std::string ReadFile(const std::string& relative) const;

    // Sets the manual clock to a local date-time in the test time zone; a time the clocks pass
    // twice is its first pass (a test moves the clock on an hour for the second).
    void SetNowLocal(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, double second);

    MessageService::RecordingBackend Messages;
    ProgressService::RecordingBackend Progress;

private:
    QTemporaryDir m_dir;
    std::optional<std::string> m_oldTempFolder;
};
