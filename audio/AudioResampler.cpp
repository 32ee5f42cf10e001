// Converts a stream's sample rate to the output's with a band-limited resampler.
#include "audio/AudioResampler.h"

#include <soxr.h>

#include <algorithm>

namespace {

// Runs interleaved stereo through a soxr stream and holds what comes out until the caller asks for
// it. Configure sets the stream up or rewinds it and must succeed before any input is given. Put
// and Finish both go through Drain, which appends to m_ready, and Receive copies out from
// m_readyFrom on. After Finish, further input is ignored until the next Configure.
constexpr int32_t kResamplerChannels = 2;

} // namespace

AudioResampler::~AudioResampler() {
    if (m_soxr != nullptr) {
        soxr_delete(m_soxr);
    }
}

// Output of the previous stream is dropped before the rates are checked, so Ready is 0 even when
// this returns false.
bool AudioResampler::Configure(int32_t inputRate, int32_t outputRate) {
    m_ready.clear();
    m_readyFrom = 0;
    m_finished = false;
    if (inputRate <= 0 || outputRate <= 0) {
        return false;
    }
    // At unchanged rates the stream is only cleared for a fresh signal, which spares building the
    // filter again.
    if (m_soxr != nullptr && inputRate == m_inputRate && outputRate == m_outputRate) {
        return soxr_clear(m_soxr) == nullptr;
    }
    if (m_soxr != nullptr) {
        soxr_delete(m_soxr);
        m_soxr = nullptr;
    }
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    // One thread: the engine renders on the UI thread and must not wake others for a block.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    m_soxr = soxr_create(inputRate, outputRate, kResamplerChannels, &error, &io, &quality, &runtime);
    if (m_soxr == nullptr || error != nullptr) {
        if (m_soxr != nullptr) {
            soxr_delete(m_soxr);
            m_soxr = nullptr;
        }
        return false;
    }
    m_inputRate = inputRate;
    m_outputRate = outputRate;
    return true;
}

// Null frames tell soxr that the input has ended. With input the loop runs until every frame is
// taken; at the end it runs until a call makes nothing more.
void AudioResampler::Drain(const float* frames, int32_t count) {
    if (m_readyFrom > 0 && m_readyFrom * 2 >= m_ready.size()) {
        m_ready.clear();
        m_readyFrom = 0;
    } else if (m_readyFrom > 1 << 16) {
        m_ready.erase(m_ready.begin(), m_ready.begin() + static_cast<std::ptrdiff_t>(m_readyFrom));
        m_readyFrom = 0;
    }
    // Room for what the input makes, and the filter's own store when it is flushed.
    const auto room = static_cast<std::size_t>(
        static_cast<double>(count) * m_outputRate / m_inputRate + 1024);
    while (true) {
        const std::size_t used = m_ready.size();
        // soxr writes straight into the vector, so it is grown by the full room first and cut back
        // to what was made: 480 frames from 44100 to 48000 get room for 1546.
        m_ready.resize(used + room * kResamplerChannels);
        std::size_t taken = 0;
        std::size_t made = 0;
        soxr_process(m_soxr, frames, frames != nullptr ? static_cast<std::size_t>(count) : 0,
                     frames != nullptr ? &taken : nullptr, m_ready.data() + used, room, &made);
        m_ready.resize(used + made * kResamplerChannels);
        if (frames != nullptr) {
            frames += taken * kResamplerChannels;
            count -= static_cast<int32_t>(taken);
            if (count <= 0) {
                return;
            }
        } else if (made == 0) {
            return;
        }
    }
}

void AudioResampler::Put(const float* frames, int32_t count) {
    if (m_soxr != nullptr && !m_finished && count > 0) {
        Drain(frames, count);
    }
}

void AudioResampler::Finish() {
    if (m_soxr != nullptr && !m_finished) {
        m_finished = true;
        Drain(nullptr, 0);
    }
}

// Counts are in frames but m_readyFrom is in samples: receiving 480 frames moves it by 960.
int32_t AudioResampler::Receive(float* out, int32_t count) {
    const int32_t frames = std::min(count, Ready());
    if (frames <= 0) {
        return 0;
    }
    const auto samples = static_cast<std::ptrdiff_t>(frames) * kResamplerChannels;
    std::copy(m_ready.begin() + static_cast<std::ptrdiff_t>(m_readyFrom),
              m_ready.begin() + static_cast<std::ptrdiff_t>(m_readyFrom) + samples, out);
    m_readyFrom += static_cast<std::size_t>(samples);
    return frames;
}
