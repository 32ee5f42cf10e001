// The split-group editor's widgets: they show the working copy and forward each edit to it.
#include "editors/frmCartGroups.h"

#include "controls/ButtonGlyphs.h"
#include "controls/ControlUnits.h"
#include "controls/uHoverButton.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <charconv>
#include <string>

namespace {

// The design's frames and buttons, in twips.
constexpr int32_t kTabLeft = 120;
constexpr int32_t kTabTop = 120;
constexpr int32_t kTabHeight = 6480;
constexpr int32_t kTreeLeft = 120;
constexpr int32_t kTreeTop = 120;
constexpr int32_t kTreeWidth = 3615;
// The tree's right edge plus a gap of 120: 120 + 3615 + 120 = 3855. A wider tree needs this moved
// with it.
constexpr int32_t kFrameLeft = 3855;
constexpr int32_t kFrameTop = 120;
// The tree takes this height too. Both end at 120 + 5940 = 6060 twips in the tab page, which has
// kTabHeight less the tab bar to hold them.
constexpr int32_t kFrameHeight = 5940;
constexpr int32_t kButtonWidth = 1215;
constexpr int32_t kButtonHeight = 375;
// 120 + 6480 + 120 = 6720 twips, one gap below the tab widget.
constexpr int32_t kButtonsTop = kTabTop + kTabHeight + 120;
// 6720 + 375 + 120 = 7215 twips. The height is the same for any number of splits; the width is
// what grows.
constexpr int32_t kInnerHeight = kButtonsTop + kButtonHeight + 120;
constexpr int32_t kDesignFontPoints = 8;

// A box enabled shows the window background, a disabled one the greyed button face.
void EnableField(QWidget* field, bool enabled) {
    field->setEnabled(enabled);
    // From the application's palette: the field's own already holds the last choice.
    const QPalette standard = QApplication::palette(field);
    QPalette palette = field->palette();
    // setColor without a colour group writes the active, inactive and disabled colours alike. The
    // background therefore comes from this call and not from the widget's state, and a bare
    // setEnabled on the field would leave the old colour standing.
    palette.setColor(QPalette::Base, enabled ? standard.color(QPalette::Active, QPalette::Base)
                                             : standard.color(QPalette::Active, QPalette::Button));
    field->setPalette(palette);
}

// The model keeps std::string, so its text passes through here on the way to a widget and through
// TextCodec::FromQString on the way back.
QString Q(const std::string& text) {
    return TextCodec::ToQString(text);
}

} // namespace

// m_geometry starts as a one-split placeholder, because the real one needs the loaded model and
// the dialog's font. It is replaced below before a column is built or placed.
frmCartGroups::frmCartGroups(cSplits& splits, const cSettings& settings, QWidget* parent)
    : QDialog(parent), m_model(splits, settings), m_geometry(1) {
    setWindowTitle("Split Groups");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Has to come before the width is measured below, since fontMetrics() follows the dialog's
    // font.
    setFont(ControlUnits::MakeFont("Tahoma", kDesignFontPoints));

    // The geometry, the column headings and the tree all read the model, so it is loaded ahead of
    // them.
    m_model.Load();
    // A column as wide as a cart number, a title of sixteen letters and its length, beside the
    // list's frame and scroll bar, in this font.
    const int listPixels = fontMetrics().horizontalAdvance(QStringLiteral("0000-Tone advert 0000 (00:00)")) +
                           2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) +
                           2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                           style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The measured text can widen the columns but not take them below the design width. Pixels
    // become twips at the same logicalDpiX that Px uses on the way back.
    m_geometry = CartStripGeometry(m_model.NumberSplits(),
                                   std::max(CartStripGeometry::DesignColumnWidth,
                                            ControlUnits::PixelsToTwips(listPixels, logicalDpiX())));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("tbsOptions");
    auto* page = new QWidget;
    m_tabs->addTab(page, "Split Groups");
    m_tree = new QTreeWidget(page);
    m_tree->setObjectName("treeGroups");
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(true);
    BuildFrames(page);

    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("cmdOK");
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("cmdCancel");
    // Only OK, or a column's add button while its cart box has the focus, answers Enter.
    m_cancel->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &frmCartGroups::accept);
    connect(m_cancel, &QPushButton::clicked, this, &frmCartGroups::reject);

    // The columns go into the strip that BuildFrames made, and both must exist before SizeDialog
    // lays everything out.
    BuildColumns();
    SizeDialog();
    BuildTree();
    // Connected after the tree is filled, so building it displays nothing. Selecting group 1 just
    // below then goes through NodeChosen and fills the group frame for the first time.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node, QTreeWidgetItem*) { NodeChosen(node); });
    m_tree->setCurrentItem(GroupNode(1));
}

frmCartGroups::~frmCartGroups() = default;

// The horizontal resolution scales heights and tops as well as widths. With 1440 twips to the
// inch, 120 twips are 8 pixels at 96 dpi.
int frmCartGroups::Px(int32_t twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX());
}

// The box is relative to the widget's parent. Each of the four values is converted by itself, so a
// right or bottom edge can be a pixel off the converted sum.
void frmCartGroups::Place(QWidget* widget, const TwipsBox& box) const {
    widget->setGeometry(Px(box.Left), Px(box.Top), Px(box.Width), Px(box.Height));
}

// Makes the widgets of both frames and wires their edits to the model; SizeDialog places them
// later. The text and toggle signals also fire when the display code fills the widgets, which is
// why the handlers test first whether the change counts as an edit.
void frmCartGroups::BuildFrames(QWidget* page) {
    m_frames = new QStackedWidget(page);
    m_rangeFrame = new QWidget;
    m_rangeFrame->setObjectName("fraCartGroupRange");
    m_groupFrame = new QWidget;
    m_groupFrame->setObjectName("fraCartGroup");
    // The stack takes ownership of both frames and shows one at a time, as NodeChosen picks.
    m_frames->addWidget(m_rangeFrame);
    m_frames->addWidget(m_groupFrame);

    m_rangeNameDesc = new QLabel("Cart Group Range Name", m_rangeFrame);
    m_rangeName = new QLineEdit(m_rangeFrame);
    m_rangeName->setObjectName("txtRangeName");
    m_rangeNoMoreDesc = new QLabel("There are no other options for Cart Group Ranges", m_rangeFrame);

    m_groupNameDesc = new QLabel("Group Name", m_groupFrame);
    m_groupName = new QLineEdit(m_groupFrame);
    m_groupName->setObjectName("txtGroupName");
    m_itemSelectionDesc = new QLabel("Item Selection", m_groupFrame);
    m_playNext = new QRadioButton("Play the next item in the Group in order", m_groupFrame);
    m_playRandom = new QRadioButton("Play a random item from Group", m_groupFrame);
    m_playOptionsDesc = new QLabel("When playing this Group", m_groupFrame);
    m_muteSource = new QCheckBox("Mute the incoming audio 'Source' while playing", m_groupFrame);
    m_requiredLengthTicked = new QCheckBox("'Stretch' the Group to :", m_groupFrame);
    m_requiredLength = new QLineEdit(m_groupFrame);
    m_requiredLength->setObjectName("txtRequiredLength");
    m_requiredLength->setMaxLength(6);
    m_requiredLengthSeconds = new QLabel("seconds.", m_groupFrame);
    m_itemsDesc = new QLabel("Group Media Items:", m_groupFrame);

    m_viewport = new QFrame(m_groupFrame);
    m_viewport->setObjectName("picCartGroupScroller");
    m_strip = new QWidget(m_viewport);
    m_strip->setObjectName("picCartGroups");
    m_strip->setAutoFillBackground(true);
    m_strip->setBackgroundRole(QPalette::Button);
    m_scrollBar = new QScrollBar(Qt::Horizontal, m_viewport);
    m_scrollBar->setObjectName("hscrollCartGroups");

    // The cart boxes get the same filter in BuildColumns; eventFilter tells the boxes apart by
    // pointer.
    for (QLineEdit* box : {m_rangeName, m_groupName, m_requiredLength}) {
        box->installEventFilter(this);
    }
    connect(m_rangeName, &QLineEdit::textChanged, this, [this](const QString& text) {
        // DisplayCartGroupRange sets this text too. Without the flag, merely choosing a range
        // would write its name back and could change its node's text.
        if (m_selectedRange > 0 && !m_updatingDisplay) {
            m_model.SetRangeName(m_selectedRange, TextCodec::FromQString(text));
            UpdateRangeNode(m_selectedRange);
        }
    });
    connect(m_groupName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (EditsAllowed()) {
            m_model.SetGroupName(m_selectedGroup, TextCodec::FromQString(text));
            UpdateGroupNode(m_selectedGroup);
        }
    });
    // The two radio buttons share a parent and so exclude each other. Choosing either one toggles
    // this one, and a single connection covers both choices.
    connect(m_playRandom, &QRadioButton::toggled, this, [this](bool random) {
        if (EditsAllowed()) {
            m_model.SetSelectionMode(m_selectedGroup, random);
        }
    });
    connect(m_muteSource, &QCheckBox::toggled, this, [this](bool mute) {
        if (EditsAllowed()) {
            m_model.SetMute(m_selectedGroup, mute);
        }
    });
    connect(m_requiredLengthTicked, &QCheckBox::toggled, this, [this] { StretchTickChanged(); });
    connect(m_requiredLength, &QLineEdit::textChanged, this, [this] { StoreRequiredLength(); });
}

// Builds one column per split and leaves it disabled until a group is shown. Splits count from 1
// and m_columns from 0, so split 3 is m_columns[2].
void frmCartGroups::BuildColumns() {
    // Read once: the glyphs are drawn with this colour here, and a later palette change does not
    // redraw them.
    const QColor pictureColour = palette().color(QPalette::ButtonText);
    for (int16_t s = 1; s <= m_geometry.NumberSplits(); ++s) {
        Column& column = m_columns[static_cast<std::size_t>(s - 1)];
        column.Name = new QLabel(Q(m_model.SplitName(s)), m_strip);
        column.Name->setFont(ControlUnits::MakeFont("Tahoma", kDesignFontPoints, true));
        column.CartBox = new QLineEdit(m_strip);
        // The limit cuts a long paste to what fits, where the validator alone would refuse it
        // whole: 123456 pasted into an empty box leaves 12345.
        column.CartBox->setMaxLength(5);
        // Digits only, also when pasted; leading zeros stay as typed.
        column.CartBox->setValidator(
            new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), column.CartBox));
        column.CartBox->installEventFilter(this);
        column.Add = new uHoverButton(m_strip);
        column.Add->SetPicture(ButtonGlyphs::Draw(ButtonGlyphs::Glyph::Add, pictureColour));
        column.Add->setToolTip("Add the cart to the group on this split");
        column.List = new QListWidget(m_strip);
        column.Remove = new uHoverButton(m_strip);
        column.Remove->SetPicture(ButtonGlyphs::Draw(ButtonGlyphs::Glyph::Remove, pictureColour));
        column.Remove->setToolTip("Remove the selected cart");
        column.Up = new uHoverButton(m_strip);
        column.Up->SetPicture(ButtonGlyphs::Draw(ButtonGlyphs::Glyph::Up, pictureColour));
        column.Up->setToolTip("Move the selected cart up");
        column.Down = new uHoverButton(m_strip);
        column.Down->SetPicture(ButtonGlyphs::Draw(ButtonGlyphs::Glyph::Down, pictureColour));
        column.Down->setToolTip("Move the selected cart down");

        Place(column.Name, m_geometry.Label(s));
        Place(column.CartBox, m_geometry.CartBox(s));
        Place(column.Add, m_geometry.AddButton(s));
        Place(column.List, m_geometry.List(s));
        Place(column.Remove, m_geometry.RemoveButton(s));
        Place(column.Up, m_geometry.UpButton(s));
        Place(column.Down, m_geometry.DownButton(s));
        // The column has no cart list to work on yet. FillColumn enables the fields and sets the
        // buttons once a group is shown.
        EnableField(column.CartBox, false);
        EnableField(column.List, false);
        column.Add->setEnabled(false);
        column.Remove->setEnabled(false);
        column.Up->setEnabled(false);
        column.Down->setEnabled(false);

        // Also runs for changes made in code: the clear() in AddCart turns the button off, and the
        // text that RemoveCart puts in the box turns it on.
        connect(column.CartBox, &QLineEdit::textChanged, this,
                [this, s](const QString& text) { cmdAddHD(s)->setEnabled(!text.isEmpty()); });
        // Enter adds the cart while this box is the default column. SetDefaultAddColumn has then
        // taken the default from OK, so the same key press does not also close the dialog.
        connect(column.CartBox, &QLineEdit::returnPressed, this, [this, s] {
            if (m_defaultAddColumn == s && cmdAddHD(s)->isEnabled()) {
                cmdAddHD(s)->click();
            }
        });
        connect(column.Add, &QAbstractButton::clicked, this, [this, s] { AddCart(s); });
        connect(column.Remove, &QAbstractButton::clicked, this, [this, s] { RemoveCart(s); });
        connect(column.Up, &QAbstractButton::clicked, this, [this, s] { MoveCart(s, true); });
        connect(column.Down, &QAbstractButton::clicked, this, [this, s] { MoveCart(s, false); });
        connect(column.List, &QListWidget::currentRowChanged, this,
                [this, s](int row) { ListRowChosen(s, row); });
    }
    // With a scroll bar the strip's parent is the clip widget made in SizeDialog, so top 0 is
    // already inside the border.
    connect(m_scrollBar, &QScrollBar::valueChanged, this,
            [this](int value) { m_strip->move(Px(CartStripGeometry::StripLeft(value)), 0); });
}

// Turns the geometry's twips into pixels for the whole dialog. It is meant to run once, from the
// constructor: when the columns scroll, each run makes a new clip widget and moves the strip into
// it.
void frmCartGroups::SizeDialog() {
    const CartStripGeometry& g = m_geometry;
    m_strip->setGeometry(0, 0, Px(g.StripWidth()), Px(g.StripHeight()));
    m_viewport->setFrameStyle(g.Scrolls() ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    // The line is drawn on every side, so each side gets half of BorderWidth.
    m_viewport->setLineWidth(g.Scrolls() ? Px(CartStripGeometry::BorderWidth / 2) : 0);
    Place(m_viewport, TwipsBox{CartStripGeometry::ViewportLeft, CartStripGeometry::ViewportTop,
                               g.ViewportWidth(), g.ViewportHeight()});
    // The strip and its scroll bar stand inside the viewport's border.
    const int border = g.Scrolls() ? Px(CartStripGeometry::BorderWidth / 2) : 0;
    m_strip->move(border, border);
    m_scrollBar->setVisible(g.Scrolls());
    if (g.Scrolls()) {
        const TwipsBox bar = g.ScrollBar();
        // The bar's place is given from inside the border, hence the border added to left and top.
        m_scrollBar->setGeometry(border, border + Px(bar.Top), Px(bar.Width), Px(bar.Height));
        m_scrollBar->setRange(0, g.ScrollMaximum());
        m_scrollBar->setPageStep(g.ScrollLargeChange());
        m_scrollBar->setSingleStep(g.ScrollSmallChange());
        // The strip is clipped by an inner viewport so that it never paints over the border.
        auto* clip = new QWidget(m_viewport);
        clip->setGeometry(border, border, Px(g.ViewportInnerWidth()), Px(g.StripHeight()));
        m_strip->setParent(clip);
        m_strip->move(0, 0);
        // setParent hides a widget, so the strip has to be shown again or the columns would be
        // missing whenever there is a scroll bar.
        m_strip->show();
    }

    const int32_t frameWidth = g.GroupFrameWidth();
    const auto frameTwips = [&](QWidget* widget, int32_t left, int32_t top, int32_t width, int32_t height) {
        Place(widget, TwipsBox{left, top, width, height});
    };
    // Rows in both frames count from 0, since each label and box is relative to its own frame and
    // the two frames are never seen together.
    frameTwips(m_rangeNameDesc, 0, 0, 3000, 255);
    frameTwips(m_rangeName, 0, 255, frameWidth, 315);
    frameTwips(m_rangeNoMoreDesc, 0, 720, frameWidth, 255);
    frameTwips(m_groupNameDesc, 0, 0, 3000, 255);
    frameTwips(m_groupName, 0, 255, frameWidth, 315);
    frameTwips(m_itemSelectionDesc, 0, 720, 3000, 255);
    frameTwips(m_playNext, 240, 975, 5000, 255);
    frameTwips(m_playRandom, 240, 1245, 5000, 255);
    frameTwips(m_playOptionsDesc, 0, 1620, 3000, 255);
    frameTwips(m_muteSource, 240, 1875, 5000, 255);
    frameTwips(m_requiredLengthTicked, 240, 2175, 2355, 255);
    // At 315 high against the tick box's 255, the field starts 30 higher, so both are centred on
    // the same line: 2145 + 157.5 = 2175 + 127.5.
    frameTwips(m_requiredLength, 2640, 2145, 735, 315);
    frameTwips(m_requiredLengthSeconds, 3435, 2175, 1200, 255);
    // This moves the heading alone. The columns' place comes from ViewportTop in
    // CartStripGeometry, so the two must be changed together.
    frameTwips(m_itemsDesc, 0, 3000, 3000, 255);

    Place(m_tree, TwipsBox{kTreeLeft, kTreeTop, kTreeWidth, kFrameHeight});
    Place(m_frames, TwipsBox{kFrameLeft, kFrameTop, frameWidth, kFrameHeight});
    const int32_t tabWidth = g.TabFrameWidth(kFrameLeft);
    Place(m_tabs, TwipsBox{kTabLeft, kTabTop, tabWidth, kTabHeight});
    const int32_t innerWidth = g.DialogInnerWidth(kTabLeft, kFrameLeft);
    // The buttons are laid out from the right edge. For an inner width of 12000, Cancel starts at
    // 12000 - 240 - 1215 = 10545 and OK at 10545 - 120 - 1215 = 9210.
    const int32_t cancelLeft = innerWidth - 240 - kButtonWidth;
    Place(m_cancel, TwipsBox{cancelLeft, kButtonsTop, kButtonWidth, kButtonHeight});
    Place(m_ok, TwipsBox{cancelLeft - 120 - kButtonWidth, kButtonsTop, kButtonWidth, kButtonHeight});
    setFixedSize(Px(innerWidth), Px(kInnerHeight));
    // Centred after setFixedSize, because rect() must already have the final size. With no screen
    // the dialog keeps its default place.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// Runs at the start and again from accept after a reload. clear() deletes the old items, so the
// pointers in m_rangeNodes and m_groupNodes are stale until the loops have replaced them, and no
// node should be looked up before that.
void frmCartGroups::BuildTree() {
    m_tree->clear();
    QFont bold = m_tree->font();
    bold.setBold(true);
    for (int16_t r = 1; r <= SplitGroupEditorModel::NumberRanges; ++r) {
        auto* range = new QTreeWidgetItem(m_tree);
        // The key is a letter and a number, "r2" for range 2 or "g12" for group 12, and NodeChosen
        // parses it back. The two forms must change together.
        range->setData(0, KeyRole, QString("r%1").arg(r));
        // As stored, even when empty: "<No Title>" only once the name is edited away.
        range->setText(0, Q(m_model.RangeName(r)));
        range->setFont(0, bold);
        m_rangeNodes[static_cast<std::size_t>(r - 1)] = range;
        const int16_t first = SplitGroupEditorModel::FirstGroupOfRange(r);
        for (int16_t g = first; g < first + SplitGroupEditorModel::GroupsPerRange; ++g) {
            auto* group = new QTreeWidgetItem(range);
            group->setData(0, KeyRole, QString("g%1").arg(g));
            // Stored before the update, because UpdateGroupNode finds the item through this table.
            m_groupNodes[static_cast<std::size_t>(g - 1)] = group;
            UpdateGroupNode(g);
        }
        range->setExpanded(r == 1);
    }
}

// Gives null for a number outside the groups. That includes 0, which m_selectedGroup holds while a
// range is shown.
QTreeWidgetItem* frmCartGroups::GroupNode(int16_t g) const {
    return g >= 1 && g <= SplitGroupEditorModel::NumberGroups ? m_groupNodes[static_cast<std::size_t>(g - 1)]
                                                              : nullptr;
}

QTreeWidgetItem* frmCartGroups::RangeNode(int16_t r) const {
    return r >= 1 && r <= SplitGroupEditorModel::NumberRanges ? m_rangeNodes[static_cast<std::size_t>(r - 1)]
                                                              : nullptr;
}

// This and the six accessors after it take a split counted from 1 and give null outside
// 1..NumberSplits.
QLabel* frmCartGroups::lblSplitName(int16_t s) const {
    return s >= 1 && s <= m_geometry.NumberSplits() ? m_columns[static_cast<std::size_t>(s - 1)].Name
                                                    : nullptr;
}
QLineEdit* frmCartGroups::txtAddHDRef(int16_t s) const {
    return s >= 1 && s <= m_geometry.NumberSplits() ? m_columns[static_cast<std::size_t>(s - 1)].CartBox
                                                    : nullptr;
}
uHoverButton* frmCartGroups::cmdAddHD(int16_t s) const {
    return s >= 1 && s <= m_geometry.NumberSplits() ? m_columns[static_cast<std::size_t>(s - 1)].Add
                                                    : nullptr;
}
QListWidget* frmCartGroups::listHDItems(int16_t s) const {
    return s >= 1 && s <= m_geometry.NumberSplits() ? m_columns[static_cast<std::size_t>(s - 1)].List
                                                    : nullptr;
}
uHoverButton* frmCartGroups::cmdRemoveHD(int16_t s) const {
    return s >= 1 && s <= m_geometry.NumberSplits() ? m_columns[static_cast<std::size_t>(s - 1)].Remove
                                                    : nullptr;
}
uHoverButton* frmCartGroups::cmdMoveHDUp(int16_t s) const {
    return s >= 1 && s <= m_geometry.NumberSplits() ? m_columns[static_cast<std::size_t>(s - 1)].Up : nullptr;
}
uHoverButton* frmCartGroups::cmdMoveHDDown(int16_t s) const {
    return s >= 1 && s <= m_geometry.NumberSplits() ? m_columns[static_cast<std::size_t>(s - 1)].Down
                                                    : nullptr;
}

// Sets which range or group the frames edit, brings the matching frame to the front and fills it.
// Afterwards at most one of m_selectedRange and m_selectedGroup is nonzero, and the edit handlers
// and accept rely on that.
void frmCartGroups::NodeChosen(QTreeWidgetItem* node) {
    // Clearing the tree in BuildTree leaves no current item and leads here with null. The last
    // selection is kept.
    if (node == nullptr) {
        return;
    }
    const std::string key = TextCodec::FromQString(node->data(0, KeyRole).toString());
    int number = 0;
    if (key.size() > 1) {
        // Skips the letter: "g12" gives 12. Text that is no number leaves 0.
        std::from_chars(key.data() + 1, key.data() + key.size(), number);
    }
    if (!key.empty() && key[0] == 'r') {
        m_selectedGroup = 0;
        m_selectedRange = static_cast<int16_t>(number);
        m_frames->setCurrentWidget(m_rangeFrame);
        DisplayCartGroupRange();
    } else {
        m_selectedRange = 0;
        m_selectedGroup = static_cast<int16_t>(number);
        m_frames->setCurrentWidget(m_groupFrame);
        DisplayCartGroup();
    }
}

void frmCartGroups::UpdateRangeNode(int16_t r) {
    QTreeWidgetItem* node = RangeNode(r);
    if (node == nullptr) {
        return;
    }
    // The former value is put back instead of false, so that an update made while a frame is being
    // filled does not lift the guard early.
    const bool wasUpdating = m_updatingDisplay;
    m_updatingDisplay = true;
    node->setText(0, Q(m_model.RangeNodeText(r)));
    m_updatingDisplay = wasUpdating;
}

void frmCartGroups::UpdateGroupNode(int16_t g) {
    QTreeWidgetItem* node = GroupNode(g);
    if (node == nullptr) {
        return;
    }
    const bool wasUpdating = m_updatingDisplay;
    m_updatingDisplay = true;
    node->setText(0, Q(m_model.GroupNodeText(g)));
    // The grey is just the disabled text colour; the item itself stays enabled and can still be
    // chosen.
    node->setForeground(
        0, m_tree->palette().color(m_model.GroupGreyed(g) ? QPalette::Disabled : QPalette::Active,
                                   QPalette::Text));
    m_updatingDisplay = wasUpdating;
}

void frmCartGroups::DisplayCartGroupRange() {
    // Marks the setText below as filling the box, so the textChanged handler does not take it for
    // an edit.
    m_updatingDisplay = true;
    m_rangeNameDesc->setEnabled(true);
    m_rangeNoMoreDesc->setEnabled(true);
    EnableField(m_rangeName, true);
    m_rangeName->setText(Q(m_model.RangeName(m_selectedRange)));
    m_updatingDisplay = false;
}

// Fills the group frame and each split's column from the selected group. Setting text and ticks
// fires the same signals as the user's edits, so the flag stays up until the last column is
// filled.
void frmCartGroups::DisplayCartGroup() {
    m_updatingDisplay = true;
    const cCartGroup& group = m_model.Group(m_selectedGroup);
    m_groupNameDesc->setEnabled(true);
    EnableField(m_groupName, true);
    m_groupName->setText(Q(group.GroupName));

    const SplitGroupEditorModel::StretchField stretch = m_model.StretchFieldFor(m_selectedGroup);
    m_requiredLengthTicked->setEnabled(stretch.CheckEnabled);
    m_requiredLengthTicked->setChecked(stretch.Ticked);
    m_requiredLength->setText(Q(stretch.BoxText));
    m_requiredLengthSeconds->setEnabled(stretch.LabelEnabled);
    // Must follow setChecked: a changed tick runs StretchTickChanged, which enables the box by the
    // tick alone, and the model's own answer has to have the last word.
    EnableField(m_requiredLength, stretch.BoxEnabled);

    m_itemSelectionDesc->setEnabled(true);
    m_playNext->setEnabled(true);
    m_playRandom->setEnabled(true);
    (group.SelectionMode != 0 ? m_playRandom : m_playNext)->setChecked(true);
    m_playOptionsDesc->setEnabled(true);
    m_muteSource->setEnabled(true);
    m_muteSource->setChecked(group.Mute != 0);

    m_itemsDesc->setEnabled(true);
    for (int16_t s = 1; s <= m_geometry.NumberSplits(); ++s) {
        FillColumn(s);
    }
    m_updatingDisplay = false;
}

void frmCartGroups::FillColumn(int16_t s) {
    Column& column = m_columns[static_cast<std::size_t>(s - 1)];
    // The column works on the group's own list through this pointer, so the add, remove and move
    // handlers have no copy to store back. The list has to outlive its display here.
    column.Carts.Show(&m_model.Carts(s, m_selectedGroup));
    column.List->clear();
    EnableField(column.List, true);
    for (const std::string& row : column.Carts.Rows()) {
        column.List->addItem(Q(row));
    }
    column.List->setCurrentRow(-1);
    EnableField(column.CartBox, true);
    // Choosing another group does not clear a number typed but not yet added, so the button
    // follows the text that is still there.
    column.Add->setEnabled(!column.CartBox->text().isEmpty());
    ShowButtonStates(s);
}

// The states depend on both the rows and the selection. Each handler that changes either one calls
// this itself, also where the list's signals are blocked.
void frmCartGroups::ShowButtonStates(int16_t s) {
    Column& column = m_columns[static_cast<std::size_t>(s - 1)];
    const CartListModel::ButtonStates states = column.Carts.States();
    column.Remove->setEnabled(states.Remove);
    column.Up->setEnabled(states.MoveUp);
    column.Down->setEnabled(states.MoveDown);
}

void frmCartGroups::StretchTickChanged() {
    EnableField(m_requiredLength, m_requiredLengthTicked->isChecked());
    StoreRequiredLength();
}

// Tick and text are stored together, on every keystroke and every tick, with the text just as
// typed. It is tidied when the box loses focus.
void frmCartGroups::StoreRequiredLength() {
    if (EditsAllowed()) {
        m_model.SetRequiredLength(m_selectedGroup, m_requiredLengthTicked->isChecked(),
                                  TextCodec::FromQString(m_requiredLength->text()));
    }
}

void frmCartGroups::ListRowChosen(int16_t s, int row) {
    Column& column = m_columns[static_cast<std::size_t>(s - 1)];
    // The row is -1 when nothing is selected, and the list model is told that too.
    column.Carts.Select(row);
    ShowButtonStates(s);
}

void frmCartGroups::AddCart(int16_t s) {
    if (!EditsAllowed()) {
        return;
    }
    Column& column = m_columns[static_cast<std::size_t>(s - 1)];
    // When the list model refuses the cart, the typed number stays in the box to be corrected.
    if (!column.Carts.Add(TextCodec::FromQString(column.CartBox->text()))) {
        return;
    }
    // Relies on Add putting the new cart at the end, so one row is appended and the list need not
    // be refilled.
    column.List->addItem(Q(column.Carts.Rows().back()));
    column.CartBox->clear();
    // Ready for the next cart number. Getting the focus also makes this column the one that
    // answers Enter again.
    column.CartBox->setFocus();
    ShowButtonStates(s);
    UpdateGroupNode(m_selectedGroup);
}

void frmCartGroups::RemoveCart(int16_t s) {
    if (!EditsAllowed()) {
        return;
    }
    Column& column = m_columns[static_cast<std::size_t>(s - 1)];
    // Read before Remove, which may move the selection; the widget must lose the row that was
    // selected until now.
    const int row = column.Carts.Selected();
    std::string boxText;
    if (!column.Carts.Remove(boxText)) {
        return;
    }
    // Text handed back by Remove goes into the cart box, and unless it is empty the Add button
    // comes on with it.
    column.CartBox->setText(Q(boxText));
    const int selected = column.Carts.Selected();
    {
        // The list's own row change would select the row the model has already chosen.
        const QSignalBlocker quiet(column.List);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete column.List->takeItem(row);
        column.List->setCurrentRow(selected);
    }
    ShowButtonStates(s);
    if (column.List->isEnabled()) {
        column.List->setFocus();
    }
    UpdateGroupNode(m_selectedGroup);
}

void frmCartGroups::MoveCart(int16_t s, bool up) {
    if (!EditsAllowed()) {
        return;
    }
    Column& column = m_columns[static_cast<std::size_t>(s - 1)];
    // Both ends of the move are needed, so the selection is read before and after. A cart moved
    // from row 2 to row 1 gives from = 2 and to = 1, and just those two rows get new text.
    const int from = column.Carts.Selected();
    if (!(up ? column.Carts.MoveUp() : column.Carts.MoveDown())) {
        return;
    }
    const int to = column.Carts.Selected();
    // Blocked to the end of the method: setCurrentRow would otherwise call ListRowChosen for a row
    // the model has already selected.
    const QSignalBlocker quiet(column.List);
    column.List->item(from)->setText(Q(column.Carts.Rows()[static_cast<std::size_t>(from)]));
    column.List->item(to)->setText(Q(column.Carts.Rows()[static_cast<std::size_t>(to)]));
    column.List->setCurrentRow(to);
    ShowButtonStates(s);
}

// Decides what Enter does. A split number takes the default from OK and gives Enter to that
// column's Add button; 0 gives it back to OK.
void frmCartGroups::SetDefaultAddColumn(int16_t s) {
    m_defaultAddColumn = s;
    m_ok->setDefault(s == 0);
}

// Gives 0 for any other box, so a result above 0 means a cart box.
int16_t frmCartGroups::ColumnOfCartBox(const QObject* object) const {
    for (int16_t s = 1; s <= m_geometry.NumberSplits(); ++s) {
        if (m_columns[static_cast<std::size_t>(s - 1)].CartBox == object) {
            return s;
        }
    }
    return 0;
}

// Watches the cart boxes, the two name boxes and the stretch length. It drops unwanted keys,
// selects the text when a box gets the focus and moves the Enter key between OK and the columns.
bool frmCartGroups::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr) {
        return QDialog::eventFilter(watched, event);
    }
    const int16_t column = ColumnOfCartBox(box);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const bool digitsOnly = column > 0 || box == m_requiredLength;
        // Keys without text, such as the arrows, pass through, and the name boxes take any
        // character. A key the filter turns to 0 is swallowed before the box sees it.
        if (digitsOnly && !text.isEmpty() &&
            GeneralHelper::NumericKeyFilter(static_cast<int32_t>(text.at(0).unicode()), 1) == 0) {
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (column > 0) {
            SetDefaultAddColumn(column);
        }
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
        break;
    case QEvent::FocusOut:
        // Going from box 1 to box 2, this first gives Enter back to OK, then box 2's FocusIn takes
        // it. The test keeps a box from undoing another column's claim.
        if (column > 0 && m_defaultAddColumn == column) {
            SetDefaultAddColumn(0);
        }
        if (box == m_requiredLength) {
            // If this alters the text, textChanged fires and StoreRequiredLength stores the tidied
            // form as well.
            m_requiredLength->setText(
                Q(SplitGroupEditorModel::PlainNumberText(TextCodec::FromQString(m_requiredLength->text()))));
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Reached by the OK button. The dialog closes only after a successful save; the other ways out of
// here leave it open.
void frmCartGroups::accept() {
    if (m_model.ChangedOutside()) {
        const int32_t answer = MessageService::Show(
            "The split groups have been changed by another program since this window was opened.\r\n\r\n"
            "Yes: save your changes over theirs.\r\n"
            "No: load their changes and lose your own.",
            MessageService::Buttons::YesNo, MessageService::Icon::Exclamation, "Split Groups",
            MessageService::No);
        // Any answer but Yes loads the files again, so the user's edits are written over the
        // others' only on a clear Yes.
        if (answer != MessageService::Yes) {
            m_model.ReloadFromFiles();
            // Copied before the rebuild, since the tree loses its current item there and these say
            // what to select again.
            const int16_t range = m_selectedRange;
            const int16_t group = m_selectedGroup;
            BuildTree();
            // Nothing is current after the rebuild, so this counts as a change and leads through
            // NodeChosen to a fresh display of the reloaded values.
            m_tree->setCurrentItem(range > 0 ? RangeNode(range) : GroupNode(group));
            // Nothing is saved on this path. The user sees the reloaded groups and has to press OK
            // again.
            return;
        }
    }
    const SplitGroupEditorModel::CommitOutcome outcome = m_model.Commit();
    if (!outcome.Saved()) {
        // The dialog stays open with the edits: OK tries again, Cancel gives them up.
        MessageService::Show(outcome.Message, MessageService::Buttons::OK, MessageService::Icon::Exclamation,
                             "Split Groups");
        return;
    }
    QDialog::accept();
}
