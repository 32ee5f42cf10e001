// The real program started after the day's last break, its automation playing breaks by the
// clock and never dropping one, while tomorrow's logs are not there yet: none of the day's
// breaks airs, and tomorrow's first break stands cued once the log check finds its logs.
#include "demo/DemoProfile.h"
#include "demo/StationFiles.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/Sanitizers.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

class DaysEndStartTest : public ProgramTest {};

TEST_F(DaysEndStartTest, AStartAfterTheDaysLastBreakAirsNothingAndPicksUpTomorrowsLogs) {
    Scenario::ProgramStationOptions options;
    options.Splits = kSplits;
    options.MasterMode = 0;
    options.SlavePort = SocketTest::FreePort();
    options.WavFolder = Path("wav");
    // The day's breaks ended five minutes ago.
    options.FirstBreakSeconds = -600;
    options.BreakSpacingSeconds = 60;
    options.BreakCount = 5;
    std::string error;
    ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
    const std::string settings = m_station.ToolDataFolder + "/Settings.ini";
    using IniRegistryHelper::WriteIniString;
    ASSERT_TRUE(WriteIniString("General", "AutoPlayLogItems", "1", settings));
    ASSERT_TRUE(WriteIniString("LogFiles", "CheckMode", "1", settings));
    ASSERT_TRUE(WriteIniString("LogFiles", "CheckInterval", "2", settings));
    const int32_t today = m_station.Breaks.front().Day;
    // Tomorrow's logs, kept aside until the scheduler delivers them.
    const auto moveTomorrowsLogs = [&](const std::string& from, const std::string& to) {
        for (int16_t split = 1; split <= kSplits; ++split) {
            const std::string log =
                DemoProfile::SourceFolder(split) + "/" + StationFiles::LogName(today + 1, "log");
            std::error_code failed;
            std::filesystem::rename(log + from, log + to, failed);
            if (failed) {
                ADD_FAILURE() << log << ": " << failed.message();
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(moveTomorrowsLogs("", ".later"));

    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    std::string output;
    ASSERT_TRUE(WaitUntil(
        [&] {
            output += m_program.Output();
            return output.find("Ctrl+C ends the program cleanly.") != std::string::npos;
        },
        kLongWaitMs))
        << output;
    Peer peer;
    ASSERT_TRUE(ProgramProcess::Connect(peer, options.SlavePort));
    // The break the program stands on, from its status document.
    const auto standing = [&] {
        const std::size_t from = peer.Received.size();
        peer.Write("GET STATUSXML\r\n");
        std::string date;
        WaitUntil(
            [&] {
                const std::size_t at = peer.Received.find("<logPlayer><status><itemDate>", from);
                const std::size_t end = peer.Received.find("</itemDate>", at);
                if (at == std::string::npos || end == std::string::npos) {
                    return false;
                }
                date = peer.Received.substr(at + 29, end - at - 29);
                return true;
            },
            kLongWaitMs);
        return date;
    };

    // A few seconds of the automation, and the log checks: none of the day's breaks is current,
    // and none airs.
    SocketTest::Settle(static_cast<int>(3000 * TestBuild::kSlowdown));
    const std::string before = standing();
    EXPECT_FALSE(before.empty()) << peer.Received;
    for (const SDate& past : m_station.Breaks) {
        EXPECT_NE(before, Scenario::NetworkDate(past));
    }

    // Tomorrow's logs come: the log check finds them, and their first break stands cued.
    ASSERT_TRUE(moveTomorrowsLogs(".later", ""));
    const std::string tomorrowsFirst = Scenario::NetworkDate(SDate{today + 1, 0.0f});
    EXPECT_TRUE(WaitUntil([&] { return standing() == tomorrowsFirst; }, kLongWaitMs)) << peer.Received;
    ASSERT_TRUE(m_program.TerminateCleanly()) << output << m_program.Output();
    output += m_program.Output();

    EXPECT_EQ(output.find("Playing the break of"), std::string::npos) << output;
    EXPECT_TRUE(PlayLogRecordFields(ReadWhole(Path(PlayLogPath(today)))).empty());
}

} // namespace
