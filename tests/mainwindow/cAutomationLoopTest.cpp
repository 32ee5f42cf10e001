// The automation tick on the broadcast day's twelve splits, on the manual clock: breaks
// nobody played dumped and the next one announced, breaks cued and played by the clock, the
// early ends of the tick, split groups reloaded, log files checked and the log resynchronised.
#include "DayMainWindowTest.h"

#include "coordinator/cKVTFileSource.h"
#include "mainwindow/cAutomationLoop.h"
#include "platform/BackgroundJobs.h"
#include "platform/SystemInfoHelper.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class cAutomationLoopTest : public DayMainWindowTest {
protected:
    void SetUp() override {
        DayMainWindowTest::SetUp();
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
    }

    // Ticks the loop every 100 ms for the seconds given, the players running meanwhile.
    void Run(double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.1) {
            Play(0.1);
            Loop->tmrPeriodic_Timer();
        }
    }
    void Tick() { Loop->tmrPeriodic_Timer(); }

    std::string DumpLine(float seconds) const {
        return "[Code:ADT1] Automatically dumped " + DateTimeHelper::FormatSD(SDate{m_day, seconds}, 2) +
               " break because not told to play within time allowed";
    }
    // The position of the first journal entry that starts with the prefix; the journal's
    // size when none does.
    std::ptrdiff_t FirstWith(const std::string& prefix) const {
        const auto found = std::find_if(Journal.begin(), Journal.end(), [&](const std::string& entry) {
            return entry.rfind(prefix, 0) == 0;
        });
        return found - Journal.begin();
    }
    std::vector<std::string> AppLogTraces() const { return TracedWith("AppLog: "); }
    int32_t FutureLogChecks() const {
        return static_cast<int32_t>(
            std::count(Displays[1].Calls.begin(), Displays[1].Calls.end(), "CheckForFutureLogFiles"));
    }
    void PauseEveryLogPlayer() {
        for (int16_t n = 1; n <= Coordinator().NumberSplits(); ++n) {
            const PlayerPtr player = SplitAt(n).Players()->Item(1);
            if (player->Status() == PlayerStatus::Playing) {
                ASSERT_TRUE(player->PauseItem());
            }
        }
    }

    std::unique_ptr<cAutomationLoop> Loop;
};

// ---- Late dump ----

TEST_F(cAutomationLoopTest, ABreakNobodyPlayedIsDumpedAtItsDeadlineAndTheNextOneAnnounced) {
    Settings->DropLateLogItems = 5;
    ClockAt(10, 11, 59.9);
    Tick();
    EXPECT_THAT(AppLogTraces(), IsEmpty());
    EXPECT_EQ(Current().Seconds, At(10, 7));

    Clock::Advance(0.1);
    Tick();

    EXPECT_THAT(AppLogTraces(), ElementsAre("AppLog: " + DumpLine(At(10, 7))));
    EXPECT_THAT(ReadFile("AppLogs/2026-07-14-" + SystemInfoHelper::ComputerName() + ".log"),
                ::testing::HasSubstr("10:12:00 " + DumpLine(At(10, 7)) + "\r\n"));
    EXPECT_EQ(Current().Seconds, At(10, 22));
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueNote(At(10, 22))));
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Closed);

    // The break now current is not late: nothing more happens.
    ClearRecords();
    Journal.clear();
    Run(5);
    EXPECT_THAT(AppLogTraces(), IsEmpty());
    EXPECT_THAT(Journal, IsEmpty());
}

TEST_F(cAutomationLoopTest, ALateBreakCuedAgainIsDumpedAgain) {
    Settings->DropLateLogItems = 5;
    ClockAt(10, 12);
    Tick();
    ASSERT_EQ(Current().Seconds, At(10, 22));

    // Someone goes back to it; it is still late.
    Coordinator().BreakCueSD(SDate{m_day, At(10, 7)}, true, false, 0, false);
    Clock::Advance(0.1);
    Tick();

    EXPECT_THAT(AppLogTraces(),
                ElementsAre("AppLog: " + DumpLine(At(10, 7)), "AppLog: " + DumpLine(At(10, 7))));
    EXPECT_EQ(Current().Seconds, At(10, 22));
}

TEST_F(cAutomationLoopTest, NineHundredNinetyNineMinutesAreCountedInFull) {
    // The break at 00:07 stands current; 999 minutes after it is 16:46. Counted in 16 bits
    // the allowance would wrap to a negative one and dump the break at once.
    Coordinator().BreakCueSD(SDate{m_day, At(0, 7)}, true, false, 0, false);
    Settings->DropLateLogItems = 999;
    Tick();
    ClockAt(16, 45, 59.9);
    Tick();
    EXPECT_THAT(AppLogTraces(), IsEmpty());
    EXPECT_EQ(Current().Seconds, At(0, 7));

    Clock::Advance(0.1);
    Tick();

    EXPECT_THAT(AppLogTraces(), ElementsAre("AppLog: " + DumpLine(At(0, 7))));
    // The break that comes next is the first one not yet settled: the first since the run began
    // (at 10:00), late but within the allowance.
    EXPECT_EQ(Current().Seconds, At(10, 7));
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueNote(At(10, 7))));
}

TEST_F(cAutomationLoopTest, APausedBreakIsNeitherDumpedNorStartedAgain) {
    Settings->DropLateLogItems = 5;
    Settings->AutoPlayLogItems = true;
    ClockAt(10, 7);
    ASSERT_TRUE(Coordinator().BreakPlay(Current(), 0));
    Play(0.5);
    PauseEveryLogPlayer();
    ASSERT_EQ(Coordinator().LogStatus(), PlayerStatus::Paused);
    ClearRecords();

    ClockAt(10, 12, 30);
    Run(2);

    EXPECT_THAT(AppLogTraces(), IsEmpty());
    EXPECT_THAT(Journaled("Net "), IsEmpty());
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Paused);
    EXPECT_EQ(Current().Seconds, At(10, 7));
}

// ---- Automatic play ----

TEST_F(cAutomationLoopTest, TheCurrentBreakIsCuedFiveSecondsAheadAndPlaysOnTime) {
    Settings->AutoPlayLogItems = true;
    ClockAt(10, 6, 54.9);
    Tick();
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Closed);

    Clock::Advance(0.1);
    Tick();
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Cued);

    Run(4.9);
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Cued);

    Run(0.1);
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Playing);
    EXPECT_EQ(Current().Seconds, At(10, 7));
    // A local play: the slaves run their own automation.
    EXPECT_THAT(Journaled("Net "), IsEmpty());
}

TEST_F(cAutomationLoopTest, WithinTheLeadTimeThePlayersAreCuedOnceNotAtEveryTick) {
    Settings->AutoPlayLogItems = true;
    Network.UsesXML = true;
    ClockAt(10, 6, 55);
    Tick();
    ASSERT_EQ(Coordinator().LogStatus(), PlayerStatus::Cued);
    const auto documents = [&] {
        return std::count(Network.Calls.begin(), Network.Calls.end(), "LogStatusXML");
    };
    ASSERT_EQ(documents(), 1);

    Run(4.8);

    EXPECT_EQ(documents(), 1) << "the cue was not made again";
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Cued);
}

TEST_F(cAutomationLoopTest, ABreakCuedInPlaceOfADumpedOneWaitsForItsOwnTime) {
    Settings->DropLateLogItems = 5;
    Settings->AutoPlayLogItems = true;
    ClockAt(10, 12);

    Tick();

    EXPECT_THAT(AppLogTraces(), ElementsAre("AppLog: " + DumpLine(At(10, 7))));
    EXPECT_EQ(Current().Seconds, At(10, 22));
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Closed);
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueNote(At(10, 22))));

    // Cued into the players five seconds ahead, on air at its time and not a tick before.
    ClockAt(10, 21, 54.9);
    Tick();
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Closed);
    Run(0.1);
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Cued);
    Run(4.9);
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Cued);
    Run(0.1);
    EXPECT_EQ(Coordinator().LogStatus(), PlayerStatus::Playing);
    EXPECT_EQ(Current().Seconds, At(10, 22));
}

TEST_F(cAutomationLoopTest, ABreakThatAiredEarlyIsNotAiredAgainWhenItTakesTheDroppedBreaksPlaceAtItsTime) {
    Settings->DropLateLogItems = 15;
    Settings->AutoPlayLogItems = true;
    // The 10:22 break aired early, played by hand.
    ClockAt(10, 18);
    ASSERT_TRUE(Coordinator().BreakCueSD(SDate{m_day, At(10, 22)}, true, false, 0, false));
    ASSERT_TRUE(Coordinator().BreakPlay(Current(), 0));
    for (int i = 0; i < 200 && Coordinator().LogRunning(); ++i) {
        Play(1);
    }
    ASSERT_FALSE(Coordinator().LogRunning());
    ASSERT_TRUE(Coordinator().HasAired(SDate{m_day, At(10, 22)}));
    // Between two ticks the 10:07 break is cued back; at the next tick, exactly 10:22:00, it
    // is 15 minutes late and dropped, and the break due that very tick is the one that aired
    // early: the station passes it and stands on the next that has not aired.
    ClockAt(10, 21, 59.9);
    Tick();
    ASSERT_TRUE(Coordinator().BreakCueSD(SDate{m_day, At(10, 7)}, true, false, 0, false));
    ClearRecords();
    Journal.clear();
    Clock::Advance(0.1);

    Tick();

    EXPECT_THAT(AppLogTraces(), ElementsAre("AppLog: " + DumpLine(At(10, 7))));
    EXPECT_EQ(Current().Seconds, At(10, 37));
    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_NE(Coordinator().LogStatus(), PlayerStatus::Playing);
    EXPECT_EQ(TraceCount("Start BreakPlay"), 0);
    // Nor at any tick after it, until the next break is due.
    Run(10);
    EXPECT_FALSE(Coordinator().LogRunning());
}

// ---- Early ends of the tick ----

TEST_F(cAutomationLoopTest, TheNowPlayingFileIsCheckedAtMostOnceASecondInSerialMasterModeOnly) {
    cKVTFileSource source;
    source.SourceLocation = Path("nowplaying.txt");
    NetworkControl->FileSource = &source;
    NetworkControl->Mode = 3;
    // Every automation setting off: the check runs all the same.
    const std::string check = "Start CheckSource PreviewMode=False";

    Tick();
    Clock::Advance(0.5);
    Tick();
    Clock::Advance(0.4);
    Tick();
    EXPECT_EQ(TraceCount(check), 1);
    Clock::Advance(0.1);
    Tick();
    EXPECT_EQ(TraceCount(check), 2);

    NetworkControl->Mode = 2;
    Clock::Advance(5);
    Tick();
    EXPECT_EQ(TraceCount(check), 2);
    NetworkControl->Mode = 3;
    source.SourceLocation.clear();
    Tick();
    EXPECT_EQ(TraceCount(check), 2);
}

struct EarlyEndCase {
    const char* Name;
    std::function<void(cAutomationLoopTest&)> Arrange;
    bool Reloads;
};

void PrintTo(const EarlyEndCase& c, std::ostream* os) {
    *os << c.Name;
}

class cAutomationLoopEarlyEndTest : public cAutomationLoopTest,
                                    public ::testing::WithParamInterface<EarlyEndCase> {
public:
    cSettings& TheSettings() { return *Settings; }
    cSplits& TheCoordinator() { return Coordinator(); }
    cSplit& TheSplit(int16_t n) { return SplitAt(n); }
};

TEST_P(cAutomationLoopEarlyEndTest, TheSplitGroupReloadWaitsWhileTheTickEndsEarly) {
    // Ask for a reload and let its 120 s pass.
    ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "ReloadNeeded", "1",
                                                  ToolDataFolder + "/CartGroups.ini"));
    Settings->LogFilesCheckMode = 2;
    Settings->LogFilesCheckInterval = 3599;
    GetParam().Arrange(*this);
    Clock::Advance(121);

    Tick();

    if (GetParam().Reloads) {
        EXPECT_THAT(Journaled("Master "), ElementsAre("Master CG EDITED", "Master CGR EDITED"));
    } else {
        EXPECT_THAT(Journaled("Master "), IsEmpty());
        EXPECT_EQ(
            IniRegistryHelper::ReadIniInt("General", "ReloadNeeded", 0, ToolDataFolder + "/CartGroups.ini"),
            1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, cAutomationLoopEarlyEndTest,
    ::testing::Values(EarlyEndCase{"OneSettingOn", [](cAutomationLoopTest&) {}, true},
                      EarlyEndCase{"AllFourSettingsOff",
                                   [](cAutomationLoopTest& test) {
                                       auto& self = static_cast<cAutomationLoopEarlyEndTest&>(test);
                                       self.TheSettings().LogFilesCheckMode = 0;
                                   },
                                   false},
                      EarlyEndCase{
                          "ALogBeingCopiedIn",
                          [](cAutomationLoopTest& test) {
                              static_cast<cAutomationLoopEarlyEndTest&>(test).TheSplit(7).LogCopyInProgress =
                                  true;
                          },
                          false},
                      EarlyEndCase{"ABreakPlaying",
                                   [](cAutomationLoopTest& test) {
                                       auto& self = static_cast<cAutomationLoopEarlyEndTest&>(test);
                                       ASSERT_TRUE(self.TheCoordinator().BreakPlay(
                                           self.TheCoordinator().GetCurrentBreakDate(), 0));
                                   },
                                   false}),
    [](const ::testing::TestParamInfo<EarlyEndCase>& info) { return std::string(info.param.Name); });

// ---- Split-group reload ----

TEST_F(cAutomationLoopTest, EditedSplitGroupsAreReloadedEveryTwoMinutesAskingEverySplit) {
    Settings->AutoPlayLogItems = true;
    const std::string store = ToolDataFolder + "/CartGroups.ini";
    const auto splitFile = [&](int16_t n) {
        return ToolDataFolder + "/SplitCartGroups" + std::to_string(n) + ".ini";
    };
    // Only two splits' files changed; the store did not.
    ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "ReloadNeeded", "1", splitFile(3)));
    ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "ReloadNeeded", "1", splitFile(12)));

    Clock::Advance(120);
    Tick();
    EXPECT_THAT(Journaled("Master "), IsEmpty());

    Clock::Advance(0.1);
    Tick();
    EXPECT_THAT(Journaled("Master "), ElementsAre("Master CG EDITED", "Master CGR EDITED"));
    // The panel was redrawn before the master heard of it.
    EXPECT_LT(FirstWith("Tab "), IndexOf("Master CG EDITED"));
    EXPECT_LT(FirstWith("Button "), IndexOf("Master CG EDITED"));
    EXPECT_EQ(IniRegistryHelper::ReadIniInt("General", "ReloadNeeded", 1, splitFile(3)), 0);
    EXPECT_EQ(IniRegistryHelper::ReadIniInt("General", "ReloadNeeded", 1, splitFile(12)), 0);

    // The store changes next; it is picked up at the next check, 120 s later.
    Journal.clear();
    ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "ReloadNeeded", "1", store));
    Clock::Advance(60);
    Tick();
    EXPECT_THAT(Journaled("Master "), IsEmpty());
    Clock::Advance(60.1);
    Tick();
    EXPECT_THAT(Journaled("Master "), ElementsAre("Master CG EDITED", "Master CGR EDITED"));
    EXPECT_EQ(IniRegistryHelper::ReadIniInt("General", "ReloadNeeded", 1, store), 0);

    // Nothing edited: nothing announced.
    Journal.clear();
    Clock::Advance(121);
    Tick();
    EXPECT_THAT(Journaled("Master "), IsEmpty());
}

// ---- Log-file check ----

TEST_F(cAutomationLoopTest, HourlyLogCheckRunsOnceAtItsMinuteFromTheNextHour) {
    Settings->LogFilesCheckMode = 2;
    Settings->LogFilesCheckInterval = 300;

    // The hour the settings were applied in is skipped.
    ClockAt(10, 5);
    Tick();
    EXPECT_EQ(FutureLogChecks(), 0);

    ClockAt(11, 4, 59.9);
    Tick();
    EXPECT_EQ(FutureLogChecks(), 0);
    Clock::Advance(0.1);
    Tick();
    EXPECT_EQ(FutureLogChecks(), 1);
    Run(3);
    ClockAt(11, 59, 59);
    Tick();
    EXPECT_EQ(FutureLogChecks(), 1);

    ClockAt(12, 5);
    Tick();
    Tick();
    EXPECT_EQ(FutureLogChecks(), 2);
}

TEST_F(cAutomationLoopTest, IntervalLogCheckRunsEveryIntervalFromTheLastCheck) {
    Settings->LogFilesCheckMode = 1;
    Settings->LogFilesCheckInterval = 20;

    // The coordinator has not checked yet: the first tick checks.
    Tick();
    EXPECT_EQ(FutureLogChecks(), 1);
    Clock::Advance(20);
    Tick();
    EXPECT_EQ(FutureLogChecks(), 1);
    Clock::Advance(0.1);
    Tick();
    EXPECT_EQ(FutureLogChecks(), 2);
    Clock::Advance(15);
    Tick();
    EXPECT_EQ(FutureLogChecks(), 2);
}

// ---- Resync ----

TEST_F(cAutomationLoopTest, TheFirstTickOfANewDayOpensItsLogCuesItsFirstBreakAndAnnouncesIt) {
    Settings->LogResyncMode = 1;
    Coordinator().BreakCueSD(SDate{m_day, At(23, 52)}, true, false, 0, false);
    ClockAt(23, 59, 59.9);
    Tick();
    EXPECT_THAT(Journaled("Net "), IsEmpty());

    Clock::Advance(0.1);
    Tick();

    EXPECT_EQ(Current().Day, m_day + 1);
    EXPECT_EQ(Current().Seconds, At(0, 7));
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueNote(At(0, 7), 1)));
    EXPECT_EQ(TraceCount("Start OpenLogFileByDate:"), 1);
    EXPECT_EQ(Loop->LastResyncDate, m_day + 1);

    // Done for the day.
    Run(10);
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueNote(At(0, 7), 1)));
}

TEST_F(cAutomationLoopTest, DailyResyncAlsoRunsAtItsTimeOfDay) {
    Settings->LogResyncMode = 1;
    Settings->LogReSyncInterval = 6 * 3600;
    // Applied after today's time: today's resync time has passed, and is not made up for.
    Run(1);
    EXPECT_THAT(Journaled("Net "), IsEmpty());

    // The day change leaves yesterday's breaks that nobody played: each is named as dropped.
    ClockAt(0, 0, 0, 1);
    Tick();
    EXPECT_THAT(Journaled("Net "), ElementsAre(CueNote(At(0, 7), 1)));
    EXPECT_THAT(AppLogTraces(), Contains(HasSubstr(DumpLine(At(23, 52)))));

    // At six the break the account has next is cued again with force and announced: with no late
    // allowance set, the breaks of the night nobody played are the station's still (a master may
    // play them), and none is named as dropped.
    ClearRecords();
    ClockAt(5, 59, 59.9, 1);
    Tick();
    Clock::Advance(0.1);
    Tick();
    Tick();

    EXPECT_THAT(Journaled("Net "), ElementsAre(CueNote(At(0, 7), 1), CueNote(At(0, 7), 1)));
    EXPECT_EQ(Current().Seconds, At(0, 7));
    EXPECT_THAT(AppLogTraces(), Not(Contains(HasSubstr("[Code:ADT1]"))));
}

// The resync leaves out only what the late allowance leaves out, as the automation's drop does:
// a break within it (or with none set) that nobody played stays the station's, and is announced
// again; one past it is named as dropped, never passed over in silence.
TEST_F(cAutomationLoopTest, HourlyResyncLeavesOutOnlyWhatTheLateAllowanceLeavesOut) {
    for (const int16_t allowance : {0, 5}) {
        SCOPED_TRACE(allowance);
        ClockAt(10, 0);
        ASSERT_TRUE(Coordinator().BreakCueSD(SDate{m_day, At(10, 7)}, true, false, 0, false));
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
        Settings->LogResyncMode = 2;
        Settings->LogReSyncInterval = 600;
        ClearRecords();
        Journal.clear();
        // 10:07 nobody played; at ten past eleven the hourly resync runs (beside the automation's
        // drop, which names one break a tick).
        Settings->DropLateLogItems = allowance;
        ClockAt(11, 10);
        Tick();

        if (allowance == 0) {
            EXPECT_EQ(Current().Seconds, At(10, 7));
            EXPECT_THAT(Journaled("Net "), ElementsAre(CueNote(At(10, 7))));
            EXPECT_THAT(AppLogTraces(), Not(Contains(HasSubstr("[Code:ADT1]"))));
        } else {
            // Every break past its allowance is named, and the station stands on the one ahead.
            EXPECT_EQ(Current().Seconds, At(11, 7));
            ASSERT_FALSE(Journaled("Net ").empty());
            EXPECT_EQ(Journaled("Net ").back(), CueNote(At(11, 7)));
            for (const float dropped : {At(10, 7), At(10, 22), At(10, 52)}) {
                EXPECT_THAT(AppLogTraces(), Contains(HasSubstr(DumpLine(dropped))));
            }
            EXPECT_THAT(AppLogTraces(), Not(Contains(HasSubstr(DumpLine(At(11, 7))))));
        }
        // Today's log stays open: the current break was of today.
        EXPECT_EQ(TraceCount("Start OpenLogFileByDate:"), 0);
    }
}

// Splits with logs of the test's own: none today, so no break is current, or a last break
// with nothing after it.
class cAutomationLoopOwnLogTest : public MainWindowTest {
protected:
    // Two splits; split 1 has one break at the hour given (none when negative).
    void Profile(float breakHour) {
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
        if (breakHour >= 0) {
            WriteLog(1, kDay, Line(breakHour * 3600, "100"), 100);
        }
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), Tools45_Common::AppLogDaily));
        LoadProfile(kDay);
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
        ClearRecords();
    }
    // Each tick with what it started beside the playout thread done and handed back, as the
    // worker does it well within the tick's tenth.
    void Ticks(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            Tick();
            Clock::Advance(0.1);
        }
    }
    void Tick() {
        Loop->tmrPeriodic_Timer();
        BackgroundJobs::FinishAll();
    }
    // Two splits with a 30 s break at the time given, split 1 with another later, played by the
    // clock; their working copies older than anything the scheduler writes from now on.
    void ThirtySecondBreaks(float time, float later) {
        ConfigureSplits(2);
        AddCart("100", "Advert", 30.0);
        WriteLog(1, kDay, Line(time, "100") + Line(later, "100"), 100);
        WriteLog(2, kDay, Line(time, "100"), 100);
        LoadProfile(kDay);
        Touch(WorkingLog(1, kDay), -50);
        Touch(WorkingLog(2, kDay), -50);
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
        Settings->AutoPlayLogItems = true;
    }
    // The time of the first step of up to the seconds given (the players run, then a tick) after
    // which the split's log holds that many breaks; -1 when none did. The times the log break
    // started and ended meanwhile, -1 when it did not.
    double TicksUntilBreaks(int16_t split, int32_t breaks, double seconds, double& started, double& ended) {
        started = -1;
        ended = -1;
        for (double done = 0; done < seconds - 1e-9; done += 0.1) {
            Play(0.1);
            Tick();
            const double now = DateTimeHelper::NowSD().Seconds;
            if (started < 0 && Coordinator().LogRunning()) {
                started = now;
            }
            if (started >= 0 && ended < 0 && !Coordinator().LogRunning()) {
                ended = now;
            }
            if (SplitAt(split).BreakCount() == breaks) {
                return now;
            }
        }
        return -1;
    }
    int32_t Traced(const std::string& prefix) const {
        int32_t count = 0;
        for (const std::string& text : NewTraceTexts()) {
            count += text.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    int32_t Reopened() const { return Traced("Start OpenLogFileByDate:"); }

    std::unique_ptr<cAutomationLoop> Loop;
};

TEST_F(cAutomationLoopOwnLogTest, ALateBreakWithNothingAfterItIsDumpedOnce) {
    Profile(10);
    ASSERT_EQ(Coordinator().GetCurrentBreakDate().Seconds, 10 * 3600);
    Settings->DropLateLogItems = 5;
    SetNowLocal(2026, 12, 14, 10, 5, 0);

    Ticks(30);

    // Nothing can take its place, so it stays current; it is written off and announced once.
    EXPECT_EQ(Traced("AppLog: [Code:ADT1] Automatically dumped 2026-12-14 10:00:00"), 1);
    EXPECT_EQ(Journaled("Net LOG CUE").size(), 1u);
    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Seconds, 10 * 3600);
}

// With automatic play on too: the late break's write-off leaves it current, and it must
// not then be started by the automatic play, whichever way it became current.
struct LateAutoPlayCase {
    const char* Name;
    int32_t Minute; // of the clock after 10:00, the break's time
    bool CueAgain;  // cued back to by hand after its write-off
    bool Plays;
};

void PrintTo(const LateAutoPlayCase& c, std::ostream* os) {
    *os << c.Name;
}

class cAutomationLoopLateAutoPlayTest : public cAutomationLoopOwnLogTest,
                                        public ::testing::WithParamInterface<LateAutoPlayCase> {};

TEST_P(cAutomationLoopLateAutoPlayTest, ABreakPastTheAllowanceIsNeverStartedByTheAutomation) {
    Profile(10);
    Settings->DropLateLogItems = 5;
    Settings->AutoPlayLogItems = true;
    SetNowLocal(2026, 12, 14, 10, GetParam().Minute, 0);
    Ticks(10);
    if (GetParam().CueAgain) {
        ASSERT_TRUE(Coordinator().BreakCueSD(SDate{Coordinator().GetCurrentBreakDate().Day, 10 * 3600.0f},
                                             true, false, 0, false));
    }

    Ticks(30);

    EXPECT_EQ(Coordinator().GetCurrentBreakDate().Seconds, 10 * 3600);
    EXPECT_EQ(Coordinator().LogStatus() == PlayerStatus::Playing, GetParam().Plays);
    EXPECT_EQ(Traced("AppLog: [Code:ADT1] Automatically dumped 2026-12-14 10:00:00"),
              GetParam().Plays ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, cAutomationLoopLateAutoPlayTest,
                         ::testing::Values(LateAutoPlayCase{"WithinTheAllowance", 4, false, true},
                                           LateAutoPlayCase{"LeftCurrentByItsWriteOff", 5, false, false},
                                           LateAutoPlayCase{"CuedBackToByHand", 6, true, false}),
                         [](const ::testing::TestParamInfo<LateAutoPlayCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(cAutomationLoopOwnLogTest, ALogRewrittenJustBeforeABreakWaitsNoLongerThanTheIntervalAndTheBreak) {
    // A 30 s break at 10:00:20 on both splits, another at 10:10.
    ThirtySecondBreaks(36020, 36600);
    Settings->LogFilesCheckMode = 1;
    Settings->LogFilesCheckInterval = 20;
    ASSERT_EQ(SplitAt(1).BreakCount(), 2);

    // A check at 10:00:00; a second later the scheduler delivers split 1's log again with a
    // break more, and the break starts before the next check is due.
    Tick();
    ASSERT_EQ(Coordinator().GetLastLogFileCheckSD().Seconds, 36000.0f);
    Play(1);
    WriteLog(1, kDay, Line(36020, "100") + Line(36600, "100") + Line(37200, "100"), 0);
    const double delivered = 36001;

    double started = -1;
    double ended = -1;
    const double copied = TicksUntilBreaks(1, 3, 120, started, ended);

    ASSERT_GE(started, 0) << "the break never started";
    ASSERT_GE(ended, 0) << "the break never ended";
    ASSERT_GE(copied, 0) << "the log was never copied";
    EXPECT_NEAR(started, 36020, 0.15);
    // Never under the playing break, and no later than the interval and the break allow.
    EXPECT_GE(copied, ended);
    EXPECT_LE(copied - delivered, Settings->LogFilesCheckInterval + (ended - started) + 0.25)
        << "delivered at " << delivered << ", the break from " << started << " to " << ended << ", copied at "
        << copied;
}

TEST_F(cAutomationLoopOwnLogTest, ALogCheckDueAsABreakFallsDueRunsAtOnceAndTheBreakAirsFromTheLogDelivered) {
    // The 10:00 break, played by the clock and cued into the players from 09:59:55; a check
    // due at 09:59:57.
    Profile(10);
    Settings->AutoPlayLogItems = true;
    SetNowLocal(2026, 12, 14, 9, 59, 37);
    Settings->LogFilesCheckMode = 1;
    Settings->LogFilesCheckInterval = 20;
    Ticks(1);
    ASSERT_EQ(Coordinator().GetLastLogFileCheckSD().Seconds, 35977.0f);
    Touch(WorkingLog(1, kDay), -50);
    WriteLog(1, kDay, Line(36000, "100", "Delivered") + Line(36600, "100"), 0);

    // The copy and the reading hold no break up, as they run beside the playout thread: the
    // check is made when due, and the break airs at its time from the new log.
    double started = -1;
    double ended = -1;
    const double copied = TicksUntilBreaks(1, 2, 60, started, ended);
    EXPECT_GE(copied, 35997.0);
    EXPECT_LE(copied, 35997.3);
    ASSERT_LT(started, 0);
    for (int step = 0; step < 50 && started < 0; ++step) {
        Play(0.1);
        Tick();
        if (Coordinator().LogRunning()) {
            started = DateTimeHelper::NowSD().Seconds;
        }
    }
    EXPECT_NEAR(started, 36000, 0.15);
    ASSERT_NE(SplitAt(1).CurrentBreak(), nullptr);
    EXPECT_EQ(SplitAt(1).CurrentBreak()->Item(1)->Title(), "Delivered");
}

TEST_F(cAutomationLoopOwnLogTest, AnHourlyCheckLeftOutAsItsHoursBreakBeginsIsMadeOnceTheBreakHasEnded) {
    // A 30 s break at 10:00:00 on both splits, played by the clock; the hourly check is due at
    // 10:00:00 too, in the tick that starts the break, when the coordinator leaves it out.
    SetNowLocal(2026, 12, 14, 9, 59, 50);
    ThirtySecondBreaks(36000, 37800);
    Settings->LogFilesCheckMode = 2;
    Settings->LogFilesCheckInterval = 0;
    // The scheduler has changed split 1's log before the hour: a break more at 10:20.
    WriteLog(1, kDay, Line(36000, "100") + Line(37200, "100") + Line(37800, "100"), 0);

    double started = -1;
    double ended = -1;
    const double copied = TicksUntilBreaks(1, 3, 300, started, ended);
    EXPECT_NEAR(started, 36000, 0.15);
    ASSERT_GE(ended, 0) << "the break never ended";
    // Taken right after the break, not in the next hour with the 10:20 break missed.
    ASSERT_GE(copied, 0) << "the log was not copied in the hour";
    EXPECT_GE(copied, ended);
    EXPECT_LE(copied - ended, 0.25);
}

TEST_F(cAutomationLoopOwnLogTest, WithoutACurrentBreakTheResyncWaitsForItsHourOrTheNextDay) {
    Profile(-1);
    ASSERT_EQ(Coordinator().GetCurrentBreakDate().Day, 0);
    Settings->LogResyncMode = 2;
    Settings->LogReSyncInterval = 300;
    for (int i = 0; i < 50; ++i) {
        Clock::Advance(0.1);
        Loop->tmrPeriodic_Timer();
    }
    EXPECT_EQ(Reopened(), 0);
    EXPECT_THAT(Journaled("Net "), IsEmpty());

    // The hourly time: once.
    SetNowLocal(2026, 12, 14, 11, 5, 0);
    for (int i = 0; i < 50; ++i) {
        Loop->tmrPeriodic_Timer();
        Clock::Advance(0.1);
    }
    EXPECT_EQ(Reopened(), 1);
    EXPECT_EQ(Journaled("Net LOG CUE").size(), 1u);

    // The next day: once more.
    SetNowLocal(2026, 12, 15, 0, 0, 1);
    for (int i = 0; i < 50; ++i) {
        Loop->tmrPeriodic_Timer();
        Clock::Advance(0.1);
    }
    EXPECT_EQ(Reopened(), 2);
    EXPECT_EQ(Journaled("Net LOG CUE").size(), 2u);
}

} // namespace
