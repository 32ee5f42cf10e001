// The network manager as the program runs it: the manager made with the settings' network
// object, wired to the main window (its status bar and split-group page, both ways), to the
// hardware lines that choose a master preset, and in as NetworkServices; its 2-second timer.
#pragma once

#include "mainwindow/IProgramParts.h"
#include "mainwindow/cMainWindowNetwork.h"
#include "mainwindow/cNetworkHardwareLines.h"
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

    // The window that hosts the manager comes and goes with it: raised at the end of Load,
    // and first thing at Unload, before the settings let go and the links close.
    std::function<void(cNetworkManager&)> ManagerLoaded;
    std::function<void(cNetworkManager&)> ManagerUnloading;

    // The manager while loaded, else null.
    cNetworkManager* Manager() const { return m_manager.get(); }

    // The network manager as the main window's commands use it; null while not loaded.
    IMainWindowNetwork* MainWindowNetwork() const { return m_mainWindowNetwork.get(); }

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


    cMainWindow& m_mainWindow;
    IProgramTimer& m_timer;
    MainWindowLink m_mainWindowLink;
    cNetworkHardwareLines m_hardwareLines;
    std::unique_ptr<cNetworkManager> m_manager;
    std::unique_ptr<cMainWindowNetwork> m_mainWindowNetwork;
};
