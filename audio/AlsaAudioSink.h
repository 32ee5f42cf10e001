// Plays an output's sound on an ALSA device ("default" also reaches a sound server).
#pragma once

#include "audio/AudioSink.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class AudioMixer;
struct _snd_pcm;

// The device's own thread takes the next mixed frames from the mixer (which only copies
// from the players' rings) and writes them to the device, 16-bit stereo at the mixer's
// rate; ALSA's plug layer converts for devices that want something else. Nothing on
// that thread allocates, locks or reads a file.
class AlsaAudioSink final : public AudioSink {
public:
    // The environment switch that keeps every device name off the sound card: with the
    // value "null" such outputs play to the null output without any report (tests, and
    // machines without a sound card).
    static constexpr const char* DevicesSwitch = "LUMORA_AUDIO_DEVICES";
    static bool DevicesEnabled();
    // The output devices ALSA knows on this machine; none while devices are switched off.
    static std::vector<std::string> DeviceNames();

    // Opens the device and starts its thread, feeding from the mixer. Null, and the reason
    // in error, when the device cannot be opened.
    static std::unique_ptr<AudioSink> Open(const std::string& device, AudioMixer& mixer, std::string& error);
    ~AlsaAudioSink() override;
    AlsaAudioSink(const AlsaAudioSink&) = delete;
    AlsaAudioSink& operator=(const AlsaAudioSink&) = delete;

    bool PacesItself() const override { return true; }
    bool Write(const float*, int32_t) override { return false; }
    bool Failed() const override { return m_failed.load(std::memory_order_acquire); }
    std::string Error() const override;
    bool Close() override;

private:
    AlsaAudioSink(_snd_pcm* pcm, AudioMixer& mixer);
    void Run();

    _snd_pcm* m_pcm;
    AudioMixer& m_mixer;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    // Written by the thread before it sets m_failed, read only after.
    std::string m_error;
    std::thread m_thread;
};
