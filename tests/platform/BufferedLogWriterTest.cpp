// The log writer: lines held and appended in blocks, in order, beside this thread, nothing lost
// at a flush, at exit or while the file does not take them, and a flooding source counted per
// second of the clock instead of written.
#include "platform/BufferedLogWriter.h"

#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "support/TestDataRoot.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class BufferedLogWriterTest : public PlatformTest {
protected:
    // The file as it is on the disk once the writers beside this thread have written what they
    // were given, without asking any log writer to flush first.
    std::string OnDisk(const std::string& relative) const {
        BackgroundWriter::SettleAllForTests();
        std::string text;
        FileHelper::ReadWholeFile(Path(relative), text);
        return text;
    }
    // A writer whose count lines go to log.txt as "count: <text>" and whose failures are kept.
    BufferedLogWriter MakeWriter() {
        return BufferedLogWriter(
            "test log",
            [this](const std::string& label, const std::string& text) {
                writer->Add(Path("log.txt"), label + "count: " + text);
            },
            [this](const std::string& message, bool trouble) {
                (trouble ? Failures : Recoveries).push_back(message);
            });
    }
    static int Count(const std::string& text, const std::string& what) {
        int found = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++found;
        }
        return found;
    }

    BufferedLogWriter* writer = nullptr;
    std::vector<std::string> Failures;
    std::vector<std::string> Recoveries;
};

TEST_F(BufferedLogWriterTest, LinesAreHeldUntilAFlushAndThenAppendedInOrder) {
    WriteFile("log.txt", "kept\r\n");
    BufferedLogWriter log = MakeWriter();
    writer = &log;
    for (int n = 0; n < 3; ++n) {
        log.Add(Path("log.txt"), "line " + std::to_string(n));
    }
    EXPECT_EQ(OnDisk("log.txt"), "kept\r\n");
    EXPECT_EQ(log.HeldBytes(), 3u * 8u);
    log.Flush();
    EXPECT_EQ(OnDisk("log.txt"), "kept\r\nline 0\r\nline 1\r\nline 2\r\n");
    EXPECT_EQ(log.HeldBytes(), 0u);
}

TEST_F(BufferedLogWriterTest, ABlockIsWrittenOnceTheHeldLinesPassTheSize) {
    BufferedLogWriter log = MakeWriter();
    writer = &log;
    const std::string line(99, 'x'); // 101 bytes with its line end
    std::size_t lines = 0;
    do {
        log.Add(Path("log.txt"), line);
        ++lines;
        ASSERT_LE(lines, BufferedLogWriter::FlushBytes / 101 + 1);
    } while (log.HeldBytes() > 0);
    EXPECT_EQ(lines, BufferedLogWriter::FlushBytes / 101 + 1);
    EXPECT_EQ(OnDisk("log.txt").size(), lines * 101);
}

TEST_F(BufferedLogWriterTest, ALineForAnotherFileFirstWritesWhatIsHeldForTheFirst) {
    BufferedLogWriter log = MakeWriter();
    writer = &log;
    log.Add(Path("a.log"), "one");
    log.Add(Path("b.log"), "two");
    EXPECT_EQ(OnDisk("a.log"), "one\r\n");
    EXPECT_EQ(OnDisk("b.log"), "");
    BufferedLogWriter::FlushAll();
    EXPECT_EQ(OnDisk("b.log"), "two\r\n");
}

// 100,000 lines from one peer in one second once became 100,000 lines of log: now the file
// gets the bound's worth and one line with the count, when that second has ended.
TEST_F(BufferedLogWriterTest, AFloodFromOnePeerIsCountedAndTheCountWrittenWhenItsSecondEnds) {
    BufferedLogWriter log = MakeWriter();
    writer = &log;
    int admitted = 0;
    for (int n = 0; n < 100000; ++n) {
        if (log.Admits("[I:10.0.0.5]", "COMMLog:")) {
            log.Add(Path("log.txt"), "GET STATUSXML");
            ++admitted;
        }
    }
    EXPECT_EQ(admitted, BufferedLogWriter::PeerLinesPerSecond);
    // Another peer and the program's own lines are not held back by that peer's flood.
    EXPECT_TRUE(log.Admits("[I:10.0.0.6]"));
    EXPECT_TRUE(log.Admits(""));

    // Within the second nothing is counted yet.
    log.Flush();
    EXPECT_EQ(Count(OnDisk("log.txt"), "not logged"), 0);
    Clock::Advance(0.999);
    log.Flush();
    EXPECT_EQ(Count(OnDisk("log.txt"), "not logged"), 0);

    Clock::Advance(0.001);
    log.Flush();
    const std::string text = OnDisk("log.txt");
    EXPECT_EQ(Count(text, "GET STATUSXML\r\n"), 200);
    EXPECT_EQ(Count(text, "COMMLog:count: 99800 lines from [I:10.0.0.5] not logged\r\n"), 1);
    EXPECT_LT(text.size(), 4000u);
    // Written once: a later flush does not repeat it.
    Clock::Advance(5);
    log.Flush();
    EXPECT_EQ(Count(OnDisk("log.txt"), "not logged"), 1);
}

// The program's own lines written while a peer's input is handled count against that peer: a
// peer whose every line makes the program write hundreds costs a few hundred lines a second.
TEST_F(BufferedLogWriterTest, TheProgramsLinesWhileAPeersInputIsHandledCountAgainstThatPeer) {
    BufferedLogWriter log = MakeWriter();
    writer = &log;
    int admitted = 0;
    {
        const BufferedLogWriter::PeerScope peer("[F:10.0.0.5]");
        EXPECT_EQ(BufferedLogWriter::CurrentPeer(), "[F:10.0.0.5]");
        for (int n = 0; n < 10000; ++n) {
            if (log.Admits("")) {
                log.Add(Path("log.txt"), "status item");
                ++admitted;
            }
        }
        {
            // A peer handled inside another's handling has its own bound.
            const BufferedLogWriter::PeerScope inner("[F:10.0.0.6]");
            EXPECT_TRUE(log.Admits(""));
        }
        EXPECT_EQ(BufferedLogWriter::CurrentPeer(), "[F:10.0.0.5]");
        // A line with its own tag still counts against that tag.
        EXPECT_TRUE(log.Admits("[I:10.0.0.7]"));
    }
    EXPECT_EQ(BufferedLogWriter::CurrentPeer(), "");
    EXPECT_EQ(admitted, BufferedLogWriter::PeerLinesPerSecond);
    // Outside the peer's handling the program's lines are its own again.
    EXPECT_TRUE(log.Admits(""));
    Clock::Advance(1);
    log.Flush();
    EXPECT_EQ(Count(OnDisk("log.txt"), "count: 9800 lines from [F:10.0.0.5] not logged\r\n"), 1);
}

TEST_F(BufferedLogWriterTest, TheCountComesBeforeTheFirstLineOfTheSourcesNextSecond) {
    BufferedLogWriter log = MakeWriter();
    writer = &log;
    for (int n = 0; n < BufferedLogWriter::ProgramLinesPerSecond + 7; ++n) {
        if (log.Admits("")) {
            log.Add(Path("log.txt"), "own " + std::to_string(n));
        }
    }
    Clock::Advance(1);
    ASSERT_TRUE(log.Admits(""));
    log.Add(Path("log.txt"), "next second");
    log.Flush();
    const std::string text = OnDisk("log.txt");
    const std::string tail = "own " + std::to_string(BufferedLogWriter::ProgramLinesPerSecond - 1) +
                             "\r\ncount: 7 lines from the program not logged\r\nnext second\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(BufferedLogWriterTest, TheFinalFlushWritesTheCountOfTheSecondNotYetEnded) {
    BufferedLogWriter log = MakeWriter();
    writer = &log;
    for (int n = 0; n < BufferedLogWriter::PeerLinesPerSecond + 3; ++n) {
        log.Admits("[T:studio]");
    }
    log.Flush();
    EXPECT_EQ(OnDisk("log.txt"), "");
    BufferedLogWriter::FlushAll(true);
    EXPECT_EQ(OnDisk("log.txt"), "count: 3 lines from [T:studio] not logged\r\n");
}

// A log on a disk that does not take it (its folder gone): named once, its lines held in order
// and written, with the lines for other files after them, once the disk takes them again; then
// named as written again, and a new failure named again.
TEST_F(BufferedLogWriterTest, AFailedWriteIsNamedOnceAndItsLinesWrittenInOrderOnceTheFileTakesThem) {
    BufferedLogWriter log = MakeWriter();
    writer = &log;
    log.Add(Path("missing/log.txt"), "first");
    log.Flush();
    EXPECT_EQ(OnDisk("missing/log.txt"), "");
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0].rfind("The test log could not be written to '" + Path("missing/log.txt") +
                                    "': No such file or directory; ",
                                0),
              0u)
        << Failures[0];
    log.Add(Path("missing/log.txt"), "second");
    log.Add(Path("log.txt"), "after");
    log.Flush();
    // The file for the lines after them waits too: nothing overtakes a line not yet written.
    EXPECT_EQ(OnDisk("log.txt"), "");
    EXPECT_EQ(Failures.size(), 1u);
    EXPECT_TRUE(Recoveries.empty());

    std::filesystem::create_directories(Path("missing"));
    BackgroundWriter::RetryAll();
    EXPECT_EQ(OnDisk("missing/log.txt"), "first\r\nsecond\r\n");
    EXPECT_EQ(OnDisk("log.txt"), "after\r\n");
    ASSERT_EQ(Recoveries.size(), 1u);
    EXPECT_EQ(Recoveries[0], "The test log is written again: nothing was lost");

    // After the writes went on, a new failure is named again.
    std::filesystem::remove_all(Path("missing"));
    log.Add(Path("missing/log.txt"), "third");
    log.Flush();
    EXPECT_EQ(OnDisk("log.txt"), "after\r\n");
    EXPECT_EQ(Failures.size(), 2u);
    std::filesystem::create_directories(Path("missing"));
    BackgroundWriter::RetryAll();
    EXPECT_EQ(OnDisk("missing/log.txt"), "third\r\n");
}

TEST_F(BufferedLogWriterTest, HeldLinesReachTheFileWhenTheProcessExits) {
    // The exiting process is a fresh start of this program: a fork of this one would keep the
    // global objects of threads that earlier tests left behind (Qt's pools) without the threads,
    // and hang at its exit waiting for them. The fresh start has a data root of its own, so it
    // is told in the environment where to write.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("LUMORA_TEST_EXIT_LOG", Path("exit.log").c_str(), 0);
    const std::string file = std::getenv("LUMORA_TEST_EXIT_LOG");
    EXPECT_EXIT(
        {
            static BufferedLogWriter* const log = new BufferedLogWriter("exit log", {});
            log->Add(file, "first");
            log->Add(file, "last");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("LUMORA_TEST_EXIT_LOG");
    EXPECT_EQ(OnDisk("exit.log"), "first\r\nlast\r\n");
}

} // namespace
