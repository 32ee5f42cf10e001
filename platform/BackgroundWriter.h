// Writes that would hold the playout thread (the application log, the trace, the note of aired
// breaks), made beside it: each writer has a thread of its own (a lane of BackgroundJobs) that
// makes its writes one after another in the order they were queued, so a call on the playout
// thread only queues and returns. A write the file does not take stays where it stands and is
// tried again, the writes queued after it waiting behind it, so nothing written is lost or
// reordered while the program runs. A write that fails, or stalls in the kernel (a share that
// stops answering, a disk saturated with dirty pages), is named once from the playout thread,
// and named again when the writes go on.
#pragma once

#include "platform/BackgroundJobs.h"
#include "platform/NextTurnTimer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BackgroundWriter {
public:
    // One write, run on the writer's thread: True when it is done, False (errno set) when the file
    // did not take it, all of it or none (it is tried again as it is).
    using Write = std::function<bool()>;
    using TakeIn = BackgroundJobs::TakeIn;
    // Names what happens to the writes, on the playout thread: trouble when they fail or stall (the
    // operator is to be told), not when they go on again.
    using Reporter = std::function<void(const std::string& message, bool trouble)>;

    // A write not done this long after the last one was is named as stalled.
    static constexpr int32_t StallMs = 2000;
    // A write the file did not take is tried again this long after.
    static constexpr int32_t RetryMs = 1000;
    // How long a stop waits for the writes queued before it (the disk may never answer).
    static constexpr int32_t StopWaitMs = 5000;
    // The bound a stop waits with: StopWaitMs, unless a test set another.
    static int32_t StopBoundMs();
    // The bound as a stop names it ("5 s").
    static std::string StopBoundText();
    // Bytes held at most for the writes not yet done: a disk full for hours must not take the
    // program's memory. A write past them is refused (the caller keeps it another way or names
    // its loss), and the count of those is named when the writes go on.
    static constexpr std::size_t MostHeldBytes = 32u * 1024u * 1024u;
    // How often the playout thread looks at the writes while some are queued.
    static constexpr int32_t WatchMs = 250;

    // what names the writes in the reports ("the application log"); without a reporter they go
    // to standard error.
    explicit BackgroundWriter(std::string what, Reporter reporter = {});
    // Tests' own writers: a write not done is dropped. A writer the program keeps is never
    // destroyed (its thread may be held in a write that never ends).
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Queues the write after every one queued before it and returns at once; done (when given)
    // runs on this thread once the write is done. file and bytes name the write in the reports
    // and count against MostHeldBytes. False, queuing nothing, past that bound. A failed write
    // waiting to be tried again is tried again now.
    bool Queue(const std::string& file, std::size_t bytes, Write write, TakeIn done = {});
    // From inside a write, on the writer's thread: the take-in runs on the playout thread from a
    // later turn of its event loop, in order with the writer's other take-ins (what a write has
    // to say before it is done, or what the playout thread must learn from the disk).
    void Tell(TakeIn takeIn);
    // Waits at most boundMs for every write queued so far: False when some were still not done
    // (a disk that fails or does not answer). Their take-ins are not run.
    bool WaitUntilWritten(int32_t boundMs);
    // Waits as WaitUntilWritten, then runs the take-ins the writes handed back, again while those
    // queue writes of their own, all within the bound: for a stop, which has no later turn.
    bool Finish(int32_t boundMs);
    // The writes queued and not yet done.
    int32_t Unwritten() const;
    // Looks whether the writes fail or stall and names it once (and again when they go on), and
    // tries a failed write again once RetryMs have passed. Runs from a timer of the event loop
    // while writes are queued; tests call it.
    void Watch();
    // A failed write is tried again now.
    void RetryNow();
    // The time after which a write not done is named as stalled (tests set it shorter).
    void SetStallMs(int32_t milliseconds) { m_stallMs = milliseconds; }

    // Every writer alive: failed writes tried again now.
    static void RetryAll();

    // Tests: while held, a write waits before it begins, as on a disk that does not answer.
    void HoldForTests(bool hold);
    // Tests: every writer alive held or let go (HoldForTests).
    static void HoldAllForTests(bool hold);
    // Tests: the bound a stop waits with (0 or less: StopWaitMs again).
    static void SetStopBoundForTests(int32_t milliseconds);
    // Tests: waits until every writer has done its writes, or is held or waits to try a failed
    // one again, runs the take-ins handed back and looks at the writes (Watch), until none of
    // that queues more.
    static void SettleAllForTests();
    // Tests: every write not done is dropped and every take-in not run will not run, held writers
    // are let go and what was named is forgotten, so nothing of one test reaches the next.
    static void ResetAllForTests();

    struct State;

private:
    void ScheduleWatch();
    void Report(const std::string& message, bool trouble);
    // Waits until the writes are done, held, or waiting to be tried again.
    void WaitUntilSettled();

    std::string m_what;
    Reporter m_reporter;
    std::shared_ptr<State> m_state;
    BackgroundJobs::Lane m_lane;
    NextTurnTimer m_watch;
    int32_t m_stallMs = StallMs;
    // What the playout thread has seen (Watch): the writes done then and when (or when the first
    // of those waiting was queued), the failures counted then and when, whether trouble was named,
    // and the writes refused until the writes last went on.
    uint64_t m_seenDone = 0;
    int64_t m_progressAtMs = 0;
    uint64_t m_seenFailures = 0;
    int64_t m_failedAtMs = 0;
    bool m_troubleNamed = false;
    int64_t m_seenRefused = 0;
};
