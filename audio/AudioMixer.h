// One output as the players share it: mixes every player assigned to the output name,
// each at its volume, and hands the sound to the device, the WAV file or nowhere.
#pragma once

#include "audio/AudioRingBuffer.h"
#include "audio/AudioSink.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioOutput;
class AudioMixer;
class WavAudioSink;
using AudioMixerPtr = std::shared_ptr<AudioMixer>;

// Every player's output (AudioOutput) has a slot here with its own ring. The engine's tick
// renders each playing slot up to LookAheadFrames beyond what the output has taken; the
// output takes the frames, mixed at each slot's gain, either on a device's own thread or,
// for the WAV file, exactly as the clock passes them, so that on the manual clock a
// recording holds one frame for every 1/48000 s the clock moved. The null output only
// counts the frames the clock passed: nothing is rendered or mixed for it.
//
// A device or file that cannot be opened, or that fails while playing, is reported once
// (trace and message service) and the output goes on as a null output: the players keep
// their time either way, since sound follows their clock and never drives it.
class AudioMixer {
public:
    static constexpr int32_t SampleRate = 48000;
    // How far ahead of what is heard the engine renders: enough to ride over a busy UI
    // thread, short enough that nothing stays queued for long.
    static constexpr int64_t LookAheadFrames = SampleRate / 5;
    // Players one output can mix; further ones on it play silently.
    static constexpr int32_t MaxSlots = 256;

    using DeviceOpener = std::function<std::unique_ptr<AudioSink>(const std::string& device,
                                                                  AudioMixer& mixer, std::string& error)>;
    using TraceHandler = std::function<void(const std::string& line)>;

    // The mixer of the output name, shared by every player on it while any holds it.
    // "null" (any case) plays to nowhere; "wav:" + a path records into that file from the
    // first play until the last player lets go; any other name is an ALSA device.
    static AudioMixerPtr ForName(const std::string& name);
    // How device outputs are opened; the default (also after null) is ALSA.
    static void SetDeviceOpener(DeviceOpener opener);
    // Where the engine's reports go besides the message service: the program hands in its
    // trace. Without one they go to stderr.
    static void SetTraceHandler(TraceHandler handler);

    explicit AudioMixer(const std::string& name);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& Name() const { return m_name; }
    // True while the sound goes nowhere: the null output, or a device or file that failed.
    bool PlaysToNull() const { return !m_sink; }
    // True when the engine hands the sink its frames as the clock passes them (a recording).
    bool FedByTheClock() const { return m_sink && !m_sink->PacesItself(); }
    // True while a recording waits for its first play to be made: it will take sound then.
    bool RecordingToBegin() const { return !m_started; }

    // The engine's side (UI thread).
    // A slot for the output, -1 when every slot is taken.
    int32_t Attach(AudioOutput* output);
    void Detach(int32_t slot);
    AudioRingBuffer* Ring(int32_t slot) const;
    // Linear gain, 1 for full volume; the consumer takes it up with its next buffer.
    void SetGain(int32_t slot, float gain);
    // A player starts: a WAV output starts recording here.
    void Begin();
    // Hands the frames the clock passed to the file (or nowhere), tops every playing slot
    // up to the look-ahead, and turns a failed device or file into the null output.
    void Update();
    // The same without topping up: before a player's change, so that what the clock passed
    // is heard as it was, while the look-ahead of every slot is left to the engine's tick.
    void CatchUp();
    // The output frame a change made now is heard from: the next buffer the output takes.
    int64_t ChangeFrame() const;
    // How far the slot's sound runs behind the frames it was rendered for: a play's first
    // block that came while a device was mixing the buffer it was meant for is heard whole
    // from the next buffer, and the rest of the play that much later (Mix). Read after
    // ChangeFrame, it is at least as new as the frame.
    int64_t Lag(int32_t slot) const;

    // The consumer's side: the next frames of the output, every slot mixed at its gain,
    // interleaved stereo. Only one thread at a time: the device's, or the engine's.
    void MixNext(float* out, int32_t frames);
    // Frames the output has taken so far.
    int64_t Consumed() const { return m_consumed.load(std::memory_order_acquire); }

private:
    struct Slot {
        std::atomic<AudioRingBuffer*> Ring{nullptr};
        std::atomic<float> Gain{1.0f};
        // Counts the outputs attached to the slot, so the consumer knows a new one came.
        std::atomic<uint32_t> Generation{0};
        // The consumer's own: the gain its last buffer ended at, whether that buffer held
        // sound of the slot, and the output it was mixed for. A change of gain is ramped only
        // over sound that is heard: a player starting, or taking up the slot, starts at its
        // own gain (a player cued at volume 0 is silent from its first frame).
        float AppliedGain = 1.0f;
        bool Sounding = false;
        uint32_t SeenGeneration = 0;
        // Written by the consumer only: the slot's lag (Lag), stored before the output's count
        // of frames, so that the engine reading that count reads a lag as new; and the number
        // of the last play's first block it took up, which it plays over several buffers.
        std::atomic<int64_t> Lag{0};
        uint64_t StartNumber = UINT64_MAX;
    };

    int64_t ClockFrame() const;
    void Produce(int64_t earliest, int64_t horizon);
    void Update(bool lookAhead);
    // MixNext into a buffer that already holds silence when outIsSilence (no clearing);
    // True when any slot sounded in it.
    bool Mix(float* out, int32_t frames, bool outIsSilence);
    // Frames the clock passed, for outputs that do not pace themselves.
    void Pump(bool lookAhead);
    // The sink is given up; the output goes on by the clock from where it stood.
    void FallBackToNull(const std::string& reason, bool opening);
    void ReportPending();

    std::string m_name;
    std::string m_wavPath;
    // A recording made ready when the output opened, until its first play takes it up.
    std::unique_ptr<WavAudioSink> m_recording;
    std::unique_ptr<AudioSink> m_sink;
    bool m_started = false;
    bool m_updating = false;
    int64_t m_originMs = 0;
    std::atomic<int64_t> m_consumed{0};

    std::array<Slot, MaxSlots> m_slots;
    std::atomic<int32_t> m_slotCount{0};
    std::array<AudioOutput*, MaxSlots> m_outputs{};
    std::vector<std::unique_ptr<AudioRingBuffer>> m_rings;
    std::vector<float> m_scratch;
    // The frames from the scratch buffer's start known to be silence.
    int32_t m_scratchSilentFrames = 0;
    // Outputs that the engine feeds: where the look-ahead was last topped up from, and
    // whether a player changed since.
    int64_t m_lookedAheadFrom = -1;
    bool m_changed = true;

    bool m_reported = false;
    std::string m_pendingReport;
};
