// The split window's layout and its tile area's, and the insides of the two kinds of tile.
#include "splitdisplay/SplitWindowLayout.h"

#include <algorithm>
#include <cmath>

namespace SplitWindowLayout {

namespace {

// The log player tile's frame above the list, the gap between the list and the bar, and the
// frame under the bar.
constexpr int32_t kListTop = 90;
constexpr int32_t kListGap = 15;
constexpr int32_t kBarBottom = 90;

// Nearest whole twip, halves to the even neighbour.
int32_t RoundToInt(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

// The tile area's arrangements as the window's sizes give them.
std::vector<TileArrangement> ArrangementsOf(const WindowSizes& sizes) {
    if (!sizes.Arrangements.empty()) {
        return sizes.Arrangements;
    }
    TileArrangement only;
    only.PlayersHeight = sizes.PlayersHeight;
    return {only};
}

// The room the log view and the tile area share: from the content top down to the groove
// (the log view's 60 above it), the groove itself and the 30 between the tiles and the bar.
int32_t LogAndPlayersRoom(const WindowSizes& sizes, int32_t top) {
    return sizes.ScaleHeight - sizes.StatusBarHeight - 30 - 30 - 60 - top;
}

} // namespace

int32_t ContentTop(int32_t splitNameTop, int32_t splitNameHeight) {
    return RoundToInt(splitNameTop + splitNameHeight + 30.0);
}

std::vector<TileArrangement> TileArrangements(const TileNeeds& needs, bool logFeature,
                                              bool splitGroupsFeature) {
    if (!logFeature) {
        return {{0, 0, 2 * needs.GroupTileLeast}};
    }
    const auto tileFor = [&needs](int32_t rows) {
        // A twip over, so that the rounding back to pixels never cuts the last row.
        return LogPlayerHeightFor(needs.ListChrome + rows * needs.ListRow + 15);
    };
    // The tile's frame and bar without a list.
    const int32_t barAlone = kListTop + ProgressHeight + kBarBottom;
    std::vector<TileArrangement> arrangements;
    if (!splitGroupsFeature) {
        // The log player tile fills the area alone; it never stands lower than designed
        // while it shows every row.
        arrangements.push_back(
            {LogPlayerRows, tileFor(LogPlayerRows), std::max(PlayersHeight, tileFor(LogPlayerRows))});
        arrangements.push_back({0, barAlone, barAlone});
        return arrangements;
    }
    const int32_t designedRow = std::max(PlayersHeight - LogPlayerHeight - 60, needs.GroupTileLeast);
    // Without a least height the group tiles keep their designed row.
    const int32_t leastRow =
        needs.GroupTileLeast > 0 ? std::min(designedRow, needs.GroupTileLeast) : designedRow;
    arrangements.push_back(
        {LogPlayerRows, tileFor(LogPlayerRows), tileFor(LogPlayerRows) + 60 + designedRow});
    if (leastRow < designedRow) {
        arrangements.push_back(
            {LogPlayerRows, tileFor(LogPlayerRows), tileFor(LogPlayerRows) + 60 + leastRow});
    }
    arrangements.push_back({0, barAlone, barAlone + 60 + leastRow});
    return arrangements;
}

bool LayOutStatusPanels(int32_t barWidth, const StatusPanelWidths& needs, StatusPanelWidths& widths) {
    widths.KVT = std::min(std::max(DesignedKVTPanelWidth, needs.KVT), barWidth);
    widths.Remote = std::max(0, std::min(DesignedRemotePanelWidth, barWidth - widths.KVT));
    widths.Status = std::max(0, barWidth - widths.KVT - widths.Remote);
    if (widths.Status >= needs.Status) {
        return true;
    }
    // A narrow window (twelve splits on a small screen) has no room to spare beside the texts.
    widths.KVT = std::min(needs.KVT, barWidth);
    widths.Remote = std::max(0, std::min(needs.Remote, barWidth - widths.KVT));
    widths.Status = std::max(0, barWidth - widths.KVT - widths.Remote);
    return widths.KVT + widths.Remote + needs.Status <= barWidth;
}

int32_t LeastWindowHeight(const WindowSizes& sizes) {
    const int32_t top = ContentTop(0, sizes.SplitNameHeight);
    if (!sizes.LogFeature) {
        return top + ArrangementsOf(sizes).back().PlayersHeight + 30 + sizes.StatusBarHeight;
    }
    return sizes.ScaleHeight - LogAndPlayersRoom(sizes, top) + sizes.LeastLogHeight +
           ArrangementsOf(sizes).back().PlayersHeight;
}

StatusBarPlaces LayOutStatusBar(const WindowSizes& sizes) {
    StatusBarPlaces places;
    const int32_t barHeight = sizes.StatusBarHeight;
    places.StatusBar = {0, sizes.ScaleHeight - barHeight, sizes.ScaleWidth, barHeight};
    const int32_t panelTop = places.StatusBar.Top + 30;
    places.ImportProgress = {sizes.StatusPanelLeft + 30, panelTop, sizes.StatusPanelWidth - 30,
                             barHeight - 30};
    places.KVTStatus = {sizes.KVTPanelLeft, panelTop, sizes.KVTPanelWidth, barHeight - 30};
    // The import's progress bar lies over the future-log panel while a log file is read.
    places.FutureLogStatus = places.ImportProgress;
    return places;
}

std::optional<WindowPlaces> LayOutWindow(const WindowSizes& sizes) {
    if (sizes.Minimised) {
        return std::nullopt;
    }
    WindowPlaces places;
    const int32_t width = sizes.ScaleWidth;
    const int32_t barHeight = sizes.StatusBarHeight;
    static_cast<StatusBarPlaces&>(places) = LayOutStatusBar(sizes);
    places.SplitName = {0, 0, width, sizes.SplitNameHeight};
    const int32_t top = ContentTop(0, sizes.SplitNameHeight);
    if (!sizes.LogFeature) {
        places.Players = {0, top, width, sizes.ScaleHeight - barHeight - top - 30};
        return places;
    }
    const std::vector<TileArrangement> arrangements = ArrangementsOf(sizes);
    const int32_t room = LogAndPlayersRoom(sizes, top);
    places.Arrangement = arrangements.back();
    for (const TileArrangement& arrangement : arrangements) {
        if (room - arrangement.PlayersHeight >= sizes.LeastLogHeight) {
            places.Arrangement = arrangement;
            break;
        }
    }
    const int32_t playersHeight = places.Arrangement.PlayersHeight;
    places.Players = {0, sizes.ScaleHeight - barHeight - playersHeight - 30, width, playersHeight};
    const int32_t groove = places.Players.Top - 30;
    places.LogPlaced = true;
    places.GrooveDark = {0, groove, width, groove};
    places.GrooveLight = {0, groove + 15, width, groove + 15};
    // In a window too low for both, the log view shrinks to nothing before the tiles are cut.
    places.Log = {0, top, width, std::max(0, groove - 60 - top)};
    return places;
}

std::optional<TilePlaces> LayOutTiles(const TileAreaSizes& sizes) {
    if (sizes.ScaleWidth < MinimumLayoutWidth) {
        return std::nullopt;
    }
    TilePlaces places;
    if (!sizes.LogFeature) {
        // Without the log the four group tiles share the area two by two.
        const int32_t halfWidth = RoundToInt(sizes.ScaleWidth / 2.0);
        const int32_t halfHeight = RoundToInt(sizes.ScaleHeight / 2.0);
        for (int32_t i = 1; i <= sizes.GroupTiles; ++i) {
            places.GroupPlayers.push_back(
                {halfWidth * ((i - 1) % 2), halfHeight * ((i - 1) / 2), halfWidth, halfHeight});
        }
        return places;
    }
    if (!sizes.SplitGroupsFeature) {
        places.LogPlayer = TwipsRect{0, 0, sizes.ScaleWidth, sizes.ScaleHeight};
        return places;
    }
    places.LogPlayer = TwipsRect{0, 0, sizes.ScaleWidth, sizes.LogPlayerHeight};
    const int32_t rowTop = sizes.LogPlayerHeight + 60;
    const int32_t tiles = std::max<int32_t>(sizes.GroupTiles, 1);
    const int32_t tileWidth = sizes.ScaleWidth / tiles;
    for (int32_t i = 1; i <= sizes.GroupTiles; ++i) {
        places.GroupPlayers.push_back({(i - 1) * tileWidth, rowTop, tileWidth, sizes.ScaleHeight - rowTop});
    }
    return places;
}

int32_t LogPlayerHeightFor(int32_t listHeight) {
    return std::max(LogPlayerHeight, kListTop + listHeight + kListGap + ProgressHeight + kBarBottom);
}

int32_t PlayersHeightFor(int32_t logPlayerHeight, bool splitGroupsFeature) {
    if (!splitGroupsFeature) {
        return std::max(PlayersHeight, logPlayerHeight);
    }
    return PlayersHeight + std::max(0, logPlayerHeight - LogPlayerHeight);
}

std::optional<LogTilePlaces> LayOutLogTile(int32_t scaleWidth, int32_t scaleHeight,
                                           int32_t lengthColumnWidth) {
    if (scaleWidth < MinimumLayoutWidth) {
        return std::nullopt;
    }
    LogTilePlaces places;
    places.Frame = {0, 0, scaleWidth, scaleHeight};
    places.Progress = {90, scaleHeight - kBarBottom - ProgressHeight, scaleWidth - 180, ProgressHeight};
    const int32_t listHeight = places.Progress.Top - kListGap - kListTop;
    places.ListShown = listHeight > 0;
    places.List = {90, kListTop, places.Progress.Width, std::max(0, listHeight)};
    places.DescriptionWidth = places.List.Width - 90 - 225 - lengthColumnWidth;
    return places;
}

std::optional<TwipsSize> GroupTileCorrectedSize(int32_t width, int32_t height) {
    if (height < 500) {
        return TwipsSize{width, 500};
    }
    if (width < 1000) {
        return TwipsSize{1000, height};
    }
    return std::nullopt;
}

GroupTilePlaces LayOutGroupTile(int32_t scaleWidth, int32_t scaleHeight, int32_t progressHeight) {
    GroupTilePlaces places;
    places.Frame = {0, 0, scaleWidth, scaleHeight};
    places.Progress = {90, scaleHeight - 90 - progressHeight, scaleWidth - 180, progressHeight};
    return places;
}

} // namespace SplitWindowLayout
