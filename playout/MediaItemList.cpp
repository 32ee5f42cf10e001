// A list of media items to play in order, as a player's list takes them or the media
// browser hands them over.
#include "playout/MediaItemList.h"

const MediaItemEntry* MediaItemList::Item(int32_t position) const {
    if (position < 1 || position > Count()) {
        return nullptr;
    }
    return &m_entries[static_cast<std::size_t>(position - 1)];
}

bool MediaItemList::Add(const HDItemPtr& item, int32_t repeats, float startPosition,
                        const std::string& description, double logReference, bool enabled, bool stretchable) {
    if (!item) {
        return false;
    }
    MediaItemEntry entry;
    entry.Item = item;
    entry.Repeats = repeats;
    entry.StartPosition = startPosition;
    entry.Description = description;
    entry.LogReference = logReference;
    entry.Enabled = enabled;
    entry.Stretchable = stretchable;
    m_entries.push_back(std::move(entry));
    return true;
}
