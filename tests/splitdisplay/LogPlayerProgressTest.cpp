// The log player tile's bar: the played part's colour by the time left, the state after the
// extro, the marks between items, the time text of a closed player and when it is redrawn.
#include "splitdisplay/LogPlayerProgress.h"
#include "controls/ControlUnits.h"
#include "splitdisplay/ProgressView.h"

#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

#include <gmock/gmock.h>

#include <set>

namespace {

using ::testing::ElementsAre;

// A player in the play state with an item of 60 s of audio, 30 s in.
PlayerSnapshot PlayingWithRemaining(int32_t state, float remaining) {
    PlayerSnapshot player;
    player.Status = PlayerStatus::Playing;
    player.PlayState = state;
    // Halfway through the 60 s, so a bar 600 wide has a played part of 300.
    player.Position = 30;
    player.Length = 60;
    // Set by the caller and not worked out from position and length, so a test can vary the colour
    // or the text while the bar's width stays put.
    player.SecondsRemaining = remaining;
    player.HasItem = true;
    player.TotalLength = 60;
    player.AudioLength = 60;
    // The audio ends where the item ends, so there is no tail after the extro unless a test
    // shortens AudioLength.
    player.EndPosition = 60;
    return player;
}

// The log length can be left out by tests that depend on the audio length alone. No media item is
// attached.
LogItemPtr Item(const std::string& reference, float audioLength, float logLength = 0) {
    auto item = std::make_shared<LogItem>();
    item->SetHDReference(reference);
    item->SetAudioLength(audioLength);
    item->SetLogLength(logLength);
    return item;
}

} // namespace

TEST(LogPlayerProgressTest, PlayedPartColourFollowsTheTimeLeft) {
    // Worked out with the same helper, so the expected colour follows any change in the shading.
    const int32_t blueShade = static_cast<int32_t>(GeneralHelper::ShadeColour(0xFF0000));
    struct Case {
        float Remaining;
        int32_t Colour;
    };
    // The values stand on either side of the limits, and each limit belongs to the more urgent
    // colour: 5 is red and 5.5 yellow, 9 is yellow and 9.5 blue.
    const Case cases[] = {{5.5f, ProgressPicture::Yellow},
                          {5, ProgressPicture::Red},
                          {9.5f, blueShade},
                          {9, ProgressPicture::Yellow},
                          {0.5f, ProgressPicture::Red}};
    for (int32_t state : {5, 10, 15}) {
        for (const Case& c : cases) {
            // A new object for each case: one that has drawn before returns false when width and
            // text are the same, and would leave the new picture unfilled.
            LogPlayerProgress progress;
            ProgressPicture picture;
            ASSERT_TRUE(progress.DrawProgress(PlayingWithRemaining(state, c.Remaining), nullptr, false, 600,
                                              315, false, picture));
            EXPECT_EQ(picture.PlayedColour, c.Colour) << state << " " << c.Remaining;
            EXPECT_EQ(picture.Played, 300) << state;
            EXPECT_TRUE(picture.Drawn);
        }
    }
}

TEST(LogPlayerProgressTest, AfterTheExtroTheTailFillsInYellow) {
    PlayerSnapshot player = PlayingWithRemaining(20, 5);
    player.AudioLength = 50;
    player.Position = 55;
    LogPlayerProgress progress;
    ProgressPicture picture;
    ASSERT_TRUE(progress.DrawProgress(player, nullptr, false, 600, 315, false, picture));
    // With 5 s left the other playing states would show red; this state does not go by the time
    // left.
    EXPECT_EQ(picture.PlayedColour, ProgressPicture::Yellow);
    // The bar now measures the tail alone: (55 - 50) of the (60 - 50) seconds after the audio,
    // half of 600.
    EXPECT_EQ(picture.Played, 300);
    // With no tail after the extro the bar is full.
    player.AudioLength = 60;
    // The tail's length is now 60 - 60 = 0, which gives no share to work out. The width goes from
    // 300 to 600, so the same object draws again without being forced.
    ASSERT_TRUE(progress.DrawProgress(player, nullptr, false, 600, 315, false, picture));
    EXPECT_EQ(picture.Played, 600);
}

TEST(LogPlayerProgressTest, APlayingStateWithoutAnItemShowsNoPlayedPart) {
    for (int32_t state : {5, 10, 15, 20}) {
        PlayerSnapshot player = PlayingWithRemaining(state, 3);
        // Position and length still say halfway, and state 20 without a tail would fill the bar,
        // so the 0 below comes from the missing item alone.
        player.HasItem = false;
        LogPlayerProgress progress;
        ProgressPicture picture;
        ASSERT_TRUE(progress.DrawProgress(player, nullptr, false, 600, 315, false, picture));
        EXPECT_EQ(picture.Played, 0) << state;
    }
}

TEST(LogPlayerProgressTest, MarksStandAfterEveryItemButTheLast) {
    ItemList items;
    items.Add(Item("1", 10));
    items.Add(Item("2", 20));
    items.Add(Item("3", 30));
    ASSERT_EQ(items.TotalLength(true), 60);
    LogPlayerProgress progress;
    ProgressPicture picture;
    ASSERT_TRUE(progress.DrawProgress(PlayingWithRemaining(10, 20), &items, false, 600, 315, false, picture));
    // Each mark stands at the audio summed so far: 10 of 60 s at 100, 30 of 60 s at 300. The third
    // item would end at 600, the bar's own end.
    EXPECT_THAT(picture.Marks, ElementsAre(100, 300));
}

TEST(LogPlayerProgressTest, AClosedPlayerShowsWhatTheBreakWillLast) {
    ItemList items;
    items.Add(Item("1", 10, 12));
    items.Add(Item("2", 20, 22));
    items.Add(Item("3", 30, 32));
    // It has no audio or log length, so it adds nothing to either sum; it brings only the target
    // of 120 s.
    auto stretch = Item("TSTRETCH", 0);
    stretch->SetTargetLength(120);
    items.Add(stretch);
    PlayerSnapshot closed;

    struct Case {
        bool Stretch;
        bool WithTarget;
        std::string Text;
    };
    // When stretching, the target wins if there is one, else the log lengths count: 12 + 22 + 32 =
    // 66. Without stretching the target is ignored and the audio counts: 10 + 20 + 30 = 60.
    const Case cases[] = {
        {true, true, DateTimeHelper::SecondsToText(120, 23)},
        {true, false, DateTimeHelper::SecondsToText(66, 23)},
        {false, true, DateTimeHelper::SecondsToText(60, 23)},
    };
    for (const Case& c : cases) {
        // A copy, because the second case removes the stretch item and the third needs it again.
        ItemList list = items;
        if (!c.WithTarget) {
            list.Remove(4);
        }
        LogPlayerProgress progress;
        ProgressPicture picture;
        ASSERT_TRUE(progress.DrawProgress(closed, &list, c.Stretch, 600, 315, false, picture));
        EXPECT_EQ(picture.RightText, c.Text) << c.Stretch << c.WithTarget;
        EXPECT_EQ(picture.Played, 0);
        // Not an exact match: with the stretch item in the list the third item is no longer the
        // last, so it may have a mark too.
        EXPECT_THAT(picture.Marks, ::testing::IsSupersetOf({100, 300}));
    }
}

TEST(LogPlayerProgressTest, ItemsOfAnHourOrMoreShowHours) {
    struct Case {
        bool HasItem;
        float Total;
        int32_t Code;
    };
    // The item's total length picks the format, not the 100 s left that are shown. Exactly 3600
    // already has hours, and without an item the total does not count, even at 4000.
    const Case cases[] = {{true, 3600, 22}, {true, 3599.5f, 23}, {false, 4000, 23}};
    for (const Case& c : cases) {
        PlayerSnapshot player = PlayingWithRemaining(10, 100);
        player.HasItem = c.HasItem;
        player.TotalLength = c.Total;
        LogPlayerProgress progress;
        ProgressPicture picture;
        ASSERT_TRUE(progress.DrawProgress(player, nullptr, false, 600, 315, false, picture));
        EXPECT_EQ(picture.RightText, DateTimeHelper::SecondsToText(100, c.Code)) << c.Total;
        // This and the text's top hold for the size 600 by 315 passed above; work them out again
        // if those arguments change.
        EXPECT_EQ(picture.RightTextEnd, 480);
        EXPECT_EQ(picture.TextTop, 30);
    }
    // Nothing left to play: the item's length is shown.
    PlayerSnapshot player = PlayingWithRemaining(20, 0);
    LogPlayerProgress progress;
    ProgressPicture picture;
    ASSERT_TRUE(progress.DrawProgress(player, nullptr, false, 600, 315, false, picture));
    EXPECT_EQ(picture.RightText, DateTimeHelper::SecondsToText(60, 23));
}

TEST(LogPlayerProgressTest, RedrawsOnlyWhenWidthOrTextChange) {
    LogPlayerProgress progress;
    // No real width is -1, so the first draw differs from the remembered state.
    EXPECT_EQ(progress.LastBarWidth(), -1);
    ProgressPicture picture;
    PlayerSnapshot player = PlayingWithRemaining(10, 30);
    ASSERT_TRUE(progress.DrawProgress(player, nullptr, false, 600, 315, false, picture));
    // A mark of the test's own: a call that returns false must leave the picture as it was.
    picture.LeftText = "untouched";
    // Same width, same text.
    player.Position = 30.02;
    // 30.02 of 60 s gives 300.2, which is still 300 in whole units.
    EXPECT_FALSE(progress.DrawProgress(player, nullptr, false, 600, 315, false, picture));
    EXPECT_EQ(picture.LeftText, "untouched");
    // The flag forces a draw though neither width nor text has changed.
    EXPECT_TRUE(progress.DrawProgress(player, nullptr, false, 600, 315, true, picture));
    // The width changes.
    player.Position = 40;
    // 40 of 60 s makes the width 400, while the time left, and so the text, stays the same.
    EXPECT_TRUE(progress.DrawProgress(player, nullptr, false, 600, 315, false, picture));
    EXPECT_EQ(progress.LastBarWidth(), 400);
    // Only the text changes.
    player.SecondsRemaining = 20;
    EXPECT_TRUE(progress.DrawProgress(player, nullptr, false, 600, 315, false, picture));
    EXPECT_EQ(progress.LastTimeText(), DateTimeHelper::SecondsToText(20, 23));
    // Forgets the last width and text, so the same player is drawn again without force.
    progress.Reset();
    EXPECT_TRUE(progress.DrawProgress(player, nullptr, false, 600, 315, false, picture));
}

TEST(LogPlayerProgressTest, BarsWiderThanSixteenBitsKeepTheirWidth) {
    LogPlayerProgress progress;
    ProgressPicture picture;
    PlayerSnapshot player = PlayingWithRemaining(10, 30);
    player.Position = 60;
    ASSERT_TRUE(progress.DrawProgress(player, nullptr, false, 40000, 315, false, picture));
    EXPECT_EQ(picture.Played, 40000);
    EXPECT_EQ(progress.LastBarWidth(), 40000);
    // The remembered width has to equal the new one. Cut to 16 signed bits, 40000 would be kept as
    // -25536, and every call would draw again.
    EXPECT_FALSE(progress.DrawProgress(player, nullptr, false, 40000, 315, false, picture));
}

TEST(LogPlayerProgressColoursTest, TheBarsTextsReadOnEveryColourTheBarsCanShow) {
    // Every played colour of the log and group bars (by the time left, in the intro and past
    // the extro) and the unplayed part.
    std::set<int32_t> backs = {ProgressPicture::ButtonFace, ProgressPicture::Red, ProgressPicture::Yellow,
                               ProgressPicture::LightGreen};
    // Half seconds are exact in a float, so the loop meets the colour limits 5 and 9 and the end
    // at 60 exactly. The set keeps each colour once.
    for (float left = 0; left <= 60; left += 0.5f) {
        backs.insert(LogPlayerProgress::RemainingColour(left));
    }
    for (const int32_t back : backs) {
        const int32_t text = ProgressView::TextColourOn(back);
        EXPECT_GE(ControlUnits::ContrastRatio(text, back), ControlUnits::ReadableContrast)
            << std::hex << back;
        // The window text, or the clearest there is: no grey that only just passes.
        EXPECT_TRUE(text == ControlUnits::SystemWindowText || text == ProgressPicture::Black ||
                    text == ProgressPicture::White)
            << std::hex << back << " " << text;
    }
    // The dark blue of a long item's time left: white, far clearer than the measure asks.
    const int32_t blue = LogPlayerProgress::RemainingColour(30);
    EXPECT_EQ(ProgressView::TextColourOn(blue), ProgressPicture::White);
    EXPECT_GE(ControlUnits::ContrastRatio(ProgressPicture::White, blue), 7.0);
}
