// Test main: one Qt application object per test program, offscreen, in a fixed time zone.
#include "support/WaitNotesPrinter.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#ifdef LUMORA_TEST_PRIVATE_NETWORK
#include "support/PrivateNetwork.h"
#endif

int main(int argc, char** argv) {
#ifdef LUMORA_TEST_PRIVATE_NETWORK
    // Programs that run the real program on its fixed ports get a network of their own, entered
    // while this is the only thread.
    PrivateNetwork::EnterAtStart();
#endif
    // Tests never depend on the machine's zone or display: London has a daylight-saving
    // change each spring and autumn for the local-time tests to cross.
    setenv("TZ", "Europe/London", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    WaitNotesPrinter::Install();
    return RUN_ALL_TESTS();
}
