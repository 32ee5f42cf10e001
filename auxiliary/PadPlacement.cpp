// The cart pad's opening place, over what the operator reads least of the split windows.
#include "auxiliary/PadPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>

namespace {

// What hiding the rest costs, per pixel hidden: the log view's items, the breaks' times and the
// carts and lengths at its edges, and the bar are read more than the log player's list, which
// repeats the break on air, and the group tiles, empty unless a group plays. A content-server or
// remote panel reached into is lost whole, as its text may stand anywhere across it.
constexpr long long kLogView = 4;
constexpr long long kLogColumn = 8;
constexpr long long kBar = 4;
constexpr long long kLogList = 1;
constexpr long long kGroupTile = 1;
constexpr long long kOtherPanel = 2000;

long long AreaOf(const QRect& rect) {
    return static_cast<long long>(rect.width()) * rect.height();
}

} // namespace

PadPlacement::Hidden PadPlacement::WhatItHides(const QRect& place, const std::vector<Part>& parts) {
    Hidden hidden;
    for (const Part& part : parts) {
        const QRect common = place.intersected(part.Area);
        if (common.isEmpty()) {
            continue;
        }
        const bool whole = common == part.Area;
        switch (part.PartKind) {
        case Kind::Title:
            ++hidden.Titles;
            break;
        case Kind::LogView:
            hidden.Whole += whole ? 1 : 0;
            hidden.Reading += kLogView * AreaOf(common);
            hidden.OffMiddle += std::abs(place.center().x() - part.Area.center().x());
            break;
        case Kind::LogColumn:
            hidden.Reading += kLogColumn * AreaOf(common);
            break;
        case Kind::StatusPanel:
            if (place.intersects(TextArea(part))) {
                ++hidden.Whole;
            } else {
                ++hidden.Texts;
            }
            break;
        case Kind::Bar:
            hidden.Whole += whole ? 1 : 0;
            hidden.Reading += kBar * AreaOf(common);
            break;
        case Kind::BarTime:
            ++hidden.Texts;
            break;
        case Kind::LogList:
            hidden.Reading += kLogList * AreaOf(common);
            break;
        case Kind::GroupTile:
            hidden.Reading += kGroupTile * AreaOf(common);
            break;
        case Kind::OtherPanel:
            hidden.Reading += kOtherPanel;
            break;
        }
    }
    return hidden;
}

QRect PadPlacement::TextArea(const Part& part) {
    if (part.PartKind != Kind::StatusPanel) {
        return {};
    }
    if (!part.Text.isEmpty()) {
        return part.Text;
    }
    return {part.Area.center().x(), part.Area.top(), 1, part.Area.height()};
}

QRect PadPlacement::Place(const QSize& area, const QSize& pad, int leastHeight,
                          const std::vector<Part>& parts) {
    const int width = std::min(pad.width(), area.width());
    if (width <= 0 || leastHeight <= 0 || leastHeight > area.height()) {
        return {};
    }
    const int tallest = std::max(leastHeight, std::min(pad.height(), area.height()));
    // What a place hides changes only where one of its edges crosses an edge of a part, so the
    // best place has its edges on the parts' edges or the area's, or is as tall as it may be.
    // A place one pixel inside a part's edge leaves a line of it, so it does not hide it whole.
    std::set<int> lefts = {0, area.width() - width};
    std::set<int> edges = {0, area.height()};
    std::set<int> insideEdges;
    for (const Part& part : parts) {
        for (const QRect& rect : {part.Area, TextArea(part)}) {
            if (rect.isEmpty()) {
                continue;
            }
            for (const int x : {rect.left(), rect.left() + 1, rect.right(), rect.right() + 1}) {
                lefts.insert(x);
                lefts.insert(x - width);
            }
            edges.insert(rect.top());
            edges.insert(rect.bottom() + 1);
            insideEdges.insert(rect.top() + 1);
            insideEdges.insert(rect.bottom());
        }
        if (part.PartKind == Kind::LogView) {
            // Under the view's middle, where its rows show the items' titles.
            lefts.insert(part.Area.center().x() - width / 2);
        }
    }
    std::set<std::pair<int, int>> spans; // top, height
    for (const std::set<int>* set : {&edges, &insideEdges}) {
        for (const int edge : *set) {
            for (const int height : {leastHeight, tallest}) {
                spans.insert({edge, height});
                spans.insert({edge - height, height});
            }
        }
    }
    // A place that fits a gap between parts exactly, where the gap is between the heights.
    for (const int edge : edges) {
        for (const int bottom : edges) {
            if (bottom - edge >= leastHeight && bottom - edge <= tallest) {
                spans.insert({edge, bottom - edge});
            }
        }
    }
    QRect best;
    std::tuple<int, int, int, long long, long long, int, int, int> bestRank;
    // A place hides only parts of the band of rows it stands in: each band's parts are looked at
    // for every place in it, the others not at all.
    std::vector<Part> inBand;
    for (const auto& [top, height] : spans) {
        if (top < 0 || top + height > area.height()) {
            continue;
        }
        const QRect band(0, top, area.width(), height);
        inBand.clear();
        for (const Part& part : parts) {
            if (part.Area.intersects(band)) {
                inBand.push_back(part);
            }
        }
        for (const int left : lefts) {
            if (left < 0 || left + width > area.width()) {
                continue;
            }
            const QRect place(left, top, width, height);
            const Hidden hidden = WhatItHides(place, inBand);
            const auto rank =
                std::tuple(-hidden.Whole, -hidden.Titles, -hidden.Texts, -hidden.Reading, -hidden.OffMiddle,
                           hidden.Nothing() ? height : -height, top + height, left);
            if (best.isEmpty() || rank > bestRank) {
                best = place;
                bestRank = rank;
            }
        }
    }
    return best;
}
