// frmNetworkManager: the network manager window.
#include "network/ui/frmNetworkManager.h"

#include "controls/ControlUnits.h"
#include "network/cNetworkManager.h"
#include "network/cSerialMasterLink.h"
#include "network/ui/cNetworkManagerLayout.h"
#include "network/ui/frmCommTest.h"
#include "platform/TextCodec.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>

namespace {

// The log keeps CR LF line ends; the box shows plain line breaks.
QString DisplayText(const std::string& text) {
    QString shown = TextCodec::ToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    return shown;
}

QFont PointFont(const std::string& windowsName, double points, bool bold = false) {
    QFont font = ControlUnits::MakeFont(windowsName, static_cast<int32_t>(points), bold);
    font.setPointSizeF(points);
    return font;
}

} // namespace

frmNetworkManager::frmNetworkManager(cNetworkManager& manager, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_manager(&manager) {
    setWindowTitle(QStringLiteral("Lumora Network Manager"));
    // The program ends with its main window, whatever this window is doing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(PointFont("Tahoma", 8.25));
    // Escape puts it away as the close box does, for those who work from the keyboard.
    auto* hide = new QShortcut(QKeySequence::Cancel, this);
    connect(hide, &QShortcut::activated, this, &QWidget::close);

    // The station-playout control server has no face of its own; its frame only holds the
    // place the log is laid out from.
    m_lumNetControl = new QFrame(this);
    m_lumNetControl->setFrameShape(QFrame::StyledPanel);
    const TwipsRect server = cNetworkManagerLayout::ControlServer;
    m_lumNetControl->setGeometry(ToPixels(server.Left), ToPixels(server.Top), ToPixels(server.Width),
                                 ToPixels(server.Height));
    auto* serverCaption = new QLabel(QStringLiteral("Station Playout Control"), m_lumNetControl);
    serverCaption->setGeometry(m_lumNetControl->rect().adjusted(4, 2, -4, -2));

    m_txtLog = new QPlainTextEdit(this);
    m_txtLog->setReadOnly(true);
    m_txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtLog->setFont(PointFont("Courier New", 8.25));
    m_txtLog->setPlainText(DisplayText(manager.CommLogText()));

    m_pnlLoop = new QLabel(QStringLiteral("Network Disabled - Loop Detected!"), this);
    m_pnlLoop->setAlignment(Qt::AlignCenter);
    m_pnlLoop->setFrameShape(QFrame::Panel);
    m_pnlLoop->setFrameShadow(QFrame::Raised);
    m_pnlLoop->setAutoFillBackground(true);
    m_pnlLoop->setFont(PointFont("Arial", 12, true));
    m_pnlLoop->resize(ToPixels(cNetworkManagerLayout::LoopPanelWidth),
                      ToPixels(cNetworkManagerLayout::LoopPanelHeight));
    m_pnlLoop->hide();

    setMinimumSize(ToPixels(cNetworkManagerLayout::MinimumWidth), ToPixels(cNetworkManagerLayout::MinimumHeight));
    resize(ToPixels(cNetworkManagerLayout::WindowWidth), ToPixels(cNetworkManagerLayout::WindowHeight));
    LayOut();

    m_commTest = new frmCommTest(manager.SerialMasterLink().CommTest(), this);

    manager.CommLogLineAdded = [this](const std::string& line, bool textShortened) {
        LineAdded(line, textShortened);
    };
    manager.ShowLoopPanel = [this](bool shown) { ShowLoop(shown); };
}

frmNetworkManager::~frmNetworkManager() {
    if (m_manager != nullptr) {
        m_manager->CommLogLineAdded = nullptr;
        m_manager->ShowLoopPanel = nullptr;
    }
}

int32_t frmNetworkManager::ToPixels(int32_t twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX());
}

int32_t frmNetworkManager::ToTwips(int32_t pixels) const {
    return ControlUnits::PixelsToTwips(pixels, logicalDpiX());
}

void frmNetworkManager::ShowFromMenu() {
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    BringToFront();
}

void frmNetworkManager::Unload() {
    if (m_unloading) {
        return;
    }
    m_unloading = true;
    // Changing the flag re-creates the native window; it is closed just after.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (wasVisible) {
        show();
    }
    if (m_manager != nullptr) {
        m_manager->CommLogLineAdded = nullptr;
        m_manager->ShowLoopPanel = nullptr;
        m_manager = nullptr;
    }
    m_commTest->hide();
    close();
}

void frmNetworkManager::closeEvent(QCloseEvent* event) {
    // Only the program ends the window; the user's close only hides it, so its links stay.
    if (m_unloading) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

void frmNetworkManager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void frmNetworkManager::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        LayOut();
    }
}

void frmNetworkManager::LayOut() {
    if (isMinimized()) {
        return;
    }
    const TwipsRect log = cNetworkManagerLayout::LogBox(ToTwips(width()), ToTwips(height()));
    m_txtLog->setGeometry(ToPixels(log.Left), ToPixels(log.Top), ToPixels(log.Width), ToPixels(log.Height));
    const TwipsRect loop = cNetworkManagerLayout::LoopPanel(log);
    m_pnlLoop->setGeometry(ToPixels(loop.Left), ToPixels(loop.Top), ToPixels(loop.Width), ToPixels(loop.Height));
}

void frmNetworkManager::LineAdded(const std::string& line, bool textShortened) {
    QScrollBar* bar = m_txtLog->verticalScrollBar();
    if (textShortened) {
        m_txtLog->setPlainText(DisplayText(m_manager->CommLogText()));
    } else {
        QTextCursor cursor(m_txtLog->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(DisplayText(line));
    }
    // The newest line in view, as the log is read.
    bar->setValue(bar->maximum());
    // Raised only: a line arrives with every bit of traffic, and taking the keyboard each time
    // would stop the split windows' shortcut keys working while the window is open.
    if (isVisible()) {
        raise();
    }
}

void frmNetworkManager::ShowLoop(bool shown) {
    m_pnlLoop->setVisible(shown);
    if (shown) {
        m_pnlLoop->raise();
        m_pnlLoop->setFocus();
        showNormal();
        BringToFront();
    }
}

void frmNetworkManager::BringToFront() {
    // A window manager may refuse either; that is accepted as it is.
    raise();
    activateWindow();
}
