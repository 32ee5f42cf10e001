// The log view's drawing as a plain computation: the break rows of a split from a break
// time on, lined up with every other split's window, as a list of boxes, lines and texts in
// twips, and the rows drawn (DisplayRows) that the right click and the drop act on.
#pragma once

#include "playout/ItemList.h"
#include "foundation/BreakReferences.h"

#include <cstdint>
#include <string>
#include <vector>

class cSettings;
class cSplit;
class cSplits;
class ILogView;

// One drawn break row, in twips.
struct DisplayRow {
    // The y of the row's first text line and of its lower edge.
    int32_t Top = 0;
    int32_t Bottom = 0;
    // The break's index in this window's split; below 1 where the split has no break at the
    // row's time.
    int16_t BreakIndex = 0;
    // The row's time of day, and what the split's break there is apart from its time (its
    // BreakReferences), as the split's log held them when the row was drawn: a log taken in
    // since may hold another break at that index.
    float Time = -1;
    BreakReferences::Set References;
};

// One thing drawn, in twips; colours &HBBGGRR (or a system colour, ControlUnits).
struct LogDrawing {
    enum class Kind {
        Box,  // from (X1, Y1) to (X2, Y2), both corners inside, filled with Colour, edged with Edge
        Line, // from (X1, Y1) to (X2, Y2), one pixel wide, in Colour
        Text  // Text with its top-left corner at (X1, Y1), in Colour
    };
    Kind What = Kind::Text;
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    int32_t Colour = 0;
    int32_t Edge = 0;
    std::string Text;
};

// What the view shows: a background, a font and the drawings in order.
struct LogPicture {
    int32_t BackColour = 0;
    std::string FontName;
    int16_t FontSize = 12;
    std::vector<LogDrawing> Drawings;
};

class LogViewModel {
public:
    // Texts in black, red, and the system's button-text colour.
    static constexpr int32_t Black = 0;
    static constexpr int32_t Red = 0xFF;
    static constexpr int32_t RowEdge = 0xC0C0C0;
    static constexpr int32_t ButtonText = static_cast<int32_t>(0x80000012);
    // The margins of a row, in twips.
    static constexpr int32_t RowGap = 30;
    static constexpr int32_t RowMargin = 90;
    // Where an item's title starts (the break's time stands left of it), and how far left of
    // its own width from the right edge an item's cart reference starts, with the large font
    // and without (its length stands right of it).
    static constexpr int32_t TitleLeft = 1000;
    static constexpr int32_t LargeReferenceInset = 1600;
    static constexpr int32_t ReferenceInset = 1200;

    // The colours of the main window's renderers the rows are drawn in.
    struct Colours {
        int32_t AdvertBack = 0;
        int32_t AdvertPanel = 0;
        int32_t RedBack = 0;
        int32_t GreenBack = 0;
        // A break that has aired (and is not on air now): the windows' own grey, done with.
        int32_t AiredBack = 0xE0E0E0;
    };

    // Measures texts and takes its size from the view.
    LogViewModel(const ILogView& view, const Colours& colours) : m_view(view), m_colours(colours) {}

    // Draws the rows of the split's breaks from the break time on (the earliest break over
    // all splits at or after it), while they fit in the view, adding to the picture and to
    // rows (which holds entry 0 already). A row is red where the lengths differ; else the aired
    // colour for a break that has aired (the coordinator's HasAired) and is not on air, the
    // split's own break among them once it has aired (a replay's), so that no aired break reads
    // as the next; else green for the break the split stands on; else the advert colour.
    void DrawRows(cSplit& split, cSplits& splits, const cSettings& settings, float displayBreakTime,
                  LogPicture& picture, std::vector<DisplayRow>& rows) const;
    // Draws a message in place of the rows: its lines from the view's top, in black, each
    // wrapped at blanks to the view's width (a word wider than the view broken after its last
    // slash that fits, else where it must), as many whole lines as the view holds. A line that
    // begins with a separator is a path, blanks and all: broken only after a separator.
    void DrawMessage(const std::string& message, LogPicture& picture) const;

private:
    struct Totals {
        float Log = 0;
        float Audio = 0;
    };
    void DrawItem(const LogItemPtr& item, bool largeFont, float audioThreshold, bool lastItem,
                  int32_t rowColour, int32_t& currentY, Totals& totals, LogPicture& picture,
                  DisplayRow& row) const;

    const ILogView& m_view;
    Colours m_colours;
};
