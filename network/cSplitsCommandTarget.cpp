// The command interpreter's operations passed on to the program-wide coordinator.
#include "network/cSplitsCommandTarget.h"

#include "coordinator/cBreakAccount.h"
#include "coordinator/cSplits.h"
#include "foundation/twGeneral.h"
#include "network/cNetworkManager.h"

namespace {

// The coordinator, or null with a trace line naming the operation that found none.
cSplits* Coordinator(const char* operation) {
    // Forwards each command to the program-wide coordinator and passes its answer back. Every
    // operation fetches Splits afresh through Coordinator, so one object serves before, during and
    // after the coordinator's lifetime; with none, the result is false, an empty date or no
    // action. Operations that play, cue by date, re-cue or dump a break, or kill all output, also
    // hold a cBreakAccount::Command naming the source while the call runs.
    if (Splits == nullptr) {
        twGeneral::DebugLog(std::string("Exit ") + operation + " - No Splits Object", 5, 0);
    }
    return Splits;
}

// Who gave a command, by the connection it came on: a break it leaves out is theirs.
cAiredBreaks::By CommandBy(int32_t CommReference) {
    // The two exact matches come before the range test at the end, so StationPlayout is not taken
    // for a slave whatever its number. References below MasterLink that match neither give None.
    if (CommReference == cNetworkManager::MasterLink) {
        return cAiredBreaks::By::Master;
    }
    if (CommReference == cNetworkManager::StationPlayout) {
        return cAiredBreaks::By::StationPlayout;
    }
    return CommReference > cNetworkManager::MasterLink ? cAiredBreaks::By::Slave : cAiredBreaks::By::None;
}

} // namespace

SDate cSplitsCommandTarget::GetCurrentBreakDate() {
    cSplits* splits = Coordinator("GetCurrentBreakDate");
    return splits != nullptr ? splits->GetCurrentBreakDate() : SDate{};
}

bool cSplitsCommandTarget::BreakPlay(const SDate& sdBreak, int32_t CommReference) {
    cSplits* splits = Coordinator("BreakPlay");
    // Built before splits is tested, so it is also handed null. It has to stay a named local: a
    // temporary would end before BreakPlay runs.
    const cBreakAccount::Command command(splits, CommandBy(CommReference));
    return splits != nullptr && splits->BreakPlay(sdBreak, CommReference);
}

bool cSplitsCommandTarget::BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay,
                                      int32_t CommReference, bool QueueIfLogRunning) {
    cSplits* splits = Coordinator("BreakCueSD");
    const cBreakAccount::Command command(splits, CommandBy(CommReference));
    // The null test has to stay on the left, as && then skips the call when there is no
    // coordinator.
    return splits != nullptr &&
           splits->BreakCueSD(sdBreakDate, ForceSet, bUpdateDisplay, CommReference, QueueIfLogRunning);
}

void cSplitsCommandTarget::NameCueInstant(const SDate& sdBreak, int64_t utcMs) {
    // With no result to return, a missing coordinator shows only in the trace line.
    if (cSplits* splits = Coordinator("NameCueInstant")) {
        splits->NameCueInstant(sdBreak, utcMs);
    }
}

bool cSplitsCommandTarget::BreakCueInPlayers(int32_t CommReference) {
    cSplits* splits = Coordinator("BreakCueInPlayers");
    // Holds no account entry, unlike BreakCueSD and BreakReCueCurrent; the source travels only as
    // CommReference.
    return splits != nullptr && splits->BreakCueInPlayers(CommReference);
}

bool cSplitsCommandTarget::BreakReCueCurrent(int32_t CommReference) {
    cSplits* splits = Coordinator("BreakReCueCurrent");
    const cBreakAccount::Command command(splits, CommandBy(CommReference));
    return splits != nullptr && splits->BreakReCueCurrent(CommReference);
}

bool cSplitsCommandTarget::BreakDump(bool bCueNextBreak, int32_t CommReference) {
    cSplits* splits = Coordinator("BreakDump");
    // Opened whether or not the next break is to be cued, so both forms of the dump are attributed
    // to the sender.
    const cBreakAccount::Command command(splits, CommandBy(CommReference));
    return splits != nullptr && splits->BreakDump(bCueNextBreak, CommReference);
}

bool cSplitsCommandTarget::NotifyMasterBreaksChanged(int16_t SplitNumber) {
    cSplits* splits = Coordinator("NotifyMasterBreaksChanged");
    // Takes no CommReference, so there is no source to attribute.
    return splits != nullptr && splits->NotifyMasterBreaksChanged(SplitNumber);
}

bool cSplitsCommandTarget::KillAllOutput(int32_t CommReference) {
    cSplits* splits = Coordinator("KillAllOutput");
    // Stopping everything can cut a break short, so it is attributed like the break commands.
    const cBreakAccount::Command command(splits, CommandBy(CommReference));
    return splits != nullptr && splits->KillAllOutput(CommReference);
}

bool cSplitsCommandTarget::CartGroupPlay(int16_t GroupNo, int32_t CommReference) {
    cSplits* splits = Coordinator("CartGroupPlay");
    // The cart group operations work without an account entry and pass GroupNo on unchecked;
    // judging its range is left to the coordinator.
    return splits != nullptr && splits->CartGroupPlay(GroupNo, CommReference);
}

bool cSplitsCommandTarget::CartGroupCue(int16_t GroupNo, int32_t CommReference) {
    cSplits* splits = Coordinator("CartGroupCue");
    return splits != nullptr && splits->CartGroupCue(GroupNo, CommReference);
}

bool cSplitsCommandTarget::CartGroupDump(int16_t GroupNo, int32_t CommReference) {
    cSplits* splits = Coordinator("CartGroupDump");
    return splits != nullptr && splits->CartGroupDump(GroupNo, CommReference);
}

bool cSplitsCommandTarget::CartGroupDumpAll(int32_t CommReference) {
    cSplits* splits = Coordinator("CartGroupDumpAll");
    return splits != nullptr && splits->CartGroupDumpAll(CommReference);
}

bool cSplitsCommandTarget::CartGroupDumpAllCued(int32_t CommReference) {
    cSplits* splits = Coordinator("CartGroupDumpAllCued");
    return splits != nullptr && splits->CartGroupDumpAllCued(CommReference);
}

void cSplitsCommandTarget::SendToKVT(const std::string& message) {
    cSplits* splits = Coordinator("SendToKVT");
    if (splits != nullptr) {
        splits->SendToKVT(message);
    }
}
