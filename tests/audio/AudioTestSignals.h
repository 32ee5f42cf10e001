// Test signals for the audio engine's tests and benchmarks: tone files written with
// libsndfile (one tone in every channel, or a tone of its own in each), chords and clicks for
// the time stretch, and the measurements a recording is checked by (length, zero crossings,
// a tone's amplitude, where clicks land, how far a stretched tone's end strays from the tone).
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

// Writes interleaved samples of the channels given as a 16-bit PCM WAV file, as carts are.
inline bool WriteSamples(const std::string& path, const std::vector<float>& samples, int32_t channels,
                         int32_t sampleRate = 48000) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

// Writes a sine of the frequency and amplitude, 16-bit PCM WAV, each channel the same; with a
// half-sine fade-out over fadeSeconds that ends silenceSeconds before the file does.
inline bool WriteTone(const std::string& path, double frequency, double seconds, int32_t sampleRate = 48000,
                      int32_t channels = 1, double amplitude = 0.5, double fadeSeconds = 0,
                      double silenceSeconds = 0) {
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
    return WriteSamples(path, samples, channels, sampleRate);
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
    return WriteSamples(path, samples, static_cast<int32_t>(channels), sampleRate);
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

// Least squares of a sine and a cosine of each frequency over the left side of interleaved
// stereo frames from one frame to another: each frequency's sine and cosine amplitudes in turn.
inline std::vector<double> FitTones(const std::vector<float>& out, const std::vector<double>& hertz,
                                    int64_t from, int64_t to, int32_t sampleRate) {
    const std::size_t count = hertz.size() * 2;
    std::vector<double> normal(count * count);
    std::vector<double> right(count);
    std::vector<double> basis(count);
    for (int64_t frame = from; frame < to; ++frame) {
        for (std::size_t tone = 0; tone < hertz.size(); ++tone) {
            const double phase = 2 * std::numbers::pi * hertz[tone] / sampleRate * static_cast<double>(frame);
            basis[tone * 2] = std::sin(phase);
            basis[tone * 2 + 1] = std::cos(phase);
        }
        const double sample = out[static_cast<std::size_t>(frame) * 2];
        for (std::size_t row = 0; row < count; ++row) {
            right[row] += sample * basis[row];
            for (std::size_t column = 0; column < count; ++column) {
                normal[row * count + column] += basis[row] * basis[column];
            }
        }
    }
    // Gaussian elimination with the largest pivot of each column.
    for (std::size_t column = 0; column < count; ++column) {
        std::size_t pivot = column;
        for (std::size_t row = column + 1; row < count; ++row) {
            if (std::fabs(normal[row * count + column]) > std::fabs(normal[pivot * count + column])) {
                pivot = row;
            }
        }
        for (std::size_t at = 0; at < count; ++at) {
            std::swap(normal[column * count + at], normal[pivot * count + at]);
        }
        std::swap(right[column], right[pivot]);
        for (std::size_t row = column + 1; row < count; ++row) {
            const double factor = normal[row * count + column] / normal[column * count + column];
            for (std::size_t at = column; at < count; ++at) {
                normal[row * count + at] -= factor * normal[column * count + at];
            }
            right[row] -= factor * right[column];
        }
    }
    std::vector<double> amplitudes(count);
    for (std::size_t row = count; row-- > 0;) {
        double sum = right[row];
        for (std::size_t at = row + 1; at < count; ++at) {
            sum -= normal[row * count + at] * amplitudes[at];
        }
        amplitudes[row] = sum / normal[row * count + row];
    }
    return amplitudes;
}

// How far a stretched sound of steady tones strays, in its last 120 ms before the frame end,
// from the tones it was: sines of their frequencies are fitted together to the left side from
// 250 to 120 ms before the end and carried on to it at the level given (a function of the
// frames before the last: the recording's level there), and the worst 10 ms of the difference
// is given in dB of the fitted tones. Each frequency is fitted too, within 0.2 Hz (from the
// phase it gains from the fit's first half to its second): at some frequencies every splice of
// the stretcher errs by the same fraction of a frame, a pitch change of up to 100 parts per
// million that a sine carried on 120 ms would count against the end (-28 dB at 440 Hz and 0.90).
// out is interleaved stereo.
template <typename Level>
double WorstAgainstCarriedTones(const std::vector<float>& out, int64_t end, const std::vector<double>& hertz,
                                Level level, int32_t sampleRate = 48000) {
    const int64_t fitFrom = end - sampleRate / 4;
    const int64_t fitTo = end - sampleRate * 120 / 1000;
    const int64_t middle = (fitFrom + fitTo) / 2;
    const std::vector<double> first = FitTones(out, hertz, fitFrom, middle, sampleRate);
    const std::vector<double> second = FitTones(out, hertz, middle, fitTo, sampleRate);
    std::vector<double> fitted = hertz;
    for (std::size_t tone = 0; tone < hertz.size(); ++tone) {
        const double gained = std::remainder(std::atan2(second[tone * 2 + 1], second[tone * 2]) -
                                                 std::atan2(first[tone * 2 + 1], first[tone * 2]),
                                             2 * std::numbers::pi);
        fitted[tone] += std::clamp(
            gained / (2 * std::numbers::pi) * sampleRate / static_cast<double>(middle - fitFrom), -0.2, 0.2);
    }
    const std::vector<double> amplitudes = FitTones(out, fitted, fitFrom, fitTo, sampleRate);
    double power = 0;
    for (const double amplitude : amplitudes) {
        power += amplitude * amplitude / 2;
    }
    const double tonesRms = std::sqrt(power);
    std::vector<double> squares;
    for (int64_t frame = fitTo; frame < end; ++frame) {
        double carried = 0;
        for (std::size_t tone = 0; tone < fitted.size(); ++tone) {
            const double phase =
                2 * std::numbers::pi * fitted[tone] / sampleRate * static_cast<double>(frame);
            carried += amplitudes[tone * 2] * std::sin(phase) + amplitudes[tone * 2 + 1] * std::cos(phase);
        }
        carried *= level(static_cast<double>(end - 1 - frame));
        const double difference = out[static_cast<std::size_t>(frame) * 2] - carried;
        squares.push_back(difference * difference);
    }
    const auto window = static_cast<std::size_t>(sampleRate / 100);
    double worst = -200;
    for (std::size_t from = 0; from + window <= squares.size();
         from += static_cast<std::size_t>(sampleRate / 1000)) {
        double sum = 0;
        for (std::size_t frame = from; frame < from + window; ++frame) {
            sum += squares[frame];
        }
        worst = std::max(worst, 20 * std::log10(std::sqrt(sum / static_cast<double>(window)) / tonesRms));
    }
    return worst;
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
