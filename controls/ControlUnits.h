// The conversions between the program's drawing units and Qt's: twips and pixels, the
// Windows font names and the fonts installed here, &HBBGGRR colour values and QColor.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <string>

namespace ControlUnits {

// Twips in one inch: positions and sizes in the windows' logic are twips.
constexpr int32_t TwipsPerInch = 1440;

// pixels = twips x dots per inch / 1440 (15 twips a pixel at 96 dpi), rounded to the nearest
// pixel, halves to the even one.
int32_t TwipsToPixels(double twips, double dotsPerInch);
// The other way round, rounded to the nearest twip.
int32_t PixelsToTwips(double pixels, double dotsPerInch);

// The family installed here for a Windows font name: "Arial" is Liberation Sans and "Tahoma"
// DejaVu Sans (the same widths and heights, so texts fit and rows line up as designed);
// letter case does not matter; any other name is taken as it is.
QString FontFamily(const std::string& windowsName);
// The font of that Windows name in points, plain or bold.
QFont MakeFont(const std::string& windowsName, int32_t pointSize, bool bold = false);

// Colour values 0x00BBGGRR (red in the lowest byte). A value with the high bit set is a
// system colour (its low byte the role: 5 window, 8 window text, 15 button face, 18 button
// text, 21 3-D shadow, 22 3-D highlight), taken from the application's palette.
constexpr int32_t SystemWindow = static_cast<int32_t>(0x80000005);
constexpr int32_t SystemWindowText = static_cast<int32_t>(0x80000008);
constexpr int32_t SystemButtonFace = static_cast<int32_t>(0x8000000F);
constexpr int32_t SystemButtonText = static_cast<int32_t>(0x80000012);
constexpr int32_t System3DShadow = static_cast<int32_t>(0x80000015);
constexpr int32_t System3DHighlight = static_cast<int32_t>(0x80000016);
QColor ToQColor(int32_t colour);
int32_t FromQColor(const QColor& colour);

// The contrast ratio of two colours (1 to 21) by their relative luminance in sRGB, the measure
// a text must pass against its background to be read: ReadableContrast for ordinary text.
constexpr double ReadableContrast = 4.5;
double ContrastRatio(int32_t first, int32_t second);
// The text colour as it is if it reads on the background, else the nearest darker shade of its
// hue that does (or lighter, on a dark background), so a red text stays red where it can.
int32_t ReadableOn(int32_t text, int32_t background);

} // namespace ControlUnits
