// The rotation of one split group in one split: in order from the item played last, and a
// random pick that a cue remembers for the following play.
#include "split/cCartGroupSplit.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Hands out the numbers given, then 0.
class ScriptedRandom {
public:
    // The source belongs to the class, not to one group, and the function set here captures this
    // object. It must therefore stay where it is and outlive every pick made through it.
    explicit ScriptedRandom(std::vector<double> values) : m_values(values.begin(), values.end()) {
        cCartGroupSplit::SetRandomSource([this] {
            // Counted before the empty check, so a draw made after the numbers ran out still shows
            // in the count.
            ++Calls;
            if (m_values.empty()) {
                return 0.0;
            }
            const double value = m_values.front();
            m_values.pop_front();
            return value;
        });
    }
    // Without this, later tests would draw through a captured pointer to an object that is gone.
    ~ScriptedRandom() { cCartGroupSplit::ResetRandomSource(); }
    int Calls = 0;

private:
    std::deque<double> m_values;
};

// Positions are 1-based, so cart 1001 stands at position 1. The last item played is passed on
// unchecked, which lets a test give one beyond the group.
cCartGroupSplit Group(int count, int16_t lastPlayed = 0) {
    cCartGroupSplit group;
    for (int k = 1; k <= count; ++k) {
        group.HDReferences.push_back(std::to_string(1000 + k));
    }
    group.SetLastGroupItemPlayed(lastPlayed);
    return group;
}

TEST(cCartGroupSplitTest, InOrderFollowsTheLastItemPlayedAndWraps) {
    struct Case {
        int16_t lastPlayed;
        int16_t expected;
    };
    // After 3 of 3 the order starts again at 1, and so it does after 7, which is no position of
    // this group.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 1}, Case{7, 1}}) {
        cCartGroupSplit group = Group(3, c.lastPlayed);
        EXPECT_EQ(group.GetNextToCue(0), c.expected) << "last played " << c.lastPlayed;
        // A cue does not move the rotation: the play that follows takes the same position.
        EXPECT_EQ(group.GetNextToPlay(0), c.expected) << "last played " << c.lastPlayed;
        EXPECT_EQ(group.LastItemPlayed, c.lastPlayed);
    }
}

TEST(cCartGroupSplitTest, InOrderAdvancesOnlyWhenAPlayIsRecorded) {
    cCartGroupSplit group = Group(3);
    EXPECT_EQ(group.GetNextToPlay(0), 1);
    group.SetLastGroupItemPlayed(1);
    EXPECT_EQ(group.GetNextToCue(0), 2);
    EXPECT_EQ(group.GetNextToCue(0), 2);
}

TEST(cCartGroupSplitTest, AGroupWithoutCartsHasNothingToCueOrPlay) {
    ScriptedRandom random({0.5});
    cCartGroupSplit group = Group(0, 4);
    for (int16_t mode : {0, 1}) {
        EXPECT_EQ(group.GetNextToCue(mode), 0);
        EXPECT_EQ(group.GetNextToPlay(mode), 0);
    }
    // Mode 1 picks at random, yet no number was drawn: an empty group is answered before the
    // source is asked.
    EXPECT_EQ(random.Calls, 0);
}

TEST(cCartGroupSplitTest, RandomCueIsRememberedForTheFollowingPlayOnly) {
    // count x R + 1, cut to a whole number: 0.4 of 3 carts is position 2, 0.9 is 3, 0 is 1.
    ScriptedRandom random({0.4, 0.9});
    cCartGroupSplit group = Group(3);
    EXPECT_EQ(group.GetNextToCue(1), 2);
    EXPECT_EQ(group.GetNextToPlay(1), 2);
    EXPECT_EQ(random.Calls, 1);
    // Used up: the next play picks afresh and remembers nothing.
    EXPECT_EQ(group.GetNextToPlay(1), 3);
    // The script is used up and gives 0, which is position 1.
    EXPECT_EQ(group.GetNextToPlay(1), 1);
    EXPECT_EQ(random.Calls, 3);
}

TEST(cCartGroupSplitTest, ASecondRandomCueReplacesThePick) {
    ScriptedRandom random({0.1, 0.7});
    cCartGroupSplit group = Group(3);
    EXPECT_EQ(group.GetNextToCue(1), 1);
    // 3 x 0.7 + 1 is 3.1, so position 3 takes the place of the first pick, 3 x 0.1 + 1 = 1.3,
    // position 1.
    EXPECT_EQ(group.GetNextToCue(1), 3);
    EXPECT_EQ(group.GetNextToPlay(1), 3);
}

TEST(cCartGroupSplitTest, AnySelectionModeOtherThanZeroIsRandom) {
    ScriptedRandom random({0.99});
    cCartGroupSplit group = Group(4, 1);
    EXPECT_EQ(group.GetNextToCue(2), 4);
    // In order, the position after 1 would be 2. The play takes the pick the cue left although its
    // mode differs; a fresh draw would find the script empty and give 1.
    EXPECT_EQ(group.GetNextToPlay(-1), 4);
}

TEST(cCartGroupSplitTest, APickLeftBeyondAShortenedGroupIsChosenAfresh) {
    ScriptedRandom random({0.9, 0.0});
    cCartGroupSplit group = Group(4);
    EXPECT_EQ(group.GetNextToCue(1), 4);
    // The remembered 4 no longer names a cart, so the play must draw again: 0.0 gives 1.
    group.HDReferences.resize(2);
    EXPECT_EQ(group.GetNextToPlay(1), 1);
}

TEST(cCartGroupSplitTest, AStraySourceStillGivesAPositionOfTheGroup) {
    ScriptedRandom random({1.0, -0.5});
    cCartGroupSplit group = Group(3);
    // 3 x 1.0 + 1 is 4, held to the last position; 3 x -0.5 + 1 is -0.5, raised to the first.
    EXPECT_EQ(group.GetNextToCue(1), 3);
    EXPECT_EQ(group.GetNextToCue(1), 1);
}

TEST(cCartGroupSplitTest, TheDefaultSourceCoversEveryPosition) {
    cCartGroupSplit::ResetRandomSource();
    cCartGroupSplit group = Group(3);
    // Indexed by position, so element 0 stays unused.
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 600; ++i) {
        const int16_t pick = group.GetNextToCue(1);
        ASSERT_GE(pick, 1);
        ASSERT_LE(pick, 3);
        ++seen[static_cast<std::size_t>(pick)];
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

} // namespace
