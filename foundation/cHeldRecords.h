// The records of the play log and of the splits' reconcile files, written beside the playout
// thread: each file's records are queued, in order, to a writer of their own (BackgroundWriter),
// so that a play ending never waits for the disk. A record the file does not take, or a disk
// that stops answering, holds it and the records after it in memory, in order, and they are
// written before any later record as soon as the file takes them again, so that no play or
// reconcile record is lost to an outage that ends while the program runs. The outage is reported
// where a full disk cannot swallow it: standard error (which the journal keeps under a service
// manager), one notice for the operator and the main window's logging panel, besides the trace
// and the application log; and so is its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class BackgroundWriter;

class cHeldRecords {
public:
    // At most this many records wait for one file writer: a day and more of a busy station's
    // plays, a few megabytes of memory. A record past it is not held: it is written whole to
    // standard error, so it is still kept, and the count of such records is reported when the
    // file is written again.
    static constexpr std::size_t MaxHeld = 20000;
    // The cause of the operator's notice of the records' files that cannot be written.
    static constexpr const char* NoticeCause = "play and reconcile records";

    // Appends one record to its file, on the writer's thread (it touches nothing the playout
    // thread uses): True when the whole record is in the file, False (errno set where known)
    // when nothing of it is.
    using Append = std::function<bool()>;
    // Runs on the playout thread, once, when the record's first try failed: the errno value.
    using Failed = std::function<void(int32_t error)>;

    // what names the records' file in the reports ("the play log", "the reconcile file of split
    // 1"): the records of one name share one writer, kept for the process (a split made again
    // by a settings apply writes after what the one before it queued).
    explicit cHeldRecords(const std::string& what);
    cHeldRecords(const cHeldRecords&) = delete;
    cHeldRecords& operator=(const cHeldRecords&) = delete;

    enum class Outcome {
        Queued, // the record is written in its turn
        Refused // neither queued nor held (past MaxHeld): it went whole to standard error
    };
    // Queues the record after every record before it. file names the record's file and text is
    // the record as the file would hold it (for the reports); failed (when given) hears of the
    // first failed try.
    Outcome Write(const std::string& file, const std::string& text, Append append, Failed failed = {});
    // The error (an errno value) of the last append the file refused.
    int32_t LastError() const;
    // The records waiting for a file that fails or does not answer (none while it takes them).
    std::size_t Held() const;
    // Waits at most boundMs (less where a stop leaves less) for the records queued so far.
    bool WaitUntilWritten(int32_t boundMs);

    // The failed writes of every writer beside the playout thread tried again now: run from the
    // program's periodic timer, so an outage ends without waiting for the next record.
    static void RetryAll();
    // The records held by every writer together (the logging panel shows them).
    static std::size_t HeldInAll();
    // Whether the writer beside the playout thread is one of the records' (which HeldInAll counts).
    static bool Writes(const BackgroundWriter& writer);
    // At the end of the program: every writer's records are waited for, within what the stop
    // leaves of its bound, and every record still not written then is written whole to standard
    // error, so that none goes unrecorded.
    static void ReleaseAllAtEnd();
    // Writes the line to standard error (or the tests' sink), where a full disk cannot swallow
    // it: for the reports of the other writers of records.
    static void ToStandardError(const std::string& line);
    // Tests only: the reports meant for standard error go to the sink instead (none: standard
    // error again).
    static void SetErrorSinkForTests(std::function<void(const std::string& line)> sink);

    // The writer of the records of one name, and what it reports (cHeldRecords.cpp).
    struct Writer;

private:
    Writer& m_writer;
};
