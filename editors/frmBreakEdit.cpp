// "Edit Log": the modal break editor.
#include "editors/frmBreakEdit.h"

#include "controls/ButtonGlyphs.h"
#include "controls/ControlUnits.h"
#include "controls/FormHelper.h"
#include "controls/uHoverButton.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "mainwindow/IAuxiliaryServices.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

using Model = BreakEditModel;

// Only the Window role changes, in a copy of the widget's own palette, so its other colours stay.
// A plain child widget does not paint its background by itself, so without the auto-fill flag the
// colour would not show.
void SetBack(QWidget* widget, int32_t colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ControlUnits::ToQColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The button shows only a picture, so the tip is the only text that tells the operator what it
// does. The tip is read as Latin-1, so keep it to those characters. The parent widget owns the
// button.
uHoverButton* IconButton(QWidget* parent, ButtonGlyphs::Glyph glyph, const char* tip) {
    auto* button = new uHoverButton(parent);
    button->SetPicture(ButtonGlyphs::Draw(glyph, QColor(0x20, 0x20, 0x20)));
    button->setToolTip(QString::fromLatin1(tip));
    button->SetBackColour(ControlUnits::SystemButtonFace);
    return button;
}

// Widens each control of a row that its text does not fit (fonts here are not the design's)
// and moves the ones after it on by as much, keeping the designed gaps.
void FitRow(const std::vector<QWidget*>& row) {
    // The sum of all widening so far in the row. With designed widths of 100, 50 and 40 and texts
    // that need 120, 60 and 30, the second control moves right by 20 and the third by 30, and the
    // third keeps its 40.
    int shift = 0;
    for (QWidget* widget : row) {
        const int designed = widget->width();
        // An edit box keeps its width: its hint is a guess at text not yet typed.
        const bool fits = qobject_cast<QLineEdit*>(widget) == nullptr;
        // The hint depends on the text the widget holds now, so a row must have its texts before
        // it is fitted. A control is never made narrower than its designed width.
        const int wanted = fits ? std::max(designed, widget->sizeHint().width()) : designed;
        widget->setGeometry(widget->x() + shift, widget->y(), wanted, widget->height());
        shift += wanted - designed;
    }
}

} // namespace

// Builds only what does not depend on the number of splits. The columns, all positions and the
// dialog's size wait for the first LoadBreak, so the window must not be shown before that call.
frmBreakEdit::frmBreakEdit(IBreakEditSplits& splits, QWidget* parent) : QDialog(parent), m_model(splits) {
    setWindowTitle(QStringLiteral("Edit Log"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Set on the dialog so that the child controls inherit it. BuildColumns also measures its
    // description column with this font.
    setFont(ControlUnits::MakeFont("Tahoma", 8));

    tbsInfo = new QTabWidget(this);
    auto* info = new QWidget;
    tbsInfo->addTab(info, QStringLiteral("Break Information:"));
    lblBreakDateDesc = new QLabel(QStringLiteral("Break Date:"), info);
    lblBreakDate = new QLabel(info);
    lblBreakTimeDesc = new QLabel(QStringLiteral("Break Time:"), info);
    lblBreakTime = new QLabel(info);
    for (QLabel* label : {lblBreakDate, lblBreakTime}) {
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        // Air between the text and its box, which widens the box to fit.
        label->setMargin(3);
    }
    chkBreakLength = new QCheckBox(QStringLiteral("Time Stretch Break to :"), info);
    mskBreakLength = new QLineEdit(info);
    // Four digits with a fixed colon; a place not yet typed shows as an underscore. LoadBreak and
    // cmdOK_Click both depend on that blank character.
    mskBreakLength->setInputMask(QStringLiteral("99:99;_"));
    mskBreakLength->installEventFilter(this);
    lblBreakLengthDesc = new QLabel(QStringLiteral("mm:ss"), info);

    tbsBreaks = new QTabWidget(this);
    auto* breaks = new QWidget;
    tbsBreaks->addTab(breaks, QStringLiteral("Split Items:"));
    picSplitsScroller = new QFrame(breaks);
    // The strip of columns is a child of the frame, which clips it. Scrolling moves the whole
    // strip behind the frame, so the controls on it never need placing again.
    picSplits = new QWidget(picSplitsScroller);
    SetBack(picSplits, ControlUnits::SystemButtonFace);
    hscrSplits = new QScrollBar(Qt::Horizontal, picSplitsScroller);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // With auto-default on, a focused button would take Enter for itself. With it off on both, OK
    // keeps Enter until eventFilter takes the default away for a cart box.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cmdOK->setDefault(true);

    // Without the main window's services the dialog keeps the style's own colours.
    if (MainWindowServices != nullptr) {
        const int32_t back = MainWindowServices->RendererBackColour(IMainWindowServices::Renderer::Default);
        for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(tbsInfo),
                                static_cast<QWidget*>(tbsBreaks)}) {
            SetBack(widget, back);
        }
    }

    // Runs for the operator's clicks only: LoadBreak blocks the signal while it sets the box from
    // the model.
    connect(chkBreakLength, &QCheckBox::toggled, this, [this](bool checked) {
        m_model.SetChecked(checked);
        ApplyLengthState();
    });
    // The bar counts in twips and the strip moves in pixels. At 96 dpi a value of 1500 is 100
    // pixels, so the strip's left edge goes to the border width minus 100. The border is added so
    // that value 0 lies just inside the frame.
    connect(hscrSplits, &QScrollBar::valueChanged, this, [this](int value) {
        const int border = picSplitsScroller->frameWidth();
        picSplits->move(border - ControlUnits::TwipsToPixels(value, logicalDpiX()), border);
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

int32_t frmBreakEdit::Twips(int32_t pixels) const {
    return ControlUnits::PixelsToTwips(pixels, logicalDpiX());
}

void frmBreakEdit::PlaceInfo() {
    // The info tab's places are relative to its page, which starts below the tab's caption.
    const int32_t page = 360;
    // Each control goes back to its designed place first, so a later load with shorter texts
    // starts from the design again and not from the widths the last fit left.
    Place(lblBreakDateDesc, 180 - 120, 540 - page, 1000, 255);
    Place(lblBreakDate, 1200 - 120, 540 - page, 1755, 315);
    Place(lblBreakTimeDesc, 3060 - 120, 540 - page, 960, 255);
    Place(lblBreakTime, 4020 - 120, 540 - page, 1755, 315);
    Place(chkBreakLength, 180 - 120, 960 - page, 1995, 255);
    Place(mskBreakLength, 2220 - 120, 960 - page, 615, 315);
    Place(lblBreakLengthDesc, 2940 - 120, 990 - page, 600, 255);
    FitRow({lblBreakDateDesc, lblBreakDate, lblBreakTimeDesc, lblBreakTime});
    FitRow({chkBreakLength, mskBreakLength, lblBreakLengthDesc});
}

void frmBreakEdit::Place(QWidget* widget, int32_t left, int32_t top, int32_t width, int32_t height) {
    // The horizontal resolution serves for heights as well, so the design's proportions hold even
    // where the two resolutions differ.
    const double dpi = logicalDpiX();
    widget->setGeometry(ControlUnits::TwipsToPixels(left, dpi), ControlUnits::TwipsToPixels(top, dpi),
                        ControlUnits::TwipsToPixels(width, dpi), ControlUnits::TwipsToPixels(height, dpi));
}

// ---- Building and loading ----

void frmBreakEdit::BuildColumns(int16_t count) {
    // With no splits the layout is still worked out for one column, so the tabs and the dialog get
    // a usable size, while the loop below creates no controls.
    const int16_t shown = std::max<int16_t>(count, 1);
    picSplitsScroller->setFrameStyle(shown >= 5 ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    // Read after the frame style is set, because the style decides the width: without a frame it
    // is 0.
    const int border = picSplitsScroller->frameWidth();
    // The description column as wide as a title of sixteen letters in this font, and as its
    // caption; the design's width where that is enough.
    const int32_t margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    // Twips, because the layout is worked out in design units; the font gives pixels. The larger
    // of the two needs wins, so neither the sample title nor the caption is cut.
    const int32_t description =
        Twips(std::max(fontMetrics().horizontalAdvance(QStringLiteral("Noise advert 0000")) + margins + 2,
                       fontMetrics().horizontalAdvance(QStringLiteral("Description")) +
                           2 * style()->pixelMetric(QStyle::PM_HeaderMargin)));
    // Both side borders are handed over, since the frame takes them from the width that is left
    // for the columns.
    const Model::Layout layout = Model::LayoutFor(shown, Twips(2 * border), description);
    // Splits are numbered from 1 here and in the model, while Columns and the layout's array start
    // at 0; hence the i - 1 throughout.
    for (int16_t i = 1; i <= count; ++i) {
        const Model::ColumnPlaces& at = layout.Columns[static_cast<std::size_t>(i - 1)];
        SplitColumn column;
        column.lblSplitName = new QLabel(picSplits);
        Place(column.lblSplitName, at.NameLeft, Model::NameTop, Model::NameWidth, Model::NameHeight);
        column.txtAddHDRef = new QLineEdit(picSplits);
        column.txtAddHDRef->setMaxLength(Model::CartDigits);
        // Digits only, typed or pasted: the text becomes a log line's cart field.
        column.txtAddHDRef->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,5}")), column.txtAddHDRef));
        // eventFilter finds the split by comparing the watched object with the boxes and lists in
        // Columns, so a new control that needs keys or focus handling must be both filtered and
        // looked up there.
        column.txtAddHDRef->installEventFilter(this);
        Place(column.txtAddHDRef, at.CartBoxLeft, Model::CartBoxTop, at.CartBoxWidth, Model::CartBoxHeight);
        column.cmdBrowse = IconButton(picSplits, ButtonGlyphs::Glyph::Browse, "Browse for a cart");
        Place(column.cmdBrowse, at.BrowseLeft, Model::CartBoxTop, Model::ButtonSize, Model::ButtonSize);
        column.cmdAddHD = IconButton(picSplits, ButtonGlyphs::Glyph::Add, "Add the cart to the break");
        Place(column.cmdAddHD, at.AddLeft, Model::CartBoxTop, Model::ButtonSize, Model::ButtonSize);
        column.lvwSplit = new QTreeWidget(picSplits);
        column.lvwSplit->setRootIsDecorated(false);
        column.lvwSplit->setSelectionMode(QAbstractItemView::SingleSelection);
        column.lvwSplit->setHeaderLabels(
            {QStringLiteral("Cart"), QStringLiteral("Description"), QString(), QStringLiteral("Len")});
        column.lvwSplit->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        const double dpi = logicalDpiX();
        for (int c = 0; c < 4; ++c) {
            const int32_t width =
                c == 1 ? layout.DescriptionWidth : Model::ListColumnWidths[static_cast<std::size_t>(c)];
            column.lvwSplit->setColumnWidth(c, ControlUnits::TwipsToPixels(width, dpi));
        }
        // The third column has no caption and stays hidden, but ShowRows still fills it, so the
        // column numbers must keep matching the four texts of a row.
        column.lvwSplit->setColumnHidden(2, true);
        column.lvwSplit->installEventFilter(this);
        Place(column.lvwSplit, at.ListLeft, Model::ListTop, at.ListWidth, Model::ListHeight);
        column.cmdRemoveHD = IconButton(picSplits, ButtonGlyphs::Glyph::Remove, "Remove the selected item");
        Place(column.cmdRemoveHD, at.ButtonsLeft, Model::ListTop, Model::ButtonSize, Model::ButtonSize);
        column.cmdMoveHDUp = IconButton(picSplits, ButtonGlyphs::Glyph::Up, "Move the selected item up");
        Place(column.cmdMoveHDUp, at.ButtonsLeft, Model::UpTop, Model::ButtonSize, Model::ButtonSize);
        column.cmdMoveHDDown =
            IconButton(picSplits, ButtonGlyphs::Glyph::Down, "Move the selected item down");
        Place(column.cmdMoveHDDown, at.ButtonsLeft, Model::DownTop, Model::ButtonSize, Model::ButtonSize);

        // The handlers hold the split number and look the controls up when they run. The local
        // column is gone by then, and a reference into Columns could go stale when a later
        // push_back moves the elements. This one also runs when code sets the text, so the Add
        // button follows ShowCartText and clear().
        connect(column.txtAddHDRef, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            Columns[static_cast<std::size_t>(i - 1)].cmdAddHD->setEnabled(!text.isEmpty() &&
                                                                          !m_model.ColumnOf(i).ReadOnly);
        });
        connect(column.cmdAddHD, &QAbstractButton::clicked, this, [this, i] { cmdAddHD_Click(i); });
        connect(column.cmdBrowse, &QAbstractButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
        connect(column.cmdRemoveHD, &QAbstractButton::clicked, this, [this, i] { cmdRemoveHD_Click(i); });
        connect(column.cmdMoveHDUp, &QAbstractButton::clicked, this, [this, i] { cmdMoveHDUp_Click(i); });
        connect(column.cmdMoveHDDown, &QAbstractButton::clicked, this, [this, i] { cmdMoveHDDown_Click(i); });
        // Passes the operator's choice to the model as a row number from 1, with 0 for no
        // selection. The index from the list starts at 0, so its third row, index 2, is sent as 3.
        connect(column.lvwSplit, &QTreeWidget::itemSelectionChanged, this, [this, i] {
            QTreeWidget* list = Columns[static_cast<std::size_t>(i - 1)].lvwSplit;
            const QList<QTreeWidgetItem*> selected = list->selectedItems();
            m_model.Select(i, selected.isEmpty() ? 0 : list->indexOfTopLevelItem(selected.front()) + 1);
            ApplyButtonStates(i);
        });
        Columns.push_back(column);
    }

    Place(picSplits, 0, 0, layout.SplitsWidth, Model::SplitsHeight);
    // The border is already in pixels, so it is applied after Place, which takes twips. The scroll
    // handler uses the same starting point.
    picSplits->move(border, border);
    Place(picSplitsScroller, Model::ViewportLeft, Model::ViewportTop, layout.ViewportWidth,
          Model::ViewportHeight);
    hscrSplits->setVisible(layout.ScrollBarVisible);
    if (layout.ScrollBarVisible) {
        // The range and both steps are twips, as the scroll handler expects.
        hscrSplits->setRange(0, layout.ScrollMaximum);
        hscrSplits->setPageStep(layout.ScrollLargeChange);
        hscrSplits->setSingleStep(layout.ScrollSmallChange);
        Place(hscrSplits, 0, Model::ScrollBarTop, layout.ScrollBarWidth, Model::ScrollBarHeight);
        hscrSplits->move(border, hscrSplits->y());
    }
    Place(tbsInfo, Model::TabsLeft, Model::InfoTop, layout.InfoTabWidth, Model::InfoHeight);
    Place(tbsBreaks, Model::TabsLeft, Model::BreaksTop, layout.BreaksTabWidth, Model::BreaksHeight);
    Place(cmdCancel, layout.CancelLeft, Model::CommandTop, Model::CommandWidth, Model::CommandHeight);
    Place(cmdOK, layout.OkLeft, Model::CommandTop, Model::CommandWidth, Model::CommandHeight);
    const double dpi = logicalDpiX();
    // This style's tab caption is taller than the design's: the tab, the buttons below it and
    // the dialog grow by as much, so that the splits' area and its scroll bar show whole.
    const int page = tbsBreaks->height() - tbsBreaks->tabBar()->sizeHint().height() -
                     2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The bottom edge of a Qt rectangle is its last pixel row, so 1 is added, then 60 twips of
    // air. If the tab is 320 high, with a caption of 26 and frames of 2, the page has 290; a frame
    // ending at 300 plus 4 of air needs 304, so everything grows by 14. With room to spare,
    // nothing shrinks.
    const int grow =
        std::max(0, picSplitsScroller->geometry().bottom() + 1 + ControlUnits::TwipsToPixels(60, dpi) - page);
    tbsBreaks->resize(tbsBreaks->width(), tbsBreaks->height() + grow);
    cmdCancel->move(cmdCancel->x(), cmdCancel->y() + grow);
    cmdOK->move(cmdOK->x(), cmdOK->y() + grow);
    // Last, because the height needs the growth found above. The tab and both buttons have moved
    // by the same amount, so the space below them stays as designed.
    setFixedSize(ControlUnits::TwipsToPixels(layout.DialogInnerWidth, dpi),
                 ControlUnits::TwipsToPixels(Model::DialogHeight, dpi) + grow);
}

// Can run again on an open dialog, as cmdOK_Click does when the log was replaced. The model is
// loaded first and everything below is copied from it; the column controls are created on the
// first call and then reused.
void frmBreakEdit::LoadBreak(const SDate& date) {
    m_model.LoadBreak(date);
    if (Columns.empty()) {
        BuildColumns(m_model.NumberSplits());
    }
    setWindowTitle(TextCodec::ToQString(m_model.Caption()));
    lblBreakDate->setText(TextCodec::ToQString(m_model.BreakDateText()));
    lblBreakTime->setText(TextCodec::ToQString(m_model.BreakTimeText()));
    // Must follow the two label texts, since the row is fitted to them.
    PlaceInfo();
    {
        // Without this the toggled handler would send the model back its own value and refresh the
        // length box halfway through the load.
        const QSignalBlocker blocker(chkBreakLength);
        chkBreakLength->setChecked(m_model.Checked());
    }
    chkBreakLength->setEnabled(m_model.CheckEnabled());
    lblBreakLengthDesc->setEnabled(m_model.CheckEnabled());
    const std::string& length = m_model.LengthText();
    // A length with any blank left in it empties the box, so the mask draws its own blanks: both
    // "__:__" and "01:__" come out as an untouched mask.
    mskBreakLength->setText(length.find('_') != std::string::npos ? QString() : TextCodec::ToQString(length));
    ApplyLengthState();
    for (int16_t i = 1; i <= m_model.NumberSplits(); ++i) {
        const Model::Column& model = m_model.ColumnOf(i);
        SplitColumn& column = Columns[static_cast<std::size_t>(i - 1)];
        column.lblSplitName->setText(TextCodec::ToQString(model.Name));
        column.txtAddHDRef->clear();
        column.txtAddHDRef->setEnabled(!model.ReadOnly);
        // The cart box has just been emptied, so the note shows inside it as grey text. The tool
        // tip keeps it readable once something is typed or where the box is too narrow.
        column.txtAddHDRef->setPlaceholderText(TextCodec::ToQString(model.Note));
        column.txtAddHDRef->setToolTip(TextCodec::ToQString(model.Note));
        column.lvwSplit->setEnabled(!model.ReadOnly);
        // Set outright, because clearing a box that was already empty sends no textChanged and the
        // button would keep its earlier state.
        column.cmdAddHD->setEnabled(false);
        column.cmdBrowse->setEnabled(!model.ReadOnly && Auxiliary != nullptr);
        ShowRows(i);
    }
}

// ---- Rows and states ----

void frmBreakEdit::ShowRows(int16_t Split) {
    // Rebuilds the whole list from the model, which alone holds the order and the selection. Call
    // it after every change to a split's items.
    const Model::Column& model = m_model.ColumnOf(Split);
    QTreeWidget* list = Columns[static_cast<std::size_t>(Split - 1)].lvwSplit;
    {
        // Clearing the list or setting the current row would otherwise run the selection handler,
        // which writes to the model. The clear alone could report 0 and wipe the selection that is
        // read further down.
        const QSignalBlocker blocker(list);
        list->clear();
        for (int32_t k = 1; k <= model.Items->Count(); ++k) {
            const LogItemPtr item = model.Items->Item(k);
            auto* row = new QTreeWidgetItem(list);
            // An empty entry keeps a blank row, so that row k still stands for item k and
            // selections do not slip by one.
            if (item == nullptr) {
                continue;
            }
            const auto texts = Model::RowTexts(*item);
            for (int c = 0; c < 4; ++c) {
                row->setText(c, TextCodec::ToQString(texts[static_cast<std::size_t>(c)]));
            }
            row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        }
        // The model counts from 1 and uses 0 for no selection. It must keep this number within the
        // item count, since the row is used without a further check.
        if (model.Selected > 0) {
            QTreeWidgetItem* selected = list->topLevelItem(model.Selected - 1);
            list->setCurrentItem(selected);
            selected->setSelected(true);
        }
    }
    // The blocked signals kept the selection handler from doing this, so the buttons are brought
    // up to date here.
    ApplyButtonStates(Split);
}

// The model decides what can be done with the selected row. The Delete key reads the remove
// button's state, so this governs the keyboard too.
void frmBreakEdit::ApplyButtonStates(int16_t Split) {
    const Model::ButtonStates states = m_model.ButtonsOf(Split);
    const SplitColumn& column = Columns[static_cast<std::size_t>(Split - 1)];
    column.cmdRemoveHD->setEnabled(states.Remove);
    column.cmdMoveHDUp->setEnabled(states.Up);
    column.cmdMoveHDDown->setEnabled(states.Down);
}

// The field colour is set by hand so that a locked length box looks grey like the dialog. Called
// after a load and on each tick of the check box, the two places where the state can change here.
void frmBreakEdit::ApplyLengthState() {
    const bool enabled = m_model.LengthEnabled();
    mskBreakLength->setEnabled(enabled);
    QPalette palette = mskBreakLength->palette();
    palette.setColor(QPalette::Base, ControlUnits::ToQColor(enabled ? ControlUnits::SystemWindow
                                                                    : ControlUnits::SystemButtonFace));
    mskBreakLength->setPalette(palette);
}

void frmBreakEdit::ShowCartText(int16_t Split, const std::string& text) {
    Columns[static_cast<std::size_t>(Split - 1)].txtAddHDRef->setText(TextCodec::ToQString(text));
}

// Returns the split number from 1, or 0 when the object is no cart box. Comparing pointers is
// enough, and a match also proves the object is a QLineEdit, on which eventFilter's cast relies.
int16_t frmBreakEdit::SplitOfCartBox(const QObject* box) const {
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (Columns[i].txtAddHDRef == box) {
            return static_cast<int16_t>(i + 1);
        }
    }
    return 0;
}

int16_t frmBreakEdit::SplitOfList(const QObject* list) const {
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (Columns[i].lvwSplit == list) {
            return static_cast<int16_t>(i + 1);
        }
    }
    return 0;
}

// ---- Commands ----

void frmBreakEdit::cmdAddHD_Click(int16_t Split) {
    if (Split < 1 || Split > m_model.NumberSplits()) {
        return;
    }
    QLineEdit* box = Columns[static_cast<std::size_t>(Split - 1)].txtAddHDRef;
    // A refused cart stays in the box, so the operator can correct it instead of typing it again.
    if (!m_model.AddCart(Split, TextCodec::FromQString(box->text()))) {
        return;
    }
    // After a successful add, emptying the box also turns the Add button off through textChanged,
    // and the focus returns so that the next cart can be typed at once.
    ShowRows(Split);
    box->clear();
    box->setFocus();
}

void frmBreakEdit::cmdBrowse_Click(int16_t Split) {
    if (Auxiliary == nullptr || Split < 1 || Split > m_model.NumberSplits() ||
        m_model.ColumnOf(Split).ReadOnly) {
        return;
    }
    QLineEdit* box = Columns[static_cast<std::size_t>(Split - 1)].txtAddHDRef;
    // The browser handles events until the operator closes it; this dialog stays on the stack
    // meanwhile and nothing the browser does can unload it.
    const std::string chosen = Auxiliary->BrowseForCart(TextCodec::FromQString(box->text().trimmed()), false);
    // An empty answer means no cart was chosen; whatever was typed stays in the box.
    if (chosen.empty()) {
        return;
    }
    // The chosen cart goes through the box and the normal add, so it meets the same checks as a
    // typed one and remains visible if it is refused.
    box->setText(TextCodec::ToQString(chosen));
    cmdAddHD_Click(Split);
}

void frmBreakEdit::cmdRemoveHD_Click(int16_t Split) {
    std::string cart;
    // The range is tested first, so the model is never asked about a split that does not exist. A
    // successful removal also fills in the cart.
    if (Split < 1 || Split > m_model.NumberSplits() || !m_model.RemoveSelected(Split, cart)) {
        return;
    }
    // The removed cart lands in the cart box, so Add can put it back or, after a move to another
    // row, the operator can reuse it.
    ShowCartText(Split, cart);
    ShowRows(Split);
    QTreeWidget* list = Columns[static_cast<std::size_t>(Split - 1)].lvwSplit;
    if (list->isEnabled()) {
        list->setFocus();
    }
}

void frmBreakEdit::cmdMoveHDUp_Click(int16_t Split) {
    // The list is redrawn only when the model really moved the item; the selection comes from the
    // model with it.
    if (Split >= 1 && Split <= m_model.NumberSplits() && m_model.MoveUp(Split)) {
        ShowRows(Split);
    }
}

void frmBreakEdit::cmdMoveHDDown_Click(int16_t Split) {
    if (Split >= 1 && Split <= m_model.NumberSplits() && m_model.MoveDown(Split)) {
        ShowRows(Split);
    }
}

void frmBreakEdit::cmdOK_Click() {
    // The displayed text keeps the underscores of places not filled in, which text() would drop:
    // with only 01 typed this passes "01:__", not "01:". The length is handed over before Save,
    // which has no other way to get it from the box.
    m_model.SetLengthText(TextCodec::FromQString(mskBreakLength->displayText()));
    const Model::SaveOutcome outcome = m_model.Save();
    if (outcome.LogReplaced) {
        // The operator opened this window and is at it: a box, as for the editor's other
        // refusals. Its loop runs the break the playout has due, and the logs are not touched.
        MessageService::Show(outcome.Message, MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        // Looked for again: another log may have come while the box stood.
        const SDate now = m_model.BreakNow();
        // With a break to show, the dialog stays open and is filled afresh; with a day of 0 or
        // less there is nothing to edit, so it closes as cancelled.
        if (now.Day > 0) {
            LoadBreak(now);
        } else {
            reject();
        }
        return;
    }
    // A refusal leaves the dialog open with the columns as they are, so the operator can put the
    // matter right and press OK again.
    if (outcome.Refused) {
        MessageService::Show(outcome.Message, MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        return;
    }
    if (!outcome.Close) {
        MessageService::Show(outcome.Message, MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        return;
    }
    // Reached only when the model says the dialog may close and the log was neither replaced nor
    // the save refused.
    accept();
}

bool frmBreakEdit::eventFilter(QObject* watched, QEvent* event) {
    // Selects the whole length so that typing replaces it, then passes the event on, because the
    // edit box still needs it to take the focus.
    if (watched == mskBreakLength && event->type() == QEvent::FocusIn) {
        FormHelper::SelectAllText(mskBreakLength);
        return QDialog::eventFilter(watched, event);
    }
    const int16_t listed = SplitOfList(watched);
    // The Delete key of the number pad carries the keypad flag, which is masked out so that it
    // counts as well. With Ctrl, Shift or Alt held the key goes on to the list.
    if (listed != 0 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Delete in a split's list does what its remove button does, and only when that can.
        if (Columns[static_cast<std::size_t>(listed - 1)].cmdRemoveHD->isEnabled()) {
            cmdRemoveHD_Click(listed);
        }
        // Swallowed even when the remove button is off, so a plain Delete never reaches the list.
        return true;
    }
    const int16_t split = SplitOfCartBox(watched);
    if (split == 0) {
        return QDialog::eventFilter(watched, event);
    }
    auto* box = static_cast<QLineEdit*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        // While a cart box has the focus Enter adds its cart, not OK.
        cmdOK->setDefault(false);
        FormHelper::SelectAllText(box);
        break;
    // Moving from one cart box to another sends the focus-out first and the focus-in second, so OK
    // ends up without Enter, as it should while a cart box is active.
    case QEvent::FocusOut:
        cmdOK->setDefault(true);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdAddHD_Click(split);
            // Taking the key here keeps Enter from travelling on to the dialog, whose own handling
            // could press a default button.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
