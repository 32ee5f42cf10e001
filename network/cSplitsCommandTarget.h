// The command interpreter's operations carried out by the program-wide coordinator (Splits).
// Before the coordinator exists every command is refused with a trace line, so a command that
// arrives during start-up or shut-down changes nothing.
#pragma once

#include "network/INetworkCommandTarget.h"

class cSplitsCommandTarget : public INetworkCommandTarget {
public:
    SDate GetCurrentBreakDate() override;
    bool BreakPlay(const SDate& sdBreak, int32_t CommReference) override;
    bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay, int32_t CommReference,
                    bool QueueIfLogRunning) override;
    void NameCueInstant(const SDate& sdBreak, int64_t utcMs) override;
    bool BreakCueInPlayers(int32_t CommReference) override;
    bool BreakReCueCurrent(int32_t CommReference) override;
    bool BreakDump(bool bCueNextBreak, int32_t CommReference) override;
    bool NotifyMasterBreaksChanged(int16_t SplitNumber) override;
    bool KillAllOutput(int32_t CommReference) override;
    bool CartGroupPlay(int16_t GroupNo, int32_t CommReference) override;
    bool CartGroupCue(int16_t GroupNo, int32_t CommReference) override;
    bool CartGroupDump(int16_t GroupNo, int32_t CommReference) override;
    bool CartGroupDumpAll(int32_t CommReference) override;
    bool CartGroupDumpAllCued(int32_t CommReference) override;
    void SendToKVT(const std::string& message) override;
};
