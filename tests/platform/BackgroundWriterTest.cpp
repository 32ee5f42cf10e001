// The writer beside the playout thread: a write the disk holds leaves this thread at once and
// lands in order once the disk lets it go; one the file does not take is named once, tried
// again, and the writes after it wait for it; one that stalls is named once after the stall
// time; a stop waits for the writes within its bound, one bound from its beginning for every
// writer together; past the bound of what it holds a write is refused and its loss named; the
// operator's notice of a writer's trouble says in place when its writes go on, and the writers
// whose trouble stands are known to whoever shows them.
#include "platform/BackgroundWriter.h"

#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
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

// A stop's bound runs from the moment it began, for every writer together: once it has passed,
// no wait of any writer waits any more, whatever bound its caller gave; a second beginning (the
// exit after the signal's) does not move it.
TEST_F(BackgroundWriterTest, AStopsBoundRunsFromItsBeginningForEveryWriterTogether) {
    const std::unique_ptr<BackgroundWriter> first = MakeWriter();
    const std::unique_ptr<BackgroundWriter> second = MakeWriter();
    first->HoldForTests(true);
    second->HoldForTests(true);
    first->Queue(Path("a.txt"), 1, Line("a.txt", "a"));
    second->Queue(Path("b.txt"), 1, Line("b.txt", "b"));
    EXPECT_FALSE(BackgroundWriter::Stopping());
    EXPECT_EQ(BackgroundWriter::StopLeftMs(), BackgroundWriter::StopWaitMs);

    BackgroundWriter::SetStopBoundForTests(300);
    BackgroundWriter::BeginStop();
    EXPECT_TRUE(BackgroundWriter::Stopping());
    EXPECT_LE(BackgroundWriter::StopLeftMs(), 300);
    // The first writer's wait takes what is left of the bound (all but a rounded millisecond).
    EXPECT_FALSE(first->WaitUntilWritten(60000));
    while (BackgroundWriter::StopLeftMs() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    BackgroundWriter::BeginStop();
    EXPECT_EQ(BackgroundWriter::StopLeftMs(), 0);
    // Nothing is left for the second: it does not wait the minute it was given.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(second->Finish(60000));
    EXPECT_FALSE(first->WaitUntilWritten(60000));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_EQ(first->Unwritten(), 1);
    EXPECT_EQ(second->Unwritten(), 1);
}

// What a stop finds not taken by the disk is named, whole where it was kept, by the writers
// that name it here.
TEST_F(BackgroundWriterTest, WhatTheDiskHasNotTakenAtTheStopIsNamedAndWhatWasKeptIsKnownWhole) {
    const std::unique_ptr<BackgroundWriter> writer = MakeWriter();
    writer->NameLossAtStop();
    writer->QueueKept(Path("a.txt"), "done", Line("a.txt", "done"));
    BackgroundWriter::SettleAllForTests();
    EXPECT_TRUE(writer->KeptUnwritten().empty());
    writer->HoldForTests(true);
    writer->QueueKept(Path("a.txt"), "first", Line("a.txt", "first"));
    writer->QueueKept(Path("b.txt"), "second", Line("b.txt", "second"));
    EXPECT_EQ(writer->KeptUnwritten(), (std::vector<std::pair<std::string, std::string>>{
                                           {Path("a.txt"), "first"}, {Path("b.txt"), "second"}}));
    BackgroundWriter::SetStopBoundForTests(100);
    BackgroundWriter::BeginStop();
    testing::internal::CaptureStderr();
    BackgroundWriter::NameLossesAtStop();
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string named = "The test log was not written whole when the program stopped: 2 writes were "
                              "still not taken by the disk after 100 ms, and are lost";
    EXPECT_NE(said.find(named), std::string::npos) << said;
    ASSERT_FALSE(Reports.empty());
    EXPECT_EQ(Reports.back(), "again: " + named);
}

// The operator's notice of a writer's trouble: shown once, said again in place when the writes go
// on, and in place again when they fail once more while it stands; closed by the operator, it is
// not shown for the writes going on. Whoever shows the writers' trouble hears of each change and
// finds the writers whose trouble stands, with what they said.
TEST_F(BackgroundWriterTest, TheNoticeOfATroubleSaysInPlaceWhenTheWritesGoOnAndTheTroubledAreKnown) {
    auto writer = std::make_unique<BackgroundWriter>(
        "test log", [this](const std::string& message, bool) { Reports.push_back(message); },
        "test log writes");
    writer->SetStallMs(3600 * 1000);
    int told = 0;
    BackgroundWriter::SetTroubleListener([&told] { ++told; });
    auto full = std::make_shared<std::atomic<bool>>(true);
    const auto write = [this, full] {
        const BackgroundWriter::Write line = Line("log.txt", "line");
        return [full, line] {
            if (*full) {
                errno = EIO;
                return false;
            }
            return line();
        };
    };
    writer->Queue(Path("log.txt"), 5, write());
    BackgroundWriter::SettleAllForTests();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Cause, "test log writes");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_EQ(Messages.Messages[0].Text, Reports[0]);
    ASSERT_EQ(BackgroundWriter::TroubledWriters().size(), 1u);
    EXPECT_EQ(BackgroundWriter::TroubledWriters()[0], writer.get());
    EXPECT_EQ(writer->LastNamed(), Reports[0]);
    const int toldAtTrouble = told;
    EXPECT_GE(toldAtTrouble, 1);
    // A write queued while the trouble stands is counted where the trouble is shown.
    writer->Queue(Path("log.txt"), 5, write());
    EXPECT_GT(told, toldAtTrouble);

    *full = false;
    writer->RetryNow();
    BackgroundWriter::SettleAllForTests();
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[1].Cause, "test log writes");
    EXPECT_EQ(Messages.Messages[1].Text, "The test log is written again: nothing was lost");
    EXPECT_EQ(Messages.Messages[1].IconKind, MessageService::Icon::Information);
    EXPECT_TRUE(BackgroundWriter::TroubledWriters().empty());

    // Failing again while the notice still stands: it says so in its place.
    *full = true;
    writer->Queue(Path("log.txt"), 5, write());
    BackgroundWriter::SettleAllForTests();
    ASSERT_EQ(Messages.Messages.size(), 3u);
    EXPECT_EQ(Messages.Messages[2].IconKind, MessageService::Icon::Exclamation);
    EXPECT_EQ(Messages.Messages[2].Cause, "test log writes");

    // Closed by the operator: the writes going on are not shown, only reported.
    Messages.CloseNotices();
    *full = false;
    writer->RetryNow();
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(Messages.Messages.size(), 3u);
    EXPECT_EQ(Reports.back(), "The test log is written again: nothing was lost");
    BackgroundWriter::SetTroubleListener(nullptr);
}

// A writer that words its reports in its own way is given what happened.
TEST_F(BackgroundWriterTest, AWriterOfItsOwnWordsIsGivenWhatHappened) {
    const std::unique_ptr<BackgroundWriter> writer = MakeWriter();
    std::vector<BackgroundWriter::Naming> namings;
    writer->SetWording([&namings](const BackgroundWriter::Naming& naming) {
        namings.push_back(naming);
        return std::string("said");
    });
    auto full = std::make_shared<std::atomic<bool>>(true);
    const BackgroundWriter::Write line = Line("log.txt", "line");
    for (int n = 0; n < 3; ++n) {
        writer->Queue(Path("log.txt"), 5, [full, line] {
            if (*full) {
                errno = ENOSPC;
                return false;
            }
            return line();
        });
    }
    BackgroundWriter::SettleAllForTests();
    *full = false;
    writer->RetryNow();
    BackgroundWriter::SettleAllForTests();
    ASSERT_EQ(namings.size(), 2u);
    EXPECT_EQ(namings[0].What, BackgroundWriter::Naming::Kind::Failed);
    EXPECT_EQ(namings[0].File, Path("log.txt"));
    EXPECT_EQ(namings[0].Error, ENOSPC);
    EXPECT_EQ(namings[1].What, BackgroundWriter::Naming::Kind::WrittenAgain);
    EXPECT_EQ(namings[1].Written, 3u);
    EXPECT_EQ(namings[1].Lost, 0);
    EXPECT_EQ(Reports, (std::vector<std::string>{"trouble: said", "again: said"}));
}

} // namespace
