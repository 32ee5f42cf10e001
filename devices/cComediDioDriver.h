// The legacy driver calls on a digital I/O card of the Linux comedi driver framework: device
// number n is /dev/comedi<n>, its digital subdevices are cut into ports of eight channels.
//
// A card with digital-input or digital-output subdevices (isolated input and output cards)
// is a board whose input and output ports are numbered each from 0: the first DI subdevice
// gives the input ports, the first DO subdevice the output ports, board identifier 0. A card
// with only a configurable digital I/O subdevice (8255-style) is a board whose ports are
// configured one by one: its ports are numbered across the subdevice, each port's
// configuration comes from its channels' directions, board identifier 8.
#pragma once

#include "devices/ComediCalls.h"
#include "devices/ILegacyDioDriver.h"

#include <map>
#include <string>

class cComediDioDriver : public ILegacyDioDriver {
public:
    static constexpr int32_t BoardIdSeparatePorts = 0;
    static constexpr int32_t BoardIdConfiguredPorts = 8;

    explicit cComediDioDriver(ComediCalls calls = ComediCalls::System());
    ~cComediDioDriver() override;
    cComediDioDriver(const cComediDioDriver&) = delete;
    cComediDioDriver& operator=(const cComediDioDriver&) = delete;

    // /dev/comedi + the device number.
    static std::string DevicePath(int32_t deviceNumber);

    int32_t DriverLoadError(int32_t deviceNumber) override;
    int32_t DRV_DeviceOpen(int32_t deviceNumber, int32_t& handle) override;
    int32_t DRV_DeviceClose(int32_t handle) override;
    int32_t DRV_DeviceGetFeatures(int32_t handle, DeviceFeatures& features) override;
    int32_t DRV_DioGetConfig(int32_t handle, std::array<int16_t, 10>& configurations) override;
    int32_t DRV_DioReadPortByte(int32_t handle, int16_t port, int16_t& value) override;
    int32_t DRV_DioWritePortByte(int32_t handle, int16_t port, int16_t mask, int16_t state) override;
    int32_t DRV_DioGetCurrentDOByte(int32_t handle, int16_t port, int16_t& value) override;
    // The text of a code from a comedi call (ComediBase + comedi's error number); "" for any
    // other code.
    std::string DRV_GetErrorMessage(int32_t errorCode) override;

private:
    struct Subdevice {
        int Number = -1; // -1: the card has none
        int Channels = 0;
    };
    struct Device {
        comedi_t* Handle = nullptr;
        std::string Path;
        bool ConfiguredPorts = false;
        Subdevice Inputs;  // DI, or the DIO subdevice of a board with configured ports
        Subdevice Outputs; // DO, or the same DIO subdevice
    };

    Device* Find(int32_t handle);
    // The code of the comedi call that just failed.
    int32_t LastError() const;
    // The configuration of one port of the DIO subdevice.
    int32_t PortConfiguration(const Device& device, int16_t port, int16_t& configuration);
    int32_t ReadPort(const Device& device, const Subdevice& subdevice, int16_t port, int16_t& value);

    ComediCalls m_calls;
    std::map<int32_t, Device> m_open;
    int32_t m_nextHandle = 1;
};
