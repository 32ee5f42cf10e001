// The process's device drivers: the legacy driver of the digital I/O cards and the joysticks,
// one each, made when first used, and the makers of the DAQNavi controls and serial ports the
// hardware manager holds. Tests put fakes in their place.
#pragma once

#include "devices/IDAQNaviControl.h"
#include "devices/IJoysticks.h"
#include "devices/ILegacyDioDriver.h"
#include "devices/ISerialPort.h"

#include <functional>
#include <memory>

namespace DeviceDrivers {

enum class DAQNaviDirection { Input, Output };

ILegacyDioDriver& LegacyDriver();
IJoysticks& Joysticks();
std::unique_ptr<IDAQNaviControl> NewDAQNaviControl(DAQNaviDirection direction);
std::unique_ptr<ISerialPort> NewSerialPort();

// Tests: the driver or maker used from now on in place of the process's own (which stay
// made); null or empty puts the process's own back.
void SetLegacyDriver(ILegacyDioDriver* driver);
void SetJoysticks(IJoysticks* joysticks);
void SetDAQNaviControlMaker(std::function<std::unique_ptr<IDAQNaviControl>(DAQNaviDirection)> maker);
void SetSerialPortMaker(std::function<std::unique_ptr<ISerialPort>()> maker);

// Back to a fresh process: no substitutes, and the process's own drivers released (closing
// whatever they held open).
void ResetForTests();

} // namespace DeviceDrivers
