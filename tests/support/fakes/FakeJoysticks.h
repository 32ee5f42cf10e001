// Fake of the joysticks: each joystick the test sets up, with its buttons, hat and position.
#pragma once

#include "devices/IJoysticks.h"

#include <map>

class FakeJoysticks : public IJoysticks {
public:
    struct Joystick {
        int32_t Buttons = 0;
        bool Hat = false;
        JoystickPosition Position;
    };

    // Joysticks by number; any other number is not connected.
    std::map<int32_t, Joystick> Joysticks;

    int32_t joyGetNumDevs() override { return static_cast<int32_t>(Joysticks.size()); }
    int32_t joyGetDevCaps(int32_t joystickNumber, JoystickCaps& caps) override {
        const auto found = Joysticks.find(joystickNumber);
        if (found == Joysticks.end()) {
            return JoystickCodes::Unplugged;
        }
        caps.NumberOfButtons = found->second.Buttons;
        caps.NumberOfAxes = 2;
        caps.Caps = found->second.Hat ? JoystickCodes::CapsPov4Dir : 0;
        return JoystickCodes::NoError;
    }
    int32_t joyGetPosEx(int32_t joystickNumber, JoystickPosition& position) override {
        const auto found = Joysticks.find(joystickNumber);
        if (found == Joysticks.end()) {
            return JoystickCodes::Unplugged;
        }
        position = found->second.Position;
        return JoystickCodes::NoError;
    }
};
