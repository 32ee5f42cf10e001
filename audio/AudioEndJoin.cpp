// Ends a stretched item on the recording's own last frames.
#include "audio/AudioEndJoin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace {

// Tails are tried every JoinTailStep frames and lags every JoinLagStep frames, then every frame
// and lag around the best.
constexpr int32_t JoinTailStep = 8;
constexpr int32_t JoinLagStep = 8;
// Three steps are taken only where they match clearly better than one crossfade.
constexpr double JoinStepsMargin = 0.1;
// Below this energy a window is silence (a sum of squares over a join of 5 ms).
constexpr double JoinSilentEnergy = 1e-9;
// An end is held where its last join's worth holds at least this share of the tail's mean
// energy.
constexpr double HeldShare = 0.5;
// A held end's last frames (half a millisecond) peak at least at this share of the tail's RMS.
constexpr int64_t LastFrames = 24;
constexpr double HeldLastPeak = 0.3;

// The raised cosine's weight of the sound joined into, at the join's frame.
float JoinWeight(int32_t frame) {
    return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * (static_cast<float>(frame) + 0.5f) /
                                  AudioEndJoin::JoinFrames);
}

// Sums of x[i] x y[i] over windows of JoinFrames from i = g x JoinTailStep, for g below count:
// sums of blocks of JoinTailStep frames, then each window from the one before.
void JoinWindowSums(const float* x, const float* y, int64_t count, std::vector<double>& blocks,
                    std::vector<double>& sums) {
    constexpr int64_t WindowBlocks = AudioEndJoin::JoinFrames / JoinTailStep;
    const int64_t blockCount = count - 1 + WindowBlocks;
    blocks.resize(static_cast<std::size_t>(blockCount));
    for (int64_t block = 0; block < blockCount; ++block) {
        float products[JoinTailStep];
        for (int32_t frame = 0; frame < JoinTailStep; ++frame) {
            products[frame] = x[block * JoinTailStep + frame] * y[block * JoinTailStep + frame];
        }
        double sum = 0;
        for (const float product : products) {
            sum += product;
        }
        blocks[static_cast<std::size_t>(block)] = sum;
    }
    sums.resize(static_cast<std::size_t>(count));
    double window = 0;
    for (int64_t block = 0; block < WindowBlocks; ++block) {
        window += blocks[static_cast<std::size_t>(block)];
    }
    for (int64_t g = 0; g < count; ++g) {
        if (g > 0) {
            window += blocks[static_cast<std::size_t>(g - 1 + WindowBlocks)] -
                      blocks[static_cast<std::size_t>(g - 1)];
        }
        sums[static_cast<std::size_t>(g)] = window;
    }
}

} // namespace

double AudioEndJoin::Likeness(double product, double first, double second) {
    if (first + second < JoinSilentEnergy) {
        return 1;
    }
    return 2 * product / (first + second);
}

float AudioEndJoin::Recorded(int64_t at, int32_t lag) const {
    return m_recording[static_cast<std::size_t>(m_recordingAt + at - lag)];
}

namespace {

// The window's likeness of two sounds from the tail's frame from on.
template <typename First, typename Second>
double WindowLikeness(int64_t from, First first, Second second, double (*likeness)(double, double, double)) {
    double product = 0;
    double firstEnergy = 0;
    double secondEnergy = 0;
    for (int64_t frame = from; frame < from + AudioEndJoin::JoinFrames; ++frame) {
        const double a = first(frame);
        const double b = second(frame);
        product += a * b;
        firstEnergy += a * a;
        secondEnergy += b * b;
    }
    return likeness(product, firstEnergy, secondEnergy);
}

} // namespace

double AudioEndJoin::Into(int64_t at, int32_t lag) const {
    const auto stretched = [&](int64_t frame) { return m_stretched[static_cast<std::size_t>(frame)]; };
    const auto early = [&](int64_t frame) { return Recorded(frame, lag); };
    return WindowLikeness(at, stretched, early, &Likeness);
}

double AudioEndJoin::Score(int64_t at, int32_t lag) const {
    const auto likeness = [&](int64_t from, auto first, auto second) {
        return WindowLikeness(from, first, second, &Likeness);
    };
    const auto early = [&](int64_t frame) { return Recorded(frame, lag); };
    const double into = Into(at, lag);
    if (lag == 0) {
        return into;
    }
    const auto half = [&](int64_t frame) { return Recorded(frame, lag / 2); };
    const auto own = [&](int64_t frame) { return Recorded(frame, 0); };
    return std::min({into, likeness(at + JoinFrames, early, half), likeness(at + 2 * JoinFrames, half, own)});
}

void AudioEndJoin::ScoreGrid(int32_t lag) {
    // The join into the recording read lag frames early, at every tail of the grid: its
    // window's products and energies, the stretched sound's energies being the same for
    // every lag.
    const int64_t count = (m_tail - m_shortest) / JoinTailStep + 1;
    const float* early = m_recording.data() + m_recordingAt - lag;
    JoinWindowSums(m_stretched.data(), early, count, m_blocks, m_product);
    JoinWindowSums(early, early, count, m_blocks, m_second);
    m_scores.resize(static_cast<std::size_t>(count));
    for (std::size_t g = 0; g < m_scores.size(); ++g) {
        m_scores[g] = Likeness(m_product[g], m_first[g], m_second[g]);
    }
}

bool AudioEndJoin::EndHeld() const {
    // The recording's tail read as it is, and its last join's worth.
    const auto energy = [&](int64_t from, int64_t to) {
        double sum = 0;
        for (int64_t frame = from; frame < to; ++frame) {
            const double value = Recorded(frame, 0);
            sum += value * value;
        }
        return sum;
    };
    const double whole = energy(0, m_tail);
    const double last = energy(m_tail - JoinFrames, m_tail);
    // Half the tail's mean energy: a fade or a quiet end falls far below it, a held sound
    // (a tone, a chord, a cut) stays near it.
    if (whole <= JoinSilentEnergy || last * static_cast<double>(m_tail) < HeldShare * whole * JoinFrames) {
        return false;
    }
    // And its very last frames still sound: a fade of a few milliseconds against a click at
    // the end leaves the last 5 ms most of their energy, and must not be cut. Their peak
    // stands at 0.3 of the tail's RMS or more in any tone of 136 Hz or above, at any phase.
    float peak = 0;
    for (int64_t frame = m_tail - LastFrames; frame < m_tail; ++frame) {
        peak = std::max(peak, std::fabs(Recorded(frame, 0)));
    }
    return peak >= HeldLastPeak * std::sqrt(whole / static_cast<double>(m_tail));
}

void AudioEndJoin::BestHeldJoin(int32_t latest, int64_t& at, int32_t& lag) {
    // The best tail on the grid for every lag on its grid, then every lag at that tail (a
    // tone's match in one period differs from the next by a fraction of a frame, so each is
    // tried), then every tail around it. The recording's window energies come from its running
    // sum of squares, the same for every lag.
    m_energyBefore.resize(m_recording.size() + 1);
    m_energyBefore[0] = 0;
    for (std::size_t frame = 0; frame < m_recording.size(); ++frame) {
        m_energyBefore[frame + 1] =
            m_energyBefore[frame] + static_cast<double>(m_recording[frame]) * m_recording[frame];
    }
    const auto recordedEnergy = [&](int64_t from, int32_t early) {
        const auto first = static_cast<std::size_t>(m_recordingAt + from - early);
        return m_energyBefore[first + JoinFrames] - m_energyBefore[first];
    };
    const auto count = static_cast<std::size_t>((m_tail - m_shortest) / JoinTailStep + 1);
    double best = -2;
    at = 0;
    lag = 0;
    for (int32_t coarse = 0; coarse <= latest; coarse += JoinLagStep) {
        JoinWindowSums(m_stretched.data(), m_recording.data() + m_recordingAt - coarse,
                       static_cast<int64_t>(count), m_blocks, m_product);
        for (std::size_t g = 0; g < count; ++g) {
            const auto from = static_cast<int64_t>(g) * JoinTailStep;
            const double value = Likeness(m_product[g], m_first[g], recordedEnergy(from, coarse));
            if (value > best) {
                best = value;
                at = from;
                lag = coarse;
            }
        }
    }
    const double stretchedEnergy = m_first[static_cast<std::size_t>(at / JoinTailStep)];
    for (int32_t fine = 0; fine <= latest; ++fine) {
        const float* stretched = m_stretched.data() + at;
        const float* early = m_recording.data() + m_recordingAt + at - fine;
        double product = 0;
        for (int32_t frame = 0; frame < JoinFrames; ++frame) {
            product += static_cast<double>(stretched[frame]) * early[frame];
        }
        const double value = Likeness(product, stretchedEnergy, recordedEnergy(at, fine));
        if (value > best) {
            best = value;
            lag = fine;
        }
    }
    const int64_t coarseAt = at;
    for (int64_t a = std::max<int64_t>(0, coarseAt - JoinTailStep + 1);
         a <= std::min(m_tail - m_shortest, coarseAt + JoinTailStep - 1); ++a) {
        const double value = Into(a, lag);
        if (value > best) {
            best = value;
            at = a;
        }
    }
}

void AudioEndJoin::Reserve() {
    const auto touch = [](auto& buffer, std::size_t size) {
        buffer.resize(size);
        buffer.clear();
    };
    const auto grid = static_cast<std::size_t>(LongestTail / JoinTailStep + 1);
    touch(m_stretched, static_cast<std::size_t>(LongestTail + JoinFrames));
    touch(m_recording, static_cast<std::size_t>(RecordingFrames));
    touch(m_scores, grid);
    touch(m_blocks, grid + JoinFrames / JoinTailStep);
    touch(m_product, grid);
    touch(m_first, grid);
    touch(m_second, grid);
    touch(m_energyBefore, static_cast<std::size_t>(RecordingFrames + 1));
}

void AudioEndJoin::Join(float* out, int64_t tail, int64_t shortest, const float* recording,
                        int64_t recorded) {
    m_tail = tail;
    m_shortest = std::clamp<int64_t>(shortest, JoinFrames, tail);
    // The sides' sums: the stretched sound up to the shortest tail's first join, the recording
    // as far back as the longest tail's steps read.
    const int64_t stretchedFrames = m_tail - m_shortest + JoinFrames;
    m_stretched.resize(static_cast<std::size_t>(stretchedFrames));
    for (int64_t frame = 0; frame < stretchedFrames; ++frame) {
        m_stretched[static_cast<std::size_t>(frame)] = out[frame * Channels] + out[frame * Channels + 1];
    }
    const int64_t kept = std::min<int64_t>(recorded, m_tail + LongestHeldLag);
    const float* first = recording - (kept - 1) * Channels;
    m_recording.resize(static_cast<std::size_t>(kept));
    for (int64_t frame = 0; frame < kept; ++frame) {
        m_recording[static_cast<std::size_t>(frame)] = first[frame * Channels] + first[frame * Channels + 1];
    }
    m_recordingAt = kept - m_tail;

    // The lags the steps can read: the recording is there before the tail, and after a lag
    // early; three steps need three joins' room before the item's last frames.
    const int32_t earliest =
        m_shortest >= 3 * JoinFrames + JoinLagStep
            ? -static_cast<int32_t>(std::min<int64_t>(LongestLag, m_shortest - 3 * JoinFrames))
            : 0;
    const int32_t latest =
        earliest < 0 ? static_cast<int32_t>(std::clamp<int64_t>(m_recordingAt, 0, LongestLag)) : 0;

    const int64_t lastAt = m_tail - m_shortest;
    JoinWindowSums(m_stretched.data(), m_stretched.data(), lastAt / JoinTailStep + 1, m_blocks, m_first);
    // The recording's frames from where the join reads, crossfaded into from the stretched
    // sound at the tail's frame at.
    const float* recordingAt = recording - (m_tail - 1) * Channels;
    const auto recordedAt = [&](int64_t frame, int32_t early, int32_t channel) {
        return recordingAt[(frame - early) * Channels + channel];
    };
    const auto joinInto = [&](int64_t at, int32_t early) {
        for (int32_t frame = 0; frame < JoinFrames; ++frame) {
            const float weight = JoinWeight(frame);
            for (int32_t channel = 0; channel < Channels; ++channel) {
                float& sample = out[(at + frame) * Channels + channel];
                sample = sample * (1 - weight) + recordedAt(at + frame, early, channel) * weight;
            }
        }
        for (int64_t frame = at + JoinFrames; frame < m_tail; ++frame) {
            for (int32_t channel = 0; channel < Channels; ++channel) {
                out[frame * Channels + channel] = recordedAt(frame, early, channel);
            }
        }
    };
    if (EndHeld()) {
        int64_t heldAt = 0;
        int32_t heldLag = 0;
        BestHeldJoin(static_cast<int32_t>(std::clamp<int64_t>(m_recordingAt, 0, LongestHeldLag)), heldAt,
                     heldLag);
        joinInto(heldAt, heldLag);
        return;
    }

    // One join: the best tail on the grid, then every frame around it.
    const auto bestOnGrid = [&](int64_t& at, double& best) {
        for (std::size_t g = 0; g < m_scores.size(); ++g) {
            if (m_scores[g] > best) {
                best = m_scores[g];
                at = static_cast<int64_t>(g) * JoinTailStep;
            }
        }
    };
    const auto aroundAt = [&](int64_t& at, int32_t lag, double& best) {
        const int64_t coarse = at;
        for (int64_t a = std::max<int64_t>(0, coarse - JoinTailStep + 1);
             a <= std::min(lastAt, coarse + JoinTailStep - 1); ++a) {
            const double value = Score(a, lag);
            if (value > best) {
                best = value;
                at = a;
            }
        }
    };
    int64_t oneAt = 0;
    double bestOne = -2;
    ScoreGrid(0);
    bestOnGrid(oneAt, bestOne);
    aroundAt(oneAt, 0, bestOne);

    // Three steps: for each lag on its grid the tail whose first join matches best, then
    // every lag and every frame around the best of them.
    int64_t stepsAt = 0;
    int32_t stepsLag = 0;
    double bestSteps = -2;
    for (int32_t lag = earliest; lag <= latest; lag += JoinLagStep) {
        if (lag == 0) {
            continue;
        }
        int64_t at = 0;
        double into = -2;
        ScoreGrid(lag);
        bestOnGrid(at, into);
        const double value = Score(at, lag);
        if (value > bestSteps) {
            bestSteps = value;
            stepsAt = at;
            stepsLag = lag;
        }
    }
    if (stepsLag != 0) {
        const int32_t coarse = stepsLag;
        for (int32_t lag = std::max(earliest, coarse - JoinLagStep + 1);
             lag <= std::min(latest, coarse + JoinLagStep - 1); ++lag) {
            const double value = lag == 0 ? -2 : Score(stepsAt, lag);
            if (value > bestSteps) {
                bestSteps = value;
                stepsLag = lag;
            }
        }
        aroundAt(stepsAt, stepsLag, bestSteps);
    }
    int64_t at = oneAt;
    int32_t lag = 0;
    if (stepsLag != 0 && bestSteps > bestOne + JoinStepsMargin) {
        at = stepsAt;
        lag = stepsLag;
    }

    // The joins, each from the sound before it into the recording read at its lag.
    const int32_t lags[] = {lag, lag / 2, 0};
    const int32_t joins = lag == 0 ? 1 : 3;
    for (int32_t join = 0; join < joins; ++join) {
        const int64_t from = at + join * JoinFrames;
        for (int32_t frame = 0; frame < JoinFrames; ++frame) {
            const float weight = JoinWeight(frame);
            for (int32_t channel = 0; channel < Channels; ++channel) {
                float& sample = out[(from + frame) * Channels + channel];
                const float before = join == 0 ? sample : recordedAt(from + frame, lags[join - 1], channel);
                sample = before * (1 - weight) + recordedAt(from + frame, lags[join], channel) * weight;
            }
        }
    }
    for (int64_t frame = at + joins * JoinFrames; frame < m_tail; ++frame) {
        for (int32_t channel = 0; channel < Channels; ++channel) {
            out[frame * Channels + channel] = recordedAt(frame, 0, channel);
        }
    }
}
