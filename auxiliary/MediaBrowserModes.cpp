// The media browser's display modes' window sizes.
#include "auxiliary/MediaBrowserModes.h"

namespace MediaBrowserModes {

std::optional<SizeLimits> LimitsOf(int32_t mode) {
    switch (mode) {
    case 1:
        return SizeLimits{10950, 9000, 10950, 9000};
    case 2:
        return SizeLimits{5610, 7060, 90000, 7060};
    case 3:
        return SizeLimits{5610, 2000, 90000, 90000};
    default:
        return std::nullopt;
    }
}

} // namespace MediaBrowserModes
