// Plays an output's sound on an ALSA device.
#include "audio/AlsaAudioSink.h"

#include "audio/AudioMixer.h"
#include "audio/AudioRingBuffer.h"
#include "platform/TextCodec.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// What the device itself buffers beyond the rings: a dump is heard this much later.
constexpr unsigned int DeviceLatencyUs = 40000;

// ALSA writes its own complaints to stderr; the engine reports failures itself, once.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The handler is process-wide, so it is set once: the static's initialiser runs on the first call
// only, even when two threads arrive together.
void SilenceAlsaLibrary() {
    static const bool silenced = [] {
        snd_lib_error_set_handler(&QuietAlsaErrors);
        return true;
    }();
    (void)silenced;
}

// Clamping comes before scaling, so a mix louder than full scale flattens at the limit instead of
// wrapping: 1.5 gives 32767 and -1.5 gives -32767. The scale is symmetric, so -32768 is never
// produced.
int16_t ToSample(float value) {
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lrint(scaled));
}

} // namespace

// Only the exact value "null" switches devices off; an unset, empty or different value leaves them
// on. The environment is read afresh at each call.
bool AlsaAudioSink::DevicesEnabled() {
    const char* value = std::getenv(DevicesSwitch);
    return value == nullptr || std::strcmp(value, "null") != 0;
}

std::vector<std::string> AlsaAudioSink::DeviceNames() {
    std::vector<std::string> names;
    if (!DevicesEnabled()) {
        return names;
    }
    SilenceAlsaLibrary();
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr) {
        return names;
    }
    for (void** hint = hints; *hint != nullptr; ++hint) {
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* direction = snd_device_name_get_hint(*hint, "IOID");
        // No direction given means the device plays and records.
        const bool plays = direction == nullptr || std::strcmp(direction, "Output") == 0;
        // A name ALSA lists more than once is kept at its first place, so the list holds no
        // duplicates.
        if (name != nullptr && plays) {
            const std::string text = TextCodec::FromUtf8(name);
            if (std::find(names.begin(), names.end(), text) == names.end()) {
                names.push_back(text);
            }
        }
        // Both strings are the caller's to free; either may be null, which free accepts.
        std::free(name);
        std::free(direction);
    }
    snd_device_name_free_hint(hints);
    return names;
}

std::unique_ptr<AudioSink> AlsaAudioSink::Open(const std::string& device, AudioMixer& mixer,
                                               std::string& error) {
    SilenceAlsaLibrary();
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking: a device held by another program must fail here, not
    // hang the engine until it is let go.
    int result =
        snd_pcm_open(&pcm, TextCodec::ToUtf8(device).c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result < 0) {
        error = snd_strerror(result);
        return nullptr;
    }
    // Blocking from here on: Run relies on snd_pcm_writei waiting for room in the device, which is
    // what paces its loop.
    result = snd_pcm_nonblock(pcm, 0);
    if (result >= 0) {
        result = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                    AudioRingBuffer::Channels, AudioMixer::SampleRate, 1, DeviceLatencyUs);
    }
    if (result < 0) {
        error = snd_strerror(result);
        snd_pcm_close(pcm);
        return nullptr;
    }
    // The thread starts only once the sink is fully built. It holds the bare pointer, which stays
    // good when the unique_ptr moves, and Close joins it before the sink goes.
    auto sink = std::unique_ptr<AlsaAudioSink>(new AlsaAudioSink(pcm, mixer));
    sink->m_thread = std::thread([raw = sink.get()] { raw->Run(); });
    return sink;
}

AlsaAudioSink::AlsaAudioSink(_snd_pcm* pcm, AudioMixer& mixer) : m_pcm(pcm), m_mixer(mixer) {}

AlsaAudioSink::~AlsaAudioSink() {
    Close();
}

// The thread must be joined before the device is closed, since it may be inside a write. Sound
// still queued in the device is dropped, not played out. A second call finds no thread and no
// device, so the destructor can follow an explicit Close.
bool AlsaAudioSink::Close() {
    m_stop.store(true, std::memory_order_release);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_pcm != nullptr) {
        snd_pcm_drop(m_pcm);
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
    }
    return true;
}

std::string AlsaAudioSink::Error() const {
    // Failed's acquire load pairs with the release store in Run, so m_error is complete once it is
    // seen as true.
    return Failed() ? m_error : std::string();
}

void AlsaAudioSink::Run() {
    constexpr int32_t Frames = AudioRingBuffer::BlockFrames;
    std::vector<float> mixed(static_cast<std::size_t>(Frames) * AudioRingBuffer::Channels);
    std::vector<int16_t> samples(mixed.size());
    while (!m_stop.load(std::memory_order_acquire)) {
        m_mixer.MixNext(mixed.data(), Frames);
        std::transform(mixed.begin(), mixed.end(), samples.begin(), ToSample);
        int32_t written = 0;
        // A write may take only part of the block: if 300 of 480 frames go, the next one starts at
        // frame 300 and offers 180.
        while (written < Frames && !m_stop.load(std::memory_order_acquire)) {
            snd_pcm_sframes_t result = snd_pcm_writei(
                m_pcm, samples.data() + static_cast<std::size_t>(written) * AudioRingBuffer::Channels,
                static_cast<snd_pcm_uframes_t>(Frames - written));
            if (result < 0) {
                // An underrun or a suspend is mended in place; anything else ends the device.
                result = snd_pcm_recover(m_pcm, static_cast<int>(result), 1);
                if (result < 0) {
                    m_error = snd_strerror(static_cast<int>(result));
                    m_failed.store(true, std::memory_order_release);
                    return;
                }
                // Nothing of this write was counted, so the same frames are offered again after
                // the recovery.
                continue;
            }
            written += static_cast<int32_t>(result);
        }
    }
}
