// Fake of the hardware manager window: records what the profile code asks of it and gives
// each card the line counts its device reports, as the test sets them.
#pragma once

#include "hardware/Hardware3_FN.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FakeHardwareManager : public IHardwareManager3 {
public:
    struct Device {
        int16_t Inputs = 0;
        int16_t Analogue = 0;
        int16_t Outputs = 0;
        bool Answers = true; // False: the device cannot be reached; the counts stay as set
    };

    // "LoadManager", "Count <type>,<reference>,<silent 0/1>", "LoadSettings <0/1> <card types>",
    // "Busy <0/1>".
    std::vector<std::string> Calls;
    // Devices by the card's Reference; a card whose reference is not here keeps the counts
    // of its type.
    std::map<int32_t, Device> Devices;

    void LoadManager() override { Calls.push_back("LoadManager"); }
    bool CountDeviceLines(HardwareCard& card, bool silent) override {
        Calls.push_back("Count " + std::to_string(card.Type) + "," + std::to_string(card.Reference) + "," +
                        (silent ? "1" : "0"));
        const auto found = Devices.find(card.Reference);
        if (found == Devices.end()) {
            return true;
        }
        if (!found->second.Answers) {
            return false;
        }
        card.NumberOfInputs = found->second.Inputs;
        card.NumberOfAnalogue = found->second.Analogue;
        card.NumberOfOutputs = found->second.Outputs;
        card.NumberOfLines =
            static_cast<int16_t>(found->second.Inputs + found->second.Analogue + found->second.Outputs);
        return true;
    }
    // Records the card types it finds, to show the cards were read before it was called.
    void LoadSettings(bool enableChecking) override {
        Calls.push_back(std::string("LoadSettings ") + (enableChecking ? "1" : "0") + " " +
                        std::to_string(Cards(1).Type) + "," + std::to_string(Cards(2).Type) + "," +
                        std::to_string(Cards(3).Type));
    }
    void ShowBusyPointer(bool busy) override { Calls.push_back(std::string("Busy ") + (busy ? "1" : "0")); }
};
