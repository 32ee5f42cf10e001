// Renders what a player plays, each item stretched to its length as played, back to back.
#include "audio/AudioRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

// Input frames handed to the stretcher at a time.
constexpr int32_t FeedFrames = 1024;
// Below this a ratio plays as recorded: the stretcher is left out altogether.
constexpr double UnityTolerance = 1e-9;
// The stretcher gives output after a few thousand frames of input; far more without any
// means it is stuck, and the pass plays on as silence rather than hang the engine.
constexpr int32_t MaxFeedsWithoutOutput = 256;

double PassLength(const AudioRenderer::Part& part) {
    return (part.EndPoint - part.StartPoint) * part.Ratio;
}

} // namespace

AudioRenderer::AudioRenderer(int32_t outputRate) : m_outputRate(outputRate > 0 ? outputRate : 48000) {}

int64_t AudioRenderer::FrameAt(double seconds) const {
    return static_cast<int64_t>(std::llround(seconds * m_outputRate));
}

int64_t AudioRenderer::PassStart(std::size_t part, int32_t pass) const {
    const Part& entry = m_parts[part];
    return FrameAt(entry.RealStart + pass * PassLength(entry));
}

int64_t AudioRenderer::EndOf(const std::vector<Part>& parts) const {
    int64_t end = 0;
    for (const Part& part : parts) {
        end = std::max(end, FrameAt(part.RealStart + std::max(1, part.Repeats) * PassLength(part)));
    }
    return end;
}

void AudioRenderer::SetProgram(const std::vector<Part>& parts) {
    m_parts = parts;
    m_endFrame = EndOf(m_parts);
    m_position = 0;
    m_inPass = false;
}

bool AudioRenderer::GoOnWith(const std::vector<Part>& parts) {
    for (std::size_t index = 0; index < m_parts.size(); ++index) {
        if (PassStart(index, 0) > m_position) {
            break;
        }
        if (index >= parts.size() || !(parts[index] == m_parts[index])) {
            return false;
        }
    }
    const int64_t end = EndOf(parts);
    // Past its old end the renderer has been making silence where new parts may now play.
    if (m_position >= m_endFrame && end != m_endFrame) {
        return false;
    }
    m_parts = parts;
    m_endFrame = end;
    return true;
}

void AudioRenderer::SeekTime(double seconds) {
    m_position = std::max<int64_t>(0, FrameAt(seconds));
    m_inPass = false;
}

void AudioRenderer::Skip(int64_t frames) {
    if (frames > 0) {
        m_position += frames;
        m_inPass = false;
    }
}

void AudioRenderer::EnterPass() {
    m_inPass = true;
    m_hasSource = false;
    // A gap between parts (none in a player's timeline) plays silence up to the next part.
    m_passEnd = m_endFrame;
    for (std::size_t index = 0; index < m_parts.size(); ++index) {
        const Part& part = m_parts[index];
        const int32_t repeats = std::max(1, part.Repeats);
        const int64_t partStart = PassStart(index, 0);
        const int64_t partEnd = PassStart(index, repeats);
        if (partStart > m_position) {
            m_passEnd = std::min(m_passEnd, partStart);
            continue;
        }
        if (partEnd <= m_position) {
            continue;
        }
        // The pass holding the position: the last one starting at or before it.
        int32_t pass = 0;
        while (pass + 1 < repeats && PassStart(index, pass + 1) <= m_position) {
            ++pass;
        }
        const int64_t passStart = PassStart(index, pass);
        m_passEnd = PassStart(index, pass + 1);
        m_part = index;
        if (part.File.empty() || part.Ratio <= 0 || part.File == m_failedFile) {
            return;
        }
        if (!m_decoder.IsOpen() || m_decoder.Path() != part.File) {
            if (!m_decoder.Open(part.File)) {
                // Silence for the item's length keeps the break on time.
                m_failedFile = part.File;
                return;
            }
        }
        const double fileRate = m_decoder.SampleRate();
        const double recorded =
            part.StartPoint + static_cast<double>(m_position - passStart) / m_outputRate / part.Ratio;
        m_sourceEnd = std::clamp<int64_t>(std::llround(part.EndPoint * fileRate), 0, m_decoder.Frames());
        if (!m_decoder.Seek(std::llround(recorded * fileRate))) {
            return;
        }
        m_hasSource = true;
        m_direct = m_decoder.SampleRate() == m_outputRate && std::fabs(part.Ratio - 1) < UnityTolerance;
        if (!m_direct) {
            m_stretcher.Configure(m_decoder.SampleRate(), m_outputRate, part.Ratio);
        }
        return;
    }
}

int32_t AudioRenderer::ReadSource(float* out, int32_t frames) {
    const int64_t left = m_sourceEnd - m_decoder.Position();
    const int32_t wanted = static_cast<int32_t>(std::clamp<int64_t>(left, 0, frames));
    return wanted > 0 ? m_decoder.ReadStereo(out, wanted) : 0;
}

void AudioRenderer::RenderPass(float* out, int32_t frames) {
    const std::size_t samples = static_cast<std::size_t>(frames) * 2;
    if (!m_hasSource) {
        std::fill(out, out + samples, 0.0f);
        return;
    }
    if (m_direct) {
        const int32_t read = ReadSource(out, frames);
        std::fill(out + static_cast<std::size_t>(read) * 2, out + samples, 0.0f);
        return;
    }
    int32_t done = 0;
    int32_t feedsWithoutOutput = 0;
    m_input.resize(static_cast<std::size_t>(FeedFrames) * 2);
    while (true) {
        const int32_t received = m_stretcher.Receive(out + static_cast<std::size_t>(done) * 2, frames - done);
        done += received;
        if (done >= frames) {
            return;
        }
        feedsWithoutOutput = received > 0 ? 0 : feedsWithoutOutput + 1;
        if (feedsWithoutOutput > MaxFeedsWithoutOutput) {
            std::fill(out + static_cast<std::size_t>(done) * 2, out + samples, 0.0f);
            return;
        }
        // Past the end of the audio the stretcher gets silence: its own flush would add
        // an unknown length, and the pass must end on its frame whatever comes out.
        const int32_t read = ReadSource(m_input.data(), FeedFrames);
        std::fill(m_input.begin() + static_cast<std::ptrdiff_t>(read) * 2, m_input.end(), 0.0f);
        m_stretcher.Put(m_input.data(), FeedFrames);
    }
}

void AudioRenderer::Render(float* out, int32_t frames) {
    while (frames > 0) {
        if (m_position >= m_endFrame) {
            std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
            return;
        }
        if (!m_inPass) {
            EnterPass();
        }
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(frames, m_passEnd - m_position));
        if (count <= 0) {
            // Nothing can play here; never loop on it.
            m_inPass = false;
            m_position = m_endFrame;
            continue;
        }
        RenderPass(out, count);
        out += static_cast<std::size_t>(count) * 2;
        frames -= count;
        m_position += count;
        if (m_position >= m_passEnd) {
            m_inPass = false;
        }
    }
}
