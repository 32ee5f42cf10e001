// LumoraNetwork4: builds the application object and the main window and hands over to the
// application controller, which runs the start-up, the program and the shut-down. SIGTERM and
// SIGINT close the window as the program does, running the same shut-down.
#include "app/cKeepAwake.h"
#include "app/cProgramAutomation.h"
#include "app/cQtMessageBackend.h"
#include "app/cQtProgramTimer.h"
#include "audio/Players.h"
#include "auxiliary/AudioManipulation_FN.h"
#include "auxiliary/LV5HelperFN.h"
#include "auxiliary/MediaBrowserWidget.h"
#include "auxiliary/PadWidget.h"
#include "auxiliary/cAuxiliaryServices.h"
#include "auxiliary/frmAutoLogon.h"
#include "auxiliary/frmMediaBrowser.h"
#include "auxiliary/frmPrintPreview.h"
#include "auxiliary/frmQuickWebBrowser.h"
#include "coordinator/cSplits.h"
#include "editors/cBreakEditSplits.h"
#include "editors/cEditorsServices.h"
#include "editors/frmAdLogViewer.h"
#include "editors/frmBreakEdit.h"
#include "editors/frmCartGroups.h"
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
#include "settingsui/cSettingsDialogs.h"
#include "split/cSplit.h"
#include "splitdisplay/SplitDisplayFactory.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QSocketNotifier>
#include <QTableView>
#include <QTimer>
#include <QUrl>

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

// SIGTERM and SIGINT write a byte into the pipe that the event loop reads once it runs.
bool CatchStopSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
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
    const auto windows =
        std::count_if(std::begin(SplitDisplays), std::end(SplitDisplays),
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
    // The quick web browser on a page of its own and the automatic logon window, which
    // nothing in the program opens.
    const QString page = stem + QStringLiteral("-page.htm");
    {
        QFile html(page);
        if (html.open(QIODevice::WriteOnly)) {
            html.write("<html><body><h2>Lumora Network ZE</h2><p>A page shown in the quick web browser.</p>"
                       "</body></html>");
        }
    }
    frmQuickWebBrowser browser;
    browser.SetEditable(true);
    browser.SetPrintable(true);
    browser.Navigate("Quick Web Browser", TextCodec::FromQString(page), "");
    browser.show();
    frmAutoLogon logon;
    logon.show();
    cBreakEditSplits breakSplits;
    frmBreakEdit breakEditor(breakSplits);
    if (Splits != nullptr) {
        breakEditor.LoadBreak(Splits->GetCurrentBreakDate());
    }
    breakEditor.show();
    QApplication::processEvents();
    QFile::remove(page);
    const std::pair<QWidget*, QString> pictures[] = {
        {&picker, stem + QStringLiteral("-datepicker.png")},
        {&preview, stem + QStringLiteral("-printpreview.png")},
        {&browser, stem + QStringLiteral("-webbrowser.png")},
        {&logon, stem + QStringLiteral("-autologon.png")},
        {&breakEditor, stem + QStringLiteral("-breakeditor.png")}};
    for (const auto& [widget, name] : pictures) {
        if (widget->grab().save(name, "PNG")) {
            Say("Picture saved to " + name.toStdString());
        }
    }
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
    // The stop signals are caught before anything else is made, so that a signal at any moment
    // of the start ends the program through its own shut-down, never by the signal itself.
    const bool signalsCaught = CatchStopSignals();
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
    cAuxiliaryServices auxiliary;
    auxiliary.PadArea = &window.MdiArea();
    // The browser's requests to import audio into a media id and to edit it in the external
    // editor. The import asks first while audio plays: the engine it looks at is that of a
    // split whose players play, if any does.
    auxiliary.ImportFileToMediaId = [](int32_t mediaId) {
        const Players* engine = nullptr;
        for (int16_t n = 1; Splits != nullptr && n <= Splits->NumberSplits(); ++n) {
            const cSplit* split = Splits->Split(n);
            if (split == nullptr || split->Players() == nullptr) {
                continue;
            }
            const Players& players = *split->Players();
            bool playing = false;
            for (int32_t number = 1; number <= players.Count(); ++number) {
                const PlayerPtr player = players.Item(number);
                playing = playing || (player != nullptr && player->Status() == PlayerStatus::Playing);
            }
            if (engine == nullptr || playing) {
                engine = &players;
            }
            if (playing) {
                break;
            }
        }
        AudioManipulation_FN::ImportFileToMediaId(mediaId, "", engine);
    };
    auxiliary.EditAudioExternally = [](int32_t mediaId) { LV5HelperFN::EditAudioExternally(mediaId); };
    menu.Auxiliary = &auxiliary;
    editors.Auxiliary = &auxiliary;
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
    // The settings dialogs open over the main window, also at a start-up that finds no settings;
    // without a display nobody could close them, so the settings menu stays disabled there.
    cSettingsDialogs settingsDialogs(&window);
    if (!offscreen) {
        SettingsDialogs = &settingsDialogs;
    }
    // The hardware manager window shows (and its tray icon) only once the start-up reaches
    // the hardware: a second instance shows nothing.
    frmHardwareManager3 hardwareWindow(hardware.Manager());
    hardware.WindowLoading = [&hardwareWindow] { hardwareWindow.Load(); };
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

    // The start-up waits with events handled (the splash, the links opening): a stop signal
    // then is held until the start-up is over, so that the shut-down never runs inside it.
    bool starting = true;
    bool stopHeld = false;
    if (signalsCaught) {
        auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [&window, &starting, &stopHeld] {
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], &byte, 1);
            if (starting) {
                stopHeld = true;
                return;
            }
            window.CloseByProgram();
        });
    }

    // Everything main made is released here, once, in the reverse order of its making, while
    // the windows that the hooks call still exist; the destructors then find nothing to do.
    const auto releaseAll = [&] {
        controller.MDIForm_Unload();
        network.Unload();
        hardware.Unload();
        hardwareWindow.Unload();
        network.ManagerLoaded = nullptr;
        network.ManagerUnloading = nullptr;
        hardware.WindowLoading = nullptr;
        hardware.WindowUnloading = nullptr;
        SettingsDialogs = nullptr;
    };

    const bool started = controller.MDIForm_Load();
    starting = false;
    if (!started) {
        releaseAll();
        return 1;
    }
    if (stopHeld) {
        Say("A stop signal came during the start-up: shutting down.");
        QTimer::singleShot(0, &window, [&window] { window.CloseByProgram(); });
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
    // the pad in it, is saved as a picture, the other windows beside it (<file>-<window>.png),
    // and the program ends as on SIGTERM (scripts/screenshot).
    const char* screenshot = std::getenv("LUMORA_SCREENSHOT");
    if (screenshot != nullptr && *screenshot != '\0') {
        const char* delayText = std::getenv("LUMORA_SCREENSHOT_DELAY");
        const int delay = delayText != nullptr ? std::atoi(delayText) : 4000;
        const QString file = QString::fromLocal8Bit(screenshot);
        QTimer::singleShot(
            std::max(0, delay), &window, [&window, &hardwareSettings, &auxiliary, &menu, &editors, file] {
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
                SaveWindowPictures(file);
                QString dialogFile = file;
                if (dialogFile.endsWith(".png", Qt::CaseInsensitive)) {
                    dialogFile.chop(4);
                }
                // The advert-log viewer as View > View Log's first split opens it: tomorrow's log.
                menu.mnuViewLogSplit_Click(1);
                if (frmAdLogViewer* viewer = editors.AdLogViewer()) {
                    const QString viewerFile = dialogFile + QStringLiteral("-adlogviewer.png");
                    QApplication::processEvents();
                    if (viewer->grab().save(viewerFile, "PNG")) {
                        Say("Picture saved to " + viewerFile.toStdString());
                    }
                    viewer->close();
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
                // The split-group editor beside it, as the menu opens it, never confirmed.
                if (Splits != nullptr && Settings != nullptr) {
                    QString editorFile = file;
                    if (editorFile.endsWith(".png", Qt::CaseInsensitive)) {
                        editorFile.chop(4);
                    }
                    editorFile += "-split-groups.png";
                    frmCartGroups editor(*Splits, *Settings, &window);
                    if (editor.grab().save(editorFile, "PNG")) {
                        Say("Screenshot of the split-group editor saved to " + editorFile.toStdString());
                    }
                }
                // The support-file window beside it: "<file>-support-file.png".
                const std::string support =
                    file.chopped(file.endsWith(".png") ? 4 : 0).toStdString() + "-support-file.png";
                if (auxiliary.SaveSupportFilePicture(support)) {
                    Say("Screenshot of the support-file window saved to " + support);
                }
                window.CloseByProgram();
            });
    }

    const int result = app.exec();
    breakWatch.stop();
    releaseAll();
    Say("Lumora Network ZE has shut down.");
    return result;
}
