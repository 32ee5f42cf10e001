// The network manager as the program runs it.
#include "mainwindow/cProgramNetwork.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "hardware/Hardware3_FN.h"
#include "mainwindow/cMainWindow.h"
#include "network/cNetworkControl.h"
#include "network/cNetworkManager.h"

namespace {

// Null without settings, or when their network object is of another type. It is looked up at each
// use instead of being kept, so Unload can tell when the settings have gone.
cNetworkControl* NetworkSettings() {
    return Settings != nullptr ? dynamic_cast<cNetworkControl*>(Settings->NetworkControl.get()) : nullptr;
}

} // namespace

cProgramNetwork::cProgramNetwork(cMainWindow& mainWindow, IProgramTimer& timer)
    : m_mainWindow(mainWindow), m_timer(timer), m_mainWindowLink(mainWindow) {}

cProgramNetwork::~cProgramNetwork() {
    Unload();
}

void cProgramNetwork::Load() {
    // A second Load changes nothing; only after Unload is a new manager made.
    if (m_manager != nullptr) {
        return;
    }
    cNetworkControl* networkControl = NetworkSettings();
    if (networkControl == nullptr) {
        twGeneral::DebugLog("Exit cProgramNetwork:Load - No network settings", -1, 0);
        return;
    }
    m_manager = std::make_unique<cNetworkManager>(*networkControl);
    m_manager->MainWindow = &m_mainWindowLink;
    // The manager itself decides when its periodic timer starts, by calling this hook. The pass
    // looks at m_manager each time, since the timer holds this object and not the manager.
    m_manager->EnablePeriodicTimer = [this] {
        m_timer.Start(TimerIntervalMs, [this] {
            if (m_manager != nullptr) {
                m_manager->tmrPeriodic_Timer();
            }
        });
    };
    networkControl->HardwareLines = &m_hardwareLines;
    // A preset chosen by the input lines or by name re-points the links at once.
    networkControl->ConfigurationChanged = [this] {
        if (m_manager != nullptr) {
            m_manager->InitialiseNetworkSockets();
        }
    };
    m_mainWindowNetwork = std::make_unique<cMainWindowNetwork>(*m_manager);
    m_mainWindow.SetNetwork(m_mainWindowNetwork.get());
    NetworkServices = m_manager.get();
    // Raised last, so that the handler finds the main window, the settings and NetworkServices
    // already wired to the manager.
    if (ManagerLoaded) {
        ManagerLoaded(*m_manager);
    }
}

bool cProgramNetwork::LoadSettings() {
    return m_manager != nullptr && m_manager->LoadSettings();
}

bool cProgramNetwork::CheckHardwareNMBCD() {
    cNetworkControl* networkControl = NetworkSettings();
    // Asks the settings' network object, not the manager, but still answers False until Load has
    // made a manager.
    return m_manager != nullptr && networkControl != nullptr && networkControl->CheckHardwareNMBCD();
}

void cProgramNetwork::StopTimer() {
    m_timer.Stop();
}

void cProgramNetwork::Unload() {
    m_timer.Stop();
    if (m_manager == nullptr) {
        return;
    }
    // The window goes first: off the topmost band, letting go of the manager's events.
    if (ManagerUnloading) {
        // The manager is still whole and wired here, so the handler can use it while letting go.
        ManagerUnloading(*m_manager);
    }
    // Another object put in as NetworkServices since Load is left alone.
    if (NetworkServices == m_manager.get()) {
        NetworkServices = nullptr;
    }
    // The main window must drop its pointer before m_mainWindowNetwork, which it points to, is
    // destroyed below.
    m_mainWindow.SetNetwork(nullptr);
    // The settings' object is not owned here and may live on; left in place, these would point at
    // m_hardwareLines and call into this object after it has gone.
    if (cNetworkControl* networkControl = NetworkSettings()) {
        networkControl->HardwareLines = nullptr;
        networkControl->ConfigurationChanged = nullptr;
    }
    m_mainWindowNetwork.reset();
    // No settings change can re-open a link from here on; the links go down in their order.
    m_manager->CloseLinks();
    // Goes after m_mainWindowNetwork, which was built on this manager. From here Manager() gives
    // null and Load may run again.
    m_manager.reset();
}

void cProgramNetwork::MainWindowLink::UpdateNetMasterCaption() {
    m_mainWindow.UpdateNetMasterCaption();
}

bool cProgramNetwork::MainWindowLink::SetDisplayCartGroupRangeBase(int16_t NewBase, bool NotifyNetwork) {
    return m_mainWindow.Pages.SetDisplayCartGroupRangeBase(NewBase, NotifyNetwork);
}

int16_t cProgramNetwork::MainWindowLink::DisplayCartGroupRangeBase() const {
    return m_mainWindow.Pages.DisplayCartGroupRangeBase();
}

void cProgramNetwork::MainWindowLink::ToggleCartGroupRangeDisplay() {
    m_mainWindow.Pages.ToggleCartGroupRangeDisplay();
}

void cProgramNetwork::MainWindowLink::HideCartGroupRangeDisplay() {
    m_mainWindow.Pages.HideCartGroupRangeDisplay();
}

bool cProgramNetwork::MainWindowLink::CartGroupRangesVisible() const {
    return m_mainWindow.Pages.CartGroupRangesVisible();
}
