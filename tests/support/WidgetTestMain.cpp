// Test main of the programs that drive widgets: one QApplication, offscreen, in a fixed time zone.
#include "support/ModalDialogWatchdog.h"
#include "support/WaitNotesPrinter.h"

#include <QApplication>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform says on every raise and activate that it cannot do them; a run of
// the window tests would print it a thousand times and bury what matters.
void QuietOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    // As the core test main: the zone and the display never depend on the machine. Fonts
    // are measured at 96 dpi, so that twips and pixels relate alike everywhere.
    setenv("TZ", "Europe/London", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_FONT_DPI", "96", 0);
    g_defaultHandler = qInstallMessageHandler(QuietOffscreenNotices);
    QApplication app(argc, argv);
    ModalDialogWatchdog::Install();
    ::testing::InitGoogleTest(&argc, argv);
    WaitNotesPrinter::Install();
    return RUN_ALL_TESTS();
}
