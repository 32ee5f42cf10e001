// The real program on a station with a break every minute from midnight, playing them by its
// own automation: a greeted slave cues times that hold no break (a second past midnight,
// between two breaks). Each cue fails and changes nothing: every break that airs afterwards
// airs at its own time, and none of the day's earlier breaks airs late.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <algorithm>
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

#if defined(__SANITIZE_ADDRESS__)
constexpr double kMinuteSlowdown = 3.0;
#else
constexpr double kMinuteSlowdown = 1.0;
#endif
// A break starts within this of its time: the automation's tick and a busy machine.
constexpr double kMinuteLateBound = 1.0 * kMinuteSlowdown;

class MinuteBreaksCueTest : public ProgramTest {
protected:
    // A station whose logs hold a break every minute from 00:00, played by the program's own
    // automation; false when it could not be built.
    bool BuildMinuteStation() {
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterMode = 0;
        options.SlavePort = SocketTest::FreePort();
        options.BreakSpacingSeconds = 60;
        options.BreakCount = 0;
        options.WavFolder = Path("wav");
        m_slavePort = options.SlavePort;
        std::string error;
        // The grid runs through the first break after the build: it is put on a whole minute, so
        // that the day's breaks stand on every minute from midnight. The build reads the clock
        // itself, so a second turning meanwhile is tried again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int32_t now = static_cast<int32_t>(Scenario::RealLocalNow().Seconds + 0.999f);
            options.FirstBreakSeconds = 60 - now % 60 + (now % 60 > 30 ? 60 : 0);
            if (!Scenario::BuildProgramStation(options, m_station, error)) {
                ADD_FAILURE() << error;
                return false;
            }
            if (!m_station.Breaks.empty() && m_station.Breaks.front().Seconds == 0) {
                break;
            }
        }
        if (m_station.Breaks.size() != 24 * 60 || m_station.Breaks.front().Seconds != 0) {
            ADD_FAILURE() << "the breaks do not stand on every minute from midnight";
            return false;
        }
        const std::string settings = m_station.ToolDataFolder + "/Settings.ini";
        using IniRegistryHelper::WriteIniString;
        return WriteIniString("General", "AutoPlayLogItems", "1", settings) &&
               WriteIniString("General", "DropLateLogItems", "0", settings);
    }

    // The earliest start of each break of each split in the play log, by (split, minute).
    std::map<std::pair<int, int>, double> FirstStarts() const {
        std::map<std::pair<int, int>, double> starts;
        const std::string playLog = ReadWhole(Path(PlayLogPath(m_station.Breaks.front().Day)));
        for (const std::string& line : Lines(playLog)) {
            if (StartsWith(line, "#")) {
                continue;
            }
            std::vector<std::string> fields;
            std::size_t start = 0;
            for (std::size_t end = line.find('\t');; end = line.find('\t', start)) {
                fields.push_back(
                    line.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos) {
                    break;
                }
                start = end + 1;
            }
            // The scheduler's reference "D<split>-<minute>-<line>".
            int split = 0;
            int minute = 0;
            int item = 0;
            if (fields.size() <= 13 ||
                std::sscanf(fields[13].c_str(), "D%d-%d-%d", &split, &minute, &item) != 3) {
                continue;
            }
            const double at = std::atof(fields[8].c_str());
            const auto key = std::make_pair(split, minute);
            const auto known = starts.find(key);
            if (known == starts.end() || at < known->second) {
                starts[key] = at;
            }
        }
        return starts;
    }

    int32_t m_slavePort = 0;
};

TEST_F(MinuteBreaksCueTest, ACueThatFindsNoBreakFailsAndNothingOldAirsAfterIt) {
    ASSERT_TRUE(BuildMinuteStation());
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
            if (at - key.second * 60.0 > kMinuteLateBound) {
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
        EXPECT_LE(late, kMinuteLateBound) << "split " << key.first << " break of minute " << key.second
                                          << " started " << late << " s after its time";
    }
    for (int split = 1; split <= kSplits; ++split) {
        EXPECT_EQ(starts.count({split, firstAfter}), 1u) << "split " << split;
        EXPECT_EQ(starts.count({split, firstAfter + 1}), 1u) << "split " << split;
    }
    std::printf("%zu breaks aired, the latest %.3f s after its time\n", starts.size(), latest);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
}

} // namespace
