// The program's automation: the main window's 100 ms loop and its hardware input actions,
// made once the settings store and the coordinator exist, and registered as the one hardware
// callback for the program's whole run.
#pragma once

#include "hardware/IHardware3Callback.h"
#include "mainwindow/cAutomationLoop.h"
#include "mainwindow/cHardwareActions.h"

#include <memory>

class cMainWindow;
class cProgramNetwork;

class cProgramAutomation : public IHardware3Callback {
public:
    cProgramAutomation(cMainWindow& mainWindow, cProgramNetwork& network);

    // The 100 ms tick of the automation timer.
    void Tick();
    // The settings were applied again.
    void SettingsApplied();

    // ---- IHardware3Callback: the main window's actions, once they can run ----
    void ProcessHardware(int16_t CardNumber, int16_t LineNumber) override;
    void ProcessAnalogueLine(int16_t CardNumber, int16_t LineNumber) override;
    void PreSetHardware(int16_t CardNumber, int16_t LineNumber, int32_t& NewValue, bool& Cancel) override;
    void PostSetHardware(int16_t CardNumber, int16_t LineNumber, int32_t LineValue) override;

private:
    // Makes the loop and the actions when everything they stand on exists; False before.
    bool Ready();

    cMainWindow& m_mainWindow;
    cProgramNetwork& m_network;
    std::unique_ptr<cAutomationLoop> m_loop;
    std::unique_ptr<cHardwareActions> m_actions;
};
