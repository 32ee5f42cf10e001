// The communication log: the escaped copy in the application log (or the trace before the
// coordinator exists), the window text with its times and line ends, and its size limit.
#include "NetworkManagerTest.h"

#include "network/cCommLogText.h"

namespace {

class cNetworkManagerCommLogTest : public NetworkManagerTest {};

TEST_F(cNetworkManagerCommLogTest, ControlCharactersAreEscapedOnlyInTheApplicationLogCopy) {
    StartCoordinator();
    const std::string message = "RecMsg:[F:studio]:A\tB\nC\rD\x1B"
                                "E";
    Manager->AddToCommLog(message);
    EXPECT_EQ(AppLogText(), "10:00:00 COMMLog:RecMsg:[F:studio]:A{09}B{0A}C{0D}D{1B}E\r\n");
    EXPECT_EQ(Manager->CommLogText(), "10:00:00.00 " + message + "\r\n");
    EXPECT_TRUE(TracedContaining("AppLog: COMMLog:RecMsg:[F:studio]:A{09}B{0A}C{0D}D{1B}E"));
    EXPECT_FALSE(TracedContaining("No Splits"));
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(cNetworkManagerCommLogTest, BeforeTheCoordinatorExistsTheLineGoesToTheTrace) {
    Manager->AddToCommLog("MsgOut:[T:All]:KILL\t1");
    EXPECT_TRUE(TracedContaining("No Splits, so writing direct: MsgOut:[T:All]:KILL{09}1"));
    EXPECT_EQ(Manager->CommLogText(), "10:00:00.00 MsgOut:[T:All]:KILL\t1\r\n");
    // Nothing was tried on the application log, which is not open yet.
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(cNetworkManagerCommLogTest, WindowLinesCarryTheTimeAndEndInOneCRLF) {
    std::vector<std::pair<std::string, bool>> added;
    Manager->CommLogLineAdded = [&](const std::string& line, bool shortened) {
        added.emplace_back(line, shortened);
    };
    Clock::Advance(5.25);
    Manager->AddToCommLog("ends in CR LF\r\n");
    Manager->AddToCommLog("ends in LF\n");
    Manager->AddToCommLog("");
    // Without tracing the time has whole seconds.
    GeneralHelper::SetDebugLevel(0);
    Manager->AddToCommLog("quiet");
    EXPECT_EQ(Manager->CommLogText(), "10:00:05.25 ends in CR LF\r\n"
                                      "10:00:05.25 ends in LF\n\r\n"
                                      "10:00:05.25 \r\n"
                                      "10:00:05 quiet\r\n");
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[1].first, "10:00:05.25 ends in LF\n\r\n");
    EXPECT_FALSE(added[3].second);
}

TEST_F(cNetworkManagerCommLogTest, TheWindowTextIsShortenedToALineStartOnceItReachesTheLimit) {
    std::vector<bool> shortenings;
    Manager->CommLogLineAdded = [&](const std::string&, bool shortened) { shortenings.push_back(shortened); };
    const std::string body(88, 'x');
    const std::size_t lineSize = 103; // "10:00:00.00 ", the body, a digit and CR LF
    int shortened = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::size_t before = Manager->CommLogText().size();
        Manager->AddToCommLog(body + std::to_string(i % 10));
        const std::string& text = Manager->CommLogText();
        ASSERT_EQ(shortenings.back(), before >= cCommLogText::LimitCharacters) << i;
        if (shortenings.back()) {
            ++shortened;
            // The oldest lines went and the text begins at a line start.
            EXPECT_EQ(text.rfind("10:00:00.00 ", 0), 0u) << i;
            EXPECT_LE(text.size(), before + lineSize - cCommLogText::DropCharacters) << i;
        }
        // Below the limit before each line is added.
        EXPECT_LT(text.size() - lineSize, cCommLogText::LimitCharacters) << i;
        EXPECT_EQ(text.substr(text.size() - 3), std::to_string(i % 10) + "\r\n");
    }
    EXPECT_GT(shortened, 0);
}

// The shortening worked out in one cut gives what dropping 999 characters and then the rest of
// the line, pass after pass, gives.
TEST(cCommLogTextTest, OneCutEqualsThePassesOfTheRule) {
    const auto byPasses = [](std::string text) {
        while (text.size() >= cCommLogText::LimitCharacters) {
            text = text.substr(cCommLogText::DropCharacters);
            const std::size_t lineEnd = text.find("\r\n");
            if (lineEnd != std::string::npos) {
                text = text.substr(lineEnd + 2);
            }
        }
        return text;
    };
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 16; ++round) {
        cCommLogText log;
        std::string expected;
        for (int i = 0; i < 400; ++i) {
            // Lines of 0 to 3,000 characters, some of them far longer than a pass drops.
            const std::string message(next(round % 2 == 0 ? 300 : 3000), static_cast<char>('a' + i % 26));
            const std::string line = "t " + message + "\r\n";
            expected = byPasses(expected) + line;
            log.Add("t", message);
            ASSERT_EQ(log.Text(), expected) << "round " << round << ", line " << i;
        }
    }
}

TEST(cCommLogTextTest, ALineLongerThanTheLimitGoesWholeWithTheNextLine) {
    cCommLogText log;
    log.Add("t", std::string(60000, 'x'));
    EXPECT_TRUE(log.Add("t", "next"));
    EXPECT_EQ(log.Text(), "t next\r\n");
    EXPECT_EQ(log.LastLine(), "t next\r\n");
}

// A flood of lines from one peer once wrote hundreds of megabytes of log: past 200 lines a
// second from a peer, one line says how many were left out; other peers are not held back, and
// a long line goes to the file as its start and its length.
TEST_F(cNetworkManagerCommLogTest, APeersFloodIsLoggedUpToTheRateBoundAndLongLinesByTheirStart) {
    StartCoordinator();
    const auto count = [&](const std::string& text) {
        int found = 0;
        const std::string log = AppLogText();
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    for (int n = 0; n < 250; ++n) {
        Manager->AddToCommLog("RecMsg:[I:10.0.0.5]:GET STATUSXML");
    }
    Manager->AddToCommLog("RecMsg:[I:10.0.0.6]:GET TIME");
    EXPECT_EQ(count("COMMLog:RecMsg:[I:10.0.0.5]:GET STATUSXML\r\n"), 200);
    EXPECT_EQ(count("COMMLog:RecMsg:[I:10.0.0.6]:GET TIME\r\n"), 1);
    EXPECT_EQ(count("not logged"), 0);

    Clock::Advance(1.0);
    Manager->AddToCommLog("RecMsg:[I:10.0.0.5]:" + std::string(1000, 'x'));
    EXPECT_EQ(count("COMMLog:50 lines from [I:10.0.0.5] not logged\r\n"), 1);
    const std::string start = "RecMsg:[I:10.0.0.5]:" + std::string(200 - 20, 'x');
    EXPECT_EQ(count("COMMLog:" + start + "... (1020 characters)\r\n"), 1);
}

} // namespace
