// The joysticks: how many there are, what one has (buttons, a point-of-view hat, axes), and
// where its buttons, hat and axes are now.
#pragma once

#include <array>
#include <cstdint>

// What a joystick has.
struct JoystickCaps {
    int32_t NumberOfButtons = 0; // at most 32
    int32_t NumberOfAxes = 0;    // at most 6, the hat's not counted
    uint32_t Caps = 0;           // JoystickCapsPov4Dir when it has a four-direction hat
};

// Where a joystick is now.
struct JoystickPosition {
    // X, Y, Z, R, U, V from 0 to 65535, the centre at 32767; 0 for an axis it does not have.
    std::array<uint32_t, 6> Axes{};
    // Bit n set while button n + 1 is pressed.
    uint32_t Buttons = 0;
    // The hat's direction in hundredths of a degree clockwise from forward, or
    // JoystickPovCentred.
    uint32_t PointOfView = 65535;
};

namespace JoystickCodes {
constexpr int32_t NoError = 0;
constexpr int32_t BadParameters = 165; // no such joystick number
constexpr int32_t Unplugged = 167;     // the joystick is not connected
constexpr uint32_t CapsPov4Dir = 0x20;
constexpr uint32_t PovCentred = 65535;
constexpr uint32_t PovForward = 0;
constexpr uint32_t PovRight = 9000;
constexpr uint32_t PovBackward = 18000;
constexpr uint32_t PovLeft = 27000;
} // namespace JoystickCodes

// Joysticks are numbered from 0. No call blocks.
class IJoysticks {
public:
    virtual ~IJoysticks() = default;

    // The number of joystick devices present.
    virtual int32_t joyGetNumDevs() = 0;
    // What the joystick has: 0, or an error code (JoystickCodes) with the caps left as given.
    virtual int32_t joyGetDevCaps(int32_t joystickNumber, JoystickCaps& caps) = 0;
    // Where the joystick is now: 0, or an error code with the position left as given.
    virtual int32_t joyGetPosEx(int32_t joystickNumber, JoystickPosition& position) = 0;
};
