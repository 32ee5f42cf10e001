// The coordinator's lifetime, its profile and split collection, and the queries that
// combine the splits' answers.
#include "CoordinatorTest.h"

#include "coordinator/cSplits.h"

#include "foundation/FoundationState.h"
#include "split/ISplitsServices.h"

#include "support/TestDataRoot.h"
#include "support/fakes/FakeSplitDisplayServices.h"

#include <QCoreApplication>
#include <QObject>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class cSplitsLifetimeTest : public PlatformTest {
protected:
    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
    }
    void TearDown() override {
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }
};

TEST_F(cSplitsLifetimeTest, TheCoordinatorServesTheSplitsForItsLifetime) {
    {
        cSplits splits;
        EXPECT_EQ(SplitsServices, &splits);
        EXPECT_NE(splits.CartGroups(), nullptr);
        EXPECT_EQ(splits.NumberSplits(), 0);
        EXPECT_EQ(splits.Split(1), nullptr);
    }
    EXPECT_EQ(SplitsServices, nullptr);
}

// ---- The profile, the split collection and the queries over it ----

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class cSplitsProfileTest : public CoordinatorTest {
protected:
    // Three splits whose logs of the test day hold breaks at the given hours.
    void ThreeSplitsWithBreaks(std::vector<std::vector<int32_t>> hours) {
        ConfigureSplits(3);
        AddCart("100", "Advert", 1.0);
        for (int16_t n = 1; n <= 3; ++n) {
            std::string lines;
            for (int32_t hour : hours[static_cast<std::size_t>(n - 1)]) {
                lines += Line(static_cast<float>(hour * 3600), "100");
            }
            if (!lines.empty()) {
                WriteLog(n, kDay, lines, 100);
            }
        }
        LoadProfile();
    }

    // Three splits with a break at 10:00 whose scheduler then delivers each a log with a
    // second break, at 11:00, newer than the working copies.
    void DeliverASecondBreakToThreeSplits() {
        ThreeSplitsWithBreaks({{10}, {10}, {10}});
        for (int16_t n = 1; n <= 3; ++n) {
            Touch(WorkingLog(n, kDay), -50);
            WriteLog(n, kDay, Line(10 * 3600, "100") + Line(11 * 3600, "100"), 0);
        }
    }

    // A split window whose every drawing of its log view posts a peer's question to the event
    // loop, as the socket's event would come: Handled tells the order in which views were drawn
    // and questions answered.
    class QuestionAfterEachView : public FakeSplitDisplayServices {
    public:
        QuestionAfterEachView(int16_t number, std::vector<std::string>& handled)
            : m_number(number), m_handled(handled) {}
        void UpdateLogDisplay(bool jumpToCurrentBreak) override {
            FakeSplitDisplayServices::UpdateLogDisplay(jumpToCurrentBreak);
            const std::string name = std::to_string(m_number);
            m_handled.push_back("view " + name + (jumpToCurrentBreak ? " at the break" : ""));
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this, name] { m_handled.push_back("question " + name); },
                Qt::QueuedConnection);
        }

    private:
        int16_t m_number;
        std::vector<std::string>& m_handled;
    };
    // Splits 1 to 3 shown in such windows until the test ends.
    void WatchTheViews() {
        for (int16_t n = 1; n <= 3; ++n) {
            m_watchedViews.push_back(std::make_unique<QuestionAfterEachView>(n, Handled));
            SplitDisplays[n] = m_watchedViews.back().get();
        }
    }
    void TearDown() override {
        for (int16_t n = 1; n <= 3; ++n) {
            SplitDisplays[n] = &Displays[n];
        }
        CoordinatorTest::TearDown();
    }

    std::vector<std::string> Handled;

private:
    std::vector<std::unique_ptr<QuestionAfterEachView>> m_watchedViews;
};

TEST_F(cSplitsProfileTest, BeforeAProfileIsLoadedTheQueriesGiveTheirNoneValues) {
    cSplits& splits = Coordinator();
    EXPECT_EQ(splits.LogStatus(), 18);
    const SDate current = splits.GetCurrentBreakDate();
    EXPECT_EQ(current.Day, 0);
    EXPECT_EQ(current.Seconds, -1.0f);
    EXPECT_EQ(splits.GetFirstBreakTimeByTime(0), -1.0f);
    EXPECT_EQ(splits.GetLastBreakTimeByTime(86399), -1.0f);
    EXPECT_EQ(splits.Split(1), nullptr);
    EXPECT_FALSE(splits.LogCopyInProgress());
    EXPECT_TRUE(splits.GetLogFiles(kDay, kDay + 3, 7).empty());
    EXPECT_FALSE(splits.CorrectBreak());
    EXPECT_TRUE(splits.BreakNearEnd());
    EXPECT_TRUE(splits.BreakReachedExtro());
    EXPECT_TRUE(splits.BreakAudioCompleted());

    ClearRecords();
    EXPECT_FALSE(splits.OpenLogFileByDate(kDay));
    EXPECT_THAT(NewTraceTexts(),
                ElementsAre("Start OpenLogFileByDate:14/12/2026", "Exit : No Splits Profile loaded"));
}

TEST_F(cSplitsProfileTest, EveryCommandRefusesBeforeAProfileIsLoaded) {
    cSplits& splits = Coordinator();
    const SDate date{kDay, 36000};
    const struct {
        std::string start;
        std::function<bool()> command;
    } commands[] = {
        {"Start BreakCueInPlayers", [&] { return splits.BreakCueInPlayers(0); }},
        {"Start BreakPlay:CommReference:2", [&] { return splits.BreakPlay(date, 2); }},
        {"Start BreakReCueCurrent", [&] { return splits.BreakReCueCurrent(0); }},
        {"Start BreakDump", [&] { return splits.BreakDump(true, 0); }},
        {"Start BreakCueNext", [&] { return splits.BreakCueNext(); }},
        {"Start SetCurrentAdBreakTimeSD:" + DateTimeHelper::FormatSD(date, 2) + ":QueueIfLogRunning:Yes",
         [&] { return splits.BreakCueSD(date, false, true, 0, true); }},
        {"Start KillAllOutput", [&] { return splits.KillAllOutput(0); }},
    };
    for (const auto& c : commands) {
        ClearRecords();
        EXPECT_FALSE(c.command()) << c.start;
        EXPECT_THAT(NewTraceTexts(), ElementsAre(c.start, "Exit : No Splits Profile loaded"));
    }
    EXPECT_THAT(HardwareSets(), IsEmpty());
    EXPECT_THAT(Network.Calls, IsEmpty());
}

TEST_F(cSplitsProfileTest, LoadingMakesOneSplitPerConfiguredSplitAndKeepsThemOnReload) {
    ConfigureSplits(3);
    cSplits& splits = Coordinator();
    ASSERT_TRUE(splits.LoadProfile(kProfile, Settings));
    EXPECT_TRUE(splits.ProfileLoaded());
    EXPECT_EQ(splits.NumberSplits(), 3);
    EXPECT_EQ(splits.Split(0), nullptr);
    EXPECT_EQ(splits.Split(4), nullptr);
    for (int16_t n = 1; n <= 3; ++n) {
        ASSERT_NE(splits.Split(n), nullptr);
        EXPECT_EQ(splits.Split(n)->SplitNumber(), n);
        EXPECT_NE(splits.Split(n)->Players(), nullptr);
    }
    // Closed players, no log open yet.
    EXPECT_EQ(splits.LogStatus(), 18);

    cSplit* first = splits.Split(1);
    Settings->SetNumberSplits(2);
    ASSERT_TRUE(splits.LoadProfile(kProfile, Settings));
    EXPECT_EQ(splits.NumberSplits(), 2);
    EXPECT_EQ(splits.Split(1), first);
    EXPECT_EQ(splits.Split(3), nullptr);
}

TEST_F(cSplitsProfileTest, ASplitWithoutSourceFolderAsksForItsSettingsAndACancelFailsTheLoad) {
    ConfigureSplits(2);
    WriteFile("Profiles/Studio/Lumora Network v4.5/Split2.ini", "[General]\r\nSplitName=Two\r\n");
    Dialogs.ConfirmSplit = false;
    cSplits& splits = Coordinator();
    EXPECT_FALSE(splits.LoadProfile(kProfile, Settings));
    EXPECT_THAT(Dialogs.Calls, ElementsAre("Split"));
    EXPECT_FALSE(splits.ProfileLoaded());
    EXPECT_EQ(splits.NumberSplits(), 2);
    EXPECT_FALSE(splits.OpenLogFileByDate(kDay));
}

TEST_F(cSplitsProfileTest, ASplitWithoutPlayersMakesTheLogStatusZero) {
    ThreeSplitsWithBreaks({{10}, {11}, {12}});
    EXPECT_EQ(Coordinator().LogStatus(), 18);
    SplitAt(2).TerminateAudio();
    EXPECT_EQ(Coordinator().LogStatus(), 0);
    // The log-file check treats it as busy.
    EXPECT_FALSE(CheckLogFiles());
}

TEST_F(cSplitsProfileTest, CurrentBreakIsTheEarliestOverSplitsThatHaveBreaks) {
    ThreeSplitsWithBreaks({{14, 16}, {}, {11, 15}});
    SDate current = Coordinator().GetCurrentBreakDate();
    EXPECT_EQ(current.Day, kDay);
    EXPECT_EQ(current.Seconds, 11 * 3600);

    // Split 3 moves to its second break; split 2 (no breaks) never takes part.
    ASSERT_TRUE(SplitAt(3).BreakCueSD(SDate{kDay, 15 * 3600}, false, false));
    current = Coordinator().GetCurrentBreakDate();
    EXPECT_EQ(current.Seconds, 14 * 3600);
    // A later day counts as later whatever its time.
    WriteLog(1, kDay + 1, Line(9 * 3600, "100"), 100);
    ASSERT_TRUE(SplitAt(1).BreakCueSD(SDate{kDay + 1, 9 * 3600}, false, false));
    current = Coordinator().GetCurrentBreakDate();
    EXPECT_EQ(current.Day, kDay);
    EXPECT_EQ(current.Seconds, 15 * 3600);
}

TEST_F(cSplitsProfileTest, FirstAndLastBreakTimesCombineEverySplit) {
    ThreeSplitsWithBreaks({{10, 14}, {12}, {}});
    const struct {
        float time;
        float first;
        float last;
    } cases[] = {
        {0, 10 * 3600, -1},
        {10 * 3600, 10 * 3600, 10 * 3600},
        {10 * 3600 + 0.01f, 12 * 3600, 10 * 3600},
        {13 * 3600, 14 * 3600, 12 * 3600},
        {14 * 3600 + 1, -1, 14 * 3600},
        {86399, -1, 14 * 3600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Coordinator().GetFirstBreakTimeByTime(c.time), c.first) << c.time;
        EXPECT_EQ(Coordinator().GetLastBreakTimeByTime(c.time), c.last) << c.time;
    }
}

TEST_F(cSplitsProfileTest, FirstBreakFromADateComparesDaysFirst) {
    ConfigureSplits(2);
    AddCart("100", "Advert", 1.0);
    WriteLog(1, kDay + 1, Line(8 * 3600, "100"), 100);
    WriteLog(2, kDay, Line(20 * 3600, "100"), 100);
    LoadProfile();
    SplitAt(1).OpenLogFileByDate(kDay + 1);

    // Split 1's break is earlier in the day but on a later day.
    SDate first = LumoraNet4_CommonFN::GetFirstBreak(SDate{kDay, 7 * 3600});
    EXPECT_EQ(first.Day, kDay);
    EXPECT_EQ(first.Seconds, 20 * 3600);
    // Only split 2 has a break after 08:00.
    first = LumoraNet4_CommonFN::GetFirstBreak(SDate{kDay, 8 * 3600 + 1});
    EXPECT_EQ(first.Day, kDay);
    EXPECT_EQ(first.Seconds, 20 * 3600);
    first = LumoraNet4_CommonFN::GetFirstBreak(SDate{kDay, 21 * 3600});
    EXPECT_EQ(first.Day, 0);
    EXPECT_EQ(first.Seconds, 0);
    first = LumoraNet4_CommonFN::GetFirstBreak(SDate{0, 7 * 3600});
    EXPECT_EQ(first.Day, 0);
    EXPECT_EQ(first.Seconds, 0);

    Splits = nullptr;
    first = LumoraNet4_CommonFN::GetFirstBreak(SDate{kDay, 0});
    EXPECT_EQ(first.Day, 0);
}

TEST_F(cSplitsProfileTest, ChangedLogFilesAreReadAndTheMasterIsTold) {
    ConfigureSplits(2);
    AddCart("100", "Advert", 1.0);
    WriteLog(1, kDay, Line(10 * 3600, "100"), 100);
    WriteLog(2, kDay, Line(10 * 3600, "100"), 100);
    LoadProfile();
    // The working copies are older than anything the scheduler writes from now on.
    Touch(WorkingLog(1, kDay), -50);
    Touch(WorkingLog(2, kDay), -50);
    SetNowLocal(2026, 12, 14, 10, 30, 0);

    // Nothing changed: the check runs, nobody is told.
    EXPECT_TRUE(CheckLogFiles());
    EXPECT_EQ(Coordinator().GetLastLogFileCheckSD().Day, kDay);
    EXPECT_EQ(Coordinator().GetLastLogFileCheckSD().Seconds, 10 * 3600 + 30 * 60);
    EXPECT_THAT(Network.Calls, IsEmpty());

    WriteLog(2, kDay, Line(10 * 3600, "100") + Line(11 * 3600, "100"), 0);
    EXPECT_TRUE(CheckLogFiles());
    EXPECT_EQ(SplitAt(2).BreakCount(), 2);
    EXPECT_THAT(Displays[1].Calls, ElementsAre("UpdateLogDisplay 0"));
    EXPECT_THAT(Displays[2].Calls, ElementsAre("UpdateLogDisplay 0"));
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG EDITED"));
    EXPECT_TRUE(Traced("NotifyMasterBreaksChanged: 0"));
}

TEST_F(cSplitsProfileTest, LogViewsAreDrawnAfterTheTakeInNotInTheTickThatTookItIn) {
    DeliverASecondBreakToThreeSplits();
    ASSERT_TRUE(Coordinator().CheckForUpdatedLogFile(true));
    BackgroundJobs::FinishAll();
    // Each view draws every split's rows: the tick tells the master and leaves the views to
    // the turns after it.
    Coordinator().TakeInLogReads();
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG EDITED"));
    for (int16_t n = 1; n <= 3; ++n) {
        EXPECT_THAT(Displays[n].Calls, IsEmpty()) << n;
        EXPECT_EQ(SplitAt(n).BreakCount(), 2) << n;
    }
    EXPECT_TRUE(Coordinator().LogViewsPending());
    FinishLogReads();
    for (int16_t n = 1; n <= 3; ++n) {
        EXPECT_THAT(Displays[n].Calls, ElementsAre("UpdateLogDisplay 0")) << n;
    }
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG EDITED"));
}

// After a take-in the log views are drawn one a turn of the event loop: what reached the
// program while a view was drawn (a peer's question, posted as the socket's event would be) is
// handled before the next view is drawn, so twelve views do not hold an answer up for their sum.
TEST_F(cSplitsProfileTest, TheLogViewsAreDrawnOneATurnWithWhatCameMeanwhileBetweenThem) {
    DeliverASecondBreakToThreeSplits();
    WatchTheViews();
    ASSERT_TRUE(Coordinator().CheckForUpdatedLogFile(true));
    FinishLogReads();
    QCoreApplication::processEvents();
    EXPECT_THAT(Handled, ElementsAre("view 1", "question 1", "view 2", "question 2", "view 3", "question 3"));
}

// Logs read while a break played wait for its end, and are then taken in a split a turn of the
// event loop, what came meanwhile answered between them; the master is told once, after the last.
TEST_F(cSplitsProfileTest, ReadsHeldWhileABreakPlayedAreTakenInOneATurnAfterIt) {
    DeliverASecondBreakToThreeSplits();
    SetNowLocal(2026, 12, 14, 10, 0, 1);
    BackgroundJobs::HoldForTests(true);
    ASSERT_TRUE(Coordinator().CheckForUpdatedLogFile(true));
    ASSERT_TRUE(Coordinator().BreakPlay(SDate{kDay, 10 * 3600.0f}, 0));
    BackgroundJobs::FinishAll();
    const auto takenIn = [this] {
        int32_t count = 0;
        for (int16_t n = 1; n <= 3; ++n) {
            count += SplitAt(n).BreakCount() == 2 ? 1 : 0;
        }
        return count;
    };
    ASSERT_EQ(takenIn(), 0);
    ASSERT_TRUE(Coordinator().BreakDump(false, 0));
    Network.Calls.clear();

    std::vector<std::string> handled;
    Coordinator().TakeInLogReads();
    handled.push_back("take-in " + std::to_string(takenIn()));
    for (int turn = 0; turn < 4; ++turn) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&handled] { handled.push_back("question"); },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
        handled.push_back("take-in " + std::to_string(takenIn()));
    }
    EXPECT_THAT(handled, ElementsAre("take-in 1", "question", "take-in 2", "question", "take-in 3",
                                     "question", "take-in 3", "question", "take-in 3"));
    EXPECT_FALSE(Coordinator().LogTakeInsPending());
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG EDITED"));
}

// A command that moves every split at once draws no log view in its own turn: the views are
// drawn one a turn after it, each once and at the break its split stands on, with what came
// meanwhile between them. At the day's last break the move on opens the next day's logs too.
TEST_F(cSplitsProfileTest, ABreakCommandOnEverySplitLeavesTheLogViewsToTheTurnsAfterIt) {
    ThreeSplitsWithBreaks({{10, 23}, {10, 23}, {10, 23}});
    for (int16_t n = 1; n <= 3; ++n) {
        WriteLog(n, kDay + 1, Line(9 * 3600, "100"), 100);
    }
    SetNowLocal(2026, 12, 14, 23, 0, 1);
    ASSERT_TRUE(Coordinator().BreakCueSD(SDate{kDay, 23 * 3600.0f}, true, false, 0, false));
    WatchTheViews();
    struct Case {
        const char* what;
        std::function<bool()> command;
    };
    const std::vector<Case> cases = {
        {"a play",
         [this] {
             return Coordinator().BreakPlay(SDate{kDay, 23 * 3600.0f}, 0);
         }},
        {"a re-cue, twice",
         [this] { return Coordinator().BreakReCueCurrent(0) && Coordinator().BreakReCueCurrent(0); }},
        {"the move on to the next day", [this] { return Coordinator().BreakCueNext(); }},
    };
    for (const Case& c : cases) {
        Handled.clear();
        ASSERT_TRUE(c.command()) << c.what;
        EXPECT_THAT(Handled, IsEmpty()) << c.what;
        DrawWaitingLogViews();
        QCoreApplication::processEvents();
        EXPECT_THAT(Handled, ElementsAre("view 1 at the break", "question 1", "view 2 at the break",
                                         "question 2", "view 3 at the break", "question 3"))
            << c.what;
    }
    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Day, kDay + 1);
}

TEST_F(cSplitsProfileTest, NoLogFileCheckWhileALogPlayerIsBusyOrACopyRuns) {
    ConfigureSplits(2);
    AddCart("100", "Advert", 5.0);
    WriteLog(1, kDay, Line(10 * 3600, "100"), 100);
    WriteLog(2, kDay, Line(10 * 3600, "100"), 100);
    LoadProfile();
    Touch(WorkingLog(2, kDay), -50);

    // Cued only: the check runs.
    ASSERT_TRUE(Coordinator().BreakCueInPlayers(0));
    EXPECT_EQ(Coordinator().LogStatus(), 11);
    EXPECT_TRUE(CheckLogFiles());
    const SDate cued = Coordinator().GetLastLogFileCheckSD();
    EXPECT_EQ(cued.Day, kDay);

    // Playing: no check, the time of the last one stays.
    SetNowLocal(2026, 12, 14, 10, 0, 1);
    ASSERT_TRUE(Coordinator().BreakPlay(Coordinator().GetCurrentBreakDate(), 0));
    EXPECT_EQ(Coordinator().LogStatus(), 5);
    WriteLog(2, kDay, Line(10 * 3600, "100") + Line(11 * 3600, "100"), 0);
    EXPECT_FALSE(CheckLogFiles());
    EXPECT_EQ(Coordinator().GetLastLogFileCheckSD().Seconds, cued.Seconds);
    EXPECT_EQ(SplitAt(2).BreakCount(), 1);
    Coordinator().BreakDump(false, 0);

    // A copy in progress on any split: no check either.
    SplitAt(1).LogCopyInProgress = true;
    EXPECT_TRUE(Coordinator().LogCopyInProgress());
    EXPECT_FALSE(CheckLogFiles());
    EXPECT_EQ(SplitAt(2).BreakCount(), 1);
    SplitAt(1).LogCopyInProgress = false;
    EXPECT_TRUE(CheckLogFiles());
    EXPECT_EQ(SplitAt(2).BreakCount(), 2);
}

TEST_F(cSplitsProfileTest, LogFilesAreListedByDaySplitAndKind) {
    ConfigureSplits(2);
    LoadProfile(0);
    // Split 1: the source log of day 1 and the working logs of both days; split 2: the
    // source log of day 2 and reconcile files in both folders.
    WriteFile(SourceLog(1, kDay), "x");
    WriteFile(WorkingLog(1, kDay), "x");
    WriteFile(WorkingLog(1, kDay + 1), "");
    WriteFile(SourceLog(2, kDay + 1), "x");
    WriteFile("src2/" + LogName(kDay, "rec"), "x");
    WriteFile("work2/" + LogName(kDay + 1, "rec"), "x");
    const auto path = [this](const std::string& relative) { return Path(relative); };

    EXPECT_THAT(Coordinator().GetLogFiles(kDay, kDay + 1, 7),
                ElementsAre(path(SourceLog(1, kDay)), path(WorkingLog(1, kDay)),
                            path("src2/" + LogName(kDay, "rec")), path(WorkingLog(1, kDay + 1)),
                            path(SourceLog(2, kDay + 1))));
    EXPECT_TRUE(Coordinator().GetLogFiles(kDay, kDay + 1, 0).empty());
    EXPECT_THAT(Coordinator().GetLogFiles(kDay, kDay + 1, 2),
                ElementsAre(path(WorkingLog(1, kDay)), path(WorkingLog(1, kDay + 1))));
    // Dates are rounded to the nearest day.
    EXPECT_THAT(Coordinator().GetLogFiles(kDay + 0.6, kDay + 1.4, 1),
                ElementsAre(path(SourceLog(2, kDay + 1))));
    EXPECT_TRUE(Coordinator().GetLogFiles(kDay + 1, kDay, 7).empty());

    // Reconcile files alone, in the folder the setting chooses.
    EXPECT_THAT(Coordinator().GetLogFiles(kDay, kDay + 1, 4),
                ElementsAre(path("src2/" + LogName(kDay, "rec"))));
    Settings->LogFilesRecInDestDirectory = 1;
    EXPECT_THAT(Coordinator().GetLogFiles(kDay, kDay + 1, 4),
                ElementsAre(path("work2/" + LogName(kDay + 1, "rec"))));
}

TEST_F(cSplitsProfileTest, OpeningADayOpensItOnEverySplit) {
    ConfigureSplits(2);
    AddCart("100", "Advert", 1.0);
    WriteLog(1, kDay + 1, Line(9 * 3600, "100"), 100);
    WriteLog(2, kDay + 1, Line(8 * 3600, "100"), 100);
    LoadProfile();
    EXPECT_FALSE(SplitAt(1).HasLogItems());
    ClearRecords();
    EXPECT_TRUE(Coordinator().OpenLogFileByDate(kDay + 1));
    EXPECT_TRUE(Traced("Start OpenLogFileByDate:15/12/2026"));
    EXPECT_TRUE(Traced("Finish OpenLogFileByDate"));
    const SDate current = Coordinator().GetCurrentBreakDate();
    EXPECT_EQ(current.Day, kDay + 1);
    EXPECT_EQ(current.Seconds, 8 * 3600);
}

TEST_F(cSplitsProfileTest, FutureLogFileChecksGoToEveryWindow) {
    ConfigureSplits(3);
    LoadProfile(0);
    SplitDisplays[2] = nullptr;
    Coordinator().CheckForFutureLogFiles();
    EXPECT_THAT(Displays[1].Calls, ElementsAre("CheckForFutureLogFiles"));
    EXPECT_THAT(Displays[2].Calls, IsEmpty());
    EXPECT_THAT(Displays[3].Calls, ElementsAre("CheckForFutureLogFiles"));
}

} // namespace
