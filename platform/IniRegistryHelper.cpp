// INI files with the Windows profile-function semantics, and the registry store kept in INI files.
#include "platform/IniRegistryHelper.h"

#include "platform/BackgroundWriter.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniEdits.h"
#include "platform/IniFile.h"

#include <cerrno>
#include <functional>
#include <map>

namespace IniRegistryHelper {
namespace {

struct OpenBatch {
    uint64_t Id = 0;
    IniFile Document;
    bool Readable = true; // False when the file existed but could not be read
    bool Changed = false;
    // A gathering's: the edits are kept here instead of being made, and reads see the file.
    bool Gathering = false;
    IniEdits Gathered;
    // The edits made on the copy, in order, for the writes beside of the file under way.
    std::vector<IniEdits::Edit> Made;
};

// Open batches by file path with "\" taken as "/".
std::map<std::string, OpenBatch>& Batches() {
    static std::map<std::string, OpenBatch> batches;
    return batches;
}

uint64_t g_lastBatchId = 0;
std::string g_lastFileProblem;

// How many times each file was written through this module, by file path.
std::map<std::string, uint64_t>& Generations() {
    static std::map<std::string, uint64_t> generations;
    return generations;
}

// The writes made beside the playout thread that are under way, by file path: each keeps the
// edits made here meanwhile.
std::map<std::string, std::vector<IniEdits*>>& WritesBeside() {
    static std::map<std::string, std::vector<IniEdits*>> writes;
    return writes;
}

// The scopes of IniWritesBeside standing.
int32_t g_writesBeside = 0;

// The documents written by the settings files' writer and not yet in their files, by file path:
// the last written of each, and the number of its write.
struct PendingWrite {
    IniFile Document;
    uint64_t Number = 0;
};
std::map<std::string, PendingWrite>& PendingWrites() {
    static std::map<std::string, PendingWrite> pending;
    return pending;
}
uint64_t g_lastPendingWrite = 0;

// The writer of the settings files written beside the playout thread, made on first use and
// kept to the end of the process (its thread may be held by a disk that never answers).
BackgroundWriter& SettingsWriter() {
    static auto* const writer = [] {
        auto* made = new BackgroundWriter("settings file", {}, "settings file writes");
        made->NameLossAtStop();
        return made;
    }();
    return *writer;
}

// An edit that reached the file: kept by every write beside of it under way.
void KeepForWritesBeside(const std::string& path, const IniEdits::Edit& edit) {
    const auto found = WritesBeside().find(path);
    if (found == WritesBeside().end()) {
        return;
    }
    for (IniEdits* later : found->second) {
        later->Add(edit);
    }
}

// The documents read beside the playout thread that the scopes standing have taken in, by file
// path.
std::map<std::string, IniFile>& TakenIn() {
    static std::map<std::string, IniFile> documents;
    return documents;
}

std::string PathKey(const std::string& file) {
    return FileHelper::NormalisePath(file);
}

OpenBatch* FindBatch(const std::string& file) {
    const auto found = Batches().find(PathKey(file));
    return found == Batches().end() ? nullptr : &found->second;
}

// A missing file is an empty document; False only for a name that holds something and cannot
// be read, which must never be replaced by what little a write would put in its place: a file
// without the rights, or a FIFO or a device, which is not opened to wait for a writer.
bool LoadFile(const std::string& file, IniFile& document) {
    const std::string path = PathKey(file);
    if (const auto pending = PendingWrites().find(path); pending != PendingWrites().end()) {
        document = pending->second.Document;
        return true;
    }
    if (const auto taken = TakenIn().find(path); taken != TakenIn().end()) {
        document = taken->second;
        return true;
    }
    std::string bytes;
    std::string problem;
    if (!FileHelper::ReadWholeFile(path, bytes, &problem)) {
        if (errno == ENOENT) {
            document = IniFile();
            return true;
        }
        g_lastFileProblem = problem;
        return false;
    }
    document = IniFile::Parse(bytes);
    return true;
}

// Queues the document for the settings files' writer; it stands for the file until written.
bool SaveBeside(const std::string& path, const IniFile& document) {
    const uint64_t number = ++g_lastPendingWrite;
    PendingWrites()[path] = PendingWrite{document, number};
    std::string text = document.Serialise();
    const std::size_t bytes = text.size();
    const bool queued = SettingsWriter().Queue(
        path, bytes,
        [path, text = std::move(text)] {
            std::string problem;
            return FileHelper::WriteWholeFile(path, text, &problem);
        },
        [path, number] {
            const auto pending = PendingWrites().find(path);
            if (pending != PendingWrites().end() && pending->second.Number == number) {
                PendingWrites().erase(pending);
            }
            // A read asked beside the playout thread while the write was under way may have
            // read the file before it: it is not taken in.
            ++Generations()[path];
        });
    if (!queued) {
        // Past the bound of what the writer holds the file keeps what it had.
        PendingWrites().erase(path);
        g_lastFileProblem = "Cannot write \"" + path + "\": the writes beside wait for the disk already";
    }
    return queued;
}

// The profile functions create a missing file but never its folder.
bool SaveFile(const std::string& file, const IniFile& document) {
    const std::string path = PathKey(file);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (!FileHelper::FolderExists(folder)) {
        g_lastFileProblem = "Cannot write \"" + path + "\": its folder does not exist";
        return false;
    }
    // Whatever the outcome, a document read before this write no longer stands for the file.
    ++Generations()[path];
    TakenIn().erase(path);
    if (g_writesBeside > 0 || BackgroundWriter::Stopping()) {
        return SaveBeside(path, document);
    }
    return FileHelper::WriteWholeFile(path, document.Serialise(), &g_lastFileProblem);
}

// Runs the query on the open batch's copy of the file, else on the file as it is now.
template <typename Result>
Result ReadDocument(const std::string& file, const std::function<Result(const IniFile&)>& query) {
    if (const OpenBatch* batch = FindBatch(file); batch != nullptr && !batch->Gathering) {
        return query(batch->Document);
    }
    IniFile document;
    if (!LoadFile(file, document)) {
        document = IniFile();
    }
    return query(document);
}

// Applies the edit to the open batch's copy, else to the file, which is rewritten only
// when the edit changed something; a gathering keeps it, to be made later on its own copy
// (so the edit owns what it works with).
bool EditDocument(const std::string& file, const std::function<bool(IniFile&)>& edit) {
    if (OpenBatch* batch = FindBatch(file)) {
        if (batch->Gathering) {
            batch->Gathered.Add(edit);
            return true;
        }
        if (edit(batch->Document)) {
            batch->Changed = true;
        }
        batch->Made.push_back(edit);
        return batch->Readable;
    }
    IniFile document;
    if (!LoadFile(file, document)) {
        return false;
    }
    if (!edit(document)) {
        return true;
    }
    if (!SaveFile(file, document)) {
        return false;
    }
    KeepForWritesBeside(PathKey(file), edit);
    return true;
}

// The entries of a section text: NUL, LF and CR LF end an entry, as they end a line when
// the file is read; a lone CR stays inside its entry, as it stays inside a line read.
std::vector<std::string> SplitEntries(const std::string& entries) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : entries) {
        if (c == '\0' || c == '\n') {
            if (c == '\n' && !current.empty() && current.back() == '\r') {
                current.pop_back();
            }
            if (!current.empty()) {
                lines.push_back(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        lines.push_back(current);
    }
    return lines;
}

// ---- Registry store ----

const char kUpperHexDigits[] = "0123456789ABCDEF";

// Percent-encodes (%XX, upper-case hex, so that equal texts stay equal without regard to
// case) every byte the predicate picks, given the byte's position.
std::string PercentEncode(const std::string& text,
                          const std::function<bool(const std::string&, std::size_t)>& unsafe) {
    std::string encoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (unsafe(text, i)) {
            encoded += '%';
            encoded += kUpperHexDigits[byte >> 4];
            encoded += kUpperHexDigits[byte & 0x0F];
        } else {
            encoded += text[i];
        }
    }
    return encoded;
}

bool IsControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// True for a blank in the run of blanks at either end of the text, which the INI reader
// would trim away.
bool IsEdgeBlank(const std::string& text, std::size_t at) {
    if (text[at] != ' ') {
        return false;
    }
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos || at < first || at > last;
}

std::string EncodeKeyName(const std::string& name) {
    return PercentEncode(name, [](const std::string& text, std::size_t at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        return IsControl(byte) || byte == '%' || byte == '[' || byte == ']' || IsEdgeBlank(text, at);
    });
}

// The key path as its section name: key names between single "\", each encoded.
std::string KeySection(const std::string& key) {
    std::string section;
    std::string name;
    auto flush = [&]() {
        if (!name.empty()) {
            section += (section.empty() ? "" : "\\") + EncodeKeyName(name);
        }
        name.clear();
    };
    for (char c : key) {
        if (c == '\\' || c == '/') {
            flush();
        } else {
            name += c;
        }
    }
    flush();
    return section;
}

// The registry's unnamed default value is "@", as registry exports write it.
std::string ValueKey(const std::string& valueName) {
    if (valueName.empty()) {
        return "@";
    }
    return PercentEncode(valueName, [](const std::string& text, std::size_t at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        return IsControl(byte) || byte == '%' || byte == '=' || byte == '@' || byte == '[' || byte == ';' ||
               IsEdgeBlank(text, at);
    });
}

const std::string kDwordPrefix = "dword:";
const std::string kStringPrefix = "sz:";

// Bytes above 0x7F are encoded too, so the store stays plain ASCII whatever edits it.
std::string StringValueText(const std::string& value) {
    return kStringPrefix + PercentEncode(value, [](const std::string& text, std::size_t at) {
               const auto byte = static_cast<unsigned char>(text[at]);
               // Blanks at the end would be trimmed by the INI reader.
               return IsControl(byte) || byte >= 0x80 || byte == '%' ||
                      (byte == ' ' && text.find_first_not_of(' ', at) == std::string::npos);
           });
}

std::string UnsignedText(uint32_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

bool StartsWithName(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && IniFile::SameName(text.substr(0, prefix.size()), prefix);
}

// The DWORD of a "dword:" value: decimal digits, a minus sign allowed for hand edits.
bool ParseDword(const std::string& text, uint32_t& value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        if (magnitude > (negative ? 2147483648ULL : 4294967295ULL)) {
            return false;
        }
    }
    value = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
    return true;
}

struct RegistryValue {
    bool Exists = false;
    bool IsDword = false;
    uint32_t Dword = 0;
    std::string Text;
};

std::string HiveFolder() {
    return FileHelper::JoinPath(FileHelper::DataRoot(), "Registry");
}

std::string HiveFile(Hive hive) {
    return FileHelper::JoinPath(HiveFolder(), hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE.ini"
                                                                         : "HKEY_CURRENT_USER.ini");
}

RegistryValue ReadValue(Hive hive, const std::string& key, const std::string& valueName) {
    const std::string section = KeySection(key);
    RegistryValue result;
    if (section.empty()) {
        return result;
    }
    std::string raw;
    std::string unquoted;
    result.Exists = ReadDocument<bool>(HiveFile(hive), [&](const IniFile& document) {
        return document.RawValue(section, ValueKey(valueName), raw) &&
               document.Value(section, ValueKey(valueName), unquoted);
    });
    if (!result.Exists) {
        return result;
    }
    if (StartsWithName(raw, kDwordPrefix)) {
        result.IsDword = ParseDword(raw.substr(kDwordPrefix.size()), result.Dword);
        result.Exists = result.IsDword;
        result.Text = UnsignedText(result.Dword);
    } else if (StartsWithName(raw, kStringPrefix)) {
        result.Text = GeneralHelper::UnescapeText(raw.substr(kStringPrefix.size()));
    } else {
        // A value written by hand without a type reads as a plain string.
        result.Text = unquoted;
    }
    return result;
}

bool WriteValue(Hive hive, const std::string& key, const std::string& valueName, const std::string& text) {
    const std::string section = KeySection(key);
    if (section.empty() || !FileHelper::CreateFolderPath(HiveFolder())) {
        return false;
    }
    return EditDocument(HiveFile(hive), [section, value = ValueKey(valueName), text](IniFile& document) {
        return document.SetValue(section, value, text);
    });
}

} // namespace

int32_t LeadingWholeNumber(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t magnitude = 0;
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) {
            magnitude = limit;
        }
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          const std::string& file) {
    return ReadDocument<std::string>(file, [&](const IniFile& document) {
        std::string value;
        return document.Value(section, key, value) ? value : defaultValue;
    });
}

int32_t ReadIniInt(const std::string& section, const std::string& key, int32_t defaultValue,
                   const std::string& file) {
    return ReadDocument<int32_t>(file, [&](const IniFile& document) {
        std::string value;
        return document.Value(section, key, value) ? LeadingWholeNumber(value) : defaultValue;
    });
}

std::string ReadIniSection(const std::string& section, const std::string& file) {
    std::string text;
    for (const auto& [key, value] : ReadIniSectionPairs(section, file)) {
        text += key;
        text += '=';
        text += value;
        text += '\0';
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> ReadIniSectionPairs(const std::string& section,
                                                                     const std::string& file) {
    return ReadDocument<std::vector<std::pair<std::string, std::string>>>(
        file, [&](const IniFile& document) { return document.SectionEntries(section); });
}

std::vector<std::string> ReadIniSectionNames(const std::string& file) {
    return ReadDocument<std::vector<std::string>>(
        file, [](const IniFile& document) { return document.SectionNames(); });
}

bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file) {
    if (!IniFile::IsWritableSection(section) || !IniFile::IsWritableKey(key)) {
        return false;
    }
    return EditDocument(
        file, [section, key, value](IniFile& document) { return document.SetValue(section, key, value); });
}

bool DeleteIniKey(const std::string& section, const std::string& key, const std::string& file) {
    return EditDocument(file, [section, key](IniFile& document) { return document.DeleteKey(section, key); });
}

bool DeleteIniSection(const std::string& section, const std::string& file) {
    return EditDocument(file, [section](IniFile& document) { return document.DeleteSection(section); });
}

bool DeleteEveryIniSection(const std::string& section, const std::string& file) {
    return EditDocument(file, [section](IniFile& document) {
        bool changed = false;
        while (document.DeleteSection(section)) {
            changed = true;
        }
        return changed;
    });
}

bool WriteIniSection(const std::string& section, const std::string& entries, const std::string& file) {
    if (!IniFile::IsWritableSection(section)) {
        return false;
    }
    const std::vector<std::string> lines = SplitEntries(entries);
    return EditDocument(
        file, [section, lines](IniFile& document) { return document.ReplaceSection(section, lines); });
}

std::string LastFileProblem() {
    return g_lastFileProblem;
}

IniBatch::IniBatch(const std::string& file) : m_file(PathKey(file)) {
    auto& batches = Batches();
    const auto found = batches.find(m_file);
    if (found != batches.end()) {
        m_batchId = found->second.Id;
        m_joined = true;
        return;
    }
    OpenBatch batch;
    batch.Id = ++g_lastBatchId;
    batch.Readable = LoadFile(m_file, batch.Document);
    m_batchId = batch.Id;
    batches.emplace(m_file, std::move(batch));
}

IniBatch::~IniBatch() {
    if (m_joined || m_batchId == 0) {
        return;
    }
    const auto found = Batches().find(m_file);
    if (found != Batches().end() && found->second.Id == m_batchId) {
        Batches().erase(found);
    }
}

bool IniBatch::Commit() {
    if (m_joined || m_batchId == 0) {
        return true;
    }
    const auto found = Batches().find(m_file);
    m_batchId = 0;
    if (found == Batches().end()) {
        return true;
    }
    const OpenBatch batch = std::move(found->second);
    Batches().erase(found);
    if (!batch.Readable) {
        return false;
    }
    if (!batch.Changed) {
        return true;
    }
    if (!SaveFile(m_file, batch.Document)) {
        return false;
    }
    for (const IniEdits::Edit& edit : batch.Made) {
        KeepForWritesBeside(m_file, edit);
    }
    return true;
}

IniGathering::IniGathering(const std::string& file) : m_file(PathKey(file)) {
    auto& batches = Batches();
    if (batches.find(m_file) != batches.end()) {
        return;
    }
    OpenBatch gathering;
    gathering.Id = ++g_lastBatchId;
    gathering.Gathering = true;
    gathering.Gathered = IniEdits(m_file);
    m_batchId = gathering.Id;
    batches.emplace(m_file, std::move(gathering));
}

IniGathering::~IniGathering() {
    const auto found = Batches().find(m_file);
    if (m_batchId != 0 && found != Batches().end() && found->second.Id == m_batchId) {
        Batches().erase(found);
    }
}

IniEdits IniGathering::Take() {
    IniEdits taken(m_file);
    const auto found = Batches().find(m_file);
    if (m_batchId != 0 && found != Batches().end() && found->second.Id == m_batchId) {
        taken.Append(std::move(found->second.Gathered));
    }
    return taken;
}

IniWriteBeside::IniWriteBeside(const std::string& file) : m_later(file) {
    WritesBeside()[m_later.File()].push_back(&m_later);
}

IniWriteBeside::~IniWriteBeside() {
    const auto found = WritesBeside().find(m_later.File());
    if (found == WritesBeside().end()) {
        return;
    }
    std::erase(found->second, &m_later);
    if (found->second.empty()) {
        WritesBeside().erase(found);
    }
}

IniEdits IniWriteBeside::Later() {
    IniEdits later(m_later.File());
    later.Append(std::move(m_later));
    return later;
}

IniWritesBeside::IniWritesBeside() {
    ++g_writesBeside;
}

IniWritesBeside::~IniWritesBeside() {
    --g_writesBeside;
}

int32_t SettingsWritesUnwritten() {
    return SettingsWriter().Unwritten();
}

IniRead AskRead(const std::string& file) {
    IniRead read;
    read.File = PathKey(file);
    const auto generation = Generations().find(read.File);
    read.Generation = generation != Generations().end() ? generation->second : 0;
    return read;
}

void ReadBeside(IniRead& read) {
    std::string bytes;
    read.Readable = FileHelper::ReadWholeFile(read.File, bytes) || errno == ENOENT;
    read.Document = read.Readable ? IniFile::Parse(bytes) : IniFile();
}

IniReadsTakenIn::IniReadsTakenIn(std::vector<IniRead> reads) {
    for (IniRead& read : reads) {
        const auto generation = Generations().find(read.File);
        const uint64_t now = generation != Generations().end() ? generation->second : 0;
        // A file written since it was read is read from the disk again, as is one that could
        // not be read (the read from the disk then says why); an outer scope's stands.
        if (!read.Readable || now != read.Generation || TakenIn().count(read.File) != 0 ||
            PendingWrites().count(read.File) != 0) {
            continue;
        }
        m_files.push_back(read.File);
        TakenIn().emplace(read.File, std::move(read.Document));
    }
}

IniReadsTakenIn::~IniReadsTakenIn() {
    for (const std::string& file : m_files) {
        TakenIn().erase(file);
    }
}

RegistryBatch::RegistryBatch(Hive hive) : m_batch(HiveFile(hive)) {}

bool RegistryBatch::Commit() {
    return m_batch.Commit();
}

int32_t ReadRegistryDword(Hive hive, const std::string& key, const std::string& valueName,
                          int32_t defaultValue) {
    const RegistryValue value = ReadValue(hive, key, valueName);
    return value.IsDword ? static_cast<int32_t>(value.Dword) : defaultValue;
}

std::string HiveFilePath(Hive hive) {
    return HiveFile(hive);
}

std::string ReadRegistryString(Hive hive, const std::string& key, const std::string& valueName,
                               const std::string& defaultValue) {
    const RegistryValue value = ReadValue(hive, key, valueName);
    return value.Exists ? value.Text : defaultValue;
}

bool WriteRegistryString(Hive hive, const std::string& key, const std::string& valueName,
                         const std::string& value) {
    return WriteValue(hive, key, valueName, StringValueText(value));
}

bool WriteRegistryDword(Hive hive, const std::string& key, const std::string& valueName, int32_t value) {
    return WriteValue(hive, key, valueName, kDwordPrefix + UnsignedText(static_cast<uint32_t>(value)));
}

bool RegistryValueExists(Hive hive, const std::string& key, const std::string& valueName) {
    const std::string section = KeySection(key);
    return !section.empty() && ReadDocument<bool>(HiveFile(hive), [&](const IniFile& document) {
        std::string raw;
        return document.RawValue(section, ValueKey(valueName), raw);
    });
}

bool DeleteRegistryValue(Hive hive, const std::string& key, const std::string& valueName) {
    const std::string section = KeySection(key);
    if (section.empty()) {
        return false;
    }
    return EditDocument(HiveFile(hive), [section, value = ValueKey(valueName)](IniFile& document) {
        bool changed = false;
        while (document.DeleteKey(section, value)) {
            changed = true;
        }
        return changed;
    });
}

bool DeleteRegistryKey(Hive hive, const std::string& key) {
    const std::string section = KeySection(key);
    if (section.empty()) {
        return false;
    }
    return EditDocument(HiveFile(hive), [section](IniFile& document) {
        bool changed = false;
        for (const std::string& name : document.SectionNames()) {
            if (IniFile::SameName(name, section) || StartsWithName(name, section + "\\")) {
                while (document.DeleteSection(name)) {
                    changed = true;
                }
            }
        }
        return changed;
    });
}

std::vector<std::string> RegistrySubKeys(Hive hive, const std::string& key) {
    const std::string section = KeySection(key);
    const std::string prefix = section.empty() ? "" : section + "\\";
    const std::vector<std::string> names = ReadDocument<std::vector<std::string>>(
        HiveFile(hive), [](const IniFile& document) { return document.SectionNames(); });
    std::vector<std::string> children;
    std::vector<std::string> encodedChildren;
    for (const std::string& name : names) {
        if (name.size() <= prefix.size() || !StartsWithName(name, prefix)) {
            continue;
        }
        const std::string rest = name.substr(prefix.size());
        const std::string child = rest.substr(0, rest.find('\\'));
        if (child.empty()) {
            continue;
        }
        bool known = false;
        for (const std::string& seen : encodedChildren) {
            known = known || IniFile::SameName(seen, child);
        }
        if (!known) {
            encodedChildren.push_back(child);
            children.push_back(GeneralHelper::UnescapeText(child));
        }
    }
    return children;
}

std::vector<std::string> RegistryValueNames(Hive hive, const std::string& key) {
    const std::string section = KeySection(key);
    std::vector<std::string> names;
    if (section.empty()) {
        return names;
    }
    const auto entries = ReadDocument<std::vector<std::pair<std::string, std::string>>>(
        HiveFile(hive), [&](const IniFile& document) { return document.SectionEntries(section); });
    for (const auto& entry : entries) {
        names.push_back(entry.first == "@" ? std::string() : GeneralHelper::UnescapeText(entry.first));
    }
    return names;
}

void ResetForTests() {
    Batches().clear();
    TakenIn().clear();
    WritesBeside().clear();
    PendingWrites().clear();
    g_writesBeside = 0;
}

} // namespace IniRegistryHelper
