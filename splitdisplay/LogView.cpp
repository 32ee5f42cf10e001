// The log view widget: paints the log's picture and passes mouse and drags to the logic.
#include "splitdisplay/LogView.h"

#include "controls/ControlUnits.h"
#include "platform/TextCodec.h"
#include "splitdisplay/SplitDisplayController.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Paints the log from a stored list of drawings and turns mouse and drag events into controller
// calls. The logic works in twips and the widget in pixels, so sizes and positions are converted
// at this border with the current DPI. The controller first sets the font and measures texts, then
// hands over a picture, which is kept and replayed at every repaint with the highlight and drop
// marker inverted on top. The view registers itself with the controller on construction and
// withdraws on destruction.
LogView::LogView(SplitDisplayController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_font(ControlUnits::MakeFont("Arial", 12)) {
    setObjectName("picLog");
    setAcceptDrops(true);
    m_controller.SetLogView(this);
}

LogView::~LogView() {
    // The wait cursor belongs to the whole application, so one still set here would outlast the
    // view.
    ShowWaitCursor(false);
    // Another view may have registered since; only this view's own registration is withdrawn.
    if (m_controller.LogView() == this) {
        m_controller.SetLogView(nullptr);
    }
}

double LogView::Dpi() const {
    // A DPI of zero or less would spoil every conversion, so 96 stands in, at which one pixel is
    // 15 twips.
    const int dpi = logicalDpiY();
    return dpi > 0 ? dpi : 96.0;
}

int32_t LogView::ToTwips(int32_t pixels) const {
    return ControlUnits::PixelsToTwips(pixels, Dpi());
}

int32_t LogView::ToPixels(int32_t twips) const {
    return ControlUnits::TwipsToPixels(twips, Dpi());
}

QRect LogView::TimeColumn() const {
    return QRect(0, 0, std::min(width(), ToPixels(LogViewModel::TitleLeft)), height());
}

QRect LogView::CartColumn() const {
    // The column is as wide as five digits in the current font plus the inset, so it moves when
    // the font changes. In a view narrower than that, it starts at 0 and covers the full width.
    const int32_t wide = ToPixels(LogViewModel::LargeReferenceInset + TextWidth("00000"));
    const int left = std::max(0, width() - wide);
    return QRect(left, 0, width() - left, height());
}

int32_t LogView::ScaleWidth() const {
    return ToTwips(width());
}

int32_t LogView::ScaleHeight() const {
    return ToTwips(height());
}

void LogView::SetLogFont(const std::string& name, int16_t size) {
    // Every drawing sets the font again: the widths kept stand while it stays the same, and go
    // with a font that differs (the large font switched on or off), where every text is wider
    // or narrower.
    const QFont font = ControlUnits::MakeFont(name, size);
    if (font == m_font) {
        return;
    }
    m_font = font;
    m_widths.clear();
}

int32_t LogView::TextWidth(const std::string& text) const {
    constexpr std::size_t kMostWidthsKept = 4096;
    // The cache is keyed by text alone, so whatever else affects a width must empty it: the font
    // in SetLogFont, the DPI here.
    if (const double dpi = Dpi(); dpi != m_widthsDpi) {
        m_widths.clear();
        m_widthsDpi = dpi;
    }
    if (const auto known = m_widths.find(text); known != m_widths.end()) {
        return known->second;
    }
    // At 4096 entries the whole cache is dropped rather than single entries, which bounds its
    // memory at the price of measuring again.
    if (m_widths.size() >= kMostWidthsKept) {
        m_widths.clear();
    }
    const int32_t width = ToTwips(QFontMetrics(m_font, this).horizontalAdvance(TextCodec::ToQString(text)));
    m_widths.emplace(text, width);
    return width;
}

int32_t LogView::TextHeight(const std::string& /*text*/) const {
    // Texts are single lines: every one is a line of the font high.
    return ToTwips(QFontMetrics(m_font, this).height());
}

void LogView::ShowPicture(const LogPicture& picture) {
    // The picture is copied, so repaints do not depend on the caller's object staying alive.
    m_picture = picture;
    m_highlightTop = m_highlightBottom = -1;
    m_dropMarkerY = -1;
    update();
}

void LogView::ShowHighlight(int32_t top, int32_t bottom) {
    m_highlightTop = top;
    m_highlightBottom = bottom;
    update();
}

QRect LogView::HighlightRect() const {
    if (m_highlightTop < 0) {
        return {};
    }
    // A QRect built from two points includes both, hence width() - 1. This area spans the full
    // width, while the painted frame is inset at both sides.
    return {QPoint(0, ToPixels(m_highlightTop)), QPoint(width() - 1, ToPixels(m_highlightBottom))};
}

void LogView::ShowDropMarker(int32_t y) {
    m_dropMarkerY = y;
    update();
}

void LogView::ShowWaitCursor(bool waiting) {
    // Qt stacks override cursors. Without this check, two calls with true would need two restores,
    // and a restore without a matching set could remove a cursor set elsewhere.
    if (waiting == m_waiting) {
        return;
    }
    m_waiting = waiting;
    if (waiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

QFont LogView::PictureFont() const {
    // The picture carries the font it was laid out with, so its texts keep their fit even if
    // SetLogFont has been called since. A picture that names no font uses the current one.
    return m_picture.FontName.empty() ? m_font
                                      : ControlUnits::MakeFont(m_picture.FontName, m_picture.FontSize);
}

std::vector<IDrawnTexts::DrawnText> LogView::TextsDrawn() const {
    // Font, position and text conversion match those in paintEvent, so the rectangles lie where
    // the texts are painted.
    const QFontMetrics metrics(PictureFont(), this);
    std::vector<DrawnText> texts;
    for (const LogDrawing& drawing : m_picture.Drawings) {
        if (drawing.What == LogDrawing::Kind::Text && !drawing.Text.empty()) {
            const QString text = TextCodec::ToQString(drawing.Text);
            texts.push_back({QRect(ToPixels(drawing.X1), ToPixels(drawing.Y1),
                                   metrics.horizontalAdvance(text), metrics.height()),
                             text});
        }
    }
    return texts;
}

void LogView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), ControlUnits::ToQColor(m_picture.BackColour));
    const QFont font = PictureFont();
    painter.setFont(font);
    // drawText expects the baseline, whereas a drawing's Y1 is the top of its text; adding the
    // ascent converts one to the other.
    const int ascent = QFontMetrics(font, this).ascent();
    for (const LogDrawing& drawing : m_picture.Drawings) {
        const QPoint first(ToPixels(drawing.X1), ToPixels(drawing.Y1));
        const QPoint second(ToPixels(drawing.X2), ToPixels(drawing.Y2));
        switch (drawing.What) {
        case LogDrawing::Kind::Box: {
            // Normalizing allows corners given in either order. The whole box is filled with the
            // edge colour, then the inside shrunk by one pixel on each side: a 10 x 6 box gets an
            // 8 x 4 inside. At 2 pixels or less in either direction only the edge colour remains.
            const QRect box = QRect(first, second).normalized();
            painter.fillRect(box, ControlUnits::ToQColor(drawing.Edge));
            if (box.width() > 2 && box.height() > 2) {
                painter.fillRect(box.adjusted(1, 1, -1, -1), ControlUnits::ToQColor(drawing.Colour));
            }
            break;
        }
        case LogDrawing::Kind::Line:
            // A pen of width 0 draws one pixel wide whatever the painter's scaling.
            painter.setPen(QPen(ControlUnits::ToQColor(drawing.Colour), 0));
            painter.drawLine(first, second);
            break;
        case LogDrawing::Kind::Text:
            painter.setPen(ControlUnits::ToQColor(drawing.Colour));
            painter.drawText(first.x(), first.y() + ascent, TextCodec::ToQString(drawing.Text));
            break;
        }
    }
    // The overlays invert what lies under them, so they show on every row colour.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // This mode ignores the source colour, so the black passed below has no effect on the result.
    // It stays set for the rest of the painting, so ordinary drawing has to come before it.
    const int left = ToPixels(15);
    const int right = ToPixels(ScaleWidth() - 20);
    if (m_highlightTop >= 0) {
        // A frame, not a filled row: an inverted row turned black on red into white on cyan,
        // which cannot be read.
        const QRect row(QPoint(left, ToPixels(m_highlightTop)), QPoint(right, ToPixels(m_highlightBottom)));
        constexpr int kFrame = 3;
        // The four strips must not overlap, since inverting a pixel twice restores it. Top and
        // bottom take the full width and the sides leave out 3 pixels at each end: a row 20 pixels
        // high gets sides of 14.
        painter.fillRect(QRect(row.left(), row.top(), row.width(), kFrame), Qt::black);
        painter.fillRect(QRect(row.left(), row.bottom() - kFrame + 1, row.width(), kFrame), Qt::black);
        painter.fillRect(QRect(row.left(), row.top() + kFrame, kFrame, row.height() - 2 * kFrame), Qt::black);
        painter.fillRect(
            QRect(row.right() - kFrame + 1, row.top() + kFrame, kFrame, row.height() - 2 * kFrame),
            Qt::black);
    }
    if (m_dropMarkerY >= 0) {
        const int y = ToPixels(m_dropMarkerY);
        painter.fillRect(QRect(QPoint(left, y - 1), QPoint(right, y + 1)), Qt::black);
    }
}

void LogView::mousePressEvent(QMouseEvent* event) {
    int32_t button = 0;
    switch (event->button()) {
    case Qt::LeftButton:
        button = 1;
        break;
    case Qt::RightButton:
        button = SplitDisplayController::RightButton;
        break;
    case Qt::MiddleButton:
        button = 4;
        break;
    default:
        break;
    }
    // Buttons other than these three are still reported, as 0.
    m_controller.picLog_MouseDown(button, ToTwips(static_cast<int32_t>(std::lround(event->position().y()))));
}

void LogView::DragOver(QDragMoveEvent* event) {
    const QMimeData* data = event->mimeData();
    const bool hasText = data != nullptr && data->hasText();
    // The text is remembered at each enter and move because dragLeaveEvent has to pass it on
    // again.
    m_dragHasText = hasText;
    m_dragText = hasText ? TextCodec::FromQString(data->text()) : std::string();
    const int32_t effect =
        m_controller.Drop.DragOver(m_dragHasText, m_dragText, ToTwips(event->position().toPoint().y()), 0);
    if (effect == MediaDrop::EffectCopy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void LogView::dragEnterEvent(QDragEnterEvent* event) {
    DragOver(event);
    // Text keeps the moves coming, whatever this point allows: a later row may take it.
    if (event->mimeData() != nullptr && event->mimeData()->hasText()) {
        event->accept();
    }
}

void LogView::dragMoveEvent(QDragMoveEvent* event) {
    // The answer is worked out afresh at each move, so acceptance can change from row to row.
    DragOver(event);
}

void LogView::dragLeaveEvent(QDragLeaveEvent* event) {
    // The leave carries no data of its own: the drag's text is the one it brought in.
    m_controller.Drop.DragOver(m_dragHasText, m_dragText, 0, MediaDrop::StateLeave);
    // Cleared only after the call above, which still reads both members.
    m_dragHasText = false;
    m_dragText.clear();
    event->accept();
}

void LogView::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    const bool hasText = data != nullptr && data->hasText();
    const std::string text = hasText ? TextCodec::FromQString(data->text()) : std::string();
    const int32_t effect =
        m_controller.Drop.DragDrop(hasText, text, ToTwips(event->position().toPoint().y()));
    // The drop action tells the drag's source how it ended, so a refused drop is reported as
    // ignored and not as a copy.
    if (effect == MediaDrop::EffectCopy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}
