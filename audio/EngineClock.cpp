// The audio engine's one clock, driving every collection of players in one pass.
#include "audio/EngineClock.h"

#include "audio/Players.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// The collections the clock drives, in the order they joined.
std::vector<Players*> g_joined;
// The collections whose players started since the last pass was posted, in the order they
// asked; whether that pass is posted; whether it is running.
std::vector<Players*> g_passWanted;
bool g_passPosted = false;
bool g_inPass = false;
// What each pass running (a tick may run inside a handler of another) has still to do: a
// collection that leaves is taken out of every one.
std::vector<std::vector<Players*>*> g_passesRunning;

QEvent::Type PassEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Each collection's tick, in turn. A pass that follows plays first hands every output what
// is due now: the look-ahead of one split (a stretched one costs about a millisecond) must
// not hold back the first frames of the next. The timer's tick does without that: each
// recording would otherwise be written twice a tick, the second time a millisecond's worth.
// A report of a failed output may pump events, and a handler of a tick may drop a
// collection, so each is looked for again before its turn.
void RunPass(std::vector<Players*> collections, bool catchUpFirst) {
    // The players' events run the breaks on: nothing they raise may hold the engine up.
    const MessageService::UnattendedScope unattended;
    std::vector<Players*> toCatchUp;
    if (catchUpFirst) {
        toCatchUp = collections;
    }
    g_passesRunning.push_back(&toCatchUp);
    g_passesRunning.push_back(&collections);
    while (!toCatchUp.empty()) {
        Players* players = toCatchUp.front();
        toCatchUp.erase(toCatchUp.begin());
        players->CatchUpOutputs();
    }
    while (!collections.empty()) {
        Players* players = collections.front();
        collections.erase(collections.begin());
        players->Tick();
    }
    g_passesRunning.pop_back();
    g_passesRunning.pop_back();
}

int32_t WantedInterval() {
    bool idleOutputs = false;
    for (const Players* players : g_joined) {
        if (players->Busy()) {
            return EngineClock::TickMs;
        }
        idleOutputs = idleOutputs || players->IdleOutputsNeedTicks();
    }
    return idleOutputs ? EngineClock::IdleTickMs : 0;
}

// Made with the application (and gone with it), so that neither outlives it.
QPointer<QTimer> g_timer;
QPointer<QTimer> g_followUp;
// The clock's time at the play the follow-up is for.
int64_t g_followUpFromMs = 0;

// The pass after a play whose sound a recording takes as the clock passes it.
void FollowUp(const std::vector<Players*>& played) {
    const bool wanted = std::any_of(played.begin(), played.end(),
                                    [](const Players* players) { return players->FeedsRecording(); });
    if (!wanted || QCoreApplication::instance() == nullptr) {
        return;
    }
    if (g_followUp.isNull()) {
        g_followUp = new QTimer(QCoreApplication::instance());
        g_followUp->setSingleShot(true);
        g_followUp->setTimerType(Qt::PreciseTimer);
        QObject::connect(g_followUp, &QTimer::timeout, [] { EngineClock::Tick(); });
    }
    if (!g_followUp->isActive()) {
        g_followUpFromMs = Clock::NowUtcMs();
        g_followUp->start(EngineClock::FollowUpMs);
    }
}

void Reschedule() {
    const int32_t interval = WantedInterval();
    if (interval == 0) {
        if (!g_timer.isNull()) {
            g_timer->stop();
        }
        if (!g_followUp.isNull()) {
            g_followUp->stop();
        }
        return;
    }
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    if (g_timer.isNull()) {
        g_timer = new QTimer(QCoreApplication::instance());
        g_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(g_timer, &QTimer::timeout, [] { EngineClock::Tick(); });
    }
    // A running timer keeps its phase: passes that come more often than the tick must not
    // hold the tick off.
    if (!g_timer->isActive() || g_timer->interval() != interval) {
        g_timer->start(interval);
    }
}

} // namespace

// Receives the posted event of the pass. A posted event of high priority rather than a
// zero-time timer: it is delivered before the other events waiting (the repaints a play
// command leaves behind), without waiting for the timers, so the pass follows the command
// at once.
class EngineClockPass final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != PassEvent()) {
            return QObject::event(event);
        }
        g_passPosted = false;
        if (g_inPass) {
            // Delivered in a loop that a handler of the pass runs: the pass posts again when done.
            return true;
        }
        RunWanted();
        return true;
    }

    // The pass for every collection that asked since the last one.
    static void RunWanted() {
        g_inPass = true;
        std::vector<Players*> wanted = std::move(g_passWanted);
        g_passWanted.clear();
        RunPass(wanted, true);
        g_inPass = false;
        Reschedule();
        // Only collections still joined: one may have left in the pass.
        std::erase_if(wanted, [](const Players* players) { return !EngineClock::Drives(players); });
        FollowUp(wanted);
        if (!g_passWanted.empty()) {
            Post();
        }
    }

    static void Post() {
        if (s_receiver.isNull()) {
            s_receiver = new EngineClockPass();
            s_receiver->setParent(QCoreApplication::instance());
            // A pass posted to an earlier application went with it.
            g_passPosted = false;
        }
        if (!g_passPosted) {
            g_passPosted = true;
            QCoreApplication::postEvent(s_receiver, new QEvent(PassEvent()), Qt::HighEventPriority);
        }
    }

private:
    static QPointer<EngineClockPass> s_receiver;
};

QPointer<EngineClockPass> EngineClockPass::s_receiver;

namespace EngineClock {

void Join(Players* players) {
    if (players == nullptr || Drives(players)) {
        return;
    }
    g_joined.push_back(players);
    Reschedule();
}

void Leave(Players* players) {
    std::erase(g_joined, players);
    std::erase(g_passWanted, players);
    for (std::vector<Players*>* pass : g_passesRunning) {
        std::erase(*pass, players);
    }
    Reschedule();
}

bool Drives(const Players* players) {
    return std::find(g_joined.begin(), g_joined.end(), players) != g_joined.end();
}

void PassSoon(Players* players) {
    if (!Drives(players)) {
        return;
    }
    if (std::find(g_passWanted.begin(), g_passWanted.end(), players) == g_passWanted.end()) {
        g_passWanted.push_back(players);
    }
    if (!g_inPass && QCoreApplication::instance() != nullptr) {
        EngineClockPass::Post();
    }
}

void PassNow() {
    if (!g_inPass && !g_passWanted.empty()) {
        // The event posted for it finds nothing left to do.
        EngineClockPass::RunWanted();
    }
}

void Tick() {
    const int64_t sincePlay = Clock::NowUtcMs() - g_followUpFromMs;
    if (!g_followUp.isNull() && (sincePlay >= FollowUpMs || sincePlay < 0)) {
        // This pass writes what the follow-up would have; one sooner (a tick that came
        // within the same milliseconds as the play) leaves it to come.
        g_followUp->stop();
    }
    RunPass(g_joined, false);
    Reschedule();
}

int32_t Interval() {
    return !g_timer.isNull() && g_timer->isActive() ? g_timer->interval() : 0;
}

int32_t FollowUpDue() {
    return !g_followUp.isNull() && g_followUp->isActive() ? g_followUp->interval() : 0;
}

} // namespace EngineClock
