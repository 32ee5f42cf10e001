// Split<N>.ini: defaults, the round trip, the folders and the names of the day's files, and
// the split settings dialog with the break the split comes back to afterwards.
#include "SplitTest.h"

#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/fakes/FakeSettingsDialogs.h"
#include "support/fakes/FakeSplitsServices.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using cSplitSettingsTest = SplitTest;

TEST_F(cSplitSettingsTest, MissingFileGivesDefaultsAndCreatesTheWorkingFolder) {
    cSplit split;
    // The result is false because no source folder is set, yet the defaults are filled in all the
    // same. An empty profile name becomes Profile1.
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
    // Split numbers start at 1, so 0 is refused even with a valid profile.
    EXPECT_FALSE(split.ReadSettings("Studio", 0));
}

TEST_F(cSplitSettingsTest, WriteThenReadKeepsEveryKey) {
    cSplit split;
    split.ReadSettings("Studio", 2);
    split.SplitName = "North";
    split.TXChainCode = "N1";
    // The variable is not set at this point. It is written as it stands and not replaced by its
    // value of the moment.
    split.LogSourceDirectoryRaw = "%LUMORA_TEST_SRC%\\logs";
    split.AudioHDOffset = -100;
    split.KVTServerName = "kvt";
    split.KVTControlPort = 4;
    ASSERT_TRUE(split.WriteSettings("Studio", 2));

    const std::string file = ToolDataFolder + "/Split2.ini";
    const std::string text = ReadFile("Profiles/Studio/Lumora Network v4.5/Split2.ini");
    // A key without a value is written too, and the lines end in CRLF. The sections must follow in
    // the order General, LogFiles, Audio, KVT.
    EXPECT_NE(text.find("Prefix=\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Extension=log\r\n"), std::string::npos);
    EXPECT_NE(text.find("HDOffset=-100\r\n"), std::string::npos);
    EXPECT_LT(text.find("[General]"), text.find("[LogFiles]"));
    EXPECT_LT(text.find("[LogFiles]"), text.find("[Audio]"));
    EXPECT_LT(text.find("[Audio]"), text.find("[KVT]"));

    cSplit again;
    // ReadSettings returns true only if the source folder can be found, so the variable has to
    // lead to a real folder during the read. The raw text is compared after the variable is gone.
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
    // The settings are not read again between the two calls. The new value shows at once because
    // the variable is replaced each time a name is asked for, and the backslash becomes a slash.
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

    // Two letters give a day or month with a leading zero and one letter gives it without: 14
    // March 2025 is 14-3-25 for d-m-yy. Capitals count as small letters, and other characters such
    // as _x are copied.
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
    // The dot stays even when the extension is empty.
    EXPECT_EQ(split.GetLogFileName(kDay, false), "AD250314.");
}

TEST_F(cSplitSettingsTest, NamePartsThatLeaveTheFolderAreRefused) {
    cSplit split;
    split.ReadSettings("Studio", 1);
    // Each case spoils one part of the name: prefix, suffix, extension or date pattern. A
    // separator in any of them could lead out of the log folder.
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
        // The functions that put the folder in front must also return an empty string, not the
        // bare folder, which a caller could take for a file.
        EXPECT_EQ(split.GetDestLogFileName(kDay, false), "");
        EXPECT_EQ(split.GetSourceLogFileName(kDay, false), "");
    }
}

TEST_F(cSplitSettingsTest, LogFeatureOffNeitherReadsNorWritesTheLogKeys) {
    LogFeature = false;
    cSplit split;
    // True without a source folder, unlike the first test: with the log feature off the folder is
    // not needed.
    EXPECT_TRUE(split.ReadSettings("Studio", 4));
    EXPECT_EQ(split.LogFileExtension, "");
    // Set by hand so that there is a value which the write could let through. The whole LogFiles
    // section must still be missing.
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

// The coordinator's break dates as the test chooses them.
class CoordinatorDates : public FakeSplitsServices {
public:
    // The second -1 stands for no current break. A test that leaves this default makes the split
    // go on and ask for the first break.
    SDate Current{0, -1.0f};
    SDate First{0, 0.0f};
    // Records each start asked for, so that a test can also prove that the question was never put.
    // It is mutable because GetFirstBreak is const.
    mutable std::vector<SDate> FirstAsked;
    SDate GetCurrentBreakDate() const override { return Current; }
    SDate GetFirstBreak(const SDate& start) const override {
        FirstAsked.push_back(start);
        return First;
    }
};

// A split with fresh default settings, a dialog that types for the user and a source log with
// breaks at 09:00 and 11:00, one on each side of the clock's 10:00. The index of the current break
// therefore tells which rule chose it.
class cSplitDisplaySettingsTest : public SplitTest {
protected:
    void SetUp() override {
        SplitTest::SetUp();
        SettingsDialogs = &m_dialogs;
        m_today = DateTimeHelper::NowSD().Day; // 14 December 2026, 10:00
        AddCart("6", "Nine", 8000 * 20);
        AddCart("7", "Eleven", 8000 * 20);
        WriteFile("src/AD261214.log", Line(32400, "6") + "\r\n" + Line(39600, "7"));
        WriteFile("work/.keep", ""); // the dialog creates the folders it is given
        m_split = std::make_unique<cSplit>();
        m_split->ReadSettings("Studio", 1);
        // Added after the first read, so that the events of the setup are not counted.
        m_split->AddEventHandler(&m_events);
    }
    void TearDown() override {
        // The split goes first, while the dialog and the event handler it knows are still there.
        // The global pointer is cleared next, before the dialog it points to is destroyed.
        m_split.reset();
        SettingsDialogs = nullptr;
        SplitTest::TearDown();
    }

    // What the user types into the dialog: the folders and the file names of the day's logs.
    void EditFolders() {
        m_dialogs.EditSplit = [this](cSplit& split) {
            split.SplitName = "North";
            split.LogSourceDirectoryRaw = Path("src");
            split.LogDestinationDirectoryRaw = Path("work");
            split.LogFilePrefix = "AD";
        };
    }

    // Counts the applied settings and keeps the jump flag of each display update, so a test can
    // see both whether and how the display was told.
    struct Events : cSplitEvents {
        int32_t SettingsChanges = 0;
        std::vector<bool> Displays;
        void SettingsChanged() override { ++SettingsChanges; }
        void UpdateDisplay(bool& JumpToCurrentBreak) override { Displays.push_back(JumpToCurrentBreak); }
    };

    FakeSettingsDialogs m_dialogs;
    std::unique_ptr<cSplit> m_split;
    Events m_events;
    int32_t m_today = 0;
};

TEST_F(cSplitDisplaySettingsTest, CancelledChangesNothing) {
    EditFolders();
    m_dialogs.ConfirmSplit = false;
    EXPECT_FALSE(m_split->DisplaySettings());
    EXPECT_EQ(m_dialogs.Calls, std::vector<std::string>{"Split"});
    // The dialog did make its edits, but they must not show in the split before they are
    // confirmed.
    EXPECT_EQ(m_split->SplitName, "Split 1");
    EXPECT_FALSE(FileHelper::FileExists(m_split->SettingsFileName()));
    EXPECT_EQ(m_events.SettingsChanges, 0);
    EXPECT_TRUE(m_events.Displays.empty());

    SettingsDialogs = nullptr; // no dialog can be shown
    EXPECT_FALSE(m_split->DisplaySettings());
}

TEST_F(cSplitDisplaySettingsTest, ConfirmedWritesReopensTodayAndCuesTheCoordinatorsFirstBreak) {
    CoordinatorDates coordinator;
    coordinator.First = {m_today, 39600};
    EditFolders();
    EXPECT_TRUE(m_split->DisplaySettings());
    ASSERT_EQ(coordinator.FirstAsked.size(), 1u);
    EXPECT_EQ(coordinator.FirstAsked[0].Day, m_today);
    // The search starts at the present time, 10:00, so the 09:00 break is passed over and the one
    // at 11:00 is cued, break 2.
    EXPECT_EQ(coordinator.FirstAsked[0].Seconds, 36000);

    EXPECT_NE(
        ReadFile("Profiles/Studio/Lumora Network v4.5/Split1.ini").find("SourceDirectory=" + Path("src")),
        std::string::npos);
    EXPECT_EQ(ReadFile("work/AD261214.log"), ReadFile("src/AD261214.log"));
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 2);
    ASSERT_EQ(m_split->CurrentBreak()->Count(), 1);
    EXPECT_EQ(m_split->CurrentBreak()->Item(1)->HDReference(), "7");
    EXPECT_EQ(m_events.SettingsChanges, 1);
    ASSERT_FALSE(m_events.Displays.empty());
    EXPECT_TRUE(m_events.Displays.back());
}

TEST_F(cSplitDisplaySettingsTest, TheSplitsOwnBreakComesFirst) {
    CoordinatorDates coordinator;
    // Both dates of the coordinator name 09:00, so ending on break 2 at 11:00 can only come from
    // the split's own position.
    coordinator.Current = {m_today, 32400};
    coordinator.First = {m_today, 32400};
    EditFolders();
    m_dialogs.EditSplit(*m_split);
    m_split->OpenLogFileByDate(m_today);
    ASSERT_TRUE(m_split->BreakCueSD({m_today, 39600}, true, false));
    m_dialogs.EditSplit = [](cSplit& split) { split.SplitName = "South"; };
    EXPECT_TRUE(m_split->DisplaySettings());
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 2);
    EXPECT_EQ(m_split->CurrentBreak()->Item(1)->HDReference(), "7");
    EXPECT_TRUE(coordinator.FirstAsked.empty());

    // A time the split waits at with no break is the time it comes back to.
    m_split->BreakClearAt({m_today, 37800}, false);
    EXPECT_TRUE(m_split->DisplaySettings());
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 0);
    EXPECT_EQ(m_split->GetCurrentBreakDate().Seconds, 37800);
    EXPECT_TRUE(coordinator.FirstAsked.empty());
}

TEST_F(cSplitDisplaySettingsTest, WithoutABreakOfItsOwnTheCoordinatorsCurrentBreakIsTaken) {
    CoordinatorDates coordinator;
    coordinator.Current = {m_today, 32400};
    // A different break from the current one, so that index 1 proves which of the two dates was
    // used.
    coordinator.First = {m_today, 39600};
    EditFolders();
    EXPECT_TRUE(m_split->DisplaySettings());
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 1);
    ASSERT_EQ(m_split->CurrentBreak()->Count(), 1);
    EXPECT_EQ(m_split->CurrentBreak()->Item(1)->HDReference(), "6");
    EXPECT_TRUE(coordinator.FirstAsked.empty());
}

TEST_F(cSplitDisplaySettingsTest, NoBreakAnywhereKeepsTheLogJustOpened) {
    GeneralHelper::SetDebugLevel(-1);
    EditFolders();
    EXPECT_TRUE(m_split->DisplaySettings()); // no coordinator at all
    // The log has been opened even though nothing could be cued: both breaks are there and the
    // split stands on today.
    EXPECT_EQ(m_split->BreakCount(), 2);
    EXPECT_EQ(m_split->GetCurrentBreakDate().Day, m_today);
    EXPECT_FALSE(Traced("(1) Exit: Couldn't open new log file"));
}

// The file cannot take the edits: the dialog is told which file and why, the split keeps the
// values its file holds and nothing is applied; OK again once the file takes them saves them.
TEST_F(cSplitDisplaySettingsTest, EditsThatCannotBeSavedAreNamedAndKeptOutOfTheSplit) {
    // Taken now because the split is destroyed and made anew in each case, while the callbacks go
    // on using the path.
    const std::string file = m_split->SettingsFileName();
    const struct {
        const char* name;
        std::function<void()> fail;
        std::function<void()> mend;
        const char* reason;
    } cases[] = {
        {"full disk", [&] { FileHelper::FailWritesForTests(file); },
         [] { FileHelper::FailWritesForTests(""); }, "No space left on device"},
        {"a folder in its place", [&] { std::filesystem::create_directories(file); },
         [&] { std::filesystem::remove_all(file); }, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A split set up afresh: no settings file and no working log yet.
        m_split.reset();
        std::filesystem::remove(file);
        std::filesystem::remove(Path("work/AD261214.log"));
        m_split = std::make_unique<cSplit>();
        m_split->ReadSettings("Studio", 1);
        m_split->AddEventHandler(&m_events);
        m_dialogs.SaveProblems.clear();
        m_events.SettingsChanges = 0;
        c.fail();
        EditFolders();
        // Without a retry the user gives up after the failed save, so DisplaySettings returns
        // false and reports one problem.
        m_dialogs.RetryAfterFailedSave = nullptr;
        EXPECT_FALSE(m_split->DisplaySettings());
        ASSERT_EQ(m_dialogs.SaveProblems.size(), 1u);
        const std::string& problem = m_dialogs.SaveProblems[0];
        // rfind from position 0 finds the text only at the very start, so this checks how the
        // message begins.
        EXPECT_EQ(problem.rfind("The settings of split 1 could not be saved:\n", 0), 0u) << problem;
        EXPECT_NE(problem.find(file), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        EXPECT_NE(problem.find("The edits are kept"), std::string::npos) << problem;
        EXPECT_NE(m_split->LastSettingsProblem().find(file), std::string::npos);
        // The split goes on as its file says: no edit reached it, and nothing was applied.
        EXPECT_EQ(m_split->SplitName, "Split 1");
        EXPECT_EQ(m_split->LogSourceDirectoryRaw, "");
        EXPECT_EQ(m_events.SettingsChanges, 0);
        EXPECT_EQ(m_split->BreakCount(), 0);

        // The user mends the cause and presses OK again: the same edits are saved and applied.
        m_dialogs.SaveProblems.clear();
        // Called after the failed save. It mends the cause and returns true, which stands for
        // pressing OK again with the same edits.
        m_dialogs.RetryAfterFailedSave = [&] {
            c.mend();
            return true;
        };
        // The cause from the first half is still there, and setting it a second time does no harm.
        // The first attempt fails and the second succeeds, which makes exactly one problem.
        c.fail();
        EXPECT_TRUE(m_split->DisplaySettings());
        EXPECT_EQ(m_dialogs.SaveProblems.size(), 1u);
        EXPECT_EQ(m_split->SplitName, "North");
        EXPECT_EQ(m_split->LastSettingsProblem(), "");
        EXPECT_NE(ReadFile("Profiles/Studio/Lumora Network v4.5/Split1.ini").find("SplitName=North"),
                  std::string::npos);
        EXPECT_EQ(m_events.SettingsChanges, 1);
        EXPECT_EQ(m_split->BreakCount(), 2);
        // The callback refers to this case's c, so it is dropped before the loop moves on.
        m_dialogs.RetryAfterFailedSave = nullptr;
    }
}

// OK while a break plays: the settings are saved at once, but today's log is not opened again
// nor the break cued again (either would close the log player mid-advert) until no break plays
// on the station; the operator is told so.
TEST_F(cSplitDisplaySettingsTest, ConfirmedDuringABreakAreAppliedOnceItHasEnded) {
    CoordinatorDates coordinator;
    coordinator.Current = {m_today, 39600};
    EditFolders();
    m_dialogs.EditSplit(*m_split);
    ASSERT_TRUE(m_split->BreakCueSD({m_today, 32400}, true, false));
    // The break counts as running for the whole station. The split itself is only cued, and its
    // settings have to wait all the same.
    coordinator.Running = true;
    m_events.SettingsChanges = 0;
    m_events.Displays.clear();

    m_dialogs.EditSplit = [](cSplit& split) { split.SplitName = "South"; };
    EXPECT_TRUE(m_split->DisplaySettings());
    EXPECT_TRUE(m_split->SettingsWaiting());
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, m_split->SettingsWaitMessage());
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Information);
    EXPECT_NE(ReadFile("Profiles/Studio/Lumora Network v4.5/Split1.ini").find("SplitName=South"),
              std::string::npos);
    EXPECT_EQ(m_events.SettingsChanges, 0);
    EXPECT_TRUE(m_events.Displays.empty());
    // Still on the 09:00 break although the coordinator names 11:00: as long as the settings wait,
    // nothing is cued again.
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 1);
    // Trying too early changes nothing and leaves the settings waiting, so the call can be
    // repeated until the break has ended.
    EXPECT_FALSE(m_split->ApplyWaitingSettings());

    // The break has ended and the station has moved on to the next one: that is the break
    // the split is cued on again, never the one that has just aired.
    coordinator.Running = false;
    ASSERT_TRUE(m_split->BreakCueSD({m_today, 39600}, false, false));
    EXPECT_TRUE(m_split->ApplyWaitingSettings());
    EXPECT_FALSE(m_split->SettingsWaiting());
    EXPECT_EQ(m_events.SettingsChanges, 1);
    // The split is cued on the break it stands on when the settings are applied, 11:00, not on the
    // one from the time of the OK.
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 2);
    EXPECT_EQ(m_split->CurrentBreak()->Item(1)->HDReference(), "7");
    EXPECT_FALSE(m_split->ApplyWaitingSettings()) << "applied once";
    EXPECT_EQ(m_events.SettingsChanges, 1);
}

} // namespace
