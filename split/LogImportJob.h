// Copying a split's day logs from the scheduler's folder into its working folder and reading a
// working log into breaks, as work that touches nothing of the split: it is given the names,
// the line settings and the library folder it needs, says what it has to say through the
// reports it is given, and gives back values. So the split runs it on the playout thread where
// it needs the result at once (a cue of another day), and beside that thread where it does not
// (a delivered log, the next day's log read ahead), taking only the finished result in.
#pragma once

#include "foundation/BreakReferences.h"
#include "playout/ItemList.h"
#include "playout/LogItem.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

class ILogImportReports;
class MediaLibrary;

namespace LogFileAccess {
class LineReader;
}

class LogImportJob {
public:
    // What a log's lines are read with: the split's chain code (lines of other chains are
    // skipped; empty takes every line) and the offset added to cart numbers.
    struct LineSettings {
        std::string ChainCode;
        int32_t CartOffset = 0;
        bool operator==(const LineSettings&) const = default;
    };

    // A file as it stands: which file (a working log is only ever replaced by a rename, so a
    // new one is another file), its length and when it was last written. Length -1: missing.
    struct FileStamp {
        double Length = -1;
        int64_t Modified = 0;
        uint64_t File = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp StampOf(const std::string& path);

    // One break of a working log.
    struct BreakEntry {
        std::string Key;
        ItemListPtr Break;
        // The 1-based positions in the working log of the lines the break was read from; empty
        // for a break added in the program. Kept apart from the items, which a caller may change.
        std::vector<double> LinePositions;
        // The scheduler references of its items that no other break of the log holds: what the
        // break is, apart from its time (IdentifyBreaks).
        BreakReferences::Set References;
        // Its first item's time as it was read or added, kept beside the entry so that a look
        // through a day's breaks does not go to every break's items (cSplit::BreakTimes).
        float Time = -1.0f;
    };
    // Gives each break of a log the references that tell it from the others.
    static void IdentifyBreaks(std::vector<BreakEntry>& breaks);
    // The roster of a log's breaks (BreakReferences::MakeRoster), each break's time as cSplit
    // keeps it (its first item's where none was kept).
    static std::shared_ptr<const BreakReferences::Roster> RosterOf(const std::vector<BreakEntry>& breaks);

    // A day's working log read into breaks, and what it was read from.
    struct DayRead {
        std::string Path;
        int32_t Day = 0;
        LineSettings Lines;
        // The file the breaks were read from, as it stood when it was opened.
        FileStamp Stamp;
        // False when there was no file to read (missing, empty or not to be opened).
        bool Read = false;
        std::vector<BreakEntry> Breaks;
        // The breaks as the account of the day's breaks goes by them, made with them beside the
        // playout thread: the day's first look at them there costs nothing (null: made when asked).
        std::shared_ptr<const BreakReferences::Roster> Roster;
        // The scheduler's file the working log was copied from by the same work, as it stood
        // then; empty when the work made no copy. It tells a log delivered again meanwhile.
        std::string CopiedFrom;
        FileStamp CopiedFromStamp;
    };

    // How copies are made: the split's trace prefix ("(n)"), the first letters of the
    // temporary files' names, the media library that gives the record-coded layout its titles
    // and lengths, and what puts a finished copy in the working log's place (the split's own
    // step on its thread; a rename made durable first when none is given).
    struct CopySettings {
        std::string TracePrefix;
        std::string TemporaryPrefix;
        std::string MediaFolder;
        const MediaLibrary* Library = nullptr;
        std::function<bool(const std::string& temporaryFile, const std::string& workingLog, int32_t& error)>
            Replace;
    };

    // A check of the open day's log and the next day's, as the split's periodic check makes it.
    struct Request {
        // The open day: its scheduler's file and working log ("": no check of it), whether the
        // working log is read when it was copied, and the file the breaks were read from where
        // they may be stale (work on the log was let go): the working log is read too when it
        // is another file.
        int32_t Day = 0;
        std::string OpenSource;
        std::string OpenWorkingLog;
        bool ReadOpenDay = false;
        std::optional<FileStamp> Loaded;
        // The next day ("": none): copied when newer, and read ahead unless the working log is
        // the file of the read already prepared.
        std::string NextSource;
        std::string NextWorkingLog;
        bool ReadNextDay = false;
        std::optional<FileStamp> Prepared;
    };
    struct Result {
        // A copy was refused because the scheduler was still writing its file: the check
        // is worth making again soon rather than at its next interval.
        bool CheckAgain = false;
        std::optional<DayRead> OpenDay;
        std::optional<DayRead> NextDay;
    };

    LogImportJob(CopySettings copy, LineSettings lines, ILogImportReports& reports);

    // The whole check: the open day's copy (a failed one ends it), its reading, then the next
    // day's copy and its reading ahead.
    Result Run(const Request& request);

    enum class Pass { NotNewer, Copied, Failed };
    // One day's check: copies the scheduler's file when it is newer than the working log.
    Pass CheckAndCopy(const std::string& source, const std::string& workingLog);
    // Copies the scheduler's file through a temporary file that replaces the working log only
    // when the copy is whole, converting the older layouts and the record-coded one.
    bool CopyNewLogFile(const std::string& SourceFileName, const std::string& DestFileName);
    // The working log's breaks, at most as many as a 16-bit index reaches. Their lists and
    // items are made in a memory region of the read's own (MemoryRegion), which goes back to
    // the system whole once the last of them is let go.
    DayRead ReadDay(const std::string& path, int32_t day);
    // The break starting at the reader's position (every line of the first line's time,
    // those of other chains skipped); the reader is left at the next break. Null when no line
    // of the chain was read. Its list and items are made in the memory given, else the heap.
    ItemListPtr ReadBreak(int32_t BreakDate, LogFileAccess::LineReader& reader, double& ReturnEndFilePos,
                          std::pmr::memory_resource* memory = nullptr) const;

    // A line of the chain: any line when the chain code is empty, else a line whose code is
    // the chain's, without regard to case.
    static bool BelongsToChain(const std::string& line, const std::string& chainCode);

    // The line as a log item, without a media lookup; null for a line blank after trimming.
    // Made in the memory given, else the heap.
    static LogItemPtr ItemFromLine(const std::string& strLine, int32_t cartOffset,
                                   std::pmr::memory_resource* memory = nullptr);
    // The source file as named, or the one file of the folder whose name differs only in
    // letter case when the named one is missing.
    static std::string FindSourceFile(const std::string& path);
    // The new log made durable, then renamed over the working log, then the folder flushed.
    static bool ReplaceWorkingLog(const std::string& temporaryFile, const std::string& workingLog,
                                  int32_t& errorNumber);

    // How many working logs were read into breaks in this process, and how many of them beside
    // the playout thread (on the worker of BackgroundJobs): for the tests and the benchmarks,
    // which count what a step read rather than time it.
    static int64_t DaysRead();
    static int64_t DaysReadBeside();

    // The breaks' lookups count positions in 16 bits: a collection never holds more breaks than
    // they can reach.
    static constexpr int32_t kMostBreaks = 32767;
    // The key of the n-th break of a time: the number has at least three digits and as many
    // more as it needs, so that breaks of one time stay apart however many there are.
    static std::string BreakKey(const std::string& timeText, int32_t number);

private:
    bool WriteLocalLogFile(LogFileAccess::LineReader& source, std::FILE* temporary, double sourceLength);
    void Progress(double position, double length);
    void Trace(const std::string& text);

    CopySettings m_copy;
    LineSettings m_lines;
    ILogImportReports& m_reports;
    // The last copy was refused because its source changed while it was read.
    bool m_sourceChanged = false;
    // The scheduler's file the last copy was made from, as it stood when the copy began.
    std::string m_copiedSource;
    FileStamp m_copiedSourceStamp;
};
