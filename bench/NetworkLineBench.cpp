// What the worst single piece of a peer's input costs the one thread that plays the breaks:
// the longest line the line layer takes, one event-loop turn's share of a full buffer of short
// lines, and a serial buffer of given-up packets before one end code. Each case is one piece as
// the socket component hands it over; its time is the worst a peer can make a turn wait.
#include "network/cGenericPacketParser.h"
#include "network/cLineFramer.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace {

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

} // namespace

BENCHMARK_MAIN();
