// Tests of the time stretch: where its output starts, how long it lasts, and that a tone
// comes out as one unbroken tone.
#include "audio/AudioStretcher.h"

#include "AudioTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kStretchRate = 48000;

std::vector<float> StereoTone(double frequency, int64_t frames) {
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    for (int64_t frame = 0; frame < frames; ++frame) {
        const auto value = static_cast<float>(
            0.5 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(frame) / kStretchRate));
        samples[static_cast<std::size_t>(frame) * 2] = value;
        samples[static_cast<std::size_t>(frame) * 2 + 1] = -value;
    }
    return samples;
}

// Feeds the input in pieces of uneven sizes, as the renderer does, and takes all output.
std::vector<float> Stretch(AudioStretcher& stretcher, const std::vector<float>& input) {
    std::vector<float> output;
    std::vector<float> piece(8192 * 2);
    const auto frames = static_cast<int64_t>(input.size() / 2);
    int64_t fed = 0;
    int32_t size = 256;
    while (fed < frames) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(size, frames - fed));
        stretcher.Put(input.data() + fed * 2, count);
        fed += count;
        size = size * 7 % 4093 + 100;
        int32_t received = 0;
        while ((received = stretcher.Receive(piece.data(), 8192)) > 0) {
            output.insert(output.end(), piece.begin(),
                          piece.begin() + static_cast<std::ptrdiff_t>(received) * 2);
        }
    }
    return output;
}

// A stretch at the ratio and with the shape (a seek window and an overlap of any length: the
// search takes its offsets in blocks, and the frames left over one by one).
struct Stretching {
    double Ratio;
    AudioStretcher::Shape Shape;
};

std::ostream& operator<<(std::ostream& out, const Stretching& stretching) {
    return out << "ratio " << stretching.Ratio << ", seek " << stretching.Shape.SeekWindowMs
               << " ms, overlap " << stretching.Shape.OverlapMs << " ms";
}

class AudioStretcherRatioTest : public ::testing::TestWithParam<Stretching> {};

TEST_P(AudioStretcherRatioTest, ATonePlaysOnUnbrokenFromTheFirstFrameForItsStretchedLength) {
    const double ratio = GetParam().Ratio;
    const double frequency = 997;
    const int64_t frames = 3 * kStretchRate;
    AudioStretcher stretcher;
    stretcher.Configure(kStretchRate, ratio, GetParam().Shape);
    const std::vector<float> output = Stretch(stretcher, StereoTone(frequency, frames));
    const auto made = static_cast<int64_t>(output.size() / 2);

    // All but the last sequence and seek window is out; never more than input x ratio
    // and half a seek window.
    const double expected = static_cast<double>(frames) * ratio;
    EXPECT_GT(static_cast<double>(made), expected - 0.2 * kStretchRate);
    EXPECT_LT(static_cast<double>(made), expected + 0.01 * kStretchRate);
    // The first output frame is the first input frame.
    EXPECT_EQ(output[0], 0.0f);
    EXPECT_NEAR(output[2], 0.5 * std::sin(2 * std::numbers::pi * frequency / kStretchRate), 1e-6);
    // One sinusoid throughout: each sample follows from the two before it, so a splice that
    // jumped in phase or level would show; each side keeps its own sign.
    const double step = 2 * std::cos(2 * std::numbers::pi * frequency / kStretchRate);
    double worst = 0;
    for (int64_t frame = 2; frame < made; ++frame) {
        const auto at = [&](int64_t index) {
            return static_cast<double>(output[static_cast<std::size_t>(index) * 2]);
        };
        worst = std::max(worst, std::fabs(at(frame) - (step * at(frame - 1) - at(frame - 2))));
        ASSERT_EQ(output[static_cast<std::size_t>(frame) * 2],
                  -output[static_cast<std::size_t>(frame) * 2 + 1]);
    }
    EXPECT_LT(worst, 1e-4);
}

constexpr AudioStretcher::Shape Engine = AudioStretcher::DefaultShape;
// 504 offsets and 385 overlap frames: neither a whole number of blocks nor of pairs.
constexpr AudioStretcher::Shape Uneven{60, 10.5, 385.0 / 48};

INSTANTIATE_TEST_SUITE_P(Ratios, AudioStretcherRatioTest,
                         ::testing::Values(Stretching{0.8, Engine}, Stretching{0.9, Engine},
                                           Stretching{1.1, Engine}, Stretching{1.37, Engine},
                                           Stretching{0.9, Uneven}, Stretching{1.1, Uneven}));

// At a ratio of 1 each sequence's exact continuation lies in the middle of its seek window,
// and in noise no other offset comes near it: the search must find it every time, and the
// output is then the input itself. The windows put that middle offset in each quarter of
// the search's blocks.
class AudioStretcherSearchTest : public ::testing::TestWithParam<double> {};

TEST_P(AudioStretcherSearchTest, AtTheRecordedLengthNoiseComesOutAsItWentIn) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> input(static_cast<std::size_t>(kStretchRate) * 2);
    for (float& sample : input) {
        sample = noise(random);
    }
    AudioStretcher stretcher;
    stretcher.Configure(kStretchRate, 1.0, {60, GetParam(), 8});
    const std::vector<float> output = Stretch(stretcher, input);
    ASSERT_GT(output.size(), input.size() / 2);
    for (std::size_t sample = 0; sample < output.size(); ++sample) {
        ASSERT_NEAR(output[sample], input[sample], 1e-6) << "frame " << sample / 2;
    }
}

INSTANTIATE_TEST_SUITE_P(SeekWindows, AudioStretcherSearchTest,
                         ::testing::Values(448.0 / 48, 464.0 / 48, 10, 10.5));

// How two sequences are crossfaded: a steady tone (here with a faint hiss, so that every input
// frame is told apart) over the whole overlap, sequences that match less well (noise) over
// its middle half only. Every output frame outside a crossfade is an input frame as it was
// (to the rounding of a crossfade between a frame and itself, where a splice took the exact
// continuation); the runs of frames that are not are the crossfades (give or take a frame at
// either end, where a crossfade's weight is small enough to leave one side as it was). On the
// engine's own shape, at the ratios a break is stretched by; and on one with another overlap,
// whose drift allowed keeps the hop a whole sequence, so that the crossfade follows the shape
// it is given.
struct Crossfading {
    const char* Name;
    double ToneLevel;
    double NoiseLevel;
    double Ratio;
    AudioStretcher::Shape Shape;
    // The length of each crossfade, as a share of the overlap.
    double Share;
};

std::ostream& operator<<(std::ostream& out, const Crossfading& crossfading) {
    return out << crossfading.Name << " at ratio " << crossfading.Ratio << ", overlap "
               << crossfading.Shape.OverlapMs << " ms";
}

class AudioStretcherCrossfadeTest : public ::testing::TestWithParam<Crossfading> {};

TEST_P(AudioStretcherCrossfadeTest, SequencesThatMatchCloselyAreCrossfadedOverTheWholeOverlap) {
    const Crossfading& param = GetParam();
    const auto overlap = static_cast<int32_t>(std::lround(param.Shape.OverlapMs * kStretchRate / 1000));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const int64_t frames = 3 * kStretchRate;
    std::vector<float> input(static_cast<std::size_t>(frames) * 2);
    std::map<std::pair<float, float>, int64_t> frameOf;
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double tone = param.ToneLevel *
                            std::sin(2 * std::numbers::pi * 997 * static_cast<double>(frame) / kStretchRate);
        const auto left = static_cast<float>(tone + param.NoiseLevel * noise(random));
        const auto right = static_cast<float>(tone + param.NoiseLevel * noise(random));
        input[static_cast<std::size_t>(frame) * 2] = left;
        input[static_cast<std::size_t>(frame) * 2 + 1] = right;
        frameOf[{left, right}] = frame;
    }
    AudioStretcher stretcher;
    stretcher.Configure(kStretchRate, param.Ratio, param.Shape);
    const std::vector<float> output = Stretch(stretcher, input);

    // An output frame is an input frame when it is one exactly, or within the rounding of a
    // crossfade when it follows the one before it.
    constexpr float Rounding = 2e-7f;
    int64_t previous = -1;
    const auto inputFrame = [&](float left, float right) -> int64_t {
        if (const auto found = frameOf.find({left, right}); found != frameOf.end()) {
            return found->second;
        }
        const auto next = static_cast<std::size_t>(previous + 1) * 2;
        if (previous >= 0 && previous + 1 < frames && std::fabs(input[next] - left) <= Rounding &&
            std::fabs(input[next + 1] - right) <= Rounding) {
            return previous + 1;
        }
        return -1;
    };
    std::vector<int32_t> runs;
    int32_t run = 0;
    for (std::size_t frame = 0; frame < output.size() / 2; ++frame) {
        previous = inputFrame(output[frame * 2], output[frame * 2 + 1]);
        if (previous >= 0) {
            if (run > 0) {
                runs.push_back(run);
            }
            run = 0;
        } else {
            ++run;
        }
    }
    ASSERT_GE(runs.size(), 5u);
    for (const int32_t length : runs) {
        EXPECT_NEAR(length, overlap * param.Share, 2);
    }
}

constexpr AudioStretcher::Shape LongHop{60, 10, 8, 9, 20};

INSTANTIATE_TEST_SUITE_P(Material, AudioStretcherCrossfadeTest,
                         ::testing::Values(Crossfading{"a tone", 0.5, 0.005, 0.83, Engine, 1.0},
                                           Crossfading{"a tone", 0.5, 0.005, 0.97, Engine, 1.0},
                                           Crossfading{"a tone", 0.5, 0.005, 1.03, Engine, 1.0},
                                           Crossfading{"a tone", 0.5, 0.005, 1.17, Engine, 1.0},
                                           Crossfading{"noise", 0.0, 0.5, 0.83, Engine, 0.5},
                                           Crossfading{"noise", 0.0, 0.5, 0.97, Engine, 0.5},
                                           Crossfading{"noise", 0.0, 0.5, 1.03, Engine, 0.5},
                                           Crossfading{"noise", 0.0, 0.5, 1.17, Engine, 0.5},
                                           Crossfading{"a tone", 0.5, 0.005, 0.8, LongHop, 1.0},
                                           Crossfading{"noise", 0.0, 0.5, 1.37, LongHop, 0.5}));

// Where content is heard: a click every second, alone or over chords (whose splices then
// follow the chords), lands within 10 ms of its place (its time in the input x ratio) at every
// ratio a break is stretched by, and none is lost between two sequences, cut in a crossfade
// or played twice over. A click meets the splices at a different phase every second, and a
// sequence placed a little off its place shows only at some of them: over chords a minute of
// clicks is landed (a dozen would miss sequences taken from their first frame's place rather
// than centred on it, whose worst click is then 12 to 13 ms off at 1.10 and 1.17).
struct Placing {
    double Ratio;
    bool OverChords;
};

std::ostream& operator<<(std::ostream& out, const Placing& placing) {
    return out << "ratio " << placing.Ratio << (placing.OverChords ? ", over chords" : ", alone");
}

class AudioStretcherPlacementTest : public ::testing::TestWithParam<Placing> {};

TEST_P(AudioStretcherPlacementTest, EveryClickLandsWithin10MsOfItsPlaceAndNoneIsLost) {
    // Made once for every ratio: the chords take longer to make than to stretch.
    static const std::vector<float> overChords = [] {
        std::vector<float> samples = AudioTestSignals::Chords(60, kStretchRate);
        AudioTestSignals::AddClicks(samples, kStretchRate);
        return samples;
    }();
    static const std::vector<float> alone = [] {
        std::vector<float> samples(static_cast<std::size_t>(12 * kStretchRate) * 2);
        AudioTestSignals::AddClicks(samples, kStretchRate);
        return samples;
    }();
    const std::vector<float>& input = GetParam().OverChords ? overChords : alone;
    AudioStretcher stretcher;
    stretcher.Configure(kStretchRate, GetParam().Ratio);
    const std::vector<float> output = Stretch(stretcher, input);

    const AudioTestSignals::Landing landing =
        AudioTestSignals::ClickLanding(input, output, GetParam().Ratio, kStretchRate);
    EXPECT_EQ(landing.Lost, 0);
    EXPECT_LE(landing.WorstMs, 10);
    // And played once: as many clicks as went in, none beside another.
    const auto count = [](const std::vector<float>& samples) {
        int32_t clicks = 0;
        for (int64_t frame = AudioTestSignals::ClickAt(samples, 0, INT64_MAX); frame >= 0;
             frame = AudioTestSignals::ClickAt(samples, frame + kStretchRate / 100, INT64_MAX)) {
            ++clicks;
        }
        return clicks;
    };
    EXPECT_EQ(count(output), count(input));
}

INSTANTIATE_TEST_SUITE_P(Ratios, AudioStretcherPlacementTest,
                         ::testing::Values(Placing{0.83, false}, Placing{0.9, false}, Placing{0.97, false},
                                           Placing{1.03, false}, Placing{1.1, false}, Placing{1.17, false},
                                           Placing{0.83, true}, Placing{0.9, true}, Placing{0.97, true},
                                           Placing{1.03, true}, Placing{1.1, true}, Placing{1.17, true}));

TEST(AudioStretcherTest, ClearStartsAgainFromTheNextInputsFirstFrame) {
    AudioStretcher stretcher;
    stretcher.Configure(kStretchRate, 1.2);
    Stretch(stretcher, StereoTone(440, kStretchRate));
    stretcher.Clear();
    std::vector<float> silence(static_cast<std::size_t>(stretcher.FirstInput()) * 2, 0.0f);
    silence[0] = 0.25f;
    stretcher.Put(silence.data(), stretcher.FirstInput());
    std::vector<float> out(2);
    ASSERT_EQ(stretcher.Receive(out.data(), 1), 1);
    EXPECT_EQ(out[0], 0.25f);
}

} // namespace
