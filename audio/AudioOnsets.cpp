// Finds where a stream's sound rises suddenly.
#include "audio/AudioOnsets.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t OnsetChannels = 2;
// How much more a block's steps hold than the blocks before it at an onset.
constexpr double RiseRatio = 10;
// A block's steps below this energy (a step of about 0.01 every frame) are no onset
// however quiet the blocks before: the faintest hiss is not one.
constexpr double QuietestStep = 1e-4;

} // namespace

void AudioOnsets::Configure(int32_t sampleRate) {
    m_blockFrames = std::max(1, static_cast<int32_t>(std::lround(sampleRate / 1000.0)));
    Clear();
}

void AudioOnsets::Clear() {
    m_frames = 0;
    m_last = 0;
    m_energy = 0;
    m_inBlock = 0;
    std::fill(std::begin(m_history), std::end(m_history), 0.0);
    m_historyAt = 0;
    m_onsets.clear();
}

void AudioOnsets::Put(const float* frames, int32_t count) {
    for (int32_t frame = 0; frame < count; ++frame) {
        const float value = frames[frame * OnsetChannels] + frames[frame * OnsetChannels + 1];
        const double step = static_cast<double>(value) - m_last;
        m_last = value;
        m_energy += step * step;
        if (++m_inBlock < m_blockFrames) {
            continue;
        }
        double before = 0;
        for (const double energy : m_history) {
            before += energy;
        }
        before /= History;
        if (m_energy > RiseRatio * before && m_energy > QuietestStep * m_blockFrames) {
            m_onsets.push_back(m_frames + frame + 1 - m_blockFrames);
        }
        m_history[m_historyAt] = m_energy;
        m_historyAt = (m_historyAt + 1) % History;
        m_energy = 0;
        m_inBlock = 0;
    }
    m_frames += count;
}

void AudioOnsets::ForgetBefore(int64_t frame) {
    const auto first = std::lower_bound(m_onsets.begin(), m_onsets.end(), frame);
    m_onsets.erase(m_onsets.begin(), first);
}
