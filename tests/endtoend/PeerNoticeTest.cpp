// A warning a peer raises, on the real program shown on an X display the test starts: the
// master points the program at a serial master it has no profile for and plays a break in the
// same breath. The warning stands on the screen as a notice while the break plays whole and the
// master's link answers, and goes when the operator closes it.
#include "demo/DemoProfile.h"
#include "endtoend/DisplayProgramTest.h"
#include "endtoend/EndToEndSupport.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/XvfbDisplay.h"
#include "support/scenario/ProgramStation.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using SocketTest::Master;
using SocketTest::WaitUntil;
using namespace EndToEnd;

// The main window and the program's notices carry the program's title.
constexpr const char* kProgramTitle = "^Lumora Network ZE by";

class PeerNoticeTest : public DisplayProgramTest {
protected:
    void SetUp() override {
        DisplayProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(m_master.Listen());
    }

    // The windows with the program's title other than the main window.
    std::vector<std::string> Notices(const std::string& main) const {
        std::vector<std::string> windows = m_x.Windows(kProgramTitle);
        std::erase(windows, main);
        return windows;
    }

    Master m_master;
};

TEST_F(PeerNoticeTest, TheMastersWarningStandsWhileItsPlayAirsAndItsLinkAnswers) {
    Scenario::ProgramStationOptions options;
    options.Splits = kSplits;
    options.MasterPort = m_master.Port();
    options.SlavePort = SocketTest::FreePort();
    // The first break is minutes away: it airs when the master plays it, and nothing else airs.
    options.FirstBreakSeconds = 600;
    options.BreakCount = 2;
    std::string error;
    ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 0,
                                m_x.ProgramEnvironment(Path("lsan.supp"))));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !m_master.Received.empty() &&
                   m_master.Received[0].find("+Connected AppName=\"LumoraNetwork4\"") != std::string::npos;
        },
        kLongWaitMs))
        << m_program.Output();
    m_master.Write("+Connected AppName=\"LumoraNet4\" Version=\"4.5.0\" GUID=\"{M}\"\r\n");
    ASSERT_TRUE(m_x.WaitForWindow(kProgramTitle, true)) << m_program.Output();
    const std::string main = m_x.Window(kProgramTitle);
    ASSERT_TRUE(Notices(main).empty());

    const std::string date = Scenario::NetworkDate(m_station.Breaks[0]);
    m_master.Write("LOG CUE " + date + "\r\nCFG SYS NM,3,5000\r\nLOG PLAY " + date + "\r\n");
    ASSERT_TRUE(WaitUntil(
        [&] { return m_master.LastReceived().find("LOG PLAYED " + date) != std::string::npos; }, kLongWaitMs))
        << m_master.LastReceived() << m_program.Output();
    ASSERT_EQ(Notices(main).size(), 1u) << "the warning is not shown";

    // The link answers while the notice stands, and the break plays to its end.
    m_master.Write("GET SPLITS COUNT\r\n");
    EXPECT_TRUE(
        WaitUntil([&] { return m_master.LastReceived().find("SET SPLITS COUNT,4\r\n") != std::string::npos; },
                  kLongWaitMs))
        << m_master.LastReceived();
    ASSERT_TRUE(WaitUntil(
        [&] { return m_master.LastReceived().find("LOG PLAYCOMPLETE " + date) != std::string::npos; },
        kLongWaitMs))
        << m_master.LastReceived();
    const std::vector<std::string> notices = Notices(main);
    ASSERT_EQ(notices.size(), 1u);

    // The operator reads it and closes it.
    m_x.Press(notices.front(), {"Return"});
    EXPECT_TRUE(WaitUntil([&] { return Notices(main).empty(); }, kLongWaitMs));
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
    EXPECT_EQ(Occurrences(m_master.LastReceived(), "LOG PLAYED " + date), 1) << m_master.LastReceived();

    // Every split aired the break whole, once.
    const std::string playLog = ReadWhole(Path(PlayLogPath(m_station.Breaks[0].Day)));
    for (int16_t split = 1; split <= kSplits; ++split) {
        const DemoProfile::PlannedBreak& planned =
            m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][0];
        for (const std::string& reference : planned.SchedulerRefs) {
            EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference << "\n" << playLog;
        }
    }
}

} // namespace
