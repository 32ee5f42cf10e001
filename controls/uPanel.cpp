// A 3-D panel with a centred caption that reports its press, release and click.
#include "controls/uPanel.h"

#include "controls/ControlUnits.h"
#include "platform/TextCodec.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

uPanel::uPanel(QWidget* parent) : QWidget(parent), m_backColour(ControlUnits::SystemButtonFace) {}

void uPanel::SetCaption(const std::string& caption) {
    SetCaptionText(TextCodec::ToQString(caption));
}

// SetCaption ends here too, so an unchanged caption costs no repaint whichever way it is given.
void uPanel::SetCaptionText(const QString& caption) {
    if (m_caption == caption) {
        return;
    }
    m_caption = caption;
    update();
}

void uPanel::SetBackColour(int32_t colour) {
    if (m_backColour == colour) {
        return;
    }
    m_backColour = colour;
    update();
}

void uPanel::SetSunken(bool sunken) {
    if (m_sunken == sunken) {
        return;
    }
    m_sunken = sunken;
    update();
}

void uPanel::SetAlignment(Qt::Alignment alignment) {
    if (m_alignment == alignment) {
        return;
    }
    m_alignment = alignment;
    update();
}

// Measures with the area and flags paintEvent draws with. Words too long for the panel can measure
// larger than it, hence the cut to the panel's own rectangle.
QRect uPanel::CaptionRect() const {
    if (m_caption.isEmpty()) {
        return {};
    }
    return QFontMetrics(font()).boundingRect(CaptionArea(), CaptionFlags(), m_caption).intersected(rect());
}

QRect uPanel::CaptionArea() const {
    // A 100 by 20 panel leaves its caption 94 by 18, inside the frame lines.
    return rect().adjusted(3, 1, -3, -1);
}

int uPanel::CaptionFlags() const {
    return static_cast<int>(m_alignment) | Qt::TextWordWrap;
}

void uPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor face = ControlUnits::ToQColor(m_backColour);
    const QRect area = rect();
    painter.fillRect(area, face);
    // Holding the button down borrows the sunken look without touching m_sunken, so on release the
    // panel returns to whatever SetSunken chose.
    const bool sunken = m_sunken || m_down;
    const QColor light = face.lighter(140);
    const QColor dark = face.darker(160);
    const QRect edge = area.adjusted(0, 0, -1, -1);
    painter.setPen(sunken ? dark : light);
    painter.drawLine(edge.topLeft(), edge.topRight());
    painter.drawLine(edge.topLeft(), edge.bottomLeft());
    painter.setPen(sunken ? light : dark);
    painter.drawLine(edge.bottomLeft(), edge.bottomRight());
    painter.drawLine(edge.topRight(), edge.bottomRight());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(CaptionArea(), CaptionFlags(), m_caption);
}

void uPanel::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to QWidget, which ignores them so that the parent may have them; the left
    // press is kept here, and Qt then sends its release here as well.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_down = true;
    update();
    if (Pressed) {
        Pressed();
    }
}

void uPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A left release counts only after a press this panel took itself.
    if (event->button() != Qt::LeftButton || !m_down) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the callbacks, so a repaint they cause already shows the panel released.
    m_down = false;
    update();
    if (Released) {
        Released();
    }
    // A release outside the panel still raises Released but not Clicked. The panel is used again
    // after Released returns, so that handler must not delete it.
    if (rect().contains(event->position().toPoint()) && Clicked) {
        Clicked();
    }
}
