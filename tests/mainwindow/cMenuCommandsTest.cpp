// The menu commands: what they refuse, what they cue, what the slaves and the master are told,
// and which items each feature shows.
#include "MainWindowTest.h"

#include "mainwindow/IEditorsServices.h"
#include "mainwindow/cMenuCommands.h"
#include "platform/AppInfo.h"
#include "platform/IniRegistryHelper.h"

#include <gmock/gmock.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Times here are float seconds since midnight, so 10.5f * kHour is 37800, or 10:30. Whole seconds
// of a day are exact in a float, which lets the tests compare them with plain equality.
constexpr float kHour = 3600;

// Stands in for the editor windows by writing one journal line per call. It writes to the
// fixture's own journal, so editor calls, network commands and callbacks share one list and their
// relative order can be checked.
class FakeEditors : public IEditorsServices {
public:
    explicit FakeEditors(std::vector<std::string>& journal) : m_journal(journal) {}

    // The answer the picker will give, set by a test before the command runs. The default of day 0
    // and second 0 is what the jump command takes as a cancelled picker.
    SDate Picked{0, 0};
    // What the command passed to the picker last. These keep their initial values if the picker
    // was not opened.
    SDate PickerStart;
    int16_t PickerFields = 0;

    SDate SelectDate(const SDate& StartDate, int16_t DisplayFields) override {
        PickerStart = StartDate;
        PickerFields = DisplayFields;
        m_journal.push_back("SelectDate");
        return Picked;
    }
    void EditBreak(const SDate& BreakDate) override {
        // Seconds are cut to a whole number to keep the journal text stable: 39600.5 would be
        // written as 39600.
        m_journal.push_back("EditBreak " + std::to_string(BreakDate.Day) + " " +
                            std::to_string(static_cast<int32_t>(BreakDate.Seconds)));
    }
    void DisplayLog(cSplit*, int32_t Day, float Seconds) override {
        m_journal.push_back("DisplayLog " + std::to_string(Day) + " " +
                            std::to_string(static_cast<int32_t>(Seconds)));
    }
    void ShowCartGroupsEditor() override { m_journal.push_back("CartGroupsEditor"); }

private:
    std::vector<std::string>& m_journal;
};

// Joins a menu command object to fakes that write to the shared journal. A test prepares logs and
// the picker's answer, calls a click handler, then reads the journal, the message list and the
// coordinator's current break to see what the command did.
class cMenuCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The menu gets plain addresses of fixture members, so the fixture keeps ownership and
        // these objects must live as long as the menu uses them.
        Menu.Network = &Net;
        Menu.Editors = &Editors;
        Menu.UpdateCartGroupTabs = [this] { Journal.push_back("UpdateCartGroupTabs"); };
        Menu.SetSplitMenuCaptions = [this](int16_t index, const std::string& caption) {
            Journal.push_back("Captions " + std::to_string(index) + " " + caption);
        };
        Menu.OpenDocument = [this](const std::string& file) { Journal.push_back("Open " + file); };
    }

    // Two splits with breaks at 10:00 and 11:00 today, each one five-second cart.
    void TwoSplits() {
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
        for (int16_t n = 1; n <= 2; ++n) {
            WriteLog(n, kDay, Line(10 * kHour, "100") + Line(11 * kHour, "100"), 100);
        }
        LoadProfile(kDay);
        // Setting up and loading the profile may write to the journal as well. Clearing it last
        // means that what a test finds there comes from its own commands.
        Journal.clear();
    }

    float CurrentHour() { return Coordinator().GetCurrentBreakDate().Seconds / kHour; }
    // Builds the journal line expected for a cue on kDay: hour 11 gives "@39600,0" after the day
    // number. The day is fixed, so tests that cue a break of another day spell the line out
    // themselves.
    static std::string CueLine(float hour) {
        return "Net LOG CUE " + std::to_string(kDay) + "@" +
               std::to_string(static_cast<int32_t>(hour * kHour)) + ",0";
    }

    // Declared before Menu, so it is built first and destroyed last, and the pointer that Menu
    // holds to it stays valid for the whole of Menu's life.
    FakeEditors Editors{Journal};
    cMenuCommands Menu;
};

} // namespace

TEST_F(cMenuCommandsTest, JumpCuesTheFirstBreakFromThePickedTimeThenTellsTheSlaves) {
    TwoSplits();
    // 10:30 lies between the two breaks, so the search has to pass over 10:00 and settle on 11:00.
    Editors.Picked = SDate{kDay, 10.5f * kHour};
    Menu.mnuJump_Click();
    EXPECT_EQ(Editors.PickerFields, 7);
    // The picker opens on the break that is current before the jump, here 10:00, and not on the
    // time that is then picked.
    EXPECT_EQ(Editors.PickerStart.Seconds, 10 * kHour);
    EXPECT_EQ(CurrentHour(), 11);
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueLine(11)));
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(cMenuCommandsTest, JumpToAnotherDayCuesTheBreakOfThatDayOnItsLog) {
    TwoSplits();
    // Tomorrow's logs: split 1 has breaks at 09:18:39 and 11:00, split 2 only at 11:00.
    const float nineEighteen = 9 * kHour + 18 * 60 + 39;
    WriteLog(1, kDay + 1, Line(nineEighteen, "100") + Line(11 * kHour, "100"), 100);
    WriteLog(2, kDay + 1, Line(11 * kHour, "100"), 100);
    // The clock stands later in the day than both of tomorrow's breaks, so the jump has to go by
    // day and time together: 09:18:39 tomorrow is still ahead although 11:16 is past it by the
    // clock alone.
    SetNowLocal(2026, 12, 14, 11, 16, 0);
    // 09:18:00 is 33480 seconds and split 1's break is at 33519, so the break is found 39 seconds
    // after the picked time. The cue must carry 33519, not the time picked.
    Editors.Picked = SDate{kDay + 1, 9 * kHour + 18 * 60};

    Menu.mnuJump_Click();

    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_TRUE(
        DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), SDate{kDay + 1, nineEighteen}));
    // Split 2 has no break then: it waits at that time on tomorrow's log with nothing loaded.
    for (int16_t n = 1; n <= 2; ++n) {
        // Both splits have to change to tomorrow's log, including the one without a break at that
        // time, or they would stand on different days.
        EXPECT_EQ(SplitAt(n).CurrentLogFileName, Path(WorkingLog(n, kDay + 1))) << n;
        EXPECT_TRUE(
            DateTimeHelper::IsEqualSD(SplitAt(n).GetCurrentBreakDate(), SDate{kDay + 1, nineEighteen}))
            << n;
    }
    // The count tells a real break from an empty position: split 1 has its one cart loaded, while
    // split 2 has the same date and time but no carts.
    EXPECT_EQ(SplitAt(1).CurrentBreak()->Count(), 1);
    EXPECT_EQ(SplitAt(2).CurrentBreak()->Count(), 0);
    EXPECT_THAT(Journaled("Net "), ElementsAre("Net LOG CUE " + std::to_string(kDay + 1) + "@" +
                                               std::to_string(static_cast<int32_t>(nineEighteen)) + ",0"));
}

TEST_F(cMenuCommandsTest, JumpToATimeOfAnotherDayWithNoBreakAfterItWarnsAndCuesNothing) {
    TwoSplits();
    // Tomorrow's only break is before the time picked; today's 11:00 is no answer.
    WriteLog(1, kDay + 1, Line(9 * kHour, "100"), 100);
    WriteLog(2, kDay + 1, Line(9 * kHour, "100"), 100);
    Editors.Picked = SDate{kDay + 1, 10.5f * kHour};

    Menu.mnuJump_Click();

    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "No Breaks could be found from that time onwards");
    // A failed search must leave the position alone: the current break is still today's 10:00 and
    // split 1 still has today's log open, so the search did not leave the splits on tomorrow's
    // files.
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), SDate{kDay, 10 * kHour}));
    EXPECT_EQ(SplitAt(1).CurrentLogFileName, Path(WorkingLog(1, kDay)));
    // The cue goes out after the warning too and names the break that was kept, so the slaves are
    // told 10:00 again rather than the time that was picked.
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueLine(10)));
}

TEST_F(cMenuCommandsTest, JumpWithNoBreakAfterwardsWarnsAndStillAnnouncesTheUnchangedBreak) {
    TwoSplits();
    // This test writes no log for that day, so the search has no file to find a break in. The
    // result has to be the same as for a log whose breaks are all too early.
    Editors.Picked = SDate{kDay + 5, 23.5f * kHour};
    Menu.mnuJump_Click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "No Breaks could be found from that time onwards");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_EQ(CurrentHour(), 10);
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueLine(10)));
}

TEST_F(cMenuCommandsTest, JumpCancelledOrRefusedCuesAndSendsNothing) {
    TwoSplits();
    Editors.Picked = SDate{0, 0};
    Menu.mnuJump_Click();
    EXPECT_THAT(Journaled("Net "), IsEmpty());
    EXPECT_TRUE(Messages.Messages.empty());

    // While the log runs, the three commands below each refuse with their own message. The picked
    // date and the tag are both valid breaks at 11:00, so the running log is the only reason left
    // for refusing.
    Coordinator().SetLogRunning(true);
    Editors.Picked = SDate{kDay, 11 * kHour};
    Menu.mnuJump_Click();
    Menu.EditLogTag = 11 * kHour;
    Menu.mnuEditSetnext_Click();
    Menu.mnuEditBreak_Click();
    // The running state is put back before the first ASSERT, because a failing ASSERT leaves the
    // test at once and would skip this call.
    Coordinator().SetLogRunning(false);
    // Messages are kept in call order: jump, set next, edit. The cancelled picker earlier added
    // none, so the count is three and not four.
    ASSERT_EQ(Messages.Messages.size(), 3u);
    EXPECT_EQ(Messages.Messages[0].Text, "You cannot Jump while a Break is playing");
    EXPECT_EQ(Messages.Messages[1].Text, "You cannot Change the current break while the Log is playing");
    EXPECT_EQ(Messages.Messages[1].IconKind, MessageService::Icon::Information);
    EXPECT_EQ(Messages.Messages[2].Text, "You cannot edit a break while the Log is playing");
    EXPECT_THAT(Journaled("Net "), IsEmpty());
    EXPECT_EQ(CurrentHour(), 10);
    EXPECT_EQ(IndexOf("SelectDate"), 0); // only the cancelled picker was ever opened
}

TEST_F(cMenuCommandsTest, SetNextAndEditBreakTakeTheCurrentBreaksDayAndThePopUpsSeconds) {
    TwoSplits();
    // A tag of -1 means that the menu holds no break. Both commands then return without a journal
    // line, unlike the refusal of a running log, which is explained to the operator.
    Menu.EditLogTag = -1;
    Menu.mnuEditSetnext_Click();
    Menu.mnuEditBreak_Click();
    EXPECT_THAT(Journal, IsEmpty());

    // Only the seconds are given here, with no day, split or references. The day is therefore
    // taken from the current break, and 39600 seconds becomes 11:00 on kDay.
    Menu.EditLogTag = 11 * kHour;
    Menu.mnuEditSetnext_Click();
    EXPECT_EQ(CurrentHour(), 11);
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueLine(11)));

    Menu.mnuEditBreak_Click();
    EXPECT_THAT(Journaled("EditBreak"), ElementsAre("EditBreak " + std::to_string(kDay) + " 39600"));
}

// The break menu left open while the scheduler delivers a log acts on its break where the log
// now in force holds it, by what it is (the scheduler references that name it alone), and says
// so where that log no longer holds it, changing nothing.
class BreakMenuAfterADeliveryTest : public cMenuCommandsTest {
protected:
    static constexpr float kTen = 10 * kHour;
    static constexpr float kFive = 10 * kHour + 300;

    // Breaks of split n at the times given, each of one 5 s cart under the reference
    // "<time>-<n>" of its original time, so that a break moved keeps its reference.
    static std::string Log(int16_t n, const std::vector<std::pair<float, float>>& breaks) {
        std::string lines;
        for (const auto& [time, original] : breaks) {
            // The pair {36420, 36300} for split 2 gives a line at 10:07 with the reference
            // "36300-2". The first number places the break and the second identifies it, which is
            // how a test moves a break or puts a different one at an old time.
            lines += AdvertLog_FN::MakeLogLineAtTime(time, "", "100", "T",
                                                     std::to_string(static_cast<int32_t>(original)) + "-" +
                                                         std::to_string(n),
                                                     5, false, "", 0) +
                     "\r\n";
        }
        return lines;
    }

    // Both splits hold 10:00 and 10:05; the menu opens on split 2's 10:05 as its view shows it.
    void SetUp() override {
        cMenuCommandsTest::SetUp();
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
        for (int16_t n = 1; n <= 2; ++n) {
            WriteLog(n, kDay, Log(n, {{kTen, kTen}, {kFive, kFive}}), 100);
        }
        LoadProfile(kDay);
        for (int16_t n = 1; n <= 2; ++n) {
            Touch(WorkingLog(n, kDay), -50);
        }
        cSplit& split = SplitAt(2);
        // These four fields are filled by hand in place of opening the menu. They must be taken
        // before a delivery, since they describe the break as it stood when the operator opened
        // the menu.
        Menu.EditLogTag = kFive;
        Menu.EditLogSplit = 2;
        Menu.EditLogDay = kDay;
        Menu.EditLogReferences = split.GetBreakReferences(split.GetBreakIndexByTime(kFive));
        // Without references the tests would not show that a break is followed by its identity. A
        // fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty list.
        ASSERT_FALSE(Menu.EditLogReferences.empty());
    }

    // The scheduler delivers each split's log with the breaks given, and it is taken in.
    void Deliver(const std::vector<std::pair<float, float>>& breaks) {
        for (int16_t n = 1; n <= 2; ++n) {
            WriteLog(n, kDay, Log(n, breaks), 0);
        }
        // The delivery counts only once the check reports that it took the new files in; until
        // then the menu would still be working on the old log. Clearing the journal afterwards
        // removes what the check itself wrote.
        ASSERT_TRUE(CheckLogFiles());
        Journal.clear();
    }
};

TEST_F(BreakMenuAfterADeliveryTest, ABreakTheDeliveryMovedIsCuedAndEditedWhereItNowStands) {
    // 10:05 moved to 10:07, and another break given 10:05.
    Deliver({{kTen, kTen}, {kFive, 99}, {kFive + 120, kFive}});
    // Going by time would cue the wrong break: 10:05 now holds the one with reference "99-2". The
    // menu holds "36300-2", which the new log has at 36420, or 10:07.
    Menu.mnuEditSetnext_Click();
    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Seconds, kFive + 120);
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueLine((kFive + 120) / kHour)));
    // The menu fields still hold the old 10:05 at this point, so the edit command has to find the
    // moved break again for itself and open the editor at 36420.
    Menu.mnuEditBreak_Click();
    EXPECT_THAT(Journaled("EditBreak"), ElementsAre("EditBreak " + std::to_string(kDay) + " 36420"));
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(BreakMenuAfterADeliveryTest, ABreakTheDeliveryRemovedIsNamedAndNothingChanges) {
    Deliver({{kTen, kTen}, {kFive + 120, 99}});
    // Taken after the delivery, so a change made by the delivery itself is not put down to the
    // commands. The new log has breaks at 10:00 and 10:07, but neither carries the reference that
    // the menu holds.
    const SDate before = Coordinator().GetCurrentBreakDate();
    Menu.mnuEditSetnext_Click();
    Menu.mnuEditBreak_Click();
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), before));
    EXPECT_THAT(Journaled("Net "), IsEmpty());
    EXPECT_THAT(Journaled("EditBreak"), IsEmpty());
    // Said without a box to close: one notice stands for both.
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_FALSE(Messages.Messages[0].Modal);
    // The text is checked twice: against the helper, to show that the command passes the menu's
    // time and the split's name, and then word for word, to fix how 36300 seconds is written, as
    // 10:05:00.
    EXPECT_EQ(Messages.Messages[0].Text, cMenuCommands::BreakGoneMessage(kFive, SplitAt(2).SplitName));
    EXPECT_EQ(
        Messages.Messages[0].Text,
        "The break of 10:05:00 is no longer in the log of " + SplitAt(2).SplitName +
            ": the scheduler delivered a new log while the break menu stood open. Nothing was changed.");
}

TEST_F(cMenuCommandsTest, SplitGroupsTellTheMasterEvenWhenCancelled) {
    Menu.mnuCartGroupSettings_Click();
    // The editor call returns nothing, so the command cannot know whether the operator cancelled.
    // It tells the master in either case, and only after the editor has closed, with the tabs
    // renewed last.
    EXPECT_THAT(Journal, ElementsAre("CartGroupsEditor", "Master CG EDITED", "Master CGR EDITED",
                                     "UpdateCartGroupTabs"));
}

TEST_F(cMenuCommandsTest, SplitSettingsRenewCaptionsAndOtherWindowsOnlyWhenConfirmed) {
    ConfigureSplits(3);
    LoadProfile(kDay);
    // Loading the profile may already have called the windows. Their lists are emptied so that a
    // call found later belongs to the settings command.
    for (auto& display : Displays) {
        display.Calls.clear();
    }
    Dialogs.ConfirmSplit = false;
    Menu.mnuSplitSettings_Click(2);
    EXPECT_THAT(Journaled("Captions"), IsEmpty());
    EXPECT_THAT(Displays[1].Calls, IsEmpty());

    Dialogs.ConfirmSplit = true;
    // The fake dialog changes the split while it is open, so the caption can show "North" only if
    // the command reads the name after the dialog has returned.
    Dialogs.EditSplit = [](cSplit& split) { split.SplitName = "North"; };
    Menu.mnuSplitSettings_Click(2);
    EXPECT_THAT(Journaled("Captions"), ElementsAre("Captions 2 &2 : North"));
    EXPECT_THAT(Displays[1].Calls, ElementsAre("UpdateLogDisplay 1"));
    EXPECT_THAT(Displays[3].Calls, ElementsAre("UpdateLogDisplay 1"));
}

TEST_F(cMenuCommandsTest, VersionHistoryOpensAPageOnceAndStoresItsDate) {
    AppInfo::SetProgramFolder(Path("Program"));
    // The page passes through three states in this test: absent, present but empty, and filled.
    // Only the last may be opened.
    EXPECT_FALSE(Menu.mnuVersionHistory_Click()); // no Docs folder
    WriteFile("Program/Docs/LumoraVersionHistory.html", "");
    EXPECT_FALSE(Menu.mnuVersionHistory_Click()); // an empty page
    EXPECT_THAT(Journaled("Open"), IsEmpty());
    // Each time the operator is told there is none.
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[1].Text, cMenuCommands::NoVersionHistoryMessage);
    Messages.Messages.clear();
    // A refused attempt must not store a date, or the page could count as already seen when it
    // later arrives with content.
    EXPECT_FALSE(IniRegistryHelper::RegistryValueExists(IniRegistryHelper::Hive::CurrentUser,
                                                        cMenuCommands::ProgramRegistryKey,
                                                        "UpdateInformationFileDateUTC"));

    WriteFile("Program/Docs/LumoraVersionHistory.html", "<html>4.5</html>");
    EXPECT_TRUE(Menu.mnuVersionHistory_Click());
    EXPECT_THAT(Journaled("Open"), ElementsAre("Open " + Path("Program/Docs/LumoraVersionHistory.html")));
    EXPECT_TRUE(Messages.Messages.empty());
    // Opening the page stored its date under the registry key, so the same file no longer counts
    // as new.
    EXPECT_FALSE(twGeneral::IsUpdateInformationNew(Path("Program/Docs/LumoraVersionHistory.html"),
                                                   cMenuCommands::ProgramRegistryKey));
    // The program folder is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    AppInfo::ResetForTests();
}

TEST_F(cMenuCommandsTest, UpdateFutureLogWarningSaysWhatWasChecked) {
    struct Case {
        int32_t Days;
        bool SecondChecks;
        std::string Text;
    };
    const Case cases[] = {
        // The table asks for nothing at this hour: every window reads "Not checking logs", and
        // the message must not say the logs were checked.
        {0, false,
         "The log warning table of the general settings asks for no logs ahead at this hour, so no split's "
         "logs were checked: each split window's status bar reads \"Not checking logs\"."},
        {2, true,
         "Every split's logs for the next 2 days have been checked again: each split window's status bar "
         "shows the result."},
        {1, false,
         "The logs for the next day of 1 of the 2 splits have been checked again, and their windows' status "
         "bars show the result; while a split plays a break or takes in a new log its logs are not checked, "
         "and its status bar keeps the last result."},
    };
    TwoSplits();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Days);
        // All 7 by 24 cells get the same number, so the outcome does not depend on the day or hour
        // at which the command looks the table up.
        for (int32_t day = 1; day <= 7; ++day) {
            for (int32_t hour = 0; hour < 24; ++hour) {
                ASSERT_TRUE(Settings->SetLogWarningDays(day, hour, c.Days));
            }
        }
        // The fakes check as the windows do: only when some days are asked for.
        Displays[1].CheckResult = c.Days > 0;
        // With {1, false} the first window reports a check and the second does not, which gives "1
        // of the 2 splits". With {0, false} both report none, and the message must then name the
        // table as the cause.
        Displays[2].CheckResult = c.Days > 0 && c.SecondChecks;
        Displays[1].Calls.clear();
        Displays[2].Calls.clear();
        Messages.Messages.clear();
        Menu.mnuSplitUpdateFutureWarning_Click();
        // The windows are asked even when the table wants no days, so that their status bars can
        // be brought up to date.
        EXPECT_THAT(Displays[1].Calls, ElementsAre("CheckForFutureLogFiles"));
        EXPECT_THAT(Displays[2].Calls, ElementsAre("CheckForFutureLogFiles"));
        ASSERT_EQ(Messages.Messages.size(), 1u);
        EXPECT_EQ(Messages.Messages[0].Text, c.Text);
        EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Information);
    }
    // No split could check.
    Displays[1].CheckResult = Displays[2].CheckResult = false;
    Messages.Messages.clear();
    Menu.mnuSplitUpdateFutureWarning_Click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(
        Messages.Messages[0].Text,
        "No split's logs for the next day could be checked now: while a split plays a break or takes in a "
        "new log its logs are not checked, and its status bar keeps the last result.");
}

TEST_F(cMenuCommandsTest, ExitUnloadsOnlyOnYes) {
    int unloads = 0;
    Menu.UnloadMainWindow = [&] { ++unloads; };
    // The answers are used in order: the first click gets No and must leave the count at 0, the
    // second gets Yes and raises it to 1.
    Messages.ShowAnswers = {MessageService::No, MessageService::Yes};
    Menu.mnuFileExit_Click();
    EXPECT_EQ(unloads, 0);
    Menu.mnuFileExit_Click();
    EXPECT_EQ(unloads, 1);
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "Are you sure you want to quit from Lumora Network ZE by Quillmarsh?");
    EXPECT_EQ(Messages.Messages[0].Title, "Lumora Network ZE by Quillmarsh");
    EXPECT_EQ(Messages.Messages[0].ButtonSet, MessageService::Buttons::YesNo);
    // No is the default button, so pressing Enter without reading the question keeps the program
    // running.
    EXPECT_EQ(Messages.Messages[0].DefaultButton, MessageService::No);
}

TEST(MenuVisibility, FeaturesAndNoSettingsHideTheirItems) {
    struct Case {
        bool log, groups, noSettings;
        std::map<std::string, bool> expected;
    };
    // Each case lists just the items that its switches bear on. The last one has both features on
    // and shows that noSettings hides the settings menu without touching the jump item.
    const Case cases[] = {
        {true,
         true,
         false,
         {{"mnuJump", true}, {"mnuViewLog", true}, {"mnuDisplayCartGroups", true}, {"mnuSettings", true}}},
        {false,
         true,
         false,
         {{"mnuJump", false},
          {"mnuViewLogSep", false},
          {"mnuSplitUpdateFutureWarning", false},
          {"mnuCartGroupSettings", true}}},
        {true,
         false,
         false,
         {{"mnuDisplayCartGroups", false},
          {"mnuDisplayCartGroupsSep", false},
          {"mnuCartGroupSettings", false},
          {"mnuViewLog", true}}},
        {true, true, true, {{"mnuSettings", false}, {"mnuJump", true}}},
    };
    for (const auto& c : cases) {
        const auto visible = cMenuCommands::MenuVisibility(c.log, c.groups, c.noSettings);
        for (const auto& [item, shown] : c.expected) {
            // Presence is checked first because at() throws on a missing key; this way a missing
            // item is reported by name.
            ASSERT_TRUE(visible.count(item)) << item;
            EXPECT_EQ(visible.at(item), shown) << item << " log " << c.log << " groups " << c.groups;
        }
        // The log's break menu is a popup, so its entry stays out of the menu bar whichever
        // features are on.
        EXPECT_FALSE(visible.at("mnuEditLog"));
    }
    EXPECT_EQ(cMenuCommands::SplitMenuCaption(3, "West"), "&3 : West");
}

// One key a split in the menus that list them, however many splits there are: the digits for
// splits 1 to 9, then 0 for split 10 and letters on; the key stands marked before the number
// where the number has no digit of its own.
TEST(cMenuCommandsCaptionTest, EverySplitHasAKeyOfItsOwn) {
    // In a menu caption a single ampersand marks the key that follows it and a doubled one shows
    // as a plain ampersand. That is why "News & Talk" becomes "News && Talk": its own ampersand
    // would otherwise mark a second key.
    const struct {
        int16_t index;
        const char* name;
        const char* caption;
    } cases[] = {
        {1, "North", "&1 : North"},          {9, "Ninth", "&9 : Ninth"},
        {10, "Tenth", "&0  10 : Tenth"},     {11, "Eleventh", "&A  11 : Eleventh"},
        {12, "Twelfth", "&B  12 : Twelfth"}, {4, "News & Talk", "&4 : News && Talk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cMenuCommands::SplitMenuCaption(c.index, c.name), c.caption) << c.index;
    }
    std::set<char> keys;
    for (int16_t index = 1; index <= 12; ++index) {
        // insert gives false in second when the key is already in the set, so a key used by two
        // splits fails at the later index. Twelve splits cover the digits, the step to 0 at split
        // 10 and the first letters, A and B.
        EXPECT_TRUE(keys.insert(cMenuCommands::SplitAccessKey(index)).second) << index;
    }
}
