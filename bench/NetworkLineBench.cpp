// What the worst single piece of a peer's input costs the one thread that plays the breaks:
// the longest line the line layer takes, one event-loop turn's share of a full buffer of short
// lines, a serial buffer of given-up packets before one end code, and the heaviest questions
// a line may ask of a station of twelve splits with a year of day logs (the widest break-length
// ranges, the longest list of break dates, the longest list of split groups). Each case is
// one piece as the socket component hands it over; its time is the worst a peer can make a
// turn wait. The goal is 5 ms a line.
//
// And what a peer's long questions make its own next command wait: a LOG PLAY written on a
// real connection to the slave port behind four year-range questions takes effect within
// 50 ms, while the answers are still being worked out.
#include "bench/BenchMain.h"
#include "bench/BenchStation.h"
#include "network/cGenericPacketParser.h"
#include "network/cLineFramer.h"
#include "network/cNetworkControl.h"
#include "network/cNetworkManager.h"
#include "network/cSplitsCommandTarget.h"
#include "platform/DateTimeHelper.h"
#include "support/scenario/BroadcastDay.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Scenario::BroadcastDay;

// The longest line the line layer keeps, ended.
void BM_LongestLine(benchmark::State& state) {
    const std::string line = std::string(cLineFramer::MaxLineBytes, 'x') + "\r\n";
    for (auto _ : state) {
        cLineFramer framer;
        framer.Append(line);
        std::string taken;
        while (framer.TakeLine(taken)) {
            benchmark::DoNotOptimize(taken);
        }
    }
}
BENCHMARK(BM_LongestLine)->Unit(benchmark::kMicrosecond);

// A full 64 KiB buffer of short questions: the share one turn hands over (32 line ends) is
// taken out of it.
void BM_FullBufferTurn(benchmark::State& state) {
    std::string flood;
    while (flood.size() < 64 * 1024) {
        flood += "GET STATUSXML\r\n";
    }
    std::size_t cut = 0;
    for (int ends = 0; ends < 32 && cut < flood.size(); ++cut) {
        ends += flood[cut] == '\n' || flood[cut] == '\r' ? 1 : 0;
    }
    const std::string turn = flood.substr(0, cut);
    for (auto _ : state) {
        cLineFramer framer;
        framer.Append(turn);
        std::string taken;
        while (framer.TakeLine(taken)) {
            benchmark::DoNotOptimize(taken);
        }
    }
}
BENCHMARK(BM_FullBufferTurn)->Unit(benchmark::kMicrosecond);

// 64,000 start codes before one end code: the given-up packets dropped in one pass.
void BM_StartCodeFlood(benchmark::State& state) {
    const std::string flood = std::string(64000, 'S') + "E";
    const cGenericPacketParser::Framing framing{"S", "E", 0};
    std::size_t told = 0;
    const cGenericPacketParser::DiscardHandler discard = [&](const std::string& text, const char*) {
        told += text.size();
    };
    for (auto _ : state) {
        std::string buffer = flood;
        std::string packet;
        while (cGenericPacketParser::TakePacket(buffer, framing, packet, discard)) {
            benchmark::DoNotOptimize(packet);
        }
    }
    benchmark::DoNotOptimize(told);
}
BENCHMARK(BM_StartCodeFlood)->Unit(benchmark::kMicrosecond);

// ---- The heaviest questions of a station's peer ----

// 14 July 2026, the station's day; the year of logs runs from it.
const int32_t kDay = DateTimeHelper::DayFromYMD(2026, 7, 14);
constexpr int32_t kLogDays = 367;
constexpr double kGoalMs = 5;

// Twelve splits, each with a log for every day of a year and a day (the planned day and the
// next, in the split's own layout, alternately), the day open on every split, the trace off
// as the program runs by default, and a network manager whose peer index 3 has no connection
// (the answer is built in full and then finds nobody to take it).
class YearStation {
public:
    YearStation() : m_station(kDay) {
        if (!m_station.Load(0)) {
            return;
        }
        for (int16_t split = 1; split <= BroadcastDay::kSplits; ++split) {
            const std::string folder = m_station.Root() + "/src" + std::to_string(split) + "/";
            const std::string logs[2] = {m_station.Plan().SourceLog(split, kDay),
                                         m_station.Plan().SourceLog(split, kDay + 1)};
            for (int32_t day = kDay + 2; day < kDay + kLogDays; ++day) {
                // Plainly written: a year of files each made safe on disk would take minutes.
                const std::string& text = logs[day % 2];
                std::FILE* file = std::fopen((folder + BroadcastDay::LogName(day, "log")).c_str(), "wb");
                const bool written =
                    file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
                if (file == nullptr || std::fclose(file) != 0 || !written) {
                    std::fprintf(stderr, "The log of day %d could not be written\n", day);
                    return;
                }
            }
        }
        m_manager = std::make_unique<cNetworkManager>(m_control);
        m_loaded = true;
    }
    ~YearStation() { m_manager.reset(); }

    bool Loaded() const { return m_loaded; }
    cNetworkManager& Manager() { return *m_manager; }
    cNetworkControl& Control() { return m_control; }

private:
    BenchStation m_station;
    cNetworkControl m_control;
    std::unique_ptr<cNetworkManager> m_manager;
    bool m_loaded = false;
};

// Built on first use and taken down before the application object goes.
std::unique_ptr<YearStation>& StationHolder() {
    static std::unique_ptr<YearStation> station;
    return station;
}

YearStation& Station() {
    if (StationHolder() == nullptr) {
        StationHolder() = std::make_unique<YearStation>();
    }
    return *StationHolder();
}

// "YYYY-MM-DDTHH:MM:SS" (with "Z" for UTC) of the local day serial and seconds.
std::string DateText(int32_t day, int32_t seconds, bool utc) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%s", year, month, dayOfMonth,
                  seconds / 3600, seconds / 60 % 60, seconds % 60, utc ? "Z" : "");
    return text;
}

// As many break dates as the longest line holds, each a break time of the logs (the minutes
// past the hour every split's breaks stand at) on a day of the year, every date different
// and the days visited in turn, so every split reads every day's log.
std::string LongestDateList(const std::string& start, bool utc) {
    std::string line = start;
    for (int32_t n = 0;; ++n) {
        const int32_t day = kDay + n % (kLogDays - 1);
        const int32_t hour = n / (kLogDays - 1) % 24;
        const int32_t minute = BroadcastDay::kBreakMinutes[n / (kLogDays - 1) / 24 % 4];
        const std::string date = DateText(day, hour * 3600 + minute * 60, utc);
        if (line.size() + 1 + date.size() > cLineFramer::MaxLineBytes) {
            return line;
        }
        line += "," + date;
    }
}

// As many split-group numbers as the longest line holds, the highest first.
std::string LongestGroupList(const std::string& start) {
    std::string line = start;
    for (int32_t n = 0;; ++n) {
        const std::string group = std::to_string(400 - n % 400);
        if (line.size() + 1 + group.size() > cLineFramer::MaxLineBytes) {
            return line;
        }
        line += "," + group;
    }
}

// The question lines, by name.
const std::map<std::string, std::string>& Questions() {
    static const std::map<std::string, std::string> questions = [] {
        std::map<std::string, std::string> table;
        const std::string from = DateText(kDay, 0, false);
        const std::string to = DateText(kDay + 366, 0, false);
        table["BLSRXML, 1 day"] =
            "GET LOG BLSRXML," + DateText(kDay + 10, 0, false) + "," + DateText(kDay + 11, 0, false);
        table["BLSRXML, 366 days"] = "GET LOG BLSRXML," + from + "," + to;
        table["BLSR, 366 days"] = "GET LOG BLSR," + from + "," + to;
        table["BREAKLENGTHSRANGEXML, 366 days (UTC)"] =
            "GET LOG BREAKLENGTHSRANGEXML," + DateText(kDay, 0, true) + "," + DateText(kDay + 366, 0, true);
        table["BLS, longest line of UTC dates"] = LongestDateList("GET LOG BLS", true);
        table["BLS, longest line of local dates"] = LongestDateList("GET LOG BLS", false);
        table["CG INS, longest line of groups"] = LongestGroupList("GET CG INS");
        table["CG IN,INUSE"] = "GET CG IN,INUSE";
        table["CG INFOXML"] = "GET CG INFOXML";
        table["STATUSXML"] = "GET STATUSXML";
        return table;
    }();
    return questions;
}

// The worst single line of each question over the runs, for the summary at the end.
std::map<std::string, double>& WorstMs() {
    static std::map<std::string, double> worst;
    return worst;
}

// One question line handled as the line layer hands it over, from the interpreter to the
// answer queued for the peer. An answer worked out over several turns of the event loop holds
// the thread for the line's own handling and then for each turn: the worst of them is what
// the playout waits at most. The whole answer's time is reported beside it.
void BM_HeaviestQuestion(benchmark::State& state, const std::string& name) {
    YearStation& station = Station();
    if (!station.Loaded()) {
        state.SkipWithError("the station could not be loaded");
        return;
    }
    const std::string& line = Questions().at(name);
    double worst = 0;
    double worstLine = 0;
    double worstTurn = 0;
    double answerMs = 0;
    double turns = 0;
    // Every turn of every run: on a shared machine the worst can be a turn the system took
    // away from the program, so the 99.9th percentile is given beside it.
    std::vector<double> turnMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool handled = station.Manager().ProcessMessage("bench", line, true, 3, false);
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(handled);
        worstLine = std::max(worstLine, took.count());
        turns = 0;
        while (station.Manager().AnswersPending()) {
            const auto turn = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            took = std::chrono::steady_clock::now() - turn;
            worstTurn = std::max(worstTurn, took.count());
            turnMs.push_back(took.count());
            ++turns;
        }
        worst = std::max(worstLine, worstTurn);
        answerMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    WorstMs()[name] = std::max(WorstMs()[name], worst);
    state.counters["worst_ms"] = worst;
    state.counters["goal_ms"] = kGoalMs;
    state.counters["answer_ms"] = answerMs;
    state.counters["line_ms"] = worstLine;
    state.counters["turn_ms"] = worstTurn;
    if (!turnMs.empty()) {
        std::sort(turnMs.begin(), turnMs.end());
        state.counters["turn_p999_ms"] = turnMs[turnMs.size() * 999 / 1000];
    }
    state.counters["turns"] = turns;
    state.counters["line_bytes"] = static_cast<double>(line.size());
}

// The coordinator of the program, but a LOG PLAY only notes when it took effect.
class PlayClock : public cSplitsCommandTarget {
public:
    bool BreakPlay(const SDate&, int32_t) override {
        PlayedAt = std::chrono::steady_clock::now();
        Played = true;
        return true;
    }
    std::chrono::steady_clock::time_point PlayedAt;
    bool Played = false;
};

// A peer on the slave port, greeted as a slave with play rights, made of a plain socket that
// the event loop's turns read dry.
class SlavePeer {
public:
    explicit SlavePeer(int32_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected =
            m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~SlavePeer() { Close(); }
    SlavePeer(const SlavePeer&) = delete;
    SlavePeer& operator=(const SlavePeer&) = delete;

    bool Connected() const { return m_connected; }
    void Close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    bool Write(const std::string& text) {
        return ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // One turn of the event loop, then what has come is read; the bytes read so far.
    std::size_t Turn() {
        QCoreApplication::processEvents();
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
            m_read += static_cast<std::size_t>(got);
            m_tail.append(buffer, static_cast<std::size_t>(got));
            if (m_tail.size() > 4096) {
                m_tail.erase(0, m_tail.size() - 4096);
            }
        }
        return m_read;
    }
    const std::string& Tail() const { return m_tail; }
    void ClearTail() { m_tail.clear(); }

private:
    int m_fd = -1;
    bool m_connected = false;
    std::size_t m_read = 0;
    std::string m_tail;
};

// A LOG PLAY behind four year-range questions of the same peer: from its writing to the play
// taking effect (the goal 50 ms), and the four answers' time beside it.
void BM_PlayBehindYearQuestions(benchmark::State& state) {
    YearStation& station = Station();
    if (!station.Loaded()) {
        state.SkipWithError("the station could not be loaded");
        return;
    }
    cNetworkManager& manager = station.Manager();
    cNetworkControl& control = station.Control();
    control.AllowSlaveConnections = true;
    control.SlaveConnectionPort = 0;
    control.RespondSlavePlayCommands = true;
    control.RespondSlaveOtherCommands = true;
    manager.InitialiseNetworkSockets();
    PlayClock clock;
    manager.CommandTarget = &clock;
    SlavePeer peer(manager.twCommRemote().ListeningPort());
    if (!peer.Connected() ||
        !peer.Write("+Connected AppName=\"LumoraNet4\" Version=\"4.5.0\" GUID=\"{BENCH}\"\r\n")) {
        state.SkipWithError("no connection to the slave port");
        return;
    }
    while (peer.Tail().find("GET STATUSXML\r\n") == std::string::npos) {
        peer.Turn();
    }
    std::string questions;
    for (int n = 0; n < 4; ++n) {
        questions += "GET LOG BLSRXML," + DateText(kDay + n, 0, false) + "," +
                     DateText(kDay + n + 366, 0, false) + "\r\n";
    }
    double worstPlayMs = 0;
    double answersMs = 0;
    double answerBytes = 0;
    for (auto _ : state) {
        clock.Played = false;
        const std::size_t before = peer.Turn();
        peer.ClearTail();
        const auto written = std::chrono::steady_clock::now();
        peer.Write(questions + "LOG PLAY\r\nGET SYNC\r\n");
        while (!clock.Played) {
            peer.Turn();
        }
        worstPlayMs = std::max(worstPlayMs,
                               std::chrono::duration<double, std::milli>(clock.PlayedAt - written).count());
        // The answers, then the refusal of the last line, which comes after them.
        while (peer.Tail().find("+FAIL GET SYNC\r\n") == std::string::npos) {
            peer.Turn();
        }
        answersMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - written).count();
        answerBytes = static_cast<double>(peer.Turn() - before);
        benchmark::DoNotOptimize(answerBytes);
    }
    manager.CommandTarget = nullptr;
    // The other cases find index 3 without a connection, as they expect.
    peer.Close();
    while (!manager.twCommRemote().ConnectionAddress(3).empty()) {
        QCoreApplication::processEvents();
    }
    state.counters["play_ms"] = worstPlayMs;
    state.counters["goal_ms"] = 50;
    state.counters["answers_ms"] = answersMs;
    state.counters["answer_bytes"] = answerBytes;
    std::printf("\nA LOG PLAY behind four year-range questions took effect after %.3f ms (goal 50 ms);\n"
                "the four answers (%.0f bytes) took %.0f ms\n",
                worstPlayMs, answerBytes, answersMs);
}
BENCHMARK(BM_PlayBehindYearQuestions)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    BenchMain::UseLondonDay();
    QCoreApplication app(argc, argv);
    for (const auto& [name, line] : Questions()) {
        benchmark::RegisterBenchmark(("BM_HeaviestQuestion/" + name).c_str(), BM_HeaviestQuestion, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    if (BenchMain::Run(argc, argv) != 0) {
        return 1;
    }
    StationHolder().reset();
    if (!WorstMs().empty()) {
        double worst = 0;
        std::printf("\nWorst single line per question (goal %.0f ms):\n", kGoalMs);
        for (const auto& [name, ms] : WorstMs()) {
            std::printf("  %-40s %9.3f ms\n", name.c_str(), ms);
            worst = std::max(worst, ms);
        }
        std::printf("  %-40s %9.3f ms\n", "worst of all", worst);
    }
    return 0;
}
