// The network manager as the program runs it: the manager made with the settings' network
// object, wired to the main window (its status bar and split-group page, both ways), to the
// hardware lines that choose a master preset, and in as NetworkServices; its 2-second timer.
#pragma once

#include "mainwindow/IProgramParts.h"
#include "mainwindow/cMainWindowNetwork.h"
#include "network/INetworkHardwareLines.h"
#include "network/INetworkMainWindow.h"

#include <functional>
#include <memory>

class cMainWindow;
class cNetworkManager;

class cProgramNetwork : public INetworkManagerHost {
public:
    static constexpr int32_t TimerIntervalMs = 2000;

    cProgramNetwork(cMainWindow& mainWindow, IProgramTimer& timer);
    ~cProgramNetwork() override;
    cProgramNetwork(const cProgramNetwork&) = delete;
    cProgramNetwork& operator=(const cProgramNetwork&) = delete;

    void Load() override;
    bool LoadSettings() override;
    bool CheckHardwareNMBCD() override;
    void StopTimer() override;
    void Unload() override;

    // The manager while loaded, else null.
    cNetworkManager* Manager() const { return m_manager.get(); }

    // ---- Hooks the program plugs in ----

    // Called with the manager right after it is made, before any link opens: the command
    // interpreter is wired in here.
    std::function<void(cNetworkManager&)> ManagerLoaded;
    // The manager's 2-second timer (the serial master link's watchdog); unset, it ticks idle.
    std::function<void()> TimerTick;

private:
    // The main window as the network manager calls it.
    class MainWindowLink : public INetworkMainWindow {
    public:
        explicit MainWindowLink(cMainWindow& mainWindow) : m_mainWindow(mainWindow) {}
        void UpdateNetMasterCaption() override;
        bool SetDisplayCartGroupRangeBase(int16_t NewBase, bool NotifyNetwork) override;
        int16_t DisplayCartGroupRangeBase() const override;
        void ToggleCartGroupRangeDisplay() override;
        void HideCartGroupRangeDisplay() override;
        bool CartGroupRangesVisible() const override;

    private:
        cMainWindow& m_mainWindow;
    };

    // The lines of the hardware cards as the network settings read them.
    class HardwareLines : public INetworkHardwareLines {
    public:
        std::vector<Line> CardLines(int16_t cardNumber) override;
    };

    cMainWindow& m_mainWindow;
    IProgramTimer& m_timer;
    MainWindowLink m_mainWindowLink;
    HardwareLines m_hardwareLines;
    std::unique_ptr<cNetworkManager> m_manager;
    std::unique_ptr<cMainWindowNetwork> m_mainWindowNetwork;
};
