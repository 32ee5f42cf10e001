// cSplits: the progress of a playing break across splits. Each split's near-end, extro and
// completion reports are latched on the split; when every split taking part has reached a
// stage the master is told once ("LOG PLAYENDING ", "LOG PLAYED ", "LOG PLAYCOMPLETE " or
// the status document), the status lines follow, and completion cues what comes next.
#include "coordinator/cSplits.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/INetworkServices.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "split/cSplit.h"

#include <charconv>

namespace {

constexpr int16_t kAudioRunEnded = 2;
constexpr int16_t kBreakRunning = 4;
constexpr int32_t kOff = 0;
constexpr int32_t kPulse = 3;

std::string IntText(int32_t value) {
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

void Trace(const std::string& text, int32_t indentCode = 0) {
    twGeneral::DebugLog(text, 5, indentCode);
}

} // namespace

bool cSplits::NotifyMasterBreaksChanged(int16_t SplitNumber) {
    Trace("NotifyMasterBreaksChanged: " + IntText(SplitNumber));
    if (NetworkServices == nullptr) {
        return false;
    }
    return NetworkServices->SendMessageToMaster("LOG EDITED");
}

void cSplits::NotifyBreakNearEnd(int16_t SplitNumber, float SecondsRemaining) {
    const std::string seconds = GeneralHelper::SingleToText(SecondsRemaining);
    Trace("Start NotifyBreakNearEnd: " + IntText(SplitNumber) + ", " + seconds, 1);
    cSplit* reporting = Split(SplitNumber);
    if (reporting == nullptr) {
        Trace("Exit : No such split", 2);
        return;
    }
    if (reporting->NearEnd) {
        Trace("Exit : Already NearEnd", 2);
        return;
    }
    reporting->NearEnd = true;

    if (AllBreakSplitsHave("NearEnd", &cSplit::NearEnd, true)) {
        Trace("Break NearEnd, Notifying Network");
        SendLogStatusToMaster("LOG PLAYENDING " + CurrentBreakDateText() + "," + seconds);
    }
    Trace("Finish NotifyBreakNearEnd", 2);
}

bool cSplits::AllBreakSplitsHave(const std::string& Name, bool cSplit::*Latch,
                                 bool StopAtFirstMissing) const {
    bool all = true;
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split == nullptr) {
            continue;
        }
        Trace("Check Split " + IntText(i) + " : CorrectBreak=" + BoolText(split->CorrectBreak) + " " + Name +
              "=" + BoolText(split->*Latch));
        if (split->CorrectBreak && !(split->*Latch)) {
            all = false;
            if (StopAtFirstMissing) {
                break;
            }
        }
    }
    return all;
}

void cSplits::NotifyBreakReachedExtro(int16_t SplitNumber) {
    Trace("Start NotifyBreakReachedExtro: " + IntText(SplitNumber), 1);
    cSplit* reporting = Split(SplitNumber);
    if (reporting == nullptr) {
        Trace("Exit : No such split", 2);
        return;
    }
    if (reporting->ReachedExtro) {
        Trace("Exit : Already ReachedExtro", 2);
        return;
    }
    reporting->ReachedExtro = true;
    CheckAllBreaksReachedExtro();
    Trace("Finish NotifyBreakReachedExtro", 2);
}

void cSplits::CheckAllBreaksReachedExtro() {
    Trace("Start CheckAllBreaksReachedExtro", 1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return;
    }
    if (AllBreakSplitsHave("ReachedExtro", &cSplit::ReachedExtro, false)) {
        Trace("BreakReachedExtro, Notifying Network");
        SendLogStatusToMaster("LOG PLAYED " + CurrentBreakDateText());
        Trace("Pulsing Hardware Line : tAudioRunEnd");
        SetStatusLine(kAudioRunEnded, kPulse);
        UpdateAudioRunningLines();
        SetStatusLine(kBreakRunning, kOff);
        SendCurrentInfoToKVT();
    }
    Trace("Finish CheckAllBreaksReachedExtro", 2);
}

void cSplits::NotifyBreakAudioCompleted(int16_t SplitNumber) {
    Trace("Start NotifyBreakAudioCompleted: " + IntText(SplitNumber), 1);
    cSplit* reporting = Split(SplitNumber);
    if (reporting == nullptr) {
        Trace("Exit : No such split", 2);
        return;
    }
    if (reporting->AudioCompleted) {
        Trace("Exit : Already Completed", 2);
        return;
    }
    reporting->AudioCompleted = true;
    CheckAllBreaksAudioCompleted();
    Trace("Finish NotifyBreakAudioCompleted", 2);
}

void cSplits::CheckAllBreaksAudioCompleted() {
    Trace("Start CheckAllBreaksAudioCompleted", 1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return;
    }
    if (AllBreakSplitsHave("AudioCompleted", &cSplit::AudioCompleted, false)) {
        Trace("BreakAudioCompleted, Notifying Network");
        // Also holds off the next periodic log-file check for a full interval.
        m_lastLogFileCheckSD = DateTimeHelper::NowSD();
        m_logRunning = false;
        SendLogStatusToMaster("LOG PLAYCOMPLETE " + CurrentBreakDateText());
        if (m_queuedCue.Day < 1) {
            BreakCueNext();
        } else {
            const SDate queued = m_queuedCue;
            BreakCueSD(queued, false, true, 0, false);
            ClearQueuedCue();
        }
    }
    Trace("Finish CheckAllBreaksAudioCompleted", 2);
}

bool cSplits::CorrectBreak() const {
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split != nullptr && split->CorrectBreak) {
            return true;
        }
    }
    return false;
}

bool cSplits::BreakNearEnd() const {
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split != nullptr && !split->NearEnd) {
            return false;
        }
    }
    return true;
}

bool cSplits::BreakReachedExtro() const {
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split != nullptr && !split->ReachedExtro) {
            return false;
        }
    }
    return true;
}

bool cSplits::BreakAudioCompleted() const {
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split != nullptr && !split->AudioCompleted) {
            return false;
        }
    }
    return true;
}
