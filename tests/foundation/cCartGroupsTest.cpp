// The split-group definitions in CartGroups.ini: layout, defaults, the Settings.ini fallback
// and the reload request of another program.
#include "foundation/cCartGroups.h"
#include "foundation/FoundationGlobals.h"
#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/FifoInPlace.h"
#include "support/TestDataRoot.h"

#include <unistd.h>

namespace {

class cCartGroupsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        FoundationGlobals::ResetForTests();
        ToolDataFolder = Path("Profile1/Lumora Network v4.5");
        WriteFile("Profile1/Lumora Network v4.5/Settings.ini", "[General]\r\nNumberSplits=2\r\n");
    }
    void TearDown() override {
        FoundationGlobals::ResetForTests();
        PlatformTest::TearDown();
    }

    std::string IniFile() const { return Path("Profile1/Lumora Network v4.5/CartGroups.ini"); }
    std::string CartGroupsText() const { return ReadFile("Profile1/Lumora Network v4.5/CartGroups.ini"); }

    cCartGroups Groups;
};

TEST_F(cCartGroupsTest, NothingExistsOrIsWrittenBeforeTheFirstRead) {
    EXPECT_EQ(Groups.CartGroup(1), nullptr);
    EXPECT_EQ(Groups.CartGroupRangeName(1), "");
    EXPECT_FALSE(Groups.WriteCartGroupInfo(false));
    EXPECT_FALSE(Groups.CheckForCGUpdates());
    EXPECT_EQ(CartGroupsText(), "");
}

TEST_F(cCartGroupsTest, DefaultsAndRangeLimits) {
    ASSERT_TRUE(Groups.ReadCartGroupInfo());
    EXPECT_EQ(Groups.CartGroupRangeName(1), "Groups 1 to 20");
    EXPECT_EQ(Groups.CartGroupRangeName(7), "Groups 121 to 140");
    EXPECT_EQ(Groups.CartGroupRangeName(20), "Groups 381 to 400");
    EXPECT_EQ(Groups.CartGroupRangeName(0), "");
    EXPECT_EQ(Groups.CartGroupRangeName(21), "");
    Groups.SetCartGroupRangeName(21, "Ignored");
    Groups.SetCartGroupRangeName(0, "Ignored");
    EXPECT_EQ(Groups.CartGroup(0), nullptr);
    EXPECT_EQ(Groups.CartGroup(401), nullptr);
    ASSERT_NE(Groups.CartGroup(400), nullptr);
    EXPECT_EQ(Groups.CartGroup(400)->GroupName, "");
    EXPECT_EQ(Groups.CartGroup(400)->RequiredLength, 0.0f);

    // A fresh write holds only the reload flag.
    ASSERT_TRUE(Groups.WriteCartGroupInfo(false));
    EXPECT_EQ(CartGroupsText(), "[General]\r\nReloadNeeded=0\r\n");
}

TEST_F(cCartGroupsTest, WritesOnlyWhatDiffersFromTheDefaultsAndReadsItBack) {
    WriteFile("Profile1/Lumora Network v4.5/CartGroups.ini",
              "[CartGroup9]\r\nName=\r\nStray=1\r\n[CartGroupRanges]\r\nName2=Old\r\n");
    ASSERT_TRUE(Groups.ReadCartGroupInfo());
    EXPECT_EQ(Groups.CartGroupRangeName(2), "Old");
    Groups.SetCartGroupRangeName(2, "Groups 21 to 40"); // its own default: no key
    Groups.SetCartGroupRangeName(3, "Groups 21 to 40"); // not its default: kept
    auto news = Groups.CartGroup(5);
    news->GroupName = "News";
    news->Mute = -1;
    news->SelectionMode = 1;
    news->RequiredLength = 30.0f;
    Groups.CartGroup(6)->SelectionMode = 2;
    Groups.CartGroup(7)->RequiredLength = 1.5f;

    ASSERT_TRUE(Groups.WriteCartGroupInfo(true));
    EXPECT_EQ(CartGroupsText(),
              "[CartGroupRanges]\r\nName3=Groups 21 to 40\r\n"
              "[General]\r\nReloadNeeded=1\r\n"
              "[CartGroup5]\r\nName=News\r\nMute=-1\r\nSelectionMode=1\r\nRequiredLengthms=30000\r\n"
              "[CartGroup7]\r\nRequiredLengthms=1500\r\n");

    cCartGroups again;
    ASSERT_TRUE(again.ReadCartGroupInfo());
    EXPECT_EQ(again.CartGroupRangeName(2), "Groups 21 to 40");
    EXPECT_EQ(again.CartGroupRangeName(3), "Groups 21 to 40");
    EXPECT_EQ(again.CartGroup(5)->GroupName, "News");
    EXPECT_EQ(again.CartGroup(5)->Mute, -1);
    EXPECT_EQ(again.CartGroup(5)->SelectionMode, 1);
    EXPECT_EQ(again.CartGroup(5)->RequiredLength, 30.0f);
    EXPECT_EQ(again.CartGroup(6)->SelectionMode, 0);
    EXPECT_EQ(again.CartGroup(7)->RequiredLength, 1.5f);
}

TEST_F(cCartGroupsTest, MissingOrEmptyFileFallsBackToSettingsIni) {
    WriteFile("Profile1/Lumora Network v4.5/Settings.ini",
              "[General]\r\nNumberSplits=2\r\n[CartGroup12]\r\nName=Jingles\r\nRequiredLengthms=12345.9\r\n"
              "[CartGroupRanges]\r\nName1=Morning\r\n");
    for (const bool emptyFile : {false, true}) {
        if (emptyFile) {
            WriteFile("Profile1/Lumora Network v4.5/CartGroups.ini", "");
        }
        cCartGroups groups;
        ASSERT_TRUE(groups.ReadCartGroupInfo());
        EXPECT_EQ(groups.FileName(), IniFile());
        EXPECT_EQ(groups.CartGroup(12)->GroupName, "Jingles") << emptyFile;
        EXPECT_EQ(groups.CartGroup(12)->RequiredLength, 12.345f); // whole milliseconds only
        EXPECT_EQ(groups.CartGroupRangeName(1), "Morning");
    }

    // The first write moves the definitions into their own file.
    ASSERT_TRUE(Groups.ReadCartGroupInfo());
    ASSERT_TRUE(Groups.WriteCartGroupInfo(false));
    EXPECT_EQ(IniRegistryHelper::ReadIniString("CartGroup12", "Name", "", IniFile()), "Jingles");
    EXPECT_EQ(IniRegistryHelper::ReadIniString("CartGroupRanges", "Name1", "", IniFile()), "Morning");
}

TEST_F(cCartGroupsTest, AReloadRequestIsHonouredOnce) {
    ASSERT_TRUE(Groups.ReadCartGroupInfo());
    ASSERT_TRUE(Groups.WriteCartGroupInfo(false));
    EXPECT_FALSE(Groups.CheckForCGUpdates());
    const auto before = Groups.CartGroup(3);

    // Another program edits the file and asks for a reload.
    ASSERT_TRUE(IniRegistryHelper::WriteIniString("CartGroup3", "Name", "Traffic", IniFile()));
    ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "ReloadNeeded", "1", IniFile()));

    EXPECT_TRUE(Groups.CheckForCGUpdates());
    EXPECT_EQ(Groups.CartGroup(3)->GroupName, "Traffic");
    EXPECT_EQ(before->GroupName, ""); // a record kept across the reload holds the old values
    EXPECT_EQ(IniRegistryHelper::ReadIniString("General", "ReloadNeeded", "", IniFile()), "0");
    EXPECT_FALSE(Groups.CheckForCGUpdates());
}

TEST_F(cCartGroupsTest, AFailedWriteIsReportedAndLeavesTheOldFileWhole) {
    ASSERT_TRUE(Groups.ReadCartGroupInfo());
    ASSERT_TRUE(Groups.WriteCartGroupInfo(false));
    const std::string before = CartGroupsText();
    Groups.CartGroup(1)->GroupName = "Changed";
    Groups.SetCartGroupRangeName(1, "Changed");

    FileHelper::FailWritesForTests("CartGroups.ini");
    EXPECT_FALSE(Groups.WriteCartGroupInfo(false));
    FileHelper::FailWritesForTests("");
    EXPECT_EQ(CartGroupsText(), before);
}

TEST_F(cCartGroupsTest, AFileThatCannotBeReplacedIsReportedAsFailed) {
    ASSERT_TRUE(Groups.ReadCartGroupInfo());
    // A folder standing where the file must go cannot be replaced by any user.
    ASSERT_EQ(mkdir(IniFile().c_str(), 0755), 0);
    Groups.CartGroup(1)->GroupName = "Changed";
    EXPECT_FALSE(Groups.WriteCartGroupInfo(false));
}

// A FIFO where the split groups file stands (as a file on a share that stopped answering stands
// there): the groups are read from the settings as when the file is missing, the check for
// another program's reload request finds none, and a write is refused, all without waiting for
// a writer or a reader that never comes; the FIFO is not replaced by a file of its own.
TEST_F(cCartGroupsTest, AGroupsFileThatIsAFifoIsNeverWaitedOn) {
    WriteFile("Profile1/Lumora Network v4.5/Settings.ini",
              "[General]\r\nNumberSplits=2\r\n[CartGroup3]\r\nName=Traffic\r\n");
    FifoInPlace fifo(IniFile(), Root());
    std::string whyNot;
    ASSERT_TRUE(fifo.Made(whyNot)) << whyNot;
    EXPECT_TRUE(fifo.EndsWithoutWaiting([&] {
        ASSERT_TRUE(Groups.ReadCartGroupInfo());
        ASSERT_NE(Groups.CartGroup(3), nullptr);
        EXPECT_EQ(Groups.CartGroup(3)->GroupName, "Traffic");
        EXPECT_FALSE(Groups.CheckForCGUpdates());
        EXPECT_FALSE(Groups.WriteCartGroupInfo(true));
    })) << "it waited on the FIFO";
    EXPECT_TRUE(FileHelper::HoldsNoRegularFile(IniFile()));
}

} // namespace
