// The measures are those the style draws with: a button's text goes into the style's contents
// rectangle, a cell's text between the view's focus margins beside its icon and check box, a
// header's between the header margins. A text is cut when its widest line in its font is wider
// than that room.
#include "controls/LayoutCheck.h"

#include "controls/IDrawnTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

// The indexes of a view the walk looks at, at most: enough for every row a window shows.
constexpr int kMostIndexes = 20000;

// Findings carry their texts as UTF-8, which is what toStdString gives.
std::string Text(const QString& text) {
    return text.toStdString();
}

// The width of the widest line of the text in the font, an access key's '&' not counted.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
    return metrics.size(Qt::TextShowMnemonic, text).width();
}

// The part of a scroll area that shows its contents, which may be larger than it.
bool IsViewport(const QWidget& widget) {
    // A window of its own is never a viewport, even when its parent is a scroll area.
    const auto* area =
        widget.isWindow() ? nullptr : qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    // The area's scroll bars are inside it too, so having a scroll area around it is not enough:
    // the widget must be the very one the area names as its viewport.
    return area != nullptr && area->viewport() == &widget;
}

// Widgets a window draws over others by design, and the parts of compound widgets that place
// their own children.
bool PlacesItsOwnChildren(const QWidget& parent) {
    // InspectPlace leaves out the children of these parents. The scroll area is named beside its
    // viewport because its scroll bars and headers are placed in the area itself, while the
    // contents that scroll are placed in the viewport.
    return qobject_cast<const QAbstractScrollArea*>(&parent) != nullptr ||
           qobject_cast<const QTabWidget*>(&parent) != nullptr ||
           qobject_cast<const QStackedWidget*>(&parent) != nullptr ||
           qobject_cast<const QSplitter*>(&parent) != nullptr ||
           qobject_cast<const QMainWindow*>(&parent) != nullptr ||
           qobject_cast<const QComboBox*>(&parent) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&parent) != nullptr ||
           qobject_cast<const QTabBar*>(&parent) != nullptr || IsViewport(parent);
}

// A picture may lie under a text or over a background: its clear parts show what is below.
bool IsPicture(const QWidget& widget) {
    const auto* label = qobject_cast<const QLabel*>(&widget);
    // A label that shows only a text has a null pixmap and counts as an ordinary widget, whose
    // overlaps are reported.
    return label != nullptr && !label->pixmap().isNull();
}

bool Decoration(const QWidget& widget) {
    // These float over other widgets, so they are left out twice: as widgets to inspect and as
    // siblings that could overlap or hide something.
    return qobject_cast<const QFocusFrame*>(&widget) != nullptr ||
           qobject_cast<const QSizeGrip*>(&widget) != nullptr ||
           qobject_cast<const QRubberBand*>(&widget) != nullptr;
}

} // namespace

std::string LayoutCheck::Finding::Describe() const {
    // Reads like: QLabel Total: "Sum of the day" is cut. A finding about the widget as a whole has
    // no text, and the colon and quotes go with it.
    return Widget + (Text.empty() ? std::string() : ": \"" + Text + "\"") + " " + Problem;
}

// Gives the class and object name, or the class and the nearest named widget around it: an unnamed
// label in a dialog named Options is "QLabel in QDialog Options". The search looks at the
// enclosing window last and does not climb past it; with no name found, the class stands alone.
std::string LayoutCheck::NameOf(const QWidget& widget) {
    const QString name = widget.objectName();
    const std::string kind = widget.metaObject()->className();
    // Qt names inner parts of its own widgets with the prefix "qt_"; such a name would not tell a
    // reader which widget is meant, so it counts as none.
    if (!name.isEmpty() && !name.startsWith(QStringLiteral("qt_"))) {
        return kind + " " + Text(name);
    }
    // A widget without a name of its own is found by the nearest named one around it.
    for (const QWidget* around = widget.parentWidget(); around != nullptr && !widget.isWindow();
         around = around->isWindow() ? nullptr : around->parentWidget()) {
        const QString aroundName = around->objectName();
        if (!aroundName.isEmpty() && !aroundName.startsWith(QStringLiteral("qt_"))) {
            return kind + " in " + around->metaObject()->className() + " " + Text(aroundName);
        }
    }
    return kind;
}

// Walks the window and its descendants, sends each to the one inspection that fits its kind, then
// checks the texts it paints itself and its place among its siblings. Sizes and positions are read
// as they stand, so the layout must be done before the call. Nothing is changed; an empty result
// means no finding.
std::vector<LayoutCheck::Finding> LayoutCheck::Inspect(QWidget& window) const {
    std::vector<Finding> findings;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    // findChildren leaves out the window itself, which may also paint texts of its own.
    widgets.prepend(&window);
    for (const QWidget* widget : widgets) {
        // Visibility is asked relative to the window, so the check also works on a window that is
        // not on the screen. A child that is a window of its own, such as a dialog, is left out
        // with its frame; its contents are still judged by isVisibleTo.
        if ((widget != &window && (widget->isWindow() || !widget->isVisibleTo(&window))) ||
            Decoration(*widget)) {
            continue;
        }
        // The order of the branches matters: a QHeaderView is also a QAbstractItemView, so it must
        // be caught before the view branch, which would measure it as cells.
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            InspectLabel(*label, findings);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            InspectButton(*button, findings);
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            InspectTabs(*tabs, findings);
        } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            InspectHeader(*header, findings);
        } else if (const auto* bar = qobject_cast<const QToolBar*>(widget)) {
            // Buttons that do not fit a tool bar go behind its extension button, unseen.
            const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            if (more != nullptr && more->isVisibleTo(bar)) {
                findings.push_back({NameOf(*bar), "", "hides buttons behind its extension button"});
            }
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
            InspectView(*view, findings);
        } else {
            // Takes what is left; InspectField looks only at spin boxes, combo boxes and line
            // edits and ignores other widgets.
            InspectField(*widget, findings);
        }
        InspectDrawnTexts(*widget, findings);
        // The window has no place to check: what lies around it is not part of the layout.
        if (widget != &window) {
            InspectPlace(*widget, findings);
        }
    }
    return findings;
}

void LayoutCheck::InspectLabel(const QLabel& label, std::vector<Finding>& findings) const {
    // A label with a picture is not measured as a text, and an empty one has nothing to cut.
    if (label.text().isEmpty() || !label.pixmap().isNull()) {
        return;
    }
    if (label.wordWrap()) {
        // A wrapped text gives way in height, not width: the height it needs at the present width
        // is compared with the height it has.
        if (label.heightForWidth(label.width()) > label.height()) {
            findings.push_back({NameOf(label), Text(label.text()), "is cut at its foot"});
        }
    } else if (label.sizeHint().width() > label.width()) {
        // Without wrapping, the size hint holds the whole text with the label's margins and frame,
        // so a narrower label cuts it.
        findings.push_back({NameOf(label), Text(label.text()), "is cut"});
    } else if (label.frameWidth() > 0 && !Qt::mightBeRichText(label.text())) {
        // A text in a box keeps two pixels of air from it on each side.
        const int needed = label.fontMetrics().size(0, label.text()).width() + 2 * label.frameWidth() + 2 * 2;
        // A text 50 pixels wide in a frame of 1 needs 50 + 2 + 4 = 56 pixels; at 55 it is
        // reported. Rich text is left out above because its tags would be measured as letters.
        if (needed > label.width()) {
            findings.push_back({NameOf(label), Text(label.text()), "touches its frame"});
        }
    }
}

void LayoutCheck::InspectButton(const QAbstractButton& button, std::vector<Finding>& findings) const {
    // Tool buttons are not measured here; for those in a tool bar, Inspect looks at the bar's
    // extension button instead.
    if (button.text().isEmpty() || qobject_cast<const QToolButton*>(&button) != nullptr) {
        return;
    }
    QStyleOptionButton option;
    // Copies the button's rectangle, state and font metrics, from which the style works out the
    // contents rectangle; without it that rectangle would be empty.
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    // Each kind has its own contents rectangle: for a check box or radio button it leaves out the
    // indicator, so the indicator need not be added to the width needed.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
        contents = QStyle::SE_RadioButtonContents;
    }
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    int needed = TextWidth(button.fontMetrics(), button.text());
    if (!button.icon().isNull()) {
        // Four pixels part the icon from the text: with an icon of 16, a text of 60 needs 80.
        needed += button.iconSize().width() + 4;
    }
    if (needed > room.width()) {
        findings.push_back({NameOf(button), Text(button.text()), "is cut"});
    }
}

void LayoutCheck::InspectTabs(const QTabBar& tabs, std::vector<Finding>& findings) const {
    for (int i = 0; i < tabs.count(); ++i) {
        if (!tabs.isTabVisible(i)) {
            continue;
        }
        const QString caption = tabs.tabText(i);
        // Tabs are counted from 1 in the findings, while Qt's index starts at 0.
        const std::string name = NameOf(tabs) + " tab " + std::to_string(i + 1);
        if (caption.trimmed().isEmpty()) {
            findings.push_back({name, "", "has no caption"});
            // Without a caption there is no text left to measure.
            continue;
        }
        QStyleOptionTab option;
        option.initFrom(&tabs);
        // Replaces the whole bar's rectangle, set by initFrom, with this tab's own; the style
        // places the text inside it.
        option.rect = tabs.tabRect(i);
        option.text = caption;
        option.shape = tabs.shape();
        option.icon = tabs.tabIcon(i);
        option.iconSize = tabs.iconSize();
        const QRect room = tabs.style()->subElementRect(QStyle::SE_TabBarTabText, &option, &tabs);
        // Besides a caption too wide for its tab, this catches a tab that reaches past either end
        // of the bar, as when the bar is too narrow for its tabs and has scrolled.
        if (TextWidth(tabs.fontMetrics(), caption) > room.width() || option.rect.right() > tabs.width() ||
            option.rect.left() < 0) {
            findings.push_back({name, Text(caption), "is cut"});
        }
    }
}

void LayoutCheck::InspectHeader(const QHeaderView& header, std::vector<Finding>& findings) const {
    const QAbstractItemModel* model = header.model();
    if (model == nullptr) {
        return;
    }
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const int mark = header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header);
    for (int logical = 0; logical < header.count(); ++logical) {
        // A hidden section, or one of no size, shows no caption that could be cut.
        if (header.isSectionHidden(logical) || header.sectionSize(logical) <= 0) {
            continue;
        }
        const QString caption = model->headerData(logical, header.orientation(), Qt::DisplayRole).toString();
        if (caption.isEmpty()) {
            continue;
        }
        // The model may give a section a font of its own, a bold one for instance; measuring in
        // the header's font would then give the wrong width.
        const QVariant fontData = model->headerData(logical, header.orientation(), Qt::FontRole);
        const QFont font = fontData.isValid() ? fontData.value<QFont>() : header.font();
        int needed = QFontMetrics(font).size(0, caption).width() + 2 * margin;
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == logical) {
            // Only the section that carries the sort arrow gives up room for it. With a margin of
            // 4 and a mark of 16, a caption of 60 needs 68 pixels, or 88 with the arrow.
            needed += mark + margin;
        }
        // In a vertical header the section size is a row's height, so the width of the header
        // itself is the room for the text.
        const int room =
            header.orientation() == Qt::Horizontal ? header.sectionSize(logical) : header.width();
        if (needed > room) {
            findings.push_back({NameOf(header), Text(caption), "is cut in its header"});
        }
    }
}

// Visits the view's cells from its root index, going below a row only in a tree where it is
// expanded, and measures those now in sight. Then it looks at the scroll bars. A narrow cell is
// reported for each text it cuts, while the view's right edge is reported once.
void LayoutCheck::InspectView(const QAbstractItemView& view, std::vector<Finding>& findings) const {
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) {
        return;
    }
    QStyle* style = view.style();
    // Qt's own item delegates put this margin and one pixel more on each side of a text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &view);
    const int smallIcon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    // A view with no icon size set has an invalid one and draws with the style's small icon size.
    const QSize iconSize = view.iconSize().isValid() ? view.iconSize() : QSize(smallIcon, smallIcon);
    const QRect shown = view.viewport()->rect();
    const auto* tree = qobject_cast<const QTreeView*>(&view);
    // A stack of parents still to visit, in place of recursion; the limit on indexes then holds
    // for the whole tree, not for each branch.
    std::vector<QModelIndex> parents = {view.rootIndex()};
    int looked = 0;
    bool cutAtEdge = false;
    while (!parents.empty() && looked < kMostIndexes) {
        const QModelIndex parent = parents.back();
        parents.pop_back();
        for (int row = 0; row < model->rowCount(parent) && looked < kMostIndexes; ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                ++looked;
                const QModelIndex index = model->index(row, column, parent);
                // Children hang from the first column of a row, so only that one is asked; asking
                // each column could visit the same row again.
                if (column == 0 && tree != nullptr && tree->isExpanded(index)) {
                    parents.push_back(index);
                }
                const QRect cell = view.visualRect(index);
                // visualRect is in the viewport's pixels, as is the shown rectangle. A cell in a
                // hidden column or scrolled out of sight is empty or lies outside, and is passed
                // over.
                if (cell.isEmpty() || !cell.intersects(shown)) {
                    continue;
                }
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty()) {
                    continue;
                }
                const QVariant fontData = index.data(Qt::FontRole);
                const QFont font = fontData.isValid() ? fontData.value<QFont>() : view.font();
                int needed = QFontMetrics(font).size(0, text).width() + 2 * margin;
                if (index.data(Qt::DecorationRole).isValid()) {
                    // With a margin of 3, a text of 50 needs 56 pixels; an icon of 16 adds 22,
                    // which makes 78. A check box adds its own width and two margins in the same
                    // way.
                    needed += iconSize.width() + 2 * margin;
                }
                if (index.data(Qt::CheckStateRole).isValid()) {
                    needed += indicator + 2 * margin;
                }
                if (needed > cell.width()) {
                    // The cell itself is too narrow, wherever the view is scrolled; the edge is
                    // looked at only for texts that fit their cell.
                    findings.push_back({NameOf(view), Text(text), "is cut in its cell"});
                } else if (cell.left() + needed > shown.right() + 1 && !cutAtEdge) {
                    // The right() of a QRect is one less than its true edge: in a viewport 200
                    // wide it is 199, so a text that needs 50 from 150 just fits and one that
                    // needs 51 is reported. The flag stops the finding from coming back for each
                    // row below.
                    cutAtEdge = true;
                    findings.push_back({NameOf(view), Text(text), "is cut at the view's right edge"});
                }
            }
        }
    }
    const QScrollBar* upright = view.verticalScrollBar();
    // Only a view that sets this property promises to show all its rows; for others the property
    // is invalid, reads as false, and scrolling is normal. A range above zero means that some rows
    // do not fit.
    if (view.property(ShowsAllRows).toBool() && upright != nullptr &&
        upright->maximum() > upright->minimum()) {
        findings.push_back({NameOf(view), "", "needs a vertical scroll bar to show all its rows"});
    }
    const QScrollBar* sideways = view.horizontalScrollBar();
    // Left out when a text was already reported at the right edge, as both tell of the same lack
    // of width.
    if (sideways != nullptr && sideways->maximum() > sideways->minimum() && !cutAtEdge) {
        findings.push_back({NameOf(view), "", "needs a horizontal scroll bar to show its columns"});
    }
}

void LayoutCheck::InspectField(const QWidget& field, std::vector<Finding>& findings) const {
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&field)) {
        // The edit inside the spin box holds the text as shown, with any prefix and suffix, and
        // its width leaves out the arrows.
        const QLineEdit* edit = spin->findChild<QLineEdit*>();
        if (edit == nullptr || edit->text().isEmpty()) {
            return;
        }
        // The edit's own margin of two pixels each side, and a pixel of air before the frame.
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * 2 + 2;
        if (needed > edit->width()) {
            findings.push_back({NameOf(field), Text(edit->text()), "touches or passes its border"});
        }
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&field)) {
        // In an editable box the text scrolls as the operator types, so only a fixed choice must
        // fit whole.
        if (combo->isEditable() || combo->currentText().isEmpty()) {
            return;
        }
        // The style answers from this option where the text goes, which leaves out the arrow and
        // the frame; both flags must match the box, or the room would be that of another shape.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        option.currentText = combo->currentText();
        const QRect room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        int needed = combo->fontMetrics().horizontalAdvance(combo->currentText());
        if (!combo->itemIcon(combo->currentIndex()).isNull()) {
            // The current entry's icon stands before its text, with four pixels between them.
            needed += combo->iconSize().width() + 4;
        }
        if (needed > room.width()) {
            findings.push_back({NameOf(field), Text(combo->currentText()), "is cut"});
        }
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&field)) {
        // A field the operator types in scrolls; one that only shows a text must show it whole.
        if (!edit->isReadOnly() || edit->text().isEmpty() || edit->parentWidget() == nullptr ||
            qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()) != nullptr ||
            qobject_cast<const QComboBox*>(edit->parentWidget()) != nullptr) {
            // The edits inside spin boxes and combo boxes are visited by the walk as well; the
            // branches above have judged them with their owner, so they are passed over here.
            return;
        }
        // A field without a frame gives no room away to one.
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QMargins margins = edit->textMargins();
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * 2 + 2 * frame +
                           margins.left() + margins.right();
        // A text of 80 with a frame of 2 and no text margins needs 80 + 4 + 4 = 88 pixels.
        if (needed > edit->width()) {
            findings.push_back({NameOf(field), Text(edit->text()), "is cut"});
        }
    }
}

// Checks that a widget stays inside its parent and does not partly cover a sibling. Subwindows of
// a window area go by the rules of InspectSubWindow instead, and parents that arrange their own
// children are left alone.
void LayoutCheck::InspectPlace(const QWidget& widget, std::vector<Finding>& findings) const {
    const QWidget* parent = widget.parentWidget();
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(&widget); sub != nullptr && parent != nullptr) {
        InspectSubWindow(*sub, findings);
        return;
    }
    if (parent == nullptr || PlacesItsOwnChildren(*parent)) {
        return;
    }
    const QRect place = widget.geometry();
    if (!parent->rect().contains(place)) {
        const QRect inside = parent->rect().intersected(place);
        // One pixel over the edge is let pass. In a parent 100 wide, a widget at 60 with a width
        // of 41 keeps 40 inside and passes; with a width of 42 it is reported.
        if (inside.width() < place.width() - 1 || inside.height() < place.height() - 1) {
            findings.push_back({NameOf(widget), "", "reaches outside " + NameOf(*parent)});
        }
    }
    // Each pair once: the widget against the siblings after it.
    const QObjectList& siblings = parent->children();
    // Becomes true once the loop has met the widget itself. Siblings before it have had, or will
    // have, their own turn against this one.
    bool after = false;
    for (const QObject* object : siblings) {
        if (object == &widget) {
            after = true;
            continue;
        }
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!after || sibling == nullptr || sibling->isWindow() || !sibling->isVisibleTo(parent) ||
            Decoration(*sibling)) {
            continue;
        }
        // One wholly inside the other is a panel behind its parts, drawn so on purpose; a
        // partial overlap hides a part of one of them.
        const QRect other = sibling->geometry();
        // An overlap counts from two pixels in both directions, so neighbours that share a border
        // line pass. Two boxes 50 wide and side by side at 0 and 49 share one pixel and pass; at 0
        // and 48 they share two and are reported.
        const QRect common = place.intersected(other);
        if (common.width() > 1 && common.height() > 1 && !place.contains(other) && !other.contains(place) &&
            !IsPicture(widget) && !IsPicture(*sibling)) {
            findings.push_back({NameOf(widget), "", "overlaps " + NameOf(*sibling)});
        }
    }
}

void LayoutCheck::InspectDrawnTexts(const QWidget& widget, std::vector<Finding>& findings) const {
    // The interface is no QObject, so qobject_cast cannot find it; a widget that does not
    // implement it gives null and is left.
    const auto* drawn = dynamic_cast<const IDrawnTexts*>(&widget);
    if (drawn == nullptr) {
        return;
    }
    // A window has no siblings inside the layout that could be painted over it.
    const QWidget* parent = widget.isWindow() ? nullptr : widget.parentWidget();
    for (const IDrawnTexts::DrawnText& text : drawn->TextsDrawn()) {
        if (!widget.rect().contains(text.Box)) {
            findings.push_back({NameOf(widget), Text(text.Text), "is cut at the edge of " + NameOf(widget)});
            // A text already reported as cut is not looked at again for being hidden.
            continue;
        }
        if (parent == nullptr) {
            continue;
        }
        // A sibling after the widget is painted over it: where it lies over the text, the text
        // is hidden.
        const QRect box = text.Box.translated(widget.pos());
        // The children of a parent are kept in stacking order, the lowest first, so only those met
        // after the widget can lie over it.
        bool after = false;
        for (const QObject* object : parent->children()) {
            if (object == &widget) {
                after = true;
                continue;
            }
            const auto* sibling = qobject_cast<const QWidget*>(object);
            if (!after || sibling == nullptr || sibling->isWindow() || !sibling->isVisibleTo(parent) ||
                Decoration(*sibling)) {
                continue;
            }
            // Both boxes are in the parent's pixels here: a text at (5, 5) in a widget at (20, 10)
            // stands at (25, 15). Unlike the check in InspectPlace, a sibling that covers the
            // whole text counts too.
            const QRect common = box.intersected(sibling->geometry());
            if (common.width() > 1 && common.height() > 1) {
                findings.push_back({NameOf(widget), Text(text.Text), "is hidden under " + NameOf(*sibling)});
                // One finding a text is enough, however many siblings lie over it.
                break;
            }
        }
    }
}

// Judges a subwindow against the area it stands in, then a frameless one against the frameless
// ones after it. The first check is for framed windows too; minimised windows are left out of
// both.
void LayoutCheck::InspectSubWindow(const QMdiSubWindow& window, std::vector<Finding>& findings) const {
    // A window that reaches past the area shows that part only once the area is scrolled.
    if (!window.isMinimized() && !window.parentWidget()->rect().contains(window.geometry())) {
        findings.push_back({NameOf(window), Text(window.windowTitle()), "reaches outside the window area"});
    }
    // Windows the program tiles (frameless) that cover part of each other hide what they show. A
    // window with a frame, which the operator moves (the pad), stands over them by design, where
    // it hides least.
    if (!window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        return;
    }
    // Only direct children are asked for, so that a subwindow of an area nested inside another is
    // not compared with those of the outer one.
    const QList<QMdiSubWindow*> others =
        window.parentWidget()->findChildren<QMdiSubWindow*>(Qt::FindDirectChildrenOnly);
    bool after = false;
    for (const QMdiSubWindow* other : others) {
        if (other == &window) {
            after = true;
            continue;
        }
        // Either window being minimised ends the comparison, as does a framed partner, which may
        // stand over the tiled ones.
        if (!after || !other->isVisible() || other->isMinimized() || window.isMinimized() ||
            !other->windowFlags().testFlag(Qt::FramelessWindowHint)) {
            continue;
        }
        const QRect common = window.geometry().intersected(other->geometry());
        // Here one window wholly inside the other is reported as well, since a tile that covers
        // another hides it and is no panel behind its parts. A shared border of one pixel still
        // passes.
        if (common.width() > 1 && common.height() > 1) {
            findings.push_back({NameOf(window), Text(window.windowTitle()),
                                "overlaps " + NameOf(*other) + " \"" + Text(other->windowTitle()) + "\""});
        }
    }
}
