// Our media browser control.
#include "auxiliary/MediaBrowserWidget.h"

#include "auxiliary/MediaPreview.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/TextCodec.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <sstream>

using IniRegistryHelper::Hive;

namespace {

// Turns a cart reference into a media id: its leading number, rounded to a whole one, or 0 when
// that falls outside 1 to 2147483647. EditSelected takes 0 as "no id" and raises nothing.
int32_t MediaId(const std::string& reference) {
    const double value = std::nearbyint(AdvertLog_FN::LeadingNumber(reference));
    // The range is tested while the value is still a double, because casting a double that does
    // not fit an int32_t is undefined. 2147483648 therefore gives 0, and so does 0.4, which rounds
    // to 0 first.
    return value >= 1 && value <= 2147483647.0 ? static_cast<int32_t>(value) : 0;
}

} // namespace

std::string MediaBrowserWidget::SettingsKey(const std::string& application, const std::string& section) {
    return "Software\\" + application + "\\" + section;
}

MediaBrowserWidget::MediaBrowserWidget(MediaPreview* preview, QWidget* parent)
    : QWidget(parent), m_preview(preview) {
    // The table shows the filter, not the model, so a table row is a filter row. Every step
    // between a table row and m_model has to go through mapToSource or mapFromSource.
    m_filter.setSourceModel(&m_model);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Find a cart number or title words"));
    m_search->setClearButtonEnabled(true);
    // The same eventFilter serves the search box and the table, and sees their key presses before
    // they do.
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_filter.SetSearchText(text); });

    m_mode = new QComboBox(this);
    m_mode->addItems({QStringLiteral("Large"), QStringLiteral("Compact"), QStringLiteral("Sizable")});
    m_mode->setCurrentIndex(m_displayMode - 1);
    m_mode->setToolTip(QStringLiteral("Display mode"));
    // activated comes only from the operator's own choice, not from setCurrentIndex, so
    // SetDisplayMode can move the box without being called again by it.
    connect(m_mode, &QComboBox::activated, this, [this](int index) { SetDisplayMode(index + 1); });

    m_table = new QTableView(this);
    m_table->setModel(&m_filter);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(MediaTableModel::CartColumn, Qt::AscendingOrder);
    m_table->setDragEnabled(true);
    m_table->setDragDropMode(QAbstractItemView::DragOnly);
    m_table->setDefaultDropAction(Qt::CopyAction);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(MediaTableModel::CartColumn, 70);
    m_table->setColumnWidth(MediaTableModel::TitleColumn, 180);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->installEventFilter(this);
    connect(m_table, &QTableView::customContextMenuRequested, this, &MediaBrowserWidget::ShowContextMenu);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex&) { ChooseSelected(); });
    // setModel gives the table its selection model, so this connection has to come after it; a
    // later setModel would bring a new selection model without this handler.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (SelectionChanged) {
            SelectionChanged(static_cast<int32_t>(SelectedItems().size()));
        }
    });

    m_buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto addButton = [this, buttonRow](const char* text, void (MediaBrowserWidget::*action)()) {
        auto* button = new QPushButton(QString::fromLatin1(text), m_buttons);
        // In a dialog an auto-default button answers the Return key, which here belongs to
        // ChooseSelected.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        buttonRow->addWidget(button);
        return button;
    };
    addButton("To &Pad", &MediaBrowserWidget::SendSelectionToPad);
    m_editButton = addButton("&Edit", &MediaBrowserWidget::EditSelected);
    m_importButton = addButton("&Import", &MediaBrowserWidget::ImportSelected);
    buttonRow->addStretch(1);
    m_buttons->setVisible(false);

    m_previewButton = new QPushButton(QStringLiteral("Preview"), this);
    m_previewButton->setAutoDefault(false);
    m_previewButton->setToolTip(QStringLiteral("Play the selected cart on the preview output (Space)"));
    connect(m_previewButton, &QPushButton::clicked, this, &MediaBrowserWidget::TogglePreview);
    m_previewBar = new QProgressBar(this);
    // The bar counts thousandths of the cart's length, not seconds, so carts of any length fill
    // the same scale.
    m_previewBar->setRange(0, 1000);
    m_previewBar->setValue(0);
    m_previewBar->setTextVisible(true);
    m_previewBar->setFormat(QString());
    m_previewButton->setVisible(false);
    m_previewBar->setVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(m_search, 1);
    top->addWidget(m_mode);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_previewButton);
    bottom->addWidget(m_previewBar, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_buttons);
    layout->addLayout(bottom);

    if (m_preview != nullptr) {
        // The preview is not owned, and the destructor calls it again to remove this handler, so
        // it must outlive the widget.
        m_previewHandler = m_preview->AddChangedHandler([this] { ShowPreviewState(); });
    }
    // Applies the initial mode 2 to the columns directly rather than through SetDisplayMode, so
    // ModeChanged is not raised during construction.
    ApplyModeToColumns();
}

// Both handlers hold a bare pointer to this widget, so they are removed before it goes; a later
// notification would otherwise call into a destroyed object.
MediaBrowserWidget::~MediaBrowserWidget() {
    StopFollowingLibrary();
    if (m_preview != nullptr) {
        m_preview->RemoveChangedHandler(m_previewHandler);
    }
}

std::string MediaBrowserWidget::HDReference() const {
    const HDItemPtr item = CurrentItem();
    // With no cart selected, a reference that was set while the table was still empty is given
    // back.
    return item != nullptr ? item->Reference() : m_pendingReference;
}

void MediaBrowserWidget::SetHDReference(const std::string& reference) {
    m_pendingReference.clear();
    int32_t row = m_model.RowOf(reference);
    if (row < 0) {
        // Only an empty table keeps the reference for later. Once carts are loaded, one that is
        // not among them is dropped and the selection cleared.
        if (m_model.Count() == 0) {
            // The table is read at Initialise: the reference is selected then.
            m_pendingReference = reference;
        }
        m_table->clearSelection();
        return;
    }
    // A valid model row without a filter row means the search hides the cart. Clearing the search
    // box updates the filter at once through textChanged, so the second mapping sees the widened
    // table; the model row itself does not change.
    QModelIndex index = m_filter.mapFromSource(m_model.index(row, 0));
    if (!index.isValid()) {
        m_search->clear();
        index = m_filter.mapFromSource(m_model.index(row, 0));
    }
    // Makes the row both current and selected, since CurrentItem accepts a row only when it is
    // both.
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    m_table->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// ModeChanged is raised even when the mode stays the same. A mode outside 1 to 3 is stored and
// passed on too, but leaves the mode box as it was and shows all columns, as only 2 hides any.
void MediaBrowserWidget::SetDisplayMode(int32_t mode) {
    m_displayMode = mode;
    if (mode >= 1 && mode <= 3) {
        m_mode->setCurrentIndex(mode - 1);
    }
    ApplyModeToColumns();
    if (ModeChanged) {
        ModeChanged(mode);
    }
}

void MediaBrowserWidget::ApplyModeToColumns() {
    // The compact mode keeps what picking a cart needs: its number, title and length.
    const bool compact = m_displayMode == 2;
    for (const int column :
         {MediaTableModel::IntroColumn, MediaTableModel::ExtroColumn, MediaTableModel::FileColumn}) {
        m_table->setColumnHidden(column, compact);
    }
}

// The flags are kept besides the button states because the context menu reads them when it opens,
// and EditSelected and ImportSelected check them again however they are called.
void MediaBrowserWidget::SetRequestsOffered(bool edit, bool import) {
    m_editOffered = edit;
    m_importOffered = import;
    m_editButton->setEnabled(edit);
    m_importButton->setEnabled(import);
}

void MediaBrowserWidget::SetOptionA(bool on) {
    m_optionA = on;
    m_buttons->setVisible(on);
}

void MediaBrowserWidget::SetOptionB(bool on) {
    m_optionB = on;
    // Without a preview object the button and the bar stay hidden, whatever the option says.
    m_previewButton->setVisible(on && m_preview != nullptr);
    m_previewBar->setVisible(on && m_preview != nullptr);
}

void MediaBrowserWidget::LoadSettings(const std::string& application, const std::string& section) {
    const std::string key = SettingsKey(application, section);
    const int32_t mode = IniRegistryHelper::ReadRegistryDword(Hive::CurrentUser, key, "DisplayMode", 0);
    // 0 stands for "nothing stored": the current mode stays and ModeChanged is not raised.
    if (mode != 0) {
        SetDisplayMode(mode);
    }
    std::istringstream widths(
        IniRegistryHelper::ReadRegistryString(Hive::CurrentUser, key, "ColumnWidths", ""));
    std::string width;
    // The loop ends with the columns or with the stored list, whichever is shorter, so a short
    // list leaves the remaining columns at the widths they have.
    for (int column = 0; column < MediaTableModel::ColumnCount && std::getline(widths, width, ',');
         ++column) {
        const int32_t pixels = IniRegistryHelper::LeadingWholeNumber(width);
        // A width outside 1 to 4999 is passed over but still uses up its column: "70,0,180" sets
        // the first column to 70, leaves the second alone and sets the third to 180.
        if (pixels > 0 && pixels < 5000) {
            m_table->setColumnWidth(column, pixels);
        }
    }
    // The default of -1 fails the range check below, so without a stored column the present sort
    // stays.
    const int32_t sortColumn = IniRegistryHelper::ReadRegistryDword(Hive::CurrentUser, key, "SortColumn", -1);
    if (sortColumn >= 0 && sortColumn < MediaTableModel::ColumnCount) {
        const bool descending =
            IniRegistryHelper::ReadRegistryDword(Hive::CurrentUser, key, "SortOrder", 0) != 0;
        m_table->sortByColumn(sortColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void MediaBrowserWidget::SaveSettings(const std::string& application, const std::string& section) const {
    const std::string key = SettingsKey(application, section);
    std::string widths;
    for (int column = 0; column < MediaTableModel::ColumnCount; ++column) {
        // A hidden column reports a width of 0, so saving in the compact mode writes 0 for the
        // columns it hides, and LoadSettings skips those.
        widths += (column > 0 ? "," : "") + std::to_string(m_table->columnWidth(column));
    }
    const QHeaderView* header = m_table->horizontalHeader();
    IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, key, "DisplayMode", m_displayMode);
    IniRegistryHelper::WriteRegistryString(Hive::CurrentUser, key, "ColumnWidths", widths);
    IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, key, "SortColumn",
                                          header->sortIndicatorSection());
    IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, key, "SortOrder",
                                          header->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0);
}

void MediaBrowserWidget::Initialise() {
    // Ends any earlier subscription first, so that calling this again does not leave two handlers
    // behind.
    StopFollowingLibrary();
    m_model.Load(m_library.get());
    if (m_library) {
        // An import or an external edit tells the library; the table then shows the cart's
        // audio as it is now, and a preview plays that.
        m_followedLibrary = m_library;
        m_libraryHandler = m_library->AddItemChangedHandler(
            [this](int32_t, const std::string& reference, const std::string&, const std::string&, bool) {
                // Reads m_followedLibrary without a check: it is reset only after the handler has
                // been removed.
                m_model.Reload(*m_followedLibrary, reference);
            });
    }
    if (!m_pendingReference.empty()) {
        SetHDReference(m_pendingReference);
    }
}

// Removes the handler while the library is still held, then lets go of it. A second call finds
// nothing to do, so Initialise, Terminate and the destructor can each call it freely.
void MediaBrowserWidget::StopFollowingLibrary() {
    if (m_followedLibrary) {
        m_followedLibrary->RemoveItemChangedHandler(m_libraryHandler);
        m_followedLibrary.reset();
    }
}

void MediaBrowserWidget::Terminate() {
    EndBusy();
    // Unsubscribes before the table is emptied, so no change notification reaches the cleared
    // model. m_library is kept, and Initialise can fill the table again from it.
    StopFollowingLibrary();
    m_model.Clear();
}

void MediaBrowserWidget::Activate() {
    m_search->setFocus(Qt::OtherFocusReason);
}

bool MediaBrowserWidget::Busy() const {
    // Asks the preview object itself, so playback counts whoever started it.
    return m_preview != nullptr && m_preview->Playing();
}

void MediaBrowserWidget::EndBusy() {
    if (Busy()) {
        m_preview->Stop();
    }
}

void MediaBrowserWidget::SetSearchText(const std::string& text) {
    // Goes through the search box rather than straight to the filter, so the text shown and the
    // carts listed agree.
    m_search->setText(TextCodec::ToQString(text));
}

void MediaBrowserWidget::SendSelectionToPad() {
    const std::vector<HDItemPtr> items = SelectedItems();
    if (items.empty() || !SendToPad) {
        return;
    }
    // Each request gets a list of its own, so a receiver may keep it after the selection changes.
    auto list = std::make_shared<MediaItemList>();
    for (const HDItemPtr& item : items) {
        list->Add(item);
    }
    SendToPad(list);
}

void MediaBrowserWidget::EditSelected() {
    if (!m_editOffered) {
        return;
    }
    // Only the current cart is edited, even when several are selected.
    const HDItemPtr item = CurrentItem();
    const int32_t id = item != nullptr ? MediaId(item->Reference()) : 0;
    if (id > 0 && EditItem) {
        EditItem(id);
    }
}

void MediaBrowserWidget::ImportSelected() {
    // Needs no selected cart, unlike the other requests.
    if (m_importOffered && ImportItem) {
        ImportItem(0);
    }
}

void MediaBrowserWidget::ChooseSelected() {
    if (CurrentItem() != nullptr && ItemChosen) {
        // The argument names no cart; during the call HDReference gives the chosen one.
        ItemChosen(0);
    }
}

void MediaBrowserWidget::TogglePreview() {
    if (m_preview == nullptr) {
        return;
    }
    const HDItemPtr item = CurrentItem();
    // Stops only when the playing cart is the selected one or nothing is selected. With 1001
    // playing and 1002 selected, Play is called for 1002 instead.
    if (m_preview->Playing() && (item == nullptr || m_preview->Reference() == item->Reference())) {
        m_preview->Stop();
        return;
    }
    m_preview->Play(item);
}

std::vector<std::string> MediaBrowserWidget::ShownReferences() const {
    std::vector<std::string> references;
    for (int row = 0; row < m_filter.rowCount(); ++row) {
        // Taken from the filter's rows, so carts hidden by the search are missing and the order is
        // the one on screen.
        references.push_back(
            TextCodec::FromQString(m_filter.index(row, MediaTableModel::CartColumn).data().toString()));
    }
    return references;
}

std::vector<HDItemPtr> MediaBrowserWidget::SelectedItems() const {
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // Qt promises no order for selectedRows. The sort uses table rows before they are mapped, as
    // model rows would give the library's order rather than the one shown.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<HDItemPtr> items;
    for (const QModelIndex& row : rows) {
        if (HDItemPtr item = m_model.ItemAt(m_filter.mapToSource(row).row())) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

HDItemPtr MediaBrowserWidget::CurrentItem() const {
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    // A row can stay current after it has been deselected, for example by a Ctrl-click, so being
    // current is not enough to count as the selected cart.
    if (!current.isValid() || !m_table->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        return nullptr;
    }
    return m_model.ItemAt(m_filter.mapToSource(current).row());
}

void MediaBrowserWidget::ShowContextMenu(const QPoint& where) {
    QMenu menu(this);
    const bool selected = CurrentItem() != nullptr;
    menu.addAction(QStringLiteral("Send to &Pad"), this, &MediaBrowserWidget::SendSelectionToPad)
        ->setEnabled(selected);
    menu.addAction(QStringLiteral("&Edit in the Audio Editor"), this, &MediaBrowserWidget::EditSelected)
        ->setEnabled(selected && m_editOffered);
    menu.addAction(QStringLiteral("&Import Audio File..."), this, &MediaBrowserWidget::ImportSelected)
        ->setEnabled(m_importOffered);
    if (m_preview != nullptr) {
        menu.addAction(QStringLiteral("Pre&view"), this, &MediaBrowserWidget::TogglePreview)
            ->setEnabled(selected);
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Choose"), this, &MediaBrowserWidget::ChooseSelected)
        ->setEnabled(selected);
    // For a table the requested position is relative to its viewport, not to the widget with its
    // headers. exec returns only when the menu closes, so the menu can live on the stack.
    menu.exec(m_table->viewport()->mapToGlobal(where));
}

void MediaBrowserWidget::ShowPreviewState() {
    const double length = m_preview->Length();
    // A length of 0 is shown as not playing, which also keeps the division below from dividing by
    // zero.
    const bool playing = m_preview->Playing() && length > 0;
    m_previewButton->setText(playing ? QStringLiteral("Stop") : QStringLiteral("Preview"));
    // At 30 seconds of 120 the bar stands at 250 of 1000.
    m_previewBar->setValue(playing ? static_cast<int>(std::lround(1000.0 * m_preview->Position() / length))
                                   : 0);
    m_previewBar->setFormat(
        playing ? TextCodec::ToQString(m_preview->Reference() + "  " +
                                       DateTimeHelper::SecondsToText(m_preview->Position(), 203) + " / " +
                                       DateTimeHelper::SecondsToText(length, 203))
                : QString());
}

bool MediaBrowserWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Return chooses the cart from the search box as well as from the table, and goes no further,
    // so a dialog's default button does not act on it too.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ChooseSelected();
        return true;
    }
    // Limited to the table, as a space in the search box is text, and to the plain key, so that
    // combinations such as Ctrl+Space keep their meaning in the table.
    if (watched == m_table && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        TogglePreview();
        return true;
    }
    if (watched == m_search && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        // From the search box the arrows move through the carts it found.
        m_table->setFocus(Qt::OtherFocusReason);
        // With no cart selected the first arrow press only selects the top row; passing it on as
        // well would move straight past that row.
        if (CurrentItem() == nullptr && m_filter.rowCount() > 0) {
            m_table->selectRow(0);
            return true;
        }
        // The event sent on passes through this filter again, now with the table as the watched
        // object. No branch above takes an arrow key there, so it reaches the table and does not
        // loop.
        QCoreApplication::sendEvent(m_table, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
