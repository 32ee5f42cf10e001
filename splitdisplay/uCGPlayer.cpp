// The split-group tile: caption, bar, seek, drag start and the drags handed on.
#include "splitdisplay/uCGPlayer.h"

#include "controls/ControlUnits.h"
#include "controls/uHoverButton.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"
#include "splitdisplay/ProgressView.h"
#include "splitdisplay/SplitWindowLayout.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// Shows one player as a caption over a progress bar and turns mouse and drag input into seeks and
// callbacks. Player events, resizes and colour changes take a fresh PlayerSnapshot for m_model,
// and ShowModel then puts the model's caption and picture on the two child widgets. Those children
// get mouse and drag events first, so the tile filters both: the bar's mouse goes to BarMouse, and
// drags over either child or the tile itself meet in ForwardDrag in the tile's coordinates. The
// player's callback captures this tile, so it has to be removed before the player is replaced or
// the tile goes.
constexpr int32_t kEffectNone = 0;
constexpr int32_t kEffectCopy = 1;
constexpr int32_t kStateLeave = 1;

} // namespace

uCGPlayer::uCGPlayer(QWidget* parent)
    : QWidget(parent), m_captionFont(ControlUnits::MakeFont("Tahoma", 10)),
      m_model(0, [this](const std::string& text) { return TextWidth(text); }) {
    // The size is set before the frame gets its copy of the font below; set later, TextWidth would
    // measure in another size than the one drawn.
    m_captionFont.setPointSizeF(9.75);
    setAcceptDrops(true);
    m_hovOuter = new uHoverButton(this);
    m_hovOuter->setObjectName("hovOuter");
    m_hovOuter->setFocusPolicy(Qt::NoFocus);
    m_hovOuter->setFont(m_captionFont);
    m_hovOuter->setAcceptDrops(true);
    m_hovOuter->installEventFilter(this);
    m_picProgress = new ProgressView(this);
    m_picProgress->setObjectName("picProgress");
    m_picProgress->setAcceptDrops(true);
    m_picProgress->installEventFilter(this);
    // The height matters from here on: resizeEvent sets the bar's place and width but keeps
    // whatever height it has.
    m_picProgress->resize(width(), ToPixels(SplitWindowLayout::ProgressHeight));
    StartDrag = [this] {
        auto* drag = new QDrag(this);
        // Even an empty drag needs a mime data object, as QDrag refuses to start without one. Qt
        // deletes the drag itself after exec.
        drag->setMimeData(new QMimeData);
        const NestedEventLoops::Scope nested;
        drag->exec(Qt::CopyAction | Qt::MoveAction);
    };
    // No player is set yet, so this call only gives the frame its colour.
    clsRenderer_FactorsChanged();
}

uCGPlayer::~uCGPlayer() {
    // If the player outlives the tile, a callback left behind would run on a destroyed object.
    if (m_player != nullptr && m_playerHandler != 0) {
        m_player->RemovePlayerEventHandler(m_playerHandler);
    }
}

// A screen that reports no DPI counts as 96, where a pixel is 15 twips.
int32_t uCGPlayer::ToTwips(double pixels) const {
    return ControlUnits::PixelsToTwips(pixels, logicalDpiX() > 0 ? logicalDpiX() : 96.0);
}

int32_t uCGPlayer::ToPixels(double twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX() > 0 ? logicalDpiX() : 96.0);
}

// Measures with the font the frame draws in, on this widget's resolution, and answers in twips
// because the model is given its widths in twips.
int32_t uCGPlayer::TextWidth(const std::string& text) const {
    return ToTwips(QFontMetrics(m_captionFont, this).horizontalAdvance(TextCodec::ToQString(text)));
}

PlayerSnapshot uCGPlayer::Snapshot() const {
    return m_player != nullptr ? PlayerSnapshot::Of(*m_player) : PlayerSnapshot{};
}

void uCGPlayer::SetPlayer(const PlayerPtr& NewPlayer) {
    if (NewPlayer == nullptr) {
        return;
    }
    // The handler number belongs to the old player, so it is given back before m_player changes.
    // Setting the same player again therefore still leaves one handler.
    if (m_player != nullptr && m_playerHandler != 0) {
        m_player->RemovePlayerEventHandler(m_playerHandler);
    }
    m_player = NewPlayer;
    m_playerHandler =
        m_player->AddPlayerEventHandler([this](PlayerEventArgs& args) { PlayerEvent(args.EventReference); });
    m_model.SetPlayer(Snapshot());
    ShowModel();
}

void uCGPlayer::PlayerEvent(int32_t EventReference) {
    m_model.PlayerEvent(EventReference, Snapshot());
    ShowModel();
}

void uCGPlayer::clsRenderer_FactorsChanged() {
    m_hovOuter->SetBackColour(MainWindowServices != nullptr ? MainWindowServices->RendererBackColour(
                                                                  IMainWindowServices::Renderer::Default)
                                                            : ControlUnits::SystemButtonFace);
    if (m_player != nullptr) {
        m_model.DrawProgress(Snapshot());
        ShowModel();
    }
}

void uCGPlayer::ShowModel() {
    const QString caption = TextCodec::ToQString(m_model.CaptionText());
    // An event that leaves the fitted caption as it was hands on only the picture.
    if (m_hovOuter->Caption() != caption) {
        m_hovOuter->SetCaption(m_model.CaptionText());
        // A caption cut to the tile says its whole title where the pointer rests on it.
        const PlayerSnapshot player = Snapshot();
        m_hovOuter->setToolTip(
            caption.isEmpty() ? QString() : TextCodec::ToQString(player.Reference + ":" + player.Title));
    }
    m_picProgress->ShowPicture(m_model.Picture());
}

// With a font 16 pixels high and a bar of 17 at 96 DPI, 16 + 6 + 17 = 39 pixels make 585 twips,
// and the 90 below the bar bring it to 675.
int32_t uCGPlayer::LeastHeight() const {
    // The caption's area keeps 3 pixels from the frame's top and from the bar, which stands
    // 90 twips above the tile's foot.
    const int caption = m_hovOuter->fontMetrics().height() + 3 + 3;
    return ToTwips(caption + m_picProgress->height()) + 90;
}

void uCGPlayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int32_t width = ToTwips(this->width());
    const int32_t height = ToTwips(this->height());
    if (const auto corrected = SplitWindowLayout::GroupTileCorrectedSize(width, height)) {
        // Whole pixels at least as large as the corrected size, so that the next resize
        // finds the tile large enough and ends.
        const double perPixel =
            static_cast<double>(ControlUnits::TwipsPerInch) / (logicalDpiX() > 0 ? logicalDpiX() : 96);
        // At 96 DPI a corrected width of 1000 twips is 66.7 pixels and becomes 67, or 1005 twips.
        // The layout is left to the resize event this call brings about.
        resize(static_cast<int>(std::ceil(corrected->Width / perPixel)),
               static_cast<int>(std::ceil(corrected->Height / perPixel)));
        return;
    }
    const auto places = SplitWindowLayout::LayOutGroupTile(width, height, m_picProgress->ScaleHeight());
    m_hovOuter->setGeometry(0, 0, this->width(), this->height());
    m_picProgress->setGeometry(ToPixels(places.Progress.Left), ToPixels(places.Progress.Top),
                               ToPixels(places.Progress.Width), m_picProgress->height());
    // The frame fills the whole tile, so the bar must lie on top of it to be seen and to get the
    // mouse.
    m_picProgress->raise();
    // The bar lies over the frame's foot: the caption stands in the part above it.
    m_hovOuter->SetCaptionMargins(QMargins(0, 0, 0, std::max(0, this->height() - 3 - m_picProgress->y())));
    // Comes after setGeometry, because the bar's scale sizes must already be the new ones.
    m_model.Resize(places.Frame.Width, m_picProgress->ScaleWidth(), m_picProgress->ScaleHeight(), Snapshot());
    ShowModel();
}

void uCGPlayer::BarMouse(QMouseEvent* event) {
    const int32_t x = m_picProgress->ToTwips(event->position().x());
    const int32_t y = m_picProgress->ToTwips(event->position().y());
    const Qt::MouseButtons held = event->buttons();
    // The press is noted before the check for a player and item, so the start point is right even
    // if an item arrives while the button is down.
    if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton) {
        m_dragStartX = x;
        m_dragStartY = y;
    } else if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) {
        m_dragStartX = 0;
        m_dragStartY = 0;
        return;
    }
    if (m_player == nullptr || m_player->CurrentHDItem() == nullptr) {
        return;
    }
    const PlayerSnapshot player = Snapshot();
    // The buttons are compared as a whole: a move with left and right both held neither drags nor
    // seeks.
    if (event->type() == QEvent::MouseMove && held == Qt::LeftButton) {
        if (CGPlayerModel::DragStarts(player, x, y, m_dragStartX, m_dragStartY) && StartDrag) {
            StartDrag();
        }
        return;
    }
    const bool rightOnly = held == Qt::RightButton;
    // Moves count as well as the press, so holding the right button and moving along the bar seeks
    // again at each move.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) && rightOnly) {
        double target = 0;
        if (CGPlayerModel::SeekTarget(player, x, m_picProgress->ScaleWidth(), target)) {
            m_player->CueToPosition(target, nullptr, true);
        }
        // Takes a new snapshot instead of using player, which was read before the cue. The bar is
        // redrawn even when SeekTarget gave no position.
        m_model.DrawProgress(Snapshot());
        ShowModel();
    }
}

// Effect starts at 0, so without a handler nothing is taken. True for the four drag types keeps
// eventFilter from passing them on to the child.
bool uCGPlayer::ForwardDrag(QEvent* event, QPoint tilePoint) {
    int32_t effect = kEffectNone;
    const int32_t x = ToTwips(tilePoint.x());
    const int32_t y = ToTwips(tilePoint.y());
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (OLEDragOver) {
            OLEDragOver(x, y, 0, effect);
        }
        // The drag stays with the tile so that its moves keep coming, whatever this point allows.
        drag->accept();
        // Set after accept: the event stays accepted while the action alone tells the source
        // whether a drop here would copy.
        drag->setDropAction(effect == kEffectCopy ? Qt::CopyAction : Qt::IgnoreAction);
        return true;
    }
    case QEvent::DragLeave:
        if (OLEDragOver) {
            OLEDragOver(0, 0, kStateLeave, effect);
        }
        event->accept();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (OLEDragDrop) {
            OLEDragDrop(x, y, effect);
        }
        // Only exactly 1 takes the drop; any other value a handler leaves refuses it.
        if (effect == kEffectCopy) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

bool uCGPlayer::eventFilter(QObject* watched, QEvent* event) {
    auto* part = qobject_cast<QWidget*>(watched);
    if (part != m_picProgress && part != m_hovOuter) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // The point comes in the child's coordinates, so the child's place is added: (10, 3) on a
        // bar at (5, 40) is (15, 43) on the tile.
        return ForwardDrag(event, static_cast<QDropEvent*>(event)->position().toPoint() + part->pos());
    case QEvent::DragLeave:
        return ForwardDrag(event, QPoint());
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // The bar's mouse events end here, while the frame's go on to the frame's own handling.
        if (part == m_picProgress) {
            BarMouse(static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// This and the next three serve drags that Qt delivers to the tile itself; their points are
// already the tile's and need no offset.
void uCGPlayer::dragEnterEvent(QDragEnterEvent* event) {
    ForwardDrag(event, event->position().toPoint());
}

void uCGPlayer::dragMoveEvent(QDragMoveEvent* event) {
    ForwardDrag(event, event->position().toPoint());
}

void uCGPlayer::dragLeaveEvent(QDragLeaveEvent* event) {
    ForwardDrag(event, QPoint());
}

void uCGPlayer::dropEvent(QDropEvent* event) {
    ForwardDrag(event, event->position().toPoint());
}
