// LumoraNetwork4: builds the application object and the main window and hands over to the
// application controller, which runs the start-up, the program and the shut-down. SIGTERM and
// SIGINT close the window as the program does, running the same shut-down.
#include "app/cKeepAwake.h"
#include "app/cProgramAutomation.h"
#include "app/cQtMessageBackend.h"
#include "app/cQtProgramTimer.h"
#include "auxiliary/MediaBrowserWidget.h"
#include "auxiliary/PadWidget.h"
#include "auxiliary/cAuxiliaryServices.h"
#include "auxiliary/frmMediaBrowser.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "hardware/ui/frmHardwareManager3.h"
#include "mainwindow/cApplicationController.h"
#include "mainwindow/cMainWindow.h"
#include "mainwindow/cMenuCommands.h"
#include "mainwindow/cProgramHardware.h"
#include "mainwindow/cProgramNetwork.h"
#include "mainwindow/ui/frmMain.h"
#include "mainwindow/ui/frmSplash.h"
#include "network/cNetworkControl.h"
#include "network/ui/frmNetworkManager.h"
#include "platform/TextCodec.h"
#include "splitdisplay/SplitDisplayFactory.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QSocketNotifier>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The signal handler only writes a byte here; the event loop reads it and closes the window.
int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

void Say(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// Tells the person at the terminal how to reach the program and what it plays.
void AnnounceRunning(bool offscreen) {
    if (offscreen) {
        Say("No display: running with Qt's offscreen platform (messages are written here).");
    }
    const char* devices = std::getenv("LUMORA_AUDIO_DEVICES");
    if (devices != nullptr && std::string(devices) == "null") {
        Say("No sound card in use: every player plays to the null output.");
    }
    const auto* network =
        Settings != nullptr ? dynamic_cast<const cNetworkControl*>(Settings->NetworkControl.get()) : nullptr;
    if (network != nullptr && network->AllowSlaveConnections) {
        const std::string port = std::to_string(network->SlaveConnectionPort);
        Say("Slave connections on port " + port + ": try  nc 127.0.0.1 " + port +
            "  and type  GET STATUSXML");
    }
    const auto windows = std::count_if(std::begin(SplitDisplays), std::end(SplitDisplays),
                                       [](const ISplitDisplayServices* display) { return display != nullptr; });
    Say(std::to_string(windows) + " split windows open.");
    Say("Ctrl+C ends the program cleanly.");
}

// Opens the media browser from its menu item, saves its picture and sends its first two carts
// to the pad, saying what each window shows.
void ShowAuxiliaryWindows(frmMain& window, cAuxiliaryServices& auxiliary, const QString& browserFile) {
    auxiliary.BrowserShown = [browserFile](frmMediaBrowser& browser) {
        const std::vector<std::string> carts = browser.Browser().ShownReferences();
        Say("The media browser shows " + std::to_string(carts.size()) + " carts.");
        if (carts.size() >= 2) {
            browser.SetHDReference(carts[0]);
            QTableView& table = browser.Browser().Table();
            table.selectionModel()->select(table.model()->index(1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            browser.Browser().SendSelectionToPad();
        }
        QCoreApplication::processEvents();
        if (!browser.grab().save(browserFile, "PNG")) {
            Say("The media browser's picture could not be saved to " + browserFile.toStdString());
        }
        browser.close();
    };
    if (QAction* item = window.findChild<QAction*>("mnuAudioBrowser"); item != nullptr && item->isEnabled()) {
        item->trigger();
    }
    auxiliary.BrowserShown = nullptr;
    const frmPad* pad = auxiliary.Pad();
    if (pad != nullptr && pad->mdiArea() == &window.MdiArea() && pad->isVisible()) {
        Say("The pad shows " + std::to_string(pad->Pad().References().size()) + " carts in the main window.");
    }
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool offscreen = QGuiApplication::platformName() == "offscreen";
    // Without a display nobody could answer a dialog, so messages go to the terminal instead.
    cQtMessageBackend messages;
    if (!offscreen) {
        MessageService::SetBackend(&messages);
    }

    cQtProgramTimer periodicTimer;
    cQtProgramTimer hardwareTimer;
    cQtProgramTimer networkTimer;
    cMainWindow mainWindow;
    // The menu's commands outlive the window, which lets go of them as it goes.
    cMenuCommands menu;
    frmMain window(mainWindow);
    SplitDisplayFactory splitWindows(window.MdiArea());
    cAuxiliaryServices auxiliary;
    auxiliary.PadArea = &window.MdiArea();
    menu.Auxiliary = &auxiliary;
    frmSplash splash;
    cKeepAwake keepAwake;
    cProgramNetwork network(mainWindow, networkTimer);
    cProgramHardware hardware(hardwareTimer);
    cProgramAutomation automation(mainWindow, network);

    ApplicationParts parts;
    parts.Window = &window;
    parts.SplitWindowFactory = &splitWindows;
    parts.Splash = &splash;
    parts.Network = &network;
    parts.Hardware = &hardware;
    parts.KeepAwake = &keepAwake;
    parts.PeriodicTimer = &periodicTimer;
    parts.MainWindow = &mainWindow;
    parts.HardwareCallback = &automation;
    parts.MakeNetworkControl = [] { return std::make_unique<cNetworkControl>(); };
    // The network manager window comes and goes with the manager; the hardware manager window
    // lives in the tray for the whole run.
    std::unique_ptr<frmNetworkManager> networkWindow;
    network.ManagerLoaded = [&networkWindow, &window, &menu, &network](cNetworkManager& manager) {
        networkWindow = std::make_unique<frmNetworkManager>(manager, &window);
        menu.Network = network.MainWindowNetwork();
    };
    network.ManagerUnloading = [&networkWindow, &menu](cNetworkManager&) {
        menu.Network = nullptr;
        if (networkWindow != nullptr) {
            networkWindow->Unload();
            networkWindow.reset();
        }
    };
    frmHardwareManager3 hardwareWindow(hardware.Manager());
    hardwareWindow.Load();
    hardware.WindowUnloading = [&hardwareWindow] { hardwareWindow.Unload(); };
    cApplicationController controller(parts);
    window.SetController(&controller);
    controller.PeriodicTick = [&automation] { automation.Tick(); };
    controller.SettingsApplied = [&automation] { automation.SettingsApplied(); };
    menu.OpenDocument = [](const std::string& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(TextCodec::ToQString(file)));
    };
    controller.ShowVersionHistory = [&menu] { menu.mnuVersionHistory_Click(); };
    menu.ShowNetworkManager = [&networkWindow] {
        if (networkWindow != nullptr) {
            networkWindow->ShowFromMenu();
        }
    };
    window.SetMenuCommands(&menu);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [&window] {
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], &byte, 1);
            window.CloseByProgram();
        });
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    if (!controller.MDIForm_Load()) {
        return 1;
    }
    AnnounceRunning(offscreen);

    // Each break that starts playing is announced once.
    SDate announced{0, -1.0f};
    QTimer breakWatch;
    QObject::connect(&breakWatch, &QTimer::timeout, [&announced] {
        if (Splits == nullptr || !Splits->LogRunning()) {
            return;
        }
        const SDate playing = Splits->GetCurrentBreakDate();
        if (playing.Day != announced.Day || playing.Seconds != announced.Seconds) {
            announced = playing;
            Say("Playing the break of " + twGeneral::FormatISODateTime(playing, false, false));
        }
    });
    breakWatch.start(250);

    // LUMORA_SCREENSHOT=<file.png>: after LUMORA_SCREENSHOT_DELAY ms (4000 unless set) the Media
    // Browser menu item is chosen, the browser's picture saved beside the file
    // (<file>-mediabrowser.png) and its first two carts sent to the pad; then the main window,
    // the pad in it, is saved as a picture and the program ends as on SIGTERM (scripts/screenshot).
    const char* screenshot = std::getenv("LUMORA_SCREENSHOT");
    if (screenshot != nullptr && *screenshot != '\0') {
        const char* delayText = std::getenv("LUMORA_SCREENSHOT_DELAY");
        const int delay = delayText != nullptr ? std::atoi(delayText) : 4000;
        const QString file = QString::fromLocal8Bit(screenshot);
        QTimer::singleShot(std::max(0, delay), &window, [&window, &auxiliary, file] {
            QString browserFile = file;
            if (browserFile.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
                browserFile.chop(4);
            }
            ShowAuxiliaryWindows(window, auxiliary, browserFile + QStringLiteral("-mediabrowser.png"));
            if (window.grab().save(file, "PNG")) {
                Say("Screenshot of the main window saved to " + file.toStdString());
            } else {
                Say("The screenshot could not be saved to " + file.toStdString());
            }
            window.CloseByProgram();
        });
    }

    const int result = app.exec();
    breakWatch.stop();
    controller.MDIForm_Unload();
    hardwareWindow.Unload();
    Say("Lumora Network ZE has shut down.");
    return result;
}
