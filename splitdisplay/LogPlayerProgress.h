// The log player tile's progress bar as a plain computation: the played part of the item
// the log player holds, its colour by the time left, the marks between the break's items and
// the time text, redrawn only when the played width or the text changed.
#pragma once

#include "playout/ItemList.h"
#include "splitdisplay/PlayerSnapshot.h"
#include "splitdisplay/ProgressPicture.h"

#include <cstdint>
#include <string>

class LogPlayerProgress {
public:
    // The played part's colour in play states 5, 10 and 15 by the seconds remaining: red up
    // to 5, yellow up to 9, else the blue shade.
    static int32_t RemainingColour(float secondsRemaining);
    // The part filled in play state 20 (past the extro), in percent: the part from the extro
    // to the end, on the player's own time axis; 0 while nothing is loaded.
    static double PastExtroFraction(const PlayerSnapshot& player);

    // Works out the bar of a bar width x height twips for the log player and the split's
    // current break (null for none). True when the picture must be redrawn, which it then
    // holds: with forceRedraw, or when the played width or the time text changed since the
    // last redraw. Otherwise the picture is left as it was.
    bool DrawProgress(const PlayerSnapshot& player, const ItemList* currentBreak, bool timeStretchLogItems,
                      int32_t width, int32_t height, bool forceRedraw, ProgressPicture& picture);

    // Forgets what was last drawn (the bar was cleared).
    void Reset();

    // The played width and the time text last drawn; -1 and "" before the first.
    int32_t LastBarWidth() const { return m_lastBarWidth; }
    const std::string& LastTimeText() const { return m_lastTimeText; }

private:
    // A whole number of twips: a bar may be wider than a 16-bit number holds.
    int32_t m_lastBarWidth = -1;
    std::string m_lastTimeText;
};
