// The editors and viewers as the main window opens them: the date picker, the break editor,
// the advert-log viewer and the split-group editor. The program makes one and wires it into
// the menu commands and the split windows.
#pragma once

#include "mainwindow/IEditorsServices.h"

#include <QPointer>

#include <functional>

class IAuxiliaryServices;
class frmAdLogViewer;
class frmBreakEdit;

class cEditorsServices : public IEditorsServices {
public:
    cEditorsServices() = default;
    ~cEditorsServices() override;
    cEditorsServices(const cEditorsServices&) = delete;
    cEditorsServices& operator=(const cEditorsServices&) = delete;

    SDate SelectDate(const SDate& StartDate, int16_t DisplayFields) override;
    void EditBreak(const SDate& BreakDate) override;
    void DisplayLog(cSplit* Split, int32_t Day, float Seconds) override;
    void ShowCartGroupsEditor() override;

    // The media browser the break editor's "Browse" opens; none leaves those buttons disabled.
    IAuxiliaryServices* Auxiliary = nullptr;
    // Called with the loaded break editor just before it is shown modally (for pictures and
    // tests, which act on it from inside its loop).
    std::function<void(frmBreakEdit&)> BreakEditorLoaded;

    // The advert-log viewer while it is open; null before the first display and after it closed.
    frmAdLogViewer* AdLogViewer() const;

private:
    QPointer<frmAdLogViewer> m_adLogViewer;
};
