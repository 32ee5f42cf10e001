// The hardware manager window's layout arithmetic in twips, and what a mouse action on its
// tray icon does.
#pragma once

#include <array>
#include <cstdint>

class cHardwareManagerLayout {
public:
    // The window as designed, and the smallest it may be made.
    static constexpr int32_t WindowWidth = 6870;
    static constexpr int32_t WindowHeight = 6480;
    static constexpr int32_t MinimumWidth = 6390;
    static constexpr int32_t MinimumHeight = 5025;
    // The widths of the columns Ref, Status and Assigned; Description takes the rest.
    static constexpr int32_t ReferenceWidth = 720;
    static constexpr int32_t StatusWidth = 795;
    static constexpr int32_t AssignedWidth = 900;

    struct Places {
        int32_t ListLeft = 120;
        int32_t ListTop = 120;
        int32_t ListWidth = 0;
        int32_t ListHeight = 0;
        int32_t LabelTop = 0;   // both labels
        int32_t InputLeft = 120;
        int32_t OutputLeft = 960;
        // Ref, Status, Description, Assigned.
        std::array<int32_t, 4> ColumnWidths{};
    };
    // The list 120 twips in from the left, right and top, the labels 60 above the bottom and
    // the list 60 above them; sizes never below nothing.
    static Places LayOut(int32_t innerWidth, int32_t innerHeight, int32_t labelHeight);
    // The Description column: the list's width less 90 for the frame, 225 for the scroll bar
    // and the other columns.
    static int32_t DescriptionWidth(int32_t listWidth);

    // What a mouse action on the tray icon does.
    enum class TrayAction { Nothing, Restore, PopupMenu };
    // The activation reasons as Qt reports them (a click, a double click, the context menu
    // asked for, the middle button): a left click or double click restores, the context
    // request opens the menu, anything else does nothing.
    enum class TrayReason { Unknown, Context, DoubleClick, Trigger, MiddleClick };
    static TrayAction ActionFor(TrayReason reason, bool viewEnabled);
};
