// The legacy driver calls on a comedi digital I/O card.
#include "devices/cComediDioDriver.h"

#include "devices/DeviceTrace.h"
#include "platform/GeneralHelper.h"

#include <algorithm>
#include <cerrno>

namespace {

// Maps the 8-bit port calls onto channels of comedi subdevices. Opening a device finds its digital
// subdevices and stores them in m_open under a handle issued here; the calls that take a handle
// look it up there and give InvalidHandle before touching the card. Port p covers channels 8p to
// 8p + 7 of its subdevice, so port 2 starts at channel 16. On a board with configured ports the
// directions are asked of the card each time they are needed and are not kept. A failed read,
// write or direction query comes back as ComediBase plus comedi's error number.
constexpr int kChannelsPerPort = 8;

// The bits of the port's channels that exist: a last port may have fewer than eight.
unsigned int PresentBits(int channels, int16_t port) {
    // With 20 channels, port 2 has 20 - 16 = 4 left and gets 0x0F, while port 3 has -4 and gets 0.
    const int present = channels - port * kChannelsPerPort;
    // Returning here also bounds the shift below: on port 0 of a 32-channel subdevice it would
    // otherwise shift by the full width of an unsigned int, which is undefined.
    if (present >= kChannelsPerPort) {
        return 0xFFu;
    }
    return present <= 0 ? 0u : (1u << present) - 1u;
}

} // namespace

cComediDioDriver::cComediDioDriver(ComediCalls calls) : m_calls(std::move(calls)) {}

cComediDioDriver::~cComediDioDriver() {
    // Closes what callers left open. The map holds plain comedi_t pointers, so erasing an entry
    // alone would not close its device.
    for (auto& [handle, device] : m_open) {
        m_calls.Close(device.Handle);
    }
}

std::string cComediDioDriver::DevicePath(int32_t deviceNumber) {
    return "/dev/comedi" + GeneralHelper::LongToText(deviceNumber);
}

cComediDioDriver::Device* cComediDioDriver::Find(int32_t handle) {
    const auto found = m_open.find(handle);
    return found == m_open.end() ? nullptr : &found->second;
}

// Must run straight after the failing call, before another comedi call can replace the error
// number. A number of 0 or less becomes EIO, so a failure can't be mistaken for success or for one
// of the driver's own codes; error 5 gives 0x10005.
int32_t cComediDioDriver::LastError() const {
    const int number = m_calls.Errno();
    return LegacyDriverErrors::ComediBase + (number > 0 ? number : EIO);
}

int32_t cComediDioDriver::DriverLoadError(int32_t) {
    // comedilib is part of the program; whether a card is there shows when it is opened.
    return 0;
}

int32_t cComediDioDriver::DRV_DeviceOpen(int32_t deviceNumber, int32_t& handle) {
    // Cleared before any check, so each early return leaves the caller with 0, which is not a
    // valid handle.
    handle = 0;
    if (deviceNumber < 0) {
        return LegacyDriverErrors::DeviceNotFound;
    }
    Device device;
    device.Path = DevicePath(deviceNumber);
    device.Handle = m_calls.Open(device.Path.c_str());
    if (device.Handle == nullptr) {
        // Kept in a variable so that the traced text and the returned code describe the same
        // failure.
        const int number = m_calls.Errno();
        DeviceTrace::Trace("comedi: " + device.Path + " could not be opened: " +
                               std::string(m_calls.StrError(number) ? m_calls.StrError(number) : ""),
                           5);
        // These three mean there is no such node or no device behind it. Other causes keep their
        // number, so a refused permission (EACCES, 13) gives 0x1000D.
        if (number == ENOENT || number == ENODEV || number == ENXIO) {
            return LegacyDriverErrors::DeviceNotFound;
        }
        return LegacyDriverErrors::ComediBase + (number > 0 ? number : EIO);
    }
    // Searches from subdevice 0, so the first one of the type wins. A failed channel count is
    // stored as 0, which puts every port of that subdevice out of range for later reads and
    // writes.
    const auto subdevice = [&](int type) {
        Subdevice found;
        found.Number = m_calls.FindSubdeviceByType(device.Handle, type, 0);
        if (found.Number >= 0) {
            const int channels = m_calls.ChannelCount(device.Handle, static_cast<unsigned int>(found.Number));
            found.Channels = channels > 0 ? channels : 0;
        }
        return found;
    };
    device.Inputs = subdevice(COMEDI_SUBD_DI);
    device.Outputs = subdevice(COMEDI_SUBD_DO);
    // A configurable subdevice is used only when both fixed kinds are absent. A card with inputs
    // but no DO subdevice keeps Outputs.Number at -1, and writes to it give InvalidPort.
    if (device.Inputs.Number < 0 && device.Outputs.Number < 0) {
        const Subdevice configurable = subdevice(COMEDI_SUBD_DIO);
        if (configurable.Number < 0) {
            DeviceTrace::Trace("comedi: " + device.Path + " has no digital input or output", 5);
            // The device is not in m_open yet, so the destructor would not close it.
            m_calls.Close(device.Handle);
            return LegacyDriverErrors::NoDigitalIO;
        }
        device.ConfiguredPorts = true;
        // Both members name the one subdevice, so reading port n and writing port n reach the same
        // eight channels.
        device.Inputs = configurable;
        device.Outputs = configurable;
    }

    const char* board = m_calls.BoardName(device.Handle);
    if (device.ConfiguredPorts) {
        DeviceTrace::Trace("comedi: " + device.Path + " (" + (board ? board : "") +
                               "): configurable digital I/O on subdevice " +
                               GeneralHelper::LongToText(device.Inputs.Number) + " (" +
                               GeneralHelper::LongToText(device.Inputs.Channels) + " channels)",
                           10);
    } else {
        DeviceTrace::Trace("comedi: " + device.Path + " (" + (board ? board : "") +
                               "): inputs on subdevice " + GeneralHelper::LongToText(device.Inputs.Number) +
                               " (" + GeneralHelper::LongToText(device.Inputs.Channels) +
                               " channels), outputs on subdevice " +
                               GeneralHelper::LongToText(device.Outputs.Number) + " (" +
                               GeneralHelper::LongToText(device.Outputs.Channels) + " channels)",
                           10);
    }
    // Skips 0 and numbers still in use, so a new device can't replace an open entry.
    while (m_nextHandle == 0 || m_open.count(m_nextHandle) != 0) {
        ++m_nextHandle;
    }
    handle = m_nextHandle++;
    m_open[handle] = device;
    return 0;
}

int32_t cComediDioDriver::DRV_DeviceClose(int32_t handle) {
    const auto found = m_open.find(handle);
    if (found == m_open.end()) {
        return LegacyDriverErrors::InvalidHandle;
    }
    // Copied out first because erasing destroys the Device. The entry goes before the close, so
    // the handle is dead even when comedi reports a failure.
    comedi_t* device = found->second.Handle;
    m_open.erase(found);
    return m_calls.Close(device) < 0 ? LastError() : 0;
}

// Asks the direction of each channel the port has, collects the outputs in a bit mask and
// classifies the mask. When a query fails, configuration keeps the caller's value.
int32_t cComediDioDriver::PortConfiguration(const Device& device, int16_t port, int16_t& configuration) {
    const int first = port * kChannelsPerPort;
    const int channels = device.Inputs.Channels;
    // A port past the end is not an error. This lets DRV_DioGetConfig fill all ten entries on a
    // small board: 24 channels give ports 0 to 2 a configuration and ports 3 to 9 None.
    if (first >= channels) {
        configuration = PortConfigurations::None;
        return 0;
    }
    unsigned int outputs = 0; // bit k: channel first + k drives an output
    const int present = std::min(kChannelsPerPort, channels - first);
    for (int k = 0; k < present; ++k) {
        unsigned int direction = COMEDI_INPUT;
        if (m_calls.DioGetConfig(device.Handle, static_cast<unsigned int>(device.Inputs.Number),
                                 static_cast<unsigned int>(first + k), &direction) < 0) {
            return LastError();
        }
        if (direction == COMEDI_OUTPUT) {
            outputs |= 1u << k;
        }
    }
    const unsigned int all = PresentBits(channels, port);
    // The order matters on a short last port. With four channels, all is 0x0F, so four outputs
    // make it Output; the two half-and-half cases apply only to a full port, where 0xF0 means
    // channels 4 to 7 drive outputs.
    if (outputs == 0) {
        configuration = PortConfigurations::Input;
    } else if (outputs == all) {
        configuration = PortConfigurations::Output;
    } else if (present == kChannelsPerPort && outputs == 0xF0u) {
        configuration = PortConfigurations::LowInHighOut;
    } else if (present == kChannelsPerPort && outputs == 0x0Fu) {
        configuration = PortConfigurations::LowOutHighIn;
    } else {
        configuration = PortConfigurations::Mixed;
    }
    return 0;
}

int32_t cComediDioDriver::DRV_DeviceGetFeatures(int32_t handle, DeviceFeatures& features) {
    const Device* device = Find(handle);
    if (device == nullptr) {
        return LegacyDriverErrors::InvalidHandle;
    }
    if (!device->ConfiguredPorts) {
        features.BoardId = BoardIdSeparatePorts;
        features.MaxDIChannels = static_cast<int16_t>(device->Inputs.Channels);
        features.MaxDOChannels = static_cast<int16_t>(device->Outputs.Channels);
        return 0;
    }
    // The channel counts of a configurable subdevice follow its ports' configurations.
    int32_t inputs = 0;
    int32_t outputs = 0;
    // For 24 channels set as Input, Output and LowInHighOut, this counts 8 + 4 = 12 inputs and 8 +
    // 4 = 12 outputs. A Mixed port adds to neither count, so the two may sum to less than the
    // subdevice's channels.
    for (int16_t port = 0; port * kChannelsPerPort < device->Inputs.Channels; ++port) {
        int16_t configuration = PortConfigurations::None;
        if (const int32_t code = PortConfiguration(*device, port, configuration); code != 0) {
            return code;
        }
        const int present = std::min(kChannelsPerPort, device->Inputs.Channels - port * kChannelsPerPort);
        if (configuration == PortConfigurations::Input) {
            inputs += present;
        } else if (configuration == PortConfigurations::Output) {
            outputs += present;
        } else if (configuration != PortConfigurations::Mixed) {
            // Only the two half-and-half configurations get here: the loop bound rules out None,
            // and PortConfiguration gives the halves only for full ports, so four and four is
            // exact.
            inputs += 4;
            outputs += 4;
        }
    }
    // Written only after every port has answered, so a failure above leaves the caller's record
    // unchanged.
    features.BoardId = BoardIdConfiguredPorts;
    features.MaxDIChannels = static_cast<int16_t>(inputs);
    features.MaxDOChannels = static_cast<int16_t>(outputs);
    return 0;
}

int32_t cComediDioDriver::DRV_DioGetConfig(int32_t handle, std::array<int16_t, 10>& configurations) {
    const Device* device = Find(handle);
    if (device == nullptr) {
        return LegacyDriverErrors::InvalidHandle;
    }
    if (!device->ConfiguredPorts) {
        // Fixed inputs and outputs have no configuration to report.
        return LegacyDriverErrors::NotConfigurable;
    }
    // Gathered in a local array so that a failure partway leaves the caller's configurations
    // untouched.
    std::array<int16_t, 10> found{};
    for (std::size_t port = 0; port < found.size(); ++port) {
        if (const int32_t code = PortConfiguration(*device, static_cast<int16_t>(port), found[port]);
            code != 0) {
            return code;
        }
    }
    configurations = found;
    return 0;
}

int32_t cComediDioDriver::ReadPort(const Device& device, const Subdevice& subdevice, int16_t port,
                                   int16_t& value) {
    // The missing-subdevice test has to precede the cast below, which would turn -1 into a huge
    // subdevice number.
    if (subdevice.Number < 0 || port < 0 || port * kChannelsPerPort >= subdevice.Channels) {
        return LegacyDriverErrors::InvalidPort;
    }
    unsigned int bits = 0;
    // A write mask of 0 makes this a pure read. The base channel puts the port's first channel in
    // bit 0; bits from channels beyond the port are cut off afterwards by PresentBits.
    if (m_calls.DioBitfield2(device.Handle, static_cast<unsigned int>(subdevice.Number), 0, &bits,
                             static_cast<unsigned int>(port * kChannelsPerPort)) < 0) {
        return LastError();
    }
    value = static_cast<int16_t>(bits & PresentBits(subdevice.Channels, port));
    return 0;
}

int32_t cComediDioDriver::DRV_DioReadPortByte(int32_t handle, int16_t port, int16_t& value) {
    const Device* device = Find(handle);
    if (device == nullptr) {
        return LegacyDriverErrors::InvalidHandle;
    }
    // On a board with configured ports Inputs spans the whole subdevice, so an output port can be
    // read here too, by its board number.
    return ReadPort(*device, device->Inputs, port, value);
}

int32_t cComediDioDriver::DRV_DioWritePortByte(int32_t handle, int16_t port, int16_t mask, int16_t state) {
    const Device* device = Find(handle);
    if (device == nullptr) {
        return LegacyDriverErrors::InvalidHandle;
    }
    const Subdevice& outputs = device->Outputs;
    // The port is the board's own number here, unlike in DRV_DioGetCurrentDOByte, which counts
    // output ports only.
    if (outputs.Number < 0 || port < 0 || port * kChannelsPerPort >= outputs.Channels) {
        return LegacyDriverErrors::InvalidPort;
    }
    // Masking removes the sign extension of a negative state: -1 becomes 0xFF. With mask 0x0F and
    // state 0x05, channels 0 and 2 go high, 1 and 3 go low, and 4 to 7 are left alone. The call
    // also writes levels back into bits, which are dropped.
    unsigned int bits = static_cast<unsigned int>(state) & 0xFFu;
    const unsigned int writeMask = static_cast<unsigned int>(mask) & PresentBits(outputs.Channels, port);
    if (m_calls.DioBitfield2(device->Handle, static_cast<unsigned int>(outputs.Number), writeMask, &bits,
                             static_cast<unsigned int>(port * kChannelsPerPort)) < 0) {
        return LastError();
    }
    return 0;
}

int32_t cComediDioDriver::DRV_DioGetCurrentDOByte(int32_t handle, int16_t port, int16_t& value) {
    const Device* device = Find(handle);
    if (device == nullptr) {
        return LegacyDriverErrors::InvalidHandle;
    }
    if (port < 0) {
        return LegacyDriverErrors::InvalidPort;
    }
    if (!device->ConfiguredPorts) {
        // Reading an output subdevice gives the levels last written to it.
        return ReadPort(*device, device->Outputs, port, value);
    }
    // Counts the output ports passed so far. With ports Input, Output, Input, LowInHighOut, a
    // request for port 1 skips board port 1 (found is 0) and reads board port 3, channels 24 to
    // 31. Mixed ports are not counted, and a half-output port returns its input channels' levels
    // as well.
    int16_t found = 0;
    for (int16_t boardPort = 0; boardPort * kChannelsPerPort < device->Outputs.Channels; ++boardPort) {
        int16_t configuration = PortConfigurations::None;
        if (const int32_t code = PortConfiguration(*device, boardPort, configuration); code != 0) {
            return code;
        }
        if (!PortConfigurations::DrivesOutputs(configuration)) {
            continue;
        }
        if (found == port) {
            return ReadPort(*device, device->Outputs, boardPort, value);
        }
        ++found;
    }
    return LegacyDriverErrors::InvalidPort;
}

std::string cComediDioDriver::DRV_GetErrorMessage(int32_t errorCode) {
    // ComediBase alone carries no error number, so StrError is asked only for 1 and up. The empty
    // text tells cLegacyDioDriver that this backend does not know the code.
    if (errorCode <= LegacyDriverErrors::ComediBase) {
        return "";
    }
    const char* text = m_calls.StrError(errorCode - LegacyDriverErrors::ComediBase);
    return std::string("comedi: ") +
           (text != nullptr
                ? text
                : "error " + GeneralHelper::LongToText(errorCode - LegacyDriverErrors::ComediBase));
}
