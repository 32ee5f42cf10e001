// The program's start-up, early ends, quit question, shut-down order, applying of the settings
// and tiling, run by the application controller on a demo station in a temporary data root,
// with every window, manager, timer and the keep-awake request recorded in one journal.
#include "mainwindow/cApplicationController.h"

#include "MainWindowTest.h"

#include "audio/Player.h"
#include "audio/Players.h"
#include "coordinator/cSplits.h"
#include "coordinator/cSplitsShared.h"
#include "demo/DemoProfile.h"
#include "demo/StationFiles.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "foundation/IHardwareServices.h"
#include "foundation/INetworkServices.h"
#include "foundation/ISplashServices.h"
#include "foundation/PlayLogFile.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/cSettings.h"
#include "hardware/Hardware3_FN.h"
#include "mainwindow/cAutomationLoop.h"
#include "mainwindow/cMainWindow.h"
#include "mainwindow/cStartupBreakReport.h"
#include "platform/AppInfo.h"
#include "platform/BackgroundJobs.h"
#include "platform/BackgroundWriter.h"
#include "platform/BufferedLogWriter.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/NestedEventLoops.h"
#include "playout/HDItem.h"
#include "playout/MediaLibrary.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogWriter.h"
#include "playout/Playout.h"
#include "split/LogImportJob.h"
#include "split/cSplit.h"
#include "support/TestDataRoot.h"
#include "support/fakes/FakeNetworkControl.h"
#include "support/fakes/FakeSettingsDialogs.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <ostream>

namespace {

using Journal = std::vector<std::string>;

std::string Number(int32_t value) {
    return std::to_string(value);
}

class FakeShell : public IMainWindowShell {
public:
    explicit FakeShell(Journal& journal) : m_journal(journal) {}

    int32_t ScreenWidth = 1920;
    bool Minimised = false;
    int32_t InnerWidth = 12000;
    int32_t InnerHeight = 9000;
    // The captions of the split menu items that exist (item 1 is the window's own).
    std::map<int16_t, std::string> MenuItems{{1, ""}};
    std::map<std::string, bool> Shown;

    int32_t ScreenWidthPixels() const override { return ScreenWidth; }
    void RestoreFormPosition(const std::string& key) override { Note("RestoreFormPosition " + key); }
    void SaveFormPosition(const std::string& key) override { Note("SaveFormPosition " + key); }
    void HoldMinimumSize(int32_t width, int32_t height) override {
        Note("HoldMinimumSize " + Number(width) + "x" + Number(height));
    }
    void ShowWindow() override { Note("ShowWindow"); }
    bool IsMinimised() const override { return Minimised; }
    int32_t InnerWidthTwips() const override { return InnerWidth; }
    int32_t InnerHeightTwips() const override { return InnerHeight; }
    void HideSettingsMenu() override { Note("HideSettingsMenu"); }
    void SetSplitMenuItems(int16_t index, const std::string& caption) override {
        if (MenuItems.count(index) == 0 || index == 1) {
            Note("Menu+ " + Number(index));
        }
        MenuItems[index] = caption;
    }
    void RemoveSplitMenuItems(int16_t index) override {
        Note("Menu- " + Number(index));
        MenuItems.erase(index);
    }
    void SetCartGroupsDisplayed(bool displayed) override { Shown["CartGroups"] = displayed; }
    void SetLogFeatureVisible(bool visible) override { Shown["Log"] = visible; }
    void SetSplitGroupsFeatureVisible(bool visible) override { Shown["Groups"] = visible; }
    void SetFeatureSeparatorVisible(bool visible) override { Shown["Separator"] = visible; }
    void UpdateCartGroupTabs() override {}
    void UpdateLoggingCaption() override {}
    void UpdateNetMasterCaption() override {}
    void CloseOtherWindows() override { Note("CloseOtherWindows"); }
    void EndEventLoops() override { Note("EndEventLoops"); }
    // True while a test acts as a dialog or box open over the window.
    bool ModalOpen = false;
    bool ModalWindowOpen() const override { return ModalOpen; }

private:
    void Note(const std::string& text) { m_journal.push_back(text); }
    Journal& m_journal;
};

class FakeControllerSplitWindow : public ISplitWindow {
public:
    FakeControllerSplitWindow(Journal& journal, int16_t number) : m_journal(journal), m_number(number) {}
    ~FakeControllerSplitWindow() override {
        Note("Unload");
        // A real window lets go of its split as it unloads: the split must still be there.
        if (m_split != nullptr && (Splits == nullptr || Splits->Split(m_number) != m_split)) {
            Note("Unload after its split was released");
        }
    }

    void SetSplit(cSplit* split) override {
        m_split = split;
        Note(split != nullptr ? "SetSplit " + split->SplitName : "SetSplit none");
    }
    void UpdateLogDisplay(bool jump) override { Note(jump ? "UpdateLogDisplay jump" : "UpdateLogDisplay"); }
    void HoldLogView(bool held) override {
        Held = held;
        Releases += held ? 0 : 1;
    }
    void Move(int32_t left, int32_t top, int32_t width, int32_t height) override {
        Note("Move " + Number(left) + "," + Number(top) + "," + Number(width) + "," + Number(height));
    }
    void Show() override { Note("Show"); }
    ISplitDisplayServices* Services() override { return nullptr; }
    ISplitWindowControls* Controls() override { return nullptr; }

    // The log view held, and how many times a hold of it ended.
    bool Held = false;
    int Releases = 0;

private:
    void Note(const std::string& text) { m_journal.push_back("Split" + Number(m_number) + " " + text); }
    Journal& m_journal;
    int16_t m_number;
    cSplit* m_split = nullptr;
};

class FakeSplitWindowFactory : public ISplitWindowFactory {
public:
    explicit FakeSplitWindowFactory(Journal& journal) : m_journal(journal) {}
    std::unique_ptr<ISplitWindow> CreateSplitWindow(int16_t number) override {
        m_journal.push_back("Create " + Number(number));
        return std::make_unique<FakeControllerSplitWindow>(m_journal, number);
    }

private:
    Journal& m_journal;
};

class FakeSplash : public ISplashServices {
public:
    explicit FakeSplash(Journal& journal) : m_journal(journal) {}
    bool Loaded = false;
    void Show() override {
        Loaded = true;
        m_journal.push_back("Splash Show");
    }
    bool IsLoaded() const override { return Loaded; }
    void Unload() override {
        Loaded = false;
        m_journal.push_back("Splash Unload");
    }
    // Told each action the start-up shows: a test makes a step of it take time.
    std::function<void(const std::string&)> OnAction;
    void SetCurrentAction(const std::string& action) override {
        if (OnAction) {
            OnAction(action);
        }
    }
    void SetNumberIcons(int16_t) override {}
    void SetIconInfo(int16_t, const std::string&, const std::string&) override {}

private:
    Journal& m_journal;
};

// Whether the coordinator still exists, noted with the calls that must come before or after
// its release.
std::string CoordinatorState() {
    return Splits != nullptr ? " (coordinator alive)" : " (coordinator gone)";
}

class FakeNetworkServicesJournal : public INetworkServices {
public:
    explicit FakeNetworkServicesJournal(Journal& journal) : m_journal(journal) {}
    bool SendMessageToMaster(const std::string& message) override {
        m_journal.push_back("Master " + message);
        return true;
    }
    void AddToCommLog(const std::string&) override {}
    bool SendLogPlayerStatusXMLToMaster() override { return true; }
    bool SendCGPlayerStatusXMLToMaster(int16_t) override { return true; }
    bool MasterUsesXML() const override { return false; }
    void SendKill() override {}
    void SendBreakReCue() override {}
    void SendCGDumpAll() override {}
    void SendBreakPlay(const SDate&) override {}
    void SendBreakDump(const SDate&) override {}

private:
    Journal& m_journal;
};

class FakeNetworkHost : public INetworkManagerHost {
public:
    explicit FakeNetworkHost(Journal& journal) : m_journal(journal), m_services(journal) {}
    void Load() override {
        m_journal.push_back("Network Load");
        NetworkServices = &m_services;
    }
    bool LoadSettings() override {
        m_journal.push_back("Network LoadSettings");
        return true;
    }
    bool CheckHardwareNMBCD() override {
        m_journal.push_back("Network CheckHardwareNMBCD");
        return false;
    }
    void StopTimer() override { m_journal.push_back("Network StopTimer" + CoordinatorState()); }
    void Unload() override {
        m_journal.push_back("Network Unload" + CoordinatorState());
        NetworkServices = nullptr;
    }

private:
    Journal& m_journal;
    FakeNetworkServicesJournal m_services;
};

class FakeHardwareServices : public IHardwareServices {
public:
    explicit FakeHardwareServices(Journal& journal) : m_journal(journal) {}
    bool SetHardware(int16_t number, int32_t value) override {
        m_journal.push_back("SetHardware " + Number(number) + "," + Number(value) + CoordinatorState());
        return number > 0;
    }
    void SetHardwareItem(int16_t action, int32_t value, int16_t data1, int16_t, int16_t, int16_t,
                         bool outputsOnly) override {
        m_journal.push_back("SetHardwareItem " + Number(action) + "," + Number(value) + "," + Number(data1) +
                            (outputsOnly ? " outputs" : " all"));
    }
    bool HardwareLineState(int16_t) override { return false; }

private:
    Journal& m_journal;
};

class FakeHardwareHost : public IHardwareManagerHost {
public:
    explicit FakeHardwareHost(Journal& journal) : m_journal(journal), m_services(journal) {}
    bool ReadHardwareSettings(const std::string& key) override {
        m_journal.push_back("Hardware Read " + key);
        HardwareServices = &m_services;
        return false;
    }
    void StopTimer() override {
        m_journal.push_back("Hardware StopTimer" + CoordinatorState() +
                            (HardwareCallback == nullptr ? " callback cleared" : " callback set"));
    }
    void Unload() override {
        m_journal.push_back("Hardware Unload");
        HardwareServices = nullptr;
    }

private:
    Journal& m_journal;
    FakeHardwareServices m_services;
};

class FakeKeepAwake : public IKeepAwake {
public:
    explicit FakeKeepAwake(Journal& journal) : m_journal(journal) {}
    void KeepAwake() override { m_journal.push_back("KeepAwake"); }
    void Release() override { m_journal.push_back("Release"); }

private:
    Journal& m_journal;
};

class FakeTimer : public IProgramTimer {
public:
    explicit FakeTimer(Journal& journal) : m_journal(journal) {}
    std::function<void()> Tick;
    void Start(int32_t intervalMs, std::function<void()> tick) override {
        m_journal.push_back("Timer Start " + Number(intervalMs));
        Tick = std::move(tick);
        m_running = true;
    }
    void Stop() override {
        m_journal.push_back("Timer Stop");
        m_running = false;
    }
    bool IsRunning() const override { return m_running; }

private:
    Journal& m_journal;
    bool m_running = false;
};

// A hardware callback the start-up registers.
class NoHardwareCallback : public IHardware3Callback {};

class ApplicationControllerTest : public PlatformTest {
protected:
    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        Hardware3_FN::ResetForTests();
        SettingsDialogs = &Dialogs;
        Parts.Window = &Shell;
        Parts.SplitWindowFactory = &Factory;
        Parts.Splash = &Splash;
        Parts.Network = &Network;
        Parts.Hardware = &Hardware;
        Parts.KeepAwake = &Awake;
        Parts.PeriodicTimer = &Timer;
        Parts.HardwareCallback = &Callback;
        Parts.MakeNetworkControl = [this] {
            auto control = std::make_unique<FakeNetworkControl>();
            control->ReadResult = NetworkSettingsReadable;
            return control;
        };
    }

    void TearDown() override {
        Controller.reset();
        if (m_lockFd >= 0) {
            ::close(m_lockFd);
        }
        Hardware3_FN::ResetForTests();
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

public:
    // The demo station with that many splits, its first break a minute from now. The start-up
    // reads the logs and the carts' lengths, never their sound: short carts and a few breaks
    // a day load alike and are written in a fraction of the time.
    void BuildStation(int16_t splits) {
        DemoProfile::Options options;
        options.Now = DateTimeHelper::NowSD();
        options.FirstBreakSeconds = 60;
        options.Splits = splits;
        options.ShortCarts = true;
        options.BreakCount = 3;
        std::string error;
        ASSERT_TRUE(DemoProfile::Build(options, Station, error)) << error;
    }

    bool Start(const std::string& commandLine = "/Profile=Demo") {
        Tools45_Common::SetProgramCommandLine(commandLine);
        Controller = std::make_unique<cApplicationController>(Parts);
        return Controller->MDIForm_Load();
    }

    // Another running instance holds the instance lock.
    void HoldInstanceLock() {
        FileHelper::CreateFolderPath(Root());
        const std::string path = Root() + "/" + AppInfo::ExeName() + ".lock";
        m_lockFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(m_lockFd, 0);
        ASSERT_EQ(::flock(m_lockFd, LOCK_EX | LOCK_NB), 0);
    }

    bool Journaled(const std::string& entry) const {
        return std::find(Log.begin(), Log.end(), entry) != Log.end();
    }
    std::ptrdiff_t IndexOf(const std::string& entry) const {
        const auto found = std::find(Log.begin(), Log.end(), entry);
        return found == Log.end() ? -1 : found - Log.begin();
    }
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& entry : Log) {
            if (entry.rfind(prefix, 0) == 0) {
                found.push_back(entry);
            }
        }
        return found;
    }

    Journal Log;
    FakeShell Shell{Log};
    FakeSplitWindowFactory Factory{Log};
    FakeSplash Splash{Log};
    FakeNetworkHost Network{Log};
    FakeHardwareHost Hardware{Log};
    FakeKeepAwake Awake{Log};
    FakeTimer Timer{Log};
    NoHardwareCallback Callback;
    FakeSettingsDialogs Dialogs;
    ApplicationParts Parts;
    bool NetworkSettingsReadable = true;
    DemoProfile::Station Station;
    std::unique_ptr<cApplicationController> Controller;

private:
    int m_lockFd = -1;
};

const std::string kWindowKey = cApplicationController::WindowRegistryKey;

TEST_F(ApplicationControllerTest, StartsTheStationAndRunsTheTimer) {
    BuildStation(4);
    ASSERT_TRUE(Start());

    EXPECT_TRUE(Controller->Running());
    ASSERT_NE(Splits, nullptr);
    EXPECT_EQ(Splits->NumberSplits(), 4);
    EXPECT_TRUE(LogFeature);
    EXPECT_TRUE(SplitGroupsFeature);
    EXPECT_EQ(HardwareCallback, &Callback);
    EXPECT_TRUE(Journaled("SetHardwareItem 151,2,1 all"));
    EXPECT_TRUE(Journaled("Hardware Read " + Hardware3_FN::ProfileRegistryKey("Demo")));
    // The order of the start-up's visible steps.
    const std::vector<std::string> steps = {"Splash Show",
                                            "RestoreFormPosition " + kWindowKey,
                                            "Hardware Read " + Hardware3_FN::ProfileRegistryKey("Demo"),
                                            "Network Load",
                                            "HoldMinimumSize 1000x650",
                                            "ShowWindow",
                                            "KeepAwake",
                                            "Network LoadSettings",
                                            "Create 1",
                                            "Timer Start 100",
                                            "Splash Unload"};
    std::ptrdiff_t last = -1;
    for (const std::string& step : steps) {
        const std::ptrdiff_t at = IndexOf(step);
        EXPECT_GT(at, last) << step;
        last = at;
    }
    // The first break at or after now stands cued: a minute after the start.
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), Station.FirstBreak));
    // Cued with its items, ready for the players.
    ASSERT_NE(Splits->Split(1)->CurrentBreak(), nullptr);
    EXPECT_GT(Splits->Split(1)->CurrentBreak()->Count(), 0);

    int ticks = 0;
    Controller->PeriodicTick = [&ticks] { ++ticks; };
    Timer.Tick();
    EXPECT_EQ(ticks, 1);
}

// Each early end runs the shut-down for what exists by then, and only that.
struct EarlyEnd {
    const char* Name;
    std::function<void(ApplicationControllerTest&)> Arrange;
    std::string CommandLine;
    // What the end must have shown and done.
    bool SplashShown;
    bool PositionSaved;
    bool NetworkUnloaded;
    std::string Message;
    std::vector<std::string> DialogsShown;
};

class ApplicationControllerEarlyEnds : public ApplicationControllerTest,
                                       public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(ApplicationControllerEarlyEnds, EndsWithTheShutDownOfWhatExists) {
    const EarlyEnd& end = GetParam();
    end.Arrange(*this);
    EXPECT_FALSE(Start(end.CommandLine));

    EXPECT_FALSE(Controller->Running());
    EXPECT_TRUE(Controller->ShutDown());
    EXPECT_EQ(Splits, nullptr);
    EXPECT_EQ(Journaled("Splash Show"), end.SplashShown);
    EXPECT_FALSE(Splash.Loaded);
    EXPECT_EQ(Journaled("SaveFormPosition " + kWindowKey), end.PositionSaved);
    EXPECT_EQ(Journaled("Network Unload (coordinator gone)"), end.NetworkUnloaded);
    EXPECT_TRUE(Journaled("Timer Stop"));
    EXPECT_FALSE(Journaled("Timer Start 100"));
    EXPECT_TRUE(Starting("Create").empty());
    if (end.Message.empty()) {
        EXPECT_TRUE(Messages.Messages.empty());
    } else {
        ASSERT_FALSE(Messages.Messages.empty());
        EXPECT_EQ(Messages.Messages.front().Text.substr(0, end.Message.size()), end.Message);
    }
    EXPECT_EQ(Dialogs.Calls, end.DialogsShown);
}

const std::string kScreenMessage = cApplicationController::ScreenTooSmallMessage;
// The operator learns which split and which file stopped the start (the program's own test
// checks the whole text with the file).
const std::string kSplitSettingsMissing = "The settings of split 2 could not be read from \"";
const std::string kNoDatabase = "No Lumora databases could be found to connect to.\n\nPlease create a "
                                "database with Lumora and then reopen "
                                "Lumora Network.";

INSTANTIATE_TEST_SUITE_P(Table, ApplicationControllerEarlyEnds,
                         ::testing::Values(EarlyEnd{"SecondInstance",
                                                    [](ApplicationControllerTest& t) {
                                                        t.BuildStation(2);
                                                        t.HoldInstanceLock();
                                                    },
                                                    "/Profile=Demo",
                                                    false,
                                                    false,
                                                    false,
                                                    "",
                                                    {}},
                                           EarlyEnd{"SecondInstanceDespiteNoPrevCheck",
                                                    [](ApplicationControllerTest& t) {
                                                        t.BuildStation(2);
                                                        t.HoldInstanceLock();
                                                    },
                                                    "/Profile=Demo /NOPREVCHECK",
                                                    false,
                                                    false,
                                                    false,
                                                    "",
                                                    {}},
                                           EarlyEnd{"ScreenOf999Pixels",
                                                    [](ApplicationControllerTest& t) {
                                                        t.BuildStation(2);
                                                        t.Shell.ScreenWidth = 999;
                                                    },
                                                    "/Profile=Demo",
                                                    false,
                                                    false,
                                                    false,
                                                    kScreenMessage,
                                                    {}},
                                           EarlyEnd{"FailedToolStartup",
                                                    [](ApplicationControllerTest& t) { t.BuildStation(2); },
                                                    "/Profile=../Elsewhere",
                                                    true,
                                                    false,
                                                    false,
                                                    "",
                                                    {}},
                                           EarlyEnd{"UnreadableSettingsWithoutDatabase",
                                                    [](ApplicationControllerTest&) {},
                                                    "/Profile=Demo",
                                                    true,
                                                    false,
                                                    false,
                                                    kNoDatabase,
                                                    {}},
                                           EarlyEnd{"UnreadableSettingsDialogCancelled",
                                                    [](ApplicationControllerTest& t) {
                                                        t.BuildStation(2);
                                                        t.NetworkSettingsReadable = false;
                                                        t.Dialogs.ConfirmGeneral = false;
                                                    },
                                                    "/Profile=Demo",
                                                    true,
                                                    false,
                                                    false,
                                                    "",
                                                    {"General"}},
                                           EarlyEnd{"ProfileCannotBeLoaded",
                                                    [](ApplicationControllerTest& t) {
                                                        t.BuildStation(2);
                                                        std::filesystem::remove(t.Station.ToolDataFolder +
                                                                                "/Split2.ini");
                                                        t.Dialogs.ConfirmSplit = false;
                                                    },
                                                    "/Profile=Demo",
                                                    true,
                                                    true,
                                                    true,
                                                    kSplitSettingsMissing,
                                                    {"Split"}}),
                         [](const ::testing::TestParamInfo<EarlyEnd>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(ApplicationControllerTest, AScreenExactly1000PixelsWideStarts) {
    BuildStation(1);
    Shell.ScreenWidth = 1000;
    EXPECT_TRUE(Start());
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(ApplicationControllerTest, TheScreenWarningIsAnExclamationUnderTheTitle) {
    Shell.ScreenWidth = 999;
    EXPECT_FALSE(Start());
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Title, "Lumora Network ZE by Quillmarsh");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_EQ(Messages.Messages[0].ButtonSet, MessageService::Buttons::OK);
}

TEST_F(ApplicationControllerTest, ConfirmedSettingsDialogGoesOn) {
    BuildStation(2);
    NetworkSettingsReadable = false;
    Dialogs.ConfirmGeneral = true;
    EXPECT_TRUE(Start());
    EXPECT_EQ(Dialogs.Calls, std::vector<std::string>{"General"});
    EXPECT_EQ(Splits->NumberSplits(), 2);
}

TEST_F(ApplicationControllerTest, SwitchesAreFoundAnywhereInAnyCase) {
    struct Case {
        std::string Extra;
        bool Log;
        bool Groups;
        bool SettingsHidden;
    };
    const std::vector<Case> cases = {
        {"", true, true, false},
        {" /disablelog", false, true, false},
        {" /DISABLELOGGING", false, true, false},
        {" x/DisableLog", false, true, false},
        {" /disablecartgroups", true, false, false},
        {" /DisableLog /DisableCartGroups /nosettings", false, false, true},
    };
    BuildStation(1);
    for (const Case& c : cases) {
        Log.clear();
        Controller.reset();
        EXPECT_TRUE(Start("/Profile=Demo" + c.Extra)) << c.Extra;
        EXPECT_EQ(LogFeature, c.Log) << c.Extra;
        EXPECT_EQ(SplitGroupsFeature, c.Groups) << c.Extra;
        EXPECT_EQ(Journaled("HideSettingsMenu"), c.SettingsHidden) << c.Extra;
        EXPECT_EQ(Shell.Shown["Log"], c.Log) << c.Extra;
        EXPECT_EQ(Shell.Shown["Groups"], c.Groups) << c.Extra;
        EXPECT_EQ(Shell.Shown["Separator"], c.Log && c.Groups) << c.Extra;
        // Without the log feature nothing is cued.
        EXPECT_EQ(Splits->GetCurrentBreakDate().Day > 0, c.Log) << c.Extra;
        Controller->MDIForm_Unload();
    }
}

TEST_F(ApplicationControllerTest, TheShutDownStopsEverythingInOrder) {
    BuildStation(3);
    ASSERT_TRUE(Start());
    Log.clear();
    Controller->MDIForm_Unload();

    const std::vector<std::string> order = {
        "Timer Stop",
        "SaveFormPosition " + kWindowKey,
        "Split1 Unload",
        "Split2 Unload",
        "Split3 Unload",
        // Nothing may reach the coordinator once it is released.
        "Hardware StopTimer (coordinator alive) callback cleared",
        "Network StopTimer (coordinator alive)",
        "Master CG DUMPED ALL",
        "SetHardware 0,0 (coordinator alive)",
        "CloseOtherWindows",
        "Network Unload (coordinator gone)",
        "Hardware Unload",
        "Release",
    };
    std::ptrdiff_t last = -1;
    for (const std::string& step : order) {
        const std::ptrdiff_t at = IndexOf(step);
        EXPECT_GT(at, last) << step;
        last = at;
    }
    EXPECT_EQ(Splits, nullptr);
    EXPECT_EQ(HardwareCallback, nullptr);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(SplitDisplays[i], nullptr);
    }
    // A second unload does nothing.
    Log.clear();
    Controller->MDIForm_Unload();
    EXPECT_TRUE(Log.empty());
}

// A stop that comes while a box, a menu or a dialog stands (the break menu of a split's log, the
// break editor opened from it) runs below the handler that opened it, which runs on once the
// loop ends and holds the split window and the splits it came from: nothing is released there.
// The windows that stand close, every loop ends, and the shut-down runs whole from the top.
TEST_F(ApplicationControllerTest, AStopBelowANestedLoopReleasesNothingUntilControlIsBackAtTheTop) {
    BuildStation(2);
    ASSERT_TRUE(Start());
    Log.clear();
    {
        const NestedEventLoops::Scope menu;
        Controller->MDIForm_Unload();
        // A second stop signal while the first waits changes nothing.
        Controller->MDIForm_Unload();
    }
    EXPECT_EQ(Log, (Journal{"Timer Stop", "CloseOtherWindows", "EndEventLoops"}));
    EXPECT_TRUE(Controller->StopPending());
    EXPECT_FALSE(Controller->ShutDown());
    EXPECT_NE(Splits, nullptr);
    EXPECT_NE(Controller->SplitWindow(1), nullptr);
    EXPECT_NE(Controller->SplitWindow(2), nullptr);

    Controller->MDIForm_Unload();
    EXPECT_TRUE(Controller->ShutDown());
    EXPECT_FALSE(Controller->StopPending());
    EXPECT_GT(IndexOf("Split2 Unload"), IndexOf("EndEventLoops"));
    EXPECT_GT(IndexOf("Release"), IndexOf("Split2 Unload"));
    EXPECT_EQ(Splits, nullptr);
    EXPECT_EQ(Controller->SplitWindow(1), nullptr);
}

TEST_F(ApplicationControllerTest, TheQuitQuestionComesOnlyForTheUsersClose) {
    BuildStation(1);
    ASSERT_TRUE(Start());
    Messages.ShowAnswers = {MessageService::No, MessageService::Yes};
    EXPECT_TRUE(Controller->MDIForm_QueryUnload(cApplicationController::UnloadModeUser));
    EXPECT_FALSE(Controller->MDIForm_QueryUnload(cApplicationController::UnloadModeUser));
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "Are you sure you want to quit from Lumora Network ZE by Quillmarsh?");
    EXPECT_EQ(Messages.Messages[0].ButtonSet, MessageService::Buttons::YesNo);
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Question);
    EXPECT_EQ(Messages.Messages[0].DefaultButton, MessageService::No);
    for (int16_t mode : {1, 2, 3}) {
        EXPECT_FALSE(Controller->MDIForm_QueryUnload(mode));
    }
    EXPECT_EQ(Messages.Messages.size(), 2u);
}

TEST_F(ApplicationControllerTest, RaisingTheSplitsOpensWindowsAndMenuItems) {
    BuildStation(4);
    Tools45_Common::SetProgramCommandLine("/Profile=Demo");
    IniRegistryHelper::WriteIniString("General", "NumberSplits", "2",
                                      Station.ToolDataFolder + "/Settings.ini");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Starting("Create"), (std::vector<std::string>{"Create 1", "Create 2"}));
    Log.clear();

    Settings->SetNumberSplits(4);
    ASSERT_TRUE(Controller->LoadSettings());
    // The files are read beside the playout thread, and the apply takes them in after.
    BackgroundJobs::FinishAll();
    EXPECT_EQ(Starting("Create"), (std::vector<std::string>{"Create 3", "Create 4"}));
    EXPECT_TRUE(Journaled("Split1 UpdateLogDisplay jump"));
    EXPECT_TRUE(Journaled("Split2 UpdateLogDisplay jump"));
    EXPECT_TRUE(Journaled("Menu+ 3"));
    EXPECT_TRUE(Journaled("Menu+ 4"));
    EXPECT_EQ(Shell.MenuItems.size(), 4u);
    EXPECT_EQ(Shell.MenuItems[3], "&3 : Demo split 3");
    // Two rows of two over 12000 x 9000 twips.
    EXPECT_TRUE(Journaled("Split4 Move 6000,4500,5985,4485"));
    EXPECT_TRUE(Journaled("Split3 Show"));
}

// A start of twelve splits gives every split's menu items a key of its own: 1 to 9, then 0, A
// and B, as the operator reads them beside the split's number and name.
TEST_F(ApplicationControllerTest, AStartOfTwelveSplitsGivesEachSplitsMenuItemsAKeyOfItsOwn) {
    BuildStation(12);
    ASSERT_TRUE(Start());
    ASSERT_EQ(Shell.MenuItems.size(), 12u);
    EXPECT_EQ(Shell.MenuItems[1], "&1 : Demo split 1");
    EXPECT_EQ(Shell.MenuItems[9], "&9 : Demo split 9");
    EXPECT_EQ(Shell.MenuItems[10], "&0  10 : Demo split 10");
    EXPECT_EQ(Shell.MenuItems[11], "&A  11 : Demo split 11");
    EXPECT_EQ(Shell.MenuItems[12], "&B  12 : Demo split 12");
}

TEST_F(ApplicationControllerTest, LoweringTheSplitsClosesWindowsAndMenuItems) {
    BuildStation(5);
    ASSERT_TRUE(Start());
    Log.clear();

    Settings->SetNumberSplits(3);
    ASSERT_TRUE(Controller->LoadSettings());
    BackgroundJobs::FinishAll();
    EXPECT_TRUE(Starting("Create").empty());
    EXPECT_TRUE(Journaled("Split4 Unload"));
    EXPECT_TRUE(Journaled("Split5 Unload"));
    EXPECT_FALSE(Journaled("Split4 Unload after its split was released"));
    EXPECT_FALSE(Journaled("Split5 Unload after its split was released"));
    EXPECT_TRUE(Journaled("Menu- 5"));
    EXPECT_TRUE(Journaled("Menu- 4"));
    EXPECT_EQ(Shell.MenuItems.size(), 3u);
    EXPECT_EQ(Controller->SplitWindow(4), nullptr);
    // One row of three.
    EXPECT_TRUE(Journaled("Split3 Move 8000,0,3985,8985"));
}

TEST_F(ApplicationControllerTest, AnEmptyLogCuesNothingAndStillStarts) {
    BuildStation(2);
    const SDate built = DateTimeHelper::NowSD();
    for (int16_t split = 1; split <= 2; ++split) {
        std::string error;
        ASSERT_TRUE(StationFiles::WriteText(
            DemoProfile::SourceFolder(split) + "/" + StationFiles::LogName(built.Day, "log"), "", error));
        std::filesystem::remove(DemoProfile::SourceFolder(split) + "/" +
                                StationFiles::LogName(built.Day + 1, "log"));
    }
    ASSERT_TRUE(Start());
    EXPECT_LE(Splits->GetCurrentBreakDate().Day, 0);
}

// The plays the splits hand the play log, kept in memory.
class RecordingPlayLogWriter : public PlayLogWriter {
public:
    std::vector<PlayLogRecord> Records;
    bool Write(const PlayLogRecord& record) override {
        Records.push_back(record);
        return true;
    }
};

// A tenth of a second on the manual clock: the players, then the automation timer, then what
// the tick started beside the playout thread done and handed back, as the worker does it well
// within the tenth.
void TickTenth(FakeTimer& timer) {
    Clock::Advance(0.1);
    for (int16_t n = 1; Splits != nullptr && n <= Splits->NumberSplits(); ++n) {
        if (Splits->Split(n) != nullptr && Splits->Split(n)->Players() != nullptr) {
            Splits->Split(n)->Players()->Tick();
        }
    }
    if (timer.Tick) {
        timer.Tick();
    }
    BackgroundJobs::FinishAll();
}

TEST_F(ApplicationControllerTest, InTheRepeatedHoursSecondPassTheStartAndTheSettingsAirEachBreakAtItsTime) {
    // 31 October 2027, 01:20 GMT: the hour from 01:00 comes round for the second time, and the
    // station (which did not run in the first) has breaks a minute and four minutes on.
    SetNowLocal(2027, 10, 31, 1, 20, 0);
    Clock::Advance(3600);
    BuildStation(2);
    ASSERT_GE(Station.Breaks.size(), 2u);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Settings->AutoPlayLogItems);
    const auto records = std::make_shared<RecordingPlayLogWriter>();
    PlayoutSystem->PlayLog()->SetWriter(records);
    Journal netJournal;
    FakeMainWindowNetwork net(netJournal);
    cMainWindow main;
    cAutomationLoop automation(*Settings, *Splits, main, net);
    Controller->PeriodicTick = [&automation] { automation.tmrPeriodic_Timer(); };

    // Each break that starts, and how long after its instant in this pass (local time is GMT).
    std::vector<std::pair<SDate, double>> starts;
    const auto run = [&](double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.1) {
            const bool before = Splits->LogRunning();
            TickTenth(Timer);
            if (!before && Splits->LogRunning()) {
                const SDate aired = Splits->GetCurrentBreakDate();
                const double instantMs = (static_cast<double>(aired.Day) - 25569.0) * 86400000.0 +
                                         static_cast<double>(aired.Seconds) * 1000.0;
                starts.emplace_back(aired, (static_cast<double>(Clock::NowUtcMs()) - instantMs) / 1000.0);
            }
        }
    };
    run(70);
    // Settings OK between the breaks cues the next one by the same rule.
    ASSERT_TRUE(Controller->LoadSettings());
    run(180);
    ASSERT_EQ(starts.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(starts[n].first, Station.Breaks[n]))
            << DateTimeHelper::FormatSD(starts[n].first, 2);
        EXPECT_GE(starts[n].second, 0.0) << DateTimeHelper::FormatSD(starts[n].first, 2);
        EXPECT_LE(starts[n].second, 0.2) << DateTimeHelper::FormatSD(starts[n].first, 2);
    }
}

// A start after the day's last break, tomorrow's logs there or not yet delivered.
class ApplicationControllerLateStartTest : public ApplicationControllerTest,
                                           public ::testing::WithParamInterface<bool> {};

TEST_P(ApplicationControllerLateStartTest,
       AStartAfterTheDaysLastBreakAirsNothingAndWaitsForTomorrowsFirstBreak) {
    const bool tomorrowsLogs = GetParam();
    BuildStation(2);
    const int32_t today = DateTimeHelper::NowSD().Day;
    std::map<int16_t, std::string> tomorrows;
    for (int16_t split = 1; split <= 2; ++split) {
        const std::string path =
            DemoProfile::SourceFolder(split) + "/" + StationFiles::LogName(today + 1, "log");
        tomorrows[split] = path;
        std::error_code failed;
        if (!tomorrowsLogs) {
            std::filesystem::rename(path, path + ".later", failed);
        }
        ASSERT_FALSE(failed) << failed.message();
    }
    // Ten minutes after the last break; the demo plays breaks by the clock and never drops one.
    ASSERT_FALSE(Station.Breaks.empty());
    Clock::Advance(-DateTimeHelper::SecondsSince(Station.Breaks.back()) + 600);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Settings->AutoPlayLogItems);
    ASSERT_EQ(Settings->DropLateLogItems, 0);
    const auto records = std::make_shared<RecordingPlayLogWriter>();
    PlayoutSystem->PlayLog()->SetWriter(records);
    Journal netJournal;
    FakeMainWindowNetwork net(netJournal);
    cMainWindow main;
    cAutomationLoop automation(*Settings, *Splits, main, net);
    Controller->PeriodicTick = [&automation] { automation.tmrPeriodic_Timer(); };

    const SDate tomorrowsFirst{today + 1, 0.0f};
    const auto expectWaitingForTomorrow = [&](const std::string& what) {
        if (tomorrowsLogs) {
            EXPECT_TRUE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), tomorrowsFirst))
                << what << ": " << DateTimeHelper::FormatSD(Splits->GetCurrentBreakDate(), 2);
        } else {
            EXPECT_LE(Splits->GetCurrentBreakDate().Day, 0)
                << what << ": " << DateTimeHelper::FormatSD(Splits->GetCurrentBreakDate(), 2);
        }
        for (int16_t n = 1; n <= 2; ++n) {
            EXPECT_EQ(Splits->Split(n)->GetCurrentBreakDate().Day, today + 1) << what << ", split " << n;
        }
        // A minute of the automation airs nothing.
        for (int step = 0; step < 600; ++step) {
            TickTenth(Timer);
            ASSERT_FALSE(Splits->LogRunning())
                << what << ": " << DateTimeHelper::FormatSD(Splits->GetCurrentBreakDate(), 2) << " aired";
        }
        EXPECT_TRUE(records->Records.empty()) << what;
    };
    expectWaitingForTomorrow("the start");
    // Settings OK cues the first break the same way.
    ASSERT_TRUE(Controller->LoadSettings());
    expectWaitingForTomorrow("the settings applied");

    if (!tomorrowsLogs) {
        // Tomorrow's logs come: the log check reads them and their first break stands cued.
        for (const auto& [split, path] : tomorrows) {
            std::error_code failed;
            std::filesystem::rename(path + ".later", path, failed);
            ASSERT_FALSE(failed) << failed.message();
        }
        for (int step = 0; step < 250; ++step) {
            TickTenth(Timer);
        }
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), tomorrowsFirst))
            << DateTimeHelper::FormatSD(Splits->GetCurrentBreakDate(), 2);
        EXPECT_FALSE(Splits->LogRunning());
        EXPECT_TRUE(records->Records.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(TomorrowsLogs, ApplicationControllerLateStartTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "There" : "NotYetThere";
                         });

// The application log's lines so far (every line the program has written is in the file).
std::vector<std::string> AppLogLines() {
    BufferedLogWriter::FlushAll();
    std::ifstream in(Tools45_Common::AppLogFileName(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The application-log lines that hold the text, without their time.
std::vector<std::string> AppLogLinesWith(const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : AppLogLines()) {
        const std::size_t at = line.find(text);
        if (at != std::string::npos) {
            found.push_back(line.substr(at));
        }
    }
    return found;
}

// A start-up that takes its time, so that the station's first break falls due between the
// program's start and its first cue.
struct SlowStartCase {
    const char* Name;
    // Spent loading the hardware manager; the break is 2 s after the start.
    double StartupSeconds;
    int16_t DropLateMinutes;
    // It airs late; otherwise the late-break rule drops it with its usual report.
    bool Airs;
};

void PrintTo(const SlowStartCase& c, std::ostream* os) {
    *os << c.Name;
}

class ApplicationControllerSlowStartTest : public ApplicationControllerTest,
                                           public ::testing::WithParamInterface<SlowStartCase> {};

TEST_P(ApplicationControllerSlowStartTest, ABreakDueWhileTheProgramStartsIsALateBreakLikeAnyOther) {
    const SlowStartCase& slow = GetParam();
    DemoProfile::Options options;
    options.Now = DateTimeHelper::NowSD();
    options.FirstBreakSeconds = 2;
    options.Splits = 2;
    options.ShortCarts = true;
    options.BreakCount = 3;
    std::string error;
    ASSERT_TRUE(DemoProfile::Build(options, Station, error)) << error;
    const SDate due = Station.FirstBreak;
    ASSERT_GE(Station.Breaks.size(), 2u);
    Splash.OnAction = [&slow](const std::string& action) {
        if (action == "Loading Hardware Manager...") {
            Clock::Advance(slow.StartupSeconds);
        }
    };

    ASSERT_TRUE(Start());
    ASSERT_GT(DateTimeHelper::SecondsSince(due), 0) << "the start-up was over before the break was due";

    // The break stands cued, late.
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), due))
        << DateTimeHelper::FormatSD(Splits->GetCurrentBreakDate(), 2);
    ASSERT_TRUE(Settings->AutoPlayLogItems);
    Settings->DropLateLogItems = slow.DropLateMinutes;
    const auto records = std::make_shared<RecordingPlayLogWriter>();
    PlayoutSystem->PlayLog()->SetWriter(records);
    Journal netJournal;
    FakeMainWindowNetwork net(netJournal);
    cMainWindow main;
    cAutomationLoop automation(*Settings, *Splits, main, net);
    Controller->PeriodicTick = [&automation] { automation.tmrPeriodic_Timer(); };
    TickTenth(Timer);

    const std::string dumped = "[Code:ADT1] Automatically dumped " + DateTimeHelper::FormatSD(due, 2) +
                               " break because not told to play within time allowed";
    if (slow.Airs) {
        EXPECT_TRUE(Splits->LogRunning()) << "the break due during the start did not air at the first tick";
        for (int step = 0; step < 600 && Splits->LogRunning(); ++step) {
            TickTenth(Timer);
        }
        EXPECT_FALSE(Splits->LogRunning());
        // Whole, and once.
        for (int16_t split = 1; split <= 2; ++split) {
            std::vector<int32_t> numbers;
            for (const PlayLogRecord& record : records->Records) {
                if (record.SourceId == 1000 + split) {
                    numbers.push_back(record.Number);
                }
            }
            std::vector<int32_t> planned(
                Station.SplitBreaks[static_cast<std::size_t>(split) - 1][0].Carts.size());
            std::iota(planned.begin(), planned.end(), 1);
            EXPECT_EQ(numbers, planned) << "split " << split;
        }
        EXPECT_TRUE(AppLogLinesWith("[Code:ADT1]").empty());
    } else {
        EXPECT_THAT(AppLogLinesWith("[Code:ADT1]"), ::testing::ElementsAre(dumped));
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), Station.Breaks[1]))
            << DateTimeHelper::FormatSD(Splits->GetCurrentBreakDate(), 2);
        EXPECT_FALSE(Splits->LogRunning());
        EXPECT_TRUE(records->Records.empty());
    }
    // It was no break of before the start.
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3]").empty());
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT4]").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationControllerSlowStartTest,
    ::testing::Values(SlowStartCase{"AirsLate", 4, 0, true},
                      SlowStartCase{"WithinTheAllowanceAirsLate", 4, 1, true},
                      SlowStartCase{"PastTheAllowanceIsDroppedWithItsReport", 70, 1, false}),
    [](const ::testing::TestParamInfo<SlowStartCase>& info) { return std::string(info.param.Name); });

// What an earlier run aired of the breaks, written as that run's splits noted it.
class ApplicationControllerEarlierRunTest : public ApplicationControllerTest {
protected:
    // The demo station of two splits whose six breaks of today passed before now, a minute
    // apart, the last five minutes ago.
    void BuildPassedDay() { BuildDay(-600, 6, 60); }
    // The demo station of two splits with that many breaks of today, the first that many
    // seconds from now.
    void BuildDay(int32_t firstBreakSeconds, int32_t breaks, int32_t spacingSeconds) {
        DemoProfile::Options options;
        options.Now = DateTimeHelper::NowSD();
        options.FirstBreakSeconds = firstBreakSeconds;
        options.BreakSpacingSeconds = spacingSeconds;
        options.Splits = 2;
        options.ShortCarts = true;
        options.BreakCount = breaks;
        std::string error;
        ASSERT_TRUE(DemoProfile::Build(options, Station, error)) << error;
        ASSERT_EQ(Station.Breaks.size(), static_cast<std::size_t>(breaks));
    }
    // The notices of the start-up's report so far.
    std::vector<MessageService::Message> ReportNotices() const {
        std::vector<MessageService::Message> notices;
        for (const MessageService::Message& message : Messages.Messages) {
            if (message.Cause == cStartupBreakReport::NoticeCause) {
                notices.push_back(message);
            }
        }
        return notices;
    }
    // Runs the automation on the program started, the players playing, for the seconds given;
    // the breaks it starts are noted in Aired.
    void RunAutomation(double seconds) {
        if (!m_automation) {
            m_automation = std::make_unique<cAutomationLoop>(*Settings, *Splits, m_main, m_net);
            Controller->PeriodicTick = [this] { m_automation->tmrPeriodic_Timer(); };
        }
        for (double done = 0; done < seconds - 1e-9; done += 0.1) {
            const bool before = Splits->LogRunning();
            TickTenth(Timer);
            if (!before && Splits->LogRunning()) {
                AiredBreaks.push_back(Splits->GetCurrentBreakDate());
            }
        }
    }
    // The program stops (as a kill leaves it, nothing more noted) and the next start begins.
    void StopProgram() {
        Controller->PeriodicTick = nullptr;
        m_automation.reset();
        Controller.reset();
    }
    std::vector<SDate> AiredBreaks;

private:
    Journal m_netJournal;
    FakeMainWindowNetwork m_net{m_netJournal};
    cMainWindow m_main;
    std::unique_ptr<cAutomationLoop> m_automation;

protected:
    const DemoProfile::PlannedBreak& Planned(int16_t split, std::size_t index) const {
        return Station.SplitBreaks[static_cast<std::size_t>(split) - 1][index];
    }
    int32_t Items(int16_t split, std::size_t index) const {
        return static_cast<int32_t>(Planned(split, index).Carts.size());
    }
    // The split's log player played these places of the break, as an earlier run noted them.
    void Aired(int16_t split, std::size_t index, int32_t first, int32_t last) {
        cAiredBreaks note(Station.ToolDataFolder + "/AiredBreaks");
        const SDate at = Planned(split, index).At;
        note.NoteBegan(split, at);
        for (int32_t place = first; place <= last; ++place) {
            note.NotePlayed(split, at, place);
        }
    }
    void AiredWhole(std::size_t index) {
        for (int16_t split = 1; split <= 2; ++split) {
            Aired(split, index, 1, Items(split, index));
        }
    }
    std::string References(int16_t split, std::size_t index, int32_t first) const {
        std::string text;
        const auto& carts = Planned(split, index).Carts;
        for (std::size_t n = static_cast<std::size_t>(first) - 1; n < carts.size(); ++n) {
            text += (text.empty() ? "" : ", ") + carts[n];
        }
        return text;
    }
    std::string Places(int32_t first, int32_t last) const {
        return (first == last ? "item " + Number(first) : "items " + Number(first) + "-" + Number(last)) +
               " of " + Number(last);
    }
};

TEST_F(ApplicationControllerEarlierRunTest, BreaksOfTodayThatDidNotAirWholeBeforeTheStartAreNamedAtTheStart) {
    BuildPassedDay();
    // The first break aired whole; the second was on air on one split when the program
    // stopped, after two items; the third passed while the program was not running; the rest
    // aired.
    const int16_t cutSplit = Items(1, 1) >= 3 ? 1 : 2;
    const int16_t otherSplit = 3 - cutSplit;
    ASSERT_GE(Items(cutSplit, 1), 3);
    AiredWhole(0);
    Aired(cutSplit, 1, 1, 2);
    Aired(otherSplit, 1, 1, Items(otherSplit, 1));
    AiredWhole(3);
    AiredWhole(4);
    AiredWhole(5);

    ASSERT_TRUE(Start());

    const std::string cut = "[Code:ADT4] The " + DateTimeHelper::FormatSD(Station.Breaks[1], 2) +
                            " break was cut short before this start; not aired: split " + Number(cutSplit) +
                            ": " + Places(3, Items(cutSplit, 1)) + " (" + References(cutSplit, 1, 3) + ")";
    const std::string missed =
        "[Code:ADT3] The " + DateTimeHelper::FormatSD(Station.Breaks[2], 2) +
        " break did not air before this start; not aired: split 1: " + Places(1, Items(1, 2)) + " (" +
        References(1, 2, 1) + "); split 2: " + Places(1, Items(2, 2)) + " (" + References(2, 2, 1) + ")";
    std::vector<std::string> named = AppLogLinesWith("[Code:ADT3]");
    const std::vector<std::string> cutShort = AppLogLinesWith("[Code:ADT4]");
    named.insert(named.begin(), cutShort.begin(), cutShort.end());
    EXPECT_THAT(named, ::testing::ElementsAre(cut, missed));

    // The operator is told once, by a notice that holds nobody up.
    std::vector<MessageService::Message> notices;
    for (const MessageService::Message& message : Messages.Messages) {
        if (message.Cause == cStartupBreakReport::NoticeCause) {
            notices.push_back(message);
        }
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_FALSE(notices[0].Modal);
    EXPECT_THAT(notices[0].Text,
                ::testing::HasSubstr(DateTimeHelper::SecondsToText(Station.Breaks[1].Seconds, 2) +
                                     " cut short, not aired: split " + Number(cutSplit) + ": " +
                                     Places(3, Items(cutSplit, 1))));
    EXPECT_THAT(notices[0].Text,
                ::testing::HasSubstr(DateTimeHelper::SecondsToText(Station.Breaks[2].Seconds, 2) +
                                     " did not air: split 1: " + Places(1, Items(1, 2)) +
                                     "; split 2: " + Places(1, Items(2, 2))));
    EXPECT_THAT(notices[0].Text, ::testing::Not(::testing::HasSubstr(
                                     DateTimeHelper::SecondsToText(Station.Breaks[0].Seconds, 2))));

    // Nothing of it airs again: the station waits for tomorrow's first break.
    const auto records = std::make_shared<RecordingPlayLogWriter>();
    PlayoutSystem->PlayLog()->SetWriter(records);
    Journal netJournal;
    FakeMainWindowNetwork net(netJournal);
    cMainWindow main;
    cAutomationLoop automation(*Settings, *Splits, main, net);
    Controller->PeriodicTick = [&automation] { automation.tmrPeriodic_Timer(); };
    for (int step = 0; step < 300; ++step) {
        TickTenth(Timer);
    }
    EXPECT_TRUE(records->Records.empty());
}

TEST_F(ApplicationControllerEarlierRunTest, EachBreakIsNamedOnceAndALaterStartNamesOnlyWhatIsNew) {
    BuildPassedDay();
    AiredWhole(0);
    Aired(1, 1, 1, 1);
    AiredWhole(3);
    AiredWhole(4);
    AiredWhole(5);
    ASSERT_TRUE(Start());
    ASSERT_EQ(AppLogLinesWith("[Code:ADT4]").size(), 1u);
    ASSERT_EQ(AppLogLinesWith("[Code:ADT3]").size(), 1u);
    ASSERT_EQ(ReportNotices().size(), 1u);

    // Started again: the same two breaks are not named again, and the log says how many were.
    StopProgram();
    Messages.CloseNotices();
    Messages.Messages.clear();
    ASSERT_TRUE(Start());
    EXPECT_EQ(AppLogLinesWith("[Code:ADT4]").size(), 1u);
    EXPECT_EQ(AppLogLinesWith("[Code:ADT3]").size(), 1u);
    EXPECT_THAT(AppLogLinesWith("2 breaks before this start that did not air whole were named"),
                ::testing::ElementsAre("2 breaks before this start that did not air whole were named at an "
                                       "earlier start and are not named again"));
    EXPECT_TRUE(ReportNotices().empty());
}

// One break named at an earlier start is counted as one in the log of the next.
TEST_F(ApplicationControllerEarlierRunTest, ALaterStartCountsOneBreakNamedBeforeAsOne) {
    BuildPassedDay();
    for (const std::size_t index : {0u, 2u, 3u, 4u, 5u}) {
        AiredWhole(index);
    }
    Aired(1, 1, 1, 1);
    ASSERT_TRUE(Start());
    ASSERT_EQ(ReportNotices().size(), 1u);
    StopProgram();
    Messages.CloseNotices();
    Messages.Messages.clear();
    ASSERT_TRUE(Start());
    EXPECT_THAT(AppLogLinesWith("1 break before this start"),
                ::testing::ElementsAre("1 break before this start that did not air whole was named at an "
                                       "earlier start and is not named again"));
    EXPECT_TRUE(AppLogLinesWith("breaks before this start that did not air whole were named").empty());
    EXPECT_TRUE(ReportNotices().empty());
}

TEST_F(ApplicationControllerEarlierRunTest,
       BreaksFiredEarlyAreThemselvesAndNeitherAirAgainNorAreNamedWhenWhole) {
    // Breaks two and one minute ago aired whole; the one of now+60 s was fired early and cut
    // after its first item, the one of now+120 s fired early and aired whole; they share carts
    // with their neighbours as the demo's breaks do.
    BuildDay(-120, 6, 60);
    AiredWhole(0);
    AiredWhole(1);
    Aired(1, 3, 1, 1);
    Aired(2, 3, 1, 1);
    AiredWhole(4);
    ASSERT_TRUE(Start());
    const std::vector<std::string> cut = AppLogLinesWith("[Code:ADT4]");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_THAT(cut[0],
                ::testing::HasSubstr("The " + DateTimeHelper::FormatSD(Station.Breaks[3], 2) + " break"));
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3]").empty());

    // The break of now (not yet begun) and the last air at their times; neither fired one again.
    RunAutomation(200);
    ASSERT_EQ(AiredBreaks.size(), 2u);
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(AiredBreaks[0], Station.Breaks[2]));
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(AiredBreaks[1], Station.Breaks[5]));
}

TEST_F(ApplicationControllerEarlierRunTest, ABreakCutBeforeMidnightIsNamedAfterAStartPastIt) {
    // Yesterday's last breaks from 23:45, a minute apart; the one of 23:50 cut after its first
    // item on split 2 when the program stopped. The program starts again at midnight.
    SetNowLocal(2026, 12, 13, 23, 55, 0);
    BuildPassedDay();
    for (std::size_t index = 0; index < 5; ++index) {
        AiredWhole(index);
    }
    Aired(1, 5, 1, Items(1, 5));
    Aired(2, 5, 1, 1);
    SetNowLocal(2026, 12, 14, 0, 0, 0);
    ASSERT_TRUE(Start());

    const std::string cut =
        "[Code:ADT4] The " + DateTimeHelper::FormatSD(Station.Breaks[5], 2) +
        " break was cut short before this start; not aired: split 2: " + Places(2, Items(2, 5)) + " (" +
        References(2, 5, 2) + ")";
    EXPECT_THAT(AppLogLinesWith("[Code:ADT4]"), ::testing::ElementsAre(cut));
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3]").empty());
    const std::vector<MessageService::Message> notices = ReportNotices();
    ASSERT_EQ(notices.size(), 1u);
    // Named with its day, which is not today's.
    EXPECT_THAT(notices[0].Text,
                ::testing::HasSubstr("\n" + DateTimeHelper::FormatSD(Station.Breaks[5], 2) +
                                     " cut short, not aired: split 2: " + Places(2, Items(2, 5))));
}

TEST_F(ApplicationControllerEarlierRunTest,
       ABreakCutInTheRepeatedHoursFirstPassIsNamedInTheSecondAndAirsNoMore) {
    // 31 October 2027, 01:20 BST: breaks at 01:30 and 01:40, then every ten minutes. The 01:30
    // break is cut after its first item in the first pass, and the program starts again at
    // 01:25 GMT, before that local time comes round again.
    SetNowLocal(2027, 10, 31, 1, 20, 0);
    BuildDay(600, 6, 600);
    Aired(1, 0, 1, 1);
    Aired(2, 0, 1, 1);
    Clock::Advance(3600 + 5 * 60);
    ASSERT_TRUE(Start());
    const std::vector<std::string> cut = AppLogLinesWith("[Code:ADT4]");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_THAT(cut[0],
                ::testing::HasSubstr("The " + DateTimeHelper::FormatSD(Station.Breaks[0], 2) + " break"));
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3]").empty());

    // 01:30 GMT passes without it; 01:40, which did not air in the first pass, airs now.
    RunAutomation(16 * 60);
    ASSERT_EQ(AiredBreaks.size(), 1u);
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(AiredBreaks[0], Station.Breaks[1]));
}

TEST_F(ApplicationControllerEarlierRunTest, OnTheSpringDayTheSkippedHoursBreaksAreNamedOnlyAsSkippedAndOnce) {
    // 28 March 2027: from 00:30 a break every ten minutes; the clocks went from 01:00 GMT to
    // 02:00 BST, and the program starts at 02:25 having aired nothing.
    SetNowLocal(2027, 3, 28, 2, 25, 0);
    BuildDay(-(115 * 60), 12, 600);
    ASSERT_TRUE(Start());
    const std::vector<std::string> skipped = AppLogLinesWith("[Code:ADT2]");
    ASSERT_EQ(skipped.size(), 6u);
    EXPECT_EQ(skipped[0], cAutomationLoop::SkippedBreakText(Station.Breaks[3]));
    const std::vector<std::string> missed = AppLogLinesWith("[Code:ADT3]");
    // 00:30, 00:40, 00:50, 02:00, 02:10 and 02:20.
    ASSERT_EQ(missed.size(), 6u);
    for (const std::string& line : missed) {
        for (std::size_t index = 3; index < 9; ++index) {
            EXPECT_EQ(line.find(DateTimeHelper::FormatSD(Station.Breaks[index], 2)), std::string::npos)
                << line;
        }
    }
    // Started again: none of them named again.
    StopProgram();
    ASSERT_TRUE(Start());
    EXPECT_EQ(AppLogLinesWith("[Code:ADT2]").size(), 6u);
    EXPECT_EQ(AppLogLinesWith("[Code:ADT3]").size(), 6u);
}

TEST_F(ApplicationControllerEarlierRunTest, TheNoticeNamesEightBreaksALineEachAndCountsTheRest) {
    BuildDay(-1200, 12, 60);
    ASSERT_TRUE(Start());
    EXPECT_EQ(AppLogLinesWith("[Code:ADT3]").size(), 12u);
    const std::vector<MessageService::Message> notices = ReportNotices();
    ASSERT_EQ(notices.size(), 1u);
    std::vector<std::string> lines;
    std::string text = notices[0].Text;
    for (std::size_t at = 0; at != std::string::npos;) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? end : end + 1;
    }
    ASSERT_EQ(lines.size(), 1u + cStartupBreakReport::NoticeBreaks + 2u) << text;
    EXPECT_EQ(lines[0], "12 breaks before this start did not air whole:");
    for (std::size_t n = 0; n < cStartupBreakReport::NoticeBreaks; ++n) {
        EXPECT_EQ(lines[n + 1].rfind(
                      DateTimeHelper::SecondsToText(Station.Breaks[n].Seconds, 2) + " did not air: ", 0),
                  0u)
            << lines[n + 1];
    }
    EXPECT_EQ(lines[cStartupBreakReport::NoticeBreaks + 1], "... and 4 more.");
}

TEST_F(ApplicationControllerEarlierRunTest, ADayThatAiredWholeIsNotReported) {
    BuildPassedDay();
    for (std::size_t index = 0; index < 6; ++index) {
        AiredWhole(index);
    }
    ASSERT_TRUE(Start());
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3]").empty());
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT4]").empty());
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(ApplicationControllerTest, SettingsConfirmedDuringABreakWaitForItsEndAndEveryItemPlays) {
    BuildStation(2);
    ASSERT_TRUE(Start());
    ASSERT_NE(PlayoutSystem, nullptr);
    ASSERT_NE(PlayoutSystem->PlayLog(), nullptr);
    const auto records = std::make_shared<RecordingPlayLogWriter>();
    PlayoutSystem->PlayLog()->SetWriter(records);

    ASSERT_TRUE(Splits->BreakPlay(Splits->GetCurrentBreakDate(), 0));
    std::size_t items = 0;
    for (int16_t n = 1; n <= 2; ++n) {
        items += static_cast<std::size_t>(Splits->Split(n)->Players()->Item(1)->List().Count());
    }
    ASSERT_GE(Splits->Split(1)->Players()->Item(1)->List().Count(), 2);
    const PlayersPtr players = Splits->Split(1)->Players();
    for (int step = 0; step < 10; ++step) {
        TickTenth(Timer);
    }
    ASSERT_EQ(Splits->Split(1)->LogStatus(), PlayerStatus::Playing);
    Log.clear();
    Messages.Messages.clear();

    // OK in the settings dialog with nothing changed, mid-advert: nothing is applied yet, the
    // operator is told why, and the break plays on with the same players.
    EXPECT_TRUE(Controller->LoadSettings());
    EXPECT_TRUE(Controller->SettingsWaiting());
    EXPECT_EQ(Messages.Messages.size(), 1u);
    for (const MessageService::Message& message : Messages.Messages) {
        EXPECT_EQ(message.Text, cApplicationController::SettingsWaitMessage);
        EXPECT_EQ(message.IconKind, MessageService::Icon::Information);
    }
    EXPECT_FALSE(Journaled("Network LoadSettings"));
    EXPECT_EQ(Splits->Split(1)->Players(), players);
    EXPECT_EQ(Splits->Split(1)->LogStatus(), PlayerStatus::Playing);
    // A second OK while it plays waits alike.
    EXPECT_TRUE(Controller->LoadSettings());
    EXPECT_FALSE(Journaled("Network LoadSettings"));

    // The break plays to its end and every item of it is recorded; the first tick after the
    // end applies the settings, once.
    for (int step = 0; step < 600 && Splits->LogRunning(); ++step) {
        TickTenth(Timer);
        if (Splits->LogRunning()) {
            ASSERT_FALSE(Journaled("Network LoadSettings")) << "applied while the break played";
        }
    }
    ASSERT_FALSE(Splits->LogRunning());
    TickTenth(Timer);
    TickTenth(Timer);
    EXPECT_FALSE(Controller->SettingsWaiting());
    EXPECT_EQ(Starting("Network LoadSettings").size(), 1u);
    EXPECT_EQ(records->Records.size(), items);
    EXPECT_EQ(Messages.Messages.size(), 2u);
}

// A split group on air is kept whole alike, in whichever of the split's group players it plays:
// reloading the profile would replace its player.
TEST_F(ApplicationControllerTest, SettingsConfirmedDuringASplitGroupWaitForItsEnd) {
    BuildStation(2);
    ASSERT_TRUE(Start());
    ASSERT_NE(MediaDatabase, nullptr);
    const HDItemPtr cart = MediaDatabase->GetItem(Station.SplitBreaks[0][0].Carts.front());
    ASSERT_NE(cart, nullptr);
    for (int16_t playing = 1; playing <= cSplitsShared::kCartGroupPlayers; ++playing) {
        SCOPED_TRACE("split-group player " + std::to_string(playing));
        // The split's players: the log's first, then the group players.
        const PlayersPtr players = Splits->Split(1)->Players();
        ASSERT_TRUE(players->Item(playing + 1)->PlayItem(cart));
        for (int step = 0; step < 10; ++step) {
            TickTenth(Timer);
        }
        for (int16_t player = 1; player <= cSplitsShared::kCartGroupPlayers; ++player) {
            ASSERT_EQ(Splits->Split(1)->CGStatus(player) == PlayerStatus::Playing, player == playing)
                << player;
        }
        ASSERT_FALSE(Splits->LogRunning());
        Log.clear();
        Messages.Messages.clear();

        EXPECT_TRUE(Controller->LoadSettings());
        EXPECT_TRUE(Controller->SettingsWaiting());
        ASSERT_EQ(Messages.Messages.size(), 1u);
        EXPECT_EQ(Messages.Messages[0].Text, cApplicationController::SettingsWaitMessage);
        EXPECT_FALSE(Journaled("Network LoadSettings"));
        EXPECT_EQ(Splits->Split(1)->Players(), players);

        for (int step = 0; step < 1200 && Splits->Split(1)->CGStatus(playing) == PlayerStatus::Playing;
             ++step) {
            TickTenth(Timer);
            if (Splits->Split(1)->CGStatus(playing) == PlayerStatus::Playing) {
                ASSERT_FALSE(Journaled("Network LoadSettings")) << "applied while the split group played";
            }
        }
        ASSERT_NE(Splits->Split(1)->CGStatus(playing), PlayerStatus::Playing);
        TickTenth(Timer);
        TickTenth(Timer);
        EXPECT_FALSE(Controller->SettingsWaiting());
        EXPECT_EQ(Starting("Network LoadSettings").size(), 1u);
    }
}

// OK in a split's settings with nothing changed while a break plays, on a station of one split
// and of two: no break is cut. The split's players play on; every item of the break has its
// play record and its reconcile line; the master hears the break played and complete once,
// when it has; and the settings are applied after the end, with the split on the break that
// follows, never the one that has just aired.
class SplitSettingsDuringABreakTest : public ApplicationControllerTest,
                                      public ::testing::WithParamInterface<int16_t> {};

TEST_P(SplitSettingsDuringABreakTest, WaitForItsEndAndEveryItemPlaysOnce) {
    const int16_t count = GetParam();
    BuildStation(count);
    ASSERT_TRUE(Start());
    const auto records = std::make_shared<RecordingPlayLogWriter>();
    PlayoutSystem->PlayLog()->SetWriter(records);
    const SDate aired = Splits->GetCurrentBreakDate();
    ASSERT_TRUE(Splits->BreakPlay(aired, 0));
    std::vector<int32_t> items;
    for (int16_t n = 1; n <= count; ++n) {
        items.push_back(Splits->Split(n)->Players()->Item(1)->List().Count());
    }
    ASSERT_GE(items.back(), 2);
    for (int step = 0; step < 10; ++step) {
        TickTenth(Timer);
    }
    cSplit* split = Splits->Split(count);
    const PlayersPtr players = split->Players();
    ASSERT_EQ(split->LogStatus(), PlayerStatus::Playing);
    Log.clear();
    Messages.Messages.clear();

    EXPECT_TRUE(split->DisplaySettings());
    EXPECT_TRUE(split->SettingsWaiting());
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, split->SettingsWaitMessage());
    EXPECT_EQ(split->Players(), players);
    EXPECT_EQ(split->LogStatus(), PlayerStatus::Playing);
    EXPECT_EQ(players->Item(1)->List().Count(), items.back());

    // A dialog open meanwhile (the split's settings again, say) holds nothing the apply lets go.
    Shell.ModalOpen = true;
    for (int step = 0; step < 600 && Splits->LogRunning(); ++step) {
        ASSERT_TRUE(split->SettingsWaiting()) << "applied while the break played";
        ASSERT_TRUE(Starting("Master LOG PLAYCOMPLETE").empty()) << "the master heard of an end too soon";
        TickTenth(Timer);
    }
    ASSERT_FALSE(Splits->LogRunning());
    TickTenth(Timer);
    EXPECT_FALSE(split->SettingsWaiting());
    EXPECT_EQ(Starting("Master LOG PLAYED").size(), 1u);
    EXPECT_EQ(Starting("Master LOG PLAYCOMPLETE").size(), 1u);
    std::size_t all = 0;
    // The reconcile lines are written beside the playout thread.
    BackgroundWriter::SettleAllForTests();
    for (int16_t n = 1; n <= count; ++n) {
        SCOPED_TRACE("split " + Number(n));
        all += static_cast<std::size_t>(items[static_cast<std::size_t>(n - 1)]);
        std::ifstream file(DemoProfile::ReconcileFile(n, aired.Day), std::ios::binary);
        const std::string reconcile((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(std::count(reconcile.begin(), reconcile.end(), '\n'),
                  items[static_cast<std::size_t>(n - 1)])
            << reconcile;
    }
    EXPECT_EQ(records->Records.size(), all);
    // Standing on the next break, cued but not playing: nothing airs the last one again.
    EXPECT_TRUE(DateTimeHelper::IsEarlier(aired, split->GetCurrentBreakDate()));
    EXPECT_NE(split->LogStatus(), PlayerStatus::Playing);
}

INSTANTIATE_TEST_SUITE_P(Splits, SplitSettingsDuringABreakTest, ::testing::Values(int16_t{1}, int16_t{2}));

// A split's settings confirmed during a break are applied once it has ended, also while a box
// the operator opened (About, a message box) stands in a nested loop: the split is in the middle
// of nothing of its own. Only the profile's reload waits for the outermost loop.
TEST_F(ApplicationControllerTest, ASplitsSettingsThatWaitedAreAppliedWhileABoxStands) {
    BuildStation(2);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Splits->BreakPlay(Splits->GetCurrentBreakDate(), 0));
    TickTenth(Timer);
    cSplit* split = Splits->Split(2);
    EXPECT_TRUE(split->DisplaySettings());
    ASSERT_TRUE(split->SettingsWaiting());
    Controller->SettingsStore()->SetNumberSplits(1);
    ASSERT_TRUE(Controller->LoadSettings());
    ASSERT_TRUE(Controller->SettingsWaiting());

    {
        const NestedEventLoops::Scope about;
        for (int step = 0; step < 600 && Splits->LogRunning(); ++step) {
            TickTenth(Timer);
        }
        ASSERT_FALSE(Splits->LogRunning());
        TickTenth(Timer);
        EXPECT_FALSE(split->SettingsWaiting());
        EXPECT_TRUE(Controller->SettingsWaiting());
        EXPECT_EQ(Splits->Split(2), split);
    }
    TickTenth(Timer);
    EXPECT_FALSE(Controller->SettingsWaiting());
    EXPECT_EQ(Splits->NumberSplits(), 1);
}

// A split group playing is no break: the split's settings are applied at once, and the group
// plays on whole with its own player.
TEST_F(ApplicationControllerTest, SplitSettingsConfirmedDuringASplitGroupAreAppliedAndTheGroupPlaysOn) {
    BuildStation(2);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Splits->CartGroupPlay(1, 0));
    for (int step = 0; step < 10; ++step) {
        TickTenth(Timer);
    }
    cSplit* split = Splits->Split(1);
    int16_t playing = 0;
    for (int16_t player = 1; player <= 4; ++player) {
        if (split->CGStatus(player) == PlayerStatus::Playing) {
            playing = player;
        }
    }
    ASSERT_NE(playing, 0);
    const PlayerPtr groupPlayer = split->Players()->Item(playing + 1);
    const double position = groupPlayer->Position();
    Messages.Messages.clear();

    EXPECT_TRUE(split->DisplaySettings());
    EXPECT_FALSE(split->SettingsWaiting());
    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_EQ(split->CGStatus(playing), PlayerStatus::Playing);
    TickTenth(Timer);
    EXPECT_EQ(split->CGStatus(playing), PlayerStatus::Playing);
    EXPECT_GT(groupPlayer->Position(), position);
}

// Settings that lower the number of splits wait for the break on air. A split's settings
// dialog open when the break ends holds that split: they are applied only once it has closed,
// never from the dialog's own loop (the split would be released under the dialog).
TEST_F(ApplicationControllerTest, SettingsThatWaitedAreNotAppliedUnderAnOpenDialog) {
    BuildStation(2);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Splits->BreakPlay(Splits->GetCurrentBreakDate(), 0));
    TickTenth(Timer);
    Controller->SettingsStore()->SetNumberSplits(1);
    ASSERT_TRUE(Controller->LoadSettings());
    ASSERT_TRUE(Controller->SettingsWaiting());

    cSplit* second = Splits->Split(2);
    bool appliedUnderTheDialog = false;
    Dialogs.EditSplit = [&](cSplit& split) {
        // The dialog's loop runs the timers while the break ends.
        Shell.ModalOpen = true;
        for (int step = 0; step < 600 && Splits->LogRunning(); ++step) {
            TickTenth(Timer);
        }
        TickTenth(Timer);
        TickTenth(Timer);
        appliedUnderTheDialog = !Controller->SettingsWaiting() || Splits->Split(2) != &split;
        Shell.ModalOpen = false;
    };
    EXPECT_TRUE(second->DisplaySettings());
    EXPECT_FALSE(appliedUnderTheDialog);
    ASSERT_FALSE(Splits->LogRunning());
    EXPECT_TRUE(Controller->SettingsWaiting());

    TickTenth(Timer);
    EXPECT_FALSE(Controller->SettingsWaiting());
    EXPECT_EQ(Splits->NumberSplits(), 1);
    EXPECT_EQ(Splits->Split(2), nullptr);
}

// Settings OK once the program runs: the files the apply reads (every split's settings file and
// day log) are read beside the playout thread, and what was read is taken in whole between
// breaks. A break playing meanwhile plays on with the settings in force; the first tick after
// its end applies the new ones on every split at once, from what was read: the day logs are
// not read again here, and a file changed by hand after the read is not read again either.
TEST_F(ApplicationControllerTest, TheApplysFilesAreReadBesideAndTakenInWholeBetweenBreaks) {
    BuildStation(3);
    ASSERT_TRUE(Start());
    const auto records = std::make_shared<RecordingPlayLogWriter>();
    PlayoutSystem->PlayLog()->SetWriter(records);
    Journal netJournal;
    FakeMainWindowNetwork net(netJournal);
    cMainWindow main;
    cAutomationLoop automation(*Settings, *Splits, main, net);
    Controller->PeriodicTick = [&automation] { automation.tmrPeriodic_Timer(); };
    for (int16_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(
            IniRegistryHelper::WriteIniString("General", "SplitName", "Renamed " + Number(n),
                                              Station.ToolDataFolder + "/Split" + Number(n) + ".ini"));
    }
    const int64_t readHere = LogImportJob::DaysRead() - LogImportJob::DaysReadBeside();
    const int64_t readBeside = LogImportJob::DaysReadBeside();
    Log.clear();

    BackgroundJobs::HoldForTests(true);
    ASSERT_TRUE(Controller->LoadSettings());
    EXPECT_TRUE(Controller->SettingsReadPending());
    EXPECT_FALSE(Journaled("Network LoadSettings"));
    // While the worker reads, the station's break starts.
    ASSERT_TRUE(Splits->BreakPlay(Splits->GetCurrentBreakDate(), 0));
    TickTenth(Timer);
    ASSERT_TRUE(Splits->LogRunning());
    // The read is done and handed back: it waits for the break's end.
    EXPECT_GE(LogImportJob::DaysReadBeside() - readBeside, 3);
    EXPECT_TRUE(Controller->SettingsReadPending());
    // Changed by hand after the read: the apply keeps to what it read.
    WriteFile(Station.ToolDataFolder.substr(Root().size() + 1) + "/Split2.ini",
              ReadFile(Station.ToolDataFolder.substr(Root().size() + 1) + "/Split2.ini") +
                  "[General]\r\nSplitName=Changed by hand\r\n");
    for (int step = 0; step < 600 && Splits->LogRunning(); ++step) {
        ASSERT_FALSE(Journaled("Network LoadSettings")) << "applied while the break played";
        for (int16_t n = 1; n <= 3; ++n) {
            ASSERT_EQ(Splits->Split(n)->SplitName, "Demo split " + Number(n));
        }
        TickTenth(Timer);
    }
    ASSERT_FALSE(Splits->LogRunning());
    // The break played whole: every item of it on every split has its play record.
    std::size_t items = 0;
    for (int16_t n = 1; n <= 3; ++n) {
        items += Station.SplitBreaks[static_cast<std::size_t>(n - 1)].front().Carts.size();
    }
    EXPECT_EQ(records->Records.size(), items);
    TickTenth(Timer);
    EXPECT_FALSE(Controller->SettingsReadPending());
    EXPECT_EQ(Starting("Network LoadSettings").size(), 1u);
    for (int16_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(Splits->Split(n)->SplitName, "Renamed " + Number(n));
        EXPECT_TRUE(Splits->Split(n)->HasLogItems()) << n;
    }
    EXPECT_EQ(LogImportJob::DaysRead() - LogImportJob::DaysReadBeside(), readHere)
        << "a day log was read on the playout thread";
}

// The break the station stands on falls due while the apply's files are read: what was read
// waits while the break is moments from its time or plays, so the break airs at its time from
// the settings in force, once and whole, and the apply follows it.
TEST_F(ApplicationControllerTest, ABreakDueWhileTheApplysFilesAreReadAirsAtItsTimeAndTheApplyFollows) {
    BuildStation(2);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Settings->AutoPlayLogItems);
    const auto records = std::make_shared<RecordingPlayLogWriter>();
    PlayoutSystem->PlayLog()->SetWriter(records);
    Journal netJournal;
    FakeMainWindowNetwork net(netJournal);
    cMainWindow main;
    cAutomationLoop automation(*Settings, *Splits, main, net);
    Controller->PeriodicTick = [&automation] { automation.tmrPeriodic_Timer(); };
    const SDate first = Splits->GetCurrentBreakDate();
    ASSERT_TRUE(DateTimeHelper::IsEqualSD(first, Station.Breaks.front()));
    while (DateTimeHelper::SecondsSince(first) < -1.0) {
        TickTenth(Timer);
    }
    ASSERT_FALSE(Splits->LogRunning());
    Log.clear();

    BackgroundJobs::HoldForTests(true);
    ASSERT_TRUE(Controller->LoadSettings());
    // Read a second later, after the break's time, before the automation's tick started it.
    Clock::Advance(1.05);
    BackgroundJobs::FinishAll();
    EXPECT_TRUE(Controller->SettingsReadPending());
    EXPECT_FALSE(Journaled("Network LoadSettings"));
    TickTenth(Timer);
    ASSERT_TRUE(Splits->LogRunning());
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), first));
    EXPECT_LE(DateTimeHelper::SecondsSince(first), 0.2);
    for (int step = 0; step < 600 && Splits->LogRunning(); ++step) {
        ASSERT_FALSE(Journaled("Network LoadSettings")) << "applied while the break played";
        TickTenth(Timer);
    }
    TickTenth(Timer);
    EXPECT_EQ(Starting("Network LoadSettings").size(), 1u);
    // Whole, once; and the station has moved on from it.
    std::size_t items = 0;
    for (int16_t n = 1; n <= 2; ++n) {
        items += Station.SplitBreaks[static_cast<std::size_t>(n - 1)].front().Carts.size();
    }
    EXPECT_EQ(records->Records.size(), items);
    EXPECT_FALSE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), first));
    EXPECT_TRUE(Splits->HasAired(first));
}

// Without automatic play the station waits on a break past its time for the operator to play
// it: settings applied meanwhile leave it standing there, not passed over for the next.
TEST_F(ApplicationControllerTest, SettingsAppliedKeepTheStationOnABreakThatWaitsPastItsTime) {
    BuildStation(2);
    ASSERT_TRUE(Start());
    Settings->AutoPlayLogItems = false;
    Settings->DropLateLogItems = 0;
    Journal netJournal;
    FakeMainWindowNetwork net(netJournal);
    cMainWindow main;
    cAutomationLoop automation(*Settings, *Splits, main, net);
    Controller->PeriodicTick = [&automation] { automation.tmrPeriodic_Timer(); };
    const SDate first = Splits->GetCurrentBreakDate();
    while (DateTimeHelper::SecondsSince(first) < 10.0) {
        TickTenth(Timer);
    }
    ASSERT_FALSE(Splits->LogRunning());
    ASSERT_TRUE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), first));

    ASSERT_TRUE(Controller->LoadSettings());
    BackgroundJobs::FinishAll();
    EXPECT_FALSE(Controller->SettingsReadPending());
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), first))
        << DateTimeHelper::FormatSD(Splits->GetCurrentBreakDate(), 2);
    EXPECT_FALSE(Splits->HasAired(first));
}

// The split windows' log views are held while the settings are applied, and drawn again one a
// turn of the event loop after: never every view's draw in the apply's turn.
TEST_F(ApplicationControllerTest, TheLogViewsAreHeldThroughTheApplyAndDrawnOneATurnAfter) {
    BuildStation(3);
    ASSERT_TRUE(Start());
    const auto window = [this](int16_t n) {
        return dynamic_cast<FakeControllerSplitWindow*>(Controller->SplitWindow(n));
    };
    for (int16_t n = 1; n <= 3; ++n) {
        ASSERT_NE(window(n), nullptr);
        // The start-up draws its views before it ends.
        EXPECT_FALSE(window(n)->Held) << n;
        EXPECT_EQ(window(n)->Releases, 1) << n;
    }
    ASSERT_TRUE(Controller->LoadSettings());
    BackgroundJobs::FinishAll();
    ASSERT_FALSE(Controller->SettingsReadPending());
    for (int16_t n = 1; n <= 3; ++n) {
        EXPECT_TRUE(window(n)->Held) << n;
    }
    std::vector<int> heldAfterTurns;
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::processEvents();
        int held = 0;
        for (int16_t n = 1; n <= 3; ++n) {
            held += window(n)->Held ? 1 : 0;
        }
        heldAfterTurns.push_back(held);
    }
    EXPECT_EQ(heldAfterTurns, (std::vector<int>{2, 1, 0, 0}));
}

// Applies asked for one after another before the first's files were read apply once, with the
// last settings.
TEST_F(ApplicationControllerTest, ApplyingAgainBeforeTheFilesAreReadAppliesOnce) {
    BuildStation(2);
    ASSERT_TRUE(Start());
    Log.clear();
    BackgroundJobs::HoldForTests(true);
    ASSERT_TRUE(Controller->LoadSettings());
    Settings->SetNumberSplits(1);
    ASSERT_TRUE(Controller->LoadSettings());
    BackgroundJobs::FinishAll();
    EXPECT_EQ(Starting("Network LoadSettings").size(), 1u);
    EXPECT_EQ(Splits->NumberSplits(), 1);
    EXPECT_FALSE(Controller->SettingsReadPending());
}

TEST_F(ApplicationControllerTest, MinimisedNothingIsTiled) {
    BuildStation(2);
    ASSERT_TRUE(Start());
    Log.clear();
    Shell.Minimised = true;
    Controller->MDIForm_Resize();
    EXPECT_TRUE(Log.empty());
    Shell.Minimised = false;
    Controller->MDIForm_Resize();
    EXPECT_EQ(Starting("Split").size(), 2u);
}

struct TilingCase {
    int16_t Splits;
    int32_t Width;
    int32_t Height;
    // "left,top,width,height" of each window in split order.
    std::vector<std::string> Tiles;
};

class TilingTable : public ::testing::TestWithParam<TilingCase> {};

TEST_P(TilingTable, TilesRowByRow) {
    const TilingCase& c = GetParam();
    std::vector<std::string> tiles;
    int16_t expected = 1;
    for (const SplitTile& tile : cApplicationController::TileSplitWindows(c.Splits, c.Width, c.Height)) {
        EXPECT_EQ(tile.SplitNumber, expected++);
        tiles.push_back(Number(tile.Left) + "," + Number(tile.Top) + "," + Number(tile.Width) + "," +
                        Number(tile.Height));
    }
    EXPECT_EQ(tiles, c.Tiles);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TilingTable,
    ::testing::Values(
        TilingCase{1, 12000, 9000, {"0,0,11985,8985"}},
        // 3 above 2; the last row's two windows share the full width.
        TilingCase{5,
                   12000,
                   9000,
                   {"0,0,3985,4485", "4000,0,3985,4485", "8000,0,3985,4485", "0,4500,5985,4485",
                    "6000,4500,5985,4485"}},
        // 4 above 3.
        TilingCase{7,
                   12000,
                   9000,
                   {"0,0,2985,4485", "3000,0,2985,4485", "6000,0,2985,4485", "9000,0,2985,4485",
                    "0,4500,3985,4485", "4000,4500,3985,4485", "8000,4500,3985,4485"}},
        TilingCase{9,
                   9000,
                   9000,
                   {"0,0,2985,2985", "3000,0,2985,2985", "6000,0,2985,2985", "0,3000,2985,2985",
                    "3000,3000,2985,2985", "6000,3000,2985,2985", "0,6000,2985,2985", "3000,6000,2985,2985",
                    "6000,6000,2985,2985"}},
        // 4, 4 and 2.
        TilingCase{10,
                   12000,
                   9000,
                   {"0,0,2985,2985", "3000,0,2985,2985", "6000,0,2985,2985", "9000,0,2985,2985",
                    "0,3000,2985,2985", "3000,3000,2985,2985", "6000,3000,2985,2985", "9000,3000,2985,2985",
                    "0,6000,5985,2985", "6000,6000,5985,2985"}},
        // 4, 4 and 3, the last row a third of the width each.
        TilingCase{11,
                   12000,
                   9000,
                   {"0,0,2985,2985", "3000,0,2985,2985", "6000,0,2985,2985", "9000,0,2985,2985",
                    "0,3000,2985,2985", "3000,3000,2985,2985", "6000,3000,2985,2985", "9000,3000,2985,2985",
                    "0,6000,3985,2985", "4000,6000,3985,2985", "8000,6000,3985,2985"}},
        TilingCase{12,
                   12000,
                   9000,
                   {"0,0,2985,2985", "3000,0,2985,2985", "6000,0,2985,2985", "9000,0,2985,2985",
                    "0,3000,2985,2985", "3000,3000,2985,2985", "6000,3000,2985,2985", "9000,3000,2985,2985",
                    "0,6000,2985,2985", "3000,6000,2985,2985", "6000,6000,2985,2985", "9000,6000,2985,2985"}},
        // Halves go to the even neighbour: 1001 / 2 = 500.5 gives 500, 1003 / 2 = 501.5 gives 502.
        TilingCase{4, 1001, 1003, {"0,0,485,487", "500,0,485,487", "0,502,485,487", "500,502,485,487"}},
        TilingCase{2, 1003, 1001, {"0,0,487,986", "502,0,487,986"}}, TilingCase{0, 12000, 9000, {}}),
    [](const ::testing::TestParamInfo<TilingCase>& info) {
        return "Splits" + Number(info.param.Splits) + "_" + Number(info.param.Width);
    });

} // namespace
