// Test main: one Qt application object per test program, offscreen, in a fixed time zone.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    // Tests never depend on the machine's zone or display: London has a daylight-saving
    // change each spring and autumn for the local-time tests to cross.
    setenv("TZ", "Europe/London", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
