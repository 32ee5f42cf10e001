// A split's settings file read from a key reader, and the day logs' names it gives.
#include "split/SplitSettingsFile.h"

#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"

#include <cctype>

namespace {

// Reads a split's settings through whatever key reader it is handed and builds the day logs' paths
// from them. Read stores the folders as typed; they are expanded and normalised only when
// DestLogFileName or SourceLogFileName asks for a path. Both go through LogFileName with the same
// parts, so a day's scheduler file and its working copy share one file name and differ in folder
// alone. An empty name means a refused part and is passed on as an empty path.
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
        // A token that would run past the pattern's end is no match, which also keeps the index
        // below in range.
        if (at + token.size() > pattern.size()) {
            return false;
        }
        for (std::size_t k = 0; k < token.size(); ++k) {
            // Only the pattern's letter is lowered, so the tokens passed in must be lower case.
            if (std::tolower(static_cast<unsigned char>(pattern[at + k])) != token[k]) {
                return false;
            }
        }
        return true;
    };
    std::string text;
    std::size_t i = 0;
    while (i < pattern.size()) {
        // The longer token of a letter is tried first, else "mm" would be taken as "m" twice. For
        // 5 March 2024 "yymmdd" gives "240305" and "d-m-yyyy" gives "5-3-2024". A single y matches
        // no token and is copied.
        if (startsWith(i, "yyyy")) {
            text += GeneralHelper::PadLeft(GeneralHelper::LongToText(year), 4, '0');
            i += 4;
        } else if (startsWith(i, "yy")) {
            // The padding matters for the first years of a century: 2005 leaves 5, written "05".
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
    // Both separators count, since Folder takes a backslash as one too. Two dots are refused
    // anywhere in a part, so "a..b" is refused as well.
    return part.find('/') != std::string::npos || part.find('\\') != std::string::npos ||
           part.find("..") != std::string::npos;
}

} // namespace

std::string SplitSettingsFile::PathOf(const std::string& toolDataFolder, int16_t splitNumber) {
    return FileHelper::JoinPath(toolDataFolder, "Split" + GeneralHelper::LongToText(splitNumber) + ".ini");
}

SplitSettingsFile SplitSettingsFile::Read(const KeyReader& read, int16_t splitNumber,
                                          const std::string& toolDataFolder, bool logFeature) {
    const std::string number = GeneralHelper::LongToText(splitNumber);
    SplitSettingsFile file;
    file.SplitName = read("General", "SplitName", "Split " + number);
    file.TXChainCode = read("General", "TXChainCode", "");
    if (logFeature) {
        file.LogSourceDirectoryRaw = read("LogFiles", "SourceDirectory", "");
        // The default working folder has spaces in its name, such as "Split 3 LogFiles", whereas
        // PathOf names the settings file without one, "Split3.ini".
        file.LogDestinationDirectoryRaw =
            read("LogFiles", "DestinationDirectory",
                 FileHelper::JoinPath(toolDataFolder, "Split " + number + " LogFiles"));
        file.LogFileExtension = read("LogFiles", "Extension", "log");
        file.LogFileRecExtension = read("LogFiles", "ReconcileExtension", "rec");
        file.LogFileDateFormat = read("LogFiles", "DateFormat", "yymmdd");
        file.LogFilePrefix = read("LogFiles", "Prefix", "");
        file.LogFileSuffix = read("LogFiles", "Suffix", "");
        file.AudioHDOffset = IniRegistryHelper::LeadingWholeNumber(read("Audio", "HDOffset", "0"));
    }
    file.KVTServerName = read("KVT", "ServerName", "");
    file.KVTControlPort =
        static_cast<int16_t>(IniRegistryHelper::LeadingWholeNumber(read("KVT", "ControlPort", "1")));
    return file;
}

std::string SplitSettingsFile::LogFileName(int32_t day, const std::string& prefix,
                                           const std::string& dateFormat, const std::string& suffix,
                                           const std::string& extension, std::string* refused) {
    // The date is formatted before the check because the pattern's other characters are copied
    // through: a pattern "yy/mm" would bring a separator into the name.
    const std::string datePart = FormatDatePattern(day, dateFormat);
    for (const std::string* part : {&prefix, &datePart, &suffix, &extension}) {
        if (LeavesFolder(*part)) {
            // The first offending part in the order prefix, date, suffix, extension is the one
            // reported; refused is left untouched when the name is accepted.
            if (refused != nullptr) {
                *refused = *part;
            }
            return {};
        }
    }
    // The dot is added here, so the extension is kept without one.
    return prefix + datePart + suffix + "." + extension;
}

std::string SplitSettingsFile::Folder(const std::string& raw) {
    return FileHelper::NormalisePath(twGeneral::ExpandEnvironmentVars(raw));
}

std::string SplitSettingsFile::DestLogFileName(int32_t day) const {
    const std::string name =
        LogFileName(day, LogFilePrefix, LogFileDateFormat, LogFileSuffix, LogFileExtension);
    // The name is tested before joining, as folder and slash alone would look like a usable path
    // to a caller that checks for empty.
    return name.empty() ? std::string() : Folder(LogDestinationDirectoryRaw) + "/" + name;
}

std::string SplitSettingsFile::SourceLogFileName(int32_t day) const {
    const std::string name =
        LogFileName(day, LogFilePrefix, LogFileDateFormat, LogFileSuffix, LogFileExtension);
    // An empty source folder is not caught here; SplitSettingsRead::Run checks the raw value
    // itself before using this path.
    return name.empty() ? std::string() : Folder(LogSourceDirectoryRaw) + "/" + name;
}
