// The coordinator operations a split window's remote commands call: the split-group and break
// commands on every split and the queries they need. The interpreter forwards them to the
// profile's coordinator; a test may put a recording stand-in in its place.
#pragma once

#include "platform/SDate.h"

#include <cstdint>

class cCartGroups;

class IRemoteCoordinator {
public:
    virtual ~IRemoteCoordinator() = default;

    virtual bool CartGroupPlay(int16_t GroupNo, int32_t CommReference) = 0;
    virtual bool CartGroupCue(int16_t GroupNo, int32_t CommReference) = 0;
    virtual bool CartGroupDump(int16_t GroupNo, int32_t CommReference) = 0;
    virtual bool CartGroupDumpAll(int32_t CommReference) = 0;
    virtual bool CartGroupDumpAllCued(int32_t CommReference) = 0;

    virtual bool BreakPlay(const SDate& sdBreak, int32_t CommReference) = 0;
    virtual bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay,
                            int32_t CommReference, bool QueueIfLogRunning) = 0;
    virtual bool BreakCueInPlayers(int32_t CommReference) = 0;
    virtual bool BreakReCueCurrent(int32_t CommReference) = 0;
    virtual bool BreakDump(bool bCueNextBreak, int32_t CommReference) = 0;
    virtual SDate GetCurrentBreakDate() const = 0;

    // The profile's split groups and ranges (names); null without a profile.
    virtual cCartGroups* CartGroups() = 0;
};
