// A repeating timer of the user-interface thread for the application controller and the
// managers, on a QTimer.
#pragma once

#include "mainwindow/IProgramParts.h"

#include <QTimer>

class cQtProgramTimer : public IProgramTimer {
public:
    cQtProgramTimer();
    void Start(int32_t IntervalMs, std::function<void()> Tick) override;
    void Stop() override;
    bool IsRunning() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};
