// Tests of the work run beside the playout thread: where work and take-in run, their order, a
// held worker, withdrawn jobs, and take-ins that start jobs of their own.
#include "platform/BackgroundJobs.h"

#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The allocator's trim, standing in for the C library's in this program: it counts the calls
// and trims nothing. A trim walks every arena, each under its lock, the playout thread's too.
std::atomic<int> g_trims{0};
extern "C" int malloc_trim(std::size_t /*pad*/) {
    ++g_trims;
    return 0;
}

namespace {

class BackgroundJobsTest : public PlatformTest {};

TEST_F(BackgroundJobsTest, WorkRunsOnTheWorkerAndItsTakeInOnThisThreadFromTheEventLoop) {
    const std::thread::id here = std::this_thread::get_id();
    auto workOnWorker = std::make_shared<std::atomic<bool>>(false);
    auto workThread = std::make_shared<std::thread::id>();
    bool takenIn = false;
    bool takeInOnWorker = true;
    std::thread::id takeInThread;
    const BackgroundJobs::Handle job = BackgroundJobs::Start([=, &takenIn, &takeInOnWorker, &takeInThread] {
        *workOnWorker = BackgroundJobs::OnWorkerThread();
        *workThread = std::this_thread::get_id();
        return [&takenIn, &takeInOnWorker, &takeInThread] {
            takenIn = true;
            takeInOnWorker = BackgroundJobs::OnWorkerThread();
            takeInThread = std::this_thread::get_id();
        };
    });
    EXPECT_FALSE(BackgroundJobs::OnWorkerThread());
    // Only the event loop hands the result back: nothing here waits for the worker.
    WaitLimit limit(10);
    while (!takenIn && !limit.Over()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(takenIn);
    EXPECT_TRUE(*workOnWorker);
    EXPECT_NE(*workThread, here);
    EXPECT_FALSE(takeInOnWorker);
    EXPECT_EQ(takeInThread, here);
    EXPECT_FALSE(BackgroundJobs::Pending(job));
    EXPECT_EQ(BackgroundJobs::PendingCount(), 0);
}

TEST_F(BackgroundJobsTest, TakeInsRunInTheOrderTheJobsWereStartedAndThoseTheyStartAreFinishedToo) {
    std::vector<int> order;
    for (int n = 1; n <= 5; ++n) {
        BackgroundJobs::Start([n, &order]() -> BackgroundJobs::TakeIn {
            return [n, &order] {
                order.push_back(n);
                if (n == 3) {
                    BackgroundJobs::Start(
                        [&order]() -> BackgroundJobs::TakeIn { return [&order] { order.push_back(6); }; });
                }
            };
        });
    }
    BackgroundJobs::FinishAll();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(BackgroundJobs::PendingCount(), 0);
}

// Many jobs, each handing back what it made on the worker, taken in by the event loop alone
// while this thread keeps turning it: every result whole, in order, none twice. Under the thread
// sanitizer this is also the hand-over that must be ours to see: a turn the worker made and the
// event queue carried, read here before this thread took the worker's mutex, is reported.
TEST_F(BackgroundJobsTest, ManyResultsHandedBackByTheEventLoopAloneArriveWholeAndInOrder) {
    constexpr int kJobs = 200;
    std::vector<int> order;
    bool whole = true;
    for (int n = 0; n < kJobs; ++n) {
        BackgroundJobs::Start([n, &order, &whole]() -> BackgroundJobs::TakeIn {
            auto made = std::make_shared<std::vector<int>>(static_cast<size_t>(n % 7 + 1), n);
            return [n, made, &order, &whole] {
                whole = whole && made->size() == static_cast<size_t>(n % 7 + 1) && made->back() == n;
                order.push_back(n);
            };
        });
    }
    WaitLimit limit(60);
    while (order.size() < static_cast<size_t>(kJobs) && !limit.Over()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::vector<int> expected(kJobs);
    for (int n = 0; n < kJobs; ++n) {
        expected[static_cast<size_t>(n)] = n;
    }
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(whole);
    EXPECT_EQ(BackgroundJobs::PendingCount(), 0);
}

// Jobs that finish while the take-in of one before them still waits for its turn each post a
// turn of their own: the event loop alone hands every one back, with no later job to carry it.
TEST_F(BackgroundJobsTest, JobsFinishedWhileAnEarlierTakeInWaitsAreEachHandedBackByTheEventLoop) {
    // The turns earlier tests' jobs posted, whose take-ins FinishAll ran, go first: none of
    // them is left to carry a take-in of this test's.
    QCoreApplication::processEvents();
    std::vector<int> order;
    BackgroundJobs::HoldForTests(true);
    for (int n = 1; n <= 3; ++n) {
        BackgroundJobs::Start(
            [n, &order]() -> BackgroundJobs::TakeIn { return [n, &order] { order.push_back(n); }; });
    }
    // Every job done and its turn posted, none of the take-ins run yet.
    BackgroundJobs::WaitUntilWorkDone();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(BackgroundJobs::PendingCount(), 3);
    for (int turn = 0; turn < 20 && order.size() < 3; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(BackgroundJobs::PendingCount(), 0);
}

// A wait for the work never finds a job done whose take-in's turn is not yet in the event loop:
// one pass over the events posted so far takes it in, however soon after the job's end the wait
// returns. The worker is held at the step between the work's end and the turn's post, where a
// turn posted after the job counts as done would be missed, and what a wait finds is asked
// there: every run meets that step, whatever the machine does.
TEST_F(BackgroundJobsTest, AWaitForTheWorkFindsEachTakeInAlreadyInTheEventLoop) {
    // The turns earlier tests' jobs posted go first: none of them is left to carry a take-in of
    // this test's.
    QCoreApplication::processEvents();
    std::atomic<int> steps{0};
    std::atomic<int> doneBeforeTheTurn{0};
    BackgroundJobs::AtTurnForTests([&steps, &doneBeforeTheTurn] {
        ++steps;
        doneBeforeTheTurn += BackgroundJobs::WorkDone() ? 1 : 0;
    });
    bool takenIn = false;
    BackgroundJobs::Start([&takenIn]() -> BackgroundJobs::TakeIn { return [&takenIn] { takenIn = true; }; });
    BackgroundJobs::WaitUntilWorkDone();
    EXPECT_TRUE(BackgroundJobs::WorkDone());
    QCoreApplication::sendPostedEvents();
    BackgroundJobs::AtTurnForTests(nullptr);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(doneBeforeTheTurn, 0) << "the job counted as done before its take-in's turn was posted";
    EXPECT_TRUE(takenIn);
    // Taken in later where it was missed, so that nothing of this job reaches the next test.
    BackgroundJobs::FinishAll();
    EXPECT_EQ(BackgroundJobs::PendingCount(), 0);
}

// What a take-in replaced is let go on the worker ahead of the jobs not begun, so that their
// reads reuse its memory; the jobs' take-ins keep their order.
TEST_F(BackgroundJobsTest, WhatIsLetGoIsFreedOnTheWorkerAheadOfTheJobsWaiting) {
    struct Done {
        std::mutex Lock;
        std::vector<std::string> Order;
        void Add(const std::string& what) {
            const std::lock_guard hold(Lock);
            Order.push_back(what);
        }
    };
    auto done = std::make_shared<Done>();
    // Its destructor says when and where it was freed.
    struct Held {
        Held(std::shared_ptr<Done> into, std::shared_ptr<std::atomic<bool>> onWorker)
            : Into(std::move(into)), OnWorker(std::move(onWorker)) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        std::shared_ptr<Done> Into;
        std::shared_ptr<std::atomic<bool>> OnWorker;
        ~Held() {
            *OnWorker = BackgroundJobs::OnWorkerThread();
            Into->Add("freed");
        }
    };
    auto onWorker = std::make_shared<std::atomic<bool>>(false);
    auto held = std::make_shared<Held>(done, onWorker);
    std::vector<int> takenIn;
    BackgroundJobs::HoldForTests(true);
    for (int n = 1; n <= 2; ++n) {
        BackgroundJobs::Start([n, done, &takenIn]() -> BackgroundJobs::TakeIn {
            done->Add("job " + std::to_string(n));
            return [n, &takenIn] { takenIn.push_back(n); };
        });
    }
    BackgroundJobs::LetGo([held]() mutable { held.reset(); });
    held.reset();
    EXPECT_EQ(BackgroundJobs::PendingCount(), 3);
    BackgroundJobs::FinishAll();
    EXPECT_EQ(done->Order, (std::vector<std::string>{"freed", "job 1", "job 2"}));
    EXPECT_TRUE(*onWorker);
    EXPECT_EQ(takenIn, (std::vector<int>{1, 2}));
    EXPECT_EQ(BackgroundJobs::PendingCount(), 0);
}

// Letting go of a large collection, alone or as the last of a run: what it frees goes back to
// the allocator, and nothing trims the arenas, which would hold the playout thread's lock.
TEST_F(BackgroundJobsTest, LettingGoNeverTrimsTheAllocatorsArenas) {
    const int before = g_trims;
    for (int run = 1; run <= 2; ++run) {
        for (int n = 0; n < run; ++n) {
            // Many pieces, as a day log's items.
            auto collection = std::make_shared<std::vector<std::unique_ptr<std::string>>>();
            for (int piece = 0; piece < 20000; ++piece) {
                collection->push_back(std::make_unique<std::string>(200, 'x'));
            }
            BackgroundJobs::LetGo([collection]() mutable { collection.reset(); });
        }
        BackgroundJobs::FinishAll();
    }
    EXPECT_EQ(BackgroundJobs::PendingCount(), 0);
    EXPECT_EQ(g_trims - before, 0);
}

TEST_F(BackgroundJobsTest, WhileTheWorkerIsHeldThisThreadGoesOnAndNoWorkBegins) {
    BackgroundJobs::HoldForTests(true);
    auto begun = std::make_shared<std::atomic<int>>(0);
    bool takenIn = false;
    const BackgroundJobs::Handle job = BackgroundJobs::Start([begun, &takenIn]() -> BackgroundJobs::TakeIn {
        ++*begun;
        return [&takenIn] { takenIn = true; };
    });
    for (int turn = 0; turn < 50; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(*begun, 0);
    EXPECT_TRUE(BackgroundJobs::Pending(job));
    EXPECT_EQ(BackgroundJobs::PendingCount(), 1);
    BackgroundJobs::FinishAll();
    EXPECT_EQ(*begun, 1);
    EXPECT_TRUE(takenIn);
}

// A lane is a worker thread of its own: its jobs run while the file worker is held (as a
// delivery's reads would hold it), and what each job hands back while it runs comes back before
// its own take-in, all in order, through the event loop alone.
TEST_F(BackgroundJobsTest, ALanesJobsRunWhileTheFileWorkerIsHeldAndHandBackInOrder) {
    BackgroundJobs::HoldForTests(true);
    const BackgroundJobs::Handle held =
        BackgroundJobs::Start([]() -> BackgroundJobs::TakeIn { return nullptr; });
    BackgroundJobs::Lane lane;
    std::vector<int> order;
    for (int n = 1; n <= 3; ++n) {
        lane.Start([&lane, n, &order]() -> BackgroundJobs::TakeIn {
            lane.Post([n, &order] { order.push_back(10 * n); });
            return [n, &order] { order.push_back(n); };
        });
    }
    WaitLimit limit(10);
    while (order.size() < 6 && !limit.Over()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(order, (std::vector<int>{10, 1, 20, 2, 30, 3}));
    EXPECT_TRUE(BackgroundJobs::Pending(held));
    BackgroundJobs::FinishAll();
    EXPECT_FALSE(BackgroundJobs::Pending(held));
}

TEST_F(BackgroundJobsTest, AWithdrawnJobHasNoTakeInWhetherItHadBegunOrNot) {
    BackgroundJobs::HoldForTests(true);
    auto begun = std::make_shared<std::atomic<int>>(0);
    int takeIns = 0;
    const auto count = [begun, &takeIns]() -> BackgroundJobs::TakeIn {
        ++*begun;
        return [&takeIns] { ++takeIns; };
    };
    // Not begun: its work never runs.
    const BackgroundJobs::Handle waiting = BackgroundJobs::Start(count);
    BackgroundJobs::Withdraw(waiting);
    EXPECT_FALSE(BackgroundJobs::Pending(waiting));
    // Done, its take-in not yet run.
    const BackgroundJobs::Handle done = BackgroundJobs::Start(count);
    BackgroundJobs::WaitUntilWorkDone();
    EXPECT_EQ(*begun, 1);
    EXPECT_TRUE(BackgroundJobs::Pending(done));
    BackgroundJobs::Withdraw(done);
    EXPECT_FALSE(BackgroundJobs::Pending(done));
    BackgroundJobs::FinishAll();
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(takeIns, 0);
    EXPECT_EQ(BackgroundJobs::PendingCount(), 0);
}

// A job the worker is doing when it is withdrawn is waited for (a file it writes is written
// whole or not at all before the starter goes on), and its take-in never runs.
TEST_F(BackgroundJobsTest, AJobWithdrawnWhileTheWorkerDoesItIsWaitedForAndHasNoTakeIn) {
    struct Shared {
        std::atomic<bool> Begun{false};
        std::atomic<bool> Finished{false};
        BackgroundJobs::Handle Job;
        std::atomic<bool> HandleSet{false};
    };
    auto shared = std::make_shared<Shared>();
    int takeIns = 0;
    shared->Job = BackgroundJobs::Start([shared, &takeIns]() -> BackgroundJobs::TakeIn {
        shared->Begun = true;
        while (!shared->HandleSet) {
            std::this_thread::yield();
        }
        // Works on until it has been withdrawn (or long enough that it never was), and a while
        // after.
        for (int64_t step = 0; step < 5000000 && BackgroundJobs::Pending(shared->Job); ++step) {
            std::this_thread::yield();
        }
        for (int step = 0; step < 1000; ++step) {
            std::this_thread::yield();
        }
        shared->Finished = true;
        return [&takeIns] { ++takeIns; };
    });
    shared->HandleSet = true;
    while (!shared->Begun) {
        std::this_thread::yield();
    }
    BackgroundJobs::Withdraw(shared->Job);
    EXPECT_TRUE(shared->Finished);
    EXPECT_FALSE(BackgroundJobs::Pending(shared->Job));
    EXPECT_EQ(BackgroundJobs::PendingCount(), 0);
    BackgroundJobs::FinishAll();
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(takeIns, 0);
    shared->Job.reset();
}

} // namespace
