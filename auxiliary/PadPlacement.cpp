// The cart pad's opening place, clear of the split windows' titles and their log views.
#include "auxiliary/PadPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

// How much of the rectangles the place hides: the pixel rows of each that it reaches into,
// however far across (a title or a log row half hidden is lost as a whole).
long long Hidden(const QRect& place, const std::vector<QRect>& parts) {
    long long hidden = 0;
    for (const QRect& part : parts) {
        const QRect common = place.intersected(part);
        if (!common.isEmpty()) {
            hidden += common.height();
        }
    }
    return hidden;
}

// How far the place stands from the middle of the log views it reaches into: a log row shows
// its break's time at the left and its carts and lengths at the right, so rows the pad must
// hide lose least under its middle, the titles.
long long OffMiddle(const QRect& place, const std::vector<QRect>& logViews) {
    long long off = 0;
    for (const QRect& view : logViews) {
        if (place.intersects(view)) {
            off += std::abs(place.center().x() - view.center().x());
        }
    }
    return off;
}

} // namespace

QRect PadPlacement::Place(const QSize& area, const QSize& pad, int leastHeight,
                          const std::vector<QRect>& titles, const std::vector<QRect>& logViews) {
    const int width = std::min(pad.width(), area.width());
    if (width <= 0 || leastHeight > area.height()) {
        return {};
    }
    // A place that fits starts at the area's edge or just past a title or a log view, on
    // either axis.
    std::vector<int> lefts = {area.width() - width, 0};
    std::vector<int> tops = {0};
    // Where no band between titles is tall enough, the pad stands on the area's foot or on a
    // title, as low as it may be.
    std::vector<int> feet = {area.height()};
    for (const QRect& title : titles) {
        lefts.push_back(title.left() - width);
        lefts.push_back(title.right() + 1);
        tops.push_back(title.bottom() + 1);
        feet.push_back(title.top());
    }
    for (const QRect& view : logViews) {
        lefts.push_back(view.left() - width);
        lefts.push_back(view.right() + 1);
        lefts.push_back(view.center().x() - width / 2);
    }
    QRect best;
    std::tuple<long long, long long, long long, int, int, int> bestRank;
    const auto consider = [&](const QRect& place) {
        // Fewest titles hidden, then least of the log views and nearest their middle, then the
        // tallest, lowest and rightmost place.
        const auto rank = std::tuple(-Hidden(place, titles), -Hidden(place, logViews),
                                     -OffMiddle(place, logViews), place.height(), place.top(), place.left());
        if (best.isEmpty() || rank > bestRank) {
            best = place;
            bestRank = rank;
        }
    };
    for (const int left : lefts) {
        if (left < 0 || left + width > area.width()) {
            continue;
        }
        const auto inColumns = [&](const QRect& r) { return r.right() >= left && r.left() < left + width; };
        for (const int top : tops) {
            if (top < 0 || top + leastHeight > area.height()) {
                continue;
            }
            // The band reaches down to the first title below its top that shares its columns.
            int bottom = area.height();
            for (const QRect& title : titles) {
                if (inColumns(title) && title.bottom() >= top) {
                    bottom = std::min(bottom, title.top());
                }
            }
            if (bottom - top < leastHeight) {
                continue;
            }
            // Down to the foot of the band, over the foot of the windows there, reaching up no
            // further than the lowest log view above the foot unless the least height must.
            int height = std::min(bottom - top, pad.height());
            for (const QRect& view : logViews) {
                if (inColumns(view) && view.top() < bottom && view.bottom() >= top) {
                    height = std::min(height, std::max(leastHeight, bottom - view.bottom() - 1));
                }
            }
            consider(QRect(left, bottom - height, width, height));
        }
        for (const int foot : feet) {
            if (foot - leastHeight >= 0) {
                consider(QRect(left, foot - leastHeight, width, leastHeight));
            }
        }
    }
    return best;
}
