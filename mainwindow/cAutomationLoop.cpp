// The main window's 100 ms automation tick.
#include "mainwindow/cAutomationLoop.h"

#include "audio/Player.h"
#include "coordinator/cBreakAccount.h"
#include "coordinator/cKVTFileSource.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/INetworkControl.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/cCartGroups.h"
#include "foundation/cHeldRecords.h"
#include "foundation/cSettings.h"
#include "mainwindow/IMainWindowNetwork.h"
#include "mainwindow/cMainWindow.h"
#include "platform/DateTimeHelper.h"
#include "split/cSplit.h"

#include <cmath>

namespace {

constexpr int32_t kMasterSerial = 3;
constexpr float kSecondsPerHour = 3600.0f;

bool IsBreak(const SDate& date) {
    return date.Day > 0;
}

int32_t HourOf(const SDate& now) {
    return static_cast<int32_t>(now.Seconds / kSecondsPerHour);
}

// Seconds since the top of the hour of now.
float SecondsPastHour(const SDate& now) {
    return now.Seconds - kSecondsPerHour * static_cast<float>(HourOf(now));
}

} // namespace

cAutomationLoop::cAutomationLoop(cSettings& settings, cSplits& splits, cMainWindow& mainWindow,
                                 IMainWindowNetwork& network)
    : m_settings(settings), m_splits(splits), m_mainWindow(mainWindow), m_network(network) {
    SettingsApplied();
}

void cAutomationLoop::SettingsApplied() {
    const SDate now = DateTimeHelper::NowSD();
    LastCartGroupCheck = now;
    LastLogCheckHour = HourOf(now);
    LastResyncDate = now.Day;
    LastResyncHour = HourOf(now);
    LastDailyResyncDate = now.Day;
}

void cAutomationLoop::tmrPeriodic_Timer() {
    // Records a full disk held are written as soon as it takes them, not only with the next play.
    cHeldRecords::RetryAll();
    // A break a command passed over before its time is left out once its time comes, whether
    // or not the automation runs.
    m_splits.BreakAccount().NoteDueBreaks();
    CheckKVTSource();
    // Logs read beside this thread are taken in before the tick looks at the current break.
    if (LogFeature) {
        m_splits.TakeInLogReads();
    }
    Automation();
    // Last, whatever the automation did: a check made in this tick reads the next day's log as
    // well, and what follows the checks (a check made again, the next day read ahead for the
    // day change) is not started ahead of it.
    if (LogFeature) {
        m_splits.StartLogReadFollowUps();
    }
}

void cAutomationLoop::Automation() {
    if (!AutomationWanted()) {
        return;
    }
    // A log being copied in or a break on air is left alone until the next tick.
    if (m_splits.LogCopyInProgress() || m_splits.LogStatus() == PlayerStatus::Playing) {
        return;
    }
    if (SplitGroupsFeature) {
        CheckCartGroups();
    }
    if (!LogFeature) {
        return;
    }
    const SDate current = m_splits.GetCurrentBreakDate();
    if (IsBreak(current)) {
        DumpOrPlayCurrentBreak(current);
    }
    CheckLogFiles();
    if (m_settings.LogResyncMode != 0) {
        Resync(current);
    }
}

void cAutomationLoop::CheckKVTSource() {
    INetworkControl* network = m_settings.NetworkControl.get();
    if (network == nullptr || network->MasterMode() != kMasterSerial) {
        return;
    }
    const cKVTFileSource* source = network->KVTFileSource();
    if (source == nullptr || source->SourceLocation.empty()) {
        return;
    }
    if (DateTimeHelper::SecondsSinceStamp(LastKVTSourceCheck) < KVTSourceCheckSeconds) {
        return;
    }
    m_splits.CheckKVTSource();
    LastKVTSourceCheck = DateTimeHelper::NowSD();
}

bool cAutomationLoop::AutomationWanted() const {
    return m_settings.DropLateLogItems != 0 || m_settings.AutoPlayLogItems || m_settings.LogResyncMode != 0 ||
           m_settings.LogFilesCheckMode != 0;
}

void cAutomationLoop::CheckCartGroups() {
    if (DateTimeHelper::SecondsSinceStamp(LastCartGroupCheck) <= CartGroupCheckSeconds) {
        return;
    }
    cCartGroups* cartGroups = m_splits.CartGroups();
    bool changed = cartGroups != nullptr && cartGroups->CheckForCGUpdates();
    // Every split is asked, also after one has reported a change: each clears its own
    // reload flag as it reads its groups again.
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        cSplit* split = m_splits.Split(n);
        if (split != nullptr && split->CheckForCGUpdates()) {
            changed = true;
        }
    }
    if (changed) {
        m_splits.CheckCartGroupNames();
        m_mainWindow.UpdateCartGroupTabs();
        m_mainWindow.UpdateCartGroupDisplay();
        m_network.SendMessageToMaster("CG EDITED");
        m_network.SendMessageToMaster("CGR EDITED");
    }
    LastCartGroupCheck = DateTimeHelper::NowSD();
}

bool cAutomationLoop::PastLateAllowance(const SDate& breakDate) const {
    if (m_settings.DropLateLogItems == 0 || !IsBreak(breakDate)) {
        return false;
    }
    // In 32 bits: the settings dialog takes up to 999 minutes. Measured from the break's
    // instant: its time plus the allowance, as a local time, would lie an hour further on when
    // the clocks go back in between.
    const int32_t allowedSeconds = static_cast<int32_t>(m_settings.DropLateLogItems) * 60;
    return m_splits.SecondsSinceBreak(breakDate) >= allowedSeconds;
}

void cAutomationLoop::DumpOrPlayCurrentBreak(const SDate& tickBreak) {
    // A paused break was told to play; whoever paused it decides when it goes on. Dumping it
    // as "not told to play", or playing it again from its start, would undo the pause.
    if (m_splits.LogStatus() == PlayerStatus::Paused) {
        return;
    }
    // What the clock would air: never a break whose time the clocks skipped, nor one whose
    // outcome is settled (aired, left out, passed over, named), which stands for the operator
    // until the next break is due.
    SDate current = tickBreak;
    if (m_settings.AutoPlayLogItems) {
        current = PassOverSkippedBreaks(current);
        if (m_splits.Settled(current) && !MoveOnFromAiredBreak()) {
            return;
        }
        current = m_splits.GetCurrentBreakDate();
    }
    // The break the play tests below go by: the one current at the start of the tick, or the
    // one cued in place of a late break just dropped, which waits for its own time.
    SDate due = current;
    if (m_settings.DropLateLogItems != 0) {
        if (PastLateAllowance(current) && !DateTimeHelper::IsEqualSD(current, m_lastDumpedBreak)) {
            Tools45_Common::WriteAppLog("", DroppedBreakText(current));
            // Named now: a later start does not name it again. The station comes to the break
            // the account says is next: a later break that is late too is dropped in its turn,
            // and named, never passed over in silence.
            m_splits.BreakAccount().Named(current);
            const SDate next = m_splits.NextBreak();
            if (IsBreak(next)) {
                m_splits.BreakCueSD(next, false, true, 0, false);
            }
            const SDate cued = m_splits.GetCurrentBreakDate();
            m_network.SendBreakCue(cued, false);
            // With no break after it the late one stays current; written off once is enough.
            m_lastDumpedBreak = DateTimeHelper::IsEqualSD(cued, current) ? current : SDate{0, -1.0f};
            due = cued;
        }
    }
    if (m_settings.AutoPlayLogItems && IsBreak(due)) {
        // Airing a break before its time would cut into the network's programme, so a break
        // cued in place of a dropped one is cued into the players and played by its own time.
        if (-m_splits.SecondsSinceBreak(due) <= AutoCueLeadSeconds &&
            m_splits.LogStatus() == PlayerStatus::Closed) {
            m_splits.BreakCueInPlayersOnTheClock();
        }
        // A break past the allowance is never started on its own, however it became current
        // (the last break of the log left current by its write-off, or cued back to by hand):
        // airing it late is what the allowance exists to prevent.
        const SDate toPlay = m_splits.GetCurrentBreakDate();
        if (m_splits.SecondsSinceBreak(due) >= 0 && !PastLateAllowance(toPlay) && !m_splits.Settled(toPlay)) {
            if (m_splits.AnySplitHasBreak(toPlay)) {
                m_splits.BreakPlayOnTheClock(toPlay);
            } else {
                // The logs delivered again since its cue no longer hold it: the splits wait at its
                // time with nothing to air, and a play of it is refused. At its time the station
                // moves on to the break after it.
                m_splits.BreakCueNext();
            }
        }
    }
}

std::string cAutomationLoop::SkippedBreakText(const SDate& skipped) {
    return "[Code:ADT2] Automatically skipped " + DateTimeHelper::FormatSD(skipped, 2) +
           " break because that time does not exist when the clocks go forward";
}

SDate cAutomationLoop::PassOverSkippedBreaks(const SDate& current) {
    if (DateTimeHelper::LocalTimeExists(current)) {
        return current;
    }
    // A time the clocks skipped would be read as the same time after the gap, where the log
    // has breaks of its own: each such break is reported and passed over, and the first break
    // after them whose time exists becomes current.
    SDate next = current;
    while (IsBreak(next) && !DateTimeHelper::LocalTimeExists(next)) {
        // Each is named once: a start later that day does not name it again.
        if (!m_splits.BreakAccount().Noted(next)) {
            Tools45_Common::WriteAppLog("", SkippedBreakText(next));
            m_splits.BreakAccount().Named(next);
        }
        const float later = m_splits.GetFirstBreakTimeByTime(next.Seconds + 0.01f);
        next = later >= 0.0f ? SDate{next.Day, later} : SDate{0, -1.0f};
    }
    if (IsBreak(next)) {
        m_splits.BreakCueSD(next, false, true, 0, false);
    } else {
        // None left on that day: the next day's first break, as after the day's last.
        m_splits.BreakCueNext();
    }
    return m_splits.GetCurrentBreakDate();
}

bool cAutomationLoop::MoveOnFromAiredBreak() {
    // Only an explicit play airs a break again: the operator may have cued this one back to play
    // it so. It stands until the break the account says comes next is due, which then takes its
    // place and airs at its own time; also when the aired break lies ahead of the clock (one
    // fired early, or of another day, stopped by a re-cue), which would otherwise hold the
    // station until its own time came round, silent meanwhile. Whatever ended the break that
    // stands (its end, a re-cue, a dump, a kill), a break that fell due while it played airs
    // late, or is dropped by the late rule and named, never passed over.
    const SDate next = m_splits.NextBreak();
    if (!IsBreak(next) || DateTimeHelper::IsEqualSD(next, m_splits.GetCurrentBreakDate()) ||
        -DateTimeHelper::SecondsSince(next) > AutoCueLeadSeconds) {
        return false;
    }
    return m_splits.BreakCueSD(next, false, true, 0, false);
}

void cAutomationLoop::CheckLogFiles() {
    const SDate now = DateTimeHelper::NowSD();
    bool due = false;
    switch (m_settings.LogFilesCheckMode) {
    case 1:
        // Counted from the last check that ran. The coordinator's last-check time also moves
        // when a break completes, and counted from there a log delivered just after a check
        // and before a break waited the interval, the break and the interval again; a check
        // that fell due while the break played runs as soon as it has ended.
        due = static_cast<float>(DateTimeHelper::SecondsSinceStamp(m_lastIntervalLogCheck)) >
              m_settings.LogFilesCheckInterval;
        break;
    case 2:
        due = SecondsPastHour(now) >= m_settings.LogFilesCheckInterval && LastLogCheckHour != HourOf(now);
        break;
    default:
        break;
    }
    if (!due) {
        return;
    }
    // A check the coordinator leaves out (a log player busy, a copy running) is due again at
    // the next tick, in either mode: recorded as made, the hour's check would be lost when a
    // break began in the tick it fell due in, and a changed log stayed out until the next hour.
    // The copy and the reading run beside the playout thread, so a check holds no break up,
    // and its breaks are taken in once none is on air.
    if (!m_splits.CheckForUpdatedLogFile(true)) {
        return;
    }
    m_lastIntervalLogCheck = m_splits.GetLastLogFileCheckSD();
    m_splits.CheckForFutureLogFiles();
    LastLogCheckHour = HourOf(now);
}

void cAutomationLoop::DropBreaksBehindTheClock(bool dayLeft) {
    // As the automation's drop: only a break past the late allowance. One within it (or with none
    // set) may still be played, by the clock or by a master, and airs late; but a day the station
    // leaves for the next is over, and its breaks nobody played are named with it.
    SDate previous{0, -1.0f};
    const int32_t today = DateTimeHelper::NowSD().Day;
    for (SDate next = m_splits.NextBreak();
         IsBreak(next) && (PastLateAllowance(next) || (dayLeft && next.Day < today)) &&
         !DateTimeHelper::IsEqualSD(next, previous);
         next = m_splits.NextBreak()) {
        Tools45_Common::WriteAppLog("", DroppedBreakText(next));
        m_splits.BreakAccount().Named(next);
        previous = next;
    }
}

std::string cAutomationLoop::DroppedBreakText(const SDate& dropped) {
    return "[Code:ADT1] Automatically dumped " + DateTimeHelper::FormatSD(dropped, 2) +
           " break because not told to play within time allowed";
}

bool cAutomationLoop::ResyncDue(const SDate& current) const {
    const SDate now = DateTimeHelper::NowSD();
    // Without a current break only the day change and the hourly time make a resync due: the
    // no-break value's day 0 lies before every day, and taken as a day it would reopen
    // today's log and announce a cue ten times a second.
    if (IsBreak(current) && now.Day > current.Day) {
        return true;
    }
    if (now.Day > LastResyncDate) {
        return true;
    }
    switch (m_settings.LogResyncMode) {
    case 1:
        // Once a day at its time as well: the day change alone would leave the time set for
        // it without effect.
        return now.Seconds >= m_settings.LogReSyncInterval && LastDailyResyncDate != now.Day;
    case 2:
        return SecondsPastHour(now) >= m_settings.LogReSyncInterval && LastResyncHour != HourOf(now);
    default:
        return false;
    }
}

void cAutomationLoop::Resync(const SDate& current) {
    // A break the tick has just played is never cut by the resync's cue: it is due again next tick.
    if (!ResyncDue(current) || m_splits.LogRunning()) {
        return;
    }
    const SDate now = DateTimeHelper::NowSD();
    // The resync brings the station back to the clock: a break past its late allowance that
    // nobody played is dropped, and named, never passed over in silence; one within it stays the
    // station's next.
    const bool dayLeft = IsBreak(current) && now.Day != current.Day;
    DropBreaksBehindTheClock(dayLeft);
    if (now.Day != current.Day && !m_splits.OpenLogFileByDate(now.Day)) {
        // Tried again at the next tick, the bookkeeping untouched.
        return;
    }
    DropBreaksBehindTheClock(false);
    const SDate next = m_splits.NextBreak();
    m_splits.BreakCueSD(IsBreak(next) ? next : LumoraNet4_CommonFN::GetFirstBreak(now), true, true, 0, false);
    m_network.SendBreakCue(m_splits.GetCurrentBreakDate(), false);
    LastResyncDate = now.Day;
    LastResyncHour = HourOf(now);
    if (now.Seconds >= m_settings.LogReSyncInterval) {
        LastDailyResyncDate = now.Day;
    }
}
