// The play log's file: one tab-separated file a day in the playout system's logs folder,
// one line a play, written through cCSVFile.
#pragma once

#include "playout/PlayLogWriter.h"

#include <cstdint>
#include <string>

// The file of a day is "PlayLog-yyyy-mm-dd.tsv", the day being the one on which the
// record is written (local time). A new file starts with the header lines and the
// "#Fields: " line of PlayLogRecord's columns; each record is then one whole line.
class PlayLogFile : public PlayLogWriter {
public:
    static constexpr const char* FormatVersion = "1.0";

    // The folder the files go into (created when missing).
    explicit PlayLogFile(const std::string& folder) : m_folder(folder) {}

    const std::string& Folder() const { return m_folder; }
    // The file of the day (a day serial).
    std::string FileForDay(int32_t day) const;

    // Appends the record to today's file. False, with a trace line, when the file could
    // not be opened or written.
    bool Write(const PlayLogRecord& record) override;

private:
    std::string m_folder;
};
