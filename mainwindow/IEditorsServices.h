// What the main window's menus open of the editors and viewers: the date picker, the break
// editor, the advert log viewer and the split-group editor. The editors folder implements it
// and the main window wires its one instance in; while none is wired those commands do
// nothing.
#pragma once

#include "platform/SDate.h"

#include <cstdint>

class cSplit;

class IEditorsServices {
public:
    virtual ~IEditorsServices() = default;

    // A modal date picker starting at StartDate (today and the present hour and minute when
    // its day is below 1); DisplayFields bit 1 the date, bit 2 the hour, bits 2 and 4 the
    // minute too. All zero when cancelled.
    virtual SDate SelectDate(const SDate& StartDate, int16_t DisplayFields) = 0;
    // Loads the break editor with each split's break at exactly that time of day and shows
    // it modally.
    virtual void EditBreak(const SDate& BreakDate) = 0;
    // The advert log viewer, modeless, showing the split's log of the day from the hour of
    // the seconds; the one viewer window is reused.
    virtual void DisplayLog(cSplit* Split, int32_t Day, float Seconds) = 0;
    // The split-group editor, modal; returns when it is closed by OK or Cancel.
    virtual void ShowCartGroupsEditor() = 0;
};
