// INI files with the Windows profile-function semantics, and the registry store.
//
// INI: section and key names match without regard to case, the first match wins,
// blanks around names and values are trimmed, one pair of surrounding quotes is removed
// on read, a missing file or key gives the default, a key written into a missing section
// appends the section, and every other line and comment stays as it stands. Each write
// rewrites the whole file through a temporary file and a rename. Every read sees the
// file as it is on disk now, unless a batch for that file is open or a write of it made beside
// the playout thread is still under way (IniWritesBeside).
//
// Registry: a store kept as one INI file per hive under <root>/Registry, one section
// per key path ("SOFTWARE\Tarnwell\Hardware\..."), holding typed string and DWORD values.
#pragma once

#include "platform/IniEdits.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace IniRegistryHelper {

// The key's value, trimmed of blanks and without one pair of surrounding double or single
// quotes; the default when the file, the section or the key is missing.
std::string ReadIniString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          const std::string& file);
// The leading whole number of the value (an optional sign, then digits, limited to the
// 32-bit range); 0 when it has none; the default when the key is missing.
int32_t ReadIniInt(const std::string& section, const std::string& key, int32_t defaultValue,
                   const std::string& file);
// A value's leading whole number as ReadIniInt takes it, for callers that read a document
// once and take many keys from it.
int32_t LeadingWholeNumber(const std::string& text);
// The section's entries as one text, each "key=value" followed by a NUL byte (key and
// value trimmed, quotes kept); empty when the section is missing or holds no keys.
std::string ReadIniSection(const std::string& section, const std::string& file);
// The section's entries as key and value pairs (trimmed, quotes kept), in file order.
std::vector<std::pair<std::string, std::string>> ReadIniSectionPairs(const std::string& section,
                                                                     const std::string& file);
// Each section name once, in file order.
std::vector<std::string> ReadIniSectionNames(const std::string& file);

// Writes "key=value": in place of the first matching key (keeping its stored spelling),
// else after the last key of the section, else in a new section at the end of the file;
// the file is created when missing, its folder never. A value is cut at a line break.
// False when the file could not be read or written, or the section or key name could not
// be read back (empty, a key with "=" or starting "[" or ";", a section with "]"); the
// old file then stays as it was.
bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file);
// Removes the first matching key of the section. True when it is gone or never existed
// (a missing file stays missing).
bool DeleteIniKey(const std::string& section, const std::string& key, const std::string& file);
// Removes the first matching section: its header and every line up to the next header.
bool DeleteIniSection(const std::string& section, const std::string& file);
// Removes every matching section: the first and each further one a hand-edited file may
// repeat (in another letter case, say), which no read ever sees.
bool DeleteEveryIniSection(const std::string& section, const std::string& file);
// Replaces the lines of the section by the "key=value" entries of the text (NUL- or
// line-separated), as the platform's section write does; the blank lines closing the
// section stay. An entry that reads as a section header is left out.
bool WriteIniSection(const std::string& section, const std::string& entries, const std::string& file);

// Why the last read or write of an INI file that failed did so ("Cannot write \"...\": No
// space left on device"), for the message a caller shows; empty before any failure.
std::string LastFileProblem();

// Batch mode for callers that write hundreds of keys: the file is loaded once when the
// batch opens, reads and writes of that file (the path compared with "\" taken as "/")
// work on the loaded copy, and the file is written once when the batch is committed,
// which ends the batch. A batch that ends without a commit writes nothing.
// A batch opened on a file that already has an open batch joins it: its reads and writes
// go to the same copy, its Commit writes nothing and returns True, and its end discards
// nothing; the first batch's Commit writes everything, its end without a commit discards
// everything.
class IniBatch {
public:
    explicit IniBatch(const std::string& file);
    ~IniBatch();
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;
    // Writes the file if anything changed and ends the batch. False when the file could not
    // be read when the batch opened or could not be written; the old file then stays as it was.
    bool Commit();

private:
    std::string m_file;
    uint64_t m_batchId = 0; // the open batch this object belongs to, 0 once ended
    bool m_joined = false;  // True when it joined a batch opened before it
};

// A gathering over a file: while it stands, the edits of that file made through this module
// (and through a batch opened on it meanwhile, which joins it) are kept instead of made, and
// nothing touches the disk; Take hands them over to be made by IniEdits::Apply, on whatever
// thread. Reads of the file see it as it is on the disk, without the edits kept. Opened on a
// file that has a batch open, it keeps nothing.
class IniGathering {
public:
    explicit IniGathering(const std::string& file);
    ~IniGathering();
    IniGathering(const IniGathering&) = delete;
    IniGathering& operator=(const IniGathering&) = delete;
    // The edits kept so far, in order; the gathering stands on with none.
    IniEdits Take();

private:
    std::string m_file;
    uint64_t m_batchId = 0;
};

// A write of the file made beside the playout thread (gathered edits applied on the worker): the
// store cannot tell where it meets a write made here meanwhile, which may land between its read
// of the file and its replacing it. While it stands, every edit of the file that reaches the
// disk through this module is kept too, to be made again after it (Later): whichever way the
// two writes met, the file ends with both, the later last.
class IniWriteBeside {
public:
    explicit IniWriteBeside(const std::string& file);
    ~IniWriteBeside();
    IniWriteBeside(const IniWriteBeside&) = delete;
    IniWriteBeside& operator=(const IniWriteBeside&) = delete;
    // The edits made here since it began, in order, taken out.
    IniEdits Later();

private:
    IniEdits m_later;
};

// While one stands, and from the moment a stop begins (BackgroundWriter::BeginStop), every
// write of a file through this module is made beside the playout thread, in order, by the
// settings files' writer (BackgroundWriter): for what the playout itself keeps in settings files
// (a split group's position as its items play) and for what a stop saves, which neither waits for
// a disk that does not answer. The document written stands in for the file, for every read, batch
// and edit of it here, until the file holds it. A write the file does not take is held and tried
// again, and named as the writers beside the playout thread name it; the call that made it is not
// told (it returns True), so a window that must report its save keeps writing in place.
class IniWritesBeside {
public:
    IniWritesBeside();
    ~IniWritesBeside();
    IniWritesBeside(const IniWritesBeside&) = delete;
    IniWritesBeside& operator=(const IniWritesBeside&) = delete;
};
// The settings files' writes made beside not yet done.
int32_t SettingsWritesUnwritten();

// A file's document read beside the playout thread, for a scope of IniReadsTakenIn.
struct IniRead {
    std::string File;
    // Which of this module's writes of the file came last when the read was asked for.
    uint64_t Generation = 0;
    // False where the file holds something that could not be read.
    bool Readable = false;
    IniFile Document;
};
// A read of the file, asked for on the thread that writes the file through this module before
// the work that reads it starts.
IniRead AskRead(const std::string& file);
// Reads the file into the read; a missing file is an empty document. Touches nothing of this
// module, so it runs on any thread.
void ReadBeside(IniRead& read);

// While it stands, every read of a file it holds, a batch opened on it and an edit of it start
// from the document read beside the playout thread instead of from the disk. A file written
// through this module since its read was asked for, or one that could not be read, is read from
// the disk as before; a write of a file ends the use of its document.
class IniReadsTakenIn {
public:
    explicit IniReadsTakenIn(std::vector<IniRead> reads);
    ~IniReadsTakenIn();
    IniReadsTakenIn(const IniReadsTakenIn&) = delete;
    IniReadsTakenIn& operator=(const IniReadsTakenIn&) = delete;

private:
    std::vector<std::string> m_files;
};

enum class Hive { CurrentUser, LocalMachine };

// Key paths use "\" or "/" between the key names and match without regard to case; the
// first spelling written is the one stored. Value names match without regard to case.
// A DWORD is stored as "dword:" and its unsigned decimal text, a string as "sz:" and the
// string with awkward bytes percent-encoded, so every string reads back exactly.

// A batch (as IniBatch above) over the file that holds the hive: the registry calls on that
// hive between its opening and its Commit read and write one loaded copy, written once.
class RegistryBatch {
public:
    explicit RegistryBatch(Hive hive);
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;
    // As IniBatch::Commit.
    bool Commit();

private:
    IniBatch m_batch;
};

// The file that holds the hive: <root>/Registry/HKEY_LOCAL_MACHINE.ini or HKEY_CURRENT_USER.ini,
// for messages that tell a station engineer where to set a value.
std::string HiveFilePath(Hive hive);

// The DWORD value; the default when the value is missing, holds a string or no number.
int32_t ReadRegistryDword(Hive hive, const std::string& key, const std::string& valueName,
                          int32_t defaultValue);
// The string value; a DWORD value gives its unsigned decimal text; the default when missing.
std::string ReadRegistryString(Hive hive, const std::string& key, const std::string& valueName,
                               const std::string& defaultValue);
// Store the value, creating the key (and the registry folder). False when not written.
bool WriteRegistryString(Hive hive, const std::string& key, const std::string& valueName,
                         const std::string& value);
bool WriteRegistryDword(Hive hive, const std::string& key, const std::string& valueName, int32_t value);
bool RegistryValueExists(Hive hive, const std::string& key, const std::string& valueName);
// True when the value is gone afterwards (also when it never existed).
bool DeleteRegistryValue(Hive hive, const std::string& key, const std::string& valueName);
// Deletes the key with all its values and every key below it. True when the key is gone
// afterwards (also when it never existed); False for the empty key path (the whole hive).
bool DeleteRegistryKey(Hive hive, const std::string& key);
// The names of the keys directly below the key, each once (the stored spelling), in the
// order they were first written; keys below the hive root for the empty key path.
std::vector<std::string> RegistrySubKeys(Hive hive, const std::string& key);

// The names of the key's own values, in stored order ("" for the key's default value).
std::vector<std::string> RegistryValueNames(Hive hive, const std::string& key);

// Drops any open batch (tests only).
void ResetForTests();

} // namespace IniRegistryHelper
