// The places of the notices on the screen.
#include "controls/NoticePlacement.h"

#include <algorithm>

namespace {

// The size of a box of a line or two, as most notices are: the cascade's middle is where such
// a box stands centred on the screen.
constexpr int kTypicalWidth = 480;
constexpr int kTypicalHeight = 160;

} // namespace

QPoint NoticePlacement::Place(const QRect& freeArea, const QSize& box, int place) {
    const int slot = ((place % Places) + Places) % Places;
    const QPoint middle = freeArea.center() - QPoint(kTypicalWidth / 2, kTypicalHeight / 2);
    // The places run through the middle: as many before it as after it.
    const QPoint first = middle - QPoint(Step, Step) * ((Places - 1) / 2);
    const QPoint wanted = first + QPoint(Step, Step) * slot;
    const int width = box.width() + FrameWidth;
    const int height = box.height() + FrameHeight;
    // Past the right or lower edge the box moves back into the free area; a box larger than
    // the free area keeps its top-left corner in it.
    const int x = std::max(freeArea.left(), std::min(wanted.x(), freeArea.right() + 1 - width));
    const int y = std::max(freeArea.top(), std::min(wanted.y(), freeArea.bottom() + 1 - height));
    return {x, y};
}
