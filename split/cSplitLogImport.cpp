// cSplit: opening a day's log, and copying the scheduler's log files into the working folder
// (converting the older layouts and the record-coded layout on the way), on the playout thread
// where the caller needs the result at once, and beside it for the periodic check and the next
// day's log, with only the finished breaks taken in.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "playout/MediaLibrary.h"
#include "split/ISplitsServices.h"
#include "split/LogFileAccess.h"
#include "split/LogImportRecord.h"
#include "split/SplitSettingsRead.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// How long a log found changing (the scheduler still writing it, or a copy made again while
// it was read) is left before it is checked again: long enough not to copy a file over and
// over while it is written, short enough that the change is taken before the next break.
constexpr int64_t kCheckAgainAfterMs = 1000;

} // namespace

// ---- On the playout thread ----

bool cSplit::OpenLogFileByDate(int32_t LogDate) {
    const OwnWork work(*this);
    SettleLogWork();
    ReleaseBeside(std::move(m_breaks));
    m_breaks.clear();
    BreaksChanged();
    m_currentBreakIndex = 0;
    CurrentLogFileName = GetDestLogFileName(LogDate, false);
    m_currentBreakDate = DateTimeHelper::MakeSD(LogDate, -1);
    // The day's own scheduler's file is copied first when newer, as its breaks are needed now;
    // the next day's is copied (and read ahead) beside the playout thread.
    if (LogStatus() > 9 && !LogCopyInProgress && !CurrentLogFileName.empty()) {
        LogImportJob job(CopySettingsNow(true), LineSettingsNow(), *this);
        job.CheckAndCopy(LogSourceDirectory() + "/" + FileHelper::FileNameOf(CurrentLogFileName),
                         CurrentLogFileName);
    }
    m_readAheadWanted = true;
    if (std::optional<LogImportJob::DayRead> prepared = TakePreparedRead(LogDate)) {
        const bool read = prepared->Read;
        InstallBreaks(std::move(*prepared));
        return read;
    }
    return OpenLogFile();
}

void cSplit::TakeInSettingsRead(SplitSettingsRead&& read) {
    read.Said.ReplayTo(*this);
    if (!read.Day) {
        return;
    }
    if (m_preparedNextDay) {
        ReleaseBeside(std::move(m_preparedNextDay->Breaks));
    }
    m_preparedNextDay = std::move(read.Day);
    read.Day.reset();
}

bool cSplit::OpenLogFile() {
    LogImportJob job(CopySettingsNow(true), LineSettingsNow(), *this);
    LogImportJob::DayRead read = job.ReadDay(CurrentLogFileName, m_currentBreakDate.Day);
    const bool wasRead = read.Read;
    InstallBreaks(std::move(read));
    return wasRead;
}

std::string cSplit::FindSourceFile(const std::string& path) const {
    return LogImportJob::FindSourceFile(path);
}

LogImportJob::LineSettings cSplit::LineSettingsNow() const {
    return {TXChainCode, AudioHDOffset};
}

LogImportJob::CopySettings cSplit::CopySettingsNow(bool onThisThread) {
    LogImportJob::CopySettings copy;
    copy.TracePrefix = TracePrefix();
    copy.TemporaryPrefix = twGeneral::TempFilePrefix();
    copy.MediaFolder = MediaDatabase != nullptr ? MediaDatabase->Folder() : std::string();
    if (onThisThread) {
        copy.Library = MediaDatabase.get();
        copy.Replace = [this](const std::string& temporaryFile, const std::string& workingLog,
                              int32_t& error) { return ReplaceWorkingLog(temporaryFile, workingLog, error); };
    }
    return copy;
}

LogImportJob::Request cSplit::CheckRequest(bool CheckOpenDay, bool ImportAndRead) const {
    LogImportJob::Request request;
    const int32_t day = m_currentBreakDate.Day;
    request.Day = day;
    if (CheckOpenDay) {
        request.OpenSource = LogSourceDirectory() + "/" + FileHelper::FileNameOf(CurrentLogFileName);
        request.OpenWorkingLog = CurrentLogFileName;
        request.ReadOpenDay = ImportAndRead;
        if (m_breaksMayBeStale) {
            request.Loaded = m_loadedStamp;
        }
    }
    if (day > 0) {
        request.NextSource = GetSourceLogFileName(day + 1, false);
        request.NextWorkingLog = GetDestLogFileName(day + 1, false);
        request.ReadNextDay = true;
        if (m_preparedNextDay && m_preparedNextDay->Path == request.NextWorkingLog &&
            m_preparedNextDay->Day == day + 1 && m_preparedNextDay->Lines == LineSettingsNow()) {
            request.Prepared = m_preparedNextDay->Stamp;
        }
    }
    return request;
}

void cSplit::InstallBreaks(LogImportJob::DayRead&& read) {
    ReleaseBeside(std::move(m_breaks));
    m_breaks = std::move(read.Breaks);
    BreaksChanged();
    if (read.Roster != nullptr) {
        m_roster = std::move(read.Roster);
        m_rosterStamp = m_breaksStamp;
    }
    m_loadedStamp = read.Stamp;
    m_breaksMayBeStale = false;
    if (!m_breaks.empty()) {
        m_currentBreakDate.Seconds = GetBreakTime(1);
        m_currentBreakIndex = 1;
    }
}

void cSplit::TakeInOpenDay(LogImportJob::DayRead&& read) {
    const bool wasRead = read.Read;
    const SDate stoodOn = m_currentBreakDate;
    if (SplitsServices != nullptr) {
        SplitsServices->LogChanging(m_splitNumber);
    }
    InstallBreaks(std::move(read));
    if (!wasRead) {
        return;
    }
    // Which break comes next is the account's to say, for the whole station: a break the new log
    // adds or moves ahead airs at its time, one it removes does not air, one that aired or was
    // left out does not air again wherever it was moved, and a break a command cued stays cued.
    const SDate date = SplitsServices != nullptr ? SplitsServices->BreakAfterLogChange(m_splitNumber, stoodOn)
                                                 : FirstBreakFromNow();
    m_currentBreakIndex = 0;
    // The break may have gone from the log delivered again: the split then waits at its time
    // with none, rather than keep the old log's break loaded.
    if (date.Seconds < 0 || date.Day != m_currentBreakDate.Day || !BreakCueSD(date, true, false)) {
        BreakClearAt(date.Day == m_currentBreakDate.Day ? date : stoodOn, false);
    }
}

bool cSplit::WaitsWithNoBreak() const {
    return m_currentBreakIndex == 0 && m_currentBreakDate.Day > 0 && m_currentBreakDate.Seconds >= 0.0f &&
           !BreakOnAir() && !InOwnWork() && !LogCopyInProgress &&
           GetBreakIndexByTime(m_currentBreakDate.Seconds) == 0;
}

SDate cSplit::FirstBreakFromNow() const {
    const SDate now = DateTimeHelper::NowSD();
    // A day still to come has not started: its first break is the next one.
    float from = m_currentBreakDate.Day > now.Day ? 0.0f : now.Seconds;
    if (m_currentBreakDate.Day < now.Day) {
        return m_currentBreakDate;
    }
    const int16_t index = GetFirstBreakIndexByTime(from);
    return index > 0 ? SDate{m_currentBreakDate.Day, from} : m_currentBreakDate;
}

std::optional<LogImportJob::DayRead> cSplit::TakePreparedRead(int32_t LogDate) {
    if (!m_preparedNextDay || m_preparedNextDay->Day != LogDate) {
        return std::nullopt;
    }
    std::optional<LogImportJob::DayRead> prepared = std::move(m_preparedNextDay);
    m_preparedNextDay.reset();
    if (prepared->Path != CurrentLogFileName || !(prepared->Lines == LineSettingsNow()) ||
        !(LogImportJob::StampOf(CurrentLogFileName) == prepared->Stamp)) {
        ReleaseBeside(std::move(prepared->Breaks));
        return std::nullopt;
    }
    return prepared;
}

void cSplit::ReleaseBeside(std::vector<BreakEntry>&& breaks) {
    if (breaks.empty()) {
        return;
    }
    auto released = std::make_shared<std::vector<BreakEntry>>(std::move(breaks));
    breaks.clear();
    // The job holds the breaks alone: a copy left here would free them on this thread whenever
    // the worker is done first.
    BackgroundJobs::LetGo([released = std::move(released)]() mutable { released.reset(); });
}

// ---- Beside the playout thread ----

bool cSplit::LogReadPending() const {
    return BackgroundJobs::Pending(m_logJob) || m_heldOpenDay.has_value();
}

bool cSplit::OpenDayWorkPending() const {
    return (m_logJobReadsOpenDay && BackgroundJobs::Pending(m_logJob)) || m_heldOpenDay.has_value();
}

void cSplit::SettleLogWork() {
    if (BackgroundJobs::Pending(m_logJob) || m_heldOpenDay) {
        // What the work found (a copy made, a log changed) is found again by a check on the
        // files as this step leaves them.
        const bool openDay = m_logJobReadsOpenDay || m_heldOpenDay.has_value();
        m_checkAgain = m_checkAgain || openDay;
        m_breaksMayBeStale = m_breaksMayBeStale || openDay;
    }
    BackgroundJobs::Withdraw(m_logJob);
    m_logJob.reset();
    m_logJobReadsOpenDay = false;
    if (m_heldOpenDay) {
        ReleaseBeside(std::move(m_heldOpenDay->Breaks));
        m_heldOpenDay.reset();
    }
}

bool cSplit::StartLogFileCheck(bool ImportAndRead) {
    if (!(LogStatus() > 9) || LogCopyInProgress || CurrentLogFileName.empty()) {
        return false;
    }
    if (LogReadPending()) {
        m_checkAgain = true;
        return true;
    }
    m_checkAgain = false;
    m_readAheadWanted = false;
    StartLogJob(CheckRequest(true, ImportAndRead));
    return true;
}

void cSplit::StartLogReadFollowUps() {
    if (LogReadPending() || CurrentLogFileName.empty()) {
        return;
    }
    if (m_checkAgain) {
        if (Clock::NowUtcMs() >= m_checkAgainAtMs) {
            StartLogFileCheck(true);
        }
        return;
    }
    if (m_readAheadWanted && m_currentBreakDate.Day > 0) {
        m_readAheadWanted = false;
        StartLogJob(CheckRequest(false, false));
    }
}

void cSplit::StartLogJob(const LogImportJob::Request& request) {
    LogImportJob::CopySettings copy = CopySettingsNow(false);
    LogImportJob::LineSettings lines = LineSettingsNow();
    const std::weak_ptr<const void> alive = m_lifetime;
    m_logJobReadsOpenDay = !request.OpenWorkingLog.empty();
    // Everything the work needs is copied in: it reads nothing of the split.
    m_logJob = BackgroundJobs::Start([this, alive, request, copy, lines]() -> BackgroundJobs::TakeIn {
        auto said = std::make_shared<LogImportRecord>();
        LogImportJob job(copy, lines, *said);
        auto result = std::make_shared<LogImportJob::Result>(job.Run(request));
        return [this, alive, said, result] {
            if (!alive.expired()) {
                LogJobDone(*said, *result);
            }
        };
    });
}

void cSplit::LogJobDone(const LogImportRecord& said, LogImportJob::Result& result) {
    m_logJob.reset();
    m_logJobReadsOpenDay = false;
    said.ReplayTo(*this);
    if (result.NextDay) {
        if (m_preparedNextDay) {
            ReleaseBeside(std::move(m_preparedNextDay->Breaks));
        }
        m_preparedNextDay = std::move(result.NextDay);
    }
    if (result.CheckAgain) {
        m_checkAgain = true;
        m_checkAgainAtMs = Clock::NowUtcMs() + kCheckAgainAfterMs;
    }
    if (result.OpenDay) {
        m_heldOpenDay = std::move(result.OpenDay);
        TakeInLogRead();
    }
}

bool cSplit::TakeInLogRead() {
    if (!m_heldOpenDay || BackgroundJobs::Pending(m_logJob)) {
        return false;
    }
    // The split may be in the middle of its own work below a nested loop, and a break on air
    // keeps the breaks it was cued from: the read waits for a later turn. Any other nested loop
    // (a box, a menu, an editor the operator has open) holds it back no longer than a turn.
    if (InOwnWork() || BreakOnAir() || LogCopyInProgress) {
        return false;
    }
    LogImportJob::DayRead read = std::move(*m_heldOpenDay);
    m_heldOpenDay.reset();
    const bool sameDay = read.Path == CurrentLogFileName && read.Day == m_currentBreakDate.Day &&
                         read.Lines == LineSettingsNow();
    if (!sameDay || !(LogImportJob::StampOf(read.Path) == read.Stamp)) {
        // A day the split has left, or a log copied again (or saved) since it was read: read
        // again, never kept stale.
        twGeneral::DebugLog(TracePrefix() + " The log read beside changed since; it is checked again", 5, 0);
        ReleaseBeside(std::move(read.Breaks));
        m_checkAgain = true;
        m_breaksMayBeStale = true;
        m_checkAgainAtMs = Clock::NowUtcMs();
        return false;
    }
    // The scheduler delivered the log again since this one was copied: the new one is taken as
    // soon as the scheduler is through with it, not at the next check.
    const bool deliveredAgain =
        !read.CopiedFrom.empty() && !(LogImportJob::StampOf(read.CopiedFrom) == read.CopiedFromStamp);
    TakeInOpenDay(std::move(read));
    if (SplitsServices != nullptr) {
        SplitsServices->LogDelivered(m_splitNumber);
    }
    if (deliveredAgain) {
        m_checkAgain = true;
        m_checkAgainAtMs = Clock::NowUtcMs() + kCheckAgainAfterMs;
    }
    return true;
}

// ---- What the import says ----

void cSplit::Trace(const std::string& text) {
    twGeneral::DebugLog(text, 5, 0);
}

void cSplit::ErrorLine(const std::string& text) {
    WriteToErrorLog(text);
}

void cSplit::CopyProblem(const std::string& problem, const std::string& box) {
    m_logCopyProblem = problem;
    if (FirstShowingOfCopyProblem(box)) {
        ShowCopyProblem(box);
        NameCopyProblem();
    }
}

void cSplit::CopyError(int32_t error) {
    ReportLogCopyError(error);
}

void cSplit::CopyNotInstalled(const std::string& problem) {
    m_logCopyProblem = problem;
    if (FirstShowingOfCopyProblem(problem)) {
        NameCopyProblem();
    }
}

void cSplit::CopyStarted() {
    LogCopyInProgress = true;
    RaiseImportingLogFileStart();
}

void cSplit::CopyProgress(double position, double length) {
    double percent = 0;
    if (length > 0) {
        percent = std::round(position / length * 100);
    }
    RaiseImportingLogFileProgress(static_cast<int16_t>(
        GeneralHelper::ClampLong(static_cast<int32_t>(std::min(percent, 1000.0)), 0, 100)));
}

void cSplit::CopyFinished(bool copied) {
    if (copied) {
        m_shownCopyProblems.clear();
        m_logCopyProblem.clear();
    }
    LogCopyInProgress = false;
    RaiseImportingLogFileFinish();
}

bool cSplit::ReplaceWorkingLog(const std::string& temporaryFile, const std::string& workingLog,
                               int32_t& errorNumber) {
    return LogImportJob::ReplaceWorkingLog(temporaryFile, workingLog, errorNumber);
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
    m_logCopyProblem = "The log cannot be copied: " + LogFileAccess::ErrorText(error);
    const bool first = FirstShowingOfCopyProblem(context + GeneralHelper::LongToText(error));
    twGeneral::NoticeError(context, error, !first);
    if (first) {
        NameCopyProblem();
    }
}

// A split whose log cannot be copied airs none of what its scheduler delivers, and the engineer
// reads the application log after the fact: each problem is named there once, as its notice is
// shown, until a copy works again; with the file or folder it concerns (the problem's second
// line, else the working folder), quoted so that a blank in it keeps it whole.
void cSplit::NameCopyProblem() const {
    const std::size_t lineEnd = m_logCopyProblem.find('\n');
    const std::string path = lineEnd != std::string::npos ? m_logCopyProblem.substr(lineEnd + 1)
                                                          : FileHelper::FolderOf(CurrentLogFileName);
    std::string text = m_logCopyProblem.substr(0, lineEnd);
    if (!path.empty()) {
        text += " (\"" + path + "\")";
    }
    Tools45_Common::WriteAppLog("Split " + GeneralHelper::LongToText(m_splitNumber), text);
}
