// Where the cart pad opens in the main window's area: clear of every split window's title, so
// the operator still reads which split each window shows, and over as little of the split
// windows' log views (the coming breaks' carts and lengths) as the area allows.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class PadPlacement {
public:
    // The pad's place in an area of that size, at the foot of the band between titles
    // (rectangles in the area) it stands in, never shorter than the least height. Of the places
    // that fit, the one that hides fewest titles wins (none, where a band is tall enough), then
    // the one that hides least of the log views, and of those it must hide, their middle (the
    // titles, not the times or the carts and lengths); then the tallest, the lowest and the
    // rightmost: the foot of a split window shows its tiles and status, its head the break on
    // air. Where the pad would reach up over a log view it is only as tall as the place under
    // the view, or the least height. An empty rectangle where the area is lower than that.
    static QRect Place(const QSize& area, const QSize& pad, int leastHeight, const std::vector<QRect>& titles,
                       const std::vector<QRect>& logViews = {});
};
