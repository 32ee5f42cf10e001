// The main window's automation, run ten times a second: the serial master's now-playing file,
// split groups edited elsewhere, breaks nobody played in time, breaks cued and played by the
// clock, re-delivered and next-day log files, and the log brought back in step with the clock.
#pragma once

#include "platform/SDate.h"

#include <cstdint>
#include <string>

class cMainWindow;
class cSettings;
class cSplits;
class IMainWindowNetwork;

class cAutomationLoop {
public:
    // How long the loop waits between now-playing file checks and split-group reload checks.
    static constexpr double KVTSourceCheckSeconds = 1.0;
    static constexpr double CartGroupCheckSeconds = 120.0;
    // A current break is cued into the closed log players this long before its time.
    static constexpr double AutoCueLeadSeconds = 5.0;

    // Everything stays owned by the main window and outlives the loop.
    cAutomationLoop(cSettings& settings, cSplits& splits, cMainWindow& mainWindow,
                    IMainWindowNetwork& network);

    // One tick of the main window's 100 ms timer.
    void tmrPeriodic_Timer();

    // The application-log line of a break passed over because its time does not exist on the
    // day the clocks go forward.
    static std::string SkippedBreakText(const SDate& skipped);

    // The application-log line of a break the automation dropped because nobody played it in time.
    static std::string DroppedBreakText(const SDate& dropped);

    // The settings were applied: the hourly log check and resync wait for the next hour, the
    // day-change resync for the next day and the split-group check for 120 s. The constructor
    // starts from the same point.
    void SettingsApplied();

    // ---- Bookkeeping (not stored between runs) ----

    // The last now-playing file check; the empty date until the first, so it comes at once.
    SDate LastKVTSourceCheck{0, 0.0f};
    SDate LastCartGroupCheck{0, 0.0f};
    // Hour of day (0-23) of the last log-file check.
    int32_t LastLogCheckHour = -1;
    // Day number and hour of the last resync.
    int32_t LastResyncDate = 0;
    int32_t LastResyncHour = -1;
    // Day number of the last resync at or after the daily resync time (resync mode 1).
    int32_t LastDailyResyncDate = 0;

private:
    // The tick's automation, from its early ends on.
    void Automation();
    void CheckKVTSource();
    bool AutomationWanted() const;
    void CheckCartGroups();
    void DumpOrPlayCurrentBreak(const SDate& tickBreak);
    // The break current in place of current when its local time does not exist; current
    // itself when it does.
    SDate PassOverSkippedBreaks(const SDate& current);
    // Cues the break the clock comes to next once it is due, in place of a break that has
    // aired; True when it did.
    bool MoveOnFromAiredBreak();
    // True when the late-dump allowance is set and the break is at least that much in the past.
    bool PastLateAllowance(const SDate& breakDate) const;
    void CheckLogFiles();
    void Resync(const SDate& current);
    // Drops (and names) each break the account has next that is past its late allowance, as the
    // automation's drop does, and where the day is left (dayLeft) every one of the days before:
    // the resync takes the station back to the clock.
    void DropBreaksBehindTheClock(bool dayLeft);
    bool ResyncDue(const SDate& current) const;

    // The last log-file check that ran (interval mode); the empty date until the first, so
    // the first tick checks.
    SDate m_lastIntervalLogCheck{0, 0.0f};

    // A late break the dump could not replace, because no break lies after it: it stays
    // current, and is written off once rather than on every tick.
    SDate m_lastDumpedBreak{0, -1.0f};

    cSettings& m_settings;
    cSplits& m_splits;
    cMainWindow& m_mainWindow;
    IMainWindowNetwork& m_network;
};
