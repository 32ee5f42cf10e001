// The split's own file of split-group carts and rotation positions: reading, the fallback
// to the split's settings file, writing, the feature switch and reloads asked for by
// another program.
#include "SplitTest.h"

#include "foundation/FoundationGlobals.h"
#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"
#include "split/cCartGroupSplit.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class cSplitCartGroupsTest : public SplitTest {
protected:
    void TearDown() override {
        cCartGroupSplit::ResetRandomSource();
        SplitTest::TearDown();
    }

    static constexpr const char* kGroupFile = "Profiles/Studio/Lumora Network v4.5/SplitCartGroups1.ini";
    static constexpr const char* kSettingsFile = "Profiles/Studio/Lumora Network v4.5/Split1.ini";

    static std::vector<std::string> Carts(cSplit& split, int16_t group) {
        return split.CartGroupSplit(group)->HDReferences;
    }
};

TEST_F(cSplitCartGroupsTest, ReadsEachGroupsCartsUpToTheFirstReferenceThatIsNoPositiveNumber) {
    WriteFile(kGroupFile, "[General]\r\nReloadNeeded=0\r\n"
                          "[CartGroup5]\r\nLastItemPlayed=2\r\nHDReference1=100\r\nHDReference2=0200\r\n"
                          "HDReference3=12AB\r\nHDReference4=  42  \r\n"
                          "[CartGroup7]\r\nHDReference1=1\r\nHDReference2=2\r\nHDReference4=4\r\n"
                          "[CartGroup8]\r\nHDReference1=31\r\nHDReference2=0\r\nHDReference3=33\r\n"
                          "[CartGroup9]\r\nHDReference1=-5\r\n"
                          "[CartGroup10]\r\nHDReference1=ABC\r\n"
                          "[cartgroup400]\r\nhdreference1=4000\r\n");
    cSplit split;
    split.ReadSettings("Studio", 1);

    EXPECT_EQ(split.CartGroupsFileName(), Path(kGroupFile));
    EXPECT_EQ(Carts(split, 5), (std::vector<std::string>{"100", "0200", "12AB", "42"}));
    EXPECT_EQ(split.CartGroupSplit(5)->LastItemPlayed, 2);
    EXPECT_EQ(Carts(split, 7), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Carts(split, 8), (std::vector<std::string>{"31"}));
    EXPECT_TRUE(Carts(split, 9).empty());
    EXPECT_TRUE(Carts(split, 10).empty());
    EXPECT_EQ(Carts(split, 400), (std::vector<std::string>{"4000"}));
    EXPECT_TRUE(Carts(split, 1).empty());
    EXPECT_EQ(split.CartGroupSplit(1)->LastItemPlayed, 0);
    EXPECT_EQ(split.CartGroupSplit(0), nullptr);
    EXPECT_EQ(split.CartGroupSplit(401), nullptr);
    EXPECT_EQ(split.CartGroupSplit(-1), nullptr);
}

TEST_F(cSplitCartGroupsTest, APositionNoRotationCanHoldReadsAsNothingPlayed) {
    WriteFile(kGroupFile, "[CartGroup1]\r\nLastItemPlayed=-3\r\nHDReference1=1\r\n"
                          "[CartGroup2]\r\nLastItemPlayed=70000\r\nHDReference1=1\r\n"
                          "[CartGroup3]\r\nLastItemPlayed=32767\r\nHDReference1=1\r\n");
    cSplit split;
    split.ReadSettings("Studio", 1);
    EXPECT_EQ(split.CartGroupSplit(1)->LastItemPlayed, 0);
    EXPECT_EQ(split.CartGroupSplit(2)->LastItemPlayed, 0);
    EXPECT_EQ(split.CartGroupSplit(3)->LastItemPlayed, 32767);
    EXPECT_EQ(split.CartGroupSplit(1)->GetNextToCue(0), 1);
}

TEST_F(cSplitCartGroupsTest, WithoutAGroupFileTheSettingsFileIsReadAndTheFirstWriteMovesTheGroups) {
    for (const bool emptyGroupFile : {false, true}) {
        SCOPED_TRACE(emptyGroupFile ? "empty group file" : "no group file");
        std::filesystem::remove(Path(kGroupFile));
        if (emptyGroupFile) {
            WriteFile(kGroupFile, "");
        }
        WriteFile(kSettingsFile,
                  "[General]\r\nSplitName=North\r\n"
                  "[CartGroup5]\r\nLastItemPlayed=1\r\nHDReference1=501\r\nHDReference2=502\r\n");
        cSplit split;
        split.ReadSettings("Studio", 1);
        EXPECT_EQ(Carts(split, 5), (std::vector<std::string>{"501", "502"}));
        EXPECT_EQ(split.CartGroupSplit(5)->LastItemPlayed, 1);

        ASSERT_TRUE(split.WriteCartGroups(false));
        EXPECT_EQ(ReadFile(kGroupFile),
                  "[General]\r\nReloadNeeded=0\r\n"
                  "[CartGroup5]\r\nLastItemPlayed=1\r\nHDReference1=501\r\nHDReference2=502\r\n");
        // The old keys stay where they were and are no longer read.
        EXPECT_EQ(IniRegistryHelper::ReadIniString("CartGroup5", "HDReference1", "", Path(kSettingsFile)),
                  "501");
        IniRegistryHelper::WriteIniString("CartGroup5", "HDReference1", "999", Path(kSettingsFile));
        cSplit again;
        again.ReadSettings("Studio", 1);
        EXPECT_EQ(Carts(again, 5), (std::vector<std::string>{"501", "502"}));
    }
}

TEST_F(cSplitCartGroupsTest, APositionReachesTheFileAsItChangesAndOutlivesAReReadOfTheSettings) {
    // An older profile: the groups are still in the settings file.
    std::filesystem::remove(Path(kGroupFile));
    WriteFile(kSettingsFile, "[General]\r\nSplitName=North\r\n"
                             "[CartGroup5]\r\nHDReference1=501\r\nHDReference2=502\r\n"
                             "[CartGroup6]\r\nHDReference1=601\r\n");
    AddCart("501", "One", 8000 * 2);
    AddCart("502", "Two", 8000 * 2);
    cSplit split;
    split.ReadSettings("Studio", 1);

    ASSERT_EQ(split.CartGroupPlay(5, 0), 1);
    // The first position written moves every group into the group file.
    EXPECT_EQ(ReadFile(kGroupFile),
              "[General]\r\nReloadNeeded=0\r\n"
              "[CartGroup5]\r\nLastItemPlayed=1\r\nHDReference1=501\r\nHDReference2=502\r\n"
              "[CartGroup6]\r\nHDReference1=601\r\n");

    // Another program edits the file meanwhile and asks for a reload; a position written now
    // changes that one key and leaves its edits and its request alone.
    IniRegistryHelper::WriteIniString("CartGroup6", "HDReference2", "602", Path(kGroupFile));
    IniRegistryHelper::WriteIniString("General", "ReloadNeeded", "1", Path(kGroupFile));

    // The settings are read again (the settings dialogs do so): the rotation stays where it is.
    split.ReadSettings("Studio", 1);
    EXPECT_EQ(split.CartGroupSplit(5)->LastItemPlayed, 1);
    ASSERT_EQ(split.CartGroupPlay(5, 0), 1);
    EXPECT_EQ(PlayerOf(split, 2)->CurrentHDItem()->Reference(), "502");
    EXPECT_EQ(IniRegistryHelper::ReadIniInt("CartGroup5", "LastItemPlayed", 0, Path(kGroupFile)), 2);
    EXPECT_EQ(IniRegistryHelper::ReadIniString("CartGroup6", "HDReference2", "", Path(kGroupFile)), "602");
    EXPECT_EQ(IniRegistryHelper::ReadIniInt("General", "ReloadNeeded", 0, Path(kGroupFile)), 1);
    split.TerminateAudio();
}

TEST_F(cSplitCartGroupsTest, WritesGroupsInOrderWithOnlyTheKeysThatHoldSomething) {
    WriteFile(kGroupFile,
              "; edited by the scheduler\r\n[General]\r\nReloadNeeded=0\r\n"
              "[CartGroup9]\r\nLastItemPlayed=1\r\nHDReference1=91\r\nHDReference2=92\r\nNote=old\r\n"
              "[CartGroup3]\r\nHDReference1=31\r\n"
              "[Other]\r\nKey=kept\r\n");
    cSplit split;
    split.ReadSettings("Studio", 1);
    // Group 9 emptied, group 3 played, group 12 given carts but never played.
    split.CartGroupSplit(9)->HDReferences.clear();
    split.CartGroupSplit(9)->SetLastGroupItemPlayed(0);
    split.CartGroupSplit(3)->SetLastGroupItemPlayed(1);
    split.CartGroupSplit(12)->HDReferences = {"1201", "1202"};

    ASSERT_TRUE(split.WriteCartGroups(false));
    EXPECT_EQ(ReadFile(kGroupFile), "; edited by the scheduler\r\n[General]\r\nReloadNeeded=0\r\n"
                                    "[Other]\r\nKey=kept\r\n"
                                    "[CartGroup3]\r\nLastItemPlayed=1\r\nHDReference1=31\r\n"
                                    "[CartGroup12]\r\nHDReference1=1201\r\nHDReference2=1202\r\n");

    ASSERT_TRUE(split.WriteCartGroups(true));
    EXPECT_EQ(IniRegistryHelper::ReadIniString("General", "ReloadNeeded", "", Path(kGroupFile)), "1");
}

TEST_F(cSplitCartGroupsTest, AGroupsSectionRepeatedInAnotherCaseNeitherGrowsTheRotationNorStays) {
    WriteFile(kGroupFile, "[CartGroup5]\r\nLastItemPlayed=1\r\nHDReference1=101\r\nHDReference2=102\r\n"
                          "[CARTGROUP5]\r\nLastItemPlayed=3\r\nHDReference1=201\r\nHDReference2=202\r\n"
                          "HDReference3=203\r\nHDReference4=204\r\n");
    for (int round = 1; round <= 3; ++round) {
        cSplit split;
        split.ReadSettings("Studio", 1);
        // Only the first section counts, however often the file is written.
        ASSERT_EQ(Carts(split, 5), (std::vector<std::string>{"101", "102"})) << round;
        EXPECT_EQ(split.CartGroupSplit(5)->LastItemPlayed, 1) << round;
        ASSERT_TRUE(split.WriteCartGroups(false)) << round;
        EXPECT_EQ(ReadFile(kGroupFile),
                  "[General]\r\nReloadNeeded=0\r\n"
                  "[CartGroup5]\r\nLastItemPlayed=1\r\nHDReference1=101\r\nHDReference2=102\r\n")
            << round;
    }
}

TEST_F(cSplitCartGroupsTest, WithSplitGroupsOffEveryGroupIsEmptyAndAWriteTouchesOnlyTheGeneralSection) {
    const std::string stored =
        "[General]\r\nReloadNeeded=1\r\n[CartGroup2]\r\nLastItemPlayed=1\r\nHDReference1=21\r\n";
    WriteFile(kGroupFile, stored);
    SplitGroupsFeature = false;
    cSplit split;
    split.ReadSettings("Studio", 1);
    EXPECT_TRUE(Carts(split, 2).empty());
    EXPECT_EQ(split.CartGroupSplit(2)->LastItemPlayed, 0);

    ASSERT_TRUE(split.WriteCartGroups(false));
    EXPECT_EQ(ReadFile(kGroupFile),
              "[General]\r\nReloadNeeded=0\r\n[CartGroup2]\r\nLastItemPlayed=1\r\nHDReference1=21\r\n");
}

TEST_F(cSplitCartGroupsTest, AReloadAskedForByAnotherProgramIsDoneOnce) {
    WriteFile(kGroupFile,
              "[General]\r\nReloadNeeded=0\r\n[CartGroup4]\r\nHDReference1=41\r\nHDReference2=42\r\n");
    std::vector<double> randoms = {0.6, 0.9};
    cCartGroupSplit::SetRandomSource([&randoms] {
        const double value = randoms.empty() ? 0.0 : randoms.front();
        if (!randoms.empty()) {
            randoms.erase(randoms.begin());
        }
        return value;
    });
    cSplit split;
    split.ReadSettings("Studio", 1);
    split.CartGroupSplit(4)->SetLastGroupItemPlayed(1);
    EXPECT_FALSE(split.CheckForCGUpdates());
    EXPECT_EQ(split.CartGroupSplit(4)->LastItemPlayed, 1);
    // State only this program holds: a random pick cued from the old carts, and carts of a
    // group the file does not name.
    EXPECT_EQ(split.CartGroupSplit(4)->GetNextToCue(1), 2);
    split.CartGroupSplit(5)->HDReferences = {"501"};

    // The other program's edit: new carts, its own position, and the request.
    WriteFile(
        kGroupFile,
        "[General]\r\nReloadNeeded=1\r\n"
        "[CartGroup4]\r\nLastItemPlayed=2\r\nHDReference1=43\r\nHDReference2=44\r\nHDReference3=45\r\n");
    EXPECT_TRUE(split.CheckForCGUpdates());
    EXPECT_EQ(Carts(split, 4), (std::vector<std::string>{"43", "44", "45"}));
    EXPECT_EQ(split.CartGroupSplit(4)->LastItemPlayed, 2);
    // The rotations are the file's alone: the pick cued from the old carts is forgotten, so
    // the play draws afresh from the new ones, and the group the file leaves out is empty.
    EXPECT_EQ(split.CartGroupSplit(4)->GetNextToPlay(1), 3);
    EXPECT_TRUE(Carts(split, 5).empty());
    EXPECT_EQ(IniRegistryHelper::ReadIniString("General", "ReloadNeeded", "", Path(kGroupFile)), "0");
    EXPECT_FALSE(split.CheckForCGUpdates());
}

TEST_F(cSplitCartGroupsTest, ASplitThatHasNotReadItsSettingsHasNoFileToCheckOrWrite) {
    WriteFile(kGroupFile, "[General]\r\nReloadNeeded=1\r\n");
    cSplit split;
    EXPECT_TRUE(split.CartGroupsFileName().empty());
    EXPECT_FALSE(split.CheckForCGUpdates());
    EXPECT_FALSE(split.WriteCartGroups(false));
    EXPECT_EQ(ReadFile(kGroupFile), "[General]\r\nReloadNeeded=1\r\n");
    // The rotations exist from the start, empty.
    ASSERT_NE(split.CartGroupSplit(400), nullptr);
    EXPECT_TRUE(Carts(split, 400).empty());
}

TEST_F(cSplitCartGroupsTest, AFileThatCannotBeReplacedIsReportedAndLeftAsItWas) {
    cSplit split;
    split.ReadSettings("Studio", 1);
    split.CartGroupSplit(1)->HDReferences = {"11"};
    // A folder where the file should be: nothing can be renamed over it.
    std::filesystem::create_directories(Path(kGroupFile));
    EXPECT_FALSE(split.WriteCartGroups(false));
    EXPECT_TRUE(FileHelper::FolderExists(Path(kGroupFile)));
}

} // namespace
