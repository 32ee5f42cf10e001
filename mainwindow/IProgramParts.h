// The parts of the running program that the application controller starts and stops besides
// the main window: the network manager, the hardware manager, the keep-awake request and the
// timers. The program wires the real ones (cProgramNetwork, cProgramHardware and the window
// folder's timers); tests record the calls in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A repeating timer of the user-interface thread.
class IProgramTimer {
public:
    virtual ~IProgramTimer() = default;
    // Calls Tick every IntervalMs until stopped; starting a running timer restarts it.
    virtual void Start(int32_t IntervalMs, std::function<void()> Tick) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

// Keeps the machine from sleeping or blanking the display while the program runs.
class IKeepAwake {
public:
    virtual ~IKeepAwake() = default;
    // Asks once; asking again while the request holds does nothing.
    virtual void KeepAwake() = 0;
    // Ends the request (at exit).
    virtual void Release() = 0;
};

// The network manager window with the manager it hosts.
class INetworkManagerHost {
public:
    virtual ~INetworkManagerHost() = default;
    // Loads the hidden window and the manager; wires the manager in as NetworkServices. The
    // links are not opened yet.
    virtual void Load() = 0;
    // Opens or reopens the links by the network settings; the manager's own result.
    virtual bool LoadSettings() = 0;
    // The network master chosen by the selector input lines, when there are any.
    virtual bool CheckHardwareNMBCD() = 0;
    // Stops the manager's timer, so that nothing of the network runs on its own any more.
    virtual void StopTimer() = 0;
    // Closes the links and unloads the window; NetworkServices is cleared. Nothing when not loaded.
    virtual void Unload() = 0;
};

// The hardware manager window with the cards it opens and polls.
class IHardwareManagerHost {
public:
    virtual ~IHardwareManagerHost() = default;
    // Reads the hardware profile under the registry key and opens the cards (the hidden
    // window is loaded on the way); wires the hardware lines in as HardwareServices. The
    // profile reader's own result.
    virtual bool ReadHardwareSettings(const std::string& RegistryKey) = 0;
    // Stops the 100 ms input and output pass.
    virtual void StopTimer() = 0;
    // Closes the cards and unloads the window. Nothing when not loaded.
    virtual void Unload() = 0;
};
