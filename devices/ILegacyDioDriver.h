// The legacy driver calls of the digital I/O cards: open and close a device, ask its features
// and port configurations, read and write its 8-bit ports, and the texts of its error codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The part of a device's features record that the program reads.
struct DeviceFeatures {
    int32_t BoardId = 0;       // the board identifier
    int16_t MaxDOChannels = 0; // digital-output channels
    int16_t MaxDIChannels = 0; // digital-input channels
};

// Error codes of the driver calls; 0 is success. Codes from a comedi call carry comedi's
// own error number above ComediBase.
namespace LegacyDriverErrors {
constexpr int32_t InvalidHandle = 4100;
constexpr int32_t InvalidPort = 4101;
constexpr int32_t NoDigitalIO = 4102;
constexpr int32_t StoreNotWritten = 4103;
constexpr int32_t NotConfigurable = 4104;
constexpr int32_t DeviceNotFound = 4122;
constexpr int32_t ComediBase = 0x10000;
} // namespace LegacyDriverErrors

// Port configurations of boards whose ports are set one by one: 0 input, 1 output, 3 the low
// four channels input and the high four output, 4 the other way round; 2 a port whose
// channels are mixed otherwise, -1 no port.
namespace PortConfigurations {
constexpr int16_t Input = 0;
constexpr int16_t Output = 1;
constexpr int16_t Mixed = 2;
constexpr int16_t LowInHighOut = 3;
constexpr int16_t LowOutHighIn = 4;
constexpr int16_t None = -1;
constexpr bool DrivesOutputs(int16_t configuration) {
    return configuration == Output || configuration == LowInHighOut || configuration == LowOutHighIn;
}
} // namespace PortConfigurations

// Board identifiers whose ports are configured one by one as inputs or outputs. On them the
// ports are numbered across the board (the output ports follow the input ports), and the
// device reports its port configurations; on any other board the input and the output ports
// are numbered each from 0.
constexpr bool LegacyBoardHasConfiguredPorts(int32_t boardId) {
    return boardId == 6 || boardId == 8 || boardId == 9 || boardId == 39;
}

// One driver for every device number. Handles are never 0; a call with a handle that is not
// open gives InvalidHandle. No call blocks.
class ILegacyDioDriver {
public:
    virtual ~ILegacyDioDriver() = default;

    // Whether the driver can be called at all for the device: 0, or the error number (an
    // errno value) that every call for it would fail with before reaching the device.
    virtual int32_t DriverLoadError(int32_t deviceNumber) = 0;

    // Opens the device and gives its handle (0 when it did not open).
    virtual int32_t DRV_DeviceOpen(int32_t deviceNumber, int32_t& handle) = 0;
    // Closes the device; the handle is not open any more, whatever the result.
    virtual int32_t DRV_DeviceClose(int32_t handle) = 0;
    virtual int32_t DRV_DeviceGetFeatures(int32_t handle, DeviceFeatures& features) = 0;
    // The configurations of ports 0..9 (PortConfigurations).
    virtual int32_t DRV_DioGetConfig(int32_t handle, std::array<int16_t, 10>& configurations) = 0;
    // The levels of the port's channels, bit k being the port's channel k.
    virtual int32_t DRV_DioReadPortByte(int32_t handle, int16_t port, int16_t& value) = 0;
    // Drives the port's channels whose bit is set in the mask to the levels of state.
    virtual int32_t DRV_DioWritePortByte(int32_t handle, int16_t port, int16_t mask, int16_t state) = 0;
    // The levels the device is driving on an output port. The port counts the output ports
    // only: port p is the board's p-th port that drives outputs.
    virtual int32_t DRV_DioGetCurrentDOByte(int32_t handle, int16_t port, int16_t& value) = 0;
    // The text of an error code, in English; callers keep at most 80 characters of it.
    virtual std::string DRV_GetErrorMessage(int32_t errorCode) = 0;
};
