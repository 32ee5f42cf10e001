// The writer beside the playout thread: a write the disk holds leaves this thread at once and
// lands in order once the disk lets it go; one the file does not take is named once, tried
// again, and the writes after it wait for it; one that stalls is named once after the stall
// time; a stop waits for the writes within its bound; and past the bound of what it holds a
// write is refused and its loss named.
#include "platform/BackgroundWriter.h"

#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class BackgroundWriterTest : public PlatformTest {
protected:
    // A writer whose reports are kept, and which never names a stall unless a test asks it to.
    std::unique_ptr<BackgroundWriter> MakeWriter() {
        auto writer =
            std::make_unique<BackgroundWriter>("test log", [this](const std::string& message, bool trouble) {
                Reports.push_back((trouble ? "trouble: " : "again: ") + message);
            });
        writer->SetStallMs(3600 * 1000);
        return writer;
    }
    // Appends one line to the file, on the writer's thread.
    BackgroundWriter::Write Line(const std::string& relative, const std::string& line) {
        const std::string file = Path(relative);
        return [file, line] { return GeneralHelper::AppendLinesToFile(file, line + "\r\n"); };
    }
    std::string OnDisk(const std::string& relative) const {
        std::string text;
        FileHelper::ReadWholeFile(Path(relative), text);
        return text;
    }
    // Turns this thread's event loop until the condition holds (the writer's watch runs from it).
    static bool TurnUntil(const std::function<bool()>& condition, double seconds = 10) {
        WaitLimit limit(seconds);
        while (!condition() && !limit.Over()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return condition();
    }

    std::vector<std::string> Reports;
};

TEST_F(BackgroundWriterTest, AWriteTheDiskHoldsLeavesThisThreadAtOnceAndTheWritesLandInOrderOnceItLetsGo) {
    const std::unique_ptr<BackgroundWriter> writer = MakeWriter();
    writer->HoldForTests(true);
    auto writerThread = std::make_shared<std::thread::id>();
    std::vector<int> done;
    std::string expected;
    for (int n = 0; n < 200; ++n) {
        const BackgroundWriter::Write line = Line("log.txt", "line " + std::to_string(n));
        ASSERT_TRUE(writer->Queue(
            Path("log.txt"), 8,
            [line, writerThread] {
                *writerThread = std::this_thread::get_id();
                return line();
            },
            [&done, n] { done.push_back(n); }));
        expected += "line " + std::to_string(n) + "\r\n";
    }
    // Every call came back while the disk held the first write: nothing is in the file yet.
    EXPECT_EQ(writer->Unwritten(), 200);
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(OnDisk("log.txt"), "");
    EXPECT_TRUE(done.empty());

    writer->HoldForTests(false);
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(OnDisk("log.txt"), expected);
    EXPECT_EQ(writer->Unwritten(), 0);
    EXPECT_NE(*writerThread, std::this_thread::get_id());
    // What follows each write runs here, in the order of the writes.
    ASSERT_EQ(done.size(), 200u);
    for (int n = 0; n < 200; ++n) {
        EXPECT_EQ(done[static_cast<std::size_t>(n)], n);
    }
    EXPECT_TRUE(Reports.empty());
}

// The disk full under the first write: it is named once, the write after it (another file)
// waits for it, and once the disk takes writes again the event loop's watch tries it again by
// itself, both land in order, and the writes going on are named.
TEST_F(BackgroundWriterTest, AWriteTheFileDoesNotTakeIsNamedOnceTriedAgainAndTheWritesAfterItWait) {
    const std::unique_ptr<BackgroundWriter> writer = MakeWriter();
    auto full = std::make_shared<std::atomic<bool>>(true);
    auto tries = std::make_shared<std::atomic<int>>(0);
    const BackgroundWriter::Write first = Line("a.txt", "first");
    writer->Queue(Path("a.txt"), 7, [full, tries, first] {
        ++*tries;
        if (*full) {
            errno = ENOSPC;
            return false;
        }
        return first();
    });
    writer->Queue(Path("b.txt"), 7, Line("b.txt", "after"));
    BackgroundWriter::SettleAllForTests();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0], "trouble: The test log could not be written to '" + Path("a.txt") +
                              "': No space left on device; what is to go in it is held in memory, in order, "
                              "and written as soon as it takes it");
    EXPECT_EQ(OnDisk("b.txt"), "");
    writer->RetryNow();
    BackgroundWriter::SettleAllForTests();
    writer->Watch();
    EXPECT_EQ(Reports.size(), 1u) << "named once";
    EXPECT_GE(*tries, 2);
    EXPECT_EQ(writer->Unwritten(), 2);

    *full = false;
    ASSERT_TRUE(TurnUntil([&] { return writer->Unwritten() == 0; }))
        << "the failed write was not tried again";
    EXPECT_EQ(OnDisk("a.txt"), "first\r\n");
    EXPECT_EQ(OnDisk("b.txt"), "after\r\n");
    ASSERT_TRUE(TurnUntil([&] { return Reports.size() == 2; }));
    EXPECT_EQ(Reports[1], "again: The test log is written again: nothing was lost");
}

// A write held in the kernel (a share that stopped answering) is named once the stall time has
// passed with nothing written, from the event loop alone, and named again when it goes on.
TEST_F(BackgroundWriterTest, AWriteThatStallsIsNamedOnceAfterTheStallTimeAndAgainWhenItGoesOn) {
    const std::unique_ptr<BackgroundWriter> writer = MakeWriter();
    writer->SetStallMs(100);
    writer->HoldForTests(true);
    writer->Queue(Path("log.txt"), 6, Line("log.txt", "held"));
    ASSERT_TRUE(TurnUntil([&] { return !Reports.empty(); })) << "the stall was never named";
    EXPECT_EQ(
        Reports[0].rfind("trouble: The test log has not been written to '" + Path("log.txt") + "' for ", 0),
        0u)
        << Reports[0];
    EXPECT_NE(Reports[0].find(": the disk does not answer; what is to go in it is held in memory"),
              std::string::npos)
        << Reports[0];
    // Several stall times later, still named once.
    const auto namedAt = std::chrono::steady_clock::now();
    TurnUntil([&] { return std::chrono::steady_clock::now() - namedAt > std::chrono::milliseconds(400); });
    EXPECT_EQ(Reports.size(), 1u);

    writer->HoldForTests(false);
    ASSERT_TRUE(TurnUntil([&] { return Reports.size() == 2; }));
    EXPECT_EQ(Reports[1], "again: The test log is written again: nothing was lost");
    EXPECT_EQ(OnDisk("log.txt"), "held\r\n");
}

TEST_F(BackgroundWriterTest, AStopWaitsForTheWritesWithinItsBoundAndNoLonger) {
    const std::unique_ptr<BackgroundWriter> writer = MakeWriter();
    writer->HoldForTests(true);
    bool done = false;
    writer->Queue(Path("log.txt"), 5, Line("log.txt", "last"), [&done] { done = true; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(writer->WaitUntilWritten(200));
    EXPECT_FALSE(writer->Finish(100));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_FALSE(done);
    EXPECT_EQ(OnDisk("log.txt"), "");

    // A disk that answers within the bound: the stop finds the write done and what follows it run.
    writer->HoldForTests(false);
    EXPECT_TRUE(writer->Finish(60000));
    EXPECT_TRUE(done);
    EXPECT_EQ(OnDisk("log.txt"), "last\r\n");

    BackgroundWriter::SetStopBoundForTests(250);
    EXPECT_EQ(BackgroundWriter::StopBoundMs(), 250);
    EXPECT_EQ(BackgroundWriter::StopBoundText(), "250 ms");
    BackgroundWriter::SetStopBoundForTests(0);
    EXPECT_EQ(BackgroundWriter::StopBoundMs(), BackgroundWriter::StopWaitMs);
    EXPECT_EQ(BackgroundWriter::StopBoundText(), "5 s");
}

// What a write tells from the disk reaches this thread before what follows the write itself.
TEST_F(BackgroundWriterTest, WhatAWriteTellsRunsHereBeforeWhatFollowsIt) {
    const std::unique_ptr<BackgroundWriter> writer = MakeWriter();
    BackgroundWriter* const told = writer.get();
    std::vector<std::string> order;
    writer->Queue(
        Path("log.txt"), 1,
        [told, &order] {
            told->Tell([&order] { order.push_back("told"); });
            return true;
        },
        [&order] { order.push_back("done"); });
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(order, (std::vector<std::string>{"told", "done"}));
}

// A disk full for hours must not take the program's memory: past the bound of what is held a
// write is refused, that is named, and so is the count lost when the writes go on.
TEST_F(BackgroundWriterTest, PastTheBoundOfWhatIsHeldAWriteIsRefusedAndItsLossNamed) {
    const std::unique_ptr<BackgroundWriter> writer = MakeWriter();
    writer->HoldForTests(true);
    EXPECT_TRUE(writer->Queue(Path("log.txt"), BackgroundWriter::MostHeldBytes, Line("log.txt", "big")));
    EXPECT_FALSE(writer->Queue(Path("log.txt"), 1, Line("log.txt", "lost")));
    writer->Watch();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0],
              "trouble: The test log holds 33554432 bytes not yet written: what comes past them is "
              "not held");
    writer->HoldForTests(false);
    BackgroundWriter::SettleAllForTests();
    ASSERT_EQ(Reports.size(), 2u);
    EXPECT_EQ(Reports[1],
              "again: The test log is written again: 1 writes past the bound of what is held were "
              "not written");
    EXPECT_EQ(OnDisk("log.txt"), "big\r\n");
}

} // namespace
