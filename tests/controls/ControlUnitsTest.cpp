// Twips and pixels, the fonts that stand for the Windows fonts, and &HBBGGRR colours.
#include "controls/ControlUnits.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace ControlUnits;

// An inch holds 1440 twips, so the pixel count is twips * dpi / 1440: 1440 twips at 144 dpi give
// 144 pixels, and 10 give 1.
TEST(ControlUnitsTest, TwipsBecomePixelsAtTheScreensDotsPerInch) {
    struct Case {
        double twips;
        double dpi;
        int32_t pixels;
    };
    // Halves go to the even neighbour: 7.5 twips at 96 dpi are 0.5 pixel and give 0, while 22.5
    // are 1.5 and give 2. Rounding halves up would turn the first into 1.
    for (const Case& c : {Case{1440, 96, 96}, Case{15, 96, 1}, Case{7.5, 96, 0}, Case{22.5, 96, 2},
                          Case{-15, 96, -1}, Case{1440, 144, 144}, Case{10, 144, 1}, Case{0, 96, 0}}) {
        EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
    }
    EXPECT_EQ(PixelsToTwips(1, 96), 15);
    EXPECT_EQ(PixelsToTwips(400, 96), 6000);
    EXPECT_EQ(PixelsToTwips(1, 144), 10);
    // A dpi of 0 gives 0 twips instead of a division by zero.
    EXPECT_EQ(PixelsToTwips(5, 0), 0);
}

TEST(ControlUnitsTest, WindowsFontNamesMapToTheirMetricTwins) {
    EXPECT_EQ(FontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(FontFamily("ARIAL"), "Liberation Sans");
    EXPECT_EQ(FontFamily("Tahoma"), "DejaVu Sans");
    EXPECT_EQ(FontFamily("Courier New"), "Courier New");
    const QFont font = MakeFont("Arial", 16, true);
    EXPECT_EQ(font.pointSize(), 16);
    EXPECT_TRUE(font.bold());
    // The installed font is the one asked for (scripts/install-deps brings it).
    EXPECT_EQ(QFontInfo(MakeFont("Arial", 12)).family(), "Liberation Sans");
    // QFontInfo reports the font Qt matched, not the one requested, so this fails where the family
    // is not installed.
    EXPECT_EQ(QFontInfo(MakeFont("Tahoma", 12)).family(), "DejaVu Sans");
}

TEST(ControlUnitsTest, ColoursKeepRedInTheLowestByte) {
    // 0x1010FF splits into blue 10, green 10 and red FF, the reverse of QColor's argument order.
    EXPECT_EQ(ToQColor(0x1010FF), QColor(0xFF, 0x10, 0x10));
    EXPECT_EQ(ToQColor(0xC0FFFF), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(ToQColor(0), QColor(0, 0, 0));
    // 13740192: red A0, green A8, blue D1.
    EXPECT_EQ(ToQColor(13740192), QColor(0xA0, 0xA8, 0xD1));
    // The round trip alone would also pass if both directions swapped red and blue; the fixed
    // values above rule that out.
    for (int32_t colour : {0, 0xFF, 0xFF00, 0xFF0000, 0x123456, 0xFFFFFF}) {
        EXPECT_EQ(FromQColor(ToQColor(colour)), colour) << colour;
    }
    const QPalette palette = QGuiApplication::palette();
    // The expected system colours are read from the application's palette, so the check does not
    // depend on the theme in use.
    EXPECT_EQ(ToQColor(SystemButtonFace), palette.color(QPalette::Button));
    EXPECT_EQ(ToQColor(SystemButtonText), palette.color(QPalette::ButtonText));
    EXPECT_EQ(ToQColor(System3DShadow), palette.color(QPalette::Dark));
    EXPECT_EQ(ToQColor(System3DHighlight), palette.color(QPalette::Light));
}

TEST(ControlUnitsTest, ContrastRatiosAndReadableShadesOfTheSameHue) {
    EXPECT_NEAR(ControlUnits::ContrastRatio(0x000000, 0xFFFFFF), 21.0, 0.01);
    EXPECT_NEAR(ControlUnits::ContrastRatio(0xFFFFFF, 0x000000), 21.0, 0.01);
    // Pure red has a relative luminance of 0.2126, so against white the ratio is 1.05 / 0.2626,
    // about 4.0.
    EXPECT_NEAR(ControlUnits::ContrastRatio(0x0000FF, 0xFFFFFF), 4.0, 0.01);
    struct Case {
        int32_t text;
        int32_t back;
        bool kept;
    };
    // Red on light yellow, on green, on red and on white; black on dark blue; black on white.
    const Case cases[] = {{0x0000FF, 0xC0FFFF, false}, {0x0000FF, 0x10FF10, false},
                          {0x0000FF, 0x1010FF, false}, {0x0000FF, 0xFFFFFF, false},
                          {0x000000, 0xAA0000, false}, {0x000000, 0xFFFFFF, true},
                          {0x0000FF, 0x000000, true}};
    for (const Case& c : cases) {
        const int32_t shade = ControlUnits::ReadableOn(c.text, c.back);
        // A colour that already reads well enough must come back unchanged: red on black, about
        // 5.25, is kept, while red on white, about 4.0, is not.
        EXPECT_EQ(shade == c.text, c.kept) << std::hex << c.text << " on " << c.back;
        EXPECT_GE(ControlUnits::ContrastRatio(shade, c.back), ControlUnits::ReadableContrast)
            << std::hex << c.text << " on " << c.back;
        // A red stays a red: no green or blue comes into it.
        if (c.text == 0x0000FF) {
            EXPECT_EQ(shade & 0xFFFF00, 0) << std::hex << shade;
            // Black would pass the mask check above, so some red has to remain.
            EXPECT_GT(shade & 0xFF, 0) << std::hex << shade;
        }
    }
}
