// The engine as a broadcast engineer measures it: a rate conversion without images, a
// break's last block on a sound card, a silent start at volume 0, clean joins of a
// stretched list, a play that renders only its first block before it returns (none when
// it was cued), and plays that reach their recordings as soon as their command is handled.
#include "audio/AudioMixer.h"
#include "audio/Players.h"
#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "playout/MediaLibrary.h"

#include "AudioTestSignals.h"
#include "support/TestDataRoot.h"

#include <QCoreApplication>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using AudioTestSignals::ReadRecording;
using AudioTestSignals::Recording;

constexpr int32_t kQualityRate = AudioMixer::SampleRate;
constexpr int32_t kQualityBlock = AudioRingBuffer::BlockFrames;

// A device the test drives: it takes a buffer whenever the clock reaches the time the
// buffer is due, one buffer before it is heard, as a sound card with a buffer of delay.
class ClockPacedDevice final : public AudioSink {
public:
    bool PacesItself() const override { return true; }
    bool Write(const float*, int32_t) override { return false; }
    bool Failed() const override { return false; }
    std::string Error() const override { return {}; }
    bool Close() override { return true; }
};

// The spectrum's magnitudes of a Blackman-Harris window of the samples (a power of two of
// them), by a plain radix-2 transform; the window's side lobes lie below -92 dB.
std::vector<double> Spectrum(const std::vector<float>& samples) {
    const std::size_t count = samples.size();
    std::vector<std::complex<double>> bins(count);
    for (std::size_t index = 0; index < count; ++index) {
        const double x = 2 * std::numbers::pi * static_cast<double>(index) / static_cast<double>(count);
        const double window =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        bins[index] = samples[index] * window;
    }
    for (std::size_t i = 1, j = 0; i < count; ++i) {
        std::size_t bit = count >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(bins[i], bins[j]);
        }
    }
    for (std::size_t length = 2; length <= count; length <<= 1) {
        const std::complex<double> step =
            std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
        for (std::size_t start = 0; start < count; start += length) {
            std::complex<double> twiddle = 1;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = bins[start + k];
                const std::complex<double> odd = bins[start + k + length / 2] * twiddle;
                bins[start + k] = even + odd;
                bins[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
    std::vector<double> magnitudes(count / 2);
    for (std::size_t index = 0; index < count / 2; ++index) {
        magnitudes[index] = std::abs(bins[index]);
    }
    return magnitudes;
}

class BroadcastQualityTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(FileHelper::CreateFolderPath(Path("Media")));
    }

    void TearDown() override {
        AudioMixer::SetDeviceOpener(nullptr);
        setenv("LUMORA_AUDIO_DEVICES", "null", 1);
        PlatformTest::TearDown();
    }

    HDItemPtr Cart(const std::string& reference) const {
        return MediaLibrary(Path("Media")).GetItem(reference);
    }

    // A tone that starts at full level on its first frame and fades out over its last 5 ms.
    HDItemPtr FadingTone(const std::string& reference, double frequency, double seconds,
                         int32_t rate = kQualityRate) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(Path("Media/" + reference + ".wav").c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr);
        const auto frames = static_cast<int64_t>(std::llround(seconds * rate));
        const auto fade = static_cast<int64_t>(rate / 200);
        std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
        for (int64_t frame = 0; frame < frames; ++frame) {
            const double level =
                frame >= frames - fade ? static_cast<double>(frames - 1 - frame) / fade : 1.0;
            // A cosine: the first frame is at full level, so the start is seen to the frame.
            const double value = 0.5 * level * std::cos(2 * std::numbers::pi * frequency * frame / rate);
            samples[static_cast<std::size_t>(frame) * 2] = static_cast<float>(value);
            samples[static_cast<std::size_t>(frame) * 2 + 1] = static_cast<float>(value);
        }
        sf_writef_float(file, samples.data(), frames);
        sf_close(file);
        return Cart(reference);
    }

    static PlayersPtr Start(const std::string& output, int16_t volume = 100) {
        auto settings = std::make_shared<AudioSettings>();
        settings->SetNumberPlayers(1);
        settings->SetPlayerOutput(1, output);
        settings->SetPlayerVolume(1, volume);
        auto players = std::make_shared<Players>();
        EXPECT_TRUE(players->Initialise(settings));
        return players;
    }

    static void Run(Players& players, double seconds, double step = 0.02) {
        const int64_t steps = std::llround(seconds / step);
        for (int64_t i = 0; i < steps; ++i) {
            Clock::Advance(step);
            players.Tick();
        }
    }

    // Device names are opened by the clock-paced stand-in only.
    static void UseClockPacedDevices() {
        unsetenv("LUMORA_AUDIO_DEVICES");
        AudioMixer::SetDeviceOpener(
            [](const std::string&, AudioMixer&, std::string&) -> std::unique_ptr<AudioSink> {
                return std::make_unique<ClockPacedDevice>();
            });
    }
};

TEST_F(BroadcastQualityTest, A441kHzCartAt48kHzHasNoSpuriousComponentAboveMinus80dB) {
    ASSERT_TRUE(AudioTestSignals::WriteTone(Path("Media/TONE.wav"), 9000, 2, 44100, 2, 0.5));
    PlayersPtr players = Start("wav:" + Path("tone.wav"));
    ASSERT_TRUE(players->Item(1)->PlayItem(Cart("TONE")));
    Run(*players, 2.1);
    players->Terminate();

    const Recording recording = ReadRecording(Path("tone.wav"));
    ASSERT_EQ(recording.SampleRate, kQualityRate);
    for (int32_t channel = 0; channel < 2; ++channel) {
        std::vector<float> window(32768);
        for (std::size_t frame = 0; frame < window.size(); ++frame) {
            window[frame] = recording.At(static_cast<int64_t>(frame) + 24000, channel);
        }
        const std::vector<double> spectrum = Spectrum(window);
        const double binHz = static_cast<double>(kQualityRate) / static_cast<double>(window.size());
        double tone = 0;
        double spurious = 0;
        double spuriousHz = 0;
        for (std::size_t bin = 1; bin < spectrum.size(); ++bin) {
            const double hz = static_cast<double>(bin) * binHz;
            if (std::fabs(hz - 9000) <= 200) {
                tone = std::max(tone, spectrum[bin]);
            } else if (spectrum[bin] > spurious) {
                spurious = spectrum[bin];
                spuriousHz = hz;
            }
        }
        ASSERT_GT(tone, 0);
        EXPECT_LT(20 * std::log10(spurious / tone), -80)
            << "channel " << channel << ": the strongest other component is at " << spuriousHz << " Hz";
    }
}

TEST_F(BroadcastQualityTest, ABreaksLastBlockIsHeardOnADeviceWhateverTheClocksPhaseAgainstTheBlock) {
    ASSERT_TRUE(AudioTestSignals::WriteTone(Path("Media/SPOT.wav"), 440, 0.5, kQualityRate, 2, 0.5));
    const Recording cart = ReadRecording(Path("Media/SPOT.wav"));
    UseClockPacedDevices();
    // The device's buffers against the engine's 20 ms ticks and the play's start, a
    // millisecond apart over a whole block.
    for (int32_t phaseMs = 0; phaseMs < 10; ++phaseMs) {
        SCOPED_TRACE("phase " + std::to_string(phaseMs) + " ms");
        PlayersPtr players = Start("hw:0,0");
        AudioMixerPtr device = AudioMixer::ForName("hw:0,0");
        std::vector<float> heard;
        int64_t taken = 0;
        double clock = 0;
        const auto runTo = [&](double seconds) {
            while (clock < seconds - 1e-9) {
                Clock::Advance(0.001);
                clock += 0.001;
                if (std::llround(clock * 1000) % 20 == 0) {
                    players->Tick();
                }
                // Buffer n is taken one buffer before it is heard, at the device's phase.
                while ((taken - 1) * 10 + phaseMs <= std::llround(clock * 1000)) {
                    std::vector<float> buffer(static_cast<std::size_t>(kQualityBlock) * 2);
                    device->MixNext(buffer.data(), kQualityBlock);
                    heard.insert(heard.end(), buffer.begin(), buffer.end());
                    ++taken;
                }
            }
        };
        runTo(0.1 + 0.001 * phaseMs);
        ASSERT_TRUE(players->Item(1)->PlayItem(Cart("SPOT")));
        runTo(1.0);
        ASSERT_EQ(players->Item(1)->Status(), PlayerStatus::Closed);
        players->Terminate();

        // The whole cart, sample for sample, to its last frame.
        const auto first = std::find_if(heard.begin(), heard.end(), [](float sample) { return sample != 0; });
        ASSERT_NE(first, heard.end());
        // The sine's first frame is 0: the sound starts a frame before its first non-zero sample.
        const auto start = (first - heard.begin()) / 2 - 1;
        for (int64_t frame = 0; frame < cart.Frames(); ++frame) {
            ASSERT_NEAR(heard[static_cast<std::size_t>(start + frame) * 2], cart.At(frame), 1.0f / 16384)
                << "frame " << frame << " of " << cart.Frames();
        }
        for (auto frame = static_cast<std::size_t>(start + cart.Frames()); frame < heard.size() / 2;
             ++frame) {
            ASSERT_EQ(heard[frame * 2], 0.0f) << "frame " << frame;
        }
    }
}

TEST_F(BroadcastQualityTest, AnItemPlayedAtTheEndOfAnotherOnADeviceFollowsItsLastFrame) {
    // Both start at full level on their first frame and end with a fade.
    FadingTone("FIRST", 500, 0.3052);
    FadingTone("NEXT", 800, 0.3);
    const Recording first = ReadRecording(Path("Media/FIRST.wav"));
    const Recording next = ReadRecording(Path("Media/NEXT.wav"));
    UseClockPacedDevices();
    for (const int32_t phaseMs : {0, 2, 4, 6, 8}) {
        SCOPED_TRACE("phase " + std::to_string(phaseMs) + " ms");
        PlayersPtr players = Start("hw:0,0");
        AudioMixerPtr device = AudioMixer::ForName("hw:0,0");
        PlayerPtr player = players->Item(1);
        bool followed = false;
        // The next item is played from the close of the first, as a split's next break is.
        players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
            if (args.EventReference == PlayerStatus::Closed && !followed) {
                followed = true;
                player->PlayItem(Cart("NEXT"));
            }
        });
        std::vector<float> heard;
        int64_t taken = 0;
        // Ticked every millisecond, so the first item closes within a millisecond of its end,
        // while the device has its last frames still to take.
        for (int64_t ms = 1; ms <= 1000; ++ms) {
            Clock::Advance(0.001);
            players->Tick();
            if (ms == 50 + phaseMs) {
                ASSERT_TRUE(player->PlayItem(Cart("FIRST")));
            }
            // From the middle of the first item on, the card's thread wakes 6 ms late, as a
            // card whose clock runs behind the machine's: its sound lags the clock further.
            const int64_t lateMs = ms > 200 ? 6 : 0;
            while ((taken - 1) * 10 + phaseMs + lateMs <= ms) {
                std::vector<float> buffer(static_cast<std::size_t>(kQualityBlock) * 2);
                device->MixNext(buffer.data(), kQualityBlock);
                heard.insert(heard.end(), buffer.begin(), buffer.end());
                ++taken;
            }
        }
        ASSERT_TRUE(followed);
        players->Terminate();

        const auto firstFrom =
            (std::find_if(heard.begin(), heard.end(), [](float v) { return v != 0; }) - heard.begin()) / 2;
        for (int64_t frame = 0; frame < first.Frames(); ++frame) {
            ASSERT_NEAR(heard[static_cast<std::size_t>(firstFrom + frame) * 2], first.At(frame), 1.0f / 16384)
                << "frame " << frame << " of the first item";
        }
        // The next one follows within a buffer, whole.
        auto nextFrom = firstFrom + first.Frames();
        while (nextFrom < firstFrom + first.Frames() + kQualityBlock &&
               heard[static_cast<std::size_t>(nextFrom) * 2] == 0) {
            ++nextFrom;
        }
        for (int64_t frame = 0; frame < next.Frames(); ++frame) {
            ASSERT_NEAR(heard[static_cast<std::size_t>(nextFrom + frame) * 2], next.At(frame), 1.0f / 16384)
                << "frame " << frame << " of the next item";
        }
    }
}

TEST_F(BroadcastQualityTest, APlayerStartingAtVolume0IsSilentFromItsFirstFrame) {
    ASSERT_TRUE(AudioTestSignals::WriteTone(Path("Media/SPOT.wav"), 440, 1, kQualityRate, 2, 0.5));
    struct Case {
        const char* how;
        int16_t settingsVolume;
        int16_t playVolume;
    };
    const Case cases[] = {{"started at volume 0", 0, -1}, {"cued at volume 0", 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string file = Path(std::string("silent-") + std::to_string(c.settingsVolume) + ".wav");
        PlayersPtr players = Start("wav:" + file, c.settingsVolume);
        Run(*players, 0.1);
        ASSERT_TRUE(players->Item(1)->PlayItem(Cart("SPOT"), c.playVolume));
        Run(*players, 0.5);
        players->Item(1)->SetVolume(100);
        Run(*players, 0.2);
        players->Terminate();

        const Recording recording = ReadRecording(file);
        // The recording starts with the play; the volume is raised half a second into it.
        EXPECT_EQ(AudioTestSignals::Peak(recording, 0, 0.5), 0.0f);
        EXPECT_GT(AudioTestSignals::Peak(recording, 0.52, 0.7), 0.45f);
    }
}

TEST_F(BroadcastQualityTest, AStretchedListLosesNoFadeOutAndEachItemStartsInItsPlace) {
    // One cart recorded at 44.1 kHz: converted and stretched.
    const std::vector<HDItemPtr> carts = {FadingTone("A", 500, 0.5), FadingTone("B", 700, 0.7, 44100),
                                          FadingTone("C", 900, 0.6)};
    const double lengths[] = {0.5, 0.7, 0.6};
    for (const float ratio : {0.9f, 1.1f}) {
        SCOPED_TRACE("ratio " + std::to_string(ratio));
        const std::string file = Path("list-" + std::to_string(std::lround(ratio * 10)) + ".wav");
        PlayersPtr players = Start("wav:" + file);
        PlayerPtr player = players->Item(1);
        MediaItemList list;
        for (const HDItemPtr& cart : carts) {
            cart->SetTimeStretchRatio(0);
            list.Add(cart);
        }
        player->SetTimeStretchRatio(ratio);
        ASSERT_TRUE(player->ListAddList(list));
        ASSERT_TRUE(player->PlayItem(nullptr));
        Run(*players, 2.2);
        players->Terminate();

        const Recording recording = ReadRecording(file);
        const auto frameAt = [](double seconds) { return std::llround(seconds * kQualityRate); };
        double start = 0;
        for (int32_t item = 0; item < 3; ++item) {
            SCOPED_TRACE("item " + std::to_string(item + 1));
            const int64_t place = frameAt(start);
            const int64_t end = frameAt(start + lengths[item] * ratio);
            // It starts within 2 ms of its place. Its first frame is at full level; in the
            // last 2 ms before its place the item before has faded below 0.2.
            ASSERT_GE(recording.Frames(), end);
            int64_t heardFrom = std::max<int64_t>(0, place - kQualityRate / 500);
            while (heardFrom < end && std::fabs(recording.At(heardFrom)) < 0.25f) {
                ++heardFrom;
            }
            EXPECT_GE(heardFrom, place);
            EXPECT_LE(heardFrom, place + kQualityRate / 500);
            // Its sound lasts to its fade-out, which ends on its last frame.
            const double fadeStart = static_cast<double>(end - kQualityRate / 200) / kQualityRate;
            EXPECT_GT(AudioTestSignals::Peak(recording, fadeStart - 0.005, fadeStart), 0.45f);
            EXPECT_LT(AudioTestSignals::Peak(recording, static_cast<double>(end - 12) / kQualityRate,
                                             static_cast<double>(end) / kQualityRate),
                      0.03f);
            start += lengths[item] * ratio;
        }
        // The break ends on its frame.
        EXPECT_EQ(AudioTestSignals::Peak(recording, start, 2.2), 0.0f);
    }
}

TEST_F(BroadcastQualityTest, APlayRendersItsFirstTwoBlocksAndTheEngineTickTheRest) {
    ASSERT_TRUE(AudioTestSignals::WriteTone(Path("Media/SPOT.wav"), 440, 1, kQualityRate, 2, 0.5));
    const Recording cart = ReadRecording(Path("Media/SPOT.wav"));
    UseClockPacedDevices();
    PlayersPtr players = Start("hw:0,0");
    AudioMixerPtr device = AudioMixer::ForName("hw:0,0");
    PlayerPtr player = players->Item(1);
    player->SetTimeStretchRatio(1.05f);
    HDItemPtr item = Cart("SPOT");
    item->SetTimeStretchRatio(0);
    ASSERT_TRUE(player->PlayItem(item));

    std::vector<float> buffer(static_cast<std::size_t>(kQualityBlock) * 2);
    const auto take = [&] {
        device->MixNext(buffer.data(), kQualityBlock);
        float peak = 0;
        for (float sample : buffer) {
            peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    };
    // The play's first block, on time: the next buffer the device takes; and the one after,
    // which the device may want before the engine's pass comes.
    EXPECT_GT(take(), 0.4f);
    EXPECT_GT(take(), 0.4f);
    // Nothing further was rendered by the play itself (the device would run dry here); the
    // tick renders the look-ahead.
    EXPECT_EQ(take(), 0.0f);
    players->Tick();
    for (int32_t block = 0; block < 10; ++block) {
        EXPECT_GT(take(), 0.4f) << "block " << block;
    }
}

TEST_F(BroadcastQualityTest, EveryPlayOfOneCommandIsRecordedOnceTheCommandIsHandledNotAtTheNextTick) {
    HDItemPtr cart = FadingTone("SPOT", 440, 1);
    cart->SetTimeStretchRatio(0);
    // Three splits, each with its players and its recording, as the program has them, each
    // ticked by its timer; on the test's clock the timer's tick never comes.
    std::vector<PlayersPtr> splits;
    std::vector<AudioMixerPtr> recordings;
    for (int32_t split = 1; split <= 3; ++split) {
        const std::string output = "wav:" + Path("split" + std::to_string(split) + ".wav");
        splits.push_back(Start(output));
        recordings.push_back(AudioMixer::ForName(output));
        splits.back()->StartTimer();
        splits.back()->Item(1)->SetTimeStretchRatio(1.05f);
    }
    // One command: every split plays, and the third is let go before the command ends.
    for (const PlayersPtr& players : splits) {
        ASSERT_TRUE(players->Item(1)->PlayItem(cart));
    }
    splits[2]->Terminate();
    Clock::Advance(0.005);
    for (int32_t split = 0; split < 2; ++split) {
        EXPECT_EQ(recordings[static_cast<std::size_t>(split)]->Consumed(), 0) << "split " << split + 1;
    }
    // The command's handler has returned: the events it left are delivered; no timer runs.
    QCoreApplication::sendPostedEvents();
    for (int32_t split = 0; split < 2; ++split) {
        // Exactly the frames the clock passed, never ahead of it.
        EXPECT_EQ(recordings[static_cast<std::size_t>(split)]->Consumed(), kQualityRate / 200)
            << "split " << split + 1;
    }
    for (const PlayersPtr& players : splits) {
        players->Terminate();
    }
    recordings.clear();
    for (int32_t split = 1; split <= 2; ++split) {
        const Recording recording = ReadRecording(Path("split" + std::to_string(split) + ".wav"));
        ASSERT_EQ(recording.Frames(), kQualityRate / 200) << "split " << split;
        EXPECT_GT(AudioTestSignals::Peak(recording, 0, 0.005), 0.4f) << "split " << split;
    }
}

TEST_F(BroadcastQualityTest, ACuedListLeavesWithTheBlockRenderedAtTheCueTheSameToTheSample) {
    const std::vector<HDItemPtr> carts = {FadingTone("A", 500, 0.3), FadingTone("B", 700, 0.4, 44100)};
    std::vector<Recording> recordings;
    for (const bool rendered : {false, true}) {
        const std::string file = Path(rendered ? "rendered.wav" : "cued.wav");
        PlayersPtr players = Start("wav:" + file);
        PlayerPtr player = players->Item(1);
        MediaItemList list;
        for (const HDItemPtr& cart : carts) {
            cart->SetTimeStretchRatio(0);
            list.Add(cart);
        }
        player->SetTimeStretchRatio(1.07f);
        ASSERT_TRUE(player->ListAddList(list));
        ASSERT_TRUE(player->List().CueItems());
        ASSERT_TRUE(player->PlayItem(nullptr));
        if (rendered) {
            // A pause before the clock moved, then the play again: it renders from the start.
            ASSERT_TRUE(player->PauseItem());
            ASSERT_TRUE(player->PlayItem(nullptr));
        }
        Run(*players, 0.8);
        players->Terminate();
        recordings.push_back(ReadRecording(file));
    }
    ASSERT_EQ(recordings[0].Samples.size(), recordings[1].Samples.size());
    EXPECT_GT(AudioTestSignals::Peak(recordings[0], 0, 0.01), 0.4f);
    for (std::size_t sample = 0; sample < recordings[0].Samples.size(); ++sample) {
        ASSERT_EQ(recordings[0].Samples[sample], recordings[1].Samples[sample]) << sample;
    }
}

} // namespace
