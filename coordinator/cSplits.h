// The split coordinator: the one object through which the rest of the program reaches the
// profile's splits as a whole. Every break command, split-group command, progress report and
// status query that concerns all splits goes through it.
#pragma once

#include "foundation/cAiredBreaks.h"
#include "platform/SDate.h"
#include "playout/HDItem.h"
#include "playout/ItemList.h"
#include "split/ISplitsServices.h"

class NextTurnTimer;

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class cAiredBreaks;
class cBreakAccount;
class cCartGroups;
class cSettings;
class cSplit;

// One break of a length range: its date-time (a platform date value) and its lengths.
struct BreakLengthRangeEntry {
    double BreakDate = 0;
    float ShortestLength = 0;
    float LongestLength = 0;
    float PriorityLength = 0;
};
using BreakLengthRange = std::vector<BreakLengthRangeEntry>;
using BreakLengthRangePtr = std::shared_ptr<BreakLengthRange>;

class cSplits : public ISplitsServices {
public:
    static constexpr int16_t kMaxSplits = 12;

    cSplits();
    ~cSplits() override;
    cSplits(const cSplits&) = delete;
    cSplits& operator=(const cSplits&) = delete;

    // True while a log break plays on the splits.
    bool LogRunning() const override { return m_logRunning; }
    void SetLogRunning(bool value) { m_logRunning = value; }

    // ---- Profile, split collection and queries ----
    bool LoadProfile(const std::string& ProfileName, cSettings* Settings);
    cCartGroups* CartGroups() override { return m_cartGroups.get(); }
    // What the splits aired, by break: kept in the profile's folder, so that a program started
    // again knows it too.
    cAiredBreaks* AiredBreaks() override { return m_aired.get(); }
    // The one account of the day's breaks: what became of each, and which comes next.
    cBreakAccount& BreakAccount() { return *m_account; }
    int16_t NumberSplits() const { return m_numberSplits; }
    bool ProfileLoaded() const { return m_profileLoaded; }
    // Every open split window checks its logs ahead; the number of windows that checked (a
    // window does not while its break plays or a log is taken in, nor when no log is due).
    int16_t CheckForFutureLogFiles();
    // The lowest log-player status over the splits, from 18.
    int32_t LogStatus() const;
    // Split 1..NumberSplits; null outside.
    cSplit* Split(int16_t index) const;
    bool OpenLogFileByDate(int32_t LogDate);
    float GetFirstBreakTimeByTime(float EarliestTime) const;
    float GetLastBreakTimeByTime(float LatestTime) const;
    SDate GetCurrentBreakDate() const override;
    // LumoraNet4_CommonFN::GetFirstBreak, for a split that cannot reach the module.
    SDate GetFirstBreak(const SDate& start) const override;
    // Every split's log view drawn again from its current break, so all show the same
    // breaks on the same rows after one split's break changed.
    void LogBreaksChanged(int16_t SplitNumber) override;
    bool LogCopyInProgress() const;
    // The periodic check: every split checks its logs beside the playout thread
    // (cSplit::StartLogFileCheck). False, and nothing started, while a log player is locked,
    // playing or paused (or a split has none) or a copy runs: the check is then due again.
    bool CheckForUpdatedLogFile(bool ImportAndRead);
    // What the automation's tick does for the checks: every split takes in a delivered log
    // read beside the playout thread (when no break is on air), one split a turn of the event
    // loop; once logs were taken in, the log views are drawn again and the master told, once for
    // all splits.
    void TakeInLogReads();
    // True while the splits' reads are being taken in, a turn each.
    bool LogTakeInsPending() const;
    // True while log views wait for their turn to be drawn.
    bool LogViewsPending() const { return !m_logViewsToDraw.empty(); }
    // The split's log view drawn again from a later turn of the event loop, the views waiting
    // drawn one a turn in the order asked: a view draws what it shows of every split's log (a few
    // milliseconds), and what moves every split at once (a cue, a play, a delivery) would hold
    // the answers to the peers up for all twelve. A view already waiting is drawn once, jumping
    // to the current break if either asked it to.
    void DrawLogViewLater(int16_t SplitNumber, bool JumpToCurrentBreak);
    // Every split starts what follows its checks (cSplit::StartLogReadFollowUps).
    void StartLogReadFollowUps();
    void LogDelivered(int16_t SplitNumber) override;
    void LogChanging(int16_t SplitNumber) override;
    SDate BreakAfterLogChange(int16_t SplitNumber, const SDate& StoodOn) override;
    SDate GetLastLogFileCheckSD() const { return m_lastLogFileCheckSD; }
    // Existing source logs (bit 1), working logs (bit 2) and reconcile files (bit 4) of the
    // days StartDate..EndDate (platform date values), by day, split and kind.
    std::vector<std::string> GetLogFiles(double StartDate, double EndDate, int32_t AdLogFileType) const;

    // ---- Break commands ----
    bool BreakCueInPlayers(int32_t CommReference);
    bool BreakPlay(const SDate& sdBreak, int32_t CommReference);
    // The automation's play (and cue into the players ahead of it) of the break whose time has
    // come: each split's part airs only where it is still open, without its items that aired on
    // the split already (cBreakAccount). Any other play airs every split's part whole.
    bool BreakPlayOnTheClock(const SDate& sdBreak);
    bool BreakCueInPlayersOnTheClock();
    bool BreakReCueCurrent(int32_t CommReference);
    bool BreakDump(bool bCueNextBreak, int32_t CommReference);
    bool BreakCueNext();
    bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay, int32_t CommReference,
                    bool QueueIfLogRunning);
    bool KillAllOutput(int32_t CommReference);
    // The cue waiting for the running break to end; day 0 or less when none.
    SDate QueuedCue() const { return m_queuedCue; }
    // Whether every split's part of the break has aired, in this run or an earlier one, as the
    // splits noted it when they played it (a program started again in the second pass of the
    // hour the clocks repeat knows which of that hour's breaks aired in the first, and a break
    // fired early or held late is still itself), at its time or at the time it had before the
    // scheduler moved it. Only an explicit play airs such a break again: the automation leaves
    // it, and a queued cue naming it gives way to the next break.
    bool HasAired(const SDate& sdBreak) const;
    // Whether the split's part of the break aired (cBreakAccount::PartAired).
    bool PartAired(int16_t SplitNumber, const SDate& sdBreak) const;
    // Whether what became of the break is no longer open (aired, left out, passed over by a
    // command, named): the clock passes it (cBreakAccount).
    bool Settled(const SDate& sdBreak) const;
    // The break the station comes to next, as the account of the day's breaks says.
    SDate NextBreak() const;
    // Whether any split's log (open, or of another day) holds a break at that date-time: a play
    // or a cue of a time none holds is refused.
    bool AnySplitHasBreak(const SDate& sdBreakDate) const;
    // Seconds from the break's instant to now; negative while it lies ahead. The current break
    // keeps the instant it was first read at after its cue (or the one its cue named): one of
    // the hour the clocks repeat that fell due in the first pass stays late when the clocks go
    // back, rather than fall due again an hour on.
    double SecondsSinceBreak(const SDate& sdBreak) const;
    // The instant (milliseconds since 1970 UTC) a cue or play of that break named with its zone,
    // such as a master's network time: the next cue of that break takes it as the break's
    // instant, whichever pass of a repeated hour it lies in, and the current break takes it at
    // once (a play of it cues nothing).
    void NameCueInstant(const SDate& sdBreak, int64_t utcMs);
    // The network date text of the all-splits current break, as the master lines and the
    // answers carry it: the instant the break keeps where it keeps one, so that in the hour the
    // clocks repeat it names the instant a master named or the break fell due at, not the
    // instant of its local time in the pass now is in.
    std::string CurrentBreakDateText() const;

    // ---- Break progress ----
    bool NotifyMasterBreaksChanged(int16_t SplitNumber);
    void NotifyBreakNearEnd(int16_t SplitNumber, float SecondsRemaining) override;
    void NotifyBreakReachedExtro(int16_t SplitNumber) override;
    void CheckAllBreaksReachedExtro();
    void NotifyBreakAudioCompleted(int16_t SplitNumber) override;
    bool CorrectBreak() const;
    bool BreakNearEnd() const;
    bool BreakReachedExtro() const;
    bool BreakAudioCompleted() const;

    // ---- Split-group commands ----
    bool CheckCartGroupNames();
    int16_t IsGroupCuedInPlayer(int16_t GroupNo) const;
    int16_t GetAvailableCartGroupPlayer() const;
    int16_t GetCartGroupInPlayer(int16_t Player) const;
    bool CartGroupPlay(int16_t GroupNo, int32_t CommReference);
    bool CartGroupCue(int16_t GroupNo, int32_t CommReference);
    bool CartGroupDump(int16_t GroupNo, int32_t CommReference);
    bool CartGroupDumpAll(int32_t CommReference);
    bool CartGroupDumpAllCued(int32_t CommReference);
    bool IsCartGroupInUse(int16_t GroupNo, bool MustHaveHDRefs) const;
    HDItemPtr GetCartGroupFirstHD(int16_t GroupNo) const;
    bool GetCartGroupLength(int16_t GroupNo, float& ShortestLength, float& LongestLength,
                            float& PriorityLength, bool ReturnActualLengths);

    // ---- Split-group progress ----
    void NotifyCartGroupNearEnd(int16_t SplitNumber, int16_t Player, float SecondsRemaining) override;
    void NotifyCartGroupReachedExtro(int16_t SplitNumber, int16_t Player) override;
    void NotifyCartGroupAudioCompleted(int16_t SplitNumber, int16_t Player) override;
    void ClearGroupNotifications(int16_t SplitNumber, int16_t Player) override;
    int16_t CGActive(int16_t Player) const;
    bool CGNearEnd(int16_t Player) const;
    bool CGReachedExtro(int16_t Player) const;
    bool CGAudioCompleted(int16_t Player) const;
    int32_t CGStatus(int16_t Player) const;

    // ---- Break lengths ----
    bool GetBreakLengths(SDate& sdBreak, float& ShortestLength, float& LongestLength, float& PriorityLength);
    // GetBreakLengths of each date (0, 0 and -1 where it finds none), for a question of
    // thousands of dates: each split's folders are listed once, each log that is not loaded
    // read once, and each cart's files looked at once, however many dates share them.
    std::vector<BreakLengthRangeEntry> GetBreakLengthsOfDates(std::vector<SDate>& Dates);
    BreakLengthRangePtr GetBreakLengthsRange(SDate& sdStart, SDate& sdEnd);
    std::string GetBreakLengthsRangeXML(SDate& sdStart, SDate& sdEnd);
    // The logBreaksRange document of GetBreakLengthsRangeXML in its three parts, for an answer
    // built a piece at a time (BreakLengthsJob); the start names the range by the network date
    // texts of its ends.
    static std::string BreakLengthsRangeXMLStart(const std::string& startText, const std::string& endText);
    static void AppendBreakLengthsRangeXMLEntry(std::string& xml, const BreakLengthRangeEntry& entry);
    static std::string BreakLengthsRangeXMLEnd();
    ItemListPtr GetLargestBreak(float& BreakTime);

    // ---- Now-playing ----
    const ItemListPtr& GetCurrentKVTItems() const { return m_currentKVTItems; }
    ItemListPtr CurrentKVTItems() override { return m_currentKVTItems; }
    bool SetCurrentKVTItems(const std::string& LogItemInformation);
    std::string GetCurrentKVTItemsSerialisation() const;
    void SendToKVT(const std::string& message);
    void SendCurrentInfoToKVT();
    void CheckKVTSource();

    // ---- Status XML documents ----
    std::string GetLogPlayerStatusXML() const;
    std::string GetCGPlayerStatusXML(int16_t Player) const;
    std::string GetCGInfoXML() const;
    std::string GetCGRangesInfoXML() const;
    std::string GetSplitsInfoXML() const;
    std::string GetStatusXML() const;

private:
    // Once logs were taken in: each split left waiting with no break at a time its log no
    // longer holds stands on the break the account gives, now that every log is in.
    void FollowTakenInLogs();
    void DrawNextLogView();
    // Each split's first break at or after Time (Earliest) or last break at or before it,
    // and the earliest or latest of their times; -1 when no split has one.
    float BreakTimeOverSplits(float Time, bool Earliest) const;
    void UpdateAudioRunningLines();
    // Whether the split takes part in a play (or cue into the players) of the break it holds:
    // every split holding it, but for the clock's, those whose part is open, each told which of
    // its items aired already.
    bool TakesPart(int16_t SplitNumber, const SDate& sdBreak);
    // The guards of the break commands (log playback on, a loaded profile), each with its
    // exit trace.
    bool BreakCommandAllowed() const;
    // The log status to the master: the status document when it takes XML, else the text
    // command (nothing when the command is empty).
    void SendLogStatusToMaster(const std::string& textCommand);
    // Sets the status output item (action 151) whose first parameter is item.
    void SetStatusLine(int16_t item, int32_t value);
    void ClearQueuedCue() {
        m_queuedCue = SDate{0, -1.0f};
        m_queuedBy = cAiredBreaks::By::None;
    }
    // Cues the break on every split; True when any split found it.
    bool CueEverySplit(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay);
    // Cues the waiting cue, else (when asked) the next break; a waiting cue that finds no
    // break counts as none.
    bool CueQueuedOrNext(bool CueNextWhenNoneQueued);
    void CheckAllBreaksAudioCompleted();
    // Traces each split's CorrectBreak and latch and tells whether every split with the break
    // has the latch set; with StopAtFirstMissing the splits after the first without it are
    // neither traced nor looked at.
    // Whether every split has the latch set (True with no splits), untraced.
    bool EverySplitHas(bool cSplit::*Latch) const;
    bool EverySplitHasGroupLatch(int16_t Player, bool (cSplit::*Latch)(int16_t) const) const;
    bool AllBreakSplitsHave(const std::string& Name, bool cSplit::*Latch, bool StopAtFirstMissing) const;
    void CheckAllCartGroupsReachedExtro(int16_t Player, int16_t Group);
    void CheckAllCartGroupsAudioCompleted(int16_t Player, int16_t Group);
    // One split-group line to the master, or the status of Player (0: all four) when the
    // master takes status documents.
    void SendCartGroupNotification(const std::string& Line, int16_t Player);
    // Traces each split's group on the player and its latch and tells whether every split
    // running Group there (any group for kAnyGroup, which stops at the first split without
    // the latch) has the latch set.
    static constexpr int16_t kAnyGroup = -1;
    bool AllGroupSplitsHave(int16_t Player, int16_t Group, const std::string& GroupLabel,
                            const std::string& Name, bool (cSplit::*Latch)(int16_t) const) const;
    // The guards every split-group command shares (the feature switch, a loaded profile),
    // each with its exit trace.
    bool SplitGroupCommandAllowed(const std::string& Command) const;
    // After a dump: "Group Active" off for each group dumped, the audio lines, the master.
    void EndCartGroupDump(const std::set<int16_t>& Groups, const std::string& Line);
    // The guards of a split-group cue or play and the one player every split then uses; 0
    // (after the exit trace) when the command cannot go on.
    int16_t ChooseCartGroupPlayer(const std::string& Command, int16_t GroupNo) const;
    // Clears the player's notifications in every split and cues the group there; True when
    // some split cued it.
    bool CueCartGroupInSplits(int16_t GroupNo, int16_t Player);

    bool m_logRunning = false;
    // The play or cue into the players under way is the clock's (BreakPlayOnTheClock).
    bool m_onTheClock = false;
    bool m_profileLoaded = false;
    int16_t m_numberSplits = 0;
    // The placeholder made with the coordinator; LoadProfile points Settings elsewhere.
    std::unique_ptr<cSettings> m_ownSettings;
    cSettings* m_settings = nullptr;
    std::unique_ptr<cCartGroups> m_cartGroups;
    std::unique_ptr<cSplit> m_splitObjects[kMaxSplits + 1];
    ItemListPtr m_currentKVTItems;
    // A split took in a delivered log since the views and the master were last told.
    bool m_logsDelivered = false;
    // The log views still to be drawn, one a turn: each split's, and whether it jumps to the
    // current break.
    std::vector<std::pair<int16_t, bool>> m_logViewsToDraw;
    std::unique_ptr<NextTurnTimer> m_logViewTurn;
    std::unique_ptr<NextTurnTimer> m_takeInTurn;
    SDate m_lastLogFileCheckSD{0, 0.0f};
    SDate m_queuedCue{0, -1.0f};
    std::unique_ptr<cAiredBreaks> m_aired;
    std::unique_ptr<cBreakAccount> m_account;
    // The current break whose instant is kept, and that instant; the instant a cue named.
    mutable SDate m_instantBreak{0, -1.0f};
    mutable int64_t m_instantMs = 0;
    SDate m_namedBreak{0, -1.0f};
    int64_t m_namedMs = 0;
    // Who gave the command that queued the waiting cue: carried out at the break's end, it is
    // that command's cue.
    cAiredBreaks::By m_queuedBy = cAiredBreaks::By::None;
};

// The coordinator; made by the main window at start-up, null before and after.
extern cSplits* Splits;

namespace LumoraNet4_CommonFN {

// The earliest break at or after start over all splits; day 0, 0 seconds when none.
SDate GetFirstBreak(const SDate& start);

} // namespace LumoraNet4_CommonFN
