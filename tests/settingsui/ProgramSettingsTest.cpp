// The general settings dialog in the program: the main window, its menus, the split windows
// and the network manager as the program wires them, started on the demo station, with
// Settings > Lumora (Network) Settings chosen from the menu.
#include "coordinator/cSplits.h"
#include "demo/DemoProfile.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "foundation/ISplitDisplayServices.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cSettings.h"
#include "hardware/Hardware3_FN.h"
#include "mainwindow/cApplicationController.h"
#include "mainwindow/cMainWindow.h"
#include "mainwindow/cMenuCommands.h"
#include "mainwindow/cProgramHardware.h"
#include "mainwindow/cProgramNetwork.h"
#include "mainwindow/ui/frmMain.h"
#include "network/cNetworkControl.h"
#include "platform/BackgroundJobs.h"
#include "platform/BufferedLogWriter.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"
#include "settingsui/cSettingsDialogs.h"
#include "settingsui/frmSettings.h"
#include "settingsui/frmSplitSettings.h"
#include "split/cSplit.h"
#include "splitdisplay/SplitDisplayFactory.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/fakes/FakeSplashServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The program's timers stand still: the test drives what it needs.
class StillTimer : public IProgramTimer {
public:
    // The callback is dropped, so nothing fires; only the flag changes, which lets IsRunning
    // answer as it would for a real timer.
    void Start(int32_t, std::function<void()>) override { m_running = true; }
    void Stop() override { m_running = false; }
    bool IsRunning() const override { return m_running; }

private:
    bool m_running = false;
};

class NoKeepAwake : public IKeepAwake {
public:
    void KeepAwake() override {}
    void Release() override {}
};

// The offscreen platform's screen is narrower than the program accepts.
class WideMainWindow : public frmMain {
public:
    using frmMain::frmMain;
    int32_t ScreenWidthPixels() const override { return 1920; }
};

// Puts the program together by hand around a demo station in the temporary data root. The parts
// are owned here and handed to the controller as plain pointers, so the order of building and
// taking down matters.
class ProgramSettingsTest : public PlatformTest {
protected:
    void SetUp() override {
        // The global state is cleared before the base class sets up and again after it has taken
        // down, so the tests don't see each other's leavings.
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        Hardware3_FN::ResetForTests();
        DemoProfile::Options options;
        options.Now = DateTimeHelper::NowSD();
        options.FirstBreakSeconds = 600;
        options.BreakCount = 2;
        // Asked for at run time, because a fixed port could already be taken on the machine.
        options.SlavePort = SocketTest::FreePort();
        DemoProfile::Station station;
        std::string error;
        // A failed assertion leaves SetUp at once. The test body is then skipped but TearDown
        // still runs, which is why it checks its pointers for null.
        ASSERT_TRUE(DemoProfile::Build(options, station, error)) << error;
        // Four splits are set up, two of them in use: the dialog can take the others into use.
        ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "NumberSplits", "2",
                                                      station.ToolDataFolder + "/Settings.ini"));
        // Set before the parts are built, so that whatever reads the profile from the command line
        // during loading finds the demo station.
        Tools45_Common::SetProgramCommandLine("/Profile=Demo");

        // The window comes first: the factory takes its MDI area and the settings dialogs take the
        // window itself.
        Window = std::make_unique<WideMainWindow>(MainWindow);
        Factory = std::make_unique<SplitDisplayFactory>(Window->MdiArea());
        Network = std::make_unique<cProgramNetwork>(MainWindow, NetworkTimer);
        Hardware = std::make_unique<cProgramHardware>(HardwareTimer);
        Dialogs = std::make_unique<cSettingsDialogs>(Window.get());
        // The global only borrows the object. Dialogs owns it, and TearDown clears the global
        // before the object goes.
        SettingsDialogs = Dialogs.get();
        // These are borrowed pointers apart from MakeNetworkControl, so what they point to must
        // outlive the controller.
        ApplicationParts parts;
        parts.Window = Window.get();
        parts.SplitWindowFactory = Factory.get();
        parts.Splash = &Splash;
        parts.Network = Network.get();
        parts.Hardware = Hardware.get();
        parts.KeepAwake = &Awake;
        parts.PeriodicTimer = &PeriodicTimer;
        parts.MainWindow = &MainWindow;
        parts.MakeNetworkControl = [] { return std::make_unique<cNetworkControl>(); };
        Controller = std::make_unique<cApplicationController>(parts);
        // Window and controller need each other: the controller was built with the window, so the
        // way back can only be set now, and must be there before the form loads.
        Window->SetController(Controller.get());
        Window->SetMenuCommands(&Menu);
        ASSERT_TRUE(Controller->MDIForm_Load());
        QApplication::processEvents();
    }

    void TearDown() override {
        // Null when SetUp stopped before the controller was made.
        if (Controller != nullptr) {
            Controller->MDIForm_Unload();
        }
        if (Window != nullptr) {
            // Menu is a member of the fixture and not owned by the window, so the link is cut
            // while both still exist.
            Window->SetMenuCommands(nullptr);
        }
        // Taken down against the order of building. The controller goes first because it points at
        // the other parts, and the window goes last because the factory and the dialogs were built
        // on it.
        Controller.reset();
        SettingsDialogs = nullptr;
        Dialogs.reset();
        Hardware.reset();
        Network.reset();
        Factory.reset();
        Window.reset();
        Hardware3_FN::ResetForTests();
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    // Chooses the menu item; once the dialog is up, picks the number of splits and presses
    // the button.
    void ChooseSettings(const char* button, int splitsIndex) {
        bool pressed = false;
        // Triggering the menu item blocks in the dialog's own event loop, so the work on the
        // dialog has to be queued beforehand. The zero timer fires once that loop runs.
        QTimer::singleShot(0, [this, &pressed, button, splitsIndex] {
            auto* dialog = dynamic_cast<frmSettings*>(QApplication::activeModalWidget());
            // A failed assertion here leaves only the lambda, not the test. The flag pressed then
            // stays false and is checked after the trigger.
            ASSERT_NE(dialog, nullptr);
            // Read while the dialog exists and kept in a member, so that the test can compare it
            // after the dialog has closed.
            DatabaseShown = qobject_cast<QLabel*>(dialog->Field("lblLumora5Database"))->text().toStdString();
            // The list counts from zero: index 3 chooses 4 splits.
            qobject_cast<QComboBox*>(dialog->Field("comboNumberSplits"))->setCurrentIndex(splitsIndex);
            qobject_cast<QPushButton*>(dialog->Field(button))->click();
            pressed = true;
        });
        auto* item = Window->findChild<QAction*>("mnuLumoraSettings");
        ASSERT_NE(item, nullptr);
        // Qt ignores a trigger on a disabled action, so without this check the dialog would simply
        // not appear.
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_TRUE(pressed);
        QApplication::processEvents();
        // The apply reads its files beside the playout thread and takes them in after.
        BackgroundJobs::FinishAll();
        // The jobs have finished by now; this second round runs what they left for the main
        // thread.
        QApplication::processEvents();
    }

    // Every file below the data root but the trace logs, which record the dialog's opening.
    std::map<std::string, QByteArray> Files() const {
        // The logs hold their latest lines in memory; the files are compared as written.
        BufferedLogWriter::FlushAll();
        // Keyed by path, so that two snapshots can be compared file by file.
        std::map<std::string, QByteArray> files;
        QDirIterator it(QString::fromStdString(Root()), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains("/DebugFiles/")) {
                continue;
            }
            QFile file(path);
            // A file that can't be opened is left out of the snapshot and doesn't fail the test by
            // itself.
            if (file.open(QIODevice::ReadOnly)) {
                files[path.toStdString()] = file.readAll();
            }
        }
        return files;
    }

    std::string DatabaseShown;
    cMainWindow MainWindow;
    cMenuCommands Menu;
    StillTimer PeriodicTimer;
    StillTimer NetworkTimer;
    StillTimer HardwareTimer;
    FakeSplashServices Splash;
    NoKeepAwake Awake;
    // Held by pointer because they can only be built in SetUp, after the demo station has been
    // written.
    std::unique_ptr<WideMainWindow> Window;
    std::unique_ptr<SplitDisplayFactory> Factory;
    std::unique_ptr<cProgramNetwork> Network;
    std::unique_ptr<cProgramHardware> Hardware;
    std::unique_ptr<cSettingsDialogs> Dialogs;
    std::unique_ptr<cApplicationController> Controller;
};

TEST_F(ProgramSettingsTest, OkWithMoreSplitsOpensTheirWindows) {
    // The array is indexed by split number. Window 2 open and window 3 missing is the state the
    // two configured splits should give.
    ASSERT_NE(SplitDisplays[2], nullptr);
    ASSERT_EQ(SplitDisplays[3], nullptr);
    ChooseSettings("cmdOK", 3);
    // The label puts a space in front of the database name.
    EXPECT_EQ(DatabaseShown, " " + std::string(DemoProfile::kDatabaseName));
    // OK has to reach three places: the settings in memory, the general INI file and the split
    // windows.
    EXPECT_EQ(Settings->NumberSplits(), 4);
    EXPECT_EQ(IniRegistryHelper::ReadIniString("General", "NumberSplits", "", Settings->IniFileGeneral), "4");
    EXPECT_NE(SplitDisplays[3], nullptr);
    EXPECT_NE(SplitDisplays[4], nullptr);
}

TEST_F(ProgramSettingsTest, CancelChangesNoFile) {
    const std::map<std::string, QByteArray> before = Files();
    // Index 5 differs from the two splits in use, so there is a real change for Cancel to give up.
    ChooseSettings("cmdCancel", 5);
    EXPECT_EQ(Settings->NumberSplits(), 2);
    EXPECT_EQ(SplitDisplays[3], nullptr);
    const std::map<std::string, QByteArray> after = Files();
    // This loop finds new and changed files but can't see a deleted one. The comparison of the
    // counts below covers that.
    for (const auto& [path, bytes] : after) {
        const auto found = before.find(path);
        EXPECT_TRUE(found != before.end() && found->second == bytes) << path;
    }
    EXPECT_EQ(before.size(), after.size());
}

TEST_F(ProgramSettingsTest, SplitSettingsOfTheMenuEditTheirSplit) {
    QAction* item = nullptr;
    // The menu items share one object name, so the one for split 2 is told apart by the start of
    // its text.
    for (QAction* action : Window->findChildren<QAction*>("mnuSplitSettings")) {
        if (action->text().startsWith("&2 :")) {
            item = action;
        }
    }
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    std::string caption;
    const std::string incoming = Path("Incoming/Coast");
    // Queued before the trigger for the same reason as in ChooseSettings: the dialog blocks until
    // it is closed.
    QTimer::singleShot(0, [&caption, incoming] {
        auto* dialog = dynamic_cast<frmSplitSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle().toStdString();
        qobject_cast<QLineEdit*>(dialog->Field("txtSplitName"))->setText("Coast");
        qobject_cast<QLineEdit*>(dialog->Field("txtSourceDirectory"))
            ->setText(QString::fromStdString(incoming));
        qobject_cast<QPushButton*>(dialog->Field("cmdOK"))->click();
    });
    item->trigger();
    QApplication::processEvents();
    // The caption was taken before the name was edited, so it shows the split's number and not the
    // new name.
    EXPECT_EQ(caption, "Split Settings : Split 2");
    EXPECT_EQ(Splits->Split(2)->SplitName, "Coast");
    // The split reads its next logs from the new folder, which it was offered to create.
    EXPECT_EQ(
        Splits->Split(2)->GetSourceLogFileName(DateTimeHelper::NowSD().Day, false).rfind(incoming + "/", 0),
        0u);
    EXPECT_TRUE(FileHelper::FolderExists(incoming));
    // The menu has to follow the new name without a restart.
    EXPECT_EQ(item->text().toStdString(), "&2 : Coast");
    // A split's own settings are kept in a file beside the general one, here Split2.ini.
    EXPECT_EQ(IniRegistryHelper::ReadIniString(
                  "General", "SplitName", "", FileHelper::FolderOf(Settings->IniFileGeneral) + "/Split2.ini"),
              "Coast");
}

} // namespace
