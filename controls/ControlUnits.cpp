// Twips and pixels, Windows font names and installed fonts, &HBBGGRR and QColor.
#include "controls/ControlUnits.h"

#include "platform/TextCodec.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace ControlUnits {

int32_t TwipsToPixels(double twips, double dotsPerInch) {
    // Halves follow the default rounding mode: at 96 dpi both 22.5 twips (1.5 pixels) and 37.5
    // twips (2.5 pixels) give 2.
    return static_cast<int32_t>(std::nearbyint(twips * dotsPerInch / TwipsPerInch));
}

int32_t PixelsToTwips(double pixels, double dotsPerInch) {
    // The negated test also catches a NaN resolution, which "<= 0" would let through to the
    // division.
    if (!(dotsPerInch > 0)) {
        return 0;
    }
    return static_cast<int32_t>(std::nearbyint(pixels * TwipsPerInch / dotsPerInch));
}

QString FontFamily(const std::string& windowsName) {
    // Trimmed first, so that a padded " arial " is still mapped; other names come back trimmed
    // too.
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
        // A role without a case of its own gets the window colour.
        default:
            return palette.color(QPalette::Window);
        }
    }
    // 0x000080FF gives red 255, green 128, blue 0; bits 24 to 30 are ignored.
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

int32_t FromQColor(const QColor& colour) {
    // Alpha is dropped and the high bit stays clear, so the result is never read as a system
    // colour.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

} // namespace ControlUnits

namespace ControlUnits {

namespace {

double Linear(int channel) {
    const double value = channel / 255.0;
    // Undoes the sRGB curve: a straight piece near black, a power above it; 0 stays 0 and 255
    // becomes 1.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    return 0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) + 0.0722 * Linear(colour.blue());
}

double Ratio(const QColor& first, const QColor& second) {
    const double a = Luminance(first);
    const double b = Luminance(second);
    // The order of the two does not matter. The 0.05 keeps black from dividing by zero: white on
    // black is 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

double ContrastRatio(int32_t first, int32_t second) {
    return Ratio(ToQColor(first), ToQColor(second));
}

int32_t ReadableOn(int32_t text, int32_t background) {
    const QColor back = ToQColor(background);
    const QColor start = ToQColor(text);
    if (Ratio(start, back) >= ReadableContrast) {
        // The value is returned untouched, so a system colour that reads stays a system colour.
        return text;
    }
    // Black and white pass on every background one of them is far from; the way that can
    // reach the ratio is towards the one that contrasts most.
    const bool darker = Ratio(Qt::black, back) >= Ratio(Qt::white, back);
    // Goes from the text colour in steps of 1/255, so the first shade that passes is the nearest.
    // Pure red on white has a ratio of about 4.0; step 17 brings its red to 238 and the ratio to
    // about 4.53, and that shade is returned.
    for (int step = 1; step <= 255; ++step) {
        const double f = step / 255.0;
        const auto mix = [&](int channel) {
            return static_cast<int>(
                std::lround(darker ? channel * (1.0 - f) : channel + (255 - channel) * f));
        };
        const QColor shade(mix(start.red()), mix(start.green()), mix(start.blue()));
        if (Ratio(shade, back) >= ReadableContrast) {
            return FromQColor(shade);
        }
    }
    return FromQColor(darker ? QColor(Qt::black) : QColor(Qt::white));
}

} // namespace ControlUnits
