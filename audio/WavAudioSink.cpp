// Records an output's sound into a WAV file.
#include "audio/WavAudioSink.h"

#include "audio/AudioRingBuffer.h"
#include "platform/FileHelper.h"
#include "platform/TextCodec.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::unique_ptr<WavAudioSink> WavAudioSink::Create(const std::string& path, int32_t sampleRate,
                                                   std::string& error) {
    const std::string target = FileHelper::NormalisePath(path);
    if (target.empty() || target.back() == '/') {
        error = "no file name";
        return nullptr;
    }
    const std::string folder = FileHelper::FolderOf(target);
    if (!folder.empty() && !FileHelper::CreateFolderPath(folder)) {
        error = "the folder cannot be made";
        return nullptr;
    }
    const std::string partPath = target + ".part";
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = AudioRingBuffer::Channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(TextCodec::ToUtf8(partPath).c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    // Mixed players can add up beyond full scale: clip rather than wrap round.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return std::unique_ptr<WavAudioSink>(new WavAudioSink(file, target, partPath));
}

namespace {

// A tenth of a second at 48 kHz, stereo.
constexpr std::size_t PieceSamples = 4800 * AudioRingBuffer::Channels;

} // namespace

WavAudioSink::WavAudioSink(sf_private_tag* file, const std::string& path, const std::string& partPath)
    : m_file(file), m_path(path), m_partPath(partPath) {
    // Its memory taken now: the first play waits for no fresh page.
    m_pending.assign(PieceSamples + PieceSamples, 0.0f);
    m_pending.clear();
}

WavAudioSink::~WavAudioSink() {
    Close();
}

bool WavAudioSink::Write(const float* frames, int32_t count) {
    if (m_file == nullptr || m_failed) {
        return false;
    }
    if (count <= 0) {
        return true;
    }
    m_pending.insert(m_pending.end(), frames,
                     frames + static_cast<std::ptrdiff_t>(count) * AudioRingBuffer::Channels);
    return m_pending.size() < PieceSamples || Flush();
}

bool WavAudioSink::Flush() {
    if (m_file == nullptr || m_failed) {
        return false;
    }
    const auto frames = static_cast<sf_count_t>(m_pending.size() / AudioRingBuffer::Channels);
    if (frames > 0 && sf_writef_float(m_file, m_pending.data(), frames) != frames) {
        m_failed = true;
        m_error = sf_strerror(m_file);
        return false;
    }
    m_pending.clear();
    return true;
}

bool WavAudioSink::Close() {
    if (m_file == nullptr) {
        return !m_failed;
    }
    Flush();
    const bool closed = sf_close(m_file) == 0;
    m_file = nullptr;
    if (m_failed) {
        // A recording that broke off stays beside the path as it is, never in its place.
        return false;
    }
    if (!closed) {
        m_failed = true;
        m_error = "the file could not be closed";
        return false;
    }
    // rename() replaces an existing recording in one step.
    if (std::rename(TextCodec::ToUtf8(m_partPath).c_str(), TextCodec::ToUtf8(m_path).c_str()) != 0) {
        m_failed = true;
        m_error = std::strerror(errno);
        return false;
    }
    return !m_failed;
}

void WavAudioSink::Discard() {
    if (m_file != nullptr) {
        sf_close(m_file);
        m_file = nullptr;
    }
    m_failed = true;
    m_error = "discarded";
    std::remove(TextCodec::ToUtf8(m_partPath).c_str());
}
