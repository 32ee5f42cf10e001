// The station end to end through split 1's remote-control port (6950 + 1, fixed by the remotes
// that use it): a remote on an allowed host subscribes to player events and log items and plays
// a break; a remote from a host outside the allow-list is closed before it hears anything.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "platform/IniRegistryHelper.h"
#include "support/PrivateNetwork.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <QTcpServer>

#include <string>
#include <vector>

namespace {

using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

constexpr int32_t kSplitOneControlPort = 6951;

class RemoteControlTest : public ProgramTest {};

TEST_F(RemoteControlTest, AnAllowedRemotePlaysABreakAndFollowsItAndAnotherHostIsRefused) {
    {
        // The port is the remotes' own. In the program's own network it is always free; where
        // the machine gave it none and something else holds the port, the check cannot be made,
        // and that is a failure to mend, not a pass.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::Any, kSplitOneControlPort))
            << "port " << kSplitOneControlPort
            << " is in use, and this test has no network of its own: " << PrivateNetwork::WhyNot();
    }
    Scenario::ProgramStationOptions options;
    options.Splits = kSplits;
    options.MasterMode = 0;
    options.SlavePort = SocketTest::FreePort();
    options.BreakCount = 2;
    options.BreakSpacingSeconds = 20;
    options.FirstBreakSeconds = 15;
    options.WavFolder = Path("wav");
    std::string error;
    ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
    ASSERT_TRUE(IniRegistryHelper::WriteIniString("Network", "AllowTCPControl", "1",
                                                  m_station.ToolDataFolder + "/Settings.ini"));
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));

    // Up once it greets on its slave port: by then the split windows listen.
    Peer slave;
    ASSERT_TRUE(ProgramProcess::Connect(slave, options.SlavePort));
    ASSERT_TRUE(slave.WaitFor("+Connected"));
    Peer remote;
    ASSERT_TRUE(ProgramProcess::Connect(remote, kSplitOneControlPort));
    ASSERT_TRUE(WaitUntil(
        [&] { return remote.Received.find("+Connected AppName=\"LumoraNetwork4\"") != std::string::npos; },
        kLongWaitMs))
        << remote.Received;

    // 127.0.0.2 is this computer too, but not in the default allow-list (127.0.0.1, ::1).
    Peer outsider;
    ASSERT_TRUE(outsider.Socket.bind(QHostAddress("127.0.0.2")));
    outsider.Socket.connectToHost(QHostAddress::LocalHost, kSplitOneControlPort);
    EXPECT_TRUE(
        WaitUntil([&] { return outsider.Socket.state() == QAbstractSocket::UnconnectedState; }, kLongWaitMs));
    EXPECT_EQ(outsider.Received, "");

    remote.Write("REQUEST PLAYEREVENTS START\r\nREQUEST LOGITEMS 5\r\nGET LOG MODE\r\n");
    EXPECT_TRUE(WaitUntil([&] { return remote.Received.find("SET LOG CURRENTITEMS,") != std::string::npos; },
                          kLongWaitMs));
    EXPECT_TRUE(WaitUntil([&] { return remote.Received.find("+FAIL GET LOG MODE\r\n") != std::string::npos; },
                          kLongWaitMs));

    const std::string date = Scenario::NetworkDate(m_station.Breaks[0]);
    remote.Write("LOG CUE " + date + "\r\n");
    WaitUntil(
        [&] {
            const SDate now = Scenario::RealLocalNow();
            const SDate& at = m_station.Breaks[0];
            return (now.Day - at.Day) * 86400.0 + now.Seconds - at.Seconds >= 0;
        },
        kLongWaitMs * 2);
    const std::size_t beforePlay = remote.Received.size();
    remote.Write("LOG PLAY " + date + "\r\n");
    // Every split plays and reconciles the break; the remote follows its players.
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (int16_t split = 1; split <= kSplits; ++split) {
                const std::string reconcile =
                    ReadWhole(DemoProfile::ReconcileFile(split, m_station.Breaks[0].Day));
                for (const std::string& reference :
                     m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][0].SchedulerRefs) {
                    if (ReconcileLines(reconcile, reference) != 1) {
                        return false;
                    }
                }
            }
            return true;
        },
        kLongWaitMs));
    EXPECT_NE(remote.Received.find("SET PLAYER STATUS,", beforePlay), std::string::npos) << remote.Received;
    EXPECT_EQ(remote.Received.find("+FAIL LOG"), std::string::npos) << remote.Received;
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();

    for (int16_t split = 1; split <= kSplits; ++split) {
        std::vector<SoundRun> runs;
        int64_t frames = 0;
        ASSERT_TRUE(ReadRuns(Scenario::WavPath(options.WavFolder, split), runs, frames, error)) << error;
        ASSERT_EQ(runs.size(), 1u) << "split " << split << Describe(runs);
        EXPECT_NEAR(runs[0].Seconds, m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][0].Seconds,
                    0.010)
            << "split " << split;
    }
}

} // namespace
