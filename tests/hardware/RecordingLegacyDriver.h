// A legacy driver that passes every call on to another and records it, to show which calls
// the hardware layer made and that it closed what it opened.
#pragma once

#include "devices/ILegacyDioDriver.h"

#include <string>
#include <vector>

// Each recorded call is added to Calls before it goes on to the wrapped driver, so an attempt
// shows up even when it fails, and the driver's result and output values come back unchanged.
// OpenHandles is kept beside the list: opening counts up, closing counts down, and 0 means that
// nothing was left open.
class RecordingLegacyDriver : public ILegacyDioDriver {
public:
    // The wrapped driver is held by reference and not owned, so it must outlive this object.
    explicit RecordingLegacyDriver(ILegacyDioDriver& driver) : m_driver(driver) {}

    // "LoadError <device>", "Open <device>", "Close", "Features", "Config", "Read <port>",
    // "Write <port>,<mask>,<state>", "CurrentDO <port>" ("Message" is not recorded).
    std::vector<std::string> Calls;
    int32_t OpenHandles = 0;

    int32_t DriverLoadError(int32_t deviceNumber) override {
        Calls.push_back("LoadError " + std::to_string(deviceNumber));
        return m_driver.DriverLoadError(deviceNumber);
    }
    int32_t DRV_DeviceOpen(int32_t deviceNumber, int32_t& handle) override {
        Calls.push_back("Open " + std::to_string(deviceNumber));
        const int32_t code = m_driver.DRV_DeviceOpen(deviceNumber, handle);
        // Only an open that returned 0 counts, since a failed one leaves nothing to close.
        OpenHandles += code == 0 ? 1 : 0;
        return code;
    }
    int32_t DRV_DeviceClose(int32_t handle) override {
        Calls.push_back("Close");
        const int32_t code = m_driver.DRV_DeviceClose(handle);
        // Any result but InvalidHandle counts as a close, so a close that reports another error
        // still lowers the number.
        OpenHandles -= code != LegacyDriverErrors::InvalidHandle ? 1 : 0;
        return code;
    }
    int32_t DRV_DeviceGetFeatures(int32_t handle, DeviceFeatures& features) override {
        Calls.push_back("Features");
        return m_driver.DRV_DeviceGetFeatures(handle, features);
    }
    int32_t DRV_DioGetConfig(int32_t handle, std::array<int16_t, 10>& configurations) override {
        Calls.push_back("Config");
        return m_driver.DRV_DioGetConfig(handle, configurations);
    }
    int32_t DRV_DioReadPortByte(int32_t handle, int16_t port, int16_t& value) override {
        Calls.push_back("Read " + std::to_string(port));
        return m_driver.DRV_DioReadPortByte(handle, port, value);
    }
    int32_t DRV_DioWritePortByte(int32_t handle, int16_t port, int16_t mask, int16_t state) override {
        Calls.push_back("Write " + std::to_string(port) + "," + std::to_string(mask) + "," +
                        std::to_string(state));
        return m_driver.DRV_DioWritePortByte(handle, port, mask, state);
    }
    int32_t DRV_DioGetCurrentDOByte(int32_t handle, int16_t port, int16_t& value) override {
        Calls.push_back("CurrentDO " + std::to_string(port));
        return m_driver.DRV_DioGetCurrentDOByte(handle, port, value);
    }
    // Asking for a text does not touch the device, so it stays out of the list.
    std::string DRV_GetErrorMessage(int32_t errorCode) override {
        return m_driver.DRV_GetErrorMessage(errorCode);
    }

private:
    ILegacyDioDriver& m_driver;
};
