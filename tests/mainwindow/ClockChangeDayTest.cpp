// The automation on the days the clocks change (Europe/London, the tests' zone), with a break at
// 21 and 51 seconds past every minute of the night: on the spring day the breaks the log puts in
// the skipped hour are reported and never air in the places of the next hour's breaks; on the
// autumn day the repeated hour's breaks air once, in its first pass, and the breaks after it
// wait for the second.
#include "MainWindowTest.h"

#include "foundation/Tools45_Common.h"
#include "platform/Clock.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class ClockChangeDayTest : public MainWindowTest {
protected:
    // Two splits whose logs of the day hold the night's breaks, from midnight to 04:00; the
    // clock at that local time of the day, and the first break at or after it current.
    void Station(int32_t month, int32_t dayOfMonth, int32_t hour, int32_t minute, double second) {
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
        LoadProfile(m_day);
        Settings->AutoPlayLogItems = true;
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), Tools45_Common::AppLogDaily));
        SetNowLocal(2027, month, dayOfMonth, hour, minute, second);
        ASSERT_TRUE(Coordinator().BreakCueSD(LumoraNet4_CommonFN::GetFirstBreak(DateTimeHelper::NowSD()),
                                             true, false, 0, false));
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
        ClearRecords();
    }

    SDate At(int32_t hour, int32_t minute, int32_t second) const {
        return SDate{m_day, static_cast<float>(hour * 3600 + minute * 60 + second)};
    }

    // Ticks the automation every 100 ms for the seconds given, the players running, and notes
    // every start of a play: the break, and how long after its instant it started.
    void Run(double seconds) {
        RunAutomation(*Loop, seconds, [this](const SDate& aired) {
            const int64_t dueMs =
                DateTimeHelper::DateToUtcMs(DateTimeHelper::SDToDate(DateTimeHelper::LocalToUTC(aired)));
            Starts.push_back({aired, static_cast<double>(Clock::NowUtcMs() - dueMs) / 1000.0});
        });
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

    // The breaks aired, in order, each at its own time (within the tick).
    void ExpectAired(const std::vector<SDate>& breaks) {
        std::string aired;
        for (const Start& start : Starts) {
            aired +=
                " " + DateTimeHelper::FormatSD(start.Break, 2) + " (" + std::to_string(start.Late) + " s)";
        }
        ASSERT_EQ(Starts.size(), breaks.size()) << aired;
        for (std::size_t n = 0; n < breaks.size(); ++n) {
            EXPECT_TRUE(DateTimeHelper::IsEqualSD(Starts[n].Break, breaks[n])) << aired;
            EXPECT_GE(Starts[n].Late, 0.0) << aired;
            EXPECT_LE(Starts[n].Late, 0.2) << aired;
        }
    }

    struct Start {
        SDate Break;
        double Late;
    };
    std::vector<Start> Starts;
    std::unique_ptr<cAutomationLoop> Loop;
    int32_t m_day = 0;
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

} // namespace
