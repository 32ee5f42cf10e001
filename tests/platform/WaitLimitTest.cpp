// The limit on a test's waits: the time the test was kept from a processor does not run it
// out, and a followed program that is stopped (waiting for nothing) does not hold it off.
#include "support/WaitLimit.h"
#include "support/SocketTestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds this test's main thread has waited for a processor, as the scheduler counts it.
bool OwnWaits(double& seconds) {
    std::ifstream stats("/proc/self/task/" + std::to_string(::getpid()) + "/schedstat");
    unsigned long long ran = 0;
    unsigned long long waited = 0;
    if (!(stats >> ran >> waited)) {
        return false;
    }
    seconds = static_cast<double>(waited) / 1e9;
    return true;
}

// Keeps the given processor busy with threads of its own while it stands, and the test's main
// thread on that processor alone, so that the main thread waits for it most of the time.
class CrowdedProcessor {
public:
    explicit CrowdedProcessor(int threads) {
        cpu_set_t own;
        CPU_ZERO(&own);
        pthread_getaffinity_np(pthread_self(), sizeof own, &own);
        m_before = own;
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &own)) {
            ++first;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        for (int n = 0; n < threads; ++n) {
            m_threads.emplace_back([this, one] {
                pthread_setaffinity_np(pthread_self(), sizeof one, &one);
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~CrowdedProcessor() {
        m_stop = true;
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        pthread_setaffinity_np(pthread_self(), sizeof m_before, &m_before);
    }

private:
    cpu_set_t m_before;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

TEST(WaitLimitTest, TheTimeTheTestWaitedForAProcessorDoesNotRunTheLimitOut) {
    double unused = 0;
    if (!OwnWaits(unused)) {
        GTEST_SKIP() << "the kernel does not count the waits for a processor";
    }
    const double limit = 0.3 * WaitLimit::Scale();
    double wall = 0;
    double waited = 0;
    {
        CrowdedProcessor crowded(4);
        // Counted around the wait alone: the moments before and after it are the test's own.
        // The clock outside the waits at both ends: a wait for a processor between two
        // readings then counts in the time gone by alone, and the test's own time is never
        // less than the limit counted.
        const double started = Seconds();
        double waitedBefore = 0;
        ASSERT_TRUE(OwnWaits(waitedBefore));
        // The condition works a while each time, as a component under test does: the main
        // thread is then ready to run for most of the wait and shares its processor with four.
        SocketTest::WaitUntil(
            [] {
                const double from = Seconds();
                while (Seconds() - from < 0.005) {
                }
                return false;
            },
            300);
        double waitedAfter = 0;
        ASSERT_TRUE(OwnWaits(waitedAfter));
        wall = Seconds() - started;
        waited = waitedAfter - waitedBefore;
    }
    // Kept from its processor, the test waited for it a good part of the time.
    ASSERT_GT(waited, 0.1) << "wall " << wall;
    EXPECT_GE(wall - waited, limit - 0.01) << "wall " << wall << ", waited " << waited;
    // And it still ends: what the test had besides its waits is the limit and a little more.
    EXPECT_LT(wall - waited, limit + 1.0) << "wall " << wall << ", waited " << waited;
}

TEST(WaitLimitTest, AStoppedProgramDoesNotHoldTheLimitOff) {
    QProcess program;
    program.start("sleep", {"60"});
    ASSERT_TRUE(WaitLimit::Started(program, 10000));
    ::kill(static_cast<pid_t>(program.processId()), SIGSTOP);
    WaitLimit::Follow(program.processId());
    const double started = Seconds();
    EXPECT_FALSE(SocketTest::WaitUntil([] { return false; }, 300));
    const double wall = Seconds() - started;
    WaitLimit::Forget(program.processId());
    program.kill();
    program.waitForFinished();
    EXPECT_GE(wall, 0.3 * WaitLimit::Scale() - 0.01);
    // Nothing waited for a processor long: the wait ends near its limit on an idle machine,
    // and on a busy one within what the test itself was kept waiting.
    EXPECT_LT(wall, 0.3 * WaitLimit::Scale() + 30.0);
}

} // namespace
