// A DAQNavi control on this platform: the maker's DAQNavi driver does not exist on Linux, so
// a control binds only the simulated cards of SimulatedCards.ini; selecting any other device
// number raises "no such device" and leaves the control unbound.
#pragma once

#include "devices/IDAQNaviControl.h"
#include "devices/cSimulatedCards.h"

class cDAQNaviControl : public IDAQNaviControl {
public:
    enum class Direction { Input, Output };

    explicit cDAQNaviControl(Direction direction);

    bool Initialized() const override;
    int32_t SelectDevice(int32_t deviceNumber, int32_t mode) override;
    int32_t ReadSelection(int32_t& deviceNumber, std::string& description) override;
    int32_t Release() override;
    int32_t ChannelCount(int32_t& count) override;
    int32_t ReadPort(int32_t port, uint8_t& data, int32_t& errorCode) override;
    int32_t WritePort(int32_t port, uint8_t data, int32_t& errorCode) override;

private:
    // The bound card as the file says now; 0, or the error to raise.
    int32_t BoundCard(SimulatedCard& card);

    Direction m_direction;
    int32_t m_device = -1; // -1 while unbound
    cSimulatedCards m_cards;
};
