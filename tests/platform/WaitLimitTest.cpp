// The limit on a test's waits: the time the test was kept from a processor does not run it
// out, and a followed program that is stopped (waiting for nothing) does not hold it off. A
// wait that gives up notes what it saw, and the failure after it says so.
#include "support/WaitLimit.h"
#include "support/ProgramProcess.h"
#include "support/Sanitizers.h"
#include "support/SocketTestSupport.h"
#include "support/WaitNotesPrinter.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds the process's main thread has waited for a processor, as the scheduler counts it.
bool MainThreadWaits(int64_t pid, double& seconds) {
    std::ifstream stats("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    unsigned long long ran = 0;
    unsigned long long waited = 0;
    if (!(stats >> ran >> waited)) {
        return false;
    }
    seconds = static_cast<double>(waited) / 1e9;
    return true;
}

// The same for this test's main thread.
bool OwnWaits(double& seconds) {
    return MainThreadWaits(::getpid(), seconds);
}

// A note's figures are written to a tenth: one may be up to half of that above the figure it
// stands for (and a hair more, where the binary fraction falls on the step).
constexpr double kNoteRounding = 0.05 + 1e-6;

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
        m_one = one;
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

    // Puts another process's main thread on the processor too; False where it cannot.
    bool Add(int64_t pid) { return ::sched_setaffinity(static_cast<pid_t>(pid), sizeof m_one, &m_one) == 0; }

private:
    cpu_set_t m_before;
    cpu_set_t m_one;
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
    if (TestBuild::kUnderThreadSanitizer) {
        GTEST_SKIP() << "the thread sanitizer's runtime cannot follow a process start";
    }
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

// The 1-minute load average as /proc/loadavg gives it, as the notes print it.
std::string LoadNow() {
    std::ifstream average("/proc/loadavg");
    double load = -1;
    average >> load;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", load);
    return text;
}

// A wait that gives up notes it: how long it gave besides the waits for a processor and the
// machine's standstill, the waits it counted for the test and for each program it followed, the
// standstill, and the machine's load then, so that a failure after it tells a busy machine from a
// fault. The followed program shares the test's crowded processor, so that it waits too.
TEST(WaitLimitTest, AWaitThatGivesUpNotesItsLimitTheWaitsItCountedAndTheLoad) {
    if (TestBuild::kUnderThreadSanitizer) {
        GTEST_SKIP() << "the thread sanitizer's runtime cannot follow a process start";
    }
    double unused = 0;
    if (!OwnWaits(unused)) {
        GTEST_SKIP() << "the kernel does not count the waits for a processor";
    }
    QProcess program;
    program.start("sh", {"-c", "while :; do :; done"});
    ASSERT_TRUE(WaitLimit::Started(program, 10000));
    const int64_t pid = program.processId();
    WaitLimit::Follow(pid);
    WaitLimit::TakeNotes();
    const std::string loadBefore = LoadNow();
    double waitedBefore = 0;
    double waitedAfter = 0;
    double programBefore = 0;
    double programAfter = 0;
    {
        // Kept from its processor, so that the test's own waits are there to count.
        CrowdedProcessor crowded(4);
        ASSERT_TRUE(crowded.Add(pid));
        ASSERT_TRUE(OwnWaits(waitedBefore));
        ASSERT_TRUE(MainThreadWaits(pid, programBefore));
        EXPECT_FALSE(SocketTest::WaitUntil(
            [] {
                const double from = Seconds();
                while (Seconds() - from < 0.005) {
                }
                return false;
            },
            300));
        ASSERT_TRUE(MainThreadWaits(pid, programAfter));
        ASSERT_TRUE(OwnWaits(waitedAfter));
    }
    const std::string loadAfter = LoadNow();
    WaitLimit::Forget(pid);
    program.kill();
    program.waitForFinished();

    const std::vector<std::string> notes = WaitLimit::TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    const std::string& note = notes.front();
    std::smatch found;
    ASSERT_TRUE(std::regex_search(
        note, found,
        std::regex(
            R"(^A wait gave up after ([0-9.]+) s besides the waits for a processor and the machine's )"
            R"(standstill \(its limit\), ([0-9.]+) s on the wall clock; the machine stood still )"
            R"(([0-9.]+) s; waited for a processor meanwhile: the test ([0-9.]+) s, program ([0-9]+) )"
            R"(([0-9.]+) s\. The machine then: load average ([0-9.]+) over the last minute on ([0-9]+) )"
            R"(processors.*, ([0-9.]+) a processor: (busy, more ready to run than processors|not )"
            R"(busy)\.$)")))
        << note;
    const double limit = 0.3 * WaitLimit::Scale();
    EXPECT_GE(std::stod(found[1]), limit - kNoteRounding) << note;
    EXPECT_LT(std::stod(found[1]), limit + 1.0 + kNoteRounding) << note;
    EXPECT_GE(std::stod(found[2]), std::stod(found[1])) << note;
    EXPECT_LE(std::stod(found[3]), std::stod(found[2])) << note;
    // The test's waits and the program's as the limit counted them, within what the test
    // counted around the wait: both shared one crowded processor all along.
    const double waited = waitedAfter - waitedBefore;
    EXPECT_GT(std::stod(found[4]), waited / 2) << note << "; waited " << waited;
    EXPECT_LE(std::stod(found[4]), waited + kNoteRounding) << note << "; waited " << waited;
    EXPECT_EQ(std::stoll(found[5]), pid) << note;
    const double programWaited = programAfter - programBefore;
    EXPECT_GT(std::stod(found[6]), programWaited / 2) << note << "; the program waited " << programWaited;
    EXPECT_LE(std::stod(found[6]), programWaited + kNoteRounding)
        << note << "; the program waited " << programWaited;
    EXPECT_TRUE(found[7] == loadBefore || found[7] == loadAfter)
        << note << "; " << loadBefore << ", " << loadAfter;
    EXPECT_EQ(std::stol(found[8]), ::sysconf(_SC_NPROCESSORS_ONLN)) << note;
    EXPECT_NEAR(std::stod(found[9]), std::stod(found[7]) / std::stod(found[8]), 0.006) << note;
    EXPECT_EQ(found[10] == "not busy", std::stod(found[9]) <= 1) << note;
}

// The load a processor is the load average spread over the machine's processors, and "busy"
// only where more wait to run than there are processors, whatever this test is bound to.
TEST(WaitLimitTest, TheLoadAProcessorIsTheLoadAverageOverTheMachinesProcessors) {
    struct Case {
        double Load;
        long Machine;
        int Mine;
        std::string Text;
    };
    const std::vector<Case> cases = {
        {4.59, 8, 8, "load average 4.59 over the last minute on 8 processors, 0.57 a processor: not busy"},
        {8.00, 8, 8, "load average 8.00 over the last minute on 8 processors, 1.00 a processor: not busy"},
        {9.20, 8, 8,
         "load average 9.20 over the last minute on 8 processors, 1.15 a processor: busy, more ready to run "
         "than processors"},
        {3.00, 8, 2,
         "load average 3.00 over the last minute on 8 processors (this test may run on 2), 0.38 a processor: "
         "not busy"},
        {1.50, 1, 1,
         "load average 1.50 over the last minute on 1 processors, 1.50 a processor: busy, more ready to run "
         "than processors"},
        {-1, 4, 4, "load average unknown (no /proc/loadavg) on 4 processors"},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(WaitLimit::LoadText(row.Load, row.Machine, row.Mine), row.Text)
            << row.Load << " on " << row.Machine;
    }
}

// A wait that is met, or one that ends because its program ended, notes nothing.
TEST(WaitLimitTest, AWaitThatIsMetNotesNothing) {
    if (TestBuild::kUnderThreadSanitizer) {
        GTEST_SKIP() << "the thread sanitizer's runtime cannot follow a process start";
    }
    WaitLimit::TakeNotes();
    EXPECT_TRUE(SocketTest::WaitUntil([] { return true; }, 300));
    QProcess program;
    program.start("true", {});
    ASSERT_TRUE(WaitLimit::Started(program, 10000));
    EXPECT_TRUE(WaitLimit::Finished(program, 10000));
    EXPECT_TRUE(WaitLimit::TakeNotes().empty());
}

// What the printer of results is handed, as it is handed it.
class HandedResults : public ::testing::EmptyTestEventListener {
public:
    explicit HandedResults(std::vector<std::string>& messages) : m_messages(messages) {}
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        m_messages.push_back(result.message());
    }

private:
    std::vector<std::string>& m_messages;
};

// The printer adds the notes of the waits that gave up to the failure after them, each once;
// a success and a failure with no wait given up before it are printed as they are; a test
// starts without the notes of those before it.
TEST(WaitLimitTest, AFailureSaysWhatTheWaitsThatGaveUpBeforeItSaw) {
    WaitLimit::TakeNotes();
    std::vector<std::string> printed;
    WaitNotesPrinter printer(std::make_unique<HandedResults>(printed));
    const auto failure = [](const char* message) {
        return ::testing::TestPartResult(::testing::TestPartResult::kFatalFailure, "here.cpp", 12, message);
    };

    WaitLimit::NoteGaveUp("A wait gave up: one.");
    WaitLimit::NoteGaveUp("A wait gave up: two.");
    printer.OnTestPartResult(
        ::testing::TestPartResult(::testing::TestPartResult::kSuccess, "here.cpp", 11, "fine"));
    printer.OnTestPartResult(failure("Value of: peer.WaitFor(\"SET TIME\")"));
    printer.OnTestPartResult(failure("the next"));
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0], "fine");
    EXPECT_EQ(
        printed[1].rfind("Value of: peer.WaitFor(\"SET TIME\")\nA wait gave up: one. The machine then: load "
                         "average ",
                         0),
        0u)
        << printed[1];
    EXPECT_NE(printed[1].find("\nA wait gave up: two. The machine then: load average "), std::string::npos)
        << printed[1];
    EXPECT_EQ(printed[2], "the next");

    WaitLimit::NoteGaveUp("A wait gave up: before the test.");
    printer.OnTestStart(*::testing::UnitTest::GetInstance()->current_test_info());
    printer.OnTestPartResult(failure("in the test"));
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[3], "in the test");
}

// A wait on a program's own time (its time besides its waits) that gives up says the condition
// does not hold, and notes how long it gave and what the program waited.
TEST(WaitLimitTest, AWaitOnTheProgramsOwnTimeThatGivesUpSaysSoAndNotesIt) {
    if (TestBuild::kUnderThreadSanitizer) {
        GTEST_SKIP() << "the thread sanitizer's runtime cannot follow a process start";
    }
    SocketTest::ProgramProcess program;
    ASSERT_TRUE(program.Start("sleep", QDir::tempPath().toStdString(), {"60"}, 0));
    WaitLimit::TakeNotes();
    EXPECT_TRUE(program.WaitWhileRunning([] { return true; }, 0.3));
    EXPECT_TRUE(WaitLimit::TakeNotes().empty());
    const int64_t pid = program.Process.processId();
    double programBefore = 0;
    double programAfter = 0;
    const bool counted = MainThreadWaits(pid, programBefore);
    EXPECT_FALSE(program.WaitWhileRunning([] { return false; }, 0.3));
    MainThreadWaits(pid, programAfter);
    const std::vector<std::string> notes = WaitLimit::TakeNotes();
    program.Kill();
    ASSERT_EQ(notes.size(), 1u);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(
        notes.front(), found,
        std::regex(
            R"(^A wait gave up after ([0-9.]+) s of the program's time besides its waits \(its limit\), )"
            R"(([0-9.]+) s on the wall clock; the program waited ([0-9.]+) s meanwhile: for a processor )"
            R"(or while the machine stood still \(([0-9.]+) s\)\. The machine then: load average )"
            R"([0-9.]+ over the last minute on )")))
        << notes.front();
    EXPECT_GE(std::stod(found[1]), 0.3 - kNoteRounding) << notes.front();
    EXPECT_GE(std::stod(found[2]), std::stod(found[1])) << notes.front();
    // A sleeping program waits for a processor only while it is still starting: no more than the
    // test counted around the wait, beside the machine's standstill.
    if (counted) {
        EXPECT_LE(std::stod(found[3]), programAfter - programBefore + std::stod(found[4]) + 2 * kNoteRounding)
            << notes.front() << "; the program waited " << programAfter - programBefore;
    }
    EXPECT_LE(std::stod(found[4]), std::stod(found[3])) << notes.front();
}

} // namespace
