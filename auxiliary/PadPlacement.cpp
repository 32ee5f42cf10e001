// The cart pad's opening place, clear of the split windows' titles.
#include "auxiliary/PadPlacement.h"

#include <algorithm>
#include <tuple>

QRect PadPlacement::Place(const QSize& area, const QSize& pad, int leastHeight, const std::vector<QRect>& titles) {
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
            // As far down as the first title below the pad's top edge that shares its columns.
            int bottom = std::min(area.height(), top + pad.height());
            for (const QRect& title : titles) {
                if (title.right() < left || title.left() >= left + width || title.bottom() < top) {
                    continue;
                }
                bottom = std::min(bottom, title.top());
            }
            const QRect place(left, top, width, bottom - top);
            if (place.height() < leastHeight) {
                continue;
            }
            const auto rank = [](const QRect& r) { return std::tuple(r.height(), r.top(), r.left()); };
            if (best.isEmpty() || rank(place) > rank(best)) {
                best = place;
            }
        }
    }
    return best;
}
