// The cart pad's opening place: clear of the split windows' titles, over as little of their log
// views as the area allows, as tall as it may be.
#include "auxiliary/PadPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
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

// The parts of split windows of which only the titles and the log views are given.
std::vector<PadPlacement::Part> Parts(const std::vector<QRect>& titles,
                                      const std::vector<QRect>& logViews = {}) {
    std::vector<PadPlacement::Part> parts;
    for (const QRect& title : titles) {
        parts.push_back({PadPlacement::Kind::Title, title, {}});
    }
    for (const QRect& view : logViews) {
        parts.push_back({PadPlacement::Kind::LogView, view, {}});
    }
    return parts;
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
        const QRect place = PadPlacement::Place(c.area, pad, 245, Parts(titles));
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
    EXPECT_EQ(PadPlacement::Place(area, {232, 357}, 245, Parts(titles)), QRect(568, 355, 232, 245));
    // An area lower than the least height has no place.
    EXPECT_TRUE(PadPlacement::Place({800, 200}, {232, 357}, 245, {}).isEmpty());
    // A gap beside the titles serves.
    const std::vector<QRect> left = {{0, 0, 500, 25}, {0, 200, 500, 25}, {0, 400, 500, 25}};
    const QRect place = PadPlacement::Place(area, {232, 357}, 245, Parts(left));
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
    const QRect place = PadPlacement::Place(area, {232, 357}, 245, Parts(titles));
    EXPECT_EQ(place, QRect(300, 243, 232, 357));
    EXPECT_TRUE(Clear(place, titles));
}

// Of two places as tall, the lower wins over the one further right: a split window whose head
// stands lower leaves a place over its neighbour's foot rather than over its own break on air.
TEST(PadPlacementTest, OfPlacesAsTallTheLowestWinsBeforeTheRightmost) {
    const std::vector<QRect> titles = {{0, 0, 400, 25}, {400, 420, 400, 25}};
    const QRect place = PadPlacement::Place({800, 600}, {232, 357}, 245, Parts(titles));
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
        const QRect place = PadPlacement::Place(c.area, pad, least, Parts(windows.Titles, windows.Logs));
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

namespace {

using Kind = PadPlacement::Kind;

// A split window in its cell, laid out as a window 208 pixels high lays itself out: the caption's
// words in the middle of its strip, the log view with its columns at its edges, the bar with the
// time left at its right end, four group tiles, and the status bar's panels.
struct Window {
    QRect Title, Log, Times, Carts, Bar, Time, KVT, Status, Remote;
    std::vector<QRect> Tiles;

    explicit Window(const QRect& cell) {
        const int x = cell.x();
        const int y = cell.y();
        const int w = cell.width();
        const int logHeight = cell.height() - 147;
        const int below = y + 31 + logHeight;
        Title = {x + w / 2 - 76, y + 8, 152, 13};
        Log = {x, y + 31, w, logHeight};
        Times = {x, y + 31, 67, logHeight};
        Carts = {x + w - 110, y + 31, 110, logHeight};
        Bar = {x + 6, below + 12, w - 12, 21};
        Time = {x + w - 55, below + 12, 42, 21};
        for (int tile = 0; tile < 4; ++tile) {
            Tiles.emplace_back(x + tile * w / 4, below + 43, w / 4, 48);
        }
        KVT = {x, below + 95, 109, 20};
        Status = {x + 111, below + 95, w - 174, 20};
        Remote = {x + w - 63, below + 93, 63, 22};
    }

    std::vector<PadPlacement::Part> Parts() const {
        std::vector<PadPlacement::Part> parts = {
            {Kind::Title, Title, {}},       {Kind::LogView, Log, {}},
            {Kind::LogColumn, Times, {}},   {Kind::LogColumn, Carts, {}},
            {Kind::Bar, Bar, {}},           {Kind::BarTime, Time, {}},
            {Kind::OtherPanel, KVT, {}},    {Kind::StatusPanel, Status, {}},
            {Kind::OtherPanel, Remote, {}},
        };
        for (const QRect& tile : Tiles) {
            parts.push_back({Kind::GroupTile, tile, {}});
        }
        return parts;
    }
};

std::vector<PadPlacement::Part> TiledWindowParts(const QSize& area, int columns, int rows) {
    std::vector<PadPlacement::Part> parts;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int width = area.width() / columns;
            const int height = area.height() / rows;
            for (const PadPlacement::Part& part :
                 Window({column * width, row * height, width - 1, height - 1}).Parts()) {
                parts.push_back(part);
            }
        }
    }
    return parts;
}

// What matters first of what a place hides, worst first.
std::tuple<int, int, int, long long> Loss(const QRect& place, const std::vector<PadPlacement::Part>& parts) {
    const PadPlacement::Hidden hidden = PadPlacement::WhatItHides(place, parts);
    return {hidden.Whole, hidden.Titles, hidden.Texts, hidden.Reading};
}

} // namespace

// What a place hides of a window: a future-log panel whose text it reaches into is hidden, a
// sliver of it beside the pad or not, and one it reaches into beside its text is a text that may
// grow under it; an area counts by the pixels hidden, more for the log view's columns of times,
// carts and lengths than for its items' titles, little for a group tile.
TEST(PadPlacementTest, APanelReachedIntoIsATextLostAndAnAreaCountsByWhatIsHidden) {
    const Window window({0, 0, 600, 400});
    const std::vector<PadPlacement::Part> parts = window.Parts();
    const auto hides = [&parts](const QRect& place) { return PadPlacement::WhatItHides(place, parts); };
    const QSize pixel(1, 1);
    // A pixel of the future-log panel beside its text, or of the time left, is a text that may
    // be lost.
    EXPECT_EQ(hides({window.Status.topLeft(), pixel}).Texts, 1);
    EXPECT_EQ(hides({window.Status.topLeft(), pixel}).Whole, 0);
    EXPECT_EQ(hides({window.Time.topLeft(), pixel}).Texts, 1);
    // A pixel of its text hides the panel, and so does all of it but a sliver at either end.
    EXPECT_EQ(hides({window.Status.center(), pixel}).Whole, 1);
    EXPECT_EQ(hides(window.Status.adjusted(5, 0, 0, 0)).Whole, 1);
    EXPECT_EQ(hides(window.Status.adjusted(0, 0, -5, 0)).Whole, 1);
    // A panel that names its text hides it where the text stands, not in its middle.
    std::vector<PadPlacement::Part> named = parts;
    for (PadPlacement::Part& part : named) {
        if (part.PartKind == Kind::StatusPanel) {
            part.Text = QRect(window.Status.left() + 3, window.Status.top() + 2, 40, 14);
        }
    }
    EXPECT_EQ(
        PadPlacement::WhatItHides({window.Status.left() + 20, window.Status.top() + 5, 1, 1}, named).Whole,
        1);
    EXPECT_EQ(PadPlacement::WhatItHides({window.Status.center(), pixel}, named).Whole, 0);
    EXPECT_EQ(PadPlacement::WhatItHides({window.Status.center(), pixel}, named).Texts, 1);
    // A pixel of the caption's words is a name cut; the strip beside them is not.
    EXPECT_EQ(hides({window.Title.topLeft(), pixel}).Titles, 1);
    EXPECT_TRUE(hides({window.Title.topLeft() - QPoint(5, 0), QSize(4, 4)}).Nothing());
    // The log view, the future-log panel and the bar hidden whole.
    EXPECT_EQ(hides(window.Log).Whole, 1);
    EXPECT_EQ(hides(window.Status).Whole, 1);
    EXPECT_EQ(hides(window.Bar.united(window.Status)).Whole, 2);
    EXPECT_EQ(hides(window.Log.adjusted(0, 0, -1, 0)).Whole, 0);
    // Rows of the items' titles weigh less than as many of the times or of the carts and lengths,
    // and a group tile least.
    const QSize rows(60, 10);
    const int top = window.Log.top();
    const long long middle = hides({QPoint(window.Log.center().x() - 30, top), rows}).Reading;
    EXPECT_LT(middle, hides({window.Times.topLeft(), rows}).Reading);
    EXPECT_LT(middle, hides({window.Carts.topLeft(), rows}).Reading);
    EXPECT_LT(hides({window.Tiles[1].topLeft(), rows}).Reading, middle);
    // The content-server and remote panels reached into count whole, however little is hidden.
    EXPECT_EQ(hides({window.KVT.topLeft(), pixel}).Reading, hides(window.KVT).Reading);
    EXPECT_GT(hides({window.Remote.topLeft(), pixel}).Reading, 0);
}

// However the windows are tiled, no place in the area (tried every other pixel, as tall as the
// pad's least height and as tall as the pad) hides less than the place chosen.
TEST(PadPlacementTest, NoPlaceInTheAreaHidesLessThanTheOneChosen) {
    const QSize pad(232, 357);
    const int least = 245;
    const struct {
        const char* name;
        QSize area;
        int columns;
        int rows;
    } cases[] = {
        {"four splits, 1280x720", {1085, 623}, 2, 2},
        {"twelve splits, 1280x720", {1085, 623}, 4, 3},
        {"twelve splits, 1920x1080", {1725, 983}, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PadPlacement::Part> parts = TiledWindowParts(c.area, c.columns, c.rows);
        const QRect chosen = PadPlacement::Place(c.area, pad, least, parts);
        ASSERT_FALSE(chosen.isEmpty());
        const auto loss = Loss(chosen, parts);
        EXPECT_EQ(std::get<0>(loss), 0) << "hides a part whole";
        for (const int height : {least, pad.height()}) {
            for (int y = 0; y + height <= c.area.height(); y += 2) {
                for (int x = 0; x + pad.width() <= c.area.width(); x += 2) {
                    const QRect place(x, y, pad.width(), height);
                    ASSERT_GE(Loss(place, parts), loss) << x << "," << y << " " << height << " high";
                }
            }
        }
    }
}

// Where the pad cannot keep both a split's name and a future-log panel clear, the panel's text
// comes first: a text cut is not read, whatever sliver of its panel shows. Reaching into the
// panel beside its text comes after the name: the text is read, and it may grow under the pad.
TEST(PadPlacementTest, APanelsTextComesBeforeANameAndANameBeforeThePanelBesideItsText) {
    // The area holds places from x 0 to 268: each clear of the name (x 100 to 109) reaches into
    // the panel (x 300 on).
    const QSize area(500, 245);
    const QRect name(100, 10, 10, 12);
    const QRect panel(300, 100, 200, 20);
    const struct {
        const char* text;
        QRect textArea;
        bool nameClear;
    } cases[] = {
        {"the places clear of the name reach the text", {310, 102, 30, 16}, false},
        {"a place clear of the name reaches the panel beside its text", {400, 102, 50, 16}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<PadPlacement::Part> parts = {{Kind::Title, name, {}},
                                                       {Kind::StatusPanel, panel, c.textArea}};
        const QRect place = PadPlacement::Place(area, {232, 245}, 245, parts);
        ASSERT_FALSE(place.isEmpty());
        EXPECT_EQ(!place.intersects(name), c.nameClear) << place.x();
        EXPECT_FALSE(place.intersects(c.textArea)) << place.x();
    }
}

// However split windows of any size are tiled, and however large the pad, no place in the area
// hides less than the one chosen, tried at every pixel: a place one pixel inside a part's edge
// leaves a line of it and so does not hide it whole.
TEST(PadPlacementTest, NoPlaceAtAnyPixelHidesLessThanTheOneChosen) {
    struct Case {
        QSize area;
        int splits;
        int columns;
        QSize pad;
    };
    std::vector<Case> cases = {{{1013, 743}, 11, 4, {592, 447}}};
    std::mt19937 random(1097);
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int n = 0; n < 5; ++n) {
        const int splits = between(2, 12);
        cases.push_back({{between(700, 1200), between(500, 800)},
                         splits,
                         between(1, std::min(splits, 4)),
                         {between(232, 600), between(245, 450)}});
    }
    const int least = 245;
    for (const Case& c : cases) {
        const int rows = (c.splits + c.columns - 1) / c.columns;
        SCOPED_TRACE(std::to_string(c.splits) + " splits in " + std::to_string(c.area.width()) + "x" +
                     std::to_string(c.area.height()) + ", pad " + std::to_string(c.pad.width()) + "x" +
                     std::to_string(c.pad.height()));
        std::vector<PadPlacement::Part> parts;
        const int width = c.area.width() / c.columns;
        const int height = c.area.height() / rows;
        for (int split = 0; split < c.splits; ++split) {
            for (const PadPlacement::Part& part :
                 Window({split % c.columns * width, split / c.columns * height, width - 1, height - 1})
                     .Parts()) {
                if (!part.Area.isEmpty()) {
                    parts.push_back(part);
                }
            }
        }
        const QRect chosen = PadPlacement::Place(c.area, c.pad, least, parts);
        ASSERT_FALSE(chosen.isEmpty());
        const auto loss = Loss(chosen, parts);
        const int padWidth = std::min(c.pad.width(), c.area.width());
        for (const int tall : {least, std::min(c.pad.height(), c.area.height())}) {
            for (int y = 0; y + tall <= c.area.height(); ++y) {
                for (int x = 0; x + padWidth <= c.area.width(); ++x) {
                    const QRect place(x, y, padWidth, tall);
                    ASSERT_GE(Loss(place, parts), loss)
                        << x << "," << y << " " << tall << " high; chosen " << chosen.x() << "," << chosen.y()
                        << " " << chosen.height() << " high";
                }
            }
        }
    }
}
