// Recording fake of the hardware callback: every call it gets, in order, with the answers
// and reactions the test chooses.
#pragma once

#include "hardware/IHardware3Callback.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class RecordingHardwareCallback : public IHardware3Callback {
public:
    // "Analogue <card>,<line>", "Process <card>,<line>", "Pre <card>,<line>,<value>",
    // "Post <card>,<line>,<value>"; Pre records the value it was handed.
    std::vector<std::string> Calls;

    // PreSetHardware sets Cancel to this.
    bool CancelPreSet = false;
    // PreSetHardware replaces the value by this when set.
    std::optional<int32_t> ReplacementValue;
    // Run after each call is recorded, for tests that act from inside a callback.
    std::function<void(int16_t card, int16_t line)> OnProcessHardware;
    std::function<void(int16_t card, int16_t line, int32_t value)> OnPreSetHardware;
    std::function<void(int16_t card, int16_t line, int32_t value)> OnPostSetHardware;

    void ProcessAnalogueLine(int16_t cardNumber, int16_t lineNumber) override {
        Calls.push_back("Analogue " + Pair(cardNumber, lineNumber));
    }
    void ProcessHardware(int16_t cardNumber, int16_t lineNumber) override {
        Calls.push_back("Process " + Pair(cardNumber, lineNumber));
        if (OnProcessHardware) {
            OnProcessHardware(cardNumber, lineNumber);
        }
    }
    void PreSetHardware(int16_t cardNumber, int16_t lineNumber, int32_t& newValue, bool& cancel) override {
        Calls.push_back("Pre " + Pair(cardNumber, lineNumber) + "," + std::to_string(newValue));
        if (OnPreSetHardware) {
            OnPreSetHardware(cardNumber, lineNumber, newValue);
        }
        if (ReplacementValue) {
            newValue = *ReplacementValue;
        }
        cancel = CancelPreSet;
    }
    void PostSetHardware(int16_t cardNumber, int16_t lineNumber, int32_t lineValue) override {
        Calls.push_back("Post " + Pair(cardNumber, lineNumber) + "," + std::to_string(lineValue));
        if (OnPostSetHardware) {
            OnPostSetHardware(cardNumber, lineNumber, lineValue);
        }
    }

private:
    static std::string Pair(int16_t card, int16_t line) {
        return std::to_string(card) + "," + std::to_string(line);
    }
};
