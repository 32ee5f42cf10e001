// Twips and pixels, Windows font names and installed fonts, &HBBGGRR and QColor.
#include "controls/ControlUnits.h"

#include "platform/TextCodec.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace ControlUnits {

int32_t TwipsToPixels(double twips, double dotsPerInch) {
    return static_cast<int32_t>(std::nearbyint(twips * dotsPerInch / TwipsPerInch));
}

int32_t PixelsToTwips(double pixels, double dotsPerInch) {
    if (!(dotsPerInch > 0)) {
        return 0;
    }
    return static_cast<int32_t>(std::nearbyint(pixels * TwipsPerInch / dotsPerInch));
}

QString FontFamily(const std::string& windowsName) {
    const QString name = TextCodec::ToQString(windowsName).trimmed();
    if (name.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Liberation Sans");
    }
    if (name.compare(QStringLiteral("Tahoma"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("DejaVu Sans");
    }
    return name;
}

QFont MakeFont(const std::string& windowsName, int32_t pointSize, bool bold) {
    QFont font(FontFamily(windowsName));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

QColor ToQColor(int32_t colour) {
    const auto value = static_cast<uint32_t>(colour);
    if ((value & 0x80000000u) != 0) {
        const QPalette palette = QGuiApplication::palette();
        switch (value & 0xFFu) {
        case 5:
            return palette.color(QPalette::Base);
        case 8:
            return palette.color(QPalette::Text);
        case 15:
            return palette.color(QPalette::Button);
        case 18:
            return palette.color(QPalette::ButtonText);
        case 21:
            return palette.color(QPalette::Dark);
        case 22:
            return palette.color(QPalette::Light);
        default:
            return palette.color(QPalette::Window);
        }
    }
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

int32_t FromQColor(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

} // namespace ControlUnits
