// What the split window's log logic asks of the log view widget: its inner size and text
// measures in twips, the picture to show, and the inverted overlays (the highlight of a
// right-clicked row, the drop marker) and the wait cursor.
#pragma once

#include <cstdint>
#include <string>

struct LogPicture;

class ILogView {
public:
    virtual ~ILogView() = default;

    // The inner width and height of the view, in twips.
    virtual int32_t ScaleWidth() const = 0;
    virtual int32_t ScaleHeight() const = 0;
    // The font texts are measured in from now on and the picture's texts are drawn in: a
    // Windows font name and a size in points.
    virtual void SetLogFont(const std::string& name, int16_t size) = 0;
    // A text's width and height, in twips, in that font.
    virtual int32_t TextWidth(const std::string& text) const = 0;
    virtual int32_t TextHeight(const std::string& text) const = 0;

    // Replaces what the view shows; the highlight and the drop marker go with the old picture.
    virtual void ShowPicture(const LogPicture& picture) = 0;
    // The highlight of a row, painted inverted: a box from (15, top) to (ScaleWidth - 20,
    // bottom); top below 0 removes it.
    virtual void ShowHighlight(int32_t top, int32_t bottom) = 0;
    // The drop marker, painted inverted: a line 3 pixels wide from (15, y) to
    // (ScaleWidth - 20, y); y below 0 removes it.
    virtual void ShowDropMarker(int32_t y) = 0;
    // The wait cursor over the whole program, or the normal cursor back.
    virtual void ShowWaitCursor(bool waiting) = 0;
};
