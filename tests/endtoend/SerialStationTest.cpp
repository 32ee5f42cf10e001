// The station end to end on serial links (master mode 3): a serial master on one
// pseudo-terminal (COM port mode, the generic code table) plays a break and a split group, and
// a serial I/O controller on another drives its "Audio Running" output line from the breaks
// and starts a break from its input line. The recordings and reconcile files hold what played.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

constexpr int32_t kMasterCom = 5;
constexpr int32_t kControllerCom = 6;

// One end of a pseudo-terminal: the program opens the other as its COM port.
class PseudoTerminal {
public:
    PseudoTerminal() {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            Path = name;
            termios settings{};
            tcgetattr(m_slave, &settings);
            cfmakeraw(&settings);
            tcsetattr(m_slave, TCSANOW, &settings);
            fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PseudoTerminal() {
        close(m_master);
        close(m_slave);
    }
    bool Write(const std::string& text) {
        return write(m_master, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Takes what the program wrote so far into Received.
    void Read() {
        char buffer[512];
        ssize_t count = 0;
        while ((count = read(m_master, buffer, sizeof buffer)) > 0) {
            Received.append(buffer, static_cast<std::size_t>(count));
        }
    }

    std::string Path;
    std::string Received;

private:
    int m_master = -1;
    int m_slave = -1;
};

// The output masks the controller was sent ("!W" + mask, CR), in order.
std::vector<int> OutputMasks(const std::string& received) {
    std::vector<int> masks;
    for (const std::string& line : Lines(received)) {
        if (StartsWith(line, "!W")) {
            masks.push_back(std::stoi(line.substr(2)));
        }
    }
    return masks;
}

class SerialStationTest : public ProgramTest {
protected:
    bool Reconciled(std::size_t index) const {
        for (int16_t split = 1; split <= kSplits; ++split) {
            const std::string reconcile =
                ReadWhole(DemoProfile::ReconcileFile(split, m_station.Breaks.front().Day));
            for (const std::string& reference :
                 m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][index].SchedulerRefs) {
                if (ReconcileLines(reconcile, reference) != 1) {
                    return false;
                }
            }
        }
        return true;
    }

    void WaitForBreakTime(std::size_t index) {
        const SDate& at = m_station.Breaks[index];
        WaitUntil(
            [&] {
                Pump();
                const SDate now = Scenario::RealLocalNow();
                return (now.Day - at.Day) * 86400.0 + now.Seconds - at.Seconds >= 0;
            },
            kLongWaitMs * 2);
    }

    void Pump() {
        m_serialMaster.Read();
        m_controller.Read();
    }

    bool WaitFor(const std::function<bool()>& done) {
        return WaitUntil(
            [&] {
                Pump();
                return done();
            },
            kLongWaitMs);
    }

    PseudoTerminal m_serialMaster;
    PseudoTerminal m_controller;
};

TEST_F(SerialStationTest, ASerialMasterAndAnIoControllerPlayBreaksAndAGroup) {
    ASSERT_FALSE(m_serialMaster.Path.empty());
    ASSERT_FALSE(m_controller.Path.empty());
    constexpr std::size_t kBreaks = 2;
    Scenario::ProgramStationOptions options;
    options.Splits = kSplits;
    options.MasterMode = 3;
    options.SlavePort = SocketTest::FreePort();
    options.BreakCount = kBreaks;
    options.BreakSpacingSeconds = 20;
    options.FirstBreakSeconds = 15;
    options.WavFolder = Path("wav");
    std::string error;
    ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;

    // The serial master: COM5 with a code table of two packets framed by STX and ETX.
    using IniRegistryHelper::WriteIniString;
    const std::string settings = m_station.ToolDataFolder + "/Settings.ini";
    ASSERT_TRUE(WriteIniString("Serial", "Enabled", "1", settings));
    ASSERT_TRUE(WriteIniString("Serial", "Mode", "2", settings));
    ASSERT_TRUE(WriteIniString("Serial", "PortNumber", std::to_string(kMasterCom), settings));
    ASSERT_TRUE(WriteIniString("Serial", "CommSettings", "9600,n,8,1", settings));
    ASSERT_TRUE(WriteIniString("Serial", "ProfileName", "Station.sp4", settings));
    WriteFile(m_station.ToolDataFolder.substr(Root().size() + 1) + "/Station.sp4",
              "[General]\r\nProfileMode=1\r\n[CommandCodes]\r\nStartCode=%02\r\nEndCode=%03\r\n"
              "[IncomingSerialCodes]\r\n%02G1%03=GROUP1\r\n%02BR%03=BREAK\r\n");
    WriteFile("ProgramData/SerialPorts.ini",
              "[Ports]\r\nCOM" + std::to_string(kMasterCom) + "=" + m_serialMaster.Path + "\r\nCOM" +
                  std::to_string(kControllerCom) + "=" + m_controller.Path + "\r\n");
    // The controller: card 1 on COM6; line 1 an input that plays the current break, line 3 the
    // "Audio Running" status output.
    using IniRegistryHelper::Hive;
    const std::string card = "SOFTWARE\\Tarnwell\\Hardware\\Profiles\\Demo\\Card1";
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, card, "Type", 3));
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, card, "Reference", kControllerCom));
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, card + "\\Line1", "Type", 1));
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, card + "\\Line1", "Action", 5));
    ASSERT_TRUE(
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, card + "\\Line1", "ActionData1", 1));
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, card + "\\Line3", "Type", 2));
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, card + "\\Line3", "Action", 151));
    ASSERT_TRUE(
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, card + "\\Line3", "ActionData1", 3));

    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    // The controller is told which lines are inputs, and polled.
    ASSERT_TRUE(WaitFor([&] {
        return m_controller.Received.find("!C1\r") != std::string::npos &&
               m_controller.Received.find("!R\r") != std::string::npos;
    })) << m_controller.Received;

    // The first break from the serial master.
    WaitForBreakTime(0);
    ASSERT_TRUE(m_serialMaster.Write("\x02"
                                     "BR\x03"));
    const double firstAt = ProcessorWaits::Now();
    ASSERT_TRUE(WaitFor([&] { return Reconciled(0); })) << m_program.Output();
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<int> masks = OutputMasks(m_controller.Received);
        return !masks.empty() && masks.back() == 0;
    }));
    const std::size_t afterFirst = m_controller.Received.size();

    // A split group from the serial master, between the breaks. It plays ("Audio Running" on)
    // and ends before the second break is started, however late a busy machine let the test
    // send it, so that the recordings hold the two apart.
    SocketTest::Settle(500);
    ASSERT_TRUE(m_serialMaster.Write("\x02"
                                     "G1\x03"));
    const double groupAt = ProcessorWaits::Now();
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<int> masks = OutputMasks(m_controller.Received.substr(afterFirst));
        return std::find(masks.begin(), masks.end(), 4) != masks.end() && masks.back() == 0;
    })) << m_controller.Received;

    // The second break from the controller's input line: on, then off again.
    WaitForBreakTime(1);
    const std::size_t beforeInput = m_controller.Received.size();
    ASSERT_TRUE(m_controller.Write("!I1\r"));
    const double secondAt = ProcessorWaits::Now();
    // The line goes off again only once the break it started plays ("Audio Running" on) or has
    // played: read in the same turn as the "!I1", an "!I0" would leave the poll no change of
    // the line to act on.
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<int> masks = OutputMasks(m_controller.Received.substr(beforeInput));
        return std::find(masks.begin(), masks.end(), 4) != masks.end() || Reconciled(1);
    })) << m_controller.Received;
    ASSERT_TRUE(m_controller.Write("!I0\r"));
    ASSERT_TRUE(WaitFor([&] { return Reconciled(1); })) << m_program.Output();
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<int> masks = OutputMasks(m_controller.Received.substr(afterFirst));
        return !masks.empty() && masks.back() == 0;
    }));
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();

    // "Audio Running" (line 3, bit 2) went on for each break and off after it.
    const std::vector<int> first = OutputMasks(m_controller.Received.substr(0, afterFirst));
    const std::vector<int> second = OutputMasks(m_controller.Received.substr(beforeInput));
    EXPECT_NE(std::find(first.begin(), first.end(), 4), first.end()) << m_controller.Received;
    EXPECT_NE(std::find(second.begin(), second.end(), 4), second.end()) << m_controller.Received;

    // Each split recorded the first break, the group and the second break at their places,
    // the breaks at their lengths.
    for (int16_t split = 1; split <= kSplits; ++split) {
        std::vector<SoundRun> runs;
        int64_t frames = 0;
        ASSERT_TRUE(ReadRuns(Scenario::WavPath(options.WavFolder, split), runs, frames, error)) << error;
        ASSERT_GE(runs.size(), 3u) << "split " << split << Describe(runs);
        const double origin = runs.front().Start;
        const auto& breaks = m_station.SplitBreaks[static_cast<std::size_t>(split - 1)];
        EXPECT_NEAR(runs[0].Seconds, breaks[0].Seconds, 0.010) << "split " << split << Describe(runs);
        EXPECT_TRUE(PlacedAsCommanded(m_program.Waits, firstAt, groupAt, origin, runs[1].Start))
            << "split " << split << ": the group sent " << groupAt - firstAt << " s after the first break"
            << Describe(runs);
        EXPECT_TRUE(PlacedAsCommanded(m_program.Waits, firstAt, secondAt, origin, runs.back().Start))
            << "split " << split << ": the second break sent " << secondAt - firstAt << " s after the first"
            << Describe(runs);
        EXPECT_NEAR(runs.back().Seconds, breaks[1].Seconds, 0.010) << "split " << split << Describe(runs);
    }
}

} // namespace
