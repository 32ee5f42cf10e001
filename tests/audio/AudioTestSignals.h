// Test signals for the audio engine's tests and benchmarks: tone files written with
// libsndfile (one tone in every channel, or a tone of its own in each), chords and clicks for
// the time stretch, and the measurements a recording is checked by (length, zero crossings,
// a tone's amplitude, where clicks land).
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace AudioTestSignals {

// A recording as read back: interleaved samples and its format.
struct Recording {
    int32_t SampleRate = 0;
    int32_t Channels = 0;
    std::vector<float> Samples;

    int64_t Frames() const { return Channels > 0 ? static_cast<int64_t>(Samples.size()) / Channels : 0; }
    double Seconds() const { return SampleRate > 0 ? static_cast<double>(Frames()) / SampleRate : 0; }
    float At(int64_t frame, int32_t channel = 0) const {
        return Samples[static_cast<std::size_t>(frame * Channels + channel)];
    }
};

// The level of a half-sine fade-out (a raised cosine, as sox's fade type h) the given frames
// before the last frame of a sound: 0 on the last frame, 1 from fadeFrames before it on.
inline double FadeOutLevel(double before, double fadeFrames) {
    if (before >= fadeFrames) {
        return 1;
    }
    return before <= 0 ? 0 : 0.5 - 0.5 * std::cos(std::numbers::pi * before / fadeFrames);
}

// Writes a sine of the frequency and amplitude, 16-bit PCM WAV, each channel the same; with a
// half-sine fade-out over fadeSeconds that ends silenceSeconds before the file does.
inline bool WriteTone(const std::string& path, double frequency, double seconds, int32_t sampleRate = 48000,
                      int32_t channels = 1, double amplitude = 0.5, double fadeSeconds = 0,
                      double silenceSeconds = 0) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const auto frames = static_cast<int64_t>(std::llround(seconds * sampleRate));
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (int64_t frame = 0; frame < frames; ++frame) {
        const auto value = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(frame) / sampleRate) *
            FadeOutLevel(static_cast<double>(frames - 1 - frame) - silenceSeconds * sampleRate,
                         fadeSeconds * sampleRate));
        for (int32_t channel = 0; channel < channels; ++channel) {
            samples[static_cast<std::size_t>(frame * channels + channel)] = value;
        }
    }
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

// One channel's sine of a multi-channel test file.
struct Tone {
    double Frequency = 0;
    double Amplitude = 0.5;
};

// Writes a 16-bit PCM WAV file with one channel for each tone given, each its own sine, so
// that a channel swapped, merged or read twice shows in what comes out.
inline bool WriteTones(const std::string& path, const std::vector<Tone>& tones, double seconds,
                       int32_t sampleRate = 48000) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = static_cast<int>(tones.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const auto channels = static_cast<int64_t>(tones.size());
    const auto frames = static_cast<int64_t>(std::llround(seconds * sampleRate));
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (int64_t frame = 0; frame < frames; ++frame) {
        for (int64_t channel = 0; channel < channels; ++channel) {
            const Tone& tone = tones[static_cast<std::size_t>(channel)];
            samples[static_cast<std::size_t>(frame * channels + channel)] =
                static_cast<float>(tone.Amplitude * std::sin(2 * std::numbers::pi * tone.Frequency *
                                                             static_cast<double>(frame) / sampleRate));
        }
    }
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

inline Recording ReadRecording(const std::string& path) {
    Recording recording;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return recording;
    }
    recording.SampleRate = info.samplerate;
    recording.Channels = info.channels;
    recording.Samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, recording.Samples.data(), info.frames);
    sf_close(file);
    return recording;
}

// Upward zero crossings of one channel between two times (seconds).
inline int64_t ZeroCrossings(const Recording& recording, double from, double to, int32_t channel = 0) {
    const auto first = static_cast<int64_t>(from * recording.SampleRate);
    const auto last = std::min(recording.Frames(), static_cast<int64_t>(to * recording.SampleRate));
    int64_t crossings = 0;
    for (int64_t frame = first + 1; frame < last; ++frame) {
        if (recording.At(frame - 1, channel) < 0 && recording.At(frame, channel) >= 0) {
            ++crossings;
        }
    }
    return crossings;
}

// The frequency of the tone between two times, by its zero crossings.
inline double ToneFrequency(const Recording& recording, double from, double to, int32_t channel = 0) {
    return static_cast<double>(ZeroCrossings(recording, from, to, channel)) / (to - from);
}

// The amplitude of the sine of the frequency between two times (projection on sine and
// cosine; exact for a steady tone over whole periods, near it otherwise).
inline double ToneAmplitude(const Recording& recording, double frequency, double from, double to,
                            int32_t channel = 0) {
    const auto first = static_cast<int64_t>(from * recording.SampleRate);
    const auto last = std::min(recording.Frames(), static_cast<int64_t>(to * recording.SampleRate));
    double sine = 0;
    double cosine = 0;
    for (int64_t frame = first; frame < last; ++frame) {
        const double phase =
            2 * std::numbers::pi * frequency * static_cast<double>(frame) / recording.SampleRate;
        sine += recording.At(frame, channel) * std::sin(phase);
        cosine += recording.At(frame, channel) * std::cos(phase);
    }
    const double count = static_cast<double>(last - first);
    return count > 0 ? 2 * std::sqrt(sine * sine + cosine * cosine) / count : 0;
}

// The largest absolute sample of one channel between two times.
inline float Peak(const Recording& recording, double from, double to, int32_t channel = 0) {
    const auto first = std::max<int64_t>(0, static_cast<int64_t>(from * recording.SampleRate));
    const auto last = std::min(recording.Frames(), static_cast<int64_t>(to * recording.SampleRate));
    float peak = 0;
    for (int64_t frame = first; frame < last; ++frame) {
        peak = std::max(peak, std::fabs(recording.At(frame, channel)));
    }
    return peak;
}

// Chords over noise, as music is to the time stretch: five tones, each swelling and fading
// at its own pace, over a hiss, the right side a little quieter. Interleaved stereo.
inline std::vector<float> Chords(double seconds, int32_t sampleRate = 48000) {
    const auto frames = static_cast<int64_t>(seconds * sampleRate);
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    const double tones[] = {111.0, 220.5, 277.2, 329.6, 440.0};
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double time = static_cast<double>(frame) / sampleRate;
        double value = 0;
        for (double tone : tones) {
            value += 0.1 * std::sin(2 * std::numbers::pi * tone * time) * (1 + std::sin(time * 3 + tone));
        }
        samples[static_cast<std::size_t>(frame) * 2] = static_cast<float>(value) + noise(random);
        samples[static_cast<std::size_t>(frame) * 2 + 1] = static_cast<float>(value * 0.8) + noise(random);
    }
    return samples;
}

// A click: a 2 ms burst at the top of the band, starting at full level. Its first step from
// frame to frame is twice its level; no tone, chord or hiss here steps by a tenth of that.
constexpr float ClickLevel = 0.9f;

// Adds a click at every whole second but the first of interleaved stereo samples.
inline void AddClicks(std::vector<float>& samples, int32_t sampleRate = 48000) {
    const auto frames = static_cast<int64_t>(samples.size() / 2);
    for (int64_t at = sampleRate; at + sampleRate / 500 <= frames; at += sampleRate) {
        for (int64_t frame = 0; frame < sampleRate / 500; ++frame) {
            const auto value = static_cast<float>(ClickLevel * std::exp(-static_cast<double>(frame) / 20) *
                                                  (frame % 2 == 0 ? 1 : -1));
            samples[static_cast<std::size_t>(at + frame) * 2] += value;
            samples[static_cast<std::size_t>(at + frame) * 2 + 1] += value;
        }
    }
}

// The first frame at or after from, before to, where the left side steps by more than half a
// click's first step; -1 for none.
inline int64_t ClickAt(const std::vector<float>& samples, int64_t from, int64_t to) {
    const auto frames = static_cast<int64_t>(samples.size() / 2);
    for (int64_t frame = std::max<int64_t>(1, from); frame < std::min(to, frames); ++frame) {
        const float step =
            samples[static_cast<std::size_t>(frame) * 2] - samples[static_cast<std::size_t>(frame - 1) * 2];
        if (std::fabs(step) > ClickLevel) {
            return frame;
        }
    }
    return -1;
}

// Where the clicks of a stretched signal land: the worst distance (ms) of a click's first step
// from its place (the input's step x ratio), and how many are lost (none stepping by half of
// what it did within 30 ms of the place). Every click but the last second's is looked for.
struct Landing {
    double WorstMs = 0;
    int32_t Lost = 0;
};

inline Landing ClickLanding(const std::vector<float>& input, const std::vector<float>& output, double ratio,
                            int32_t sampleRate = 48000) {
    Landing landing;
    const int64_t reach = sampleRate * 30 / 1000;
    const auto seconds = static_cast<int64_t>(input.size() / 2) / sampleRate;
    for (int64_t second = 1; second < seconds - 1; ++second) {
        const int64_t source = ClickAt(input, second * sampleRate - reach, second * sampleRate + reach);
        const int64_t place = std::llround(static_cast<double>(source) * ratio);
        const int64_t heard = ClickAt(output, place - reach, place + reach);
        if (source < 0 || heard < 0) {
            ++landing.Lost;
            continue;
        }
        landing.WorstMs =
            std::max(landing.WorstMs, std::fabs(static_cast<double>(heard - place)) * 1000 / sampleRate);
    }
    return landing;
}

} // namespace AudioTestSignals
