// The split window's layout: the content top, the status bar and its panels, the log view and
// the groove over the tile area, the tiles in one row or two by two, and the log tile's inside.
#include "splitdisplay/SplitWindowLayout.h"

#include <gmock/gmock.h>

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
    EXPECT_EQ(places->List, (TwipsRect{90, 90, 2820, 345}));
    EXPECT_EQ(places->DescriptionWidth, 2820 - 90 - 225 - 1200);
    // A tile too low for a list keeps a list 90 high.
    const auto low = LayOutLogTile(3000, 400, 1200);
    ASSERT_TRUE(low.has_value());
    EXPECT_EQ(low->List.Height, 90);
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
