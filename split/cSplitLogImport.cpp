// cSplit: opening a day's log, and copying the scheduler's log files into the working
// folder, converting the older layouts and the record-coded layout on the way.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/modSorts.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/LogFileAccess.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace LogFileAccess;

namespace {

bool IsRecordStart(const std::string& line) {
    return line.size() >= 19 && line.compare(9, 10, "LABL START") == 0;
}

// What tells whether the scheduler changed a file while it was copied.
struct FileState {
    double Length = -1;
    PlatformDate LastWrite = 0;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
    const FileHelper::FileTimes times = FileHelper::FileTime(path);
    return {FileHelper::FileLength(path), times.Valid ? times.LastWriteTime : 0};
}

struct SortRecord {
    int32_t Milliseconds;
    int32_t Position;
};

} // namespace

bool cSplit::OpenLogFileByDate(int32_t LogDate) {
    m_breaks.clear();
    m_currentBreakIndex = 0;
    CurrentLogFileName = GetDestLogFileName(LogDate, false);
    m_currentBreakDate = DateTimeHelper::MakeSD(LogDate, -1);
    CheckForUpdatedLogFile(false, true);
    return OpenLogFile();
}

std::string cSplit::FindSourceFile(const std::string& path) const {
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

bool cSplit::CheckForUpdatedLogFile(bool ImportAndRead, bool UpdateDisplay) {
    if (!(LogStatus() > 9) || LogCopyInProgress || CurrentLogFileName.empty()) {
        return false;
    }
    SDate date = m_currentBreakDate;
    bool result = false;
    for (int32_t pass = 1; pass <= 2; ++pass) {
        std::string source;
        std::string destination;
        if (pass == 1) {
            source = LogSourceDirectory() + "/" + FileHelper::FileNameOf(CurrentLogFileName);
            destination = CurrentLogFileName;
        } else {
            if (date.Day <= 0) {
                break;
            }
            source = GetSourceLogFileName(date.Day + 1, false);
            destination = GetDestLogFileName(date.Day + 1, false);
        }
        source = FindSourceFile(source);
        if (!(FileHelper::FileLength(source) > 0)) {
            continue;
        }
        const FileHelper::FileTimes destinationTimes = FileHelper::FileTime(destination);
        const PlatformDate destinationTime = destinationTimes.Valid ? destinationTimes.LastWriteTime : 0;
        const FileHelper::FileTimes sourceTimes = FileHelper::FileTime(source);
        PlatformDate sourceTime = 0;
        if (sourceTimes.Valid) {
            sourceTime = sourceTimes.LastWriteTime;
        } else {
            WriteToErrorLog("[Code:E" + GeneralHelper::SingleToText(static_cast<float>(errno)) +
                            "]Problem checking File Date/Time Stamp during CheckForNewLogFile");
        }
        if (!(sourceTime > destinationTime)) {
            continue;
        }
        if (!CopyNewLogFile(source, destination)) {
            return result;
        }
        if (pass != 1) {
            continue;
        }
        result = true;
        if (!ImportAndRead || !OpenLogFile()) {
            continue;
        }
        if (date.Seconds < 0) {
            // A day still to come has not started yet: its first break is the next one, even
            // when it is earlier in the day than the time now (tomorrow's log delivered in
            // the evening, after the splits moved on to it).
            const SDate now = DateTimeHelper::NowSD();
            float from = date.Day > now.Day ? 0.0f : now.Seconds;
            const int16_t index = GetFirstBreakIndexByTime(from);
            date.Seconds = index > 0 ? GetBreakTime(index) : -1;
        }
        m_currentBreakIndex = 0;
        // The break may have gone from the log delivered again: the split then waits at its
        // time with none, rather than keep the old log's break loaded.
        if (!BreakCueSD(date, true, UpdateDisplay)) {
            BreakClearAt(date, UpdateDisplay);
        }
    }
    return result;
}

void cSplit::RaiseProgress(double position, double length) {
    double percent = 0;
    if (length > 0) {
        percent = std::round(position / length * 100);
    }
    RaiseImportingLogFileProgress(static_cast<int16_t>(
        GeneralHelper::ClampLong(static_cast<int32_t>(std::min(percent, 1000.0)), 0, 100)));
}

bool cSplit::ReplaceWorkingLog(const std::string& temporaryFile, const std::string& workingLog,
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

bool cSplit::CopyNewLogFile(const std::string& SourceFileName, const std::string& DestFileName) {
    const std::string n = TracePrefix();
    twGeneral::DebugLog(n + " CopyNewLogFile:SourceFileName:" + twGeneral::TrimBlanks(SourceFileName) + "," +
                            DestFileName,
                        5, 0);
    if (SourceFileName.empty() || DestFileName.empty()) {
        twGeneral::DebugLog(n + " Exit as no Source/Destination supplied", 5, 0);
        return false;
    }
    const FileState before = StateOf(SourceFileName);
    const double length = std::floor(before.Length);
    twGeneral::DebugLog(n + " Source file length:" + GeneralHelper::SingleToText(static_cast<float>(length)),
                        5, 0);
    if (length <= 0) {
        return false;
    }

    LogCopyInProgress = true;
    RaiseImportingLogFileStart();
    bool ok = false;
    std::FILE* source = nullptr;
    std::FILE* temporary = nullptr;
    std::string temporaryName;

    twGeneral::DebugLog(n + " Open SourceFile", 5, 0);
    source = OpenForReading(SourceFileName);
    if (source == nullptr) {
        const std::string description = ErrorText(errno);
        twGeneral::DebugLog(n + " Failed: Error- " + description, 5, 0);
        const std::string box = "There was a problem opening the log file to store locally ('" +
                                SourceFileName + "')\nThe error was: " + description;
        m_logCopyProblem = "The scheduler's log cannot be read: " + description + "\n" + SourceFileName;
        if (FirstShowingOfCopyProblem(box)) {
            ShowCopyProblem(box);
        }
    } else {
        twGeneral::DebugLog(n + " OK", 5, 0);
        twGeneral::DebugLog(n + " Open DestFile", 5, 0);
        const std::string folder = FileHelper::FolderOf(FileHelper::NormalisePath(DestFileName));
        errno = 0;
        temporaryName = twGeneral::GetTempFile(folder, "TMP");
        int32_t error = temporaryName.empty() ? errno : 0;
        if (!temporaryName.empty()) {
            errno = 0;
            temporary = OpenForWriting(temporaryName);
            error = errno;
        }
        if (temporary == nullptr) {
            const std::string description = ErrorText(error != 0 ? error : EIO);
            twGeneral::DebugLog(n + " Failed: Error- " + description, 5, 0);
            // Without a name made, the folder is what is missing or cannot take the file.
            const std::string box = "There was a problem opening the local temp file to copy into ('" +
                                    (temporaryName.empty() ? folder : temporaryName) +
                                    "')\nThe error was: " + description;
            m_logCopyProblem = "The working folder cannot take the log: " + description + "\n" + folder;
            if (FirstShowingOfCopyProblem(box)) {
                ShowCopyProblem(box);
            }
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
            RaiseProgress(reader.Position(), length);
            reader.Next(line);
            if (reader.Failed()) {
                ReportLogCopyError(EIO);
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
                WriteToErrorLog("[Code:E" + GeneralHelper::LongToText(EINVAL) +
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
                ReportLogCopyError(errno);
                ok = false;
                break;
            }
            lastTime = time;
        } while (!reader.AtEnd());
        // Reading on to find the end may fail too.
        if (ok && reader.Failed()) {
            ReportLogCopyError(EIO);
            ok = false;
        }
    }

    if (source != nullptr) {
        twGeneral::DebugLog(n + " Close SourceFile", 5, 0);
        std::fclose(source);
    }
    if (temporary != nullptr) {
        twGeneral::DebugLog(n + " Close DestFile", 5, 0);
        if (std::fclose(temporary) != 0 && ok) {
            ReportLogCopyError(errno);
            ok = false;
        }
    }

    // The scheduler cannot be kept from writing while the file is read here, so a copy is
    // only trusted when the source still has the length and time it had before.
    if (ok && !(StateOf(SourceFileName) == before)) {
        twGeneral::DebugLog(n + " Failed:Locked for Writing", 5, 0);
        ok = false;
    }

    if (ok) {
        int32_t error = 0;
        // The folder is not flushed after the rename: a copy whose new name a power loss
        // undoes leaves the old working log, older than the scheduler's file, so the copy
        // is simply made again at the next check.
        if (!ReplaceWorkingLog(temporaryName, DestFileName, error)) {
            twGeneral::DebugLog(n + " Failed: could not replace the working log: " + ErrorText(error), 5, 0);
            m_logCopyProblem =
                "The working log cannot be replaced: " + ErrorText(error) + "\n" + DestFileName;
            ok = false;
        }
    }
    if (!ok && !temporaryName.empty()) {
        std::remove(OsPath(temporaryName).c_str());
    }

    if (ok) {
        m_shownCopyProblems.clear();
        m_logCopyProblem.clear();
    }
    LogCopyInProgress = false;
    RaiseImportingLogFileFinish();
    return ok;
}

bool cSplit::FirstShowingOfCopyProblem(const std::string& cause) {
    return m_shownCopyProblems.insert(cause).second;
}

// The logs are copied by the automation's checks and for the breaks it cues, with nobody
// watching: a problem is a notice, which holds up neither the automation nor the break due.
void cSplit::ShowCopyProblem(const std::string& text) {
    MessageService::Notice(text, MessageService::Icon::Information,
                           "log copy|" + GeneralHelper::LongToText(m_splitNumber) + "|" + text);
}

void cSplit::ReportLogCopyError(int32_t error) {
    const std::string context = "writing to the local log file \n";
    m_logCopyProblem = "The log cannot be copied: " + ErrorText(error);
    twGeneral::NoticeError(context, error,
                           !FirstShowingOfCopyProblem(context + GeneralHelper::LongToText(error)));
}

bool cSplit::WriteLocalLogFile(LogFileAccess::LineReader& source, std::FILE* temporary, double sourceLength) {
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

    // Every cart is looked up in the library as it stood when the import began: the lookups
    // answer from its index, not from the disk each time.
    const MediaLibrary::Batch lookups(MediaDatabase.get());
    // A day log names the same few carts hundreds of times: each one's title and length.
    std::unordered_map<std::string, std::pair<std::string, float>> carts;
    std::string line;
    while (!source.AtEnd()) {
        // The length the copy started with: a source that changes meanwhile is not taken.
        RaiseProgress(source.Position(), sourceLength);
        source.Next(line);
        if (source.Failed()) {
            ReportLogCopyError(EIO);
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
                const HDItemPtr media =
                    MediaDatabase != nullptr ? MediaDatabase->GetItem(cart, 3, 0) : nullptr;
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
        ReportLogCopyError(EIO);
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
        for (const std::string& line : converted[static_cast<std::size_t>(record.Position)]) {
            if (!WriteLine(temporary, line)) {
                ReportLogCopyError(errno);
                return false;
            }
        }
        if (!WriteLine(temporary, "")) {
            ReportLogCopyError(errno);
            return false;
        }
    }
    return true;
}
