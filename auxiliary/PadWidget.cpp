// Our cart pad control.
#include "auxiliary/PadWidget.h"

#include "auxiliary/MediaPreview.h"
#include "platform/DateTimeHelper.h"
#include "platform/TextCodec.h"
#include "playout/MediaLibrary.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

// One cart of the pad: a click previews it, a drag carries its media item text.
class PadWidget::PadButton : public QPushButton {
public:
    // The texts are set once, here, so a title or length that changes in the item later does not
    // reach a button already made.
    PadButton(const HDItemPtr& item, QWidget* parent) : QPushButton(parent), m_item(item) {
        setText(TextCodec::ToQString(item->Reference() + "  " +
                                     DateTimeHelper::SecondsToText(item->TotalLength(0), 203) + "\n" +
                                     item->Title()));
        setToolTip(TextCodec::ToQString(item->Reference() + " " + item->Title()));
        // Checkable so that Mark can show the marked cart. A click flips the button's own state
        // before its signal goes out; Mark then sets the state of every button again, so clicking
        // the marked cart leaves it marked.
        setCheckable(true);
        setAutoDefault(false);
        // The Tab key reaches the button, while a mouse click leaves the keyboard focus where it
        // was.
        setFocusPolicy(Qt::TabFocus);
        setStyleSheet(QStringLiteral("text-align: left; padding: 3px;"));
    }

    const HDItemPtr& Item() const { return m_item; }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            // The start point mouseMoveEvent measures from. The base class must still see the
            // press, or no click would follow.
            m_pressAt = event->position().toPoint();
        }
        QPushButton::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // A short slip of the hand during a click must not become a drag. The distance is the sum
        // of both axes: with a limit of 10, moving 6 across and 3 down stays a click, 6 and 4
        // starts the drag.
        if ((event->buttons() & Qt::LeftButton) != 0 &&
            (event->position().toPoint() - m_pressAt).manhattanLength() >=
                QApplication::startDragDistance()) {
            // Raised before the drag starts, so the button does not stay drawn as pressed and its
            // release does not count as a click, which would start the preview.
            setDown(false);
            auto* drag = new QDrag(this);
            auto* data = new QMimeData;
            data->setText(TextCodec::ToQString(m_item->ToText()));
            drag->setMimeData(data);
            // Runs until the drop or its cancelling. The drag owns the data and Qt deletes the
            // drag, so neither is freed here.
            drag->exec(Qt::CopyAction);
            return;
        }
        QPushButton::mouseMoveEvent(event);
    }

private:
    HDItemPtr m_item;
    QPoint m_pressAt;
};

namespace {

// The preview bar's text while no cart is previewed.
QString IdlePreviewText() {
    return QStringLiteral("Preview: none playing");
}

} // namespace

PadWidget::PadWidget(MediaPreview* preview, QWidget* parent) : QWidget(parent), m_preview(preview) {
    m_browse = new QPushButton(QStringLiteral("&Browse..."), this);
    m_browse->setAutoDefault(false);
    connect(m_browse, &QPushButton::clicked, this, &PadWidget::Browse);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    m_column = new QWidget(scroll);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(2, 2, 2, 2);
    m_columnLayout->setSpacing(2);
    // CompleteAdd counts on this stretch being the layout's last entry: on an empty pad the count
    // is 1, so the first button goes in at 0.
    m_columnLayout->addStretch(1);
    // This moves the column under the scroll area's viewport, which is why FinishAdd climbs two
    // parents to find the scroll area.
    scroll->setWidget(m_column);

    m_previewBar = new QProgressBar(this);
    // The bar counts in thousandths of the cart's length, so its range is the same for short and
    // long carts.
    m_previewBar->setRange(0, 1000);
    m_previewBar->setValue(0);
    // Says what it shows, also while nothing plays: never an empty field.
    m_previewBar->setFormat(IdlePreviewText());
    m_previewBar->setTextVisible(true);
    m_previewBar->setAlignment(Qt::AlignCenter);
    m_previewBar->setToolTip(QStringLiteral("How far the preview of the chosen cart has played"));
    m_previewBar->setVisible(m_preview != nullptr);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browse);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_previewBar);

    if (m_preview != nullptr) {
        // The handler captures this pad, so the destructor removes it by the number kept here. The
        // preview must therefore outlive the pad.
        m_previewHandler = m_preview->AddChangedHandler([this] { ShowPreviewState(); });
    }
}

PadWidget::~PadWidget() {
    if (m_preview != nullptr) {
        m_preview->RemoveChangedHandler(m_previewHandler);
    }
}

// A waiting item has no button and is missing from References until CompleteAdd runs. A cart added
// twice gets two buttons.
void PadWidget::AddItem(const HDItemPtr& item, bool showNow) {
    if (item == nullptr) {
        return;
    }
    m_pending.push_back(item);
    if (showNow) {
        CompleteAdd();
    }
}

void PadWidget::CompleteAdd() {
    // The index the batch's first item will get: with 5 carts on the pad and 2 waiting it is 5,
    // and the new ones become 5 and 6. With nothing waiting it is -1, which also drops an earlier
    // batch that FinishAdd has not yet handled.
    m_batchStart = m_pending.empty() ? -1 : static_cast<int32_t>(m_items.size());
    for (const HDItemPtr& item : m_pending) {
        auto* button = new PadButton(item, m_column);
        // Captured by value for the click. It stays right because m_buttons and m_items grow
        // together and only at their ends; removing or reordering carts would need new positions.
        const auto position = static_cast<int32_t>(m_buttons.size());
        connect(button, &QPushButton::clicked, this, [this, position] { ClickButton(position); });
        // Before the stretch that keeps the buttons at the top.
        m_columnLayout->insertWidget(m_columnLayout->count() - 1, button);
        m_buttons.push_back(button);
        m_items.push_back(item);
    }
    m_pending.clear();
}

// Works on the batch CompleteAdd noted, so it must come after it. A second call does nothing, as
// the start is reset at the end.
void PadWidget::FinishAdd() {
    if (m_batchStart < 0) {
        return;
    }
    Mark(m_batchStart);
    if (auto* scroll = qobject_cast<QScrollArea*>(m_column->parentWidget()->parentWidget())) {
        scroll->ensureWidgetVisible(m_buttons[static_cast<std::size_t>(m_batchStart)]);
    }
    m_batchStart = -1;
}

void PadWidget::Browse() {
    if (!BrowseForCart) {
        return;
    }
    // Starts empty, so a handler that leaves it alone reads as no choice.
    std::string reference;
    BrowseForCart(reference);
    if (reference.empty() || m_library == nullptr) {
        return;
    }
    // A cart the library gives as null is ignored, and the two calls below then change neither the
    // buttons nor the mark. Items still waiting from earlier are shown with this one, and the
    // first of them gets the mark.
    AddItem(m_library->GetItem(reference, 3, 0), false);
    CompleteAdd();
    FinishAdd();
}

std::vector<std::string> PadWidget::References() const {
    std::vector<std::string> references;
    for (const HDItemPtr& item : m_items) {
        references.push_back(item->Reference());
    }
    return references;
}

std::string PadWidget::MarkedReference() const {
    return m_marked >= 0 && m_marked < static_cast<int32_t>(m_items.size())
               ? m_items[static_cast<std::size_t>(m_marked)]->Reference()
               : std::string();
}

void PadWidget::ClickButton(int32_t position) {
    if (position < 0 || position >= static_cast<int32_t>(m_items.size())) {
        return;
    }
    // Marked before the preview is looked at, so a pad without a preview can still mark carts.
    Mark(position);
    if (m_preview == nullptr) {
        return;
    }
    const HDItemPtr& item = m_items[static_cast<std::size_t>(position)];
    // Compared by reference, not by button: where the same cart stands on the pad twice, clicking
    // either button stops it.
    if (m_preview->Playing() && m_preview->Reference() == item->Reference()) {
        m_preview->Stop();
    } else {
        m_preview->Play(item);
    }
}

std::string PadWidget::DragText(int32_t position) const {
    return position >= 0 && position < static_cast<int32_t>(m_items.size())
               ? m_items[static_cast<std::size_t>(position)]->ToText()
               : std::string();
}

QWidget& PadWidget::Button(int32_t position) const {
    // A position outside the pad throws std::out_of_range; a negative one turns into a huge index
    // and throws as well.
    return *m_buttons.at(static_cast<std::size_t>(position));
}

void PadWidget::Mark(int32_t position) {
    m_marked = position;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setChecked(static_cast<int32_t>(i) == position);
    }
}

void PadWidget::ShowPreviewState() {
    // Runs only as the preview's handler, so m_preview is not null here. A length of 0 counts as
    // not playing, which keeps the division below from dividing by zero. At 15 seconds of 60 the
    // bar stands at 250.
    const double length = m_preview->Length();
    const bool playing = m_preview->Playing() && length > 0;
    m_previewBar->setValue(playing ? static_cast<int>(std::lround(1000.0 * m_preview->Position() / length))
                                   : 0);
    m_previewBar->setFormat(
        playing ? TextCodec::ToQString(m_preview->Reference() + "  " +
                                       DateTimeHelper::SecondsToText(m_preview->Position(), 203))
                : IdlePreviewText());
}
