// The real program on a station with a break every minute from midnight, playing them by its
// own automation: a greeted slave cues times that hold no break (a second past midnight,
// between two breaks). Each cue fails and changes nothing: every break that airs afterwards
// airs at its own time, and none of the day's earlier breaks airs late.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/MinuteStation.h"
#include "endtoend/ProgramTest.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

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

    // The earliest start of each break of each split in the play log, by (split, minute).
    std::map<std::pair<int, int>, double> FirstStarts() const {
        std::map<std::pair<int, int>, double> starts;
        for (const auto& [key, items] :
             MinuteBreakStarts(ReadWhole(Path(PlayLogPath(m_station.Breaks.front().Day))))) {
            starts[key] = *std::min_element(items.begin(), items.end());
        }
        return starts;
    }

    int32_t m_slavePort = 0;
};

TEST_F(MinuteBreaksCueTest, ACueThatFindsNoBreakFailsAndNothingOldAirsAfterIt) {
    ASSERT_TRUE(BuildStation());
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    Peer slave;
    ASSERT_TRUE(ProgramProcess::Connect(slave, m_slavePort));
    ASSERT_TRUE(
        WaitUntil([&] { return slave.Received.find("+Connected") != std::string::npos; }, kLongWaitMs))
        << m_program.Output();
    slave.Write("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\" "
                "GUID=\"{6F1C2A10-0000-4000-8000-00000000000A}\"\r\n");
    ASSERT_TRUE(
        WaitUntil([&] { return slave.Received.find("GET STATUSXML") != std::string::npos; }, kLongWaitMs));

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
        const auto starts = FirstStarts();
        for (int split = 1; split <= kSplits; ++split) {
            if (starts.count({split, minute}) == 0) {
                return false;
            }
        }
        return true;
    };
    // A break airing late ends the wait at once: the checks below then name it.
    const auto anyLate = [&] {
        for (const auto& [key, at] : FirstStarts()) {
            if (LateBeyondWaits(m_program.Waits, key.second, at - key.second * 60.0) > kMinuteLateBound) {
                return true;
            }
        }
        return false;
    };
    WaitUntil([&] { return played(firstAfter + 1) || anyLate(); }, kLongWaitMs * 3);

    // Every break in the play log started at its own time; none before the cues aired late.
    const auto starts = FirstStarts();
    double latest = -1e9;
    for (const auto& [key, at] : starts) {
        const double late = at - key.second * 60.0;
        latest = std::max(latest, late);
        EXPECT_GE(late, -0.05) << "split " << key.first << " break of minute " << key.second
                               << " started early";
        EXPECT_LE(LateBeyondWaits(m_program.Waits, key.second, late), kMinuteLateBound)
            << "split " << key.first << " break of minute " << key.second << " started " << late
            << " s after its time";
    }
    for (int split = 1; split <= kSplits; ++split) {
        EXPECT_EQ(starts.count({split, firstAfter}), 1u) << "split " << split;
        EXPECT_EQ(starts.count({split, firstAfter + 1}), 1u) << "split " << split;
    }
    std::printf("%zu breaks aired, the latest %.3f s after its time\n", starts.size(), latest);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
}

} // namespace
