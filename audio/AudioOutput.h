// Where a player's sound goes: the player's place on the output its profile names.
#pragma once

#include "audio/AudioMixer.h"
#include "audio/AudioRenderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioOutput;
using AudioOutputPtr = std::unique_ptr<AudioOutput>;

// An output is named as the audio profile names it: an ALSA device name, "null" or
// "wav:" + a file path. Players on the same name share one output (AudioMixer) and are
// mixed, each at its own volume.
//
// The player keeps its own time from the clock and tells its output where it stands
// whenever that changes other than by the clock running on (Play, Stop); the output then
// renders from that point by itself, tick by tick, a little ahead of what is heard.
// Nothing in the player waits for the output or depends on whether it could be opened.
class AudioOutput {
public:
    explicit AudioOutput(const std::string& name);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // The output for a profile's output name.
    static AudioOutputPtr Create(const std::string& name);

    // The name the output was made for.
    const std::string& Name() const { return m_name; }
    // True from Play until Stop.
    bool IsRunning() const { return m_running; }
    // True when the sound goes nowhere: the null output, or a device or file that failed.
    bool PlaysToNull() const;
    // True when the output's sound is taken as the clock passes it (a recording), not by a
    // device at its own pace.
    bool FedByTheClock() const { return m_mixer && m_slot >= 0 && m_mixer->FedByTheClock(); }
    // True while some of the play is still to be rendered for the output: the engine's
    // ticks are needed until it is.
    bool Rendering() const { return m_running && !m_renderer.Finished() && !PlaysToNull(); }

    // The player plays the parts and stands, now, at the real time seconds into them. From
    // the output's next buffer on, that is what is heard; a play that goes on exactly as
    // before (entries added to a list) goes on without a break. False when the sound goes
    // nowhere (the player plays on regardless).
    bool Play(const std::vector<AudioRenderer::Part>& parts, double seconds);
    // The player cued the parts: the output gets ready to play them from their start
    // (unless it still plays out the end of a play), their first block rendered, so that
    // the play itself renders nothing.
    void Cue(const std::vector<AudioRenderer::Part>& parts);
    // The player paused, stopped or closed: silent from the next buffer.
    void Stop();
    // The player reached the end of what it plays: the output still plays what it has of
    // it, the last frames too (a device hears them up to a buffer after the clock).
    void Finish();
    // Percent, 0 to 100, heard from the next buffer.
    void SetVolume(int16_t volume);
    int16_t Volume() const { return m_volume; }
    // The engine's tick: the output takes what the clock passed and renders ahead.
    void Render();
    // The output takes what the clock passed (a recording writes it) without rendering ahead.
    void CatchUp();
    // Stops and lets go of the shared output (a recording is completed once no player
    // holds its output). A later Play takes it up again.
    void Release();

private:
    friend class AudioMixer;

    bool Attach();
    // True when what the output renders stands where the player does (give or take a buffer).
    bool InStep(double seconds) const;
    // Renders into the ring from at least the earliest frame up to the horizon.
    void Produce(int64_t earliest, int64_t horizon);

    std::string m_name;
    bool m_running = false;
    // Running out the end of a play that finished (Finish).
    bool m_finishing = false;
    int16_t m_volume = 100;
    AudioMixerPtr m_mixer;
    int32_t m_slot = -1;
    AudioRingBuffer* m_ring = nullptr;
    AudioRenderer m_renderer;
    // The output frame the next rendered block starts at.
    int64_t m_nextFrame = 0;
    // The first block of the parts cued, rendered at the cue: while m_cuedBlockReady the
    // renderer stands just after it.
    std::vector<float> m_cuedBlock;
    bool m_cuedBlockReady = false;
    // The next block published is the play's first (the play could not publish it).
    bool m_playStarts = false;
};
