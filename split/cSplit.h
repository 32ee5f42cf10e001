// One regional split: its settings file and log-file names, the copy of the day's log from
// the scheduler's folder into its working folder, its break collection and the lookups by
// time, date and index, and breaks read straight from a day's log file.
#pragma once

#include "platform/ItemList.h"
#include "platform/SDate.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// What a split raises. Handlers run before the raising operation continues; every handler
// does nothing unless overridden.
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
};

// What the log import needs of the split's log player: its status (the engine's player
// status: 5 playing, 9 paused, 11 cued, 18 closed...) and cueing a break again after a
// newer log was read. A split without one reads as closed and cues nothing.
class ISplitLogPlayer {
public:
    virtual ~ISplitLogPlayer() = default;
    virtual int32_t LogStatus() = 0;
    virtual bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay) = 0;
};

class cSplit {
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

    // ---- The log player as the import sees it ----
    // Stays owned by the caller; null (the start) reads as a closed player.
    void SetLogPlayer(ISplitLogPlayer* logPlayer) { m_logPlayer = logPlayer; }
    // The log player's status; 18 (closed) without one.
    int32_t LogPlayerStatus() const;

    // ---- Settings and log-file naming ----
    // Split<N>.ini in the tool data folder. False for a number of 0 or less, and (with the
    // log feature on) when no source folder is set.
    bool ReadSettings(const std::string& profileName, int16_t splitNumber);
    // Every key, empty ones and defaults included; other keys of the file stay.
    bool WriteSettings(const std::string& profileName, int16_t splitNumber);
    // With OpenLogFile (and the log feature on) today's log is opened; raises SettingsChanged.
    void UpdateSettings(bool OpenLogFile);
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

    // ---- Log import ----
    // Makes the day's working log the open log, copying a newer source of that day (and of
    // the next) first. True when breaks were read.
    bool OpenLogFileByDate(int32_t LogDate);
    // Copies the open day's source (and the next day's) when newer than its working copy.
    // True when the open day's log was copied.
    bool CheckForUpdatedLogFile(bool ImportAndRead, bool UpdateDisplay);

    // ---- Break collection and lookups ----
    bool HasLogItems() const;
    int32_t BreakCount() const { return static_cast<int32_t>(m_breaks.size()); }
    // The key of the break at the index ("" outside the collection): its time as text,
    // "-", a three-digit number that keeps breaks of one time apart, "-001".
    std::string GetBreakKey(int16_t index) const;
    ItemListPtr ReadBreakFromFile(int32_t BreakDate, std::FILE* FileNumber, double FilePos,
                                  double& ReturnEndFilePos, bool ReadHDItem);
    // Null for a line that is blank after trimming.
    LogItemPtr GetLogItemFromLogLine(const std::string& strLine, bool ReadHDItem);
    int16_t GetBreakIndexByTime(float BreakTime) const;
    int16_t GetFirstBreakIndexByTime(float& EarliestTime) const;
    int16_t GetFirstBreakIndexBySDate(SDate& sdEarliestBreak) const;
    int16_t GetLastBreakIndexByTime(float& LatestTime) const;
    // Inserts the break before the first later break. Always False.
    bool AddBreak(const ItemListPtr& LogItems);
    // ReadHDItems 0: no lookups; -1: every item looked up again; other: only items without
    // a media item or with one read more than 5 seconds ago.
    ItemListPtr GetBreak(int16_t index, int32_t ReadHDItems, bool ReturnOriginalItems);
    float GetBreakTime(int16_t index) const;
    SDate GetBreakTimeSd(int16_t index) const;
    float GetBreakLength(float& BreakTime);
    const ItemListPtr& CurrentBreak() const { return m_currentBreak; }
    SDate GetCurrentBreakDate() const { return m_currentBreakDate; }
    int16_t GetCurrentBreakIndex() const { return m_currentBreakIndex; }

    // ---- Breaks read straight from a day's log file ----
    double GetFirstBreakFromFileNo(std::FILE* LogFNo, float& AdBreakTime);
    ItemListPtr GetFirstBreakFromFile(int32_t LogDate, float& AdBreakTime);
    float GetBreakLengthFromFile(SDate& sdBreakDate);
    ItemListPtr GetBreakFromFile(SDate& sdBreakDate);

    // ---- Room for the players and the log player ----
    // InitialiseAudio, TerminateAudio, Players, BreakCueSD, BreakLoadCurrent,
    // BreakCueCurrentIntoPlayer, BreakClear, BreakPlay, BreakReCueCurrent, BreakDump,
    // IsAudioRunning, IsMutableAudioRunning and LogStatus go here (cSplitPlayers.cpp,
    // cSplitLogPlayer.cpp); ReadSettings then creates the players and the split-group file
    // is read, and DisplaySettings (which cues the break it came from again) joins the
    // settings operations.

protected:
    // Puts the completely written temporary file in place of the working log in one
    // rename; the old working log stays when it fails. errorNumber is the errno.
    virtual bool ReplaceWorkingLog(const std::string& temporaryFile, const std::string& workingLog,
                                   int32_t& errorNumber);

private:
    struct BreakEntry {
        std::string Key;
        ItemListPtr Break;
    };

    std::string LogSourceDirectory() const;
    std::string LogDestinationDirectory() const;
    // The source file as named, or the one file of the folder whose name differs only in
    // letter case when the named one is missing.
    std::string FindSourceFile(const std::string& path) const;
    std::string TracePrefix() const;

    bool ReadLogFile(const std::string& path, std::vector<BreakEntry>& breaks);
    bool OpenLogFile();
    std::string MakeBreakKey(const std::vector<BreakEntry>& breaks, float breakTime) const;
    bool CopyNewLogFile(const std::string& SourceFileName, const std::string& DestFileName);
    bool WriteLocalLogFile(std::FILE* source, std::FILE* temporary, double sourceLength);
    void RaiseProgress(std::FILE* source, double length);

    void RaiseCurrentBreakChanged();
    void RaiseUpdateDisplay(bool JumpToCurrentBreak);
    void RaiseImportingLogFileStart();
    void RaiseImportingLogFileProgress(int16_t progress);
    void RaiseImportingLogFileFinish();
    void RaiseSettingsChanged();

    std::string m_settingsFileName;
    int16_t m_splitNumber = 0;
    std::string m_splitProfileName;
    SDate m_currentBreakDate;
    std::vector<BreakEntry> m_breaks;
    int16_t m_currentBreakIndex = 0;
    ItemListPtr m_currentBreak;
    std::vector<cSplitEvents*> m_handlers;
    ISplitLogPlayer* m_logPlayer = nullptr;
};

namespace LumoraNet4ZE_FN {

// The length a break plays for with the time-stretch settings: the "TSTRETCH" item's
// length replaces what was summed before it, limited to the recorded length plus or minus
// TimeStretchMaxPercentage. 0 without a list or without the application settings.
float GetBreakListLength(const ItemListPtr& BreakList);

} // namespace LumoraNet4ZE_FN
