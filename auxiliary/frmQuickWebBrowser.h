// The quick web browser window "Quick Web Browser": one page or local file, above every other
// window, with the edit toolbar (save the edited page, edit) and the document toolbar (save a
// copy, e-mail, print) as its switches offer them. Its rules are QuickWebBrowser's.
#pragma once

#include "auxiliary/QuickWebBrowser.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QToolBar;
class uHWndGrab;
class uWebBrowser;

class frmQuickWebBrowser : public QWidget {
public:
    explicit frmQuickWebBrowser(QWidget* owner = nullptr);
    ~frmQuickWebBrowser() override;

    QuickWebBrowser& Browser() { return *m_browser; }
    uWebBrowser& View() { return *m_view; }

    // The switches and navigation, as a caller uses them; each shows its effect at once.
    void SetEditable(bool on);
    void SetEmailable(bool on);
    void SetPrintable(bool on);
    void Navigate(const std::string& caption, const std::string& URL, const std::string& PostHeaders);

    // The toolbars' buttons, for the widgets and for tests.
    QAction* EditSaveButton() const { return m_editSave; }
    QAction* EditButton() const { return m_edit; }
    QAction* DocumentSaveButton() const { return m_documentSave; }
    QAction* EmailButton() const { return m_email; }
    QAction* PrintButton() const { return m_print; }
    QToolBar* DocumentBar() const { return m_documentBar; }
    QToolBar* EditBar() const { return m_editBar; }
    QLabel* CaptionLabel() const { return m_caption; }

    // Shows the toolbars as the rules have them.
    void Refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The shortcut keys first, then Escape closes; True when the key was used up.
    bool HandleKey(QKeyEvent& event);

    uWebBrowser* m_view = nullptr;
    std::unique_ptr<QuickWebBrowser> m_browser;
    uHWndGrab* m_limiter = nullptr;
    QWidget* m_strip = nullptr;
    QLabel* m_caption = nullptr;
    QToolBar* m_documentBar = nullptr;
    QToolBar* m_editBar = nullptr;
    QAction* m_editSave = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_documentSave = nullptr;
    QAction* m_email = nullptr;
    QAction* m_print = nullptr;
};
