// Where a player's sound goes: the player's place on the output its profile names.
#include "audio/AudioOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

AudioOutputPtr AudioOutput::Create(const std::string& name) {
    return std::make_unique<AudioOutput>(name);
}

AudioOutput::AudioOutput(const std::string& name) : m_name(name), m_renderer(AudioMixer::SampleRate) {
    // Taken up at once, so a device that cannot be opened is reported when the players
    // start, not at the first break.
    Attach();
    // The first player on an output that makes sound takes the memory of its plays now,
    // while the engine starts, rather than at the first cue or play, where twelve splits'
    // fresh pages would hold them up: the renderer's, the cued block's and the ring's blocks
    // for a play's first look-ahead. Only the first: an output carries one break at a time,
    // and the other players on it (a split's cart players) take theirs when they first play.
    if (m_slot == 0 && (!PlaysToNull() || m_mixer->RecordingToBegin())) {
        m_renderer.Reserve();
        m_cuedBlock.assign(static_cast<std::size_t>(AudioRingBuffer::BlockFrames) * AudioRingBuffer::Channels,
                           0.0f);
        m_ring->Reserve(static_cast<std::size_t>(AudioMixer::LookAheadFrames / AudioRingBuffer::BlockFrames) +
                        2);
    }
}

AudioOutput::~AudioOutput() {
    Release();
}

bool AudioOutput::Attach() {
    if (m_mixer) {
        return m_slot >= 0;
    }
    m_mixer = AudioMixer::ForName(m_name);
    m_slot = m_mixer->Attach(this);
    m_ring = m_mixer->Ring(m_slot);
    if (m_slot >= 0) {
        m_mixer->SetGain(m_slot, static_cast<float>(m_volume) / 100.0f);
    }
    return m_slot >= 0;
}

bool AudioOutput::PlaysToNull() const {
    return !m_mixer || m_slot < 0 || m_mixer->PlaysToNull();
}

bool AudioOutput::Play(const std::vector<AudioRenderer::Part>& parts, double seconds) {
    if (!Attach()) {
        // Every place on the output is taken: this player plays on in silence.
        m_running = true;
        return false;
    }
    // A fresh play from the start of what was cued leaves with the block rendered at the cue.
    const bool cued = m_cuedBlockReady && !m_running && m_renderer.Program() == parts &&
                      std::llround(seconds * AudioMixer::SampleRate) == 0;
    m_cuedBlockReady = false;
    m_mixer->Begin();
    // What the clock passed is heard as it was before the change.
    m_mixer->CatchUp();
    if (m_running && !m_finishing && m_renderer.GoOnWith(parts) && InStep(seconds)) {
        return !PlaysToNull();
    }
    // The play is heard from the output's next buffer: on a device, when it is mixing that
    // buffer at this moment, from the one after, whole (AudioMixer::Mix). What the output
    // already has up to there still plays: the last frames of an item that just ended, which
    // a new item follows rather than cuts.
    int64_t notBefore = INT64_MIN;
    if (m_running && m_finishing && !PlaysToNull()) {
        // Whatever of the end is not rendered yet is rendered first.
        const int64_t endFrame = m_nextFrame + (m_renderer.EndFrame() - m_renderer.Position());
        const int64_t earliest = m_mixer->ChangeFrame();
        const int64_t lag = m_mixer->Lag(m_slot);
        Produce(earliest - lag, endFrame + AudioRingBuffer::BlockFrames - 1);
        notBefore = m_nextFrame - (m_renderer.Position() - m_renderer.EndFrame()) + lag;
    }
    m_running = true;
    m_finishing = false;
    // The first block is made before the play's place is taken, so that the place is as
    // fresh as it can be; a cued play's is the block rendered at the cue.
    AudioRingBuffer::Block* first = PlaysToNull() ? nullptr : m_ring->WriteSlot();
    if (cued && first != nullptr) {
        std::copy(m_cuedBlock.begin(), m_cuedBlock.end(), first->Samples.begin());
    } else {
        m_renderer.SetProgram(parts);
        m_renderer.SeekTime(seconds);
        // Only the first block now, so that it leaves on time (and the one after it below); the
        // engine's tick renders the rest of the look-ahead (a stretched start costs a block or
        // two, not a fifth of a second).
        if (first != nullptr && !m_renderer.Finished()) {
            m_renderer.Render(first->Samples.data(), AudioRingBuffer::BlockFrames);
        } else {
            first = nullptr;
        }
    }
    // The sound it replaces is cut where the play starts, counted in that sound's frames.
    const int64_t start = std::max(m_mixer->ChangeFrame(), notBefore);
    const int64_t cutFrom = start - m_mixer->Lag(m_slot);
    m_nextFrame = start;
    if (first == nullptr) {
        m_ring->CutFrom(cutFrom);
        // The play's first block goes out with the engine's next tick.
        m_playStarts = true;
        return !PlaysToNull();
    }
    first->Frame = start;
    m_ring->PublishStart(cutFrom);
    m_playStarts = false;
    m_nextFrame += AudioRingBuffer::BlockFrames;
    // And the block after it (a few microseconds): a device may take the first at once, and
    // the rest of the look-ahead waits for the engine's pass, which the rest of a busy
    // command could hold back past the device's next buffer.
    Produce(m_nextFrame, m_nextFrame + AudioRingBuffer::BlockFrames);
    return true;
}

void AudioOutput::Cue(const std::vector<AudioRenderer::Part>& parts) {
    m_cuedBlockReady = false;
    // Also for a recording not made yet: its first play is then no dearer than the others.
    if (m_running || !(!PlaysToNull() || (m_slot >= 0 && m_mixer->RecordingToBegin()))) {
        return;
    }
    m_renderer.Prepare(parts);
    if (m_renderer.Finished()) {
        return;
    }
    // The play's first block, exactly as the play would render it: a cued break then leaves
    // at once, and whatever a first render costs (the stretcher's first buffers, the file's
    // first piece) is paid at the cue, not while the other splits wait to start.
    m_cuedBlock.resize(static_cast<std::size_t>(AudioRingBuffer::BlockFrames) * AudioRingBuffer::Channels);
    m_renderer.Render(m_cuedBlock.data(), AudioRingBuffer::BlockFrames);
    m_cuedBlockReady = true;
}

void AudioOutput::Finish() {
    // The renderer ends on the play's last frame by itself and renders no further.
    if (m_running) {
        m_finishing = true;
    }
}

bool AudioOutput::InStep(double seconds) const {
    // What is heard from the next buffer on, against where the player says it stands; a
    // device's sound runs up to a buffer behind the clock.
    const int64_t changeFrame = m_mixer->ChangeFrame();
    const int64_t heard = m_renderer.Position() - (m_nextFrame - (changeFrame - m_mixer->Lag(m_slot)));
    const auto wanted = static_cast<int64_t>(std::llround(seconds * AudioMixer::SampleRate));
    return std::llabs(heard - wanted) <= AudioRingBuffer::BlockFrames + AudioMixer::SampleRate / 1000;
}

void AudioOutput::Stop() {
    m_cuedBlockReady = false;
    if (m_mixer && m_slot >= 0) {
        m_mixer->CatchUp();
        m_ring->DiscardAll();
    }
    m_running = false;
    m_finishing = false;
}

void AudioOutput::SetVolume(int16_t volume) {
    m_volume = volume < 0 ? int16_t{0} : (volume > 100 ? int16_t{100} : volume);
    if (m_mixer && m_slot >= 0) {
        m_mixer->CatchUp();
        m_mixer->SetGain(m_slot, static_cast<float>(m_volume) / 100.0f);
    }
}

void AudioOutput::Render() {
    if (m_mixer) {
        m_mixer->Update();
    }
}

void AudioOutput::CatchUp() {
    if (m_mixer) {
        m_mixer->CatchUp();
    }
}

void AudioOutput::Release() {
    Stop();
    if (m_mixer) {
        m_mixer->Detach(m_slot);
        m_slot = -1;
        m_ring = nullptr;
        // The last one to let go closes the output.
        m_mixer.reset();
    }
}

void AudioOutput::Produce(int64_t earliest, int64_t horizon) {
    if (!m_running || m_ring == nullptr || m_renderer.Finished()) {
        return;
    }
    if (m_nextFrame < earliest) {
        // The output has gone past: what it missed is not worth playing late.
        m_renderer.Skip(earliest - m_nextFrame);
        m_nextFrame = earliest;
    }
    while (m_nextFrame + AudioRingBuffer::BlockFrames <= horizon && !m_renderer.Finished()) {
        AudioRingBuffer::Block* block = m_ring->WriteSlot();
        if (block == nullptr) {
            return;
        }
        block->Frame = m_nextFrame;
        m_renderer.Render(block->Samples.data(), AudioRingBuffer::BlockFrames);
        if (m_playStarts) {
            // What it replaces was cut at the play.
            m_ring->PublishStart(AudioRingBuffer::NoCut);
            m_playStarts = false;
        } else {
            m_ring->Publish();
        }
        m_nextFrame += AudioRingBuffer::BlockFrames;
    }
}
