// The legacy driver calls on the simulated cards of SimulatedCards.ini: inputs read from the
// file as it stands, outputs written back into it, and the failures the file injects.
#pragma once

#include "devices/ILegacyDioDriver.h"
#include "devices/cSimulatedCards.h"

#include <map>

class cSimulatedDioDriver : public ILegacyDioDriver {
public:
    // True when the file describes the device.
    bool Simulates(int32_t deviceNumber);

    int32_t DriverLoadError(int32_t deviceNumber) override;
    int32_t DRV_DeviceOpen(int32_t deviceNumber, int32_t& handle) override;
    int32_t DRV_DeviceClose(int32_t handle) override;
    int32_t DRV_DeviceGetFeatures(int32_t handle, DeviceFeatures& features) override;
    int32_t DRV_DioGetConfig(int32_t handle, std::array<int16_t, 10>& configurations) override;
    int32_t DRV_DioReadPortByte(int32_t handle, int16_t port, int16_t& value) override;
    int32_t DRV_DioWritePortByte(int32_t handle, int16_t port, int16_t mask, int16_t state) override;
    int32_t DRV_DioGetCurrentDOByte(int32_t handle, int16_t port, int16_t& value) override;
    // Only the codes of this driver's own failures have a text here; "" for any other.
    std::string DRV_GetErrorMessage(int32_t errorCode) override;

private:
    // The card behind an open handle as the file says now. False, with the code to give, when
    // the handle is not open or the card has gone from the file.
    bool CardOf(int32_t handle, SimulatedCard& card, int32_t& errorCode);

    cSimulatedCards m_cards;
    std::map<int32_t, int32_t> m_open; // handle -> device number
    int32_t m_nextHandle = 1;
};
