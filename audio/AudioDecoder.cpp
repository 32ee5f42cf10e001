// Reads a cart's audio file a piece at a time.
#include "audio/AudioDecoder.h"

#include "platform/TextCodec.h"

#include <sndfile.h>

#include <algorithm>

namespace {

// Frames read from the file at a time: 85 ms at 48 kHz.
constexpr int32_t PieceFrames = 4096;

} // namespace

AudioDecoder::~AudioDecoder() {
    Close();
}

bool AudioDecoder::Open(const std::string& path) {
    Close();
    SF_INFO info{};
    SNDFILE* file = sf_open(TextCodec::ToUtf8(path).c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return false;
    }
    if (info.samplerate <= 0 || info.channels <= 0) {
        sf_close(file);
        return false;
    }
    m_file = file;
    m_path = path;
    m_sampleRate = info.samplerate;
    m_channels = info.channels;
    m_frames = info.frames > 0 ? info.frames : 0;
    m_position = 0;
    m_buffer.clear();
    m_bufferFrom = 0;
    return true;
}

void AudioDecoder::Close() {
    if (m_file != nullptr) {
        sf_close(m_file);
        m_file = nullptr;
    }
    m_path.clear();
    m_sampleRate = 0;
    m_channels = 0;
    m_frames = 0;
    m_position = 0;
    m_buffer.clear();
    m_bufferFrom = 0;
}

bool AudioDecoder::Seek(int64_t frame) {
    if (m_file == nullptr) {
        return false;
    }
    const int64_t target = std::clamp<int64_t>(frame, 0, m_frames);
    if (target == m_position) {
        return true;
    }
    const auto buffered = static_cast<int64_t>((m_buffer.size() - m_bufferFrom) / 2);
    if (target > m_position && target < m_position + buffered) {
        // Still in the piece read: a seek within the play of a list, or a repeat of a short part.
        m_bufferFrom += static_cast<std::size_t>(target - m_position) * 2;
        m_position = target;
        return true;
    }
    if (sf_seek(m_file, target, SEEK_SET) < 0) {
        return false;
    }
    m_buffer.clear();
    m_bufferFrom = 0;
    m_position = target;
    return true;
}

bool AudioDecoder::Fill() {
    m_buffer.resize(static_cast<std::size_t>(PieceFrames) * 2);
    m_bufferFrom = 0;
    sf_count_t read = 0;
    if (m_channels == 2) {
        read = sf_readf_float(m_file, m_buffer.data(), PieceFrames);
    } else {
        m_scratch.resize(static_cast<std::size_t>(PieceFrames) * static_cast<std::size_t>(m_channels));
        read = sf_readf_float(m_file, m_scratch.data(), PieceFrames);
        for (sf_count_t frame = 0; frame < read; ++frame) {
            const std::size_t source = static_cast<std::size_t>(frame) * static_cast<std::size_t>(m_channels);
            const float left = m_scratch[source];
            m_buffer[static_cast<std::size_t>(frame) * 2] = left;
            m_buffer[static_cast<std::size_t>(frame) * 2 + 1] = m_channels == 1 ? left : m_scratch[source + 1];
        }
    }
    m_buffer.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) * 2);
    return read > 0;
}

int32_t AudioDecoder::ReadStereo(float* out, int32_t frames) {
    if (m_file == nullptr || frames <= 0) {
        return 0;
    }
    int32_t done = 0;
    while (done < frames) {
        if (m_bufferFrom >= m_buffer.size() && !Fill()) {
            break;
        }
        const auto available = static_cast<int32_t>((m_buffer.size() - m_bufferFrom) / 2);
        const int32_t count = std::min(frames - done, available);
        std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_bufferFrom), count * 2,
                    out + static_cast<std::ptrdiff_t>(done) * 2);
        m_bufferFrom += static_cast<std::size_t>(count) * 2;
        done += count;
        m_position += count;
    }
    return done;
}
