/*
 * Paints the picture asked for in the given colour on a clear 16 by 16 pixmap and hands it back as
 * an icon. One pen and one brush are set before the switch and shared by its cases; a case that
 * needs others replaces them, so a new picture starts with a round-capped two-pixel pen and a
 * filled brush. Coordinates are pixels of that square, y growing downwards.
 */
#include "controls/ButtonGlyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace ButtonGlyphs {

QIcon Draw(Glyph glyph, const QColor& colour) {
    constexpr int size = 16;
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(colour);
    switch (glyph) {
    case Glyph::Browse:
        for (const int x : {3, 8, 13}) {
            painter.drawEllipse(QPointF(x, 11), 1.0, 1.0);
        }
        break;
    case Glyph::Add:
        painter.drawLine(QPointF(8, 3), QPointF(8, 13));
        painter.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case Glyph::Remove:
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Glyph::Up:
        // Without an outline the triangle keeps these corners; the two-pixel pen would widen it.
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF({QPointF(8, 3), QPointF(14, 12), QPointF(2, 12)}));
        break;
    case Glyph::Down:
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(14, 4), QPointF(8, 13)}));
        break;
    case Glyph::Print:
        // The printer's body, the sheet going in at the top and the printed one coming out.
        painter.setPen(QPen(colour, 1.0));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(4.5, 1.5, 7, 5));
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(1.5, 6.5, 13, 5), 1, 1);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(4.5, 9.5, 7, 5));
        painter.drawLine(QPointF(6, 12), QPointF(10, 12));
        break;
    }
    // The painter lets go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(picture);
}

} // namespace ButtonGlyphs
