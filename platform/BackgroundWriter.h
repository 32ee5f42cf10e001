// Writes that would hold the playout thread (the logs, the note of aired breaks, the play and
// reconcile records, every file written while the program runs), made beside it: each writer has a thread of
// its own (a lane of BackgroundJobs) that makes its writes one after another in the order they were queued,
// so a call on the playout thread only queues and returns. A write the file does not take stays where it
// stands and is tried again, the writes queued after it waiting behind it, so nothing written is lost or
// reordered while the program runs. A write that fails, or stalls in the kernel (a share that
// stops answering, a disk saturated with dirty pages), is named once from the playout thread (to
// its reporter, and to the operator in a notice that stands until they close it), and named again
// when the writes go on (in that notice too, where it still stands). A stop waits for every
// writer together, within one bound from the moment it began.
#pragma once

#include "platform/BackgroundJobs.h"
#include "platform/NextTurnTimer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BackgroundWriter {
public:
    // One write, run on the writer's thread: True when it is done, False (errno set) when the file
    // did not take it, all of it or none (it is tried again as it is).
    using Write = std::function<bool()>;
    using TakeIn = BackgroundJobs::TakeIn;
    // Names what happens to the writes, on the playout thread: trouble when they fail or stall (the
    // operator is to be told), not when they go on again.
    using Reporter = std::function<void(const std::string& message, bool trouble)>;
    // What Watch names, for a writer that words it in its own way (SetWording).
    struct Naming {
        enum class Kind {
            Failed,      // the write under way failed (Error)
            Stalled,     // no write was done for ForMs
            PastBound,   // writes were refused past the bound of what is held
            WrittenAgain // the writes go on: Written done since the trouble was named, Lost refused
        };
        Kind What = Kind::Failed;
        // The file of the write under way (Failed, Stalled).
        std::string File;
        int Error = 0;
        int64_t ForMs = 0;
        uint64_t Written = 0;
        int64_t Lost = 0;
    };
    using Wording = std::function<std::string(const Naming& naming)>;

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

    // what names the writes in the reports ("application log"); without a reporter they go to
    // standard error. With a notice cause the operator is shown the trouble in a notice of that
    // cause, which says so, in place, when the writes go on.
    explicit BackgroundWriter(std::string what, Reporter reporter = {}, std::string noticeCause = "");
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
    // As Queue, keeping text (what the write puts in the file) until the write is done, so that
    // what a stop finds not done can be named whole (KeptUnwritten).
    bool QueueKept(const std::string& file, std::string text, Write write, TakeIn done = {});
    // The files and texts of the writes queued with QueueKept and not done, oldest first.
    std::vector<std::pair<std::string, std::string>> KeptUnwritten() const;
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
    // What names the writes in the reports.
    const std::string& What() const { return m_what; }
    // The trouble was named and the writes have not gone on since.
    bool Troubled() const { return m_troubleNamed; }
    // What was named last (the trouble, while it stands).
    const std::string& LastNamed() const { return m_lastNamed; }
    // The reports in words of the writer's own (the plain ones without).
    void SetWording(Wording wording) { m_wording = std::move(wording); }
    // The plain words of a naming ("The <what> could not be written to ...").
    std::string PlainWords(const Naming& naming) const;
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
    // Waits at most boundMs for every writer alive to have done the writes queued so far (one
    // bound for them all): False when some are still not done.
    static bool AllWrittenWithin(int32_t boundMs);
    // The writers alive whose trouble stands (Troubled), in the order they were made.
    static std::vector<const BackgroundWriter*> TroubledWriters();
    // Runs on the playout thread whenever a writer's trouble is named or ends, and as writes are
    // queued while it stands (the main window's logging panel counts them); none to clear it.
    static void SetTroubleListener(std::function<void()> listener);

    // At a stop, the writes of this writer the disk has not taken by the end of its bound are
    // named by NameLossesAtStop (a writer whose owner names them in words of its own is not).
    void NameLossAtStop() { m_nameLossAtStop = true; }
    // Names, on standard error and to the reporter, each writer's writes not taken by the disk
    // within the stop's bound (NameLossAtStop): they are lost with the process.
    static void NameLossesAtStop();

    // The program is stopping: the bound a stop waits with runs from now, for every writer
    // together (later calls keep the first moment). Every wait of a writer from then on ends by
    // then, whatever bound its caller gave.
    static void BeginStop();
    // Whether a stop began, and the milliseconds its bound leaves (StopBoundMs before one).
    static bool Stopping();
    static int32_t StopLeftMs();

    // Tests: while held, a write waits before it begins, as on a disk that does not answer.
    void HoldForTests(bool hold);
    // Tests: every writer alive held or let go (HoldForTests).
    static void HoldAllForTests(bool hold);
    // Tests: the stall time of every writer alive and of those made after (0 or less: StallMs).
    static void SetAllStallMsForTests(int32_t milliseconds);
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
    bool QueueWrite(const std::string& file, std::size_t bytes, Write write, TakeIn done, std::string kept);
    void ScheduleWatch();
    void Report(const Naming& naming, bool trouble);
    // The bound a wait is given, cut to what a stop leaves.
    static int32_t WithinStop(int32_t boundMs);
    // Waits until the writes are done, held, or waiting to be tried again.
    void WaitUntilSettled();

    std::string m_what;
    Reporter m_reporter;
    std::string m_noticeCause;
    Wording m_wording;
    std::string m_lastNamed;
    bool m_nameLossAtStop = false;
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
    // The writes done when the trouble was named.
    uint64_t m_doneWhenNamed = 0;
    int64_t m_seenRefused = 0;
};
