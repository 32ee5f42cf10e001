// Where a player's sound goes: the output interface every player renders to, and the null output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class AudioOutput;
using AudioOutputPtr = std::unique_ptr<AudioOutput>;

// An output is named as the audio profile names it: an ALSA device name, "null" or
// "wav:" + a file path. The player keeps its own time from the clock, so nothing in the
// engine waits for an output or depends on whether one could be opened.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // The name the output was made for.
    virtual const std::string& Name() const = 0;
    // The player starts or goes on playing; False when the output could not be opened.
    virtual bool Start() = 0;
    // The player paused, stopped or closed its item.
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    // Percent, 0 to 100.
    virtual void SetVolume(int16_t volume) = 0;
    virtual int16_t Volume() const = 0;

    // The output for a profile's output name. Every name plays to the null output until
    // the device and file outputs exist.
    static AudioOutputPtr Create(const std::string& name);
};

// Plays by discarding: it only keeps the state a real output would have.
class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(const std::string& name) : m_name(name) {}

    const std::string& Name() const override { return m_name; }
    bool Start() override {
        m_running = true;
        return true;
    }
    void Stop() override { m_running = false; }
    bool IsRunning() const override { return m_running; }
    void SetVolume(int16_t volume) override { m_volume = volume; }
    int16_t Volume() const override { return m_volume; }

private:
    std::string m_name;
    bool m_running = false;
    int16_t m_volume = 100;
};

inline AudioOutputPtr AudioOutput::Create(const std::string& name) {
    return std::make_unique<NullAudioOutput>(name);
}
