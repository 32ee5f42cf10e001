// Where the cart pad opens in the main window's area: clear of every split window's title, so
// the operator still reads which split each window shows.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class PadPlacement {
public:
    // The pad's place in an area of that size, clear of the titles (rectangles in the area),
    // as tall as asked where that fits and never shorter than the least height, at the foot
    // of the band between titles it stands in. The tallest place wins, then the lowest, then
    // the rightmost: the foot of a split window shows its group tiles and status, its head
    // the break on air. An empty rectangle where none fits.
    static QRect Place(const QSize& area, const QSize& pad, int leastHeight,
                       const std::vector<QRect>& titles);
};
