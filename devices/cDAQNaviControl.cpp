// A DAQNavi control over the simulated cards.
#include "devices/cDAQNaviControl.h"

#include <cerrno>

// Binds one simulated card by number and serves port reads or writes on it, depending on the
// direction fixed at construction. Only the number is kept; calls that need the card look it up
// again, so one that has disappeared is noticed at the next call. Failures travel two ways: the
// return value is the error to raise, while errorCode holds the outcome of a port transfer and is
// set only when 0 is returned.
cDAQNaviControl::cDAQNaviControl(Direction direction) : m_direction(direction) {}

bool cDAQNaviControl::Initialized() const {
    return m_device >= 0;
}

int32_t cDAQNaviControl::BoundCard(SimulatedCard& card) {
    if (m_device < 0) {
        return ENODEV;
    }
    // A card taken out of the file is a device that has gone away.
    return m_cards.Find(m_device, card) ? 0 : ENODEV;
}

int32_t cDAQNaviControl::SelectDevice(int32_t deviceNumber, int32_t) {
    // Unbinds first, so a failed selection also drops the card bound before.
    m_device = -1;
    SimulatedCard card;
    if (deviceNumber < 0 || !m_cards.Find(deviceNumber, card)) {
        return ENODEV;
    }
    if (card.DriverError != 0) {
        return card.DriverError;
    }
    m_device = deviceNumber;
    return 0;
}

int32_t cDAQNaviControl::ReadSelection(int32_t& deviceNumber, std::string& description) {
    deviceNumber = m_device;
    description.clear();
    SimulatedCard card;
    // If the bound card has gone, its number is still reported, with an empty description and no
    // error.
    if (m_device >= 0 && m_cards.Find(m_device, card)) {
        description = card.Description;
    }
    return 0;
}

int32_t cDAQNaviControl::Release() {
    m_device = -1;
    return 0;
}

int32_t cDAQNaviControl::ChannelCount(int32_t& count) {
    SimulatedCard card;
    if (const int32_t raised = BoundCard(card); raised != 0) {
        return raised;
    }
    count = m_direction == Direction::Input ? card.InputChannels : card.OutputChannels;
    return 0;
}

int32_t cDAQNaviControl::ReadPort(int32_t port, uint8_t& data, int32_t& errorCode) {
    if (m_direction != Direction::Input) {
        return EOPNOTSUPP;
    }
    SimulatedCard card;
    if (const int32_t raised = BoundCard(card); raised != 0) {
        return raised;
    }
    // The card's configured error wins over the range check, and in both cases data keeps the
    // caller's value.
    if (card.ReadError != 0) {
        errorCode = card.ReadError;
    } else if (port < 0 || port >= SimulatedCard::MaxPorts) {
        errorCode = DAQNaviErrors::ParameterOutOfRange;
    } else {
        data = card.Inputs[static_cast<std::size_t>(port)];
        errorCode = DAQNaviErrors::Success;
    }
    return 0;
}

int32_t cDAQNaviControl::WritePort(int32_t port, uint8_t data, int32_t& errorCode) {
    if (m_direction != Direction::Output) {
        return EOPNOTSUPP;
    }
    SimulatedCard card;
    if (const int32_t raised = BoundCard(card); raised != 0) {
        return raised;
    }
    // The output is written only when the card has no write error set and the port is in range; a
    // write that then fails is reported as a timeout.
    if (card.WriteError != 0) {
        errorCode = card.WriteError;
    } else if (port < 0 || port >= SimulatedCard::MaxPorts) {
        errorCode = DAQNaviErrors::ParameterOutOfRange;
    } else if (!m_cards.WriteOutput(m_device, static_cast<int16_t>(port), data)) {
        errorCode = DAQNaviErrors::DeviceIOTimeout;
    } else {
        errorCode = DAQNaviErrors::Success;
    }
    return 0;
}
