// The hardware manager as the program runs it.
#include "mainwindow/cProgramHardware.h"

#include "foundation/FoundationGlobals.h"
#include "hardware/Hardware3_FN.h"

#include <utility>

// Only keeps the timer: ReadHardwareSettings wires the manager in and starts the pass, and Unload,
// also run by the destructor, undoes both.
cProgramHardware::cProgramHardware(IProgramTimer& timer) : m_timer(timer) {}

cProgramHardware::~cProgramHardware() {
    Unload();
}

bool cProgramHardware::ReadHardwareSettings(const std::string& RegistryKey) {
    if (!m_loaded && WindowLoading) {
        WindowLoading();
    }
    m_loaded = true;
    HardwareManager = &m_manager;
    HardwareServices = &m_services;
    const bool read = Hardware3_FN::ReadHardwareSettings(RegistryKey, false);
    // Runs, like the timer start below, even when the profile read failed; the caller learns of
    // that only from the returned value.
    m_manager.LoadManager();
    m_timer.Start(PassIntervalMs, [this] {
        if (m_manager.TimerEnabled()) {
            m_manager.UpdateHardware(3);
        }
    });
    return read;
}

void cProgramHardware::StopTimer() {
    m_timer.Stop();
}

void cProgramHardware::Unload() {
    m_timer.Stop();
    // The window goes first (off the topmost band, its tray icon away), loaded or not.
    if (WindowUnloading) {
        // Moved out and cleared before the call, so that another Unload, even one made by the
        // handler itself, does not raise it again.
        const std::function<void()> unloading = std::move(WindowUnloading);
        WindowUnloading = nullptr;
        unloading();
    }
    if (!m_loaded) {
        return;
    }
    m_loaded = false;
    m_manager.UnloadDevices();
    // Cleared only while it still points here, so that a manager wired in by others stays.
    if (HardwareManager == &m_manager) {
        HardwareManager = nullptr;
    }
    if (HardwareServices == &m_services) {
        HardwareServices = nullptr;
    }
}
