// Renders what a player plays, each item stretched to its length as played, back to back.
#include "audio/AudioRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t Channels = 2;
// Input frames read at a time for the resampler.
constexpr int32_t FeedFrames = 1024;
// Input frames handed to the stretcher at a time: few until its first output, so that it
// works out no more of its sequences than the first block needs (a play's first block costs
// one sequence, and starting twelve breaks stays within a millisecond), the first output's
// input at once, and then about a sequence at a time: more would only make every player's
// buffers larger (the stretcher holds what it is handed until it is spliced).
constexpr int32_t FirstStretchFeedFrames = 256;
constexpr int32_t FirstOutputMaxFeedFrames = 4096;
constexpr int32_t StretchFeedFrames = 1024;
// Below this a ratio plays as recorded: the stretcher is left out altogether.
constexpr double UnityTolerance = 1e-9;
// The stretcher gives output after a few thousand frames of input; far more without any
// means it is stuck, and the pass plays on as silence rather than hang the engine.
constexpr int32_t MaxFeedsWithoutOutput = 256;
// Input frames kept back for the end of a stretched pass: what its join reads
// (AudioEndJoin), in a ring, each frame copied once. They are kept only within the last
// second of a pass (at 48 kHz): the stretcher never holds that much input.
constexpr int32_t HistoryFrames = AudioEndJoin::RecordingFrames;
constexpr int64_t HistoryFromFrames = 48000;
// What a stretched pass holds ahead at its end: the longest tail, its join and a block.
constexpr int32_t EndPendingFrames = AudioEndJoin::LongestTail + AudioEndJoin::JoinFrames + 480;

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

void AudioRenderer::Prepare(const std::vector<Part>& parts) {
    SetProgram(parts);
    if (!m_parts.empty() && m_endFrame > 0) {
        EnterPass();
        m_inPass = false;
    }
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

void AudioRenderer::Reserve() {
    m_decoder.Reserve();
    m_stretcher.Reserve(m_outputRate);
    m_endJoin.Reserve();
    const auto touch = [](std::vector<float>& buffer, std::size_t frames) {
        buffer.resize(frames * Channels);
        buffer.clear();
    };
    // At the sizes a stretched play grows them to: the first feed, the history's ring, and the
    // stretcher's output waiting for the next block or, at the pass's end, the longest tail with
    // its join and a block of 10 ms. The resampler's feed is left to the files at another rate.
    touch(m_input, FirstOutputMaxFeedFrames);
    touch(m_history, HistoryFrames);
    touch(m_pending, std::max(FirstOutputMaxFeedFrames, EndPendingFrames));
}

void AudioRenderer::EnterPass() {
    m_inPass = true;
    m_hasSource = false;
    m_resampling = false;
    m_stretching = false;
    m_sourceDone = false;
    m_pending.clear();
    m_pendingFrom = 0;
    m_history.clear();
    m_historyNext = 0;
    m_inputFed = 0;
    m_endPlaced = false;
    m_passFirstFrame = m_position;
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
        m_resampling = m_decoder.SampleRate() != m_outputRate;
        if (m_resampling && !m_resampler.Configure(m_decoder.SampleRate(), m_outputRate)) {
            return;
        }
        m_stretching = std::fabs(part.Ratio - 1) >= UnityTolerance;
        if (m_stretching) {
            m_stretcher.Configure(m_outputRate, part.Ratio);
        }
        m_hasSource = true;
        return;
    }
}

int32_t AudioRenderer::ReadSource(float* out, int32_t frames) {
    const int64_t left = m_sourceEnd - m_decoder.Position();
    const int32_t wanted = static_cast<int32_t>(std::clamp<int64_t>(left, 0, frames));
    return wanted > 0 ? m_decoder.ReadStereo(out, wanted) : 0;
}

int32_t AudioRenderer::ReadInput(float* out, int32_t frames) {
    if (!m_resampling) {
        const int32_t read = m_sourceDone ? 0 : ReadSource(out, frames);
        m_sourceDone = m_sourceDone || read < frames;
        return read;
    }
    int32_t done = 0;
    m_source.resize(static_cast<std::size_t>(FeedFrames) * Channels);
    while (true) {
        done += m_resampler.Receive(out + static_cast<std::ptrdiff_t>(done) * Channels, frames - done);
        if (done >= frames || m_sourceDone) {
            return done;
        }
        const int32_t read = ReadSource(m_source.data(), FeedFrames);
        m_resampler.Put(m_source.data(), read);
        if (read < FeedFrames) {
            m_resampler.Finish();
            m_sourceDone = true;
        }
    }
}

bool AudioRenderer::InputExhausted() const {
    return m_sourceDone && (!m_resampling || m_resampler.Ready() == 0);
}

void AudioRenderer::KeepHistory(const float* frames, int32_t count) {
    m_inputFed += count;
    if (m_passEnd - PendingEnd() > HistoryFromFrames && !m_endPlaced) {
        return;
    }
    // Only a feed's last HistoryFrames can stay. The ring fills up in order, then each frame
    // takes the place of the oldest.
    constexpr auto capacity = static_cast<std::size_t>(HistoryFrames) * Channels;
    const int32_t kept = std::min(count, HistoryFrames);
    const float* from = frames + static_cast<std::ptrdiff_t>(count - kept) * Channels;
    auto samples = static_cast<std::size_t>(kept) * Channels;
    if (m_history.size() < capacity) {
        const std::size_t taken = std::min(samples, capacity - m_history.size());
        m_history.insert(m_history.end(), from, from + taken);
        from += taken;
        samples -= taken;
    }
    while (samples > 0) {
        const std::size_t piece = std::min(samples, capacity - m_historyNext);
        std::copy_n(from, piece, m_history.begin() + static_cast<std::ptrdiff_t>(m_historyNext));
        m_historyNext = (m_historyNext + piece) % capacity;
        from += piece;
        samples -= piece;
    }
}

int64_t AudioRenderer::PendingEnd() const {
    return m_position + static_cast<int64_t>((m_pending.size() - m_pendingFrom) / Channels);
}

int32_t AudioRenderer::ReceiveReady(int64_t frame) {
    // Only what the stretcher has ready: the buffer's new room is written (zeroed) first.
    const auto wanted =
        static_cast<int32_t>(std::clamp<int64_t>(frame - PendingEnd(), 0, m_stretcher.Ready()));
    if (wanted > 0) {
        const std::size_t used = m_pending.size();
        m_pending.resize(used + static_cast<std::size_t>(wanted) * Channels);
        m_stretcher.Receive(m_pending.data() + used, wanted);
    }
    return wanted;
}

void AudioRenderer::FillPending(int64_t frame) {
    if (m_pendingFrom > 0 && m_pendingFrom * 2 >= m_pending.size()) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingFrom));
        m_pendingFrom = 0;
    }
    int32_t feedsWithoutOutput = 0;
    while (PendingEnd() < frame) {
        if (ReceiveReady(frame) > 0) {
            feedsWithoutOutput = 0;
            continue;
        }
        if (++feedsWithoutOutput > MaxFeedsWithoutOutput) {
            m_pending.resize(m_pending.size() + static_cast<std::size_t>(frame - PendingEnd()) * Channels,
                             0.0f);
            return;
        }
        // After the audio the stretcher gets silence: it pushes out what it still holds.
        // The stretcher's first output takes a known amount of input, handed over at once.
        int32_t feed = PendingEnd() > m_passFirstFrame ? StretchFeedFrames : FirstStretchFeedFrames;
        if (m_inputFed == 0 && PendingEnd() == m_passFirstFrame) {
            feed = std::clamp(m_stretcher.FirstInput(), FirstStretchFeedFrames, FirstOutputMaxFeedFrames);
        }
        m_input.resize(static_cast<std::size_t>(feed) * Channels);
        const int32_t read = ReadInput(m_input.data(), feed);
        KeepHistory(m_input.data(), read);
        std::fill(m_input.begin() + static_cast<std::ptrdiff_t>(read) * Channels, m_input.end(), 0.0f);
        m_stretcher.Put(m_input.data(), feed);
    }
}

void AudioRenderer::PlaceEnd() {
    m_endPlaced = true;
    // The rest of the pass's audio goes to the stretcher and to the history the join reads. The
    // stretched sound is taken as it is made, as far as the latest join can need it: the
    // stretcher never holds the rest of the pass at once (a tail of 100 ms would outgrow the
    // room it keeps for a sequence).
    const int64_t latestJoin = m_passEnd - AudioEndJoin::ShortestTail + AudioEndJoin::JoinFrames;
    m_input.resize(static_cast<std::size_t>(StretchFeedFrames) * Channels);
    while (!InputExhausted()) {
        const int32_t read = ReadInput(m_input.data(), StretchFeedFrames);
        KeepHistory(m_input.data(), read);
        m_stretcher.Put(m_input.data(), read);
        ReceiveReady(latestJoin);
    }
    // The ring in order, its oldest frame first: the join reads the recording's last frames.
    std::rotate(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(m_historyNext),
                m_history.end());
    m_historyNext = 0;
    const auto historyFrames = static_cast<int64_t>(m_history.size() / Channels);
    const float* inputEnd = m_history.data() + m_history.size();
    const int64_t left = m_passEnd - m_position;
    const int64_t tail =
        std::min<int64_t>({AudioEndJoin::LongestTail, left - AudioEndJoin::JoinFrames, historyFrames});
    if (tail < AudioEndJoin::JoinFrames) {
        // No room for a join: what is left of the pass is the recording's last frames.
        const int64_t taken = std::min(left, historyFrames);
        m_pending.resize(m_pendingFrom);
        m_pending.resize(m_pendingFrom + static_cast<std::size_t>(left - taken) * Channels, 0.0f);
        m_pending.insert(m_pending.end(), inputEnd - taken * Channels, inputEnd);
        return;
    }
    const int64_t shortest = std::min<int64_t>(AudioEndJoin::ShortestTail, tail);
    FillPending(m_passEnd - shortest + AudioEndJoin::JoinFrames);
    // The pass's frames to its end, the stretched sound in them up to the latest join, from the
    // frame rendered next on (what was rendered goes first).
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingFrom));
    m_pendingFrom = 0;
    m_pending.resize(static_cast<std::size_t>(left) * Channels, 0.0f);
    float* out = m_pending.data() + m_pendingFrom + static_cast<std::size_t>(left - tail) * Channels;
    m_endJoin.Join(out, tail, shortest, inputEnd - Channels, historyFrames);
}

void AudioRenderer::RenderStretched(float* out, int32_t frames) {
    if (!m_endPlaced &&
        m_position + frames > m_passEnd - AudioEndJoin::LongestTail - AudioEndJoin::JoinFrames) {
        PlaceEnd();
    }
    if (!m_endPlaced) {
        FillPending(m_position + frames);
    }
    const auto ready = static_cast<int32_t>(std::min<int64_t>(frames, PendingEnd() - m_position));
    const auto samples = static_cast<std::ptrdiff_t>(ready) * Channels;
    std::copy_n(m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingFrom), samples, out);
    std::fill(out + samples, out + static_cast<std::ptrdiff_t>(frames) * Channels, 0.0f);
    m_pendingFrom += static_cast<std::size_t>(samples);
}

void AudioRenderer::RenderPass(float* out, int32_t frames) {
    const std::size_t samples = static_cast<std::size_t>(frames) * Channels;
    if (!m_hasSource) {
        std::fill(out, out + samples, 0.0f);
        return;
    }
    if (m_stretching) {
        RenderStretched(out, frames);
        return;
    }
    const int32_t read = ReadInput(out, frames);
    std::fill(out + static_cast<std::size_t>(read) * Channels, out + samples, 0.0f);
}

void AudioRenderer::Render(float* out, int32_t frames) {
    while (frames > 0) {
        if (m_position >= m_endFrame) {
            std::fill(out, out + static_cast<std::size_t>(frames) * Channels, 0.0f);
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
        out += static_cast<std::size_t>(count) * Channels;
        frames -= count;
        m_position += count;
        if (m_position >= m_passEnd) {
            m_inPass = false;
        }
    }
}
