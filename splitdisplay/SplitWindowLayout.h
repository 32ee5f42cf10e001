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

// The window is never narrower than this. It is as low as its cell in the main window lets it
// be, down to LeastWindowHeight: twelve splits on a screen 720 pixels high leave each window a
// cell some 3100 twips high, and a window taller than its cell would hide the status bar and
// the tiles under the window below it.
constexpr int32_t MinimumWidth = 4000;
// The height the window was designed never to go below, where its cell allows it.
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

// What the tile area's parts need in the fonts they are drawn with, in twips.
struct TileNeeds {
    // The log player tile's list without rows (its frame and header), and each row of it.
    int32_t ListChrome = 0;
    int32_t ListRow = 0;
    // A group tile that shows its caption whole above its bar.
    int32_t GroupTileLeast = 0;
};

// One way of filling the tile area under the log view: how many rows the log player tile's list
// shows (0: the tile shows its bar alone), the tile's height and the whole area's.
struct TileArrangement {
    int32_t ListRows = LogPlayerRows;
    int32_t LogPlayerHeight = SplitWindowLayout::LogPlayerHeight;
    int32_t PlayersHeight = SplitWindowLayout::PlayersHeight;
    bool operator==(const TileArrangement&) const = default;
};

// The arrangements a window may give its tiles, the fullest first: as designed (the list's
// LogPlayerRows rows, the group tiles in their designed row, or their least where the font
// needs more), then the group tiles down to their least, and last the log player tile's bar
// alone, its list hidden. The log view lists the break's items too, so in a low window its
// rows are worth more than the list's, which shows all its rows or none (a list cut to a row
// and a half with a scroll bar beside it reads as broken); the bar keeps the time left in
// sight. Without the log feature the group tiles fill the area two by two: the one
// arrangement is their least area.
std::vector<TileArrangement> TileArrangements(const TileNeeds& needs, bool logFeature,
                                              bool splitGroupsFeature);

// The status bar's panels as designed: the content-server panel at least this wide, the
// remote panel this wide.
constexpr int32_t DesignedKVTPanelWidth = 1800;
constexpr int32_t DesignedRemotePanelWidth = 1200;

// The widths of the status bar's three panels, left to right, in twips; as needs, what each
// needs to show its text whole.
struct StatusPanelWidths {
    int32_t KVT = 0;
    int32_t Status = 0;
    int32_t Remote = 0;
    bool operator==(const StatusPanelWidths&) const = default;
};

// The panels across a bar that wide. Where the future-log panel's text fits, as designed: the
// content-server panel as wide as its text and at least DesignedKVTPanelWidth, the remote panel
// DesignedRemotePanelWidth, the future-log panel the rest. Otherwise each panel as wide as its
// text and the future-log panel the rest. False when not even that fits: the caller then
// draws the texts narrower and asks again.
bool LayOutStatusPanels(int32_t barWidth, const StatusPanelWidths& needs, StatusPanelWidths& widths);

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
    // The tile area's height as it stands (kept while the log view is shown), where no
    // arrangements are given.
    int32_t PlayersHeight = SplitWindowLayout::PlayersHeight;
    // The tile area's arrangements (TileArrangements), the fullest first: the window takes the
    // fullest that leaves the log view LeastLogHeight, else the last.
    std::vector<TileArrangement> Arrangements;
    int32_t LeastLogHeight = 0;
};

// The status bar and what lies over its panels. They follow the panels' texts, which change
// without anything else of the window moving.
struct StatusBarPlaces {
    TwipsRect StatusBar;
    TwipsRect ImportProgress;
    TwipsRect KVTStatus;
    TwipsRect FutureLogStatus;
};

struct WindowPlaces : StatusBarPlaces {
    TwipsRect SplitName;
    TwipsRect Players;
    // The tile area's arrangement taken (with the log feature).
    TileArrangement Arrangement;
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
// The status bar's part of them, from the window's size and the bar's panels alone.
StatusBarPlaces LayOutStatusBar(const WindowSizes& sizes);

// The least inner height of a window that shows its caption strip, the log view
// LeastLogHeight high (with the log feature), the tiles in their last (most compact)
// arrangement and the status bar.
int32_t LeastWindowHeight(const WindowSizes& sizes);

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
    // No list in a tile with no room for one above its bar: the tile shows its bar alone.
    bool ListShown = true;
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
