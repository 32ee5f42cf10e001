// What the hardware settings dialog uses of the hardware layer: the cards in force, the line
// counts of a device, the DAQNavi device names, the profile's write and read, and the hardware
// manager's checking and reload. The program binds it to the hardware layer; tests record it.
#pragma once

#include "hardware/Hardware3_FN.h"

#include <cstdint>
#include <string>

class IHardwareSettingsLayer {
public:
    virtual ~IHardwareSettingsLayer() = default;

    // Cards(number), number 1..3.
    virtual const HardwareCard& Card(int16_t number) = 0;
    // Replaces Cards(number) whole.
    virtual void SetCard(int16_t number, const HardwareCard& card) = 0;

    // Sets the card's counts of lines, inputs, analogue lines and outputs from its type and
    // reference (reporting a device failure unless silent); False when the device failed.
    virtual bool GetNumberHardwareLines(HardwareCard& card, bool silent) = 0;
    // The description of DAQNavi device n, empty when there is no such device.
    virtual std::string DAQNaviDeviceName(int32_t deviceNumber) = 0;

    // Writes Cards as the profile below the key; False when it was not written.
    virtual bool WriteHardwareSettings(const std::string& registryKey) = 0;
    // Reads the profile below the key into Cards and reopens the cards; False when not read.
    virtual bool ReadHardwareSettings(const std::string& registryKey, bool silent) = 0;

    // Switches the hardware manager's poll and serial input handling off or on.
    virtual void SetCheckingEnabled(bool enabled) = 0;
    // Closes and reopens every card of Cards, checking set as given afterwards; False when
    // there is no hardware manager to do it or checking did not end as asked.
    virtual bool LoadSettings(bool enableChecking) = 0;
};
