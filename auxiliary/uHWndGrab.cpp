// The window-size limiter's limits and the browser display modes' sizes.
#include "auxiliary/uHWndGrab.h"

#include "platform/GeneralHelper.h"

#include <cmath>

bool uHWndGrab::SetForDisplayMode(int32_t mode) {
    switch (mode) {
    case 1:
        minwidth = 10950;
        minheight = 9000;
        maxwidth = 10950;
        maxheight = 9000;
        return true;
    // Equal least and greatest heights fix the height at 7060, while the width may still run from
    // 5610 to 90000.
    case 2:
        minwidth = 5610;
        minheight = 7060;
        maxwidth = 90000;
        maxheight = 7060;
        return true;
    case 3:
        minwidth = 5610;
        minheight = 2000;
        maxwidth = 90000;
        maxheight = 90000;
        return true;
    default:
        return false;
    }
}

int32_t uHWndGrab::ClampWidth(double width) const {
    return GeneralHelper::ClampLong(static_cast<int32_t>(std::nearbyint(width)), minwidth, maxwidth);
}

int32_t uHWndGrab::ClampHeight(double height) const {
    return GeneralHelper::ClampLong(static_cast<int32_t>(std::nearbyint(height)), minheight, maxheight);
}
