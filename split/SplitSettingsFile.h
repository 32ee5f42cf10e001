// The values of a split's settings file Split<N>.ini and the names of the day logs they give,
// read from whatever gives a key's value: the INI store on the playout thread, or a document
// read beside it ahead of a settings apply. So the split's own read and the work that reads
// ahead of an apply read the file, and name the logs, alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class SplitSettingsFile {
public:
    std::string SplitName;
    std::string TXChainCode;
    std::string LogSourceDirectoryRaw;
    std::string LogDestinationDirectoryRaw;
    std::string LogFileExtension;
    std::string LogFileRecExtension;
    std::string LogFileDateFormat;
    std::string LogFilePrefix;
    std::string LogFileSuffix;
    int32_t AudioHDOffset = 0;
    std::string KVTServerName;
    int16_t KVTControlPort = 1;

    // A key's value (trimmed, one pair of quotes removed), or the default where the file, the
    // section or the key is missing.
    using KeyReader = std::function<std::string(const std::string& section, const std::string& key,
                                                const std::string& defaultValue)>;
    // The file of the split in the tool data folder.
    static std::string PathOf(const std::string& toolDataFolder, int16_t splitNumber);
    // Every value with its default, the split's number giving the name and the working folder;
    // the log keys are read only with the log feature on (they stay empty otherwise).
    static SplitSettingsFile Read(const KeyReader& read, int16_t splitNumber,
                                  const std::string& toolDataFolder, bool logFeature);

    // Prefix + the day in the date pattern + suffix + "." + extension; "" where a part holds a
    // path separator or "..", which would reach outside the folder (refused then names it).
    static std::string LogFileName(int32_t day, const std::string& prefix, const std::string& dateFormat,
                                   const std::string& suffix, const std::string& extension,
                                   std::string* refused = nullptr);
    // A folder as typed, "%NAME%" expanded and "\" taken as a separator.
    static std::string Folder(const std::string& raw);
    // The working copy of the day's log these values name; "" where the name is refused.
    std::string DestLogFileName(int32_t day) const;
    // The scheduler's file of the day's log; "" where the name is refused.
    std::string SourceLogFileName(int32_t day) const;
};
