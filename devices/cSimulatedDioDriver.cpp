// The legacy driver calls on the simulated cards.
#include "devices/cSimulatedDioDriver.h"

// Answers the legacy driver calls from the simulated cards instead of hardware. DRV_DeviceOpen
// ties a new handle to a device number in m_open, and the calls that take a handle go back through
// that number. The card is looked up afresh in each call, so edited levels and injected errors
// take effect while a handle is open. Where a call has an injected error set, it returns that code
// in place of its result.
bool cSimulatedDioDriver::Simulates(int32_t deviceNumber) {
    return m_cards.Exists(deviceNumber);
}

// Sets errorCode only when it returns false. A handle whose card has gone stays in m_open, so it
// works again once the section is back.
bool cSimulatedDioDriver::CardOf(int32_t handle, SimulatedCard& card, int32_t& errorCode) {
    const auto found = m_open.find(handle);
    if (found == m_open.end()) {
        errorCode = LegacyDriverErrors::InvalidHandle;
        return false;
    }
    if (!m_cards.Find(found->second, card)) {
        // Taking the card's section out of the file is pulling the card out.
        errorCode = LegacyDriverErrors::DeviceNotFound;
        return false;
    }
    return true;
}

// An unknown device gives 0 here; its absence is reported by DRV_DeviceOpen.
int32_t cSimulatedDioDriver::DriverLoadError(int32_t deviceNumber) {
    SimulatedCard card;
    return m_cards.Find(deviceNumber, card) ? card.DriverError : 0;
}

int32_t cSimulatedDioDriver::DRV_DeviceOpen(int32_t deviceNumber, int32_t& handle) {
    handle = 0;
    SimulatedCard card;
    if (!m_cards.Find(deviceNumber, card)) {
        return LegacyDriverErrors::DeviceNotFound;
    }
    if (card.OpenError != 0) {
        return card.OpenError;
    }
    // A failed open leaves the handle at 0, so 0 is not handed out, nor is a number still open.
    while (m_nextHandle == 0 || m_open.count(m_nextHandle) != 0) {
        ++m_nextHandle;
    }
    handle = m_nextHandle++;
    m_open[handle] = deviceNumber;
    return 0;
}

int32_t cSimulatedDioDriver::DRV_DeviceClose(int32_t handle) {
    const auto found = m_open.find(handle);
    if (found == m_open.end()) {
        return LegacyDriverErrors::InvalidHandle;
    }
    const int32_t deviceNumber = found->second;
    // The handle goes even when CloseError is then returned, so closing it a second time gives
    // InvalidHandle.
    m_open.erase(found);
    SimulatedCard card;
    return m_cards.Find(deviceNumber, card) ? card.CloseError : 0;
}

int32_t cSimulatedDioDriver::DRV_DeviceGetFeatures(int32_t handle, DeviceFeatures& features) {
    SimulatedCard card;
    int32_t errorCode = 0;
    if (!CardOf(handle, card, errorCode)) {
        return errorCode;
    }
    if (card.FeaturesError != 0) {
        return card.FeaturesError;
    }
    features.BoardId = card.BoardId;
    features.MaxDIChannels = static_cast<int16_t>(card.InputChannels);
    features.MaxDOChannels = static_cast<int16_t>(card.OutputChannels);
    return 0;
}

int32_t cSimulatedDioDriver::DRV_DioGetConfig(int32_t handle, std::array<int16_t, 10>& configurations) {
    SimulatedCard card;
    int32_t errorCode = 0;
    if (!CardOf(handle, card, errorCode)) {
        return errorCode;
    }
    if (card.ConfigError != 0) {
        return card.ConfigError;
    }
    // Ports past the end of the card's list read as None, and list entries past the array are left
    // out.
    for (std::size_t port = 0; port < configurations.size(); ++port) {
        configurations[port] =
            port < card.PortConfigurations.size() ? card.PortConfigurations[port] : PortConfigurations::None;
    }
    return 0;
}

int32_t cSimulatedDioDriver::DRV_DioReadPortByte(int32_t handle, int16_t port, int16_t& value) {
    SimulatedCard card;
    int32_t errorCode = 0;
    if (!CardOf(handle, card, errorCode)) {
        return errorCode;
    }
    if (card.ReadError != 0) {
        return card.ReadError;
    }
    if (port < 0 || port >= SimulatedCard::MaxPorts) {
        return LegacyDriverErrors::InvalidPort;
    }
    value = card.Inputs[port];
    return 0;
}

int32_t cSimulatedDioDriver::DRV_DioWritePortByte(int32_t handle, int16_t port, int16_t mask, int16_t state) {
    SimulatedCard card;
    int32_t errorCode = 0;
    if (!CardOf(handle, card, errorCode)) {
        return errorCode;
    }
    if (card.WriteError != 0) {
        return card.WriteError;
    }
    if (port < 0 || port >= SimulatedCard::MaxPorts) {
        return LegacyDriverErrors::InvalidPort;
    }
    // Bits outside the mask keep their level: outputs 0xF0 with mask 0x0F and state 0x35 give 0xF0
    // | 0x05 = 0xF5.
    const int32_t kept = card.Outputs[port] & ~mask;
    const auto levels = static_cast<uint8_t>((kept | (state & mask)) & 0xFF);
    // The file write is only queued, so a return of 0 means that the level was accepted, not that
    // it is on the disk yet.
    if (!m_cards.WriteOutput(card.DeviceNumber, port, levels)) {
        return LegacyDriverErrors::StoreNotWritten;
    }
    return 0;
}

int32_t cSimulatedDioDriver::DRV_DioGetCurrentDOByte(int32_t handle, int16_t port, int16_t& value) {
    SimulatedCard card;
    int32_t errorCode = 0;
    if (!CardOf(handle, card, errorCode)) {
        return errorCode;
    }
    if (card.CurrentOutputError != 0) {
        return card.CurrentOutputError;
    }
    // On a board with configured ports, port counts only those that drive outputs: if the first of
    // them is board port 1, port 0 reads Outputs[1]. DRV_DioWritePortByte takes the board port
    // itself.
    const int16_t boardPort = card.OutputPortNumber(port);
    if (boardPort < 0) {
        return LegacyDriverErrors::InvalidPort;
    }
    value = card.Outputs[boardPort];
    return 0;
}

// Other codes, injected ones included, have no text here and give an empty string.
std::string cSimulatedDioDriver::DRV_GetErrorMessage(int32_t errorCode) {
    if (errorCode == LegacyDriverErrors::StoreNotWritten) {
        return "The simulated card's file could not be written";
    }
    return "";
}
