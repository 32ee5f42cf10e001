// Tests of the end join of a stretched item: where the stretched sound gives way to the
// recording's own last frames, the sound keeps its level, whether it holds, fades or ends quiet.
#include "audio/AudioEndJoin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kJoinRate = 48000;
constexpr int64_t kMs = kJoinRate / 1000;

// An item's last frames: a tone over a faint hiss, held, fading or ending quiet, in the
// recording and in the stretched sound, whose content is heard ShiftMs early (late where
// negative): it stands a few milliseconds from its place.
struct Ending {
    const char* Name;
    double Hertz;
    // 0 for a held sound; else its level falls linearly to nothing over the last FadeMs.
    double FadeMs;
    // 0 for none; else the last QuietMs are at QuietLevel of the sound before.
    double QuietMs;
    double QuietLevel;
    double ShiftMs;
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) {
    return out << ending.Name << " of " << ending.Hertz << " Hz, shifted " << ending.ShiftMs << " ms";
}

// The sound's level the given frames before the recording's last frame.
double Level(const Ending& ending, double before) {
    double level = 1;
    if (ending.FadeMs > 0) {
        level = std::min(1.0, before / (ending.FadeMs * kMs));
    }
    if (ending.QuietMs > 0 && before < ending.QuietMs * kMs) {
        level *= ending.QuietLevel;
    }
    return level;
}

// The sound at the recording's frame, both sides, before its level.
double Sound(const Ending& ending, double at, std::mt19937& random) {
    std::uniform_real_distribution<double> hiss(-0.002, 0.002);
    return 0.5 * std::sin(2 * std::numbers::pi * ending.Hertz * at / kJoinRate) + hiss(random);
}

struct Joined {
    std::vector<float> Out;
    std::vector<float> Stretched;
    std::vector<float> Recording;
};

Joined Join(const Ending& ending) {
    const int64_t frames = AudioEndJoin::RecordingFrames;
    const int64_t tail = AudioEndJoin::LongestTail;
    std::mt19937 random(5);
    Joined joined;
    joined.Recording.resize(static_cast<std::size_t>(frames) * 2);
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double before = static_cast<double>(frames - 1 - frame);
        const double value = Level(ending, before) * Sound(ending, static_cast<double>(frame), random);
        joined.Recording[static_cast<std::size_t>(frame) * 2] = static_cast<float>(value);
        joined.Recording[static_cast<std::size_t>(frame) * 2 + 1] = static_cast<float>(value);
    }
    joined.Stretched.resize(static_cast<std::size_t>(tail) * 2);
    const double shift = ending.ShiftMs * kMs;
    for (int64_t frame = 0; frame < tail; ++frame) {
        const double at = static_cast<double>(frames - tail + frame) + shift;
        const double before = static_cast<double>(frames - 1) - at;
        const double value = before < 0 ? 0 : Level(ending, before) * Sound(ending, at, random);
        joined.Stretched[static_cast<std::size_t>(frame) * 2] = static_cast<float>(value);
        joined.Stretched[static_cast<std::size_t>(frame) * 2 + 1] = static_cast<float>(value);
    }
    joined.Out = joined.Stretched;
    AudioEndJoin join;
    join.Join(joined.Out.data(), tail, AudioEndJoin::ShortestTail, joined.Recording.data() + (frames - 1) * 2,
              frames);
    return joined;
}

// The amplitude of the tone of the frequency around a frame (interleaved stereo, the left
// side): its sine and cosine parts over a period, weighted by a triangle (two half periods
// one after the other), where the part at twice the frequency sums to nothing, and so does
// what a level rising or falling steadily across the period adds to it: a steady tone
// measures the same at every phase, and a fading one its level at the frame at every phase.
// (Over half a period unweighted, a fade measured up to 0.56 of itself at one phase against
// another: the tone's phase in a fade told as its level.)
double Amplitude(const std::vector<float>& samples, double hertz, int64_t centre) {
    const auto half = static_cast<int64_t>(std::lround(kJoinRate / hertz / 2));
    double sine = 0;
    double cosine = 0;
    double weights = 0;
    const int64_t frames = static_cast<int64_t>(samples.size() / 2);
    const int64_t from = std::clamp<int64_t>(centre - half, 0, frames - 2 * half);
    for (int64_t frame = from; frame < from + 2 * half; ++frame) {
        const double weight = static_cast<double>(std::min(frame - from + 1, from + 2 * half - frame));
        const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(frame) / kJoinRate;
        sine += weight * samples[static_cast<std::size_t>(frame) * 2] * std::sin(phase);
        cosine += weight * samples[static_cast<std::size_t>(frame) * 2] * std::cos(phase);
        weights += weight;
    }
    return 2 * std::sqrt(sine * sine + cosine * cosine) / weights;
}

// Where the stretched sound gives way to the recording's last frames the sound keeps its level:
// it never falls below both sides' level near it by a fifth (a crossfade between the two out of
// phase would cancel them); a fade goes on as the recording fades, where the stretched sound,
// its content a few milliseconds early, is already quieter (a join that ignores levels goes
// where the waveforms match, deep in the fade, and the sound falls to 0.66 to 0.81 of the
// recording's before it); a held tone goes on as it was, its level whole; and what fades or
// ends quiet, a held tone with a short fade against a click at its end too, ends on the
// recording's last frame.
class AudioEndJoinLevelTest : public ::testing::TestWithParam<Ending> {};

TEST_P(AudioEndJoinLevelTest, TheSoundKeepsItsLevelThroughTheJoin) {
    const Ending& ending = GetParam();
    const Joined joined = Join(ending);
    const int64_t tail = AudioEndJoin::LongestTail;
    const int64_t offset = AudioEndJoin::RecordingFrames - tail;
    const auto stretched = [&](int64_t at) { return Amplitude(joined.Stretched, ending.Hertz, at); };
    const auto recorded = [&](int64_t at) { return Amplitude(joined.Recording, ending.Hertz, at + offset); };
    const bool held = ending.FadeMs == 0 && ending.QuietMs == 0;
    for (int64_t at = 0; at < tail; at += kMs / 4) {
        SCOPED_TRACE(std::to_string((tail - at) * 1000 / kJoinRate) + " ms before the end");
        const double out = Amplitude(joined.Out, ending.Hertz, at);
        // Where a side's level steps (a quiet tail's start), the lower level within a
        // millisecond: the two sides step a few frames apart.
        double low = 1;
        for (const int64_t near : {at - kMs, at, at + kMs}) {
            low = std::min({low, stretched(near), recorded(near)});
        }
        ASSERT_GE(out, 0.8 * low);
        if (ending.FadeMs > 0) {
            ASSERT_GE(out, 0.8 * recorded(at));
        }
        if (held) {
            ASSERT_GE(out, 0.95 * stretched(at));
        }
    }
    // What fades or ends quiet ends as the recording does, on its last frame.
    if (!held) {
        const std::size_t last = joined.Out.size() - 2;
        EXPECT_EQ(joined.Out[last], joined.Recording[joined.Recording.size() - 2]);
    }
}

std::vector<Ending> Endings() {
    std::vector<Ending> endings;
    for (const double hertz : {220.0, 330.0, 550.0, 990.0}) {
        for (const double shift : {-6.0, -3.0, 3.0, 6.0}) {
            endings.push_back({"a held tone", hertz, 0, 0, 0, shift});
            endings.push_back({"a held tone, a fade of 3 ms against a click", hertz, 3, 0, 0, shift});
            endings.push_back({"a fade of 40 ms", hertz, 40, 0, 0, shift});
            endings.push_back({"a fade of 80 ms", hertz, 80, 0, 0, shift});
            endings.push_back({"a quiet tail of 30 ms", hertz, 0, 30, 0.05, shift});
            endings.push_back({"a quiet tail of 45 ms", hertz, 0, 45, 0.1, shift});
            endings.push_back({"a quiet tail of 5 ms", hertz, 0, 5, 0.4, shift});
        }
    }
    // A high tone whose place falls between the lags first tried: its join is found to the frame.
    for (const double shift : {-5.1, -4.3, -2.6, 2.6, 4.3, 5.1}) {
        endings.push_back({"a held tone", 1990.0, 0, 0, 0, shift});
    }
    return endings;
}

INSTANTIATE_TEST_SUITE_P(Endings, AudioEndJoinLevelTest, ::testing::ValuesIn(Endings()));

} // namespace
