// The process's device drivers.
#include "devices/DeviceDrivers.h"

#include "devices/cDAQNaviControl.h"
#include "devices/cLegacyDioDriver.h"
#include "devices/cLinuxJoysticks.h"
#include "devices/cSerialPort.h"

namespace DeviceDrivers {
namespace {

// Holds the process's device drivers and any substitutes for them in one shared state, which every
// function here reaches through Current. The two shared drivers are made on first request and
// kept, while controls and serial ports are made anew on each call and belong to the caller. A
// substitute, when set, is looked up first, so the process's own driver isn't even made for that
// request.
struct State {
    std::unique_ptr<cLegacyDioDriver> OwnLegacyDriver;
    std::unique_ptr<cLinuxJoysticks> OwnJoysticks;
    // Not owned: whoever sets a substitute keeps it alive until it is replaced or cleared.
    ILegacyDioDriver* LegacyDriver = nullptr;
    IJoysticks* Joysticks = nullptr;
    std::function<std::unique_ptr<IDAQNaviControl>(DAQNaviDirection)> DAQNaviControlMaker;
    std::function<std::unique_ptr<ISerialPort>()> SerialPortMaker;
};

State& Current() {
    // Constructed on the first call, so it doesn't depend on the order in which other statics are
    // initialized.
    static State state;
    return state;
}

} // namespace

ILegacyDioDriver& LegacyDriver() {
    State& state = Current();
    if (state.LegacyDriver != nullptr) {
        return *state.LegacyDriver;
    }
    if (!state.OwnLegacyDriver) {
        state.OwnLegacyDriver = std::make_unique<cLegacyDioDriver>();
    }
    return *state.OwnLegacyDriver;
}

IJoysticks& Joysticks() {
    State& state = Current();
    if (state.Joysticks != nullptr) {
        return *state.Joysticks;
    }
    if (!state.OwnJoysticks) {
        state.OwnJoysticks = std::make_unique<cLinuxJoysticks>();
    }
    return *state.OwnJoysticks;
}

std::unique_ptr<IDAQNaviControl> NewDAQNaviControl(DAQNaviDirection direction) {
    if (Current().DAQNaviControlMaker) {
        return Current().DAQNaviControlMaker(direction);
    }
    return std::make_unique<cDAQNaviControl>(direction == DAQNaviDirection::Input
                                                 ? cDAQNaviControl::Direction::Input
                                                 : cDAQNaviControl::Direction::Output);
}

std::unique_ptr<ISerialPort> NewSerialPort() {
    if (Current().SerialPortMaker) {
        return Current().SerialPortMaker();
    }
    return std::make_unique<cSerialPort>();
}

// Affects later requests only; a reference handed out earlier still refers to the previous driver.
void SetLegacyDriver(ILegacyDioDriver* driver) {
    Current().LegacyDriver = driver;
}

void SetJoysticks(IJoysticks* joysticks) {
    Current().Joysticks = joysticks;
}

void SetDAQNaviControlMaker(std::function<std::unique_ptr<IDAQNaviControl>(DAQNaviDirection)> maker) {
    Current().DAQNaviControlMaker = std::move(maker);
}

void SetSerialPortMaker(std::function<std::unique_ptr<ISerialPort>()> maker) {
    Current().SerialPortMaker = std::move(maker);
}

void ResetForTests() {
    // Assigning an empty state destroys the owned drivers, so references obtained from
    // LegacyDriver or Joysticks before this must not be used afterwards.
    Current() = State{};
}

} // namespace DeviceDrivers
