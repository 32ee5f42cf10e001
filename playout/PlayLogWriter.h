// Where the play log stores its records: the file writer the tool start-up installs.
#pragma once

#include "playout/PlayLogRecord.h"

class PlayLogWriter {
public:
    virtual ~PlayLogWriter() = default;
    // Stores the record whole; False when it was not stored, and then nothing of it is.
    virtual bool Write(const PlayLogRecord& record) = 0;
};
