// The play log of the playout system: every completed play record is stored through the
// writer the tool start-up installs.
#include "playout/PlayLog.h"

bool PlayLog::Add(const PlayLogRecord& record) {
    if (!m_writer) {
        return false;
    }
    return m_writer->Write(record);
}
