// A list of media items to play in order, as a player's list takes them or the media
// browser hands them over.
#pragma once

#include "playout/HDItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MediaItemList;
using MediaItemListPtr = std::shared_ptr<MediaItemList>;

// One entry: the media item first, then how the list plays it.
struct MediaItemEntry {
    HDItemPtr Item;
    // How many times the item is played in a row (1: once).
    int32_t Repeats = 1;
    // Seconds into the audio at which playing starts.
    float StartPosition = 0;
    // The scheduler reference a play record of the entry carries.
    std::string Description;
    // The log reference of the entry (the position of its log line), 0 for none.
    double LogReference = 0;
    // A disabled entry is kept in the list but skipped when playing.
    bool Enabled = true;
    // False keeps the entry at its recorded speed while the list is time-stretched.
    bool Stretchable = true;
};

class MediaItemList {
public:
    // A new list is empty.
    MediaItemList() = default;

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    // The entry at the 1-based position; null outside 1..Count.
    const MediaItemEntry* Item(int32_t position) const;
    // Appends an entry. False (nothing appended) without a media item.
    bool Add(const HDItemPtr& item, int32_t repeats = 1, float startPosition = 0,
             const std::string& description = "", double logReference = 0, bool enabled = true,
             bool stretchable = true);

private:
    std::vector<MediaItemEntry> m_entries;
};
