// The station end to end under a station playout system (master mode 1): the playout takes
// control over the control link, reads the status text and plays breaks with MSG lines; a
// second playout is denied; the master hears each stage of a break once, and the recordings
// and reconcile files hold what was played.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

// Runs the real program against a demo station and acts as its playout system over the control
// link, in real time. The test takes control, has a second playout refused, then cues and plays
// two breaks, noting when it sent each play command. Only after the program has ended does it
// count the stage messages the playout received and compare each split's recording and reconcile
// file with the planned breaks.
class StationPlayoutTest : public ProgramTest {};

// Counts lines by how they begin, so text further along a line adds nothing. Callers compare with
// exactly 1, which fails on a repeated message as well as a missing one.
int CountLines(const std::string& received, const std::string& start) {
    int count = 0;
    for (const std::string& line : Lines(received)) {
        count += StartsWith(line, start) ? 1 : 0;
    }
    return count;
}

TEST_F(StationPlayoutTest, APlayoutInControlPlaysBreaksOverTheControlLink) {
    constexpr std::size_t kBreaks = 2;
    Scenario::ProgramStationOptions options;
    options.Splits = kSplits;
    options.MasterMode = 1;
    // The port is picked at run time, and both playouts connect through this same option.
    options.ControlPort = SocketTest::FreePort();
    options.SlavePort = SocketTest::FreePort();
    options.BreakCount = kBreaks;
    // The second break falls due 13 s after the first, so the first must be reported complete
    // within that gap for the second to be cued ahead of its time.
    options.BreakSpacingSeconds = 13;
    options.FirstBreakSeconds = 15;
    options.WavFolder = Path("wav");
    std::string error;
    ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));

    Peer playout;
    ASSERT_TRUE(ProgramProcess::Connect(playout, options.ControlPort));
    playout.Write("HELLO STUDIO-PLAYOUT\r\nREQUEST\r\n");
    ASSERT_TRUE(
        WaitUntil([&] { return playout.Received.find("GRANT\r\n") != std::string::npos; }, kLongWaitMs));
    // The new master is asked for the current items.
    EXPECT_TRUE(
        WaitUntil([&] { return playout.Received.find("MSG GET LOG CURRENTITEMS\r\n") != std::string::npos; },
                  kLongWaitMs));

    // One playout at a time.
    Peer second;
    ASSERT_TRUE(ProgramProcess::Connect(second, options.ControlPort));
    second.Write("HELLO OTHER-PLAYOUT\r\nREQUEST\r\nMSG LOG PLAY\r\n");
    // Two denials are expected from three lines: one for REQUEST and one for the MSG sent without
    // control. Waiting for both first gives the check for GRANT below its meaning, as the program
    // has by then answered.
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(second.Received, "DENY\r\n") == 2; }, kLongWaitMs));
    EXPECT_EQ(second.Received.find("GRANT"), std::string::npos);

    playout.Write("STATUS?\r\n");
    EXPECT_TRUE(
        WaitUntil([&] { return playout.Received.find("STATUS.\r\n") != std::string::npos; }, kLongWaitMs));
    EXPECT_NE(playout.Received.find("STATUS -Number Splits : 4\r\n"), std::string::npos) << playout.Received;

    std::vector<double> playedAt(kBreaks, -1);
    for (std::size_t index = 0; index < kBreaks; ++index) {
        const std::string date = Scenario::NetworkDate(m_station.Breaks[index]);
        playout.Write("MSG LOG CUE " + date + "\r\n");
        WaitUntil(
            [&] {
                const SDate now = Scenario::RealLocalNow();
                const SDate& at = m_station.Breaks[index];
                // The day difference keeps this right across midnight: a break at second 86398
                // seen at second 1 of the next day gives 86400 + 1 - 86398 = 3, which is past due.
                return (now.Day - at.Day) * 86400.0 + now.Seconds - at.Seconds >= 0;
            },
            kLongWaitMs * 2);
        playout.Write("MSG LOG PLAY " + date + "\r\n");
        // Taken right after the command is sent, as the reference that the recorded start is
        // compared with below.
        playedAt[index] = ProcessorWaits::Now();
        // The date in the message ties it to this break, so the completion of an earlier one
        // cannot end the wait.
        ASSERT_TRUE(WaitUntil(
            [&] { return playout.Received.find("MSG LOG PLAYCOMPLETE " + date) != std::string::npos; },
            kLongWaitMs))
            << playout.Received;
    }
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
    // Control ends with the program.
    EXPECT_TRUE(WaitUntil([&] { return playout.Received.find("REVOKE\r\n") != std::string::npos; }))
        << playout.Received;

    for (std::size_t index = 0; index < kBreaks; ++index) {
        const std::string date = Scenario::NetworkDate(m_station.Breaks[index]);
        // The comma closes the date here because more fields follow it on this line.
        EXPECT_EQ(CountLines(playout.Received, "MSG LOG PLAYENDING " + date + ","), 1) << playout.Received;
        EXPECT_EQ(CountLines(playout.Received, "MSG LOG PLAYED " + date), 1) << playout.Received;
        EXPECT_EQ(CountLines(playout.Received, "MSG LOG PLAYCOMPLETE " + date), 1) << playout.Received;
    }
    for (int16_t split = 1; split <= kSplits; ++split) {
        const std::string reconcile =
            ReadWhole(DemoProfile::ReconcileFile(split, m_station.Breaks.front().Day));
        std::vector<SoundRun> runs;
        int64_t frames = 0;
        ASSERT_TRUE(ReadRuns(Scenario::WavPath(options.WavFolder, split), runs, frames, error)) << error;
        ASSERT_EQ(runs.size(), kBreaks) << "split " << split << Describe(runs);
        for (std::size_t index = 0; index < kBreaks; ++index) {
            // Splits count from 1 but the plan is indexed from 0, so split 1 reads entry 0.
            const DemoProfile::PlannedBreak& planned =
                m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][index];
            for (const std::string& reference : planned.SchedulerRefs) {
                EXPECT_EQ(ReconcileLines(reconcile, reference), 1) << reference << "\n" << reconcile;
            }
            EXPECT_NEAR(runs[index].Seconds, planned.Seconds, 0.010) << "split " << split << Describe(runs);
            // Both times are taken relative to the first break, since the recording has its own
            // zero: a play sent 13 s after the first should start about 13 s after the first run.
            // Break 0 is compared with itself.
            EXPECT_TRUE(PlacedAsCommanded(m_program.Waits, playedAt[0], playedAt[index], runs[0].Start,
                                          runs[index].Start))
                << "split " << split << " break " << index << " played " << playedAt[index] - playedAt[0]
                << " s after the first" << Describe(runs);
        }
    }
}

} // namespace
