// The application settings of the chosen profile, kept in Settings.ini in the tool data
// folder: general, log-file, display and audio options, the identifier of this system, the
// station playout database in use and the week table of log files that must already exist.
#pragma once

#include "foundation/INetworkControl.h"
#include "platform/IniRegistryHelper.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class cSettings {
public:
    // Takes the network settings object, kept in the same Settings.ini and released with this
    // object. The station database is chosen and opened in the program's PlayoutSystem.
    explicit cSettings(std::unique_ptr<INetworkControl> networkControl);
    cSettings(const cSettings&) = delete;
    cSettings& operator=(const cSettings&) = delete;

    // The name of the station playout database in use.
    std::string Lumora5Database;
    // The full path of Settings.ini; set by ReadSettings and WriteSettings.
    std::string IniFileGeneral;
    // The identifier of this system under this profile, made once.
    std::string GUID;
    // Application log files go to the tool data folder instead of the playout system's.
    bool AppLogFilesLocal = false;
    bool DisplayCartGroupsAtStartup = false;
    // The hardware line of the network source; 0 for none.
    int16_t SourceLine = 0;
    bool SourceMuteDuringLogPlay = false;
    // 0 never, 1 every LogFilesCheckInterval seconds, 2 once an hour at that many seconds past.
    int32_t LogFilesCheckMode = 0;
    float LogFilesCheckInterval = 0.0f;
    // 0 off, 1 once a day at LogReSyncInterval seconds after midnight, 2 once an hour.
    int32_t LogResyncMode = 0;
    float LogReSyncInterval = 0.0f;
    // Reconcile and error files in the source folder (0) or the destination folder (1).
    int16_t LogFilesRecInDestDirectory = 0;
    // The range of carts whose plays are logged; an empty start logs every play.
    std::string LogFilesRecAudioStartRef;
    std::string LogFilesRecAudioEndRef;
    bool TimeStretchLogItems = false;
    bool TimeStretchCartGroups = false;
    // Added to the required length of a break longer than 30 s before its stretch ratio.
    int32_t TimeStretchAdjustMS = 0;
    int16_t TimeStretchMaxPercentage = 0;
    // Minutes after which a cued break not played is dropped; 0 never.
    int16_t DropLateLogItems = 0;
    bool AutoPlayLogItems = false;
    bool IgnorePlayLogIfAlreadyPlaying = false;
    bool CueLogItemsImmediately = false;
    bool LogCartGroupPlays = false;
    // Play records only while this computer controls the now-playing server.
    bool LogWhenController = false;
    bool DisplayLogUseLargeFont = false;
    // Play records are written now; never stored.
    bool GenerateLogFiles = false;
    float BreakLengthMismatchThreshold = 0.0f;
    float AudioLengthMismatchThreshold = 0.0f;
    bool AudioDisplayErrors = false;
    // The network settings of the profile: sections "Network", "KVT" and "Serial".
    std::unique_ptr<INetworkControl> NetworkControl;

    // Reads the profile's settings, copying an earlier version's profile on first use,
    // making the GUID and choosing and opening the station database when none is stored.
    // False for an empty name, when no database is open, or when the network settings could
    // not be read. A GUID or database choice that cannot be stored leaves the read good; the
    // failure is traced each time and shown once.
    bool ReadSettings(const std::string& profileName);
    // Writes every key of the switched-on features in one replacement of Settings.ini, then
    // the network settings. False when the folder cannot be made (nothing is written) or any
    // write failed; the other writes are still made.
    bool WriteSettings();
    // The same write made beside the playout thread: the keys are gathered here, where nothing
    // touches the disk, and written by the worker, which then reads the serial profile the
    // settings name; Done is told from a later turn of the event loop whether they were written
    // (LastWriteProblem says why not). Edits of Settings.ini made here meanwhile are made again
    // after it.
    void StartWriteSettings(std::function<void(bool written)> Done);
    // Why the last WriteSettings failed: the file and the reason.
    const std::string& LastWriteProblem() const { return m_lastWriteProblem; }
    // Shows the general settings dialog; its OK writes the settings beside the playout thread
    // (a write that fails is shown and keeps the dialog open with the edits), then the serial
    // profile is read again, from what the write's work read of it. True only when confirmed
    // and written.
    bool DisplaySettings();

    // 1..12 once read; SetNumberSplits stores the value without a range check.
    int16_t NumberSplits() const { return m_numberSplits; }
    void SetNumberSplits(int16_t numberSplits) { m_numberSplits = numberSplits; }

    // Days ahead (0..9) whose log files must exist at the hour of the day.
    int16_t GetLogWarningDaysForDate(int32_t logDate, int32_t logHour) const;
    // weekDay 1 Monday .. 7 Sunday, hourOfDay 0..23; 0 outside those or for a non-digit.
    int16_t GetLogWarningDays(int32_t weekDay, int32_t hourOfDay) const;
    // Stores newValue limited to 0..9 in memory; False, changing nothing, outside the week.
    bool SetLogWarningDays(int32_t weekDay, int32_t hourOfDay, int32_t newValue);
    // The 168 digits of the week table as stored, one per hour from Monday 0:00.
    const std::string& LogWarningDaysText() const { return m_logWarningDays; }
    // Puts back a table read with LogWarningDaysText as it was, blanks and all.
    void SetLogWarningDaysText(const std::string& text);

private:
    bool ChooseDatabase();
    // Gathers every key WriteSettings writes without touching the disk. False when a key or the
    // network settings were refused (networkGathered tells which).
    bool GatherSettings(IniEdits& edits, bool& networkGathered);
    // Sets LastWriteProblem from how the write went and traces it; whether all of it was written.
    bool ConcludeWrite(bool written, const std::string& problem, bool gathered, bool networkGathered);
    // Edits of Settings.ini made here while a write of it beside is under way, made again beside.
    void WriteLaterEdits(IniEdits&& later);
    std::string SerialProfilePath() const;

    int16_t m_numberSplits = 0;
    std::string m_logWarningDays;
    // A failure to write back what ReadSettings chose has been shown once.
    bool m_storeProblemShown = false;
    std::string m_lastWriteProblem;
    // The writes of Settings.ini under way beside the playout thread, by number.
    std::map<uint64_t, std::unique_ptr<IniRegistryHelper::IniWriteBeside>> m_writesBeside;
    uint64_t m_lastWriteBeside = 0;
    // The serial profile as the last write beside read it after writing.
    std::optional<IniRegistryHelper::IniRead> m_serialProfileRead;
    // Tells the worker's take-ins whether this object still stands.
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};
