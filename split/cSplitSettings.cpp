// cSplit: the split's settings file Split<N>.ini, its settings dialog, and the names and
// folders of its log and reconcile files.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/ISettingsDialogs.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "split/ISplitsServices.h"

#include <cctype>

namespace {

std::string TwoDigits(int32_t value) {
    return GeneralHelper::PadLeft(GeneralHelper::LongToText(value), 2, '0');
}

// The day formatted with the pattern: yyyy, yy, mm, m, dd and d (any letter case) are the
// date letters; every other character is copied as it stands.
std::string FormatDatePattern(int32_t day, const std::string& pattern) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    const auto startsWith = [&pattern](std::size_t at, const char* what) {
        const std::string token(what);
        if (at + token.size() > pattern.size()) {
            return false;
        }
        for (std::size_t k = 0; k < token.size(); ++k) {
            if (std::tolower(static_cast<unsigned char>(pattern[at + k])) != token[k]) {
                return false;
            }
        }
        return true;
    };
    std::string text;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (startsWith(i, "yyyy")) {
            text += GeneralHelper::PadLeft(GeneralHelper::LongToText(year), 4, '0');
            i += 4;
        } else if (startsWith(i, "yy")) {
            text += TwoDigits(year % 100);
            i += 2;
        } else if (startsWith(i, "mm")) {
            text += TwoDigits(month);
            i += 2;
        } else if (startsWith(i, "m")) {
            text += GeneralHelper::LongToText(month);
            i += 1;
        } else if (startsWith(i, "dd")) {
            text += TwoDigits(dayOfMonth);
            i += 2;
        } else if (startsWith(i, "d")) {
            text += GeneralHelper::LongToText(dayOfMonth);
            i += 1;
        } else {
            text += pattern[i];
            ++i;
        }
    }
    return text;
}

// A name part that would carry the file out of its folder.
bool LeavesFolder(const std::string& part) {
    return part.find('/') != std::string::npos || part.find('\\') != std::string::npos ||
           part.find("..") != std::string::npos;
}

} // namespace

bool cSplit::ReadSettings(const std::string& profileName, int16_t splitNumber) {
    m_splitProfileName = profileName.empty() ? "Profile1" : profileName;
    if (splitNumber <= 0) {
        return false;
    }
    m_splitNumber = splitNumber;
    const std::string number = GeneralHelper::LongToText(splitNumber);
    m_settingsFileName = FileHelper::JoinPath(ToolDataFolder, "Split" + number + ".ini");
    FileHelper::CreateFolderPath(FileHelper::FolderOf(m_settingsFileName));
    const std::string& file = m_settingsFileName;

    SplitName = IniRegistryHelper::ReadIniString("General", "SplitName", "Split " + number, file);
    TXChainCode = IniRegistryHelper::ReadIniString("General", "TXChainCode", "", file);
    if (LogFeature) {
        LogSourceDirectoryRaw = IniRegistryHelper::ReadIniString("LogFiles", "SourceDirectory", "", file);
        LogDestinationDirectoryRaw = IniRegistryHelper::ReadIniString(
            "LogFiles", "DestinationDirectory",
            FileHelper::JoinPath(ToolDataFolder, "Split " + number + " LogFiles"), file);
        const std::string destination = LogDestinationDirectory();
        if (!destination.empty()) {
            FileHelper::CreateFolderPath(destination);
        }
        LogFileExtension = IniRegistryHelper::ReadIniString("LogFiles", "Extension", "log", file);
        LogFileRecExtension = IniRegistryHelper::ReadIniString("LogFiles", "ReconcileExtension", "rec", file);
        LogFileDateFormat = IniRegistryHelper::ReadIniString("LogFiles", "DateFormat", "yymmdd", file);
        LogFilePrefix = IniRegistryHelper::ReadIniString("LogFiles", "Prefix", "", file);
        LogFileSuffix = IniRegistryHelper::ReadIniString("LogFiles", "Suffix", "", file);
        AudioHDOffset = IniRegistryHelper::ReadIniInt("Audio", "HDOffset", 0, file);
    }
    KVTServerName = IniRegistryHelper::ReadIniString("KVT", "ServerName", "", file);
    KVTControlPort = static_cast<int16_t>(IniRegistryHelper::ReadIniInt("KVT", "ControlPort", 1, file));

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
    m_settingsFileName = FileHelper::JoinPath(ToolDataFolder, "Split" + GeneralHelper::LongToText(splitNumber) + ".ini");
    const std::string& file = m_settingsFileName;

    // One replacement of the file for all keys; a failed write is traced, not reported.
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
        IniRegistryHelper::WriteIniString("Audio", "HDOffset", GeneralHelper::LongToText(AudioHDOffset), file);
    }
    IniRegistryHelper::WriteIniString("KVT", "ServerName", KVTServerName, file);
    IniRegistryHelper::WriteIniString("KVT", "ControlPort", GeneralHelper::LongToText(KVTControlPort), file);
    if (!batch.Commit()) {
        twGeneral::DebugLog(TracePrefix() + " WriteSettings: could not write " + file, 5, 0);
    }
    return true;
}

void cSplit::UpdateSettings(bool OpenLogFile) {
    if (LogFeature && OpenLogFile) {
        OpenLogFileByDate(DateTimeHelper::NowSD().Day);
    }
    RaiseSettingsChanged();
}

bool cSplit::DisplaySettings() {
    const auto noBreak = [](const SDate& date) { return date.Day <= 0 || date.Seconds < 0; };
    SDate target = GetCurrentBreakDate();
    if (noBreak(target) && SplitsServices != nullptr) {
        target = SplitsServices->GetCurrentBreakDate();
        if (noBreak(target)) {
            target = SplitsServices->GetFirstBreak(DateTimeHelper::NowSD());
        }
    }
    if (SettingsDialogs == nullptr || !SettingsDialogs->ShowSplitSettings(*this)) {
        return false;
    }
    const bool written = WriteSettings(m_splitProfileName, m_splitNumber);
    UpdateSettings(true);
    // Cueing "no break" would open the log of day 0 in place of the one just opened.
    // The log just opened may not hold the break: the split then waits at its time with
    // none, rather than keep the old log's break loaded.
    if (!noBreak(target) && !BreakCueSD(target, true, true)) {
        BreakClearAt(target, true);
    }
    RaiseUpdateDisplay(true);
    return written;
}

std::string cSplit::GetLogFileName(int32_t LogDate, bool Reconciliation) const {
    const std::string& extension = Reconciliation ? LogFileRecExtension : LogFileExtension;
    const std::string datePart = FormatDatePattern(LogDate, LogFileDateFormat);
    for (const std::string* part : {&LogFilePrefix, &datePart, &LogFileSuffix, &extension}) {
        if (LeavesFolder(*part)) {
            twGeneral::DebugLog(TracePrefix() + " Log file name refused: the name part '" + *part +
                                    "' holds a path separator or '..'",
                                5, 0);
            return {};
        }
    }
    return LogFilePrefix + datePart + LogFileSuffix + "." + extension;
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
    return FileHelper::NormalisePath(twGeneral::ExpandEnvironmentVars(LogSourceDirectoryRaw));
}

std::string cSplit::LogDestinationDirectory() const {
    return FileHelper::NormalisePath(twGeneral::ExpandEnvironmentVars(LogDestinationDirectoryRaw));
}
