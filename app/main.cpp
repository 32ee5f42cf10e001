// LumoraNetwork4: builds the application object and the main window and hands over to the
// application controller, which runs the start-up, the program and the shut-down. SIGTERM and
// SIGINT close the window as the program does, running the same shut-down.
#include "app/cKeepAwake.h"
#include "app/cProgramAutomation.h"
#include "app/cQtMessageBackend.h"
#include "app/cQtProgramTimer.h"
#include "auxiliary/frmPrintPreview.h"
#include "coordinator/cSplits.h"
#include "editors/cBreakEditSplits.h"
#include "editors/cEditorsServices.h"
#include "editors/frmBreakEdit.h"
#include "editors/frmDatePicker.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "hardware/ui/frmHardwareManager3.h"
#include "hardwaresettings/cHardwareSettingsServices.h"
#include "hardwaresettings/frmHardwareSettings3.h"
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

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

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

// Pictures of the windows no start-up shows, beside the main window's: "<file>-datepicker.png",
// "<file>-printpreview.png" and "<file>-breakeditor.png" (the current break, not saved).
void SaveWindowPictures(const QString& file) {
    QString stem = file;
    if (stem.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        stem.chop(4);
    }
    frmDatePicker picker;
    picker.Start(SDate{0, -1.0f}, 7);
    picker.show();
    frmPrintPreview preview;
    preview.PrinterInstalled = [] { return true; };
    preview.DisplayText("Lumora Network ZE\n\nA text shown in the print preview, ready to print or save.", "",
                        0, false);
    cBreakEditSplits breakSplits;
    frmBreakEdit breakEditor(breakSplits);
    if (Splits != nullptr) {
        breakEditor.LoadBreak(Splits->GetCurrentBreakDate());
    }
    breakEditor.show();
    QApplication::processEvents();
    const std::pair<QWidget*, QString> pictures[] = {{&picker, stem + QStringLiteral("-datepicker.png")},
                                                     {&preview, stem + QStringLiteral("-printpreview.png")},
                                                     {&breakEditor, stem + QStringLiteral("-breakeditor.png")}};
    for (const auto& [widget, name] : pictures) {
        if (widget->grab().save(name, "PNG")) {
            Say("Picture saved to " + name.toStdString());
        }
    }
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
    cEditorsServices editors;
    cMenuCommands menu;
    menu.Editors = &editors;
    frmMain window(mainWindow);
    SplitDisplayFactory splitWindows(window.MdiArea());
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
    cHardwareSettingsServices hardwareSettings(&hardware.Manager(), &window);
    menu.HardwareSettings = &hardwareSettings;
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

    // LUMORA_SCREENSHOT=<file.png>: after LUMORA_SCREENSHOT_DELAY ms (4000 unless set) the main
    // window is saved as a picture, then the hardware settings dialog beside it
    // (<file>-hardware-settings.png), and the program ends as on SIGTERM (scripts/screenshot).
    const char* screenshot = std::getenv("LUMORA_SCREENSHOT");
    if (screenshot != nullptr && *screenshot != '\0') {
        const char* delayText = std::getenv("LUMORA_SCREENSHOT_DELAY");
        const int delay = delayText != nullptr ? std::atoi(delayText) : 4000;
        const QString file = QString::fromLocal8Bit(screenshot);
        QTimer::singleShot(std::max(0, delay), &window, [&window, &hardwareSettings, file] {
            if (window.grab().save(file, "PNG")) {
                Say("Screenshot of the main window saved to " + file.toStdString());
            } else {
                Say("The screenshot could not be saved to " + file.toStdString());
            }
            SaveWindowPictures(file);
            QString dialogFile = file;
            if (dialogFile.endsWith(".png", Qt::CaseInsensitive)) {
                dialogFile.chop(4);
            }
            dialogFile += "-hardware-settings.png";
            hardwareSettings.DialogLoaded = [dialogFile](frmHardwareSettings3& dialog) {
                // Taken once the modal loop has shown the dialog; closing it ends that loop.
                QTimer::singleShot(500, &dialog, [&dialog, dialogFile] {
                    dialog.grab().save(dialogFile, "PNG");
                    Say("Screenshot of the hardware settings saved to " + dialogFile.toStdString());
                    dialog.reject();
                });
            };
            hardwareSettings.ShowHardwareSettings(false, true);
            hardwareSettings.DialogLoaded = nullptr;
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
