// The joysticks on the Linux joystick device /dev/input/js<n>: opened when first asked,
// read without blocking, their buttons, axes and hat kept from the events read.
//
// Buttons are numbered as the device numbers them (at most 32 are reported). The first six
// axes that are no hat are X, Y, Z, R, U and V, scaled from -32767..32767 to 0..65535. The
// first hat (ABS_HAT0X and ABS_HAT0Y) is the point of view: forward 0, right 9000, backward
// 18000, left 27000 hundredths of a degree, the diagonals between, centred 65535.
#pragma once

#include "devices/IJoysticks.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What a joystick device has, as its driver reports it.
struct JoystickLayout {
    int32_t Buttons = 0;
    // The input code of each axis (ABS_X, ABS_HAT0X, ...), in the device's axis order.
    std::vector<uint8_t> AxisCodes;
};

// The system calls of the joystick devices, as a table, so that tests can put a pipe of
// joystick events behind them.
struct JoystickCalls {
    // A non-blocking read descriptor of joystick n, or -1 with errno set.
    std::function<int(int32_t joystickNumber)> Open;
    std::function<bool(int descriptor, JoystickLayout& layout)> ReadLayout;
    std::function<ssize_t(int descriptor, void* buffer, std::size_t size)> Read;
    std::function<int(int descriptor)> Close;
    // The number of joystick devices present.
    std::function<int32_t()> CountDevices;

    static JoystickCalls System();
};

class cLinuxJoysticks : public IJoysticks {
public:
    explicit cLinuxJoysticks(JoystickCalls calls = JoystickCalls::System());
    ~cLinuxJoysticks() override;
    cLinuxJoysticks(const cLinuxJoysticks&) = delete;
    cLinuxJoysticks& operator=(const cLinuxJoysticks&) = delete;

    int32_t joyGetNumDevs() override;
    int32_t joyGetDevCaps(int32_t joystickNumber, JoystickCaps& caps) override;
    int32_t joyGetPosEx(int32_t joystickNumber, JoystickPosition& position) override;

private:
    struct Joystick {
        int Descriptor = -1;
        JoystickLayout Layout;
        std::vector<bool> Buttons;
        std::vector<int32_t> Axes;
        std::string Pending; // the start of an event record not yet read whole
    };

    // The joystick, opened when it was not; 0, or an error code.
    int32_t Opened(int32_t joystickNumber, Joystick*& joystick);
    // Applies every event waiting; 0, or an error code once the device has gone (closed then).
    int32_t ReadEvents(int32_t joystickNumber, Joystick& joystick);
    void Forget(int32_t joystickNumber);

    JoystickCalls m_calls;
    std::map<int32_t, Joystick> m_joysticks;
};
