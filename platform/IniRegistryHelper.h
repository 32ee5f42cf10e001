// INI files with the Windows profile-function semantics, and the registry store.
//
// INI: section and key names match without regard to case, the first match wins,
// blanks around names and values are trimmed, one pair of surrounding quotes is removed
// on read, a missing file or key gives the default, a key written into a missing section
// appends the section, and every other line and comment stays as it stands. Each write
// rewrites the whole file through a temporary file and a rename. Every read sees the
// file as it is on disk now, unless a batch for that file is open.
//
// Registry: a store kept as one INI file per hive under <root>/Registry, one section
// per key path ("SOFTWARE\Tarnwell\Hardware\..."), holding typed string and DWORD values.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace IniRegistryHelper {

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          const std::string& file);
// The leading whole number of the value; 0 when it has none; the default when the key is missing.
int32_t ReadIniInt(const std::string& section, const std::string& key, int32_t defaultValue,
                   const std::string& file);
// The section's entries as one text, each "key=value" followed by a NUL byte; empty
// when the section is missing or holds no keys.
std::string ReadIniSection(const std::string& section, const std::string& file);
// The section's entries as key and value pairs, in file order.
std::vector<std::pair<std::string, std::string>> ReadIniSectionPairs(const std::string& section,
                                                                     const std::string& file);
std::vector<std::string> ReadIniSectionNames(const std::string& file);

// Writes the value (creating file and section when missing). False when the file
// could not be written; the old file then stays as it was.
bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file);
bool DeleteIniKey(const std::string& section, const std::string& key, const std::string& file);
bool DeleteIniSection(const std::string& section, const std::string& file);
// Replaces every key of the section by the "key=value" entries of the text (NUL- or
// line-separated), as the platform's section write does.
bool WriteIniSection(const std::string& section, const std::string& entries, const std::string& file);

// Batch mode for callers that write hundreds of keys: the file is loaded once when the
// batch opens, reads and writes of that file work on the loaded copy, and the file is
// written once when the batch is committed. A batch that is never committed writes nothing.
class IniBatch {
public:
    explicit IniBatch(const std::string& file);
    ~IniBatch();
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;
    // Writes the file if anything changed. False when it could not be written.
    bool Commit();

private:
    std::string m_file;
    bool m_open = false;
};

enum class Hive { CurrentUser, LocalMachine };

int32_t ReadRegistryDword(Hive hive, const std::string& key, const std::string& valueName, int32_t defaultValue);
std::string ReadRegistryString(Hive hive, const std::string& key, const std::string& valueName,
                               const std::string& defaultValue);
bool WriteRegistryString(Hive hive, const std::string& key, const std::string& valueName, const std::string& value);
bool WriteRegistryDword(Hive hive, const std::string& key, const std::string& valueName, int32_t value);
bool RegistryValueExists(Hive hive, const std::string& key, const std::string& valueName);
bool DeleteRegistryValue(Hive hive, const std::string& key, const std::string& valueName);
// Deletes the key with all its values and every key below it.
bool DeleteRegistryKey(Hive hive, const std::string& key);
// The names of the keys directly below the key.
std::vector<std::string> RegistrySubKeys(Hive hive, const std::string& key);

// Drops any open batch (tests only).
void ResetForTests();

} // namespace IniRegistryHelper
