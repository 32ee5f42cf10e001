// The split-group tile's progress bar as a plain computation: the played part of the item,
// its colour by play state, the countdown to the item's HDInEn point on the left and the time
// left on the right, redrawn when the played width or a text changed.
#pragma once

#include "splitdisplay/PlayerSnapshot.h"
#include "splitdisplay/ProgressPicture.h"

#include <cstdint>
#include <string>

class CGPlayerProgress {
public:
    // The countdown: the seconds to the HDInEn point rounded up, "99+" above 99, "" at or
    // below 0.
    static std::string CountdownText(double secondsToIntroEnd);

    // Works out the bar of a bar width x height twips for the player. True when the picture
    // must be redrawn, which it then holds: when the played width or one of the texts changed
    // since the last redraw. Nothing without a loaded media item.
    bool DrawProgress(const PlayerSnapshot& player, int32_t width, int32_t height, ProgressPicture& picture);

    // The bar was cleared: the next drawing redraws it whatever its width.
    void Reset() {
        m_lastBarWidth = -1;
        m_lastLeftText.clear();
        m_lastRightText.clear();
    }
    int32_t LastBarWidth() const { return m_lastBarWidth; }

private:
    // A whole number of twips: a bar may be wider than a 16-bit number holds.
    int32_t m_lastBarWidth = -1;
    std::string m_lastLeftText;
    std::string m_lastRightText;
};
