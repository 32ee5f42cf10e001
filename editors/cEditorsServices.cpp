#include "editors/cEditorsServices.h"

#include "coordinator/cSplits.h"
#include "editors/cBreakEditSplits.h"
#include "editors/frmAdLogViewer.h"
#include "editors/frmBreakEdit.h"
#include "editors/frmCartGroups.h"
#include "editors/frmDatePicker.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"

#include <QApplication>
#include <QMainWindow>

namespace {

// The main window, which owns the modeless windows so that they stay above it and close with
// it; the active window when there is none.
QWidget* OwnerWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) != nullptr && window->isVisible()) {
            return window;
        }
    }
    return QApplication::activeWindow();
}

} // namespace

cEditorsServices::~cEditorsServices() {
    delete m_adLogViewer;
}

frmAdLogViewer* cEditorsServices::AdLogViewer() const {
    return m_adLogViewer;
}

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
    // One viewer at a time: another split's log refills the open window, and a closed one
    // (deleted as it closes) is loaded afresh.
    if (m_adLogViewer == nullptr) {
        m_adLogViewer = new frmAdLogViewer(OwnerWindow());
        m_adLogViewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_adLogViewer->DisplayLog(Split, Day, Seconds);
    m_adLogViewer->show();
    m_adLogViewer->raise();
    m_adLogViewer->activateWindow();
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
