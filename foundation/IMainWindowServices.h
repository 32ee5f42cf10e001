// What the foundation, the split engine, the coordinator and the split windows call on the
// main window: the split-group button pages, the scrolling of the split windows, the colour
// renderers and the popup break menu. The main window
// implements it and wires its one instance into MainWindowServices at start-up.
#pragma once

#include <cstdint>
#include <vector>

class IMainWindowServices {
public:
    virtual ~IMainWindowServices() = default;

    // The number before the first group of the page shown on the 20 split-group buttons
    // (0, 20, ..., 380); button i stands for group base + i.
    virtual int16_t DisplayCartGroupRangeBase() const = 0;
    // Sets the highlighted look of split-group button index (1..20) on or off; a flash is
    // on, a wait of 0.25 s that keeps events running, and off.
    virtual void SetCartGroupButtonHighlighted(int16_t index, bool highlighted) = 0;
    // Shows the page whose first group is newBase + 1 (rounded down to a multiple of 20);
    // False and no change above 380 or below 0. With notifyNetwork the slaves are told.
    virtual bool SetDisplayCartGroupRangeBase(int16_t newBase, bool notifyNetwork) = 0;
    // Shows the split-group page panel when hidden, hides it when shown.
    virtual void ToggleCartGroupRangeDisplay() = 0;
    // True while the split-group page panel is shown.
    virtual bool CartGroupRangesVisible() const = 0;
    // Moves every split window's log view one break earlier or later; nothing when no
    // split window shows a break.
    virtual void ScrollDisplayUp() = 0;
    virtual void ScrollDisplayDown() = 0;
    // Redraws every split window's log view at its current break.
    virtual void ScrollToCurrent() = 0;
    // Shows "Logging OK" or "Logging OFF!" in the main window's logging panel after
    // Settings->GenerateLogFiles changed.
    virtual void UpdateLoggingCaption() = 0;
    // The click of split-group button index (1..20): sends the play to the slaves and plays
    // the group on all splits while split groups are on; nothing otherwise.
    virtual void hovCartGroup_Click(int16_t index) = 0;

    // The colour renderers made at start-up: the shared default one and those on the base
    // colours red, green and advert rows. Each gives a back colour (a row or window fill) and
    // a darker panel colour, as &HBBGGRR values.
    enum class Renderer { Default, Red, Green, Advert };
    virtual int32_t RendererBackColour(Renderer renderer) const = 0;
    virtual int32_t RendererPanelColour(Renderer renderer) const = 0;
    // The break a split's log view pops the break menu up for, as the view showed it: the
    // split, the day of its log, the break's time of day in seconds, and the scheduler
    // references that name it alone in that log (the split's BreakReferences), so that the
    // menu's items find it where the log in force holds it when they run, a log delivered
    // meanwhile included. A SplitNumber of 0 knows the break by its time alone.
    struct MenuBreak {
        int16_t SplitNumber = 0;
        int32_t Day = 0;
        float Seconds = -1;
        std::vector<uint64_t> References;
    };
    // Pops up the break menu ("Set This Break to play next", "Edit this Break") for the break,
    // and returns when the menu has closed. The time stays a number so that no locale's
    // decimal comma can change which break the menu acts on.
    virtual void PopupBreakMenu(const MenuBreak& Break) = 0;
    // Opens the advert-log viewer, modeless, on split index's log of the next day (the View
    // menu's "View Log" item of that split). Nothing where the main window has no viewer.
    virtual void ViewLogSplit(int16_t /*index*/) {}
};
