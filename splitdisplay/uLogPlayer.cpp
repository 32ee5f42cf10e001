// The log player tile: its list and bar bound to the split and its log player.
#include "splitdisplay/uLogPlayer.h"

#include "audio/Players.h"
#include "controls/ControlUnits.h"
#include "controls/uHoverButton.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "platform/TextCodec.h"
#include "splitdisplay/PlayerSnapshot.h"
#include "splitdisplay/ProgressView.h"
#include "splitdisplay/SplitWindowLayout.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

// Shows a split's current break as a two-column list and its log player's progress as a bar.
// SetSplit subscribes to the split, binds its player 1 and fills both; after that the split's
// events rebuild the list, and the player's events update rows in place or redraw the bar.
// RefreshItemList has m_model work out the rows and ShowRows copies them to the widget, while
// DrawProgress shows a picture only when m_progress hands one back. The split holds a plain
// pointer to the tile and the player a callback into it, so both are released on a change and in
// the destructor.
uLogPlayer::uLogPlayer(QWidget* parent) : QWidget(parent) {
    m_hovOuter = new uHoverButton(this);
    m_hovOuter->setFocusPolicy(Qt::NoFocus);
    // Only a frame: the tile has no commands.
    m_hovOuter->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lvwCurrentItems = new QTreeWidget(this);
    m_lvwCurrentItems->setRootIsDecorated(false);
    m_lvwCurrentItems->setUniformRowHeights(true);
    m_lvwCurrentItems->setSelectionMode(QAbstractItemView::NoSelection);
    m_lvwCurrentItems->setColumnCount(2);
    m_lvwCurrentItems->setHeaderLabels({"Description", "Length"});
    m_lvwCurrentItems->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // With stretching off the length column keeps its width, and resizeEvent gives the description
    // column what the layout leaves for it.
    m_lvwCurrentItems->header()->setStretchLastSection(false);
    // At 96 DPI the 1200 twips are 80 pixels.
    m_lvwCurrentItems->setColumnWidth(0, ToPixels(ColumnWidth));
    m_lvwCurrentItems->setColumnWidth(1, ToPixels(ColumnWidth));
    m_picProgress = new ProgressView(this);
    // The filter is there for the bar's resizes, which need a new picture.
    m_picProgress->installEventFilter(this);
    ShowRows(-1);
}

uLogPlayer::~uLogPlayer() {
    BindPlayer(nullptr);
    if (m_split != nullptr) {
        m_split->RemoveEventHandler(this);
    }
}

int32_t uLogPlayer::ToTwips(double pixels) const {
    return ControlUnits::PixelsToTwips(pixels, logicalDpiX() > 0 ? logicalDpiX() : 96.0);
}

int32_t uLogPlayer::ToPixels(double twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX() > 0 ? logicalDpiX() : 96.0);
}

int32_t uLogPlayer::NeededHeight() const {
    return SplitWindowLayout::LogPlayerHeightFor(ListChromeHeight() +
                                                 SplitWindowLayout::LogPlayerRows * ListRowHeight() + 15);
}

// The frame counts twice, for top and bottom. The header's size hint is used, not its present
// height, so the answer doesn't depend on a layout having run.
int32_t uLogPlayer::ListChromeHeight() const {
    return ToTwips(2 * m_lvwCurrentItems->frameWidth() + m_lvwCurrentItems->header()->sizeHint().height());
}

int32_t uLogPlayer::ListRowHeight() const {
    // Rows are measured in the bold font of the playing item, the tallest row the list shows;
    // a list with rows says itself how high they are.
    QFont bold = m_lvwCurrentItems->font();
    bold.setBold(true);
    const int margin =
        m_lvwCurrentItems->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, m_lvwCurrentItems) + 1;
    // A bold font 16 pixels high with a margin of 2 gives 20. If the first row then asks for 22,
    // the 22 is used; an empty list goes by the 20.
    int rowHeight = QFontMetrics(bold).height() + 2 * margin;
    if (m_lvwCurrentItems->topLevelItemCount() > 0) {
        rowHeight = std::max(rowHeight, m_lvwCurrentItems->sizeHintForRow(0));
    }
    return ToTwips(rowHeight);
}

void uLogPlayer::SetSplit(cSplit* NewSplit) {
    // The same split given again isn't subscribed twice, but its player, list and bar are still
    // refreshed below.
    if (m_split != NewSplit) {
        if (m_split != nullptr) {
            m_split->RemoveEventHandler(this);
        }
        m_split = NewSplit;
        if (m_split != nullptr) {
            m_split->AddEventHandler(this);
        }
    }
    // Emptied by hand, because RefreshItemList and DrawProgress both return at once without a
    // split.
    if (m_split == nullptr) {
        m_model.Clear();
        ShowRows(-1);
        m_picProgress->Clear();
        m_progress.Reset();
        BindPlayer(nullptr);
        return;
    }
    const PlayersPtr& players = m_split->Players();
    // Bound before the bar is drawn, since DrawProgress does nothing without a player.
    BindPlayer(players != nullptr ? players->Item(1) : nullptr);
    RefreshItemList(false);
    DrawProgress(true);
}

// Moves the event handler from the old player to the new one; null only lets go. The same player
// again keeps its handler, and the number goes back to 0 so that it can't be given back twice.
void uLogPlayer::BindPlayer(const PlayerPtr& player) {
    if (player == m_logPlayer) {
        return;
    }
    if (m_logPlayer != nullptr && m_playerHandler != 0) {
        m_logPlayer->RemovePlayerEventHandler(m_playerHandler);
    }
    m_playerHandler = 0;
    m_logPlayer = player;
    if (m_logPlayer != nullptr) {
        m_playerHandler = m_logPlayer->AddPlayerEventHandler(
            [this](PlayerEventArgs& args) { PlayerEvent(args.EventReference); });
    }
}

void uLogPlayer::PlayerEvent(int32_t EventReference) {
    switch (EventReference) {
    // These states can change which row is bold, so the rows are updated in place; the bar follows
    // with the next tick.
    case PlayerStatus::Playing:
    case PlayerStatus::Paused:
    case PlayerStatus::Cued:
    case PlayerStatus::Open:
        RefreshItemList(true);
        break;
    case PlayerStatus::Closed:
    // Ticks come often, so the redraw isn't forced and an unchanged bar is left alone.
    case PlayerEventCode::Tick:
        DrawProgress(false);
        break;
    default:
        break;
    }
}

// Another break means other rows, so the list is built anew and the bar drawn whatever it showed
// before.
void uLogPlayer::CurrentBreakChanged() {
    RefreshItemList(false);
    DrawProgress(true);
}

void uLogPlayer::CurrentBreakItemChanged() {
    RefreshItemList(false);
}

void uLogPlayer::RefreshItemList(bool UpdateOnly) {
    if (m_split == nullptr) {
        return;
    }
    const float threshold = Settings != nullptr ? Settings->AudioLengthMismatchThreshold : 0.0f;
    const int32_t scrollTo = m_model.RefreshItemList(m_split->CurrentBreak().get(), m_split->LogStatus(),
                                                     m_split->CurrentAdvert, threshold, UpdateOnly);
    // A rebuild drops the old widget rows so that ShowRows makes each one afresh; an update reuses
    // them.
    if (!UpdateOnly) {
        m_lvwCurrentItems->clear();
    }
    ShowRows(scrollTo);
}

void uLogPlayer::ShowRows(int32_t scrollTo) {
    const std::vector<LogPlayerRow>& rows = m_model.Rows();
    // The model keeps its rows in list order and only ever appends or cuts the tail, so
    // the widget's rows follow it by position.
    while (m_lvwCurrentItems->topLevelItemCount() > static_cast<int>(rows.size())) {
        // Taking an item out of the tree hands it to the caller, so it has to be deleted here.
        // Going from 7 items to 5 rows removes index 6, then 5.
        delete m_lvwCurrentItems->takeTopLevelItem(m_lvwCurrentItems->topLevelItemCount() - 1);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* item = m_lvwCurrentItems->topLevelItem(static_cast<int>(i));
        if (item == nullptr) {
            // Creating the item with the tree as its parent appends it; since rows are filled in
            // order, it lands at index i.
            item = new QTreeWidgetItem(m_lvwCurrentItems);
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        const LogPlayerRow& row = rows[i];
        item->setData(0, Qt::UserRole, TextCodec::ToQString(row.Key));
        item->setText(0, TextCodec::ToQString(row.Text));
        item->setText(1, TextCodec::ToQString(row.LengthText));
        for (int column = 0; column < 2; ++column) {
            QFont font = item->font(column);
            // Set for both cases, so a row that is no longer the current one loses its bold.
            font.setBold(row.Bold);
            item->setFont(column, font);
        }
    }
    // A scrollTo of -1 leaves the list where it is.
    if (scrollTo >= 0 && scrollTo < m_lvwCurrentItems->topLevelItemCount()) {
        m_lvwCurrentItems->scrollToItem(m_lvwCurrentItems->topLevelItem(scrollTo));
    }
}

void uLogPlayer::DrawProgress(bool ForceRedraw) {
    if (m_split == nullptr || m_logPlayer == nullptr) {
        return;
    }
    const bool stretched = Settings != nullptr && Settings->TimeStretchLogItems;
    ProgressPicture picture;
    // False means neither the played width nor the time text changed and no redraw was forced; the
    // bar then keeps its picture.
    if (m_progress.DrawProgress(PlayerSnapshot::Of(*m_logPlayer), m_split->CurrentBreak().get(), stretched,
                                m_picProgress->ScaleWidth(), m_picProgress->ScaleHeight(), ForceRedraw,
                                picture)) {
        m_picProgress->ShowPicture(picture);
    }
}

void uLogPlayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The length column's present width goes in, so that the layout can work out the description
    // column's.
    const auto places = SplitWindowLayout::LayOutLogTile(ToTwips(width()), ToTwips(height()),
                                                         ToTwips(m_lvwCurrentItems->columnWidth(1)));
    // Without a layout for this size the parts stay where they were.
    if (!places) {
        return;
    }
    const auto apply = [this](QWidget& widget, const SplitWindowLayout::TwipsRect& r) {
        widget.setGeometry(ToPixels(r.Left), ToPixels(r.Top), ToPixels(r.Width), ToPixels(r.Height));
    };
    apply(*m_hovOuter, places->Frame);
    apply(*m_picProgress, places->Progress);
    // The order of the raises matters: the bar goes above the frame, then the list above both.
    m_picProgress->raise();
    apply(*m_lvwCurrentItems, places->List);
    m_lvwCurrentItems->setColumnWidth(0, std::max(0, ToPixels(places->DescriptionWidth)));
    m_lvwCurrentItems->raise();
    m_lvwCurrentItems->setVisible(places->ListShown);
}

bool uLogPlayer::eventFilter(QObject* watched, QEvent* event) {
    // The picture is made for the bar's size, so a resize forces a new one even if the player
    // stands still. The event still goes on to the bar.
    if (watched == m_picProgress && event->type() == QEvent::Resize) {
        DrawProgress(true);
    }
    return QWidget::eventFilter(watched, event);
}
