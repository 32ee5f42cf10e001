// The real program on a real X display (an Xvfb the test starts), driven only by key presses
// sent as an operator's keyboard would send them (xdotool): every menu item that opens a window
// opens it, Escape closes it again, and nothing an operator only looked at changes a settings
// file; the general settings change the number of splits from the keyboard alone.
#include "DemoStation.h"
#include "demo/DemoProfile.h"
#include "demo/StationFiles.h"
#include "foundation/cAiredBreaks.h"
#include "platform/DateTimeHelper.h"
#include "support/NoonZone.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/XvfbDisplay.h"
#include "support/scenario/ProgramStation.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using SocketTest::XvfbDisplay;

// Waits are generous: a loaded two-core machine may take many seconds to start the program or
// to open a dialog; each wait ends as soon as its condition holds.
constexpr int kStartMs = 90000;
constexpr int kWindowMs = XvfbDisplay::kWindowMs;

class KeyboardTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (!XvfbDisplay::Available()) {
            GTEST_SKIP() << "Xvfb or xdotool is missing (scripts/install-deps installs both)";
        }
        ASSERT_TRUE(m_x.Start(kStartMs));
    }

    void TearDown() override {
        m_program.Kill();
        m_x.Stop();
        PlatformTest::TearDown();
    }

    // Starts the program on the demo station on the display, its first break that many seconds
    // away; True once its start-up is over.
    bool StartProgram(int32_t firstBreakSeconds = 900) {
        BuildDemoStation(Root(), firstBreakSeconds);
        return StartBuiltProgram();
    }
    // The same on the station already built below the data root.
    bool StartBuiltProgram() {
        if (!m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 0,
                             m_x.ProgramEnvironment(Path("lsan.supp")))) {
            return false;
        }
        return WaitForOutput("Ctrl+C ends the program cleanly.", kStartMs) &&
               !Windows("^Lumora Network ZE by").empty();
    }

    bool WaitForOutput(const std::string& text, int timeoutMs) {
        return WaitUntil(
            [&] {
                m_output += m_program.Output();
                return m_output.find(text) != std::string::npos;
            },
            timeoutMs);
    }

    // The box the program shows under its own title beside the main window, once one is shown
    // within the wait; empty when none is.
    std::string WaitForNotice(const std::string& main, int timeoutMs) {
        std::string notice;
        WaitUntil(
            [&] {
                for (const std::string& window : Windows("^Lumora Network ZE by")) {
                    if (window != main) {
                        notice = window;
                    }
                }
                return !notice.empty();
            },
            timeoutMs);
        return notice;
    }

    std::string XDoTool(const QStringList& arguments) { return m_x.XDoTool(arguments); }
    std::vector<std::string> Windows(const QString& title) { return m_x.Windows(title); }
    std::string Window(const QString& title) { return m_x.Window(title); }
    bool WaitForWindow(const QString& title, bool shown) { return m_x.WaitForWindow(title, shown); }
    void Press(const std::string& window, const QStringList& keys) { m_x.Press(window, keys); }

    // Every settings file below the data root with a digest of its bytes. Left out are the
    // user's own registry hive, where windows keep their looks (the media browser its columns
    // and sort order), and the simulated card's file, where the card keeps its line levels.
    std::map<QString, QByteArray> SettingsFiles() const {
        std::map<QString, QByteArray> files;
        QDirIterator it(QString::fromStdString(Root()), {"*.ini", "*.INI"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            const QString name = QFileInfo(file).fileName();
            if (name == "HKEY_CURRENT_USER.ini" || name == "SimulatedCards.ini") {
                continue;
            }
            if (file.open(QIODevice::ReadOnly)) {
                files[file.fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
            }
        }
        return files;
    }

    XvfbDisplay m_x;
    ProgramProcess m_program;
    std::string m_output;
};

// Each menu item that opens a window, reached with Alt and the menu's letter, then the item's
// letter or the arrows and Enter; the title its window shows.
struct MenuCase {
    QStringList Keys;
    QString Title;
};

std::vector<MenuCase> MenuWindows() {
    return {
        {{"alt+f", "j"}, "^Select Date$"},
        {{"alt+v", "m"}, "^Media Browser"},
        {{"alt+v", "v", "1"}, "^View Advert Log"},
        {{"alt+v", "n"}, "^Lumora Network Manager$"},
        {{"alt+g", "s"}, "^Split Groups$"},
        {{"alt+g", "h"}, "^Hardware Settings$"},
        {{"alt+g", "l"}, "^General Settings: every split$"},
        {{"alt+g", "t", "1"}, "^Split Settings : Split 1$"},
        {{"alt+h", "s"}, "^Create Support File$"},
        {{"alt+h", "a"}, "^About "},
    };
}

TEST_F(KeyboardTest, EveryMenuWindowOpensAndClosesFromTheKeyboardAndNoSettingChanges) {
    ASSERT_TRUE(StartProgram()) << m_output;
    const std::string main = Window("^Lumora Network ZE by");
    const std::map<QString, QByteArray> before = SettingsFiles();
    ASSERT_FALSE(before.empty());

    for (const MenuCase& step : MenuWindows()) {
        SCOPED_TRACE(step.Keys.join(' ').toStdString());
        Press(main, step.Keys);
        ASSERT_TRUE(WaitForWindow(step.Title, true)) << m_output + m_program.Output();
        Press(Window(step.Title), {"Escape"});
        ASSERT_TRUE(WaitForWindow(step.Title, false));
    }

    const std::map<QString, QByteArray> after = SettingsFiles();
    std::string changed;
    for (const auto& [file, digest] : after) {
        const auto was = before.find(file);
        if (was == before.end() || was->second != digest) {
            changed += file.toStdString() + "\n";
        }
    }
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(changed, "");
    EXPECT_TRUE(m_program.TerminateCleanly());
}

// A stop signal (the system shutting down) while an operator has left a menu's window open, a
// modal dialog among them, whose own event loop then runs: the program shuts down whole and
// exits cleanly.
class StopSignalTest : public KeyboardTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(StopSignalTest, AStopSignalWhileAMenuWindowIsOpenEndsTheProgramCleanly) {
    ASSERT_TRUE(StartProgram()) << m_output;
    const MenuCase step = MenuWindows()[GetParam()];
    Press(Window("^Lumora Network ZE by"), step.Keys);
    ASSERT_TRUE(WaitForWindow(step.Title, true)) << m_output + m_program.Output();
    EXPECT_TRUE(m_program.TerminateCleanly()) << m_program.Process.readAllStandardError().toStdString();
    m_output += m_program.Output();
    EXPECT_NE(m_output.find("Lumora Network ZE has shut down."), std::string::npos) << m_output;
}

INSTANTIATE_TEST_SUITE_P(MenuWindows, StopSignalTest, ::testing::Range<std::size_t>(0, MenuWindows().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             const std::vector<MenuCase> windows = MenuWindows();
                             std::string name;
                             for (const QChar c : windows[info.param].Title) {
                                 if (c.isLetterOrNumber()) {
                                     name += c.toLatin1();
                                 }
                             }
                             return name;
                         });

// What an operator opens from a split's log or from the main window that stands in an event loop
// of its own below the window it came from: the keys on the main window, then those on the
// window they brought (none has a title of its own but the editor); the title of the window that
// stands (empty: the break menu, which has none; the main window's title: a box beside it).
struct StandingCase {
    const char* Name;
    QStringList Keys;
    QStringList ThenKeys;
    QString Title;
};

std::vector<StandingCase> StandingWindows() {
    return {
        {"BreakMenu", {"Menu"}, {}, ""},
        {"BreakEditor", {"Menu"}, {"Down", "Down", "Return"}, "^Edit Log : "},
        {"QuitQuestion", {"alt+f", "x"}, {}, "^Lumora Network ZE by"},
        {"SplitSettings", {"alt+g", "t", "1"}, {}, "^Split Settings : Split 1$"},
    };
}

// A stop signal while the break menu of a split's log, the break editor opened from it, a box or a
// settings dialog stands: the split windows the shut-down closes hold the code that opened them,
// which runs on once the window's loop has ended. The program ends whole and cleanly, with SIGTERM
// as with SIGINT, and what aired before the stop (a break the operator played) is in the note of
// aired breaks as the play log has it.
class StopSignalStandingTest : public KeyboardTest,
                               public ::testing::WithParamInterface<std::tuple<std::size_t, int>> {
protected:
    // The break menu opens on a break the split's log view shows: the demo's day, built and run
    // in a zone where it is noon, has its breaks ahead whatever the hour.
    void SetUp() override {
        if (const char* zone = std::getenv("TZ")) {
            m_oldZone = zone;
        }
        setenv("TZ", SocketTest::ZoneWhereItIsNoon().c_str(), 1);
        tzset();
        KeyboardTest::SetUp();
    }
    void TearDown() override {
        KeyboardTest::TearDown();
        if (m_oldZone) {
            setenv("TZ", m_oldZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // The demo station with carts of a few seconds, its first break a quarter of an hour away:
    // the operator's play airs it whole in seconds, and the windows then open on a log at rest.
    bool BuildShortStation() {
        DemoProfile::Options options;
        options.Now = Scenario::RealLocalNow();
        options.FirstBreakSeconds = 900;
        options.SlavePort = SocketTest::FreePort();
        options.EqualLengths = true;
        options.DayFromFirstBreak = true;
        options.ShortCarts = true;
        std::string error;
        const bool built = DemoProfile::Build(options, m_station, error);
        EXPECT_TRUE(built) << error;
        return built;
    }

    // The places in the first break (from 1) of the items each split's log player recorded in
    // the play log, by split, in order (only that break airs).
    std::map<int, std::vector<int32_t>> RecordedPlaces() const {
        constexpr int kSourceIdField = 3;
        constexpr int kNumberField = 14;
        std::map<int, std::vector<int32_t>> places;
        QDirIterator logs(QString::fromStdString(Path("ProgramData/Tarnwell/Playout/Logs")),
                          {"PlayLog-*.tsv"}, QDir::Files);
        while (logs.hasNext()) {
            QFile file(logs.next());
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            for (const QByteArray& line : file.readAll().split('\n')) {
                const QList<QByteArray> fields = line.trimmed().split('\t');
                if (!line.startsWith('#') && fields.size() > kNumberField) {
                    places[fields[kSourceIdField].toInt() - 1000].push_back(fields[kNumberField].toInt());
                }
            }
        }
        for (auto& [split, played] : places) {
            std::sort(played.begin(), played.end());
        }
        return places;
    }
    // The places of the first break that played to their end, by split, as a start reads them
    // from the splits' note of aired breaks.
    std::map<int, std::vector<int32_t>> NotedPlaces() const {
        cAiredBreaks note(m_station.ToolDataFolder + "/AiredBreaks");
        std::map<int, std::vector<int32_t>> places;
        for (std::size_t split = 1; split <= m_station.SplitBreaks.size(); ++split) {
            const std::vector<int32_t> played = note.Played(static_cast<int16_t>(split), m_station.Breaks[0]);
            if (!played.empty()) {
                places[static_cast<int>(split)] = played;
            }
        }
        return places;
    }
    // Every split has recorded each item of the first break.
    bool FirstBreakAiredWhole() const {
        const std::map<int, std::vector<int32_t>> recorded = RecordedPlaces();
        for (std::size_t split = 1; split <= m_station.SplitBreaks.size(); ++split) {
            const auto found = recorded.find(static_cast<int>(split));
            if (found == recorded.end() ||
                found->second.size() != m_station.SplitBreaks[split - 1][0].Carts.size()) {
                return false;
            }
        }
        return true;
    }

    DemoProfile::Station m_station;

private:
    std::optional<std::string> m_oldZone;
};

TEST_P(StopSignalStandingTest, AStopSignalWhileTheWindowStandsEndsTheProgramCleanly) {
    const StandingCase step = StandingWindows()[std::get<0>(GetParam())];
    ASSERT_TRUE(BuildShortStation());
    ASSERT_TRUE(StartBuiltProgram()) << m_output;
    const std::string main = Window("^Lumora Network ZE by");
    // Something airs before the stop: the operator plays the current break.
    Press(main, {"ctrl+space"});
    ASSERT_TRUE(WaitUntil([&] { return FirstBreakAiredWhole(); }, kStartMs)) << m_output + m_program.Output();
    const std::vector<std::string> before = Windows("");
    Press(main, step.Keys);
    std::string brought;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const std::string& id : Windows("")) {
                if (std::find(before.begin(), before.end(), id) == before.end()) {
                    brought = id;
                }
            }
            return !brought.empty();
        },
        kWindowMs))
        << m_output + m_program.Output();
    // The menu has the keyboard.
    for (const QString& key : step.ThenKeys) {
        XDoTool({"key", "--clearmodifiers", key});
    }
    if (!step.Title.isEmpty()) {
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const std::string& id : Windows(step.Title)) {
                    if (id != main) {
                        return true;
                    }
                }
                return false;
            },
            kWindowMs))
            << m_output + m_program.Output();
    }
    EXPECT_TRUE(m_program.TerminateCleanly(std::get<1>(GetParam())))
        << m_program.Process.readAllStandardError().toStdString();
    m_output += m_program.Output();
    EXPECT_NE(m_output.find("Lumora Network ZE has shut down."), std::string::npos) << m_output;
    // What aired before the stop is noted: every item the play log records, on its split and at
    // its place in the break.
    const std::map<int, std::vector<int32_t>> recorded = RecordedPlaces();
    EXPECT_EQ(recorded.size(), m_station.SplitBreaks.size());
    EXPECT_EQ(NotedPlaces(), recorded);
    // The lock went with it: a program started now runs, as no second instance would.
    m_output.clear();
    EXPECT_TRUE(StartBuiltProgram()) << m_output;
    EXPECT_TRUE(m_program.TerminateCleanly());
}

INSTANTIATE_TEST_SUITE_P(StandingWindows, StopSignalStandingTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, StandingWindows().size()),
                                            ::testing::Values(SIGTERM, SIGINT)),
                         [](const ::testing::TestParamInfo<std::tuple<std::size_t, int>>& info) {
                             return std::string(StandingWindows()[std::get<0>(info.param)].Name) +
                                    (std::get<1>(info.param) == SIGTERM ? "Sigterm" : "Sigint");
                         });

// Settings > Lumora (Network) Settings, Alt+S to the number of splits, "6", Enter for OK: the
// program applies it and opens six split windows: at once, or, where the OK met one of the demo's
// breaks on a busy machine, once the break has ended, as the box it shows then says.
TEST_F(KeyboardTest, TheNumberOfSplitsChangesFromTheKeyboard) {
    ASSERT_TRUE(StartProgram()) << m_output;
    ASSERT_NE(m_output.find("4 split windows open."), std::string::npos) << m_output;
    const std::string main = Window("^Lumora Network ZE by");

    Press(main, {"alt+g", "l"});
    ASSERT_TRUE(WaitForWindow("^General Settings: every split$", true));
    Press(Window("^General Settings: every split$"), {"alt+s", "6", "Return"});
    EXPECT_TRUE(WaitForWindow("^General Settings: every split$", false));
    const QString firstNew = "^Split Settings : Split 5$";
    WaitUntil([&] { return !Windows(firstNew).empty() || !WaitForNotice(main, 0).empty(); }, kWindowMs);
    if (const std::string notice = WaitForNotice(main, 0); !notice.empty()) {
        Press(notice, {"Return"});
        // A demo break lasts a minute or two at the most.
        EXPECT_TRUE(WaitUntil([&] { return !Windows(firstNew).empty(); }, 4 * kWindowMs + kStartMs))
            << m_output;
    }
    // Each new split asks for its settings; its incoming log folder is the one field it needs.
    for (const int split : {5, 6}) {
        const QString title = QString("^Split Settings : Split %1$").arg(split);
        ASSERT_TRUE(WaitForWindow(title, true)) << m_output;
        const QString incoming = QString::fromStdString(Path("Incoming " + std::to_string(split)));
        ASSERT_TRUE(QDir().mkpath(incoming));
        const std::string dialog = Window(title);
        Press(dialog, {"alt+i"});
        XDoTool({"type", "--delay", "20", incoming});
        Press(dialog, {"Return"});
        ASSERT_TRUE(WaitForWindow(title, false));
    }
    EXPECT_TRUE(WaitForOutput("6 split windows open.", kWindowMs)) << m_output;
    EXPECT_TRUE(m_program.TerminateCleanly());
}

// Settings > Split Settings > 3, then Settings > Lumora (Network) Settings, each OK with nothing
// changed while the first break plays: the operator is told each time that the settings wait,
// the break plays on to its end with every advert of splits 1 and 3 recorded, and the settings
// are applied once it has ended. The first dialog is opened before the break and confirmed as
// soon as the program says the break plays, so that the OK meets the break however long a busy
// machine takes to open a dialog; the second, opened then, has the rest of a break of a minute
// or more.
TEST_F(KeyboardTest, SettingsConfirmedDuringABreakWaitForItsEndAndTheBreakPlaysWhole) {
    ASSERT_TRUE(StartProgram(45)) << m_output;
    const std::string main = Window("^Lumora Network ZE by");
    const QString firstTitle = "^Split Settings : Split 3$";
    Press(main, {"alt+g", "t", "3"});
    ASSERT_TRUE(WaitForWindow(firstTitle, true));
    // The first break, or the next one where a slow start-up missed it: breaks come every three
    // minutes.
    ASSERT_TRUE(WaitForOutput("Playing the break of ", kStartMs + 180000)) << m_output;
    Press(Window(firstTitle), {"Return"});
    // "Playing the break of <date>T<hh:mm:ss>": the time of the break's log lines.
    const std::size_t at = m_output.find("Playing the break of ");
    const std::size_t t = m_output.find('T', at + 21);
    ASSERT_NE(t, std::string::npos) << m_output;
    const std::string breakTime = m_output.substr(t + 1, 8) + "|";
    const QDate today = QDate::currentDate();
    const int32_t day = DateTimeHelper::DayFromYMD(today.year(), today.month(), today.day());

    // The notice is a box under the program's title beside the main window; Enter closes it.
    EXPECT_TRUE(WaitForWindow(firstTitle, false));
    EXPECT_TRUE(m_x.CloseOtherWindow("^Lumora Network ZE by", main)) << m_output;
    Press(main, {"alt+g", "l"});
    ASSERT_TRUE(WaitForWindow("^General Settings: every split$", true));
    Press(Window("^General Settings: every split$"), {"Return"});
    EXPECT_TRUE(WaitForWindow("^General Settings: every split$", false));
    EXPECT_TRUE(m_x.CloseOtherWindow("^Lumora Network ZE by", main)) << m_output;

    // Split 1's adverts of the break by their scheduler references (the sixth field), the
    // stretch marker aside; the reconcile file holds one line for each advert played, at the
    // time it began.
    const auto references = [](const std::string& file, const std::string& timePrefix) {
        std::vector<std::string> found;
        QFile text(QString::fromStdString(file));
        if (!text.open(QIODevice::ReadOnly)) {
            return found;
        }
        for (const QByteArray& line : text.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('|');
            if (fields.size() >= 6 && line.startsWith(QByteArray::fromStdString(timePrefix)) &&
                !line.contains("TSTRETCH")) {
                found.push_back(fields[5].trimmed().toStdString());
            }
        }
        return found;
    };
    const auto breakReferences = [&](int16_t split) {
        return references(DemoProfile::SourceFolder(split) + "/" + StationFiles::LogName(day, "log"),
                          breakTime);
    };
    const auto linesOfTheBreak = [&](int16_t split) {
        const std::vector<std::string> ofTheBreak = breakReferences(split);
        int32_t count = 0;
        for (const std::string& reference : references(DemoProfile::ReconcileFile(split, day), "")) {
            count += static_cast<int32_t>(std::count(ofTheBreak.begin(), ofTheBreak.end(), reference));
        }
        return count;
    };
    for (const int16_t split : {1, 3}) {
        SCOPED_TRACE("split " + std::to_string(split));
        const auto adverts = static_cast<int32_t>(breakReferences(split).size());
        ASSERT_GT(adverts, 0);
        EXPECT_TRUE(WaitUntil([&] { return linesOfTheBreak(split) >= adverts; }, 240000))
            << linesOfTheBreak(split) << " of " << adverts;
    }
    // The settings are applied after the break: the split windows are counted once more than at
    // the start (the terminal is told when settings are applied, not when they are confirmed).
    EXPECT_TRUE(WaitUntil(
        [&] {
            m_output += m_program.Output();
            std::size_t count = 0;
            for (std::size_t found = m_output.find("4 split windows open."); found != std::string::npos;
                 found = m_output.find("4 split windows open.", found + 1)) {
                ++count;
            }
            return count >= 2;
        },
        kWindowMs))
        << m_output;
    for (const int16_t split : {1, 3}) {
        EXPECT_EQ(linesOfTheBreak(split), static_cast<int32_t>(breakReferences(split).size())) << split;
    }
    EXPECT_TRUE(m_program.TerminateCleanly());
}

} // namespace
