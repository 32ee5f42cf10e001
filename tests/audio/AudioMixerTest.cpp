// Outputs shared by name, and a device that takes the mixed sound at its own pace: when
// a change is heard (also a play that comes while the device mixes), how far ahead the
// engine renders, and a device that fails.
#include "audio/AudioMixer.h"

#include "audio/AudioOutput.h"
#include "audio/Players.h"
#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "playout/MediaLibrary.h"

#include "AudioTestSignals.h"
#include "support/TestDataRoot.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using AudioTestSignals::ReadRecording;
using AudioTestSignals::Recording;

constexpr int32_t Block = AudioRingBuffer::BlockFrames;

struct DeviceState {
    bool Fail = false;
    int32_t Opened = 0;
    int32_t Closed = 0;
};

// A device without a thread: the test takes each buffer as the device would.
class FakeDevice final : public AudioSink {
public:
    explicit FakeDevice(DeviceState& state) : m_state(state) { ++m_state.Opened; }
    bool PacesItself() const override { return true; }
    bool Write(const float*, int32_t) override { return false; }
    bool Failed() const override { return m_state.Fail; }
    std::string Error() const override { return "device unplugged"; }
    bool Close() override {
        ++m_state.Closed;
        return true;
    }

private:
    DeviceState& m_state;
};

class AudioMixerTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Device names are opened, by the fake opener only.
        unsetenv("LUMORA_AUDIO_DEVICES");
        AudioMixer::SetDeviceOpener(
            [this](const std::string&, AudioMixer&, std::string&) -> std::unique_ptr<AudioSink> {
                return std::make_unique<FakeDevice>(State);
            });
        AudioMixer::SetTraceHandler([this](const std::string& line) { Traced.push_back(line); });
        ASSERT_TRUE(FileHelper::CreateFolderPath(Path("Media")));
        // A tone of its own on each side, so that a side swapped or merged shows.
        ASSERT_TRUE(AudioTestSignals::WriteTones(Path("Media/SINE.wav"), {{440, 0.5}, {660, 0.3}}, 2));
        Source = ReadRecording(Path("Media/SINE.wav"));
    }

    void TearDown() override {
        AudioMixer::SetDeviceOpener(nullptr);
        AudioMixer::SetTraceHandler(nullptr);
        PlatformTest::TearDown();
    }

    HDItemPtr Cart() const { return MediaLibrary(Path("Media")).GetItem("SINE"); }

    PlayersPtr Start(const std::string& output) {
        auto settings = std::make_shared<AudioSettings>();
        settings->SetNumberPlayers(1);
        settings->SetPlayerOutput(1, output);
        auto players = std::make_shared<Players>();
        EXPECT_TRUE(players->Initialise(settings));
        return players;
    }

    // The device takes its next buffer.
    static std::vector<float> Take(AudioMixer& mixer) {
        std::vector<float> buffer(static_cast<std::size_t>(Block) * 2);
        mixer.MixNext(buffer.data(), Block);
        return buffer;
    }

    static float PeakOf(const std::vector<float>& buffer) {
        float peak = 0;
        for (float sample : buffer) {
            peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

    // The buffer holds the cart's frames from the given one on, each side its own, at the
    // gain of each frame.
    void ExpectCart(const std::vector<float>& buffer, int64_t cartFrame,
                    const std::function<float(int32_t frame)>& gain) const {
        for (int32_t frame = 0; frame < Block; ++frame) {
            for (int32_t side = 0; side < 2; ++side) {
                ASSERT_NEAR(buffer[static_cast<std::size_t>(frame) * 2 + static_cast<std::size_t>(side)],
                            Source.At(cartFrame + frame, side) * gain(frame), 1e-6)
                    << "frame " << frame << " of the buffer, side " << side;
            }
        }
    }
    void ExpectCart(const std::vector<float>& buffer, int64_t cartFrame, float gain = 1) const {
        ExpectCart(buffer, cartFrame, [gain](int32_t) { return gain; });
    }

    DeviceState State;
    std::vector<std::string> Traced;
    Recording Source;
};

TEST_F(AudioMixerTest, PlayersOnOneNameShareOneOutputWhileAnyHoldsIt) {
    AudioMixerPtr device = AudioMixer::ForName("hw:0,0");
    EXPECT_EQ(AudioMixer::ForName("hw:0,0"), device);
    EXPECT_NE(AudioMixer::ForName("hw:1,0"), device);
    EXPECT_TRUE(AudioMixer::ForName("NULL")->PlaysToNull());
    EXPECT_FALSE(device->PlaysToNull());
    EXPECT_EQ(State.Opened, 2);
    // The last holder lets go: the device is closed, and a new holder opens it afresh.
    device.reset();
    EXPECT_EQ(State.Closed, 2);
    EXPECT_EQ(AudioMixer::ForName("hw:0,0")->Name(), "hw:0,0");
    EXPECT_EQ(State.Opened, 3);
}

TEST_F(AudioMixerTest, ADeviceHearsAPlayFromItsNextBufferAndNeverMoreThanTheLookAheadIsQueued) {
    PlayersPtr players = Start("hw:0,0");
    AudioMixerPtr mixer = AudioMixer::ForName("hw:0,0");
    ASSERT_TRUE(players->Item(1)->PlayItem(Cart()));
    // The play renders its first block; the engine's next tick the rest of the look-ahead.
    players->Tick();

    // The play's first frame is the first of the buffer the device takes next.
    constexpr int64_t Queued = AudioMixer::LookAheadFrames / Block;
    for (int64_t buffer = 0; buffer < Queued; ++buffer) {
        ExpectCart(Take(*mixer), buffer * Block);
    }
    // The engine was not ticked: the device runs dry rather than the engine rendering further.
    EXPECT_EQ(PeakOf(Take(*mixer)), 0.0f);
    // Ticked again, it goes on where the device now is; what came too late is skipped.
    players->Tick();
    ExpectCart(Take(*mixer), (Queued + 1) * Block);
    ExpectCart(Take(*mixer), (Queued + 2) * Block);
}

TEST_F(AudioMixerTest, ADumpAndAVolumeChangeAreHeardInTheNextBufferNotAfterTheQueue) {
    PlayersPtr players = Start("hw:0,0");
    AudioMixerPtr mixer = AudioMixer::ForName("hw:0,0");
    PlayerPtr player = players->Item(1);
    ASSERT_TRUE(player->PlayItem(Cart()));
    players->Tick();
    ExpectCart(Take(*mixer), 0);

    player->SetVolume(50);
    // The change is spread evenly over the whole buffer so that it does not click: from full
    // at its first frame towards half, which the next buffer holds.
    ExpectCart(Take(*mixer), Block, [](int32_t frame) {
        return 1.0f - 0.5f * static_cast<float>(frame) / static_cast<float>(Block);
    });
    ExpectCart(Take(*mixer), 2 * Block, 0.5f);

    ASSERT_TRUE(player->CloseItem(0));
    EXPECT_EQ(PeakOf(Take(*mixer)), 0.0f);
    players->Tick();
    EXPECT_EQ(PeakOf(Take(*mixer)), 0.0f);
}

// A play cued first leaves with the block rendered at the cue, one not cued renders its first
// block: either way the device hears the play's first frame first in the next buffer it takes,
// and the buffer after it holds the play's next frames even before the engine's pass.
TEST_F(AudioMixerTest, ADeviceHearsAPlayWholeFromTheNextBufferItTakes) {
    for (const bool cued : {true, false}) {
        SCOPED_TRACE(cued ? "cued" : "not cued");
        PlayersPtr players = Start("hw:0,0");
        AudioMixerPtr mixer = AudioMixer::ForName("hw:0,0");
        PlayerPtr player = players->Item(1);
        for (int32_t buffer = 0; buffer < 3; ++buffer) {
            EXPECT_EQ(PeakOf(Take(*mixer)), 0.0f);
        }
        if (cued) {
            ASSERT_TRUE(player->CueItem(Cart()));
            EXPECT_EQ(PeakOf(Take(*mixer)), 0.0f);
            ASSERT_TRUE(player->PlayItem(nullptr));
        } else {
            ASSERT_TRUE(player->PlayItem(Cart()));
        }
        // Two buffers' worth before the engine's next pass, which a busy command may hold
        // back while the device takes the first.
        ExpectCart(Take(*mixer), 0);
        ExpectCart(Take(*mixer), Block);
        players->Tick();
        ExpectCart(Take(*mixer), 2 * Block);
        players->Terminate();
    }
}

// A play made over a playing item cuts it where the play is heard from, and the new sound
// starts whole there; a stop silences the next buffer.
TEST_F(AudioMixerTest, ANewPlayCutsThePlayingItemAndStartsWholeAndAStopSilences) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "new play");
        PlayersPtr players = Start("hw:0,0");
        AudioMixerPtr mixer = AudioMixer::ForName("hw:0,0");
        PlayerPtr player = players->Item(1);
        ASSERT_TRUE(player->PlayItem(Cart()));
        for (int32_t tick = 0; tick < 3; ++tick) {
            Clock::Advance(0.02);
            players->Tick();
            ExpectCart(Take(*mixer), (2 * tick) * Block);
            ExpectCart(Take(*mixer), (2 * tick + 1) * Block);
        }
        if (stop) {
            ASSERT_TRUE(player->CloseItem(0));
            EXPECT_EQ(PeakOf(Take(*mixer)), 0.0f);
            players->Tick();
            EXPECT_EQ(PeakOf(Take(*mixer)), 0.0f);
        } else {
            // Exactly the cart from its start: none of the old sound is mixed in.
            ASSERT_TRUE(player->PlayItem(Cart()));
            ExpectCart(Take(*mixer), 0);
            players->Tick();
            ExpectCart(Take(*mixer), Block);
            ExpectCart(Take(*mixer), 2 * Block);
        }
        players->Terminate();
    }
}

// The engine cannot see whether the device is mixing the buffer a play is made for. Here the
// test stands in for the player's side of the ring, making the play exactly as a player does
// but letting the device take that buffer between the play's place being read and its first
// block going out: the device then hears the play from the buffer after, whole, and the rest
// of it in step; the sound it replaced plays on to there. A later play while the device is
// idle cuts that late sound exactly where it starts. For a device that takes whole blocks
// and one that takes buffers of another length.
TEST_F(AudioMixerTest, APlayThatComesWhileTheDeviceMixesItsBufferIsHeardWholeFromTheNextOne) {
    for (const int32_t frames : {Block, 300}) {
        SCOPED_TRACE("buffers of " + std::to_string(frames) + " frames");
        AudioOutput output("hw:0,0");
        AudioMixerPtr mixer = AudioMixer::ForName("hw:0,0");
        AudioRingBuffer& ring = *mixer->Ring(0);
        // Frame f of play p: p + f / 10^5 on the left, its negative on the right.
        const auto value = [](int32_t play, int64_t frame) {
            return static_cast<float>(play) + static_cast<float>(frame) * 1e-5f;
        };
        std::vector<float> buffer(static_cast<std::size_t>(frames) * 2);
        const auto take = [&] { mixer->MixNext(buffer.data(), frames); };
        const auto expectPlay = [&](int32_t play, int64_t from) {
            for (int32_t frame = 0; frame < frames; ++frame) {
                ASSERT_NEAR(buffer[static_cast<std::size_t>(frame) * 2], value(play, from + frame), 1e-6f)
                    << "frame " << frame << " of the buffer";
                ASSERT_NEAR(buffer[static_cast<std::size_t>(frame) * 2 + 1], -value(play, from + frame),
                            1e-6f)
                    << "frame " << frame << " of the buffer";
            }
        };
        // As AudioOutput::Play: the place read, then the first block published, cutting what
        // the slot had from there in that sound's own frames; the rest follow.
        int64_t at = 0;
        int64_t lag = 0;
        const auto readPlace = [&] {
            at = mixer->ChangeFrame();
            lag = mixer->Lag(0);
        };
        const auto publish = [&](int32_t play, int32_t blocks) {
            for (int32_t index = 0; index < blocks; ++index) {
                AudioRingBuffer::Block* block = ring.WriteSlot();
                ASSERT_NE(block, nullptr);
                block->Frame = at + int64_t{index} * Block;
                for (int32_t frame = 0; frame < Block; ++frame) {
                    block->Samples[static_cast<std::size_t>(frame) * 2] =
                        value(play, int64_t{index} * Block + frame);
                    block->Samples[static_cast<std::size_t>(frame) * 2 + 1] =
                        -value(play, int64_t{index} * Block + frame);
                }
                if (index == 0) {
                    ring.PublishStart(at - lag);
                } else {
                    ring.Publish();
                }
            }
        };

        readPlace();
        publish(1, 6);
        take();
        expectPlay(1, 0);
        // The play comes while the device mixes: it takes the old sound's next frames.
        readPlace();
        take();
        publish(2, 4);
        expectPlay(1, frames);
        take();
        expectPlay(2, 0);
        take();
        expectPlay(2, frames);
        take();
        expectPlay(2, 2 * frames);
        EXPECT_EQ(mixer->Lag(0), frames);
        // The next play finds the device idle: the late sound is cut where it starts.
        readPlace();
        publish(3, 2);
        take();
        expectPlay(3, 0);
        take();
        expectPlay(3, frames);
        EXPECT_EQ(mixer->Lag(0), 0);
    }
}

// The device on a thread of its own, mixing buffer after buffer while the plays are made,
// each at a moment the test does not choose: whether or not it was mixing the buffer a play
// was made for, the play's first block is heard whole, in the first buffer it took after the
// play at the latest, and the engine's next tick goes on from there without a frame lost.
// Every other place on the device is taken by an idle output, after the player's: the
// device then spends most of each buffer past the player's place, where a play catches it.
TEST_F(AudioMixerTest, PlaysMadeWhileTheDeviceMixesOnItsOwnThreadAreHeardWholeAndGoOnUnbroken) {
    constexpr int32_t Plays = 100;
    for (const bool cued : {true, false}) {
        SCOPED_TRACE(cued ? "cued" : "not cued");
        PlayersPtr players = Start("hw:0,0");
        AudioMixerPtr mixer = AudioMixer::ForName("hw:0,0");
        PlayerPtr player = players->Item(1);
        std::vector<AudioOutputPtr> others;
        for (int32_t slot = 1; slot < AudioMixer::MaxSlots; ++slot) {
            others.push_back(AudioOutput::Create("hw:0,0"));
        }
        int32_t late = 0;
        std::minstd_rand moments(7);
        for (int32_t play = 0; play < Plays; ++play) {
            SCOPED_TRACE("play " + std::to_string(play));
            if (cued) {
                ASSERT_TRUE(player->CueItem(Cart()));
            }
            std::atomic<bool> played{false};
            std::atomic<int32_t> taken{0};
            bool heard = false;
            std::vector<float> first(static_cast<std::size_t>(Block) * 2);
            std::thread device([&] {
                for (;;) {
                    const bool afterThePlay = played.load(std::memory_order_acquire);
                    mixer->MixNext(first.data(), Block);
                    taken.fetch_add(1, std::memory_order_relaxed);
                    if (PeakOf(first) > 0) {
                        heard = true;
                        return;
                    }
                    if (afterThePlay) {
                        return;
                    }
                }
            });
            // The play is made once the device is under way, at a moment that differs from one
            // play to the next (up to a few of the device's buffers later).
            while (taken.load(std::memory_order_relaxed) < 3) {
                std::this_thread::yield();
            }
            const auto wait = std::chrono::nanoseconds(moments() % 20000);
            for (const auto from = std::chrono::steady_clock::now();
                 std::chrono::steady_clock::now() - from < wait;) {
            }
            const bool started = cued ? player->PlayItem(nullptr) : player->PlayItem(Cart());
            played.store(true, std::memory_order_release);
            device.join();
            ASSERT_TRUE(started);
            ASSERT_TRUE(heard) << "a buffer taken after the play was silent";
            ExpectCart(first, 0);
            late += mixer->Lag(0) > 0 ? 1 : 0;
            players->Tick();
            ExpectCart(Take(*mixer), Block);
            ExpectCart(Take(*mixer), 2 * Block);
            ASSERT_TRUE(player->CloseItem(0));
            EXPECT_EQ(PeakOf(Take(*mixer)), 0.0f);
        }
        std::printf("%s: %d of %d plays came while the device mixed the buffer they were made for\n",
                    cued ? "cued" : "not cued", static_cast<int>(late), static_cast<int>(Plays));
        players->Terminate();
    }
}

TEST_F(AudioMixerTest, APlayerHoldsOnlyItsLookAheadYetADumpsStaleBlocksLeaveRoomForTheNextPlay) {
    PlayersPtr players = Start("hw:0,0");
    AudioMixerPtr mixer = AudioMixer::ForName("hw:0,0");
    PlayerPtr player = players->Item(1);
    const AudioRingBuffer& ring = *mixer->Ring(0);
    constexpr std::size_t LookAheadBlocks = AudioMixer::LookAheadFrames / Block;
    constexpr std::size_t Held = LookAheadBlocks + 2 + AudioRingBuffer::SpareBlocks;
    ASSERT_TRUE(player->PlayItem(Cart()));
    for (int32_t tick = 0; tick < 50; ++tick) {
        Clock::Advance(0.02);
        players->Tick();
        Take(*mixer);
        Take(*mixer);
        EXPECT_LE(ring.AllocatedBlocks(), Held) << "tick " << tick;
    }
    // A dump, and at once a new play, before the device has taken a buffer: the stale
    // look-ahead is still in the ring beside the new one.
    ASSERT_TRUE(player->CloseItem(0));
    ASSERT_TRUE(player->PlayItem(Cart()));
    players->Tick();
    for (int64_t buffer = 0; buffer < static_cast<int64_t>(LookAheadBlocks); ++buffer) {
        ExpectCart(Take(*mixer), buffer * Block);
    }
    // Once the device has passed them, the stale blocks' memory goes back.
    Clock::Advance(0.02);
    players->Tick();
    EXPECT_LE(ring.AllocatedBlocks(), Held);
}

TEST_F(AudioMixerTest, ADeviceThatFailsIsReportedOnceAndThePlayerKeepsItsTime) {
    PlayersPtr players = Start("hw:0,0");
    PlayerPtr player = players->Item(1);
    std::vector<double> closedAt;
    const int64_t startMs = Clock::NowUtcMs();
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        if (args.EventReference == PlayerStatus::Closed) {
            closedAt.push_back(static_cast<double>(Clock::NowUtcMs() - startMs) / 1000.0);
        }
    });
    ASSERT_TRUE(player->PlayItem(Cart()));
    for (int32_t step = 0; step < 50; ++step) {
        Clock::Advance(0.02);
        players->Tick();
    }
    State.Fail = true;
    for (int32_t step = 0; step < 100; ++step) {
        Clock::Advance(0.02);
        players->Tick();
    }
    ASSERT_EQ(closedAt.size(), 1u);
    EXPECT_NEAR(closedAt[0], 2, 0.0005);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "The audio output \"hw:0,0\" failed (device unplugged): its players go on without sound.");
    // Found in the engine's pass: the pass goes on while the operator reads it.
    EXPECT_FALSE(Messages.Messages[0].Modal);
    EXPECT_EQ(Traced, std::vector<std::string>{Messages.Messages[0].Text});
    EXPECT_TRUE(player->Output().PlaysToNull());
    EXPECT_EQ(State.Closed, 1);

    // Playing on the fallen-back output reports nothing more.
    ASSERT_TRUE(player->PlayItem(Cart()));
    players->Tick();
    EXPECT_EQ(Messages.Messages.size(), 1u);
}

TEST_F(AudioMixerTest, WithDevicesSwitchedOffADeviceNamePlaysToNullUnreported) {
    setenv("LUMORA_AUDIO_DEVICES", "null", 1);
    PlayersPtr players = Start("hw:0,0");
    EXPECT_TRUE(players->Item(1)->Output().PlaysToNull());
    EXPECT_EQ(State.Opened, 0);
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(AudioMixerTest, ARecordingThatCannotBeMadeIsReportedAndThePlayGoesOn) {
    WriteFile("blocked", "a file where the folder should be");
    PlayersPtr players = Start("wav:" + Path("blocked/out.wav"));
    EXPECT_TRUE(Messages.Messages.empty());
    ASSERT_TRUE(players->Item(1)->PlayItem(Cart()));
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_NE(Messages.Messages[0].Text.find("could not be opened"), std::string::npos);
    for (int32_t step = 0; step < 101; ++step) {
        Clock::Advance(0.02);
        players->Tick();
    }
    EXPECT_EQ(players->Item(1)->Status(), PlayerStatus::Closed);
}

} // namespace
