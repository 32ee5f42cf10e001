// The hardware settings dialog's view of the program's hardware layer: Cards, Hardware3_FN
// and the running hardware manager.
#pragma once

#include "hardwaresettings/IHardwareSettingsLayer.h"

class cHardwareManager3;

class cHardwareSettingsLayer : public IHardwareSettingsLayer {
public:
    // The manager may be null (no cards are opened then, and a reload fails).
    explicit cHardwareSettingsLayer(cHardwareManager3* manager) : m_manager(manager) {}

    const HardwareCard& Card(int16_t number) override;
    void SetCard(int16_t number, const HardwareCard& card) override;
    bool GetNumberHardwareLines(HardwareCard& card, bool silent) override;
    std::string DAQNaviDeviceName(int32_t deviceNumber) override;
    bool WriteHardwareSettings(const std::string& registryKey) override;
    bool ReadHardwareSettings(const std::string& registryKey, bool silent) override;
    void SetCheckingEnabled(bool enabled) override;
    bool LoadSettings(bool enableChecking) override;

private:
    cHardwareManager3* m_manager;
};
