// What a break is apart from its time: the references that name it alone in its log.
#include "foundation/BreakReferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

BreakReferences::Set Hashes(const std::vector<std::string>& texts) {
    BreakReferences::Set set;
    for (const std::string& text : texts) {
        set.push_back(BreakReferences::HashOf(text));
    }
    std::sort(set.begin(), set.end());
    return set;
}

TEST(BreakReferencesTest, AReferenceIsItsTextWithoutTheBlanksAtItsEnds) {
    EXPECT_EQ(BreakReferences::HashOf("  SPOT-1 "), BreakReferences::HashOf("SPOT-1"));
    EXPECT_NE(BreakReferences::HashOf("SPOT-1"), BreakReferences::HashOf("SPOT-2"));
    EXPECT_NE(BreakReferences::HashOf("spot-1"), BreakReferences::HashOf("SPOT-1"));
    EXPECT_EQ(BreakReferences::HashOf("    "), 0u);
    EXPECT_EQ(BreakReferences::HashOf(""), 0u);
}

TEST(BreakReferencesTest, OnlyTheReferencesNoOtherBreakOfTheLogHoldsTellABreak) {
    // A campaign's code in two breaks and a fixed text in all three name none of them.
    BreakReferences::Set first = Hashes({"A1", "CAMPAIGN", "FIXED"});
    BreakReferences::Set second = Hashes({"B1", "B2", "CAMPAIGN", "FIXED"});
    BreakReferences::Set third = Hashes({"FIXED"});
    std::vector<BreakReferences::Set*> sets{&first, &second, &third};
    BreakReferences::UniqueToEach(sets);
    EXPECT_EQ(first, Hashes({"A1"}));
    EXPECT_EQ(second, Hashes({"B1", "B2"}));
    EXPECT_TRUE(third.empty());
}

TEST(BreakReferencesTest, SetsCompareAsTheirReferences) {
    const BreakReferences::Set ab = Hashes({"A", "B"});
    const struct {
        BreakReferences::Set Part;
        bool AllAmong;
        bool Share;
    } cases[] = {
        {Hashes({"A"}), true, true},
        {Hashes({"A", "B"}), true, true},
        {Hashes({"A", "C"}), false, true},
        {Hashes({"C"}), false, false},
        {{}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BreakReferences::AllAmong(c.Part, ab), c.AllAmong) << BreakReferences::Text(c.Part);
        EXPECT_EQ(BreakReferences::Share(c.Part, ab), c.Share) << BreakReferences::Text(c.Part);
    }
    EXPECT_EQ(BreakReferences::Joined(Hashes({"A", "C"}), ab), Hashes({"A", "B", "C"}));
}

TEST(BreakReferencesTest, TheTextReadsBackAsTheSameSetAndAnythingElseIsRefused) {
    const BreakReferences::Set set = Hashes({"SPOT-1", "SPOT-2", "x"});
    const std::string text = BreakReferences::Text(set);
    EXPECT_EQ(text.size(), 3u * 16u + 2u);
    BreakReferences::Set read;
    ASSERT_TRUE(BreakReferences::FromText(text, read));
    EXPECT_EQ(read, set);
    ASSERT_TRUE(BreakReferences::FromText("", read));
    EXPECT_TRUE(read.empty());
    for (const char* bad : {"12", "00000000000000000", "0000000000000000", "zzzzzzzzzzzzzzzz",
                            "00000000000000a1,", ",00000000000000a1", "00000000000000a1,,00000000000000a2"}) {
        BreakReferences::Set kept = set;
        EXPECT_FALSE(BreakReferences::FromText(bad, kept)) << bad;
        EXPECT_EQ(kept, set) << bad;
    }
}

} // namespace

// The account's roster of a log: its breaks in time order, each time once (two breaks of one log at
// one time are one part, what each is joined), none without a time.
TEST(BreakReferencesRosterTest, EachTimeOnceInOrderWithWhatTheBreaksThereAreJoined) {
    using BreakReferences::Roster;
    const Roster made = BreakReferences::MakeRoster(
        Roster{{600.0f, {5}}, {60.0f, {3, 4}}, {-1.0f, {9}}, {60.0f, {1}}, {30.0f, {}}, {600.0f, {5, 7}}});
    EXPECT_EQ(made, (Roster{{30.0f, {}}, {60.0f, {1, 3, 4}}, {600.0f, {5, 7}}}));
    EXPECT_TRUE(BreakReferences::MakeRoster({}).empty());
}
