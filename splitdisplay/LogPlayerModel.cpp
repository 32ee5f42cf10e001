// The rows of the log player tile's list, rebuilt or updated in place from the current break.
#include "splitdisplay/LogPlayerModel.h"

#include "audio/Player.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"

// Turns the current break into display rows, reusing a row when its key is already listed. A
// refresh walks the break once, finds or appends the row of each playable item, fills in its text,
// length and bold flag, then cuts the list to the break's count. Keys come from an item's position
// in the break, not from its identity, so an in-place update overwrites a row with whatever item
// now stands at that position.
LogPlayerModel::LogPlayerModel() {
    m_rows.push_back({"", "Items", "30", false});
}

int32_t LogPlayerModel::FindRow(const std::string& key) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].Key == key) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::string LogPlayerModel::LengthText(float logLength, float audioLength, float threshold) {
    const std::string text = DateTimeHelper::SecondsToText(logLength, 202);
    const float low = logLength - threshold;
    const float high = logLength + threshold;
    // With a log length of 30 and a threshold of 2, audio of 33 lies above 32 and is shown in
    // brackets; audio of exactly 32 or 28 is not.
    if (low > audioLength || high < audioLength) {
        return "(" + twGeneral::TrimBlanks(DateTimeHelper::SecondsToText(audioLength, 202)) + ") " + text;
    }
    return text;
}

int32_t LogPlayerModel::RefreshItemList(const ItemList* currentBreak, int32_t logStatus,
                                        int16_t currentAdvert, float audioLengthMismatchThreshold,
                                        bool updateOnly) {
    if (!updateOnly) {
        m_rows.clear();
    }
    int32_t scrollTo = -1;
    // A null break counts as empty, so the cut at the end removes every row even when only
    // updating.
    const int32_t count = currentBreak != nullptr ? currentBreak->Count() : 0;
    int32_t withMedia = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const LogItemPtr item = currentBreak->Item(i);
        if (item == nullptr || item->HDItem() == nullptr) {
            continue;
        }
        // Counted whether listed or not: the split numbers the items it plays the same way.
        ++withMedia;
        const HDItem& media = *item->HDItem();
        if (!(media.TotalLength(1) > 0) || item->HDReference().empty() || media.Excluded()) {
            continue;
        }
        const std::string key = "i" + std::to_string(i);
        int32_t row = FindRow(key);
        if (row < 0) {
            m_rows.push_back({key, "", "", false});
            row = static_cast<int32_t>(m_rows.size()) - 1;
        }
        // currentAdvert counts items with media, not rows. If item 1 has no media, item 2 is
        // excluded and item 3 is playable, item 3 is number 2, so currentAdvert 2 makes row "i3"
        // bold.
        const bool bold = logStatus != PlayerStatus::Closed && currentAdvert == withMedia;
        if (bold) {
            scrollTo = row;
        }
        std::string text = twGeneral::TrimBlanks(item->Title());
        if (text.empty()) {
            text = media.Title();
        }
        LogPlayerRow& target = m_rows[static_cast<std::size_t>(row)];
        target.Text = text;
        target.LengthText = LengthText(item->LogLength(), item->AudioLength(), audioLengthMismatchThreshold);
        target.Bold = bold;
    }
    if (m_rows.size() > static_cast<std::size_t>(count)) {
        m_rows.resize(static_cast<std::size_t>(count));
        // An appended row can lie past the cut; its position must not be returned, as the caller
        // would scroll to a row that is gone.
        if (scrollTo >= count) {
            scrollTo = -1;
        }
    }
    return scrollTo;
}
