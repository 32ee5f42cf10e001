// The hardware lines as the split engine and the coordinator reach them: Hardware3_FN behind
// the interface they declare. The main window wires one instance in at start-up.
#pragma once

#include "foundation/IHardwareServices.h"

class Hardware3Services : public IHardwareServices {
public:
    bool SetHardware(int16_t HardwareNo, int32_t NewValue) override;
    void SetHardwareItem(int16_t Action, int32_t NewValue, int16_t ActionData1, int16_t ActionData2,
                         int16_t ActionData3, int16_t ActionData4, bool OutputsOnly) override;
    bool HardwareLineState(int16_t HardwareNo) override;
};
