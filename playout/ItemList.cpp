// An ordered list of log items: a break, a split's current break, or the now-playing items.
#include "playout/ItemList.h"

#include "platform/GeneralHelper.h"

// Keeps log items in a vector and turns the callers' 1-based positions into its 0-based indexes,
// after a range check in each method that takes a position. Add and Insert also refuse to grow the
// list past MaxItems. Empty positions stay in the vector as null pointers, so the two sums and the
// text writer test each item before they use it.
LogItemPtr ItemList::Item(int32_t position) const {
    if (position < 1 || position > Count()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(position - 1)];
}

int32_t ItemList::Add(const LogItemPtr& item) {
    if (Count() >= MaxItems) {
        return 0;
    }
    m_items.push_back(item);
    return Count();
}

bool ItemList::Insert(const LogItemPtr& item, int32_t position) {
    // Count() + 1 appends: a list of three takes position 4 and refuses 5.
    if (position < 1 || position > Count() + 1 || Count() >= MaxItems) {
        return false;
    }
    m_items.insert(m_items.begin() + (position - 1), item);
    return true;
}

bool ItemList::Remove(int32_t position) {
    if (position < 1 || position > Count()) {
        return false;
    }
    m_items.erase(m_items.begin() + (position - 1));
    return true;
}

float ItemList::TotalLength(bool stretched) const {
    float total = 0;
    for (const LogItemPtr& item : m_items) {
        if (item) {
            // An item without a media item adds the same length for either option.
            total += item->Length(stretched ? 1 : 0);
        }
    }
    return total;
}

float ItemList::LogLength() const {
    float total = 0;
    for (const LogItemPtr& item : m_items) {
        if (item) {
            total += item->LogLength();
        }
    }
    return total;
}

std::string ItemList::KVTItemsText() const {
    std::string result;
    for (int32_t position = 1; position <= Count(); ++position) {
        const LogItemPtr item = Item(position);
        if (!item) {
            continue;
        }
        std::string text = item->ToText(0);
        // Both added values come from the media item, the intro end as played; an item without one
        // goes out with its own text alone.
        if (const HDItemPtr& media = item->HDItem()) {
            text = GeneralHelper::AddKeyValue(text, "HDInEn", GeneralHelper::SingleToText(media->IntroEnd(1)),
                                              "=", false, " ");
            text = GeneralHelper::AddKeyValue(text, "HDEnType", GeneralHelper::LongToText(media->EndType()),
                                              "=", false, " ");
        }
        if (position >= 2) {
            result += ",";
        }
        result += text;
    }
    return result;
}
