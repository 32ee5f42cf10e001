#include "editors/cEditorsServices.h"

#include "editors/frmDatePicker.h"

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
}
