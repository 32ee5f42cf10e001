// What General Settings' OK costs the playout thread on a station of twelve splits with full-day
// logs (a break every minute from midnight): the program's main window, split windows and
// application controller as the program wires them (offscreen), the settings confirmed again and
// again. OK gathers the keys and starts their write beside the playout thread, whose end is
// taken in a later turn; the apply starts the reads of every split's settings file and day log,
// the registry and the split groups' files beside it, takes them in whole in one turn, and the
// twelve log views are drawn one a turn after. Each turn is timed as the wall time of the
// event loop's one pass (and the apply's turn by its thread's processor time too, which a
// machine's load does not add to); the worker's reads by the wall time they took beside.
// Beside them, the write as WriteSettings makes it on the playout thread, as OK did before.
#include "bench/BenchMain.h"
#include "coordinator/cSplits.h"
#include "demo/DemoProfile.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cSettings.h"
#include "hardware/Hardware3_FN.h"
#include "mainwindow/cApplicationController.h"
#include "mainwindow/cMainWindow.h"
#include "mainwindow/cProgramHardware.h"
#include "mainwindow/cProgramNetwork.h"
#include "mainwindow/ui/frmMain.h"
#include "network/cNetworkControl.h"
#include "platform/BackgroundJobs.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "split/cSplit.h"
#include "splitdisplay/SplitDisplayFactory.h"
#include "support/fakes/FakeSplashServices.h"
#include "support/scenario/ProgramStation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int16_t kSplits = 12;
// The program's goal for anything the playout thread does.
constexpr double kGoalMs = 10;

// The program's timers stand still: the benchmark drives what it measures.
class StillTimer : public IProgramTimer {
public:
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

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Since(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The program started on the station: twelve splits, their players on the null output, no
// master, no automation.
class Program {
public:
    Program() {
        setenv("LUMORA_HOME", m_root.path().toStdString().c_str(), 1);
        // The start names the day's breaks before it, none aired: to the record, not the terminal.
        MessageService::SetBackend(&m_messages);
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterMode = 0;
        options.BreakSpacingSeconds = 60;
        options.BreakCount = 0;
        options.WavFolder = m_root.path().toStdString() + "/wav";
        // The grid runs through the first break after the build: on a whole minute, so that the
        // day's breaks stand on every minute from midnight.
        const int32_t now = static_cast<int32_t>(Scenario::RealLocalNow().Seconds + 0.999f);
        options.FirstBreakSeconds = 60 - now % 60 + (now % 60 > 30 ? 60 : 0);
        std::string error;
        if (!Scenario::BuildProgramStation(options, m_station, error)) {
            std::fprintf(stderr, "The station could not be built: %s\n", error.c_str());
            return;
        }
        const std::string key = "SOFTWARE\\Tarnwell\\AudioSettings\\Profiles\\Default\\Players";
        for (int16_t n = 1; n <= 12; ++n) {
            IniRegistryHelper::WriteRegistryString(IniRegistryHelper::Hive::LocalMachine, key,
                                                   "Player" + std::to_string(n) + "Output", "null");
        }
        Tools45_Common::SetProgramCommandLine("/Profile=Demo");
        m_window = std::make_unique<WideMainWindow>(m_mainWindow);
        m_factory = std::make_unique<SplitDisplayFactory>(m_window->MdiArea());
        m_network = std::make_unique<cProgramNetwork>(m_mainWindow, m_networkTimer);
        m_hardware = std::make_unique<cProgramHardware>(m_hardwareTimer);
        ApplicationParts parts;
        parts.Window = m_window.get();
        parts.SplitWindowFactory = m_factory.get();
        parts.Splash = &m_splash;
        parts.Network = m_network.get();
        parts.Hardware = m_hardware.get();
        parts.KeepAwake = &m_awake;
        parts.PeriodicTimer = &m_periodic;
        parts.MainWindow = &m_mainWindow;
        parts.MakeNetworkControl = [] { return std::make_unique<cNetworkControl>(); };
        m_controller = std::make_unique<cApplicationController>(parts);
        m_window->SetController(m_controller.get());
        m_ready = m_controller->MDIForm_Load() && Splits != nullptr && Splits->NumberSplits() == kSplits &&
                  Splits->Split(1)->BreakCount() == 24 * 60;
        BackgroundJobs::FinishAll();
        QApplication::processEvents();
        if (!m_ready) {
            std::fprintf(stderr, "The program did not start on twelve splits of full-day logs\n");
        }
    }
    ~Program() {
        if (m_controller != nullptr) {
            m_controller->MDIForm_Unload();
        }
        BackgroundJobs::FinishAll();
        m_controller.reset();
        m_hardware.reset();
        m_network.reset();
        m_factory.reset();
        m_window.reset();
        MessageService::SetBackend(nullptr);
        unsetenv("LUMORA_HOME");
    }

    bool Ready() const { return m_ready; }
    cApplicationController& Controller() { return *m_controller; }

    // Waits, running the event loop, until the time is clear of the break the station stands
    // on (an apply is not taken in within moments of a break's time).
    void ClearOfTheBreak() {
        for (;;) {
            const SDate current = Splits->GetCurrentBreakDate();
            if (current.Day <= 0 || std::abs(DateTimeHelper::SecondsSince(current)) > 2.5) {
                return;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }

private:
    QTemporaryDir m_root;
    MessageService::RecordingBackend m_messages;
    DemoProfile::Station m_station;
    cMainWindow m_mainWindow;
    StillTimer m_periodic;
    StillTimer m_networkTimer;
    StillTimer m_hardwareTimer;
    FakeSplashServices m_splash;
    NoKeepAwake m_awake;
    std::unique_ptr<WideMainWindow> m_window;
    std::unique_ptr<SplitDisplayFactory> m_factory;
    std::unique_ptr<cProgramNetwork> m_network;
    std::unique_ptr<cProgramHardware> m_hardware;
    std::unique_ptr<cApplicationController> m_controller;
    bool m_ready = false;
};

Program& TheProgram() {
    static auto* const program = new Program();
    return *program;
}

// The least and the most of a figure over the runs.
class Range {
public:
    void Add(double value) {
        m_least = std::min(m_least, value);
        m_most = std::max(m_most, value);
    }
    void Report(benchmark::State& state, const std::string& name) const {
        state.counters[name + "_least_ms"] = m_least;
        state.counters[name + "_most_ms"] = m_most;
    }

private:
    double m_least = 1e12;
    double m_most = 0;
};

// Runs the event loop's passes until over() holds, timing each pass; the longest.
double LongestTurnUntilQuiet(const std::function<bool()>& over) {
    double longest = 0;
    for (int pass = 0; pass < 10000 && !over(); ++pass) {
        const auto start = std::chrono::steady_clock::now();
        QApplication::processEvents();
        longest = std::max(longest, Since(start));
    }
    return longest;
}

// OK: the keys gathered and the write started (the hold of the click), and the turn that takes
// its end in; beside it, the same write made on the playout thread, as OK made it before.
void OkWritesTheSettings(benchmark::State& state) {
    Program& program = TheProgram();
    if (!program.Ready()) {
        state.SkipWithError("the program did not start");
        return;
    }
    Range start;
    Range end;
    Range beside;
    Range here;
    bool written = true;
    for (auto _ : state) {
        // Each write changes the file, as a confirmed edit does.
        Settings->AudioDisplayErrors = !Settings->AudioDisplayErrors;
        bool over = false;
        auto clicked = std::chrono::steady_clock::now();
        Settings->StartWriteSettings([&](bool ok) {
            over = true;
            written = written && ok;
        });
        start.Add(Since(clicked));
        const auto began = std::chrono::steady_clock::now();
        BackgroundJobs::WaitUntilWorkDone();
        beside.Add(Since(began));
        end.Add(LongestTurnUntilQuiet([&] { return over; }));
        Settings->AudioDisplayErrors = !Settings->AudioDisplayErrors;
        clicked = std::chrono::steady_clock::now();
        written = Settings->WriteSettings() && written;
        here.Add(Since(clicked));
    }
    if (!written) {
        state.SkipWithError("the settings were not written");
    }
    start.Report(state, "ok_hold");
    end.Report(state, "end_turn");
    beside.Report(state, "worker");
    here.Report(state, "on_thread_write");
    state.counters["goal_ms"] = kGoalMs;
}

// The apply: its start (the reads started beside), the worker's reads, the turn that takes them
// in and applies them (wall and processor time), and the longest of the turns that draw the
// log views after.
void TheApplyHoldsThePlayoutThread(benchmark::State& state) {
    Program& program = TheProgram();
    if (!program.Ready()) {
        state.SkipWithError("the program did not start");
        return;
    }
    cApplicationController& controller = program.Controller();
    Range start;
    Range reads;
    Range takeIn;
    Range takeInCpu;
    Range views;
    bool applied = true;
    for (auto _ : state) {
        state.PauseTiming();
        program.ClearOfTheBreak();
        state.ResumeTiming();
        auto began = std::chrono::steady_clock::now();
        applied = controller.LoadSettings() && applied;
        start.Add(Since(began));
        began = std::chrono::steady_clock::now();
        BackgroundJobs::WaitUntilWorkDone();
        reads.Add(Since(began));
        // The take-in's own turn.
        const double cpu = ThreadCpuMs();
        began = std::chrono::steady_clock::now();
        for (int pass = 0; pass < 100 && controller.SettingsReadPending(); ++pass) {
            QApplication::processEvents();
        }
        takeIn.Add(Since(began));
        takeInCpu.Add(ThreadCpuMs() - cpu);
        applied = applied && !controller.SettingsReadPending();
        // The views, one a turn, in the passes after.
        int passes = 0;
        views.Add(LongestTurnUntilQuiet([&passes] { return ++passes > 30; }));
        BackgroundJobs::FinishAll();
    }
    if (!applied) {
        state.SkipWithError("the settings were not applied");
    }
    start.Report(state, "start");
    reads.Report(state, "worker_reads");
    takeIn.Report(state, "take_in");
    takeInCpu.Report(state, "take_in_cpu");
    views.Report(state, "longest_view_turn");
    state.counters["goal_ms"] = kGoalMs;
}

BENCHMARK(OkWritesTheSettings)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(TheApplyHoldsThePlayoutThread)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    BenchMain::UseLondonDay();
    QApplication app(argc, argv);
    return BenchMain::Run(argc, argv);
}
