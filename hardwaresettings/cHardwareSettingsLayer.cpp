// The hardware settings dialog's view of the program's hardware layer.
#include "hardwaresettings/cHardwareSettingsLayer.h"

#include "hardware/cHardwareManager3.h"

// Passes the dialog's requests on to the global Cards, the Hardware3_FN functions and the hardware
// manager, and keeps no state beyond the manager pointer. Card gives a reference into Cards
// itself, so a SetCard on the same number changes what an earlier caller still holds.
const HardwareCard& cHardwareSettingsLayer::Card(int16_t number) {
    return Cards(static_cast<std::size_t>(number));
}

void cHardwareSettingsLayer::SetCard(int16_t number, const HardwareCard& card) {
    Cards(static_cast<std::size_t>(number)) = card;
}

bool cHardwareSettingsLayer::GetNumberHardwareLines(HardwareCard& card, bool silent) {
    return Hardware3_FN::GetNumberHardwareLines(card, silent);
}

std::string cHardwareSettingsLayer::DAQNaviDeviceName(int32_t deviceNumber) {
    std::string description;
    Hardware3_FN::GetDAQNaviDeviceName(deviceNumber, description);
    return description;
}

bool cHardwareSettingsLayer::WriteHardwareSettings(const std::string& registryKey) {
    return Hardware3_FN::WriteHardwareSettings(registryKey);
}

bool cHardwareSettingsLayer::ReadHardwareSettings(const std::string& registryKey, bool silent) {
    return Hardware3_FN::ReadHardwareSettings(registryKey, silent);
}

void cHardwareSettingsLayer::SetCheckingEnabled(bool enabled) {
    // With no manager there is no poll to switch, and the call passes without a word; LoadSettings
    // reports the same case as False.
    if (m_manager != nullptr) {
        m_manager->SetCheckingEnabled(enabled);
    }
}

bool cHardwareSettingsLayer::LoadSettings(bool enableChecking) {
    if (m_manager == nullptr) {
        return false;
    }
    m_manager->LoadSettings(enableChecking);
    return m_manager->CheckingEnabled() == enableChecking;
}
