// The records a file did not take (a full disk, a folder gone, a file locked): held in memory, in
// order, and written before any later record as soon as the file takes them again, so that no
// play or reconcile record is lost to an outage that ends while the program runs. The outage is
// reported where a full disk cannot swallow it: standard error (which the journal keeps under a
// service manager) and the main window's logging panel, besides the trace and the application log.
#pragma once

#include "platform/NextTurnTimer.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class cHeldRecords {
public:
    // At most this many records are held for one file writer: a day and more of a busy station's
    // plays, a few megabytes of memory. A record past it is not held: it is written whole to
    // standard error, so it is still kept, and the count of such records is reported when the
    // file is written again.
    static constexpr std::size_t MaxHeld = 20000;
    // Held records written again in one turn of the event loop; the rest follow in the next
    // turns, so a long outage ending never holds up the playout.
    static constexpr std::size_t RecordsPerTurn = 200;

    // Appends one record to its file: True when the whole record is in the file, False (errno
    // set where known) when nothing of it is.
    using Append = std::function<bool()>;

    // what names the records' file in the reports ("the play log", "the reconcile file of split 1").
    explicit cHeldRecords(std::string what);
    ~cHeldRecords();
    cHeldRecords(const cHeldRecords&) = delete;
    cHeldRecords& operator=(const cHeldRecords&) = delete;

    enum class Outcome {
        Written, // the record is in its file
        Held,    // the file did not take it (or records held before it) now: it is held
        Refused  // neither written nor held (past MaxHeld): it went whole to standard error
    };
    // Writes the record after every record held before it, or holds it when the file does not
    // take it now. file names the record's file and text is the record as the file would hold it
    // (for the reports).
    Outcome Write(const std::string& file, const std::string& text, Append append);
    // The error (an errno value) of the last append the file refused.
    int32_t LastError() const { return m_lastError; }
    // Writes held records, oldest first, until the file refuses one; at most RecordsPerTurn in
    // one call, the rest from the next turn of the event loop.
    void Retry();
    // The records held now.
    std::size_t Held() const { return m_held.size(); }

    // Every writer's held records tried again, and the failed writes of the writers beside the
    // playout thread (BackgroundWriter): run from the program's periodic timer, so an outage
    // ends without waiting for the next record.
    static void RetryAll();
    // The records held by every writer together (the logging panel shows them).
    static std::size_t HeldInAll();
    // At the end of the program: every writer writes what its file takes, and every record
    // still held then is written whole to standard error, so that none goes unrecorded.
    static void ReleaseAllAtEnd();
    // Writes the line to standard error (or the tests' sink), where a full disk cannot swallow
    // it: for the reports of the other writers of records.
    static void ToStandardError(const std::string& line);
    // Tests only: the reports meant for standard error go to the sink instead (none: standard
    // error again).
    static void SetErrorSinkForTests(std::function<void(const std::string& line)> sink);

private:
    struct Record {
        std::string File;
        std::string Text;
        Append Write;
    };

    // Writes held records until the file refuses one or limit records are written; True when
    // none is held any more.
    bool WriteHeld(std::size_t limit);
    void OutageBegins(const std::string& file, int32_t error);
    void OutageEnds();

    std::string m_what;
    std::deque<Record> m_held;
    bool m_outage = false;
    // Records held and records past the bound since the outage began.
    int64_t m_heldInOutage = 0;
    int64_t m_notHeldInOutage = 0;
    int32_t m_lastError = 0;
    NextTurnTimer m_nextTurn;
};
