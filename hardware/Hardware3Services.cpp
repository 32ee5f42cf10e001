/*
 * Passes each IHardwareServices call unchanged to Hardware3_FN, whose shared card table holds the
 * data, so an instance has no state of its own; SetHardware returns false for a number outside the
 * table.
 */
#include "hardware/Hardware3Services.h"

#include "hardware/Hardware3_FN.h"

bool Hardware3Services::SetHardware(int16_t HardwareNo, int32_t NewValue) {
    return Hardware3_FN::SetHardware(HardwareNo, NewValue);
}

void Hardware3Services::SetHardwareItem(int16_t Action, int32_t NewValue, int16_t ActionData1, int16_t ActionData2,
                                        int16_t ActionData3, int16_t ActionData4, bool OutputsOnly) {
    Hardware3_FN::SetHardwareItem(Action, NewValue, ActionData1, ActionData2, ActionData3, ActionData4,
                                  OutputsOnly);
}

bool Hardware3Services::HardwareLineState(int16_t HardwareNo) {
    return Hardware3_FN::GetHardwareLine(HardwareNo).State;
}
