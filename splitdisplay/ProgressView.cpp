// The player tiles' progress bar widget: paints the bar's picture.
#include "splitdisplay/ProgressView.h"

#include "controls/ControlUnits.h"
#include "platform/TextCodec.h"

#include <QFontMetrics>
#include <QPainter>

ProgressView::ProgressView(QWidget* parent)
    : QWidget(parent), m_font(ControlUnits::MakeFont("Arial", 12, true)) {}

double ProgressView::Dpi() const {
    const int dpi = logicalDpiX();
    return dpi > 0 ? dpi : 96.0;
}

int32_t ProgressView::ToTwips(double pixels) const {
    return ControlUnits::PixelsToTwips(pixels, Dpi());
}

int32_t ProgressView::ToPixels(double twips) const {
    return ControlUnits::TwipsToPixels(twips, Dpi());
}

void ProgressView::ShowPicture(const ProgressPicture& picture) {
    m_picture = picture;
    update();
}

void ProgressView::SetTextFont(const QFont& font) {
    m_font = font;
    update();
}

int32_t ProgressView::TextColourOn(int32_t background) {
    return ControlUnits::ReadableOn(ControlUnits::SystemWindowText, background);
}

void ProgressView::paintEvent(QPaintEvent* /*event*/) {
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
    // A mark one twip wide still shows: it is at least a pixel.
    for (int32_t mark : m_picture.Marks) {
        painter.fillRect(QRect(ToPixels(mark), 0, 1, height + 1),
                         ControlUnits::ToQColor(ProgressPicture::Black));
    }
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font, this);
    const int top = ToPixels(m_picture.TextTop) + metrics.ascent();
    // A text over both parts is drawn twice, each part clipped to its own side and in a shade
    // that reads on it: black on the dark blue of a long item could not be read.
    const auto drawText = [&](int x, const QString& text) {
        painter.save();
        painter.setClipRect(QRect(0, 0, played, height + 1));
        painter.setPen(ControlUnits::ToQColor(TextColourOn(m_picture.PlayedColour)));
        painter.drawText(x, top, text);
        painter.setClipRect(QRect(QPoint(played, 0), QPoint(width(), height + 1)));
        painter.setPen(ControlUnits::ToQColor(TextColourOn(ProgressPicture::ButtonFace)));
        painter.drawText(x, top, text);
        painter.restore();
    };
    if (!m_picture.LeftText.empty()) {
        drawText(ToPixels(ProgressPicture::TextMargin), TextCodec::ToQString(m_picture.LeftText));
    }
    if (!m_picture.RightText.empty()) {
        const QString text = TextCodec::ToQString(m_picture.RightText);
        drawText(ToPixels(m_picture.RightTextEnd) - metrics.horizontalAdvance(text), text);
    }
}
