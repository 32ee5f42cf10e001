// The real program started seconds after the clocks went back, its automation playing breaks
// by the clock and dropping late ones after five minutes: the breaks of the hour that comes
// round again, which the station did not air in its first pass, each air once and none ahead
// of its own time. The clock change is put a few seconds behind now for this run alone, by a
// POSIX zone rule ending summer time today, so the test runs on any day.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

class ClockChangeStartTest : public ProgramTest {
protected:
    // A zone whose standard time runs hours ahead of UTC (so that it is about noon), whose
    // summer time, an hour further ahead, ended changeSecondsAgo seconds ago today: the hour
    // before now's local time came round again then. The program started later inherits it.
    void ClocksWentBack(int changeSecondsAgo) {
        const QDateTime nowUtc = QDateTime::currentDateTimeUtc();
        const int hours = 12 - nowUtc.time().hour();
        m_standardOffsetSeconds = hours * 3600;
        // The rule names the change in summer time, as a zero-based day of the year and a time.
        const QDateTime change = nowUtc.addSecs(-changeSecondsAgo).addSecs(m_standardOffsetSeconds + 3600);
        char rule[96];
        std::snprintf(rule, sizeof rule, "XST%s%dXDT,M3.5.0/1,%d/%02d:%02d:%02d", hours > 0 ? "-" : "+",
                      hours > 0 ? hours : -hours, change.date().dayOfYear() - 1, change.time().hour(),
                      change.time().minute(), change.time().second());
        setenv("TZ", rule, 1);
        tzset();
        DateTimeHelper::UseSystemTimeZone();
    }

    // The instant of a local time of the station's day, in milliseconds since 1970, read in
    // standard time: the pass of the repeated hour that runs now.
    int64_t SecondPassInstantMs(const SDate& local) const {
        const int64_t localMs = (static_cast<int64_t>(local.Day) - 25569) * 86400000 +
                                static_cast<int64_t>(static_cast<double>(local.Seconds) * 1000.0 + 0.5);
        return localMs - static_cast<int64_t>(m_standardOffsetSeconds) * 1000;
    }

    int m_standardOffsetSeconds = 0;
};

TEST_F(ClockChangeStartTest, AStartInTheSecondPassAirsEachBreakOnceAndNoneAheadOfItsTime) {
    ClocksWentBack(3);
    // The change is behind now, and the hour before now happened twice: the zone was taken.
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_EQ(now.offsetFromUtc(), m_standardOffsetSeconds) << std::getenv("TZ");
    ASSERT_EQ(now.addSecs(-60).offsetFromUtc(), m_standardOffsetSeconds + 3600) << std::getenv("TZ");

    Scenario::ProgramStationOptions options;
    options.Splits = kSplits;
    options.MasterMode = 0;
    options.SlavePort = SocketTest::FreePort();
    options.WavFolder = Path("wav");
    // Three breaks of the repeated hour, the first a quarter of a minute after the build.
    options.FirstBreakSeconds = 15;
    options.BreakSpacingSeconds = 20;
    options.BreakCount = 3;
    std::string error;
    ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
    const std::string settings = m_station.ToolDataFolder + "/Settings.ini";
    using IniRegistryHelper::WriteIniString;
    ASSERT_TRUE(WriteIniString("General", "AutoPlayLogItems", "1", settings));
    ASSERT_TRUE(WriteIniString("General", "DropLateLogItems", "5", settings));
    std::vector<SDate> breaks;
    for (const SDate& b : m_station.Breaks) {
        if (DateTimeHelper::SecondsSince(b) < 0) {
            breaks.push_back(b);
        }
    }
    ASSERT_EQ(breaks.size(), 3u);

    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    // Each break the program says it starts playing, with the instant the test first saw the
    // line: never before the break started.
    struct Seen {
        std::string Line;
        int64_t AtMs;
    };
    std::vector<Seen> seen;
    std::string output;
    std::string pending;
    const auto read = [&] {
        pending += m_program.Output();
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            output += line + "\n";
            pending.erase(0, end + 1);
            if (line.find("Playing the break of ") != std::string::npos) {
                seen.push_back({line, QDateTime::currentMSecsSinceEpoch()});
            }
        }
    };
    // Until the last break has aired and a few seconds more, or long past its time.
    const int64_t lastMs = SecondPassInstantMs(breaks.back());
    WaitUntil(
        [&] {
            read();
            return (seen.size() >= breaks.size() && QDateTime::currentMSecsSinceEpoch() > lastMs + 3000) ||
                   QDateTime::currentMSecsSinceEpoch() > lastMs + kLongWaitMs;
        },
        2 * kLongWaitMs + 60000);
    ASSERT_TRUE(m_program.TerminateCleanly()) << output << m_program.Output();
    read();

    std::string lines;
    for (const Seen& s : seen) {
        lines += s.Line + " (seen " + std::to_string(s.AtMs) + ")\n";
    }
    ASSERT_EQ(seen.size(), breaks.size()) << lines << output;
    for (std::size_t n = 0; n < breaks.size(); ++n) {
        EXPECT_NE(seen[n].Line.find("Playing the break of " +
                                    twGeneral::FormatISODateTime(breaks[n], false, false)),
                  std::string::npos)
            << lines;
        EXPECT_GE(seen[n].AtMs, SecondPassInstantMs(breaks[n])) << lines;
    }
}

} // namespace
