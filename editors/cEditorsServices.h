// The editors and viewers as the main window opens them: the date picker, the break editor,
// the advert-log viewer and the split-group editor. The program makes one and wires it into
// the menu commands and the split windows.
#pragma once

#include "mainwindow/IEditorsServices.h"

class cEditorsServices : public IEditorsServices {
public:
    SDate SelectDate(const SDate& StartDate, int16_t DisplayFields) override;
    void EditBreak(const SDate& BreakDate) override;
    void DisplayLog(cSplit* Split, int32_t Day, float Seconds) override;
    void ShowCartGroupsEditor() override;
};
