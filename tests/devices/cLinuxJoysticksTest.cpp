// Tests of the Linux joysticks, on a pipe of joystick events behind faked system calls.
#include "devices/cLinuxJoysticks.h"
#include "support/TestDataRoot.h"

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <linux/joystick.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

namespace {

// Holds both ends of a pipe: tests write js_event records into one end, and the joysticks read
// them from the other through the functions built by Calls. Those functions point back to the
// fixture, so changing Unplugged or ReadFailure in mid-test affects joysticks already built.
class cLinuxJoysticksTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        int ends[2] = {-1, -1};
        // Without O_NONBLOCK, a position query on an empty pipe would wait for ever, since the
        // write end stays open during the test; with it the read fails with EAGAIN.
        ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
        m_readEnd = ends[0];
        m_writeEnd = ends[1];
    }
    void TearDown() override {
        if (m_writeEnd >= 0) {
            ::close(m_writeEnd);
        }
        PlatformTest::TearDown();
    }

    // Joystick 0 is the pipe, with the layout given; every other number is not connected.
    JoystickCalls Calls(const JoystickLayout& layout) {
        JoystickCalls calls;
        calls.Open = [this](int32_t number) {
            ++Opens;
            if (number != 0 || Unplugged) {
                errno = ENOENT;
                return -1;
            }
            // A duplicate lets the joysticks close their descriptor while the pipe stays open for
            // a later opening, which reads on from the same stream of events.
            return ::dup(m_readEnd);
        };
        // The layout is captured by copy because callers pass temporaries such as Pad(), which are
        // gone by the time this function runs.
        calls.ReadLayout = [layout](int, JoystickLayout& out) {
            out = layout;
            return true;
        };
        calls.Read = [this](int descriptor, void* buffer, std::size_t size) -> ssize_t {
            if (ReadFailure != 0) {
                errno = ReadFailure;
                return -1;
            }
            return ::read(descriptor, buffer, size);
        };
        calls.Close = [](int descriptor) { return ::close(descriptor); };
        calls.CountDevices = [this] { return Unplugged ? 0 : 1; };
        return calls;
    }
    void Send(uint8_t type, uint8_t number, int16_t value) {
        js_event event{};
        event.type = type;
        event.number = number;
        event.value = value;
        ASSERT_EQ(::write(m_writeEnd, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }
    void SendBytes(const void* bytes, std::size_t size) {
        ASSERT_EQ(::write(m_writeEnd, bytes, size), static_cast<ssize_t>(size));
    }

    // A pad with 12 buttons, X, Y, a hat, Z and R.
    static JoystickLayout Pad() {
        JoystickLayout layout;
        layout.Buttons = 12;
        // An axis event carries the place in this list, not the code: 2 and 3 are the hat, 4 is Z
        // and 5 is R.
        layout.AxisCodes = {ABS_X, ABS_Y, ABS_HAT0X, ABS_HAT0Y, ABS_Z, ABS_RZ};
        return layout;
    }

    int Opens = 0;
    bool Unplugged = false;
    int ReadFailure = 0;

private:
    int m_readEnd = -1;
    int m_writeEnd = -1;
};

TEST_F(cLinuxJoysticksTest, CapsComeFromTheDevicesButtonsAndAxes) {
    cLinuxJoysticks joysticks(Calls(Pad()));
    EXPECT_EQ(joysticks.joyGetNumDevs(), 1);
    JoystickCaps caps;
    ASSERT_EQ(joysticks.joyGetDevCaps(0, caps), JoystickCodes::NoError);
    EXPECT_EQ(caps.NumberOfButtons, 12);
    EXPECT_EQ(caps.NumberOfAxes, 4);
    EXPECT_EQ(caps.Caps, JoystickCodes::CapsPov4Dir);

    JoystickLayout wheel;
    wheel.Buttons = 40;
    wheel.AxisCodes = {ABS_X, ABS_HAT0X};
    cLinuxJoysticks others(Calls(wheel));
    ASSERT_EQ(others.joyGetDevCaps(0, caps), JoystickCodes::NoError);
    // 40 buttons are cut to 32. The caps object still held the pad's hat flag, so the 0 below also
    // shows that the call overwrites it.
    EXPECT_EQ(caps.NumberOfButtons, 32);
    EXPECT_EQ(caps.Caps, 0u) << "half a hat is no point of view";

    EXPECT_EQ(joysticks.joyGetDevCaps(1, caps), JoystickCodes::Unplugged);
    EXPECT_EQ(joysticks.joyGetDevCaps(-1, caps), JoystickCodes::BadParameters);
}

TEST_F(cLinuxJoysticksTest, ThePositionFollowsTheEventsRead) {
    cLinuxJoysticks joysticks(Calls(Pad()));
    JoystickPosition position;
    ASSERT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::NoError);
    EXPECT_EQ(position.Buttons, 0u);
    EXPECT_EQ(position.PointOfView, JoystickCodes::PovCentred);
    EXPECT_EQ(position.Axes[0], 32767u);
    EXPECT_EQ(position.Axes[4], 0u) << "an axis the joystick lacks reads 0";

    // The state at opening arrives as events too.
    Send(JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1);
    Send(JS_EVENT_BUTTON, 11, 1);
    Send(JS_EVENT_BUTTON, 3, 1);
    Send(JS_EVENT_BUTTON, 3, 0);
    Send(JS_EVENT_BUTTON, 12, 1); // beyond the buttons the device has
    Send(JS_EVENT_AXIS, 0, -32767);
    Send(JS_EVENT_AXIS, 1, 32767);
    // One below the lowest regular value: it has to give 0 as -32767 does, not wrap round.
    Send(JS_EVENT_AXIS, 4, -32768);
    Send(JS_EVENT_AXIS, 5, 16384);
    ASSERT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::NoError);
    // Bit 0 and bit 11: 0x1 + 0x800. Button 3 went down and up again in the same batch, and button
    // 12 is dropped.
    EXPECT_EQ(position.Buttons, 0x801u);
    EXPECT_EQ(position.Axes[0], 0u);
    EXPECT_EQ(position.Axes[1], 65535u);
    // The hat's two axes take no place here, so event axes 4 and 5 land in places 2 and 3.
    EXPECT_EQ(position.Axes[2], 0u);     // Z
    EXPECT_EQ(position.Axes[3], 49152u); // R
    EXPECT_EQ(position.Axes[4], 0u);

    // The hat, as a table of its two axes.
    const struct {
        // Hundredths of a degree clockwise from up, where up is negative y: right and up gives
        // 4500. The last row moves both axes by 8000 and still reads like the centred hat before
        // it.
        int16_t x, y;
        uint32_t pointOfView;
    } hats[] = {
        {0, -32767, 0},    {32767, -32767, 4500},  {32767, 0, 9000},   {32767, 32767, 13500},
        {0, 32767, 18000}, {-32767, 32767, 22500}, {-32767, 0, 27000}, {-32767, -32767, 31500},
        {0, 0, 65535},     {8000, -8000, 65535},
    };
    for (const auto& hat : hats) {
        Send(JS_EVENT_AXIS, 2, hat.x);
        Send(JS_EVENT_AXIS, 3, hat.y);
        ASSERT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::NoError);
        EXPECT_EQ(position.PointOfView, hat.pointOfView) << hat.x << "," << hat.y;
    }

    // An event split across two reads counts once whole.
    js_event event{};
    event.type = JS_EVENT_BUTTON;
    event.number = 5;
    event.value = 1;
    // The cut falls inside the event's leading time field. These 3 bytes must be kept until the
    // other 5 arrive; dropping them would put later events out of step.
    SendBytes(&event, 3);
    ASSERT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::NoError);
    EXPECT_EQ(position.Buttons, 0x801u);
    SendBytes(reinterpret_cast<const char*>(&event) + 3, sizeof event - 3);
    ASSERT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::NoError);
    EXPECT_EQ(position.Buttons, 0x821u);
    EXPECT_EQ(Opens, 1);
}

TEST_F(cLinuxJoysticksTest, AButtonEventOnePastTheLastButtonWritesNowhere) {
    // 64 buttons fill the button store's one word exactly: a write for button 64 would land
    // past its end, which the sanitizer build reports.
    JoystickLayout layout;
    layout.Buttons = 64;
    layout.AxisCodes = {ABS_X, ABS_Y};
    cLinuxJoysticks joysticks(Calls(layout));
    JoystickPosition position;
    ASSERT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::NoError);

    Send(JS_EVENT_BUTTON, 64, 1);
    // Button 63 exists on this device but lies past the 32 bits reported, so button 0 alone shows
    // in the result.
    Send(JS_EVENT_BUTTON, 63, 1);
    Send(JS_EVENT_BUTTON, 0, 1);
    ASSERT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::NoError);

    EXPECT_EQ(position.Buttons, 1u);
}

TEST_F(cLinuxJoysticksTest, AJoystickPulledOutIsReportedAndOpenedAgainWhenBack) {
    cLinuxJoysticks joysticks(Calls(Pad()));
    JoystickPosition position;
    ASSERT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::NoError);
    // ENODEV is how the kernel answers a read from a joystick that has been removed; Unplugged
    // makes opening it again fail as well.
    ReadFailure = ENODEV;
    Unplugged = true;
    EXPECT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::Unplugged);
    EXPECT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::Unplugged);
    EXPECT_EQ(joysticks.joyGetNumDevs(), 0);
    ReadFailure = 0;
    Unplugged = false;
    Send(JS_EVENT_BUTTON | JS_EVENT_INIT, 1, 1);
    ASSERT_EQ(joysticks.joyGetPosEx(0, position), JoystickCodes::NoError);
    EXPECT_EQ(position.Buttons, 2u);
    // The first opening, one failed attempt over the two queries made while unplugged, and the one
    // that brought the joystick back.
    EXPECT_EQ(Opens, 3);
}

} // namespace
