// The engine's one clock on the manual clock: one tick drives every collection that joined,
// collections may come and go in the middle of a tick, and the clock rests while nothing
// plays (unless a recording must be kept up to the clock).
#include "audio/EngineClock.h"
#include "audio/AudioMixer.h"
#include "audio/Players.h"
#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "platform/MessageService.h"
#include "playout/MediaLibrary.h"

#include "AudioTestSignals.h"
#include "support/TestDataRoot.h"

#include <QCoreApplication>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kClockRate = AudioMixer::SampleRate;
constexpr int64_t kClockTickFrames = int64_t{kClockRate} * EngineClock::TickMs / 1000;

class EngineClockTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(FileHelper::CreateFolderPath(Path("Media")));
        ASSERT_TRUE(AudioTestSignals::WriteTone(Path("Media/TONE.wav"), 440, 0.3, kClockRate, 2));
    }

    HDItemPtr Tone() const { return MediaLibrary(Path("Media")).GetItem("TONE"); }

    std::string Recording(int32_t split) const {
        return "wav:" + Path("split" + std::to_string(split) + ".wav");
    }

    // A split's collection, one player on the output, driven by the engine's clock as the
    // program's are.
    static PlayersPtr Join(const std::string& output) {
        auto settings = std::make_shared<AudioSettings>();
        settings->SetNumberPlayers(1);
        settings->SetPlayerOutput(1, output);
        auto players = std::make_shared<Players>();
        EXPECT_TRUE(players->Initialise(settings));
        players->StartTimer();
        return players;
    }

    // The clock moves one tick and the timer's tick runs (on the manual clock it never fires).
    static void Tick() {
        Clock::Advance(EngineClock::TickMs / 1000.0);
        EngineClock::Tick();
    }
};

TEST_F(EngineClockTest, OneTickDrivesEveryJoinedCollectionAndNoOther) {
    std::vector<PlayersPtr> splits;
    std::vector<AudioMixerPtr> recordings;
    for (int32_t split = 1; split <= 3; ++split) {
        splits.push_back(Join(Recording(split)));
        recordings.push_back(AudioMixer::ForName(Recording(split)));
        ASSERT_TRUE(splits.back()->Item(1)->PlayItem(Tone()));
    }
    // The third is ticked by its caller only.
    splits[2]->StopTimer();
    QCoreApplication::sendPostedEvents();
    Tick();
    Tick();
    EXPECT_EQ(recordings[0]->Consumed(), 2 * kClockTickFrames);
    EXPECT_EQ(recordings[1]->Consumed(), 2 * kClockTickFrames);
    EXPECT_EQ(recordings[2]->Consumed(), 0);
    EXPECT_GT(splits[0]->Item(1)->Position(), 0.039);
    EXPECT_GT(splits[1]->Item(1)->Position(), 0.039);
}

TEST_F(EngineClockTest, ACollectionDroppedOrStartedDuringATickIsTickedOnlyWhileItIsJoined) {
    PlayersPtr first = Join(Recording(1));
    PlayersPtr second = Join(Recording(2));
    PlayersPtr third;
    AudioMixerPtr secondRecording = AudioMixer::ForName(Recording(2));
    ASSERT_TRUE(first->Item(1)->PlayItem(Tone()));
    ASSERT_TRUE(second->Item(1)->PlayItem(Tone()));
    QCoreApplication::sendPostedEvents();
    // The first split's handler, ticked first, drops the second split and starts a third.
    bool done = false;
    first->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        if (args.EventReference != PlayerEventCode::Tick || done) {
            return;
        }
        done = true;
        second.reset();
        third = Join(Recording(3));
        ASSERT_TRUE(third->Item(1)->PlayItem(Tone()));
    });
    for (int32_t tick = 0; tick < 5 && !done; ++tick) {
        Tick();
    }
    ASSERT_TRUE(done);
    // The second split's output let go of its recording, which stopped where the clock was.
    const int64_t stoppedAt = secondRecording->Consumed();
    secondRecording.reset();
    EXPECT_EQ(AudioTestSignals::ReadRecording(Path("split2.wav")).Frames(), stoppedAt);
    QCoreApplication::sendPostedEvents();
    Tick();
    EXPECT_EQ(AudioMixer::ForName(Recording(3))->Consumed(), kClockTickFrames);
    EXPECT_GT(third->Item(1)->Position(), 0.019);
}

// While nothing plays, the clock ticks only for outputs that need it.
struct Resting {
    const char* Output;
    int32_t IntervalAfterThePlay;
};

class EngineClockRestTest : public EngineClockTest, public ::testing::WithParamInterface<Resting> {};

TEST_P(EngineClockRestTest, TheClockTicksWhilePlayingAndRestsAfterAsTheOutputNeeds) {
    const std::string output = GetParam().Output[0] == '\0' ? Recording(1) : GetParam().Output;
    PlayersPtr players = Join(output);
    // A recording that has not begun needs nothing yet.
    EXPECT_EQ(EngineClock::Interval(), 0);
    ASSERT_TRUE(players->Item(1)->PlayItem(Tone()));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(EngineClock::Interval(), EngineClock::TickMs);
    // The tone lasts 0.3 s; its end is rendered and played out well within 0.6 s.
    for (int32_t tick = 0; tick < 30; ++tick) {
        Tick();
    }
    EXPECT_NE(players->Item(1)->Status(), PlayerStatus::Playing);
    EXPECT_EQ(EngineClock::Interval(), GetParam().IntervalAfterThePlay);
    // A second play sets the ticks going again.
    ASSERT_TRUE(players->Item(1)->PlayItem(Tone()));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(EngineClock::Interval(), EngineClock::TickMs);
    players->Terminate();
    EXPECT_EQ(EngineClock::Interval(), 0);
}

INSTANTIATE_TEST_SUITE_P(Outputs, EngineClockRestTest,
                         ::testing::Values(Resting{"null", 0}, Resting{"", EngineClock::IdleTickMs}));

// A play's pass cannot write its sound to a recording (the clock has not passed it yet):
// the pass that does follows within milliseconds, not a tick later; a device needs none.
struct FollowingUp {
    const char* Output;
    int32_t FollowUpDue;
};

class EngineClockFollowUpTest : public EngineClockTest, public ::testing::WithParamInterface<FollowingUp> {};

TEST_P(EngineClockFollowUpTest, APlayOnARecordingIsWrittenWithinMillisecondsOfItsPass) {
    const std::string output = GetParam().Output[0] == '\0' ? Recording(1) : GetParam().Output;
    PlayersPtr players = Join(output);
    AudioMixerPtr mixer = AudioMixer::ForName(output);
    // The clock rests at the slow ticks between breaks, as it does before a cued break plays.
    ASSERT_TRUE(players->Item(1)->PlayItem(Tone()));
    QCoreApplication::sendPostedEvents();
    for (int32_t tick = 0; tick < 30; ++tick) {
        Tick();
    }
    ASSERT_NE(players->Item(1)->Status(), PlayerStatus::Playing);
    EXPECT_EQ(EngineClock::FollowUpDue(), 0);
    const int64_t before = mixer->Consumed();
    ASSERT_TRUE(players->Item(1)->PlayItem(Tone()));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(EngineClock::FollowUpDue(), GetParam().FollowUpDue);
    if (GetParam().FollowUpDue == 0) {
        return;
    }
    // The follow-up (on the manual clock the test runs it) writes the play's first frames.
    Clock::Advance(EngineClock::FollowUpMs / 1000.0);
    EngineClock::Tick();
    EXPECT_EQ(EngineClock::FollowUpDue(), 0);
    EXPECT_EQ(mixer->Consumed(), before + int64_t{kClockRate} * EngineClock::FollowUpMs / 1000);
    players->Terminate();
    mixer.reset();
    const AudioTestSignals::Recording written = AudioTestSignals::ReadRecording(Path("split1.wav"));
    const double playAt = static_cast<double>(before) / kClockRate;
    EXPECT_GT(AudioTestSignals::Peak(written, playAt, playAt + EngineClock::FollowUpMs / 1000.0), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Outputs, EngineClockFollowUpTest,
                         ::testing::Values(FollowingUp{"null", 0}, FollowingUp{"", EngineClock::FollowUpMs}));

// A command that plays and has more to do runs the plays' pass itself, before that work: the
// recordings take what the clock passed since the plays without waiting for the posted pass,
// which then finds nothing left to do.
TEST_F(EngineClockTest, APassRunNowWritesThePlaysSoundBeforeTheCommandGoesOn) {
    std::vector<PlayersPtr> splits;
    std::vector<AudioMixerPtr> recordings;
    for (int32_t split = 1; split <= 2; ++split) {
        splits.push_back(Join(Recording(split)));
        recordings.push_back(AudioMixer::ForName(Recording(split)));
        ASSERT_TRUE(splits.back()->Item(1)->PlayItem(Tone()));
    }
    const int64_t before = recordings[0]->Consumed();
    Clock::Advance(0.005);
    EngineClock::PassNow();
    const int64_t passed = int64_t{kClockRate} * 5 / 1000;
    for (const AudioMixerPtr& recording : recordings) {
        EXPECT_EQ(recording->Consumed(), before + passed);
    }
    EXPECT_EQ(EngineClock::FollowUpDue(), EngineClock::FollowUpMs);
    // Nothing is wanted any more: neither a second call nor the posted event writes again.
    Clock::Advance(0.001);
    EngineClock::PassNow();
    QCoreApplication::sendPostedEvents();
    for (const AudioMixerPtr& recording : recordings) {
        EXPECT_EQ(recording->Consumed(), before + passed);
    }
    for (PlayersPtr& players : splits) {
        players->Terminate();
    }
}

TEST_F(EngineClockTest, ARecordingWrittenOnlyAtTheSlowTicksHasNoGapAndIsNeverAheadOfTheClock) {
    PlayersPtr players = Join(Recording(1));
    AudioMixerPtr recording = AudioMixer::ForName(Recording(1));
    ASSERT_TRUE(players->Item(1)->PlayItem(Tone()));
    QCoreApplication::sendPostedEvents();
    for (int32_t tick = 0; tick < 30; ++tick) {
        Tick();
    }
    ASSERT_EQ(EngineClock::Interval(), EngineClock::IdleTickMs);
    // Idle ticks, the last one late.
    Clock::Advance(1);
    EngineClock::Tick();
    EXPECT_EQ(recording->Consumed(), 30 * kClockTickFrames + kClockRate);
    Clock::Advance(2.5);
    EngineClock::Tick();
    EXPECT_EQ(recording->Consumed(), 30 * kClockTickFrames + kClockRate * 7 / 2);
    // The next play follows on the frame.
    ASSERT_TRUE(players->Item(1)->PlayItem(Tone()));
    QCoreApplication::sendPostedEvents();
    for (int32_t tick = 0; tick < 10; ++tick) {
        Tick();
    }
    players->Terminate();
    recording.reset();
    const AudioTestSignals::Recording written = AudioTestSignals::ReadRecording(Path("split1.wav"));
    ASSERT_EQ(written.Frames(), 40 * kClockTickFrames + kClockRate * 7 / 2);
    // Each play's tone is where the clock put it, and only silence between them.
    EXPECT_GT(AudioTestSignals::Peak(written, 0, 0.29), 0.4f);
    EXPECT_EQ(AudioTestSignals::Peak(written, 0.31, 0.6 + 3.5), 0.0f);
    EXPECT_GT(AudioTestSignals::Peak(written, 0.6 + 3.5, 0.6 + 3.5 + 0.19), 0.4f);
}

// The players' events run the breaks on, and the engine's pass raises them: a box that a
// handler asks for there is shown as a notice and a question answers as nobody were there,
// at once, whether the pass follows a play or the clock's tick; the same asked for by the
// user's own command still wait for the user.
TEST_F(EngineClockTest, ABoxAskedForInTheEnginesPassIsANoticeAndHoldsNothingUp) {
    PlayersPtr players = Join(Recording(1));
    std::string asking;
    std::vector<int32_t> answers;
    const auto ask = [&] {
        MessageService::Show(asking, MessageService::Buttons::OK, MessageService::Icon::Exclamation,
                             "Playout");
        answers.push_back(MessageService::Show(asking + " Go on?", MessageService::Buttons::YesNo,
                                               MessageService::Icon::Question, "Playout"));
        asking.clear();
    };
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        if (args.EventReference == PlayerEventCode::Tick && !asking.empty()) {
            ask();
        }
    });
    Messages.ShowAnswers = {MessageService::Ok, MessageService::No};
    ASSERT_TRUE(players->Item(1)->PlayItem(Tone()));
    asking = "The play's pass.";
    // A pass that comes a tick event's interval after the play (a command held the loop).
    Clock::Advance(0.1);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(asking.empty()) << "no tick event was raised in the play's pass";
    asking = "The clock's pass.";
    for (int32_t tick = 0; tick < 10 && !asking.empty(); ++tick) {
        Tick();
    }
    ASSERT_TRUE(asking.empty()) << "no tick event was raised in the clock's passes";
    asking = "The user's command.";
    ask();
    players->Terminate();

    ASSERT_EQ(Messages.Messages.size(), 4u);
    EXPECT_EQ(Messages.Messages[0].Text, "The play's pass.");
    EXPECT_FALSE(Messages.Messages[0].Modal);
    EXPECT_EQ(Messages.Messages[1].Text, "The clock's pass.");
    EXPECT_FALSE(Messages.Messages[1].Modal);
    EXPECT_EQ(Messages.Messages[2].Text, "The user's command.");
    EXPECT_TRUE(Messages.Messages[2].Modal);
    EXPECT_EQ(Messages.Messages[3].Text, "The user's command. Go on?");
    EXPECT_TRUE(Messages.Messages[3].Modal);
    // The headless answer in the engine's passes, the user's own at the command.
    EXPECT_EQ(answers, (std::vector<int32_t>{MessageService::Yes, MessageService::Yes, MessageService::No}));
}

} // namespace
