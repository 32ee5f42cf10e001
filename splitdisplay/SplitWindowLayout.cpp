// The split window's layout and its tile area's, and the insides of the two kinds of tile.
#include "splitdisplay/SplitWindowLayout.h"

#include <algorithm>
#include <cmath>

namespace SplitWindowLayout {

namespace {

// Nearest whole twip, halves to the even neighbour.
int32_t RoundToInt(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace

int32_t ContentTop(int32_t splitNameTop, int32_t splitNameHeight) {
    return RoundToInt(splitNameTop + splitNameHeight + 30.0);
}

std::optional<WindowPlaces> LayOutWindow(const WindowSizes& sizes) {
    if (sizes.Minimised) {
        return std::nullopt;
    }
    WindowPlaces places;
    const int32_t width = sizes.ScaleWidth;
    const int32_t barHeight = sizes.StatusBarHeight;
    places.StatusBar = {0, sizes.ScaleHeight - barHeight, width, barHeight};
    const int32_t panelTop = places.StatusBar.Top + 30;
    places.ImportProgress = {sizes.StatusPanelLeft + 30, panelTop, sizes.StatusPanelWidth - 30,
                             barHeight - 30};
    places.KVTStatus = {sizes.KVTPanelLeft, panelTop, sizes.KVTPanelWidth, barHeight - 30};
    // The import's progress bar lies over the future-log panel while a log file is read.
    places.FutureLogStatus = places.ImportProgress;
    places.SplitName = {0, 0, width, sizes.SplitNameHeight};
    const int32_t top = ContentTop(0, sizes.SplitNameHeight);
    if (!sizes.LogFeature) {
        places.Players = {0, top, width, sizes.ScaleHeight - barHeight - top - 30};
        return places;
    }
    places.Players = {0, sizes.ScaleHeight - barHeight - sizes.PlayersHeight - 30, width,
                      sizes.PlayersHeight};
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

namespace {
// The tile's frame above the list, the gap between the list and the bar, and the frame under the bar.
constexpr int32_t kListTop = 90;
constexpr int32_t kListGap = 15;
constexpr int32_t kBarBottom = 90;
} // namespace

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
    places.List = {90, kListTop, places.Progress.Width,
                   std::max(90, places.Progress.Top - kListGap - kListTop)};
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
