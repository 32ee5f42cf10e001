// Rendering a player's timeline: exact lengths, repeats, start points, seeks and gaps.
#include "audio/AudioRenderer.h"

#include "platform/FileHelper.h"

#include "AudioTestSignals.h"
#include "support/TestDataRoot.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using AudioTestSignals::ReadRecording;
using AudioTestSignals::Recording;
using Part = AudioRenderer::Part;

constexpr int32_t Rate = 48000;

class AudioRendererTest : public PlatformTest {
protected:
    std::string Tone(const std::string& name, double frequency, double seconds, int32_t rate = Rate,
                     double fadeSeconds = 0, double silenceSeconds = 0) {
        const std::string path = Path(name + ".wav");
        EXPECT_TRUE(
            AudioTestSignals::WriteTone(path, frequency, seconds, rate, 1, 0.5, fadeSeconds, silenceSeconds));
        return path;
    }

    static Part PartOf(const std::string& file, double start, double end, double ratio, int32_t repeats,
                       double realStart) {
        Part part;
        part.File = file;
        part.StartPoint = start;
        part.EndPoint = end;
        part.Ratio = ratio;
        part.Repeats = repeats;
        part.RealStart = realStart;
        return part;
    }

    // Renders frames in pieces of uneven sizes, as the ring's blocks and a seek cut them.
    static std::vector<float> RenderFrames(AudioRenderer& renderer, int64_t frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        int64_t done = 0;
        int32_t piece = 1;
        while (done < frames) {
            const auto count = static_cast<int32_t>(std::min<int64_t>(piece, frames - done));
            renderer.Render(out.data() + done * 2, count);
            done += count;
            piece = piece * 3 % 997 + 1;
        }
        return out;
    }

    // How far a stretched tone strays, in its last 120 ms, from the sine it was before
    // (AudioTestSignals::WorstAgainstCarriedTones): in dB of the tone, its worst 10 ms.
    template <typename Level>
    static double WorstAgainstCarriedSine(const std::vector<float>& out, int64_t end, double hertz,
                                          Level level) {
        return AudioTestSignals::WorstAgainstCarriedTones(out, end, {hertz}, level, Rate);
    }
};

TEST_F(AudioRendererTest, EveryPieceEndsOnTheFrameOfItsPlayedLength) {
    // Ratios whose stretched lengths are no whole number of frames, at another file rate.
    const std::string file = Tone("T", 440, 1, 44100);
    const std::vector<Part> parts = {PartOf(file, 0, 1, 1.37, 1, 0), PartOf(file, 0, 1, 0.83, 2, 1.37)};
    AudioRenderer renderer(Rate);
    renderer.SetProgram(parts);
    EXPECT_EQ(renderer.EndFrame(), std::llround((1.37 + 2 * 0.83) * Rate));
    const std::vector<float> out = RenderFrames(renderer, renderer.EndFrame() + 4800);
    EXPECT_TRUE(renderer.Finished());
    // Silence after the end, sound up to it.
    for (int64_t frame = renderer.EndFrame(); frame < renderer.EndFrame() + 4800; ++frame) {
        ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2], 0.0f) << frame;
    }
    float tail = 0;
    for (int64_t frame = renderer.EndFrame() - 2400; frame < renderer.EndFrame() - 1200; ++frame) {
        tail = std::max(tail, std::fabs(out[static_cast<std::size_t>(frame) * 2]));
    }
    EXPECT_GT(tail, 0.4f);
}

TEST_F(AudioRendererTest, AnItemAtItsRecordedLengthAndTheOutputsRateIsTheFileSampleForSample) {
    // Noise, so that any filter or splice on the way would change samples.
    const std::string file = Path("N.wav");
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* handle = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(handle, nullptr);
    std::vector<float> written(static_cast<std::size_t>(Rate) * 2);
    uint32_t seed = 1;
    for (float& sample : written) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<float>(static_cast<int32_t>(seed >> 17) - 16384) / 32768.0f;
    }
    ASSERT_EQ(sf_writef_float(handle, written.data(), Rate), Rate);
    sf_close(handle);
    const Recording recorded = ReadRecording(file);

    AudioRenderer renderer(Rate);
    renderer.SetProgram({PartOf(file, 0, 1, 1, 1, 0)});
    ASSERT_EQ(renderer.EndFrame(), Rate);
    const std::vector<float> out = RenderFrames(renderer, Rate);
    ASSERT_EQ(out.size(), recorded.Samples.size());
    for (std::size_t sample = 0; sample < out.size(); ++sample) {
        ASSERT_EQ(out[sample], recorded.Samples[sample]) << sample;
    }
}

TEST_F(AudioRendererTest, RepeatsPlayFromTheStartPointEachTime) {
    const std::string file = Tone("T", 440, 1);
    const Recording source = ReadRecording(file);
    AudioRenderer renderer(Rate);
    renderer.SetProgram({PartOf(file, 0.5, 1, 1, 3, 0)});
    ASSERT_EQ(renderer.EndFrame(), 3 * 24000);
    const std::vector<float> out = RenderFrames(renderer, renderer.EndFrame());
    for (int64_t frame = 0; frame < renderer.EndFrame(); ++frame) {
        const float expected = source.At(24000 + frame % 24000);
        ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2], expected) << frame;
        ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2 + 1], expected) << frame;
    }
}

TEST_F(AudioRendererTest, ASeekLandsOnTheRecordedPointOfThatRealTime) {
    const std::string first = Tone("A", 300, 1);
    const std::string second = Tone("B", 500, 1);
    const Recording source = ReadRecording(second);
    AudioRenderer renderer(Rate);
    renderer.SetProgram({PartOf(first, 0, 1, 1, 1, 0), PartOf(second, 0, 1, 1, 2, 1)});
    // 0.25 s into the second pass of the second part.
    renderer.SeekTime(2.25);
    const std::vector<float> out = RenderFrames(renderer, 36000);
    for (int64_t frame = 0; frame < 36000; ++frame) {
        ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2], source.At(12000 + frame)) << frame;
    }
    EXPECT_TRUE(renderer.Finished());
}

TEST_F(AudioRendererTest, AnItemWithoutReadableAudioIsSilentForItsLengthAndTheNextOneIsOnTime) {
    const std::string file = Tone("B", 500, 1);
    const Recording source = ReadRecording(file);
    AudioRenderer renderer(Rate);
    renderer.SetProgram({PartOf(Path("missing.wav"), 0, 0.5, 1.2, 1, 0), PartOf("", 0, 0.25, 1, 1, 0.6),
                         PartOf(file, 0, 1, 1, 1, 0.85)});
    const std::vector<float> out = RenderFrames(renderer, std::llround(1.85 * Rate));
    const int64_t next = std::llround(0.85 * Rate);
    for (int64_t frame = 0; frame < next; ++frame) {
        ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2], 0.0f) << frame;
    }
    for (int64_t frame = next; frame < next + 1000; ++frame) {
        ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2], source.At(frame - next)) << frame;
    }
}

TEST_F(AudioRendererTest, EntriesAddedToTheListGoOnWithoutABreakButAChangedTimingDoesNot) {
    const std::string file = Tone("T", 440, 1);
    const std::vector<Part> parts = {PartOf(file, 0, 1, 1, 1, 0)};
    AudioRenderer renderer(Rate);
    renderer.SetProgram(parts);
    RenderFrames(renderer, 24000);

    std::vector<Part> longer = parts;
    longer.push_back(PartOf(file, 0, 1, 1, 1, 1));
    std::vector<Part> restretched = {PartOf(file, 0, 1, 1.5, 1, 0)};
    EXPECT_FALSE(renderer.GoOnWith(restretched));
    EXPECT_EQ(renderer.EndFrame(), 48000);
    EXPECT_TRUE(renderer.GoOnWith(longer));
    EXPECT_EQ(renderer.Position(), 24000);
    EXPECT_EQ(renderer.EndFrame(), 96000);

    // Once past the end it has rendered silence where an added entry would have played.
    RenderFrames(renderer, 96000 - 24000 + 10);
    longer.push_back(PartOf(file, 0, 1, 1, 1, 2));
    EXPECT_FALSE(renderer.GoOnWith(longer));
}

// A stretched item plays whole to its last frame: a steady tone that ends where its recording
// does keeps its level through the join into the recording's last frames, whatever phase the
// stretched tone stands at there (one crossfade between a tone and itself half a period
// apart would cancel it for a few milliseconds): no millisecond of its last 50 peaks below
// half its amplitude (0.5). A millisecond of 220 Hz peaks at 0.64 of it where it straddles
// a zero.
TEST_F(AudioRendererTest, AStretchedSteadyToneKeepsItsLevelToItsLastFrame) {
    const double ratios[] = {0.97, 1.016, 1.026, 1.03};
    for (int32_t hertz = 220; hertz <= 1210; hertz += 110) {
        const std::string file = Tone("T" + std::to_string(hertz), hertz, 3);
        for (const double ratio : ratios) {
            SCOPED_TRACE(std::to_string(hertz) + " Hz at ratio " + std::to_string(ratio));
            AudioRenderer renderer(Rate);
            renderer.SetProgram({PartOf(file, 0, 3, ratio, 1, 0)});
            const int64_t end = renderer.EndFrame();
            const std::vector<float> out = RenderFrames(renderer, end);
            const auto peak = [&](int64_t from) {
                float loudest = 0;
                for (int64_t frame = from; frame < from + Rate / 1000; ++frame) {
                    loudest = std::max(loudest, std::fabs(out[static_cast<std::size_t>(frame) * 2]));
                }
                return loudest;
            };
            for (int64_t from = end - Rate / 20; from + Rate / 1000 <= end; from += Rate / 1000) {
                ASSERT_GE(peak(from), 0.25f) << (end - from) * 1000 / Rate << " ms before the end";
            }
        }
    }
}

// A held note keeps its pitch and level to the item's end: the join into the recording's last
// frames leaves no mark of its own on a steady tone. A sine of the tone's frequency fitted to
// the stretched tone from 250 to 120 ms before its end and carried on to the end differs from
// it in no 10 ms by more than -30 dB of the tone (a join whose phase glides from the stretched
// tone's to the recording's over 15 ms leaves -9 to -22 dB; the stretcher itself, -60 or less).
TEST_F(AudioRendererTest, AStretchedHeldToneKeepsItsPhaseAndLevelThroughTheJoinToItsEnd) {
    for (const double hertz : {220.0, 437.0, 440.0, 660.0, 880.0, 883.0, 1100.0}) {
        const std::string file = Tone("H" + std::to_string(std::lround(hertz)), hertz, 1.5);
        for (const double ratio : {0.90, 0.97, 1.03, 1.10}) {
            SCOPED_TRACE(std::to_string(hertz) + " Hz at ratio " + std::to_string(ratio));
            AudioRenderer renderer(Rate);
            renderer.SetProgram({PartOf(file, 0, 1.5, ratio, 1, 0)});
            const int64_t end = renderer.EndFrame();
            const std::vector<float> out = RenderFrames(renderer, end);
            EXPECT_LT(WorstAgainstCarriedSine(out, end, hertz, [](double) { return 1.0; }), -30);
        }
    }
}

// A held note that ends in a short fade-out (an advert's last note) keeps its phase and level
// up to and through the fade, as one that stops dead does, and so does one whose fade is
// followed by silence: the sine fitted before the end and carried on, at the recording's fade,
// differs from the stretched tone in no 10 ms by more than -30 dB of the tone. A join that
// glides from the stretched tone's phase to the recording's before the fade, at full level,
// left 36 to 38 of these tones from 220 Hz up above that at each fade, up to +5.7 dB, 10 to
// 56 ms before the end. 110 Hz ends where it crosses zero, which a fade of 1 ms hardly dims.
struct FadeOut {
    double FadeMs;
    double SilenceMs;
};

std::ostream& operator<<(std::ostream& out, const FadeOut& fade) {
    return out << "a fade of " << fade.FadeMs << " ms, then " << fade.SilenceMs << " ms of silence";
}

class AudioRendererFadeTest : public AudioRendererTest, public ::testing::WithParamInterface<FadeOut> {};

TEST_P(AudioRendererFadeTest, AStretchedHeldToneThatFadesOutKeepsItsPhaseAndLevelThroughTheFade) {
    const double fadeSeconds = GetParam().FadeMs / 1000;
    const double silenceSeconds = GetParam().SilenceMs / 1000;
    const double seconds = 6;
    for (const double hertz :
         {110.0, 220.0, 330.0, 437.0, 440.0, 550.0, 660.0, 770.0, 880.0, 883.0, 990.0, 1100.0}) {
        const std::string file =
            Tone("F" + std::to_string(std::lround(hertz)), hertz, seconds, Rate, fadeSeconds, silenceSeconds);
        for (const double ratio : {0.90, 0.97, 1.03, 1.10}) {
            SCOPED_TRACE(std::to_string(hertz) + " Hz at ratio " + std::to_string(ratio));
            AudioRenderer renderer(Rate);
            renderer.SetProgram({PartOf(file, 0, seconds, ratio, 1, 0)});
            const int64_t end = renderer.EndFrame();
            const std::vector<float> out = RenderFrames(renderer, end);
            const auto fade = [&](double before) {
                return AudioTestSignals::FadeOutLevel(before - silenceSeconds * Rate, fadeSeconds * Rate);
            };
            EXPECT_LT(WorstAgainstCarriedSine(out, end, hertz, fade), -30);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FadeOuts, AudioRendererFadeTest,
                         ::testing::Values(FadeOut{1, 0}, FadeOut{2, 0}, FadeOut{3, 0}, FadeOut{10, 0},
                                           FadeOut{20, 0}, FadeOut{60, 0}, FadeOut{10, 30}),
                         [](const ::testing::TestParamInfo<FadeOut>& info) {
                             std::string name = std::to_string(std::lround(info.param.FadeMs)) + "ms";
                             if (info.param.SilenceMs > 0) {
                                 name += "Then" + std::to_string(std::lround(info.param.SilenceMs)) +
                                         "msOfSilence";
                             }
                             return name;
                         });

// Each side of the output plays its own channel of the file, whether the item plays as
// recorded or is stretched and converted to the output's rate.
TEST_F(AudioRendererTest, EachSidePlaysItsOwnChannelAsRecordedAndStretched) {
    const struct {
        const char* name;
        std::vector<AudioTestSignals::Tone> tones;
    } files[] = {
        {"stereo", {{440, 0.5}, {660, 0.3}}},
        {"three channels", {{440, 0.5}, {660, 0.3}, {990, 0.7}}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = Path(std::string(f.name) + ".wav");
        ASSERT_TRUE(AudioTestSignals::WriteTones(path, f.tones, 2, Rate));
        const Recording source = ReadRecording(path);

        AudioRenderer asRecorded(Rate);
        asRecorded.SetProgram({PartOf(path, 0, 2, 1, 1, 0)});
        const std::vector<float> out = RenderFrames(asRecorded, asRecorded.EndFrame());
        for (int64_t frame = 0; frame < asRecorded.EndFrame(); ++frame) {
            ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2], source.At(frame, 0)) << frame;
            ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2 + 1], source.At(frame, 1)) << frame;
        }

        // Through the stretcher each side keeps its own tone, pitch and level.
        AudioRenderer stretched(44100);
        stretched.SetProgram({PartOf(path, 0, 2, 1.25, 1, 0)});
        Recording heard;
        heard.SampleRate = 44100;
        heard.Channels = 2;
        heard.Samples = RenderFrames(stretched, stretched.EndFrame());
        ASSERT_NEAR(heard.Seconds(), 2.5, 0.0001);
        for (int32_t side = 0; side < 2; ++side) {
            const AudioTestSignals::Tone& tone = f.tones[static_cast<std::size_t>(side)];
            EXPECT_NEAR(AudioTestSignals::ToneFrequency(heard, 0.5, 2.0, side), tone.Frequency, 4) << side;
            EXPECT_NEAR(AudioTestSignals::Peak(heard, 0.5, 2.0, side), tone.Amplitude, 0.05) << side;
        }
    }
}

} // namespace
