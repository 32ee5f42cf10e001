// Where the split window's parts and the player tiles go, as plain functions from sizes and
// feature switches to rectangles in twips; the window and the tiles only apply them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace SplitWindowLayout {

// Rectangles and lines in twips.
struct TwipsRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Right() const { return Left + Width; }
    int32_t Bottom() const { return Top + Height; }
    bool operator==(const TwipsRect&) const = default;
};

struct TwipsLine {
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    bool operator==(const TwipsLine&) const = default;
};

// The window is never smaller than this.
constexpr int32_t MinimumWidth = 4000;
constexpr int32_t MinimumHeight = 4000;
// The heights the layout keeps: the caption strip, the tile area under the log view, the log
// player tile, and the group tile's bar.
constexpr int32_t SplitNameHeight = 435;
constexpr int32_t PlayersHeight = 1695;
constexpr int32_t LogPlayerHeight = 855;
constexpr int32_t ProgressHeight = 315;
// The log player tile's list shows its header and at least this many whole rows.
constexpr int32_t LogPlayerRows = 3;
// An area narrower than this is left as it is.
constexpr int32_t MinimumLayoutWidth = 2000;

// What the window's layout starts from; sizes are the window's inner size.
struct WindowSizes {
    int32_t ScaleWidth = 0;
    int32_t ScaleHeight = 0;
    // The window or the main window is minimised.
    bool Minimised = false;
    bool LogFeature = true;
    int32_t StatusBarHeight = 0;
    // The status bar's "kvtcontrol" and "status" panels.
    int32_t KVTPanelLeft = 0;
    int32_t KVTPanelWidth = 0;
    int32_t StatusPanelLeft = 0;
    int32_t StatusPanelWidth = 0;
    // The caption strip's height as it stands (its top is 0).
    int32_t SplitNameHeight = SplitWindowLayout::SplitNameHeight;
    // The tile area's height as it stands (kept while the log view is shown).
    int32_t PlayersHeight = SplitWindowLayout::PlayersHeight;
};

struct WindowPlaces {
    TwipsRect StatusBar;
    TwipsRect ImportProgress;
    TwipsRect KVTStatus;
    TwipsRect FutureLogStatus;
    TwipsRect SplitName;
    TwipsRect Players;
    // Only with the log feature: the log view and the groove above the tiles (the log view
    // is then redrawn, without jumping to the current break).
    bool LogPlaced = false;
    TwipsRect Log;
    TwipsLine GrooveDark;
    TwipsLine GrooveLight;
};

// The top of the content under the caption strip: 30 below it (465 as designed).
int32_t ContentTop(int32_t splitNameTop, int32_t splitNameHeight);

// The window's parts; nothing while the window or the main window is minimised.
std::optional<WindowPlaces> LayOutWindow(const WindowSizes& sizes);

// What the tile area's layout starts from; sizes are the area's inner size.
struct TileAreaSizes {
    int32_t ScaleWidth = 0;
    int32_t ScaleHeight = 0;
    bool LogFeature = true;
    bool SplitGroupsFeature = true;
    // The log player tile's height (LogPlayerHeightFor).
    int32_t LogPlayerHeight = SplitWindowLayout::LogPlayerHeight;
    // The group tiles loaded so far (1 until the window's settings load the other three).
    int32_t GroupTiles = 4;
};

struct TilePlaces {
    // Empty where the tile keeps its place (it is hidden).
    std::optional<TwipsRect> LogPlayer;
    // Tile 1 first; empty where the group tiles keep their places.
    std::vector<TwipsRect> GroupPlayers;
};

// The tiles in the area; nothing for an area narrower than MinimumLayoutWidth.
std::optional<TilePlaces> LayOutTiles(const TileAreaSizes& sizes);

// The log player tile's height for a list of the given height: the list with the tile's frame
// and bar around it, never less than LogPlayerHeight. The designed height left a list of one
// row less than a header high in the fonts we have, so the tile grows with the font.
int32_t LogPlayerHeightFor(int32_t listHeight);
// The tile area's height with a log player tile that high: the group tiles keep their row under
// it and the log view gives up what the tile takes beyond LogPlayerHeight.
int32_t PlayersHeightFor(int32_t logPlayerHeight, bool splitGroupsFeature);

// The log player tile's inside: the frame, the bar at its foot and the item list above it,
// with the width of the list's "Description" column.
struct LogTilePlaces {
    TwipsRect Frame;
    TwipsRect Progress;
    TwipsRect List;
    int32_t DescriptionWidth = 0;
};
// Nothing for a tile narrower than MinimumLayoutWidth.
std::optional<LogTilePlaces> LayOutLogTile(int32_t scaleWidth, int32_t scaleHeight,
                                           int32_t lengthColumnWidth);

// The group tile's size once corrected, one step at a time: under 500 high it becomes 500
// high; otherwise under 1000 wide it becomes 1000 wide. Nothing when the size is right.
struct TwipsSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TwipsSize&) const = default;
};
std::optional<TwipsSize> GroupTileCorrectedSize(int32_t width, int32_t height);

// The group tile's inside: the frame and the bar 90 in from its foot and sides.
struct GroupTilePlaces {
    TwipsRect Frame;
    TwipsRect Progress;
};
GroupTilePlaces LayOutGroupTile(int32_t scaleWidth, int32_t scaleHeight, int32_t progressHeight);

} // namespace SplitWindowLayout
