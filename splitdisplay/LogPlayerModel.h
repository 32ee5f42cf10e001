// The log player tile's item list as plain rows: one per playable item of the split's
// current break, keyed "i" + the item's position, the item cued or playing in bold.
#pragma once

#include "playout/ItemList.h"

#include <cstdint>
#include <string>
#include <vector>

// One row of the list: its key, the title and the length column, and whether it is bold.
struct LogPlayerRow {
    std::string Key;
    std::string Text;
    std::string LengthText;
    bool Bold = false;
};

class LogPlayerModel {
public:
    // A new list holds the sample row ("Items", "30", no key) until the first rebuild.
    LogPlayerModel();

    const std::vector<LogPlayerRow>& Rows() const { return m_rows; }
    // The row's position in the list (0-based), -1 when no row has the key.
    int32_t FindRow(const std::string& key) const;

    // Lists the break's playable items: those with a media item that has audio and a cart
    // reference and is not excluded. With updateOnly False the list is built afresh; with
    // True the rows keep their places, a newly listed item is appended and a row no longer
    // listed stays. Either way no row is kept beyond the break's count. The bold row is the
    // currentAdvert-th item with a media item, none while the log player is closed
    // (logStatus 18). Gives the position of the bold row to scroll into view, -1 for none.
    int32_t RefreshItemList(const ItemList* currentBreak, int32_t logStatus, int16_t currentAdvert,
                            float audioLengthMismatchThreshold, bool updateOnly);
    // Removes every row (the tile has no split).
    void Clear() { m_rows.clear(); }

    // The length column: the log length, preceded by "(" + the audio length + ") " when the
    // two differ by more than the threshold either way.
    static std::string LengthText(float logLength, float audioLength, float threshold);

private:
    std::vector<LogPlayerRow> m_rows;
};
