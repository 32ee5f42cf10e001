// The hardware settings dialog on screen.
#include "hardwaresettings/frmHardwareSettings3.h"

#include "controls/ControlUnits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "mainwindow/cMainWindow.h"
#include "platform/AppInfo.h"
#include "platform/TextCodec.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Draws the three card tabs from the model and feeds the user's input back to it. A new card type
// goes to the model, whose GridRedraw callback leads to UpdateGridDisplay, which sets the controls
// and cells from the working card. A click or opening key on a cell runs through GridMouseUp to
// CellClick::MouseUp, and OpenEditor lays the editor it answers with over the grid. What is typed
// or chosen there is applied to the block that Selection reports, then drawn again. While
// m_showing is set, changes the dialog makes to its own boxes are not taken for the user's.
constexpr int32_t DialogWidth = 10650;
constexpr int32_t DialogHeight = 7440;
constexpr int32_t GridWidth = 10155;
// The lines of a card the grid shows without scrolling: all of an Advantech card's.
constexpr int kLinesShown = 16;
// The widest an action or parameter column grows to show its texts whole; a longer text (a
// command's long name) is shown whole in its cell's tooltip.
constexpr int32_t WidestParameterColumn = 3000;

QString Text(const std::string& text) {
    return TextCodec::ToQString(text);
}

std::string Bytes(const QString& text) {
    return TextCodec::FromQString(text);
}

// What a cell's text needs beside it: the view's focus margins, the grid's line and a little
// air for the font the grid is finally drawn in.
int CellMargins(const QTableWidget& grid) {
    // With a focus margin of 2 pixels this gives 2 * (2 + 1) + 1 + 4 = 11 pixels.
    return 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1 + 4;
}

// A text its column cuts short is shown whole in the cell's tooltip.
void SetCell(QTableWidget* grid, int row, int column, const std::string& text) {
    QTableWidgetItem* item = grid->item(row, column);
    // A cell gets its item at the first write and keeps it for later ones. The flags leave out
    // editing, since changes go through the editors laid over the grid.
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // This goes by the numeric order of the columns: Description and those numbered after it
        // are aligned here, lower ones keep the item's default.
        if (column >= GridColumns::Description) {
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        grid->setItem(row, column, item);
    }
    const QString shown = Text(text);
    item->setText(shown);
    // With margins of 11, a text 90 pixels wide needs 101 and counts as cut in a column of 100.
    // The empty tooltip otherwise set removes one left by an earlier, longer text.
    const bool cut =
        grid->fontMetrics().horizontalAdvance(shown) + CellMargins(*grid) > grid->columnWidth(column);
    item->setToolTip(cut ? shown : QString());
}

// A control that is off shows the button-face background, one that is on the window's.
void SetEnabledLook(QWidget* widget, bool enabled) {
    widget->setEnabled(enabled);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, ControlUnits::ToQColor(enabled ? ControlUnits::SystemWindow
                                                                    : ControlUnits::SystemButtonFace));
    widget->setPalette(palette);
}

// F2, Enter and Space open a cell's editor, Alt+Down and F4 drop its list down, as in any
// table and combo box.
bool OpensCellEditor(const QKeyEvent& key) {
    // Enter on the number pad carries the keypad modifier; left in, it would fail the test for no
    // modifiers below.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_F2:
    case Qt::Key_F4:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Down:
        // Down without Alt has to stay with the grid, where it moves the current cell.
        return modifiers == Qt::AltModifier;
    default:
        return false;
    }
}

} // namespace

// Builds the tabs, the note and the buttons, fixes the size from them and then hooks into the
// model. No card data is read here; that is left to Load. m_offered is made from m_commandNames
// after the move, so m_commandNames must be declared ahead of it, and BuildTab needs m_offered to
// measure the columns.
frmHardwareSettings3::frmHardwareSettings3(HardwareSettingsModel& model,
                                           std::vector<std::string> commandNames, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_model(model), m_commandNames(std::move(commandNames)),
      // Whichever families the main window offers, their texts fit.
      m_offered(GridTexts::OfferedTexts(ActionSwitches{true, true}, m_commandNames)) {
    setWindowTitle("Hardware Settings");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs, 1);
    for (int16_t k = 1; k <= 3; ++k) {
        BuildTab(k);
    }

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* panelLayout = new QHBoxLayout(panel);
    auto* note = new QLabel("The \"L\" column is for 'Active Low' - this allows you to flip the logic of the "
                            "line. e.g. when it is actually ON. it is registered as OFF",
                            panel);
    note->setFrameShape(QFrame::Box);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    panelLayout->addWidget(note);
    layout->addWidget(panel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton("OK", this);
    m_cancel = new QPushButton("Cancel", this);
    m_apply = new QPushButton("Apply", this);
    for (QPushButton* button : {m_ok, m_cancel, m_apply}) {
        // None of them is the default: Enter in the grid's editors must not apply or close.
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The dialog closes on True alone; after a refused or failed Apply it stays open.
        if (m_model.OK()) {
            accept();
        }
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The result can be dropped, because the model shows a failure itself.
    connect(m_apply, &QPushButton::clicked, this, [this] { m_model.Apply(); });
    // As large as its grid of sixteen lines needs in this font and style, at least as designed.
    ensurePolished();
    // The size hint counts the tabs, the note and the buttons, so this must come after they are in
    // the layout. Each direction takes the larger value: at 96 dpi the design is 710 by 496
    // pixels, and a layout needing 740 by 480 would give 740 by 496.
    setFixedSize(std::max(Pixels(DialogWidth), layout->sizeHint().width()),
                 std::max(Pixels(DialogHeight), layout->sizeHint().height()));

    // The callback holds this dialog, so the model must not ask for a redraw once the dialog is
    // destroyed. ShowHardwareSettings unloads the model while the dialog still exists.
    m_model.GridRedraw = [this](int16_t card) {
        UpdateGridDisplay(card);
        // A card's type change may have filled the device lists of every card.
        for (int16_t k = 1; k <= 3; ++k) {
            if (k != card) {
                ShowCardControls(k);
            }
        }
    };
}

int32_t frmHardwareSettings3::Pixels(int32_t twips) const {
    // The horizontal resolution serves for heights as well, so both directions scale alike. At 96
    // dpi 15 twips make one pixel.
    return ControlUnits::TwipsToPixels(twips, logicalDpiX());
}

// Creates the card's controls, fits the grid's columns to their texts and connects the signals
// last, so that filling the boxes here does not reach the model as a user's choice.
void frmHardwareSettings3::BuildTab(int16_t card) {
    CardTab& tab = Tab(card);
    tab.Page = new QWidget(m_tabs);
    m_tabs->addTab(tab.Page, "Hardware Card " + QString::number(card));
    auto* layout = new QVBoxLayout(tab.Page);

    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel("Type:", tab.Page));
    tab.CardType = new QComboBox(tab.Page);
    for (const HardwareSettingsModel::CardTypeEntry& entry : HardwareSettingsModel::CardTypes()) {
        // The model is told the index of the chosen entry, so the box must keep the order of
        // CardTypes().
        tab.CardType->addItem(entry.Text, entry.Code);
    }
    typeRow->addWidget(tab.CardType, 1);
    layout->addLayout(typeRow);

    auto* referenceRow = new QHBoxLayout;
    tab.ReferenceDesc = new QLabel("Base Address (Hex):", tab.Page);
    tab.ReferenceDesc->setEnabled(false);
    tab.Reference = new QLineEdit(tab.Page);
    // Eight characters hold the longest hexadecimal reference, such as FFFFFFFF for -1.
    tab.Reference->setMaxLength(8);
    SetEnabledLook(tab.Reference, false);
    tab.CommPortDesc = new QLabel("Attached to:", tab.Page);
    tab.CommPortDesc->setEnabled(false);
    tab.CommPort = new QComboBox(tab.Page);
    for (int n = 1; n <= HardwareSettingsModel::NumberCommPorts; ++n) {
        tab.CommPort->addItem(QString::number(n));
    }
    // Qt selects the first entry added to an empty box; without this the tab would show port 1
    // before a port is known.
    tab.CommPort->setCurrentIndex(-1);
    SetEnabledLook(tab.CommPort, false);
    tab.CardDesc = new QLabel("Card:", tab.Page);
    tab.CardDesc->hide();
    tab.CardName = new QComboBox(tab.Page);
    tab.CardName->hide();
    for (QWidget* widget : std::initializer_list<QWidget*>{tab.ReferenceDesc, tab.Reference, tab.CommPortDesc,
                                                           tab.CommPort, tab.CardDesc}) {
        referenceRow->addWidget(widget);
    }
    referenceRow->addWidget(tab.CardName, 1);
    referenceRow->addStretch(1);
    layout->addLayout(referenceRow);

    tab.Grid = new QTableWidget(0, GridColumns::Count, tab.Page);
    QTableWidget* grid = tab.Grid;
    grid->setUpdatesEnabled(false);
    for (int column = 0; column < GridColumns::Count; ++column) {
        grid->setHorizontalHeaderItem(column, new QTableWidgetItem(CellClick::Captions[column]));
    }
    // The design's widths, each widened to its caption and its widest text in this font: the
    // narrow columns' ("Output" in Type) are taken from the description; the action and
    // parameter columns' (every text an action on offer shows, "LumNet:Play Adverts" in Info 1)
    // widen the grid, so that the description keeps its room. A card's sixteen lines show at once.
    const auto widths = CellClick::ColumnWidths(GridWidth);
    const QFontMetrics cells(grid->font());
    const QFontMetrics captions(grid->horizontalHeader()->font());
    const int cellMargins = CellMargins(*grid);
    const int captionMargins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 2;
    const int frame = 2 * grid->frameWidth();
    const auto widestOf = [&cells](const std::vector<std::string>& texts) {
        int widest = 0;
        for (const std::string& text : texts) {
            widest = std::max(widest, cells.horizontalAdvance(Text(text)));
        }
        return widest;
    };
    // A narrow column keeps its width: the header's own minimum would widen it unseen.
    grid->horizontalHeader()->setMinimumSectionSize(0);
    int others = 0;
    int grown = 0;
    for (int column = 0; column < GridColumns::Count; ++column) {
        const int32_t designed = widths[static_cast<std::size_t>(column)];
        // A designed width of 0 keeps the column in the table but out of sight. Description is
        // held at 0 just until the other widths are summed, and then takes what is left.
        if (designed == 0 || column == GridColumns::Description) {
            grid->setColumnWidth(column, 0);
            continue;
        }
        int wanted = std::max(Pixels(designed),
                              captions.horizontalAdvance(QString::fromLatin1(CellClick::Captions[column])) +
                                  captionMargins);
        switch (column) {
        case GridColumns::Line:
            wanted = std::max(wanted, cells.horizontalAdvance(QStringLiteral("100")) + cellMargins);
            break;
        case GridColumns::Type:
            wanted = std::max(wanted, cells.horizontalAdvance(QStringLiteral("Output")) + cellMargins);
            break;
        case GridColumns::ActiveLow:
            wanted = std::max(wanted, cells.horizontalAdvance(QStringLiteral("Y")) + cellMargins);
            break;
        default: {
            // Besides BuiltInAction and Info1, a column that gets here is fitted to the Info2
            // texts; that goes for Info3 and Info4 too if they are given a width.
            const std::vector<std::string>& texts = column == GridColumns::BuiltInAction
                                                        ? m_offered.BuiltInAction
                                                    : column == GridColumns::Info1 ? m_offered.Info1
                                                                                   : m_offered.Info2;
            // The limit holds for the texts but not for the design or the caption. At 96 dpi it is
            // 200 pixels: texts needing 260 get 200, while a column that already wants 210 keeps
            // 210.
            const int fitted =
                std::max(wanted, std::min(widestOf(texts) + cellMargins, Pixels(WidestParameterColumn)));
            // A column wanting 80 pixels that its texts widen to 130 adds 50 to the grid's own
            // width. The narrow columns add nothing here, so their extra width comes out of
            // Description.
            grown += fitted - wanted;
            wanted = fitted;
            break;
        }
        }
        grid->setColumnWidth(column, wanted);
        others += wanted;
    }
    // Room is kept for the vertical scroll bar of a card with more lines than show.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int gridWidth = Pixels(GridWidth) + grown;
    // At 96 dpi the designed grid is 677 pixels. With 50 grown, a frame of 2, a scroll bar of 17
    // and 400 for the other columns, Description gets 727 - 2 - 17 - 400 = 308. Where nothing is
    // left it is 0, not negative.
    grid->setColumnWidth(GridColumns::Description, std::max(gridWidth - frame - bar - others, 0));
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(cells.height() + 6);
    // The header's size hint depends on the style and font in force, so both are applied before
    // the height is worked out from it.
    grid->ensurePolished();
    grid->horizontalHeader()->ensurePolished();
    grid->setFixedHeight(grid->horizontalHeader()->sizeHint().height() +
                         kLinesShown * grid->verticalHeader()->defaultSectionSize() + frame);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection must be one rectangular block, since Selection finds the starting cell as the
    // corner across from the current one.
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setFixedWidth(gridWidth);
    grid->setUpdatesEnabled(true);
    layout->addWidget(grid, 1);
    // Qt delivers mouse events of a table to its viewport, so a filter on the grid alone would
    // miss the release.
    grid->viewport()->installEventFilter(this);
    // The keys that open a cell's editor in any table come to the grid itself.
    grid->installEventFilter(this);

    // The in-grid editors stand on the page over the grid, so a scroll does not carry them.
    tab.Options = new QComboBox(tab.Page);
    tab.Description = new QLineEdit(tab.Page);
    tab.Info = new QLineEdit(tab.Page);
    // The filter lets the dialog see Enter, Escape and the loss of focus in each editor.
    for (QWidget* editor : std::initializer_list<QWidget*>{tab.Options, tab.Description, tab.Info}) {
        editor->hide();
        editor->installEventFilter(this);
    }

    // currentIndexChanged is sent for changes made by the program too. Without the m_showing test,
    // here and in the two boxes below, ShowCardControls would send the model's own values back to
    // it as new selections.
    connect(tab.CardType, &QComboBox::currentIndexChanged, this, [this, card](int index) {
        if (!m_showing) {
            m_model.SelectCardType(card, index);
        }
    });
    // textEdited is sent for typing but not for setText, so no m_showing test is needed.
    connect(tab.Reference, &QLineEdit::textEdited, this,
            [this, card](const QString& text) { m_model.SetReferenceText(card, Bytes(text)); });
    connect(tab.CommPort, &QComboBox::currentIndexChanged, this, [this, card](int index) {
        if (!m_showing) {
            m_model.SelectCommPort(card, index);
        }
    });
    connect(tab.CardName, &QComboBox::currentIndexChanged, this, [this, card](int index) {
        if (!m_showing) {
            m_model.SelectDevice(card, index);
        }
    });
    // activated is sent for a user's choice even when it is the entry already selected, and not
    // when OpenEditor preselects one.
    connect(tab.Options, &QComboBox::activated, this, [this, card](int index) { ApplyOptions(card, index); });
    // Each keystroke goes into the working card at once. Closing the box therefore has nothing to
    // commit, and Escape does not take the typing back.
    connect(tab.Info, &QLineEdit::textEdited, this, [this, card](const QString& text) {
        if (Tab(card).Info->isVisible()) {
            Selection(card).ApplyParameterBox(m_model.WorkingCard(card), Tab(card).InfoMarker, Bytes(text));
            UpdateGridDisplay(card);
        }
    });
    connect(tab.Description, &QLineEdit::textEdited, this, [this, card](const QString& text) {
        if (Tab(card).Description->isVisible()) {
            Selection(card).ApplyDescriptionBox(m_model.WorkingCard(card), Bytes(text));
            UpdateGridDisplay(card);
        }
    });
    const auto scrolled = [this, card] {
        Tab(card).Options->hide();
        Tab(card).Description->hide();
    };
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

void frmHardwareSettings3::Load() {
    // The back colour of the program's colour scheme, as every window takes it.
    const int32_t back = MainWindowServices != nullptr
                             ? MainWindowServices->RendererBackColour(IMainWindowServices::Renderer::Default)
                             : cMainWindow::DefaultRendererBase;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ControlUnits::ToQColor(back));
    setPalette(palette);
    m_tabs->setPalette(palette);
    m_tabs->setCurrentIndex(0);
    // The model has to be loaded before the loop below, which draws each tab from it whether or
    // not the load asked for a redraw.
    m_model.Load();
    for (int16_t k = 1; k <= 3; ++k) {
        UpdateGridDisplay(k);
    }
}

// To be called with m_showing set, as ShowCardControls does: clearing and filling the box changes
// its current index, which would otherwise reach SelectDevice.
void frmHardwareSettings3::FillDeviceList(int16_t card) {
    QComboBox* list = Tab(card).CardName;
    // The number of entries is the sole test for a refill, so the redraw after each keystroke
    // leaves a filled list alone.
    if (list->count() != static_cast<int>(m_model.DeviceList().size())) {
        list->clear();
        for (const ActionListEntry& device : m_model.DeviceList()) {
            list->addItem(Text(device.Text), device.Value);
        }
    }
    // Set after the filling, because the first entry added selects itself; -1 shows no device.
    list->setCurrentIndex(m_model.Controls(card).DeviceIndex);
}

void frmHardwareSettings3::ShowCardControls(int16_t card) {
    CardTab& tab = Tab(card);
    const CardControls& controls = m_model.Controls(card);
    // The earlier value is put back at the end instead of false, so a call made while the guard is
    // on leaves it on.
    const bool showing = m_showing;
    m_showing = true;
    tab.CardType->setCurrentIndex(controls.TypeIndex);
    // Setting the text moves the cursor to its end. A redraw that follows typing in this box finds
    // the same text and leaves the cursor where the user has it.
    if (tab.Reference->text() != Text(controls.ReferenceText)) {
        tab.Reference->setText(Text(controls.ReferenceText));
    }
    tab.CommPort->setCurrentIndex(controls.CommPortIndex);
    FillDeviceList(card);
    tab.ReferenceDesc->setText(Text(controls.ReferenceCaption));
    tab.ReferenceDesc->setEnabled(controls.ReferenceCaptionEnabled);
    SetEnabledLook(tab.Reference, controls.ReferenceBoxEnabled);
    tab.CommPortDesc->setEnabled(controls.CommPortEnabled);
    SetEnabledLook(tab.CommPort, controls.CommPortEnabled);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{tab.ReferenceDesc, tab.Reference, tab.CommPortDesc, tab.CommPort}) {
        widget->setVisible(!controls.DeviceListShown);
    }
    tab.CardDesc->setVisible(controls.DeviceListShown);
    tab.CardName->setVisible(controls.DeviceListShown);
    SetEnabledLook(tab.Grid, controls.GridEnabled);
    m_showing = showing;
}

void frmHardwareSettings3::UpdateGridDisplay(int16_t card) {
    ShowCardControls(card);
    QTableWidget* grid = Tab(card).Grid;
    const int rows = m_model.Controls(card).RowCount;
    if (grid->rowCount() != rows) {
        grid->setRowCount(rows);
    }
    HardwareCard& working = m_model.WorkingCard(card);
    for (int r = 1; r <= rows; ++r) {
        const HardwareLine& line = working.Lines(static_cast<std::size_t>(r));
        SetCell(grid, r - 1, GridColumns::Line, std::to_string(r));
        SetCell(grid, r - 1, GridColumns::Type,
                line.Type == Hardware3_FN::LineTypeInput ? "Input" : "Output");
        SetCell(grid, r - 1, GridColumns::ActiveLow, line.ActiveLow ? "Y" : "");
        // This is more than a read: a blank description gets its default in the working card, so
        // drawing a row can change what a later Apply puts in force.
        const GridRowTexts texts = m_model.RowTexts(card, static_cast<int16_t>(r));
        SetCell(grid, r - 1, GridColumns::Description, texts.Description);
        SetCell(grid, r - 1, GridColumns::BuiltInAction, texts.BuiltInAction);
        SetCell(grid, r - 1, GridColumns::Info1, texts.Info1);
        SetCell(grid, r - 1, GridColumns::Info2, texts.Info2);
        SetCell(grid, r - 1, GridColumns::Info3, texts.Info3);
        SetCell(grid, r - 1, GridColumns::Info4, texts.Info4);
    }
}

// Qt's current cell is the moving end of a drag or of Shift+arrows; the selection started at
// the corner of the block across from it, and that corner is the first row and column.
GridSelection frmHardwareSettings3::Selection(int16_t card) const {
    const QTableWidget* grid = Tab(card).Grid;
    // Rows are turned to count from 1, columns stay from 0. Without a current cell Qt gives row
    // -1, which becomes 0 and makes GridMouseUp stop.
    const int32_t currentRow = grid->currentRow() + 1;
    const int32_t currentColumn = grid->currentColumn();
    GridSelection selection;
    // The current cell stands as the start as well, for the case that no selected range contains
    // it.
    selection.Row = currentRow;
    selection.Col = currentColumn;
    for (const QTableWidgetSelectionRange& range : grid->selectedRanges()) {
        if (range.topRow() + 1 <= currentRow && currentRow <= range.bottomRow() + 1 &&
            range.leftColumn() <= currentColumn && currentColumn <= range.rightColumn()) {
            selection.Row = range.topRow() + 1 == currentRow ? range.bottomRow() + 1 : range.topRow() + 1;
            selection.Col = range.leftColumn() == currentColumn ? range.rightColumn() : range.leftColumn();
        }
    }
    selection.RowSel = currentRow;
    selection.ColSel = currentColumn;
    return selection;
}

// Must run before OpenEditor, which adds its entries to the list without emptying it. Both markers
// go back to their resting values, so none is left over from the editor last open.
void frmHardwareSettings3::HideEditors(int16_t card) {
    CardTab& tab = Tab(card);
    tab.Options->hide();
    tab.OptionsMarker = GridSelection::ListFilling;
    tab.Options->clear();
    tab.OptionEntries.clear();
    tab.Description->hide();
    tab.Info->hide();
    tab.Info->clear();
    tab.InfoMarker = GridSelection::NumberParameter;
}

void frmHardwareSettings3::PlaceEditor(int16_t card, QWidget* editor, bool cellHeight) {
    CardTab& tab = Tab(card);
    QTableWidget* grid = tab.Grid;
    // Over the cell the selection started from, which the editor's choice applies to first.
    const GridSelection selection = Selection(card);
    const QRect cell = grid->visualRect(grid->model()->index(selection.Row - 1, selection.Col));
    // The cell's rectangle is relative to the viewport, but the editor is a child of the page, so
    // the corner has to be converted.
    const QPoint topLeft = grid->viewport()->mapTo(tab.Page, cell.topLeft());
    // The parameter box fits the cell exactly; the list and the description box take the height
    // they need and may cover part of the next row.
    const int height = cellHeight ? cell.height() : editor->sizeHint().height();
    editor->setGeometry(topLeft.x(), topLeft.y(), cell.width(), height);
    editor->raise();
    editor->show();
    editor->setFocus();
}

void frmHardwareSettings3::OpenEditor(int16_t card, const CellEditor& editor) {
    CardTab& tab = Tab(card);
    switch (editor.EditorKind) {
    case CellEditor::Kind::DescriptionBox:
        tab.Description->setText(Text(editor.Text));
        PlaceEditor(card, tab.Description, false);
        tab.Description->setSelection(0, static_cast<int>(GridSelection::DescriptionLength));
        break;
    case CellEditor::Kind::ParameterBox:
        tab.InfoMarker = editor.Marker;
        tab.Info->setText(Text(editor.Text));
        PlaceEditor(card, tab.Info, true);
        tab.Info->selectAll();
        break;
    case CellEditor::Kind::List:
        // The entries are kept in the same order as the box shows them, so that ApplyOptions can
        // find the chosen one by its index.
        tab.OptionEntries = editor.Entries;
        for (const ActionListEntry& entry : editor.Entries) {
            tab.Options->addItem(Text(entry.Text), entry.Value);
        }
        tab.Options->setCurrentIndex(editor.PreSelected);
        tab.OptionsMarker = editor.Marker;
        PlaceEditor(card, tab.Options, false);
        // The drop-down opens at the box's position, so the box has to be placed and visible
        // first.
        tab.Options->showPopup();
        break;
    case CellEditor::Kind::None:
        break;
    }
}

// Serves the mouse and the opening keys alike. The old editor is put away first, then the
// selection is read, and a row below 1 means there is no line to act on.
void frmHardwareSettings3::GridMouseUp(int16_t card) {
    HideEditors(card);
    GridSelection selection = Selection(card);
    if (selection.Row < 1) {
        return;
    }
    const CellEditor editor = CellClick::MouseUp(m_model.WorkingCard(card), m_model.SelectedCode(card),
                                                 selection, m_model.Switches(), m_commandNames);
    // Drawn before the editor opens, so that the grid beneath it already shows the line as the
    // click left it.
    if (editor.Redraw) {
        UpdateGridDisplay(card);
    }
    OpenEditor(card, editor);
}

void frmHardwareSettings3::ApplyOptions(int16_t card, int32_t index) {
    CardTab& tab = Tab(card);
    // An index outside the kept entries, such as -1, is passed on as a null choice and not used to
    // read the list.
    const ActionListEntry* chosen = index >= 0 && index < static_cast<int32_t>(tab.OptionEntries.size())
                                        ? &tab.OptionEntries[static_cast<std::size_t>(index)]
                                        : nullptr;
    // Read from the grid now, not remembered from the click, so the choice applies to the block
    // selected at this moment.
    GridSelection selection = Selection(card);
    selection.ApplyList(m_model.WorkingCard(card), tab.OptionsMarker, chosen);
    // Has to be asked before hiding, since a hidden widget loses the focus.
    const bool hadFocus = tab.Options->hasFocus();
    tab.Options->hide();
    UpdateGridDisplay(card);
    // A choice made with the keys leaves the keys on the grid, on the cell it changed.
    if (hadFocus) {
        tab.Grid->setFocus();
    }
}

// Gives the card whose editor the widget is, or 0, which is free because cards count from 1. A
// null widget, as focusWidget returns when nothing has the focus, also gives 0.
int16_t frmHardwareSettings3::EditorCard(const QObject* widget) const {
    for (int16_t k = 1; k <= 3; ++k) {
        const CardTab& tab = Tab(k);
        if (widget == tab.Options || widget == tab.Description || widget == tab.Info) {
            return k;
        }
    }
    return 0;
}

// Closes an editor left by key and hands the focus to the grid, so the arrow keys go on from the
// current cell.
void frmHardwareSettings3::EditorDone(int16_t card, QWidget* editor) {
    editor->hide();
    Tab(card).Grid->setFocus();
}

// Handles the grids first and then the editors; events of other objects go to QDialog. True
// swallows an event, False lets its receiver have it as well.
bool frmHardwareSettings3::eventFilter(QObject* watched, QEvent* event) {
    for (int16_t k = 1; k <= 3; ++k) {
        if (watched == Tab(k).Grid->viewport() && event->type() == QEvent::MouseButtonRelease) {
            // Once the grid has taken the release and settled its selection.
            QTimer::singleShot(0, this, [this, k] { GridMouseUp(k); });
            return false;
        }
        if (watched == Tab(k).Grid && event->type() == QEvent::KeyPress &&
            OpensCellEditor(*static_cast<QKeyEvent*>(event))) {
            // As a click on the current cell: its editor opens, or its toggle flips.
            GridMouseUp(k);
            // Swallowed, so the grid does not also act on the key, as it would by selecting with
            // Space.
            return true;
        }
    }
    const int16_t card = EditorCard(watched);
    if (card == 0) {
        return QDialog::eventFilter(watched, event);
    }
    auto* editor = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The three keys do the same here, since the typing is already in the working card.
        // Swallowing them keeps Escape from going on to the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            EditorDone(card, editor);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Opening the list's own drop-down takes the focus for a moment; that is no leaving.
        const bool ownDropDown = editor == Tab(card).Options && Tab(card).Options->view()->isVisible();
        // A text box's context menu also takes the focus with the popup reason, and the box must
        // stay open under it.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !ownDropDown) {
            // Unlike EditorDone this does not move the focus to the grid, because the user has
            // just put it somewhere else.
            editor->hide();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Takes Escape away from QDialog, which would close the dialog at once. With the focus in an
// editor just that editor closes; otherwise the dialog is rejected as by Cancel.
void frmHardwareSettings3::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    const int16_t card = EditorCard(focusWidget());
    if (card != 0) {
        EditorDone(card, focusWidget());
        return;
    }
    reject();
}
