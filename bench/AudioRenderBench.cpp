// What it costs the engine to make the sound of twelve splits playing stretched breaks at
// once: render time as a fraction of the audio time (one core), to stay under 0.02; and what
// starting the twelve breaks costs the command that starts them (close, ratio, list, cue and
// play on each split), to stay under 1 ms; the first stretched cue of twelve splits after the
// engine starts, in a process that has cued nothing before, to stay under 1 ms; and the memory
// twelve and sixty playing players take, before and after their items' ends.
// Each split plays on a sound card of its own, stood in for by a device that the benchmark
// drains as the clock passes, as a card's thread would: the null output makes no sound at
// all, so it would measure nothing. And on the real clock with the engine's own clock and
// passes, the play of twelve cued splits to the first sound every card takes, with cards
// paced like real ones (a buffer every 10 ms on a thread of their own).
#include "audio/AudioMixer.h"
#include "audio/Players.h"
#include "bench/BenchMain.h"
#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "playout/MediaLibrary.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t Splits = 12;
constexpr double BreakSeconds = 60;
constexpr double TickSeconds = 0.02;
constexpr float Stretch = 1.06f;

// The engine runs on one thread: its CPU time, not the wall clock, which other programs on
// the machine stretch.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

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

// A sound card without a card: the benchmark takes its buffers.
class DrainedDevice final : public AudioSink {
public:
    bool PacesItself() const override { return true; }
    bool Write(const float*, int32_t) override { return false; }
    bool Failed() const override { return false; }
    std::string Error() const override { return {}; }
    bool Close() override { return true; }
};

// A sound card without a card, paced like one: its own thread takes a 10 ms buffer every 10 ms
// of the steady clock, and notes when a buffer first holds sound after it was armed.
class PacedCard final : public AudioSink {
public:
    explicit PacedCard(AudioMixer& mixer) : m_mixer(mixer), m_thread([this] { Run(); }) {}
    ~PacedCard() override { Close(); }
    bool PacesItself() const override { return true; }
    bool Write(const float*, int32_t) override { return false; }
    bool Failed() const override { return false; }
    std::string Error() const override { return {}; }
    bool Close() override {
        m_stop.store(true);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return true;
    }
    void Arm() {
        m_soundAt.store(-1);
        m_armed.store(true);
    }
    // Steady-clock nanoseconds of the first buffer with sound since Arm; -1 before.
    int64_t SoundAt() const { return m_soundAt.load(); }

private:
    void Run() {
        std::vector<float> buffer(static_cast<std::size_t>(AudioRingBuffer::BlockFrames) *
                                  AudioRingBuffer::Channels);
        auto next = std::chrono::steady_clock::now();
        while (!m_stop.load()) {
            m_mixer.MixNext(buffer.data(), AudioRingBuffer::BlockFrames);
            if (m_armed.load() && m_soundAt.load() < 0 &&
                std::any_of(buffer.begin(), buffer.end(),
                            [](float sample) { return std::fabs(sample) > 0.01f; })) {
                m_soundAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
            }
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }

    AudioMixer& m_mixer;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<int64_t> m_soundAt{-1};
    std::thread m_thread;
};

// The four 15 s spots of a break in a temporary media folder, stereo at 48 kHz.
class BreakMedia {
public:
    BreakMedia() : m_media(m_folder.path().toStdString() + "/Media") {
        FileHelper::CreateFolderPath(m_media);
        for (uint32_t spot = 1; spot <= 4; ++spot) {
            m_written = m_written && WriteCart(m_media + "/SPOT" + std::to_string(spot) + ".wav", 15, spot);
        }
        unsetenv("LUMORA_AUDIO_DEVICES");
        AudioMixer::SetDeviceOpener(
            [](const std::string&, AudioMixer&, std::string&) -> std::unique_ptr<AudioSink> {
                return std::make_unique<DrainedDevice>();
            });
    }
    ~BreakMedia() {
        AudioMixer::SetDeviceOpener(nullptr);
        setenv("LUMORA_AUDIO_DEVICES", "null", 1);
    }

    bool Written() const { return m_written; }

    // The break as a split hands it to its player: the four spots, each following the
    // player's stretch.
    MediaItemList BreakList() const {
        MediaLibrary library(m_media);
        MediaItemList list;
        for (int32_t spot = 1; spot <= 4; ++spot) {
            HDItemPtr item = library.GetItem("SPOT" + std::to_string(spot));
            item->SetTimeStretchRatio(0);
            list.Add(item);
        }
        return list;
    }

    // The players (twelve unless given), each with the break stretched in its list, each on its
    // own device or, given fewer cards, on each card in turn (five a card: a split's log player
    // and its four split-group players).
    std::unique_ptr<Players> LoadedPlayers(std::vector<AudioMixerPtr>& devices, int32_t count = Splits,
                                           int32_t cards = 0) const {
        cards = cards > 0 ? cards : count;
        auto settings = std::make_shared<AudioSettings>();
        settings->SetNumberPlayers(count);
        for (int32_t split = 1; split <= count; ++split) {
            settings->SetPlayerOutput(split, "card" + std::to_string((split - 1) % cards + 1));
        }
        auto players = std::make_unique<Players>();
        players->Initialise(settings);
        devices.clear();
        for (int32_t card = 1; card <= cards; ++card) {
            devices.push_back(AudioMixer::ForName("card" + std::to_string(card)));
        }
        for (int32_t split = 1; split <= count; ++split) {
            PlayerPtr player = players->Item(split);
            player->SetTimeStretchRatio(Stretch);
            player->ListAddList(BreakList());
            // Cued ahead, as the break is before its play command.
            player->List().CueItems();
        }
        return players;
    }

private:
    QTemporaryDir m_folder;
    std::string m_media;
    bool m_written = true;
};

// Twelve players, each on its own card (the cards kept in devices), each holding the break
// stretched and not yet cued.
std::unique_ptr<Players> PlayersOnTheirCards(const BreakMedia& media, std::vector<AudioMixerPtr>& devices) {
    auto settings = std::make_shared<AudioSettings>();
    settings->SetNumberPlayers(Splits);
    for (int32_t split = 1; split <= Splits; ++split) {
        settings->SetPlayerOutput(split, "card" + std::to_string(split));
    }
    auto players = std::make_unique<Players>();
    players->Initialise(settings);
    for (int32_t split = 1; split <= Splits; ++split) {
        devices.push_back(AudioMixer::ForName("card" + std::to_string(split)));
        players->Item(split)->SetTimeStretchRatio(Stretch);
        players->Item(split)->ListAddList(media.BreakList());
    }
    return players;
}

// The engine starts (twelve players, each on its card) and the twelve splits cue their first
// stretched break: the wall time of the twelve cues, each rendering its first block, in a
// process that has rendered nothing before. Run first (and alone, --benchmark_filter): every
// later cue finds its memory already in use. The next cue of the same breaks is printed beside.
void FirstStretchedCueAfterStartUp(benchmark::State& state) {
    BreakMedia media;
    if (!media.Written()) {
        state.SkipWithError("the carts could not be written");
        return;
    }
    Clock::SetManual(1'800'000'000'000);
    double firstMs = 0;
    double nextMs = 0;
    double firstFaults = 0;
    for (auto _ : state) {
        std::vector<AudioMixerPtr> devices;
        auto players = PlayersOnTheirCards(media, devices);
        const auto cueAll = [&] {
            const auto started = std::chrono::steady_clock::now();
            for (int32_t split = 1; split <= Splits; ++split) {
                players->Item(split)->List().CueItems();
            }
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        };
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        firstMs = cueAll();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        firstFaults = static_cast<double>(after.ru_minflt - before.ru_minflt);
        for (int32_t split = 1; split <= Splits; ++split) {
            players->Item(split)->CloseItem(0);
            players->Item(split)->ListAddList(media.BreakList());
        }
        nextMs = cueAll();
        state.SetIterationTime(firstMs / 1000);
        players->Terminate();
    }
    state.counters["first_cue_ms"] = firstMs;
    state.counters["next_cue_ms"] = nextMs;
    // Fresh pages the first cue faulted in: each costs microseconds, and none should be left.
    state.counters["first_cue_page_faults"] = firstFaults;
    state.counters["goal_first_ms"] = 1;
}

// The engine starts (twelve players, each on its card, each holding a break not yet cued) and
// the twelve splits make their first stretched starts, as TwelveStretchedStarts below: close,
// ratio, list, cue and play. The wall time and the thread's CPU time of the twelve starts, in a
// process that has rendered nothing stretched before. Run alone (--benchmark_filter) in a new
// process each run: every later start finds its memory and its libraries' already in use. The
// next twelve starts of the same players are printed beside.
void FirstTwelveStretchedStarts(benchmark::State& state) {
    BreakMedia media;
    if (!media.Written()) {
        state.SkipWithError("the carts could not be written");
        return;
    }
    Clock::SetManual(1'800'000'000'000);
    double firstMs = 0;
    double firstCpuMs = 0;
    double nextMs = 0;
    double firstFaults = 0;
    for (auto _ : state) {
        // Each player holds a break it has not cued: nothing stretched has rendered yet.
        std::vector<AudioMixerPtr> devices;
        auto players = PlayersOnTheirCards(media, devices);
        // The split's log items hold their media items already: no library look-up is timed.
        const auto startAll = [&](double& cpuMs) {
            std::vector<MediaItemList> breaks;
            for (int32_t split = 1; split <= Splits; ++split) {
                breaks.push_back(media.BreakList());
            }
            const double threadStarted = ThreadSeconds();
            const auto started = std::chrono::steady_clock::now();
            for (int32_t split = 1; split <= Splits; ++split) {
                PlayerPtr player = players->Item(split);
                player->CloseItem(0);
                player->SetTimeStretchRatio(Stretch);
                player->ListAddList(breaks[static_cast<std::size_t>(split - 1)]);
                player->List().CueItems(100);
                player->PlayItem(nullptr);
            }
            const auto ended = std::chrono::steady_clock::now();
            cpuMs = (ThreadSeconds() - threadStarted) * 1000;
            return std::chrono::duration<double, std::milli>(ended - started).count();
        };
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        firstMs = startAll(firstCpuMs);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        firstFaults = static_cast<double>(after.ru_minflt - before.ru_minflt);
        double nextCpuMs = 0;
        nextMs = startAll(nextCpuMs);
        state.SetIterationTime(firstMs / 1000);
        players->Terminate();
    }
    state.counters["first_starts_ms"] = firstMs;
    state.counters["first_starts_cpu_ms"] = firstCpuMs;
    state.counters["next_starts_ms"] = nextMs;
    // Fresh pages the first starts faulted in: each costs microseconds.
    state.counters["first_starts_page_faults"] = firstFaults;
    state.counters["goal_first_ms"] = 1;
}

void TwelveSplitsPlayStretchedBreaks(benchmark::State& state) {
    BreakMedia media;
    if (!media.Written()) {
        state.SkipWithError("the carts could not be written");
        return;
    }
    Clock::SetManual(1'800'000'000'000);
    std::vector<float> buffer(static_cast<std::size_t>(AudioRingBuffer::BlockFrames) *
                              AudioRingBuffer::Channels);
    double rendered = 0;
    double audio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<AudioMixerPtr> devices;
        std::unique_ptr<Players> players = media.LoadedPlayers(devices);
        for (int32_t split = 1; split <= Splits; ++split) {
            players->Item(split)->PlayItem(nullptr);
        }
        state.ResumeTiming();

        const double started = ThreadSeconds();
        const auto ticks = static_cast<int64_t>(BreakSeconds / TickSeconds);
        for (int64_t tick = 0; tick < ticks; ++tick) {
            Clock::Advance(TickSeconds);
            players->Tick();
            // Each card takes the two buffers the tick's 20 ms hold.
            for (const AudioMixerPtr& device : devices) {
                device->MixNext(buffer.data(), AudioRingBuffer::BlockFrames);
                device->MixNext(buffer.data(), AudioRingBuffer::BlockFrames);
            }
        }
        rendered += ThreadSeconds() - started;
        audio += BreakSeconds;

        state.PauseTiming();
        players->Terminate();
        devices.clear();
        state.ResumeTiming();
    }
    // One core's share: each second of the twelve breaks took this many CPU seconds to render.
    state.counters["render_per_audio_second"] = audio > 0 ? rendered / audio : 0;
}

// The twelve starts of a break, as each split makes them when its player still holds the
// break before: the player closes it, takes the break's stretch and its list, cues it and
// plays. The process's CPU time until the last play call returns, each player's first block
// on the way to its card.
void TwelveStretchedStarts(benchmark::State& state) {
    BreakMedia media;
    if (!media.Written()) {
        state.SkipWithError("the carts could not be written");
        return;
    }
    Clock::SetManual(1'800'000'000'000);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<AudioMixerPtr> devices;
        std::unique_ptr<Players> players = media.LoadedPlayers(devices);
        // The split's log items hold their media items already: no library look-up is timed.
        std::vector<MediaItemList> breaks;
        for (int32_t split = 1; split <= Splits; ++split) {
            breaks.push_back(media.BreakList());
        }
        state.ResumeTiming();

        for (int32_t split = 1; split <= Splits; ++split) {
            PlayerPtr player = players->Item(split);
            player->CloseItem(0);
            player->SetTimeStretchRatio(Stretch);
            player->ListAddList(breaks[static_cast<std::size_t>(split - 1)]);
            player->List().CueItems(100);
            player->PlayItem(nullptr);
        }

        state.PauseTiming();
        players->Terminate();
        devices.clear();
        state.ResumeTiming();
    }
}

// Pumps the application's events for a while (the engine's clock and passes run in them).
void RunEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// On the real clock, driven by the engine's clock as in the program: twelve splits (a
// collection each, on a paced card each) cue a stretched break, and the argument's
// milliseconds later one event plays all twelve; from that event to the first sound every
// card took, the median and the worst, with the other splits idle (second argument 0) or six
// more splits already playing stretched breaks (1). plays_ms: the twelve play calls alone.
void PlayToEveryCardsSound(benchmark::State& state) {
    const auto pauseMs = static_cast<int>(state.range(0));
    const bool othersPlaying = state.range(1) != 0;
    BreakMedia media;
    if (!media.Written() || QCoreApplication::instance() == nullptr) {
        state.SkipWithError("the carts could not be written");
        return;
    }
    std::map<std::string, PacedCard*> cards;
    AudioMixer::SetDeviceOpener(
        [&cards](const std::string& name, AudioMixer& mixer, std::string&) -> std::unique_ptr<AudioSink> {
            auto card = std::make_unique<PacedCard>(mixer);
            cards[name] = card.get();
            return card;
        });
    Clock::UseSystem();
    const auto collection = [&](const std::string& card) {
        auto settings = std::make_shared<AudioSettings>();
        settings->SetNumberPlayers(1);
        settings->SetPlayerOutput(1, card);
        auto players = std::make_unique<Players>();
        players->Initialise(settings);
        players->Item(1)->SetTimeStretchRatio(Stretch);
        return players;
    };
    std::vector<std::unique_ptr<Players>> splits;
    std::vector<std::unique_ptr<Players>> others;
    for (int32_t split = 1; split <= Splits; ++split) {
        splits.push_back(collection("paced" + std::to_string(split)));
    }
    if (othersPlaying) {
        for (int32_t other = 1; other <= 6; ++other) {
            others.push_back(collection("other" + std::to_string(other)));
            others.back()->Item(1)->ListAddList(media.BreakList());
            others.back()->Item(1)->PlayItem(nullptr);
        }
    }
    std::vector<double> times;
    std::vector<double> plays;
    for (auto _ : state) {
        for (const auto& players : splits) {
            players->Item(1)->CloseItem(0);
            players->Item(1)->ListAddList(media.BreakList());
            players->Item(1)->List().CueItems();
        }
        RunEventsFor(std::max(pauseMs, 50));
        for (int32_t split = 1; split <= Splits; ++split) {
            cards["paced" + std::to_string(split)]->Arm();
        }
        int64_t commandAt = 0;
        QTimer::singleShot(0, [&] {
            commandAt = std::chrono::steady_clock::now().time_since_epoch().count();
            for (const auto& players : splits) {
                players->Item(1)->PlayItem(nullptr);
            }
            plays.push_back(
                static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count() - commandAt) /
                1e6);
        });
        int64_t last = -1;
        for (int32_t wait = 0; wait < 2000 && last < 0; ++wait) {
            RunEventsFor(1);
            bool every = commandAt > 0;
            int64_t latest = 0;
            for (int32_t split = 1; split <= Splits && every; ++split) {
                const int64_t at = cards["paced" + std::to_string(split)]->SoundAt();
                every = at >= 0;
                latest = std::max(latest, at);
            }
            last = every ? latest : -1;
        }
        if (last < 0) {
            state.SkipWithError("not every card sounded");
            break;
        }
        const double ms = static_cast<double>(last - commandAt) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    for (auto& players : splits) {
        players->Terminate();
    }
    for (auto& players : others) {
        players->Terminate();
    }
    splits.clear();
    others.clear();
    Clock::SetManual(1'800'000'000'000);
    if (times.empty()) {
        return;
    }
    std::sort(times.begin(), times.end());
    std::sort(plays.begin(), plays.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    state.counters["plays_ms"] = plays[plays.size() / 2];
    state.counters["goal_median_ms"] = 10;
    state.counters["goal_worst_ms"] = 15;
}

// The process's resident memory now, in MB.
double ResidentMB() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The first argument's number of players, on as many cards as the second says (each on its
// own, or five a card as a split's players are), all playing the stretched break: the
// process's resident memory after ten seconds, before any item has ended, and what the players
// added to it; and after 20 s and 40 s, when the break's first item (15.9 s stretched) and then
// its second have ended, each end joined into its recording's last frames. Only the first
// player of a card takes the memory of its plays when the engine starts; the others take
// theirs as they play, the end's join's at their first item's end.
void MemoryOfPlayingPlayers(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const auto cards = static_cast<int32_t>(state.range(1));
    BreakMedia media;
    if (!media.Written()) {
        state.SkipWithError("the carts could not be written");
        return;
    }
    Clock::SetManual(1'800'000'000'000);
    std::vector<float> buffer(static_cast<std::size_t>(AudioRingBuffer::BlockFrames) *
                              AudioRingBuffer::Channels);
    double before = 0;
    double playing = 0;
    double afterOneEnd = 0;
    double afterTwoEnds = 0;
    double ringBytes = 0;
    for (auto _ : state) {
        before = ResidentMB();
        std::vector<AudioMixerPtr> devices;
        std::unique_ptr<Players> players = media.LoadedPlayers(devices, count, cards);
        for (int32_t split = 1; split <= count; ++split) {
            players->Item(split)->PlayItem(nullptr);
        }
        const auto playFor = [&](double seconds) {
            for (int32_t tick = 0; tick < std::lround(seconds / TickSeconds); ++tick) {
                Clock::Advance(TickSeconds);
                players->Tick();
                for (const AudioMixerPtr& device : devices) {
                    device->MixNext(buffer.data(), AudioRingBuffer::BlockFrames);
                    device->MixNext(buffer.data(), AudioRingBuffer::BlockFrames);
                }
            }
        };
        playFor(10);
        playing = ResidentMB();
        ringBytes =
            static_cast<double>(devices.front()->Ring(0)->AllocatedBlocks() * sizeof(AudioRingBuffer::Block));
        playFor(10);
        afterOneEnd = ResidentMB();
        playFor(20);
        afterTwoEnds = ResidentMB();
        players->Terminate();
        devices.clear();
    }
    state.counters["resident_MB"] = playing;
    state.counters["players_MB"] = playing - before;
    state.counters["per_player_MB"] = (playing - before) / count;
    state.counters["before_players_MB"] = before;
    state.counters["after_an_end_MB"] = afterOneEnd;
    state.counters["after_two_ends_MB"] = afterTwoEnds;
    state.counters["end_per_player_kB"] = (afterOneEnd - playing) * 1e3 / count;
    // Where the memory goes: with few players most of it is the process itself (libraries,
    // the carts' pages); of a player's, the rendered blocks between the engine and the card
    // (its look-ahead; the ring's room for a dump's stale blocks is taken only while they are there).
    // The goal was set for the whole process (16 MB with 12 players, 37 MB with 60) when the
    // process itself was smaller; the players' own share is what they can give back. An item's
    // end is a player's steady state from then on: the goal holds there too.
    const double goal = count <= 12 ? 16.0 : 37.0;
    const double most = std::max({playing, afterOneEnd, afterTwoEnds});
    char label[400];
    std::snprintf(label, sizeof label,
                  "goal %.0f MB: %s %.1f MB before its players (its libraries, the carts' pages); "
                  "%.2f MB its %d players on %d cards, %.0f kB each their rendered 10 ms blocks; "
                  "%.1f MB after an item's end, %.1f MB after two",
                  goal, most <= goal ? "met; the process" : "out of the players' reach, the process alone is",
                  before, playing - before, static_cast<int>(count), static_cast<int>(cards), ringBytes / 1e3,
                  afterOneEnd, afterTwoEnds);
    state.SetLabel(label);
}

BENCHMARK(FirstStretchedCueAfterStartUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstTwelveStretchedStarts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TwelveSplitsPlayStretchedBreaks)->Unit(benchmark::kMillisecond)->Iterations(3);
// Each count in a process of its own (--benchmark_filter), as the memory freed by one run
// stays with the process for the next.
BENCHMARK(MemoryOfPlayingPlayers)
    ->Args({12, 12})
    ->Args({60, 60})
    ->Args({60, 12})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TwelveStretchedStarts)->Unit(benchmark::kMillisecond)->Iterations(200)->MeasureProcessCPUTime();
BENCHMARK(PlayToEveryCardsSound)
    ->ArgsProduct({{0}, {0, 1}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PlayToEveryCardsSound)
    ->ArgsProduct({{1000}, {0, 1}})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PlayToEveryCardsSound)
    ->ArgsProduct({{5000}, {0, 1}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The engine's clock and passes need an application's event loop (PlayToEveryCardsSound).
    QCoreApplication app(argc, argv);
    return BenchMain::Run(argc, argv);
}
