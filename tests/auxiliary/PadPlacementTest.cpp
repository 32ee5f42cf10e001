// The cart pad's opening place: clear of the split windows' titles, as tall as it may be.
#include "auxiliary/PadPlacement.h"

#include <gtest/gtest.h>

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

TEST(PadPlacementTest, WhereNoPlaceIsTallEnoughNothingIsChosen) {
    // Titles every 200 pixels leave bands shorter than the pad's least height.
    const QSize area(800, 600);
    const std::vector<QRect> titles = {{0, 0, 800, 25}, {0, 200, 800, 25}, {0, 400, 800, 25}};
    EXPECT_TRUE(PadPlacement::Place(area, {232, 357}, 245, titles).isEmpty());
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

} // namespace
