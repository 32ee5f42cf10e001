// The scheduler delivers the day's logs again while the real program plays its breaks by its own
// automation, checking for new logs twice a second: every change a delivery makes is on air at
// its time. A delivery 10 s before a break moves it 5 s earlier and adds one before it: each airs
// at its delivered time. On an X display the test starts, a window or box the operator opened
// from the keys 15 s before a break (About, File Locations, the break menu, the break editor
// opened from it) stands while a delivery 5 s after that break adds a break 17 s after it,
// removes the next and moves the one after 8 s earlier: the added and the moved break air at
// their times, the removed one never. A delivery that moves the next break 10 s earlier while the
// break editor or the break menu stands on it, or while nothing stands: OK in the editor writes
// nothing and shows the break as delivered, the menu's and the view's "Edit this Break" open the
// editor on it as delivered, and it airs once, at its new time.
#include "demo/DemoProfile.h"
#include "demo/StationFiles.h"
#include "endtoend/DisplayProgramTest.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/MinuteStation.h"
#include "endtoend/ProgramTest.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "split/AdvertLog_FN.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/XvfbDisplay.h"
#include "support/scenario/ProgramStation.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using SocketTest::WaitUntil;
using namespace EndToEnd;

constexpr const char* kDeliveryMainTitle = "^Lumora Network ZE by";
// Each wait ends as soon as its condition holds; the breaks waited for are a minute or two away.
constexpr int kDeliveryStageWaitMs = 240000;

double LocalNow() {
    return Scenario::RealLocalNow().Seconds;
}

// A break the scheduler adds to every split's log: one line of the split's shortest cart, under
// the scheduler's reference "A<split>".
struct DeliveredBreak {
    float Seconds = 0;
    static std::string Reference(int16_t split) { return "A" + std::to_string(split); }
};

// The scheduler's delivery of the day's logs to every split: each line's time passed through
// retime (a time below 0 drops the line), the added breaks put in, and the file written whole
// beside the old one and renamed over it, as a scheduler that writes whole files does. The
// length of each split's added break goes into addedLengths. False, with the reason.
bool DeliverLogs(int32_t day, const std::function<float(float)>& retime,
                 const std::vector<DeliveredBreak>& added, std::map<int16_t, double>& addedLengths,
                 std::string& error) {
    for (int16_t split = 1; split <= kSplits; ++split) {
        const std::string path = DemoProfile::SourceFolder(split) + "/" + StationFiles::LogName(day, "log");
        std::vector<std::pair<float, std::string>> lines;
        std::string shortest;
        for (const std::string& line : Lines(ReadWhole(path))) {
            if (line.find_first_not_of(" \t") == std::string::npos) {
                continue;
            }
            const float length = AdvertLog_FN::GetLogLineLength(line);
            const std::string cart = AdvertLog_FN::GetLogLineCart(line, 0);
            if (cart != "TSTRETCH" &&
                (shortest.empty() || length < AdvertLog_FN::GetLogLineLength(shortest))) {
                shortest = line;
            }
            const float time = retime(AdvertLog_FN::GetLogLineTime(line));
            if (time < 0) {
                continue;
            }
            lines.emplace_back(time, AdvertLog_FN::MakeLogLineAtTime(
                                         time, "", cart, AdvertLog_FN::GetLogLineTitle(line),
                                         AdvertLog_FN::GetLogLineSchedulerRef(line), length, false, "", 0));
        }
        if (shortest.empty()) {
            error = "no cart in " + path;
            return false;
        }
        for (const DeliveredBreak& breakAdded : added) {
            addedLengths[split] = AdvertLog_FN::GetLogLineLength(shortest);
            lines.emplace_back(breakAdded.Seconds,
                               AdvertLog_FN::MakeLogLineAtTime(
                                   breakAdded.Seconds, "", AdvertLog_FN::GetLogLineCart(shortest, 0), "Added",
                                   DeliveredBreak::Reference(split), AdvertLog_FN::GetLogLineLength(shortest),
                                   false, "", 0));
        }
        std::stable_sort(lines.begin(), lines.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string text;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            if (n > 0 && lines[n].first != lines[n - 1].first) {
                text += "\r\n";
            }
            text += lines[n].second + "\r\n";
        }
        if (!StationFiles::WriteText(path + ".new", text, error)) {
            return false;
        }
        std::error_code failed;
        std::filesystem::rename(path + ".new", path, failed);
        if (failed) {
            error = path + ": " + failed.message();
            return false;
        }
    }
    return true;
}

// The station and what the tests read back, on a fixture that starts the program offscreen
// (ProgramTest) or on an X display (DisplayProgramTest).
template <class Fixture> class DeliveredLogFixture : public Fixture {
protected:
    // The station: breaks the spacing apart from 45 s after the build, played by the
    // program's automation, a late break dropped after a minute, the logs checked twice a second.
    bool BuildStation(int32_t spacing) {
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterMode = 0;
        options.SlavePort = SocketTest::FreePort();
        m_slavePort = options.SlavePort;
        options.FirstBreakSeconds = 45;
        options.BreakSpacingSeconds = spacing;
        options.BreakCount = 12;
        std::string error;
        if (!Scenario::BuildProgramStation(options, this->m_station, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        const std::string settings = this->m_station.ToolDataFolder + "/Settings.ini";
        using IniRegistryHelper::WriteIniString;
        if (!WriteIniString("General", "AutoPlayLogItems", "1", settings) ||
            !WriteIniString("General", "DropLateLogItems", "1", settings) ||
            !WriteIniString("LogFiles", "CheckMode", "1", settings) ||
            !WriteIniString("LogFiles", "CheckInterval", "0.5", settings)) {
            ADD_FAILURE() << "cannot write " << settings;
            return false;
        }
        return true;
    }

    // Starts the program (on the display's environment, when given) and waits until it is
    // ready; the local time then.
    double StartProgram(const std::map<QString, QString>& environment = {}) {
        if (!this->m_program.Start(LUMORA_PROGRAM, this->Root(), {"/Profile=Demo"},
                                   environment.empty() ? 1920 : 0, environment)) {
            ADD_FAILURE() << "the program did not start";
            return -1;
        }
        const bool ready = WaitUntil(
            [&] {
                this->m_output += this->m_program.Output();
                return this->m_output.find("Ctrl+C ends the program cleanly.") != std::string::npos;
            },
            kLongWaitMs);
        if (!ready) {
            ADD_FAILURE() << "the program never said it was ready\n" << this->m_output;
            return -1;
        }
        return LocalNow();
    }

    // The first of the station's breaks at least lead seconds away that has `after` breaks
    // after it, and that and the break before it play for no longer than `longest` seconds on
    // any split (a break of four carts would leave no gap the stage needs); -1 when none is.
    int32_t StageBreak(double lead, int32_t after, double longest) const {
        const double now = LocalNow();
        for (int32_t n = 1; n + after < static_cast<int32_t>(this->m_station.Breaks.size()); ++n) {
            bool short_ = true;
            for (int16_t split = 1; split <= kSplits; ++split) {
                short_ = short_ && this->Planned(split, n - 1).Seconds <= longest &&
                         this->Planned(split, n).Seconds <= longest;
            }
            if (short_ && this->m_station.Breaks[static_cast<std::size_t>(n)].Seconds - now >= lead) {
                return n;
            }
        }
        return -1;
    }

    const DemoProfile::PlannedBreak& Planned(int16_t split, int32_t n) const {
        return this->m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][static_cast<std::size_t>(n)];
    }
    std::string PlayLog() const {
        return ReadWhole(this->Path(PlayLogPath(this->m_station.Breaks.front().Day)));
    }

    // The earliest start of the plays under any of the references; -1 when none played.
    static double FirstStart(const std::string& playLog, const std::vector<std::string>& references) {
        double first = -1;
        for (const std::string& reference : references) {
            for (const double start : PlayLogStarts(playLog, reference)) {
                first = first < 0 ? start : std::min(first, start);
            }
        }
        return first;
    }

    // Expects the break under the references to have begun on the split once, every item once,
    // no earlier than due and no later than the bound besides the program's waits for a
    // processor. Where it started; -1 when it did not.
    double ExpectAiredAt(const std::string& playLog, int16_t split,
                         const std::vector<std::string>& references, double due, const std::string& what) {
        SCOPED_TRACE("split " + std::to_string(split) + ", " + what);
        for (const std::string& reference : references) {
            EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference;
        }
        const double start = FirstStart(playLog, references);
        if (start < 0) {
            ADD_FAILURE() << "it did not air";
            return -1;
        }
        EXPECT_GE(start - due, -0.05) << "it started early";
        const double beyond = LateBeyondWaitsAt(this->m_program.Waits, due, start - due);
        EXPECT_LE(beyond, kMinuteLateBound)
            << "it started " << start - due << " s late, " << beyond << " s not waiting for a processor";
        std::printf("split %d, %s: started %.3f s after it was due\n", static_cast<int>(split), what.c_str(),
                    start - due);
        return start;
    }

    // Asks the program's slave port for the break the station stands on until it is the one
    // given; False when it did not come to it within the wait.
    bool WaitForCurrentBreak(const SDate& date, int timeoutMs) {
        SocketTest::Peer asker;
        if (!SocketTest::ProgramProcess::Connect(asker, m_slavePort)) {
            return false;
        }
        const std::string answer = "SET LOG TIME " + Scenario::NetworkDate(date) + "\r\n";
        return WaitUntil(
            [&] {
                if (asker.Received.find(answer) != std::string::npos) {
                    return true;
                }
                asker.Write("GET LOG TIME\r\n");
                return WaitUntil([&] { return asker.Received.find(answer) != std::string::npos; }, 200);
            },
            timeoutMs);
    }

    std::string m_output;
    int32_t m_slavePort = 0;
};

using DeliveredLogTest = DeliveredLogFixture<ProgramTest>;

TEST_F(DeliveredLogTest, ABreakMovedEarlierAndOneAddedBeforeItAirAtTheirDeliveredTimes) {
    ASSERT_TRUE(BuildStation(30));
    ASSERT_GE(StartProgram(), 0);
    const int32_t day = m_station.Breaks.front().Day;
    const int32_t n = StageBreak(20, 1, 15);
    ASSERT_GE(n, 0) << "the program took too long to start";
    const float at = m_station.Breaks[static_cast<std::size_t>(n)].Seconds;

    // 10 s before the break the scheduler moves it 5 s earlier and adds one 3 s after the
    // delivery, before it.
    ASSERT_TRUE(WaitUntil([&] { return LocalNow() >= at - 10; }, kDeliveryStageWaitMs));
    std::map<int16_t, double> addedLengths;
    std::string error;
    ASSERT_TRUE(DeliverLogs(
        day, [at](float time) { return time == at ? at - 5 : time; }, {DeliveredBreak{at - 7}}, addedLengths,
        error))
        << error;
    const auto aired = [&] {
        const std::string playLog = PlayLog();
        for (int16_t split = 1; split <= kSplits; ++split) {
            if (FirstStart(playLog, Planned(split, n).SchedulerRefs) < 0) {
                return false;
            }
        }
        return true;
    };
    m_program.WaitWhileRunning(aired, 60);
    // The break is whole on every split before the program stops.
    m_program.WaitWhileRunning([&] { return LocalNow() >= at + 15; }, 60);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();

    const std::string playLog = PlayLog();
    double addedEnd = 0;
    for (int16_t split = 1; split <= kSplits; ++split) {
        const double start =
            ExpectAiredAt(playLog, split, {DeliveredBreak::Reference(split)}, at - 7, "the added break");
        addedEnd = std::max(addedEnd, start + addedLengths[split]);
    }
    // The automation starts no break while a split still plays the one before it.
    const double due = std::max(static_cast<double>(at - 5), addedEnd);
    for (int16_t split = 1; split <= kSplits; ++split) {
        ExpectAiredAt(playLog, split, Planned(split, n).SchedulerRefs, due, "the break moved earlier");
    }
}

// ---- A window the operator left open ----

struct StandingWindow {
    const char* Name;
    // The keys on the main window, then those on the window they opened first (the break
    // menu, for the editor opened from it); the title of the window that stands (none: the
    // break menu).
    QStringList Keys;
    QStringList ThenKeys;
    QString Title;
};
void PrintTo(const StandingWindow& window, std::ostream* out) {
    *out << window.Name;
}

class DeliveredLogDisplayTest : public DeliveredLogFixture<DisplayProgramTest>,
                                public ::testing::WithParamInterface<StandingWindow> {};

TEST_P(DeliveredLogDisplayTest, EveryDeliveredChangeAirsAtItsTimeWhileTheWindowStands) {
    const StandingWindow& window = GetParam();
    ASSERT_TRUE(BuildStation(30));
    ASSERT_GE(StartProgram(m_x.ProgramEnvironment(Path("lsan.supp"))), 0);
    ASSERT_TRUE(m_x.WaitForWindow(kDeliveryMainTitle, true)) << m_output;
    const std::string main = m_x.Window(kDeliveryMainTitle);
    const int32_t day = m_station.Breaks.front().Day;
    // Break n and the one before it short enough that no break plays when the window opens (the
    // break editor opens only between breaks) nor when the added break falls due.
    const int32_t n = StageBreak(25, 3, 13);
    ASSERT_GE(n, 0) << "the program took too long to start";
    const float at = m_station.Breaks[static_cast<std::size_t>(n)].Seconds;

    // 15 s before the break the operator opens the window and leaves it standing.
    ASSERT_TRUE(WaitUntil([&] { return LocalNow() >= at - 15; }, kDeliveryStageWaitMs));
    const std::vector<std::string> before = m_x.Windows("");
    m_x.Press(main, window.Keys);
    std::string shown;
    if (window.Title.isEmpty() || !window.ThenKeys.isEmpty()) {
        // The break menu has no title of its own: it is the window the keys brought.
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const std::string& id : m_x.Windows("")) {
                    if (std::find(before.begin(), before.end(), id) == before.end()) {
                        shown = id;
                    }
                }
                return !shown.empty();
            },
            SocketTest::XvfbDisplay::kWindowMs))
            << m_output << m_program.Output();
        // The menu has the keyboard.
        for (const QString& key : window.ThenKeys) {
            m_x.XDoTool({"key", "--clearmodifiers", key});
        }
    }
    if (!window.Title.isEmpty()) {
        ASSERT_TRUE(m_x.WaitForWindow(window.Title, true)) << m_output << m_program.Output();
        shown = m_x.Window(window.Title);
    }
    const auto standing = [&] {
        const std::vector<std::string> windows = m_x.Windows("");
        return std::find(windows.begin(), windows.end(), shown) != windows.end();
    };

    // 5 s after the break the scheduler adds a break 17 s after it, removes the next (30 s
    // after it) and moves the one after (60 s after it) 8 s earlier.
    ASSERT_TRUE(WaitUntil([&] { return LocalNow() >= at + 5; }, kDeliveryStageWaitMs));
    std::map<int16_t, double> addedLengths;
    std::string error;
    ASSERT_TRUE(DeliverLogs(
        day,
        [at](float time) {
            if (time == at + 30) {
                return -1.0f;
            }
            return time == at + 60 ? at + 52 : time;
        },
        {DeliveredBreak{at + 17}}, addedLengths, error))
        << error;
    const auto aired = [&] {
        const std::string playLog = PlayLog();
        for (int16_t split = 1; split <= kSplits; ++split) {
            if (FirstStart(playLog, Planned(split, n + 2).SchedulerRefs) < 0) {
                return false;
            }
        }
        return true;
    };
    m_program.WaitWhileRunning(aired, 60);
    m_program.WaitWhileRunning([&] { return LocalNow() >= at + 70; }, 60);
    // The window stood all the while; the operator closes it.
    EXPECT_TRUE(standing()) << "the window closed by itself";
    if (window.Title.isEmpty()) {
        m_x.XDoTool({"key", "--clearmodifiers", "Escape"});
    } else {
        m_x.Press(shown, {"Escape"});
    }
    EXPECT_TRUE(WaitUntil([&] { return !standing(); }, SocketTest::XvfbDisplay::kWindowMs));
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();

    const std::string playLog = PlayLog();
    for (int16_t split = 1; split <= kSplits; ++split) {
        ExpectAiredAt(playLog, split, Planned(split, n).SchedulerRefs, at,
                      "the break the window stood before");
        ExpectAiredAt(playLog, split, {DeliveredBreak::Reference(split)}, at + 17, "the added break");
        EXPECT_LT(FirstStart(playLog, Planned(split, n + 1).SchedulerRefs), 0)
            << "split " << split << ": the removed break aired";
        ExpectAiredAt(playLog, split, Planned(split, n + 2).SchedulerRefs, at + 52,
                      "the break moved earlier");
    }
}

// ---- A window that acts on a split's log after a delivery ----

// What the operator has open when the scheduler moves the next break ten seconds earlier, and
// what they do once the program has taken the log in.
enum class AfterDelivery {
    // The break editor opened on the break: OK, then Enter on the box that says why nothing was
    // saved; the editor then shows the break as delivered.
    EditorOk,
    // The break menu opened on the break: "Edit this Break" opens the editor on it as delivered.
    MenuEdit,
    // Nothing: the split's log view shows the moved break first, so that the break menu the keys
    // open (on the view's first break) edits it.
    ViewMenuEdit,
};
struct DeliveryWhileOpen {
    const char* Name;
    AfterDelivery Then;
};
void PrintTo(const DeliveryWhileOpen& step, std::ostream* out) {
    *out << step.Name;
}

class DeliveryWhileOpenTest : public DeliveredLogFixture<DisplayProgramTest>,
                              public ::testing::WithParamInterface<DeliveryWhileOpen> {
protected:
    // The window brought by the keys pressed on the main window (the break menu has no title).
    std::string Brought(const std::string& main, const QStringList& keys) {
        const std::vector<std::string> before = m_x.Windows("");
        m_x.Press(main, keys);
        std::string shown;
        WaitUntil(
            [&] {
                for (const std::string& id : m_x.Windows("")) {
                    if (std::find(before.begin(), before.end(), id) == before.end()) {
                        shown = id;
                    }
                }
                return !shown.empty();
            },
            SocketTest::XvfbDisplay::kWindowMs);
        return shown;
    }
    // "Edit this Break" chosen in the break menu that has the keyboard; the editor's title.
    std::string EditFromMenu() {
        for (const char* key : {"Down", "Down", "Return"}) {
            m_x.XDoTool({"key", "--clearmodifiers", QString::fromLatin1(key)});
        }
        if (!m_x.WaitForWindow("^Edit Log : ", true)) {
            return {};
        }
        return m_x.XDoTool({"getwindowname", QString::fromStdString(m_x.Window("^Edit Log : "))});
    }
};

// Before, OK wrote the break the editor had loaded back at its old time beside the moved one
// (every advert aired twice), the menu's "Edit this Break" opened an empty editor at the old
// time, and the view kept showing the break after the moved one until that began.
TEST_P(DeliveryWhileOpenTest, TheWindowActsOnTheBreakAsDeliveredAndItAirsOnceAtItsNewTime) {
    const DeliveryWhileOpen& step = GetParam();
    ASSERT_TRUE(BuildStation(60));
    ASSERT_GE(StartProgram(m_x.ProgramEnvironment(Path("lsan.supp"))), 0);
    ASSERT_TRUE(m_x.WaitForWindow(kDeliveryMainTitle, true)) << m_output;
    const std::string main = m_x.Window(kDeliveryMainTitle);
    const int32_t day = m_station.Breaks.front().Day;
    // The break before it ends 47 s before it at the latest: the editor opens only between
    // breaks, and everything here is done before the break's new time.
    const int32_t n = StageBreak(50, 1, 13);
    ASSERT_GE(n, 0) << "the program took too long to start";
    const float at = m_station.Breaks[static_cast<std::size_t>(n)].Seconds;
    const std::string oldTime = DateTimeHelper::SecondsToText(at, 2);
    const std::string newTime = DateTimeHelper::SecondsToText(at - 10, 2);

    ASSERT_TRUE(WaitUntil([&] { return LocalNow() >= at - 42; }, kDeliveryStageWaitMs));
    ASSERT_TRUE(WaitForCurrentBreak(SDate{day, at}, 20000)) << "the station does not stand on the break";
    std::string editor;
    if (step.Then != AfterDelivery::ViewMenuEdit) {
        ASSERT_FALSE(Brought(main, {"Menu"}).empty()) << m_output << m_program.Output();
    }
    if (step.Then == AfterDelivery::EditorOk) {
        const std::string title = EditFromMenu();
        ASSERT_NE(title.find(oldTime), std::string::npos) << title;
        editor = m_x.Window("^Edit Log : ");
    }

    // The scheduler moves the break ten seconds earlier; the program takes the log in.
    std::map<int16_t, double> addedLengths;
    std::string error;
    ASSERT_TRUE(DeliverLogs(
        day, [at](float time) { return time == at ? at - 10 : time; }, {}, addedLengths, error))
        << error;
    ASSERT_TRUE(WaitForCurrentBreak(SDate{day, at - 10}, 20000)) << "the delivery was not taken in";
    ASSERT_LT(LocalNow(), at - 16) << "too late for the steps before the break's new time";

    std::string title;
    switch (step.Then) {
    case AfterDelivery::EditorOk:
        m_x.Press(editor, {"Return"});
        EXPECT_TRUE(m_x.CloseOtherWindow(kDeliveryMainTitle, main)) << "no box said why nothing was saved";
        title = m_x.XDoTool({"getwindowname", QString::fromStdString(editor)});
        break;
    case AfterDelivery::MenuEdit:
        title = EditFromMenu();
        break;
    case AfterDelivery::ViewMenuEdit:
        ASSERT_FALSE(Brought(main, {"Menu"}).empty()) << m_output << m_program.Output();
        title = EditFromMenu();
        break;
    }
    EXPECT_NE(title.find(newTime), std::string::npos) << title;
    if (!m_x.Window("^Edit Log : ").empty()) {
        m_x.Press(m_x.Window("^Edit Log : "), {"Escape"});
    }
    EXPECT_TRUE(m_x.WaitForWindow("^Edit Log : ", false));

    m_program.WaitWhileRunning([&] { return LocalNow() >= at + 25; }, 60);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
    const std::string playLog = PlayLog();
    for (int16_t split = 1; split <= kSplits; ++split) {
        ExpectAiredAt(playLog, split, Planned(split, n).SchedulerRefs, at - 10, "the break moved earlier");
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, DeliveryWhileOpenTest,
                         ::testing::Values(DeliveryWhileOpen{"EditorOk", AfterDelivery::EditorOk},
                                           DeliveryWhileOpen{"MenuEdit", AfterDelivery::MenuEdit},
                                           DeliveryWhileOpen{"ViewMenuEdit", AfterDelivery::ViewMenuEdit}),
                         [](const ::testing::TestParamInfo<DeliveryWhileOpen>& info) {
                             return info.param.Name;
                         });

INSTANTIATE_TEST_SUITE_P(
    Windows, DeliveredLogDisplayTest,
    ::testing::Values(StandingWindow{"About", {"alt+h", "a"}, {}, "^About "},
                      StandingWindow{"FileLocations", {"alt+g", "f"}, {}, "^File Locations$"},
                      StandingWindow{"BreakMenu", {"Menu"}, {}, ""},
                      StandingWindow{"BreakEditor", {"Menu"}, {"Down", "Down", "Return"}, "^Edit Log : "}),
    [](const ::testing::TestParamInfo<StandingWindow>& info) { return info.param.Name; });

} // namespace
