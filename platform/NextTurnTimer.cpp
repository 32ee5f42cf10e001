// A single-shot timer of no delay: Qt runs it once the events already waiting have been handled.
#include "platform/NextTurnTimer.h"

#include <QTimer>

class NextTurnTimer::Impl {
public:
    explicit Impl(std::function<void()> run) : Run(std::move(run)) {
        Timer.setSingleShot(true);
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Run(); });
    }

    std::function<void()> Run;
    QTimer Timer;
};

NextTurnTimer::NextTurnTimer(std::function<void()> run) : m_impl(std::make_unique<Impl>(std::move(run))) {}

NextTurnTimer::~NextTurnTimer() = default;

void NextTurnTimer::Schedule() {
    // A delayed run is brought forward.
    if (!m_impl->Timer.isActive() || m_impl->Timer.interval() != 0) {
        m_impl->Timer.start(0);
    }
}

void NextTurnTimer::ScheduleAfter(int milliseconds) {
    if (!m_impl->Timer.isActive()) {
        m_impl->Timer.start(milliseconds);
    }
}

void NextTurnTimer::Cancel() {
    m_impl->Timer.stop();
}

bool NextTurnTimer::Scheduled() const {
    return m_impl->Timer.isActive();
}
