// The legacy driver of the digital I/O cards: simulated cards and comedi cards by device number.
#include "devices/cLegacyDioDriver.h"

#include "platform/GeneralHelper.h"

// Routes each legacy driver call to the simulated or the comedi backend. DRV_DeviceOpen chooses
// once, by device number, and records the backend together with its handle in m_open; later calls
// follow that entry, so an open device stays with its backend until it is closed. A handle not
// found there gives InvalidHandle without reaching a backend. Error codes are not tied to a
// device, so their texts are looked up here first and then in both backends.
cLegacyDioDriver::cLegacyDioDriver(ComediCalls comedi) : m_comedi(std::move(comedi)) {}

const cLegacyDioDriver::OpenDevice* cLegacyDioDriver::Find(int32_t handle) const {
    const auto found = m_open.find(handle);
    return found == m_open.end() ? nullptr : &found->second;
}

int32_t cLegacyDioDriver::DriverLoadError(int32_t deviceNumber) {
    // There is no handle yet, so the backend is picked by the same test that DRV_DeviceOpen uses.
    return m_simulated.Simulates(deviceNumber) ? m_simulated.DriverLoadError(deviceNumber)
                                               : m_comedi.DriverLoadError(deviceNumber);
}

int32_t cLegacyDioDriver::DRV_DeviceOpen(int32_t deviceNumber, int32_t& handle) {
    handle = 0;
    // The cast gives both branches a common pointer type. The pointer refers to a member of this
    // object and owns nothing.
    ILegacyDioDriver* backend =
        m_simulated.Simulates(deviceNumber) ? static_cast<ILegacyDioDriver*>(&m_simulated) : &m_comedi;
    int32_t backendHandle = 0;
    const int32_t code = backend->DRV_DeviceOpen(deviceNumber, backendHandle);
    if (code != 0) {
        return code;
    }
    // Each backend numbers its handles on its own, so both may hand out the same value; a separate
    // number keeps their devices apart.
    while (m_nextHandle == 0 || m_open.count(m_nextHandle) != 0) {
        ++m_nextHandle;
    }
    handle = m_nextHandle++;
    m_open[handle] = OpenDevice{backend, backendHandle};
    return 0;
}

int32_t cLegacyDioDriver::DRV_DeviceClose(int32_t handle) {
    const auto found = m_open.find(handle);
    if (found == m_open.end()) {
        return LegacyDriverErrors::InvalidHandle;
    }
    // Copied because erasing destroys the entry. The handle is forgotten even if the backend's
    // close fails.
    const OpenDevice device = found->second;
    m_open.erase(found);
    return device.Backend->DRV_DeviceClose(device.BackendHandle);
}

int32_t cLegacyDioDriver::DRV_DeviceGetFeatures(int32_t handle, DeviceFeatures& features) {
    const OpenDevice* device = Find(handle);
    return device == nullptr ? LegacyDriverErrors::InvalidHandle
                             : device->Backend->DRV_DeviceGetFeatures(device->BackendHandle, features);
}

int32_t cLegacyDioDriver::DRV_DioGetConfig(int32_t handle, std::array<int16_t, 10>& configurations) {
    const OpenDevice* device = Find(handle);
    return device == nullptr ? LegacyDriverErrors::InvalidHandle
                             : device->Backend->DRV_DioGetConfig(device->BackendHandle, configurations);
}

int32_t cLegacyDioDriver::DRV_DioReadPortByte(int32_t handle, int16_t port, int16_t& value) {
    const OpenDevice* device = Find(handle);
    return device == nullptr ? LegacyDriverErrors::InvalidHandle
                             : device->Backend->DRV_DioReadPortByte(device->BackendHandle, port, value);
}

int32_t cLegacyDioDriver::DRV_DioWritePortByte(int32_t handle, int16_t port, int16_t mask, int16_t state) {
    const OpenDevice* device = Find(handle);
    return device == nullptr
               ? LegacyDriverErrors::InvalidHandle
               : device->Backend->DRV_DioWritePortByte(device->BackendHandle, port, mask, state);
}

int32_t cLegacyDioDriver::DRV_DioGetCurrentDOByte(int32_t handle, int16_t port, int16_t& value) {
    const OpenDevice* device = Find(handle);
    return device == nullptr ? LegacyDriverErrors::InvalidHandle
                             : device->Backend->DRV_DioGetCurrentDOByte(device->BackendHandle, port, value);
}

std::string cLegacyDioDriver::DRV_GetErrorMessage(int32_t errorCode) {
    // The shared codes are answered here, so their wording is the same whichever backend returned
    // them.
    switch (errorCode) {
    case 0:
        return "The operation completed successfully";
    case LegacyDriverErrors::InvalidHandle:
        return "The device handle is not valid";
    case LegacyDriverErrors::InvalidPort:
        return "The port number is out of range";
    case LegacyDriverErrors::NoDigitalIO:
        return "The device has no digital input or output";
    case LegacyDriverErrors::NotConfigurable:
        return "The device's ports cannot be configured";
    case LegacyDriverErrors::DeviceNotFound:
        return "The device was not found";
    default:
        break;
    }
    // The first text that is not empty wins, with the simulated backend asked first.
    // StoreNotWritten is not among the cases above, so it too is left to the backends. The casts
    // give the braced list a single element type.
    for (ILegacyDioDriver* backend :
         {static_cast<ILegacyDioDriver*>(&m_simulated), static_cast<ILegacyDioDriver*>(&m_comedi)}) {
        const std::string text = backend->DRV_GetErrorMessage(errorCode);
        if (!text.empty()) {
            return text;
        }
    }
    return "Unknown error code " + GeneralHelper::LongToText(errorCode);
}
