// The list a player plays back to back: the media items a break or a list loads into it.
#pragma once

#include "playout/MediaItemList.h"
#include "playout/PlayLogRecord.h"

#include <cstdint>
#include <vector>

class Player;

// Owned by its player (Player::List). Entries are added through Player::ListAddList and
// stay until a list is loaded afresh or the player is reset, so the records of a list that
// just closed can still be read while its close is being handled.
class PlayerList {
public:
    explicit PlayerList(Player& player) : m_player(player) {}
    PlayerList(const PlayerList&) = delete;
    PlayerList& operator=(const PlayerList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    // The entry at the 1-based position; null outside 1..Count.
    const MediaItemEntry* Item(int32_t position) const;
    // The 1-based position of the entry cued or playing (the last one played after the
    // list closed); 0 before a list was cued.
    int16_t CurrentIndex() const { return m_currentIndex; }

    // Cues the list from its first playable entry (enabled, with audio) at the volume (-1
    // keeps the player's volume). Whatever the player held is closed first. False when no
    // entry can play.
    bool CueItems(int16_t volume = -1);

    // The play of the entry now playing, its duration up to now; null before the list
    // played. After the list closed, the play of the entry that played last.
    PlayLogRecordPtr CurrentPlayLogRecord() const;
    // The play of the entry that finished last; null before one finished.
    const PlayLogRecordPtr& PreviousPlayLogRecord() const { return m_previousRecord; }

private:
    friend class Player;

    Player& m_player;
    std::vector<MediaItemEntry> m_entries;
    // Per entry: its media item had the ratio 0 when added, so it plays at the player's ratio.
    std::vector<bool> m_followsPlayer;
    int16_t m_currentIndex = 0;
    PlayLogRecordPtr m_currentRecord;
    PlayLogRecordPtr m_previousRecord;
};
