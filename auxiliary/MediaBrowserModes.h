// The media browser's display modes and the window sizes each allows, in twips.
#pragma once

#include <cstdint>
#include <optional>

namespace MediaBrowserModes {

struct SizeLimits {
    int32_t MinWidth = 0;
    int32_t MinHeight = 0;
    int32_t MaxWidth = 0;
    int32_t MaxHeight = 0;
};

// Mode 1 a fixed 10950 x 9000, 2 a fixed height of 7060 from 5610 wide, 3 sizable from
// 5610 x 2000; nothing for any other mode, whose window keeps the limits it has.
std::optional<SizeLimits> LimitsOf(int32_t mode);

} // namespace MediaBrowserModes
