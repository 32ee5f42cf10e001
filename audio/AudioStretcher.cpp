// Changes a stream's length without changing its pitch.
#include "audio/AudioStretcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

constexpr int32_t kStretcherChannels = 2;
// Sequences that match at least this well (normalised correlation at the chosen offset) are
// joined by the linear crossfade over the whole overlap, the rest by the short one.
constexpr double kSteadyMatch = 0.999;

// The window is read from every frame, so its loads are unaligned: through memcpy, which the
// compilers turn into one unaligned load (a cast to a less aligned vector type is not kept
// through a template by every compiler).
template <typename Vector>
__attribute__((always_inline)) inline void LoadUnaligned(Vector& value, const float* from) {
    std::memcpy(&value, from, sizeof value);
}

// A block of offsets of the search at once: scores[j] = sum over k of window[j + k] x tail[k]
// for j below 4 x the vector's width, reading window[0 .. 4 x width - 1 + count - 1]; count
// is even. Four vectors of offsets, each summing the tail's even and odd frames apart: one
// tail frame serves every offset of the block, and eight independent sums keep the adder busy.
template <typename Vector>
__attribute__((always_inline)) inline void CorrelateBlock(const float* window, const float* tail,
                                                          int32_t count, float* scores) {
    constexpr int32_t Width = sizeof(Vector) / sizeof(float);
    Vector even0{}, even1{}, even2{}, even3{};
    Vector odd0{}, odd1{}, odd2{}, odd3{};
    for (int32_t k = 0; k + 2 <= count; k += 2) {
        const Vector t0 = Vector{} + tail[k];
        const Vector t1 = Vector{} + tail[k + 1];
        const float* at = window + k;
        const float* next = window + k + 1;
        Vector a0, a1, a2, a3, n0, n1, n2, n3;
        LoadUnaligned(a0, at);
        LoadUnaligned(a1, at + Width);
        LoadUnaligned(a2, at + 2 * Width);
        LoadUnaligned(a3, at + 3 * Width);
        LoadUnaligned(n0, next);
        LoadUnaligned(n1, next + Width);
        LoadUnaligned(n2, next + 2 * Width);
        LoadUnaligned(n3, next + 3 * Width);
        even0 += a0 * t0;
        even1 += a1 * t0;
        even2 += a2 * t0;
        even3 += a3 * t0;
        odd0 += n0 * t1;
        odd1 += n1 * t1;
        odd2 += n2 * t1;
        odd3 += n3 * t1;
    }
    const Vector sums[4] = {even0 + odd0, even1 + odd1, even2 + odd2, even3 + odd3};
    std::memcpy(scores, sums, sizeof sums);
}

using Vector4 = float __attribute__((vector_size(16)));
using Vector8 = float __attribute__((vector_size(32)));
constexpr int32_t BlockOf4 = 16;
constexpr int32_t BlockOf8 = 32;

void CorrelateBlock4(const float* window, const float* tail, int32_t count, float* scores) {
    CorrelateBlock<Vector4>(window, tail, count, scores);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Twice the width where the processor has AVX2 and FMA: the search is nearly all of a
// stretched player's cost.
__attribute__((target("avx2,fma"))) void CorrelateBlock8(const float* window, const float* tail,
                                                         int32_t count, float* scores) {
    CorrelateBlock<Vector8>(window, tail, count, scores);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif

// scores[j] for j below offsets, a whole number of the widest block; count is even.
void Correlate(const float* window, const float* tail, int32_t count, int32_t offsets, float* scores) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2()) {
        for (int32_t offset = 0; offset + BlockOf8 <= offsets; offset += BlockOf8) {
            CorrelateBlock8(window + offset, tail, count, scores + offset);
        }
        return;
    }
#endif
    for (int32_t offset = 0; offset + BlockOf4 <= offsets; offset += BlockOf4) {
        CorrelateBlock4(window + offset, tail, count, scores + offset);
    }
}

// The search's offsets and overlap frames, rounded up to what Correlate takes: the frames
// added are silence, and the offsets added are not looked at.
int32_t SearchedOffsets(int32_t seek) {
    return (seek + BlockOf8 - 1) / BlockOf8 * BlockOf8;
}

int32_t SearchedFrames(int32_t overlap) {
    return overlap + overlap % 2;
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
    // Content drifts from its place by the hop x |1 / ratio - 1| between two splices: the hop
    // is as long as the sequence allows while that stays within the drift, never shorter than
    // two overlaps (ratios far beyond the breaks' range then drift further).
    const double pace = std::fabs(1 / ratio - 1);
    const int32_t longest = std::max(m_overlap + 1, Frames(shape.SequenceMs, sampleRate) - m_overlap);
    const double drifting = pace > 0 ? shape.DriftMs * sampleRate / 1000 / pace : longest;
    m_hop = std::clamp(static_cast<int32_t>(drifting), std::min(2 * m_overlap, longest), longest);
    m_sequence = m_hop + m_overlap;
    m_inputHop = m_hop / ratio;
    // The sequence's middle at its place; the window within the placement bound (in input
    // frames, hence / ratio) less half the drift, at most the shape's and at least an overlap
    // wide (again only for ratios far beyond the breaks').
    m_centre = m_sequence / 2.0 * (1 / ratio - 1);
    const double reach = shape.PlacementMs * sampleRate / 1000 / ratio - m_hop * pace / 2;
    const int32_t widest = std::max(1, Frames(shape.SeekWindowMs, sampleRate));
    m_seek = std::clamp(2 * static_cast<int32_t>(reach) + 1, std::min(m_overlap, widest), widest);
    // The weights of the next sequence (the previous one's are one less): a line across the
    // overlap, and a raised cosine across its middle half.
    m_linearFade.resize(static_cast<std::size_t>(m_overlap));
    m_shortFade.resize(static_cast<std::size_t>(m_overlap));
    for (int32_t frame = 0; frame < m_overlap; ++frame) {
        const double along = (frame + 0.5) / m_overlap;
        const double middle = std::clamp(2 * along - 0.5, 0.0, 1.0);
        m_linearFade[static_cast<std::size_t>(frame)] = static_cast<float>(along);
        m_shortFade[static_cast<std::size_t>(frame)] =
            static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * middle));
    }
    m_onsets.Configure(sampleRate);
    Clear();
}

void AudioStretcher::Reserve(int32_t sampleRate, const Shape& shape) {
    Configure(sampleRate, 1, shape);
    // What a stream holds: a sequence and its search with the input fed ahead of them (up to
    // 4096 frames at once), a sequence's output, and the search's own.
    const auto touch = [](auto& buffer, std::size_t size) {
        buffer.resize(size);
        buffer.clear();
    };
    touch(m_input, static_cast<std::size_t>(m_sequence + m_seek + 4096) * kStretcherChannels);
    touch(m_output, static_cast<std::size_t>(m_sequence) * kStretcherChannels);
    touch(m_tail, static_cast<std::size_t>(m_overlap) * kStretcherChannels);
    touch(m_tailSum, static_cast<std::size_t>(SearchedFrames(m_overlap)));
    touch(m_sum, static_cast<std::size_t>(SearchedOffsets(m_seek) - 1 + SearchedFrames(m_overlap)));
    touch(m_energies, static_cast<std::size_t>(m_seek));
    touch(m_products, static_cast<std::size_t>(SearchedOffsets(m_seek)));
    touch(m_allowed, static_cast<std::size_t>(m_seek));
    Clear();
}

void AudioStretcher::Clear() {
    m_sequences = 0;
    m_alignment = 0;
    m_onsets.Clear();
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
    return std::max<int64_t>(0, std::llround(static_cast<double>(sequence) * m_inputHop + m_centre) -
                                    m_seek / 2);
}

int64_t AudioStretcher::AlignmentAt(int64_t sequence, int64_t offset) const {
    return SearchStart(sequence) + offset - sequence * m_hop;
}

const float* AudioStretcher::InputAt(int64_t frame) const {
    return m_input.data() + m_inputFrom + static_cast<std::size_t>(frame - m_inputBase) * kStretcherChannels;
}

AudioStretcher::Match AudioStretcher::BestOffset(int64_t start) {
    const float* input = InputAt(start);
    const int32_t span = m_seek - 1 + m_overlap;
    const int32_t offsets = SearchedOffsets(m_seek);
    m_sum.assign(static_cast<std::size_t>(offsets - 1 + SearchedFrames(m_overlap)), 0.0f);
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
    m_products.resize(static_cast<std::size_t>(offsets));
    Correlate(m_sum.data(), m_tailSum.data(), SearchedFrames(m_overlap), offsets, m_products.data());
    const auto score = [&](int32_t at, double windowEnergy) {
        return 2.0 * m_products[static_cast<std::size_t>(at)] - windowEnergy;
    };
    energies[0] = energy;
    for (int32_t offset = 1; offset < m_seek; ++offset) {
        const double leaving = m_sum[static_cast<std::size_t>(offset - 1)];
        const double entering = m_sum[static_cast<std::size_t>(offset + m_overlap - 1)];
        energy += entering * entering - leaving * leaving;
        energies[static_cast<std::size_t>(offset)] = energy;
    }
    // Among the allowed offsets, or every one when none is; ties (silence) keep the one
    // nearest the window's middle, the sequence's place.
    const bool anyAllowed = std::find(m_allowed.begin(), m_allowed.end(), 1) != m_allowed.end();
    const auto allowed = [&](int32_t offset) {
        return !anyAllowed || m_allowed[static_cast<std::size_t>(offset)] != 0;
    };
    int32_t best = -1;
    double bestScore = 0;
    for (int32_t offset = 0; offset < m_seek; ++offset) {
        if (!allowed(offset)) {
            continue;
        }
        const double value = score(offset, energies[static_cast<std::size_t>(offset)]);
        const bool nearer = std::abs(offset - m_seek / 2) < std::abs(best - m_seek / 2);
        if (best < 0 || value > bestScore || (value == bestScore && nearer)) {
            best = offset;
            bestScore = value;
        }
    }
    // How alike the two are at the offset, whatever their levels: 1 for the same waveform.
    const double both = m_tailEnergy * energies[static_cast<std::size_t>(best)];
    const double correlation = both > 0 ? m_products[static_cast<std::size_t>(best)] / std::sqrt(both) : 1.0;
    return Match{best, correlation};
}

bool AudioStretcher::Splice() {
    const int64_t start = SearchStart(m_sequences);
    const int32_t seek = m_sequences == 0 ? 1 : m_seek;
    const int64_t available =
        m_inputBase + static_cast<int64_t>((m_input.size() - m_inputFrom) / kStretcherChannels);
    if (available < start + seek - 1 + m_sequence) {
        return false;
    }
    if (m_sequences > 0) {
        AllowOffsets();
    }
    const Match match = m_sequences == 0 ? Match{} : BestOffset(start);
    const int64_t from = start + match.Offset;
    m_alignment = from - m_sequences * m_hop;
    const float* input = InputAt(from);
    const auto overlapSamples = static_cast<std::ptrdiff_t>(m_overlap) * kStretcherChannels;
    const auto sequenceSamples = static_cast<std::ptrdiff_t>(m_sequence) * kStretcherChannels;
    if (m_sequences > 0) {
        // A steady sound (a tone) wants its phase carried from one sequence to the next as
        // slowly as the overlap allows; anything else is heard least where the two sound
        // together for the shortest time.
        const std::vector<float>& fade = match.Correlation >= kSteadyMatch ? m_linearFade : m_shortFade;
        for (int32_t frame = 0; frame < m_overlap; ++frame) {
            const float weight = fade[static_cast<std::size_t>(frame)];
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
    m_tailSum.assign(static_cast<std::size_t>(SearchedFrames(m_overlap)), 0.0f);
    m_tailEnergy = 0;
    for (int32_t frame = 0; frame < m_overlap; ++frame) {
        const float value = m_tail[static_cast<std::size_t>(frame * kStretcherChannels)] +
                            m_sign * m_tail[static_cast<std::size_t>(frame * kStretcherChannels + 1)];
        m_tailSum[static_cast<std::size_t>(frame)] = value;
        m_tailEnergy += static_cast<double>(value) * value;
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

void AudioStretcher::AllowOffsets() {
    m_allowed.assign(static_cast<std::size_t>(m_seek), 1);
    // The splice's crossfade, in output frames: around its middle the two sequences sound
    // together, each at 85 % or less (an eighth of the overlap either way), so an onset
    // there is heard whole only where both play it alike.
    const int64_t middle = m_sequences * m_hop + m_overlap / 2;
    const int64_t zone = m_overlap / 8;
    // An onset's start is known to a block; it is whole only a block beyond it.
    const int64_t guard = std::max(1, Frames(1, m_sampleRate));
    const int64_t previous = m_alignment;
    // Onsets the previous sequence played whole before any offset of this one reaches are done.
    m_onsets.ForgetBefore(previous + middle - zone - guard - m_seek - m_hop);
    // Whether an onset (input frame) is heard whole and once across a splice at the output
    // frame between sequences of the alignments before and after it.
    const auto whole = [&](int64_t onset, int64_t before, int64_t after, int64_t at) {
        const int64_t heard = onset - before;
        const int64_t next = onset - after;
        if (heard + guard <= at - zone) {
            return next + guard <= at - zone;
        }
        if (heard >= at + zone) {
            return next >= at + zone;
        }
        return after == before || next >= at + zone;
    };
    // Whether some offset of the next splice's window keeps the onset whole after a sequence
    // of the alignment: the same three cases, each an interval of alignments.
    const int64_t nextMiddle = middle + m_hop;
    const int64_t nextLow = AlignmentAt(m_sequences + 1, 0);
    const int64_t nextHigh = AlignmentAt(m_sequences + 1, m_seek - 1);
    const auto wholeNext = [&](int64_t onset, int64_t before) {
        const int64_t heard = onset - before;
        if (heard + guard <= nextMiddle - zone) {
            return onset + guard - (nextMiddle - zone) <= nextHigh;
        }
        const bool nextHolds = nextLow <= onset - nextMiddle - zone;
        if (heard >= nextMiddle + zone) {
            return nextHolds;
        }
        return (before >= nextLow && before <= nextHigh) || nextHolds;
    };
    const int64_t first = AlignmentAt(m_sequences, 0);
    for (const int64_t onset : m_onsets.Onsets()) {
        for (int32_t offset = 0; offset < m_seek; ++offset) {
            const int64_t alignment = first + offset;
            if (!whole(onset, previous, alignment, middle) || !wholeNext(onset, alignment)) {
                m_allowed[static_cast<std::size_t>(offset)] = 0;
            }
        }
    }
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
    m_onsets.Put(frames, count);
    while (Splice()) {
    }
}

int32_t AudioStretcher::Ready() const {
    return static_cast<int32_t>((m_output.size() - m_outputFrom) / kStretcherChannels);
}

int32_t AudioStretcher::Receive(float* out, int32_t count) {
    const int32_t frames = std::min(count, Ready());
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
