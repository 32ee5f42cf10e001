// The split's players: the audio profile each split uses, how a new or short profile is
// filled up to five players, volumes, the repair when no player can be made, releasing the
// players, and what the split keeps of its split-group state when it goes.
#include "SplitTest.h"

#include "audio/VeluraSettings.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Fixture for the player tests. It adds to SplitTest a reset of the VeluraSettings state, a reader
// that lists a split's outputs in player order, and a counter of close events.
class cSplitPlayersTest : public SplitTest {
protected:
    // VeluraSettings keeps state beyond a single object: a trace test below reads -1 from a
    // freshly built one after the split has set it. Without this reset, that debug mode would
    // carry over into the next test.
    void TearDown() override {
        VeluraSettings::ResetForTests();
        SplitTest::TearDown();
    }

    // Returns the output names in player order. Players are numbered from 1, so the loop includes
    // Count(). A split that holds no players gives an empty list instead of dereferencing null.
    static std::vector<std::string> Outputs(const cSplit& split) {
        std::vector<std::string> outputs;
        for (int32_t n = 1; split.Players() != nullptr && n <= split.Players()->Count(); ++n) {
            outputs.push_back(split.Players()->Item(n)->OutputName());
        }
        return outputs;
    }

    // Counts the closes (event 18) each player of the split raises from now on.
    struct CloseCounter {
        // Six slots let player numbers 1 to 5 serve directly as indexes, and slot 0 stays unused.
        // Watch therefore suits splits of at most five players.
        std::vector<int32_t> Closes = std::vector<int32_t>(6, 0);
        void Watch(const cSplit& split) {
            for (int32_t n = 1; n <= split.Players()->Count(); ++n) {
                // The handler captures this, so the counter must neither move nor be destroyed
                // while a watched player can still raise events. The player number n is captured
                // by value, so each handler keeps its own.
                split.Players()->Item(n)->AddPlayerEventHandler([this, n](PlayerEventArgs& args) {
                    if (args.EventReference == PlayerStatus::Closed) {
                        ++Closes[static_cast<std::size_t>(n)];
                    }
                });
            }
        }
    };
};

TEST_F(cSplitPlayersTest, EachSplitHasItsOwnAudioProfile) {
    // The split number is padded to two digits, so 7 gives 07 while 12 stays as it is. An empty
    // profile name falls back to Profile1.
    const struct {
        const char* profile;
        int16_t split;
        const char* audioProfile;
    } cases[] = {{"Studio", 7, "Studio-LumNetSplit07"},
                 {"Studio", 12, "Studio-LumNetSplit12"},
                 {"", 3, "Profile1-LumNetSplit03"}};
    for (const auto& c : cases) {
        cSplit split;
        split.ReadSettings(c.profile, c.split);
        EXPECT_EQ(split.AudioProfileName(), c.audioProfile);
        ASSERT_NE(split.Players(), nullptr);
        EXPECT_EQ(split.Players()->Count(), 5);
    }
}

// The split number picks the entry in the default profile's output list, and all five players get
// that same output. With three outputs, split 2 takes the second, while splits 5 and 12 run past
// the end and take the last.
TEST_F(cSplitPlayersTest, ANewProfileTakesTheDefaultsOutputOfThePlayerOfTheSplitsNumber) {
    StoreAudioProfile(AudioSettings::DefaultProfile, {"out-a", "out-b", "out-c"});
    const struct {
        int16_t split;
        const char* output;
    } cases[] = {{1, "out-a"}, {2, "out-b"}, {5, "out-c"}, {12, "out-c"}};
    for (const auto& c : cases) {
        cSplit split;
        split.ReadSettings("Studio", c.split);
        EXPECT_EQ(Outputs(split), std::vector<std::string>(5, c.output)) << c.split;
        EXPECT_EQ(split.Players()->Settings()->SharedOutputs(), 0);
    }
}

// Missing players repeat the last stored output: three stored entries gain two more copies of
// out-c. Eight entries stay eight, and exactly five are left as they are.
TEST_F(cSplitPlayersTest, AStoredProfileIsFilledUpToFivePlayersButNeverCut) {
    StoreAudioProfile("Studio-LumNetSplit01", {"out-a", "out-b", "out-c"});
    StoreAudioProfile("Studio-LumNetSplit02", {"1", "2", "3", "4", "5", "6", "7", "8"});
    StoreAudioProfile("Studio-LumNetSplit03", {"x", "y", "z", "w", "v"});
    cSplit first;
    first.ReadSettings("Studio", 1);
    EXPECT_THAT(Outputs(first), ElementsAre("out-a", "out-b", "out-c", "out-c", "out-c"));
    cSplit second;
    second.ReadSettings("Studio", 2);
    EXPECT_THAT(Outputs(second), ElementsAre("1", "2", "3", "4", "5", "6", "7", "8"));
    cSplit third;
    third.ReadSettings("Studio", 3);
    EXPECT_THAT(Outputs(third), ElementsAre("x", "y", "z", "w", "v"));
}

TEST_F(cSplitPlayersTest, PlayersTakeTheProfilesVolumesAndEveryStepIsTraced) {
    StoreAudioProfile("Studio-LumNetSplit01", {"a", "b", "c", "d", "e"}, {10, 20, 30, 40, 50});
    // Set before the split is created, so that setting up the audio runs at this level and the
    // trace below holds each step.
    GeneralHelper::SetDebugLevel(-1);
    cSplit split;
    split.ReadSettings("Studio", 1);
    for (int32_t n = 1; n <= 5; ++n) {
        EXPECT_EQ(PlayerOf(split, n)->Volume(), n * 10);
    }
    EXPECT_EQ(VeluraSettings().DebugMode(), -1);
    EXPECT_EQ(split.Players()->Settings()->DebugMode(), -1);
    EXPECT_EQ(split.Players()->StartOption(), 0);

    std::vector<std::string> trace = TraceTexts();
    const auto start = std::find(trace.begin(), trace.end(), "Start cSplit.InitialiseAudio");
    ASSERT_NE(start, trace.end());
    // The search begins at the start line, so a finish line traced earlier cannot be matched.
    const auto finish = std::find(start, trace.end(), "Finish cSplit.InitialiseAudio");
    ASSERT_NE(finish, trace.end());
    // The end of the range is exclusive, hence finish + 1 to include the finish line. The
    // comparison is exact: an added, missing or reordered trace line between the two fails the
    // test.
    EXPECT_THAT(
        std::vector<std::string>(start, finish + 1),
        ElementsAreArray({"Start cSplit.InitialiseAudio", "Creating VeluraSettings Object",
                          "Setting VeluraSettings DebugMode to -1", "Creating Main 'Players' Object",
                          "Setting in new Audio Settings Object", "Setting AudioSettings DebugMode=-1",
                          "Loading Profile 'Studio-LumNetSplit01' into Audio Settings Interface",
                          "Total number players 5", "Set player volume 1 to 10", "Set player volume 2 to 20",
                          "Set player volume 3 to 30", "Set player volume 4 to 40",
                          "Set player volume 5 to 50", "Finish cSplit.InitialiseAudio"}));
}

TEST_F(cSplitPlayersTest, PlayersExistFromReadingTheSettingsUntilTheyAreReleased) {
    AddCart("900", "Bed", 8000 * 60);
    GeneralHelper::SetDebugLevel(-1);
    cSplit split;
    EXPECT_EQ(split.Players(), nullptr);
    EXPECT_EQ(split.LogStatus(), 0);
    split.ReadSettings("Studio", 1);
    ASSERT_NE(split.Players(), nullptr);
    EXPECT_EQ(split.LogStatus(), 18);

    CloseCounter counter;
    counter.Watch(split);
    // Keeps the collection reachable after the split drops its own pointer, so the checks below
    // can see that it was emptied and its engine let go.
    const PlayersPtr players = split.Players();
    ASSERT_TRUE(PlayerOf(split, 1)->CueItem(MediaDatabase->GetItem("900")));
    ASSERT_TRUE(PlayerOf(split, 3)->PlayItem(MediaDatabase->GetItem("900")));
    EXPECT_TRUE(split.TerminateAudio());
    EXPECT_EQ(split.Players(), nullptr);
    EXPECT_EQ(split.LogStatus(), 0);
    EXPECT_EQ(players->Count(), 0);
    EXPECT_EQ(players->Engine(), nullptr);
    // Index 0 is unused. Player 1 was cued and player 3 was playing, so each closes once; players
    // 2, 4 and 5 held no item and raise no close.
    EXPECT_THAT(counter.Closes, ElementsAre(0, 1, 0, 1, 0, 0));

    // A second release only traces.
    const std::size_t mark = TraceMark();
    EXPECT_TRUE(split.TerminateAudio());
    EXPECT_THAT(TracedSince(mark),
                ElementsAre("Start cSplit.TerminateAudio", "Finish cSplit.TerminateAudio"));
    EXPECT_THAT(counter.Closes, ElementsAre(0, 1, 0, 1, 0, 0));
}

TEST_F(cSplitPlayersTest, SettingUpAgainStopsThePlayersHeldBefore) {
    AddCart("900", "Bed", 8000 * 60);
    cSplit split;
    split.ReadSettings("Studio", 1);
    const PlayersPtr before = split.Players();
    const PlayerPtr playing = PlayerOf(split, 2);
    ASSERT_TRUE(playing->PlayItem(MediaDatabase->GetItem("900")));
    // Calling the setup directly a second time must replace the collection, not reuse it, and
    // close the item still playing in the old one.
    ASSERT_TRUE(split.InitialiseAudio());
    EXPECT_NE(split.Players(), before);
    EXPECT_EQ(split.Players()->Count(), 5);
    EXPECT_EQ(playing->Status(), 18);
    EXPECT_EQ(before->Count(), 0);
}

TEST_F(cSplitPlayersTest, NoPlayersOffersThePlayerAssignmentOnce) {
    LogFeature = false; // the result then tells only whether the players were made
    // With no default outputs there is nothing to fill the new profile from, so no player can be
    // made and the assignment is offered.
    StoreAudioProfile(AudioSettings::DefaultProfile, {});
    {
        cSplit split;
        EXPECT_FALSE(split.ReadSettings("Studio", 1)); // the assignment is cancelled
        ASSERT_EQ(Messages.Inputs.size(), 1u);
        EXPECT_EQ(Messages.Inputs[0].Title, "Player Assignment - Studio-LumNetSplit01");
        // A failed setup still leaves a collection, only an empty one, so a null check alone does
        // not tell whether players exist.
        ASSERT_NE(split.Players(), nullptr);
        EXPECT_EQ(split.Players()->Count(), 0);
        EXPECT_EQ(split.CartGroupsFileName(), ""); // stopped before the split-group file
    }
    // The answer is split at the bar into two outputs, and the last is then repeated to reach five
    // players.
    Messages.InputAnswers = {"out-x | out-y"};
    cSplit split;
    EXPECT_TRUE(split.ReadSettings("Studio", 1));
    // The list also holds the input from the first split, so 2 means that this split asked once
    // more.
    EXPECT_EQ(Messages.Inputs.size(), 2u);
    EXPECT_THAT(Outputs(split), ElementsAre("out-x", "out-y", "out-y", "out-y", "out-y"));
    EXPECT_EQ(split.CartGroupsFileName(), ToolDataFolder + "/SplitCartGroups1.ini");
}

TEST_F(cSplitPlayersTest, ASplitNeverSetUpLeavesNoFileBehind) {
    {
        cSplit untouched;
        cSplit refused;
        // Split number 0 is refused, so this split never gets as far as a valid setup.
        EXPECT_FALSE(refused.ReadSettings("Studio", 0));
    }
    // Checked after the block, once both splits have been destroyed. A missing folder passes, and
    // so does a folder without a matching file.
    EXPECT_FALSE(FileHelper::FolderExists(ToolDataFolder) &&
                 !FileHelper::ListFiles(ToolDataFolder, "SplitCartGroups*").empty());
}

TEST_F(cSplitPlayersTest, TheRotationIsKeptAtShutDownAlsoWithoutALogSourceFolder) {
    for (const bool logFeature : {false, true}) {
        LogFeature = logFeature;
        const std::string file = "Profiles/Studio/Lumora Network v4.5/SplitCartGroups2.ini";
        {
            cSplit split;
            split.ReadSettings("Studio", 2); // no source folder
            EXPECT_EQ(split.LogSourceDirectoryRaw, "");
            cCartGroupSplit* rotation = split.CartGroupSplit(5);
            ASSERT_NE(rotation, nullptr);
            rotation->HDReferences = {"100", "200"};
            rotation->LastItemPlayed = 2;
            // The rotation is not in the file while the split lives, so what is found after the
            // block must have been written when the split was destroyed.
            EXPECT_EQ(ReadFile(file).find("LastItemPlayed"), std::string::npos);
        }
        const std::string text = ReadFile(file);
        EXPECT_NE(text.find("[CartGroup5]"), std::string::npos) << logFeature;
        EXPECT_NE(text.find("LastItemPlayed=2\r\n"), std::string::npos) << logFeature;
        // The references are numbered from 1 in the file, so the second entry, 200, is stored
        // under HDReference2.
        EXPECT_NE(text.find("HDReference2=200\r\n"), std::string::npos) << logFeature;
        cSplit again;
        again.ReadSettings("Studio", 2);
        EXPECT_EQ(again.CartGroupSplit(5)->LastItemPlayed, 2);
        // This split also writes its rotation when it goes. Leaving 2 here would put
        // LastItemPlayed in the file and break the check for its absence in the next pass of the
        // loop.
        again.CartGroupSplit(5)->LastItemPlayed = 0;
    }
}

} // namespace
