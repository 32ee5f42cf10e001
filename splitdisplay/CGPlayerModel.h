// The split-group tile's rules as a plain model: its caption, its reaction to the player's
// events and to a new player, the seek of a right click on the bar, the start of a drag and
// the point a drag over one of its parts is handed on with.
#pragma once

#include "splitdisplay/CGPlayerProgress.h"
#include "splitdisplay/PlayerSnapshot.h"
#include "splitdisplay/ProgressPicture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class CGPlayerModel {
public:
    // The printed width of a text in the tile's font, in twips.
    using TextWidth = std::function<int32_t(const std::string&)>;
    // The caption stops this far short of the frame's width.
    static constexpr int32_t CaptionMargin = 240;

    // The longest leading part of the text no wider than the width that ends with a whole
    // word (blanks before a cut dropped): "" when not even the first word fits. Nothing is
    // appended.
    static std::string FitTextToWidth(const std::string& text, int32_t width, const TextWidth& measure);
    // The cart reference, ":", the title cut so that the line is no wider than the frame less
    // the margin, and a line feed; the cart reference alone and the line feed where not even the
    // title's first word fits; "" unless the player holds a media item and is not closed.
    static std::string Caption(const PlayerSnapshot& player, int32_t frameWidth, const TextWidth& measure);

    // Where a right click at x on a bar width twips wide moves the item: its start position
    // at the left edge, in proportion up to (not including) its end at the right edge.
    // False where nothing is to seek (no media item, or x at or past the right edge).
    static bool SeekTarget(const PlayerSnapshot& player, double x, int32_t width, double& target);
    // True when a move with the left button held, from a press at (startX, startY), starts a
    // drag of the tile: a press was recorded (startX above 0), the point left the 5-twip
    // circle around it, and the item held does not have a negative length.
    static bool DragStarts(const PlayerSnapshot& player, int32_t x, int32_t y, int32_t startX,
                           int32_t startY);
    // A point on one of the tile's parts (the bar or the frame) in the tile's own twips.
    static void PointInTile(int32_t partLeft, int32_t partTop, int32_t& x, int32_t& y) {
        x += partLeft;
        y += partTop;
    }

    CGPlayerModel(int32_t frameWidth, TextWidth measure)
        : m_frameWidth(frameWidth), m_measure(std::move(measure)) {}

    // A new player: its status is replayed as an event (11 and 14 as they are, 18 and 1 as
    // 18), then the caption is updated and the bar drawn.
    void SetPlayer(const PlayerSnapshot& player);
    // An event of the player, with the player's state after it.
    void PlayerEvent(int32_t eventReference, const PlayerSnapshot& player);
    // The frame or the bar changed size.
    void Resize(int32_t frameWidth, int32_t barWidth, int32_t barHeight, const PlayerSnapshot& player);
    void UpdateCaption(const PlayerSnapshot& player);
    // Draws the bar; true when the picture changed.
    bool DrawProgress(const PlayerSnapshot& player);
    // Empties the bar's drawing.
    void ClearBar();

    const std::string& CaptionText() const { return m_caption; }
    const ProgressPicture& Picture() const { return m_picture; }
    int32_t LastBarWidth() const { return m_progress.LastBarWidth(); }

private:
    int32_t m_frameWidth;
    TextWidth m_measure;
    int32_t m_barWidth = 0;
    int32_t m_barHeight = 315;
    std::string m_caption;
    ProgressPicture m_picture;
    CGPlayerProgress m_progress;
};
