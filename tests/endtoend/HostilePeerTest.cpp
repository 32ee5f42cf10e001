// The station end to end against hostile peers on 127.0.0.1: the widest break-length questions,
// floods of lines on the slave port and on split 1's remote-control port, peers that never read
// their answers, and idle connections past the caps. While each attack goes on, a second peer's
// time question is answered, the next break starts at its time and plays whole, the program's
// logs stay small and no play record is lost; a stop signal ends it with a backlog waiting.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "endtoend/StationWatch.h"
#include "platform/IniRegistryHelper.h"
#include "support/PrivateMountPlace.h"
#include "support/PrivateNetwork.h"
#include "support/ProcessorWaits.h"
#include "support/ProgramProcess.h"
#include "support/Sanitizers.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

// Split 1's remote-control port, fixed by the remotes that use it.
constexpr int32_t kSplitOnePort = 6951;
// A well-behaved peer's question is answered within this while an attack goes on, and a break
// starts within this of its time, once the time the program (and for an answer the test) was
// kept waiting for a processor is taken off: what is left is the program's own work, which
// the bounded handlers keep to a few turns of the event loop, far below the stalls of seconds
// that a handler working through a whole flood causes.
constexpr double kAnswerBoundSeconds = 1.0 * TestBuild::kSlowdown;
constexpr double kLateBoundSeconds = 1.0 * TestBuild::kSlowdown;
// What the program's own logs may grow by during an attack.
constexpr int64_t kLogBoundBytes = 4 * 1024 * 1024;
// Seconds between two breaks: longer than the longest break of short carts (three of 4 s,
// stretched by a second), so that each starts on its own time.
constexpr int32_t kSpacingSeconds = 13;
// Breaks enough that one is still ahead of a test however long a busy machine makes its start-up
// and the work before its break: they go on past the test's hang guard (ten minutes, three times
// that under the sanitizers), and a test picks the first break far enough ahead of it.
constexpr int32_t kHangGuardSeconds = static_cast<int32_t>(600 * TestBuild::kSlowdown);
constexpr int32_t kBreakCount = kHangGuardSeconds / kSpacingSeconds + 1;
// The wide questions' station: a year's range is answered with every break in it and that
// answer's work is what the test bounds, so it keeps the breaks it was measured with; the
// test's part that takes minutes on a loaded machine comes after its break.
constexpr int32_t kWideBreakCount = 24;

// A connection made with a plain system socket that never reads: what the program sends piles
// up in the kernel's buffers and then in the program's queue for it.
class IdleConnection {
public:
    explicit IdleConnection(int32_t port, const char* from = "127.0.0.1") {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            return;
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ~IdleConnection() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;

    bool Opened() const { return m_fd >= 0; }

    // Sends what the kernel takes now, without waiting; the bytes it took.
    std::size_t SendSome(const std::string& text) {
        const ssize_t sent = ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        return sent > 0 ? static_cast<std::size_t>(sent) : 0;
    }

    // Whether the program took the connection and keeps it: it greeted, and has not closed it.
    // A connection it refused was closed before a word; one still waiting to be taken (the
    // system retries an opening the listener's queue had no room for) has heard nothing yet.
    bool Kept() {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                m_greeted = true;
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                return false;
            }
            return m_greeted;
        }
    }

private:
    int m_fd = -1;
    bool m_greeted = false;
};

std::string Repeated(const std::string& line, int times) {
    std::string text;
    text.reserve(line.size() * static_cast<std::size_t>(times));
    for (int n = 0; n < times; ++n) {
        text += line;
    }
    return text;
}

// A small file system of the test's own over a folder, its files carried over: a tmpfs mounted in
// a mount namespace of the test process (the superuser's, as in CI), which the program it starts
// shares. Filling it makes the disk full under the program's feet.
class SmallFileSystem {
public:
    // False, with the reason, where no file system can be mounted.
    bool Mount(const std::string& folder, std::string& whyNot) {
        QDir(QString::fromStdString(folder)).mkpath(".");
        std::vector<std::pair<QString, QByteArray>> files;
        QDirIterator found(QString::fromStdString(folder), QDir::Files);
        while (found.hasNext()) {
            QFile file(found.next());
            file.open(QIODevice::ReadOnly);
            files.emplace_back(file.fileName(), file.readAll());
        }
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
            whyNot = std::strerror(errno);
            return false;
        }
        m_folder = folder;
        for (const auto& [name, bytes] : files) {
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                whyNot = "cannot carry " + name.toStdString() + " over";
                return false;
            }
        }
        return true;
    }
    ~SmallFileSystem() {
        if (!m_folder.empty()) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
    }

    // Writes a file that takes every byte left.
    void Fill() {
        std::FILE* filler = std::fopen((m_folder + "/filler").c_str(), "wb");
        const std::string block(4096, 'x');
        while (filler != nullptr && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        if (filler != nullptr) {
            std::fclose(filler);
        }
    }
    void Free() { std::remove((m_folder + "/filler").c_str()); }

private:
    std::string m_folder;
};

class HostilePeerTest : public ProgramTest {
protected:
    // Builds the station of breakCount breaks kSpacingSeconds apart, the program's own automation
    // playing them at their times, and split 1's remote-control port open, then starts the program (with at
    // most that many open files when given) and waits until it greets the watcher on its slave port.
    // beforeStart runs once the station is built, before the program starts.
    void StartStation(int32_t breakCount, rlim_t openFiles = 0, const QStringList& switches = {},
                      const std::function<void()>& beforeStart = {}) {
        {
            // The remote-control port is fixed: the test needs a network of its own.
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::Any, kSplitOnePort))
                << "port " << kSplitOnePort
                << " is in use, and this test has no network of its own: " << PrivateNetwork::WhyNot();
        }
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterMode = 0;
        options.SlavePort = SocketTest::FreePort();
        options.BreakCount = breakCount;
        options.BreakSpacingSeconds = kSpacingSeconds;
        options.FirstBreakSeconds = 15;
        options.WavFolder = Path("wav");
        m_slavePort = options.SlavePort;
        m_wavFolder = options.WavFolder;
        std::string error;
        ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
        const std::string settings = m_station.ToolDataFolder + "/Settings.ini";
        using IniRegistryHelper::WriteIniString;
        ASSERT_TRUE(WriteIniString("General", "AutoPlayLogItems", "1", settings));
        ASSERT_TRUE(WriteIniString("Network", "AllowTCPControl", "1", settings));
        // A second host of this computer that may connect: the caps count per host.
        ASSERT_TRUE(WriteIniString("Network", "SlaveAllowedHosts", "127.0.0.1,127.0.0.2,::1", settings));
        if (openFiles > 0) {
            m_program.Process.setChildProcessModifier([openFiles] {
                const rlimit limit{openFiles, openFiles};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
        }
        if (beforeStart) {
            beforeStart();
        }
        ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), QStringList{"/Profile=Demo"} + switches));
        ASSERT_TRUE(ProgramProcess::Connect(m_watcher, m_slavePort));
        ASSERT_TRUE(WaitWhileTheProgramRuns([&] {
            return m_watcher.Received.find("+Connected") != std::string::npos;
        })) << m_program.Output();
        ASSERT_TRUE(ProgramProcess::Connect(m_remoteWatcher, kSplitOnePort));
        ASSERT_TRUE(WaitWhileTheProgramRuns(
            [&] { return m_remoteWatcher.Received.find("+Connected") != std::string::npos; }));
        m_logBytesAtStart = LogBytes();
    }

    // The first break at least that many seconds ahead.
    std::size_t NextBreak(double leadSeconds) const { return EndToEnd::NextBreak(m_station, leadSeconds); }

    static void WaitUntilSecondsBefore(const SDate& at, double seconds) {
        EndToEnd::WaitUntilSecondsBefore(at, seconds, kLongWaitMs * 2);
    }

    // Asks the question and waits for the answer: the seconds it took less those the program
    // and the test waited for a processor meanwhile, or a large figure when none came.
    double AnswerSeconds(Peer& peer, const std::string& question, const std::string& answer) {
        return EndToEnd::AnswerSeconds(m_program, peer, question, answer, kLongWaitMs / 1000.0,
                                       m_longestWholeAnswer);
    }

    // Both watchers ask the time: the longer wait of the two.
    double TimeAnswerSeconds() {
        const double slave = AnswerSeconds(m_watcher, "GET TIME", "SET TIME ");
        const double remote = AnswerSeconds(m_remoteWatcher, "GET TIME", "SET TIME ");
        return std::max(slave, remote);
    }

    bool WaitWhileTheProgramRuns(const std::function<bool()>& done) {
        return m_program.WaitWhileRunning(done, kLongWaitMs / 1000.0);
    }

    // Keeps the watchers asking until the condition holds, or the program has had that many
    // seconds besides its waits for a processor: the longest answer time seen.
    double AskTheTimeUntil(const std::function<bool()>& done, double seconds = kLongWaitMs / 1000.0) {
        double longest = 0;
        const double from = m_program.Waits.Mark();
        while (!done() && m_program.Waits.Unexplained(from, m_program.Waits.Mark()) < seconds) {
            longest = std::max(longest, TimeAnswerSeconds());
            SocketTest::Settle(200);
        }
        return longest;
    }

    // Every cart of the break is in every split's reconcile file exactly once.
    bool Reconciled(std::size_t index) const {
        for (int16_t split = 1; split <= kSplits; ++split) {
            const std::string reconcile =
                ReadWhole(DemoProfile::ReconcileFile(split, m_station.Breaks.front().Day));
            for (const std::string& reference : Planned(split, index).SchedulerRefs) {
                if (ReconcileLines(reconcile, reference) != 1) {
                    return false;
                }
            }
        }
        return true;
    }

    const DemoProfile::PlannedBreak& Planned(int16_t split, std::size_t index) const {
        return m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][index];
    }

    void ExpectPlayedOnTime(std::size_t index, double boundSeconds = kLateBoundSeconds) {
        EndToEnd::ExpectPlayedOnTime(m_program, m_station, Root(), index, boundSeconds);
    }

    // The bytes of the program's own logs below the data root: its trace, application and
    // communication logs.
    int64_t LogBytes() const {
        int64_t bytes = 0;
        QDirIterator files(QString::fromStdString(Root()), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file(files.next());
            if (file.suffix().compare("log", Qt::CaseInsensitive) == 0) {
                bytes += file.size();
            }
        }
        return bytes;
    }

    // The bytes of the program's trace files.
    int64_t TraceBytes() const {
        int64_t bytes = 0;
        QDirIterator files(QString::fromStdString(Path("Windows/DebugFiles")), QDir::Files);
        while (files.hasNext()) {
            bytes += QFileInfo(files.next()).size();
        }
        return bytes;
    }

    void ExpectLogsSmall() {
        const int64_t grown = LogBytes() - m_logBytesAtStart;
        std::printf("the logs grew by %lld bytes\n", static_cast<long long>(grown));
        EXPECT_LT(grown, kLogBoundBytes);
    }

    // Every split's recording is whole and holds the break at its length.
    void ExpectRecordedWhole(std::size_t index) {
        for (int16_t split = 1; split <= kSplits; ++split) {
            std::vector<SoundRun> runs;
            int64_t frames = 0;
            std::string error;
            ASSERT_TRUE(ReadRuns(Scenario::WavPath(m_wavFolder, split), runs, frames, error)) << error;
            const double seconds = Planned(split, index).Seconds;
            EXPECT_TRUE(
                std::any_of(runs.begin(), runs.end(),
                            [&](const SoundRun& run) { return std::fabs(run.Seconds - seconds) < 0.010; }))
                << "split " << split << ": no run of " << seconds << " s" << Describe(runs);
        }
    }

    int32_t m_slavePort = 0;
    std::string m_wavFolder;
    // The longest answer of all, waits for a processor included, for the figures printed.
    double m_longestWholeAnswer = 0;
    Peer m_watcher;
    Peer m_remoteWatcher;
    int64_t m_logBytesAtStart = 0;
};

// The widest break-length questions, from a peer that never greeted and from one that greeted
// as a slave, are refused at once; then floods: a mebibyte of bare line feeds, peers that send
// thousands of status questions and never read the answers, and thirty thousand item questions
// in one write on the remote-control port. The break due meanwhile starts on time and plays
// whole. Peers that ask many of the widest questions still answered leave the time answered,
// and a stop signal ends the program with a backlog of four mebibytes still unread.
TEST_F(HostilePeerTest, WideQuestionsAndFloodsHoldNeitherTheAnswersNorTheBreak) {
    StartStation(kWideBreakCount);

    Peer stranger;
    Peer slave;
    ASSERT_TRUE(ProgramProcess::Connect(stranger, m_slavePort));
    ASSERT_TRUE(ProgramProcess::Connect(slave, m_slavePort));
    ASSERT_TRUE(slave.WaitFor("+Connected"));
    slave.Write("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\" "
                "GUID=\"{6F1C2A10-0000-4000-8000-00000000000A}\"\r\n");
    ASSERT_TRUE(slave.WaitFor("GET STATUSXML"));

    const std::string today = Scenario::NetworkDate(m_station.Breaks.front()).substr(0, 10);
    const std::vector<std::string> wide = {
        "GET LOG BLSRXML,1900-01-01T00:00:00Z,9999-12-31T00:00:00Z",
        "GET LOG BLSR,1900-01-01T00:00:00Z,9999-12-31T00:00:00Z",
        "GET LOG BREAKLENGTHSRANGEXML,0001-01-01T00:00:00Z,9999-12-31T23:59:59Z",
        "GET LOG BREAKLENGTHSRANGE,2000-01-01T00:00:00Z,2100-01-01T00:00:00Z",
        "GET LOG BLSRXML,1900-01-01T00:00:00Z," + today + "T00:00:00Z",
    };
    for (Peer* asker : {&stranger, &slave}) {
        for (const std::string& question : wide) {
            const double seconds = AnswerSeconds(*asker, question, "+FAIL " + question + "\r\n");
            std::printf("\"%s\" refused in %.3f s\n", question.c_str(), seconds);
            EXPECT_LT(seconds, kAnswerBoundSeconds) << question;
        }
    }
    // A year's range is still answered, as quickly.
    const std::string year = "GET LOG BLSRXML," + today + "T00:00:00Z," +
                             std::to_string(std::stoi(today.substr(0, 4)) + 1) + today.substr(4) +
                             "T00:00:00Z";
    const double yearSeconds = AnswerSeconds(stranger, year, "SET LOG BLSRXML,");
    std::printf("a year's range answered in %.3f s\n", yearSeconds);
    EXPECT_LT(yearSeconds, kAnswerBoundSeconds);
    // Lines of as many single dates as fit: each on a day of its own, and all on tomorrow,
    // whose log is there to be read.
    const std::string tomorrow =
        Scenario::NetworkDate(SDate{m_station.Breaks.front().Day + 1, 0}).substr(0, 10);
    std::string manyDays = "GET LOG BLS";
    std::string oneDay = "GET LOG BLS";
    for (int n = 0; manyDays.size() < 60000; ++n) {
        char date[32];
        std::snprintf(date, sizeof date, ",%04d-%02d-%02dT12:00:00Z", 2000 + n / 336, 1 + (n / 28) % 12,
                      1 + n % 28);
        manyDays += date;
        std::snprintf(date, sizeof date, "T%02d:%02d:%02dZ", n / 3600 % 24, n / 60 % 60, n % 60);
        oneDay += "," + tomorrow + date;
    }
    for (const std::string* many : {&manyDays, &oneDay}) {
        const double seconds = AnswerSeconds(stranger, *many, "SET LOG BLS,");
        std::printf("%zu single dates answered in %.3f s\n",
                    static_cast<std::size_t>(Occurrences(*many, ",")), seconds);
        EXPECT_LT(seconds, kAnswerBoundSeconds);
    }

    // The floods start shortly before a break and go on past its time; their peers leave once
    // the break has played.
    const std::size_t target = NextBreak(4);
    {
        WaitUntilSecondsBefore(m_station.Breaks[target], 2);
        Peer feeder;
        ASSERT_TRUE(ProgramProcess::Connect(feeder, m_slavePort));
        feeder.Write(std::string(1024 * 1024, '\n'));
        std::vector<std::unique_ptr<IdleConnection>> hoarders;
        const std::string statusQuestions = Repeated("GET STATUSXML\r\n", 4000);
        for (int n = 0; n < 6; ++n) {
            hoarders.push_back(std::make_unique<IdleConnection>(m_slavePort));
        }
        Peer remote;
        ASSERT_TRUE(ProgramProcess::Connect(remote, kSplitOnePort));
        remote.Write(Repeated("GET LOG CURRENTITEMSXML\r\n", 30000));
        // The hoarders' questions go in as the kernel takes them.
        std::vector<std::size_t> hoarded(hoarders.size(), 0);
        const auto hoard = [&] {
            for (std::size_t n = 0; n < hoarders.size(); ++n) {
                if (hoarded[n] < statusQuestions.size()) {
                    hoarded[n] += hoarders[n]->SendSome(statusQuestions.substr(hoarded[n]));
                }
            }
        };
        const double duringFloods = AskTheTimeUntil([&] {
            hoard();
            return SecondsUntil(m_station.Breaks[target]) < -1.0;
        });
        std::printf(
            "during the floods the time was answered within %.3f s besides waits for a processor (the "
            "longest whole answer so far %.3f s)\n",
            duringFloods, m_longestWholeAnswer);
        EXPECT_LT(duringFloods, kAnswerBoundSeconds);
        const double whilePlaying = AskTheTimeUntil([&] {
            hoard();
            return Reconciled(target);
        });
        std::printf(
            "while the break played the time was answered within %.3f s besides waits for a processor "
            "(the longest whole answer so far %.3f s)\n",
            whilePlaying, m_longestWholeAnswer);
        EXPECT_LT(whilePlaying, kAnswerBoundSeconds);
        ASSERT_TRUE(Reconciled(target));
        ExpectPlayedOnTime(target);
        std::printf("handled meanwhile: %d line feeds, %d item questions\n",
                    Occurrences(feeder.Received, "+FAIL"),
                    Occurrences(remote.Received, "SET LOG CURRENTITEMSXML"));
    }

    // Peers that send many of the widest questions answered in one write each: the others are
    // still answered meanwhile, each peer's turn ending after a question that took long. They
    // come last: on a loaded machine under the sanitizers their answers take minutes, which no
    // break need be ahead of. What the floods' peers sent before they left is still worked
    // through meanwhile, turn by turn, as what any peer sends is.
    std::vector<std::unique_ptr<Peer>> askers;
    for (int n = 0; n < 6; ++n) {
        askers.push_back(std::make_unique<Peer>());
        ASSERT_TRUE(ProgramProcess::Connect(*askers.back(), m_slavePort));
        askers.back()->Write(Repeated(year + "\r\n", 32));
    }
    const double whileAsked = AskTheTimeUntil([&] {
        return std::all_of(askers.begin(), askers.end(), [](const std::unique_ptr<Peer>& asker) {
            return Occurrences(asker->Received, "SET LOG BLSRXML,") == 32;
        });
    });
    // Each asker's questions wait while its answer is worked out a slice a turn, and the
    // askers' answers take turns: the time waits for a slice of each at the most, never for
    // a whole answer, let alone their 192.
    std::printf("while they were answered the time was answered within %.3f s besides waits for a processor "
                "(the longest whole answer so far %.3f s)\n",
                whileAsked, m_longestWholeAnswer);
    EXPECT_LT(whileAsked, kAnswerBoundSeconds);
    askers.clear();
    EXPECT_LT(TimeAnswerSeconds(), kAnswerBoundSeconds);

    // A backlog of four mebibytes of questions, then the stop signal.
    Peer backlog;
    ASSERT_TRUE(ProgramProcess::Connect(backlog, kSplitOnePort));
    backlog.Write(Repeated("GET LOG CURRENTITEMSXML\r\n", 4 * 1024 * 1024 / 25));
    ASSERT_TRUE(WaitWhileTheProgramRuns(
        [&] { return backlog.Received.find("SET LOG CURRENTITEMSXML") != std::string::npos; }));
    const double stopping = m_program.Waits.Mark();
    EXPECT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
    const double stopped = m_program.Waits.Mark();
    // The test sleeps in the wait for the end, so its waits for a processor can only have kept
    // it from seeing the end.
    const double stopSeconds = m_program.Waits.UnexplainedAnswer(stopping, stopping, stopped);
    std::printf("the program ended %.3f s after the stop signal, %.3f s of it not waiting for a processor\n",
                stopped - stopping, stopSeconds);
    // The backlog is not worked through first: the stop is heard within a turn or two, and
    // the shut-down's own work follows.
    EXPECT_LT(stopSeconds, 5 * kAnswerBoundSeconds);
    ExpectLogsSmall();
    ExpectRecordedWhole(target);
}

// Idle connections by the hundred on the slave port and every split's remote-control port,
// against a program that may open 128 files: the caps refuse all past them at once, so the
// watchers already connected are answered, another allowed host still gets in, and the break
// due meanwhile plays every cart on every split, on time, its records all written.
TEST_F(HostilePeerTest, IdleConnectionsPastTheCapsAreRefusedAndTheBreakPlaysWhole) {
    StartStation(kBreakCount, 128);

    const std::size_t target = NextBreak(4);
    WaitUntilSecondsBefore(m_station.Breaks[target], 3);
    std::vector<std::unique_ptr<IdleConnection>> slaveIdle;
    std::vector<std::unique_ptr<IdleConnection>> remoteIdle;
    for (int n = 0; n < 200; ++n) {
        slaveIdle.push_back(std::make_unique<IdleConnection>(m_slavePort));
        ASSERT_TRUE(slaveIdle.back()->Opened());
    }
    for (int32_t port = kSplitOnePort; port < kSplitOnePort + kSplits; ++port) {
        for (int n = 0; n < 25; ++n) {
            remoteIdle.push_back(std::make_unique<IdleConnection>(port));
            ASSERT_TRUE(remoteIdle.back()->Opened());
        }
    }
    const double whileIdle = AskTheTimeUntil([&] { return Reconciled(target); });
    std::printf("with the idle connections the time was answered within %.3f s besides waits for a processor "
                "(the longest whole answer so far %.3f s)\n",
                whileIdle, m_longestWholeAnswer);
    EXPECT_LT(whileIdle, kAnswerBoundSeconds);
    ASSERT_TRUE(Reconciled(target));
    ExpectPlayedOnTime(target);

    // The program kept no more than its caps of them, the watchers taking a place each.
    const auto kept = [](std::vector<std::unique_ptr<IdleConnection>>& connections) {
        int count = 0;
        for (const auto& connection : connections) {
            count += connection->Kept() ? 1 : 0;
        }
        return count;
    };
    const int programFiles =
        static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(m_program.Process.processId()))
                             .entryList(QDir::System)
                             .size());
    const int slaveKept = kept(slaveIdle);
    const int remoteKept = kept(remoteIdle);
    std::printf("kept %d of the slave port's idle connections, %d of the remote-control ports'; the program "
                "had %d files open\n",
                slaveKept, remoteKept, programFiles);
    EXPECT_LE(slaveKept, 15);
    EXPECT_LE(remoteKept, 15 + 3 * 16);
    // Another host has places of its own.
    Peer neighbour;
    ASSERT_TRUE(neighbour.Socket.bind(QHostAddress("127.0.0.2")));
    neighbour.Socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_slavePort));
    EXPECT_TRUE(
        WaitWhileTheProgramRuns([&] { return neighbour.Received.find("+Connected") != std::string::npos; }));
    EXPECT_LT(AnswerSeconds(neighbour, "GET TIME", "SET TIME "), kAnswerBoundSeconds);

    EXPECT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
    ExpectLogsSmall();
    ExpectRecordedWhole(target);
}

// With tracing at its most detailed, floods from peers on two hosts that ask for the whole status
// thousands of times and never read, and a mebibyte of bare line feeds: the lines the program
// writes while it handles them count against each host's bound and a long line goes to the trace
// as its start, so the trace grows by a few megabytes a minute at most, a watcher's question is
// still answered at once and the break due meanwhile starts on time and plays whole.
//
// The timing claims (the answers' bound and the break's) are the normal build's. Under the
// sanitizers every status costs the unoptimised, checked program many times its work, on a
// machine busy with the other test programs, and the answers' bound of a few seconds then no
// longer tells a handler that stalls from a machine that is slow: that build sends a flood it
// can work through, for the memory checks of the same paths, and checks all the rest.
TEST_F(HostilePeerTest, WithTracingOnFloodsNeitherStallThePlayoutNorFloodTheTrace) {
    StartStation(kBreakCount, 0, {"/DEBUG"});
    // What a status costs the program here, unflooded, with the trace on: a handler that worked
    // through the flood at once would hold the thread for the flood's number of them, so the
    // break may start late by a tenth of that at most (and by the usual bound where that is
    // less); the handlers' slices of a few milliseconds keep it far below. Counted in work, the
    // bound holds on a machine however slow or busy. The cost is the time the program's thread
    // ran for the answers: a reply's whole time less its waits for a processor also holds the
    // time the program idled between the questions.
    constexpr int kPricedStatuses = 10;
    const double ranBefore = m_program.Waits.ProgramRan();
    for (int n = 0; n < kPricedStatuses; ++n) {
        AnswerSeconds(m_watcher, "GET STATUSXML", "SET STATUSXML ");
    }
    const double statusSeconds = (m_program.Waits.ProgramRan() - ranBefore) / kPricedStatuses;
    const std::size_t target = NextBreak(8);
    WaitUntilSecondsBefore(m_station.Breaks[target], 3);
    const int64_t traceBefore = TraceBytes();
    const int64_t logsBefore = LogBytes();
    QElapsedTimer flooding;
    flooding.start();
    Peer feeder;
    ASSERT_TRUE(ProgramProcess::Connect(feeder, m_slavePort));
    feeder.Write(std::string(1024 * 1024, '\n'));
    // Ten from each host: within the connections one host may hold.
    std::vector<std::unique_ptr<IdleConnection>> hoarders;
    for (int n = 0; n < 20; ++n) {
        hoarders.push_back(
            std::make_unique<IdleConnection>(m_slavePort, n % 2 == 0 ? "127.0.0.1" : "127.0.0.2"));
    }
    const std::string statusQuestions =
        Repeated("GET STATUSXML\r\n", TestBuild::kUnderSanitizers ? 100 : 4000);
    std::vector<std::size_t> hoarded(hoarders.size(), 0);
    const auto hoard = [&] {
        for (std::size_t n = 0; n < hoarders.size(); ++n) {
            if (hoarded[n] < statusQuestions.size()) {
                hoarded[n] += hoarders[n]->SendSome(statusQuestions.substr(hoarded[n]));
            }
        }
    };
    // The wait for the break's records is bounded by the work they may take: the flood's
    // statuses at their cost, besides the usual long wait; the program's waits for a processor
    // do not count against it.
    const double floodWork =
        statusSeconds * static_cast<double>(hoarders.size() * statusQuestions.size() / 15);
    const double longest = AskTheTimeUntil(
        [&] {
            hoard();
            return SecondsUntil(m_station.Breaks[target]) < -1.0 && Reconciled(target);
        },
        kLongWaitMs / 1000.0 + floodWork);
    const double minutes = static_cast<double>(flooding.elapsed()) / 60000.0;
    // What the program holds in memory reaches the files within a fraction of a second.
    SocketTest::Settle(500);
    const double traceMiBPerMinute =
        static_cast<double>(TraceBytes() - traceBefore) / (1024.0 * 1024.0) / minutes;
    const double logsMiBPerMinute =
        static_cast<double>(LogBytes() - logsBefore) / (1024.0 * 1024.0) / minutes;
    std::size_t sent = 0;
    for (const std::size_t bytes : hoarded) {
        sent += bytes;
    }
    const double lateBound = std::max(kLateBoundSeconds, statusSeconds * static_cast<double>(sent / 15) / 10);
    std::printf(
        "with /DEBUG, %zu status questions sent by 20 peers that never read and a mebibyte of line "
        "feeds over %.2f minutes: the time was answered within %.3f s besides waits for a processor "
        "(%.3f s whole), the trace grew by %.2f MiB a minute, all logs by %.2f MiB a minute; a status "
        "took %.4f s of work unflooded, so the break may start %.3f s late besides waits%s\n",
        sent / 15, minutes, longest, m_longestWholeAnswer, traceMiBPerMinute, logsMiBPerMinute, statusSeconds,
        lateBound, TestBuild::kUnderSanitizers ? " (not claimed under the sanitizers)" : "");
    if (!TestBuild::kUnderSanitizers) {
        EXPECT_LT(longest, kAnswerBoundSeconds);
    }
    EXPECT_LT(traceMiBPerMinute, 8.0);
    ASSERT_TRUE(Reconciled(target));
    ExpectPlayedOnTime(target,
                       TestBuild::kUnderSanitizers ? std::numeric_limits<double>::infinity() : lateBound);
    hoarders.clear();
    EXPECT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
    ExpectRecordedWhole(target);
}

// The play log's folder and split 1's reconcile folder are full while a break plays: the program
// holds every record, says so on standard error, and writes them all, in order, once space is
// freed, with a line that none was lost. The disks are full before the program starts: once a
// record is in a file, the next may fit the room left in the file's last page, so a disk filled
// after a break that a slow start-up let play first might take the records after all.
TEST_F(HostilePeerTest, AFullDiskWhileABreakPlaysLosesNoRecordAndSaysSo) {
    // The data root holds both folders.
    PrivateMountPlace place;
    std::vector<std::unique_ptr<SmallFileSystem>> small;
    std::string whyNot;
    StartStation(kBreakCount, 0, {}, [&] {
        if (!place.Make(Root(), whyNot)) {
            return;
        }
        for (const std::string& folder :
             {Path("ProgramData/Tarnwell/Playout/Logs"), DemoProfile::SourceFolder(1)}) {
            small.push_back(std::make_unique<SmallFileSystem>());
            if (!small.back()->Mount(folder, whyNot)) {
                return;
            }
            small.back()->Fill();
        }
    });
    if (!whyNot.empty()) {
        GTEST_SKIP() << "no small file system could be mounted here (" << whyNot
                     << "); the write-failure seam tests cover the full disk";
    }
    std::string errors;
    const auto errorsHave = [&](const std::string& text) {
        errors += m_program.Process.readAllStandardError().toStdString();
        return errors.find(text) != std::string::npos;
    };
    // A break the outage meets from its start: any still ahead.
    const std::size_t target = NextBreak(1);
    // The break plays through the outage; every split but the first reconciles it as ever.
    ASSERT_TRUE(WaitWhileTheProgramRuns([&] {
        for (int16_t split = 2; split <= kSplits; ++split) {
            const std::string reconcile =
                ReadWhole(DemoProfile::ReconcileFile(split, m_station.Breaks.front().Day));
            for (const std::string& reference : Planned(split, target).SchedulerRefs) {
                if (ReconcileLines(reconcile, reference) != 1) {
                    return false;
                }
            }
        }
        return true;
    }));
    EXPECT_TRUE(WaitWhileTheProgramRuns([&] {
        return errorsHave("Lumora Network ZE: the play log cannot be written (");
    })) << errors;
    EXPECT_TRUE(errorsHave("Lumora Network ZE: the reconcile file of split 1 cannot be written (")) << errors;
    const std::string duringOutage = ReadFile(PlayLogPath(m_station.Breaks.front().Day));
    EXPECT_EQ(PlayLogRecords(duringOutage, Planned(1, target).SchedulerRefs.front()), 0);

    for (const auto& fileSystem : small) {
        fileSystem->Free();
    }
    EXPECT_TRUE(WaitWhileTheProgramRuns([&] {
        return errorsHave("the play log is written again: ") &&
               errorsHave("the reconcile file of split 1 is written again: ");
    })) << errors;
    std::printf("%s", errors.c_str());
    EXPECT_TRUE(errorsHave("records were held and are now written, none was lost")) << errors;
    // The held records are written as the file takes them again; the break's last item may
    // still be playing then.
    ASSERT_TRUE(WaitWhileTheProgramRuns([&] { return Reconciled(target); }));
    ExpectPlayedOnTime(target);
    EXPECT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
}

} // namespace
