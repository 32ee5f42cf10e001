// The writers beside the playout thread: writes in order on a thread of their own, held and
// tried again when the file does not take them, and named from the playout thread when they fail
// or stall.
#include "platform/BackgroundWriter.h"

#include "platform/AppInfo.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

// What the writer's thread and the playout thread share, under its mutex. The jobs hold it
// too, so a write finishing after its writer has gone touches nothing gone.
struct BackgroundWriter::State {
    std::mutex Mutex;
    std::condition_variable Changed;
    // Writes queued and not done, and their bytes.
    int32_t Unwritten = 0;
    std::size_t HeldBytes = 0;
    // Writes done, and failed tries, since the writer was made.
    uint64_t Done = 0;
    uint64_t Failures = 0;
    // Writes refused past the bound since the trouble was last named.
    int64_t Refused = 0;
    // The write under way: its file, whether its last try failed (and how), whether it waits to
    // be tried again.
    std::string File;
    bool Failing = false;
    int Error = 0;
    bool Pausing = false;
    // Bumped to have a failed write tried again now; what it was when the write began to wait.
    uint64_t RetryAsked = 0;
    uint64_t PausedAt = 0;
    bool Held = false;
    // Bumped when the writes not done are dropped (tests); a job of an older generation writes
    // nothing, and a take-in of one does not run.
    uint64_t Generation = 0;
    // The writer is gone (tests' own): the write under way is dropped.
    bool Closing = false;
    // The texts of the writes queued to be kept, not yet done, oldest first.
    struct Kept {
        uint64_t Sequence = 0;
        std::string File;
        std::string Text;
    };
    std::deque<Kept> KeptTexts;
    uint64_t KeptSequence = 0;
};

namespace {

// The writers alive, for the calls that reach every one; made and used on the playout thread.
std::vector<BackgroundWriter*>& LiveWriters() {
    static auto* const writers = new std::vector<BackgroundWriter*>();
    return *writers;
}

int32_t g_stopBoundMs = 0;
// When the stop that is under way must be done by (steady milliseconds); 0 while none is.
std::atomic<int64_t> g_stopEndMs{0};

std::function<void()>& TroubleListener() {
    static auto* const listener = new std::function<void()>();
    return *listener;
}

void TellTroubleListener() {
    if (TroubleListener()) {
        TroubleListener()();
    }
}
// Tests' hold of every writer, those made after it too (a log's writer is made at its first line).
bool g_holdAll = false;
// Tests' stall time of every writer (0: their own).
int32_t g_stallMsAll = 0;
// Writes queued and take-ins handed back, by every writer (tests settle until it stands still).
std::atomic<uint64_t> g_handedOver{0};

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Seconds(int64_t milliseconds) {
    return GeneralHelper::LongToText(static_cast<int32_t>((milliseconds + 500) / 1000)) + " s";
}

} // namespace

BackgroundWriter::BackgroundWriter(std::string what, Reporter reporter, std::string noticeCause)
    : m_what(std::move(what)), m_reporter(std::move(reporter)), m_noticeCause(std::move(noticeCause)),
      m_state(std::make_shared<State>()), m_watch([this] { Watch(); }) {
    m_state->Held = g_holdAll;
    if (g_stallMsAll > 0) {
        m_stallMs = g_stallMsAll;
    }
    LiveWriters().push_back(this);
}

BackgroundWriter::~BackgroundWriter() {
    std::erase(LiveWriters(), this);
    if (m_troubleNamed) {
        TellTroubleListener();
    }
    {
        const std::lock_guard lock(m_state->Mutex);
        m_state->Closing = true;
        ++m_state->Generation;
    }
    m_state->Changed.notify_all();
}

bool BackgroundWriter::Queue(const std::string& file, std::size_t bytes, Write write, TakeIn done) {
    return QueueWrite(file, bytes, std::move(write), std::move(done), {});
}

bool BackgroundWriter::QueueKept(const std::string& file, std::string text, Write write, TakeIn done) {
    const std::size_t bytes = text.size();
    return QueueWrite(file, bytes, std::move(write), std::move(done), std::move(text));
}

std::vector<std::pair<std::string, std::string>> BackgroundWriter::KeptUnwritten() const {
    std::vector<std::pair<std::string, std::string>> unwritten;
    const std::lock_guard lock(m_state->Mutex);
    for (const State::Kept& kept : m_state->KeptTexts) {
        unwritten.emplace_back(kept.File, kept.Text);
    }
    return unwritten;
}

bool BackgroundWriter::QueueWrite(const std::string& file, std::size_t bytes, Write write, TakeIn done,
                                  std::string kept) {
    const std::shared_ptr<State> state = m_state;
    uint64_t generation = 0;
    uint64_t keptSequence = 0;
    {
        const std::lock_guard lock(state->Mutex);
        if (state->HeldBytes > 0 && state->HeldBytes + bytes > MostHeldBytes) {
            ++state->Refused;
            return false;
        }
        if (!kept.empty()) {
            keptSequence = ++state->KeptSequence;
            state->KeptTexts.push_back(State::Kept{keptSequence, file, std::move(kept)});
        }
        // A stall is counted from the first write of those waiting.
        if (state->Unwritten == 0) {
            m_progressAtMs = SteadyMs();
        }
        ++state->Unwritten;
        state->HeldBytes += bytes;
        generation = state->Generation;
        // The file may take the failed write now: a later one never overtakes it.
        if (state->Pausing) {
            ++state->RetryAsked;
        }
    }
    ++g_handedOver;
    state->Changed.notify_all();
    BackgroundJobs::Lane& lane = m_lane;
    m_lane.Start([state, &lane, generation, keptSequence, file, bytes, write = std::move(write),
                  done = std::move(done)]() mutable -> TakeIn {
        const auto dropped = [&state, generation] {
            return state->Closing || state->Generation != generation;
        };
        bool written = false;
        for (;;) {
            {
                std::unique_lock lock(state->Mutex);
                state->File = file;
                state->Changed.wait(lock, [&] { return !state->Held || dropped(); });
                if (dropped()) {
                    break;
                }
            }
            errno = 0;
            written = write();
            const int error = errno != 0 ? errno : EIO;
            std::unique_lock lock(state->Mutex);
            if (written || dropped()) {
                break;
            }
            // Tried again as it is, when the playout thread asks (Watch, after RetryMs): the
            // writes after it wait, so the file gets them in order once it takes them.
            state->Failing = true;
            state->Error = error;
            ++state->Failures;
            const uint64_t asked = state->RetryAsked;
            state->PausedAt = asked;
            state->Pausing = true;
            state->Changed.notify_all();
            state->Changed.wait(lock, [&] { return state->RetryAsked != asked || dropped(); });
            state->Pausing = false;
            if (dropped()) {
                break;
            }
        }
        // The take-in is handed back before the write counts as done, so that whoever waits for
        // the writes finds it already there.
        if (written && done) {
            ++g_handedOver;
            lane.Post([state, generation, done = std::move(done)] {
                bool current = false;
                {
                    const std::lock_guard lock(state->Mutex);
                    current = state->Generation == generation;
                }
                if (current) {
                    done();
                }
            });
        }
        {
            const std::lock_guard lock(state->Mutex);
            state->Failing = false;
            --state->Unwritten;
            state->HeldBytes -= std::min(bytes, state->HeldBytes);
            state->Done += written ? 1 : 0;
            state->File.clear();
            // The writes are done in the order they were queued: the text is the oldest kept.
            if (keptSequence != 0 && !state->KeptTexts.empty() &&
                state->KeptTexts.front().Sequence == keptSequence) {
                state->KeptTexts.pop_front();
            }
        }
        state->Changed.notify_all();
        // What the write held (its bytes) goes here, beside the playout thread.
        write = nullptr;
        return nullptr;
    });
    ScheduleWatch();
    if (m_troubleNamed) {
        // One more write waits for the disk: the operator's count of them grows.
        TellTroubleListener();
    }
    return true;
}

void BackgroundWriter::Tell(TakeIn takeIn) {
    const std::shared_ptr<State> state = m_state;
    uint64_t generation = 0;
    {
        const std::lock_guard lock(state->Mutex);
        generation = state->Generation;
    }
    ++g_handedOver;
    m_lane.Post([state, generation, takeIn = std::move(takeIn)] {
        bool current = false;
        {
            const std::lock_guard lock(state->Mutex);
            current = state->Generation == generation;
        }
        if (current) {
            takeIn();
        }
    });
}

bool BackgroundWriter::WaitUntilWritten(int32_t boundMs) {
    std::unique_lock lock(m_state->Mutex);
    return m_state->Changed.wait_for(lock, std::chrono::milliseconds(WithinStop(boundMs)),
                                     [this] { return m_state->Unwritten == 0; });
}

bool BackgroundWriter::Finish(int32_t boundMs) {
    const int64_t end = SteadyMs() + WithinStop(boundMs);
    for (;;) {
        if (!WaitUntilWritten(static_cast<int32_t>(std::max<int64_t>(end - SteadyMs(), 0)))) {
            return false;
        }
        m_lane.RunTakeIns();
        if (Unwritten() == 0) {
            return true;
        }
    }
}

int32_t BackgroundWriter::Unwritten() const {
    const std::lock_guard lock(m_state->Mutex);
    return m_state->Unwritten;
}

void BackgroundWriter::Watch() {
    int32_t unwritten = 0;
    uint64_t done = 0;
    uint64_t failures = 0;
    int64_t refused = 0;
    bool failing = false;
    bool pausing = false;
    int error = 0;
    std::string file;
    {
        const std::lock_guard lock(m_state->Mutex);
        unwritten = m_state->Unwritten;
        done = m_state->Done;
        failures = m_state->Failures;
        refused = m_state->Refused;
        failing = m_state->Failing;
        pausing = m_state->Pausing;
        error = m_state->Error;
        file = m_state->File;
    }
    const int64_t now = SteadyMs();
    const bool progressed = done != m_seenDone;
    if (progressed || unwritten == 0) {
        m_seenDone = done;
        m_progressAtMs = now;
    }
    if (failures != m_seenFailures) {
        m_seenFailures = failures;
        m_failedAtMs = now;
    }
    const bool stalled = unwritten > 0 && now - m_progressAtMs >= m_stallMs;
    if (!m_troubleNamed && (failing || stalled || refused > m_seenRefused)) {
        m_troubleNamed = true;
        m_doneWhenNamed = done;
        Naming naming;
        naming.File = file;
        if (failing) {
            naming.What = Naming::Kind::Failed;
            naming.Error = error;
        } else if (stalled) {
            naming.What = Naming::Kind::Stalled;
            naming.ForMs = now - m_progressAtMs;
        } else {
            naming.What = Naming::Kind::PastBound;
        }
        Report(naming, true);
    } else if (m_troubleNamed && !failing && (unwritten == 0 || progressed)) {
        m_troubleNamed = false;
        Naming naming;
        naming.What = Naming::Kind::WrittenAgain;
        naming.Written = done - m_doneWhenNamed;
        naming.Lost = refused - m_seenRefused;
        m_seenRefused = refused;
        Report(naming, false);
    }
    if (failing && pausing && now - m_failedAtMs >= RetryMs) {
        RetryNow();
    }
    if (unwritten > 0 || m_troubleNamed) {
        ScheduleWatch();
    }
}

std::string BackgroundWriter::PlainWords(const Naming& naming) const {
    const std::string held = "; what is to go in it is held in memory, in order, and written as soon as it "
                             "takes it";
    switch (naming.What) {
    case Naming::Kind::Failed:
        return "The " + m_what + " could not be written to '" + naming.File +
               "': " + std::strerror(naming.Error) + held;
    case Naming::Kind::Stalled:
        return "The " + m_what + " has not been written to '" + naming.File + "' for " +
               Seconds(naming.ForMs) + ": the disk does not answer" + held;
    case Naming::Kind::PastBound:
        return "The " + m_what + " holds " + GeneralHelper::LongToText(static_cast<int32_t>(MostHeldBytes)) +
               " bytes not yet written: what comes past them is not held";
    case Naming::Kind::WrittenAgain:
        break;
    }
    return "The " + m_what + " is written again" +
           (naming.Lost == 0 ? std::string(": nothing was lost")
                             : ": " + GeneralHelper::LongToText(static_cast<int32_t>(naming.Lost)) +
                                   " writes past the bound of what is held were not written");
}

void BackgroundWriter::RetryNow() {
    {
        const std::lock_guard lock(m_state->Mutex);
        ++m_state->RetryAsked;
    }
    m_state->Changed.notify_all();
}

void BackgroundWriter::RetryAll() {
    for (BackgroundWriter* writer : LiveWriters()) {
        writer->RetryNow();
    }
}

bool BackgroundWriter::AllWrittenWithin(int32_t boundMs) {
    const int64_t end = SteadyMs() + std::max(boundMs, 0);
    bool written = true;
    for (BackgroundWriter* writer : LiveWriters()) {
        written =
            writer->WaitUntilWritten(static_cast<int32_t>(std::max<int64_t>(end - SteadyMs(), 0))) && written;
    }
    return written;
}

std::vector<const BackgroundWriter*> BackgroundWriter::TroubledWriters() {
    std::vector<const BackgroundWriter*> troubled;
    for (const BackgroundWriter* writer : LiveWriters()) {
        if (writer->m_troubleNamed) {
            troubled.push_back(writer);
        }
    }
    return troubled;
}

void BackgroundWriter::SetTroubleListener(std::function<void()> listener) {
    TroubleListener() = std::move(listener);
}

void BackgroundWriter::NameLossesAtStop() {
    for (BackgroundWriter* writer : LiveWriters()) {
        if (!writer->m_nameLossAtStop || writer->WaitUntilWritten(StopLeftMs())) {
            continue;
        }
        const std::string message =
            "The " + writer->m_what + " was not written whole when the program stopped: " +
            GeneralHelper::LongToText(writer->Unwritten()) +
            " writes were still not taken by the disk after " + StopBoundText() + ", and are lost";
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
        if (writer->m_reporter) {
            writer->m_reporter(message, false);
        }
    }
}

void BackgroundWriter::BeginStop() {
    int64_t none = 0;
    // The first stop's moment stands: a later call (the exit after the signal's) waits no longer.
    g_stopEndMs.compare_exchange_strong(none, SteadyMs() + StopBoundMs());
}

bool BackgroundWriter::Stopping() {
    return g_stopEndMs != 0;
}

int32_t BackgroundWriter::StopLeftMs() {
    const int64_t end = g_stopEndMs;
    if (end == 0) {
        return StopBoundMs();
    }
    return static_cast<int32_t>(std::clamp<int64_t>(end - SteadyMs(), 0, StopBoundMs()));
}

int32_t BackgroundWriter::WithinStop(int32_t boundMs) {
    const int32_t bound = std::max(boundMs, 0);
    return Stopping() ? std::min(bound, StopLeftMs()) : bound;
}

int32_t BackgroundWriter::StopBoundMs() {
    return g_stopBoundMs > 0 ? g_stopBoundMs : StopWaitMs;
}

std::string BackgroundWriter::StopBoundText() {
    const int32_t bound = StopBoundMs();
    return bound % 1000 == 0 ? GeneralHelper::LongToText(bound / 1000) + " s"
                             : GeneralHelper::LongToText(bound) + " ms";
}

void BackgroundWriter::SetAllStallMsForTests(int32_t milliseconds) {
    g_stallMsAll = std::max(milliseconds, 0);
    for (BackgroundWriter* writer : LiveWriters()) {
        writer->m_stallMs = g_stallMsAll > 0 ? g_stallMsAll : StallMs;
    }
}

void BackgroundWriter::SetStopBoundForTests(int32_t milliseconds) {
    g_stopBoundMs = milliseconds;
}

void BackgroundWriter::HoldAllForTests(bool hold) {
    g_holdAll = hold;
    for (BackgroundWriter* writer : LiveWriters()) {
        writer->HoldForTests(hold);
    }
}

void BackgroundWriter::HoldForTests(bool hold) {
    {
        const std::lock_guard lock(m_state->Mutex);
        m_state->Held = hold;
    }
    m_state->Changed.notify_all();
}

void BackgroundWriter::WaitUntilSettled() {
    std::unique_lock lock(m_state->Mutex);
    m_state->Changed.wait(lock, [this] {
        return m_state->Unwritten == 0 || m_state->Held ||
               (m_state->Pausing && m_state->RetryAsked == m_state->PausedAt);
    });
}

void BackgroundWriter::SettleAllForTests() {
    // Take-ins may queue writes of their own (a note written whole after the disk was read).
    for (int32_t round = 0; round < 100; ++round) {
        const uint64_t before = g_handedOver;
        for (BackgroundWriter* writer : LiveWriters()) {
            writer->WaitUntilSettled();
        }
        // A copy: a take-in may make a writer (the first line of a log).
        const std::vector<BackgroundWriter*> writers = LiveWriters();
        for (BackgroundWriter* writer : writers) {
            writer->m_lane.RunTakeIns();
            writer->Watch();
        }
        for (BackgroundWriter* writer : LiveWriters()) {
            writer->WaitUntilSettled();
        }
        if (g_handedOver == before) {
            return;
        }
    }
}

void BackgroundWriter::ResetAllForTests() {
    for (BackgroundWriter* writer : LiveWriters()) {
        {
            const std::lock_guard lock(writer->m_state->Mutex);
            ++writer->m_state->Generation;
            writer->m_state->Held = false;
            writer->m_state->Refused = 0;
            writer->m_state->KeptTexts.clear();
        }
        writer->m_state->Changed.notify_all();
    }
    for (BackgroundWriter* writer : LiveWriters()) {
        std::unique_lock lock(writer->m_state->Mutex);
        writer->m_state->Changed.wait(lock, [writer] { return writer->m_state->Unwritten == 0; });
        writer->m_seenDone = writer->m_state->Done;
        writer->m_seenFailures = writer->m_state->Failures;
        lock.unlock();
        // What was handed back is not run: its generation has passed.
        writer->m_lane.RunTakeIns();
        writer->m_lane.EndThreadForTests();
        writer->m_watch.Cancel();
        writer->m_troubleNamed = false;
        writer->m_lastNamed.clear();
        writer->m_seenRefused = 0;
        writer->m_stallMs = StallMs;
    }
    g_stopBoundMs = 0;
    g_stopEndMs = 0;
    g_holdAll = false;
    g_stallMsAll = 0;
}

void BackgroundWriter::ScheduleWatch() {
    // Before the application object or after it (a write at exit) no event loop turns: nothing
    // is watched then.
    if (QCoreApplication::instance() != nullptr && !m_watch.Scheduled()) {
        m_watch.ScheduleAfter(WatchMs);
    }
}

void BackgroundWriter::Report(const Naming& naming, bool trouble) {
    const std::string message = m_wording ? m_wording(naming) : PlainWords(naming);
    m_lastNamed = message;
    if (m_reporter) {
        m_reporter(message, trouble);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    if (!m_noticeCause.empty()) {
        // The notice the operator may still have open says what is so now, in place: a trouble
        // that comes back after the writes went on is not lost behind the words that they did.
        const MessageService::Icon icon =
            trouble ? MessageService::Icon::Exclamation : MessageService::Icon::Information;
        if (!MessageService::UpdateNotice(message, icon, m_noticeCause, AppInfo::Title()) && trouble) {
            MessageService::Notice(message, icon, m_noticeCause, AppInfo::Title());
        }
    }
    TellTroubleListener();
}
