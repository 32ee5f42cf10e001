// The real program and a peer on its slave port that sends its questions and at once closes its
// sending side, as `printf 'GET LOG TIME\r\n' | nc -N 127.0.0.1 <port>` does: the peer still
// reads the greeting and every answer, a quick one and one worked out over many turns, and the
// program then closes the connection.
#include "endtoend/ProgramTest.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/scenario/ProgramStation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

// Connects, writes the text, closes its sending side and reads until the program closes the
// connection (or the long wait is over): everything it read.
std::string AskAndHalfClose(int32_t port, const std::string& text, bool& ended) {
    ended = false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return "";
    }
    timeval wait{kLongWaitMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()) &&
        ::shutdown(fd, SHUT_WR) == 0) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ended = got == 0;
                break;
            }
            received.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return received;
}

class HalfClosedPeerTest : public ProgramTest {};

TEST_F(HalfClosedPeerTest, AQuestionFollowedByAHalfCloseIsAnswered) {
    Scenario::ProgramStationOptions options;
    options.Splits = kSplits;
    options.MasterMode = 0;
    options.SlavePort = SocketTest::FreePort();
    options.BreakCount = 4;
    options.BreakSpacingSeconds = 60;
    options.FirstBreakSeconds = 600;
    options.WavFolder = Path("wav");
    std::string error;
    ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    Peer watcher;
    ASSERT_TRUE(ProgramProcess::Connect(watcher, options.SlavePort));
    ASSERT_TRUE(
        WaitUntil([&] { return watcher.Received.find("+Connected") != std::string::npos; }, kLongWaitMs))
        << m_program.Output();

    // A quick answer.
    bool ended = false;
    std::string received = AskAndHalfClose(options.SlavePort, "GET LOG TIME\r\n", ended);
    EXPECT_TRUE(ended) << "the program did not close the connection";
    EXPECT_NE(received.find("+Connected"), std::string::npos) << received;
    EXPECT_NE(received.find("\r\nSET LOG TIME "), std::string::npos) << received;

    // The day's break lengths, worked out over many turns, and a question behind them.
    const int32_t day = m_station.Breaks.front().Day;
    const std::string question = "GET LOG BLSR," + Scenario::NetworkDate(SDate{day, 0}) + "," +
                                 Scenario::NetworkDate(SDate{day + 1, 0}) + "\r\nGET LOG TIME\r\n";
    received = AskAndHalfClose(options.SlavePort, question, ended);
    EXPECT_TRUE(ended) << "the program did not close the connection";
    const std::size_t lengths = received.find("\r\nSET LOG BLS,");
    ASSERT_NE(lengths, std::string::npos) << received;
    EXPECT_NE(received.find("\r\nSET LOG TIME ", lengths), std::string::npos) << received;
    std::printf("a half-closed peer read %zu bytes\n", received.size());

    // The program goes on serving.
    const std::size_t before = watcher.Received.size();
    watcher.Write("GET LOG TIME\r\n");
    EXPECT_TRUE(WaitUntil([&] { return watcher.Received.find("SET LOG TIME ", before) != std::string::npos; },
                          kLongWaitMs));
}

} // namespace
