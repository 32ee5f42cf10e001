// One regional split: its settings file and log-file names, the copy of the day's log from
// the scheduler's folder into its working folder, its break collection and the lookups by
// time, date and index, and breaks read straight from a day's log file.
#pragma once

#include "audio/Players.h"
#include "foundation/BreakReferences.h"
#include "platform/BackgroundJobs.h"
#include "platform/SDate.h"
#include "playout/ItemList.h"
#include "playout/PlayLogRecord.h"
#include "split/ILogImportReports.h"
#include "split/LogImportJob.h"
#include "split/cCartGroupSplit.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class LogImportRecord;

namespace LogFileAccess {
class LineReader;
}

// What a split raises. Handlers run before the raising operation continues; every handler
// does nothing unless overridden.
class SplitSettingsRead;

class cSplitEvents {
public:
    virtual ~cSplitEvents() = default;
    virtual void CurrentBreakChanged() {}
    virtual void CurrentBreakItemChanged() {}
    virtual void UpdateDisplay(bool& /*JumpToCurrentBreak*/) {}
    virtual void ImportingLogFileStart() {}
    // Progress: the percentage of the source file read so far, 0 to 100.
    virtual void ImportingLogFileProgress(int16_t& /*Progress*/) {}
    virtual void ImportingLogFileFinish() {}
    virtual void SettingsChanged() {}
    // The split is being released (a lowered number of splits, the program's end): a handler
    // lets go of it and of its players before they stop, and removes itself.
    virtual void SplitReleasing() {}
};

// What the split's log import says (its trace, error file, notices and events) it says through
// its own ILogImportReports, whether the import ran on its thread or beside it.
class cSplit : private ILogImportReports {
public:
    cSplit();
    virtual ~cSplit();
    cSplit(const cSplit&) = delete;
    cSplit& operator=(const cSplit&) = delete;

    // ---- Public state: all empty, 0 or False when the split is made ----
    std::string SplitName;
    // Log lines of other chains are skipped; an empty code takes every line.
    std::string TXChainCode;
    // The scheduler's folder and the working folder as typed: "\" counts as a separator
    // and every "%NAME%" is expanded each time the folder is used.
    std::string LogSourceDirectoryRaw;
    std::string LogDestinationDirectoryRaw;
    std::string LogFileExtension;
    std::string LogFileDateFormat;
    std::string LogFileSuffix;
    std::string LogFilePrefix;
    std::string LogFileRecExtension;
    // Added to cart numbers read from a log.
    int32_t AudioHDOffset = 0;
    // The working copy of the open log; empty until a log is opened.
    std::string CurrentLogFileName;
    std::string KVTServerName;
    int16_t KVTControlPort = 0;
    // The place, among the current break's items the log player can play, of the one it is at.
    int16_t CurrentAdvert = 0;
    bool CorrectBreak = false;
    bool NearEnd = false;
    bool ReachedExtro = false;
    bool AudioCompleted = false;
    // A copy or rewrite of the working log is running; no second one starts meanwhile.
    bool LogCopyInProgress = false;
    bool SetBreakInProgress = false;

    // ---- Events ----
    // Receivers stay owned by the caller and are removed before they go.
    void AddEventHandler(cSplitEvents* handler);
    void RemoveEventHandler(cSplitEvents* handler);

    // ---- Settings and log-file naming ----
    // Split<N>.ini in the tool data folder. False for a number of 0 or less, and (with the
    // log feature on) when no source folder is set. The split-group rotation is read from its
    // file the first time; a later read keeps the rotation the split holds.
    bool ReadSettings(const std::string& profileName, int16_t splitNumber);
    // Every key, empty ones and defaults included; other keys of the file stay. False when
    // the file could not be written (LastSettingsProblem says which and why).
    bool WriteSettings(const std::string& profileName, int16_t splitNumber);
    // The file and the reason of the last WriteSettings that failed.
    const std::string& LastSettingsProblem() const { return m_lastSettingsProblem; }
    // With OpenLogFile (and the log feature on) today's log is opened; raises SettingsChanged.
    // Opening the log applies the settings, so none wait any more.
    void UpdateSettings(bool OpenLogFile);
    // Shows the split settings dialog. Its OK stores the edits into the split and writes them;
    // a file that cannot be written is named with the reason, the split keeps the values it
    // had and the dialog stays open with the edits. Confirmed settings are applied: today's
    // log is opened again and the break the split stands on is cued again. Both close the log
    // player, so while a break plays (on this split or on the station's others) they wait for
    // its end, and the operator is told so. True when confirmed and written.
    bool DisplaySettings();
    // Settings confirmed during a break are applied once no break plays any more, and the
    // split is not in the middle of its own work below a nested event loop; whatever else the
    // operator has open holds them back no longer. True when they were applied now.
    bool ApplyWaitingSettings();
    // True while confirmed settings wait for the break on air to end.
    bool SettingsWaiting() const { return m_settingsWaiting; }
    // What the operator is told when OK in the split's settings came during a break.
    std::string SettingsWaitMessage() const;
    // Prefix + date + suffix + "." + extension (the reconcile extension with Reconciliation).
    // "" when a name part holds a path separator or "..", which would reach outside the folder.
    std::string GetLogFileName(int32_t LogDate, bool Reconciliation) const;
    // The expanded folder + "/" + GetLogFileName; "" when the name is refused.
    std::string GetSourceLogFileName(int32_t LogDate, bool Reconciliation) const;
    std::string GetDestLogFileName(int32_t LogDate, bool Reconciliation) const;
    int16_t SplitNumber() const { return m_splitNumber; }
    const std::string& SettingsFileName() const { return m_settingsFileName; }
    const std::string& SplitProfileName() const { return m_splitProfileName; }

    // ---- The split's error file ----
    // Appends one line to today's error file (the reconcile name with ".ERR"), in the
    // working folder or the source folder as the application settings choose.
    void WriteToErrorLog(const std::string& ErrorDesc);
    // The same line without the warning: notTaken hears, on this thread, of a line the file did
    // not take (the lines are written beside the playout thread).
    void AppendToErrorFile(const std::string& ErrorDesc, const std::function<void(int32_t error)>& notTaken);
    // A completed play the play log could not store: a trace line for each such play, and
    // one line per outage in the error file, else in the application log.
    void ReportLostPlayLogRecord(const PlayLogRecord& record, int32_t error);
    // The play log stores plays again: the next loss starts a new outage.
    void PlayLogWritten();

    // ---- Log import ----
    // Makes the day's working log the open log, copying a newer source of that day first; the
    // next day's is copied, and read ahead, beside the playout thread (StartLogReadFollowUps).
    // A read ahead of this day that is still of the working log as it stands is taken in whole
    // rather than read again. Work on the split's log pending beside is withdrawn first (one
    // running is waited for) and checked again after. True when a working log was read.
    bool OpenLogFileByDate(int32_t LogDate);
    // Takes in what applying the settings read of the split beside the playout thread: what its
    // copy and read said is said now, and its read of the day's log stands ready for the next
    // OpenLogFileByDate of that day, which installs it whole in place of reading the log again
    // while the working log is still the file it read.
    void TakeInSettingsRead(SplitSettingsRead&& read);

    // ---- Log import beside the playout thread ----
    // A delivered log costs the playout thread nothing but its taking in: the periodic check
    // copies the open day's scheduler's file (and the next day's) when newer than its working
    // copy and reads it, beside the playout thread (BackgroundJobs), and the finished breaks
    // are taken in whole (TakeInLogRead), so the split plays from its old breaks until then and
    // never sees half a log.
    // Starts the check; with ImportAndRead the open day's log is read when it was copied (or,
    // after work on it was let go, is no longer the file its breaks were read from). False, and
    // nothing started, while the log player is busy (locked, playing, paused or missing), a copy
    // or save runs or no log is open; a check asked for while the split's work is pending is
    // made once that work is in.
    bool StartLogFileCheck(bool ImportAndRead);
    // Takes a delivered log's breaks in: the collection replaced, and the split cued from the
    // new log (TakeInOpenDay). Not while a break is on air (here or on the station) nor while
    // the split is in the middle of its own work below a nested event loop (a box or a wait of
    // its cue, save, copy or players' release): the read then waits, and is taken in by a later
    // call. Whatever else stands in a nested loop (a box, a menu, an editor, a helper program
    // the operator started) holds nothing back. A read of a log changed again since it was
    // read, of a day the split has left or under other line settings is let go and the log
    // checked again. True when breaks were taken in.
    bool TakeInLogRead();
    // The split waits at a break's time that its log does not hold (a delivery took the break
    // away or moved it), with nothing on air and none of its own work under way: it may be cued
    // to the station's next break.
    bool WaitsWithNoBreak() const;
    // What follows a check: the check made again once its log stopped changing (a second after
    // the scheduler was found writing it, or when a read was let go), and the next day's log
    // copied and read ahead, so that the day change takes it in whole. Starts nothing while
    // the split's work is pending; the check made again waits while a break is on air.
    void StartLogReadFollowUps();
    // True while the split's log work runs beside the playout thread or its breaks wait to be
    // taken in.
    bool LogReadPending() const;

    // ---- Break collection and lookups ----
    // The collection holds at most 32,767 breaks, the positions a 16-bit index reaches; a
    // log with more is read up to there, and the rest is reported in the error file.
    bool HasLogItems() const;
    // What kept the latest copy of a log into the working folder from being made: what failed
    // and why, then the file or folder on a line of its own; empty once a copy has worked.
    const std::string& LogCopyProblem() const { return m_logCopyProblem; }
    int32_t BreakCount() const { return static_cast<int32_t>(m_breaks.size()); }
    // Every break's time (GetBreakTime) in log order, taken once a change of the breaks.
    const std::vector<float>& BreakTimes() const;
    // The key of the break at the index ("" outside the collection): its time as text,
    // "-", a number of at least three digits that keeps breaks of one time apart, "-001".
    std::string GetBreakKey(int16_t index) const;
    ItemListPtr ReadBreakFromFile(int32_t BreakDate, std::FILE* FileNumber, double FilePos,
                                  double& ReturnEndFilePos, bool ReadHDItem);
    // Null for a line that is blank after trimming.
    LogItemPtr GetLogItemFromLogLine(const std::string& strLine, bool ReadHDItem);
    // The index of the break at exactly that time, 0 when none. A log may hold several breaks
    // of one time (lines added late at the end of the file): Occurrence 2 finds the second of
    // them in the collection, and so on. The whole collection is searched, so a break that
    // stands after later ones is found too.
    int16_t GetBreakIndexByTime(float BreakTime, int16_t Occurrence = 1) const;
    int16_t GetFirstBreakIndexByTime(float& EarliestTime) const;
    int16_t GetFirstBreakIndexBySDate(SDate& sdEarliestBreak) const;
    int16_t GetLastBreakIndexByTime(float& LatestTime) const;
    // Inserts the break before the first later break; a full collection takes none. Always
    // False.
    bool AddBreak(const ItemListPtr& LogItems);
    // Takes out the break whose own list LogItems is (one AddBreak put in), so that a break
    // whose save into the log failed does not stay in memory without lines in the file.
    // False when no break of the collection holds that list.
    bool RemoveBreak(const ItemListPtr& LogItems);
    // ReadHDItems 0: no lookups; -1: every item looked up again; other: only items without
    // a media item or with one read more than 5 seconds ago.
    ItemListPtr GetBreak(int16_t index, int32_t ReadHDItems, bool ReturnOriginalItems);
    float GetBreakTime(int16_t index) const;
    SDate GetBreakTimeSd(int16_t index) const;
    // What the break at the index is, apart from its time: the scheduler references of its
    // items (BreakReferences); empty outside the collection and for a break without references.
    const BreakReferences::Set& GetBreakReferences(int16_t index) const;
    // The index of the break of the open log that is the break known at BreakTime with the
    // references given, 0 when the log no longer holds it: the break at that time that shares a
    // reference with it (or that time's break where either has none); else the break the
    // scheduler moved: one at another time whose references are all among those given, none of
    // them standing at BreakTime any more (the nearest to BreakTime, where several are); else the
    // break at that time whatever its items (the scheduler gave that time other adverts).
    int16_t FindBreakLike(float BreakTime, const BreakReferences::Set& References) const;
    // Changes whenever the collection changes (a log read, taken in or opened, a break added or
    // taken out), and never comes back to a value it had: a window that loaded a break can tell
    // that the log has been replaced under it since.
    uint64_t BreaksStamp() const { return m_breaksStamp; }
    // The breaks as the account of the day's breaks goes by them (BreakReferences::Roster), made
    // when the log was read beside the playout thread, else when first asked after a change.
    std::shared_ptr<const BreakReferences::Roster> BreakRoster() const;
    float GetBreakLength(float& BreakTime);
    const ItemListPtr& CurrentBreak() const { return m_currentBreak; }
    // The break the log player plays now, as the note of aired breaks names it (day 0 when none).
    const SDate& PlayingBreak() const { return m_playingBreak; }
    SDate GetCurrentBreakDate() const { return m_currentBreakDate; }
    int16_t GetCurrentBreakIndex() const { return m_currentBreakIndex; }

    // ---- Breaks read straight from a day's log file ----
    // The day's log to read from: the working copy when it exists (even empty, as the import
    // left it), else the scheduler's file, found without regard to letter case.
    std::string GetLogFileToRead(int32_t LogDate) const;
    // For each of the days, whether it has a log file to read as GetLogFileToRead finds it:
    // each folder is listed once, where a look for every day of a year took tens of
    // milliseconds (a listing of the scheduler's folder for each day without a file).
    std::vector<bool> DaysWithLogFile(const std::vector<int32_t>& Days) const;
    double GetFirstBreakFromFileNo(std::FILE* LogFNo, float& AdBreakTime);
    ItemListPtr GetFirstBreakFromFile(int32_t LogDate, float& AdBreakTime);
    // Every break of the day's log file in the file's order, read in one pass (at most as many
    // as the collection holds); none when there is no file. The open log is left as it is.
    std::vector<ItemListPtr> ReadBreaksOfDay(int32_t LogDate);
    // A line of a log file as GetBreakLengthFromFile reads it.
    struct FileLengthLine {
        bool Blank = false;
        bool InChain = false;
        float Time = 0;
        float Length = 0;
    };
    // What GetBreakLengthFromFile keeps for a question of the lengths of many breaks in logs
    // that are not loaded, so each log is read once and each cart's length taken once: the
    // same result as reading the files again, as they were when first read. Its owner keeps
    // it for one question and one split, and nobody else sees it.
    struct FileLengthsCache {
        // The lines of each file read; empty when it could not be opened.
        std::map<std::string, std::vector<FileLengthLine>> Lines;
        // The log file each day's lengths come from ("" for none), found once.
        std::map<int32_t, std::string> Paths;
        // Each cart's length as the library first gave it: a year of logs names the same
        // carts thousands of times.
        std::map<std::string, float> Carts;
    };
    float GetBreakLengthFromFile(SDate& sdBreakDate, FileLengthsCache* cache = nullptr);
    // The break's length: from the loaded breaks on the day the split has open, else from
    // that day's log file (through the cache when one is given).
    float GetBreakLengthOfDate(SDate& sdBreakDate, FileLengthsCache* cache = nullptr);
    ItemListPtr GetBreakFromFile(SDate& sdBreakDate);
    // Whether a cue of the date-time would find a break: in the open log when it is that
    // day's, else in that day's log file. Changes nothing.
    bool HasBreakAt(const SDate& sdBreakDate);

    // ---- Players (engine player 1 is the log player, 2 to 5 the split-group players) ----
    // True when the players are set up from the audio profile "<profile>-LumNetSplitNN".
    bool InitialiseAudio();
    // Closes every player's item and releases the players. Always True.
    bool TerminateAudio();
    // Null before InitialiseAudio and after TerminateAudio.
    const PlayersPtr& Players() const { return mclsEvPlayers; }
    // Expires when the split goes: a window that keeps the split keeps this beside it and
    // uses the split only while it has not expired (a lowered number of splits releases the
    // splits above it while their windows may still be open).
    std::weak_ptr<const void> Lifetime() const { return m_lifetime; }
    const std::string& AudioProfileName() const { return m_audioProfileName; }

    // ---- The log player ----
    // Makes the break of that date-time current and loads it (another day's log is opened
    // first). A cue that finds no break, or cannot open the day's log, changes nothing: the
    // split keeps its log, its cued break and its players, and False is returned.
    bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay);
    // The split has no break at a time the station stands on (the other splits cued it, or
    // this split's log was read again without it): its break is cleared from the players and
    // it waits at that date-time, on that day's log, with no break current.
    void BreakClearAt(const SDate& sdBreakDate, bool bUpdateDisplay);
    void BreakLoadCurrent(bool bUpdateDisplay);
    bool BreakCueCurrentIntoPlayer();
    // The items of the current break the next cue into the player leaves out: those of these
    // references, which aired on the split already (the clock's play of a part the scheduler
    // gave items that aired in another break); none for a play of the whole break. A break cued
    // into the player with other items is let go from it (unless it plays), to be cued again.
    void LeaveOutOfPlay(const BreakReferences::Set& references);
    // The place of the player's list entry (from 1) among the current break's items the log
    // player can play (PlaysInLogPlayer), and the item's own reference (0 where it has none
    // among the break's, BreakReferences): the numbering the note of aired breaks and the log
    // player's tile go by, whatever the play left out.
    int32_t PlaceOfListEntry(int32_t entry) const;
    uint64_t KeyOfListEntry(int32_t entry) const;
    void BreakClear(bool EjectCurrentAudio, bool bUpdateDisplay);
    bool BreakPlay(bool bUpdateDisplay);
    void BreakReCueCurrent(bool bUpdateDisplay);
    void BreakDump(bool bUpdateDisplay);
    bool IsAudioRunning() const;
    bool IsMutableAudioRunning() const;
    // The log player's status; 0 without players.
    int32_t LogStatus() const;
    // A break's marker, which the log player never plays: its stretch item, an opt-out
    // placeholder, a line without a cart.
    static bool IsBreakMarker(const LogItem& item);
    // Whether the log player plays an item of a break whose cart the media library gives as cart
    // (null: the library has none): no marker, nor a cart marked excluded. The player numbers
    // what it plays of a break from 1 in the break's order, and what aired is noted by those
    // numbers.
    static bool LogPlayerPlays(const LogItem& item, const HDItem* cart);

    // ---- Reconcile file and break saving ----
    // One reconcile line for a finished play; True when it was written, or held to be written
    // (in order, after the lines held before it) as soon as the file takes lines again.
    bool AppendToReconcile(const PlayLogRecordPtr& PlayLog);
    // Puts the edited break back into the working log; True when the working log was replaced.
    // Only the lines the saved break was read from are replaced: the break whose own list
    // BreakItems is, else the break of that time an item of BreakItems was read from (a copy
    // from GetBreak), else the first break of that time. Other breaks of the same time stay.
    bool SaveBreakIntoLog(float BreakTime, const ItemListPtr& BreakItems);
    // Why the last SaveBreakIntoLog that failed did so, as the end of a sentence naming the
    // split ("its log is being copied", "... : File too large"); empty after a success.
    const std::string& LastSaveProblem() const { return m_lastSaveProblem; }

    // ---- Now-playing ----
    // The items the split's now-playing list shows; changes nothing.
    ItemListPtr GetCurrentKVTItems();
    // The item of the current break the log player is at (the CurrentAdvert-th that it can
    // play): the advert on air while the break plays. Null before a cue or past the list's end.
    LogItemPtr CurrentAdvertItem() const;

    // ---- Split-group rotation and its file ----
    // SplitCartGroups<N>.ini; writes every group's carts and last item played.
    bool WriteCartGroups(bool MarkReloadNeeded);
    // True when another program asked for a reload and the file was read again.
    bool CheckForCGUpdates();
    // The rotation of group 1..400 in this split; null outside.
    cCartGroupSplit* CartGroupSplit(int16_t GroupNo);
    const std::string& CartGroupsFileName() const { return m_cartGroupsFileName; }
    // Changes with every read of the rotations, in this split or any other: an editor that
    // copied the lists can tell that a reload has replaced them since.
    uint64_t CartGroupsReadStamp() const { return m_cartGroupsReadStamp; }

    // ---- Split-group players (1 to 4 are engine players 2 to 5; 0 means none) ----
    int16_t IsCartGroupCued(int16_t GroupNumber) const;
    int16_t GetAvailableCartGroupPlayer() const;
    int16_t IsCartGroupActiveInPlayer(int16_t GroupNo) const;
    int16_t IsCartGroupPlayerActive(int16_t Player) const;
    int16_t IsCartGroupPlayerInUse(int16_t Player) const;
    int16_t CartGroupPlay(int16_t GroupNumber, int16_t Player);
    int16_t CartGroupCue(int16_t GroupNumber, int16_t Player);
    bool CartGroupDump(int16_t GroupNumber);
    bool CartGroupDumpAll();
    bool CartGroupDumpAllCued();
    float GetCartGroupLength(int16_t GroupNumber);
    // Per split-group player 1..4; reads outside give 0 or False, writes outside are ignored.
    int16_t CGActive(int16_t Index) const;
    void SetCGActive(int16_t Index, int16_t Value);
    bool CGNearEnd(int16_t Index) const;
    void SetCGNearEnd(int16_t Index, bool Value);
    bool CGReachedExtro(int16_t Index) const;
    void SetCGReachedExtro(int16_t Index, bool Value);
    bool CGAudioCompleted(int16_t Index) const;
    void SetCGAudioCompleted(int16_t Index, bool Value);
    int32_t CGStatus(int16_t Index) const;
    bool CGDumped(int16_t Index) const;

protected:
    // Puts the completely written temporary file in place of the working log in one
    // rename, flushing the file before it; the old working log stays when the flush or the
    // rename fails. errorNumber is the errno. Whether the rename itself must outlast a
    // power loss (a flush of the folder) is the caller's to say.
    virtual bool ReplaceWorkingLog(const std::string& temporaryFile, const std::string& workingLog,
                                   int32_t& errorNumber);

private:
    static constexpr int16_t kCartGroupCount = 400;
    static constexpr int16_t kCartGroupPlayers = 4;

    // The lines of the file, read once for the cache; empty when it cannot be opened.
    const std::vector<FileLengthLine>& FileLengthLines(const std::string& path, FileLengthsCache& cache);
    float BreakLengthFromLines(const std::vector<FileLengthLine>& lines, float BreakTime) const;

    using BreakEntry = LogImportJob::BreakEntry;
    // The break of the collection whose lines a save of BreakItems at that time replaces;
    // null when the collection has no break of that time.
    const BreakEntry* SavedBreakEntry(float BreakTime, const ItemListPtr& BreakItems) const;

    std::string LogSourceDirectory() const;
    std::string LogDestinationDirectory() const;
    // A break plays on this split's log player or on the station's splits.
    bool BreakOnAir() const;

    // The split's own work (a cue, a play, a save of a break, a copy made on this thread, its
    // settings applied, its players started or released), marked for as long as it runs. Such
    // work may stand below a nested event loop (a box it shows, a wait for its players) in
    // which other handlers run: a delivered log or settings applied there would replace its
    // breaks and its cue under it, so they wait for its end. Nothing else that stands in a
    // nested loop (a box, a menu, an editor, a helper program the operator started) marks it.
    class OwnWork {
    public:
        explicit OwnWork(cSplit& split) : m_split(split) { ++m_split.m_ownWork; }
        ~OwnWork() { --m_split.m_ownWork; }
        OwnWork(const OwnWork&) = delete;
        OwnWork& operator=(const OwnWork&) = delete;

    private:
        cSplit& m_split;
    };
    bool InOwnWork() const { return m_ownWork > 0; }
    // Opens today's log again with the settings and cues again the break the split stands on.
    void ApplySettings();
    // The source file as named, or the one file of the folder whose name differs only in
    // letter case when the named one is missing.
    std::string FindSourceFile(const std::string& path) const;
    std::string TracePrefix() const;
    // Today's error file: the reconcile file's name with ".ERR"; empty when there is none.
    std::string ErrorFileName();
    // A line of this split's chain: any line when the split has no chain code, else a line
    // whose code is the split's, without regard to case.
    bool BelongsToChain(const std::string& line) const;

    // The open log as a cue to another day found it, held while that day's log is tried.
    struct HeldLog {
        std::vector<BreakEntry> Breaks;
        LogImportJob::FileStamp Stamp;
        bool MayBeStale = false;
        std::string FileName;
        SDate BreakDate;
        int16_t BreakIndex = 0;
    };
    HeldLog HoldLog();
    void RestoreLog(HeldLog& held);

    // Log player (engine player 1) and its private cue by position.
    PlayerPtr LogPlayer() const;
    // An item of the current break that a cue hands to the log player: one it plays, with the
    // media item it was loaded with, which the library still holds.
    static bool PlaysInLogPlayer(const LogItem& item);
    bool BreakCueIndex(int16_t Index, bool ForceSet, bool UpdateDisplay);
    void RaiseCurrentBreakItemChanged();

    // The handler of the players' PlayerEvent.
    void OnPlayerEvent(PlayerEventArgs& args);
    // The tests hand the handler the engine's requests (91, 108) that the players on the null
    // output never raise themselves.
    friend class cSplitPlayerEventAccess;

    // Rebuilds all 400 rotations from the split-group file (or Split<N>.ini). Always True.
    bool ReadCartGroups();
    // ToolDataFolder + "/SplitCartGroups" + the split number + ".ini".
    std::string SplitCartGroupsPath() const;
    // Writes the group's last item played into the split-group file.
    void StoreCartGroupPosition(int16_t GroupNo);
    // Closes split-group player 1..4 in a dump: its notifications cleared and the player
    // marked dumped while it closes, so the close it reports is not taken for an ending.
    void DumpCartGroupPlayer(int16_t Player);

    // The break starting at the reader's position, as ReadBreakFromFile reads it; the reader
    // is left at the next break.
    ItemListPtr ReadBreak(int32_t BreakDate, LogFileAccess::LineReader& reader, double& ReturnEndFilePos,
                          bool ReadHDItem);
    // Reads the open log again into the collection, on this thread. True when a working log
    // was read.
    bool OpenLogFile();
    std::string MakeBreakKey(const std::vector<BreakEntry>& breaks, float breakTime) const;

    // ---- Log import (cSplitLogImport.cpp) ----
    // What the log's lines are read with, and how copies are made: on this thread (with the
    // progress events, the program's media library and the split's own last step of a copy) or
    // beside it (with none of them: a library of its own for the same folder).
    LogImportJob::LineSettings LineSettingsNow() const;
    LogImportJob::CopySettings CopySettingsNow(bool onThisThread);
    // The check of the open day (when CheckOpenDay) and of the next day, as a job's request.
    LogImportJob::Request CheckRequest(bool CheckOpenDay, bool ImportAndRead) const;
    // Makes the read the open log: the collection replaced (emptied when nothing was read),
    // its first break current, as a read of the open log always left it. The old collection
    // is let go beside the playout thread.
    void InstallBreaks(LogImportJob::DayRead&& read);
    // A delivered log's read made the open log: the split stands on the break the account of the
    // day's breaks says comes next (ISplitsServices::BreakAfterLogChange); where it has none in its
    // log, it waits at that break's time with none, as the other splits may still stand on it.
    void TakeInOpenDay(LogImportJob::DayRead&& read);
    // Where a split on its own (no coordinator, so no account of the station's breaks) stands
    // after a delivery: its first break at or after now, its day's first on a day still to come.
    SDate FirstBreakFromNow() const;
    // The read ahead of that day, when it is of the working log as it stands now; taken out.
    std::optional<LogImportJob::DayRead> TakePreparedRead(int32_t LogDate);
    // True while work on the open day's log is pending or its read waits to be taken in: the
    // working log may already be another file than the breaks were read from.
    bool OpenDayWorkPending() const;
    // Withdraws the work pending beside the playout thread and lets a read waiting to be taken
    // in go, so that the split's own step on this thread works on the files alone; a check
    // follows once it is done.
    void SettleLogWork();
    void StartLogJob(const LogImportJob::Request& request);
    // The job's result back on this thread.
    void LogJobDone(const LogImportRecord& said, LogImportJob::Result& result);
    // Lets the collection go beside the playout thread: a day's breaks are thousands of items.
    static void ReleaseBeside(std::vector<BreakEntry>&& breaks);

    // ILogImportReports: what the import says, said by the split.
    void Trace(const std::string& text) override;
    void ErrorLine(const std::string& text) override;
    void CopyProblem(const std::string& problem, const std::string& box) override;
    void CopyError(int32_t error) override;
    void CopyNotInstalled(const std::string& problem) override;
    void CopyStarted() override;
    void CopyProgress(double position, double length) override;
    void CopyFinished(bool copied) override;
    // The periodic check meets a problem of the copy at every interval until it clears: its
    // notice is shown the first time only (the trace has it every time), and again once a copy
    // has worked.
    bool FirstShowingOfCopyProblem(const std::string& cause);
    void ShowCopyProblem(const std::string& text);
    void ReportLogCopyError(int32_t error);
    // Names the copy problem met (LogCopyProblem) in the application log.
    void NameCopyProblem() const;

    void RaiseCurrentBreakChanged();
    void RaiseUpdateDisplay(bool JumpToCurrentBreak);
    void RaiseImportingLogFileStart();
    void RaiseImportingLogFileProgress(int16_t progress);
    void RaiseImportingLogFileFinish();
    void RaiseSettingsChanged();

    std::string m_settingsFileName;
    std::string m_lastSettingsProblem;
    bool m_settingsWaiting = false;
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
    int16_t m_splitNumber = 0;
    std::string m_splitProfileName;
    SDate m_currentBreakDate;
    // The break the log player plays now, as the note of aired breaks names it (day 0 when it
    // plays none): a cue may move the current break on before the player's last reports.
    SDate m_playingBreak{0, -1.0f};
    // What the next cue into the player leaves out (LeaveOutOfPlay), and for each entry of the
    // player's list as last cued, its place among the break's playable items and its reference.
    BreakReferences::Set m_leftOutOfPlay;
    std::vector<std::pair<int32_t, uint64_t>> m_listEntries;
    std::vector<BreakEntry> m_breaks;
    // BreaksStamp; a new one is taken from one count over every split (BreaksChanged).
    uint64_t m_breaksStamp = 0;
    // The roster of the breaks as of the stamp beside it.
    mutable std::shared_ptr<const BreakReferences::Roster> m_roster;
    mutable uint64_t m_rosterStamp = 0;
    // The breaks' times in log order, taken once a change of the breaks: the log views look for
    // the break at or after a time on every split for every row they draw, through a full day.
    mutable std::vector<float> m_breakTimes;
    mutable uint64_t m_breakTimesStamp = 0;
    void BreaksChanged();
    void BreakAddedOrTakenOut();
    // The working log the collection was read from, as it stood then, and whether it may have
    // been replaced since without the collection read again (work on it was let go): the next
    // check then reads it when it is another file.
    LogImportJob::FileStamp m_loadedStamp;
    bool m_breaksMayBeStale = false;
    // The split's log work beside the playout thread (one at a time), whether it reads the open
    // day, the open day's read waiting to be taken in, and the next day's read ahead.
    BackgroundJobs::Handle m_logJob;
    bool m_logJobReadsOpenDay = false;
    std::optional<LogImportJob::DayRead> m_heldOpenDay;
    // A day's log read ahead: the next day's, or the open day's read with the settings ahead of
    // their apply.
    std::optional<LogImportJob::DayRead> m_preparedNextDay;
    // A check to make again (as the periodic check makes it), not before the clock's
    // millisecond.
    bool m_checkAgain = false;
    int64_t m_checkAgainAtMs = 0;
    // The next day's log is to be read ahead.
    bool m_readAheadWanted = false;
    int16_t m_currentBreakIndex = 0;
    ItemListPtr m_currentBreak;
    // How many of the split's own works stand on the stack (OwnWork).
    int32_t m_ownWork = 0;
    std::vector<cSplitEvents*> m_handlers;
    std::set<std::string> m_shownCopyProblems;
    std::string m_logCopyProblem;

    std::string m_audioProfileName;
    PlayersPtr mclsEvPlayers;
    int32_t m_playerEventHandlerId = 0;

    std::string m_cartGroupsFileName;
    uint64_t m_cartGroupsReadStamp = 0;
    std::vector<std::unique_ptr<cCartGroupSplit>> m_cartGroupSplits;
    std::string m_lastSaveProblem;
    int16_t m_cgActive[kCartGroupPlayers + 1] = {};
    bool m_cgNearEnd[kCartGroupPlayers + 1] = {};
    bool m_cgReachedExtro[kCartGroupPlayers + 1] = {};
    bool m_cgAudioCompleted[kCartGroupPlayers + 1] = {};
    bool m_cgDumped[kCartGroupPlayers + 1] = {};
    // The item in the split-group player has reached its extro (and had its reconcile line
    // then); cleared when the player closes.
    bool m_cgExtroReached[kCartGroupPlayers + 1] = {};
    // Plays are being lost since the play log last failed to store one, and that was said.
    bool m_playLogOutage = false;
};

namespace LumoraNet4ZE_FN {

// The length a break plays for with the time-stretch settings: the "TSTRETCH" item's
// length replaces what was summed before it, limited to the recorded length plus or minus
// TimeStretchMaxPercentage. 0 without a list or without the application settings.
float GetBreakListLength(const ItemListPtr& BreakList);

// Fills in where a play happened before the record goes to the play log: this computer,
// the station, the category of a log item, the user logged on, the hardware lines that are
// on ("{card index:HardwareNo}-1" joined by ",") and the record type 25. Null does nothing.
void CompletePlayLogRecord(const PlayLogRecordPtr& PlayLog);

} // namespace LumoraNet4ZE_FN
