// One DAQNavi control, an input control or an output control: bound to one device at a time,
// it reads or writes the device's 8-bit ports.
#pragma once

#include <cstdint>
#include <string>

// DAQNavi error codes the stand-in gives (the full table of texts is the hardware layer's).
namespace DAQNaviErrors {
constexpr int32_t Success = 0;
constexpr int32_t ParameterOutOfRange = static_cast<int32_t>(0xE0000001u);
constexpr int32_t FunctionNotSupported = static_cast<int32_t>(0xE0000008u);
constexpr int32_t DeviceNotExist = static_cast<int32_t>(0xE0000015u);
constexpr int32_t DeviceIOTimeout = static_cast<int32_t>(0xE000001Cu);
constexpr int32_t Undefined = static_cast<int32_t>(0xE000FFFFu);
} // namespace DAQNaviErrors

// The members of the control, each of which may fail by raising an error: every member
// gives 0, or the number of the error it raised (an errno value). A member that raised
// leaves the control as it was, except where said. The port members also give a DAQNavi
// error code, which means nothing when they raised.
class IDAQNaviControl {
public:
    // Mode of SelectDevice: an input control reads, an output control writes.
    static constexpr int32_t ModeRead = 0;
    static constexpr int32_t ModeWrite = 2;

    virtual ~IDAQNaviControl() = default;

    // True while a device is bound to the control.
    virtual bool Initialized() const = 0;
    // Binds the control to the device (releasing any other first). On an error the control is
    // left unbound.
    virtual int32_t SelectDevice(int32_t deviceNumber, int32_t mode) = 0;
    // The bound device's number and description; -1 and empty while none is bound.
    virtual int32_t ReadSelection(int32_t& deviceNumber, std::string& description) = 0;
    // Unbinds the control; an unbound control stays so.
    virtual int32_t Release() = 0;
    // The number of channels of the bound device in the control's direction.
    virtual int32_t ChannelCount(int32_t& count) = 0;
    // Reads one port of an input control.
    virtual int32_t ReadPort(int32_t port, uint8_t& data, int32_t& errorCode) = 0;
    // Writes one port of an output control.
    virtual int32_t WritePort(int32_t port, uint8_t data, int32_t& errorCode) = 0;
};
