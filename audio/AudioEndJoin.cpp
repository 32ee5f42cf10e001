// Ends a stretched item on the recording's own last frames.
#include "audio/AudioEndJoin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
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
// A held sound that fades: its held sound repeats itself after 1 to 10 ms (a tone of 100 Hz
// or more, a note whose partials share one period) at least this alike, and its level over
// whole periods stays within this share of itself from the fade back over all its join reads.
constexpr int64_t ShortestRepeat = 48;
constexpr double RepeatLikeness = 0.99;
constexpr double HeldLevelShare = 0.02;
// The fade's level at a frame is the recording's against its held sound over this many
// frames either side: short against a fade of 1 ms, long enough to stay steady through the
// zeros of a tone. Its slope there is told where the window's spread holds at least this share
// of what it would for a held sound far from a zero.
constexpr int64_t GainReach = 8;
constexpr double GainSlopeShare = 1e-3;
// What is left of the fade after its level is taken out (the sound in the fade differs from
// the held sound by no more than this share of energy), its level over its last four frames
// (near silence), and what counts as low and as falling in its shape.
constexpr double FadeResidual = 1e-3;
constexpr int64_t FadeEndFrames = 4;
constexpr double FadeEndLevel = 0.1;
constexpr float FadeLowLevel = 0.2f;
// Where the fade's level is at most this it is silence; the item's last frames, that quiet,
// go over into the recording's own, so that it ends on its last frame.
constexpr float FadeQuietLevel = 0.01f;
// The stretched sound goes into the held sound only where it matches it at least this well.
constexpr double FadeJoinLikeness = 0.9;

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

// The sums of a x b, a x a and b x b over count frames (a multiple of 8), in eight lanes of
// single precision: the repeat search tries a hundred lags and more at every item's end.
using Lanes = float __attribute__((vector_size(16)));

void ProductSums(const float* a, const float* b, int64_t count, double& ab, double& aa, double& bb) {
    Lanes productLow{}, productHigh{}, firstLow{}, firstHigh{}, secondLow{}, secondHigh{};
    for (int64_t frame = 0; frame + 8 <= count; frame += 8) {
        Lanes aLow, aHigh, bLow, bHigh;
        std::memcpy(&aLow, a + frame, sizeof aLow);
        std::memcpy(&aHigh, a + frame + 4, sizeof aHigh);
        std::memcpy(&bLow, b + frame, sizeof bLow);
        std::memcpy(&bHigh, b + frame + 4, sizeof bHigh);
        productLow += aLow * bLow;
        productHigh += aHigh * bHigh;
        firstLow += aLow * aLow;
        firstHigh += aHigh * aHigh;
        secondLow += bLow * bLow;
        secondHigh += bHigh * bHigh;
    }
    const Lanes product = productLow + productHigh;
    const Lanes first = firstLow + firstHigh;
    const Lanes second = secondLow + secondHigh;
    ab = static_cast<double>(product[0]) + product[1] + product[2] + product[3];
    aa = static_cast<double>(first[0]) + first[1] + first[2] + first[3];
    bb = static_cast<double>(second[0]) + second[1] + second[2] + second[3];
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

double AudioEndJoin::BestHeldJoin(int32_t first, int32_t coarseLast, int32_t last, int64_t firstAt,
                                  int64_t lastAt, int64_t& at, int32_t& lag) {
    // The best tail on the grid for every lag on its grid up to coarseLast, then every lag at
    // that tail (a tone's match in one period differs from the next by a fraction of a frame,
    // so each is tried), then every tail around it. The recording's window energies come from
    // its running sum of squares over the frames the joins read, the same for every lag.
    const int64_t energyFrom = m_recordingAt + firstAt - last;
    const auto energyFrames = static_cast<std::size_t>(lastAt - firstAt + last - first + JoinFrames);
    m_energyBefore.resize(energyFrames + 1);
    m_energyBefore[0] = 0;
    for (std::size_t frame = 0; frame < energyFrames; ++frame) {
        const float value = m_recording[static_cast<std::size_t>(energyFrom) + frame];
        m_energyBefore[frame + 1] = m_energyBefore[frame] + static_cast<double>(value) * value;
    }
    const auto recordedEnergy = [&](int64_t from, int32_t early) {
        const auto first = static_cast<std::size_t>(m_recordingAt + from - early - energyFrom);
        return m_energyBefore[first + JoinFrames] - m_energyBefore[first];
    };
    const auto count = static_cast<std::size_t>((lastAt - firstAt) / JoinTailStep + 1);
    double best = -2;
    at = firstAt;
    lag = first;
    for (int32_t coarse = first; coarse <= coarseLast; coarse += JoinLagStep) {
        JoinWindowSums(m_stretched.data() + firstAt, m_recording.data() + m_recordingAt + firstAt - coarse,
                       static_cast<int64_t>(count), m_blocks, m_product);
        for (std::size_t g = 0; g < count; ++g) {
            const auto from = firstAt + static_cast<int64_t>(g) * JoinTailStep;
            const double value = Likeness(m_product[g], m_first[g], recordedEnergy(from, coarse));
            if (value > best) {
                best = value;
                at = from;
                lag = coarse;
            }
        }
    }
    const double stretchedEnergy = m_first[static_cast<std::size_t>((at - firstAt) / JoinTailStep)];
    for (int32_t fine = first; fine <= last; ++fine) {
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
    for (int64_t a = std::max<int64_t>(firstAt, coarseAt - JoinTailStep + 1);
         a <= std::min(lastAt, coarseAt + JoinTailStep - 1); ++a) {
        const double value = Into(a, lag);
        if (value > best) {
            best = value;
            at = a;
        }
    }
    return best;
}

double AudioEndJoin::Repeats(int64_t from, int64_t lag) const {
    // The window's frames run back from from, so its first in the buffer is its last before.
    const float* window =
        m_recording.data() + m_recording.size() - static_cast<std::size_t>(from + JoinFrames);
    double product = 0;
    double first = 0;
    double second = 0;
    ProductSums(window, window - lag, JoinFrames, product, first, second);
    return Likeness(product, first, second);
}

int64_t AudioEndJoin::BestRepeat(int64_t from, int64_t first, int64_t last, double& likeness) const {
    // Every lag: over several periods of a tone the best whole lag meets its phase to a
    // fraction of a frame, which a period's own best lag may not.
    int64_t best = first;
    likeness = -2;
    for (int64_t lag = first; lag <= last; ++lag) {
        const double value = Repeats(from, lag);
        if (value > likeness) {
            likeness = value;
            best = lag;
        }
    }
    return best;
}

double AudioEndJoin::FadeGain(int64_t before, int64_t repeat) const {
    // The level and its slope by least squares over GainReach frames either side (a level
    // alone would blur a fade of a millisecond by its window); the level alone where the held
    // sound stays too near a zero across the window to tell a slope.
    double heldEnergy = 0;
    double heldMoment = 0;
    double heldSpread = 0;
    double product = 0;
    double productMoment = 0;
    for (int64_t at = std::max<int64_t>(0, before - GainReach); at <= before + GainReach; ++at) {
        const double value = Before(at);
        const double heldValue = Before(at + repeat);
        const auto offset = static_cast<double>(at - before);
        heldEnergy += heldValue * heldValue;
        heldMoment += offset * heldValue * heldValue;
        heldSpread += offset * offset * heldValue * heldValue;
        product += value * heldValue;
        productMoment += offset * value * heldValue;
    }
    if (heldEnergy < JoinSilentEnergy) {
        return 0;
    }
    const double determinant = heldEnergy * heldSpread - heldMoment * heldMoment;
    const double gain = determinant > GainSlopeShare * heldEnergy * heldSpread
                            ? (product * heldSpread - productMoment * heldMoment) / determinant
                            : product / heldEnergy;
    return std::clamp(gain, 0.0, 1.0);
}

bool AudioEndJoin::HeldFade(int64_t& fade, int64_t& repeat) {
    // The held sound is looked for just before the longest fade, where no fade has begun, and
    // must repeat itself there.
    constexpr int64_t HeldFrom = LongestFade;
    const auto recorded = static_cast<int64_t>(m_recording.size());
    if (recorded < HeldFrom + JoinFrames + LongestHeldLag) {
        return false;
    }
    double likeness = 0;
    const int64_t period = BestRepeat(HeldFrom, ShortestRepeat, LongestHeldLag, likeness);
    if (likeness < RepeatLikeness) {
        return false;
    }
    // Its level over a whole period at each frame back from the end (from there back over
    // the period): steady for a held sound at every phase, so the fade is where it first
    // falls short.
    const auto level = [&](int64_t before) {
        double sum = 0;
        for (int64_t at = before; at < before + period; ++at) {
            sum += Before(at) * Before(at);
        }
        return sum;
    };
    const double held = level(HeldFrom);
    if (held < JoinSilentEnergy) {
        return false;
    }
    const auto steady = [&](double value) { return std::fabs(value - held) <= HeldLevelShare * held; };
    fade = 0;
    double sliding = held;
    for (int64_t before = HeldFrom - 1; before >= 0; --before) {
        sliding += Before(before) * Before(before) - Before(before + period) * Before(before + period);
        if (sliding > (1 + HeldLevelShare) * held) {
            return false;
        }
        if (sliding < (1 - HeldLevelShare) * held) {
            fade = before + 1;
            break;
        }
    }
    // Over a whole period the level falls short only where the fade has fallen a little: its
    // gentle start may lie up to a period further back. (A fade of a millisecond where a low
    // tone crosses zero takes little from a period: the last period is looked at frame by
    // frame all the same.)
    fade += period;
    // A fade ends near silence: the last frames against the held sound a whole number of
    // periods earlier (a held end, or a quiet tail that is not that quiet, is told here before
    // the rest is looked at; at the end of a fade the periods' drift does not matter).
    if (!EndsQuiet((fade + period - 1) / period * period)) {
        return false;
    }
    // The join goes before the fade, at most FadeJoinReach before it, and reads the held sound
    // from as far back as that read LongestFadeLag early: all of that is held, its level
    // steady and its sound repeating itself.
    const int64_t heldTo = std::min(m_tail, fade + JoinFrames + FadeJoinReach) + fade + LongestFadeLag;
    if (m_tail < fade + JoinFrames || recorded < heldTo + JoinFrames + period) {
        return false;
    }
    sliding = held;
    for (int64_t before = HeldFrom; before < heldTo; ++before) {
        sliding += Before(before + period) * Before(before + period) - Before(before) * Before(before);
        if (!steady(sliding)) {
            return false;
        }
    }
    for (int64_t before = fade; before <= heldTo; before += JoinFrames) {
        if (Repeats(before, period) < RepeatLikeness) {
            return false;
        }
    }
    // The held sound from before the fade, where it repeats the sound just before the fade:
    // the fade's level at each frame is the recording's against it.
    repeat = BestRepeat(fade, fade, fade + LongestFadeLag, likeness);
    if (likeness < RepeatLikeness) {
        return false;
    }
    m_gain.resize(static_cast<std::size_t>(fade));
    double residual = 0;
    double heldEnergy = 0;
    for (int64_t before = 0; before < fade; ++before) {
        const double gain = FadeGain(before, repeat);
        m_gain[static_cast<std::size_t>(before)] = static_cast<float>(gain);
        const double heldValue = Before(before + repeat);
        const double left = Before(before) - gain * heldValue;
        residual += left * left;
        heldEnergy += heldValue * heldValue;
    }
    // The sound in the fade is the held sound, and it falls to near silence at the end. And it
    // falls for about as long as it stays low short of silence (a quarter of that for a fade
    // even in decibels): a quiet tail steps down within a few frames and stays.
    const auto low = std::count_if(m_gain.begin(), m_gain.end(),
                                   [](float gain) { return gain > FadeQuietLevel && gain <= FadeLowLevel; });
    const auto falling = std::count_if(m_gain.begin(), m_gain.end(), [](float gain) {
        return gain > FadeLowLevel && gain < 1 - FadeLowLevel;
    });
    return residual <= FadeResidual * heldEnergy && EndsQuiet(repeat) && 4 * falling >= low;
}

bool AudioEndJoin::EndsQuiet(int64_t lag) const {
    double product = 0;
    double energy = 0;
    for (int64_t before = 0; before < FadeEndFrames; ++before) {
        product += Before(before) * Before(before + lag);
        energy += Before(before + lag) * Before(before + lag);
    }
    return product <= FadeEndLevel * energy;
}

bool AudioEndJoin::JoinFade(float* out, int64_t tail, int64_t shortest, const float* recording,
                            int64_t recorded) {
    // A fading held sound is looked at as far back as its fade's level is taken from.
    Take(out, tail, shortest, recording, recorded, RecordingFrames);
    int64_t fade = 0;
    int64_t repeat = 0;
    if (!HeldFade(fade, repeat)) {
        return false;
    }
    // The join goes wholly before the fade, at most FadeJoinReach before it, into the held
    // sound read from before the fade: the sides' sums as far as it reads them.
    const int64_t lastAt = std::min(m_tail - m_shortest, m_tail - fade - JoinFrames);
    const int64_t firstAt = std::max<int64_t>(0, lastAt - FadeJoinReach);
    const auto first = static_cast<int32_t>(fade);
    const int32_t last = first + LongestFadeLag;
    JoinWindowSums(m_stretched.data() + firstAt, m_stretched.data() + firstAt,
                   (lastAt - firstAt) / JoinTailStep + 1, m_blocks, m_first);
    int64_t at = 0;
    int32_t lag = 0;
    if (BestHeldJoin(first, first + LongestHeldLag, last, firstAt, lastAt, at, lag) < FadeJoinLikeness) {
        return false;
    }
    const float* recordingAt = recording - (m_tail - 1) * Channels;
    const auto gain = [&](int64_t frame) {
        const int64_t before = m_tail - 1 - frame;
        return before < fade ? m_gain[static_cast<std::size_t>(before)] : 1.0f;
    };
    for (int64_t frame = at; frame < m_tail; ++frame) {
        const float weight = frame < at + JoinFrames ? JoinWeight(static_cast<int32_t>(frame - at)) : 1.0f;
        for (int32_t channel = 0; channel < Channels; ++channel) {
            float& sample = out[frame * Channels + channel];
            const float held = recordingAt[(frame - lag) * Channels + channel] * gain(frame);
            sample = sample * (1 - weight) + held * weight;
        }
    }
    // The last frames, as quiet as the fade leaves them, go over into the recording's own, so
    // that the item ends on its last frame.
    int64_t quiet = 0;
    while (quiet < JoinFrames && quiet < fade && m_gain[static_cast<std::size_t>(quiet)] <= FadeQuietLevel) {
        ++quiet;
    }
    quiet = std::max<int64_t>(quiet, 1);
    for (int64_t step = 0; step < quiet; ++step) {
        const int64_t frame = m_tail - quiet + step;
        const float weight = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * static_cast<float>(step + 1) /
                                                    static_cast<float>(quiet));
        for (int32_t channel = 0; channel < Channels; ++channel) {
            float& sample = out[frame * Channels + channel];
            const float own = recordingAt[frame * Channels + channel];
            sample = step + 1 == quiet ? own : sample * (1 - weight) + own * weight;
        }
    }
    return true;
}

void AudioEndJoin::Reserve() {
    const auto touch = [](auto& buffer, std::size_t size) {
        buffer.resize(size);
        buffer.clear();
    };
    // The grid of tails the steps and a held end try (a fading held sound tries fewer).
    constexpr auto grid =
        static_cast<std::size_t>(std::max(LongestStepsTail - ShortestTail, FadeJoinReach) / JoinTailStep + 1);
    // The recording's window energies over the frames a join reads: the tails it tries and the
    // lags at each (a fading held sound's or the other ends').
    constexpr auto energies = static_cast<std::size_t>(
        std::max(FadeJoinReach + LongestFadeLag, LongestStepsTail - ShortestTail + LongestHeldLag) +
        JoinFrames + 1);
    touch(m_stretched, static_cast<std::size_t>(LongestTail + JoinFrames));
    touch(m_recording, static_cast<std::size_t>(RecordingFrames));
    touch(m_scores, grid);
    touch(m_blocks, grid + JoinFrames / JoinTailStep);
    touch(m_product, grid);
    touch(m_first, grid);
    touch(m_second, grid);
    touch(m_energyBefore, energies);
    touch(m_gain, static_cast<std::size_t>(LongestFade + LongestHeldLag));
}

void AudioEndJoin::Take(const float* out, int64_t tail, int64_t shortest, const float* recording,
                        int64_t recorded, int64_t keep) {
    m_tail = tail;
    m_shortest = std::clamp<int64_t>(shortest, JoinFrames, tail);
    const int64_t stretchedFrames = m_tail - m_shortest + JoinFrames;
    m_stretched.resize(static_cast<std::size_t>(stretchedFrames));
    for (int64_t frame = 0; frame < stretchedFrames; ++frame) {
        m_stretched[static_cast<std::size_t>(frame)] = out[frame * Channels] + out[frame * Channels + 1];
    }
    const int64_t kept = std::min(recorded, keep);
    const float* first = recording - (kept - 1) * Channels;
    m_recording.resize(static_cast<std::size_t>(kept));
    for (int64_t frame = 0; frame < kept; ++frame) {
        m_recording[static_cast<std::size_t>(frame)] = first[frame * Channels] + first[frame * Channels + 1];
    }
    m_recordingAt = kept - m_tail;
}

void AudioEndJoin::Join(float* out, int64_t tail, int64_t shortest, const float* recording,
                        int64_t recorded) {
    if (JoinFade(out, tail, shortest, recording, recorded)) {
        return;
    }
    // Every other end is joined within the last LongestStepsTail frames, the recording read as
    // far back as the steps and a held end read.
    const int64_t steps = std::min<int64_t>(tail, LongestStepsTail);
    float* stepsOut = out + (tail - steps) * Channels;
    Take(stepsOut, steps, std::min(shortest, steps), recording, recorded, steps + LongestHeldLag);
    JoinSteps(stepsOut, recording);
}

void AudioEndJoin::JoinSteps(float* out, const float* recording) {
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
        const auto latest = static_cast<int32_t>(std::clamp<int64_t>(m_recordingAt, 0, LongestHeldLag));
        BestHeldJoin(0, latest, latest, 0, lastAt, heldAt, heldLag);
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
