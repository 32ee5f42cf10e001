// The station end to end: the real program on a four-split station, the slave of a test master
// that plays a compressed day of breaks over the real socket, with slaves and an unidentified
// peer on its slave port. What the master and the slaves receive, the reconcile files and
// every split's WAV recording are checked against the plan, and nothing may be lost.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <QFileInfo>
#include <QHostAddress>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using SocketTest::Master;
using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

constexpr const char* kProgramGreeting = "+Connected AppName=\"LumoraNetwork4\"";
// Generous: the machine may be busy with other builds and tests.

// One log status document the master received: the break's date and which stages it shows.
struct StatusDocument {
    std::string Date;
    std::string Mode;
    bool NearEnd = false;
    bool ReachedExtro = false;
    bool AudioCompleted = false;
};

std::string Element(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    const std::size_t start = xml.find(open);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = xml.find("</" + name + ">", start);
    return end == std::string::npos ? std::string()
                                    : xml.substr(start + open.size(), end - start - open.size());
}

std::vector<StatusDocument> LogStatusDocuments(const std::string& received) {
    std::vector<StatusDocument> documents;
    for (const std::string& line : Lines(received)) {
        if (!StartsWith(line, "SET LOG PLAYERSTATUSXML,")) {
            continue;
        }
        StatusDocument document;
        document.Date = Element(line, "itemDate");
        document.Mode = Element(line, "mode");
        document.NearEnd = line.find("<nearEnd>true</nearEnd>") != std::string::npos;
        document.ReachedExtro = line.find("<reachedExtro>true</reachedExtro>") != std::string::npos;
        document.AudioCompleted = line.find("<audioCompleted>true</audioCompleted>") != std::string::npos;
        documents.push_back(document);
    }
    return documents;
}

class MasterDayTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(m_master.Listen());
    }

    // Builds the station with the breaks that far apart; false when it could not.
    bool BuildStation(int32_t breakCount, int32_t spacingSeconds) {
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterPort = m_master.Port();
        options.SlavePort = SocketTest::FreePort();
        options.BreakCount = breakCount;
        options.BreakSpacingSeconds = spacingSeconds;
        options.FirstBreakSeconds = 15;
        options.WavFolder = Path("wav");
        m_wavFolder = options.WavFolder;
        m_slavePort = options.SlavePort;
        std::string error;
        EXPECT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
        return error.empty();
    }

    void StartProgram() { ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"})); }

    // Waits for the program's n-th connection to the master (from 1) and greets it.
    bool MasterConnected(std::size_t n) {
        const bool connected = WaitUntil(
            [&] {
                return m_master.Received.size() >= n &&
                       m_master.Received[n - 1].find(kProgramGreeting) != std::string::npos;
            },
            kLongWaitMs);
        if (connected) {
            m_master.Write(kMasterGreeting);
        }
        return connected;
    }

    // A line from the master; the play and cue commands among them are what the slaves must
    // receive, in the same order.
    void MasterSends(const std::string& line) {
        m_master.Write(line + "\r\n");
        if (!StartsWith(line, "GET ")) {
            m_relayed.push_back(line);
        }
    }

    const DemoProfile::PlannedBreak& Planned(int16_t split, std::size_t index) const {
        return m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][index];
    }

    std::string Date(std::size_t index) const { return Scenario::NetworkDate(m_station.Breaks[index]); }

    // Waits on the real clock until the break's time.
    static void WaitForTime(const SDate& at) {
        WaitUntil(
            [&] {
                const SDate now = Scenario::RealLocalNow();
                return (now.Day - at.Day) * 86400.0 + now.Seconds - at.Seconds >= 0;
            },
            kLongWaitMs * 2);
    }

    bool Completed(std::size_t connection, std::size_t index) {
        for (const StatusDocument& document : LogStatusDocuments(m_master.Received[connection - 1])) {
            if (document.Date == Date(index) && document.AudioCompleted) {
                return true;
            }
        }
        return false;
    }

    std::string Reconcile(int16_t split) const {
        return ReadWhole(DemoProfile::ReconcileFile(split, m_station.Breaks.front().Day));
    }

    // Every cart of the break is in the split's reconcile file exactly once.
    bool Reconciled(int16_t split, std::size_t index) const {
        const std::string reconcile = Reconcile(split);
        for (const std::string& reference : Planned(split, index).SchedulerRefs) {
            if (ReconcileLines(reconcile, reference) != 1) {
                return false;
            }
        }
        return true;
    }

    Master m_master;
    std::string m_wavFolder;
    int32_t m_slavePort = 0;
    std::vector<std::string> m_relayed;
};

// The compressed day: five breaks a few seconds apart, each cued and then played at its time by
// the master; the second dumped in its middle; the master's socket killed in the middle of the
// third, which must still complete and be reconciled while the program finds its master again;
// a split group played and dumped; refused commands answered; a clean end on SIGTERM with
// every recording complete and every break in it at its length and its place.
TEST_F(MasterDayTest, AMasterPlaysADayOfBreaksAndNothingIsLost) {
    constexpr std::size_t kBreaks = 5;
    constexpr std::size_t kDumped = 1;
    constexpr std::size_t kKilled = 2;
    ASSERT_TRUE(BuildStation(kBreaks, 13));
    StartProgram();
    ASSERT_TRUE(MasterConnected(1)) << m_program.Output();

    // Two slaves that greet and a peer that never does.
    Peer slaveA;
    Peer slaveB;
    Peer stranger;
    ASSERT_TRUE(ProgramProcess::Connect(slaveA, m_slavePort));
    ASSERT_TRUE(ProgramProcess::Connect(slaveB, m_slavePort));
    ASSERT_TRUE(ProgramProcess::Connect(stranger, m_slavePort));
    ASSERT_TRUE(slaveA.WaitFor(kProgramGreeting));
    ASSERT_TRUE(slaveB.WaitFor(kProgramGreeting));
    slaveA.Write("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\" "
                 "GUID=\"{6F1C2A10-0000-4000-8000-00000000000A}\"\r\n");
    slaveB.Write("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\" "
                 "GUID=\"{6F1C2A10-0000-4000-8000-00000000000B}\"\r\n");
    // Greeted as version 4 peers, the program asks each for its whole status.
    ASSERT_TRUE(slaveA.WaitFor("GET STATUSXML"));
    ASSERT_TRUE(slaveB.WaitFor("GET STATUSXML"));

    m_master.Write("GET STATUSXML\r\n");
    EXPECT_TRUE(WaitUntil(
        [&] {
            return m_master.LastReceived().find("SET STATUSXML <splits numberSplits=\"4\"") !=
                   std::string::npos;
        },
        kLongWaitMs));
    m_master.Write("GET LOG BLS," + Date(0) + "," + Date(1) + "\r\n");
    EXPECT_TRUE(WaitUntil(
        [&] { return m_master.LastReceived().find("SET LOG BLS," + Date(0) + "|") != std::string::npos; },
        kLongWaitMs));

    // Refusals: a slave may not re-point the program's master; a peer that has not greeted
    // may not play; a break that is not the current one cannot be dumped.
    const std::string cfg = "CFG SYS NM,2,127.0.0.1:1";
    slaveB.Write(cfg + "\r\n");
    stranger.Write("LOG PLAY\r\n");
    EXPECT_TRUE(slaveB.WaitFor("+FAIL " + cfg + "\r\n"));
    EXPECT_TRUE(stranger.WaitFor("+FAIL LOG PLAY\r\n"));
    MasterSends("LOG DUMP " + Date(kBreaks - 1));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return m_master.LastReceived().find("+FAIL LOG DUMP " + Date(kBreaks - 1) + "\r\n") !=
                   std::string::npos;
        },
        kLongWaitMs));
    // A play whose date cannot be read is refused and plays nothing, here or on the slaves:
    // taken as no date it aired the current break ahead of its time.
    const std::string unreadablePlay = "LOG PLAY 2026-13-45T99:99:99Z";
    m_master.Write(unreadablePlay + "\r\n");
    EXPECT_TRUE(WaitUntil(
        [&] { return m_master.LastReceived().find("+FAIL " + unreadablePlay + "\r\n") != std::string::npos; },
        kLongWaitMs));
    // A slave's command goes up to the master, never sideways to the other slave.
    slaveB.Write("CG CUE 3\r\n");
    EXPECT_TRUE(WaitUntil([&] { return m_master.LastReceived().find("CG CUE 3\r\n") != std::string::npos; },
                          kLongWaitMs));

    std::vector<double> playedAt(kBreaks, -1);
    double groupPlayedAt = -1;
    std::size_t connection = 1;
    for (std::size_t index = 0; index < kBreaks; ++index) {
        MasterSends("LOG CUE " + Date(index));
        WaitForTime(m_station.Breaks[index]);
        MasterSends("LOG PLAY " + Date(index));
        playedAt[index] = ProcessorWaits::Now();
        if (index == kDumped) {
            SocketTest::Settle(1500);
            MasterSends("LOG DUMP " + Date(index));
            EXPECT_TRUE(WaitUntil(
                [&] {
                    for (const StatusDocument& document : LogStatusDocuments(m_master.LastReceived())) {
                        if (document.Date == Date(index) && document.Mode != "playing" &&
                            !document.AudioCompleted) {
                            return true;
                        }
                    }
                    return false;
                },
                kLongWaitMs));
            continue;
        }
        if (index == kKilled) {
            SocketTest::Settle(1000);
            m_master.Last()->abort();
            // The break plays to its end without its master, and every split reconciles it.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    for (int16_t split = 1; split <= kSplits; ++split) {
                        if (!Reconciled(split, index)) {
                            return false;
                        }
                    }
                    return true;
                },
                kLongWaitMs));
            // The program finds its master again by itself.
            ASSERT_TRUE(MasterConnected(++connection));
            continue;
        }
        ASSERT_TRUE(WaitUntil([&] { return Completed(connection, index); }, kLongWaitMs))
            << "break " << index;
        if (index == 3) {
            // A split group between two breaks, apart from them in the recordings: played,
            // then every group dumped.
            SocketTest::Settle(500);
            MasterSends("CG PLAY 1");
            groupPlayedAt = ProcessorWaits::Now();
            SocketTest::Settle(1000);
            MasterSends("CG DUMPALL");
            EXPECT_TRUE(WaitUntil(
                [&] { return m_master.LastReceived().find("SET CG PLAYERSTATUSXML,") != std::string::npos; },
                kLongWaitMs));
        }
    }
    EXPECT_TRUE(Completed(connection, kBreaks - 1));

    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();

    // Each stage of each break the master saw from start to end reported once, in order.
    for (std::size_t index = 0; index < kBreaks; ++index) {
        if (index == kDumped || index == kKilled) {
            continue;
        }
        int nearEnd = 0;
        int extro = 0;
        int completed = 0;
        std::string stages;
        for (const StatusDocument& document :
             LogStatusDocuments(m_master.Received[index < kKilled ? 0 : 1])) {
            if (document.Date != Date(index)) {
                continue;
            }
            nearEnd += document.NearEnd && !document.ReachedExtro && !document.AudioCompleted ? 1 : 0;
            extro += document.NearEnd && document.ReachedExtro && !document.AudioCompleted ? 1 : 0;
            completed += document.AudioCompleted ? 1 : 0;
            stages += " " + document.Mode + (document.NearEnd ? "+N" : "") +
                      (document.ReachedExtro ? "+E" : "") + (document.AudioCompleted ? "+C" : "");
        }
        EXPECT_EQ(nearEnd, 1) << "break " << index << ":" << stages;
        EXPECT_EQ(extro, 1) << "break " << index << ":" << stages;
        EXPECT_EQ(completed, 1) << "break " << index << ":" << stages;
    }

    // The slaves: every command of the master, in order, once; never the other slave's line.
    for (Peer* slave : {&slaveA, &slaveB}) {
        std::vector<std::string> commands;
        for (const std::string& line : Lines(slave->Received)) {
            if (StartsWith(line, "LOG CUE ") || StartsWith(line, "LOG PLAY ") ||
                StartsWith(line, "LOG DUMP ") || StartsWith(line, "CG ")) {
                commands.push_back(line);
            }
        }
        EXPECT_EQ(commands, m_relayed);
    }
    EXPECT_EQ(slaveA.Received.find("CG CUE 3"), std::string::npos);
    // The refused line of the peer that never greeted went nowhere.
    for (const std::string* received : {&slaveA.Received, &slaveB.Received, &m_master.Received[0]}) {
        const std::vector<std::string> lines = Lines(*received);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "LOG PLAY"), 0);
    }

    // The reconcile files: one line for each advert played, none for those a dump cut off.
    for (int16_t split = 1; split <= kSplits; ++split) {
        const std::string reconcile = Reconcile(split);
        ASSERT_GE(reconcile.size(), 2u) << "split " << split;
        EXPECT_EQ(reconcile.substr(reconcile.size() - 2), "\r\n")
            << "split " << split << ": a line left half-written";
        for (std::size_t index = 0; index < kBreaks; ++index) {
            if (index == kDumped) {
                const std::vector<std::string>& references = Planned(split, index).SchedulerRefs;
                for (std::size_t k = 1; k < references.size(); ++k) {
                    EXPECT_EQ(ReconcileLines(reconcile, references[k]), 0) << "split " << split;
                }
                continue;
            }
            EXPECT_TRUE(Reconciled(split, index)) << "split " << split << " break " << index << "\n"
                                                  << reconcile;
        }
    }

    // The play log holds every advert played, the break played without its master included.
    const std::string playLog = ReadFile(PlayLogPath(m_station.Breaks.front().Day));
    ASSERT_GE(playLog.size(), 2u);
    EXPECT_EQ(playLog.substr(playLog.size() - 2), "\r\n") << "a play-log record left half-written";
    for (int16_t split = 1; split <= kSplits; ++split) {
        for (std::size_t index = 0; index < kBreaks; ++index) {
            if (index == kDumped) {
                continue;
            }
            for (const std::string& reference : Planned(split, index).SchedulerRefs) {
                EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference << "\n" << playLog;
            }
        }
    }

    // The recordings: complete files, each break at its (stretched) length within 10 ms, at the
    // distance from the first break at which the master played it.
    for (int16_t split = 1; split <= kSplits; ++split) {
        const std::string path = Scenario::WavPath(m_wavFolder, split);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path + ".part")));
        std::vector<SoundRun> runs;
        int64_t frames = 0;
        std::string error;
        ASSERT_TRUE(ReadRuns(path, runs, frames, error)) << path << ": " << error;
        ASSERT_FALSE(runs.empty()) << path;
        const double origin = runs.front().Start;
        // The run nearest where the command put it: on a busy machine the window a play may
        // fall in can reach back to the split group played a few seconds before a break.
        const auto placedAt = [&](double sent) {
            auto nearest = runs.end();
            for (auto r = runs.begin(); r != runs.end(); ++r) {
                if (!PlacedAsCommanded(m_program.Waits, playedAt[0], sent, origin, r->Start)) {
                    continue;
                }
                const double off = std::abs((r->Start - origin) - (sent - playedAt[0]));
                if (nearest == runs.end() ||
                    off < std::abs((nearest->Start - origin) - (sent - playedAt[0]))) {
                    nearest = r;
                }
            }
            return nearest;
        };
        for (std::size_t index = 0; index < kBreaks; ++index) {
            const double expected = origin + playedAt[index] - playedAt[0];
            const auto run = placedAt(playedAt[index]);
            ASSERT_NE(run, runs.end())
                << "split " << split << " break " << index << " at " << expected << Describe(runs);
            if (index == kDumped) {
                EXPECT_LT(run->Seconds, Planned(split, index).Seconds - 0.3) << "split " << split;
                continue;
            }
            EXPECT_NEAR(run->Seconds, Planned(split, index).Seconds, 0.010)
                << "split " << split << " break " << index << Describe(runs);
        }
        // The split group, cut short by the dump.
        const auto group = placedAt(groupPlayedAt);
        ASSERT_NE(group, runs.end()) << "split " << split << Describe(runs);
        EXPECT_LT(group->Seconds, 1.6) << "split " << split << Describe(runs);
    }
}

// The master greets every slave with its GUID, and the program greets every peer with its own: a
// peer on another allowed host that greets with the master's GUID and lists the program's GUID
// among its slaves is no loop: the master's commands are obeyed while it is there and after it
// has gone.
TEST_F(MasterDayTest, APeerClaimingTheMastersGUIDCannotSilenceTheMaster) {
    ASSERT_TRUE(BuildStation(2, 13));
    ASSERT_TRUE(IniRegistryHelper::WriteIniString("Network", "SlaveAllowedHosts", "127.0.0.1,127.0.0.2,::1",
                                                  m_station.ToolDataFolder + "/Settings.ini"));
    StartProgram();
    ASSERT_TRUE(MasterConnected(1)) << m_program.Output();
    const std::string greeting = m_master.LastReceived();
    const std::size_t guidAt = greeting.find("GUID=\"");
    ASSERT_NE(guidAt, std::string::npos) << greeting;
    const std::string programGUID = greeting.substr(guidAt + 6, greeting.find('"', guidAt + 6) - guidAt - 6);

    Peer forger;
    ASSERT_TRUE(forger.Socket.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    ASSERT_TRUE(forger.ConnectTo(m_slavePort));
    ASSERT_TRUE(forger.WaitFor(kProgramGreeting));
    forger.Write("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\" "
                 "GUID=\"{6F1C2A10-0000-4000-8000-000000000001}\"\r\n");
    forger.Write("SET SLAVES GUIDS," + programGUID + "\r\n");
    forger.Write("GET TIME\r\n");
    ASSERT_TRUE(forger.WaitFor("SET TIME ")) << forger.Received;

    const auto groupPlayed = [&](const std::string& line) {
        const std::size_t from = m_master.LastReceived().size();
        MasterSends(line);
        const bool played = WaitUntil(
            [&] {
                const std::string received = m_master.LastReceived().substr(from);
                return received.find("SET CG PLAYERSTATUSXML,") != std::string::npos ||
                       received.find("+FAIL " + line) != std::string::npos;
            },
            kLongWaitMs);
        return played && m_master.LastReceived().find("+FAIL " + line, from) == std::string::npos;
    };
    EXPECT_TRUE(groupPlayed("CG PLAY 2")) << m_master.LastReceived();
    forger.Socket.disconnectFromHost();
    ASSERT_TRUE(forger.WaitClosed());
    MasterSends("CG DUMPALL");
    SocketTest::Settle(500);
    EXPECT_TRUE(groupPlayed("CG PLAY 2")) << m_master.LastReceived();
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
}

} // namespace
