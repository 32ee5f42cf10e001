// The main window's life: the program's start-up (MDIForm_Load) with its early ends, the quit
// question, the shut-down (MDIForm_Unload), the applying of the settings (LoadSettings) and the
// tiling of the split windows (MDIForm_Resize). It runs against the main window's widget, the
// split windows, the splash, the managers, the timers and the keep-awake request through
// interfaces, so that each step is the same in the program and in the tests.
#pragma once

#include "mainwindow/IMainWindowShell.h"
#include "mainwindow/IProgramParts.h"
#include "mainwindow/ISplitWindowFactory.h"
#include "platform/BackgroundJobs.h"
#include "platform/SDate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cMainWindow;
class cSettings;
class cSplits;
class IHardware3Callback;
class INetworkControl;
class ISplashServices;
class NextTurnTimer;
class SettingsApplyRead;

// Where one split window goes: twips within the tiling area.
struct SplitTile {
    int16_t SplitNumber = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// What the controller works with; every pointer but MainWindow and HardwareCallback must be set.
struct ApplicationParts {
    IMainWindowShell* Window = nullptr;
    ISplitWindowFactory* SplitWindowFactory = nullptr;
    ISplashServices* Splash = nullptr;
    INetworkManagerHost* Network = nullptr;
    IHardwareManagerHost* Hardware = nullptr;
    IKeepAwake* KeepAwake = nullptr;
    // The 100 ms automation timer, tmrPeriodic.
    IProgramTimer* PeriodicTimer = nullptr;
    // The main window's logic, whose buttons reach the split windows; null leaves it out.
    cMainWindow* MainWindow = nullptr;
    // Registered as the hardware callback once the cards are open; null registers none.
    IHardware3Callback* HardwareCallback = nullptr;
    // Makes the network settings object the settings store owns.
    std::function<std::unique_ptr<INetworkControl>()> MakeNetworkControl;
    // When the program's process started (local); unset, the start-up's own beginning stands
    // for it.
    SDate Started{0, -1.0f};
};

class cApplicationController {
public:
    // The registry key (HKEY_CURRENT_USER) of the main window's position and version-history date.
    static constexpr const char* WindowRegistryKey = "Software\\Tarnwell\\Lumora Network v4";
    // The title the tool start-up is given.
    static constexpr const char* ToolTitle = "Lumora Network v4.5";
    static constexpr const char* ScreenTooSmallMessage =
        "Lumora Network will only run in 1024x768 screen resolution or higher.";
    static constexpr int32_t MinimumScreenWidth = 1000;
    static constexpr int32_t MinimumWindowWidth = 1000;
    static constexpr int32_t MinimumWindowHeight = 650;
    static constexpr int32_t PeriodicIntervalMs = 100;
    // The unload mode of a close from the window's control menu or close box.
    static constexpr int16_t UnloadModeUser = 0;
    static constexpr int16_t UnloadModeProgram = 1;
    // Said when the settings are confirmed while a break or a split group is on air.
    static constexpr const char* SettingsWaitMessage =
        "A break or split group is playing. The settings will be applied as soon as it has ended, so "
        "that every item of it plays and is recorded.";

    explicit cApplicationController(const ApplicationParts& parts);
    // Runs the shut-down when the program did not.
    ~cApplicationController();
    cApplicationController(const cApplicationController&) = delete;
    cApplicationController& operator=(const cApplicationController&) = delete;

    // The start-up. True with the window shown and the automation timer running; False when
    // it ended early, after the shut-down ran for whatever existed by then.
    bool MDIForm_Load();
    // The quit question of a user's close (mode 0): True (cancel) when the answer is No.
    // Every other mode passes without a question.
    bool MDIForm_QueryUnload(int16_t UnloadMode);
    // The shut-down; runs once, later calls do nothing. Asked for below a nested event loop (a
    // box, a menu, a dialog, a wait, whatever stood when a stop came) it releases nothing: the
    // code below that loop holds the split windows and splits it came from and runs on once the
    // loop ends. It then stops the timer, closes the windows that stand (each as its Cancel or
    // Escape would), ends every event loop (no new one runs) and leaves the rest to the call the
    // program makes at its top (StopPending meanwhile).
    void MDIForm_Unload();
    // A stop came below a nested loop: the shut-down waits for control to be back at the top.
    bool StopPending() const { return m_stopPending; }
    // Applies the settings: the profile into the coordinator, the links, the split windows
    // and their menu items, today's logs, the cue of the break the station stands on (the
    // start-up's first cue) and the feature parts. False when the profile cannot be loaded, with
    // nothing after that done.
    // While a break is on air (a log player locked, playing or paused, or the coordinator's
    // break play running) nothing is applied: reloading the profile closes every split's
    // players and reopening the links drops the master's, so the break would stop mid-advert
    // and its remaining items would be neither played nor recorded. The operator is told,
    // and the settings are applied by the first timer tick after the break has ended (True).
    // Once the program runs, the files the apply reads (every split's settings file and day log,
    // the registry of the audio profiles, the split groups' files) are read beside the playout
    // thread, and the apply takes the reads in whole between breaks (True at once): a break
    // due meanwhile airs at its time from the settings in force. At the start-up they are read
    // here, as the start needs the result at once.
    bool LoadSettings();
    // True while confirmed settings wait for the break on air to end.
    bool SettingsWaiting() const { return m_settingsWaiting; }
    // True from the start of an apply's reads beside the playout thread until it is applied.
    bool SettingsReadPending() const { return m_settingsJob != nullptr || m_settingsRead != nullptr; }
    // Tiles the split windows over the tiling area.
    void MDIForm_Resize();

    // The tiles of N split windows over an area (Part of MDIForm_Resize, as a plain function):
    // rows by the count, each row's windows of equal width, 15 twips apart.
    static std::vector<SplitTile> TileSplitWindows(int16_t NumberSplits, int32_t InnerWidth,
                                                   int32_t InnerHeight);

    // ---- Hooks the program plugs in ----

    // The automation loop's tick, run every 100 ms from the end of the start-up to the start
    // of the shut-down; unset, the timer ticks without doing anything.
    std::function<void()> PeriodicTick;
    // Opens the version-history page and stores its date (the menu's command); unset, the
    // page is not opened.
    std::function<void()> ShowVersionHistory;
    // Told each time the settings are applied, before the profile loads: the automation loop
    // starts its hourly checks, resync and split-group check afresh from now.
    std::function<void()> SettingsApplied;
    // Told when settings that waited for a break to end have been applied.
    std::function<void()> WaitingSettingsApplied;
    // Told when settings whose files were read beside the playout thread have been applied.
    std::function<void()> SettingsTakenIn;

    // ---- State ----

    bool Running() const { return m_running; }
    bool ShutDown() const { return m_shutDown; }
    // The window of split Index (1..12), null where there is none.
    ISplitWindow* SplitWindow(int16_t Index) const;
    cSettings* SettingsStore() const { return m_settings.get(); }

private:
    // The early end of the start-up: the splash goes, then the shut-down runs.
    bool EndStartup();
    bool ReadSettings();
    void OpenAppLog();
    // Cues the first break at or after from.
    void CueFirstBreak(const SDate& from);
    // A break or a split group is on air on some split (see LoadSettings).
    bool SomethingOnAir() const;
    // The timer's first step: settings read beside are taken in, and settings that waited are
    // applied once nothing is on air, the general ones and each split's.
    void ApplyWaitingSettings();
    // Starts the reads of an apply beside the playout thread; reads under way for an earlier
    // apply are let go.
    void StartSettingsRead();
    // Applies the settings read beside when nothing stands in the way (as for settings that
    // wait for a break, and besides no split's own log work under way and no break about to
    // start); True when it did.
    bool TakeInSettingsRead();
    // Some split's own log work is under way beside the playout thread or waits to be taken in.
    bool SplitLogWorkPending() const;
    // The break the station stands on is within moments of its time, before or after it.
    bool BreakFallsDueNow() const;
    // The apply, its log views held meanwhile; read holds the files read beside (null: they
    // are read here).
    bool ApplySettings(SettingsApplyRead* read);
    bool ApplySteps(SettingsApplyRead* read);
    // The split window's log view held while the settings are applied; the holds end one a
    // turn of the event loop after an apply beside, so that the views' draws, each of every
    // split's log, hold the playout thread no longer than one view's draw at a time.
    void HoldLogView(int16_t Index);
    void ReleaseNextLogView();
    void CloseSplitWindow(int16_t Index);

    ApplicationParts m_parts;
    std::unique_ptr<cSettings> m_settings;
    std::unique_ptr<cSplits> m_splits;
    std::array<std::unique_ptr<ISplitWindow>, 13> m_splitWindows{};
    // Which items of the split menus exist (index 1 always, from the window's design).
    std::array<bool, 13> m_menuItems{};
    bool m_positionRestored = false;
    bool m_networkLoaded = false;
    bool m_hardwareLoaded = false;
    bool m_running = false;
    bool m_shutDown = false;
    bool m_stopPending = false;
    bool m_settingsWaiting = false;
    // The apply's reads under way beside the playout thread (numbered: only the last is taken
    // in), and their result waiting to be taken in; whether they were for settings that waited.
    BackgroundJobs::Handle m_settingsJob;
    uint64_t m_settingsReads = 0;
    std::shared_ptr<SettingsApplyRead> m_settingsRead;
    bool m_readForWaiting = false;
    std::array<bool, 13> m_logViewHeld{};
    std::unique_ptr<NextTurnTimer> m_logViewTurn;
    // The apply's steps are under way: a tick of the timer that comes in a nested loop below
    // them (the players' last reports waited for as they are replaced) finds the splits half
    // reloaded, and waits for the next (not under a dialog the apply opened).
    bool m_applying = false;
    // Tells the worker's take-ins whether the controller still stands.
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
    // When the program started. A break due between then and the start-up's first cue is a
    // late break like any other: that cue looks from here, not from the time it is made.
    SDate m_started{0, -1.0f};
    bool m_firstCueMade = false;
};
