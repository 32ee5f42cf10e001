// Where the cart pad opens in the main window's area: over what the operator reads least of the
// split windows. A place clear of them all wins where the area has one; where it has none (twelve
// splits on a small screen leave no band as tall as the pad), the pad hides no split's log view,
// future-log panel or bar whole, and cuts as few split names and texts as the area allows.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class PadPlacement {
public:
    // The parts of a split window, by what the operator reads in them.
    enum class Kind {
        // The words of the caption strip: which split the window shows.
        Title,
        // The log view: the coming breaks with their items.
        LogView,
        // A column at an edge of the log view: the breaks' times, or the items' carts and lengths.
        LogColumn,
        // The log player tile's list, which repeats the items of the break on air.
        LogList,
        // The log player tile's bar: how far the break has played.
        Bar,
        // The end of the bar where the time left of the break stands.
        BarTime,
        // A split-group tile, empty unless a group plays.
        GroupTile,
        // The future-log panel: "Not checking logs", "No logs for : ...", "Log not copied" in
        // red; its text stands in its middle and may grow to any width while the pad stands.
        StatusPanel,
        // The content-server and remote panels of the status bar.
        OtherPanel,
    };
    struct Part {
        Kind PartKind = Kind::Title;
        QRect Area;
        // Of a future-log panel, the pixels its text takes now; empty where it shows none, its
        // middle then standing for where a text will show.
        QRect Text;
    };

    // What a place hides of the parts.
    struct Hidden {
        // Log views and bars hidden whole, and future-log panels whose text the place reaches
        // into: the pad never should. A panel's text cut is not read, whatever sliver of the
        // panel shows beside the pad.
        int Whole = 0;
        // Titles the place reaches into: a title cut is a split without its name (the caption
        // strip around it may be hidden).
        int Titles = 0;
        // Texts it may hide: the future-log panels it reaches into beside their texts, which
        // may grow under the pad while it stands, and the bars' times left.
        int Texts = 0;
        // How much else it hides, in pixels weighed by how much the operator reads them (a log
        // view's more than the log player's list or a group tile); a content-server or remote
        // panel reached into counts whole.
        long long Reading = 0;
        // How far the log views it reaches into are hidden off their middle: a log row shows its
        // break's time at the left and its carts and lengths at the right, so the rows a pad must
        // hide lose least under its middle, the item titles.
        long long OffMiddle = 0;
        bool Nothing() const { return Whole == 0 && Titles == 0 && Texts == 0 && Reading == 0; }
    };
    static Hidden WhatItHides(const QRect& place, const std::vector<Part>& parts);

    // The pixels of the part's text that a place must leave clear for the text to be read: a
    // future-log panel's text, or its middle where it shows none; empty for the other parts.
    static QRect TextArea(const Part& part);

    // The pad's place in an area of that size: as wide as the pad (or the area), between the
    // least height and the pad's own. Of the places in the area (those with an edge on a part's
    // edge or its text's, or one pixel inside it, or on the area's), the one that hides fewest
    // parts whole wins, then the one that reaches into fewest titles, then into fewest texts, then the
    // one that hides least of the rest, and nearest the log views' middle; then, where it hides
    // nothing,
    // the tallest, else the shortest (a pad that must hide something is no taller than it must
    // be); then the lowest and the rightmost: the foot of a split window shows its tiles, its head
    // the break on air. An empty rectangle where the area is lower than the least height.
    static QRect Place(const QSize& area, const QSize& pad, int leastHeight, const std::vector<Part>& parts);
};
