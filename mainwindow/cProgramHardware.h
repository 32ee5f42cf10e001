// The hardware manager as the program runs it: the manager wired in as HardwareManager, the
// hardware lines wired in as HardwareServices, the profile read and the cards opened, and the
// 100 ms input and output pass.
#pragma once

#include "hardware/Hardware3Services.h"
#include "hardware/cHardwareManager3.h"
#include "mainwindow/IProgramParts.h"

#include <functional>

class cProgramHardware : public IHardwareManagerHost {
public:
    static constexpr int32_t PassIntervalMs = 100;

    explicit cProgramHardware(IProgramTimer& timer);
    ~cProgramHardware() override;
    cProgramHardware(const cProgramHardware&) = delete;
    cProgramHardware& operator=(const cProgramHardware&) = delete;

    bool ReadHardwareSettings(const std::string& RegistryKey) override;
    void StopTimer() override;
    void Unload() override;

    cHardwareManager3& Manager() { return m_manager; }
    // The hardware manager window is loaded: first thing when the profile is read, so that
    // a start that ends before the hardware step (a second instance) shows no window.
    std::function<void()> WindowLoading;
    // The hardware manager window is unloaded: raised once, first thing at Unload.
    std::function<void()> WindowUnloading;

private:
    IProgramTimer& m_timer;
    cHardwareManager3 m_manager;
    Hardware3Services m_services;
    bool m_loaded = false;
};
