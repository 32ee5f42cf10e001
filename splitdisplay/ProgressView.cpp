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
    painter.setPen(ControlUnits::ToQColor(ControlUnits::SystemWindowText));
    const QFontMetrics metrics(m_font, this);
    const int top = ToPixels(m_picture.TextTop) + metrics.ascent();
    if (!m_picture.LeftText.empty()) {
        painter.drawText(ToPixels(ProgressPicture::TextMargin), top,
                         TextCodec::ToQString(m_picture.LeftText));
    }
    if (!m_picture.RightText.empty()) {
        const QString text = TextCodec::ToQString(m_picture.RightText);
        painter.drawText(ToPixels(m_picture.RightTextEnd) - metrics.horizontalAdvance(text), top, text);
    }
}
