// The auto-repeat of the main window's log scroll panels.
#include "mainwindow/cLogScrollRepeat.h"

#include "platform/Clock.h"

namespace {

// Turns press, release, click and clock events into scroll steps for two panels. A press arms one
// shared timer, and Tick fires it once it is due. Each firing marks the panel, and the click reads
// that mark to decide whether it still owes a step.
constexpr const char* kDone = "DONE";

} // namespace

void cLogScrollRepeat::MouseDown(Direction Panel) {
    m_timerTag = Panel == Up ? "0" : "1";
    m_releasedAfterRepeat[Panel] = false;
    m_interval = FirstInterval;
    m_timerEnabled = true;
    m_dueMs = Clock::NowUtcMs() + m_interval;
}

void cLogScrollRepeat::MouseUp(Direction Panel) {
    m_timerEnabled = false;
    // The mark is copied before it is cleared, so a click that arrives after the release still
    // finds it.
    m_releasedAfterRepeat[Panel] = m_panelTag[Panel] == kDone;
    m_panelTag[Panel].clear();
}

void cLogScrollRepeat::Click(Direction Panel) {
    const bool repeated = m_panelTag[Panel] == kDone || m_releasedAfterRepeat[Panel];
    m_releasedAfterRepeat[Panel] = false;
    if (!repeated) {
        Step(Panel);
    }
}

void cLogScrollRepeat::TimerScroll_Timer() {
    m_interval = RepeatInterval;
    if (m_timerTag == "0") {
        Step(Up);
        m_panelTag[Up] = kDone;
    } else if (m_timerTag == "1") {
        Step(Down);
        m_panelTag[Down] = kDone;
    } else {
        m_timerEnabled = false;
    }
}

void cLogScrollRepeat::Tick(int64_t NowMs) {
    // As a timer does: one event however late, the next one a whole interval after it.
    if (m_timerEnabled && NowMs >= m_dueMs) {
        TimerScroll_Timer();
        // The event has just set the interval to 100, so steps at 500 and 600 follow a press at 0
        // when ticks come on time.
        m_dueMs = NowMs + m_interval;
    }
}

void cLogScrollRepeat::Step(Direction Panel) {
    const std::function<void()>& step = Panel == Up ? ScrollUp : ScrollDown;
    if (step) {
        step();
    }
}
