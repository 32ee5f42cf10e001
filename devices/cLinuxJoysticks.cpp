// The joysticks on the Linux joystick devices.
#include "devices/cLinuxJoysticks.h"

#include "devices/DeviceTrace.h"
#include "platform/GeneralHelper.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Serves joystick capabilities and positions from the Linux joystick devices through a replaceable
// table of system calls. A joystick is opened at its first query and kept in m_joysticks with its
// layout and last known state; a failed open is not stored, so the next query tries again. A
// position query first drains the waiting events into that state and builds its result from it,
// while a capability query uses the stored layout alone. A read error closes and drops the
// joystick.
constexpr int32_t kMaxButtons = 32;
constexpr std::size_t kMaxAxes = 6;

bool IsHat(uint8_t code) {
    return code >= ABS_HAT0X && code <= ABS_HAT3Y;
}

// -32767..32767 to 0..65535 with the centre at 32767, as the program's joysticks report it.
uint32_t Scaled(int32_t value) {
    // A 16-bit axis can report -32768; unclamped it would give -1, which wraps to a huge unsigned
    // value.
    const int64_t clamped = value < -32767 ? -32767 : (value > 32767 ? 32767 : value);
    if (clamped <= 0) {
        return static_cast<uint32_t>(clamped + 32767);
    }
    // The upper half spreads 32767 values over 32768 steps, with rounding: 16384 gives 32767 +
    // 16385 = 49152, and 32767 gives 65535.
    return static_cast<uint32_t>(32767 + (clamped * 32768 + 16383) / 32767);
}

int Direction(int32_t value) {
    // Hats report their ends; anything past half way counts as pressed.
    return value > 16383 ? 1 : (value < -16383 ? -1 : 0);
}

// x and y must be -1, 0 or 1, as Direction returns them, since they index the table after adding
// 1: x = 1, y = -1 picks row 0, column 2, which is 4500.
uint32_t PointOfView(int x, int y) {
    static constexpr uint32_t Degrees[3][3] = {
        // x = -1         0                         1
        {31500, JoystickCodes::PovForward, 4500},                                     // y = -1 (forward)
        {JoystickCodes::PovLeft, JoystickCodes::PovCentred, JoystickCodes::PovRight}, // y = 0
        {22500, JoystickCodes::PovBackward, 13500},                                   // y = 1 (backward)
    };
    return Degrees[y + 1][x + 1];
}

} // namespace

JoystickCalls JoystickCalls::System() {
    JoystickCalls calls;
    calls.Open = [](int32_t joystickNumber) {
        const std::string path = "/dev/input/js" + GeneralHelper::LongToText(joystickNumber);
        return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    };
    calls.ReadLayout = [](int descriptor, JoystickLayout& layout) {
        uint8_t buttons = 0;
        uint8_t axes = 0;
        // The axis map request is sized for ABS_CNT codes however few axes there are, so the
        // buffer holds them all and only the leading ones are kept.
        std::array<uint8_t, ABS_CNT> codes{};
        if (::ioctl(descriptor, JSIOCGBUTTONS, &buttons) < 0 || ::ioctl(descriptor, JSIOCGAXES, &axes) < 0 ||
            ::ioctl(descriptor, JSIOCGAXMAP, codes.data()) < 0) {
            return false;
        }
        layout.Buttons = buttons;
        layout.AxisCodes.assign(codes.begin(), codes.begin() + std::min<std::size_t>(axes, codes.size()));
        return true;
    };
    calls.Read = [](int descriptor, void* buffer, std::size_t size) {
        return ::read(descriptor, buffer, size);
    };
    calls.Close = [](int descriptor) { return ::close(descriptor); };
    calls.CountDevices = [] {
        int32_t count = 0;
        DIR* folder = ::opendir("/dev/input");
        if (folder == nullptr) {
            return count;
        }
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            // Digits alone may follow the prefix: js0 and js12 count, js and jsx do not. The
            // result is no highest number: js0 and js2 give 2.
            if (name.size() > 2 && name.compare(0, 2, "js") == 0 &&
                name.find_first_not_of("0123456789", 2) == std::string::npos) {
                ++count;
            }
        }
        ::closedir(folder);
        return count;
    };
    return calls;
}

cLinuxJoysticks::cLinuxJoysticks(JoystickCalls calls) : m_calls(std::move(calls)) {}

// Joystick does not close its own descriptor, so those still open are closed here.
cLinuxJoysticks::~cLinuxJoysticks() {
    for (auto& [number, joystick] : m_joysticks) {
        m_calls.Close(joystick.Descriptor);
    }
}

// Ends the life of the stored Joystick, so pointers and references to it are invalid afterwards.
// An unknown number is ignored.
void cLinuxJoysticks::Forget(int32_t joystickNumber) {
    const auto found = m_joysticks.find(joystickNumber);
    if (found != m_joysticks.end()) {
        m_calls.Close(found->second.Descriptor);
        m_joysticks.erase(found);
    }
}

// The pointer is set only on NoError. It stays valid while other joysticks are opened, because a
// std::map does not move its elements; Forget ends it.
int32_t cLinuxJoysticks::Opened(int32_t joystickNumber, Joystick*& joystick) {
    if (joystickNumber < 0) {
        return JoystickCodes::BadParameters;
    }
    const auto found = m_joysticks.find(joystickNumber);
    if (found != m_joysticks.end()) {
        joystick = &found->second;
        return JoystickCodes::NoError;
    }
    Joystick opened;
    opened.Descriptor = m_calls.Open(joystickNumber);
    if (opened.Descriptor < 0) {
        // Not connected is the usual case for a configured joystick; no trace each time.
        return JoystickCodes::Unplugged;
    }
    if (!m_calls.ReadLayout(opened.Descriptor, opened.Layout)) {
        DeviceTrace::Trace("joystick " + GeneralHelper::LongToText(joystickNumber) +
                               ": not a joystick device (" + std::strerror(errno) + ")",
                           5);
        // The joystick is not in m_joysticks yet, so nothing else would close this descriptor.
        m_calls.Close(opened.Descriptor);
        return JoystickCodes::Unplugged;
    }
    // Axes gets the length of AxisCodes, which joyGetPosEx relies on when it walks both with one
    // index.
    opened.Buttons.assign(static_cast<std::size_t>(opened.Layout.Buttons), false);
    opened.Axes.assign(opened.Layout.AxisCodes.size(), 0);
    DeviceTrace::Trace("joystick " + GeneralHelper::LongToText(joystickNumber) + ": " +
                           GeneralHelper::LongToText(opened.Layout.Buttons) + " buttons, " +
                           GeneralHelper::LongToText(static_cast<int64_t>(opened.Layout.AxisCodes.size())) +
                           " axes",
                       10);
    joystick = &(m_joysticks[joystickNumber] = std::move(opened));
    return JoystickCodes::NoError;
}

// Reads until nothing is waiting, so the descriptor must be non-blocking; a blocking one would
// hold the caller here.
int32_t cLinuxJoysticks::ReadEvents(int32_t joystickNumber, Joystick& joystick) {
    char buffer[64 * sizeof(js_event)];
    while (true) {
        const ssize_t count = m_calls.Read(joystick.Descriptor, buffer, sizeof buffer);
        if (count == 0) {
            return JoystickCodes::NoError;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return JoystickCodes::NoError;
            }
            DeviceTrace::Trace(
                "joystick " + GeneralHelper::LongToText(joystickNumber) + ": " + std::strerror(errno), 5);
            // This destroys the object behind joystick, so neither this method nor its caller may
            // touch it afterwards.
            Forget(joystickNumber);
            return JoystickCodes::Unplugged;
        }
        // A read may end inside a record. With 8-byte records, 20 pending bytes give two events
        // and leave 4 for the next read to complete.
        joystick.Pending.append(buffer, static_cast<std::size_t>(count));
        std::size_t used = 0;
        for (; used + sizeof(js_event) <= joystick.Pending.size(); used += sizeof(js_event)) {
            js_event event{};
            std::memcpy(&event, joystick.Pending.data() + used, sizeof event);
            // The events that report the state at opening count as any other.
            const auto type = static_cast<uint8_t>(event.type & ~JS_EVENT_INIT);
            if (type == JS_EVENT_BUTTON && event.number < joystick.Buttons.size()) {
                joystick.Buttons[event.number] = event.value != 0;
            } else if (type == JS_EVENT_AXIS && event.number < joystick.Axes.size()) {
                joystick.Axes[event.number] = event.value;
            }
        }
        joystick.Pending.erase(0, used);
    }
}

int32_t cLinuxJoysticks::joyGetNumDevs() {
    return m_calls.CountDevices();
}

int32_t cLinuxJoysticks::joyGetDevCaps(int32_t joystickNumber, JoystickCaps& caps) {
    Joystick* joystick = nullptr;
    if (const int32_t code = Opened(joystickNumber, joystick); code != JoystickCodes::NoError) {
        return code;
    }
    bool hatX = false;
    bool hatY = false;
    int32_t axes = 0;
    for (const uint8_t code : joystick->Layout.AxisCodes) {
        hatX = hatX || code == ABS_HAT0X;
        hatY = hatY || code == ABS_HAT0Y;
        // Hats are no axes here: ABS_X, ABS_Y, ABS_HAT0X and ABS_HAT0Y give 2 axes and a point of
        // view, which needs both hat codes. Hats 1 to 3 appear in neither figure.
        axes += IsHat(code) ? 0 : 1;
    }
    caps.NumberOfButtons = std::min(joystick->Layout.Buttons, kMaxButtons);
    caps.NumberOfAxes = std::min<int32_t>(axes, kMaxAxes);
    caps.Caps = hatX && hatY ? JoystickCodes::CapsPov4Dir : 0;
    return JoystickCodes::NoError;
}

int32_t cLinuxJoysticks::joyGetPosEx(int32_t joystickNumber, JoystickPosition& position) {
    Joystick* joystick = nullptr;
    if (const int32_t code = Opened(joystickNumber, joystick); code != JoystickCodes::NoError) {
        return code;
    }
    if (const int32_t code = ReadEvents(joystickNumber, *joystick); code != JoystickCodes::NoError) {
        return code;
    }
    // Filled aside, so that the caller's position changes only when the query succeeds.
    JoystickPosition now;
    for (std::size_t button = 0; button < joystick->Buttons.size() && button < kMaxButtons; ++button) {
        if (joystick->Buttons[button]) {
            now.Buttons |= 1u << button;
        }
    }
    std::size_t axis = 0;
    int hatX = 0;
    int hatY = 0;
    for (std::size_t k = 0; k < joystick->Axes.size(); ++k) {
        const uint8_t code = joystick->Layout.AxisCodes[k];
        if (code == ABS_HAT0X) {
            hatX = Direction(joystick->Axes[k]);
        } else if (code == ABS_HAT0Y) {
            hatY = Direction(joystick->Axes[k]);
        } else if (!IsHat(code) && axis < kMaxAxes) {
            // Slots fill in device order without gaps: after ABS_X, ABS_HAT0X and ABS_HAT0Y, an
            // ABS_Z axis lands in slot 1.
            now.Axes[axis++] = Scaled(joystick->Axes[k]);
        }
    }
    now.PointOfView = PointOfView(hatX, hatY);
    position = now;
    return JoystickCodes::NoError;
}
