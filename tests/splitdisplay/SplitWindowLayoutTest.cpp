// The split window's layout: the content top, the status bar and its panels, the log view and
// the groove over the tile area, the tiles in one row or two by two, and the log tile's inside.
#include "splitdisplay/SplitWindowLayout.h"

#include "mainwindow/cApplicationController.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace SplitWindowLayout;

namespace {

WindowSizes Window(int32_t width, int32_t height, bool logFeature = true) {
    WindowSizes sizes;
    sizes.ScaleWidth = width;
    sizes.ScaleHeight = height;
    sizes.LogFeature = logFeature;
    sizes.StatusBarHeight = 300;
    sizes.KVTPanelLeft = 0;
    sizes.KVTPanelWidth = 2000;
    sizes.StatusPanelLeft = 2030;
    sizes.StatusPanelWidth = 3000;
    return sizes;
}

TileAreaSizes Area(int32_t width, int32_t height, int32_t tiles, bool log = true, bool groups = true) {
    TileAreaSizes sizes;
    sizes.ScaleWidth = width;
    sizes.ScaleHeight = height;
    sizes.GroupTiles = tiles;
    sizes.LogFeature = log;
    sizes.SplitGroupsFeature = groups;
    return sizes;
}

} // namespace

TEST(SplitWindowLayoutTest, ContentStartsThirtyBelowTheCaptionStrip) {
    EXPECT_EQ(ContentTop(0, SplitNameHeight), 465);
    EXPECT_EQ(ContentTop(0, 500), 530);
}

TEST(SplitWindowLayoutTest, WindowWithTheLogStacksLogGrooveTilesAndStatusBar) {
    const auto places = LayOutWindow(Window(7800, 5700));
    ASSERT_TRUE(places.has_value());
    EXPECT_EQ(places->StatusBar, (TwipsRect{0, 5400, 7800, 300}));
    EXPECT_EQ(places->ImportProgress, (TwipsRect{2060, 5430, 2970, 270}));
    EXPECT_EQ(places->FutureLogStatus, places->ImportProgress);
    EXPECT_EQ(places->KVTStatus, (TwipsRect{0, 5430, 2000, 270}));
    EXPECT_EQ(places->SplitName, (TwipsRect{0, 0, 7800, 435}));
    EXPECT_EQ(places->Players, (TwipsRect{0, 3675, 7800, 1695}));
    ASSERT_TRUE(places->LogPlaced);
    EXPECT_EQ(places->GrooveDark, (TwipsLine{0, 3645, 7800, 3645}));
    EXPECT_EQ(places->GrooveLight, (TwipsLine{0, 3660, 7800, 3660}));
    EXPECT_EQ(places->Log, (TwipsRect{0, 465, 7800, 3120}));
}

TEST(SplitWindowLayoutTest, AtTheMinimumHeightTheLogStillEndsSixtyAboveTheGroove) {
    for (int32_t height : {MinimumHeight, MinimumHeight + 1000, 9000}) {
        const auto places = LayOutWindow(Window(MinimumWidth, height));
        ASSERT_TRUE(places.has_value());
        EXPECT_EQ(places->Log.Bottom(), places->GrooveDark.Y1 - 60) << height;
        EXPECT_GT(places->Log.Height, 0) << height;
        EXPECT_EQ(places->Log.Top, 465);
        EXPECT_EQ(places->Players.Bottom(), places->StatusBar.Top - 30);
    }
}

TEST(SplitWindowLayoutTest, WithoutTheLogTheTilesFillTheContent) {
    const auto places = LayOutWindow(Window(7800, 5700, false));
    ASSERT_TRUE(places.has_value());
    EXPECT_FALSE(places->LogPlaced);
    EXPECT_EQ(places->Players, (TwipsRect{0, 465, 7800, 5700 - 300 - 465 - 30}));
    EXPECT_EQ(places->StatusBar, (TwipsRect{0, 5400, 7800, 300}));
}

TEST(SplitWindowLayoutTest, NothingMovesWhileMinimised) {
    WindowSizes sizes = Window(7800, 5700);
    sizes.Minimised = true;
    EXPECT_FALSE(LayOutWindow(sizes).has_value());
}

TEST(SplitWindowLayoutTest, TilesStandInOneRowUnderTheLogTile) {
    const auto places = LayOutTiles(Area(7999, 1695, 4));
    ASSERT_TRUE(places.has_value());
    EXPECT_EQ(places->LogPlayer, (TwipsRect{0, 0, 7999, 855}));
    EXPECT_THAT(places->GroupPlayers,
                ::testing::ElementsAre(TwipsRect{0, 915, 1999, 780}, TwipsRect{1999, 915, 1999, 780},
                                       TwipsRect{3998, 915, 1999, 780}, TwipsRect{5997, 915, 1999, 780}));

    // Before the settings load tiles 2 to 4, the first one takes the whole row.
    const auto single = LayOutTiles(Area(8000, 1695, 1));
    ASSERT_TRUE(single.has_value());
    EXPECT_THAT(single->GroupPlayers, ::testing::ElementsAre(TwipsRect{0, 915, 8000, 780}));
}

TEST(SplitWindowLayoutTest, WithoutTheLogTheTilesMakeATwoByTwoGrid) {
    for (bool groups : {true, false}) {
        const auto places = LayOutTiles(Area(8001, 3001, 4, false, groups));
        ASSERT_TRUE(places.has_value());
        EXPECT_FALSE(places->LogPlayer.has_value());
        // Halves rounded to the even neighbour.
        EXPECT_THAT(places->GroupPlayers,
                    ::testing::ElementsAre(TwipsRect{0, 0, 4000, 1500}, TwipsRect{4000, 0, 4000, 1500},
                                           TwipsRect{0, 1500, 4000, 1500},
                                           TwipsRect{4000, 1500, 4000, 1500}));
    }
}

TEST(SplitWindowLayoutTest, WithoutSplitGroupsTheLogTileIsAlone) {
    const auto places = LayOutTiles(Area(8000, 1695, 4, true, false));
    ASSERT_TRUE(places.has_value());
    EXPECT_EQ(places->LogPlayer, (TwipsRect{0, 0, 8000, 1695}));
    EXPECT_TRUE(places->GroupPlayers.empty());
}

TEST(SplitWindowLayoutTest, NarrowAreasAreNotLaidOut) {
    EXPECT_FALSE(LayOutTiles(Area(1999, 1695, 4)).has_value());
    EXPECT_FALSE(LayOutTiles(Area(1999, 3000, 4, false)).has_value());
    EXPECT_TRUE(LayOutTiles(Area(2000, 1695, 4)).has_value());
    EXPECT_FALSE(LayOutLogTile(1999, 855, 1200).has_value());
}

TEST(SplitWindowLayoutTest, TheLogTileHasItsListAboveItsBar) {
    const auto places = LayOutLogTile(3000, 855, 1200);
    ASSERT_TRUE(places.has_value());
    EXPECT_EQ(places->Frame, (TwipsRect{0, 0, 3000, 855}));
    EXPECT_EQ(places->Progress, (TwipsRect{90, 450, 2820, 315}));
    EXPECT_TRUE(places->ListShown);
    EXPECT_EQ(places->List, (TwipsRect{90, 90, 2820, 345}));
    EXPECT_EQ(places->DescriptionWidth, 2820 - 90 - 225 - 1200);
    // A tile with no room for a list above its bar shows the bar alone.
    for (const int32_t height : {495, 400}) {
        const auto low = LayOutLogTile(3000, height, 1200);
        ASSERT_TRUE(low.has_value());
        EXPECT_FALSE(low->ListShown) << height;
        EXPECT_EQ(low->List.Height, 0) << height;
        EXPECT_EQ(low->Progress.Bottom(), height - 90) << height;
    }
}

TEST(SplitWindowLayoutTest, TheLogTileGrowsWithItsListAndTheLogViewGivesWayForIt) {
    // The tile keeps its designed height until the list needs more; the group tiles' row
    // keeps its height under it.
    EXPECT_EQ(LogPlayerHeightFor(0), LogPlayerHeight);
    EXPECT_EQ(LogPlayerHeightFor(345), LogPlayerHeight);
    EXPECT_EQ(LogPlayerHeightFor(1000), 1510);
    EXPECT_EQ(PlayersHeightFor(LogPlayerHeight, true), PlayersHeight);
    EXPECT_EQ(PlayersHeightFor(1510, true), PlayersHeight + 1510 - LogPlayerHeight);
    EXPECT_EQ(PlayersHeightFor(1510, false), PlayersHeight);
    EXPECT_EQ(PlayersHeightFor(2000, false), 2000);

    TileAreaSizes area = Area(8000, PlayersHeightFor(1510, true), 4);
    area.LogPlayerHeight = 1510;
    const auto tiles = LayOutTiles(area);
    ASSERT_TRUE(tiles.has_value());
    EXPECT_EQ(tiles->LogPlayer, (TwipsRect{0, 0, 8000, 1510}));
    EXPECT_EQ(tiles->GroupPlayers.at(0), (TwipsRect{0, 1570, 2000, 780}));
    const auto inside = LayOutLogTile(8000, 1510, 1200);
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(inside->List.Height, 1000);

    // The window's log view gives up the difference; in a window too low for both it shrinks
    // to nothing rather than the tiles being cut.
    WindowSizes sizes = Window(7800, 5700);
    const int32_t before = LayOutWindow(sizes)->Log.Height;
    sizes.PlayersHeight = PlayersHeightFor(1510, true);
    EXPECT_EQ(LayOutWindow(sizes)->Log.Height, before - (1510 - LogPlayerHeight));
    sizes.PlayersHeight = 5000;
    const auto low = LayOutWindow(sizes);
    EXPECT_EQ(low->Log.Height, 0);
    EXPECT_EQ(low->Players.Bottom(), low->StatusBar.Top - 30);
}

namespace {

// What the program's fonts need at 96 dpi: the log player tile's list frame and header and a
// row of it, a group tile showing its caption above its bar, and two lines of the log view.
TileNeeds ProgramNeeds() {
    TileNeeds needs;
    needs.ListChrome = 285;
    needs.ListRow = 270;
    needs.GroupTileLeast = 720;
    return needs;
}
constexpr int32_t kLeastLog = 570;
constexpr int32_t kStatusBar = 330;

WindowSizes ProgramWindow(int32_t width, int32_t height) {
    WindowSizes sizes = Window(width, height);
    sizes.StatusBarHeight = kStatusBar;
    sizes.Arrangements = TileArrangements(ProgramNeeds(), true, true);
    sizes.LeastLogHeight = kLeastLog;
    return sizes;
}

} // namespace

// In a lower window the tiles give way in order: the group tiles down to their least, then the
// log player tile's list, all of it, leaving its bar; the fullest arrangement comes first.
TEST(SplitWindowLayoutTest, TheTilesGiveWayInOrderAsTheWindowGetsLower) {
    const int32_t fullTile = 90 + 285 + 3 * 270 + 15 + 15 + 315 + 90;
    ASSERT_EQ(fullTile, 1620);
    EXPECT_THAT(TileArrangements(ProgramNeeds(), true, true),
                ::testing::ElementsAre(TileArrangement{3, 1620, 1620 + 60 + 780},
                                       TileArrangement{3, 1620, 1620 + 60 + 720},
                                       TileArrangement{0, 495, 495 + 60 + 720}));
    // Without the split groups the log player tile is alone, never lower than designed.
    EXPECT_THAT(TileArrangements(ProgramNeeds(), true, false),
                ::testing::ElementsAre(TileArrangement{3, 1620, 1695}, TileArrangement{0, 495, 495}));
    // Group tiles whose caption needs more than the designed row keep what it needs.
    TileNeeds large = ProgramNeeds();
    large.GroupTileLeast = 900;
    EXPECT_THAT(TileArrangements(large, true, true),
                ::testing::ElementsAre(TileArrangement{3, 1620, 1620 + 60 + 900},
                                       TileArrangement{0, 495, 495 + 60 + 900}));
    // Without the log the group tiles' grid is two of them high at least.
    EXPECT_THAT(TileArrangements(ProgramNeeds(), false, true),
                ::testing::ElementsAre(TileArrangement{0, 0, 1440}));
}

TEST(SplitWindowLayoutTest, TheWindowTakesTheFullestArrangementThatLeavesTheLogItsLeast) {
    // Above the tiles: the caption strip and its 30 (465), the log view, its 60 to the groove
    // and the groove's 30; under them 30 and the status bar.
    const int32_t around = 465 + 60 + 30 + 30 + kStatusBar;
    const struct {
        int32_t height;
        int32_t rows;
        int32_t players;
    } cases[] = {
        {around + kLeastLog + 2460, 3, 2460},     // designed, the log view at its least
        {around + kLeastLog + 2460 - 1, 3, 2400}, // a twip less: the group tiles at their least
        {around + kLeastLog + 2400, 3, 2400},
        {around + kLeastLog + 2400 - 1, 0, 1275}, // the list gives way
        {around + kLeastLog + 1275, 0, 1275},
        {around + 1275 - 300, 0, 1275}, // lower still: the log view shrinks, to nothing
    };
    for (const auto& c : cases) {
        const auto places = LayOutWindow(ProgramWindow(4000, c.height));
        ASSERT_TRUE(places.has_value()) << c.height;
        EXPECT_EQ(places->Arrangement.ListRows, c.rows) << c.height;
        EXPECT_EQ(places->Players.Height, c.players) << c.height;
        EXPECT_EQ(places->Log.Height, std::max(0, c.height - around - c.players)) << c.height;
        EXPECT_EQ(places->Players.Bottom(), places->StatusBar.Top - 30) << c.height;
        EXPECT_EQ(places->StatusBar.Bottom(), c.height) << c.height;
    }
    EXPECT_EQ(LeastWindowHeight(ProgramWindow(4000, 9000)), around + kLeastLog + 1275);
    WindowSizes noLog = ProgramWindow(4000, 9000);
    noLog.LogFeature = false;
    noLog.Arrangements = TileArrangements(ProgramNeeds(), false, true);
    EXPECT_EQ(LeastWindowHeight(noLog), 465 + 1440 + 30 + kStatusBar);
}

// The split windows tiled in the main window at the screen sizes of a studio, with four and
// with twelve splits: every window fits its cell (none stands over the next), and in each the
// caption strip, the log view with two lines at least, the tiles and the status bar stand
// whole, one under the other.
TEST(SplitWindowLayoutTest, OnEveryScreenEverySplitsPartsStayInSight) {
    const struct {
        const char* screen;
        int32_t areaWidth;  // the main window's area for the split windows, with the
        int32_t areaHeight; // split-group panel shown, as the program finds it
        int16_t splits;
        int32_t rows; // the log player tile's list rows each window shows
    } cases[] = {
        {"1280x720", 16275, 9345, 4, 3},   {"1280x720", 16275, 9345, 12, 0},
        {"1366x768", 17565, 10065, 4, 3},  {"1366x768", 17565, 10065, 12, 0},
        {"1920x1080", 25875, 14745, 4, 3}, {"1920x1080", 25875, 14745, 12, 3},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.screen) + ", " + std::to_string(c.splits) + " splits";
        const std::vector<SplitTile> tiles =
            cApplicationController::TileSplitWindows(c.splits, c.areaWidth, c.areaHeight);
        ASSERT_EQ(tiles.size(), static_cast<std::size_t>(c.splits)) << name;
        for (const SplitTile& tile : tiles) {
            const std::string window = name + ", split " + std::to_string(tile.SplitNumber);
            WindowSizes sizes = ProgramWindow(tile.Width, tile.Height);
            EXPECT_GE(tile.Width, MinimumWidth) << window;
            EXPECT_LE(LeastWindowHeight(sizes), tile.Height) << window;
            EXPECT_LE(tile.Left + tile.Width, c.areaWidth) << window;
            EXPECT_LE(tile.Top + tile.Height, c.areaHeight) << window;
            const auto places = LayOutWindow(sizes);
            ASSERT_TRUE(places.has_value()) << window;
            EXPECT_EQ(places->Arrangement.ListRows, c.rows) << window;
            EXPECT_EQ(places->SplitName.Top, 0) << window;
            EXPECT_LE(places->SplitName.Bottom(), places->Log.Top) << window;
            EXPECT_GE(places->Log.Height, kLeastLog) << window;
            EXPECT_LT(places->Log.Bottom(), places->Players.Top) << window;
            EXPECT_GE(places->Players.Height - places->Arrangement.LogPlayerHeight - 60, 720) << window;
            EXPECT_LT(places->Players.Bottom(), places->StatusBar.Top) << window;
            EXPECT_EQ(places->StatusBar.Bottom(), tile.Height) << window;
        }
    }
}

// The status bar's panels: as designed where the future-log panel's text fits; in a narrow
// window each as wide as its text; false where not even that fits.
TEST(SplitWindowLayoutTest, StatusPanelsKeepTheirTextsWhole) {
    const struct {
        int32_t bar;
        StatusPanelWidths needs;
        bool fits;
        StatusPanelWidths widths;
    } cases[] = {
        {8000, {1700, 1500, 900}, true, {1800, 5000, 1200}}, // as designed
        {8000, {2400, 1500, 900}, true, {2400, 4400, 1200}}, // a long content-server text
        {4380, {1710, 1635, 990}, true, {1710, 1680, 990}},  // each as wide as its text
        {4054, {1710, 1635, 990}, false, {1710, 1354, 990}}, // too narrow for them all
        {4500, {1710, 1500, 990}, true, {1800, 1500, 1200}}, // designed, just
    };
    for (const auto& c : cases) {
        StatusPanelWidths widths;
        EXPECT_EQ(LayOutStatusPanels(c.bar, c.needs, widths), c.fits) << c.bar;
        EXPECT_EQ(widths, c.widths) << c.bar;
        EXPECT_EQ(widths.KVT + widths.Status + widths.Remote, c.bar) << c.bar;
    }
}
