// Where a notice (a message that waits for nobody) opens on the screen: each one down and to the
// right of the one before by a title bar's height, so that ten standing at once read as ten,
// not as one box, and a new one never hides another's title.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class NoticePlacement {
public:
    // The offset from one place to the next, each way: more than a window manager's title bar,
    // so that every notice's title shows above the ones opened after it.
    static constexpr int Step = 32;
    // The places the cascade holds; a notice beyond them starts it again.
    static constexpr int Places = 12;
    // Room for a title bar and a border that a window manager adds around the box.
    static constexpr int FrameHeight = 30;
    static constexpr int FrameWidth = 4;

    // The top-left of the frame of a box that size (its contents, without the frame) in the
    // cascade's place (0 upwards), on a screen whose free area is that: the places lie around
    // the screen's middle, the first up and to the left of it, and the box stands whole in the
    // free area, moved up or left where the place would take it past the free area's edge.
    static QPoint Place(const QRect& freeArea, const QSize& box, int place);
};
