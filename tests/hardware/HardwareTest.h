// Fixture base of the hardware tests: a fresh data root and manual clock, zeroed cards, no
// callback, the trace texts written meanwhile, and devices that stay inside the test: the
// legacy driver sees the simulated cards of the data root and no comedi card at all, and the
// joysticks are a fake with none connected.
#pragma once

#include "RecordingLegacyDriver.h"

#include "devices/DeviceDrivers.h"
#include "devices/cLegacyDioDriver.h"
#include "foundation/twGeneral.h"
#include "hardware/Hardware3_FN.h"
#include "platform/AppInfo.h"
#include "platform/BackgroundWriter.h"
#include "support/TestDataRoot.h"
#include "support/TraceLines.h"
#include "support/fakes/FakeComedi.h"
#include "support/fakes/FakeJoysticks.h"

#include <memory>
#include <string>
#include <vector>

class HardwareTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        twGeneral::ResetForTests();
        Hardware3_FN::ResetForTests();
        DeviceDrivers::ResetForTests();
        Driver = std::make_unique<cLegacyDioDriver>(Comedi.Calls());
        Recorder = std::make_unique<RecordingLegacyDriver>(*Driver);
        DeviceDrivers::SetLegacyDriver(Recorder.get());
        DeviceDrivers::SetJoysticks(&Joysticks);
    }
    void TearDown() override {
        Hardware3_FN::ResetForTests();
        DeviceDrivers::ResetForTests();
        twGeneral::ResetForTests();
        PlatformTest::TearDown();
    }

    // The texts of today's trace lines, without time, figures and indent.
    std::vector<std::string> TraceTexts() const {
        return TraceLines::TextsOf(ReadFile("Windows/DebugFiles/" + AppInfo::ExeName() + ".20261214.log"));
    }

    // Describes simulated card n in SimulatedCards.ini by the lines given ("Key=value" each,
    // CR LF between), replacing the file.
    // An edit of the cards' file by hand, after what the program wrote there beside its thread
    // (the levels it set) is in it.
    void SimulateCards(const std::string& sections) {
        BackgroundWriter::SettleAllForTests();
        WriteFile("ProgramData/SimulatedCards.ini", sections);
    }
    static std::string Card(int32_t deviceNumber, const std::string& keys) {
        return "[Device" + std::to_string(deviceNumber) + "]\r\n" + keys;
    }

    FakeComedi Comedi;
    FakeJoysticks Joysticks;
    std::unique_ptr<cLegacyDioDriver> Driver;
    std::unique_ptr<RecordingLegacyDriver> Recorder;
};
