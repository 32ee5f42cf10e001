// The clock strip along the main window's foot.
#include "controls/uClockStrip.h"

#include "controls/ControlUnits.h"

#include <QFontMetrics>
#include <QPainter>

#include <QTime>
#include <algorithm>

namespace {

constexpr int kMargin = 8;

} // namespace

uClockStrip::uClockStrip(QWidget* parent) : QWidget(parent), m_backColour(ControlUnits::SystemButtonFace) {
    m_tick.setInterval(500);
    QObject::connect(&m_tick, &QTimer::timeout, this, [this] { update(); });
    m_tick.start();
}

void uClockStrip::SetCaptionFont(const QFont& font) {
    m_captionFont = font;
    update();
}

void uClockStrip::SetSubtitleFont(const QFont& font) {
    m_subtitleFont = font;
    update();
}

void uClockStrip::SetTimeFont(const QFont& font) {
    m_timeFont = font;
    update();
}

void uClockStrip::SetCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void uClockStrip::SetSubtitle(const QString& subtitle) {
    m_subtitle = subtitle;
    update();
}

void uClockStrip::SetDropWidth(int32_t pixels) {
    m_dropWidth = pixels;
    update();
}

void uClockStrip::SetBackColour(int32_t colour) {
    m_backColour = colour;
    update();
}

int32_t uClockStrip::ReservedWidth() const {
    const QFontMetrics time(m_timeFont);
    const int32_t timeWidth = time.horizontalAdvance("00:00:00");
    return std::max(timeWidth, m_dropWidth) + 2 * kMargin;
}

void uClockStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ControlUnits::ToQColor(m_backColour));
    const int32_t reserved = ReservedWidth();
    const QRect timeArea(width() - reserved, 0, reserved, height());
    painter.setPen(palette().color(QPalette::WindowText));

    const QTime now = Now ? Now() : QTime::currentTime();
    painter.setFont(m_timeFont);
    const QFontMetrics timeMetrics(m_timeFont);
    const QRect figures = timeArea.adjusted(kMargin, kMargin, -kMargin, -height() / 3);
    painter.drawText(figures, Qt::AlignRight | Qt::AlignVCenter, now.toString("HH:mm:ss"));

    // The sweep: a bar under the figures that fills with the seconds of the minute.
    const int sweepLeft = timeArea.right() - kMargin - m_dropWidth;
    const QRect sweep(sweepLeft, figures.bottom() + 4, m_dropWidth, std::max(4, height() / 10));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(sweep.adjusted(0, 0, -1, -1));
    const int filled = sweep.width() * now.second() / 60;
    painter.fillRect(QRect(sweep.left() + 1, sweep.top() + 1, filled, sweep.height() - 2),
                     palette().color(QPalette::Highlight));

    const QRect words = timeArea.adjusted(kMargin, figures.bottom() + sweep.height() + 6, -kMargin, 0);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(m_captionFont);
    painter.drawText(words, Qt::AlignRight | Qt::AlignTop, m_caption);
    painter.setFont(m_subtitleFont);
    painter.drawText(words, Qt::AlignRight | Qt::AlignBottom, m_subtitle);
}

void uClockStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (Resized) {
        Resized();
    }
}
