// cSplits: the progress of a playing break across splits. Each split's near-end, extro and
// completion reports are latched on the split; when every split taking part has reached a
// stage the master is told once ("LOG PLAYENDING ", "LOG PLAYED ", "LOG PLAYCOMPLETE " or
// the status document), the status lines follow, and completion cues what comes next.
#include "coordinator/cSplits.h"

#include "coordinator/cSplitsShared.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/INetworkServices.h"
#include "foundation/ISplitDisplayServices.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "split/cSplit.h"

using namespace cSplitsShared;

// Gathers the progress reports of single splits into one answer for the whole break, and passes on
// word of edited breaks. A report sets a latch on its split, where a repeat is dropped, and
// AllBreakSplitsHave then tests the latch on the splits marked CorrectBreak. The extro stage
// switches the status lines, and the completed stage ends the log run and cues what follows.
// BreakNearEnd and its two companions instead ask every split, whether or not it takes part.
bool cSplits::NotifyMasterBreaksChanged(int16_t SplitNumber) {
    Trace("NotifyMasterBreaksChanged: " + GeneralHelper::LongToText(SplitNumber));
    if (NetworkServices == nullptr) {
        return false;
    }
    return NetworkServices->SendMessageToMaster("LOG EDITED");
}

// The split number serves only the trace; each split's display is refreshed, whichever split
// changed.
void cSplits::LogBreaksChanged(int16_t SplitNumber) {
    Trace("LogBreaksChanged: " + GeneralHelper::LongToText(SplitNumber));
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        if (SplitDisplays[n] != nullptr) {
            SplitDisplays[n]->UpdateLogDisplay(true);
        }
    }
}

void cSplits::NotifyBreakNearEnd(int16_t SplitNumber, float SecondsRemaining) {
    const std::string seconds = GeneralHelper::SingleToText(SecondsRemaining);
    Trace("Start NotifyBreakNearEnd: " + GeneralHelper::LongToText(SplitNumber) + ", " + seconds, 1);
    cSplit* reporting = Split(SplitNumber);
    if (reporting == nullptr) {
        Trace("Exit : No such split", 2);
        return;
    }
    // The latch keeps a repeated report from sending the master the same message again.
    if (reporting->NearEnd) {
        Trace("Exit : Already NearEnd", 2);
        return;
    }
    reporting->NearEnd = true;

    // The seconds sent are those of the split that completes the set. If splits 1, 3 and 2 report
    // with 10, 8 and 5 seconds left, the master hears once, with 5.
    if (AllBreakSplitsHave("NearEnd", &cSplit::NearEnd, true)) {
        Trace("Break NearEnd, Notifying Network");
        SendLogStatusToMaster("LOG PLAYENDING " + CurrentBreakDateText() + "," + seconds);
    }
    Trace("Finish NotifyBreakNearEnd", 2);
}

// The pointer to member lets one loop serve all three latches. Splits outside the break are traced
// but cannot spoil the answer, and with no split in the break the answer is true.
bool cSplits::AllBreakSplitsHave(const std::string& Name, bool cSplit::*Latch,
                                 bool StopAtFirstMissing) const {
    bool all = true;
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split == nullptr) {
            continue;
        }
        Trace("Check Split " + GeneralHelper::LongToText(i) + " : CorrectBreak=" +
              TrueFalse(split->CorrectBreak) + " " + Name + "=" + TrueFalse(split->*Latch));
        if (split->CorrectBreak && !(split->*Latch)) {
            all = false;
            // Stopping here changes only how many splits appear in the trace, not the answer.
            if (StopAtFirstMissing) {
                break;
            }
        }
    }
    return all;
}

void cSplits::NotifyBreakReachedExtro(int16_t SplitNumber) {
    Trace("Start NotifyBreakReachedExtro: " + GeneralHelper::LongToText(SplitNumber), 1);
    cSplit* reporting = Split(SplitNumber);
    if (reporting == nullptr) {
        Trace("Exit : No such split", 2);
        return;
    }
    if (reporting->ReachedExtro) {
        Trace("Exit : Already ReachedExtro", 2);
        return;
    }
    // Set before the check, which reads this latch along with those of the other splits.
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
    // Nothing here remembers that the message has gone out. It is sent once because each split's
    // report gets this far only once; a further call with all latches set would send it and pulse
    // the line again.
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
    Trace("Start NotifyBreakAudioCompleted: " + GeneralHelper::LongToText(SplitNumber), 1);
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
        // Sent before the cueing below, so that the date in the message is still that of the break
        // just finished. The log is no longer marked as running by the time the next break is
        // cued.
        SendLogStatusToMaster("LOG PLAYCOMPLETE " + CurrentBreakDateText());
        CueQueuedOrNext(true);
    }
    Trace("Finish CheckAllBreaksAudioCompleted", 2);
}

// One split in the break is enough here, unlike the tests below, which need all of them.
bool cSplits::CorrectBreak() const {
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split != nullptr && split->CorrectBreak) {
            return true;
        }
    }
    return false;
}

// Does not look at CorrectBreak, so it can differ from AllBreakSplitsHave. If split 1 is in the
// break with its latch set and split 2 is outside with its latch clear, that method says true and
// this one false.
bool cSplits::EverySplitHas(bool cSplit::*Latch) const {
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split != nullptr && !(split->*Latch)) {
            return false;
        }
    }
    return true;
}

bool cSplits::BreakNearEnd() const {
    return EverySplitHas(&cSplit::NearEnd);
}

bool cSplits::BreakReachedExtro() const {
    return EverySplitHas(&cSplit::ReachedExtro);
}

bool cSplits::BreakAudioCompleted() const {
    return EverySplitHas(&cSplit::AudioCompleted);
}
