// A repeating timer of the user-interface thread on a QTimer.
#include "app/cQtProgramTimer.h"

#include "platform/MessageService.h"

cQtProgramTimer::cQtProgramTimer() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // A copy: the tick may stop or restart this timer.
        const std::function<void()> tick = m_tick;
        if (tick) {
            // The automation, the hardware poll and the network's watchdog run here unattended.
            const MessageService::UnattendedScope unattended;
            tick();
        }
    });
}

void cQtProgramTimer::Start(int32_t IntervalMs, std::function<void()> Tick) {
    m_tick = std::move(Tick);
    m_timer.start(IntervalMs);
}

void cQtProgramTimer::Stop() {
    m_timer.stop();
}
