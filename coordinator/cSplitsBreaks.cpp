// cSplits: the break commands carried out on every split at once (cue, cue into the
// players, play, re-cue, dump, cue the next break, stop all output), the one-deep queued cue
// and the status output lines "Audio Running", "Break Running" and "Audio Run Ended".
#include "coordinator/cSplits.h"

#include "audio/EngineClock.h"
#include "audio/Player.h"
#include "coordinator/cBreakAccount.h"
#include "coordinator/cSplitsShared.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IHardwareServices.h"
#include "foundation/INetworkServices.h"
#include "foundation/ISplitDisplayServices.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "playout/LogItem.h"
#include "playout/MediaLibrary.h"
#include "split/cSplit.h"

#include <array>

using namespace cSplitsShared;

bool cSplits::BreakCommandAllowed() const {
    if (!LogFeature) {
        // The exit line keeps the trace's indent balanced: without it every refused command
        // would leave the indent one level deeper for the rest of the run.
        Trace("Exit : Log feature disabled", 2);
        return false;
    }
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return false;
    }
    return true;
}

void cSplits::SendLogStatusToMaster(const std::string& textCommand) {
    if (NetworkServices == nullptr) {
        return;
    }
    if (NetworkServices->MasterUsesXML()) {
        NetworkServices->SendLogPlayerStatusXMLToMaster();
    } else if (!textCommand.empty()) {
        NetworkServices->SendMessageToMaster(textCommand);
    }
}

std::string cSplits::CurrentBreakDateText() const {
    const SDate current = GetCurrentBreakDate();
    if (current.Day > 0 && DateTimeHelper::IsEqualSD(current, m_instantBreak)) {
        return twGeneral::FormatISOInstant(m_instantMs);
    }
    return twGeneral::FormatISODateTime(current, true, true);
}

void cSplits::SetStatusLine(int16_t item, int32_t value) {
    if (HardwareServices != nullptr) {
        HardwareServices->SetHardwareItem(kStatusAction, value, item, kAnyValue, kAnyValue, kAnyValue, false);
    }
}

bool cSplits::TakesPart(int16_t SplitNumber, const SDate& sdBreak) {
    cSplit* split = Split(SplitNumber);
    if (split == nullptr) {
        return false;
    }
    // A command's play airs every split's part whole, as its sender asked; the clock's airs the
    // parts still open, without their items that aired on the split already.
    if (!m_onTheClock) {
        split->LeaveOutOfPlay({});
        return true;
    }
    BreakReferences::Set aired;
    if (!m_account->PlaysOnTheClock(SplitNumber, sdBreak, aired)) {
        return false;
    }
    split->LeaveOutOfPlay(aired);
    return true;
}

bool cSplits::BreakPlayOnTheClock(const SDate& sdBreak) {
    const bool before = m_onTheClock;
    m_onTheClock = true;
    const bool played = BreakPlay(sdBreak, 0);
    m_onTheClock = before;
    return played;
}

bool cSplits::BreakCueInPlayersOnTheClock() {
    const bool before = m_onTheClock;
    m_onTheClock = true;
    const bool cued = BreakCueInPlayers(0);
    m_onTheClock = before;
    return cued;
}

bool cSplits::BreakCueInPlayers(int32_t /*CommReference*/) {
    Trace("Start BreakCueInPlayers", 1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return false;
    }
    if (LogStatus() == PlayerStatus::Playing) {
        Trace("Exit as already playing", 2);
        return false;
    }
    const SDate current = GetCurrentBreakDate();
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        cSplit* split = Split(n);
        if (split == nullptr) {
            continue;
        }
        split->AudioCompleted = false;
        split->ReachedExtro = false;
        split->NearEnd = false;
        split->CorrectBreak = false;
        const ItemListPtr& items = split->CurrentBreak();
        if (items && items->Count() >= 1 &&
            DateTimeHelper::IsEqualSD(split->GetCurrentBreakDate(), current) && TakesPart(n, current)) {
            split->CorrectBreak = true;
            if (split->LogStatus() == PlayerStatus::Closed) {
                split->BreakCueCurrentIntoPlayer();
            }
        }
    }
    SendLogStatusToMaster("");
    Trace("Finish BreakCueInPlayers", 2);
    return true;
}

bool cSplits::BreakPlay(const SDate& sdBreak, int32_t CommReference) {
    Trace("Start BreakPlay:CommReference:" + GeneralHelper::LongToText(CommReference), 1);
    if (!BreakCommandAllowed()) {
        return false;
    }
    // A play naming a time at which no split holds a break has nothing to air. Carried out, it
    // would end the running break and leave every split waiting at that time, on that day's
    // log, with nothing: the automation would air nothing more until someone cued a break. It
    // is refused before anything changes.
    if (!AnySplitHasBreak(sdBreak)) {
        Trace("Exit : No split has a break at that time", 2);
        return false;
    }

    // The splits whose playing break the already-playing dump below clears, by number.
    std::array<bool, 13> dumped{};
    Trace("GetLogStatus?");
    const int32_t status = LogStatus();
    Trace("GetLogStatus=" + GeneralHelper::LongToText(status));
    if (status == PlayerStatus::Playing || m_logRunning) {
        if (m_settings->IgnorePlayLogIfAlreadyPlaying) {
            Trace("Exit : break already playing", 2);
            return false;
        }
        Trace("Already playing, so moving on to next break");
        // The dump empties the break of each split still playing it and leaves the splits
        // that had finished it holding it. Those splits play it again below; the dumped ones
        // are given it back, or they alone would stay silent, cleared mid-advert.
        for (int16_t n = 1; n <= m_numberSplits; ++n) {
            const cSplit* split = Split(n);
            dumped[static_cast<std::size_t>(n)] =
                split != nullptr && split->CorrectBreak && split->LogStatus() != PlayerStatus::Closed;
        }
        BreakDump(false, 0);
    }

    if (!DateTimeHelper::IsEqualSD(sdBreak, GetCurrentBreakDate()) &&
        !BreakCueSD(sdBreak, false, false, CommReference, false)) {
        // The break's log went between the look above and the cue: there is nothing to play.
        Trace("Exit : No split could cue the break", 2);
        return false;
    }
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        cSplit* split = Split(n);
        if (dumped[static_cast<std::size_t>(n)] && split != nullptr &&
            (!split->CurrentBreak() || split->CurrentBreak()->Count() == 0) &&
            DateTimeHelper::IsEqualSD(split->GetCurrentBreakDate(), sdBreak)) {
            Trace("Split " + GeneralHelper::LongToText(n) + " Reloading Dumped Break");
            split->BreakReCueCurrent(false);
        }
    }
    Trace("CurrentBreakDate=" + DateTimeHelper::FormatSD(sdBreak, 2));

    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        cSplit* split = Split(n);
        if (split == nullptr) {
            continue;
        }
        split->AudioCompleted = false;
        split->ReachedExtro = false;
        split->NearEnd = false;
        split->CorrectBreak = false;
        const ItemListPtr& items = split->CurrentBreak();
        if (!items || items->Count() < 1) {
            continue;
        }
        Trace("Check Split " + GeneralHelper::LongToText(n) + " Break is same");
        if (DateTimeHelper::IsEqualSD(split->GetCurrentBreakDate(), sdBreak) && !TakesPart(n, sdBreak)) {
            Trace(
                "Split " + GeneralHelper::LongToText(n) +
                " Break is same, but its part aired or was left out or named, so the clock does not play it");
        } else if (DateTimeHelper::IsEqualSD(split->GetCurrentBreakDate(), sdBreak)) {
            Trace("Split " + GeneralHelper::LongToText(n) + " Break is same");
            split->CorrectBreak = true;
            if (split->LogStatus() == PlayerStatus::Closed) {
                Trace("Split " + GeneralHelper::LongToText(n) + " Cueing Break Into Player");
                if (!split->BreakCueCurrentIntoPlayer()) {
                    split->CorrectBreak = false;
                }
            }
        } else {
            Trace("Split " + GeneralHelper::LongToText(n) +
                  " Break is different: " + DateTimeHelper::FormatSD(split->GetCurrentBreakDate(), 2));
        }
    }

    if (m_settings->SourceLine > 0 && m_settings->SourceMuteDuringLogPlay) {
        Trace("Clearing Source Hardware Line");
        if (HardwareServices != nullptr) {
            HardwareServices->SetHardware(m_settings->SourceLine, kOff);
        }
    }
    Trace("Setting Hardware Line : LumNetAudioRunning");
    SetStatusLine(kAudioRunning, kOn);
    SetStatusLine(kBreakRunning, kOn);

    // Set before any split plays: a split reports its progress only while a play runs, and
    // the engine may report from inside the play call.
    m_logRunning = true;

    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        cSplit* split = Split(n);
        if (split == nullptr) {
            continue;
        }
        if (split->CorrectBreak) {
            Trace("Playing Split " + GeneralHelper::LongToText(n) + " Break");
            if (!split->BreakPlay(false)) {
                Trace("Split " + GeneralHelper::LongToText(n) + " Failed to Play Break");
                split->CorrectBreak = false;
            }
        } else {
            Trace("Split " + GeneralHelper::LongToText(n) + " Not Correct Break so notifying near end");
            NotifyBreakNearEnd(n, 0.0f);
            split->ReachedExtro = true;
            split->AudioCompleted = true;
        }
    }

    SendLogStatusToMaster("");
    SendCurrentInfoToKVT();
    CheckAllBreaksReachedExtro();
    CheckAllBreaksAudioCompleted();

    // The outputs take the break's first sound before the split displays are redrawn, which
    // would otherwise hold the engine's pass back by several milliseconds. Only after the
    // play's own reports: what the players report from the pass (a break already near its
    // end) follows them, as it would from the pass after this command.
    EngineClock::PassNow();
    Trace("Updating Split Displays");
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        const cSplit* split = Split(n);
        if (split != nullptr && split->CorrectBreak) {
            DrawLogViewLater(n, true);
        }
    }
    Trace("Finish BreakPlay", 2);
    return true;
}

bool cSplits::BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay,
                         int32_t /*CommReference*/, bool QueueIfLogRunning) {
    Trace("Start SetCurrentAdBreakTimeSD:" + DateTimeHelper::FormatSD(sdBreakDate, 2) +
              ":QueueIfLogRunning:" + (QueueIfLogRunning ? "Yes" : "No"),
          1);
    if (!BreakCommandAllowed()) {
        return false;
    }
    if (sdBreakDate.Day <= 0) {
        Trace("Exit as invalid date", 2);
        return false;
    }

    // While a break runs, a cue that no split can find is refused before it is queued or
    // ends the running break: a failed command changes nothing on air.
    if (m_logRunning && !AnySplitHasBreak(sdBreakDate)) {
        Trace("Exit : No split has a break at that time", 2);
        return false;
    }
    bool result = false;
    if (QueueIfLogRunning && m_logRunning) {
        Trace("Log is Running, Queuing Cue command until finished");
        m_queuedCue = sdBreakDate;
        m_queuedBy = m_account->CommandBy();
        result = true;
    } else {
        // The date is copied first: the caller may have passed the queued cue itself.
        const SDate date = sdBreakDate;
        if (m_logRunning) {
            // Cueing closes the players of the running break. Were the play still running,
            // their close reports would complete it from inside this cue, and that
            // completion would cue the waiting or the next break over the one asked for
            // here. The running break is ended as a dump ends it; the waiting cue is
            // dropped, since this cue replaces it.
            ClearQueuedCue();
            BreakDump(false, 0);
        }
        result = CueEverySplit(date, ForceSet, bUpdateDisplay);
        ClearQueuedCue();
        SendLogStatusToMaster("");
    }
    Trace("Finish BreakCueSD", 2);
    return result;
}

bool cSplits::AnySplitHasBreak(const SDate& sdBreakDate) const {
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        if (cSplit* split = Split(n)) {
            if (split->HasBreakAt(sdBreakDate)) {
                return true;
            }
        }
    }
    return false;
}

bool cSplits::CueEverySplit(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay) {
    // The break cued is read afresh at the next look at its time, unless its cue named one.
    m_instantBreak = SDate{0, -1.0f};
    if (sdBreakDate.Day > 0 && DateTimeHelper::IsEqualSD(sdBreakDate, m_namedBreak)) {
        m_instantBreak = sdBreakDate;
        m_instantMs = m_namedMs;
    }
    m_namedBreak = SDate{0, -1.0f};
    const SDate before = GetCurrentBreakDate();
    // Every split loads its break's carts: one look at the media folder answers them all, not a
    // look at the disk for each cart of each split.
    const MediaLibrary::Batch lookups(MediaDatabase.get());
    std::array<bool, 13> cued{};
    bool any = false;
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        if (cSplit* split = Split(n)) {
            cued[static_cast<std::size_t>(n)] = split->BreakCueSD(sdBreakDate, ForceSet, bUpdateDisplay);
            any = any || cued[static_cast<std::size_t>(n)];
        }
    }
    // A cue no split found changes nothing. One that some found moves the station to that
    // break: the splits without it wait at its time with nothing to play, so that every
    // split stands on the same break and none keeps an older one current.
    if (any) {
        for (int16_t n = 1; n <= m_numberSplits; ++n) {
            cSplit* split = Split(n);
            if (split != nullptr && !cued[static_cast<std::size_t>(n)]) {
                split->BreakClearAt(sdBreakDate, bUpdateDisplay);
            }
        }
        m_account->Cued(before, sdBreakDate);
    }
    return any;
}

void cSplits::LogChanging(int16_t SplitNumber) {
    m_account->LogChanging(SplitNumber);
}

SDate cSplits::BreakAfterLogChange(int16_t SplitNumber, const SDate& StoodOn) {
    return m_account->BreakAfterLogChange(SplitNumber, StoodOn);
}

double cSplits::SecondsSinceBreak(const SDate& sdBreak) const {
    const SDate current = GetCurrentBreakDate();
    if (sdBreak.Day <= 0 || !DateTimeHelper::IsEqualSD(sdBreak, current)) {
        return DateTimeHelper::SecondsSince(sdBreak);
    }
    if (!DateTimeHelper::IsEqualSD(m_instantBreak, current)) {
        m_instantBreak = current;
        m_instantMs =
            DateTimeHelper::DateToUtcMs(DateTimeHelper::SDToDate(DateTimeHelper::LocalToUTC(current)));
    }
    return static_cast<double>(Clock::NowUtcMs() - m_instantMs) / 1000.0;
}

void cSplits::NameCueInstant(const SDate& sdBreak, int64_t utcMs) {
    m_namedBreak = sdBreak;
    m_namedMs = utcMs;
    if (sdBreak.Day > 0 && DateTimeHelper::IsEqualSD(sdBreak, GetCurrentBreakDate())) {
        m_instantBreak = sdBreak;
        m_instantMs = utcMs;
    }
}

bool cSplits::HasAired(const SDate& sdBreak) const {
    return sdBreak.Day > 0 && m_account->Aired(sdBreak);
}

bool cSplits::PartAired(int16_t SplitNumber, const SDate& sdBreak) const {
    return sdBreak.Day > 0 && m_account->PartAired(SplitNumber, sdBreak);
}

bool cSplits::Settled(const SDate& sdBreak) const {
    return sdBreak.Day > 0 && m_account->Settled(sdBreak);
}

SDate cSplits::NextBreak() const {
    return m_account->NextBreak();
}

bool cSplits::CueQueuedOrNext(bool CueNextWhenNoneQueued) {
    if (m_queuedCue.Day > 0 && HasAired(m_queuedCue)) {
        // A cue queued while a break played that names that break, or one that aired before
        // it: cued now, it would stand the station on a break behind the clock that the
        // automation would air again. The station moves on as if none had waited.
        Trace("Queued cue is of a break that has aired, so it is dropped");
        ClearQueuedCue();
    }
    if (m_queuedCue.Day <= 0) {
        return CueNextWhenNoneQueued && BreakCueNext();
    }
    const SDate queued = m_queuedCue;
    // Carried out when the break before it ends, outside the command that gave it: as that
    // command's cue, which stands the station on the break its sender chose.
    bool cued = false;
    {
        const cBreakAccount::Command command(m_queuedBy != cAiredBreaks::By::None ? this : nullptr,
                                             m_queuedBy);
        cued = BreakCueSD(queued, false, true, 0, false);
    }
    ClearQueuedCue();
    // The waiting cue found no break (its log changed meanwhile): the station moves on as if
    // none had waited, rather than stay on the break that has just ended.
    if (!cued && CueNextWhenNoneQueued) {
        return BreakCueNext();
    }
    return cued;
}

bool cSplits::BreakReCueCurrent(int32_t /*CommReference*/) {
    Trace("Start BreakReCueCurrent", 1);
    if (!BreakCommandAllowed()) {
        return false;
    }
    // Cleared before the players close, so their close reports are not taken for the end
    // of a play.
    m_logRunning = false;
    ClearQueuedCue();
    const SDate reCued = GetCurrentBreakDate();
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        if (cSplit* split = Split(n)) {
            split->BreakReCueCurrent(false);
        }
    }
    // A re-cue is a cue of the break on hand: before its time, a play of it begun early no
    // longer counts, and it airs at its time. Told once the players have closed: a player
    // reports, as it closes, the items that ended since its last tick, and an item of the early
    // play noted after the cue back would make the part one that aired.
    m_account->ReCued(reCued);
    UpdateAudioRunningLines();
    SetStatusLine(kBreakRunning, kOff);
    SendLogStatusToMaster("LOG RECUED " + CurrentBreakDateText());
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        DrawLogViewLater(n, true);
    }
    Trace("Finish BreakReCueCurrent", 2);
    return true;
}

bool cSplits::BreakDump(bool bCueNextBreak, int32_t /*CommReference*/) {
    Trace("Start BreakDump", 1);
    if (!BreakCommandAllowed()) {
        return false;
    }
    // Cleared before the players close, so their close reports are not taken for the end
    // of a play; the date is the break being dumped.
    m_logRunning = false;
    if (bCueNextBreak) {
        // A command's dump leaves out the break it finds current, on air or cued, before the
        // station moves on from it.
        m_account->Dumped(GetCurrentBreakDate());
    }
    const std::string dateText = CurrentBreakDateText();
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        cSplit* split = Split(n);
        if (split != nullptr && split->CorrectBreak) {
            split->BreakDump(false);
        }
    }
    SendLogStatusToMaster("LOG DUMPED " + dateText);
    Trace("Pulsing Hardware Line : AudioRunEnd");
    SetStatusLine(kAudioRunEnded, kPulse);
    UpdateAudioRunningLines();
    SetStatusLine(kBreakRunning, kOff);

    CueQueuedOrNext(bCueNextBreak);
    Trace("Finish BreakDump", 2);
    return true;
}

bool cSplits::BreakCueNext() {
    Trace("Start BreakCueNext", 1);
    if (!BreakCommandAllowed()) {
        return false;
    }
    const int32_t status = LogStatus();
    if (status != PlayerStatus::Closed) {
        if (m_logRunning || status == PlayerStatus::Playing || status == PlayerStatus::Paused) {
            BreakDump(false, 0);
        } else {
            // Only cued into the players: the master never heard of a play, so no dump is
            // reported and "Audio Run Ended" does not pulse; the players just let it go.
            Trace("Break only cued, so clearing it from the players");
            for (int16_t n = 1; n <= m_numberSplits; ++n) {
                cSplit* split = Split(n);
                if (split != nullptr && split->LogStatus() != PlayerStatus::Closed) {
                    split->BreakDump(false);
                }
            }
        }
    }

    const SDate current = GetCurrentBreakDate();
    if (current.Day <= 0) {
        // No split's open log has a break: there is no day to move on from, and opening
        // the day after day 0 would leave every split on a log of 1899 that never arrives.
        Trace("Exit : No current break", 2);
        return false;
    }
    // The one rule: the earliest break whose outcome is still open. After a break of the day
    // played in its turn that is the one after it; after one played on purpose behind the clock,
    // again or of another day, the break the clock comes to, one that fell due while it played
    // included (it airs late rather than be passed over); breaks a command passed over stay so.
    bool force = false;
    SDate next = m_account->NextBreak(current);
    m_account->MovedOn(current);
    if (next.Day <= 0) {
        // The day has no open break left: the next day's logs, standing on their first open
        // break (their first break, when a command already settled every one).
        OpenLogFileByDate(std::max(current.Day + 1, DateTimeHelper::NowSD().Day));
        next = m_account->NextBreak(current);
        if (next.Day <= 0) {
            next = GetCurrentBreakDate();
        }
        force = true;
    }

    // When the next day's logs hold no break yet, the splits stay on those logs (the
    // periodic check reads them once the scheduler delivers them); cueing the empty date
    // would move every split to a log of 1899.
    if (next.Day > 0) {
        CueEverySplit(next, force, false);
    }
    SendLogStatusToMaster("");
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        DrawLogViewLater(n, true);
    }
    Trace("Finish BreakCueNext", 2);
    return true;
}

bool cSplits::KillAllOutput(int32_t CommReference) {
    Trace("Start KillAllOutput", 1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return false;
    }
    if (m_logRunning) {
        BreakDump(true, 0);
    }
    CartGroupDumpAll(CommReference);
    Trace("Finish KillAllOutput", 2);
    return true;
}

void cSplits::UpdateAudioRunningLines() {
    bool mutableAudioRunning = false;
    bool audioRunning = false;
    for (int16_t n = 1; n <= m_numberSplits; ++n) {
        const cSplit* split = Split(n);
        if (split == nullptr) {
            continue;
        }
        if (split->IsMutableAudioRunning()) {
            mutableAudioRunning = true;
        }
        if (split->IsAudioRunning()) {
            audioRunning = true;
        }
    }
    if (m_settings->SourceLine > 0 && !mutableAudioRunning) {
        Trace("Setting Source Hardware Line");
        if (HardwareServices != nullptr) {
            HardwareServices->SetHardware(m_settings->SourceLine, kOn);
        }
    }
    if (!audioRunning) {
        Trace("Clearing Hardware Line : LumNetAudioRunning");
        SetStatusLine(kAudioRunning, kOff);
    }
}
