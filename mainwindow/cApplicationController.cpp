// The main window's life: start-up, quit question, shut-down, applying the settings, tiling.
#include "mainwindow/cApplicationController.h"

#include "audio/Player.h"
#include "coordinator/LumoraNet4ZE_FN.h"
#include "coordinator/cBreakAccount.h"
#include "coordinator/cSplits.h"
#include "coordinator/cSplitsShared.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IHardwareServices.h"
#include "foundation/INetworkControl.h"
#include "foundation/ISplashServices.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "hardware/Hardware3_FN.h"
#include "mainwindow/SettingsApplyRead.h"
#include "mainwindow/cMainWindow.h"
#include "mainwindow/cMenuCommands.h"
#include "mainwindow/cStartupBreakReport.h"
#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "platform/NestedEventLoops.h"
#include "platform/NextTurnTimer.h"
#include "playout/Playout.h"
#include "split/cSplit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kHeartbeatAction = 151;
constexpr int32_t kPlayoutDataFolder = 4;
// Application log: a new file each day, the computer name in the name.
constexpr int32_t kAppLogFlags = Tools45_Common::AppLogDaily + Tools45_Common::AppLogComputerName;
// Split windows stand this far apart, on the right and below each.
constexpr int32_t kTileGap = 15;
// Settings read beside are not taken in this close to the time of the break the station stands
// on, either side of it: the apply's own steps would hold the break's start. The break plays
// from the settings in force, and the apply follows it.
constexpr double kApplyClearOfBreakSeconds = 2.0;

void Trace(const std::string& text) {
    twGeneral::DebugLog(text, -1, 0);
}

bool CommandLineHas(const std::string& name) {
    return twGeneral::FindNoCase(GeneralHelper::CommandLine(), name) != std::string::npos;
}

// Halves go to the even neighbour, as the platform's rounding of a quotient does.
int32_t RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) {
        return static_cast<int32_t>(floor + 1.0);
    }
    return static_cast<int32_t>(floor);
}

} // namespace

cApplicationController::cApplicationController(const ApplicationParts& parts)
    : m_parts(parts), m_logViewTurn(std::make_unique<NextTurnTimer>([this] { ReleaseNextLogView(); })) {}

cApplicationController::~cApplicationController() {
    MDIForm_Unload();
    // The settings live to the end of the program, which is now.
    if (Settings == m_settings.get()) {
        Settings = nullptr;
    }
}

ISplitWindow* cApplicationController::SplitWindow(int16_t Index) const {
    return Index >= 1 && Index <= 12 ? m_splitWindows[static_cast<std::size_t>(Index)].get() : nullptr;
}

bool cApplicationController::EndStartup() {
    if (m_parts.Splash->IsLoaded()) {
        m_parts.Splash->Unload();
    }
    MDIForm_Unload();
    return false;
}

bool cApplicationController::MDIForm_Load() {
    m_started = m_parts.Started.Day > 0 ? m_parts.Started : DateTimeHelper::NowSD();
    m_firstCueMade = false;
    SplashServices = m_parts.Splash;
    MainWindowServices = m_parts.MainWindow;
    // The switches are read from the line as the tool start-up will store it.
    GeneralHelper::SetCommandLine(twGeneral::UpperCase(Tools45_Common::ProgramCommandLine()) + " ");
    twGeneral::InitialiseDebugMode();

    // A second instance ends without a word, whatever "/NOPREVCHECK" says.
    if (GeneralHelper::IsPrevInstance()) {
        Trace("Exit as another instance is running");
        return EndStartup();
    }
    if (m_parts.Window->ScreenWidthPixels() < MinimumScreenWidth) {
        MessageService::Show(ScreenTooSmallMessage, MessageService::Buttons::OK,
                             MessageService::Icon::Exclamation, AppInfo::Title());
        return EndStartup();
    }
    m_parts.Splash->Show();
    m_parts.Splash->SetCurrentAction("Loading Computer Settings");
    if (!Tools45_Common::InitialiseTool(ToolTitle, Tools45_Common::ToolChooseProfile, true, "")) {
        return EndStartup();
    }

    Trace("Creating Settings Classes");
    m_settings =
        std::make_unique<cSettings>(m_parts.MakeNetworkControl ? m_parts.MakeNetworkControl() : nullptr);
    Settings = m_settings.get();
    LogFeature = !CommandLineHas("/DisableLog");
    SplitGroupsFeature = !CommandLineHas("/DisableCartGroups");
    PlaceholderFeature = true;
    if (!ReadSettings()) {
        return EndStartup();
    }
    if (!LumoraNet4ZE_FN::InitialiseLumoraNetwork()) {
        return EndStartup();
    }

    Trace("Creating Splits Class");
    m_splits = std::make_unique<cSplits>();
    Splits = m_splits.get();
    if (CommandLineHas("/NOSETTINGS")) {
        m_parts.Window->HideSettingsMenu();
    }
    m_parts.Window->RestoreFormPosition(WindowRegistryKey);
    m_positionRestored = true;

    m_parts.Splash->SetCurrentAction("Loading Hardware Manager...");
    m_hardwareLoaded = true;
    m_parts.Hardware->ReadHardwareSettings(Hardware3_FN::ProfileRegistryKey(ProfileName));
    HardwareCallback = m_parts.HardwareCallback;
    if (HardwareServices != nullptr) {
        HardwareServices->SetHardwareItem(kHeartbeatAction, Hardware3_FN::OutputFlash, 1, 255, 255, 255,
                                          false);
    }

    m_parts.Splash->SetCurrentAction("Loading Network Master...");
    m_networkLoaded = true;
    m_parts.Network->Load();

    m_parts.Splash->SetCurrentAction("Getting Lumora Network Settings...");
    OpenAppLog();
    m_parts.Window->HoldMinimumSize(MinimumWindowWidth, MinimumWindowHeight);
    m_parts.Window->ShowWindow();
    if (!LoadSettings()) {
        return EndStartup();
    }
    // What passed while the program was not running, or was cut when it stopped, is named
    // before the automation runs on.
    if (LogFeature) {
        cStartupBreakReport::Report(*m_splits, m_started);
    }

    Trace("Pre-Display main window");
    m_parts.PeriodicTimer->Start(PeriodicIntervalMs, [this] {
        // A tick in the apply's own waits (the players' last reports as they are replaced) finds
        // the splits half reloaded: it waits for the next, a moment later. Under a dialog the
        // apply opened for the operator (a new split's settings) the automation goes on.
        if (m_applying && !m_parts.Window->ModalWindowOpen()) {
            return;
        }
        ApplyWaitingSettings();
        if (PeriodicTick) {
            PeriodicTick();
        }
    });
    m_running = true;
    m_parts.Splash->Unload();

    const std::string versionHistory = twGeneral::GetVersionHistoryFile();
    if (!versionHistory.empty() && twGeneral::IsUpdateInformationNew(versionHistory, WindowRegistryKey) &&
        ShowVersionHistory) {
        ShowVersionHistory();
    }
    return true;
}

bool cApplicationController::ReadSettings() {
    if (m_settings->ReadSettings(ProfileName)) {
        return true;
    }
    // Without a station database there is nothing the settings dialog could be saved against.
    if (m_settings->Lumora5Database.empty()) {
        Trace("Exit as the settings could not be read and no database is named");
        return false;
    }
    if (!m_settings->DisplaySettings()) {
        Trace("Exit as the settings dialog was cancelled or could not save");
        return false;
    }
    return true;
}

void cApplicationController::OpenAppLog() {
    std::string folder;
    if (m_settings->AppLogFilesLocal) {
        folder = FileHelper::JoinPath(ToolDataFolder, "ApplicationLogfiles");
    } else if (PlayoutSystem != nullptr) {
        folder = FileHelper::JoinPath(PlayoutSystem->DataFolder(kPlayoutDataFolder), "Lumora Network v4");
    }
    Tools45_Common::OpenAppLog(folder, kAppLogFlags);
}

bool cApplicationController::MDIForm_QueryUnload(int16_t UnloadMode) {
    if (UnloadMode != UnloadModeUser) {
        return false;
    }
    const int32_t answer = MessageService::Show(
        "Are you sure you want to quit from " + AppInfo::Title() + "?", MessageService::Buttons::YesNo,
        MessageService::Icon::Question, AppInfo::Title(), MessageService::No);
    return answer == MessageService::No;
}

void cApplicationController::CloseSplitWindow(int16_t Index) {
    const auto slot = static_cast<std::size_t>(Index);
    m_logViewHeld[slot] = false;
    SplitDisplays[slot] = nullptr;
    if (m_parts.MainWindow != nullptr) {
        m_parts.MainWindow->SplitWindows[slot] = nullptr;
    }
    m_splitWindows[slot].reset();
}

void cApplicationController::MDIForm_Unload() {
    if (m_shutDown) {
        return;
    }
    m_running = false;
    if (NestedEventLoops::Inside()) {
        // Releasing the split windows and the splits here would pull them from under the
        // handler that opened this loop (the break menu of a split's log, the break editor it
        // opened), which runs on once the loop ends.
        if (!m_stopPending) {
            m_stopPending = true;
            Trace("MDIForm_Unload below a nested event loop: the shut-down runs once it has ended");
            m_parts.PeriodicTimer->Stop();
            m_parts.Window->CloseOtherWindows();
            m_parts.Window->EndEventLoops();
        }
        return;
    }
    m_shutDown = true;
    m_stopPending = false;
    Trace("Start MDIForm_Unload");
    m_parts.PeriodicTimer->Stop();
    // A start-up that ended before the position was restored has nothing of its own to store;
    // saving then would overwrite the position of the last run.
    if (m_positionRestored) {
        m_parts.Window->SaveFormPosition(WindowRegistryKey);
    }
    for (int16_t i = 1; i <= 12; ++i) {
        if (m_splitWindows[static_cast<std::size_t>(i)] != nullptr) {
            CloseSplitWindow(i);
        }
    }

    // Nothing may reach the coordinator once it is released: the hardware pass and the
    // network timer stop, and line changes stop reaching the main window, before it goes.
    HardwareCallback = nullptr;
    if (m_hardwareLoaded) {
        m_parts.Hardware->StopTimer();
    }
    if (m_networkLoaded) {
        m_parts.Network->StopTimer();
    }

    if (m_splits != nullptr) {
        m_splits->KillAllOutput(0);
        if (m_settings != nullptr && HardwareServices != nullptr) {
            HardwareServices->SetHardware(m_settings->SourceLine, Hardware3_FN::OutputOff);
        }
        Splits = nullptr;
        m_splits.reset();
    }

    m_parts.Window->CloseOtherWindows();
    if (m_parts.Splash->IsLoaded()) {
        m_parts.Splash->Unload();
    }
    if (m_networkLoaded) {
        m_parts.Network->Unload();
    }
    if (m_hardwareLoaded) {
        m_parts.Hardware->Unload();
    }
    Trace("Network shut-down");
    LumoraNet4ZE_FN::TerminateLumoraNetwork();
    Tools45_Common::TerminateTool();
    m_parts.KeepAwake->Release();
    if (SplashServices == m_parts.Splash) {
        SplashServices = nullptr;
    }
    if (MainWindowServices == m_parts.MainWindow) {
        MainWindowServices = nullptr;
    }
    Trace("Finish MDIForm_Unload");
}

bool cApplicationController::SomethingOnAir() const {
    if (m_splits == nullptr) {
        return false;
    }
    if (m_splits->LogRunning()) {
        return true;
    }
    const auto onAir = [](int32_t status) {
        return status >= PlayerStatus::Locked && status <= PlayerStatus::Paused;
    };
    for (int16_t i = 1; i <= m_splits->NumberSplits(); ++i) {
        const cSplit* split = m_splits->Split(i);
        if (split == nullptr) {
            continue;
        }
        if (onAir(split->LogStatus())) {
            return true;
        }
        // Reloading the profile replaces every player, the split groups' too.
        for (int16_t player = 1; player <= cSplitsShared::kCartGroupPlayers; ++player) {
            if (onAir(split->CGStatus(player))) {
                return true;
            }
        }
    }
    return false;
}

void cApplicationController::ApplyWaitingSettings() {
    TakeInSettingsRead();
    // Reloading the profile replaces every split: never inside a nested loop, below which any
    // handler (a box, a wait, a menu) may hold one of them; and a dialog open meanwhile (a
    // split's settings, the break editor) may hold one too: the reload waits until none is
    // open. A split's own settings replace only its log and its cue, which the split itself
    // keeps from happening in the middle of its own work (cSplit::ApplyWaitingSettings), so
    // they are applied whatever the operator has open.
    if (m_settingsWaiting && NestedEventLoops::Depth() == 0 && !SomethingOnAir() &&
        !m_parts.Window->ModalWindowOpen()) {
        Trace("LoadSettings: nothing is playing any more, applying the settings that waited for it");
        m_readForWaiting = true;
        LoadSettings();
    }
    for (int16_t i = 1; m_splits != nullptr && i <= m_splits->NumberSplits(); ++i) {
        if (cSplit* split = m_splits->Split(i)) {
            split->ApplyWaitingSettings();
        }
    }
}

bool cApplicationController::LoadSettings() {
    m_parts.KeepAwake->KeepAwake();
    if (SomethingOnAir()) {
        m_settingsWaiting = true;
        m_readForWaiting = false;
        Trace("LoadSettings: a break or split group is playing, the settings wait for its end");
        // The operator has just confirmed the dialog. The box's own loop keeps the break
        // playing; the settings are applied by the first tick after it has ended and the box
        // is closed.
        MessageService::Show(SettingsWaitMessage, MessageService::Buttons::OK,
                             MessageService::Icon::Information, AppInfo::Title());
        return true;
    }
    m_settingsWaiting = false;
    if (!m_running) {
        m_readForWaiting = false;
        return ApplySettings(nullptr);
    }
    StartSettingsRead();
    return true;
}

void cApplicationController::StartSettingsRead() {
    if (m_splits == nullptr || m_settings == nullptr) {
        return;
    }
    // A read under way is of files as they stood before these settings: its result is let go
    // when it comes (not withdrawn, which would wait for it here where it runs).
    const uint64_t number = ++m_settingsReads;
    m_settingsRead.reset();
    Trace("LoadSettings: reading the settings' files beside the playout thread");
    SettingsApplyRead::Request request = SettingsApplyRead::Ask(
        m_settings->NumberSplits(), m_splits->NumberSplits(), DateTimeHelper::NowSD().Day);
    const std::weak_ptr<const void> alive = m_lifetime;
    m_settingsJob = BackgroundJobs::Start([this, alive, number, request]() mutable -> BackgroundJobs::TakeIn {
        auto read = std::make_shared<SettingsApplyRead>(SettingsApplyRead::Run(std::move(request)));
        return [this, alive, number, read] {
            if (alive.expired() || number != m_settingsReads) {
                return;
            }
            m_settingsJob.reset();
            m_settingsRead = read;
            TakeInSettingsRead();
        };
    });
}

bool cApplicationController::SplitLogWorkPending() const {
    for (int16_t i = 1; m_splits != nullptr && i <= m_splits->NumberSplits(); ++i) {
        const cSplit* split = m_splits->Split(i);
        if (split != nullptr && split->LogReadPending()) {
            return true;
        }
    }
    return false;
}

bool cApplicationController::BreakFallsDueNow() const {
    if (m_splits == nullptr || !LogFeature) {
        return false;
    }
    const SDate current = m_splits->GetCurrentBreakDate();
    if (current.Day <= 0 || current.Seconds < 0) {
        return false;
    }
    return std::fabs(DateTimeHelper::SecondsSince(current)) < kApplyClearOfBreakSeconds;
}

bool cApplicationController::TakeInSettingsRead() {
    if (m_settingsRead == nullptr || m_shutDown) {
        return false;
    }
    // As the settings that wait for a break's end (ApplyWaitingSettings), and besides while a
    // split's own log work is under way beside: opening the split's log lets that work go and
    // waits for it where it runs. The first tick that finds none of them takes the read in.
    if (NestedEventLoops::Depth() != 0 || SomethingOnAir() || m_parts.Window->ModalWindowOpen() ||
        SplitLogWorkPending() || BreakFallsDueNow()) {
        return false;
    }
    const std::shared_ptr<SettingsApplyRead> read = std::move(m_settingsRead);
    m_settingsRead.reset();
    Trace("LoadSettings: applying the settings read beside the playout thread");
    ApplySettings(read.get());
    if (m_readForWaiting) {
        m_readForWaiting = false;
        if (WaitingSettingsApplied) {
            WaitingSettingsApplied();
        }
    }
    if (SettingsTakenIn) {
        SettingsTakenIn();
    }
    return true;
}

void cApplicationController::HoldLogView(int16_t Index) {
    const auto slot = static_cast<std::size_t>(Index);
    if (m_splitWindows[slot] != nullptr && !m_logViewHeld[slot]) {
        m_splitWindows[slot]->HoldLogView(true);
        m_logViewHeld[slot] = true;
    }
}

void cApplicationController::ReleaseNextLogView() {
    for (std::size_t slot = 1; slot < m_logViewHeld.size(); ++slot) {
        if (!m_logViewHeld[slot]) {
            continue;
        }
        m_logViewHeld[slot] = false;
        if (m_splitWindows[slot] != nullptr) {
            m_splitWindows[slot]->HoldLogView(false);
            break;
        }
    }
    if (std::find(m_logViewHeld.begin(), m_logViewHeld.end(), true) != m_logViewHeld.end()) {
        m_logViewTurn->Schedule();
    }
}

bool cApplicationController::ApplySettings(SettingsApplyRead* read) {
    if (SettingsApplied) {
        SettingsApplied();
    }
    if (m_splits == nullptr || m_settings == nullptr) {
        return false;
    }
    // Every split's settings, players and breaks change in turn in the steps: the log views
    // draw once, after; and a tick that comes in a nested loop below the steps waits for the
    // next.
    for (int16_t i = 1; i <= 12; ++i) {
        HoldLogView(i);
    }
    const bool wasApplying = m_applying;
    m_applying = true;
    const bool applied = ApplySteps(read);
    m_applying = wasApplying;
    if (read != nullptr) {
        m_logViewTurn->Schedule();
    } else {
        while (std::find(m_logViewHeld.begin(), m_logViewHeld.end(), true) != m_logViewHeld.end()) {
            ReleaseNextLogView();
        }
        m_logViewTurn->Cancel();
    }
    return applied;
}

bool cApplicationController::ApplySteps(SettingsApplyRead* read) {
    // The files read beside stand for themselves while the profile loads; a file written here
    // since it was read is read again.
    const IniRegistryHelper::IniReadsTakenIn takenIn(
        read != nullptr ? read->TakeDocuments() : std::vector<IniRegistryHelper::IniRead>());
    // Reloading the profile releases the splits above the configured number: their windows,
    // which hold on to those splits, are unloaded first.
    for (int16_t i = 12; i > m_settings->NumberSplits() && i >= 1; --i) {
        if (m_splitWindows[static_cast<std::size_t>(i)] != nullptr) {
            CloseSplitWindow(i);
        }
    }
    if (!m_splits->LoadProfile(ProfileName, m_settings.get())) {
        return false;
    }
    for (int16_t i = 1; read != nullptr && i <= m_splits->NumberSplits(); ++i) {
        cSplit* split = m_splits->Split(i);
        std::optional<SplitSettingsRead> splitRead = read->TakeSplit(i);
        if (split != nullptr && splitRead) {
            split->TakeInSettingsRead(std::move(*splitRead));
        }
    }
    m_parts.Window->UpdateCartGroupTabs();
    m_parts.Window->UpdateLoggingCaption();
    if (m_settings->SourceLine > 0 && HardwareServices != nullptr) {
        HardwareServices->SetHardware(m_settings->SourceLine, Hardware3_FN::OutputOn);
    }
    m_parts.Network->LoadSettings();
    m_parts.Window->UpdateNetMasterCaption();

    const int16_t count = m_settings->NumberSplits();
    for (int16_t i = 1; i <= count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (m_splitWindows[slot] == nullptr) {
            m_splitWindows[slot] = m_parts.SplitWindowFactory->CreateSplitWindow(i);
            if (m_splitWindows[slot] != nullptr) {
                SplitDisplays[slot] = m_splitWindows[slot]->Services();
                if (m_parts.MainWindow != nullptr) {
                    m_parts.MainWindow->SplitWindows[slot] = m_splitWindows[slot]->Controls();
                }
                HoldLogView(i);
                m_splitWindows[slot]->SetSplit(m_splits->Split(i));
            }
        } else {
            m_splitWindows[slot]->UpdateLogDisplay(true);
        }
        const cSplit* split = m_splits->Split(i);
        m_parts.Window->SetSplitMenuItems(
            i, cMenuCommands::SplitMenuCaption(i, split != nullptr ? split->SplitName : ""));
        m_menuItems[slot] = true;
    }
    for (int16_t i = 12; i > count; --i) {
        const auto slot = static_cast<std::size_t>(i);
        if (m_splitWindows[slot] != nullptr) {
            CloseSplitWindow(i);
        }
        // Item 1 is the window's own and stays.
        if (m_menuItems[slot] && i > 1) {
            m_parts.Window->RemoveSplitMenuItems(i);
            m_menuItems[slot] = false;
        }
    }

    m_parts.Window->SetCartGroupsDisplayed(m_settings->DisplayCartGroupsAtStartup && SplitGroupsFeature);
    MDIForm_Resize();
    for (int16_t i = 1; i <= m_splits->NumberSplits(); ++i) {
        if (ISplitWindow* window = SplitWindow(i)) {
            window->Show();
        }
        if (cSplit* split = m_splits->Split(i)) {
            split->UpdateSettings(true);
        }
    }
    if (LogFeature) {
        // The start-up's first cue looks from the program's start: a break that fell due
        // while it started is late, not passed over. Every later cue looks from now.
        if (!m_firstCueMade) {
            // What passed before the start that nothing noted was missed while the program was
            // down (the start-up names it); a break due since is late like any other.
            m_splits->BreakAccount().Started(m_started.Day > 0 ? m_started : DateTimeHelper::NowSD());
        }
        CueFirstBreak(m_firstCueMade || m_started.Day <= 0 ? DateTimeHelper::NowSD() : m_started);
        m_firstCueMade = true;
    }

    m_parts.Window->SetLogFeatureVisible(LogFeature);
    m_parts.Window->SetSplitGroupsFeatureVisible(SplitGroupsFeature);
    m_parts.Window->SetFeatureSeparatorVisible(LogFeature && SplitGroupsFeature);
    m_parts.Network->CheckHardwareNMBCD();
    return true;
}

void cApplicationController::CueFirstBreak(const SDate& from) {
    // No cue goes to the slaves from here: each cues its own first break. The break the account
    // says comes next: a break that aired, or was left out, before the start (one fired early,
    // a restart in the hour the clocks repeat) is not made current again.
    const SDate next = m_splits->NextBreak();
    if (m_splits->BreakCueSD(next.Day > 0 ? next : LumoraNet4_CommonFN::GetFirstBreak(from), false, true, 0,
                             false)) {
        return;
    }
    // No split has today's log yet: the log checks read it when it comes.
    if (m_splits->GetCurrentBreakDate().Day <= 0) {
        return;
    }
    // Every break of today has passed. Made current, the automation would air it at once and
    // every break after it, hours late: the station waits on the next day's logs at their
    // first break, and logs not there yet are read when the log checks find them.
    m_splits->OpenLogFileByDate(from.Day + 1);
    const SDate first = LumoraNet4_CommonFN::GetFirstBreak(SDate{from.Day + 1, 0.0f});
    if (first.Day > 0) {
        m_splits->BreakCueSD(first, true, true, 0, false);
    }
}

void cApplicationController::MDIForm_Resize() {
    if (m_settings == nullptr || m_parts.Window->IsMinimised() || m_settings->NumberSplits() <= 0) {
        return;
    }
    for (const SplitTile& tile :
         TileSplitWindows(m_settings->NumberSplits(), m_parts.Window->InnerWidthTwips(),
                          m_parts.Window->InnerHeightTwips())) {
        if (ISplitWindow* window = SplitWindow(tile.SplitNumber)) {
            window->Move(tile.Left, tile.Top, tile.Width, tile.Height);
        }
    }
}

std::vector<SplitTile> cApplicationController::TileSplitWindows(int16_t NumberSplits, int32_t InnerWidth,
                                                                int32_t InnerHeight) {
    std::vector<SplitTile> tiles;
    const int32_t n = NumberSplits;
    if (n <= 0) {
        return tiles;
    }
    int32_t rows = 0;
    int32_t columns = 0;
    if (n <= 3) {
        rows = 1;
        columns = n;
    } else if (n <= 8) {
        rows = 2;
        columns = n / 2 + n % 2;
    } else if (n == 9) {
        rows = 3;
        columns = 3;
    } else {
        rows = 3;
        columns = 4;
    }
    const int32_t height = RoundHalfEven(static_cast<double>(InnerHeight) / rows);
    int32_t i = 1;
    for (int32_t row = 1; row <= rows; ++row) {
        const int32_t inRow = std::min(columns, n - i + 1);
        if (inRow <= 0) {
            break;
        }
        const int32_t width = RoundHalfEven(static_cast<double>(InnerWidth) / inRow);
        for (int32_t column = 1; column <= columns && i <= n; ++column, ++i) {
            tiles.push_back(SplitTile{static_cast<int16_t>(i), width * (column - 1), height * (row - 1),
                                      width - kTileGap, height - kTileGap});
        }
    }
    return tiles;
}
