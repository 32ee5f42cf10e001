// Where the device layer's trace lines go: nowhere until the program sets a handler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace DeviceTrace {

using Handler = std::function<void(const std::string& line, int32_t level)>;

// The handler every later line goes to (level 5 for failures, 10 for details); empty: none.
void SetHandler(Handler handler);
void Trace(const std::string& line, int32_t level);

} // namespace DeviceTrace
