// The legacy driver of the digital I/O cards: a device number that SimulatedCards.ini names
// is a simulated card, any other is the comedi card /dev/comedi<n>. Handles are this
// driver's own, whichever card is behind them.
#pragma once

#include "devices/ILegacyDioDriver.h"
#include "devices/cComediDioDriver.h"
#include "devices/cSimulatedDioDriver.h"

#include <map>

class cLegacyDioDriver : public ILegacyDioDriver {
public:
    explicit cLegacyDioDriver(ComediCalls comedi = ComediCalls::System());

    // How many devices are open now (handles given and not closed).
    int32_t OpenDeviceCount() const { return static_cast<int32_t>(m_open.size()); }

    int32_t DriverLoadError(int32_t deviceNumber) override;
    int32_t DRV_DeviceOpen(int32_t deviceNumber, int32_t& handle) override;
    int32_t DRV_DeviceClose(int32_t handle) override;
    int32_t DRV_DeviceGetFeatures(int32_t handle, DeviceFeatures& features) override;
    int32_t DRV_DioGetConfig(int32_t handle, std::array<int16_t, 10>& configurations) override;
    int32_t DRV_DioReadPortByte(int32_t handle, int16_t port, int16_t& value) override;
    int32_t DRV_DioWritePortByte(int32_t handle, int16_t port, int16_t mask, int16_t state) override;
    int32_t DRV_DioGetCurrentDOByte(int32_t handle, int16_t port, int16_t& value) override;
    std::string DRV_GetErrorMessage(int32_t errorCode) override;

private:
    struct OpenDevice {
        ILegacyDioDriver* Backend = nullptr;
        int32_t BackendHandle = 0;
    };
    const OpenDevice* Find(int32_t handle) const;

    cSimulatedDioDriver m_simulated;
    cComediDioDriver m_comedi;
    std::map<int32_t, OpenDevice> m_open;
    int32_t m_nextHandle = 1;
};
