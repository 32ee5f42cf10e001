// A flat push button that lights up under the mouse.
#include "controls/uHoverButton.h"

#include "controls/ControlUnits.h"
#include "platform/TextCodec.h"

#include <QPainter>

#include <algorithm>

namespace {

// The highlight of a playing group: a strong yellow, readable with black text.
constexpr int32_t kHighlightColour = 0x00FFFF;
// TextsDrawn measures with these flags and paintEvent draws with them; both must use the same ones
// or the reported box would not match the painted words.
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;

// The caption as painted: a line feed at its end starts an empty line, which would only push
// the caption up by half a line and could take it out of its area.
QString ShownCaption(QString caption) {
    // Only the end is trimmed: "A\nB\n\n" becomes "A\nB", its inner line break kept.
    while (caption.endsWith('\n')) {
        caption.chop(1);
    }
    return caption;
}

} // namespace

uHoverButton::uHoverButton(QWidget* parent)
    : QAbstractButton(parent), m_backColour(ControlUnits::SystemButtonFace) {
    setAttribute(Qt::WA_Hover);
}

void uHoverButton::SetCaption(const std::string& caption) {
    QString text = TextCodec::ToQString(caption);
    text.replace("\r\n", "\n");
    // The comparison comes after the CR LF replacement because the stored text has bare line
    // feeds; a caption of two lines would otherwise look changed on every call.
    if (text == this->text()) {
        return;
    }
    setText(text);
    update();
}

void uHoverButton::SetBackColour(int32_t colour) {
    if (m_backColour == colour) {
        return;
    }
    m_backColour = colour;
    update();
}

void uHoverButton::SetHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) {
        return;
    }
    m_highlighted = highlighted;
    update();
}

void uHoverButton::SetPicture(const QIcon& picture) {
    setIcon(picture);
    update();
}

void uHoverButton::SetCaptionMargins(const QMargins& margins) {
    if (margins == m_captionMargins) {
        return;
    }
    m_captionMargins = margins;
    update();
}

// Three pixels on each side are left for the frame before the margins come off: a 100 by 40 button
// with a bottom margin of 10 leaves 94 by 24.
QRect uHoverButton::CaptionArea() const {
    return rect().adjusted(3, 3, -3, -3).marginsRemoved(m_captionMargins);
}

// Measures the trimmed caption in the same area as paintEvent draws it, so the box follows the
// font, the size and the margins of the moment. A caption of nothing but line feeds gives an empty
// list.
std::vector<IDrawnTexts::DrawnText> uHoverButton::TextsDrawn() const {
    const QString caption = ShownCaption(text());
    if (caption.isEmpty()) {
        return {};
    }
    const QRect area = CaptionArea();
    return {{fontMetrics().boundingRect(area, kCaptionFlags, caption), caption}};
}

QSize uHoverButton::sizeHint() const {
    return {75, 25};
}

void uHoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor face = ControlUnits::ToQColor(m_highlighted ? kHighlightColour : m_backColour);
    // Being pressed takes precedence over hovering, and a disabled button does not lighten under
    // the mouse. Either shade is applied to the highlight colour as well when that is the face.
    if (isDown()) {
        face = face.darker(115);
    } else if (m_hover && isEnabled()) {
        face = face.lighter(110);
    }
    const QRect area = rect();
    painter.fillRect(area, face);

    // A raised 3-D frame, pressed in while down; two pixels wide when highlighted.
    const QColor light = face.lighter(140);
    const QColor dark = face.darker(160);
    const int frames = m_highlighted ? 2 : 1;
    // The second pass, for a highlighted button, draws the same frame one pixel further in.
    for (int i = 0; i < frames; ++i) {
        const QRect edge = area.adjusted(i, i, -1 - i, -1 - i);
        painter.setPen(isDown() ? dark : light);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        // Swapping the two pens is what makes the frame look pressed in. The lower and right lines
        // come last and so take the corners they share with the others.
        painter.setPen(isDown() ? light : dark);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    }

    if (text().isEmpty() && !icon().isNull()) {
        const QRect inner = area.adjusted(3, 3, -3, -3);
        // Multiplying before dividing keeps the whole-number result: a 75 by 25 button has an
        // inner height of 19, and 19 * 2 / 3 gives a picture side of 12.
        const int side = std::min(inner.width(), inner.height()) * 2 / 3;
        const QRect box(inner.center().x() - side / 2 + 1, inner.center().y() - side / 2 + 1, side, side);
        icon().paint(&painter, box, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        return;
    }
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(CaptionArea(), kCaptionFlags, ShownCaption(text()));
}

// Sets the flag paintEvent reads for the lighter face; leaveEvent clears it. Both still pass the
// event on to the base button.
void uHoverButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void uHoverButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
