// Copying a split's day logs into its working folder and reading working logs into breaks, as
// work that touches nothing of the split.
#include "split/LogImportJob.h"

#include "foundation/modSorts.h"
#include "foundation/twGeneral.h"
#include "platform/BackgroundJobs.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MemoryRegion.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/ILogImportReports.h"
#include "split/LogFileAccess.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <utility>

using namespace LogFileAccess;

namespace {

bool IsRecordStart(const std::string& line) {
    return line.size() >= 19 && line.compare(9, 10, "LABL START") == 0;
}

LogImportJob::FileStamp StampOfInfo(const struct stat& info) {
    LogImportJob::FileStamp stamp;
    // As FileHelper::FileLength: what is not a file has no length.
    stamp.Length = S_ISREG(info.st_mode) ? static_cast<double>(info.st_size) : -1;
    stamp.Modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.File = static_cast<uint64_t>(info.st_ino);
    return stamp;
}

// When each file was last written, to the millisecond as the platform's file times give it;
// 0 when it cannot be read. Taken from the file system's own stamps, not through the local
// time of the program's clock, which this work must not read.
int64_t WrittenMs(const std::string& path, bool& valid) {
    struct stat info {};
    valid = !path.empty() && ::stat(OsPath(path).c_str(), &info) == 0;
    if (!valid) {
        return 0;
    }
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

std::atomic<int64_t> g_daysRead{0};
std::atomic<int64_t> g_daysReadBeside{0};

struct SortRecord {
    int32_t Milliseconds;
    int32_t Position;
};

} // namespace

LogImportJob::LogImportJob(CopySettings copy, LineSettings lines, ILogImportReports& reports)
    : m_copy(std::move(copy)), m_lines(std::move(lines)), m_reports(reports) {}

LogImportJob::FileStamp LogImportJob::StampOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(OsPath(path).c_str(), &info) != 0) {
        return {};
    }
    return StampOfInfo(info);
}

int64_t LogImportJob::DaysRead() {
    return g_daysRead.load(std::memory_order_relaxed);
}

int64_t LogImportJob::DaysReadBeside() {
    return g_daysReadBeside.load(std::memory_order_relaxed);
}

std::string LogImportJob::BreakKey(const std::string& timeText, int32_t number) {
    const std::string digits = GeneralHelper::LongToText(number);
    return timeText + "-" + (digits.size() < 3 ? std::string(3 - digits.size(), '0') + digits : digits) +
           "-001";
}

void LogImportJob::Trace(const std::string& text) {
    m_reports.Trace(m_copy.TracePrefix + " " + text);
}

void LogImportJob::Progress(double position, double length) {
    m_reports.CopyProgress(position, length);
}

// ---- The check ----

LogImportJob::Result LogImportJob::Run(const Request& request) {
    Result result;
    if (!request.OpenWorkingLog.empty()) {
        const Pass pass = CheckAndCopy(request.OpenSource, request.OpenWorkingLog);
        if (pass == Pass::Failed) {
            result.CheckAgain = m_sourceChanged;
            return result;
        }
        const bool copied = pass == Pass::Copied;
        if (request.ReadOpenDay &&
            (copied || (request.Loaded && StampOf(request.OpenWorkingLog) != *request.Loaded))) {
            result.OpenDay = ReadDay(request.OpenWorkingLog, request.Day);
            if (copied) {
                result.OpenDay->CopiedFrom = m_copiedSource;
                result.OpenDay->CopiedFromStamp = m_copiedSourceStamp;
            }
        }
    }
    if (!request.NextWorkingLog.empty()) {
        if (CheckAndCopy(request.NextSource, request.NextWorkingLog) == Pass::Failed) {
            result.CheckAgain = m_sourceChanged;
            return result;
        }
        if (request.ReadNextDay &&
            (!request.Prepared || StampOf(request.NextWorkingLog) != *request.Prepared)) {
            result.NextDay = ReadDay(request.NextWorkingLog, request.Day + 1);
        }
    }
    return result;
}

LogImportJob::Pass LogImportJob::CheckAndCopy(const std::string& sourceName, const std::string& workingLog) {
    const std::string source = FindSourceFile(sourceName);
    if (!(FileHelper::FileLength(source) > 0)) {
        return Pass::NotNewer;
    }
    bool valid = false;
    const int64_t workingTime = WrittenMs(workingLog, valid);
    int64_t sourceTime = WrittenMs(source, valid);
    if (!valid) {
        sourceTime = 0;
        m_reports.ErrorLine("[Code:E" + GeneralHelper::SingleToText(static_cast<float>(errno)) +
                            "]Problem checking File Date/Time Stamp during CheckForNewLogFile");
    }
    if (!(sourceTime > workingTime)) {
        return Pass::NotNewer;
    }
    m_copiedSource = source;
    m_copiedSourceStamp = StampOf(source);
    return CopyNewLogFile(source, workingLog) ? Pass::Copied : Pass::Failed;
}

std::string LogImportJob::FindSourceFile(const std::string& path) {
    if (path.empty() || FileHelper::FileExists(path)) {
        return path;
    }
    // The scheduler may write the name in another letter case than the settings give it.
    const std::string folder = FileHelper::FolderOf(FileHelper::NormalisePath(path));
    const std::string wanted = twGeneral::LowerCase(FileHelper::FileNameOf(path));
    for (const std::string& name : FileHelper::ListFiles(folder, "*")) {
        if (twGeneral::LowerCase(name) == wanted) {
            return FileHelper::JoinPath(folder, name);
        }
    }
    return path;
}

// ---- Copying ----

namespace {

// What tells whether the scheduler changed a file while it was copied.
struct SourceState {
    double Length = -1;
    int64_t Written = 0;
    bool operator==(const SourceState&) const = default;
};

SourceState StateOf(const std::string& path) {
    bool valid = false;
    const int64_t written = WrittenMs(path, valid);
    return {FileHelper::FileLength(path), written};
}

} // namespace

bool LogImportJob::ReplaceWorkingLog(const std::string& temporaryFile, const std::string& workingLog,
                                     int32_t& errorNumber) {
    // The new log is made durable before it takes the working log's name, and the folder
    // after, so that a power loss brings back the old log or the whole new one, never an
    // empty file under the working log's name.
    if (!FileHelper::FlushFile(temporaryFile)) {
        errorNumber = errno;
        return false;
    }
    if (std::rename(OsPath(temporaryFile).c_str(), OsPath(workingLog).c_str()) != 0) {
        errorNumber = errno;
        return false;
    }
    FileHelper::FlushFolderOf(workingLog);
    errorNumber = 0;
    return true;
}

bool LogImportJob::CopyNewLogFile(const std::string& SourceFileName, const std::string& DestFileName) {
    m_sourceChanged = false;
    Trace("CopyNewLogFile:SourceFileName:" + twGeneral::TrimBlanks(SourceFileName) + "," + DestFileName);
    if (SourceFileName.empty() || DestFileName.empty()) {
        Trace("Exit as no Source/Destination supplied");
        return false;
    }
    const SourceState before = StateOf(SourceFileName);
    const double length = std::floor(before.Length);
    Trace("Source file length:" + GeneralHelper::SingleToText(static_cast<float>(length)));
    if (length <= 0) {
        return false;
    }

    m_reports.CopyStarted();
    bool ok = false;
    std::FILE* source = nullptr;
    std::FILE* temporary = nullptr;
    std::string temporaryName;

    Trace("Open SourceFile");
    source = OpenForReading(SourceFileName);
    if (source == nullptr) {
        const std::string description = ErrorText(errno);
        Trace("Failed: Error- " + description);
        m_reports.CopyProblem("The scheduler's log cannot be read: " + description + "\n" + SourceFileName,
                              "There was a problem opening the log file to store locally ('" +
                                  SourceFileName + "')\nThe error was: " + description);
    } else {
        Trace("OK");
        Trace("Open DestFile");
        const std::string folder = FileHelper::FolderOf(FileHelper::NormalisePath(DestFileName));
        errno = 0;
        temporaryName = twGeneral::CreateTempFile(folder, m_copy.TemporaryPrefix, "TMP");
        int32_t error = temporaryName.empty() ? errno : 0;
        if (!temporaryName.empty()) {
            errno = 0;
            temporary = OpenForWriting(temporaryName);
            error = errno;
        }
        if (temporary == nullptr) {
            const std::string description = ErrorText(error != 0 ? error : EIO);
            Trace("Failed: Error- " + description);
            // Without a name made, the folder is what is missing or cannot take the file.
            m_reports.CopyProblem("The working folder cannot take the log: " + description + "\n" + folder,
                                  "There was a problem opening the local temp file to copy into ('" +
                                      (temporaryName.empty() ? folder : temporaryName) +
                                      "')\nThe error was: " + description);
        }
    }

    if (temporary != nullptr) {
        ok = true;
        float lastTime = -1;
        LineReader reader(source, 1);
        std::string line;
        // The first progress comes before anything is read, as the end is only known by
        // reading on.
        do {
            Progress(reader.Position(), length);
            reader.Next(line);
            if (reader.Failed()) {
                m_reports.CopyError(EIO);
                ok = false;
                break;
            }
            if (twGeneral::TrimBlanks(line).empty()) {
                continue;
            }
            if (IsRecordStart(line)) {
                ok = WriteLocalLogFile(reader, temporary, length);
                break;
            }
            std::string standard;
            if (!AdvertLog_FN::ConvertLogLine(line, standard)) {
                // Taken as it stands it would read as another time and cart; it is left out,
                // and the error file says which line.
                m_reports.ErrorLine("[Code:E" + GeneralHelper::LongToText(EINVAL) +
                                    "]Skipping a log line that cannot be converted during CopyNewLogFile (" +
                                    line + ")");
                continue;
            }
            const float time = AdvertLog_FN::GetLogLineTime(standard);
            bool written = true;
            if (lastTime >= 0 && time != lastTime) {
                written = WriteLine(temporary, "");
            }
            written = written && WriteLine(temporary, standard);
            if (!written) {
                m_reports.CopyError(errno);
                ok = false;
                break;
            }
            lastTime = time;
        } while (!reader.AtEnd());
        // Reading on to find the end may fail too.
        if (ok && reader.Failed()) {
            m_reports.CopyError(EIO);
            ok = false;
        }
    }

    if (source != nullptr) {
        Trace("Close SourceFile");
        std::fclose(source);
    }
    if (temporary != nullptr) {
        Trace("Close DestFile");
        if (std::fclose(temporary) != 0 && ok) {
            m_reports.CopyError(errno);
            ok = false;
        }
    }

    // The scheduler cannot be kept from writing while the file is read here, so a copy is
    // only trusted when the source still has the length and time it had before.
    if (ok && !(StateOf(SourceFileName) == before)) {
        Trace("Failed:Locked for Writing");
        m_sourceChanged = true;
        ok = false;
    }

    if (ok) {
        int32_t error = 0;
        const bool replaced = m_copy.Replace ? m_copy.Replace(temporaryName, DestFileName, error)
                                             : ReplaceWorkingLog(temporaryName, DestFileName, error);
        if (!replaced) {
            Trace("Failed: could not replace the working log: " + ErrorText(error));
            m_reports.CopyNotInstalled("The working log cannot be replaced: " + ErrorText(error) + "\n" +
                                       DestFileName);
            ok = false;
        }
    }
    if (!ok && !temporaryName.empty()) {
        std::remove(OsPath(temporaryName).c_str());
    }
    m_reports.CopyFinished(ok);
    return ok;
}

bool LogImportJob::WriteLocalLogFile(LineReader& source, std::FILE* temporary, double sourceLength) {
    float breakTime = -1;
    float stretchStart = 0;
    float stretchLength = -1;
    std::vector<std::string> items;
    bool itemsAdded = false;
    std::vector<std::vector<std::string>> converted;
    std::vector<SortRecord> records;

    const auto closeBreak = [&]() {
        if (stretchLength > 0) {
            items.push_back(AdvertLog_FN::MakeLogLineAtTime(
                breakTime, "", "TSTRETCH",
                "<< Time Stretch to " + DateTimeHelper::SecondsToText(stretchLength, 2) + " >>", "",
                stretchLength, false, "", 0));
        }
        records.push_back({static_cast<int32_t>(std::lround(static_cast<double>(breakTime) * 1000)),
                           static_cast<int32_t>(converted.size())});
        converted.push_back(std::move(items));
        items.clear();
    };

    // The playout thread's library where the work runs on that thread; beside it, a library of
    // the same folder of its own, as the program's one is the playout thread's.
    std::unique_ptr<MediaLibrary> ownLibrary;
    const MediaLibrary* library = m_copy.Library;
    if (library == nullptr && !m_copy.MediaFolder.empty()) {
        ownLibrary = std::make_unique<MediaLibrary>(m_copy.MediaFolder);
        library = ownLibrary.get();
    }
    // Every cart is looked up in the library as it stood when the import began: the lookups
    // answer from its index, not from the disk each time.
    const MediaLibrary::Batch lookups(library);
    // A day log names the same few carts hundreds of times: each one's title and length.
    std::unordered_map<std::string, std::pair<std::string, float>> carts;
    std::string line;
    while (!source.AtEnd()) {
        // The length the copy started with: a source that changes meanwhile is not taken.
        Progress(source.Position(), sourceLength);
        source.Next(line);
        if (source.Failed()) {
            m_reports.CopyError(EIO);
            return false;
        }
        if (twGeneral::TrimBlanks(line).empty()) {
            continue;
        }
        const std::string code = twGeneral::UpperCase(line.size() >= 10 ? line.substr(9, 4) : std::string());
        const std::string timeText = line.substr(0, 8);
        const float time = static_cast<float>(GeneralHelper::ParseTimeText(timeText, 2));
        if (code == "SOFT") {
            if (twGeneral::TrimBlanks(timeText).empty()) {
                continue;
            }
            if (breakTime >= 0 && time != breakTime && itemsAdded) {
                closeBreak();
                itemsAdded = false;
            }
            breakTime = time;
            stretchLength = -1;
            stretchStart = 0;
        } else if (code == "TSON") {
            stretchStart = time;
        } else if (code == "TSOF") {
            stretchLength = time - stretchStart;
        } else if (code == "SPOT" || code == "LINK") {
            const std::string cart =
                twGeneral::TrimBlanks(line.size() >= 15 ? line.substr(14, 8) : std::string());
            auto known = carts.find(cart);
            if (known == carts.end()) {
                const HDItemPtr media = library != nullptr ? library->ReadItem(cart, 3) : nullptr;
                known = carts
                            .emplace(cart, std::make_pair(media != nullptr ? media->Title() : std::string(),
                                                          media != nullptr ? media->AudioLength() : 0.0f))
                            .first;
            }
            items.push_back(AdvertLog_FN::MakeLogLineAtTime(breakTime, "", cart, known->second.first, "",
                                                            known->second.second, false, "", 0));
            itemsAdded = true;
        }
    }
    if (source.Failed()) {
        m_reports.CopyError(EIO);
        return false;
    }
    if (!items.empty()) {
        closeBreak();
    }
    if (records.empty()) {
        return true;
    }
    modSorts::ShellSortMemory(records.data(), static_cast<int32_t>(records.size()),
                              [](const SortRecord& a, const SortRecord& b) {
                                  return modSorts::CompareLongs(a.Milliseconds, b.Milliseconds);
                              });
    for (const SortRecord& record : records) {
        for (const std::string& converted_line : converted[static_cast<std::size_t>(record.Position)]) {
            if (!WriteLine(temporary, converted_line)) {
                m_reports.CopyError(errno);
                return false;
            }
        }
        if (!WriteLine(temporary, "")) {
            m_reports.CopyError(errno);
            return false;
        }
    }
    return true;
}

// ---- Reading ----

LogImportJob::DayRead LogImportJob::ReadDay(const std::string& path, int32_t day) {
    DayRead read;
    read.Path = path;
    read.Day = day;
    read.Lines = m_lines;
    read.Stamp = StampOf(path);
    if (path.empty() || !(read.Stamp.Length > 0)) {
        return read;
    }
    std::FILE* file = OpenForReading(path);
    if (file == nullptr) {
        const int32_t error = errno;
        m_reports.ErrorLine("[Code:E" + GeneralHelper::SingleToText(static_cast<float>(error)) +
                            "]Opening the log file during ReadLogFile (" + path + ")");
        return read;
    }
    // The file read is the one opened, whatever takes its name meanwhile: its own stamp says
    // which it was.
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0) {
        read.Stamp = StampOfInfo(info);
    }
    read.Read = true;
    g_daysRead.fetch_add(1, std::memory_order_relaxed);
    if (BackgroundJobs::OnWorkerThread()) {
        g_daysReadBeside.fetch_add(1, std::memory_order_relaxed);
    }
    // Breaks read from a file take the numbers of their time in turn, so the next number of
    // a time is one more than the breaks of that time so far; counting them keeps reading a
    // large log in step with its size.
    std::unordered_map<std::string, int32_t> breaksOfTime;
    // The day's lists and items, most of what a read holds, go back to the system together
    // when the day is let go, wherever it was read.
    const MemoryRegion::Opened memory = MemoryRegion::Open();
    // One pass from the start: each break ends where the next begins.
    LineReader reader(file, 1);
    while (!reader.AtEnd()) {
        double end = 0;
        const ItemListPtr items = ReadBreak(day, reader, end, memory.get());
        if (items == nullptr) {
            continue;
        }
        if (static_cast<int32_t>(read.Breaks.size()) >= kMostBreaks) {
            Trace("ReadLogFile: more than " + GeneralHelper::LongToText(kMostBreaks) +
                  " breaks; the breaks after " + GeneralHelper::LongToText(kMostBreaks) + " are not read (" +
                  path + ")");
            m_reports.ErrorLine("[Code:E" + GeneralHelper::LongToText(EOVERFLOW) + "]More than " +
                                GeneralHelper::LongToText(kMostBreaks) +
                                " breaks in the log file during ReadLogFile (" + path + ")");
            break;
        }
        const float time = items->Item(1)->BreakTime();
        const std::string timeText = DateTimeHelper::SecondsToText(time, 2);
        std::vector<double> positions;
        positions.reserve(static_cast<std::size_t>(items->Count()));
        for (int32_t index = 1; index <= items->Count(); ++index) {
            positions.push_back(items->Item(index)->ItemReference());
        }
        read.Breaks.push_back(
            {BreakKey(timeText, ++breaksOfTime[timeText]), items, std::move(positions), {}, time});
    }
    std::fclose(file);
    // Held as long as the day is: not a third more than it needs, as the doubling left it.
    read.Breaks.shrink_to_fit();
    IdentifyBreaks(read.Breaks);
    read.Roster = RosterOf(read.Breaks);
    return read;
}

std::shared_ptr<const BreakReferences::Roster> LogImportJob::RosterOf(const std::vector<BreakEntry>& breaks) {
    BreakReferences::Roster entries;
    entries.reserve(breaks.size());
    for (const BreakEntry& entry : breaks) {
        float time = entry.Time;
        if (time < 0.0f && entry.Break != nullptr && entry.Break->Count() > 0) {
            time = entry.Break->Item(1)->BreakTime();
        }
        entries.emplace_back(time, entry.References);
    }
    return std::make_shared<const BreakReferences::Roster>(BreakReferences::MakeRoster(std::move(entries)));
}

void LogImportJob::IdentifyBreaks(std::vector<BreakEntry>& breaks) {
    std::vector<BreakReferences::Set*> sets;
    sets.reserve(breaks.size());
    for (BreakEntry& entry : breaks) {
        entry.References =
            entry.Break != nullptr ? BreakReferences::Of(*entry.Break) : BreakReferences::Set{};
        sets.push_back(&entry.References);
    }
    BreakReferences::UniqueToEach(sets);
}

bool LogImportJob::BelongsToChain(const std::string& line, const std::string& chainCode) {
    // The line's code is read upper-cased; the setting is compared the same way, whatever
    // case it was typed in.
    return chainCode.empty() || twGeneral::UpperCase(chainCode) == AdvertLog_FN::GetLogLineTXChainCode(line);
}

ItemListPtr LogImportJob::ReadBreak(int32_t BreakDate, LineReader& reader, double& ReturnEndFilePos,
                                    std::pmr::memory_resource* memory) const {
    auto items = memory != nullptr
                     ? std::allocate_shared<ItemList>(std::pmr::polymorphic_allocator<ItemList>(memory))
                     : std::make_shared<ItemList>();
    bool timeKnown = false;
    float breakTime = 0;
    double next = reader.Position();
    std::string line;
    while (!reader.AtEnd()) {
        next = reader.Position();
        reader.Next(line);
        if (line.empty()) {
            continue;
        }
        const float time = AdvertLog_FN::GetLogLineTime(line);
        if (!timeKnown) {
            breakTime = time;
            timeKnown = true;
        } else if (time != breakTime) {
            reader.PutBack();
            break;
        }
        if (!BelongsToChain(line, m_lines.ChainCode)) {
            continue;
        }
        const LogItemPtr item = ItemFromLine(line, m_lines.CartOffset, memory);
        if (item == nullptr) {
            continue;
        }
        item->SetItemReference(next);
        item->SetLogDate(BreakDate);
        items->Add(item);
    }
    if (reader.AtEnd()) {
        next = reader.Position();
    }
    ReturnEndFilePos = next;
    return items->Count() > 0 ? items : nullptr;
}

LogItemPtr LogImportJob::ItemFromLine(const std::string& strLine, int32_t cartOffset,
                                      std::pmr::memory_resource* memory) {
    if (twGeneral::TrimBlanks(strLine).empty()) {
        return nullptr;
    }
    auto item = memory != nullptr
                    ? std::allocate_shared<LogItem>(std::pmr::polymorphic_allocator<LogItem>(memory))
                    : std::make_shared<LogItem>();
    item->SetBreakTime(AdvertLog_FN::GetLogLineTime(strLine));
    item->SetSchedulerReference(AdvertLog_FN::GetLogLineSchedulerRef(strLine));
    item->SetItemSubType(2);
    item->SetItemType(4);
    item->SetTitle(AdvertLog_FN::GetLogLineTitle(strLine));
    item->SetHDReference(AdvertLog_FN::GetLogLineCart(strLine, cartOffset));
    item->SetAudioLength(0);
    if (item->HDReference() != "TSTRETCH") {
        item->SetLogLength(AdvertLog_FN::GetLogLineLength(strLine));
    } else {
        item->SetLogLength(0);
        item->SetStretchLength(AdvertLog_FN::GetLogLineLength(strLine));
    }
    item->SetNotes(AdvertLog_FN::GetLogLineNotes(strLine));
    item->SetPresetB(50);
    item->SetPresetA(50);
    return item;
}
