// One output as the players share it: mixes every player on it, each at its volume.
#include "audio/AudioMixer.h"

#include "audio/AlsaAudioSink.h"
#include "audio/AudioOutput.h"
#include "audio/WavAudioSink.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr std::size_t RingBlocks = 64;

// destination += source x gain, four samples at a time: mixing is most of what an output
// costs, and the compiler leaves this loop unvectorised at the build's optimisation level
// (it would have to check that the two do not overlap).
void AddScaled(float* destination, const float* source, int64_t count, float gain) {
    using Vector = float __attribute__((vector_size(16)));
    const Vector scale = {gain, gain, gain, gain};
    int64_t index = 0;
    for (; index + 4 <= count; index += 4) {
        Vector in;
        Vector out;
        std::memcpy(&in, source + index, sizeof in);
        std::memcpy(&out, destination + index, sizeof out);
        out += in * scale;
        std::memcpy(destination + index, &out, sizeof out);
    }
    for (; index < count; ++index) {
        destination[index] += source[index] * gain;
    }
}
// A gain change is spread over this many frames so that it does not click.
constexpr int32_t GainRampFrames = AudioRingBuffer::BlockFrames;
// A recording follows the clock however far it jumps, up to an hour at once; a test or a
// machine that moves its clock further would otherwise fill the disk with silence.
constexpr int64_t WavCatchUpFrames = int64_t{3600} * AudioMixer::SampleRate;

AudioMixer::DeviceOpener g_deviceOpener;
AudioMixer::TraceHandler g_traceHandler;

std::map<std::string, std::weak_ptr<AudioMixer>>& Registry() {
    static std::map<std::string, std::weak_ptr<AudioMixer>> mixers;
    return mixers;
}

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

bool IsNullName(const std::string& name) {
    return Lower(name) == "null";
}

bool IsWavName(const std::string& name) {
    return Lower(name.substr(0, 4)) == "wav:";
}

void Trace(const std::string& line) {
    if (g_traceHandler) {
        g_traceHandler(line);
        return;
    }
    std::fprintf(stderr, "%s\n", TextCodec::ToUtf8(line).c_str());
    std::fflush(stderr);
}

} // namespace

AudioMixerPtr AudioMixer::ForName(const std::string& name) {
    auto& mixers = Registry();
    std::erase_if(mixers, [](const auto& entry) { return entry.second.expired(); });
    auto found = mixers.find(name);
    if (found != mixers.end()) {
        if (AudioMixerPtr mixer = found->second.lock()) {
            return mixer;
        }
    }
    auto mixer = std::make_shared<AudioMixer>(name);
    mixers[name] = mixer;
    // Reported only once the output is registered, so whatever the report sets off finds it.
    mixer->ReportPending();
    return mixer;
}

void AudioMixer::SetDeviceOpener(DeviceOpener opener) {
    g_deviceOpener = std::move(opener);
}

void AudioMixer::SetTraceHandler(TraceHandler handler) {
    g_traceHandler = std::move(handler);
}

AudioMixer::AudioMixer(const std::string& name) : m_name(name), m_originMs(Clock::NowUtcMs()) {
    if (IsNullName(name)) {
        m_started = true;
        return;
    }
    if (IsWavName(name)) {
        // Whatever the recording does once is done now, not in its first play's pass, which
        // would otherwise make and open the file and fault in the mixing buffer's pages for
        // every split at once: the file is made ready (it takes the path's place only once a
        // play recorded into it, so an output that never plays leaves none), the buffer written.
        // A file that cannot be made yet is tried again, and reported, at the first play.
        m_wavPath = name.substr(4);
        std::string error;
        m_recording = WavAudioSink::Create(m_wavPath, SampleRate, error);
        m_scratch.assign(static_cast<std::size_t>(LookAheadFrames) * AudioRingBuffer::Channels, 0.0f);
        m_scratchSilentFrames = static_cast<int32_t>(LookAheadFrames);
        return;
    }
    m_started = true;
    if (!AlsaAudioSink::DevicesEnabled()) {
        return;
    }
    std::string error;
    m_sink = g_deviceOpener ? g_deviceOpener(name, *this, error) : AlsaAudioSink::Open(name, *this, error);
    if (!m_sink) {
        FallBackToNull(error, true);
    }
}

AudioMixer::~AudioMixer() {
    if (m_recording) {
        // Never played: no recording takes the path's place.
        m_recording->Discard();
    }
    // The frames up to now belong to the recording too.
    Update();
    if (m_sink && !m_sink->Close() && !m_reported) {
        m_reported = true;
        m_pendingReport =
            "The audio output \"" + m_name + "\" could not be completed (" + m_sink->Error() + ").";
    }
    m_sink.reset();
    ReportPending();
}

void AudioMixer::FallBackToNull(const std::string& reason, bool opening) {
    if (m_sink && m_sink->PacesItself()) {
        // The device's thread has stopped; the clock takes over from the frame it reached.
        m_sink->Close();
        m_originMs = Clock::NowUtcMs() - Consumed() * 1000 / SampleRate;
    }
    m_sink.reset();
    if (!m_reported) {
        m_reported = true;
        const std::string why = reason.empty() ? std::string("no reason given") : reason;
        m_pendingReport = "The audio output \"" + m_name + "\" " +
                          (opening ? "could not be opened" : "failed") + " (" + why +
                          "): its players go on without sound.";
    }
}

void AudioMixer::ReportPending() {
    if (m_pendingReport.empty()) {
        return;
    }
    const std::string text = m_pendingReport;
    m_pendingReport.clear();
    Trace(text);
    // Found in the engine's pass or at a play: the players go on, and so must the pass.
    MessageService::Notice(text, MessageService::Icon::Exclamation, "audio output|" + m_name);
}

int32_t AudioMixer::Attach(AudioOutput* output) {
    m_changed = true;
    for (int32_t slot = 0; slot < MaxSlots; ++slot) {
        if (m_outputs[static_cast<std::size_t>(slot)] != nullptr) {
            continue;
        }
        Slot& entry = m_slots[static_cast<std::size_t>(slot)];
        AudioRingBuffer* ring = entry.Ring.load(std::memory_order_acquire);
        if (ring == nullptr) {
            m_rings.push_back(std::make_unique<AudioRingBuffer>(RingBlocks));
            ring = m_rings.back().get();
            entry.Ring.store(ring, std::memory_order_release);
        }
        ring->DiscardAll();
        entry.Gain.store(1.0f, std::memory_order_relaxed);
        entry.Generation.fetch_add(1, std::memory_order_release);
        m_outputs[static_cast<std::size_t>(slot)] = output;
        if (m_slotCount.load(std::memory_order_relaxed) <= slot) {
            m_slotCount.store(slot + 1, std::memory_order_release);
        }
        return slot;
    }
    return -1;
}

void AudioMixer::Detach(int32_t slot) {
    m_changed = true;
    if (slot < 0 || slot >= MaxSlots) {
        return;
    }
    if (AudioRingBuffer* ring = Ring(slot)) {
        ring->DiscardAll();
    }
    m_outputs[static_cast<std::size_t>(slot)] = nullptr;
}

AudioRingBuffer* AudioMixer::Ring(int32_t slot) const {
    if (slot < 0 || slot >= MaxSlots) {
        return nullptr;
    }
    return m_slots[static_cast<std::size_t>(slot)].Ring.load(std::memory_order_acquire);
}

void AudioMixer::SetGain(int32_t slot, float gain) {
    if (slot >= 0 && slot < MaxSlots) {
        m_slots[static_cast<std::size_t>(slot)].Gain.store(std::max(0.0f, gain), std::memory_order_relaxed);
    }
}

void AudioMixer::Begin() {
    m_changed = true;
    if (m_started) {
        return;
    }
    m_started = true;
    m_originMs = Clock::NowUtcMs();
    m_consumed.store(0, std::memory_order_release);
    if (m_recording) {
        m_sink = std::move(m_recording);
        return;
    }
    std::string error;
    m_sink = WavAudioSink::Create(m_wavPath, SampleRate, error);
    if (!m_sink) {
        FallBackToNull(error, true);
        ReportPending();
    }
}

int64_t AudioMixer::ClockFrame() const {
    return (Clock::NowUtcMs() - m_originMs) * SampleRate / 1000;
}

int64_t AudioMixer::ChangeFrame() const {
    // A device may be mixing that buffer right now: then a play's first block is heard from
    // the buffer after, whole (Mix), and anything else takes effect there.
    return Consumed();
}

int64_t AudioMixer::Lag(int32_t slot) const {
    if (slot < 0 || slot >= MaxSlots) {
        return 0;
    }
    return m_slots[static_cast<std::size_t>(slot)].Lag.load(std::memory_order_relaxed);
}

void AudioMixer::Update() {
    Update(true);
}

void AudioMixer::CatchUp() {
    // Every change of a player's sound comes through here first.
    m_changed = true;
    Update(false);
}

void AudioMixer::Update(bool lookAhead) {
    if (m_updating) {
        return;
    }
    m_updating = true;
    if (m_sink && m_sink->Failed()) {
        FallBackToNull(m_sink->Error(), false);
    }
    if (m_sink && m_sink->PacesItself()) {
        if (lookAhead) {
            const int64_t consumed = Consumed();
            Produce(consumed, consumed + LookAheadFrames);
        }
    } else if (m_started) {
        Pump(lookAhead);
    }
    m_updating = false;
    ReportPending();
}

void AudioMixer::Produce(int64_t earliest, int64_t horizon) {
    const int32_t count = m_slotCount.load(std::memory_order_relaxed);
    for (int32_t slot = 0; slot < count; ++slot) {
        if (AudioOutput* output = m_outputs[static_cast<std::size_t>(slot)]) {
            // In the frames the slot's sound was rendered for.
            const int64_t lag = Lag(slot);
            output->Produce(earliest - lag, horizon - lag);
        }
    }
}

void AudioMixer::Pump(bool lookAhead) {
    const int64_t target = ClockFrame();
    int64_t consumed = Consumed();
    if (!m_sink) {
        // Sound that goes nowhere is not made: the players keep their time by the clock.
        m_consumed.store(std::max(consumed, target), std::memory_order_release);
        return;
    }
    // Only an output the engine feeds mixes into a buffer of its own: a device mixes into its
    // thread's, and the null output mixes nothing.
    m_scratch.resize(static_cast<std::size_t>(LookAheadFrames) * AudioRingBuffer::Channels);
    if (target - consumed > WavCatchUpFrames) {
        consumed = target;
        m_consumed.store(consumed, std::memory_order_release);
    }
    while (consumed < target) {
        // In pieces the rings can hold, each rendered before it is taken.
        const int64_t pieceEnd = std::min(target, consumed + LookAheadFrames);
        Produce(consumed, pieceEnd + (lookAhead ? LookAheadFrames : AudioRingBuffer::BlockFrames));
        const auto frames = static_cast<int32_t>(pieceEnd - consumed);
        // Between breaks nothing plays: the silence already in the buffer is handed on as it is.
        const bool sounded = Mix(m_scratch.data(), frames, m_scratchSilentFrames >= frames);
        // A play's first sound goes into the file at once; the rest in the sink's pieces.
        const bool soundBegins = sounded && m_scratchSilentFrames > 0;
        m_scratchSilentFrames = sounded ? 0 : std::max(m_scratchSilentFrames, frames);
        if (!m_sink->Write(m_scratch.data(), frames) || (soundBegins && !m_sink->Flush())) {
            FallBackToNull(m_sink->Error(), false);
        }
        consumed = pieceEnd;
        if (!m_sink) {
            m_consumed.store(target, std::memory_order_release);
            return;
        }
    }
    // Every player ticks the output: the look-ahead is topped up once for each step of the
    // clock, and again only after a player's change.
    if (lookAhead && (m_changed || consumed != m_lookedAheadFrom)) {
        Produce(consumed, consumed + LookAheadFrames);
        m_lookedAheadFrom = consumed;
        m_changed = false;
    }
}

void AudioMixer::MixNext(float* out, int32_t frames) {
    Mix(out, frames, false);
}

bool AudioMixer::Mix(float* out, int32_t frames, bool outIsSilence) {
    if (frames <= 0) {
        return false;
    }
    constexpr int32_t Channels = AudioRingBuffer::Channels;
    constexpr int64_t BlockFrames = AudioRingBuffer::BlockFrames;
    if (!outIsSilence) {
        std::fill(out, out + static_cast<std::size_t>(frames) * Channels, 0.0f);
    }
    bool sounded = false;
    const int64_t start = m_consumed.load(std::memory_order_relaxed);
    const int64_t end = start + frames;
    const int32_t count = m_slotCount.load(std::memory_order_acquire);
    for (int32_t index = 0; index < count; ++index) {
        Slot& slot = m_slots[static_cast<std::size_t>(index)];
        AudioRingBuffer* ring = slot.Ring.load(std::memory_order_acquire);
        if (ring == nullptr) {
            continue;
        }
        const float wanted = slot.Gain.load(std::memory_order_relaxed);
        const uint32_t generation = slot.Generation.load(std::memory_order_acquire);
        const float from = slot.Sounding && generation == slot.SeenGeneration ? slot.AppliedGain : wanted;
        slot.SeenGeneration = generation;
        slot.AppliedGain = wanted;
        slot.Sounding = false;
        int64_t lag = slot.Lag.load(std::memory_order_relaxed);
        int64_t cursor = start;
        while (cursor < end) {
            const AudioRingBuffer::Block* block = ring->Front();
            if (block == nullptr) {
                break;
            }
            // A play's first block is published at the frame the output stood at. When the
            // output was mixing that buffer as it came (the engine cannot tell), it is found
            // behind the cursor: it is heard whole from where the slot's sound stands now,
            // and the rest of the play that much later, never cut at its start.
            const uint64_t number = ring->FrontNumber();
            const bool starts = block->PlayStart && number != slot.StartNumber;
            const int64_t blockLag = starts ? std::max<int64_t>(0, cursor - block->Frame) : lag;
            const int64_t blockStart = block->Frame + blockLag;
            const int64_t blockEnd =
                std::min(block->Frame + BlockFrames, block->Until.load(std::memory_order_acquire)) + blockLag;
            if (blockEnd <= cursor) {
                // Too late to be heard, or cut by a new play: dropped rather than played late.
                ring->PopFront();
                continue;
            }
            if (blockStart >= end) {
                break;
            }
            if (starts) {
                lag = blockLag;
                slot.StartNumber = number;
                slot.Lag.store(lag, std::memory_order_relaxed);
            }
            const int64_t first = std::max(cursor, blockStart);
            const int64_t last = std::min(end, blockEnd);
            const float* source = block->Samples.data() + (first - blockStart) * Channels;
            float* destination = out + (first - start) * Channels;
            // The ramp's frames one by one, the rest at the new gain in one plain loop.
            const int64_t rampEnd =
                from == wanted ? first : std::clamp<int64_t>(start + GainRampFrames, first, last);
            for (int64_t frame = first; frame < rampEnd; ++frame) {
                const float gain = from + (wanted - from) * static_cast<float>(frame - start) /
                                              static_cast<float>(GainRampFrames);
                destination[0] += source[0] * gain;
                destination[1] += source[1] * gain;
                source += Channels;
                destination += Channels;
            }
            AddScaled(destination, source, (last - rampEnd) * Channels, wanted);
            cursor = last;
            slot.Sounding = true;
            sounded = true;
            if (last == blockEnd) {
                ring->PopFront();
            }
        }
    }
    m_consumed.store(end, std::memory_order_release);
    return sounded;
}
