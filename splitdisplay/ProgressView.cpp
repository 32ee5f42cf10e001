// The player tiles' progress bar widget: paints the bar's picture.
#include "splitdisplay/ProgressView.h"

#include "controls/ControlUnits.h"
#include "platform/TextCodec.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// A height that takes in every row of the bar.
constexpr int kAllRows = 1 << 16;

} // namespace

ProgressView::ProgressView(QWidget* parent)
    : QWidget(parent), m_font(ControlUnits::MakeFont("Arial", 12, true)) {
    // The paint covers the whole bar, so nothing under it need be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double ProgressView::Dpi() const {
    // Read from the screen once: every tick converts the bar's size and parts with it.
    if (m_dpi <= 0) {
        const int dpi = logicalDpiX();
        m_dpi = dpi > 0 ? dpi : 96.0;
    }
    return m_dpi;
}

bool ProgressView::event(QEvent* event) {
    // On another screen, or in another window, the pixels may be of another size.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::Show) {
        const double before = m_dpi;
        m_dpi = 0;
        if (before > 0 && Dpi() != before) {
            PlaceTexts();
            update();
        }
    }
    return QWidget::event(event);
}

int32_t ProgressView::ToTwips(double pixels) const {
    return ControlUnits::PixelsToTwips(pixels, Dpi());
}

int32_t ProgressView::ToPixels(double twips) const {
    return ControlUnits::TwipsToPixels(twips, Dpi());
}

ProgressView::PlacedText ProgressView::PlaceText(const std::string& text, bool alignRight,
                                                 int32_t edge) const {
    PlacedText placed;
    if (text.empty()) {
        return placed;
    }
    placed.Text = TextCodec::ToQString(text);
    const QFontMetrics metrics(m_font, this);
    const int advance = metrics.horizontalAdvance(placed.Text);
    placed.X = alignRight ? ToPixels(edge) - advance : ToPixels(edge);
    // The ink may stand out of the advance (bearings, antialiasing): a pixel of room each
    // side, and every row, whatever height the bar has or will have.
    const QRect ink = metrics.boundingRect(placed.Text).translated(placed.X, 0);
    const int left = std::min(ink.left(), placed.X) - 1;
    const int right = std::max(ink.right(), placed.X + advance) + 1;
    placed.Box = QRect(left, 0, right - left + 1, kAllRows);
    return placed;
}

QRect ProgressView::RightTextArea() const {
    const int end = width() - ToPixels(ProgressPicture::TextMargin);
    const int sample = QFontMetrics(m_font, this).horizontalAdvance(QStringLiteral("00:00"));
    const int left = std::min(end - sample, m_right.Text.isEmpty() ? end : m_right.Box.left());
    return QRect(QPoint(std::max(0, left), 0), QPoint(std::max(0, end), height() - 1));
}

void ProgressView::PlaceTexts() {
    m_left = PlaceText(m_picture.LeftText, false, ProgressPicture::TextMargin);
    m_right = PlaceText(m_picture.RightText, true, m_picture.RightTextEnd);
}

QRegion ProgressView::ChangedRegion(const ProgressPicture& next, const PlacedText& nextLeft,
                                    const PlacedText& nextRight) const {
    const ProgressPicture& shown = m_picture;
    if (!shown.Drawn && !next.Drawn) {
        return {};
    }
    if (shown.Drawn != next.Drawn || shown.Width != next.Width || shown.Height != next.Height ||
        shown.PlayedColour != next.PlayedColour || shown.Marks != next.Marks ||
        shown.TextTop != next.TextTop) {
        return rect();
    }
    QRegion changed;
    const int shownPlayed = ToPixels(shown.Played);
    const int nextPlayed = ToPixels(next.Played);
    if (shownPlayed != nextPlayed) {
        // Both sides of the edge, the texts over it included, change between the two edges.
        const int from = std::min(shownPlayed, nextPlayed);
        const int to = std::max(shownPlayed, nextPlayed);
        changed += QRect(from, 0, to - from + 1, kAllRows);
    }
    if (m_left.Text != nextLeft.Text || m_left.X != nextLeft.X) {
        changed += m_left.Box;
        changed += nextLeft.Box;
    }
    if (m_right.Text != nextRight.Text || m_right.X != nextRight.X) {
        changed += m_right.Box;
        changed += nextRight.Box;
    }
    return changed;
}

void ProgressView::ShowPicture(const ProgressPicture& picture) {
    // A text laid out already keeps its place: laying out a text costs more than the rest of
    // a tick, and the texts change once a second at most.
    const PlacedText left = picture.LeftText == m_picture.LeftText
                                ? m_left
                                : PlaceText(picture.LeftText, false, ProgressPicture::TextMargin);
    const PlacedText right =
        picture.RightText == m_picture.RightText && picture.RightTextEnd == m_picture.RightTextEnd
            ? m_right
            : PlaceText(picture.RightText, true, picture.RightTextEnd);
    const QRegion changed = ChangedRegion(picture, left, right);
    m_picture = picture;
    m_left = left;
    m_right = right;
    if (!changed.isEmpty()) {
        update(changed);
    }
}

void ProgressView::SetTextFont(const QFont& font) {
    m_font = font;
    PlaceTexts();
    update();
}

int32_t ProgressView::TextColourOn(int32_t background) {
    const int32_t text = ControlUnits::SystemWindowText;
    if (ControlUnits::ContrastRatio(text, background) >= ControlUnits::ReadableContrast) {
        return text;
    }
    // A shade that only just reads (grey on the dark blue of a long item) is hard to make out
    // across a studio: where the window text does not read, black or white, whichever stands
    // out more.
    const int32_t black = ProgressPicture::Black;
    const int32_t white = ProgressPicture::White;
    return ControlUnits::ContrastRatio(black, background) >= ControlUnits::ContrastRatio(white, background)
               ? black
               : white;
}

int32_t ProgressView::CachedTextColourOn(int32_t background) {
    const auto found = m_textColours.find(background);
    if (found != m_textColours.end()) {
        return found->second;
    }
    const int32_t colour = TextColourOn(background);
    m_textColours[background] = colour;
    return colour;
}

void ProgressView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The system colours the texts are read against may have changed with the palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_textColours.clear();
    }
}

void ProgressView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), ControlUnits::ToQColor(ControlUnits::SystemWindow));
    if (!m_picture.Drawn) {
        return;
    }
    const int height = ToPixels(m_picture.Height);
    const int played = ToPixels(m_picture.Played);
    const int right = ToPixels(m_picture.Width);
    painter.fillRect(QRect(QPoint(played, 0), QPoint(right, height)),
                     ControlUnits::ToQColor(ProgressPicture::ButtonFace));
    if (m_picture.Played > 0) {
        painter.fillRect(QRect(0, 0, played, height + 1), ControlUnits::ToQColor(m_picture.PlayedColour));
    }
    // A mark one twip wide still shows: it is at least a pixel. It stops short of the texts:
    // a mark through a figure of the time left ("0:2|0") made it unreadable.
    if (!m_picture.Marks.empty()) {
        QRegion free(rect());
        for (const PlacedText* text : {&m_left, &m_right}) {
            if (!text->Text.isEmpty()) {
                free -= text->Box;
            }
        }
        painter.save();
        painter.setClipRegion(free, Qt::IntersectClip);
        for (int32_t mark : m_picture.Marks) {
            painter.fillRect(QRect(ToPixels(mark), 0, 1, height + 1),
                             ControlUnits::ToQColor(ProgressPicture::Black));
        }
        painter.restore();
    }
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font, this);
    const int top = ToPixels(m_picture.TextTop) + metrics.ascent();
    const QColor playedText = ControlUnits::ToQColor(CachedTextColourOn(m_picture.PlayedColour));
    const QColor restText = ControlUnits::ToQColor(CachedTextColourOn(ProgressPicture::ButtonFace));
    // A text over both parts is drawn twice, each part clipped to its own side and in a shade
    // that reads on it: black on the dark blue of a long item could not be read. A text
    // outside the part being repainted is not laid out at all.
    const auto drawText = [&](const PlacedText& text) {
        if (text.Text.isEmpty() || !event->rect().intersects(text.Box)) {
            return;
        }
        painter.save();
        painter.setClipRect(QRect(0, 0, played, height + 1));
        painter.setPen(playedText);
        painter.drawText(text.X, top, text.Text);
        painter.setClipRect(QRect(QPoint(played, 0), QPoint(width(), height + 1)));
        painter.setPen(restText);
        painter.drawText(text.X, top, text.Text);
        painter.restore();
    };
    drawText(m_left);
    drawText(m_right);
}
