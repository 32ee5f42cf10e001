// Where a stretched item's end leaves a mark of its own: the renderer's (its last frames the
// recording's own, joined to the stretched sound by AudioEndJoin) beside sox's "tempo" effect,
// when the sox program is on PATH, on held notes that stop dead or fade out.
//
// Each note is 6 s of 48 kHz stereo, 16-bit as carts are: one or more steady tones, 0.5 at
// their peak together, that stop dead, fade out in a half-sine of the milliseconds given, or
// fade and then stay silent; stretched by each of the ratios 0.83, 0.90, 0.97, 1.03, 1.10 and
// 1.17. The measure is the one the renderer's tests hold the end to
// (AudioTestSignals::WorstAgainstCarriedTones): sines of the note's tones fitted together to
// the output from 250 to 120 ms before its end and carried on to the end at the recording's
// fade, the worst 10 ms of the difference in dB of the tones. Above -30 dB a held note is heard
// to change at its end: a glide of its phase (a pitch wobble), a dip. The same measure 1 s
// before the end, where nothing is joined, gives the stretcher's own part: at some frequencies
// every splice errs by the same fraction of a frame, a pitch error of some parts per million
// that a sine carried on 120 ms counts. The engine's end is the item's last frame; sox's output
// is not timed to the frame (its content may stand some milliseconds late, and its output is
// as long as the input times the ratio), so it is given a quarter of a second of silence after
// the note, and its end is where its sound ends (after its last frame of at least the least
// 16-bit step), with a fade's silence after that.
//
// Each benchmark is a family of notes ending one way. Its counters: worst_dB and over (how many
// of its notes at the six ratios stand above -30 dB), no_join_worst_dB (the same notes 1 s
// before their end), sox_worst_dB, sox_over and sox_before_worst_dB. After the runs every note
// and ratio above -30 dB, the engine's or sox's, is listed with the four figures.
#include "audio/AudioRenderer.h"

#include "audio/AudioTestSignals.h"
#include "bench/BenchMain.h"
#include "bench/SoxTempo.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int32_t Rate = 48000;
constexpr double NoteSeconds = 6;
constexpr double Ratios[] = {0.83, 0.90, 0.97, 1.03, 1.10, 1.17};
// Where a mark is heard on a held note.
constexpr double Heard = -30;

// A held note: its tones, and whether its level wavers (by that much, five times a second).
struct Note {
    std::string Name;
    std::vector<double> Hertz;
    std::vector<double> Amplitudes;
    double Tremolo = 0;
};

// One note ending one way at one ratio: the engine's figure and sox's, each at the end and 1 s
// before it (sox's above -200 only where sox ran).
struct Figure {
    std::string Case;
    double Ours = -200;
    double NoJoin = -200;
    double Sox = -200;
    double SoxBefore = -200;
};
std::vector<Figure> g_heard;

Note Sine(double hertz) {
    return {std::to_string(std::lround(hertz)) + " Hz", {hertz}, {0.5}};
}

// Partials of the fundamental at 1 / n of its level, 0.5 at their peak together.
Note Partials(double hertz, int32_t count) {
    Note note{std::to_string(std::lround(hertz)) + " Hz, " + std::to_string(count) + " partials", {}, {}};
    double sum = 0;
    for (int32_t partial = 1; partial <= count; ++partial) {
        sum += 1.0 / partial;
    }
    for (int32_t partial = 1; partial <= count; ++partial) {
        note.Hertz.push_back(hertz * partial);
        note.Amplitudes.push_back(0.5 / partial / sum);
    }
    return note;
}

Note Chord(const std::vector<double>& hertz) {
    Note note{"", hertz, std::vector<double>(hertz.size(), 0.5 / static_cast<double>(hertz.size()))};
    for (const double tone : hertz) {
        note.Name += (note.Name.empty() ? "" : "+") + std::to_string(std::lround(tone));
    }
    note.Name += " Hz";
    return note;
}

Note Wavering(double hertz) {
    Note note = Sine(hertz);
    note.Name += ", level wavering 1 %";
    note.Tremolo = 0.01;
    return note;
}

// The note as a cart holds it (16-bit), read back as the engine and sox read it.
std::vector<float> Recorded(const Note& note, double fadeMs, double silenceMs, const std::string& path) {
    const auto frames = static_cast<int64_t>(NoteSeconds * Rate);
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double time = static_cast<double>(frame) / Rate;
        double value = 0;
        for (std::size_t tone = 0; tone < note.Hertz.size(); ++tone) {
            value += note.Amplitudes[tone] * std::sin(2 * std::numbers::pi * note.Hertz[tone] * time);
        }
        value *= (1 + note.Tremolo * std::sin(2 * std::numbers::pi * 5 * time)) *
                 AudioTestSignals::FadeOutLevel(
                     static_cast<double>(frames - 1 - frame) - silenceMs * Rate / 1000, fadeMs * Rate / 1000);
        samples[static_cast<std::size_t>(frame) * 2] = static_cast<float>(value);
        samples[static_cast<std::size_t>(frame) * 2 + 1] = static_cast<float>(value);
    }
    if (!AudioTestSignals::WriteSamples(path, samples, 2, Rate)) {
        return {};
    }
    return AudioTestSignals::ReadRecording(path).Samples;
}

std::vector<float> Rendered(const std::string& path, double ratio, int64_t& end) {
    AudioRenderer::Part part;
    part.File = path;
    part.EndPoint = NoteSeconds;
    part.Ratio = ratio;
    AudioRenderer renderer(Rate);
    renderer.SetProgram({part});
    end = renderer.EndFrame();
    std::vector<float> out(static_cast<std::size_t>(end) * 2);
    for (int64_t done = 0; done < end; done += 480) {
        renderer.Render(out.data() + done * 2, static_cast<int32_t>(std::min<int64_t>(480, end - done)));
    }
    return out;
}

// Where sox's sound ends: after its last frame of at least the least 16-bit step.
int64_t SoundEnd(const std::vector<float>& out) {
    for (auto frame = static_cast<int64_t>(out.size() / 2); frame-- > 0;) {
        if (std::fabs(out[static_cast<std::size_t>(frame) * 2]) >= 1.0f / 32768) {
            return frame + 1;
        }
    }
    return 0;
}

// Every note of the family ending the given way at every ratio.
void Measure(benchmark::State& state, const std::string& family, const std::vector<Note>& notes,
             double fadeMs, double silenceMs) {
    const bool sox = SoxTempo::OnPath();
    QTemporaryDir folder;
    const double silenceFrames = silenceMs * Rate / 1000;
    const auto level = [&](double before) {
        return AudioTestSignals::FadeOutLevel(before - silenceFrames, fadeMs * Rate / 1000);
    };
    const auto steady = [](double) { return 1.0; };
    double worst = -200;
    double noJoinWorst = -200;
    double soxWorst = -200;
    double soxBeforeWorst = -200;
    int32_t over = 0;
    int32_t soxOver = 0;
    std::string worstCase;
    for (auto _ : state) {
        for (const Note& note : notes) {
            const std::string path = folder.filePath("note.wav").toStdString();
            const std::vector<float> input = Recorded(note, fadeMs, silenceMs, path);
            if (input.empty()) {
                state.SkipWithError("the notes could not be written");
                return;
            }
            for (const double ratio : Ratios) {
                Figure figure;
                char name[200];
                std::snprintf(name, sizeof name, "%s: %s at %.2f", family.c_str(), note.Name.c_str(), ratio);
                figure.Case = name;
                int64_t end = 0;
                const std::vector<float> out = Rendered(path, ratio, end);
                figure.Ours = AudioTestSignals::WorstAgainstCarriedTones(out, end, note.Hertz, level, Rate);
                figure.NoJoin =
                    AudioTestSignals::WorstAgainstCarriedTones(out, end - Rate, note.Hertz, steady, Rate);
                if (sox) {
                    // Silence after the note: sox's content stands a little late at times, and
                    // its output, as long as the input times the ratio, would cut its end.
                    std::vector<float> padded = input;
                    padded.resize(padded.size() + Rate / 2, 0.0f);
                    std::vector<float> theirs = SoxTempo::Stretch(padded, ratio);
                    const auto soxEnd = SoundEnd(theirs) + static_cast<int64_t>(std::llround(silenceFrames));
                    theirs.resize(std::max(theirs.size(), static_cast<std::size_t>(soxEnd) * 2), 0.0f);
                    if (soxEnd > 2 * Rate) {
                        figure.Sox = AudioTestSignals::WorstAgainstCarriedTones(theirs, soxEnd, note.Hertz,
                                                                                level, Rate);
                        figure.SoxBefore = AudioTestSignals::WorstAgainstCarriedTones(
                            theirs, soxEnd - Rate, note.Hertz, steady, Rate);
                    }
                }
                if (figure.Ours > worst) {
                    worst = figure.Ours;
                    worstCase = note.Name + " at " + std::to_string(ratio).substr(0, 4);
                }
                noJoinWorst = std::max(noJoinWorst, figure.NoJoin);
                soxWorst = std::max(soxWorst, figure.Sox);
                soxBeforeWorst = std::max(soxBeforeWorst, figure.SoxBefore);
                over += figure.Ours > Heard ? 1 : 0;
                soxOver += figure.Sox > Heard ? 1 : 0;
                if (figure.Ours > Heard || figure.Sox > Heard) {
                    g_heard.push_back(figure);
                }
            }
        }
    }
    state.counters["worst_dB"] = worst;
    state.counters["over"] = over;
    state.counters["of"] = static_cast<double>(notes.size() * std::size(Ratios));
    state.counters["no_join_worst_dB"] = noJoinWorst;
    if (sox) {
        state.counters["sox_worst_dB"] = soxWorst;
        state.counters["sox_before_worst_dB"] = soxBeforeWorst;
        state.counters["sox_over"] = soxOver;
    }
    state.SetLabel("worst: " + worstCase + (sox ? "" : "; sox is not on PATH: not measured"));
}

std::vector<Note> Sines() {
    std::vector<Note> notes;
    for (const double hertz :
         {110.0, 220.0, 330.0, 440.0, 550.0, 660.0, 880.0, 990.0, 1100.0, 2000.0, 3000.0}) {
        notes.push_back(Sine(hertz));
    }
    return notes;
}

std::string Ending(double fadeMs, double silenceMs = 0) {
    if (fadeMs == 0) {
        return "stops dead";
    }
    std::string text = "fades in " + std::to_string(std::lround(fadeMs)) + " ms";
    if (silenceMs > 0) {
        text += ", then " + std::to_string(std::lround(silenceMs)) + " ms of silence";
    }
    return text;
}

// Sines of 110 to 3,000 Hz that stop dead (0) or fade out in the argument's milliseconds: up
// to LongestFade (70 ms) the join goes before the fade, beyond it as any other end's.
void SinesThatEnd(benchmark::State& state) {
    const auto fadeMs = static_cast<double>(state.range(0));
    Measure(state, "sines that " + Ending(fadeMs), Sines(), fadeMs, 0);
}

// The same sines fading in 10 ms, then silent for the argument's milliseconds.
void SinesThatFadeIntoSilence(benchmark::State& state) {
    const auto silenceMs = static_cast<double>(state.range(0));
    Measure(state, "sines that " + Ending(10, silenceMs), Sines(), 10, silenceMs);
}

// Notes of six partials (one period holds every partial's whole periods).
void NotesOfSixPartials(benchmark::State& state) {
    const auto fadeMs = static_cast<double>(state.range(0));
    Measure(state, "notes of six partials that " + Ending(fadeMs),
            {Partials(110, 6), Partials(196, 6), Partials(330, 6)}, fadeMs, 0);
}

// Chords: a major third and a major triad, whose sum repeats itself only over many periods.
void Chords(benchmark::State& state) {
    const auto fadeMs = static_cast<double>(state.range(0));
    Measure(state, "chords that " + Ending(fadeMs), {Chord({440, 554.37}), Chord({261.63, 329.63, 392})},
            fadeMs, 0);
}

// Notes whose level wavers by 1 % five times a second: no held sound whose level holds.
void WaveringNotes(benchmark::State& state) {
    const auto fadeMs = static_cast<double>(state.range(0));
    Measure(state, "wavering notes that " + Ending(fadeMs), {Wavering(220), Wavering(440), Wavering(880)},
            fadeMs, 0);
}

void PrintHeard() {
    std::printf("\nEvery note and ratio above %.0f dB (the engine, 1 s before the end / sox, 1 s before):\n",
                Heard);
    for (const Figure& figure : g_heard) {
        std::printf("  %s: %.1f, %.1f / ", figure.Case.c_str(), figure.Ours, figure.NoJoin);
        if (figure.Sox > -200) {
            std::printf("%.1f, %.1f dB\n", figure.Sox, figure.SoxBefore);
        } else {
            std::printf("not measured\n");
        }
    }
}

BENCHMARK(SinesThatEnd)
    ->ArgsProduct({{0, 1, 3, 10, 30, 60, 80, 100}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(SinesThatFadeIntoSilence)->Arg(20)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(NotesOfSixPartials)->ArgsProduct({{0, 1, 3, 10, 30, 60}})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Chords)->ArgsProduct({{0, 1, 3, 10, 30, 60}})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(WaveringNotes)->ArgsProduct({{0, 10, 30}})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return BenchMain::Run(argc, argv, PrintHeard);
}
