// The engine's players as heard: recordings of their outputs on the manual clock.
#include "audio/AudioMixer.h"
#include "audio/AudioRingBuffer.h"
#include "audio/Players.h"
#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "playout/MediaLibrary.h"

#include "AudioTestSignals.h"
#include "support/TestDataRoot.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using AudioTestSignals::Peak;
using AudioTestSignals::ReadRecording;
using AudioTestSignals::Recording;
using AudioTestSignals::ToneAmplitude;
using AudioTestSignals::ToneFrequency;

// Plays generated sine tones through the engine on a manually advanced clock, then judges it by
// the sound files it wrote and the events it raised. A typical test makes its carts with ToneCart,
// opens players on "wav:" outputs with Start, and alternates player commands with Run. The handler
// that Start installs fills Events, which FirstAt searches for the moment of a code. Terminate has
// to come before ReadRecording, since a recording gets its data length and its final name when it
// is closed. Lengths, pitches and levels are then compared with figures worked out from the tones.
struct Heard {
    int16_t Player = 0;
    int32_t Code = 0;
    double At = 0;
};

class AudioOutputTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Event times count from here, so a test that has not yet moved the clock starts its play
        // at 0 s.
        m_startMs = Clock::NowUtcMs();
        ASSERT_TRUE(FileHelper::CreateFolderPath(Path("Media")));
    }

    // A cart of the library: a sine tone file.
    HDItemPtr ToneCart(const std::string& reference, double frequency, double seconds,
                       int32_t sampleRate = 48000, int32_t channels = 1, double amplitude = 0.5) {
        // The file has to exist before the library below is asked for it. These checks are EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(AudioTestSignals::WriteTone(Path("Media/" + reference + ".wav"), frequency, seconds,
                                                sampleRate, channels, amplitude));
        HDItemPtr item = MediaLibrary(Path("Media")).GetItem(reference);
        EXPECT_TRUE(item && !item->AudioFile().empty());
        return item;
    }

    std::string WavOutput(const std::string& file) const { return "wav:" + Path(file); }

    // Players are numbered from 1: outputs[0] and volumes[0] belong to player 1. A player without
    // an entry in volumes gets 100, so {100, 50} sets two players and an empty list leaves them
    // all at 100.
    PlayersPtr Start(const std::vector<std::string>& outputs, const std::vector<int16_t>& volumes = {}) {
        auto settings = std::make_shared<AudioSettings>();
        settings->SetNumberPlayers(static_cast<int32_t>(outputs.size()));
        for (std::size_t index = 0; index < outputs.size(); ++index) {
            const auto number = static_cast<int32_t>(index + 1);
            settings->SetPlayerOutput(number, outputs[index]);
            settings->SetPlayerVolume(number, index < volumes.size() ? volumes[index] : int16_t{100});
        }
        auto players = std::make_shared<Players>();
        EXPECT_TRUE(players->Initialise(settings));
        // The handler joins after Initialise, so Events holds nothing raised during it. It
        // captures the fixture, which outlives the players because the tests keep them in local
        // variables.
        players->AddPlayerEventHandler([this](PlayerEventArgs& args) {
            // Tick events are left out so that Events holds just the changes a test looks for.
            if (args.EventReference != PlayerEventCode::Tick) {
                Events.push_back({args.PlayerReference, args.EventReference,
                                  static_cast<double>(Clock::NowUtcMs() - m_startMs) / 1000.0});
            }
        });
        return players;
    }

    // The clock moves on in the program's 20 ms steps, the engine ticked after each.
    static void Run(Players& players, double seconds, double step = 0.02) {
        // Rounded rather than cut off, as a quotient such as 4.3 / 0.02 can come out a hair under
        // 215 and would lose a whole step.
        const int64_t steps = std::llround(seconds / step);
        for (int64_t i = 0; i < steps; ++i) {
            Clock::Advance(step);
            players.Tick();
        }
    }

    static MediaItemList ListOf(const std::vector<HDItemPtr>& items) {
        MediaItemList list;
        for (const HDItemPtr& item : items) {
            // A ratio of 0 on the item leaves the choice to the player: a cart set to 0 follows
            // the player's 1.2. The ratio is written to the shared item itself, not to a copy.
            item->SetTimeStretchRatio(0);
            list.Add(item);
        }
        return list;
    }

    // Searches in order of arrival and takes player statuses and event codes alike, for whichever
    // player raised them. The -1 for a code that never came lies outside the tolerances used here,
    // so a missing event fails its check.
    double FirstAt(int32_t code) const {
        for (const Heard& heard : Events) {
            if (heard.Code == code) {
                return heard.At;
            }
        }
        return -1;
    }

    std::vector<Heard> Events;

private:
    int64_t m_startMs = 0;
};

// Ten recorded seconds at the player's ratio of 1.1 make 11 s, which Run covers in 550 steps.
TEST_F(AudioOutputTest, AStretchedCartLastsItsPlayedLengthAtTheSamePitch) {
    // Recorded at 44.1 kHz in mono: the output converts the rate and the channels too.
    HDItemPtr cart = ToneCart("SINE", 440, 10, 44100, 1);
    cart->SetTimeStretchRatio(0);
    PlayersPtr players = Start({WavOutput("out/stretched.wav")});
    PlayerPtr player = players->Item(1);
    player->SetTimeStretchRatio(1.1f);
    ASSERT_TRUE(player->PlayItem(cart));
    Run(*players, 11);
    EXPECT_EQ(player->Status(), PlayerStatus::Closed);
    // Event times are whole milliseconds, so a tolerance of half a millisecond accepts 11.000 and
    // neither of its neighbours.
    EXPECT_NEAR(FirstAt(PlayerStatus::Closed), 11, 0.0005);
    players->Terminate();

    const Recording recording = ReadRecording(Path("out/stretched.wav"));
    ASSERT_EQ(recording.SampleRate, AudioMixer::SampleRate);
    ASSERT_EQ(recording.Channels, 2);
    EXPECT_NEAR(recording.Seconds(), 11, 0.001);
    // The allowance is 0.88 Hz. Slowing the tone down without keeping its pitch would give 440 /
    // 1.1 = 400 Hz. The second side is measured too, as the mono cart has to reach both.
    EXPECT_NEAR(ToneFrequency(recording, 0.5, 10.5, 0), 440, 440 * 0.002);
    EXPECT_NEAR(ToneFrequency(recording, 0.5, 10.5, 1), 440, 440 * 0.002);
    // The tone fills the whole stretched length, from its start to its end.
    EXPECT_GT(Peak(recording, 0, 0.05), 0.4f);
    // Stops 50 ms short of the end; a cart that ran out early, or was played at its recorded 10 s,
    // would be silent here.
    EXPECT_GT(Peak(recording, 10.9, 10.95), 0.4f);
    // The ".part" file is the recording under way; once closed it remains under its final name
    // alone.
    EXPECT_FALSE(FileHelper::FileExists(Path("out/stretched.wav.part")));
}

TEST_F(AudioOutputTest, ARecordingHoldsEveryFrameTheClockPassedEvenInOneJump) {
    HDItemPtr cart = ToneCart("SINE", 440, 10, 44100, 1);
    cart->SetTimeStretchRatio(1.1f);
    PlayersPtr players = Start({WavOutput("jump.wav")});
    ASSERT_TRUE(players->Item(1)->PlayItem(cart));
    // A single tick has to deliver all 11 s, 528000 frames at 48 kHz. The ratio sits on the cart
    // this time, not on the player.
    Clock::Advance(11);
    players->Tick();
    EXPECT_EQ(players->Item(1)->Status(), PlayerStatus::Closed);
    players->Terminate();

    const Recording recording = ReadRecording(Path("jump.wav"));
    EXPECT_NEAR(recording.Seconds(), 11, 0.001);
    EXPECT_NEAR(ToneFrequency(recording, 0.5, 10.5), 440, 440 * 0.002);
}

TEST_F(AudioOutputTest, AListPlaysItsCartsBackToBackInOrder) {
    const std::vector<HDItemPtr> carts = {ToneCart("A", 300, 1, 48000, 2), ToneCart("B", 600, 1.5, 22050, 1),
                                          ToneCart("C", 900, 1, 48000, 2)};
    PlayersPtr players = Start({WavOutput("list.wav")});
    PlayerPtr player = players->Item(1);
    player->SetTimeStretchRatio(1.2f);
    ASSERT_TRUE(player->ListAddList(ListOf(carts)));
    ASSERT_TRUE(player->List().CueItems(100));
    // Without an item, PlayItem starts the player's own list; on a paused player the same call
    // resumes the play.
    ASSERT_TRUE(player->PlayItem(nullptr));
    Run(*players, 4.3);
    // The carts last 1.2, 1.8 and 1.2 s, so they change at 1.2 and 3.0 s and end at 4.2 s. The
    // tolerance is one 20 ms tick plus a millisecond.
    EXPECT_NEAR(FirstAt(PlayerEventCode::ListPositionChanged), 1.2, 0.021);
    EXPECT_NEAR(FirstAt(PlayerStatus::Closed), 4.2, 0.021);
    players->Terminate();

    // 1.2 s, 1.8 s and 1.2 s, each at its own pitch, then silence to the end.
    const Recording recording = ReadRecording(Path("list.wav"));
    EXPECT_NEAR(recording.Seconds(), 4.3, 0.001);
    EXPECT_NEAR(ToneFrequency(recording, 0.1, 1.1), 300, 3);
    // The windows keep 0.1 s away from the joins at 1.2 and 3.0 s, so that a neighbour's tone does
    // not blur the measured pitch.
    EXPECT_NEAR(ToneFrequency(recording, 1.3, 2.9), 600, 3);
    EXPECT_NEAR(ToneFrequency(recording, 3.1, 4.1), 900, 3);
    EXPECT_EQ(Peak(recording, 4.2, 4.3), 0.0f);
}

TEST_F(AudioOutputTest, AListAtItsRecordedSpeedIsTheCartsSampleForSample) {
    // Both files already have the output's rate and channels, and no ratio is set, so nothing
    // needs converting or stretching.
    const std::vector<HDItemPtr> carts = {ToneCart("A", 300, 0.5, 48000, 2),
                                          ToneCart("B", 700, 0.25, 48000, 2)};
    PlayersPtr players = Start({WavOutput("exact.wav")});
    PlayerPtr player = players->Item(1);
    ASSERT_TRUE(player->ListAddList(ListOf(carts)));
    ASSERT_TRUE(player->PlayItem(nullptr));
    Run(*players, 0.8);
    players->Terminate();

    const Recording recording = ReadRecording(Path("exact.wav"));
    const Recording a = ReadRecording(Path("Media/A.wav"));
    const Recording b = ReadRecording(Path("Media/B.wav"));
    // 0.8 s is 38400 frames, of which the carts fill 24000 + 12000 = 36000; the loop compares
    // those.
    ASSERT_EQ(recording.Frames(), 38400);
    int64_t differing = 0;
    for (int64_t frame = 0; frame < 36000; ++frame) {
        const float expected = frame < 24000 ? a.At(frame) : b.At(frame - 24000);
        // The tolerance is two steps of a 16-bit sample. Differences are counted, so a failure
        // reports how many frames are wrong instead of stopping at the first.
        differing += std::fabs(recording.At(frame) - expected) > 1.0f / 16384 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(AudioOutputTest, ADumpSilencesTheRecordingFromTheNextBuffer) {
    HDItemPtr cart = ToneCart("LONG", 440, 10);
    PlayersPtr players = Start({WavOutput("dump.wav")});
    PlayerPtr player = players->Item(1);
    ASSERT_TRUE(player->PlayItem(cart));
    Run(*players, 3);
    // Between two ticks, as a command from a peer arrives.
    Clock::Advance(0.013);
    // The command comes 13 ms after the last tick, so those 13 ms still belong to the recording: 3
    // + 0.013 + 2 = 5.013 s.
    ASSERT_TRUE(player->CloseItem(0));
    Run(*players, 2);
    players->Terminate();

    const Recording recording = ReadRecording(Path("dump.wav"));
    EXPECT_NEAR(recording.Seconds(), 5.013, 0.001);
    EXPECT_GT(Peak(recording, 2.99, 3.012), 0.45f);
    // Allows 10 ms after the dump for sound already on its way; from 3.023 s on the samples must
    // be exactly zero.
    EXPECT_EQ(Peak(recording, 3.013 + 0.010, 5.013), 0.0f);
}

TEST_F(AudioOutputTest, TwoPlayersOnOneOutputAreMixedAtTheirVolumes) {
    // At 0.4 each, the two tones add up to at most 0.8 and cannot clip, even with both players at
    // full volume.
    HDItemPtr low = ToneCart("LOW", 500, 10, 48000, 1, 0.4);
    HDItemPtr high = ToneCart("HIGH", 1250, 10, 48000, 1, 0.4);
    // Both players name the same file, so their sound meets in one recording. ToneAmplitude
    // measures at one frequency, which tells the players apart: the second, at volume 50, gives
    // 0.4 * 0.5 = 0.2.
    PlayersPtr players = Start({WavOutput("mix.wav"), WavOutput("mix.wav")}, {100, 50});
    ASSERT_TRUE(players->Item(1)->PlayItem(low));
    ASSERT_TRUE(players->Item(2)->PlayItem(high));
    Run(*players, 2);
    players->Item(2)->SetVolume(100);
    Run(*players, 1);
    ASSERT_TRUE(players->Item(1)->CloseItem(0));
    Run(*players, 1);
    players->Terminate();

    const Recording recording = ReadRecording(Path("mix.wav"));
    EXPECT_NEAR(recording.Seconds(), 4, 0.001);
    EXPECT_NEAR(ToneAmplitude(recording, 500, 0.2, 1.8), 0.4, 0.005);
    EXPECT_NEAR(ToneAmplitude(recording, 1250, 0.2, 1.8), 0.2, 0.005);
    // The new volume from the next buffer on; the other player unchanged.
    EXPECT_NEAR(ToneAmplitude(recording, 1250, 2.01, 2.9), 0.4, 0.005);
    EXPECT_NEAR(ToneAmplitude(recording, 500, 2.01, 2.9), 0.4, 0.005);
    // One player dumped, the other plays on.
    EXPECT_NEAR(ToneAmplitude(recording, 500, 3.01, 3.9), 0, 0.005);
    EXPECT_NEAR(ToneAmplitude(recording, 1250, 3.01, 3.9), 0.4, 0.005);
}

TEST_F(AudioOutputTest, APauseIsSilentAndThePlayGoesOnFromWhereItStood) {
    HDItemPtr cart = ToneCart("SINE", 440, 4);
    PlayersPtr players = Start({WavOutput("pause.wav")});
    PlayerPtr player = players->Item(1);
    ASSERT_TRUE(player->PlayItem(cart));
    Run(*players, 1);
    ASSERT_TRUE(player->PauseItem());
    Run(*players, 1);
    ASSERT_TRUE(player->PlayItem(nullptr));
    Run(*players, 3.1);
    // One second played, one paused and the remaining three played end the cart at 5 s.
    EXPECT_NEAR(FirstAt(PlayerStatus::Closed), 5, 0.021);
    players->Terminate();

    const Recording recording = ReadRecording(Path("pause.wav"));
    const Recording source = ReadRecording(Path("Media/SINE.wav"));
    EXPECT_NEAR(recording.Seconds(), 5.1, 0.001);
    EXPECT_EQ(Peak(recording, 1.0, 2.0), 0.0f);
    // Exactly the cart's second second follows the pause.
    for (int64_t frame = 0; frame < 480; ++frame) {
        // Output frame 96000 is 2 s, the end of the pause, and source frame 48000 is 1 s, where
        // the play stopped. The first 10 ms are compared, enough to show a skipped or repeated
        // stretch.
        ASSERT_NEAR(recording.At(96000 + frame), source.At(48000 + frame), 1.0f / 16384) << frame;
    }
    EXPECT_GT(Peak(recording, 4.9, 5.0), 0.45f);
    EXPECT_EQ(Peak(recording, 5.0, 5.1), 0.0f);
}

TEST_F(AudioOutputTest, ARatioChangedWhilePlayingIsHeardFromTheNextBuffer) {
    HDItemPtr cart = ToneCart("SINE", 440, 4, 44100, 1);
    cart->SetTimeStretchRatio(0);
    PlayersPtr players = Start({WavOutput("ratio.wav")});
    PlayerPtr player = players->Item(1);
    ASSERT_TRUE(player->PlayItem(cart));
    Run(*players, 1);
    // One second has played at the recorded speed; the other three last 6 s at ratio 2, so the
    // cart closes at 7 s.
    player->SetTimeStretchRatio(2);
    Run(*players, 6.1);
    EXPECT_NEAR(FirstAt(PlayerStatus::Closed), 7, 0.021);
    players->Terminate();

    const Recording recording = ReadRecording(Path("ratio.wav"));
    EXPECT_NEAR(recording.Seconds(), 7.1, 0.001);
    // Covers the stretched part alone, which would sound at 220 Hz if the pitch followed the
    // speed.
    EXPECT_NEAR(ToneFrequency(recording, 1.5, 6.5), 440, 440 * 0.002);
    EXPECT_GT(Peak(recording, 6.9, 6.98), 0.4f);
    EXPECT_EQ(Peak(recording, 7.0, 7.1), 0.0f);
}

TEST_F(AudioOutputTest, AMoveWithinThePlayingItemIsHeardAtOnceAndEntriesAddedPlayOn) {
    HDItemPtr cart = ToneCart("SINE", 440, 4);
    HDItemPtr added = ToneCart("ADDED", 880, 1);
    PlayersPtr players = Start({WavOutput("move.wav")});
    PlayerPtr player = players->Item(1);
    ASSERT_TRUE(player->ListAddList(ListOf({cart})));
    ASSERT_TRUE(player->PlayItem(nullptr));
    Run(*players, 1);
    // The cue at 1 s leaves one second of the 4 s cart, which therefore ends at 2 s.
    ASSERT_TRUE(player->CueToPosition(3));
    Run(*players, 0.5);
    // Added at 1.5 s, while the cart still plays, so the list has no gap and closes at 3 s instead
    // of 2.
    ASSERT_TRUE(player->ListAddList(ListOf({added})));
    Run(*players, 1.6);
    EXPECT_NEAR(FirstAt(PlayerStatus::Closed), 3, 0.021);
    players->Terminate();

    const Recording recording = ReadRecording(Path("move.wav"));
    const Recording source = ReadRecording(Path("Media/SINE.wav"));
    const Recording next = ReadRecording(Path("Media/ADDED.wav"));
    ASSERT_NEAR(recording.Seconds(), 3.1, 0.001);
    // From 1 s on the cart's fourth second, then the added entry straight after it.
    for (int64_t frame = 0; frame < 96000; ++frame) {
        // Source frame 144000 is 3 s into the cart. Its last 48000 frames are expected first, then
        // the added tone from its start.
        const float expected = frame < 48000 ? source.At(144000 + frame) : next.At(frame - 48000);
        ASSERT_NEAR(recording.At(48000 + frame), expected, 1.0f / 16384) << frame;
    }
}

// The first play of a program is as quick as the others: whatever a recording does once it
// has done when its output opened, not in the pass that writes every split's first sound. Its
// file is made then (beside its path until a play is recorded), and the look-ahead of its
// first play finds its blocks taken already. Made and left unplayed, it leaves no file.
TEST_F(AudioOutputTest, ARecordingDoesWhatItDoesOnceWhenItsOutputOpens) {
    PlayersPtr players = Start({WavOutput("first.wav")});
    EXPECT_TRUE(FileHelper::FileExists(Path("first.wav.part")));
    EXPECT_FALSE(FileHelper::FileExists(Path("first.wav")));
    AudioRingBuffer* ring = AudioMixer::ForName(WavOutput("first.wav"))->Ring(0);
    ASSERT_NE(ring, nullptr);
    const std::size_t taken = ring->AllocatedBlocks();
    // The blocks taken at opening must cover at least the whole look-ahead, or the first play
    // would have to allocate.
    EXPECT_GE(taken * AudioRingBuffer::BlockFrames, static_cast<std::size_t>(AudioMixer::LookAheadFrames));

    HDItemPtr cart = ToneCart("SINE", 440, 1);
    cart->SetTimeStretchRatio(0);
    // The ratio sends this first play through stretching, so the block count is checked for that
    // case too.
    players->Item(1)->SetTimeStretchRatio(1.05f);
    ASSERT_TRUE(players->Item(1)->PlayItem(cart));
    Run(*players, 0.2);
    // Not equal but at most: blocks may be given back while playing, but no more may be taken. The
    // ring is read before Terminate.
    EXPECT_LE(ring->AllocatedBlocks(), taken);
    players->Terminate();
    const Recording recording = ReadRecording(Path("first.wav"));
    EXPECT_NEAR(recording.Seconds(), 0.2, 0.001);
    EXPECT_GT(Peak(recording, 0, 0.2), 0.45f);
}

// A recording is written in pieces of a tenth of a second, but a play's first sound reaches
// the file in the pass that makes it, for whoever watches the file grow.
TEST_F(AudioOutputTest, ARecordingTakesAPlaysFirstSoundAtOnceAndTheRestInPieces) {
    PlayersPtr players = Start({WavOutput("pieces.wav")});
    HDItemPtr cart = ToneCart("SINE", 440, 2);
    const auto recorded = [&] {
        // 16-bit stereo frames after the header, whose data length is written at the close.
        std::string bytes;
        EXPECT_TRUE(FileHelper::ReadWholeFile(Path("pieces.wav.part"), bytes));
        const std::size_t data = bytes.find("data");
        std::vector<int16_t> frames;
        // Skips the four letters of "data" and the four bytes of its length, then reads the left
        // sample of each 4-byte frame, low byte first. If "data" is missing, at wraps round to a
        // small number, and the npos check keeps the loop from running. A frame cut off at the end
        // of the file is left out.
        for (std::size_t at = data + 8; data != std::string::npos && at + 4 <= bytes.size(); at += 4) {
            frames.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                                  (static_cast<uint8_t>(bytes[at + 1]) << 8)));
        }
        return frames;
    };
    ASSERT_TRUE(players->Item(1)->PlayItem(cart));
    Clock::Advance(0.005);
    players->Tick();
    const std::vector<int16_t> first = recorded();
    // 5 ms at 48 kHz are 240 frames, far less than a piece, so they are in the file only if the
    // first sound was written at once.
    ASSERT_EQ(first.size(), 240u);
    // A tone of amplitude 0.5 peaks near 16384, and 440 Hz gets there within 0.6 ms.
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 16000);

    Run(*players, 0.5);
    // Of the 0.505 s played, at least 0.4 s (19200 frames) must be in the file; the rest may still
    // wait for its piece to fill.
    EXPECT_GE(recorded().size(), 48000u * 4 / 10);
    players->Terminate();
    EXPECT_NEAR(ReadRecording(Path("pieces.wav")).Seconds(), 0.505, 0.001);
}

TEST_F(AudioOutputTest, AnOutputThatNeverPlayedLeavesNoFile) {
    PlayersPtr players = Start({WavOutput("never.wav"), "null"});
    // The second player plays while the first stays idle, so the clock and the ticks run without
    // any sound for never.wav.
    ASSERT_TRUE(players->Item(2)->PlayItem(ToneCart("SINE", 440, 1)));
    Run(*players, 1.5);
    players->Terminate();
    EXPECT_FALSE(FileHelper::FileExists(Path("never.wav")));
    EXPECT_FALSE(FileHelper::FileExists(Path("never.wav.part")));
}

TEST_F(AudioOutputTest, AnUnopenableDeviceFallsBackToNullAndTheEventsKeepTheirTime) {
    std::vector<std::string> traced;
    // The handler refers to the local list, so it has to be removed before the test ends.
    AudioMixer::SetTraceHandler([&traced](const std::string& line) { traced.push_back(line); });
    // Devices on for this test only, opened by a stand-in that refuses them as ALSA does a
    // device another program holds, so nothing reaches a sound card.
    unsetenv("LUMORA_AUDIO_DEVICES");
    AudioMixer::SetDeviceOpener([](const std::string&, AudioMixer&, std::string& error) {
        error = "Device or resource busy";
        return std::unique_ptr<AudioSink>();
    });
    // The output is opened inside Start, so the opener and the environment must be set before it
    // and can be put back straight after. No ASSERT stands in between that could leave them
    // changed for later tests.
    PlayersPtr players = Start({"hw:0,0", "hw:0,0"});
    setenv("LUMORA_AUDIO_DEVICES", "null", 1);
    AudioMixer::SetDeviceOpener(nullptr);
    AudioMixer::SetTraceHandler(nullptr);

    // Two players share the device, yet the failure is reported once, for the output rather than
    // for each player.
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "The audio output \"hw:0,0\" could not be opened (Device or resource "
              "busy): its players go on without sound.");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], Messages.Messages[0].Text);
    PlayerPtr player = players->Item(1);
    EXPECT_TRUE(player->Output().PlaysToNull());

    const std::vector<HDItemPtr> carts = {ToneCart("A", 300, 1), ToneCart("B", 600, 2)};
    ASSERT_TRUE(player->ListAddList(ListOf(carts)));
    ASSERT_TRUE(player->PlayItem(nullptr));
    Run(*players, 3.2);
    // Without a device the clock still drives the play: the first cart ends at 1 s and the list at
    // 1 + 2 = 3 s.
    EXPECT_NEAR(FirstAt(PlayerEventCode::ListItemFinished), 1, 0.021);
    EXPECT_NEAR(FirstAt(PlayerEventCode::ExtroReached), 3, 0.021);
    EXPECT_NEAR(FirstAt(PlayerStatus::Closed), 3, 0.021);
    // Playing on the replaced output must not repeat the message.
    EXPECT_EQ(Messages.Messages.size(), 1u);
}

} // namespace
