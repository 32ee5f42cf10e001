// What it costs the engine to make the sound of twelve splits playing stretched breaks at
// once: render time as a fraction of the audio time (one core), to stay under 0.05.
#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "playout/MediaLibrary.h"
#include "audio/Players.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t Splits = 12;
constexpr double BreakSeconds = 60;
constexpr double TickSeconds = 0.02;
constexpr float Stretch = 1.06f;

// A stereo cart at 48 kHz with the density of music: chords over noise, so the stretcher
// has to search as hard as it would for a real break.
bool WriteCart(const std::string& path, double seconds, uint32_t seed) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    const auto frames = static_cast<int64_t>(seconds * info.samplerate);
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    const double tones[] = {110.0 + seed, 220.5, 277.2, 329.6, 440.0};
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double time = static_cast<double>(frame) / info.samplerate;
        double value = 0;
        for (double tone : tones) {
            value += 0.1 * std::sin(2 * std::numbers::pi * tone * time) * (1 + std::sin(time * 3 + tone));
        }
        samples[static_cast<std::size_t>(frame) * 2] = static_cast<float>(value) + noise(random);
        samples[static_cast<std::size_t>(frame) * 2 + 1] = static_cast<float>(value * 0.8) + noise(random);
    }
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

void TwelveSplitsPlayStretchedBreaks(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string media = folder.path().toStdString() + "/Media";
    FileHelper::CreateFolderPath(media);
    // Four spots of 15 s: the break stretched to fill a little more than the minute.
    for (uint32_t spot = 1; spot <= 4; ++spot) {
        if (!WriteCart(media + "/SPOT" + std::to_string(spot) + ".wav", 15, spot)) {
            state.SkipWithError("the carts could not be written");
            return;
        }
    }
    Clock::SetManual(1'800'000'000'000);
    MediaLibrary library(media);

    double rendered = 0;
    double audio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto settings = std::make_shared<AudioSettings>();
        settings->SetNumberPlayers(Splits);
        for (int32_t split = 1; split <= Splits; ++split) {
            settings->SetPlayerOutput(split, "null");
        }
        Players players;
        players.Initialise(settings);
        for (int32_t split = 1; split <= Splits; ++split) {
            MediaItemList list;
            for (int32_t spot = 1; spot <= 4; ++spot) {
                HDItemPtr item = library.GetItem("SPOT" + std::to_string(spot));
                item->SetTimeStretchRatio(0);
                list.Add(item);
            }
            PlayerPtr player = players.Item(split);
            player->SetTimeStretchRatio(Stretch);
            player->ListAddList(list);
            player->PlayItem(nullptr);
        }
        state.ResumeTiming();

        const auto started = std::chrono::steady_clock::now();
        const auto ticks = static_cast<int64_t>(BreakSeconds / TickSeconds);
        for (int64_t tick = 0; tick < ticks; ++tick) {
            Clock::Advance(TickSeconds);
            players.Tick();
        }
        rendered += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        audio += BreakSeconds;

        state.PauseTiming();
        players.Terminate();
        state.ResumeTiming();
    }
    // One core's share: each second of the twelve breaks took this many seconds to render.
    state.counters["render_per_audio_second"] = audio > 0 ? rendered / audio : 0;
}

BENCHMARK(TwelveSplitsPlayStretchedBreaks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
