// cSplit: the reconcile file (one line for every play), the error file (one line for every
// file error) and the rewrite of the working log with an edited break.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cHeldRecords.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/BackgroundWriter.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/ISplitsServices.h"
#include "split/LogFileAccess.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace LogFileAccess;

namespace {

// errno after a failed call, or a general input/output error when the call left none.
int32_t LastError() {
    return errno != 0 ? errno : EIO;
}

// The error files a warning box was shown for in this run: an error file that cannot be
// written fails for every later error too, and one box is enough to send someone to look.
std::set<std::string>& WarnedErrorFiles() {
    static std::set<std::string> files;
    return files;
}

// The cart as the log holds it. Reading added the split's offset to a cart of digits only,
// so exactly that is taken off again; every other reference, and every reference when there
// is no offset, goes back as it was read (leading zeros and letters included).
std::string CartForLog(const std::string& reference, int32_t offset) {
    if (offset == 0 || reference.empty()) {
        return reference;
    }
    for (char c : reference) {
        if (c < '0' || c > '9') {
            return reference;
        }
    }
    int64_t value = 0;
    const auto parsed = std::from_chars(reference.data(), reference.data() + reference.size(), value);
    if (parsed.ec != std::errc() || value == 0) {
        return reference;
    }
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value - offset);
    return std::string(buffer, written.ptr);
}

} // namespace

// ---- The error file ----

namespace {

// The writer of every split's error file, made on first use and kept to the end of the process
// (its thread may be held by a disk that never answers).
BackgroundWriter& ErrorFileWriter() {
    static auto* const writer = [] {
        auto* made = new BackgroundWriter(
            "splits' error file",
            [](const std::string& message, bool) {
                twGeneral::DebugLog(message, 5, 0);
                if (!Tools45_Common::AppLogFileName().empty()) {
                    Tools45_Common::WriteAppLog("", message);
                }
            },
            "splits' error file writes");
        made->NameLossAtStop();
        return made;
    }();
    return *writer;
}

// Queues the line for the error file beside the playout thread. It is tried once, as it always
// was: a line the file does not take is not held, and holds back none after it; notTaken hears of
// it on the playout thread.
void QueueErrorLine(const std::string& errorFile, const std::string& line,
                    const std::function<void(int32_t error)>& notTaken) {
    if (errorFile.empty()) {
        notTaken(EINVAL);
        return;
    }
    BackgroundWriter& writer = ErrorFileWriter();
    const bool queued = writer.Queue(errorFile, line.size() + 2, [&writer, errorFile, line, notTaken] {
        errno = 0;
        if (!GeneralHelper::AppendLineToFile(errorFile, false, line)) {
            const int32_t error = LastError();
            writer.Tell([notTaken, error] { notTaken(error); });
        }
        return true;
    });
    if (!queued) {
        notTaken(ENOBUFS);
    }
}

// The error file is the record of last resort: a line it does not take is traced, and the user
// is told once per file. Needs nothing of the split but its number, so that a write that fails
// after the split was made again is still named.
void WriteErrorLine(int16_t split, const std::string& errorFile, const std::string& line) {
    QueueErrorLine(errorFile, line, [split, errorFile](int32_t error) {
        const bool warned = !WarnedErrorFiles().insert(errorFile).second;
        // The lines come from reading the logs and playing the breaks, with nobody watching.
        twGeneral::NoticeError("writing to the error file of split " + GeneralHelper::LongToText(split) +
                                   " ('" + errorFile + "')",
                               error, warned);
    });
}

} // namespace

void cSplit::WriteToErrorLog(const std::string& ErrorDesc) {
    twGeneral::DebugLog(TracePrefix() + " AppendToErrorLog:" + ErrorDesc, 5, 0);
    if (Settings == nullptr) {
        return;
    }
    WriteErrorLine(m_splitNumber, ErrorFileName(), ErrorDesc);
}

std::string cSplit::ErrorFileName() {
    const int32_t today = DateTimeHelper::NowSD().Day;
    const std::string reconcileFile = Settings->LogFilesRecInDestDirectory != 0
                                          ? GetDestLogFileName(today, true)
                                          : GetSourceLogFileName(today, true);
    return reconcileFile.empty() ? std::string() : FileHelper::StripExtension(reconcileFile) + ".ERR";
}

void cSplit::AppendToErrorFile(const std::string& ErrorDesc,
                               const std::function<void(int32_t error)>& notTaken) {
    if (Settings != nullptr) {
        QueueErrorLine(ErrorFileName(), ErrorDesc, notTaken);
    }
}

// ---- The play log ----

void cSplit::ReportLostPlayLogRecord(const PlayLogRecord& record, int32_t error) {
    const std::string reference = record.HDItem != nullptr ? record.HDItem->Reference() : record.Description;
    // The play log is the station's proof of broadcast: each play missing from it is named.
    const std::string prefix = "Split " + GeneralHelper::LongToText(m_splitNumber) + " : AddToPlayLog: ";
    twGeneral::DebugLog(
        prefix + "the play of " + reference + " at " +
            twGeneral::FormatISODateTime(SDate{record.StartDay, record.StartTime}, false, false) +
            " is not in the play log",
        5, 0);
    if (m_playLogOutage) {
        return;
    }
    m_playLogOutage = true;
    const std::string line = "[Code:E" + GeneralHelper::LongToText(error) +
                             "]Writing the play log during AddToPlayLog; plays are missing from it until it "
                             "can be written again (see the trace)";
    // A full disk may take the error file with it; the application log may live elsewhere.
    const std::string source = "Split " + GeneralHelper::LongToText(m_splitNumber);
    AppendToErrorFile(line, [source, line](int32_t) { Tools45_Common::WriteAppLog(source, line); });
}

void cSplit::PlayLogWritten() {
    if (m_playLogOutage) {
        m_playLogOutage = false;
        twGeneral::DebugLog("Split " + GeneralHelper::LongToText(m_splitNumber) +
                                " : AddToPlayLog: the play log is written again",
                            5, 0);
    }
}

// ---- The reconcile file ----

bool cSplit::AppendToReconcile(const PlayLogRecordPtr& PlayLog) {
    const std::string prefix = "Split " + GeneralHelper::LongToText(m_splitNumber);
    twGeneral::DebugLog(prefix + " : Start AppendToReconcile", 5, 1);
    if (Settings == nullptr) {
        twGeneral::DebugLog(prefix + " : Exit: No Settings Object", 5, 2);
        return false;
    }
    if (PlayLog == nullptr) {
        twGeneral::DebugLog(prefix + " : Exit: No PlayLog Object", 5, 2);
        return false;
    }
    if (PlayLog->HDItem == nullptr) {
        twGeneral::DebugLog(prefix + " : Exit: No PlayLog.HDItem Object", 5, 2);
        return false;
    }
    const std::string& reference = PlayLog->HDItem->Reference();
    if (!Settings->LogFilesRecAudioStartRef.empty()) {
        // The range compares references as the media library orders them; a split without
        // an open library still records by that order.
        const bool inRange = MediaDatabase != nullptr
                                 ? MediaDatabase->InRange(reference, Settings->LogFilesRecAudioStartRef,
                                                          Settings->LogFilesRecAudioEndRef)
                                 : MediaLibrary().InRange(reference, Settings->LogFilesRecAudioStartRef,
                                                          Settings->LogFilesRecAudioEndRef);
        if (!inRange) {
            twGeneral::DebugLog(prefix + " : Finish: Not in REC range", 5, 2);
            return false;
        }
    }

    // The day the line is written decides the file: a play that began before midnight
    // and ended after it belongs to the new day's reconciliation.
    const int32_t today = DateTimeHelper::NowSD().Day;
    const std::string file = Settings->LogFilesRecInDestDirectory != 0 ? GetDestLogFileName(today, true)
                                                                       : GetSourceLogFileName(today, true);
    twGeneral::DebugLog("REC Filename:" + file, 5, 0);

    const std::string line = AdvertLog_FN::MakeLogLineAtTime(
        PlayLog->StartTime, TXChainCode, reference, PlayLog->HDItem->ReconcileTitle(), PlayLog->Description,
        PlayLog->Duration, false, "", PlayLog->Number);
    const std::string failure = "]Writing the reconcile file during AppendToReconcile (" + file + ")";
    if (file.empty()) {
        twGeneral::DebugLog(prefix + " : Exit: Failed to open REC file " + ErrorText(EINVAL), 5, 2);
        WriteToErrorLog("[Code:E" + GeneralHelper::LongToText(EINVAL) + failure);
        return false;
    }
    cHeldRecords records("the reconcile file of split " + GeneralHelper::LongToText(m_splitNumber));
    // The line goes to the file beside the playout thread, after every line before it; one the
    // file does not take is held, and the lines after it with it, until it takes them again.
    // The split's file errors are kept in its error file, where the station looks for them: the
    // split that made the line may be gone by the time its write fails, so what the error file
    // needs is taken now.
    const cHeldRecords::Outcome outcome = records.Write(
        file, line, [file, line] { return GeneralHelper::AppendLineToFile(file, false, line); },
        [split = m_splitNumber, prefix, tracePrefix = TracePrefix(), failure,
         errorFile = ErrorFileName()](int32_t error) {
            twGeneral::DebugLog(
                prefix + " : Exit: Failed to open REC file " + ErrorText(error) + "; the line is held", 5, 2);
            const std::string errorLine = "[Code:E" + GeneralHelper::LongToText(error) + failure;
            twGeneral::DebugLog(tracePrefix + " AppendToErrorLog:" + errorLine, 5, 0);
            WriteErrorLine(split, errorFile, errorLine);
        });
    if (outcome == cHeldRecords::Outcome::Refused) {
        const int32_t error = records.LastError() != 0 ? records.LastError() : ENOSPC;
        twGeneral::DebugLog(prefix + " : Exit: Failed to open REC file " + ErrorText(error), 5, 2);
        WriteToErrorLog("[Code:E" + GeneralHelper::LongToText(error) + failure);
        return false;
    }
    twGeneral::DebugLog(prefix + " : Finish AppendToReconcile : Result=0", 5, 2);
    return true;
}

// ---- Saving an edited break into the working log ----

const cSplit::BreakEntry* cSplit::SavedBreakEntry(float BreakTime, const ItemListPtr& BreakItems) const {
    const BreakEntry* first = nullptr;
    for (const BreakEntry& entry : m_breaks) {
        if (entry.Break == nullptr || entry.Break->Item(1) == nullptr ||
            entry.Break->Item(1)->BreakTime() != BreakTime) {
            continue;
        }
        if (entry.Break == BreakItems) {
            return &entry;
        }
        if (first == nullptr) {
            first = &entry;
        }
    }
    // A copy carries the positions of the lines its items were read from.
    for (const BreakEntry& entry : m_breaks) {
        if (entry.Break == nullptr || entry.Break->Item(1) == nullptr ||
            entry.Break->Item(1)->BreakTime() != BreakTime) {
            continue;
        }
        for (int32_t index = 1; index <= BreakItems->Count(); ++index) {
            const LogItemPtr item = BreakItems->Item(index);
            if (item != nullptr && item->ItemReference() > 0 &&
                std::find(entry.LinePositions.begin(), entry.LinePositions.end(), item->ItemReference()) !=
                    entry.LinePositions.end()) {
                return &entry;
            }
        }
    }
    return first;
}

bool cSplit::SaveBreakIntoLog(float BreakTime, const ItemListPtr& BreakItems) {
    // Its boxes stand with the old log read and the new one half made.
    const OwnWork work(*this);
    m_lastSaveProblem.clear();
    if (BreakTime <= -1 || BreakItems == nullptr) {
        m_lastSaveProblem = "the break is not one of its log";
        return false;
    }
    if (!HasLogItems() || CurrentLogFileName.empty()) {
        m_lastSaveProblem = "it has no log loaded";
        return false;
    }
    if (const int32_t status = LogStatus(); status <= 9) {
        // Locked, playing or paused; a split without a log player has none to give way.
        m_lastSaveProblem = status > 0 ? "its log is playing" : "it has no log player";
        return false;
    }
    // A copy beside the playout thread may have replaced the working log the breaks (and the
    // saved lines' places) were read from.
    if (LogCopyInProgress || OpenDayWorkPending()) {
        m_lastSaveProblem = "its log is being copied";
        return false;
    }
    float currentBreakTime = m_currentBreakDate.Seconds;
    const auto problem = [this](const std::string& what, int32_t error) {
        m_lastSaveProblem = what + ": " + ErrorText(error);
    };

    std::FILE* working = OpenForReading(CurrentLogFileName);
    if (working == nullptr) {
        const int32_t error = LastError();
        problem("its log could not be opened", error);
        twGeneral::ShowError("opening the current Log File '" + CurrentLogFileName + "'", error, false);
        return false;
    }
    // The new file is made beside the working log, so that one rename puts it in place.
    const std::string folder = FileHelper::FolderOf(FileHelper::NormalisePath(CurrentLogFileName));
    errno = 0;
    const std::string temporaryName = twGeneral::GetTempFile(folder, "TMP");
    int32_t temporaryError = LastError();
    std::FILE* temporary = nullptr;
    if (!temporaryName.empty()) {
        errno = 0;
        temporary = OpenForWriting(temporaryName);
        temporaryError = LastError();
    }
    if (temporary == nullptr) {
        problem("a temporary file could not be made beside its log", temporaryError);
        // Without a name made, the folder is what is missing or cannot take the file. The quote
        // is closed: the operator reads where the file or folder's name ends, blanks and all.
        twGeneral::ShowError("opening a temporary file '" + (temporaryName.empty() ? folder : temporaryName) +
                                 "'",
                             temporaryError, false);
        std::fclose(working);
        if (!temporaryName.empty()) {
            std::remove(OsPath(temporaryName).c_str());
        }
        return false;
    }

    LogCopyInProgress = true;

    std::vector<std::string> newLines;
    for (int32_t position = 1; position <= BreakItems->Count(); ++position) {
        const LogItemPtr item = BreakItems->Item(position);
        if (item == nullptr) {
            continue;
        }
        const float length = item->HDReference() == "TSTRETCH" ? item->StretchLength() : item->LogLength();
        newLines.push_back(AdvertLog_FN::MakeLogLineAtTime(
            BreakTime, TXChainCode, CartForLog(item->HDReference(), AudioHDOffset), item->Title(),
            item->SchedulerReference(), length, false, item->Notes(), position));
    }

    // Only the lines the saved break was read from give way to the new lines; another break
    // of the same time (lines added late at the end of the log) stays as it is.
    const BreakEntry* saved = SavedBreakEntry(BreakTime, BreakItems);
    const std::vector<double> noPositions;
    const std::vector<double>& replaced = saved != nullptr ? saved->LinePositions : noPositions;
    const auto isReplaced = [&](double position) {
        return std::find(replaced.begin(), replaced.end(), position) != replaced.end();
    };

    bool written = true;
    bool readFailed = false;
    bool newLinesWritten = false;
    const auto writeNewLines = [&]() {
        for (const std::string& line : newLines) {
            written = written && WriteLine(temporary, line);
        }
        newLinesWritten = true;
    };
    while (written && std::feof(working) == 0) {
        const double position = Position(working);
        const std::string line = twGeneral::ReadLine(working);
        if (std::ferror(working) != 0) {
            written = false;
            readFailed = true;
            break;
        }
        if (!BelongsToChain(line)) {
            written = WriteLine(temporary, line);
            continue;
        }
        const float time = AdvertLog_FN::GetLogLineTime(line);
        if (!replaced.empty()) {
            // The new lines take the place of the saved break's first line.
            if (isReplaced(position) && time == BreakTime) {
                if (!newLinesWritten) {
                    writeNewLines();
                }
            } else {
                written = WriteLine(temporary, line);
            }
        } else if (!newLinesWritten && time > BreakTime) {
            // A break new to the log goes before the chain's first later line.
            writeNewLines();
            written = written && WriteLine(temporary, line);
        } else {
            written = WriteLine(temporary, line);
        }
    }
    if (written && !newLinesWritten) {
        writeNewLines();
    }
    const int32_t writeError = written ? 0 : LastError();
    std::fclose(working);
    if (std::fclose(temporary) != 0 && written) {
        written = false;
    }
    if (!written) {
        // Half a log must never take the working log's place.
        const int32_t error = writeError != 0 ? writeError : LastError();
        if (readFailed) {
            problem("its log could not be read", error);
            twGeneral::ShowError("reading the current Log File '" + CurrentLogFileName + "'", error, false);
        } else {
            problem("the new log could not be written", error);
            twGeneral::ShowError("writing a temporary file '" + temporaryName + "'", error, false);
        }
        std::remove(OsPath(temporaryName).c_str());
        LogCopyInProgress = false;
        return false;
    }

    // One rename replaces the working log, so it is always either the old file or the whole
    // new one; when the rename fails the old file stays and the edit is not saved.
    int32_t renameError = 0;
    if (!ReplaceWorkingLog(temporaryName, CurrentLogFileName, renameError)) {
        problem("the new log could not take the old one's place", renameError);
        MessageService::Show(
            "There was a problem renaming the new edited Log file whilst inserting an advert\n"
            "The error was : " +
                ErrorText(renameError),
            MessageService::Buttons::OK, MessageService::Icon::Information);
        std::remove(OsPath(temporaryName).c_str());
        LogCopyInProgress = false;
        return false;
    }

    OpenLogFile();
    LogCopyInProgress = false;
    const int16_t index = GetFirstBreakIndexByTime(currentBreakTime);
    if (index > 0) {
        BreakCueIndex(index, true, true);
    }
    if (SplitsServices != nullptr) {
        SplitsServices->LogBreaksChanged(m_splitNumber);
    }
    return true;
}
