// The cart columns' places, the viewport and the scroll bar, in twips.
#include "editors/CartStripGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(CartStripGeometryTest, ColumnsStandSideBySideFromTheDesignsFirstColumn) {
    const CartStripGeometry geometry(6);
    // Column 1 as designed, its add button 45 twips from the box; every later column is laid
    // out from the add button before it.
    EXPECT_EQ(geometry.CartBox(1), (TwipsBox{0, 360, 2055, 375}));
    EXPECT_EQ(geometry.AddButton(1), (TwipsBox{2100, 360, 375, 375}));
    EXPECT_EQ(geometry.Label(1), (TwipsBox{60, 60, 2355, 255}));
    const struct {
        int16_t Column;
        int32_t CartBoxLeft;
    } cases[] = {{1, 0}, {2, 2595}, {3, 5205}, {4, 7815}, {5, 10425}, {6, 13035}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Column);
        const int32_t left = c.CartBoxLeft;
        EXPECT_EQ(geometry.CartBox(c.Column).Left, left);
        EXPECT_EQ(geometry.List(c.Column), (TwipsBox{left, 840, 2055, 1425}));
        if (c.Column > 1) {
            EXPECT_EQ(geometry.Label(c.Column), (TwipsBox{left + 60, 60, 2355, 255}));
            EXPECT_EQ(geometry.AddButton(c.Column), (TwipsBox{left + 2115, 360, 375, 375}));
        }
        const int32_t buttons = geometry.AddButton(c.Column).Left;
        EXPECT_EQ(geometry.RemoveButton(c.Column), (TwipsBox{buttons, 840, 375, 375}));
        EXPECT_EQ(geometry.UpButton(c.Column), (TwipsBox{buttons, 1320, 375, 375}));
        EXPECT_EQ(geometry.DownButton(c.Column), (TwipsBox{buttons, 1740, 375, 375}));
    }
    EXPECT_EQ(geometry.StripWidth(), 13035 + 2115 + 375);
}

TEST(CartStripGeometryTest, FewerThanFiveSplitsShowEveryColumnWithoutAScrollBar) {
    const struct {
        int16_t Splits;
        int32_t ViewportWidth;
    } cases[] = {{1, 2 * 2595}, {2, 2 * 2595}, {3, 3 * 2595}, {4, 4 * 2595}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Splits);
        const CartStripGeometry geometry(c.Splits);
        EXPECT_FALSE(geometry.Scrolls());
        EXPECT_EQ(geometry.ViewportWidth(), c.ViewportWidth);
        EXPECT_GE(geometry.ViewportWidth(), geometry.StripWidth());
        EXPECT_EQ(geometry.ScrollBar(), TwipsBox{});
        EXPECT_EQ(geometry.GroupFrameWidth(), 240 + c.ViewportWidth);
    }
}

TEST(CartStripGeometryTest, FromFiveSplitsThreeColumnsAndHalfTheFourthAreInViewAndTheBarScrollsTheRest) {
    for (const int16_t splits : {5, 12}) {
        SCOPED_TRACE(splits);
        const CartStripGeometry geometry(splits);
        ASSERT_TRUE(geometry.Scrolls());
        // Column 4's list at 7,815, half its 2,055, and the border.
        EXPECT_EQ(geometry.ViewportWidth(), 7815 + 1027 + CartStripGeometry::BorderWidth);
        EXPECT_EQ(geometry.ViewportInnerWidth(), 7815 + 1027);
        EXPECT_EQ(geometry.ScrollBar().Width, geometry.ViewportInnerWidth());
        EXPECT_EQ(geometry.ScrollBar().Top, geometry.StripHeight());
        EXPECT_EQ(geometry.ScrollMaximum(), geometry.StripWidth() - geometry.ViewportInnerWidth());
        EXPECT_EQ(geometry.ScrollLargeChange(), 2475);
        EXPECT_EQ(geometry.ScrollSmallChange(), 248);
        // At the end of the bar the last column's add button meets the viewport's right edge.
        EXPECT_EQ(geometry.StripWidth() + CartStripGeometry::StripLeft(geometry.ScrollMaximum()),
                  geometry.ViewportInnerWidth());
    }
}

// A font that needs wider lists widens each column's box, list and caption; everything after
// them moves along, and four splits still show without a scroll bar.
TEST(CartStripGeometryTest, AWiderColumnMovesEverythingAfterIt) {
    const CartStripGeometry design(4);
    const CartStripGeometry wider(4, CartStripGeometry::DesignColumnWidth + 600);
    EXPECT_EQ(wider.CartBox(1), (TwipsBox{0, 360, 2655, 375}));
    EXPECT_EQ(wider.AddButton(1), (TwipsBox{2700, 360, 375, 375}));
    EXPECT_EQ(wider.Label(1).Width, 2955);
    for (int16_t column = 1; column <= 4; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(wider.List(column).Left, design.List(column).Left + (column - 1) * 600);
        EXPECT_EQ(wider.List(column).Width, 2655);
        EXPECT_EQ(wider.RemoveButton(column).Left, design.RemoveButton(column).Left + column * 600);
    }
    EXPECT_FALSE(wider.Scrolls());
    EXPECT_EQ(wider.ViewportWidth(), design.ViewportWidth() + 4 * 600);
    EXPECT_GE(wider.ViewportWidth(), wider.StripWidth());
    // Narrower than designed is never asked for: the design stands.
    EXPECT_EQ(CartStripGeometry(4, 1000).List(2), design.List(2));
}

TEST(CartStripGeometryTest, TheDialogWidensWithTheViewport) {
    const CartStripGeometry two(2);
    const CartStripGeometry four(4);
    EXPECT_EQ(four.DialogInnerWidth(120, 3855) - two.DialogInnerWidth(120, 3855), 2 * 2595);
    EXPECT_EQ(two.TabFrameWidth(3855), 3855 + 240 + 2 * 2595 + 240);
    EXPECT_EQ(two.DialogInnerWidth(120, 3855), 120 + two.TabFrameWidth(3855) + 120);
}

} // namespace
