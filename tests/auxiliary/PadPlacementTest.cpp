// The cart pad's opening place: clear of the split windows' titles, over as little of their log
// views as the area allows, as tall as it may be.
#include "auxiliary/PadPlacement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The titles of split windows tiled in columns and rows over the area, each 25 pixels high.
std::vector<QRect> Tiled(const QSize& area, int columns, int rows) {
    std::vector<QRect> titles;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int width = area.width() / columns;
            titles.emplace_back(column * width, row * (area.height() / rows), width, 25);
        }
    }
    return titles;
}

bool Clear(const QRect& place, const std::vector<QRect>& titles) {
    for (const QRect& title : titles) {
        if (place.intersects(title)) {
            return false;
        }
    }
    return true;
}

TEST(PadPlacementTest, ThePadStandsWholeAndOverNoTitle) {
    const QSize pad(232, 357);
    const struct {
        const char* name;
        QSize area;
        int columns;
        int rows;
        int height; // the pad's height there
    } cases[] = {
        {"four splits, 1920x1080", {1700, 985}, 2, 2, 357},
        {"four splits, 1280x720", {1060, 625}, 2, 2, 625 - 337},
        {"four splits, the smallest window", {780, 555}, 2, 2, 555 - 302},
        {"one split", {1060, 625}, 1, 1, 357},
        {"eight splits, 1920x1080", {1700, 985}, 4, 2, 357},
        {"no split", {1060, 625}, 0, 0, 357},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QRect> titles = Tiled(c.area, c.columns, c.rows);
        const QRect place = PadPlacement::Place(c.area, pad, 245, titles);
        ASSERT_FALSE(place.isEmpty());
        EXPECT_TRUE(QRect(QPoint(0, 0), c.area).contains(place));
        EXPECT_TRUE(Clear(place, titles));
        EXPECT_EQ(place.width(), pad.width());
        EXPECT_EQ(place.height(), c.height);
        // At the right edge of the area, at its foot, over the foot of the windows there.
        EXPECT_EQ(place.right(), c.area.width() - 1);
        EXPECT_EQ(place.bottom(), c.area.height() - 1);
    }
}

TEST(PadPlacementTest, WhereNoBandIsTallEnoughThePadHidesOneTitleAtTheFoot) {
    // Titles every 200 pixels leave bands shorter than the pad's least height: the pad stands
    // on the area's foot as low as it may be, over one title, rather than where the area
    // would put it, over the first window's title and break.
    const QSize area(800, 600);
    const std::vector<QRect> titles = {{0, 0, 800, 25}, {0, 200, 800, 25}, {0, 400, 800, 25}};
    EXPECT_EQ(PadPlacement::Place(area, {232, 357}, 245, titles), QRect(568, 355, 232, 245));
    // An area lower than the least height has no place.
    EXPECT_TRUE(PadPlacement::Place({800, 200}, {232, 357}, 245, {}).isEmpty());
    // A gap beside the titles serves.
    const std::vector<QRect> left = {{0, 0, 500, 25}, {0, 200, 500, 25}, {0, 400, 500, 25}};
    const QRect place = PadPlacement::Place(area, {232, 357}, 245, left);
    EXPECT_EQ(place, QRect(568, 243, 232, 357));
    EXPECT_TRUE(Clear(place, left));
}

// A title that starts just right of the pad's columns, or ends just left of them, does not cut
// its band: a pad exactly as wide as the gap between two columns of windows opens in it.
TEST(PadPlacementTest, ThePadFitsAGapExactlyAsWideAsItself) {
    const QSize area(800, 600);
    std::vector<QRect> titles;
    for (const int top : {0, 200, 400}) {
        titles.emplace_back(0, top, 300, 25);
        titles.emplace_back(532, top, 268, 25);
    }
    const QRect place = PadPlacement::Place(area, {232, 357}, 245, titles);
    EXPECT_EQ(place, QRect(300, 243, 232, 357));
    EXPECT_TRUE(Clear(place, titles));
}

// Of two places as tall, the lower wins over the one further right: a split window whose head
// stands lower leaves a place over its neighbour's foot rather than over its own break on air.
TEST(PadPlacementTest, OfPlacesAsTallTheLowestWinsBeforeTheRightmost) {
    const std::vector<QRect> titles = {{0, 0, 400, 25}, {400, 420, 400, 25}};
    const QRect place = PadPlacement::Place({800, 600}, {232, 357}, 245, titles);
    EXPECT_EQ(place, QRect(168, 243, 232, 357));
    EXPECT_TRUE(Clear(place, titles));
}

// Split windows tiled in columns and rows over the area, each with its title 29 pixels high
// and its log view under it, the given share of what is left under the title.
struct Windows {
    std::vector<QRect> Titles;
    std::vector<QRect> Logs;
};
Windows TiledWithLogs(const QSize& area, int columns, int rows, int logHeight) {
    Windows windows;
    const int width = area.width() / columns;
    const int height = area.height() / rows;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            windows.Titles.emplace_back(column * width, row * height, width, 29);
            windows.Logs.emplace_back(column * width, row * height + 31, width, logHeight);
        }
    }
    return windows;
}

int Hidden(const QRect& place, const std::vector<QRect>& logs) {
    int hidden = 0;
    for (const QRect& log : logs) {
        const QRect common = place.intersected(log);
        hidden += common.isEmpty() ? 0 : common.width() * common.height();
    }
    return hidden;
}

// The pad opens over the foot of a split window, under its log view: where the room under the
// log view holds the pad whole it hides none of it; where it does not, the pad is as low as it
// may be, so it hides only what its least height must, and that in the rows' middle.
TEST(PadPlacementTest, ThePadHidesAsLittleOfTheLogViewsAsTheAreaAllows) {
    const QSize pad(232, 357);
    const int least = 245;
    const struct {
        const char* name;
        QSize area;
        int columns;
        int rows;
        int logHeight;
        int height; // the pad's height there
        int hidden; // the log view's rows it hides, in pixels high
    } cases[] = {
        // The room under a window's log view: the cell less the title and the log view.
        {"four splits, 1920x1080", {1720, 984}, 2, 2, 266, least, least - (492 - 31 - 266)},
        {"twelve splits, 1920x1080", {1720, 984}, 4, 3, 109, least, least - (328 - 31 - 109)},
        {"four splits, 1280x720", {1084, 624}, 2, 2, 85, least, least - (312 - 31 - 85)},
        {"four splits, short log views", {1084, 624}, 2, 2, 20, 312 - 31 - 20, 0},
        {"one split with a short log view", {1084, 624}, 1, 1, 200, 357, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Windows windows = TiledWithLogs(c.area, c.columns, c.rows, c.logHeight);
        const QRect place = PadPlacement::Place(c.area, pad, least, windows.Titles, windows.Logs);
        ASSERT_FALSE(place.isEmpty());
        EXPECT_TRUE(QRect(QPoint(0, 0), c.area).contains(place));
        EXPECT_TRUE(Clear(place, windows.Titles));
        EXPECT_EQ(place.height(), c.height);
        EXPECT_EQ(Hidden(place, windows.Logs), std::max(0, c.hidden) * pad.width());
        // It stands on a window's foot: the next title's top or the area's.
        EXPECT_EQ((place.bottom() + 1) % (c.area.height() / c.rows), 0);
        // Where it hides rows of a log view, it hides their middle: the titles, not the break's
        // time at the left nor the carts and lengths at the right.
        if (c.hidden > 0) {
            const int column = c.area.width() / c.columns;
            EXPECT_LE(std::abs(place.center().x() % column - column / 2), 2) << place.x();
        }
    }
}

} // namespace
