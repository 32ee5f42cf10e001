#include "editors/cEditorsServices.h"

#include "coordinator/cSplits.h"
#include "editors/frmCartGroups.h"
#include "editors/frmDatePicker.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"

#include <QApplication>

SDate cEditorsServices::SelectDate(const SDate& StartDate, int16_t DisplayFields) {
    return frmDatePicker::SelectDate(StartDate, DisplayFields, QApplication::activeWindow());
}

void cEditorsServices::EditBreak(const SDate& BreakDate) {
    (void)BreakDate;
}

void cEditorsServices::DisplayLog(cSplit* Split, int32_t Day, float Seconds) {
    (void)Split;
    (void)Day;
    (void)Seconds;
}

void cEditorsServices::ShowCartGroupsEditor() {
    if (Splits == nullptr || Settings == nullptr) {
        return;
    }
    // A fresh dialog each time, so its working copy never outlives one opening. Its modal
    // loop keeps the timers running; nothing it holds is destroyed before it returns here.
    frmCartGroups editor(*Splits, *Settings, QApplication::activeWindow());
    editor.exec();
}
