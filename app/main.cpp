// LumoraNetwork4: builds the application object and the main window and hands over to the
// application controller, which runs the start-up, the program and the shut-down. SIGTERM and
// SIGINT close the window as the program does, running the same shut-down.
#include "app/WindowPictures.h"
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
#include "auxiliary/frmPad.h"
#include "auxiliary/frmPrintPreview.h"
#include "auxiliary/frmQuickWebBrowser.h"
#include "auxiliary/frmZipStatus.h"
#include "auxiliary/uWebBrowser.h"
#include "controls/uHoverButton.h"
#include "controls/uPanel.h"
#include "coordinator/cSplits.h"
#include "editors/cBreakEditSplits.h"
#include "editors/cEditorsServices.h"
#include "editors/frmAdLogViewer.h"
#include "editors/frmBreakEdit.h"
#include "editors/frmCartGroups.h"
#include "editors/frmDatePicker.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cHeldRecords.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "hardware/ui/frmHardwareManager3.h"
#include "hardwaresettings/cHardwareSettingsServices.h"
#include "mainwindow/cApplicationController.h"
#include "mainwindow/cMainWindow.h"
#include "mainwindow/cMenuCommands.h"
#include "mainwindow/cProgramHardware.h"
#include "mainwindow/cProgramNetwork.h"
#include "mainwindow/ui/frmMain.h"
#include "mainwindow/ui/frmSplash.h"
#include "network/cNetworkControl.h"
#include "network/ui/frmNetworkManager.h"
#include "platform/BackgroundJobs.h"
#include "platform/BackgroundWriter.h"
#include "platform/BufferedLogWriter.h"
#include "platform/DateTimeHelper.h"
#include "platform/TextCodec.h"
#include "settingsui/cSettingsDialogs.h"
#include "settingsui/frmGoodInputBox.h"
#include "split/cSplit.h"
#include "splitdisplay/SplitDisplayFactory.h"
#include "splitdisplay/frmSplitDisplay.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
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
#include <utility>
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

// How many split windows are open: at the start and whenever the settings change it.
void SayWindowCount() {
    const auto windows =
        std::count_if(std::begin(SplitDisplays), std::end(SplitDisplays),
                      [](const ISplitDisplayServices* display) { return display != nullptr; });
    Say(std::to_string(windows) + " split windows open.");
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
    SayWindowCount();
    Say("Ctrl+C ends the program cleanly.");
}

// The program's icon in every title bar and the task bar: a mast sending to three regions.
QIcon ProgramIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 8), QPointF(10, 27));
    painter.drawLine(QPointF(16, 8), QPointF(22, 27));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(16, 8), 2.5, 2.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xff, 0xc8, 0x3d), 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(8, 1, 16, 14), 30 * 16, 120 * 16);
    painter.drawArc(QRectF(4, -2, 24, 20), 40 * 16, 100 * 16);
    painter.end();
    return QIcon(picture);
}

// Names each split's name and future-log text that the pad, where it opened, covers in part or
// whole: the operator cannot read them while it stands there.
void SayWhatThePadCovers(QMdiArea& area, const frmPad& pad) {
    int covered = 0;
    for (QMdiSubWindow* sub : area.subWindowList()) {
        const auto* split = dynamic_cast<const frmSplitDisplay*>(sub->widget());
        if (split == nullptr || sub->isHidden()) {
            continue;
        }
        const QString name = split->SplitNamePanel().Caption();
        for (const auto& [panel, what] :
             {std::pair<const uPanel*, const char*>{&split->SplitNamePanel(), "name"},
              {&split->FutureLogPanel(), "future-log text"}}) {
            const QRect text = panel->CaptionRect();
            if (!panel->isVisibleTo(split) || text.isEmpty()) {
                continue;
            }
            if (pad.geometry().intersects(
                    QRect(panel->mapTo(area.viewport(), text.topLeft()), text.size()))) {
                Say("The pad covers the " + std::string(what) + " of " + name.toStdString() + ": \"" +
                    panel->Caption().toStdString() + "\".");
                ++covered;
            }
        }
    }
    if (covered == 0) {
        Say("The pad covers no split's name or future-log text.");
    }
}

// The program's windows as scripts/screenshot and the tests picture them, in the order an
// operator would meet them; each opens through the menu item, break menu or tray that opens
// it in use, or, where nothing in the program opens it, as its callers make it.
std::vector<WindowPictures::Step> WindowSteps(frmMain& window, cMenuCommands& menu,
                                              cAuxiliaryServices& auxiliary,
                                              frmHardwareManager3& hardwareWindow, const QString& folder) {
    // A menu item is chosen only when it can act, as an operator could.
    const auto choose = [&window](const std::string& name, std::function<QAction*()> item) {
        return [&window, name, item] {
            window.Menus().UpdateEnabled();
            QAction* action = item();
            if (action == nullptr || !action->isEnabled()) {
                Say("The menu item of " + name + " is missing or disabled.");
                return;
            }
            action->trigger();
        };
    };
    const auto named = [&window](const char* control) {
        return [&window, control] { return window.Menus().Item(control); };
    };
    // The windows made here go when their picture is taken.
    const auto dispose = [](QWidget& made) {
        made.hide();
        made.deleteLater();
    };
    const auto show = [](std::function<QWidget*()> make) { return [make] { make()->show(); }; };
    std::vector<WindowPictures::Step> steps = {
        {"splash", show([] {
             auto* splash = new frmSplash;
             splash->SetCurrentAction("Loading the splits");
             return splash;
         }),
         nullptr, nullptr, dispose},
        {"date-picker", choose("date-picker", named("mnuJump")), nullptr, nullptr, nullptr},
        {"general-settings", choose("general-settings", named("mnuLumoraSettings")), nullptr, nullptr,
         nullptr},
        {"split-settings",
         choose("split-settings", [&window] { return window.Menus().SplitSettingsItem(1); }), nullptr,
         nullptr, nullptr},
        {"split-groups", choose("split-groups", named("mnuCartGroupSettings")), nullptr, nullptr, nullptr},
        {"log-viewer", choose("log-viewer", [&window] { return window.Menus().ViewLogSplitItem(1); }),
         nullptr, nullptr, nullptr},
        {"future-log",
         [&window] {
             // A click on split 1's future-log panel, at the foot of its window.
             for (QMdiSubWindow* sub : window.MdiArea().subWindowList()) {
                 auto* split = dynamic_cast<frmSplitDisplay*>(sub->widget());
                 if (split != nullptr && split->FutureLogPanel().Clicked) {
                     split->FutureLogPanel().Clicked();
                     return;
                 }
             }
             Say("No split window has a future-log panel.");
         },
         nullptr, nullptr, nullptr},
        {"break-editor",
         [&menu, edit = choose("break-editor", named("mnuEditBreak"))] {
             // The break menu of the current break, as a right click on its row opens it.
             menu.EditLogTag = Splits != nullptr ? Splits->GetCurrentBreakDate().Seconds : -1.0f;
             edit();
         },
         nullptr, nullptr, nullptr,
         // A break cannot be edited while one plays: the picture waits for it to end.
         [] { return Splits == nullptr || !Splits->LogRunning(); }},
        {"hardware-settings", choose("hardware-settings", named("mnuHardwareSettings")), nullptr, nullptr,
         nullptr},
        // The main window as an operator first sees it, before the pad holds any cart.
        {"main", nullptr, [&window]() -> QWidget* { return &window; }, nullptr, [](QWidget&) {}},
        // View > View Log open: each split with the key that chooses it, one key a split.
        {"view-log-menu",
         [&window] {
             QMenu& menu = window.Menus().ViewLogMenu();
             menu.popup(window.mapToGlobal(QPoint(window.width() / 4, window.height() / 8)));
         },
         [&window]() -> QWidget* { return &window.Menus().ViewLogMenu(); }, nullptr,
         [](QWidget& shown) { shown.hide(); }},
        // The main window while a split group plays, as a click on its button starts it: every
        // split's group tile shows the group's caption over its bar.
        {"group-playing",
         [&window] {
             uHoverButton& button = window.CartGroupButton(2);
             if (!button.isEnabled()) {
                 Say("The second split-group button is disabled.");
                 return;
             }
             button.click();
         },
         [&window]() -> QWidget* { return &window; }, nullptr, [](QWidget&) {}},
        {"media-browser", choose("media-browser", named("mnuAudioBrowser")), nullptr,
         [](QWidget& shown) {
             // Its first two carts go to the pad, which the next pictures show.
             auto* browser = dynamic_cast<frmMediaBrowser*>(&shown);
             const std::vector<std::string> carts =
                 browser != nullptr ? browser->Browser().ShownReferences() : std::vector<std::string>{};
             Say("The media browser shows " + std::to_string(carts.size()) + " carts.");
             if (carts.size() < 2) {
                 return;
             }
             browser->SetHDReference(carts[0]);
             QTableView& table = browser->Browser().Table();
             table.selectionModel()->select(table.model()->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
             browser->Browser().SendSelectionToPad();
         },
         nullptr},
        {"pad", nullptr, [&auxiliary]() -> QWidget* { return auxiliary.Pad(); },
         [&auxiliary, &window](QWidget&) {
             if (auxiliary.Pad()->mdiArea() == &window.MdiArea()) {
                 Say("The pad shows " + std::to_string(auxiliary.Pad()->Pad().References().size()) +
                     " carts in the main window.");
             }
         },
         [](QWidget&) {}},
        // The main window with the pad where it opened, over the split windows.
        {"main-pad", nullptr, [&window]() -> QWidget* { return &window; },
         [&auxiliary, &window](QWidget&) {
             if (auxiliary.Pad() == nullptr) {
                 Say("No pad stands in the main window.");
                 return;
             }
             SayWhatThePadCovers(window.MdiArea(), *auxiliary.Pad());
         },
         [](QWidget&) {}},
        {"pad-browse",
         [&auxiliary] {
             // The pad's Browse button, which opens the media browser modally.
             const QList<QPushButton*> buttons = auxiliary.Pad() != nullptr
                                                     ? auxiliary.Pad()->findChildren<QPushButton*>()
                                                     : QList<QPushButton*>{};
             for (QPushButton* button : buttons) {
                 if (button->text() == QStringLiteral("&Browse...")) {
                     button->click();
                     return;
                 }
             }
             Say("The pad has no Browse button.");
         },
         nullptr, nullptr, nullptr},
        {"support-file", choose("support-file", named("mnuCreateSupportFile")), nullptr, nullptr, nullptr},
        {"zip-progress", show([] {
             auto* progress = new frmZipStatus;
             progress->MajorProgress(40);
             progress->MinorProgress(70);
             return progress;
         }),
         nullptr, nullptr, dispose},
        {"print-preview", show([] {
             auto* preview = new frmPrintPreview;
             preview->PrinterInstalled = [] { return true; };
             preview->DisplayText(
                 "Lumora Network ZE\n\nA text shown in the print preview, ready to print or save.", "", 0,
                 false);
             return preview;
         }),
         nullptr, nullptr, dispose},
        {"input-box", show([] {
             auto* box = new frmGoodInputBox;
             box->Prepare("Enter the name of the new preset:", "Preset Name", "Morning news", 40, "");
             return box;
         }),
         nullptr, nullptr, dispose},
        {"web-browser", show([folder] {
             const QString page = folder + QStringLiteral("/web-browser-page.htm");
             // Closed, and so on disk whole, before the browser reads it.
             {
                 QFile html(page);
                 if (html.open(QIODevice::WriteOnly)) {
                     html.write(
                         "<html><body><h2>Lumora Network ZE</h2><p>A page shown in the quick web browser.</p>"
                         "</body></html>");
                 }
             }
             auto* browser = new frmQuickWebBrowser;
             browser->SetEditable(true);
             browser->SetPrintable(true);
             browser->Navigate("Quick Web Browser", TextCodec::FromQString(page), "");
             QFile::remove(page);
             return browser;
         }),
         nullptr,
         [](QWidget& shown) {
             auto* browser = dynamic_cast<frmQuickWebBrowser*>(&shown);
             const QString text = browser != nullptr ? browser->View().toPlainText() : QString();
             Say("The web browser shows \"" + TextCodec::FromQString(text.section(QLatin1Char('\n'), 0, 0)) +
                 "\".");
         },
         dispose},
        {"logon", show([] { return new frmAutoLogon; }), nullptr, nullptr, dispose},
        {"network-manager", choose("network-manager", named("mnuViewNetManager")), nullptr, nullptr, nullptr},
        {"hardware-manager",
         [&hardwareWindow] { hardwareWindow.TrayActivated(QSystemTrayIcon::DoubleClick); },
         [&hardwareWindow]() -> QWidget* { return &hardwareWindow; }, nullptr,
         [&hardwareWindow](QWidget&) { hardwareWindow.GoToTray(); }},
        {"about", choose("about", named("mnuHelpAbout")), nullptr, nullptr, nullptr},
    };
    return steps;
}

} // namespace

int main(int argc, char** argv) {
    // The start-up's first cue looks from here, so that a break due while the program starts
    // is late rather than passed over. It is read before the signals are caught: once they are,
    // the moment is known, whenever a stop signal holds the program still.
    const SDate processStarted = DateTimeHelper::NowSD();
    // The stop signals are caught before anything else is made, so that a signal at any moment
    // of the start ends the program through its own shut-down, never by the signal itself.
    const bool signalsCaught = CatchStopSignals();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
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
    messages.SetMainWindow(&window);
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
    parts.Started = processStarted;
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
    // without a display nobody could close them, so the settings menu stays disabled there
    // unless a picture run is asked for.
    // A picture run closes every dialog it opens itself.
    const char* windowList = std::getenv("LUMORA_WINDOWS");
    const bool picturesWanted = windowList != nullptr && *windowList != '\0';
    cSettingsDialogs settingsDialogs(&window);
    if (!offscreen || picturesWanted) {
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
    // Settings changed from the menu may add or remove splits: once they are applied (their
    // files read beside the playout thread; confirmed during a break, once it has ended), the
    // terminal is told how many windows there are now.
    controller.SettingsTakenIn = [] { SayWindowCount(); };

    // The start-up waits with events handled (the splash, the links opening): a stop signal
    // then is held until the start-up is over, so that the shut-down never runs inside it.
    bool starting = true;
    bool stopHeld = false;
    if (signalsCaught) {
        auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [&window, &starting, &stopHeld] {
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], &byte, 1);
            // The stop's bound for the disk runs from the signal: whatever is written from now on
            // is written beside this thread and waited for together, within it.
            BackgroundWriter::BeginStop();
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

    // LUMORA_WINDOWS=<names|all>: after LUMORA_WINDOWS_DELAY ms (4000 unless set) each window named
    // is opened, pictured into LUMORA_PICTURES (the working folder unless set) and closed, and
    // the program ends as on SIGTERM (scripts/screenshot).
    std::unique_ptr<WindowPictures> pictures;
    if (picturesWanted) {
        const char* delayText = std::getenv("LUMORA_WINDOWS_DELAY");
        const char* folder = std::getenv("LUMORA_PICTURES");
        const QString into =
            folder != nullptr && *folder != '\0' ? QString::fromLocal8Bit(folder) : QStringLiteral(".");
        pictures = std::make_unique<WindowPictures>(
            WindowSteps(window, menu, auxiliary, hardwareWindow, into), std::getenv("LUMORA_WINDOWS"), into);
        for (const std::string& unknown : pictures->Unknown()) {
            Say("No window is called " + unknown);
        }
        QTimer::singleShot(std::max(0, delayText != nullptr ? std::atoi(delayText) : 4000), &window,
                           [&pictures, &window] { pictures->Start([&window] { window.CloseByProgram(); }); });
    }

    const int result = app.exec();
    // From here on nothing this thread writes waits for the disk, and every writer beside it is
    // waited for together, within one bound from the signal (or from now).
    BackgroundWriter::BeginStop();
    breakWatch.stop();
    releaseAll();
    // Play and reconcile records are waited for (a full disk's, held, among them), and those the
    // disk has not taken go whole to standard error; then the logs, which hold their last lines
    // in memory, are written with the last counts; then the other files written beside (the
    // settings saved as the windows went): each waited for only within what is left of the bound
    // (as the note of aired breaks was when the splits went), and what the disk did not take
    // named.
    cHeldRecords::ReleaseAllAtEnd();
    BufferedLogWriter::FlushAll(true);
    BackgroundWriter::NameLossesAtStop();
    Say("Lumora Network ZE has shut down.");
    if (!BackgroundJobs::WaitForJobUnderWay(BackgroundWriter::StopLeftMs())) {
        // The file worker is held in a write the disk does not take: the process ends without
        // waiting for it (and for the destructors that would), as the stop's bound says.
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
