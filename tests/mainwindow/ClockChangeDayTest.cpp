// The automation on the days the clocks change (Europe/London, the tests' zone), with a break at
// 21 and 51 seconds past every minute of the night: on the spring day the breaks the log puts in
// the skipped hour are reported and never air in the places of the next hour's breaks; on the
// autumn day each break of the repeated hour airs once, in the pass the station comes to it in
// (never an hour early, and in the second pass not again when the first aired it, also after
// a restart), and the breaks after it wait for the second. A start, a cue with a network time,
// the operator's Jump and the settings' OK each lead to breaks that air at their own instants
// on both days, and the late-break allowance counts real time across both changes.
#include "MainWindowTest.h"

#include "foundation/PlayLogFile.h"
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"
#include "mainwindow/IEditorsServices.h"
#include "mainwindow/cMenuCommands.h"
#include "platform/Clock.h"
#include "playout/PlayLog.h"
#include "playout/Playout.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class ClockChangeDayTest : public MainWindowTest {
protected:
    // Two splits whose logs of the day hold the night's breaks, from midnight to 04:00; the
    // clock at that local time of the day (in the second pass of the hour the clocks repeat when
    // asked), and the first break at or after it current, as the program's start cues it. The
    // splits' plays go into the station's play log, as in the program.
    void Station(int32_t month, int32_t dayOfMonth, int32_t hour, int32_t minute, double second,
                 bool secondPass = false) {
        m_month = month;
        m_day = DateTimeHelper::DayFromYMD(2027, month, dayOfMonth);
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
        std::string lines;
        for (int32_t minutes = 0; minutes < 4 * 60; ++minutes) {
            lines += Line(static_cast<float>(minutes * 60 + 21), "100");
            lines += Line(static_cast<float>(minutes * 60 + 51), "100");
        }
        for (int16_t n = 1; n <= 2; ++n) {
            WriteLog(n, m_day, lines, 100);
        }
        // The last station's players close before the new play log takes records.
        Loop.reset();
        RestartCoordinator();
        PlayoutSystem = std::make_shared<Playout>();
        // A play log of its own, and no note of what an earlier case aired: a station built
        // again for another case has aired nothing.
        PlayoutSystem->PlayLog()->SetWriter(
            std::make_shared<PlayLogFile>(Path("PlayLogs" + std::to_string(++m_stations))));
        std::filesystem::remove_all(ToolDataFolder + "/AiredBreaks");
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), Tools45_Common::AppLogDaily));
        SetNowLocal(2027, month, dayOfMonth, hour, minute, second);
        if (secondPass) {
            Clock::Advance(3600);
        }
        StartProgram();
    }

    // The program started (again) at the clock's time: a coordinator that remembers nothing,
    // the profile and today's logs loaded, the first break at or after now cued, the automation
    // made anew.
    void StartProgram() {
        Loop.reset();
        RestartCoordinator();
        LoadProfile(m_day);
        Settings->AutoPlayLogItems = true;
        ASSERT_TRUE(Coordinator().BreakCueSD(LumoraNet4_CommonFN::GetFirstBreak(DateTimeHelper::NowSD()),
                                             false, false, 0, false));
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
        ClearRecords();
    }

    SDate At(int32_t hour, int32_t minute, int32_t second) const {
        return SDate{m_day, static_cast<float>(hour * 3600 + minute * 60 + second)};
    }

    // Ticks the automation every 100 ms for the seconds given, the players running, and notes
    // every start of a play: the break, and the instant it started.
    void Run(double seconds) {
        RunAutomation(*Loop, seconds, [this](const SDate& aired) {
            Starts.push_back({aired, Clock::NowUtcMs()});
        });
    }

    // The instant of a local time of the day in the test zone, worked out here rather than by
    // the conversion under test: British Summer Time before 01:00 and, in the first pass, in
    // the repeated hour of the autumn day; from 02:00 on the spring day; none in winter.
    int64_t UtcMsOf(const SDate& local, bool secondPass) const {
        const int64_t midnightUtcMs = (static_cast<int64_t>(m_day) - 25569) * 86400000;
        const int64_t localMs = std::llround(static_cast<double>(local.Seconds) * 1000.0);
        const bool summerTime = m_month == 3    ? localMs >= 2 * 3600000
                                : m_month == 10 ? localMs < 3600000 || (localMs < 2 * 3600000 && !secondPass)
                                                : false;
        return midnightUtcMs + localMs - (summerTime ? 3600000 : 0);
    }

    // The application-log lines written since the station was built that start with the text.
    std::vector<std::string> AppLogLines(const std::string& start) const {
        std::vector<std::string> found;
        for (const std::string& text : NewTraceTexts()) {
            if (text.rfind("AppLog: " + start, 0) == 0) {
                found.push_back(text.substr(8));
            }
        }
        return found;
    }

    // A break expected to air, and the pass of the repeated hour its instant lies in.
    struct Due {
        Due(const SDate& local, bool secondPass = false) : Break(local), SecondPass(secondPass) {}
        SDate Break;
        bool SecondPass;
    };

    // The breaks aired, in order, each at its own instant (within the tick).
    void ExpectAired(const std::vector<Due>& breaks) {
        std::string aired;
        for (const Start& start : Starts) {
            aired += " " + DateTimeHelper::FormatSD(start.Break, 2) + " at " + std::to_string(start.UtcMs);
        }
        ASSERT_EQ(Starts.size(), breaks.size()) << aired;
        for (std::size_t n = 0; n < breaks.size(); ++n) {
            EXPECT_TRUE(DateTimeHelper::IsEqualSD(Starts[n].Break, breaks[n].Break)) << aired;
            const int64_t late = Starts[n].UtcMs - UtcMsOf(breaks[n].Break, breaks[n].SecondPass);
            EXPECT_GE(late, 0) << aired;
            EXPECT_LE(late, 200) << aired;
        }
    }

    struct Start {
        SDate Break;
        int64_t UtcMs;
    };
    std::vector<Start> Starts;
    std::unique_ptr<cAutomationLoop> Loop;
    int32_t m_day = 0;
    int32_t m_month = 0;
    int32_t m_stations = 0;
};

TEST_F(ClockChangeDayTest, OnTheSpringDayTheSkippedHoursBreaksAreReportedAndTheNextHourAirsOnTime) {
    // 28 March 2027: at 01:00 GMT the clocks go forward to 02:00 BST.
    Station(3, 28, 0, 59, 40);
    // Twenty seconds to the change, two minutes after it.
    Run(140);

    ExpectAired({At(0, 59, 51), At(2, 0, 21), At(2, 0, 51), At(2, 1, 21), At(2, 1, 51)});
    // Each break of the skipped hour is reported once.
    const std::vector<std::string> reported = AppLogLines("[Code:ADT2]");
    ASSERT_EQ(reported.size(), 120u);
    EXPECT_EQ(reported.front(), "[Code:ADT2] Automatically skipped " +
                                    DateTimeHelper::FormatSD(At(1, 0, 21), 2) +
                                    " break because that time does not exist when the clocks go forward");
    EXPECT_NE(reported.back().find(DateTimeHelper::FormatSD(At(1, 59, 51), 2)), std::string::npos);
}

TEST_F(ClockChangeDayTest, OnTheAutumnDayTheRepeatedHoursBreaksAirOnceAndTheNextWaitsForItsTime) {
    // 31 October 2027: at 02:00 BST the clocks go back to 01:00 GMT, and the hour from 01:00
    // comes round twice.
    Station(10, 31, 1, 58, 40);
    // Its last minute in the first pass, and two minutes of the second.
    Run(200);
    ExpectAired({At(1, 58, 51), At(1, 59, 21), At(1, 59, 51)});
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), At(2, 0, 21)));

    // To the end of the second pass (nothing is due meanwhile), and on after it.
    Clock::Advance(3600 - 120 - 20);
    Run(80);
    ExpectAired({At(1, 58, 51), At(1, 59, 21), At(1, 59, 51), At(2, 0, 21), At(2, 0, 51)});
    EXPECT_TRUE(AppLogLines("[Code:ADT2]").empty());
}

// The moments of both days each path is tried at: just after the spring change, and in each
// pass of the autumn day's repeated hour.
struct Moment {
    const char* What;
    int32_t Month;
    int32_t DayOfMonth;
    int32_t Hour;
    bool SecondPass;
};
const Moment kMoments[] = {
    {"spring, just after the change", 3, 28, 2, false},
    {"autumn, first pass", 10, 31, 1, false},
    {"autumn, second pass", 10, 31, 1, true},
};

TEST_F(ClockChangeDayTest, AStartAirsEachBreakAtItsInstant) {
    for (const Moment& m : kMoments) {
        SCOPED_TRACE(m.What);
        Starts.clear();
        // Started five seconds into the hour; started again half an hour on, late breaks
        // dropped after five minutes: nothing is late, nothing is dropped.
        Station(m.Month, m.DayOfMonth, m.Hour, 0, 5, m.SecondPass);
        Run(80);
        ExpectAired({Due(At(m.Hour, 0, 21), m.SecondPass), Due(At(m.Hour, 0, 51), m.SecondPass),
                     Due(At(m.Hour, 1, 21), m.SecondPass)});

        Starts.clear();
        Clock::Advance(30 * 60 - 80);
        StartProgram();
        Settings->DropLateLogItems = 5;
        Run(80);
        ExpectAired({Due(At(m.Hour, 30, 21), m.SecondPass), Due(At(m.Hour, 30, 51), m.SecondPass),
                     Due(At(m.Hour, 31, 21), m.SecondPass)});
        EXPECT_TRUE(AppLogLines("[Code:ADT1]").empty());
    }
}

TEST_F(ClockChangeDayTest, ACueWithItsZoneAirsTheBreakAtTheInstantItNames) {
    const struct {
        Moment When;
        const char* Text;
    } cases[] = {
        {kMoments[0], "2027-03-28T01:01:21Z"},
        {kMoments[1], "2027-10-31T00:01:21Z"},
        {kMoments[2], "2027-10-31T01:01:21Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.When.What);
        Starts.clear();
        // The station stands on a later break when a master cues one ten seconds ahead, as a
        // greeted slave's LOG CUE does (queued while a break plays, the players loaded).
        Station(c.When.Month, c.When.DayOfMonth, c.When.Hour, 1, 11, c.When.SecondPass);
        ASSERT_TRUE(Coordinator().BreakCueSD(At(c.When.Hour, 3, 21), false, true, 0, false));
        ASSERT_TRUE(Coordinator().BreakCueSD(DateTimeHelper::ParseSD(c.Text), false, true, 0, true));
        Coordinator().BreakCueInPlayers(0);
        EXPECT_EQ(twGeneral::FormatISODateTime(Coordinator().GetCurrentBreakDate(), true, true), c.Text);
        Starts.clear();
        Run(45);
        ExpectAired(
            {Due(At(c.When.Hour, 1, 21), c.When.SecondPass), Due(At(c.When.Hour, 1, 51), c.When.SecondPass)});
    }
}

TEST_F(ClockChangeDayTest, ACueNamingTheSecondPassInTheFirstWaitsForThatInstant) {
    // 01:59:30 BST: a master whose own log differs cues 01:00:21 GMT, 51 seconds ahead, naming
    // the instant as the network does; the local time alone would be an hour past.
    Station(10, 31, 1, 59, 30);
    const std::string text = "2027-10-31T01:00:21Z";
    Coordinator().NameCueInstant(DateTimeHelper::ParseSD(text),
                                 DateTimeHelper::DateToUtcMs(DateTimeHelper::SDToDate(
                                     DateTimeHelper::ParseSD("2027-10-31T01:00:21"))));
    ASSERT_TRUE(Coordinator().BreakCueSD(DateTimeHelper::ParseSD(text), false, true, 0, true));
    Settings->DropLateLogItems = 5;
    Run(60);
    ExpectAired({Due(At(1, 0, 21), true)});
    EXPECT_TRUE(AppLogLines("[Code:ADT1]").empty());
}

TEST_F(ClockChangeDayTest, AJumpAirsTheBreakPickedAtItsInstant) {
    FakeDatePicker editors;
    cMenuCommands menu;
    menu.Network = &Net;
    menu.Editors = &editors;
    for (const Moment& m : kMoments) {
        SCOPED_TRACE(m.What);
        Starts.clear();
        Station(m.Month, m.DayOfMonth, m.Hour, 10, 5, m.SecondPass);
        // The operator jumps back to twenty past, then on to a quarter to.
        editors.Picked = At(m.Hour, 20, 0);
        menu.mnuJump_Click();
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), At(m.Hour, 20, 21)));
        editors.Picked = At(m.Hour, 10, 30);
        menu.mnuJump_Click();
        Run(80);
        ExpectAired({Due(At(m.Hour, 10, 51), m.SecondPass), Due(At(m.Hour, 11, 21), m.SecondPass)});
    }
}

TEST_F(ClockChangeDayTest, OnTheSpringDayAJumpIntoTheSkippedHourAirsTheNextHoursBreaksOnTime) {
    FakeDatePicker editors;
    cMenuCommands menu;
    menu.Network = &Net;
    menu.Editors = &editors;
    Station(3, 28, 2, 0, 5);
    editors.Picked = At(1, 30, 0);
    menu.mnuJump_Click();
    Run(50);
    ExpectAired({At(2, 0, 21), At(2, 0, 51)});
    EXPECT_EQ(AppLogLines("[Code:ADT2]").size(), 60u);
}

TEST_F(ClockChangeDayTest, SettingsConfirmedAirTheBreakAtItsInstant) {
    for (const Moment& m : kMoments) {
        SCOPED_TRACE(m.What);
        Starts.clear();
        Station(m.Month, m.DayOfMonth, m.Hour, 10, 5, m.SecondPass);
        // A split's settings confirmed, then the station's (which cue the first break at or
        // after now again and start the automation's bookkeeping anew).
        ASSERT_TRUE(SplitAt(1).DisplaySettings());
        ASSERT_TRUE(Coordinator().BreakCueSD(LumoraNet4_CommonFN::GetFirstBreak(DateTimeHelper::NowSD()),
                                             false, true, 0, false));
        Loop->SettingsApplied();
        Run(50);
        ExpectAired({Due(At(m.Hour, 10, 21), m.SecondPass), Due(At(m.Hour, 10, 51), m.SecondPass)});
    }
}

TEST_F(ClockChangeDayTest, AStartInTheSecondPassLeavesWhatTheFirstPassAiredAsTheSplitsNotedIt) {
    // The program airs the first pass from 01:18:40 BST and stops at 01:20 BST.
    Station(10, 31, 1, 18, 40);
    Run(80);
    ExpectAired({At(1, 18, 51), At(1, 19, 21), At(1, 19, 51)});

    // It starts again in the second pass at 01:18:15 GMT: the break it did not air in the
    // first pass airs now, those it aired do not air again, and the breaks after them air.
    Clock::Advance(3600 - 5 - 100);
    StartProgram();
    Starts.clear();
    Run(160);
    ExpectAired({Due(At(1, 18, 21), true), Due(At(1, 20, 21), true), Due(At(1, 20, 51), true)});
}

// A master fires breaks early as a matter of course (and an operator's Play or an input line
// may): the break stays itself, whatever the time its play began and whatever carts it shares
// with the break before it (every break of this station plays the same cart).
TEST_F(ClockChangeDayTest, ABreakFiredEarlyAirsNoMoreAfterARestartWhetherItWasCutOrWhole) {
    const Moment moments[] = {{"an ordinary day", 1, 15, 1, false}, kMoments[0], kMoments[1], kMoments[2]};
    for (const Moment& m : moments) {
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(std::string(m.What) + (whole ? ", aired whole" : ", cut in its item"));
            // Fired 14 s before its time; the program stops in its item or just after it and
            // starts again before the break's time.
            Station(m.Month, m.DayOfMonth, m.Hour, 10, 7, m.SecondPass);
            ASSERT_TRUE(Coordinator().BreakPlay(At(m.Hour, 10, 21), 0));
            Run(whole ? 7 : 3);
            StartProgram();
            Starts.clear();
            Run(50);
            ExpectAired({Due(At(m.Hour, 10, 51), m.SecondPass)});
        }
    }
}

TEST_F(ClockChangeDayTest, ABreakFiredEarlyInTheRepeatedHoursFirstPassAirsNotAgainInTheSecond) {
    Station(10, 31, 1, 30, 7);
    ASSERT_TRUE(Coordinator().BreakPlay(At(1, 30, 21), 0));
    Run(8);
    // Stopped at 01:30:15 BST; started again at 01:30:10 GMT, before that local time comes round.
    Clock::Advance(3600 - 5);
    StartProgram();
    Starts.clear();
    Run(45);
    ExpectAired({Due(At(1, 30, 51), true)});
}

TEST_F(ClockChangeDayTest, ABreakHeldIntoTheSecondPassAndAiredLateThereAirsNotAgainAfterARestart) {
    // The 01:59:51 BST break is held (nobody plays it) past the change, and aired late at
    // 01:00:10 GMT.
    Station(10, 31, 1, 59, 40);
    Settings->AutoPlayLogItems = false;
    Run(30);
    ASSERT_TRUE(Coordinator().BreakPlay(At(1, 59, 51), 0));
    Run(8);
    // Stopped; started again at 01:59:35 GMT, as its local time comes round in the second pass.
    Clock::Advance(59 * 60 + 17);
    StartProgram();
    Starts.clear();
    Run(50);
    ExpectAired({At(2, 0, 21)});
}

TEST_F(ClockChangeDayTest, ABreakNotToldToPlayIsDroppedAtItsAllowanceAcrossEitherChange) {
    const struct {
        const char* What;
        int32_t Month;
        int32_t DayOfMonth;
    } cases[] = {{"spring", 3, 28}, {"autumn", 10, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The last break before the change, and five minutes' allowance that ends after it.
        const int32_t hour = c.Month == 3 ? 0 : 1;
        Station(c.Month, c.DayOfMonth, hour, 59, 40);
        Settings->AutoPlayLogItems = false;
        Settings->DropLateLogItems = 5;
        Run(11 + 5 * 60 - 0.5);
        EXPECT_TRUE(AppLogLines("[Code:ADT1]").empty());
        Run(1);
        const std::vector<std::string> dropped = AppLogLines("[Code:ADT1]");
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(dropped.front(), "[Code:ADT1] Automatically dumped " +
                                       DateTimeHelper::FormatSD(At(hour, 59, 51), 2) +
                                       " break because not told to play within time allowed");
        EXPECT_TRUE(Starts.empty());
    }
}

TEST_F(ClockChangeDayTest, TheLogCheckKeepsItsIntervalThroughTheAutumnChange) {
    Station(10, 31, 1, 59, 50);
    Settings->LogFilesCheckMode = 1;
    Settings->LogFilesCheckInterval = 3;
    // Ten seconds to the change and ten after it: the check ran in the second pass too.
    Run(20);
    const SDate checked = Coordinator().GetLastLogFileCheckSD();
    EXPECT_GE(checked.Seconds, At(1, 0, 5).Seconds) << DateTimeHelper::FormatSD(checked, 2);
    EXPECT_LT(checked.Seconds, At(1, 1, 0).Seconds) << DateTimeHelper::FormatSD(checked, 2);
}

} // namespace
