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
    // The paint covers the whole strip, so nothing under it need be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_tick.setInterval(500);
    QObject::connect(&m_tick, &QTimer::timeout, this, [this] { Tick(); });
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

uClockStrip::TimePlaces uClockStrip::PlaceTime() const {
    TimePlaces places;
    const int32_t reserved = ReservedWidth();
    places.Area = QRect(width() - reserved, 0, reserved, height());
    places.Figures = places.Area.adjusted(kMargin, kMargin, -kMargin, -height() / 3);
    const int sweepLeft = places.Area.right() - kMargin - m_dropWidth;
    places.Sweep = QRect(sweepLeft, places.Figures.bottom() + 4, m_dropWidth, std::max(4, height() / 10));
    return places;
}

QTime uClockStrip::TimeNow() const {
    return Now ? Now() : QTime::currentTime();
}

void uClockStrip::Tick() {
    // The figures and the sweep change once a second: only a new second is painted, and only
    // the part the time keeps, not the strip the window lays its other contents over.
    const QTime now = TimeNow();
    if (QTime(now.hour(), now.minute(), now.second()) == m_shownSecond) {
        return;
    }
    update(PlaceTime().Area);
}

void uClockStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ControlUnits::ToQColor(m_backColour));
    const TimePlaces places = PlaceTime();
    const QRect& timeArea = places.Area;
    painter.setPen(palette().color(QPalette::WindowText));

    const QTime now = TimeNow();
    m_shownSecond = QTime(now.hour(), now.minute(), now.second());
    painter.setFont(m_timeFont);
    const QRect& figures = places.Figures;
    painter.drawText(figures, Qt::AlignRight | Qt::AlignVCenter, now.toString("HH:mm:ss"));

    // The sweep: a bar under the figures that fills with the seconds of the minute.
    const QRect& sweep = places.Sweep;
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
