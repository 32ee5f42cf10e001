// Fake of the hardware manager window: records what the profile code asks of it, and hosts
// DAQNavi controls as the window does (over the simulated cards).
#pragma once

#include "devices/DeviceDrivers.h"
#include "hardware/Hardware3_FN.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FakeHardwareManager : public IHardwareManager3 {
public:
    FakeHardwareManager() {
        for (std::size_t index = 0; index < Inputs.size(); ++index) {
            Inputs[index] = DeviceDrivers::NewDAQNaviControl(DeviceDrivers::DAQNaviDirection::Input);
            Outputs[index] = DeviceDrivers::NewDAQNaviControl(DeviceDrivers::DAQNaviDirection::Output);
        }
    }

    // "LoadManager", "LoadSettings <0/1> <card types>", "Busy <0/1>".
    std::vector<std::string> Calls;
    std::array<std::unique_ptr<IDAQNaviControl>, 4> Inputs;
    std::array<std::unique_ptr<IDAQNaviControl>, 4> Outputs;

    void LoadManager() override { Calls.push_back("LoadManager"); }
    IDAQNaviControl* DAQInput(int16_t index) override {
        return index >= 0 && index < 4 ? Inputs[static_cast<std::size_t>(index)].get() : nullptr;
    }
    IDAQNaviControl* DAQOutput(int16_t index) override {
        return index >= 0 && index < 4 ? Outputs[static_cast<std::size_t>(index)].get() : nullptr;
    }
    // Records the card types it finds, to show the cards were read before it was called.
    void LoadSettings(bool enableChecking) override {
        Calls.push_back(std::string("LoadSettings ") + (enableChecking ? "1" : "0") + " " +
                        std::to_string(Cards(1).Type) + "," + std::to_string(Cards(2).Type) + "," +
                        std::to_string(Cards(3).Type));
    }
    void ShowBusyPointer(bool busy) override { Calls.push_back(std::string("Busy ") + (busy ? "1" : "0")); }
};
