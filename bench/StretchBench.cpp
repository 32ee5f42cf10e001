// How clean the time stretch is, where its content is heard and what it costs: our stretcher
// with a few shapes, SoundTouch's tempo change as the engine once used it, and sox's "tempo"
// effect when the sox program is on PATH, all on the same signals in the same run.
//
// The measures, each printed as a counter (lower is better):
// - tone_residual_dB: a 997 Hz sine (amplitude 0.5, 48 kHz stereo, 10 s) stretched by the
//   ratio. Over the steady middle of the output (its first and last second left out) the
//   best sinusoid near 997 Hz (amplitude, phase, a constant and the frequency within
//   0.2 Hz) is fitted by least squares; what the fit leaves is the residual, reported as its
//   energy relative to the fit's, in dB. A perfect stretch leaves only float rounding.
// - tone_at_997_dB: the same with the frequency held at exactly 997 Hz. A splicing stretcher
//   that errs by the same fraction of a sample at every splice (a pure tone makes every
//   splice alike) shifts the tone by a few parts per million, far below hearing, which this
//   figure counts over the eight seconds and the one above does not.
// - speech_dB and music_dB, content found nearest: a synthetic speech-like signal (a pulse
//   train at a wandering pitch through moving formants, in syllables with pauses and hiss)
//   and a music-like one (chords over noise). Each output frame (1024 frames, Hann window,
//   every 256) is compared with the input frames within 40 ms of its time / ratio (every 64
//   frames, then to the frame around the closest): the RMS difference of their log
//   magnitude spectra in dB over the bins within 60 dB of the input frame's peak, the
//   closest of them, averaged over frames that are not silence. It counts what a splice
//   smears, doubles or drops, not where the content landed.
// - speech_placed_dB and music_placed_dB, content where it should stand: each output frame
//   against the input at the place it should come from, with no search, in third-octave
//   bands (PlacedDistanceDb): content that lands early or late counts too.
// - click_worst_ms and clicks_lost: a click every second for a minute, alone and over the
//   chords: the worst distance of a click from its place (its time in the input x ratio), and
//   how many are lost (AudioTestSignals::ClickLanding, which the stretcher's tests use too).
// - cpu_per_audio_s: CPU seconds the stretch of the tone, speech and music took per second of
//   output (for sox, the child processes' CPU time, file reading and writing included).
#include "audio/AudioStretcher.h"

#include "audio/AudioTestSignals.h"
#include "bench/BenchMain.h"
#include "bench/SoxTempo.h"

#include <SoundTouch.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t Rate = 48000;
constexpr double Seconds = 10;
constexpr double ToneFrequency = 997;
constexpr int32_t FeedFrames = 4096;
using Samples = std::vector<float>;
using Stretch = std::function<Samples(const Samples&, double)>;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int64_t FramesOf(const Samples& samples) {
    return static_cast<int64_t>(samples.size() / 2);
}

Samples Tone() {
    const auto frames = static_cast<int64_t>(Seconds * Rate);
    Samples samples(static_cast<std::size_t>(frames) * 2);
    for (int64_t frame = 0; frame < frames; ++frame) {
        const auto value = static_cast<float>(
            0.5 * std::sin(2 * std::numbers::pi * ToneFrequency * static_cast<double>(frame) / Rate));
        samples[static_cast<std::size_t>(frame) * 2] = value;
        samples[static_cast<std::size_t>(frame) * 2 + 1] = value;
    }
    return samples;
}

// A two-pole resonator at the frequency and bandwidth (Hz).
struct Resonator {
    double y1 = 0;
    double y2 = 0;
    double Run(double input, double frequency, double bandwidth) {
        const double radius = std::exp(-std::numbers::pi * bandwidth / Rate);
        const double a1 = 2 * radius * std::cos(2 * std::numbers::pi * frequency / Rate);
        const double a2 = -radius * radius;
        const double output = (1 - radius) * input + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = output;
        return output;
    }
};

// Syllables of 150 to 300 ms, each a vowel (three formants) at a pitch wandering between
// 90 and 220 Hz, a fifth of them hiss (a fricative), with pauses between words.
Samples Speech() {
    const auto frames = static_cast<int64_t>(Seconds * Rate);
    Samples samples(static_cast<std::size_t>(frames) * 2);
    const double vowels[][3] = {{730, 1090, 2440}, {270, 2290, 3010}, {530, 1840, 2480},
                                {570, 840, 2410},  {300, 870, 2240},  {660, 1720, 2410}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> noise(0, 1);
    Resonator formants[3];
    Resonator hiss;
    double phase = 0;
    int64_t frame = 0;
    double formant[3] = {500, 1500, 2500};
    while (frame < frames) {
        const auto length = static_cast<int64_t>((0.15 + 0.15 * unit(random)) * Rate);
        const bool pause = unit(random) < 0.15;
        const bool fricative = !pause && unit(random) < 0.2;
        const double* vowel = vowels[static_cast<std::size_t>(unit(random) * 6) % 6];
        const double pitch = 90 + 130 * unit(random);
        for (int64_t at = 0; at < length && frame < frames; ++at, ++frame) {
            const double progress = static_cast<double>(at) / static_cast<double>(length);
            const double envelope = std::sin(std::numbers::pi * progress);
            double value = 0;
            if (fricative) {
                value = 0.08 * envelope * hiss.Run(noise(random), 5000, 2000) * 8;
            } else if (!pause) {
                for (int32_t index = 0; index < 3; ++index) {
                    formant[index] += (vowel[index] - formant[index]) * 0.0005;
                }
                const double frequency = pitch * (1 + 0.1 * progress);
                phase += frequency / Rate;
                // A glottal pulse each period: a short decaying click.
                const double inPeriod = phase - std::floor(phase);
                const double pulse = std::exp(-inPeriod * 40) - 0.1;
                for (int32_t index = 0; index < 3; ++index) {
                    value += formants[index].Run(pulse, formant[index], 60 + 40 * index) / (index + 1);
                }
                value *= 0.4 * envelope;
            }
            samples[static_cast<std::size_t>(frame) * 2] = static_cast<float>(value);
            samples[static_cast<std::size_t>(frame) * 2 + 1] = static_cast<float>(value);
        }
    }
    return samples;
}

// Chords over noise (the music the stretch tests play too).
Samples Music() {
    return AudioTestSignals::Chords(Seconds, Rate);
}

// The residual (dB relative to the fit) of the best sinusoid at the frequency over the
// output's steady middle: a sine, a cosine and a constant fitted by least squares.
double ResidualAtDb(const Samples& output, double frequency) {
    const int64_t from = Rate;
    const int64_t to = FramesOf(output) - Rate;
    const double omega = 2 * std::numbers::pi * frequency / Rate;
    // The sine and cosine by rotation, refreshed every second against rounding.
    const auto basisAt = [&](int64_t frame, double& sine, double& cosine) {
        sine = std::sin(omega * static_cast<double>(frame));
        cosine = std::cos(omega * static_cast<double>(frame));
    };
    const double stepSine = std::sin(omega);
    const double stepCosine = std::cos(omega);
    const auto walk = [&](const std::function<void(int64_t, const double*)>& visit) {
        double sine = 0;
        double cosine = 0;
        for (int64_t frame = from; frame < to; ++frame) {
            if ((frame - from) % Rate == 0) {
                basisAt(frame, sine, cosine);
            }
            const double basis[3] = {sine, cosine, 1};
            visit(frame, basis);
            const double nextSine = sine * stepCosine + cosine * stepSine;
            cosine = cosine * stepCosine - sine * stepSine;
            sine = nextSine;
        }
    };
    double m[3][3] = {};
    double v[3] = {};
    walk([&](int64_t frame, const double* basis) {
        const double y = output[static_cast<std::size_t>(frame) * 2];
        for (int32_t row = 0; row < 3; ++row) {
            v[row] += basis[row] * y;
            for (int32_t column = 0; column < 3; ++column) {
                m[row][column] += basis[row] * basis[column];
            }
        }
    });
    // Gaussian elimination (the matrix is well conditioned over whole seconds).
    for (int32_t pivot = 0; pivot < 3; ++pivot) {
        for (int32_t row = pivot + 1; row < 3; ++row) {
            const double factor = m[row][pivot] / m[pivot][pivot];
            for (int32_t column = pivot; column < 3; ++column) {
                m[row][column] -= factor * m[pivot][column];
            }
            v[row] -= factor * v[pivot];
        }
    }
    double fit[3] = {};
    for (int32_t row = 2; row >= 0; --row) {
        double sum = v[row];
        for (int32_t column = row + 1; column < 3; ++column) {
            sum -= m[row][column] * fit[column];
        }
        fit[row] = sum / m[row][row];
    }
    double signal = 0;
    double residual = 0;
    walk([&](int64_t frame, const double* basis) {
        const double model = fit[0] * basis[0] + fit[1] * basis[1] + fit[2];
        const double error = output[static_cast<std::size_t>(frame) * 2] - model;
        signal += model * model;
        residual += error * error;
    });
    return 10 * std::log10(residual / signal + 1e-30);
}

// The same with the frequency fitted too, within 0.05 Hz of the tone's (golden-section
// search): what the splices leave, without the few parts per million of pitch that a
// stretch of a pure tone gains when every splice errs the same way.
double ToneResidualDb(const Samples& output) {
    double low = ToneFrequency - 0.2;
    double high = ToneFrequency + 0.2;
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double a = high - golden * (high - low);
    double b = low + golden * (high - low);
    double atA = ResidualAtDb(output, a);
    double atB = ResidualAtDb(output, b);
    for (int32_t step = 0; step < 30; ++step) {
        if (atA < atB) {
            high = b;
            b = a;
            atB = atA;
            a = high - golden * (high - low);
            atA = ResidualAtDb(output, a);
        } else {
            low = a;
            a = b;
            atA = atB;
            b = low + golden * (high - low);
            atB = ResidualAtDb(output, b);
        }
    }
    return std::min({atA, atB, ResidualAtDb(output, ToneFrequency)});
}

void Fft(std::vector<std::complex<double>>& data) {
    const std::size_t size = data.size();
    for (std::size_t index = 1, reversed = 0; index < size; ++index) {
        std::size_t bit = size >> 1;
        for (; (reversed & bit) != 0; bit >>= 1) {
            reversed ^= bit;
        }
        reversed ^= bit;
        if (index < reversed) {
            std::swap(data[index], data[reversed]);
        }
    }
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const std::complex<double> step =
            std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
        for (std::size_t start = 0; start < size; start += length) {
            std::complex<double> twiddle = 1;
            for (std::size_t index = 0; index < length / 2; ++index) {
                const std::complex<double> even = data[start + index];
                const std::complex<double> odd = data[start + index + length / 2] * twiddle;
                data[start + index] = even + odd;
                data[start + index + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}

constexpr int32_t SpectrumFrames = 1024;

// The log magnitude spectrum (dB) of the left channel's frames from the frame on.
std::vector<double> Spectrum(const Samples& samples, int64_t first) {
    std::vector<std::complex<double>> data(SpectrumFrames);
    for (int32_t index = 0; index < SpectrumFrames; ++index) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (index + 0.5) / SpectrumFrames);
        data[static_cast<std::size_t>(index)] = window * samples[static_cast<std::size_t>(first + index) * 2];
    }
    Fft(data);
    std::vector<double> levels(SpectrumFrames / 2);
    for (std::size_t bin = 0; bin < levels.size(); ++bin) {
        levels[bin] = 10 * std::log10(std::norm(data[bin]) + 1e-20);
    }
    return levels;
}

constexpr int64_t SpectrumStep = 64;
// How far from its time / ratio an output frame's match is looked for: every stretcher's
// content wanders, and SoundTouch's lags by a length of its own.
constexpr int64_t SpectrumReach = 1920;

// The input's spectra at every SpectrumStep frames, worked out once per signal.
using Spectra = std::vector<std::vector<double>>;

Spectra InputSpectra(const Samples& input) {
    Spectra spectra;
    for (int64_t first = 0; first + SpectrumFrames <= FramesOf(input); first += SpectrumStep) {
        spectra.push_back(Spectrum(input, first));
    }
    return spectra;
}

// The RMS difference (dB) of two log spectra over the bins within 60 dB of the expected's peak.
double Distance(const std::vector<double>& expected, const std::vector<double>& actual) {
    const double peak = *std::max_element(expected.begin(), expected.end());
    double sum = 0;
    int32_t bins = 0;
    for (std::size_t bin = 1; bin < expected.size(); ++bin) {
        if (expected[bin] > peak - 60) {
            const double difference = std::max(actual[bin], peak - 60) - expected[bin];
            sum += difference * difference;
            ++bins;
        }
    }
    return std::sqrt(sum / std::max(1, bins));
}

// The closest input frame to the output frame's spectrum, to the frame: the closest of the
// stored spectra, then every 8 frames within 32 of it, then every frame within 4 of that.
// Content that lands between two stored spectra is otherwise counted as a difference: the
// input itself, delayed by 32 frames, would score some 0.8 dB on speech.
double ClosestDistance(const Samples& signal, const Spectra& input, const std::vector<double>& actual,
                       int64_t nominal) {
    double best = 1e9;
    int64_t bestAt = 0;
    for (int64_t at = std::max<int64_t>(0, nominal - SpectrumReach) / SpectrumStep;
         at * SpectrumStep <= nominal + SpectrumReach; ++at) {
        const double distance = Distance(input[static_cast<std::size_t>(at)], actual);
        if (distance < best) {
            best = distance;
            bestAt = at * SpectrumStep;
        }
    }
    const int64_t last = FramesOf(signal) - SpectrumFrames;
    for (const int64_t step : {int64_t{8}, int64_t{1}}) {
        const int64_t centre = bestAt;
        for (int64_t first = centre - 4 * step; first <= centre + 4 * step; first += step) {
            if (first == centre || first < 0 || first > last) {
                continue;
            }
            const double distance = Distance(Spectrum(signal, first), actual);
            if (distance < best) {
                best = distance;
                bestAt = first;
            }
        }
    }
    return best;
}

double SpectralDistanceDb(const Samples& signal, const Spectra& input, const Samples& output, double ratio) {
    double total = 0;
    int32_t counted = 0;
    const auto inputFrames = static_cast<int64_t>(input.size()) * SpectrumStep;
    for (int64_t first = Rate / 2; first + SpectrumFrames < FramesOf(output) - Rate / 2; first += 256) {
        const auto nominal = static_cast<int64_t>(std::llround(static_cast<double>(first) / ratio));
        if (nominal + SpectrumReach + SpectrumFrames >= inputFrames) {
            break;
        }
        const std::vector<double>& atNominal = input[static_cast<std::size_t>(nominal / SpectrumStep)];
        // Silence (a pause) says nothing about the stretch.
        if (*std::max_element(atNominal.begin(), atNominal.end()) <
            10 * std::log10(1e-4 * SpectrumFrames * SpectrumFrames)) {
            continue;
        }
        total += ClosestDistance(signal, input, Spectrum(output, first), nominal);
        ++counted;
    }
    return counted > 0 ? total / counted : 0;
}

// The levels (dB) of third-octave bands from 50 Hz up, from a log spectrum: whole bins
// from each band's lower edge, at least one a band; after the DC bin, as in a spectrum
// (Distance leaves it out).
std::vector<double> BandLevels(const std::vector<double>& spectrum) {
    std::vector<double> levels = {spectrum[0]};
    const double binHz = static_cast<double>(Rate) / SpectrumFrames;
    auto first = static_cast<std::size_t>(std::ceil(50 / binHz));
    for (double edge = 50; first < spectrum.size(); edge *= std::cbrt(2.0)) {
        const auto last = std::clamp(static_cast<std::size_t>(std::ceil(edge * std::cbrt(2.0) / binHz)),
                                     first + 1, spectrum.size());
        double energy = 0;
        for (std::size_t bin = first; bin < last; ++bin) {
            energy += std::pow(10.0, spectrum[bin] / 10);
        }
        levels.push_back(10 * std::log10(energy + 1e-20));
        first = last;
    }
    return levels;
}

// Each output frame against the input at the place it should come from (its middle at the
// output's middle / ratio), with no search: content that lands early or late counts as well
// as what a splice smears, doubles or drops. Compared in third-octave bands (RMS difference
// of their levels over the bands within 60 dB of the input's loudest), since the bins of noise
// differ by some 5.6 dB from any window to one a few frames away: bin by bin, a fixed place
// would tell little more than whether the output is aligned to the frame.
double PlacedDistanceDb(const Samples& signal, const Samples& output, double ratio) {
    double total = 0;
    int32_t counted = 0;
    for (int64_t first = Rate / 2; first + SpectrumFrames < FramesOf(output) - Rate / 2; first += 256) {
        const int64_t placed =
            std::llround(static_cast<double>(first + SpectrumFrames / 2) / ratio) - SpectrumFrames / 2;
        if (placed < 0 || placed + SpectrumFrames >= FramesOf(signal)) {
            break;
        }
        const std::vector<double> spectrum = Spectrum(signal, placed);
        if (*std::max_element(spectrum.begin(), spectrum.end()) <
            10 * std::log10(1e-4 * SpectrumFrames * SpectrumFrames)) {
            continue;
        }
        total += Distance(BandLevels(spectrum), BandLevels(Spectrum(output, first)));
        ++counted;
    }
    return counted > 0 ? total / counted : 0;
}

// A click every second for a minute, alone or over the music, whose splices then follow the
// music rather than the click.
constexpr int32_t ClickSeconds = 60;
using AudioTestSignals::Landing;

Samples Clicks(bool overMusic) {
    Samples samples = overMusic ? AudioTestSignals::Chords(ClickSeconds, Rate)
                                : Samples(static_cast<std::size_t>(ClickSeconds) * Rate * 2);
    AudioTestSignals::AddClicks(samples, Rate);
    return samples;
}

Landing ClickLanding(const Samples& input, const Samples& output, double ratio) {
    return AudioTestSignals::ClickLanding(input, output, ratio, Rate);
}

// Feeds the stretcher as the engine does (a few thousand frames at a time, then silence
// until the output is complete) and keeps the output's length at input x ratio.
template <typename Put, typename Receive>
Samples Drive(const Samples& input, double ratio, Put put, Receive receive) {
    const auto wanted = static_cast<int64_t>(std::llround(static_cast<double>(FramesOf(input)) * ratio));
    Samples output;
    output.reserve(static_cast<std::size_t>(wanted) * 2);
    Samples block(static_cast<std::size_t>(FeedFrames) * 2);
    int64_t fed = 0;
    while (FramesOf(output) < wanted) {
        std::fill(block.begin(), block.end(), 0.0f);
        const int64_t count = std::clamp<int64_t>(FramesOf(input) - fed, 0, FeedFrames);
        std::copy_n(input.data() + std::min<int64_t>(fed, FramesOf(input)) * 2, count * 2, block.begin());
        fed += FeedFrames;
        put(block.data(), FeedFrames);
        while (true) {
            const std::size_t used = output.size();
            output.resize(used + static_cast<std::size_t>(FeedFrames) * 2);
            const int32_t received = receive(output.data() + used, FeedFrames);
            output.resize(used + static_cast<std::size_t>(received) * 2);
            if (received == 0) {
                break;
            }
        }
    }
    output.resize(static_cast<std::size_t>(wanted) * 2);
    return output;
}

Samples OurStretch(const Samples& input, double ratio, const AudioStretcher::Shape& shape) {
    AudioStretcher stretcher;
    stretcher.Configure(Rate, ratio, shape);
    return Drive(
        input, ratio, [&](const float* frames, int32_t count) { stretcher.Put(frames, count); },
        [&](float* out, int32_t count) { return stretcher.Receive(out, count); });
}

// SoundTouch as the engine used it: the full seek, rate 1, no anti-alias filter, the
// sequence and seek window SoundTouch picks for the tempo. Its output lags its input: the
// lag is taken off the front so that both are compared at the same times.
Samples SoundTouchStretch(const Samples& input, double ratio) {
    soundtouch::SoundTouch touch;
    touch.setChannels(2);
    touch.setSampleRate(Rate);
    touch.setSetting(SETTING_USE_QUICKSEEK, 0);
    touch.setSetting(SETTING_USE_AA_FILTER, 0);
    touch.setRate(1.0);
    touch.setTempo(1.0 / ratio);
    const int32_t lag = touch.getSetting(SETTING_INITIAL_LATENCY);
    int64_t dropped = 0;
    return Drive(
        input, ratio,
        [&](const float* frames, int32_t count) {
            touch.putSamples(frames, static_cast<unsigned int>(count));
        },
        [&](float* out, int32_t count) {
            while (dropped < lag) {
                const auto got = static_cast<int32_t>(touch.receiveSamples(
                    out, static_cast<unsigned int>(std::min<int64_t>(count, lag - dropped))));
                if (got == 0) {
                    return 0;
                }
                dropped += got;
            }
            return static_cast<int32_t>(touch.receiveSamples(out, static_cast<unsigned int>(count)));
        });
}

double ChildrenSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// sox's tempo effect at its defaults (music), cut or padded to the stretched length.
Samples SoxStretch(const Samples& input, double ratio) {
    Samples output = SoxTempo::Stretch(input, ratio);
    const auto wanted =
        static_cast<std::size_t>(std::llround(static_cast<double>(FramesOf(input)) * ratio)) * 2;
    output.resize(wanted, 0.0f);
    return output;
}

struct Signals {
    Samples ToneSignal = Tone();
    Samples SpeechSignal = Speech();
    Samples MusicSignal = Music();
    Spectra SpeechSpectra = InputSpectra(SpeechSignal);
    Spectra MusicSpectra = InputSpectra(MusicSignal);
    Samples ClicksAlone = Clicks(false);
    Samples ClicksInMusic = Clicks(true);
};

const Signals& TheSignals() {
    static const Signals signals;
    return signals;
}

// The figures of one stretcher at one ratio, kept for the comparison printed after the table.
struct Figures {
    double Tone = 0;
    double Speech = 0;
    double Music = 0;
    double SpeechPlaced = 0;
    double MusicPlaced = 0;
    Landing ClicksAlone;
    Landing ClicksInMusic;
};
std::map<int64_t, Figures> g_ours;
std::map<int64_t, Figures> g_sox;

Figures Measure(benchmark::State& state, double ratio, const Stretch& stretch, bool childCpu) {
    const Signals& signals = TheSignals();
    Figures figures;
    double toneFixed = 0;
    double cpu = 0;
    double audio = 0;
    for (auto _ : state) {
        const double started = childCpu ? ChildrenSeconds() : ThreadSeconds();
        const Samples toneOut = stretch(signals.ToneSignal, ratio);
        const Samples speechOut = stretch(signals.SpeechSignal, ratio);
        const Samples musicOut = stretch(signals.MusicSignal, ratio);
        cpu += (childCpu ? ChildrenSeconds() : ThreadSeconds()) - started;
        audio += static_cast<double>(FramesOf(toneOut) + FramesOf(speechOut) + FramesOf(musicOut)) / Rate;
        figures.Tone = ToneResidualDb(toneOut);
        toneFixed = ResidualAtDb(toneOut, ToneFrequency);
        figures.Speech = SpectralDistanceDb(signals.SpeechSignal, signals.SpeechSpectra, speechOut, ratio);
        figures.Music = SpectralDistanceDb(signals.MusicSignal, signals.MusicSpectra, musicOut, ratio);
        figures.SpeechPlaced = PlacedDistanceDb(signals.SpeechSignal, speechOut, ratio);
        figures.MusicPlaced = PlacedDistanceDb(signals.MusicSignal, musicOut, ratio);
        figures.ClicksAlone = ClickLanding(signals.ClicksAlone, stretch(signals.ClicksAlone, ratio), ratio);
        figures.ClicksInMusic =
            ClickLanding(signals.ClicksInMusic, stretch(signals.ClicksInMusic, ratio), ratio);
    }
    state.counters["tone_residual_dB"] = figures.Tone;
    state.counters["tone_at_997_dB"] = toneFixed;
    state.counters["speech_dB"] = figures.Speech;
    state.counters["music_dB"] = figures.Music;
    state.counters["speech_placed_dB"] = figures.SpeechPlaced;
    state.counters["music_placed_dB"] = figures.MusicPlaced;
    state.counters["click_worst_ms"] = std::max(figures.ClicksAlone.WorstMs, figures.ClicksInMusic.WorstMs);
    state.counters["clicks_lost"] = figures.ClicksAlone.Lost + figures.ClicksInMusic.Lost;
    state.counters["cpu_per_audio_s"] = audio > 0 ? cpu / audio : 0;
    return figures;
}

// The shapes tried (sequence, seek window, overlap, placement, drift in ms): the engine's, its
// neighbours, and the lengths the engine used before with no bound on where content is heard
// (its offsets still centred on their places, its onsets still kept whole).
constexpr double Unbounded = 1000;
const AudioStretcher::Shape Shapes[] = {AudioStretcher::DefaultShape, {82, 25, 12, 9, 4.5},
                                        {82, 14, 16, 9, 4.5},         {82, 14, 12, 10, 4.5},
                                        {82, 14, 12, 9, 6.5},         {82, 25, 16, Unbounded, Unbounded}};

double RatioOf(const benchmark::State& state) {
    return static_cast<double>(state.range(0)) / 100;
}

void OurStretcher(benchmark::State& state) {
    const AudioStretcher::Shape shape = Shapes[state.range(1)];
    const Figures figures = Measure(
        state, RatioOf(state),
        [&](const Samples& input, double ratio) { return OurStretch(input, ratio, shape); }, false);
    if (state.range(1) == 0) {
        g_ours[state.range(0)] = figures;
    }
    char label[192];
    std::snprintf(label, sizeof label,
                  "sequence %g ms, seek %g ms, overlap %g ms, placement %g ms, drift %g ms%s",
                  shape.SequenceMs, shape.SeekWindowMs, shape.OverlapMs, shape.PlacementMs, shape.DriftMs,
                  state.range(1) == 0 ? " (the engine's)" : "");
    state.SetLabel(label);
}

void SoundTouchTempo(benchmark::State& state) {
    Measure(state, RatioOf(state), SoundTouchStretch, false);
}

void SoxTempo(benchmark::State& state) {
    if (!SoxTempo::OnPath()) {
        state.SkipWithError("sox is not on PATH: not measured");
        return;
    }
    g_sox[state.range(0)] = Measure(state, RatioOf(state), SoxStretch, true);
}

// Ratios in hundredths: the breaks' whole range, 17 % shorter to 17 % longer; the shapes
// tried at 10 % either way.
const std::vector<int64_t> Ratios = {83, 87, 90, 95, 97, 103, 105, 110, 113, 117};
BENCHMARK(OurStretcher)
    ->ArgsProduct({Ratios, {0}})
    ->ArgsProduct({{110, 90}, {1, 2, 3, 4, 5}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SoundTouchTempo)->Arg(110)->Arg(90)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SoxTempo)->ArgsProduct({Ratios})->Iterations(1)->Unit(benchmark::kMillisecond);

// The goals: at every ratio the engine's stretcher is at least as close to the source as sox's
// on the tone, speech and music alike, both where each output frame's content is found
// nearest and where it should stand (the same signals, the same run); and every click lands
// within 10 ms of its place, none lost.
constexpr double ClickGoalMs = 10;

bool ClicksMet(const Figures& figures) {
    return std::max(figures.ClicksAlone.WorstMs, figures.ClicksInMusic.WorstMs) <= ClickGoalMs &&
           figures.ClicksAlone.Lost + figures.ClicksInMusic.Lost == 0;
}

void PrintFigures(const char* who, const Figures& figures) {
    std::printf(
        "    %-5s closest %6.1f / %.2f / %.2f, placed %.2f / %.2f, clicks %4.1f ms / %d lost, in music "
        "%4.1f ms / %d lost\n",
        who, figures.Tone, figures.Speech, figures.Music, figures.SpeechPlaced, figures.MusicPlaced,
        figures.ClicksAlone.WorstMs, figures.ClicksAlone.Lost, figures.ClicksInMusic.WorstMs,
        figures.ClicksInMusic.Lost);
}

void PrintAgainstSox() {
    if (g_ours.empty()) {
        return;
    }
    std::printf(
        "\nThe engine's stretcher%s (closest: tone dB / speech dB / music dB; placed: speech dB / music "
        "dB; lower is closer):\n",
        g_sox.empty() ? "" : " against sox's tempo");
    bool closest = true;
    bool placed = true;
    bool clicks = true;
    for (const auto& [hundredths, our] : g_ours) {
        std::printf("  %.2f:\n", static_cast<double>(hundredths) / 100);
        PrintFigures("ours", our);
        clicks = clicks && ClicksMet(our);
        const auto sox = g_sox.find(hundredths);
        if (sox == g_sox.end()) {
            continue;
        }
        PrintFigures("sox", sox->second);
        const Figures& their = sox->second;
        closest = closest && our.Tone <= their.Tone && our.Speech <= their.Speech && our.Music <= their.Music;
        placed = placed && our.SpeechPlaced <= their.SpeechPlaced && our.MusicPlaced <= their.MusicPlaced;
    }
    if (!g_sox.empty()) {
        std::printf("As close as sox or closer at every ratio, content found nearest (goal): %s\n",
                    closest ? "met" : "not met");
        std::printf("As close as sox or closer at every ratio, content where it should stand (goal): %s\n",
                    placed ? "met" : "not met");
    }
    std::printf("Every click within %.0f ms of its place, none lost, at every ratio (goal): %s\n",
                ClickGoalMs, clicks ? "met" : "not met");
}

} // namespace

int main(int argc, char** argv) {
    return BenchMain::Run(argc, argv, PrintAgainstSox);
}
