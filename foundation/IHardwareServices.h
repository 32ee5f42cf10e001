// What the split engine and the coordinator call on the hardware lines: set one line, set
// every line with an action, and read whether a line is on. The hardware module implements
// it (Hardware3Services) and the main window wires its one instance into HardwareServices;
// while it is null the calls do nothing and every line reads off.
#pragma once

#include <cstdint>

class IHardwareServices {
public:
    virtual ~IHardwareServices() = default;
    // HardwareNo 1..300; the value 0 off, 1 on, 2 flash, 3 on for one second.
    virtual bool SetHardware(int16_t HardwareNo, int32_t NewValue) = 0;
    // Every line of every enabled card whose action and four parameters match (255 matches
    // any value); inputs too unless OutputsOnly.
    virtual void SetHardwareItem(int16_t Action, int32_t NewValue, int16_t ActionData1, int16_t ActionData2,
                                 int16_t ActionData3, int16_t ActionData4, bool OutputsOnly) = 0;
    // The state of line HardwareNo 1..300; False outside.
    virtual bool HardwareLineState(int16_t HardwareNo) = 0;
};
