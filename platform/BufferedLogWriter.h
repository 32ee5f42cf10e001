// The one way the trace and the application log reach their files: lines are held in memory
// and appended in blocks, and a source that floods a log is counted instead of written. The
// blocks are written beside the playout thread, in order (BackgroundWriter): a log on a disk
// that stalls or fails holds no break.
#pragma once

#include "platform/BackgroundWriter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class BufferedLogWriter {
public:
    // Held lines are written at once when they pass this size.
    static constexpr std::size_t FlushBytes = 64 * 1024;
    // Held lines are written at the latest this long after they were added (on the event loop).
    static constexpr int32_t FlushDelayMs = 200;
    // Lines one peer may write in a second; past them the rest of that second is counted.
    static constexpr int32_t PeerLinesPerSecond = 200;
    // Lines the program's own sources may write in a second, all together: a bound against a
    // runaway loop, above the longest burst of the program's own work (the now-playing file
    // source traces each of up to 32,767 items in one pass).
    static constexpr int32_t ProgramLinesPerSecond = 50000;

    // Writes a line that says how many lines a source lost in one second ("N lines from
    // <source> not logged") through the log's own formatting; label is the one the source's
    // lines were admitted with.
    using SkippedWriter = std::function<void(const std::string& label, const std::string& text)>;
    // Names, on the playout thread, a write that fails or stalls (once, trouble True) and the
    // writes going on again (trouble False); see BackgroundWriter.
    using FailureReporter = BackgroundWriter::Reporter;

    // name says which log this is in the failure report; with a notice cause the operator is
    // shown a failure in a notice of that cause (see BackgroundWriter).
    BufferedLogWriter(std::string name, SkippedWriter skippedWriter, FailureReporter failureReporter = {},
                      std::string noticeCause = "");
    ~BufferedLogWriter();
    BufferedLogWriter(const BufferedLogWriter&) = delete;
    BufferedLogWriter& operator=(const BufferedLogWriter&) = delete;

    // While one lives, the program's own lines count against that peer's bound (its "[...]"
    // tag): they are written while its input is handled, and a peer that floods the program
    // must not flood its logs through the program's lines either. The outer peer comes back
    // when it ends.
    class PeerScope {
    public:
        explicit PeerScope(std::string peer);
        ~PeerScope();
        PeerScope(const PeerScope&) = delete;
        PeerScope& operator=(const PeerScope&) = delete;

    private:
        std::string m_outer;
    };
    // The peer whose input is being handled now ("" when none).
    static const std::string& CurrentPeer();

    // True when one more line from the peer (its "[...]" tag; empty for the program's own
    // lines, which count against the peer whose input is being handled, if any) may be written
    // in this second of the clock. The first line of a new second first writes how many lines
    // the source lost in its last second.
    bool Admits(const std::string& peer, const std::string& label = "");
    // Holds the line (without its line end) for the file; a line for another file first
    // writes what is held for the previous one, so the order of the lines is kept.
    void Add(const std::string& file, const std::string& line);
    // Hands the counts of the seconds that have ended and every held line to the file's writer.
    // With final, the counts of the current second too (at shut-down).
    void Flush(bool final = false);
    // The bytes held, not yet handed to the file's writer.
    std::size_t HeldBytes() const { return m_held.size(); }
    // Waits at most boundMs for what was handed to the file's writer: False when some of it is
    // still not in the file (a disk that fails or does not answer).
    bool WaitUntilWritten(int32_t boundMs);

    // Hands what every writer holds to its file's writer, and returns at once.
    static void HandAllToWriters();
    // Flushes every writer and waits for their files to take what they hold, at most
    // BackgroundWriter::StopWaitMs: before a log file is read, and at shut-down, where a log
    // still not written then is named (final).
    static void FlushAll(bool final = false);
    // Writes what every writer holds and forgets the counts and the reported failure (tests
    // only: the next test starts in a new data root, at the same clock time).
    static void ResetAllForTests();

private:
    struct Rate {
        int64_t Second = 0;
        int32_t Lines = 0;
        int64_t Skipped = 0;
        std::string Label;
    };
    void WriteSkipped(const std::string& peer, const Rate& rate);
    void WriteHeld();
    void ScheduleFlush();

    std::string m_name;
    SkippedWriter m_skippedWriter;
    FailureReporter m_failureReporter;
    std::unique_ptr<BackgroundWriter> m_writer;
    std::string m_file;
    std::string m_held;
    std::map<std::string, Rate> m_rates;
    bool m_anySkipped = false;
    bool m_flushScheduled = false;
    bool m_flushing = false;
};
