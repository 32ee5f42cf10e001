// The real program on a station with a break every minute from midnight, playing them by its
// own automation: a greeted slave cues times that hold no break (a second past midnight,
// between two breaks). Each cue fails and changes nothing: every break that airs afterwards
// airs at its own time, and none of the day's earlier breaks airs late. A few seconds before a
// break the slave plays times at which no split holds a break (another year, the day after the
// zero date, yesterday, a break's time and five seconds): each play fails, and the break airs
// whole at its time, and the one after it too. On a station with a
// break every twenty seconds the slave cues the break on air, and then, as a master does after
// its operator's jump, the one before it: neither airs again. On a station with a break every
// thirty seconds the slave cues past two breaks and, once the cued one has aired, plays the
// first of them: the one between stays left out, and the break due next airs at its time, once.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/MinuteStation.h"
#include "endtoend/ProgramTest.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

class MinuteBreaksCueTest : public ProgramTest {
protected:
    // A station whose logs hold a break every minute from 00:00, played by the program's own
    // automation; false when it could not be built.
    bool BuildStation() {
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterMode = 0;
        options.SlavePort = SocketTest::FreePort();
        options.WavFolder = Path("wav");
        m_slavePort = options.SlavePort;
        std::string error;
        if (!BuildMinuteStation(options, 0, m_station, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return true;
    }

    std::string PlayLog() const { return ReadWhole(Path(PlayLogPath(m_station.Breaks.front().Day))); }

    // A station whose logs hold a break every spacing seconds from midnight, played by the
    // program's own automation, its first break after the build at least ten seconds away; the
    // program started and the peer greeted on its slave port.
    void StartGridStation(int32_t spacing, Peer& slave) {
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterMode = 0;
        options.SlavePort = SocketTest::FreePort();
        options.WavFolder = Path("wav");
        options.BreakSpacingSeconds = spacing;
        options.BreakCount = 0;
        const int32_t now = static_cast<int32_t>(Scenario::RealLocalNow().Seconds + 0.999f);
        options.FirstBreakSeconds = spacing - now % spacing + (now % spacing > spacing / 2 ? spacing : 0);
        std::string error;
        ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
        const std::string settings = m_station.ToolDataFolder + "/Settings.ini";
        ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "AutoPlayLogItems", "1", settings));
        ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
        ASSERT_TRUE(GreetAsSlave(slave, options.SlavePort));
    }

    // The earliest start of each break of each split in the play log, by (split, minute).
    static std::map<std::pair<int, int>, double> FirstStarts(const std::string& playLog) {
        std::map<std::pair<int, int>, double> starts;
        for (const auto& [key, items] : MinuteBreakStarts(playLog)) {
            starts[key] = *std::min_element(items.begin(), items.end());
        }
        return starts;
    }

    // Whether a break in the play log started later than the bound, for a program first ready
    // at that local time (see LateBeyondBound).
    bool AnyBreakLate(double readyAt) const {
        const std::string playLog = PlayLog();
        for (const auto& [key, at] : FirstStarts(playLog)) {
            if (LateBeyondBound(m_program.Waits, readyAt, m_station, playLog, key.second, at)) {
                return true;
            }
        }
        return false;
    }

    // Whether every item of break n (from the day's first) has a play record on every split.
    bool BreakAired(int32_t n) const {
        const std::string playLog = PlayLog();
        for (int16_t split = 1; split <= kSplits; ++split) {
            for (const std::string& reference : Planned(split, n).SchedulerRefs) {
                if (PlayLogRecords(playLog, reference) == 0) {
                    return false;
                }
            }
        }
        return true;
    }
    const DemoProfile::PlannedBreak& Planned(int16_t split, int32_t n) const {
        return m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][static_cast<std::size_t>(n)];
    }

    // Greets as a slave; a failure says what the program printed.
    bool GreetAsSlave(Peer& slave, int32_t port) {
        if (!EndToEnd::GreetAsSlave(slave, port)) {
            ADD_FAILURE() << "no greeting on the slave port, or no question after it\n" << m_program.Output();
            return false;
        }
        return true;
    }

    int32_t m_slavePort = 0;
};

TEST_F(MinuteBreaksCueTest, ACueThatFindsNoBreakFailsAndNothingOldAirsAfterIt) {
    ASSERT_TRUE(BuildStation());
    const double startedAt = Scenario::RealLocalNow().Seconds;
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    Peer slave;
    ASSERT_TRUE(GreetAsSlave(slave, m_slavePort));
    // The cues can only make the breaks after the greeting late.
    const double readyAt = Scenario::RealLocalNow().Seconds;
    std::printf("the program greeted its slave %.3f s after it was started\n", readyAt - startedAt);

    const int32_t today = m_station.Breaks.front().Day;
    const double cuedAt = Scenario::RealLocalNow().Seconds;
    for (const float seconds : {1.0f, 6 * 3600.0f + 30}) {
        const std::string cue = "LOG CUE " + Scenario::NetworkDate(SDate{today, seconds}) + ",1";
        slave.Write(cue + "\r\n");
        EXPECT_TRUE(WaitUntil(
            [&] { return slave.Received.find("+FAIL " + cue + "\r\n") != std::string::npos; }, kLongWaitMs))
            << cue << "\n"
            << slave.Received;
    }

    // Two whole minutes of breaks after the cues.
    const int firstAfter = static_cast<int>(cuedAt / 60) + 1;
    const auto played = [&](int minute) {
        const auto starts = FirstStarts(PlayLog());
        for (int split = 1; split <= kSplits; ++split) {
            if (starts.count({split, minute}) == 0) {
                return false;
            }
        }
        return true;
    };
    // A break airing late ends the wait at once: the checks below then name it.
    m_program.WaitWhileRunning([&] { return played(firstAfter + 1) || AnyBreakLate(readyAt); },
                               kLongWaitMs * 3 / 1000.0);

    // Every break in the play log started at its own time; none from before the start aired.
    const std::string playLog = PlayLog();
    const auto starts = FirstStarts(playLog);
    double latest = -1e9;
    for (const auto& [key, at] : starts) {
        const double late = at - key.second * 60.0;
        latest = std::max(latest, late);
        EXPECT_GE(late, -0.05) << "split " << key.first << " break of minute " << key.second
                               << " started early";
        EXPECT_GE(key.second * 60.0, startedAt - 0.05)
            << "split " << key.first << " break of minute " << key.second
            << " fell due before the program started, and aired " << late << " s late";
        EXPECT_FALSE(LateBeyondBound(m_program.Waits, readyAt, m_station, playLog, key.second, at))
            << "split " << key.first << " break of minute " << key.second << " started " << late
            << " s after its time, " << LateBeyondWaits(m_program.Waits, m_station, playLog, key.second, at)
            << " s after it fell due not waiting for a processor";
    }
    for (int split = 1; split <= kSplits; ++split) {
        EXPECT_EQ(starts.count({split, firstAfter}), 1u) << "split " << split;
        EXPECT_EQ(starts.count({split, firstAfter + 1}), 1u) << "split " << split;
    }
    std::printf("%zu breaks aired, the latest %.3f s after its time\n", starts.size(), latest);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
}

TEST_F(MinuteBreaksCueTest, APlayOfATimeWithNoBreakFailsAndTheBreakDueAirsWholeAtItsTime) {
    ASSERT_TRUE(BuildStation());
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    Peer slave;
    ASSERT_TRUE(GreetAsSlave(slave, m_slavePort));
    const double readyAt = Scenario::RealLocalNow().Seconds;

    // The plays go four seconds before the first break at least eight seconds away.
    const int32_t today = m_station.Breaks.front().Day;
    const int minute = static_cast<int>(std::ceil((readyAt + 8) / 60));
    ASSERT_TRUE(
        m_program.WaitWhileRunning([&] { return Scenario::RealLocalNow().Seconds >= minute * 60 - 4; }, 90))
        << m_program.Output();
    const std::vector<std::string> plays = {
        "LOG PLAY 2030-01-01T00:00:00Z", "LOG GO 1899-12-31T00:00:00Z",
        "LOG PLAY " + Scenario::NetworkDate(SDate{today - 1, minute * 60.0f}),
        "LOG PLAY " + Scenario::NetworkDate(SDate{today, minute * 60.0f + 5})};
    const double sentAt = Scenario::RealLocalNow().Seconds;
    for (const std::string& play : plays) {
        slave.Write(play + "\r\n");
    }
    for (const std::string& play : plays) {
        EXPECT_TRUE(WaitUntil(
            [&] { return slave.Received.find("+FAIL " + play + "\r\n") != std::string::npos; }, kLongWaitMs))
            << play << "\n"
            << slave.Received;
    }
    std::printf("the plays went %.3f s before the break of minute %d\n", minute * 60 - sentAt, minute);

    // That break and the next, on every split; a break airing late ends the wait at once.
    m_program.WaitWhileRunning([&] { return BreakAired(minute + 1) || AnyBreakLate(readyAt); },
                               kLongWaitMs * 3 / 1000.0);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();

    // Each aired whole at its own time: every item once, as long as planned in all.
    const std::string playLog = PlayLog();
    double furthest = 0;
    for (int n = minute; n <= minute + 1; ++n) {
        for (int16_t split = 1; split <= kSplits; ++split) {
            SCOPED_TRACE("split " + std::to_string(split) + ", the break of minute " + std::to_string(n));
            const DemoProfile::PlannedBreak& planned = Planned(split, n);
            double played = 0;
            for (const std::string& reference : planned.SchedulerRefs) {
                const auto records = PlayLogRecordFields(playLog, reference);
                ASSERT_EQ(records.size(), 1u) << reference;
                played += std::atof(records.front()[9].c_str());
                EXPECT_GE(std::atof(records.front()[8].c_str()) - n * 60.0, -0.05)
                    << reference << " started early";
            }
            EXPECT_NEAR(played, planned.Seconds, 0.05) << "the break was not played whole";
            furthest = std::max(furthest, std::fabs(played - planned.Seconds));
            const std::vector<double> starts = PlayLogStarts(playLog, planned.SchedulerRefs.front());
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_FALSE(LateBeyondBound(m_program.Waits, readyAt, m_station, playLog, n, starts.front()))
                << "started " << starts.front() - n * 60.0 << " s after its time, "
                << LateBeyondWaits(m_program.Waits, m_station, playLog, n, starts.front())
                << " s after it fell due not waiting for a processor";
        }
    }
    std::printf("the breaks played at most %.3f s from their planned lengths\n", furthest);
}

TEST_F(MinuteBreaksCueTest, ACueOfTheBreakOnAirOrOfOneThatAiredNeverAirsItAgain) {
    constexpr int32_t kSpacing = 20;
    Peer slave;
    ASSERT_NO_FATAL_FAILURE(StartGridStation(kSpacing, slave));

    // The number of the next break that starts playing, as the program announces it.
    std::string output;
    const auto nextPlaying = [&]() {
        const std::string announce = "Playing the break of ";
        const std::size_t from = output.size();
        std::size_t at = std::string::npos;
        m_program.WaitWhileRunning(
            [&] {
                output += m_program.Output();
                at = output.find(announce, from);
                return at != std::string::npos && output.find('\n', at) != std::string::npos;
            },
            kLongWaitMs / 1000.0);
        if (at == std::string::npos) {
            return -1;
        }
        const std::string time = output.substr(at + announce.size() + 11, 8);
        return (std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 +
                std::stoi(time.substr(6, 2))) /
               kSpacing;
    };
    const int32_t today = m_station.Breaks.front().Day;
    const auto cue = [&](int32_t n, const char* form) {
        slave.Write("LOG CUE " + Scenario::NetworkDate(SDate{today, static_cast<float>(n * kSpacing)}) +
                    form + "\r\n");
    };
    // The break on air; then, while the next plays, the one before it with the ",0" form.
    const int32_t first = nextPlaying();
    ASSERT_GE(first, 0) << output;
    cue(first, ",1");
    const int32_t second = nextPlaying();
    ASSERT_EQ(second, first + 1) << output;
    cue(first, ",0");
    // The break after them airs, and ends.
    const std::string playLogPath = Path(PlayLogPath(today));
    EXPECT_TRUE(m_program.WaitWhileRunning([&] { return BreakAired(second + 1); }, kLongWaitMs / 1000.0))
        << output << m_program.Output();
    ASSERT_TRUE(m_program.TerminateCleanly()) << output << m_program.Output();

    // Each of the three breaks aired once, at its own time: every item once.
    const std::string playLog = ReadWhole(playLogPath);
    // Each split's start of each break and its length, seconds after the break's time: what a
    // late break waited for.
    for (int32_t n = first; n <= second + 1; ++n) {
        std::printf("the break of %s:", DateTimeHelper::SecondsToText(n * kSpacing, 2).c_str());
        for (int16_t split = 1; split <= kSplits; ++split) {
            for (const double at : PlayLogStarts(playLog, Planned(split, n).SchedulerRefs.front())) {
                std::printf(" split %d %.2f (%.2f s long)", split, at - n * kSpacing,
                            Planned(split, n).Seconds);
            }
        }
        std::printf("\n");
    }
    for (int32_t n = first; n <= second + 1; ++n) {
        for (int16_t split = 1; split <= kSplits; ++split) {
            SCOPED_TRACE("split " + std::to_string(split) + ", the break of " +
                         DateTimeHelper::SecondsToText(n * kSpacing, 2) +
                         (n == first    ? " (cued on air)"
                          : n == second ? " (on air at the second cue)"
                                        : " (after the cues)"));
            for (const std::string& reference : Planned(split, n).SchedulerRefs) {
                const std::vector<double> starts = PlayLogStarts(playLog, reference);
                ASSERT_EQ(starts.size(), 1u) << reference;
                EXPECT_GE(starts.front() - n * kSpacing, -0.05) << reference << " started early";
            }
            const std::vector<double> starts =
                PlayLogStarts(playLog, Planned(split, n).SchedulerRefs.front());
            ASSERT_EQ(starts.size(), 1u);
            // The first may fall due while a busy machine still starts the program, and is
            // late then by the start-up's own work; the cues can only make the others late.
            if (n == first) {
                continue;
            }
            // A break waits until the one before it has ended on every split.
            const double due = DueSeconds(m_station, playLog, static_cast<std::size_t>(n));
            const double late = starts.front() - due;
            EXPECT_LE(LateBeyondWaitsAt(m_program.Waits, due, late), kMinuteLateBound)
                << "started " << late << " s after it was due, " << starts.front() - n * kSpacing
                << " s after its time";
        }
    }
}

TEST_F(MinuteBreaksCueTest, APlayOfABreakACuePassedOverIsFollowedByTheBreakDueAndNotByTheOneBetween) {
    constexpr int32_t kSpacing = 30;
    Peer slave;
    ASSERT_NO_FATAL_FAILURE(StartGridStation(kSpacing, slave));
    const int32_t today = m_station.Breaks.front().Day;
    const auto date = [&](int32_t n) {
        return Scenario::NetworkDate(SDate{today, static_cast<float>(n * kSpacing)});
    };
    const auto localNow = [] { return Scenario::RealLocalNow().Seconds; };

    // b0 is the first break at least ten seconds away; five seconds before it the slave cues b2.
    const int32_t b0 = static_cast<int32_t>(std::ceil((localNow() + 10) / kSpacing));
    ASSERT_TRUE(m_program.WaitWhileRunning([&] { return localNow() >= b0 * kSpacing - 5; }, 90))
        << m_program.Output();
    const std::string cue = "LOG CUE " + date(b0 + 2) + ",1";
    slave.Write(cue + "\r\n");
    // Once b2 has aired whole, and twelve seconds after its time at the soonest, the slave plays b0.
    ASSERT_TRUE(m_program.WaitWhileRunning(
        [&] { return BreakAired(b0 + 2) && localNow() >= (b0 + 2) * kSpacing + 12; },
        kLongWaitMs * 2 / 1000.0))
        << m_program.Output();
    const std::string play = "LOG PLAY " + date(b0);
    const double playedAt = localNow();
    slave.Write(play + "\r\n");
    // b3 and b4 air, and end; where the program loses b3 the wait ends with b4.
    m_program.WaitWhileRunning([&] { return BreakAired(b0 + 4); }, kLongWaitMs * 2 / 1000.0);
    ASSERT_TRUE(m_program.TerminateCleanly()) << slave.Received << m_program.Output();
    EXPECT_EQ(slave.Received.find("+FAIL " + cue), std::string::npos) << slave.Received;
    EXPECT_EQ(slave.Received.find("+FAIL " + play), std::string::npos) << slave.Received;

    const std::string playLog = PlayLog();
    std::printf("the play of b0 went %.3f s after b2's time\n", playedAt - (b0 + 2) * kSpacing);
    // When b0 had ended on every split: b3 is due at its time or then, whichever is later.
    double b0Ended = 0;
    for (int16_t split = 1; split <= kSplits; ++split) {
        SCOPED_TRACE("split " + std::to_string(split));
        // b1, passed over by the cue, stays left out.
        for (const std::string& reference : Planned(split, b0 + 1).SchedulerRefs) {
            EXPECT_EQ(PlayLogRecords(playLog, reference), 0) << reference << ": b1 aired";
        }
        // b0 aired once, on the play.
        const std::vector<double> b0Starts = PlayLogStarts(playLog, Planned(split, b0).SchedulerRefs.front());
        ASSERT_EQ(b0Starts.size(), 1u) << "b0";
        EXPECT_GE(b0Starts.front(), playedAt - 0.05);
        b0Ended = std::max(b0Ended, b0Starts.front() + Planned(split, b0).Seconds);
    }
    const double due = std::max(b0Ended, static_cast<double>((b0 + 3) * kSpacing));
    std::printf("b0 ended %.3f s before b3's time\n", (b0 + 3) * kSpacing - b0Ended);
    for (int32_t n = b0 + 2; n <= b0 + 4; ++n) {
        for (int16_t split = 1; split <= kSplits; ++split) {
            SCOPED_TRACE("split " + std::to_string(split) + ", b" + std::to_string(n - b0));
            // Every item once, none early.
            for (const std::string& reference : Planned(split, n).SchedulerRefs) {
                const std::vector<double> starts = PlayLogStarts(playLog, reference);
                ASSERT_EQ(starts.size(), 1u) << reference;
                EXPECT_GE(starts.front() - n * kSpacing, -0.05) << reference << " started early";
            }
            if (n != b0 + 3) {
                continue;
            }
            // b3 at its time, or as b0 ended where b0 was still on air then.
            const double start = PlayLogStarts(playLog, Planned(split, n).SchedulerRefs.front()).front();
            EXPECT_LE(LateBeyondWaitsAt(m_program.Waits, due, start - due), kMinuteLateBound)
                << "started " << start - due << " s after it was due, " << start - n * kSpacing
                << " s after its time";
        }
    }
}

} // namespace
