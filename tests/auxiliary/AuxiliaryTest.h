// Fixture of the auxiliary windows' tests: the split display fixture's profile, media library
// and fakes, the services the main window wires in with an MDI area for the pad, and a browse
// that acts on the browser window while the call waits on it.
#pragma once

#include "splitdisplay/SplitDisplayTest.h"

#include "auxiliary/MediaBrowserWidget.h"
#include "auxiliary/PadWidget.h"
#include "auxiliary/cAuxiliaryServices.h"
#include "auxiliary/frmMediaBrowser.h"
#include "auxiliary/frmPad.h"
#include "platform/GeneralHelper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTableView>

#include <functional>
#include <string>
#include <vector>

class AuxiliaryTest : public SplitDisplayTest {
protected:
    void SetUp() override {
        SplitDisplayTest::SetUp();
        // The browser's trace lines are detailed ones.
        GeneralHelper::SetDebugLevel(10);
        Services.PadArea = &Area;
        Area.resize(800, 600);
        Area.show();
    }
    void TearDown() override {
        Services.BrowserShown = nullptr;
        SplitDisplayTest::TearDown();
    }

    // Opens the browser at the reference and runs the action on it once it is shown; the
    // browser's answer.
    std::string Browse(std::string& reference, int32_t showModal,
                       const std::function<void(frmMediaBrowser&)>& action) {
        Services.BrowserShown = [action](frmMediaBrowser& window) { action(window); };
        return Services.BrowseForCart(reference, showModal);
    }
    std::string Browse(const std::function<void(frmMediaBrowser&)>& action) {
        std::string reference;
        return Browse(reference, 0, action);
    }

    static void Press(QObject& receiver, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&receiver, &event);
    }
    // A key typed into the window: it arrives at the window's focus widget, or at the window
    // when the focus is elsewhere.
    static void Type(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        Press(focus != nullptr && (focus == &window || window.isAncestorOf(focus)) ? *focus : window, key,
              modifiers);
    }
    // Selects the rows of the references (in the table's order) and makes the first current.
    static void Select(frmMediaBrowser& window, const std::vector<std::string>& references) {
        window.SetHDReference(references.front());
        QTableView& table = window.Browser().Table();
        for (std::size_t i = 1; i < references.size(); ++i) {
            const std::vector<std::string> shown = window.Browser().ShownReferences();
            const auto row = std::find(shown.begin(), shown.end(), references[i]) - shown.begin();
            table.selectionModel()->select(table.model()->index(static_cast<int>(row), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    bool TraceHas(const std::string& text) const {
        const std::vector<std::string> lines = TraceTexts();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    QMdiArea Area;
    cAuxiliaryServices Services;
};
