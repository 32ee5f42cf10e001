#include "editors/cEditorsServices.h"

#include "editors/cBreakEditSplits.h"
#include "editors/frmBreakEdit.h"
#include "editors/frmDatePicker.h"

#include <QApplication>

SDate cEditorsServices::SelectDate(const SDate& StartDate, int16_t DisplayFields) {
    return frmDatePicker::SelectDate(StartDate, DisplayFields, QApplication::activeWindow());
}

void cEditorsServices::EditBreak(const SDate& BreakDate) {
    cBreakEditSplits splits;
    frmBreakEdit dialog(splits, QApplication::activeWindow());
    dialog.Auxiliary = Auxiliary;
    dialog.LoadBreak(BreakDate);
    if (BreakEditorLoaded) {
        BreakEditorLoaded(dialog);
    }
    // The editor's loop runs below the menu command that opened it; the splits it edits live
    // for the whole program and the dialog goes only when this call returns.
    dialog.exec();
}

void cEditorsServices::DisplayLog(cSplit* Split, int32_t Day, float Seconds) {
    (void)Split;
    (void)Day;
    (void)Seconds;
}

void cEditorsServices::ShowCartGroupsEditor() {}
