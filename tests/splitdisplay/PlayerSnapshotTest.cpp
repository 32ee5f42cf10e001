// A real engine player read into the tiles' snapshot and drawn by the group tile's bar: the
// intro countdown and the played part follow the player as the clock moves.
#include "splitdisplay/PlayerSnapshot.h"
#include "splitdisplay/CGPlayerProgress.h"
#include "splitdisplay/LogPlayerProgress.h"

#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "support/TestDataRoot.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <vector>

namespace {

class PlayerSnapshotTest : public PlatformTest {
protected:
    // A media item of that much audio (8 kHz mono) with its intro ending at introEnd.
    HDItemPtr MakeItem(double seconds, float introEnd) {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        const std::string path = Path("tone.wav");
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr);
        if (file != nullptr) {
            const auto frames = static_cast<sf_count_t>(seconds * 8000);
            std::vector<short> samples(static_cast<std::size_t>(frames), 1000);
            sf_writef_short(file, samples.data(), frames);
            sf_close(file);
        }
        auto item = std::make_shared<HDItem>();
        item->SetReference("4711");
        item->SetTitle("Jingle");
        item->SetAudioFile(path);
        item->SetFileLength(seconds);
        item->SetIntroEnd(introEnd);
        return item;
    }

    void Play(Player& player, double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.1) {
            Clock::Advance(0.1);
            player.Tick();
        }
    }
};

} // namespace

TEST_F(PlayerSnapshotTest, AnIdlePlayerHoldsNothing) {
    Player player;
    const PlayerSnapshot snapshot = PlayerSnapshot::Of(player);
    EXPECT_EQ(snapshot.Status, PlayerStatus::Closed);
    EXPECT_FALSE(snapshot.HasItem);
    CGPlayerProgress progress;
    ProgressPicture picture;
    EXPECT_FALSE(progress.DrawProgress(snapshot, 3000, 315, picture));
}

TEST_F(PlayerSnapshotTest, APlayingItemCountsDownToItsIntroEnd) {
    SetNowLocal(2026, 12, 14, 10, 0, 0);
    Player player;
    ASSERT_TRUE(player.PlayItem(MakeItem(60, 20)));
    Play(player, 12.5);

    PlayerSnapshot snapshot = PlayerSnapshot::Of(player);
    EXPECT_EQ(snapshot.Status, PlayerStatus::Playing);
    EXPECT_EQ(snapshot.PlayState, 5);
    EXPECT_NEAR(snapshot.Position, 12.5, 0.01);
    EXPECT_EQ(snapshot.Reference, "4711");
    EXPECT_FLOAT_EQ(snapshot.TotalLength, 60);
    EXPECT_FLOAT_EQ(snapshot.HDInEnValue, 20);
    CGPlayerProgress progress;
    ProgressPicture picture;
    ASSERT_TRUE(progress.DrawProgress(snapshot, 3000, 315, picture));
    EXPECT_EQ(picture.LeftText, "8");
    EXPECT_EQ(picture.PlayedColour, ProgressPicture::Red);
    // The played part is the item's: 12.5 of its 60 seconds.
    EXPECT_EQ(picture.Played, 625);

    // After the intro the countdown is gone and the bar goes on in light green.
    Play(player, 10);
    snapshot = PlayerSnapshot::Of(player);
    EXPECT_EQ(snapshot.PlayState, 10);
    ASSERT_TRUE(progress.DrawProgress(snapshot, 3000, 315, picture));
    EXPECT_EQ(picture.LeftText, "");
    EXPECT_EQ(picture.PlayedColour, ProgressPicture::LightGreen);
    EXPECT_EQ(picture.Played, 1125);
}

TEST_F(PlayerSnapshotTest, AnItemWithoutAnIntroShowsItsPlayFromTheStart) {
    SetNowLocal(2026, 12, 14, 10, 0, 0);
    Player player;
    ASSERT_TRUE(player.PlayItem(MakeItem(27, 0)));
    CGPlayerProgress progress;
    ProgressPicture picture;
    // Second by second up to the last ten seconds: the bar grows and the time left counts down.
    int32_t played = 0;
    for (int32_t second = 1; second <= 17; ++second) {
        Play(player, 1);
        const PlayerSnapshot snapshot = PlayerSnapshot::Of(player);
        ASSERT_TRUE(progress.DrawProgress(snapshot, 3000, 315, picture)) << second;
        EXPECT_GT(picture.Played, played) << second;
        EXPECT_EQ(picture.RightText, DateTimeHelper::SecondsToText(27 - second, 23)) << second;
        played = picture.Played;
    }
}

TEST_F(PlayerSnapshotTest, AStretchedPlayShowsTheRealTimeLeftOnce) {
    SetNowLocal(2026, 12, 14, 10, 0, 0);
    Player player;
    player.SetTimeStretchRatio(1.5f);
    const HDItemPtr item = MakeItem(60, 0);
    // The item follows the player's ratio: 60 s of audio last 90 s.
    item->SetTimeStretchRatio(0);
    ASSERT_TRUE(player.PlayItem(item));
    Play(player, 10);

    // The engine's times are already stretched, so the bar does not stretch them again.
    LogPlayerProgress progress;
    ProgressPicture picture;
    ASSERT_TRUE(progress.DrawProgress(PlayerSnapshot::Of(player), nullptr, false, 600, 315, false, picture));
    EXPECT_EQ(picture.RightText, "1:20");
}
