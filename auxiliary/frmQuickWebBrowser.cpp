/*
 * Joins a web view to the rules object that decides what its toolbars offer, and keeps the two in
 * step. The constructor builds the widgets, sets hooks on the view and the rules object, and only
 * then loads the rules. Button clicks, page edits and finished navigations go to the rules object,
 * and Refresh copies its Bars state onto the widgets. Keys come to HandleKey both from the page,
 * through the event filter, and from the window itself; Escape leads on to closeEvent, where the
 * rules object may refuse to close.
 */
#include "auxiliary/frmQuickWebBrowser.h"

#include "auxiliary/uWebBrowser.h"
#include "controls/ButtonGlyphs.h"
#include "controls/ControlUnits.h"
#include "controls/VirtualKeys.h"
#include "controls/uHWndGrab.h"
#include "coordinator/LumoraNet4ZE_FN.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Converts by the horizontal resolution, at 1440 twips to the inch: 60 twips give 4 pixels at 96
// dpi. The window's starting height is converted apart from this, with logicalDpiY.
int Px(double twips, const QWidget& widget) {
    return ControlUnits::TwipsToPixels(twips, widget.logicalDpiX());
}

} // namespace

frmQuickWebBrowser::frmQuickWebBrowser(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Quick Web Browser"));
    // The program's own font, as in its other windows.
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_strip = new QWidget(this);
    auto* stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_documentBar = new QToolBar(m_strip);
    m_documentSave =
        m_documentBar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"));
    m_email = m_documentBar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                       QStringLiteral("Email document"));
    m_print = m_documentBar->addAction(
        QIcon::fromTheme(QStringLiteral("document-print"),
                         ButtonGlyphs::Draw(ButtonGlyphs::Glyph::Print, QColor(0x30, 0x30, 0x30))),
        QStringLiteral("Print"));
    m_caption = new QLabel(m_strip);
    m_editBar = new QToolBar(m_strip);
    // Saving the edited page is told from saving the document by its own picture.
    m_editSave = m_editBar->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                      QStringLiteral("Save the edited page"));
    m_edit = m_editBar->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                  QStringLiteral("Edit"));
    // Checkable, so that the button stays down while editing and the toggled signal below tells
    // whether it went down or up.
    m_edit->setCheckable(true);
    // The small pictures of the program's other bars.
    for (QToolBar* bar : {m_documentBar, m_editBar}) {
        bar->setIconSize(QSize(16, 16));
    }
    stripLayout->addWidget(m_documentBar);
    stripLayout->addWidget(m_caption, 1);
    stripLayout->addWidget(m_editBar);

    m_view = new uWebBrowser(this);
    // Keys typed in the page pass through eventFilter first, so Escape closes the window even
    // while the page has the focus.
    m_view->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Px(60, *this), Px(60, *this), Px(60, *this), Px(60, *this));
    layout->addWidget(m_strip);
    layout->addWidget(m_view, 1);

    // Built on the view, which must therefore exist by now.
    m_browser = std::make_unique<QuickWebBrowser>(*m_view);
    // fileName goes in as the suggested name and comes back as the chosen one; on cancel it is
    // left alone and the answer is false. A missing ending is added: "report" becomes
    // "report.htm", while "REPORT.HTM" stays as typed because the test ignores case.
    m_browser->ChooseSaveFile = [this](std::string& fileName) {
        const QString chosen = QFileDialog::getSaveFileName(this, QString(), TextCodec::ToQString(fileName),
                                                            QStringLiteral("HTML Files (*.htm)"), nullptr,
                                                            QFileDialog::Options());
        if (chosen.isEmpty()) {
            return false;
        }
        fileName =
            TextCodec::FromQString(chosen.endsWith(".htm", Qt::CaseInsensitive) ? chosen : chosen + ".htm");
        return true;
    };
    m_view->BeforeNavigate = [] { QApplication::setOverrideCursor(Qt::WaitCursor); };
    // Each BeforeNavigate pushes one wait cursor, but a navigation cut short by a newer one never
    // completes. Two quick navigations thus leave two cursors and one completion, so the whole
    // stack is emptied rather than a single entry. The rules object hears of the page before
    // Refresh reads its state.
    m_view->NavigateComplete = [this](const std::string& address) {
        while (QApplication::overrideCursor() != nullptr) {
            QApplication::restoreOverrideCursor();
        }
        m_browser->NavigationComplete(address);
        Refresh();
    };
    // The view holds this back while it loads a page itself, so showing a new page does not count
    // as an edit.
    m_view->DocumentChanged = [this] {
        m_browser->ContentChanged();
        Refresh();
    };

    connect(m_editSave, &QAction::triggered, this, [this] {
        m_browser->EditToolbarButton("save");
        Refresh();
    });
    connect(m_edit, &QAction::toggled, this,
            [this](bool down) { m_browser->EditToolbarButton("edit", down); });
    connect(m_documentSave, &QAction::triggered, this, [this] { m_browser->DocumentToolbarButton("save"); });
    connect(m_email, &QAction::triggered, this, [this] { m_browser->DocumentToolbarButton("email"); });
    connect(m_print, &QAction::triggered, this, [this] { m_browser->DocumentToolbarButton("print"); });

    m_limiter = new uHWndGrab(*this);
    m_limiter->setminwidth(5000);
    m_limiter->setminheight(5000);
    m_limiter->setmaxwidth(90000);
    m_limiter->setmaxheight(90000);
    m_limiter->setlimitsize(true);
    resize(Px(12225, *this), ControlUnits::TwipsToPixels(9060, logicalDpiY()));
    // Needs the size set just above. A window of 815 by 604 pixels has its own centre at 407, 301,
    // so over an owner centred at 960, 540 its corner goes to 553, 239.
    if (owner != nullptr) {
        move(owner->geometry().center() - rect().center());
    }

    // Comes last, so that whatever Load sets off finds the hooks and buttons in place.
    m_browser->Load();
    Refresh();
}

// The override cursor belongs to the whole application. A navigation still under way would leave
// its wait cursor behind after the window is gone.
frmQuickWebBrowser::~frmQuickWebBrowser() {
    while (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}

void frmQuickWebBrowser::SetEditable(bool on) {
    m_browser->SetEditable(on);
    Refresh();
}

void frmQuickWebBrowser::SetEmailable(bool on) {
    m_browser->SetEmailable(on);
    Refresh();
}

void frmQuickWebBrowser::SetPrintable(bool on) {
    m_browser->SetPrintable(on);
    Refresh();
}

// A web page arrives later, and the NavigateComplete hook refreshes again then; the Refresh here
// shows what the rules object has changed so far.
void frmQuickWebBrowser::Navigate(const std::string& caption, const std::string& URL,
                                  const std::string& PostHeaders) {
    m_browser->Navigate(caption, URL, PostHeaders);
    Refresh();
}

void frmQuickWebBrowser::Refresh() {
    const QuickWebBrowserBars& bars = m_browser->Bars();
    m_caption->setText(TextCodec::ToQString(bars.Caption));
    m_documentBar->setVisible(bars.DocumentBarVisible);
    // Set before the bar's width is worked out below, since the size hint depends on which buttons
    // are visible.
    m_print->setVisible(bars.PrintVisible);
    // Never narrower than its buttons: one left in the bar's overflow menu is one the user
    // does not see.
    m_documentBar->setFixedWidth(
        std::max(Px(bars.DocumentBarWidth, *this), m_documentBar->sizeHint().width()));
    m_email->setEnabled(bars.EmailEnabled);
    m_documentSave->setEnabled(bars.DocumentSaveEnabled);
    // The edit bar needs both switches; either one alone keeps it hidden.
    m_editBar->setVisible(bars.EditBarVisible && bars.Band2Visible);
    m_editSave->setEnabled(bars.EditSaveEnabled);
    m_edit->setEnabled(bars.EditEnabled);
}

// Only Escape counts as used up. Any other key is offered to the shortcut handler and still goes
// on to the page or the window; a key without a code skips the handler.
bool frmQuickWebBrowser::HandleKey(QKeyEvent& event) {
    const int16_t code = VirtualKeys::KeyCode(event);
    if (code != 0) {
        LumoraNet4ZE_FN::ProcessShortcutKey(code, VirtualKeys::Shift(event), "", m_view->isReadOnly());
    }
    if (event.key() == Qt::Key_Escape) {
        event.accept();
        close();
        return true;
    }
    return false;
}

bool frmQuickWebBrowser::eventFilter(QObject* watched, QEvent* event) {
    // The window sees every key before the page does, as the other windows' shortcuts expect.
    if (event->type() == QEvent::KeyPress && HandleKey(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmQuickWebBrowser::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(*event)) {
        QWidget::keyPressEvent(event);
    }
}

// A refusal keeps the window open, and Refresh then shows whatever the question changed in the
// rules object. Unload runs only once closing is agreed.
void frmQuickWebBrowser::closeEvent(QCloseEvent* event) {
    if (!m_browser->QueryClose()) {
        event->ignore();
        Refresh();
        return;
    }
    m_browser->Unload();
    event->accept();
}
