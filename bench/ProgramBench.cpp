// The real program with twelve splits, measured from outside as its master sees it: from
// "LOG PLAY <date>" written on the master's socket to the first sound leaving the mixer of
// every split (each split records into a WAV file, written as the clock passes its frames),
// with the play sent the moment the break is cued, and 1 s and 5 s after it as a master
// that cues ahead of time sends it; and, while twelve splits play stretched breaks, the
// program's CPU time as a fraction of the playing time and its peak resident memory; and the
// longest wait for an answer to a slave's question while the scheduler delivers full-day logs
// that the program's periodic check copies and reads in, as the day's last break moves the
// station on to the next day's full-day logs, and while every split's content server is away
// and its link tries again every 5 s, against the same while none of it happens, with the
// longest turn of the program's event loop in each window (its main thread's processor time,
// as bench/TurnWatch.cpp loaded into it counts it) and the program's peak resident memory. The
// same play with cards paced like sound cards, and where a play's time goes in the engine,
// are in bench/AudioRenderBench.cpp (PlayToEveryCardsSound) and docs/audio-engine.md.
#include "demo/StationFiles.h"
#include "platform/FileHelper.h"
#include "split/AdvertLog_FN.h"
#include "support/ProcessorWaits.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/scenario/ProgramStation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using SocketTest::Master;
using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;

constexpr int16_t kSplits = 12;
constexpr int32_t kBreaks = 100;
constexpr int kLongWaitMs = 120000;
constexpr int kPlays = 20;

// Pumps events until done() holds, looking every millisecond: the figure measured is a few
// milliseconds, so the look must not add the five of the tests' own wait.
bool WaitClosely(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return done();
        }
        tick.start(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Waits without spinning, so that this process takes no core from the program.
void Rest(int ms) {
    QEventLoop idle;
    QTimer::singleShot(ms, &idle, &QEventLoop::quit);
    idle.exec();
}

// Reads a growing recording and tells when sound first appears after a point.
class RecordingWatch {
public:
    explicit RecordingWatch(std::string path) : m_path(std::move(path)) {}

    // Skips everything recorded so far.
    void SkipToEnd() { m_offset = Size(); }

    // True once a sample louder than -40 dBFS lies beyond the point skipped to.
    bool SoundArrived() {
        std::ifstream file(m_path, std::ios::binary);
        if (!file) {
            return false;
        }
        if (m_dataStart == 0) {
            char header[256] = {};
            file.read(header, sizeof header);
            const std::string text(header, static_cast<std::size_t>(file.gcount()));
            const std::size_t data = text.find("data");
            if (data == std::string::npos) {
                return false;
            }
            m_dataStart = static_cast<std::streamoff>(data + 8);
            m_offset = std::max(m_offset, m_dataStart);
            file.clear();
        }
        // Whole frames only: two 16-bit channels.
        m_offset = m_dataStart + (m_offset - m_dataStart) / 4 * 4;
        file.seekg(m_offset);
        std::vector<char> bytes(1 << 16);
        while (file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || file.gcount() > 0) {
            const std::streamsize got = file.gcount() / 2 * 2;
            for (std::streamsize i = 0; i + 1 < got; i += 2) {
                const int16_t sample =
                    static_cast<int16_t>(static_cast<uint8_t>(bytes[static_cast<std::size_t>(i)]) |
                                         (static_cast<uint8_t>(bytes[static_cast<std::size_t>(i + 1)]) << 8));
                if (sample > 327 || sample < -327) {
                    return true;
                }
            }
            m_offset += got;
        }
        return false;
    }

private:
    std::streamoff Size() const {
        std::ifstream file(m_path, std::ios::binary | std::ios::ate);
        return file ? static_cast<std::streamoff>(file.tellg()) : 0;
    }

    std::string m_path;
    std::streamoff m_dataStart = 0;
    std::streamoff m_offset = 0;
};

// The turns of the program's event loop as the turn watch loaded into it writes them: the
// moment each ended (CLOCK_MONOTONIC, ms) and its processor time, for turns of a millisecond or
// more.
class TurnLog {
public:
    explicit TurnLog(std::string path) : m_path(std::move(path)) {}
    const std::string& Path() const { return m_path; }

    static double Now() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    // The most processor time of a turn that ended between the two moments; 0 when none took
    // a millisecond, -1 when the watch wrote nothing at all (not loaded).
    double LongestMs(double from, double to) const {
        std::ifstream file(m_path);
        if (!file) {
            return -1;
        }
        double longest = 0;
        double end = 0;
        double processor = 0;
        while (file >> end >> processor) {
            if (end >= from && end <= to) {
                longest = std::max(longest, processor);
            }
        }
        return longest;
    }

private:
    std::string m_path;
};

// A content server for every split's link (docs/control-link.md): it takes the links in and says
// nothing, so each stays asking for control, until it goes away with every link.
class ContentServer {
public:
    // Listens on a port the links can name: the port base 6900 plus a split's control port, a
    // 16-bit number.
    bool Listen() {
        for (int port = 20000 + static_cast<int>(getpid() % 9000); port < 39000; ++port) {
            if (m_server.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
                QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
                    while (QTcpSocket* link = m_server.nextPendingConnection()) {
                        QObject::connect(link, &QTcpSocket::readyRead, link, [link] { link->readAll(); });
                        m_links.push_back(link);
                    }
                });
                return true;
            }
        }
        return false;
    }
    int32_t ControlPort() const { return static_cast<int32_t>(m_server.serverPort()) - 6900; }
    std::size_t Links() const {
        return static_cast<std::size_t>(std::count_if(m_links.begin(), m_links.end(), [](QTcpSocket* link) {
            return link->state() == QAbstractSocket::ConnectedState;
        }));
    }
    void GoAway() {
        m_server.close();
        for (QTcpSocket* link : m_links) {
            link->abort();
        }
    }

private:
    QTcpServer m_server;
    std::vector<QTcpSocket*> m_links;
};

// The program started on a twelve-split station whose breaks are all stretched, with this
// process as its network master and a slave of its own. With full days, every split's logs of
// today and of the day after are full-day logs when it starts: it reads today's on the playout
// thread at the start, as a station that runs for days holds them.
class ProgramStation {
public:
    // With a content-server control port, every split links to the content server on it.
    explicit ProgramStation(bool fullDays, int32_t contentServerPort = 0)
        : m_turns(m_root.path().toStdString() + "/turns.txt") {
        setenv("LUMORA_HOME", m_root.path().toStdString().c_str(), 1);
        m_master.Listen();
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterPort = m_master.Port();
        options.SlavePort = SocketTest::FreePort();
        m_slavePort = options.SlavePort;
        options.BreakCount = kBreaks;
        options.BreakSpacingSeconds = 60;
        options.FirstBreakSeconds = 600;
        options.ShortCarts = false;
        options.StretchEveryBreak = true;
        options.StretchSeconds = 1;
        options.WavFolder = m_root.path().toStdString() + "/wav";
        std::string error;
        if (!Scenario::BuildProgramStation(options, m_station, error)) {
            std::fprintf(stderr, "The station could not be built: %s\n", error.c_str());
            return;
        }
        for (int16_t split = 1; split <= kSplits; ++split) {
            m_watches.emplace_back(Scenario::WavPath(options.WavFolder, split) + ".part");
        }
        if (fullDays && !(DeliverFullDay(kSplits, 0) && DeliverFullDay(kSplits, 1))) {
            std::fprintf(stderr, "The full-day logs could not be written\n");
            return;
        }
        for (int16_t split = 1; split <= kSplits && contentServerPort > 0; ++split) {
            std::ofstream(m_station.ToolDataFolder + "/Split" + std::to_string(split) + ".ini", std::ios::app)
                << "[KVT]\r\nServerName=127.0.0.1\r\nControlPort=" << contentServerPort << "\r\n";
        }
        // LUMORA_BENCH_PROGRAM names another build of the program, to compare two trees in one run.
        const char* program = std::getenv("LUMORA_BENCH_PROGRAM");
        if (!m_program.Start(program != nullptr && *program != '\0' ? program : LUMORA_PROGRAM,
                             m_root.path().toStdString(), {"/Profile=Demo"}, 1920,
                             {{"LD_PRELOAD", LUMORA_TURN_WATCH_LIBRARY},
                              {"LUMORA_TURN_WATCH", QString::fromStdString(m_turns.Path())}})) {
            std::fprintf(stderr, "The program did not start\n");
            return;
        }
        m_ready = WaitUntil(
            [&] { return m_master.LastReceived().find("+Connected AppName=") != std::string::npos; },
            kLongWaitMs);
        if (m_ready) {
            m_master.Write("+Connected AppName=\"LumoraNetworkMaster4\" Version=\"4.0.0\" "
                           "GUID=\"{6F1C2A10-0000-4000-8000-000000000001}\"\r\n");
        } else {
            std::fprintf(stderr, "The program never connected to its master\n");
            return;
        }
        // A slave of the station, which asks the time of the log as an automation system does.
        m_ready =
            ProgramProcess::Connect(m_slave, m_slavePort) &&
            WaitUntil([&] { return m_slave.Received.find("+Connected") != std::string::npos; }, kLongWaitMs);
        if (!m_ready) {
            std::fprintf(stderr, "The slave never connected to the program\n");
        }
    }
    ~ProgramStation() {
        m_program.TerminateCleanly();
        unsetenv("LUMORA_HOME");
    }

    bool Ready() const { return m_ready; }
    pid_t Pid() { return static_cast<pid_t>(m_program.Process.processId()); }

    // Cues the next break of the day into the players and waits until every split has it.
    bool CueNext() {
        if (m_next >= m_station.Breaks.size()) {
            return false;
        }
        const std::string date = Scenario::NetworkDate(m_station.Breaks[m_next]);
        const std::size_t from = Received().size();
        m_master.Write("LOG CUE " + date + "\r\n");
        return WaitUntil(
            [&] {
                return Received().find("<itemDate>" + date + "</itemDate><mode>cued</mode>", from) !=
                       std::string::npos;
            },
            kLongWaitMs);
    }

    // Plays the cued break; milliseconds until every split's recording holds its first sound.
    double PlayUntilEverySplitSounds() {
        for (RecordingWatch& watch : m_watches) {
            watch.SkipToEnd();
        }
        const std::string date = Scenario::NetworkDate(m_station.Breaks[m_next]);
        QElapsedTimer timer;
        timer.start();
        m_master.Write("LOG PLAY " + date + "\r\n");
        std::vector<bool> sounding(m_watches.size(), false);
        const bool all = WaitClosely(
            [&] {
                bool every = true;
                for (std::size_t n = 0; n < m_watches.size(); ++n) {
                    sounding[n] = sounding[n] || m_watches[n].SoundArrived();
                    every = every && sounding[n];
                }
                return every;
            },
            kLongWaitMs);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        return all ? ms : -1;
    }

    // Ends the playing break and waits until the program reports it so.
    bool DumpCurrent() {
        const std::string date = Scenario::NetworkDate(m_station.Breaks[m_next]);
        const std::size_t from = Received().size();
        m_master.Write("LOG DUMP " + date + "\r\n");
        ++m_next;
        return WaitUntil(
            [&] { return Received().find("SET LOG PLAYERSTATUSXML,", from) != std::string::npos; },
            kLongWaitMs);
    }

    double CurrentBreakSeconds() const { return m_station.SplitBreaks[0][m_next].Seconds; }

    // An answer's wait in milliseconds (-1: none came); the part of it the program's waits for
    // a processor do not explain (on a loaded machine the wait is mostly those, and what is left
    // is the program's own); and of that, what its main thread did not run: asleep, on a lock
    // (an allocator arena's, another thread's) or a disk, where it should have been answering.
    struct AnswerWait {
        double Ms = 0;
        double UnexplainedMs = 0;
        double SleptMs = 0;
        // The longest turn of the program's event loop within the window: its own work.
        double LongestTurnMs = 0;
    };

    // Asks the time of the log as a slave polls it.
    AnswerWait AskTheTime() {
        ProcessorWaits& waits = m_program.Waits;
        const std::size_t from = m_slave.Received.size();
        QElapsedTimer timer;
        timer.start();
        const double asked = waits.Mark();
        const double ranBefore = waits.ProgramRan();
        double ranAfter = ranBefore;
        double lastMissed = asked;
        double seen = asked;
        m_slave.Write("GET LOG TIME\r\n");
        const bool answered = WaitClosely(
            [&] {
                if (m_slave.Received.find("SET LOG TIME ", from) != std::string::npos) {
                    seen = waits.Mark();
                    ranAfter = waits.ProgramRan();
                    return true;
                }
                lastMissed = waits.Mark();
                return false;
            },
            kLongWaitMs);
        if (!answered) {
            return {-1, -1, -1};
        }
        const double unexplained = waits.UnexplainedAnswer(asked, lastMissed, seen) * 1000.0;
        return {static_cast<double>(timer.nsecsElapsed()) / 1e6, unexplained,
                std::max(0.0, unexplained - (ranAfter - ranBefore) * 1000.0)};
    }

    // The longest wait for the time asked every 50 ms, the longest part of one that waits for a
    // processor do not explain and the longest sleep within one, until the seconds have passed
    // or done() holds; -1 when an answer never came.
    AnswerWait WorstAnswerWait(double seconds, const std::function<bool()>& done) {
        QElapsedTimer window;
        window.start();
        const double from = TurnLog::Now();
        AnswerWait worst;
        while (static_cast<double>(window.elapsed()) < seconds * 1000 && !(done && done())) {
            QElapsedTimer turn;
            turn.start();
            const AnswerWait wait = AskTheTime();
            if (wait.Ms < 0) {
                return wait;
            }
            worst.Ms = std::max(worst.Ms, wait.Ms);
            worst.UnexplainedMs = std::max(worst.UnexplainedMs, wait.UnexplainedMs);
            worst.SleptMs = std::max(worst.SleptMs, wait.SleptMs);
            Rest(std::max(1, 50 - static_cast<int>(turn.elapsed())));
        }
        const double to = TurnLog::Now();
        // The watch writes what it counted every 100 ms.
        Rest(300);
        worst.LongestTurnMs = m_turns.LongestMs(from, to);
        return worst;
    }

    // The first splits' logs of today (or of the day after, with 1) written again by the
    // scheduler as full-day logs: a break every minute (at the second of the minute the
    // station's breaks stand at, so that they are all still there), eight of the station's
    // carts each.
    bool DeliverFullDay(int16_t splits, int32_t dayAfter = 0) {
        const SDate first = m_station.Breaks.front();
        const int32_t second = static_cast<int32_t>(first.Seconds) % 60;
        for (int16_t split = 1; split <= splits; ++split) {
            std::vector<std::string> carts;
            for (const DemoProfile::PlannedBreak& planned :
                 m_station.SplitBreaks[static_cast<std::size_t>(split - 1)]) {
                carts.insert(carts.end(), planned.Carts.begin(), planned.Carts.end());
            }
            std::string text;
            for (int32_t minute = 0; minute < 24 * 60; ++minute) {
                for (std::size_t k = 0; k < 8; ++k) {
                    text += AdvertLog_FN::MakeLogLineAtTime(
                                static_cast<float>(minute * 60 + second), "",
                                carts[(static_cast<std::size_t>(minute) * 8 + k) % carts.size()], "Advert",
                                "S" + std::to_string(minute), 30, false, "", 0) +
                            "\r\n";
                }
            }
            const std::string path =
                DemoProfile::SourceFolder(split) + "/" + StationFiles::LogName(first.Day + dayAfter, "log");
            if (!FileHelper::WriteWholeFile(path, text)) {
                return false;
            }
        }
        return true;
    }
    // The working copy of the split's log of today (or of the day after, with 1), as it
    // stands: its size and change time.
    std::string WorkingLogStamp(int16_t split, int32_t dayAfter = 0) const {
        std::string working = DemoProfile::SourceFolder(split);
        working.replace(working.rfind("/src"), 4, "/work");
        std::error_code error;
        const std::filesystem::path path(
            working + "/" + StationFiles::LogName(m_station.Breaks.front().Day + dayAfter, "log"));
        const auto size = std::filesystem::file_size(path, error);
        const auto written = std::filesystem::last_write_time(path, error);
        return std::to_string(size) + "/" + std::to_string(written.time_since_epoch().count());
    }

    // The full-day log's last break of today: 23:59 at the station's second.
    SDate LastBreakOfTheDay() const {
        const SDate first = m_station.Breaks.front();
        return SDate{first.Day,
                     static_cast<float>(23 * 3600 + 59 * 60 + static_cast<int32_t>(first.Seconds) % 60)};
    }
    // The first break of the full-day log of the day after.
    SDate FirstBreakOfTheNextDay() const {
        const SDate first = m_station.Breaks.front();
        return SDate{first.Day + 1, static_cast<float>(static_cast<int32_t>(first.Seconds) % 60)};
    }

    // Cues the break of the date; true once the master is told it is cued.
    bool Cue(const SDate& breakDate) {
        const std::size_t from = Received().size();
        m_master.Write("LOG CUE " + Scenario::NetworkDate(breakDate) + "\r\n");
        return WaitUntil(
            [&] {
                return Received().find("<itemDate>" + Scenario::NetworkDate(breakDate) +
                                           "</itemDate><mode>cued</mode>",
                                       from) != std::string::npos;
            },
            kLongWaitMs);
    }
    // Plays the cued break of the date; true once the master is told it plays.
    bool Play(const SDate& breakDate) {
        const std::size_t from = Received().size();
        m_master.Write("LOG PLAY " + Scenario::NetworkDate(breakDate) + "\r\n");
        return WaitUntil(
            [&] {
                return Received().find("<itemDate>" + Scenario::NetworkDate(breakDate) +
                                           "</itemDate><mode>playing</mode>",
                                       from) != std::string::npos;
            },
            kLongWaitMs);
    }
    // Sends the command about the break without waiting for its answer.
    void Send(const std::string& command, const SDate& breakDate) {
        m_master.Write(command + " " + Scenario::NetworkDate(breakDate) + "\r\n");
    }
    // True once the master has been told the station stands on the break (cued into the
    // players or, a break hours ahead, not yet), since the count of bytes received.
    bool ToldStandingOn(const SDate& breakDate, std::size_t from) const {
        return Received().find("<itemDate>" + Scenario::NetworkDate(breakDate) + "</itemDate>", from) !=
               std::string::npos;
    }
    std::size_t ReceivedSoFar() const { return Received().size(); }

private:
    std::string Received() const { return m_master.LastReceived(); }

    QTemporaryDir m_root;
    TurnLog m_turns;
    Master m_master;
    Peer m_slave;
    int32_t m_slavePort = 0;
    ProgramProcess m_program;
    DemoProfile::Station m_station;
    std::vector<RecordingWatch> m_watches;
    std::size_t m_next = 0;
    bool m_ready = false;
};

// The station the plays are measured on, the one of full days the answer waits are, and the one
// of full days whose splits link to a content server; each made when a benchmark first needs it,
// and only one running at a time.
enum class Kind { Plays, FullDays, FullDaysWithContentServer };
std::unique_ptr<ProgramStation> g_station;
Kind g_stationKind = Kind::Plays;
// The content server of that station, while it runs.
std::unique_ptr<ContentServer> g_contentServer;

ProgramStation* StationOf(Kind kind) {
    if (g_station != nullptr && g_stationKind != kind) {
        g_station.reset();
    }
    if (g_station == nullptr) {
        g_contentServer.reset();
        int32_t controlPort = 0;
        if (kind == Kind::FullDaysWithContentServer) {
            g_contentServer = std::make_unique<ContentServer>();
            if (!g_contentServer->Listen()) {
                std::fprintf(stderr, "No port for the content server\n");
                return nullptr;
            }
            controlPort = g_contentServer->ControlPort();
        }
        g_stationKind = kind;
        g_station = std::make_unique<ProgramStation>(kind != Kind::Plays, controlPort);
        if (kind != Kind::Plays && g_station->Ready()) {
            // Until the next day's logs are read ahead by the periodic check, and what the
            // start wrote is written: the windows measured begin on a station at rest.
            Rest(25000);
        }
    }
    return g_station->Ready() ? g_station.get() : nullptr;
}

// CPU seconds (user and system) the process has used.
double CpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Fields after the command name's closing bracket: state is field 3, utime 14, stime 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14 || n == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The peak resident memory of the process so far, in MiB.
double PeakResidentMiB(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return -1;
}

// A window's figures: the longest wait for an answer, the part of it the program's waits for a
// processor do not explain, the longest it slept within one, and its event loop's longest turn.
void ReportWindow(benchmark::State& state, const std::string& window,
                  const ProgramStation::AnswerWait& wait) {
    state.counters[window + "_worst_ms"] = wait.Ms;
    state.counters[window + "_unexplained_ms"] = wait.UnexplainedMs;
    state.counters[window + "_slept_ms"] = wait.SleptMs;
    state.counters[window + "_longest_turn_ms"] = wait.LongestTurnMs;
}

// What the program costs as a whole, as a fraction of one core, printed after the table: every
// window measured, the goal met only where each of them met it.
constexpr double kPlayingGoal = 0.04;
std::vector<double> g_playingFractions;
std::vector<double> g_idleFractions;

// The program's CPU time over a wait of this length, as a fraction of one core.
double CoreFractionOver(ProgramStation& station, double seconds) {
    const double cpuBefore = CpuSeconds(station.Pid());
    QElapsedTimer timer;
    timer.start();
    Rest(static_cast<int>(seconds * 1000));
    return (CpuSeconds(station.Pid()) - cpuBefore) / (static_cast<double>(timer.elapsed()) / 1000.0);
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The program's first play, the first sound of a recording that had none yet: whatever an
// output does once (its file, its buffers) it must have done when it opened, so that this
// play is as quick as the others.
double g_firstPlayMs = -1;

// LOG PLAY to the first sound in every split's recording, the play sent the argument's
// milliseconds after the break was reported cued: the median and the worst, beside the goals
// (10 and 15 ms); the program's first play is among them, and shown on its own too.
void BM_LogPlayToEverySplitsSound(benchmark::State& state);

// A slave asks the time of the log every 50 ms of the station of full days: the longest wait
// for an answer over 10 s while nothing is delivered, then while the first argument's number of
// splits' full-day logs (1,440 breaks of eight carts) are delivered again and the program's
// periodic check (every 20 s) copies and reads them in, and lets go of those it read at the
// start (the first run) or of the last delivery's, until 2 s after every one's working copy was
// replaced. The goal: within a few milliseconds of the quiet window's worst. Each window's worst
// is also given without the program's waits for a processor (on a loaded machine those make
// the worst), and as the longest the program slept within an answer.
void BM_AnswerWaitWhileLogsAreDelivered(benchmark::State& state) {
    ProgramStation* const station = StationOf(Kind::FullDays);
    if (station == nullptr) {
        state.SkipWithError("the program is not running");
        return;
    }
    const auto splits = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        const ProgramStation::AnswerWait quiet = station->WorstAnswerWait(10, nullptr);
        std::vector<std::string> before;
        for (int16_t split = 1; split <= splits; ++split) {
            before.push_back(station->WorkingLogStamp(split));
        }
        if (!station->DeliverFullDay(splits)) {
            state.SkipWithError("the logs could not be delivered");
            return;
        }
        QElapsedTimer copied;
        const ProgramStation::AnswerWait delivery = station->WorstAnswerWait(45, [&] {
            if (!copied.isValid()) {
                bool all = true;
                for (int16_t split = 1; split <= splits; ++split) {
                    all =
                        all && station->WorkingLogStamp(split) != before[static_cast<std::size_t>(split - 1)];
                }
                if (all) {
                    copied.start();
                }
            }
            return copied.isValid() && copied.elapsed() > 2000;
        });
        if (quiet.Ms < 0 || delivery.Ms < 0) {
            state.SkipWithError("an answer never came");
            return;
        }
        if (!copied.isValid()) {
            state.SkipWithError("the logs were not copied in");
            return;
        }
        ReportWindow(state, "quiet", quiet);
        ReportWindow(state, "delivery", delivery);
        state.counters["peak_resident_MiB"] = PeakResidentMiB(station->Pid());
    }
}
BENCHMARK(BM_AnswerWaitWhileLogsAreDelivered)->Arg(1)->Arg(12)->Iterations(1)->Unit(benchmark::kSecond);

// The station moved on to the next day as the day's last break does it: on a station started
// with full-day logs, the master cues and plays today's last break (23:59), then dumps it, and
// the program opens the next day's full-day logs, read ahead beside the playout thread, and
// lets today's go, which it read at the start. The longest wait for the slave's answer over 8 s
// from the dump, against the longest over 10 s while the break played before it, each also
// without the program's waits for a processor and as the longest the program slept within an
// answer. Once a run: played again, the break would be followed by the break the clock comes
// to, not by the next day.
void BM_AnswerWaitAtTheDayChange(benchmark::State& state) {
    // A station just started, so that the day it leaves is the one it read at the start.
    g_station.reset();
    ProgramStation* const station = StationOf(Kind::FullDays);
    if (station == nullptr) {
        state.SkipWithError("the program is not running");
        return;
    }
    const SDate last = station->LastBreakOfTheDay();
    const SDate next = station->FirstBreakOfTheNextDay();
    for (auto _ : state) {
        if (!station->Cue(last) || !station->Play(last)) {
            state.SkipWithError("today's last break did not play");
            return;
        }
        Rest(2000);
        const ProgramStation::AnswerWait quiet = station->WorstAnswerWait(10, nullptr);
        const std::size_t from = station->ReceivedSoFar();
        station->Send("LOG DUMP", last);
        const ProgramStation::AnswerWait change = station->WorstAnswerWait(8, nullptr);
        if (quiet.Ms < 0 || change.Ms < 0) {
            state.SkipWithError("an answer never came");
            return;
        }
        if (!station->ToldStandingOn(next, from)) {
            state.SkipWithError("the station did not move on to the next day");
            return;
        }
        ReportWindow(state, "quiet", quiet);
        ReportWindow(state, "day_change", change);
        state.counters["peak_resident_MiB"] = PeakResidentMiB(station->Pid());
    }
}

// Every split's link to its content server while the server answers, then while it is away and
// each link tries again every 5 s, failing (the link's state shown in the split's window as it
// goes to "Connecting" and back): the longest wait for the slave's answer and the longest turn
// of the program's event loop over 12 s of each, on the station of full days.
void BM_AnswerWaitWhileTheContentServerIsAway(benchmark::State& state) {
    ProgramStation* const station = StationOf(Kind::FullDaysWithContentServer);
    if (station == nullptr) {
        state.SkipWithError("the program is not running");
        return;
    }
    for (auto _ : state) {
        if (!WaitUntil([] { return g_contentServer->Links() == static_cast<std::size_t>(kSplits); },
                       kLongWaitMs)) {
            state.SkipWithError("the splits did not link to their content server");
            return;
        }
        const ProgramStation::AnswerWait quiet = station->WorstAnswerWait(12, nullptr);
        g_contentServer->GoAway();
        const ProgramStation::AnswerWait away = station->WorstAnswerWait(12, nullptr);
        if (quiet.Ms < 0 || away.Ms < 0) {
            state.SkipWithError("an answer never came");
            return;
        }
        ReportWindow(state, "quiet", quiet);
        ReportWindow(state, "away", away);
        state.counters["goal_turn_ms"] = 20;
    }
    // The station's links stay down: it is not measured again.
    g_station.reset();
}
BENCHMARK(BM_AnswerWaitWhileTheContentServerIsAway)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LogPlayToEverySplitsSound(benchmark::State& state) {
    ProgramStation* const station = StationOf(Kind::Plays);
    if (station == nullptr) {
        state.SkipWithError("the program is not running");
        return;
    }
    const auto pauseMs = static_cast<int>(state.range(0));
    std::vector<double> times;
    for (auto _ : state) {
        if (!station->CueNext()) {
            state.SkipWithError("the break was not cued");
            return;
        }
        if (pauseMs > 0) {
            Rest(pauseMs);
        }
        const double ms = station->PlayUntilEverySplitSounds();
        if (ms < 0) {
            state.SkipWithError("not every split sounded");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        if (g_firstPlayMs < 0) {
            g_firstPlayMs = ms;
            state.counters["first_play_ms"] = ms;
        }
        station->DumpCurrent();
    }
    if (times.empty()) {
        return;
    }
    state.counters["median_ms"] = Median(times);
    state.counters["worst_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["goal_median_ms"] = 10;
    state.counters["goal_worst_ms"] = 15;
}
BENCHMARK(BM_LogPlayToEverySplitsSound)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(kPlays)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogPlayToEverySplitsSound)
    ->Arg(5000)
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Twelve splits play a stretched break for up to 20 s of it: the program's CPU time over that
// time, as a fraction of one core, and its peak resident memory. Every window counts: the
// figures are the least and the most of them, and a window that misses is a miss.
void BM_TwelveSplitsPlayStretchedBreaks(benchmark::State& state) {
    ProgramStation* const station = StationOf(Kind::Plays);
    if (station == nullptr) {
        state.SkipWithError("the program is not running");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        if (!station->CueNext() || station->PlayUntilEverySplitSounds() < 0) {
            state.SkipWithError("the break did not play");
            return;
        }
        g_playingFractions.push_back(
            CoreFractionOver(*station, std::min(20.0, station->CurrentBreakSeconds() - 2.0)));
        peak = PeakResidentMiB(station->Pid());
        station->DumpCurrent();
    }
    state.counters["cpu_fraction_least"] =
        *std::min_element(g_playingFractions.begin(), g_playingFractions.end());
    state.counters["cpu_fraction_most"] =
        *std::max_element(g_playingFractions.begin(), g_playingFractions.end());
    state.counters["goal_fraction"] = kPlayingGoal;
    state.counters["peak_resident_MiB"] = peak;
}
BENCHMARK(BM_TwelveSplitsPlayStretchedBreaks)->Iterations(3)->Unit(benchmark::kSecond);

// The same program with every break ended and nothing playing, for 10 s: what its periodic
// passes cost on their own.
void BM_TwelveSplitsIdle(benchmark::State& state) {
    ProgramStation* const station = StationOf(Kind::Plays);
    if (station == nullptr) {
        state.SkipWithError("the program is not running");
        return;
    }
    for (auto _ : state) {
        g_idleFractions.push_back(CoreFractionOver(*station, 10.0));
    }
    state.counters["cpu_fraction_least"] = *std::min_element(g_idleFractions.begin(), g_idleFractions.end());
    state.counters["cpu_fraction_most"] = *std::max_element(g_idleFractions.begin(), g_idleFractions.end());
}
BENCHMARK(BM_TwelveSplitsIdle)->Iterations(2)->Unit(benchmark::kSecond);

// Last: it leaves today's and the next day's logs full-day ones.
BENCHMARK(BM_AnswerWaitAtTheDayChange)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The program inherits the zone; the station's break times are local times in it.
    setenv("TZ", "Europe/London", 0);
    tzset();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_station.reset();
    g_contentServer.reset();
    if (g_firstPlayMs >= 0) {
        std::printf(
            "The program's first play to every split's first sound: %.1f ms (goal: within the worst's "
            "15 ms, as the others: %s)\n",
            g_firstPlayMs, g_firstPlayMs <= 15 ? "met" : "not met");
    }
    const auto windows = [](const std::vector<double>& fractions) {
        std::string text;
        for (const double fraction : fractions) {
            char figure[32];
            std::snprintf(figure, sizeof figure, "%s%.4f", text.empty() ? "" : ", ", fraction);
            text += figure;
        }
        return text;
    };
    if (!g_playingFractions.empty()) {
        const int missed =
            static_cast<int>(std::count_if(g_playingFractions.begin(), g_playingFractions.end(),
                                           [](double fraction) { return fraction > kPlayingGoal; }));
        std::printf(
            "Whole program, 12 splits playing stretched breaks, each window: %s of a core (goal %.2f: "
            "%s)\n",
            windows(g_playingFractions).c_str(), kPlayingGoal,
            missed == 0 ? "met in every window"
                        : ("not met in " + std::to_string(missed) + " of " +
                           std::to_string(g_playingFractions.size()) + " windows")
                              .c_str());
    }
    if (!g_idleFractions.empty()) {
        std::printf("Whole program, 12 splits idle, each window: %s of a core\n",
                    windows(g_idleFractions).c_str());
    }
    benchmark::Shutdown();
    return 0;
}
