// The coordinator operations the command interpreter carries out for a master or a slave,
// each with the source of the command as its CommReference. The network manager uses the
// program-wide coordinator through cSplitsCommandTarget unless one is wired in (tests record
// the calls this way).
#pragma once

#include "platform/SDate.h"

#include <cstdint>
#include <string>

class INetworkCommandTarget {
public:
    virtual ~INetworkCommandTarget() = default;

    // ---- Breaks ----
    virtual SDate GetCurrentBreakDate() = 0;
    virtual bool BreakPlay(const SDate& sdBreak, int32_t CommReference) = 0;
    virtual bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay,
                            int32_t CommReference, bool QueueIfLogRunning) = 0;
    // The instant a cue's or play's network time with its zone named, told before that cue or
    // play (see cSplits::NameCueInstant); a target that keeps no instants ignores it.
    virtual void NameCueInstant(const SDate& /*sdBreak*/, int64_t /*utcMs*/) {}
    virtual bool BreakCueInPlayers(int32_t CommReference) = 0;
    virtual bool BreakReCueCurrent(int32_t CommReference) = 0;
    virtual bool BreakDump(bool bCueNextBreak, int32_t CommReference) = 0;
    virtual bool NotifyMasterBreaksChanged(int16_t SplitNumber) = 0;
    virtual bool KillAllOutput(int32_t CommReference) = 0;

    // ---- Split groups ----
    virtual bool CartGroupPlay(int16_t GroupNo, int32_t CommReference) = 0;
    virtual bool CartGroupCue(int16_t GroupNo, int32_t CommReference) = 0;
    virtual bool CartGroupDump(int16_t GroupNo, int32_t CommReference) = 0;
    virtual bool CartGroupDumpAll(int32_t CommReference) = 0;
    virtual bool CartGroupDumpAllCued(int32_t CommReference) = 0;

    // ---- The on-air content servers ----
    virtual void SendToKVT(const std::string& message) = 0;
};
