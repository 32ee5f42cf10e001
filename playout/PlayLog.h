// The play log of the playout system: every completed play record is stored through the
// writer the tool start-up installs.
#pragma once

#include "playout/PlayLogRecord.h"
#include "playout/PlayLogWriter.h"

#include <memory>

class PlayLog;
using PlayLogPtr = std::shared_ptr<PlayLog>;

class PlayLog {
public:
    PlayLog() = default;

    // The writer that stores the records; null removes it.
    void SetWriter(const std::shared_ptr<PlayLogWriter>& writer) { m_writer = writer; }
    const std::shared_ptr<PlayLogWriter>& Writer() const { return m_writer; }

    // Stores the completed record. False when no writer is installed or the writer could
    // not store it; the log then holds nothing of it.
    bool Add(const PlayLogRecord& record);

private:
    std::shared_ptr<PlayLogWriter> m_writer;
};
