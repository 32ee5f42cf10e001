// The split-group tile: the countdown to the HDInEn point, the colours of the intro, the seek
// of a right click, the tile's size corrections, the caption and its cut, a new player, the
// drag start and the point a drop on the bar is handed on with.
#include "splitdisplay/CGPlayerModel.h"

#include "platform/DateTimeHelper.h"
#include "splitdisplay/SplitWindowLayout.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

// Every character 100 twips wide.
int32_t FixedWidth(const std::string& text) {
    return static_cast<int32_t>(text.size()) * 100;
}

PlayerSnapshot Playing(int32_t state, double position, float introEnd) {
    PlayerSnapshot player;
    player.Status = PlayerStatus::Playing;
    player.PlayState = state;
    player.Position = position;
    player.Length = 200;
    player.SecondsRemaining = 3;
    player.HasItem = true;
    player.Reference = "4711";
    player.Title = "Jingle";
    player.TotalLength = 200;
    player.AudioLength = 200;
    player.EndPosition = 200;
    player.HDInEnValue = introEnd;
    return player;
}

} // namespace

TEST(CGPlayerModelTest, CountdownToTheIntroEndRoundsUp) {
    struct Case {
        double Position;
        float IntroEnd;
        std::string Text;
    };
    // The seconds to the HDInEn point: 2.3, 99, 99.5, 0.4 and -0.5.
    const Case cases[] = {
        {10, 12.3f, "3"}, {10, 109, "99"}, {10, 109.5f, "99+"}, {10, 10.4f, "1"}, {10.5, 10, ""},
    };
    for (const Case& c : cases) {
        CGPlayerProgress progress;
        ProgressPicture picture;
        ASSERT_TRUE(progress.DrawProgress(Playing(5, c.Position, c.IntroEnd), 3000, 315, picture));
        EXPECT_EQ(picture.LeftText, c.Text) << c.IntroEnd - c.Position;
    }
}

TEST(CGPlayerModelTest, TheIntroIsRedThenLightGreenWhateverTheTimeLeft) {
    CGPlayerProgress progress;
    ProgressPicture picture;
    ASSERT_TRUE(progress.DrawProgress(Playing(5, 10, 40), 3000, 315, picture));
    EXPECT_EQ(picture.PlayedColour, ProgressPicture::Red);
    // The played part is the item's: 10 of its 200 seconds.
    EXPECT_EQ(picture.Played, 150);
    EXPECT_EQ(picture.LeftText, "30");
    EXPECT_EQ(picture.RightText, DateTimeHelper::SecondsToText(3, 23));
    EXPECT_EQ(picture.RightTextEnd, 2880);
    EXPECT_EQ(picture.TextTop, 0);

    PlayerSnapshot player = Playing(10, 50, 40);
    player.SecondsRemaining = 100;
    ASSERT_TRUE(progress.DrawProgress(player, 3000, 315, picture));
    EXPECT_EQ(picture.PlayedColour, ProgressPicture::LightGreen);
    EXPECT_EQ(picture.Played, 750);
    EXPECT_EQ(picture.LeftText, "");
    // Nothing changed: nothing to redraw.
    EXPECT_FALSE(progress.DrawProgress(player, 3000, 315, picture));
}

// A split group plays as the engine reports it, a tick every 20 ms: past the intro (state 10)
// until the last ten seconds before the extro (state 15). From the first second on the bar
// shows the item playing, and the time left on it is the engine's, whole second by second.
TEST(CGPlayerModelTest, APlayingGroupShowsItsProgressAndCountsDownEverySecond) {
    struct Case {
        const char* Name;
        float Length;
        float IntroEnd;
        int32_t BarWidth;
    };
    const Case cases[] = {
        // A promo with no intro marker on a tile's bar.
        {"promo without intro", 27, 0, 4000},
        // A long item: its played part moves a twip every 0.6 s, its time left every second.
        {"long item", 600, 8, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CGPlayerModel model(5000, FixedWidth);
        PlayerSnapshot player = Playing(5, 0, c.IntroEnd);
        player.Length = player.TotalLength = player.AudioLength = player.EndPosition = c.Length;
        player.SecondsRemaining = c.Length;
        model.Resize(5000, c.BarWidth, 315, player);
        int32_t lastPlayed = 0;
        for (int32_t tick = 1; tick * 0.02 < c.Length; ++tick) {
            player.Position = tick * 0.02;
            player.SecondsRemaining = static_cast<float>(c.Length - player.Position);
            player.PlayState = player.Position < c.IntroEnd ? 5 : player.SecondsRemaining > 10 ? 10 : 15;
            model.PlayerEvent(PlayerEventCode::Tick, player);
            const ProgressPicture& shown = model.Picture();
            ASSERT_TRUE(shown.Drawn) << player.Position;
            ASSERT_EQ(shown.RightText, DateTimeHelper::SecondsToText(player.SecondsRemaining, 23))
                << player.Position;
            ASSERT_GE(shown.Played, lastPlayed) << player.Position;
            if (player.Position >= 1) {
                ASSERT_GT(shown.Played, 0) << player.Position;
            }
            lastPlayed = shown.Played;
        }
        // At its end the bar is full, to within the last tick.
        EXPECT_GE(lastPlayed, std::floor(c.BarWidth * (c.Length - 0.02) / c.Length));
    }
}

TEST(CGPlayerModelTest, ARightClickSeeksWithinTheItemButNotAtTheRightEdge) {
    PlayerSnapshot player = Playing(15, 10, 0);
    player.StartPosition = 2;
    player.EndPosition = 62;
    struct Case {
        double X;
        bool Seeks;
        double Target;
    };
    const Case cases[] = {{0, true, 2},        {-40, true, 2},   {1500, true, 32},
                          {2999, true, 61.98}, {3000, false, 0}, {3100, false, 0}};
    for (const Case& c : cases) {
        double target = -1;
        EXPECT_EQ(CGPlayerModel::SeekTarget(player, c.X, 3000, target), c.Seeks) << c.X;
        if (c.Seeks) {
            EXPECT_NEAR(target, c.Target, 1e-9) << c.X;
        }
    }
    player.HasItem = false;
    double target = -1;
    EXPECT_FALSE(CGPlayerModel::SeekTarget(player, 0, 3000, target));
}

TEST(CGPlayerModelTest, SmallTilesGrowOneSideAtATime) {
    using SplitWindowLayout::GroupTileCorrectedSize;
    using SplitWindowLayout::TwipsRect;
    using SplitWindowLayout::TwipsSize;
    EXPECT_EQ(GroupTileCorrectedSize(3000, 400), (TwipsSize{3000, 500}));
    EXPECT_EQ(GroupTileCorrectedSize(800, 3000), (TwipsSize{1000, 3000}));
    EXPECT_EQ(GroupTileCorrectedSize(800, 400), (TwipsSize{800, 500}));
    EXPECT_EQ(GroupTileCorrectedSize(800, 500), (TwipsSize{1000, 500}));
    EXPECT_EQ(GroupTileCorrectedSize(1000, 500), std::nullopt);

    const SplitWindowLayout::GroupTilePlaces places = SplitWindowLayout::LayOutGroupTile(2000, 1000, 315);
    EXPECT_EQ(places.Frame, (TwipsRect{0, 0, 2000, 1000}));
    EXPECT_EQ(places.Progress, (TwipsRect{90, 595, 1820, 315}));
}

// A title is cut after a whole word: "Tone advert 3" for "Tone advert 3019" reads as another
// cart's title. A tile with no room for a word shows the cart number alone, without the colon
// that would promise a title.
TEST(CGPlayerModelTest, TheCaptionIsCutAfterAWholeWordWithoutAnEllipsis) {
    PlayerSnapshot player = Playing(15, 10, 0);
    const struct {
        const char* title;
        int32_t frameWidth;
        const char* caption;
    } cases[] = {
        // 1000 wide less the margin of 240 and the reference "4711:": two characters fit, and
        // the line is never wider than the frame.
        {"AB CDEFGHIJ", 1000, "4711:AB\n"},
        {"ABCDEFGHIJ", 1000, "4711\n"},       // not even the first word fits: the cart alone
        {"", 2000, "4711\n"},                 // nor a title there is not
        {"AB  CD EF", 1540, "4711:AB  CD\n"}, // "AB  CD E" fits: the cut "E" goes
        {"AB  CD EF", 1440, "4711:AB  CD\n"}, // "AB  CD " fits: the blank after "CD" goes
        {"AB  CD EF", 1340, "4711:AB  CD\n"}, // "AB  CD" fits, a whole word
        {"AB  CD EF", 1140, "4711:AB\n"},     // "AB  " fits: the blanks after "AB" go
        {"Tone advert 3019", 2140, "4711:Tone advert\n"},
        {"ABCDEFGHIJ", 2000, "4711:ABCDEFGHIJ\n"},
    };
    for (const auto& c : cases) {
        player.Title = c.title;
        EXPECT_EQ(CGPlayerModel::Caption(player, c.frameWidth, FixedWidth), c.caption)
            << c.title << " in " << c.frameWidth;
    }
    EXPECT_EQ(CGPlayerModel::FitTextToWidth("", 500, FixedWidth), "");
    EXPECT_EQ(CGPlayerModel::FitTextToWidth("ABC", 99, FixedWidth), "");

    player.Status = PlayerStatus::Closed;
    EXPECT_EQ(CGPlayerModel::Caption(player, 2000, FixedWidth), "");
    player.Status = PlayerStatus::Cued;
    player.HasItem = false;
    EXPECT_EQ(CGPlayerModel::Caption(player, 2000, FixedWidth), "");
}

TEST(CGPlayerModelTest, ALockedPlayerLeavesTheCaptionEmptyAndTheBarCleared) {
    CGPlayerModel model(2000, FixedWidth);
    model.Resize(2000, 1820, 315, Playing(15, 100, 0));
    model.SetPlayer(Playing(15, 100, 0));
    ASSERT_EQ(model.CaptionText(), "4711:Jingle\n");
    ASSERT_TRUE(model.Picture().Drawn);

    PlayerSnapshot locked;
    locked.Status = PlayerStatus::Locked;
    model.SetPlayer(locked);
    EXPECT_EQ(model.CaptionText(), "");
    EXPECT_FALSE(model.Picture().Drawn);
    EXPECT_EQ(model.LastBarWidth(), -1);
}

TEST(CGPlayerModelTest, PlayerEventsUpdateCaptionAndBar) {
    CGPlayerModel model(2000, FixedWidth);
    PlayerSnapshot player = Playing(15, 50, 0);
    model.Resize(2000, 1820, 315, player);
    EXPECT_EQ(model.LastBarWidth(), 455);
    // A tick with the same width draws nothing new; a later one does.
    model.PlayerEvent(PlayerEventCode::Tick, player);
    EXPECT_EQ(model.LastBarWidth(), 455);
    player.Position = 100;
    model.PlayerEvent(PlayerEventCode::Tick, player);
    EXPECT_EQ(model.Picture().Played, 910);

    // Open clears the bar and shows the caption.
    player.Status = PlayerStatus::Open;
    model.PlayerEvent(PlayerStatus::Open, player);
    EXPECT_FALSE(model.Picture().Drawn);
    EXPECT_EQ(model.CaptionText(), "4711:Jingle\n");
    // Closed empties the caption even while the item is still known.
    player.Status = PlayerStatus::Closed;
    model.PlayerEvent(PlayerStatus::Closed, player);
    EXPECT_EQ(model.CaptionText(), "");
    EXPECT_EQ(model.LastBarWidth(), -1);
    // Codes the tile does not follow change nothing.
    player.Status = PlayerStatus::Cued;
    model.PlayerEvent(PlayerEventCode::VolumeChanged, player);
    EXPECT_EQ(model.CaptionText(), "");
    model.PlayerEvent(PlayerEventCode::ListPositionChanged, player);
    EXPECT_EQ(model.CaptionText(), "4711:Jingle\n");
}

TEST(CGPlayerModelTest, DragStartsOnceThePointLeavesFiveTwips) {
    const PlayerSnapshot player = Playing(15, 10, 0);
    EXPECT_FALSE(CGPlayerModel::DragStarts(player, 103, 104, 100, 100));
    EXPECT_TRUE(CGPlayerModel::DragStarts(player, 104, 104, 100, 100));
    // No press recorded.
    EXPECT_FALSE(CGPlayerModel::DragStarts(player, 400, 400, 0, 0));
    PlayerSnapshot empty = player;
    empty.HasItem = false;
    EXPECT_FALSE(CGPlayerModel::DragStarts(empty, 400, 400, 100, 100));
}

TEST(CGPlayerModelTest, ADropOnTheBarIsHandedOnInTheTilesPoint) {
    int32_t x = 10;
    int32_t y = 10;
    CGPlayerModel::PointInTile(90, 600, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 610);
}
