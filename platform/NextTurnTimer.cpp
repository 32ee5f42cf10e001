// A single-shot timer of no delay: Qt runs it once the events already waiting have been handled.
#include "platform/NextTurnTimer.h"

#include "platform/MessageService.h"

#include <QTimer>

class NextTurnTimer::Impl {
public:
    explicit Impl(std::function<void()> run) : Run(std::move(run)) {
        Timer.setSingleShot(true);
        Timer.setInterval(0);
        // Work cut into turns runs with nobody waiting on it: what it raises must hold it up no
        // more than the work of a timer.
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            const MessageService::UnattendedScope unattended;
            Run();
        });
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
