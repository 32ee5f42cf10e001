// One worker thread beside the playout thread; finished jobs are handed back through the event
// loop of the thread that started them.
#include "platform/BackgroundJobs.h"

#include "platform/BackgroundWriter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundJobs::Job {
public:
    enum class Stage { Queued, Running, Done, Over };

    Work ToDo;
    TakeIn Result;
    Stage State = Stage::Queued;
};

namespace {

using Handle = BackgroundJobs::Handle;
using Stage = BackgroundJobs::Job::Stage;

// The event that gives a finished job's take-in its turn on the starter's thread.
constexpr QEvent::Type kTakeInTurn = QEvent::User;

// Set once the worker is destroyed (the program's end): what is let go after it is freed where
// it is let go.
std::atomic<bool> g_workerGone{false};

// Tests: LetGo waits until the worker has done it.
std::atomic<bool> g_letGoWaits{false};

// The worker (or lane) whose thread this is: asked without a mutex, so that what a job's end
// frees may ask it wherever a mutex is held.
thread_local const BackgroundJobs::Worker* t_worker = nullptr;

} // namespace

class BackgroundJobs::Worker {
public:
    ~Worker() {
        if (IsTheWorker) {
            g_workerGone = true;
        }
        Stop();
    }

    explicit Worker(bool isTheWorker = false) : IsTheWorker(isTheWorker) {}

    // The worker of the jobs, not a lane of its own.
    const bool IsTheWorker;

    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<Handle> Queue;
    Handle Running;
    // Done, their take-ins not yet run.
    std::deque<Handle> Finished;
    int32_t Pending = 0;
    bool Held = false;
    bool Stopping = false;
    std::thread Thread;
    // Lives on the thread that started the first job; the take-ins are posted to it.
    QObject* Receiver = nullptr;
    // Tests' step before each turn is posted (AtTurnForTests).
    std::function<void()> AtTurn;

    // With the mutex held: every job started is done and its turn posted.
    bool WorkDone() const { return Queue.empty() && Running == nullptr; }

    // Posts a take-in's turn to the receiver, after the tests' step: a turn is only ever posted
    // here, so that step stands right before it wherever it is posted.
    void PostTurn(QObject* receiver, std::unique_ptr<QEvent> turn) {
        std::function<void()> step;
        {
            const std::lock_guard lock(Mutex);
            step = AtTurn;
        }
        if (step) {
            step();
        }
        QCoreApplication::postEvent(receiver, turn.release());
    }

    // With the mutex held: starts the thread if it is not running.
    void EnsureRunning() {
        if (Thread.joinable()) {
            return;
        }
        Stopping = false;
        Thread = std::thread([this] { Run(); });
    }

    void Run() {
        t_worker = this;
        for (;;) {
            Handle job;
            {
                std::unique_lock lock(Mutex);
                Changed.wait(lock, [this] { return Stopping || (!Held && !Queue.empty()); });
                if (Stopping) {
                    return;
                }
                job = std::move(Queue.front());
                Queue.pop_front();
                job->State = Stage::Running;
                Running = job;
            }
            BackgroundJobs::TakeIn result;
            if (job->ToDo) {
                result = job->ToDo();
            }
            // What the work held (a collection it was given to let go of, say) is released here,
            // beside the playout thread.
            job->ToDo = nullptr;
            // The turn that takes the result in is made before the mutex is let go and read
            // only once the playout thread holds the mutex (RunTakeIns): so the hand-over is
            // ours, seen by the thread sanitizer, not only that of Qt's event queue, whose own
            // locks (Qt is not built with the sanitizer) it cannot see.
            std::unique_ptr<QEvent> turn;
            QObject* receiver = nullptr;
            {
                const std::lock_guard lock(Mutex);
                if (job->State == Stage::Running && !result) {
                    // Nothing to take in (a collection let go): the job is over here.
                    job->State = Stage::Over;
                    --Pending;
                } else if (job->State == Stage::Running) {
                    job->State = Stage::Done;
                    job->Result = std::move(result);
                    Finished.push_back(job);
                    receiver = Receiver;
                    if (receiver != nullptr) {
                        turn = std::make_unique<QEvent>(kTakeInTurn);
                    }
                }
            }
            // The receiver is deleted only after this thread has ended (Stop), and Qt drops
            // what was posted to an object deleted since.
            if (receiver != nullptr) {
                // One take-in a turn of the event loop (each job posts its own): twelve logs
                // read at once are taken in between the turns that answer the peers.
                PostTurn(receiver, std::move(turn));
            }
            // The job counts as running until its turn is posted: whoever waits for the work
            // to be done then finds the take-in's turn already in the event loop.
            {
                const std::lock_guard lock(Mutex);
                Running.reset();
            }
            Changed.notify_all();
            // A withdrawn job's result goes here too, not on the playout thread.
            result = nullptr;
        }
    }

    // Ends the thread after the job it is doing; every job left is dropped.
    void Stop() {
        {
            const std::lock_guard lock(Mutex);
            Stopping = true;
        }
        Changed.notify_all();
        if (Thread.joinable()) {
            Thread.join();
        }
        Dropped dropped;
        {
            const std::lock_guard lock(Mutex);
            dropped = DropAll();
            delete Receiver;
            Receiver = nullptr;
        }
    }

    // What DropAll dropped, let go of once the mutex is: what it holds may let go of more when
    // it goes (a memory region's last hold hands its unmapping to the worker).
    struct Dropped {
        std::deque<Handle> Jobs;
        std::vector<BackgroundJobs::TakeIn> TakeIns;
    };

    // With the mutex held.
    Dropped DropAll() {
        Dropped dropped;
        dropped.Jobs = std::move(Queue);
        for (Handle& job : dropped.Jobs) {
            job->State = Stage::Over;
        }
        for (Handle& job : Finished) {
            job->State = Stage::Over;
            dropped.TakeIns.push_back(std::move(job->Result));
            job->Result = nullptr;
        }
        Queue.clear();
        Finished.clear();
        Pending = Running != nullptr ? 1 : 0;
        return dropped;
    }

    // Queues the work; the first job makes the receiver of the take-ins on this thread.
    Handle Add(Work work);

    // From the worker thread, inside a job: the take-in is handed back as a job's is.
    void Post(TakeIn takeIn) {
        auto done = std::make_shared<Job>();
        std::unique_ptr<QEvent> turn;
        QObject* receiver = nullptr;
        {
            const std::lock_guard lock(Mutex);
            done->State = Stage::Done;
            done->Result = std::move(takeIn);
            ++Pending;
            Finished.push_back(std::move(done));
            receiver = Receiver;
            if (receiver != nullptr) {
                turn = std::make_unique<QEvent>(kTakeInTurn);
            }
        }
        if (receiver != nullptr) {
            PostTurn(receiver, std::move(turn));
        }
    }

    // The take-ins of the jobs done, in order (only the first with one); each runs without the
    // mutex held, as it may start a job of its own.
    void RunTakeIns(bool one) {
        for (bool first = true; first || !one; first = false) {
            Handle job;
            {
                const std::lock_guard lock(Mutex);
                if (Finished.empty()) {
                    return;
                }
                job = std::move(Finished.front());
                Finished.pop_front();
                if (job->State != Stage::Done) {
                    continue;
                }
                job->State = Stage::Over;
                --Pending;
            }
            const BackgroundJobs::TakeIn takeIn = std::move(job->Result);
            job->Result = nullptr;
            if (takeIn) {
                takeIn();
            }
        }
    }
};

namespace {

using Worker = BackgroundJobs::Worker;

Worker& TheWorker() {
    static Worker worker(true);
    return worker;
}

// The lanes alive: their take-ins are no longer posted once the application object has gone.
std::vector<Worker*>& Lanes() {
    static auto* const lanes = new std::vector<Worker*>();
    return *lanes;
}
std::mutex& LanesMutex() {
    static auto* const mutex = new std::mutex();
    return *mutex;
}

// Lives on the thread that started the first job: each turn the worker posts to it runs the
// next take-in. The turn itself is not looked at here: what the worker made is read only after
// RunTakeIns has taken the worker's mutex.
class TakeInReceiver : public QObject {
public:
    explicit TakeInReceiver(Worker* worker) : m_worker(worker) {}

protected:
    void customEvent(QEvent* /*turn*/) override { m_worker->RunTakeIns(true); }

private:
    Worker* m_worker;
};

// The worker must not outlive the application object its take-ins are posted to. A lane's
// thread may be held in a write that never ends and is not waited for: it posts nothing more,
// and its receiver is left as it is (deleting it could race a post already under way).
void StopWithApplication() {
    TheWorker().Stop();
    // Kept for the life of the process, where they stay reachable (no leak is reported).
    static auto* const retired = new std::vector<QObject*>();
    const std::lock_guard lanes(LanesMutex());
    for (Worker* lane : Lanes()) {
        const std::lock_guard lock(lane->Mutex);
        if (lane->Receiver != nullptr) {
            retired->push_back(lane->Receiver);
        }
        lane->Receiver = nullptr;
    }
}

} // namespace

BackgroundJobs::Handle BackgroundJobs::Worker::Add(Work work) {
    auto job = std::make_shared<Job>();
    job->ToDo = std::move(work);
    {
        const std::lock_guard lock(Mutex);
        if (Receiver == nullptr && QCoreApplication::instance() != nullptr) {
            Receiver = new TakeInReceiver(this);
            qAddPostRoutine(StopWithApplication);
        }
        EnsureRunning();
        Queue.push_back(job);
        ++Pending;
    }
    Changed.notify_all();
    return job;
}

BackgroundJobs::Handle BackgroundJobs::Start(Work work) {
    return TheWorker().Add(std::move(work));
}

BackgroundJobs::Lane::Lane() : m_worker(new Worker()) {
    const std::lock_guard lanes(LanesMutex());
    Lanes().push_back(m_worker);
}

BackgroundJobs::Lane::~Lane() {
    {
        const std::lock_guard lanes(LanesMutex());
        std::erase(Lanes(), m_worker);
    }
    delete m_worker;
}

void BackgroundJobs::Lane::Start(Work work) {
    m_worker->Add(std::move(work));
}

void BackgroundJobs::Lane::Post(TakeIn takeIn) {
    m_worker->Post(std::move(takeIn));
}

void BackgroundJobs::Lane::RunTakeIns() {
    m_worker->RunTakeIns(false);
}

void BackgroundJobs::Lane::EndThreadForTests() {
    Worker& worker = *m_worker;
    {
        std::unique_lock lock(worker.Mutex);
        worker.Changed.wait(lock, [&worker] { return worker.Queue.empty() && worker.Running == nullptr; });
        worker.Stopping = true;
    }
    worker.Changed.notify_all();
    if (worker.Thread.joinable()) {
        worker.Thread.join();
    }
}

void BackgroundJobs::LetGo(std::function<void()> release) {
    if (g_workerGone) {
        release();
        return;
    }
    Worker& worker = TheWorker();
    auto job = std::make_shared<Job>();
    // Nothing more: what is freed goes back to the arena that made it, or, for what a read
    // made in a region of its own, to the system with the region (MemoryRegion). A trim of the
    // arenas would hold each one's lock, the playout thread's too, while it walked it.
    job->ToDo = [release = std::move(release)]() mutable -> TakeIn {
        release();
        release = nullptr;
        return nullptr;
    };
    const Handle queued = job;
    {
        const std::lock_guard lock(worker.Mutex);
        worker.EnsureRunning();
        worker.Queue.push_front(std::move(job));
        ++worker.Pending;
    }
    worker.Changed.notify_all();
    if (g_letGoWaits) {
        std::unique_lock lock(worker.Mutex);
        worker.Changed.wait(lock, [&queued] { return queued->State == Job::Stage::Over; });
    }
}

void BackgroundJobs::Withdraw(const Handle& job) {
    if (job == nullptr) {
        return;
    }
    Worker& worker = TheWorker();
    TakeIn dropped;
    {
        std::unique_lock lock(worker.Mutex);
        switch (job->State) {
        case Job::Stage::Queued:
            worker.Queue.erase(std::remove(worker.Queue.begin(), worker.Queue.end(), job),
                               worker.Queue.end());
            break;
        case Job::Stage::Running: {
            job->State = Job::Stage::Over;
            // A stop does not wait for a disk past its bound: the job works on copies of its own
            // and, withdrawn, hands nothing back.
            const auto finished = [&worker, &job] { return worker.Running != job; };
            if (BackgroundWriter::Stopping()) {
                worker.Changed.wait_for(lock, std::chrono::milliseconds(BackgroundWriter::StopLeftMs()),
                                        finished);
            } else {
                worker.Changed.wait(lock, finished);
            }
            break;
        }
        case Job::Stage::Done:
            dropped = std::move(job->Result);
            job->Result = nullptr;
            break;
        case Job::Stage::Over:
            return;
        }
        job->State = Job::Stage::Over;
        --worker.Pending;
    }
    worker.Changed.notify_all();
}

bool BackgroundJobs::Pending(const Handle& job) {
    if (job == nullptr) {
        return false;
    }
    Worker& worker = TheWorker();
    const std::lock_guard lock(worker.Mutex);
    return job->State != Job::Stage::Over;
}

int32_t BackgroundJobs::PendingCount() {
    Worker& worker = TheWorker();
    const std::lock_guard lock(worker.Mutex);
    return worker.Pending;
}

bool BackgroundJobs::OnWorkerThread() {
    return t_worker != nullptr && t_worker->IsTheWorker;
}

void BackgroundJobs::FinishAll() {
    Worker& worker = TheWorker();
    HoldForTests(false);
    for (;;) {
        {
            std::unique_lock lock(worker.Mutex);
            worker.Changed.wait(lock, [&worker] { return worker.WorkDone(); });
        }
        worker.RunTakeIns(false);
        const std::lock_guard lock(worker.Mutex);
        if (worker.WorkDone() && worker.Finished.empty()) {
            return;
        }
    }
}

bool BackgroundJobs::WaitForJobUnderWay(int32_t boundMs) {
    Worker& worker = TheWorker();
    std::unique_lock lock(worker.Mutex);
    return worker.Changed.wait_for(lock, std::chrono::milliseconds(std::max(boundMs, 0)),
                                   [&worker] { return worker.Running == nullptr; });
}

void BackgroundJobs::WaitUntilWorkDone() {
    Worker& worker = TheWorker();
    HoldForTests(false);
    std::unique_lock lock(worker.Mutex);
    worker.Changed.wait(lock, [&worker] { return worker.WorkDone(); });
}

bool BackgroundJobs::WorkDone() {
    Worker& worker = TheWorker();
    const std::lock_guard lock(worker.Mutex);
    return worker.WorkDone();
}

void BackgroundJobs::AtTurnForTests(std::function<void()> step) {
    Worker& worker = TheWorker();
    const std::lock_guard lock(worker.Mutex);
    worker.AtTurn = std::move(step);
}

void BackgroundJobs::HoldForTests(bool hold) {
    Worker& worker = TheWorker();
    {
        const std::lock_guard lock(worker.Mutex);
        worker.Held = hold;
    }
    worker.Changed.notify_all();
}

void BackgroundJobs::LetGoWaitsForTests(bool wait) {
    g_letGoWaits = wait;
}

void BackgroundJobs::ResetForTests() {
    Worker& worker = TheWorker();
    Worker::Dropped dropped;
    g_letGoWaits = false;
    std::unique_lock lock(worker.Mutex);
    worker.Held = false;
    worker.AtTurn = nullptr;
    dropped = worker.DropAll();
    if (worker.Running != nullptr) {
        worker.Running->State = Job::Stage::Over;
    }
    worker.Changed.notify_all();
    worker.Changed.wait(lock, [&worker] { return worker.Running == nullptr; });
    worker.Pending = 0;
    lock.unlock();
    dropped = {};
}
