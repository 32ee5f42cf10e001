// The interface through which the hardware layer tells the main window about line changes.
#pragma once

#include <cstdint>

// The main window implements it and registers itself in HardwareCallback once the hardware
// profile has been read; tests register a recording fake. The bodies are empty so that an
// implementer overrides only what it needs; the layer never holds state here.
class IHardware3Callback {
public:
    virtual ~IHardware3Callback() = default;

    // The level of joystick axis lineNumber (1..6) of the card changed; the new level is in
    // Cards(cardNumber).AnalogueValue(lineNumber).
    virtual void ProcessAnalogueLine(int16_t cardNumber, int16_t lineNumber) {
        (void)cardNumber;
        (void)lineNumber;
    }
    // The line changed state; its record in Cards holds the new State.
    virtual void ProcessHardware(int16_t cardNumber, int16_t lineNumber) {
        (void)cardNumber;
        (void)lineNumber;
    }
    // The line is about to be set to newValue. The callee may change newValue, which is then
    // the value applied, or set cancel (False on entry) to stop the change.
    virtual void PreSetHardware(int16_t cardNumber, int16_t lineNumber, int32_t& newValue, bool& cancel) {
        (void)cardNumber;
        (void)lineNumber;
        (void)newValue;
        (void)cancel;
    }
    // The line was set to lineValue (the value PreSetHardware left).
    virtual void PostSetHardware(int16_t cardNumber, int16_t lineNumber, int32_t lineValue) {
        (void)cardNumber;
        (void)lineNumber;
        (void)lineValue;
    }
};
