// The rotation of one split group in one split: in order from the item played last, or a
// random pick that a cue chooses and the following play uses.
#include "split/cCartGroupSplit.h"

#include <random>
#include <utility>

namespace {

// Seeded once per run, so random groups do not repeat the same picks after every restart.
double DefaultRandom() {
    static std::mt19937 generator{std::random_device{}()};
    static std::uniform_real_distribution<double> uniform(0.0, 1.0);
    return uniform(generator);
}

cCartGroupSplit::RandomSource& CurrentSource() {
    static cCartGroupSplit::RandomSource source = DefaultRandom;
    return source;
}

// Int(count x R + 1). A source that strays outside [0, 1) still gives a position of the group.
int16_t RandomPosition(int16_t count) {
    const double value = CurrentSource()();
    int32_t pick = static_cast<int32_t>(static_cast<double>(count) * value + 1.0);
    if (!(value >= 0.0) || pick < 1) {
        pick = 1;
    }
    if (pick > count) {
        pick = count;
    }
    return static_cast<int16_t>(pick);
}

} // namespace

void cCartGroupSplit::SetRandomSource(RandomSource source) {
    CurrentSource() = source ? std::move(source) : RandomSource(DefaultRandom);
}

void cCartGroupSplit::ResetRandomSource() {
    CurrentSource() = DefaultRandom;
}

void cCartGroupSplit::SetLastGroupItemPlayed(int16_t LastItemPlayed) {
    this->LastItemPlayed = LastItemPlayed;
}

int16_t cCartGroupSplit::GetNextToCue(int16_t SelectionMode) {
    const auto count = static_cast<int16_t>(HDReferences.size() > 32767 ? 32767 : HDReferences.size());
    if (count == 0) {
        return 0;
    }
    if (SelectionMode != 0) {
        m_rememberedPick = RandomPosition(count);
        return m_rememberedPick;
    }
    const int32_t next = static_cast<int32_t>(LastItemPlayed) + 1;
    return static_cast<int16_t>(next > count ? 1 : next);
}

int16_t cCartGroupSplit::GetNextToPlay(int16_t SelectionMode) {
    const auto count = static_cast<int16_t>(HDReferences.size() > 32767 ? 32767 : HDReferences.size());
    if (count == 0) {
        return 0;
    }
    if (SelectionMode != 0) {
        const int16_t pick = m_rememberedPick;
        m_rememberedPick = 0;
        // A pick beyond the carts can only be left by an editor that shortened the group
        // after the cue; it is chosen afresh rather than played past the end.
        if (pick > 0 && pick <= count) {
            return pick;
        }
        return RandomPosition(count);
    }
    return GetNextToCue(0);
}
