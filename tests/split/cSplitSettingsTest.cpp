// Split<N>.ini: defaults, the round trip, the folders and the names of the day's files.
#include "SplitTest.h"

#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"

#include <cstdlib>

namespace {

using cSplitSettingsTest = SplitTest;

TEST_F(cSplitSettingsTest, MissingFileGivesDefaultsAndCreatesTheWorkingFolder) {
    cSplit split;
    EXPECT_FALSE(split.ReadSettings("", 3)); // no source folder
    EXPECT_EQ(split.SplitProfileName(), "Profile1");
    EXPECT_EQ(split.SplitNumber(), 3);
    EXPECT_EQ(split.SettingsFileName(), ToolDataFolder + "/Split3.ini");
    EXPECT_EQ(split.SplitName, "Split 3");
    EXPECT_EQ(split.LogDestinationDirectoryRaw, ToolDataFolder + "/Split 3 LogFiles");
    EXPECT_TRUE(FileHelper::FolderExists(ToolDataFolder + "/Split 3 LogFiles"));
    EXPECT_EQ(split.LogFileExtension, "log");
    EXPECT_EQ(split.LogFileRecExtension, "rec");
    EXPECT_EQ(split.LogFileDateFormat, "yymmdd");
    EXPECT_EQ(split.KVTControlPort, 1);
    EXPECT_EQ(split.AudioHDOffset, 0);
    EXPECT_FALSE(split.ReadSettings("Studio", 0));
}

TEST_F(cSplitSettingsTest, WriteThenReadKeepsEveryKey) {
    cSplit split;
    split.ReadSettings("Studio", 2);
    split.SplitName = "North";
    split.TXChainCode = "N1";
    split.LogSourceDirectoryRaw = "%LUMORA_TEST_SRC%\\logs";
    split.AudioHDOffset = -100;
    split.KVTServerName = "kvt";
    split.KVTControlPort = 4;
    ASSERT_TRUE(split.WriteSettings("Studio", 2));

    const std::string file = ToolDataFolder + "/Split2.ini";
    const std::string text = ReadFile("Profiles/Studio/Lumora Network v4.5/Split2.ini");
    EXPECT_NE(text.find("Prefix=\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Extension=log\r\n"), std::string::npos);
    EXPECT_NE(text.find("HDOffset=-100\r\n"), std::string::npos);
    EXPECT_LT(text.find("[General]"), text.find("[LogFiles]"));
    EXPECT_LT(text.find("[LogFiles]"), text.find("[Audio]"));
    EXPECT_LT(text.find("[Audio]"), text.find("[KVT]"));

    cSplit again;
    setenv("LUMORA_TEST_SRC", Path("src").c_str(), 1);
    EXPECT_TRUE(again.ReadSettings("Studio", 2));
    unsetenv("LUMORA_TEST_SRC");
    EXPECT_EQ(again.SplitName, "North");
    EXPECT_EQ(again.TXChainCode, "N1");
    EXPECT_EQ(again.AudioHDOffset, -100);
    EXPECT_EQ(again.KVTServerName, "kvt");
    EXPECT_EQ(again.KVTControlPort, 4);
    EXPECT_EQ(again.LogSourceDirectoryRaw, "%LUMORA_TEST_SRC%\\logs");
    EXPECT_EQ(IniRegistryHelper::ReadIniString("LogFiles", "SourceDirectory", "", file),
              "%LUMORA_TEST_SRC%\\logs");
}

TEST_F(cSplitSettingsTest, FoldersAreExpandedAtUse) {
    cSplit split;
    split.ReadSettings("Studio", 1);
    split.LogFilePrefix = "AD";
    split.LogSourceDirectoryRaw = "%LUMORA_TEST_SRC%\\logs";
    setenv("LUMORA_TEST_SRC", "/first", 1);
    EXPECT_EQ(split.GetSourceLogFileName(kDay, false), "/first/logs/AD250314.log");
    setenv("LUMORA_TEST_SRC", "/second", 1);
    EXPECT_EQ(split.GetSourceLogFileName(kDay, true), "/second/logs/AD250314.rec");
    unsetenv("LUMORA_TEST_SRC");
    EXPECT_EQ(split.LogSourceDirectoryRaw, "%LUMORA_TEST_SRC%\\logs");
}

TEST_F(cSplitSettingsTest, FileNamesOfADay) {
    cSplit split;
    split.ReadSettings("Studio", 1);
    split.LogFilePrefix = "AD";
    EXPECT_EQ(split.GetLogFileName(kDay, false), "AD250314.log");
    EXPECT_EQ(split.GetLogFileName(kDay, true), "AD250314.rec");
    EXPECT_EQ(split.GetDestLogFileName(kDay, false), ToolDataFolder + "/Split 1 LogFiles/AD250314.log");

    const struct {
        const char* pattern;
        const char* name;
    } cases[] = {{"yyyymmdd", "AD20250314.log"},
                 {"d-m-yy", "AD14-3-25.log"},
                 {"DDMMYYYY", "AD14032025.log"},
                 {"yymmdd_x", "AD250314_x.log"}};
    for (const auto& c : cases) {
        split.LogFileDateFormat = c.pattern;
        EXPECT_EQ(split.GetLogFileName(kDay, false), c.name) << c.pattern;
    }
    split.LogFileDateFormat = "yymmdd";
    split.LogFileExtension = "";
    EXPECT_EQ(split.GetLogFileName(kDay, false), "AD250314.");
}

TEST_F(cSplitSettingsTest, NamePartsThatLeaveTheFolderAreRefused) {
    cSplit split;
    split.ReadSettings("Studio", 1);
    const struct {
        const char* prefix;
        const char* suffix;
        const char* extension;
        const char* pattern;
    } cases[] = {{"../", "", "log", "yymmdd"},
                 {"", "a\\b", "log", "yymmdd"},
                 {"", "", "log/../../x", "yymmdd"},
                 {"", "", "log", "yy/mm/dd"}};
    for (const auto& c : cases) {
        split.LogFilePrefix = c.prefix;
        split.LogFileSuffix = c.suffix;
        split.LogFileExtension = c.extension;
        split.LogFileDateFormat = c.pattern;
        EXPECT_EQ(split.GetLogFileName(kDay, false), "") << c.prefix << c.suffix << c.extension << c.pattern;
        EXPECT_EQ(split.GetDestLogFileName(kDay, false), "");
        EXPECT_EQ(split.GetSourceLogFileName(kDay, false), "");
    }
}

TEST_F(cSplitSettingsTest, LogFeatureOffNeitherReadsNorWritesTheLogKeys) {
    LogFeature = false;
    cSplit split;
    EXPECT_TRUE(split.ReadSettings("Studio", 4));
    EXPECT_EQ(split.LogFileExtension, "");
    split.LogFileExtension = "xyz";
    split.WriteSettings("Studio", 4);
    const std::string text = ReadFile("Profiles/Studio/Lumora Network v4.5/Split4.ini");
    EXPECT_EQ(text.find("[LogFiles]"), std::string::npos);
    EXPECT_EQ(text.find("[Audio]"), std::string::npos);
    EXPECT_NE(text.find("[KVT]"), std::string::npos);
}

TEST_F(cSplitSettingsTest, UpdateSettingsRaisesSettingsChanged) {
    struct Counter : cSplitEvents {
        int32_t Changed = 0;
        void SettingsChanged() override { ++Changed; }
    } counter;
    cSplit split;
    split.AddEventHandler(&counter);
    split.ReadSettings("Studio", 1);
    split.UpdateSettings(false);
    EXPECT_EQ(counter.Changed, 2);
    split.RemoveEventHandler(&counter);
}

} // namespace
