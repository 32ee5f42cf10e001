// Test main of the programs that drive widgets: one QApplication, offscreen, in a fixed time zone.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    // As the core test main: the zone and the display never depend on the machine. Fonts
    // are measured at 96 dpi, so that twips and pixels relate alike everywhere.
    setenv("TZ", "Europe/London", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_FONT_DPI", "96", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
