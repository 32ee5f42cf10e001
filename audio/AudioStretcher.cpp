// Changes a stream's length without changing its pitch.
#include "audio/AudioStretcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kStretcherChannels = 2;

// The search's inner product, in four-wide vectors with two sums: the search is nearly all
// of a stretched player's cost, and the compiler keeps a float sum in order otherwise.
float Dot(const float* a, const float* b, int32_t count) {
    using Vector = float __attribute__((vector_size(16)));
    Vector sum0{};
    Vector sum1{};
    int32_t index = 0;
    for (; index + 8 <= count; index += 8) {
        Vector a0;
        Vector a1;
        Vector b0;
        Vector b1;
        std::memcpy(&a0, a + index, sizeof a0);
        std::memcpy(&a1, a + index + 4, sizeof a1);
        std::memcpy(&b0, b + index, sizeof b0);
        std::memcpy(&b1, b + index + 4, sizeof b1);
        sum0 += a0 * b0;
        sum1 += a1 * b1;
    }
    const Vector sum = sum0 + sum1;
    float total = sum[0] + sum[1] + sum[2] + sum[3];
    for (; index < count; ++index) {
        total += a[index] * b[index];
    }
    return total;
}

int32_t Frames(double milliseconds, int32_t sampleRate) {
    return static_cast<int32_t>(std::lround(milliseconds * sampleRate / 1000));
}

} // namespace

void AudioStretcher::Configure(int32_t sampleRate, double ratio, const Shape& shape) {
    if (sampleRate <= 0 || ratio <= 0) {
        return;
    }
    m_sampleRate = sampleRate;
    m_ratio = ratio;
    m_overlap = std::max(1, Frames(shape.OverlapMs, sampleRate));
    m_sequence = std::max(2 * m_overlap + 1, Frames(shape.SequenceMs, sampleRate));
    m_seek = std::max(1, Frames(shape.SeekWindowMs, sampleRate));
    m_inputHop = (m_sequence - m_overlap) / ratio;
    Clear();
}

void AudioStretcher::Clear() {
    m_sequences = 0;
    m_input.clear();
    m_inputFrom = 0;
    m_inputBase = 0;
    m_output.clear();
    m_outputFrom = 0;
    m_tail.clear();
    m_tailSum.clear();
}

int64_t AudioStretcher::SearchStart(int64_t sequence) const {
    if (sequence == 0) {
        return 0;
    }
    // Each start from the sequence's count, so that nothing drifts over a long stream.
    return std::max<int64_t>(0, std::llround(static_cast<double>(sequence) * m_inputHop) - m_seek / 2);
}

const float* AudioStretcher::InputAt(int64_t frame) const {
    return m_input.data() + m_inputFrom + static_cast<std::size_t>(frame - m_inputBase) * kStretcherChannels;
}

int32_t AudioStretcher::BestOffset(int64_t start) {
    const float* input = InputAt(start);
    const int32_t span = m_seek - 1 + m_overlap;
    m_sum.resize(static_cast<std::size_t>(span));
    for (int32_t frame = 0; frame < span; ++frame) {
        m_sum[static_cast<std::size_t>(frame)] =
            input[frame * kStretcherChannels] + m_sign * input[frame * kStretcherChannels + 1];
    }
    // The squared difference less the tail's own energy, which every offset shares:
    // energy(offset) - 2 x product(offset). The energy slides along with the offset.
    std::vector<double>& energies = m_energies;
    energies.resize(static_cast<std::size_t>(m_seek));
    double energy = 0;
    for (int32_t frame = 0; frame < m_overlap; ++frame) {
        energy += static_cast<double>(m_sum[static_cast<std::size_t>(frame)]) *
                  m_sum[static_cast<std::size_t>(frame)];
    }
    const auto score = [&](int32_t offset, double windowEnergy) {
        return 2.0 * Dot(m_sum.data() + offset, m_tailSum.data(), m_overlap) - windowEnergy;
    };
    energies[0] = energy;
    for (int32_t offset = 1; offset < m_seek; ++offset) {
        const double leaving = m_sum[static_cast<std::size_t>(offset - 1)];
        const double entering = m_sum[static_cast<std::size_t>(offset + m_overlap - 1)];
        energy += entering * entering - leaving * leaving;
        energies[static_cast<std::size_t>(offset)] = energy;
    }
    // Ties (silence) keep the nominal start, the window's middle.
    int32_t best = m_seek / 2;
    double bestScore = score(best, energies[static_cast<std::size_t>(best)]);
    for (int32_t offset = 0; offset < m_seek; ++offset) {
        const double value = score(offset, energies[static_cast<std::size_t>(offset)]);
        if (value > bestScore) {
            best = offset;
            bestScore = value;
        }
    }
    return best;
}

bool AudioStretcher::Splice() {
    const int64_t start = SearchStart(m_sequences);
    const int32_t seek = m_sequences == 0 ? 1 : m_seek;
    const int64_t available =
        m_inputBase + static_cast<int64_t>((m_input.size() - m_inputFrom) / kStretcherChannels);
    if (available < start + seek - 1 + m_sequence) {
        return false;
    }
    const int64_t from = m_sequences == 0 ? 0 : start + BestOffset(start);
    const float* input = InputAt(from);
    const auto overlapSamples = static_cast<std::ptrdiff_t>(m_overlap) * kStretcherChannels;
    const auto sequenceSamples = static_cast<std::ptrdiff_t>(m_sequence) * kStretcherChannels;
    if (m_sequences > 0) {
        for (int32_t frame = 0; frame < m_overlap; ++frame) {
            const float weight = (static_cast<float>(frame) + 0.5f) / static_cast<float>(m_overlap);
            for (int32_t channel = 0; channel < kStretcherChannels; ++channel) {
                const auto sample = static_cast<std::size_t>(frame * kStretcherChannels + channel);
                m_output.push_back(m_tail[sample] * (1 - weight) + input[sample] * weight);
            }
        }
        m_output.insert(m_output.end(), input + overlapSamples, input + sequenceSamples - overlapSamples);
    } else {
        m_output.insert(m_output.end(), input, input + sequenceSamples - overlapSamples);
    }
    m_tail.assign(input + sequenceSamples - overlapSamples, input + sequenceSamples);
    // The sides' sum, or their difference where that holds more of the sound (a recording
    // with one side inverted would leave the sum silent and the search blind).
    double sumEnergy = 0;
    double differenceEnergy = 0;
    for (int32_t frame = 0; frame < m_overlap; ++frame) {
        const double left = m_tail[static_cast<std::size_t>(frame * kStretcherChannels)];
        const double right = m_tail[static_cast<std::size_t>(frame * kStretcherChannels + 1)];
        sumEnergy += (left + right) * (left + right);
        differenceEnergy += (left - right) * (left - right);
    }
    m_sign = sumEnergy >= differenceEnergy ? 1.0f : -1.0f;
    m_tailSum.resize(static_cast<std::size_t>(m_overlap));
    for (int32_t frame = 0; frame < m_overlap; ++frame) {
        m_tailSum[static_cast<std::size_t>(frame)] =
            m_tail[static_cast<std::size_t>(frame * kStretcherChannels)] +
            m_sign * m_tail[static_cast<std::size_t>(frame * kStretcherChannels + 1)];
    }
    ++m_sequences;
    // What the next search no longer reaches is let go.
    const int64_t keep = std::min(SearchStart(m_sequences), available);
    if (keep > m_inputBase) {
        m_inputFrom += static_cast<std::size_t>(keep - m_inputBase) * kStretcherChannels;
        m_inputBase = keep;
    }
    return true;
}

void AudioStretcher::Put(const float* frames, int32_t count) {
    if (count <= 0 || m_sequence <= 0) {
        return;
    }
    if (m_inputFrom > 0 && m_inputFrom * 2 >= m_input.size()) {
        m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(m_inputFrom));
        m_inputFrom = 0;
    }
    m_input.insert(m_input.end(), frames, frames + static_cast<std::ptrdiff_t>(count) * kStretcherChannels);
    while (Splice()) {
    }
}

int32_t AudioStretcher::Receive(float* out, int32_t count) {
    const auto ready = static_cast<int32_t>((m_output.size() - m_outputFrom) / kStretcherChannels);
    const int32_t frames = std::min(count, ready);
    if (frames <= 0) {
        return 0;
    }
    const auto samples = static_cast<std::ptrdiff_t>(frames) * kStretcherChannels;
    std::copy_n(m_output.begin() + static_cast<std::ptrdiff_t>(m_outputFrom), samples, out);
    m_outputFrom += static_cast<std::size_t>(samples);
    if (m_outputFrom == m_output.size()) {
        m_output.clear();
        m_outputFrom = 0;
    } else if (m_outputFrom > 1 << 16) {
        m_output.erase(m_output.begin(), m_output.begin() + static_cast<std::ptrdiff_t>(m_outputFrom));
        m_outputFrom = 0;
    }
    return frames;
}
