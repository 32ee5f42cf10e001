// Where the split-group editor's cart-list columns stand, in twips: one column per split side
// by side in a strip, the viewport that shows the strip (scrolling from five splits on), and
// the widths of the frames and of the dialog that follow the viewport.
#pragma once

#include <cstdint>

struct TwipsBox {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    int32_t Right() const { return Left + Width; }
    bool operator==(const TwipsBox&) const = default;
};

class CartStripGeometry {
public:
    // From this many splits on the strip no longer fits and scrolls.
    static constexpr int16_t ScrollingFromSplits = 5;
    // Where the viewport stands in the group frame.
    static constexpr int32_t ViewportLeft = 240;
    static constexpr int32_t ViewportTop = 3300;
    // A single border: one pixel of shadow and one of light on each side at 96 dots an inch.
    static constexpr int32_t BorderWidth = 60;
    static constexpr int32_t ScrollBarHeight = 255;

    // The design's cart box and list are 2,055 twips wide; a wider font takes a wider column,
    // and every column, button and the viewport after it moves by as much.
    static constexpr int32_t DesignColumnWidth = 2055;
    explicit CartStripGeometry(int16_t numberSplits, int32_t columnWidth = DesignColumnWidth);

    int16_t NumberSplits() const { return m_numberSplits; }

    // The controls of column s (1..NumberSplits), relative to the strip.
    TwipsBox Label(int16_t s) const;
    TwipsBox CartBox(int16_t s) const;
    TwipsBox AddButton(int16_t s) const;
    TwipsBox List(int16_t s) const;
    TwipsBox RemoveButton(int16_t s) const;
    TwipsBox UpButton(int16_t s) const;
    TwipsBox DownButton(int16_t s) const;

    int32_t StripWidth() const;
    int32_t StripHeight() const;

    bool Scrolls() const { return m_numberSplits >= ScrollingFromSplits; }
    // The viewport's outer size (its border included when it scrolls).
    int32_t ViewportWidth() const;
    int32_t ViewportHeight() const;
    int32_t ViewportInnerWidth() const;

    // The scroll bar, present only when the strip scrolls: below the strip inside the viewport.
    TwipsBox ScrollBar() const;
    int32_t ScrollMaximum() const;
    int32_t ScrollLargeChange() const;
    int32_t ScrollSmallChange() const;
    // The strip's left for a scroll value.
    static int32_t StripLeft(int32_t scrollValue) { return -scrollValue; }

    // The rest of the dialog follows the viewport.
    int32_t GroupFrameWidth() const { return ViewportLeft + ViewportWidth(); }
    int32_t TabFrameWidth(int32_t groupFrameLeft) const { return groupFrameLeft + GroupFrameWidth() + 240; }
    int32_t DialogInnerWidth(int32_t tabFrameLeft, int32_t groupFrameLeft) const {
        return tabFrameLeft + TabFrameWidth(groupFrameLeft) + 120;
    }

private:
    int32_t CartBoxLeft(int16_t s) const;
    int32_t AddButtonLeft(int16_t s) const;

    int16_t m_numberSplits;
    // How much wider than designed the cart box and the list of each column are.
    int32_t m_wider = 0;
};
