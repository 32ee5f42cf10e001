// The split-group players of a split: which player a cue or play takes, the group tags,
// the group time stretch, dumps and the length of the item that would play next.
#include "SplitTest.h"

#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "platform/Clock.h"
#include "platform/GeneralHelper.h"

#include "support/fakes/FakeSplitsServices.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// 8000 frames a second in the carts the fixture makes.
constexpr int32_t kSecond = 8000;

// Fixture with one split wired to its own cart groups and fake services. Tests give a group its
// carts, cue, play or dump it, then check three things: the player's state and tag, the group's
// LastItemPlayed, and the lines traced since a mark.
class cSplitCartGroupPlayersTest : public SplitTest {
protected:
    void SetUp() override {
        SplitTest::SetUp();
        SetNowLocal(2026, 12, 14, 10, 0, 0);
        GeneralHelper::SetDebugLevel(5);
        m_groups.ReadCartGroupInfo();
        // The fake services hand out this fixture's groups, so a test that changes SelectionMode
        // or RequiredLength on m_groups changes what the split sees. The pointer is set before the
        // split is made.
        m_services.Groups = &m_groups;
        m_split = std::make_unique<cSplit>();
        m_split->ReadSettings("Studio", 1);
        ASSERT_NE(m_split->Players(), nullptr);
        // Group player 4 is engine player 5, so with fewer than five engine players GroupPlayer(4)
        // would have nothing to return.
        ASSERT_GE(m_split->Players()->Count(), 5);
    }

    void TearDown() override {
        // The random source is shared by all cCartGroupSplit objects, and one test installs a
        // lambda that refers to its own local vector. Left in place, it would be called after that
        // vector is gone.
        cCartGroupSplit::ResetRandomSource();
        // The split goes first, while the groups and services it works with and the base fixture's
        // set-up still exist.
        m_split.reset();
        SplitTest::TearDown();
    }

    // Group g of this split holds the carts, each made with the length in seconds.
    void GiveGroup(int16_t group, const std::vector<std::pair<std::string, double>>& carts) {
        std::vector<std::string> references;
        for (const auto& [reference, seconds] : carts) {
            // A cart that already has its audio file is kept as it is. Giving the same reference
            // again with another length therefore leaves the first length in force; use a new
            // reference for a new length.
            if (!FileHelper::FileExists(Path("Media/" + reference + ".wav"))) {
                // Rounded rather than cut off, because a length such as 3.15 s has no exact
                // double: 3.15 * 8000 must give 25200 frames, not 25199.
                AddCart(reference, "Cart " + reference, static_cast<int32_t>(std::lround(seconds * kSecond)));
            }
            references.push_back(reference);
        }
        // Only the list of carts is replaced. A test that needs a certain place in the rotation
        // sets it afterwards with SetLastGroupItemPlayed.
        m_split->CartGroupSplit(group)->HDReferences = references;
    }

    // Split-group player n (engine player n + 1).
    PlayerPtr GroupPlayer(int16_t number) const { return PlayerOf(*m_split, number + 1); }

    // The lines one call traced that belong to this split.
    std::vector<std::string> SplitLines(std::size_t mark) const {
        std::vector<std::string> lines;
        for (const std::string& line : TracedSince(mark)) {
            // rfind with position 0 matches only at the start of the line. The stretch lines carry
            // no "(1) " prefix, so they need a test of their own or they would be lost here.
            if (line.rfind("(1) ", 0) == 0 || line.rfind("TimeStretchRatio", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    cCartGroups m_groups;
    FakeSplitsServices m_services;
    std::unique_ptr<cSplit> m_split;
};

TEST_F(cSplitCartGroupPlayersTest, ACueTakesTheFirstFreePlayerAndTagsIt) {
    GiveGroup(7, {{"701", 2}, {"702", 2}});
    GiveGroup(8, {{"801", 2}});
    // Positions count from 1. With position 1 played last, the next to cue is position 2, which is
    // cart 702.
    m_split->CartGroupSplit(7)->SetLastGroupItemPlayed(1);

    std::size_t mark = TraceMark();
    EXPECT_EQ(m_split->CartGroupCue(7, 0), 1);
    // The whole sequence is compared, so an added, missing or reordered trace line fails the test.
    // Group player 1 appears in the trace as engine player 2.
    EXPECT_EQ(SplitLines(mark), (std::vector<std::string>{
                                    "(1) Start SplitCueCartGroup:GroupNumber:7:Player:0",
                                    "(1) NextToCue:2",
                                    "(1) IsCartGroupCued:0",
                                    "(1) GetAvailableCartGroupPlayer:1",
                                    "(1) Retrieving HDItem 702",
                                    "(1) Cueing into Player 2",
                                    "(1) Finish SplitCueCartGroup:GroupNumber",
                                }));
    EXPECT_EQ(GroupPlayer(1)->Status(), PlayerStatus::Cued);
    EXPECT_EQ(GroupPlayer(1)->Tag(), "GRP:7");
    EXPECT_EQ(GroupPlayer(1)->ItemReference(), "702");
    // A cue leaves the rotation where it was.
    EXPECT_EQ(m_split->CartGroupSplit(7)->LastItemPlayed, 1);
    EXPECT_EQ(m_split->IsCartGroupCued(7), 1);
    EXPECT_EQ(m_split->CGStatus(1), PlayerStatus::Cued);

    // Player 1 is held by the cued group 7, so group 8 gets the next one.
    EXPECT_EQ(m_split->CartGroupCue(8, 0), 2);
    EXPECT_EQ(m_split->IsCartGroupCued(8), 2);

    // Cued again: the group stays in its player, which cues what it holds.
    mark = TraceMark();
    EXPECT_EQ(m_split->CartGroupCue(7, 0), 1);
    // NextToCue is still worked out, but the search for a free player and the library lookup are
    // both skipped because the group is already cued.
    EXPECT_EQ(SplitLines(mark), (std::vector<std::string>{
                                    "(1) Start SplitCueCartGroup:GroupNumber:7:Player:0",
                                    "(1) NextToCue:2",
                                    "(1) IsCartGroupCued:1",
                                    "(1) Using Existing HDItem",
                                    "(1) Cueing into Player 2",
                                    "(1) Finish SplitCueCartGroup:GroupNumber",
                                }));
    // Players 1 and 2 are both cued, and a cued player does not count as free.
    EXPECT_EQ(m_split->GetAvailableCartGroupPlayer(), 3);
}

TEST_F(cSplitCartGroupPlayersTest, TheCueIsAtTheGroupVolumeOfTheSplitsAudioSettings) {
    GiveGroup(3, {{"301", 1}});
    // Changed on the settings of a split that is already set up, so the cue has to end at 40 and
    // not at the value ReadSettings left.
    m_split->Players()->Settings()->SetGroupPlayerVolume(40);
    ASSERT_EQ(m_split->CartGroupCue(3, 0), 1);
    EXPECT_EQ(GroupPlayer(1)->Volume(), 40);
}

TEST_F(cSplitCartGroupPlayersTest, RefusalsEndWithTheirTraceAndLeaveThePlayersAlone) {
    GiveGroup(2, {{"201", 1}});
    // Set directly, because GiveGroup would create the missing cart.
    m_split->CartGroupSplit(3)->HDReferences = {"999"}; // no such cart
    // Zero frames: the cart can be found, but it holds no audio. That is a different refusal from
    // a cart that cannot be found.
    AddCart("401", "No audio", 0);
    m_split->CartGroupSplit(4)->HDReferences = {"401"};
    struct Case {
        int16_t group;
        int16_t player;
        const char* ending;
    };
    // Each row stops at a different check: a group number out of range at either end, a group
    // without carts, a cart that cannot be found, a cart without audio, and a good group sent to
    // player 5, past the last group player.
    const Case cases[] = {
        {0, 0, "(1) Exit: Invalid Group"},     {401, 0, "(1) Exit: Invalid Group"},
        {1, 0, "(1) Exit: Invalid NextToCue"}, {3, 0, "(1) Exit: Could not retrieve HDItem"},
        {4, 0, "(1) Exit: HDItem is Empty"},   {2, 5, "(1) Exit: No Free Player"},
    };
    for (const Case& c : cases) {
        const std::size_t mark = TraceMark();
        EXPECT_EQ(m_split->CartGroupCue(c.group, c.player), 0) << c.ending;
        const std::vector<std::string> lines = SplitLines(mark);
        ASSERT_FALSE(lines.empty());
        // Only the last line is compared, since the lines before it depend on how far the cue got.
        EXPECT_EQ(lines.back(), c.ending);
        // A play refuses the same cases with the same result of 0.
        EXPECT_EQ(m_split->CartGroupPlay(c.group, c.player), 0) << c.ending;
    }
    for (int16_t number = 1; number <= 4; ++number) {
        EXPECT_EQ(GroupPlayer(number)->Status(), PlayerStatus::Closed);
        EXPECT_EQ(GroupPlayer(number)->Tag(), "");
    }
    // Group 2 has a playable cart, so a refused play that still moved the rotation would show up
    // here.
    EXPECT_EQ(m_split->CartGroupSplit(2)->LastItemPlayed, 0);
}

TEST_F(cSplitCartGroupPlayersTest, APlayTracesOneLineAndRecordsThePosition) {
    GiveGroup(6, {{"601", 2}, {"602", 2}, {"603", 2}});
    // Position 2 of 3 was the last one played, so this play takes position 3, cart 603.
    m_split->CartGroupSplit(6)->SetLastGroupItemPlayed(2);
    const std::size_t mark = TraceMark();
    EXPECT_EQ(m_split->CartGroupPlay(6, 0), 1);
    // Unlike a cue, a play does not trace its steps, even though it also has to find a player and
    // an item.
    EXPECT_EQ(SplitLines(mark), (std::vector<std::string>{"(1) SplitPlayCartGroup:GroupNumber:6"}));
    EXPECT_EQ(GroupPlayer(1)->Status(), PlayerStatus::Playing);
    EXPECT_EQ(GroupPlayer(1)->ItemReference(), "603");
    EXPECT_EQ(GroupPlayer(1)->Tag(), "GRP:6");
    // It is the play that moves the rotation; a cue alone does not.
    EXPECT_EQ(m_split->CartGroupSplit(6)->LastItemPlayed, 3);
    // The next play wraps to the first cart.
    EXPECT_EQ(m_split->CartGroupPlay(6, 0), 2);
    EXPECT_EQ(GroupPlayer(2)->ItemReference(), "601");
    EXPECT_EQ(m_split->CartGroupSplit(6)->LastItemPlayed, 1);
}

TEST_F(cSplitCartGroupPlayersTest, APlayOfACuedGroupPlaysWhatWasCuedWithoutLookingItUpAgain) {
    GiveGroup(5, {{"501", 2}, {"502", 2}});
    ASSERT_EQ(m_split->CartGroupCue(5, 0), 1);
    // Gone from the library after the cue: only a fresh lookup would fail.
    std::filesystem::remove(Path("Media/501.wav"));
    std::filesystem::remove(Path("Media/501.ini"));
    EXPECT_EQ(m_split->CartGroupPlay(5, 0), 1);
    EXPECT_EQ(GroupPlayer(1)->Status(), PlayerStatus::Playing);
    EXPECT_EQ(GroupPlayer(1)->ItemReference(), "501");
    EXPECT_EQ(m_split->CartGroupSplit(5)->LastItemPlayed, 1);
    // The player has gone from cued to playing, so the group no longer has a cued player and its
    // next play needs a new one.
    EXPECT_EQ(m_split->IsCartGroupCued(5), 0);
}

TEST_F(cSplitCartGroupPlayersTest, RandomGroupsPlayThePickTheirCueMadeAndRecordIt) {
    m_groups.CartGroup(9)->SelectionMode = 1;
    GiveGroup(9, {{"901", 2}, {"902", 2}, {"903", 2}});
    // One value for each expected pick. With three carts, 0.5 lands on position 2, 0.9 on position
    // 3 and 0.0 on position 1. The play of the cued group must draw nothing: an extra draw would
    // shift the later picks and then read from an empty vector.
    std::vector<double> values{0.5, 0.9, 0.0};
    cCartGroupSplit::SetRandomSource([&values] {
        const double value = values.front();
        values.erase(values.begin());
        return value;
    });
    ASSERT_EQ(m_split->CartGroupCue(9, 0), 1);
    EXPECT_EQ(GroupPlayer(1)->ItemReference(), "902");
    // Cued again: the player keeps its item, but the rotation remembers the new pick.
    ASSERT_EQ(m_split->CartGroupCue(9, 0), 1);
    EXPECT_EQ(GroupPlayer(1)->ItemReference(), "902");
    EXPECT_EQ(m_split->CartGroupPlay(9, 0), 1);
    EXPECT_EQ(GroupPlayer(1)->ItemReference(), "902");
    // The position recorded is the second cue's pick, 3, although the item heard is 902 at
    // position 2. What the player holds and what the rotation remembers can differ after a
    // repeated cue.
    EXPECT_EQ(m_split->CartGroupSplit(9)->LastItemPlayed, 3);
    // The pick was used up: the next play picks afresh (0.0 gives the first cart).
    EXPECT_EQ(m_split->CartGroupPlay(9, 0), 2);
    EXPECT_EQ(GroupPlayer(2)->ItemReference(), "901");
}

TEST_F(cSplitCartGroupPlayersTest, AGivenPlayerGetsAFreshItemAndTheCuedOneStays) {
    GiveGroup(4, {{"401", 2}});
    ASSERT_EQ(m_split->CartGroupCue(4, 0), 1);
    // Naming a player bypasses the cued one. Without a number, this play would have started player
    // 1.
    EXPECT_EQ(m_split->CartGroupPlay(4, 3), 3);
    EXPECT_EQ(GroupPlayer(3)->Status(), PlayerStatus::Playing);
    EXPECT_EQ(GroupPlayer(3)->ItemReference(), "401");
    EXPECT_EQ(GroupPlayer(1)->Status(), PlayerStatus::Cued);
    EXPECT_EQ(m_split->IsCartGroupCued(4), 1);
    // A given player is used even while it plays another group.
    GiveGroup(2, {{"201", 2}});
    EXPECT_EQ(m_split->CartGroupCue(2, 3), 3);
    // The new cue replaces the tag as well, so player 3 no longer counts for group 4.
    EXPECT_EQ(GroupPlayer(3)->Tag(), "GRP:2");
    EXPECT_EQ(GroupPlayer(3)->Status(), PlayerStatus::Cued);
}

TEST_F(cSplitCartGroupPlayersTest, WithEveryPlayerBusyNoCueFindsOne) {
    for (int16_t group = 1; group <= 4; ++group) {
        GiveGroup(group, {{std::to_string(100 + group), 1}});
        // Players are handed out from 1 upwards, so each group lands in the player with its own
        // number.
        ASSERT_EQ(m_split->CartGroupCue(group, 0), group);
    }
    GiveGroup(5, {{"105", 1}});
    EXPECT_EQ(m_split->GetAvailableCartGroupPlayer(), 0);
    const std::size_t mark = TraceMark();
    EXPECT_EQ(m_split->CartGroupCue(5, 0), 0);
    EXPECT_EQ(SplitLines(mark).back(), "(1) Exit: No Free Player");
    EXPECT_EQ(m_split->CartGroupPlay(5, 0), 0);
    // A closed player is free again.
    GroupPlayer(3)->CloseItem(0);
    // Whether a player is free depends on its status and not on its tag, which a close leaves in
    // place.
    EXPECT_EQ(m_split->GetAvailableCartGroupPlayer(), 3);
}

TEST_F(cSplitCartGroupPlayersTest, PlayersReadBackTheGroupOfTheirTag) {
    GiveGroup(7, {{"701", 2}});
    AddCart("900", "Other", kSecond);
    ASSERT_EQ(m_split->CartGroupCue(7, 0), 1);
    // In use covers a cued player, active only a playing one. Both answer with the group number
    // from the tag, while IsCartGroupActiveInPlayer goes the other way, from group to player.
    EXPECT_EQ(m_split->IsCartGroupPlayerInUse(1), 7);
    EXPECT_EQ(m_split->IsCartGroupPlayerActive(1), 0);
    EXPECT_EQ(m_split->IsCartGroupActiveInPlayer(7), 0);

    ASSERT_EQ(m_split->CartGroupPlay(7, 0), 1);
    EXPECT_EQ(m_split->IsCartGroupPlayerActive(1), 7);
    EXPECT_EQ(m_split->IsCartGroupActiveInPlayer(7), 1);
    // Group 0 stands for any group here, so the answer is the player that is playing.
    EXPECT_EQ(m_split->IsCartGroupActiveInPlayer(0), 1);

    // Something without a group tag, and tags written by hand.
    struct Case {
        const char* tag;
        int16_t inUse;
    };
    // A player that is busy without a usable group number gives -1, and so does group 0. The
    // prefix is read in either case, a space before the number is accepted, and a fraction is
    // rounded: 7.6 becomes 8.
    const Case cases[] = {{"", -1},       {"LOG", -1},    {"GRP:0", -1},
                          {"grp:12", 12}, {"GRP:7.6", 8}, {"GRP: 3", 3}};
    for (const Case& c : cases) {
        ASSERT_TRUE(GroupPlayer(2)->PlayItem(MediaDatabase->GetItem("900", 3)));
        GroupPlayer(2)->SetTag(c.tag);
        EXPECT_EQ(m_split->IsCartGroupPlayerInUse(2), c.inUse) << c.tag;
        EXPECT_EQ(m_split->IsCartGroupPlayerActive(2), c.inUse) << c.tag;
    }
    // Cued is compared as written, playing without regard to case.
    GroupPlayer(2)->SetTag("grp:12");
    EXPECT_EQ(m_split->IsCartGroupActiveInPlayer(12), 2);
    ASSERT_TRUE(GroupPlayer(2)->CueItem(MediaDatabase->GetItem("900", 3)));
    GroupPlayer(2)->SetTag("grp:12");
    EXPECT_EQ(m_split->IsCartGroupCued(12), 0);
    GroupPlayer(2)->SetTag("GRP:12");
    EXPECT_EQ(m_split->IsCartGroupCued(12), 2);

    // Closed: no longer in use, though the tag stays.
    GroupPlayer(1)->CloseItem(0);
    EXPECT_EQ(GroupPlayer(1)->Tag(), "GRP:7");
    // A closed player gives 0, which callers must tell apart from the -1 of a busy player without
    // a group. Player numbers outside 1 to 4 also give 0.
    EXPECT_EQ(m_split->IsCartGroupPlayerInUse(1), 0);
    EXPECT_EQ(m_split->IsCartGroupActiveInPlayer(7), 0);
    EXPECT_EQ(m_split->IsCartGroupPlayerInUse(0), 0);
    EXPECT_EQ(m_split->IsCartGroupPlayerInUse(5), 0);
}

TEST_F(cSplitCartGroupPlayersTest, AGroupPastItsExtroNoLongerCountsAsPlaying) {
    // 12 s of audio with its extro at 2 s.
    GiveGroup(3, {{"301", 12}});
    // Written after GiveGroup has made the cart, so that the play reads these markers.
    WriteFile("Media/301.ini", "[Item]\r\nTitle=Long tail\r\nExtro=2\r\n");
    ASSERT_EQ(m_split->CartGroupPlay(3, 0), 1);
    EXPECT_EQ(m_split->IsCartGroupActiveInPlayer(3), 1);
    // Three seconds is past the extro at 2 s but well short of the 12 s end, so the player is
    // still playing. The tick lets the players catch up with the moved clock.
    Clock::Advance(3.0);
    m_split->Players()->Tick();
    ASSERT_EQ(GroupPlayer(1)->Status(), PlayerStatus::Playing);
    EXPECT_EQ(m_split->IsCartGroupActiveInPlayer(3), 0);
    EXPECT_EQ(m_split->IsCartGroupPlayerActive(1), 0);
    // The tail still sounds, so the player stays in use for group 3 even though the group counts
    // as finished.
    EXPECT_EQ(m_split->IsCartGroupPlayerInUse(1), 3);
}

TEST_F(cSplitCartGroupPlayersTest, TheGroupStretchFillsTheRequiredLengthWithinTheLimit) {
    Settings->TimeStretchCartGroups = true;
    Settings->TimeStretchMaxPercentage = 10;
    struct Case {
        float required;
        double audio;
        std::vector<std::string> traces;
        float ratio;
    };
    // The ratio is required length over audio length, held between 0.9 and 1.1 by the 10 % limit.
    // 3 / 2 = 1.5 is cut to 1.1, 3 / 3.15 = 0.952 passes untouched, and 2 / 4 = 0.5 is raised to
    // 0.9. A required length of 0 means no stretch and no trace.
    const Case cases[] = {
        {3.0f, 2.0, {"TimeStretchRatio 1.5", "TimeStretchRatio capped to 1.1"}, 1.1f},
        {3.0f, 3.15, {"TimeStretchRatio 0.9523809"}, 0.9523809f},
        {2.0f, 4.0, {"TimeStretchRatio 0.5", "TimeStretchRatio capped to 0.9"}, 0.9f},
        {0.0f, 2.0, {}, 1.0f},
    };
    int16_t group = 20;
    for (const Case& c : cases) {
        // Each case has its own group and so its own cart reference; a shared reference would keep
        // the audio length of the first case.
        ++group;
        m_groups.CartGroup(group)->RequiredLength = c.required;
        GiveGroup(group, {{std::to_string(group * 10), c.audio}});
        // A leftover ratio that the cue has to replace, also in the last case, where nothing is
        // stretched and the result must be 1.
        GroupPlayer(1)->SetTimeStretchRatio(0.7f);
        const std::size_t mark = TraceMark();
        ASSERT_EQ(m_split->CartGroupCue(group, 1), 1);
        std::vector<std::string> stretch;
        for (const std::string& line : SplitLines(mark)) {
            if (line.rfind("TimeStretchRatio", 0) == 0) {
                stretch.push_back(line);
            }
        }
        EXPECT_EQ(stretch, c.traces) << c.audio;
        EXPECT_FLOAT_EQ(GroupPlayer(1)->TimeStretchRatio(), c.ratio) << c.audio;
        // The ratio is kept in two places, the player and its item, and both must agree.
        EXPECT_FLOAT_EQ(GroupPlayer(1)->CurrentHDItem()->TimeStretchRatio(), c.ratio) << c.audio;
    }
    // 30 s required of a group whose cart has no length before its extro: the floor of
    // 0.01 s keeps the ratio finite, and the cap holds it.
    GiveGroup(40, {{"400", 2}});
    WriteFile("Media/400.ini", "[Item]\r\nTitle=Silent start\r\nExtro=0\r\n");
    m_groups.CartGroup(40)->RequiredLength = 30.0f;
    const std::size_t mark = TraceMark();
    ASSERT_EQ(m_split->CartGroupPlay(40, 2), 2);
    EXPECT_TRUE(Traced("TimeStretchRatio 3000")) << ::testing::PrintToString(SplitLines(mark));
    // 30 / 0.01 = 3000 is traced before the cap brings it down to 1.1. A play stretches just as a
    // cue does.
    EXPECT_FLOAT_EQ(GroupPlayer(2)->TimeStretchRatio(), 1.1f);
}

TEST_F(cSplitCartGroupPlayersTest, TheStretchLimitIsHeldToTheRangeTheLogPlayerUses) {
    Settings->TimeStretchCartGroups = true;
    const struct {
        int16_t percentage;
        float required;
        double audio;
        // The limit is held between 0 and 99 %. At -10 it counts as 0, so 3 / 2 = 1.5 comes back
        // to 1. At 150 it counts as 99, so 0.01 / 4 = 0.0025 is raised to 1 - 0.99 = 0.01, the
        // same as for 99 itself.
        float ratio;
    } cases[] = {
        // A negative limit allows no stretch: an item that fits exactly stays at 1.
        {-10, 3.0f, 3.0, 1.0f},
        {-10, 3.0f, 2.0, 1.0f},
        // Beyond 99 % the item could be stretched to nothing or turned round.
        {150, 0.01f, 4.0, 0.01f},
        {99, 0.01f, 4.0, 0.01f},
    };
    int16_t group = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.percentage) + " " + std::to_string(c.audio));
        ++group;
        // Changed between cues on the same split, so the limit has to be read at each cue.
        Settings->TimeStretchMaxPercentage = c.percentage;
        m_groups.CartGroup(group)->RequiredLength = c.required;
        GiveGroup(group, {{std::to_string(group * 10), c.audio}});
        ASSERT_EQ(m_split->CartGroupCue(group, 1), 1);
        EXPECT_FLOAT_EQ(GroupPlayer(1)->TimeStretchRatio(), c.ratio);
        EXPECT_FLOAT_EQ(GroupPlayer(1)->CurrentHDItem()->TimeStretchRatio(), c.ratio);
    }
}

TEST_F(cSplitCartGroupPlayersTest, WithoutStretchingAFreshItemSetsThePlayerBackToOne) {
    // A required length alone does not stretch: this test leaves TimeStretchCartGroups as the
    // fixture has it, and the 2 s cart stays at ratio 1.
    m_groups.CartGroup(2)->RequiredLength = 30.0f;
    GiveGroup(2, {{"201", 2}});
    GroupPlayer(1)->SetTimeStretchRatio(0.8f);
    ASSERT_EQ(m_split->CartGroupCue(2, 0), 1);
    EXPECT_FLOAT_EQ(GroupPlayer(1)->TimeStretchRatio(), 1.0f);
    // An item already cued leaves the player's ratio as it stands.
    GroupPlayer(1)->SetTimeStretchRatio(0.9f);
    ASSERT_EQ(m_split->CartGroupCue(2, 0), 1);
    // Neither the second cue nor the play loads a fresh item, so neither touches the 0.9.
    ASSERT_EQ(m_split->CartGroupPlay(2, 0), 1);
    EXPECT_FLOAT_EQ(GroupPlayer(1)->TimeStretchRatio(), 0.9f);
}

TEST_F(cSplitCartGroupPlayersTest, WithoutTheCoordinatorGroupsPlayInOrderUnstretched) {
    // The split reaches the group definitions through the services. Without them it falls back to
    // playing in order, so after position 1 comes 102, and the ratio stays at 1 although
    // stretching is switched on.
    SplitsServices = nullptr;
    Settings->TimeStretchCartGroups = true;
    Settings->TimeStretchMaxPercentage = 10;
    GiveGroup(1, {{"101", 2}, {"102", 2}});
    m_split->CartGroupSplit(1)->SetLastGroupItemPlayed(1);
    ASSERT_EQ(m_split->CartGroupPlay(1, 0), 1);
    EXPECT_EQ(GroupPlayer(1)->ItemReference(), "102");
    EXPECT_FLOAT_EQ(GroupPlayer(1)->TimeStretchRatio(), 1.0f);
    // A dump normally clears notifications through the services as well; it still has to close the
    // player and succeed without them.
    EXPECT_TRUE(m_split->CartGroupDump(1));
}

TEST_F(cSplitCartGroupPlayersTest, ADumpMarksEachPlayerDumpedOnlyWhileItCloses) {
    GiveGroup(7, {{"701", 2}});
    ASSERT_EQ(m_split->CartGroupCue(7, 0), 1);
    // Group 7 now sits in two players, cued in 1 and playing in 3, so one dump has to close both.
    ASSERT_EQ(m_split->CartGroupPlay(7, 3), 3);

    // What the split's flags were when each engine player reported its close, and whether
    // that player's notifications had been cleared by then.
    std::vector<std::string> seen;
    // The handler runs while the dump is closing a player, which is the only moment the dumped
    // flag can be seen set.
    const int32_t handler = m_split->Players()->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        if (args.EventReference != PlayerStatus::Closed) {
            return;
        }
        std::string flags;
        for (int16_t index = 1; index <= 4; ++index) {
            flags += m_split->CGDumped(index) ? "1" : "0";
        }
        // The event carries the engine player's number, one higher than the group player's that
        // the services are given.
        const std::string clear = "CGClear 1 " + std::to_string(args.PlayerReference - 1);
        const bool cleared =
            std::find(m_services.Calls.begin(), m_services.Calls.end(), clear) != m_services.Calls.end();
        seen.push_back("closed " + std::to_string(args.PlayerReference) + " " + flags +
                       (cleared ? " cleared" : " not cleared"));
    });
    // Emptied so that a clear made by the earlier cue or play cannot pass for one made by the
    // dump.
    m_services.Calls.clear();
    EXPECT_TRUE(m_split->CartGroupDump(7));
    // The handler refers to local variables, so it has to go before the test ends; the split lives
    // on until TearDown.
    m_split->Players()->RemovePlayerEventHandler(handler);

    // Engine players 2 and 4 are group players 1 and 3. Each flag string has a single 1, so the
    // first player's flag is down again before the second one closes, and the notifications are
    // cleared before each close.
    EXPECT_EQ(seen, (std::vector<std::string>{"closed 2 1000 cleared", "closed 4 0010 cleared"}));
    for (int16_t index = 0; index <= 5; ++index) {
        EXPECT_FALSE(m_split->CGDumped(index));
    }
    EXPECT_EQ(GroupPlayer(1)->Status(), PlayerStatus::Closed);
    EXPECT_EQ(GroupPlayer(3)->Status(), PlayerStatus::Closed);
    // A dump leaves the rotation alone.
    EXPECT_EQ(m_split->CartGroupSplit(7)->LastItemPlayed, 1);

    // The tags stay: the closed players are closed and cleared again.
    m_services.Calls.clear();
    // Players are matched by tag and not by status, so a second dump still finds both and reports
    // success.
    EXPECT_TRUE(m_split->CartGroupDump(7));
    EXPECT_EQ(m_services.Calls, (std::vector<std::string>{"CGClear 1 1", "CGClear 1 3"}));
    EXPECT_FALSE(m_split->CartGroupDump(8));
    EXPECT_FALSE(m_split->CartGroupDump(0));
}

TEST_F(cSplitCartGroupPlayersTest, DumpAllCuedLeavesPlayingGroupsAndUntaggedPlayersAlone) {
    GiveGroup(1, {{"101", 2}});
    GiveGroup(2, {{"201", 2}});
    AddCart("900", "Other", kSecond);
    ASSERT_EQ(m_split->CartGroupPlay(1, 0), 1);
    ASSERT_EQ(m_split->CartGroupCue(2, 0), 2);
    // Cued directly on the player and not through a group, so it carries no group tag for a dump
    // to find.
    ASSERT_TRUE(GroupPlayer(3)->CueItem(MediaDatabase->GetItem("900", 3)));

    EXPECT_TRUE(m_split->CartGroupDumpAllCued());
    EXPECT_EQ(GroupPlayer(1)->Status(), PlayerStatus::Playing);
    EXPECT_EQ(GroupPlayer(2)->Status(), PlayerStatus::Closed);
    EXPECT_EQ(GroupPlayer(3)->Status(), PlayerStatus::Cued);

    // This one closes playing groups too, but still spares the player without a group tag.
    EXPECT_TRUE(m_split->CartGroupDumpAll());
    EXPECT_EQ(GroupPlayer(1)->Status(), PlayerStatus::Closed);
    EXPECT_EQ(GroupPlayer(3)->Status(), PlayerStatus::Cued);

    m_split->TerminateAudio();
    // With the audio terminated the two dumps answer differently, false here and true for the cued
    // ones, while cues, plays and queries give 0.
    EXPECT_FALSE(m_split->CartGroupDumpAll());
    EXPECT_TRUE(m_split->CartGroupDumpAllCued());
    EXPECT_EQ(m_split->CartGroupCue(1, 0), 0);
    EXPECT_EQ(m_split->CartGroupPlay(1, 0), 0);
    EXPECT_EQ(m_split->IsCartGroupCued(1), 0);
    EXPECT_EQ(m_split->GetAvailableCartGroupPlayer(), 0);
    EXPECT_EQ(m_split->CGStatus(1), 0);
}

TEST_F(cSplitCartGroupPlayersTest, TheLengthIsThatOfTheItemTheNextCueWouldTake) {
    GiveGroup(3, {{"301", 2}, {"302", 3.5}});
    m_split->CartGroupSplit(3)->SetLastGroupItemPlayed(1);
    std::size_t mark = TraceMark();
    // Position 1 was played last, so the length is that of 302 at position 2, and 301's 2 s does
    // not count.
    EXPECT_FLOAT_EQ(m_split->GetCartGroupLength(3), 3.5f);
    EXPECT_EQ(SplitLines(mark), (std::vector<std::string>{
                                    "(1) Start GetCartGroupLength:3",
                                    "(1) NextToPlay=2",
                                    "(1) NextToPlayHDRef=302",
                                    "(1) Finish GetCartGroupLength 3.5",
                                }));

    struct Case {
        int16_t group;
        const char* ending;
    };
    m_split->CartGroupSplit(4)->HDReferences = {"999"};
    // A group without carts stops early, but a cart that cannot be found runs to the normal finish
    // with length 0. The return value alone does not tell these cases apart.
    for (const Case& c :
         {Case{0, "(1) Exit Invalid Group Number"}, Case{401, "(1) Exit Invalid Group Number"},
          Case{5, "(1) Exit No Next To Play"}, Case{4, "(1) Finish GetCartGroupLength 0"}}) {
        mark = TraceMark();
        EXPECT_EQ(m_split->GetCartGroupLength(c.group), 0.0f) << c.ending;
        EXPECT_EQ(SplitLines(mark).back(), c.ending);
    }

    // Random: the length query makes the pick the following play uses.
    m_groups.CartGroup(3)->SelectionMode = 1;
    cCartGroupSplit::SetRandomSource([] { return 0.0; });
    EXPECT_FLOAT_EQ(m_split->GetCartGroupLength(3), 2.0f);
    // A fresh pick from 0.9 would give 302. Getting 301 shows that the play used the pick the
    // length query had stored.
    cCartGroupSplit::SetRandomSource([] { return 0.9; });
    ASSERT_EQ(m_split->CartGroupPlay(3, 0), 1);
    EXPECT_EQ(GroupPlayer(1)->ItemReference(), "301");
}

TEST_F(cSplitCartGroupPlayersTest, FlagsOutsideTheFourPlayersReadEmptyAndIgnoreWrites) {
    // The numbers just outside 1 to 4 on both sides, and a negative one. Writes to them must be
    // dropped without touching memory beyond the flags.
    for (int16_t index : {0, 5, -1}) {
        m_split->SetCGActive(index, 9);
        m_split->SetCGNearEnd(index, true);
        m_split->SetCGReachedExtro(index, true);
        m_split->SetCGAudioCompleted(index, true);
        EXPECT_EQ(m_split->CGActive(index), 0);
        EXPECT_FALSE(m_split->CGNearEnd(index));
        EXPECT_FALSE(m_split->CGReachedExtro(index));
        EXPECT_FALSE(m_split->CGAudioCompleted(index));
        EXPECT_EQ(m_split->CGStatus(index), 0);
    }
    // Each player gets its own values, and all are written before the second loop reads them. A
    // write that spilled over to a neighbour would show there.
    for (int16_t index = 1; index <= 4; ++index) {
        EXPECT_EQ(m_split->CGActive(index), 0);
        m_split->SetCGActive(index, static_cast<int16_t>(index * 10));
        m_split->SetCGNearEnd(index, index == 2);
        m_split->SetCGReachedExtro(index, index == 3);
        m_split->SetCGAudioCompleted(index, index == 4);
        EXPECT_EQ(m_split->CGStatus(index), PlayerStatus::Closed);
    }
    for (int16_t index = 1; index <= 4; ++index) {
        EXPECT_EQ(m_split->CGActive(index), index * 10);
        EXPECT_EQ(m_split->CGNearEnd(index), index == 2);
        EXPECT_EQ(m_split->CGReachedExtro(index), index == 3);
        EXPECT_EQ(m_split->CGAudioCompleted(index), index == 4);
    }
}

} // namespace
