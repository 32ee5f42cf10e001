// The program's automation loop and hardware actions.
#include "app/cProgramAutomation.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "mainwindow/cProgramNetwork.h"
#include "network/cNetworkControl.h"

// Passes timer ticks and hardware callbacks on to an automation loop and a hardware action object,
// which are made by the first call that finds everything they need. A tick or hardware call that
// comes before that is dropped, not queued, and the next one tries again.
cProgramAutomation::cProgramAutomation(cMainWindow& mainWindow, cProgramNetwork& network)
    : m_mainWindow(mainWindow), m_network(network) {}

bool cProgramAutomation::Ready() {
    // The loop stands for both objects: they are made together below, so one test covers the two.
    if (m_loop != nullptr) {
        return true;
    }
    // Null both while Settings is unset and while its network control is of another class; either
    // way the call counts as too early.
    auto* networkControl =
        Settings != nullptr ? dynamic_cast<cNetworkControl*>(Settings->NetworkControl.get()) : nullptr;
    IMainWindowNetwork* network = m_network.MainWindowNetwork();
    if (Splits == nullptr || networkControl == nullptr || network == nullptr) {
        return false;
    }
    m_loop = std::make_unique<cAutomationLoop>(*Settings, *Splits, m_mainWindow, *network);
    m_actions = std::make_unique<cHardwareActions>(*Settings, *networkControl, Splits, m_mainWindow, *network);
    return true;
}

void cProgramAutomation::Tick() {
    if (Ready()) {
        m_loop->tmrPeriodic_Timer();
    }
}

void cProgramAutomation::SettingsApplied() {
    // Makes no loop of its own.
    if (m_loop != nullptr) {
        m_loop->SettingsApplied();
    }
}

void cProgramAutomation::ProcessHardware(int16_t CardNumber, int16_t LineNumber) {
    if (Ready()) {
        m_actions->ProcessHardware(CardNumber, LineNumber);
    }
}

void cProgramAutomation::ProcessAnalogueLine(int16_t CardNumber, int16_t LineNumber) {
    if (Ready()) {
        m_actions->ProcessAnalogueLine(CardNumber, LineNumber);
    }
}

void cProgramAutomation::PreSetHardware(int16_t CardNumber, int16_t LineNumber, int32_t& NewValue, bool& Cancel) {
    // Until Ready succeeds, NewValue and Cancel go back to the caller unchanged.
    if (Ready()) {
        m_actions->PreSetHardware(CardNumber, LineNumber, NewValue, Cancel);
    }
}

void cProgramAutomation::PostSetHardware(int16_t CardNumber, int16_t LineNumber, int32_t LineValue) {
    if (Ready()) {
        m_actions->PostSetHardware(CardNumber, LineNumber, LineValue);
    }
}
