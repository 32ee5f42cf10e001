// Reads a cart's audio file a piece at a time.
#include "audio/AudioDecoder.h"

#include "platform/TextCodec.h"

#include <sndfile.h>

#include <algorithm>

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
}

bool AudioDecoder::Seek(int64_t frame) {
    if (m_file == nullptr) {
        return false;
    }
    const int64_t target = std::clamp<int64_t>(frame, 0, m_frames);
    if (target == m_position) {
        return true;
    }
    if (sf_seek(m_file, target, SEEK_SET) < 0) {
        return false;
    }
    m_position = target;
    return true;
}

int32_t AudioDecoder::ReadStereo(float* out, int32_t frames) {
    if (m_file == nullptr || frames <= 0) {
        return 0;
    }
    if (m_channels == 2) {
        const sf_count_t read = sf_readf_float(m_file, out, frames);
        const int32_t count = read > 0 ? static_cast<int32_t>(read) : 0;
        m_position += count;
        return count;
    }
    m_scratch.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_channels));
    const sf_count_t read = sf_readf_float(m_file, m_scratch.data(), frames);
    const int32_t count = read > 0 ? static_cast<int32_t>(read) : 0;
    if (m_channels == 1) {
        for (int32_t frame = 0; frame < count; ++frame) {
            out[2 * frame] = m_scratch[static_cast<std::size_t>(frame)];
            out[2 * frame + 1] = m_scratch[static_cast<std::size_t>(frame)];
        }
    } else {
        for (int32_t frame = 0; frame < count; ++frame) {
            const std::size_t source = static_cast<std::size_t>(frame) * static_cast<std::size_t>(m_channels);
            out[2 * frame] = m_scratch[source];
            out[2 * frame + 1] = m_scratch[source + 1];
        }
    }
    m_position += count;
    return count;
}
