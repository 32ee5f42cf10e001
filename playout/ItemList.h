// An ordered list of log items: a break, a split's current break, or the now-playing items.
#pragma once

#include "playout/LogItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ItemList;
using ItemListPtr = std::shared_ptr<ItemList>;

// Positions are 1-based and a position may be empty (a null item). The list keeps the
// item objects themselves, shared with whoever else holds them. Positions and counts are
// 16-bit numbers to the callers, so a list holds at most MaxItems items.
class ItemList {
public:
    static constexpr int32_t MaxItems = 32767;

    // A new list is empty.
    ItemList() = default;

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    // The item at the position; null for an empty position or one outside 1..Count.
    LogItemPtr Item(int32_t position) const;
    // Every position in order (null for an empty one), for a reader that goes through many lists.
    const std::vector<LogItemPtr>& Items() const { return m_items; }
    // Appends the item (null appends an empty position). Its new position, or 0 when the
    // list is full and the item was not taken.
    int32_t Add(const LogItemPtr& item);
    // Puts the item at the position (1..Count + 1); the items from there on move down.
    // False for a position outside that range or a full list.
    bool Insert(const LogItemPtr& item, int32_t position);
    // Removes the position; the later items move up. False for a position outside 1..Count.
    bool Remove(int32_t position);
    void Clear() { m_items.clear(); }

    // The sum of the items' playing lengths (LogItem::Length): with stretched True as
    // played, each media item stretched by its own ratio; with False as recorded, the
    // length a time-stretch ratio is worked out from. Empty positions count 0.
    float TotalLength(bool stretched) const;
    // The sum of the items' log lengths (LogItem::LogLength).
    float LogLength() const;

    // The list as the content server takes it: the non-empty items' texts (LogItem::ToText
    // with 0), each followed, when it has a media item, by " HDInEn=" + the media item's intro
    // end and " HDEnType=" + its end type, joined by ",".
    std::string KVTItemsText() const;

private:
    std::vector<LogItemPtr> m_items;
};
