// The real program started seconds after the clocks went back, its automation playing breaks
// by the clock: the breaks of the hour that comes round again, which the station did not air in
// its first pass, each air once and none ahead of its own time, whether the automation finds
// them (late breaks dropped after five minutes) or a greeted slave cues one with its network
// time. The clock change is put a few seconds behind now for this run alone, by a POSIX zone
// rule ending summer time today, so the test runs on any day. What aired before a restart is
// known from what the splits noted: a master's cue of such a break after it does not air it
// again, and a break an earlier run began in the first pass does not air in the second.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "foundation/cAiredBreaks.h"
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
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using SocketTest::Peer;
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

    // The network date text of the instant.
    static std::string NetworkText(int64_t utcMs) {
        return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString("yyyy-MM-ddTHH:mm:ss").toStdString() +
               "Z";
    }

    // The station, its breaks at the seconds from now given, played by the automation; the
    // breaks still ahead.
    std::vector<SDate> BuildStation(int32_t first, int32_t spacing, int32_t count, int32_t dropMinutes) {
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterMode = 0;
        options.SlavePort = SocketTest::FreePort();
        options.WavFolder = Path("wav");
        options.FirstBreakSeconds = first;
        options.BreakSpacingSeconds = spacing;
        options.BreakCount = count;
        m_slavePort = options.SlavePort;
        std::string error;
        EXPECT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
        const std::string settings = m_station.ToolDataFolder + "/Settings.ini";
        using IniRegistryHelper::WriteIniString;
        EXPECT_TRUE(WriteIniString("General", "AutoPlayLogItems", "1", settings));
        EXPECT_TRUE(WriteIniString("General", "DropLateLogItems", std::to_string(dropMinutes), settings));
        std::vector<SDate> ahead;
        for (const SDate& b : m_station.Breaks) {
            if (DateTimeHelper::SecondsSince(b) < 0) {
                ahead.push_back(b);
            }
        }
        return ahead;
    }

    // Reads what the program wrote since the last call, noting each break it says it starts
    // playing with the instant the test first saw the line: never before the break started.
    void Read() {
        m_pending += m_program.Output();
        for (std::size_t end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n')) {
            const std::string line = m_pending.substr(0, end);
            m_output += line + "\n";
            m_pending.erase(0, end + 1);
            if (line.find("Playing the break of ") != std::string::npos) {
                m_seen.push_back({line, QDateTime::currentMSecsSinceEpoch()});
            }
        }
    }

    // Until the last break has aired and a few seconds more, or long past its time; then the
    // program is stopped and each break of the list is expected to have aired once, in order,
    // none before its instant in the pass that runs now.
    // With firstMayBeMissing, the first break may not have aired (a cue came before it).
    void ExpectEachAiredOnceAtItsTime(std::vector<SDate> breaks, bool firstMayBeMissing = false) {
        const int64_t lastMs = SecondPassInstantMs(breaks.back());
        // Past the last break's instant the program is given the long wait to air it, counted
        // as its own time besides its waits for a processor: a busy machine may keep it from
        // the break for many seconds.
        std::optional<WaitLimit> pastTheLast;
        WaitUntil(
            [&] {
                Read();
                const int64_t now = QDateTime::currentMSecsSinceEpoch();
                const bool lastSeen =
                    !m_seen.empty() &&
                    m_seen.back().Line.find(twGeneral::FormatISODateTime(breaks.back(), false, false)) !=
                        std::string::npos;
                if (now > lastMs && !pastTheLast) {
                    pastTheLast.emplace(kLongWaitMs / 1000.0);
                }
                return (lastSeen && now > lastMs + 3000) || (pastTheLast && pastTheLast->Over());
            },
            std::numeric_limits<int>::max());
        ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
        Read();
        std::string lines;
        for (const Seen& s : m_seen) {
            lines += s.Line + " (seen " + std::to_string(s.AtMs) + ")\n";
        }
        if (firstMayBeMissing &&
            (m_seen.empty() || m_seen.front().Line.find(twGeneral::FormatISODateTime(
                                   breaks.front(), false, false)) == std::string::npos)) {
            breaks.erase(breaks.begin());
        }
        ASSERT_EQ(m_seen.size(), breaks.size()) << lines << m_output;
        for (std::size_t n = 0; n < breaks.size(); ++n) {
            EXPECT_NE(m_seen[n].Line.find("Playing the break of " +
                                          twGeneral::FormatISODateTime(breaks[n], false, false)),
                      std::string::npos)
                << lines;
            EXPECT_GE(m_seen[n].AtMs, SecondPassInstantMs(breaks[n])) << lines;
        }
    }

    struct Seen {
        std::string Line;
        int64_t AtMs;
    };
    std::vector<Seen> m_seen;
    std::string m_output;
    std::string m_pending;
    int32_t m_slavePort = 0;
    int m_standardOffsetSeconds = 0;
};

TEST_F(ClockChangeStartTest, AStartInTheSecondPassAirsEachBreakOnceAndNoneAheadOfItsTime) {
    ClocksWentBack(3);
    // The change is behind now, and the hour before now happened twice: the zone was taken.
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_EQ(now.offsetFromUtc(), m_standardOffsetSeconds) << std::getenv("TZ");
    ASSERT_EQ(now.addSecs(-60).offsetFromUtc(), m_standardOffsetSeconds + 3600) << std::getenv("TZ");

    // Three breaks of the repeated hour, the first a quarter of a minute after the build; late
    // breaks dropped after five minutes.
    const std::vector<SDate> breaks = BuildStation(15, 20, 3, 5);
    ASSERT_EQ(breaks.size(), 3u);
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    ExpectEachAiredOnceAtItsTime(breaks);
}

TEST_F(ClockChangeStartTest, AGreetedSlavesCueInTheSecondPassAirsAtTheInstantItNames) {
    ClocksWentBack(3);
    // The station stands on the first of three breaks when the slave cues the second.
    const std::vector<SDate> breaks = BuildStation(25, 20, 3, 0);
    ASSERT_EQ(breaks.size(), 3u);
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    Peer slave;
    ASSERT_TRUE(GreetAsSlave(slave, m_slavePort));
    const std::string cue = "LOG CUE " + NetworkText(SecondPassInstantMs(breaks[1])) + ",1";
    slave.Write(cue + "\r\n");
    // The first break airs only when the program was slower to greet than to reach its time.
    ExpectEachAiredOnceAtItsTime(breaks, true);
    EXPECT_EQ(slave.Received.find("+FAIL " + cue), std::string::npos) << slave.Received;
}

TEST_F(ClockChangeStartTest, ABreakBegunInTheFirstPassAirsNotInTheSecondAndIsNamedAsCut) {
    ClocksWentBack(3);
    const std::vector<SDate> breaks = BuildStation(15, 20, 3, 5);
    ASSERT_EQ(breaks.size(), 3u);
    // An earlier run began the second break in the first pass (a master fired it early there)
    // and was stopped after its first item on every split: as that run's splits noted it.
    {
        cAiredBreaks note(m_station.ToolDataFolder + "/AiredBreaks");
        for (int16_t split = 1; split <= kSplits; ++split) {
            note.NoteBegan(split, breaks[1]);
            note.NotePlayed(split, breaks[1], 1);
        }
    }
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    ExpectEachAiredOnceAtItsTime({breaks[0], breaks[2]});
    const std::vector<std::string> cut = AppLogLinesWith(Root(), "[Code:ADT4]");
    ASSERT_EQ(cut.size(), 1u) << ::testing::PrintToString(AppLogLines(Root()));
    EXPECT_NE(cut[0].find("The " + DateTimeHelper::FormatSD(breaks[1], 2) + " break was cut short"),
              std::string::npos)
        << cut[0];
    EXPECT_TRUE(AppLogLinesWith(Root(), "[Code:ADT3]").empty())
        << ::testing::PrintToString(AppLogLines(Root()));
}

// A time asked with its zone is answered as that instant, whichever pass of the repeated hour
// it names; a local time as the instant of the pass that runs now.
TEST_F(ClockChangeStartTest, InTheSecondPassATimeAskedWithItsZoneIsAnsweredAsThatInstant) {
    ClocksWentBack(3);
    // One break of the repeated hour, well ahead: nothing airs while the questions are asked.
    const std::vector<SDate> breaks = BuildStation(900, 20, 1, 0);
    ASSERT_EQ(breaks.size(), 1u);
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    Peer peer;
    ASSERT_TRUE(GreetAsSlave(peer, m_slavePort));
    const std::string second = NetworkText(SecondPassInstantMs(breaks[0]));
    const std::string first = NetworkText(SecondPassInstantMs(breaks[0]) - 3600000);
    const std::string local = twGeneral::FormatISODateTime(breaks[0], false, false);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {first, first}, {second, second}, {local, second}};
    for (const auto& [asked, answered] : cases) {
        SCOPED_TRACE(asked);
        const std::size_t from = peer.Received.size();
        peer.Write("GET LOG BL," + asked + "\r\n");
        ASSERT_TRUE(WaitUntil(
            [&] {
                return peer.Received.find("\r\n", peer.Received.find("SET LOG BL,", from)) !=
                       std::string::npos;
            },
            kLongWaitMs))
            << peer.Received.substr(from);
        const std::size_t answer = peer.Received.find("SET LOG BL,", from);
        EXPECT_EQ(peer.Received.substr(answer, peer.Received.find("\r\n", answer) - answer)
                      .rfind("SET LOG BL," + answered + ",", 0),
                  0u)
            << peer.Received.substr(from);
    }
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
}

TEST_F(ClockChangeStartTest, AfterARestartACueOfABreakThatAiredBeforeItDoesNotAirItAgain) {
    // Two breaks, the second well after the first; late breaks dropped after five minutes.
    const std::vector<SDate> breaks = BuildStation(15, 45, 2, 5);
    ASSERT_EQ(breaks.size(), 2u);
    const std::string first = "Playing the break of " + twGeneral::FormatISODateTime(breaks[0], false, false);
    const std::string second =
        "Playing the break of " + twGeneral::FormatISODateTime(breaks[1], false, false);
    const std::string playLog = Path(PlayLogPath(breaks[0].Day));
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    // The first break airs, its plays reach the play log, and the program stops.
    ASSERT_TRUE(WaitUntil(
        [&] {
            Read();
            return m_output.find(first) != std::string::npos &&
                   !PlayLogRecordFields(ReadWhole(playLog)).empty();
        },
        2 * kLongWaitMs))
        << m_output;
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
    Read();

    // Started again, it is cued back to the first break by a greeted slave, as a master does
    // after its operator's jump: the break stands, and only the second airs, at its time.
    m_seen.clear();
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    Peer slave;
    ASSERT_TRUE(GreetAsSlave(slave, m_slavePort));
    const std::string cue = "LOG CUE " + Scenario::NetworkDate(breaks[0]) + ",1";
    slave.Write(cue + "\r\n");
    WaitUntil(
        [&] {
            Read();
            return !m_seen.empty() && m_seen.back().Line.find(second) != std::string::npos;
        },
        2 * kLongWaitMs);
    // A few seconds more, for anything that would still follow.
    WaitUntil(
        [&] {
            Read();
            return false;
        },
        3000);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
    Read();
    std::string lines;
    for (const Seen& s : m_seen) {
        lines += s.Line + "\n";
    }
    ASSERT_EQ(m_seen.size(), 1u) << lines << slave.Received;
    EXPECT_NE(m_seen.front().Line.find(second), std::string::npos) << lines;
}

} // namespace
