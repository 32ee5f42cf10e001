// Where the device layer's trace lines go.
#include "devices/DeviceTrace.h"

namespace DeviceTrace {
namespace {

Handler& CurrentHandler() {
    static Handler handler;
    return handler;
}

} // namespace

void SetHandler(Handler handler) {
    CurrentHandler() = std::move(handler);
}

void Trace(const std::string& line, int32_t level) {
    // A copy, so a handler that replaces itself finishes on the one it was.
    const Handler handler = CurrentHandler();
    if (handler) {
        handler(line, level);
    }
}

} // namespace DeviceTrace
