// cSplit: the split's settings file Split<N>.ini, its settings dialog, and the names and
// folders of its log and reconcile files.
#include "split/cSplit.h"

#include "audio/Player.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ISettingsDialogs.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "split/ISplitsServices.h"
#include "split/SplitSettingsFile.h"

#include <cctype>
#include <tuple>

namespace {

// The values of Split<N>.ini the settings dialog edits, as one.
auto SettingsFields(cSplit& split) {
    return std::tie(split.SplitName, split.TXChainCode, split.LogSourceDirectoryRaw,
                    split.LogDestinationDirectoryRaw, split.LogFileExtension, split.LogFileRecExtension,
                    split.LogFileDateFormat, split.LogFilePrefix, split.LogFileSuffix, split.AudioHDOffset,
                    split.KVTServerName, split.KVTControlPort);
}

} // namespace

bool cSplit::ReadSettings(const std::string& profileName, int16_t splitNumber) {
    m_splitProfileName = profileName.empty() ? "Profile1" : profileName;
    if (splitNumber <= 0) {
        return false;
    }
    m_splitNumber = splitNumber;
    m_settingsFileName = SplitSettingsFile::PathOf(ToolDataFolder, splitNumber);
    FileHelper::CreateFolderPath(FileHelper::FolderOf(m_settingsFileName));
    const std::string& file = m_settingsFileName;
    const SplitSettingsFile read = SplitSettingsFile::Read(
        [&file](const std::string& section, const std::string& key, const std::string& defaultValue) {
            return IniRegistryHelper::ReadIniString(section, key, defaultValue, file);
        },
        splitNumber, ToolDataFolder, LogFeature);
    SplitName = read.SplitName;
    TXChainCode = read.TXChainCode;
    if (LogFeature) {
        LogSourceDirectoryRaw = read.LogSourceDirectoryRaw;
        LogDestinationDirectoryRaw = read.LogDestinationDirectoryRaw;
        const std::string destination = LogDestinationDirectory();
        if (!destination.empty()) {
            FileHelper::CreateFolderPath(destination);
        }
        LogFileExtension = read.LogFileExtension;
        LogFileRecExtension = read.LogFileRecExtension;
        LogFileDateFormat = read.LogFileDateFormat;
        LogFilePrefix = read.LogFilePrefix;
        LogFileSuffix = read.LogFileSuffix;
        AudioHDOffset = read.AudioHDOffset;
    }
    KVTServerName = read.KVTServerName;
    KVTControlPort = read.KVTControlPort;

    if (!InitialiseAudio()) {
        // One repair: the engine's player assignment for this split's players, then one
        // more try.
        int32_t option = 15;
        const AudioSettingsPtr audio = mclsEvPlayers != nullptr ? mclsEvPlayers->Settings() : nullptr;
        if (audio == nullptr || !audio->ShowPlayerAssignment(option)) {
            return false;
        }
        if (!InitialiseAudio()) {
            return false;
        }
    }
    // The rotation lives in memory for as long as the split does: the settings are read
    // again whenever they are applied, and reading the group file then would take every
    // position back to what the file last held.
    if (m_cartGroupsFileName != SplitCartGroupsPath()) {
        ReadCartGroups();
    }

    const bool result = !LogFeature || !LogSourceDirectory().empty();
    UpdateSettings(false);
    return result;
}

bool cSplit::WriteSettings(const std::string& profileName, int16_t splitNumber) {
    m_splitProfileName = profileName.empty() ? "Profile1" : profileName;
    if (splitNumber <= 0) {
        return false;
    }
    m_splitNumber = splitNumber;
    m_settingsFileName =
        FileHelper::JoinPath(ToolDataFolder, "Split" + GeneralHelper::LongToText(splitNumber) + ".ini");
    const std::string& file = m_settingsFileName;

    // One replacement of the file for all keys.
    IniRegistryHelper::IniBatch batch(file);
    IniRegistryHelper::WriteIniString("General", "SplitName", SplitName, file);
    IniRegistryHelper::WriteIniString("General", "TXChainCode", TXChainCode, file);
    if (LogFeature) {
        IniRegistryHelper::WriteIniString("LogFiles", "SourceDirectory", LogSourceDirectoryRaw, file);
        IniRegistryHelper::WriteIniString("LogFiles", "DestinationDirectory", LogDestinationDirectoryRaw,
                                          file);
        IniRegistryHelper::WriteIniString("LogFiles", "Extension", LogFileExtension, file);
        IniRegistryHelper::WriteIniString("LogFiles", "ReconcileExtension", LogFileRecExtension, file);
        IniRegistryHelper::WriteIniString("LogFiles", "DateFormat", LogFileDateFormat, file);
        IniRegistryHelper::WriteIniString("LogFiles", "Prefix", LogFilePrefix, file);
        IniRegistryHelper::WriteIniString("LogFiles", "Suffix", LogFileSuffix, file);
        IniRegistryHelper::WriteIniString("Audio", "HDOffset", GeneralHelper::LongToText(AudioHDOffset),
                                          file);
    }
    IniRegistryHelper::WriteIniString("KVT", "ServerName", KVTServerName, file);
    IniRegistryHelper::WriteIniString("KVT", "ControlPort", GeneralHelper::LongToText(KVTControlPort), file);
    if (!batch.Commit()) {
        m_lastSettingsProblem = IniRegistryHelper::LastFileProblem();
        if (m_lastSettingsProblem.empty()) {
            m_lastSettingsProblem = "Cannot write \"" + file + "\"";
        }
        twGeneral::DebugLog(TracePrefix() + " WriteSettings: " + m_lastSettingsProblem, 5, 0);
        return false;
    }
    m_lastSettingsProblem.clear();
    return true;
}

void cSplit::UpdateSettings(bool OpenLogFile) {
    const OwnWork work(*this);
    if (OpenLogFile) {
        m_settingsWaiting = false;
    }
    if (LogFeature && OpenLogFile) {
        OpenLogFileByDate(DateTimeHelper::NowSD().Day);
    }
    RaiseSettingsChanged();
}

bool cSplit::BreakOnAir() const {
    const int32_t status = LogStatus();
    if (status >= PlayerStatus::Locked && status <= PlayerStatus::Paused) {
        return true;
    }
    // A split that has played its part may stand on the break still playing elsewhere:
    // cueing it again would take it out of the break's end the others report.
    return SplitsServices != nullptr && SplitsServices->LogRunning();
}

std::string cSplit::SettingsWaitMessage() const {
    return "A break is playing. The settings of split " + GeneralHelper::LongToText(m_splitNumber) +
           " are saved and will be applied as soon as it has ended, so that every item of it plays "
           "and is recorded.";
}

bool cSplit::DisplaySettings() {
    if (SettingsDialogs == nullptr) {
        return false;
    }
    // The values in force, put back when the edits cannot be saved: the dialog then keeps the
    // edits, and the split goes on with what its file holds.
    const auto inForce =
        std::apply([](const auto&... field) { return std::make_tuple(field...); }, SettingsFields(*this));
    const auto save = [this, &inForce](std::string& problem) {
        if (WriteSettings(m_splitProfileName, m_splitNumber)) {
            return true;
        }
        SettingsFields(*this) = inForce;
        problem = "The settings of split " + GeneralHelper::LongToText(m_splitNumber) +
                  " could not be saved:\n" + m_lastSettingsProblem +
                  "\n\nThe edits are kept so that you can try again or cancel them.";
        return false;
    };
    if (!SettingsDialogs->ShowSplitSettings(*this, save)) {
        return false;
    }
    if (BreakOnAir()) {
        // Opening the log again and cueing the break again would close the log player in
        // the middle of an advert: the rest of the break would be neither played nor
        // recorded, and the master told it was played.
        m_settingsWaiting = true;
        twGeneral::DebugLog(
            TracePrefix() + " DisplaySettings: a break is playing, the settings wait for its end", 5, 0);
        MessageService::Show(SettingsWaitMessage(), MessageService::Buttons::OK,
                             MessageService::Icon::Information, AppInfo::Title());
        return true;
    }
    ApplySettings();
    return true;
}

bool cSplit::ApplyWaitingSettings() {
    // Not in the middle of the split's own work below a nested loop, whose breaks and cue the
    // settings would replace under it.
    if (!m_settingsWaiting || BreakOnAir() || InOwnWork()) {
        return false;
    }
    twGeneral::DebugLog(TracePrefix() + " Applying the settings that waited for the break's end", 5, 0);
    ApplySettings();
    // The other splits' log views are drawn again to the rows this split's log now has.
    if (SplitsServices != nullptr) {
        SplitsServices->LogBreaksChanged(m_splitNumber);
    }
    return true;
}

void cSplit::ApplySettings() {
    const OwnWork work(*this);
    // The break to come back to is found now, not when the dialog opened: a break that has
    // aired meanwhile has moved the station on, and cueing it again would air it again.
    const auto noBreak = [](const SDate& date) { return date.Day <= 0 || date.Seconds < 0; };
    SDate target = GetCurrentBreakDate();
    if (noBreak(target) && SplitsServices != nullptr) {
        target = SplitsServices->GetCurrentBreakDate();
        if (noBreak(target)) {
            target = SplitsServices->GetFirstBreak(DateTimeHelper::NowSD());
        }
    }
    UpdateSettings(true);
    // Cueing "no break" would open the log of day 0 in place of the one just opened.
    // The log just opened may not hold the break: the split then waits at its time with
    // none, rather than keep the old log's break loaded.
    if (!noBreak(target) && !BreakCueSD(target, true, true)) {
        BreakClearAt(target, true);
    }
    RaiseUpdateDisplay(true);
}

std::string cSplit::GetLogFileName(int32_t LogDate, bool Reconciliation) const {
    std::string refused;
    const std::string name =
        SplitSettingsFile::LogFileName(LogDate, LogFilePrefix, LogFileDateFormat, LogFileSuffix,
                                       Reconciliation ? LogFileRecExtension : LogFileExtension, &refused);
    if (name.empty()) {
        twGeneral::DebugLog(TracePrefix() + " Log file name refused: the name part '" + refused +
                                "' holds a path separator or '..'",
                            5, 0);
    }
    return name;
}

std::string cSplit::GetSourceLogFileName(int32_t LogDate, bool Reconciliation) const {
    const std::string name = GetLogFileName(LogDate, Reconciliation);
    return name.empty() ? std::string() : LogSourceDirectory() + "/" + name;
}

std::string cSplit::GetDestLogFileName(int32_t LogDate, bool Reconciliation) const {
    const std::string name = GetLogFileName(LogDate, Reconciliation);
    return name.empty() ? std::string() : LogDestinationDirectory() + "/" + name;
}

std::string cSplit::LogSourceDirectory() const {
    return SplitSettingsFile::Folder(LogSourceDirectoryRaw);
}

std::string cSplit::LogDestinationDirectory() const {
    return SplitSettingsFile::Folder(LogDestinationDirectoryRaw);
}
