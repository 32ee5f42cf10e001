// The play log's file: one tab-separated file a day in the playout system's logs folder,
// one line a play, written through cCSVFile.
#pragma once

#include "foundation/cHeldRecords.h"
#include "playout/PlayLogWriter.h"

#include <cstdint>
#include <string>

// The file of a day is "PlayLog-yyyy-mm-dd.tsv", the day being the one on which the
// record is stored (local time). A new file starts with the header lines (dated when its first
// record was stored) and the "#Fields: " line of PlayLogRecord's columns; each record is then one
// whole line. The records are written beside the playout thread, in order; one the file does not
// take is held, with those after it, and written as soon as it takes records again.
class PlayLogFile : public PlayLogWriter {
public:
    static constexpr const char* FormatVersion = "1.0";

    // The folder the files go into (created when missing).
    explicit PlayLogFile(const std::string& folder) : m_folder(folder), m_held("the play log") {}

    const std::string& Folder() const { return m_folder; }
    // The file of the day (a day serial).
    std::string FileForDay(int32_t day) const;

    // Queues the record for today's file, after every record before it; one the file does not
    // take is held (with a trace line). False only when it could be neither queued nor held (see
    // cHeldRecords).
    bool Write(const PlayLogRecord& record) override;
    // The records held now, for a file that fails or does not answer.
    std::size_t Held() const { return m_held.Held(); }
    // Waits at most boundMs for the records stored so far to be in their files.
    bool WaitUntilWritten(int32_t boundMs) { return m_held.WaitUntilWritten(boundMs); }

private:
    std::string m_folder;
    cHeldRecords m_held;
};
