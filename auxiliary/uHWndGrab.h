// The window-size limiter of the media browser and the cart pad: limits in twips that hold a
// window's size while the user drags its border, and the limits each browser display mode sets.
#pragma once

#include <cstdint>

class uHWndGrab {
public:
    uHWndGrab(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight)
        : minwidth(minWidth), minheight(minHeight), maxwidth(maxWidth), maxheight(maxHeight) {}

    int32_t minwidth;
    int32_t minheight;
    int32_t maxwidth;
    int32_t maxheight;
    // While on, the window cannot be dragged beyond the limits.
    bool limitsize = true;

    // The browser window's limits for a display mode: 1 a fixed 10950 x 9000, 2 a fixed
    // height of 7060 from 5610 wide, 3 sizable from 5610 x 2000. Any other mode leaves the
    // limits as they are and gives False.
    bool SetForDisplayMode(int32_t mode);
    // A width or height held within the limits.
    int32_t ClampWidth(double width) const;
    int32_t ClampHeight(double height) const;
};
