// Work that would hold the playout thread (copying and reading a delivered day log) run on a
// worker thread beside it, with only the finished result handed back to the playout thread.
//
// A job is a function that works on copies of what it needs and touches nothing the playout
// thread uses: no global it changes, no object it holds, no trace line or message (what it has
// to say goes into its result). It returns the take-in: a function that runs on the thread that
// started the job, from a later turn of its event loop, with the result. Jobs run one after
// another in the order they were started, and their take-ins run in the same order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class BackgroundJobs {
public:
    using TakeIn = std::function<void()>;
    using Work = std::function<TakeIn()>;

    class Job;
    using Handle = std::shared_ptr<Job>;

    // Queues the work for the worker thread; its take-in (when it returns one) runs on this
    // thread once the work is done. The handle lets the starter withdraw it.
    static Handle Start(Work work);
    // Queues the letting go of what the function holds (a collection a take-in replaced) on
    // the worker thread, ahead of every job not begun: what it frees is free again before the
    // next job reads into new memory, so that a station's logs delivered all at once never
    // stand in memory twice over. Nothing is trimmed after it: a trim of the allocator's arenas
    // holds each arena's lock, the playout thread's too, while it walks it; what a read made goes
    // back to the system with its own region (MemoryRegion). It has no take-in and cannot be
    // withdrawn. After the worker has ended (the program's end), the function runs here.
    static void LetGo(std::function<void()> release);
    // The job's take-in will not run. A job not begun yet is dropped; one the worker is doing
    // is waited for (a file it is writing is written whole or not at all), during a stop only
    // within what the stop leaves of its bound. Nothing for a null or finished handle.
    static void Withdraw(const Handle& job);
    // True from Start until the take-in has run or the job was withdrawn.
    static bool Pending(const Handle& job);
    // How many jobs are pending.
    static int32_t PendingCount();
    // True on the worker thread, for the checks of tests that work ran beside the playout, and
    // for what must be done there. Takes no lock.
    static bool OnWorkerThread();

    // Waits for every job started (and those their take-ins start) and runs the take-ins now,
    // in order: for tests, which run no event loop, and benchmarks. Lets a held worker go.
    static void FinishAll();
    // Waits at most boundMs for the job the worker is doing (none begins after it at the
    // program's end, which ends the worker once it is done): False when it is still doing it.
    static bool WaitForJobUnderWay(int32_t boundMs);
    // Waits until the worker has done every job started, their take-ins not run but each
    // already posted to the event loop: for tests of what a result waiting for its take-in
    // meets. Lets a held worker go.
    static void WaitUntilWorkDone();
    // True once the worker has done every job started, each take-in's turn already posted:
    // what WaitUntilWorkDone waits for, asked without waiting.
    static bool WorkDone();
    // Tests: while held, the worker begins no job, so a test sees the playout thread go on
    // while a read is pending.
    static void HoldForTests(bool hold);
    // Tests: the step runs on the worker at the step between a job's end and the post of its
    // take-in's turn, and holds the worker there while it runs (nothing: none), so that a test
    // asks what a wait for the work finds at that very step every time, not only when the
    // threads happen to meet there. ResetForTests takes it away.
    static void AtTurnForTests(std::function<void()> step);
    // Tests: lets a held worker go, waits for the job it is doing and drops every take-in not
    // yet run, so nothing of one test reaches the next.
    static void ResetForTests();
    // Tests: while on, LetGo returns only once the worker has done what it was handed, as a
    // caller kept from running right after the hand-over finds it done when it goes on.
    static void LetGoWaitsForTests(bool wait);

    // The thread and queue behind the file worker and each lane (BackgroundJobs.cpp).
    class Worker;

    // A worker thread of its own with the same contract (jobs one after another in the order
    // started, their take-ins in that order on the thread that started the first): for work that
    // must neither wait behind the file worker's jobs nor hold them up, as the writers beside
    // the playout thread do. One the program keeps to its end is never destroyed: its thread
    // may be held in a write that never ends, and a stop does not wait for it past its bound.
    class Lane {
    public:
        Lane();
        // Waits for the job being done (tests' own lanes); every job left is dropped.
        ~Lane();
        Lane(const Lane&) = delete;
        Lane& operator=(const Lane&) = delete;

        // Queues the work after every job started on the lane before it.
        void Start(Work work);
        // From a job of this lane, while it runs: the take-in runs on the starter's thread from a
        // later turn of its event loop, after those handed back before it and before the job's
        // own (what a job has to tell before it is done, as a write the disk does not take).
        void Post(TakeIn takeIn);
        // Runs now, in order, the take-ins handed back so far: for tests, which run no event loop.
        void RunTakeIns();
        // Tests: ends the lane's thread once its jobs are done; the next job starts a new one, so
        // that no thread of one test (its mount namespace, say) reaches into the next.
        void EndThreadForTests();

    private:
        Worker* m_worker;
    };
};
