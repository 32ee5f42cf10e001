// The list a player plays back to back: the media items a break or a list loads into it.
#include "audio/PlayerList.h"

#include "audio/Player.h"

const MediaItemEntry* PlayerList::Item(int32_t position) const {
    if (position < 1 || position > Count()) {
        return nullptr;
    }
    return &m_entries[static_cast<std::size_t>(position - 1)];
}

bool PlayerList::CueItems(int16_t volume) {
    return m_player.CueList(volume);
}

PlayLogRecordPtr PlayerList::CurrentPlayLogRecord() const {
    m_player.UpdateDurations();
    return m_currentRecord;
}
