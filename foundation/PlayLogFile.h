// The play log's file: one tab-separated file a day in the playout system's logs folder,
// one line a play, written through cCSVFile.
#pragma once

#include "foundation/cHeldRecords.h"
#include "playout/PlayLogWriter.h"

#include <cstdint>
#include <string>

// The file of a day is "PlayLog-yyyy-mm-dd.tsv", the day being the one on which the
// record is first written (local time). A new file starts with the header lines and the
// "#Fields: " line of PlayLogRecord's columns; each record is then one whole line. A record the
// file does not take is held, in order, and written as soon as it takes records again.
class PlayLogFile : public PlayLogWriter {
public:
    static constexpr const char* FormatVersion = "1.0";

    // The folder the files go into (created when missing).
    explicit PlayLogFile(const std::string& folder) : m_folder(folder), m_held("the play log") {}

    const std::string& Folder() const { return m_folder; }
    // The file of the day (a day serial).
    std::string FileForDay(int32_t day) const;

    // Appends the record to today's file, after any record held before it; holds it when the
    // file cannot be opened or written (with a trace line). False only when it could be neither
    // written nor held (see cHeldRecords).
    bool Write(const PlayLogRecord& record) override;
    // The records held now.
    std::size_t Held() const { return m_held.Held(); }

private:
    std::string m_folder;
    cHeldRecords m_held;
};
