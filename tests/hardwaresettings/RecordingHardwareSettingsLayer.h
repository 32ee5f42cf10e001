// Recording fake of the hardware layer as the hardware settings dialog uses it: its own three
// cards, counts and device names the test sets, and every call in order.
#pragma once

#include "hardwaresettings/IHardwareSettingsLayer.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class RecordingHardwareSettingsLayer : public IHardwareSettingsLayer {
public:
    struct Counts {
        int16_t Lines = 0;
        int16_t Inputs = 0;
        int16_t Outputs = 0;
        bool Succeeds = true;
    };

    NumberedArray<HardwareCard, 3> Cards;
    // "SetCard <k>", "Count <type>,<reference>", "Name <n>", "Write <key>", "Read <key>,<silent>",
    // "Checking <0|1>", "Load <0|1>".
    std::vector<std::string> Calls;
    // The counts of a device by type and reference; anything not listed succeeds with the
    // type's own counts (8 for the serial controller, 32/16/16 for the Advantech types, 4 for
    // a joystick).
    std::map<std::pair<int32_t, int32_t>, Counts> DeviceCounts;
    // The DAQNavi device names by number; any other number has none.
    std::map<int32_t, std::string> DeviceNames;
    bool WriteSucceeds = true;
    bool ReadSucceeds = true;
    bool LoadSucceeds = true;
    // What the re-read puts into Cards; by default the cards stay as they were set.
    std::function<void(NumberedArray<HardwareCard, 3>&)> OnRead;

    const HardwareCard& Card(int16_t number) override { return Cards(static_cast<std::size_t>(number)); }
    void SetCard(int16_t number, const HardwareCard& card) override {
        Calls.push_back("SetCard " + std::to_string(number));
        Cards(static_cast<std::size_t>(number)) = card;
    }
    bool GetNumberHardwareLines(HardwareCard& card, bool silent) override {
        Calls.push_back("Count " + std::to_string(card.Type) + "," + std::to_string(card.Reference) +
                        (silent ? ",silent" : ""));
        Counts counts;
        switch (card.Type) {
        case 3:
            counts = {8, 8, 8, true};
            break;
        case 4:
        case 6:
            counts = {32, 16, 16, true};
            break;
        case 5:
            counts = {4, 4, 0, true};
            break;
        default:
            break;
        }
        if (const auto found = DeviceCounts.find({card.Type, card.Reference}); found != DeviceCounts.end()) {
            counts = found->second;
        }
        card.NumberOfLines = counts.Lines;
        card.NumberOfInputs = counts.Inputs;
        card.NumberOfOutputs = counts.Outputs;
        return counts.Succeeds;
    }
    std::string DAQNaviDeviceName(int32_t deviceNumber) override {
        Calls.push_back("Name " + std::to_string(deviceNumber));
        const auto found = DeviceNames.find(deviceNumber);
        return found == DeviceNames.end() ? "" : found->second;
    }
    bool WriteHardwareSettings(const std::string& registryKey) override {
        Calls.push_back("Write " + registryKey);
        return WriteSucceeds;
    }
    bool ReadHardwareSettings(const std::string& registryKey, bool silent) override {
        Calls.push_back("Read " + registryKey + "," + (silent ? "True" : "False"));
        if (OnRead) {
            OnRead(Cards);
        }
        return ReadSucceeds;
    }
    void SetCheckingEnabled(bool enabled) override { Calls.push_back(enabled ? "Checking 1" : "Checking 0"); }
    bool LoadSettings(bool enableChecking) override {
        Calls.push_back(enableChecking ? "Load 1" : "Load 0");
        return LoadSucceeds;
    }
};
