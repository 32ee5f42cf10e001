// Test signals for the audio engine's tests: tone files written with libsndfile (one tone in
// every channel, or a tone of its own in each), and the measurements a recording is checked
// by (length, zero crossings, a tone's amplitude).
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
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

// Writes a sine of the frequency and amplitude, 16-bit PCM WAV, each channel the same.
inline bool WriteTone(const std::string& path, double frequency, double seconds, int32_t sampleRate = 48000,
                      int32_t channels = 1, double amplitude = 0.5) {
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
            amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(frame) / sampleRate));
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

} // namespace AudioTestSignals
