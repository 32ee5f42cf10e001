// Finds where a stream's sound rises suddenly.
#include "audio/AudioOnsets.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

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
    for (int32_t frame = 0; frame < count;) {
        const int32_t taken = std::min(count - frame, m_blockFrames - m_inBlock);
        m_energy += StepEnergy(frames + static_cast<std::ptrdiff_t>(frame) * OnsetChannels, taken);
        frame += taken;
        m_inBlock += taken;
        if (m_inBlock < m_blockFrames) {
            continue;
        }
        double before = 0;
        for (const double energy : m_history) {
            before += energy;
        }
        before /= History;
        if (m_energy > RiseRatio * before && m_energy > QuietestStep * m_blockFrames) {
            m_onsets.push_back(m_frames + frame - m_blockFrames);
        }
        m_history[m_historyAt] = m_energy;
        m_historyAt = (m_historyAt + 1) % History;
        m_energy = 0;
        m_inBlock = 0;
    }
    m_frames += count;
}

double AudioOnsets::StepEnergy(const float* frames, int32_t count) {
    // Four sums apart, so that no add waits for the one before: this runs over every frame of
    // every stretched player.
    float sums[4] = {};
    float previous = m_last;
    int32_t frame = 0;
    for (; frame + 4 <= count; frame += 4) {
        const float* at = frames + static_cast<std::ptrdiff_t>(frame) * OnsetChannels;
        const float value0 = at[0] + at[1];
        const float value1 = at[2] + at[3];
        const float value2 = at[4] + at[5];
        const float value3 = at[6] + at[7];
        const float step0 = value0 - previous;
        const float step1 = value1 - value0;
        const float step2 = value2 - value1;
        const float step3 = value3 - value2;
        sums[0] += step0 * step0;
        sums[1] += step1 * step1;
        sums[2] += step2 * step2;
        sums[3] += step3 * step3;
        previous = value3;
    }
    for (; frame < count; ++frame) {
        const float value = frames[frame * OnsetChannels] + frames[frame * OnsetChannels + 1];
        const float step = value - previous;
        sums[0] += step * step;
        previous = value;
    }
    m_last = previous;
    return static_cast<double>(sums[0]) + sums[1] + sums[2] + sums[3];
}

void AudioOnsets::ForgetBefore(int64_t frame) {
    const auto first = std::lower_bound(m_onsets.begin(), m_onsets.end(), frame);
    m_onsets.erase(m_onsets.begin(), first);
}
