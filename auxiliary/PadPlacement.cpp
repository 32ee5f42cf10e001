// The cart pad's opening place, clear of the split windows' titles.
#include "auxiliary/PadPlacement.h"

#include <algorithm>
#include <tuple>

QRect PadPlacement::Place(const QSize& area, const QSize& pad, int leastHeight,
                          const std::vector<QRect>& titles) {
    const int width = std::min(pad.width(), area.width());
    if (width <= 0 || leastHeight > area.height()) {
        return {};
    }
    // A place that fits starts at the area's edge or just past a title, on either axis.
    std::vector<int> lefts = {area.width() - width, 0};
    std::vector<int> tops = {0};
    for (const QRect& title : titles) {
        lefts.push_back(title.left() - width);
        lefts.push_back(title.right() + 1);
        tops.push_back(title.bottom() + 1);
    }
    QRect best;
    for (const int top : tops) {
        if (top < 0 || top + leastHeight > area.height()) {
            continue;
        }
        for (const int left : lefts) {
            if (left < 0 || left + width > area.width()) {
                continue;
            }
            // The band reaches down to the first title below its top that shares its columns.
            int bottom = area.height();
            for (const QRect& title : titles) {
                if (title.right() < left || title.left() >= left + width || title.bottom() < top) {
                    continue;
                }
                bottom = std::min(bottom, title.top());
            }
            // Down to the foot of the band, over the foot of the windows there.
            const int height = bottom - top;
            if (height < leastHeight) {
                continue;
            }
            const QRect place(left, bottom - std::min(height, pad.height()), width,
                              std::min(height, pad.height()));
            const auto rank = [](const QRect& r) { return std::tuple(r.height(), r.top(), r.left()); };
            if (best.isEmpty() || rank(place) > rank(best)) {
                best = place;
            }
        }
    }
    return best;
}
