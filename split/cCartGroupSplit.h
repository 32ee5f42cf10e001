// Where one split group's rotation stands in one split: its carts there, the item that
// played last, and the random pick cued and waiting to be played.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cCartGroupSplit {
public:
    // A source of uniform numbers in [0, 1); the program uses a seeded generator, tests
    // put their own in so that random picks are exact.
    using RandomSource = std::function<double()>;
    static void SetRandomSource(RandomSource source);
    static void ResetRandomSource();

    // The group's carts in this split, positions 1..count (index 0 is position 1), each as
    // read from the file.
    std::vector<std::string> HDReferences;
    int16_t LastItemPlayed = 0;

    void SetLastGroupItemPlayed(int16_t LastItemPlayed);
    // SelectionMode 0 is in order, any other value random. 0 when the group has no carts.
    int16_t GetNextToCue(int16_t SelectionMode);
    int16_t GetNextToPlay(int16_t SelectionMode);

private:
    int16_t m_rememberedPick = 0;
};
