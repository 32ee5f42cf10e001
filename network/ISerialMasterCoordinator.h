// What the serial master's commands do to the splits: the coordinator's operations the
// serial parsers call, each with the command's source. The serial master link reaches the
// program's coordinator (Splits) through it; tests put a recording one in its place.
#pragma once

#include "platform/SDate.h"

#include <cstdint>

class ISerialMasterCoordinator {
public:
    virtual ~ISerialMasterCoordinator() = default;

    // The coordinator and the settings store exist; until they do serial data is only logged.
    virtual bool Available() const = 0;
    virtual bool CartGroupPlay(int16_t GroupNo, int32_t CommReference) = 0;
    virtual SDate GetCurrentBreakDate() const = 0;
    virtual bool BreakPlay(const SDate& sdBreak, int32_t CommReference) = 0;
    virtual bool KillAllOutput(int32_t CommReference) = 0;
    virtual bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay,
                            int32_t CommReference, bool QueueIfLogRunning) = 0;
    // In split 1's log: the time of the break Places places after the break at exactly
    // BreakTime; -1 when there is no break at that time or none that many places later.
    virtual float BreakTimeAfter(float BreakTime, int16_t Places) const = 0;
};
