// frmHardwareManager3: the hardware manager window and its tray icon.
#include "hardware/ui/frmHardwareManager3.h"

#include "controls/ControlUnits.h"
#include "hardware/Hardware3_FN.h"
#include "hardware/cHardwareManager3.h"
#include "hardware/ui/cHardwareManagerLayout.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>

#include <cstdlib>

namespace {

// The item data role that keeps a row's key on column 0. ItemChanged reads it back to learn which
// card or line was ticked.
constexpr int RowKeyRole = Qt::UserRole;

// The window's icon, which is also the tray icon: a card with one red and one green line.
QIcon ManagerIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QColor(40, 90, 40));
    painter.drawRect(3, 7, 26, 18);
    painter.fillRect(8, 12, 16, 3, QColor(255, 0, 0));
    painter.fillRect(8, 18, 16, 3, QColor(0, 255, 0));
    painter.end();
    return QIcon(picture);
}

// Translates Qt's reasons into the layout class's own, which keeps that class free of Qt. A reason
// not listed becomes Unknown, for which ActionFor returns Nothing.
cHardwareManagerLayout::TrayReason ReasonOf(QSystemTrayIcon::ActivationReason reason) {
    using Reason = cHardwareManagerLayout::TrayReason;
    switch (reason) {
    case QSystemTrayIcon::Context:
        return Reason::Context;
    case QSystemTrayIcon::DoubleClick:
        return Reason::DoubleClick;
    case QSystemTrayIcon::Trigger:
        return Reason::Trigger;
    case QSystemTrayIcon::MiddleClick:
        return Reason::MiddleClick;
    default:
        return Reason::Unknown;
    }
}

// The lines' numbers in the legend's colours: dark enough to read on the list's white.
const QColor kInputColour(192, 0, 0);
const QColor kOutputColour(0, 128, 0);

} // namespace

// Builds the widgets and hooks into the manager, but shows nothing and makes no tray icon; Load
// does both. The manager is held by reference and the destructor still writes to it, so it must
// outlive this window.
frmHardwareManager3::frmHardwareManager3(cHardwareManager3& manager, bool trayAvailable, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_manager(manager),
      m_trayAvailable(trayAvailable) {
    setWindowTitle(QStringLiteral("Tarnwell Hardware Manager v3"));
    // The program ends with its main window, whatever this window is doing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(ManagerIcon());

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setGeometry(ToPixels(120), ToPixels(120), ToPixels(6195), ToPixels(4095));

    m_lblInput = new QLabel(QStringLiteral("Red=Input"), this);
    QPalette inputPalette = m_lblInput->palette();
    inputPalette.setColor(QPalette::WindowText, kInputColour);
    m_lblInput->setPalette(inputPalette);
    m_lblInput->adjustSize();
    m_lblOutput = new QLabel(QStringLiteral("Green=Output"), this);
    QPalette outputPalette = m_lblOutput->palette();
    outputPalette.setColor(QPalette::WindowText, kOutputColour);
    m_lblOutput->setPalette(outputPalette);
    m_lblOutput->adjustSize();

    m_popup = new QMenu(QStringLiteral("&SysTray"), this);
    m_popup->addAction(QStringLiteral("&Restore"), this, [this] { Restore(); });

    setMinimumSize(ToPixels(cHardwareManagerLayout::MinimumWidth),
                   ToPixels(cHardwareManagerLayout::MinimumHeight));
    resize(ToPixels(cHardwareManagerLayout::WindowWidth), ToPixels(cHardwareManagerLayout::WindowHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // Qt sends itemChanged for changes made by code as well as by the user, so code that alters
    // items sets m_filling first and ItemChanged then ignores them.
    QObject::connect(m_list, &QTreeWidget::itemChanged, this,
                     [this](QTreeWidgetItem* item, int column) { ItemChanged(item, column); });
    // The callback captures this window, so both Unload and the destructor clear it. Left set, it
    // would call into a destroyed object.
    m_manager.ListChanged = [this](bool rebuilt) {
        if (rebuilt) {
            RebuildList();
        } else {
            RefreshList();
        }
    };
    // Picks up rows the manager already holds. The list does not have its four columns yet, so the
    // LayOut inside leaves the column widths alone until Load has set them up.
    RebuildList();
}

frmHardwareManager3::~frmHardwareManager3() {
    m_manager.ListChanged = nullptr;
    m_manager.SetRefreshListOnPoll(false);
}

int32_t frmHardwareManager3::ToPixels(int32_t twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX());
}

int32_t frmHardwareManager3::ToTwips(int32_t pixels) const {
    return ControlUnits::PixelsToTwips(pixels, logicalDpiX());
}

// Shows the window, adds the tray icon if there is a tray, and sends the window there at once, so
// the program starts with it out of the way.
void frmHardwareManager3::Load() {
    show();
    if (m_trayAvailable) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setToolTip(QStringLiteral("Tarnwell Hardware Manager"));
        QObject::connect(m_tray, &QSystemTrayIcon::activated, this,
                         [this](QSystemTrayIcon::ActivationReason reason) { TrayActivated(reason); });
        m_tray->show();
    }
    GoToTray();
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({QStringLiteral("Ref"), QStringLiteral("Status"), QStringLiteral("Description"),
                             QStringLiteral("Assigned")});
    LayOut();
    // Set last: until here ActionFor answers every tray click with Nothing, so a click cannot
    // restore a window that is still being set up.
    m_viewEnabled = true;
}

void frmHardwareManager3::Unload() {
    if (m_unloading) {
        return;
    }
    // Set before events are processed below, so an Unload entered again from one of them returns
    // at once. It also makes closeEvent accept the close() at the end instead of sending the
    // window back to the tray.
    m_unloading = true;
    m_viewEnabled = false;
    // The manager is cut off before events run, so a poll pass handled among them no longer
    // reaches the list.
    m_manager.SetRefreshListOnPoll(false);
    m_manager.ListChanged = nullptr;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    {
        const NestedEventLoops::Scope nested;
        QCoreApplication::processEvents();
    }
    if (m_tray != nullptr) {
        m_tray->hide();
        // Deleted here rather than left to the parent, and the pointer cleared, so the icon is
        // gone as soon as the window unloads.
        delete m_tray;
        m_tray = nullptr;
    }
    close();
}

void frmHardwareManager3::TrayActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (cHardwareManagerLayout::ActionFor(ReasonOf(reason), m_viewEnabled)) {
    case cHardwareManagerLayout::TrayAction::Restore:
        Restore();
        break;
    case cHardwareManagerLayout::TrayAction::PopupMenu:
        raise();
        activateWindow();
        m_popup->popup(QCursor::pos());
        break;
    case cHardwareManagerLayout::TrayAction::Nothing:
        break;
    }
}

void frmHardwareManager3::Restore() {
    showNormal();
    // A window manager may refuse either; that is accepted as it is.
    raise();
    activateWindow();
}

// Without a tray the window is only minimised, because hiding it would leave the user no icon to
// bring it back with.
void frmHardwareManager3::GoToTray() {
    showMinimized();
    if (m_trayAvailable) {
        hide();
    }
    m_lastWindowState = Qt::WindowMinimized;
    UpdateRefreshOnPoll();
}

void frmHardwareManager3::closeEvent(QCloseEvent* event) {
    // Only the program ends the window; the user's close sends it to the tray.
    if (m_unloading) {
        event->accept();
        return;
    }
    event->ignore();
    GoToTray();
}

void frmHardwareManager3::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        GoToTray();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmHardwareManager3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void frmHardwareManager3::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    if (isMinimized()) {
        // Minimising by the window's own button ends like closing it: with a tray, the window
        // disappears into it. While unloading this is left out, since the window is about to close
        // anyway.
        if (m_trayAvailable && !m_unloading) {
            hide();
        }
        m_lastWindowState = Qt::WindowMinimized;
        UpdateRefreshOnPoll();
        return;
    }
    LayOut();
    // Read before the next line overwrites the remembered state. Poll passes do not refresh the
    // list of a minimised window, so one that comes back while visible needs UpdateDisplay to
    // catch up.
    const bool wasMinimised = (m_lastWindowState & Qt::WindowMinimized) != 0;
    m_lastWindowState = windowState();
    UpdateRefreshOnPoll();
    if (wasMinimised && isVisible()) {
        m_manager.UpdateDisplay();
    }
}

void frmHardwareManager3::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateRefreshOnPoll();
    if ((m_lastWindowState & Qt::WindowMinimized) != 0 && !isMinimized()) {
        m_lastWindowState = windowState();
        m_manager.UpdateDisplay();
    }
}

void frmHardwareManager3::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    UpdateRefreshOnPoll();
}

// Called after every change of visibility or window state, so that poll passes spend time on the
// list only while it is shown at normal size. A maximised or full-screen window does not count as
// normal.
void frmHardwareManager3::UpdateRefreshOnPoll() {
    const Qt::WindowStates state = windowState();
    const bool normal = (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
    // The m_unloading test keeps the refresh off when hide or state events arrive during Unload,
    // which has already switched it off.
    m_manager.SetRefreshListOnPoll(!m_unloading && isVisible() && normal);
}

void frmHardwareManager3::LayOut() {
    // A minimised window has no useful size to lay out. changeEvent calls LayOut again when the
    // window leaves that state.
    if (isMinimized()) {
        return;
    }
    const cHardwareManagerLayout::Places places =
        cHardwareManagerLayout::LayOut(ToTwips(width()), ToTwips(height()), ToTwips(m_lblInput->height()));
    m_lblInput->move(ToPixels(places.InputLeft), ToPixels(places.LabelTop));
    // The legend's second half keeps clear of the first, whose text runs wider in this font.
    m_lblOutput->move(
        std::max(ToPixels(places.OutputLeft), m_lblInput->geometry().right() + 1 + ToPixels(240)),
        ToPixels(places.LabelTop));
    m_list->setGeometry(ToPixels(places.ListLeft), ToPixels(places.ListTop), ToPixels(places.ListWidth),
                        ToPixels(places.ListHeight));
    // Layouts also run before Load has made the four columns, and FitColumns addresses columns up
    // to 3.
    if (m_list->columnCount() == 4) {
        FitColumns(places);
    }
}

void frmHardwareManager3::FitColumns(const cHardwareManagerLayout::Places& places) {
    // Each narrow column as wide as its caption and its widest text in this font ("(Card 1)"),
    // at least as designed; the description gives up the difference.
    int extra = 0;
    for (const int column : {0, 1, 3}) {
        const int designed = ToPixels(places.ColumnWidths[static_cast<std::size_t>(column)]);
        int widest = 0;
        bool checks = false;
        for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = m_list->topLevelItem(row);
            widest = std::max(widest, QFontMetrics(item->font(column)).horizontalAdvance(item->text(column)));
            // Only items given a check state return valid data for this role, so the room for a
            // check box is added just to the column that shows one.
            checks = checks || item->data(column, Qt::CheckStateRole).isValid();
        }
        const int margins =
            2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1);
        if (checks) {
            widest += m_list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_list) + margins;
        }
        const int wanted =
            std::max({designed, widest + margins + 2, m_list->header()->sectionSizeHint(column)});
        m_list->setColumnWidth(column, wanted);
        // Never negative, as wanted is at least designed. At 96 dpi Ref is designed as 720 twips,
        // or 48 pixels; if its text needs 60, extra grows by 12 and a description of 260 pixels
        // shrinks to 248.
        extra += wanted - designed;
    }
    // The description never goes below what its caption needs. In a very narrow window the columns
    // together may therefore be wider than the list.
    m_list->setColumnWidth(
        2, std::max(ToPixels(places.ColumnWidths[2]) - extra, m_list->header()->sectionSizeHint(2)));
}

// Items are added in the order of the manager's rows, and RefreshList depends on that when it
// matches them by index. m_filling stays set throughout: otherwise setting the tick of a line that
// is on would reach ItemChanged and switch the hardware from here.
void frmHardwareManager3::RebuildList() {
    m_filling = true;
    m_list->clear();
    // Taken from the disabled palette, so it follows the system's theme. Grey rows are coloured in
    // all four columns, input and output rows only in Ref.
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (const HardwareListRow& row : m_manager.Rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setData(0, RowKeyRole, TextCodec::ToQString(row.Key));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(0, TextCodec::ToQString(row.Text));
        item->setText(1, TextCodec::ToQString(row.Status));
        item->setText(2, TextCodec::ToQString(row.Description));
        item->setText(3, TextCodec::ToQString(row.Assigned));
        item->setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
        switch (row.TextColour) {
        case HardwareListRow::Colour::GreyText:
            for (int column = 0; column < 4; ++column) {
                item->setForeground(column, grey);
            }
            break;
        case HardwareListRow::Colour::Input:
            item->setForeground(0, kInputColour);
            break;
        case HardwareListRow::Colour::Output:
            item->setForeground(0, kOutputColour);
            break;
        case HardwareListRow::Colour::ListDefault:
            break;
        }
    }
    m_filling = false;
    // The columns follow the texts the list now holds.
    LayOut();
}

// Updates only the check marks and STATUS texts; reference, description and assignment stay as the
// last rebuild left them. A differing row count means the items no longer match the rows, so the
// list is built anew.
void frmHardwareManager3::RefreshList() {
    const std::vector<HardwareListRow>& rows = m_manager.Rows();
    if (static_cast<int>(rows.size()) != m_list->topLevelItemCount()) {
        RebuildList();
        return;
    }
    m_filling = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(static_cast<int>(i));
        const Qt::CheckState state = rows[i].Checked ? Qt::Checked : Qt::Unchecked;
        // Writing only what differs spares the list change signals and repainting when a poll pass
        // altered nothing.
        if (item->checkState(0) != state) {
            item->setCheckState(0, state);
        }
        const QString status = TextCodec::ToQString(rows[i].Status);
        if (item->text(1) != status) {
            item->setText(1, status);
        }
    }
    m_filling = false;
}

void frmHardwareManager3::SetChecked(QTreeWidgetItem* item, bool checked) {
    // The old value is put back rather than false, so a call made while the list is being filled
    // does not end that protection early.
    const bool filling = m_filling;
    m_filling = true;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    m_filling = filling;
}

// Handles the user's tick of a row, which switches the line itself. Changes made by code and
// changes in other columns are left out first.
void frmHardwareManager3::ItemChanged(QTreeWidgetItem* item, int column) {
    if (m_filling || column != 0) {
        return;
    }
    const std::string key = TextCodec::FromQString(item->data(0, RowKeyRole).toString());
    if (key.empty()) {
        return;
    }
    const bool ticked = item->checkState(0) == Qt::Checked;
    if (key[0] == 'c') {
        // A card row has no state of its own.
        if (ticked) {
            // Undone at once, through SetChecked so that this correction does not come back here
            // as another tick.
            SetChecked(item, false);
        }
        return;
    }
    const int hardwareNo = std::atoi(key.c_str() + 1);
    Hardware3_FN::SetHardware(static_cast<int16_t>(hardwareNo), ticked ? 1 : 0);
}
