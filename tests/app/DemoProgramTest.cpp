// The real program on the demo station: started offscreen with the null output, it greets on
// its slave port, answers, plays its first break and shuts down cleanly on SIGTERM.
#include "DemoStation.h"
#include "demo/DemoProfile.h"
#include "platform/DateTimeHelper.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <tuple>
#include <unistd.h>
#include <vector>

// A size as a test's name shows it (gtest looks for it beside QSize).
void PrintTo(const QSize& size, std::ostream* out);
void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << "x" << size.height();
}

namespace {

using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;

// The longest a test waits for the program to greet, answer or end: its start-up takes seconds
// of processor time (many times that under the sanitizers), and a busy machine shares it out.
constexpr int kProgramWaitMs = 60000;

class DemoProgramTest : public PlatformTest {
protected:
    void TearDown() override {
        m_runner.Kill();
        PlatformTest::TearDown();
    }

    // Builds the demo station in the data root with the first break that many seconds away,
    // as scripts/demo does; the slave port it chose.
    int32_t BuildDemo(int32_t firstBreakSeconds, int32_t splits = DemoProfile::kSplits) {
        return BuildDemoStation(Root(), firstBreakSeconds, splits);
    }

    // Starts the program on the data root; with a screen of the given width (0: the offscreen
    // platform's own 800 pixels).
    void StartProgram(int32_t screenWidth = 1920) {
        ASSERT_TRUE(m_runner.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, screenWidth));
    }

    bool Connect(Peer& peer, int32_t port) { return ProgramProcess::Connect(peer, port); }
    // Whether the program sent the peer the text in time.
    static bool Heard(Peer& peer, const std::string& text) {
        return WaitUntil([&] { return peer.Received.find(text) != std::string::npos; }, kProgramWaitMs);
    }
    bool TerminateCleanly(int signal = SIGTERM) { return m_runner.TerminateCleanly(signal); }
    std::string Output() { return m_runner.Output(); }

    // Today's reconcile file of split 1, as the real clock has it.
    static std::string TodaysReconcileFile() {
        const QDate today = QDate::currentDate();
        return DemoProfile::ReconcileFile(
            1, DateTimeHelper::DayFromYMD(today.year(), today.month(), today.day()));
    }

    // The process has a handler for SIGTERM (its caught-signals mask in /proc says so).
    static bool CatchesSigterm(qint64 pid) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) {
            return false;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:")) {
                const unsigned long long mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
                return (mask & (1ULL << (SIGTERM - 1))) != 0;
            }
        }
        return false;
    }

    // The instance lock of the data root can be taken: no program holds it.
    bool LockIsFree() const {
        QDirIterator locks(QString::fromStdString(Root()), QStringList{"*.lock"}, QDir::Files);
        while (locks.hasNext()) {
            const int fd = ::open(locks.next().toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
            if (!free) {
                return false;
            }
        }
        return true;
    }

    ProgramProcess m_runner;
    QProcess& m_program = m_runner.Process;
};

TEST_F(DemoProgramTest, GreetsOnItsSlavePortAndEndsCleanlyOnSigterm) {
    const int32_t port = BuildDemo(20);
    ASSERT_GT(port, 0);
    StartProgram();
    Peer peer;
    ASSERT_TRUE(Connect(peer, port));
    EXPECT_TRUE(Heard(peer, "+Connected AppName=\"LumoraNetwork4\""));
    EXPECT_TRUE(TerminateCleanly());
    const std::string output = Output();
    EXPECT_NE(output.find("Slave connections on port " + std::to_string(port)), std::string::npos) << output;
    EXPECT_NE(output.find("has shut down"), std::string::npos) << output;
    // The instance lock went with the program: it starts again at once; Ctrl+C ends it the same way.
    StartProgram();
    Peer again;
    ASSERT_TRUE(Connect(again, port));
    EXPECT_TRUE(Heard(again, "+Connected"));
    EXPECT_TRUE(TerminateCleanly(SIGINT));
    EXPECT_NE(Output().find("has shut down"), std::string::npos);
}

// Started again on a station that has run, the program takes over the lock and warns of
// nothing: its card's file holds the outputs as the last run left them, at rest.
TEST_F(DemoProgramTest, TheLockOfAKilledProgramIsTakenOver) {
    const int32_t port = BuildDemo(20);
    StartProgram();
    Peer first;
    ASSERT_TRUE(Connect(first, port));
    ASSERT_TRUE(Heard(first, "+Connected"));
    const QString cards = QString::fromStdString(Path("ProgramData/SimulatedCards.ini"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            QFile file(cards);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("Output0=0");
        },
        kProgramWaitMs));
    m_program.kill();
    ASSERT_TRUE(WaitLimit::Finished(m_program, 5000));
    StartProgram();
    Peer second;
    ASSERT_TRUE(Connect(second, port));
    EXPECT_TRUE(Heard(second, "+Connected"));
    EXPECT_TRUE(TerminateCleanly());
    const std::string warnings = m_program.readAllStandardError().toStdString();
    EXPECT_EQ(warnings.find("updating the outputs"), std::string::npos) << warnings;
}

TEST_F(DemoProgramTest, AScreenUnder1000PixelsEndsWithTheMessage) {
    BuildDemo(20);
    StartProgram(0);
    ASSERT_TRUE(WaitLimit::Finished(m_program, kProgramWaitMs));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 1);
    EXPECT_NE(m_program.readAllStandardError().toStdString().find(
                  "Lumora Network will only run in 1024x768 screen resolution or higher."),
              std::string::npos);
    EXPECT_TRUE(LockIsFree());
}

// Starts that end early must end normally, however far they got: a crash on the way out would
// hide the reason and leave a service manager guessing.
TEST_F(DemoProgramTest, ASecondInstanceEndsSilentlyAndTheFirstGoesOn) {
    const int32_t port = BuildDemo(20);
    StartProgram();
    Peer first;
    ASSERT_TRUE(Connect(first, port));
    ASSERT_TRUE(Heard(first, "+Connected"));

    ProgramProcess second;
    ASSERT_TRUE(second.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    ASSERT_TRUE(WaitLimit::Finished(second.Process, kProgramWaitMs));
    EXPECT_EQ(second.Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process.exitCode(), 1);
    EXPECT_EQ(second.Output().find("split windows open"), std::string::npos);

    first.Received.clear();
    first.Write("GET STATUSXML\r\n");
    EXPECT_TRUE(Heard(first, "SET STATUSXML <"));
    EXPECT_TRUE(TerminateCleanly());
}

TEST_F(DemoProgramTest, WithoutAStationDatabaseTheStartEndsNormally) {
    StartProgram();
    ASSERT_TRUE(WaitLimit::Finished(m_program, kProgramWaitMs));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 1);
    EXPECT_TRUE(LockIsFree());
}

TEST_F(DemoProgramTest, AMissingSplitSettingsFileIsNamedAndTheStartEndsNormally) {
    BuildDemo(20);
    std::string settings;
    QDirIterator files(QString::fromStdString(Root()), QStringList{"Split2.ini"}, QDir::Files,
                       QDirIterator::Subdirectories);
    ASSERT_TRUE(files.hasNext());
    settings = files.next().toStdString();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(settings)));
    StartProgram();
    ASSERT_TRUE(WaitLimit::Finished(m_program, 30000));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 1);
    const std::string errors = m_program.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("The settings of split 2 could not be read from \"" + settings + "\""),
              std::string::npos)
        << errors;
}

// A stop signal at any moment of the start-up ends the program through its shut-down: never
// by the signal, never by a crash, and never with the instance lock left held.
TEST_F(DemoProgramTest, AStopSignalAtAnyMomentOfTheStartEndsItNormally) {
    BuildDemo(60);
    const auto seed = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, 2000);
    for (int run = 1; run <= 20; ++run) {
        const int delay = moment(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) + ", SIGTERM after " +
                     std::to_string(delay) + " ms");
        StartProgram();
        // Before main runs no program can catch a signal (the loader is still at work); the
        // moments that count start when the program has its handler.
        ASSERT_TRUE(WaitUntil([&] { return CatchesSigterm(m_program.processId()); }, kProgramWaitMs));
        QThread::msleep(static_cast<unsigned long>(delay));
        ::kill(static_cast<pid_t>(m_program.processId()), SIGTERM);
        ASSERT_TRUE(WaitLimit::Finished(m_program, 30000));
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(m_program.exitCode() == 0 || m_program.exitCode() == 1) << m_program.exitCode();
        EXPECT_TRUE(LockIsFree());
        Output();
        m_program.readAllStandardError();
    }
}

// The lines of the program's output that hold the text.
std::vector<std::string> LinesWith(const std::string& output, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// More than a blank window: a picture whose pixels hold at least a few colours (a blank
// window holds one, a frame around nothing two).
bool ShowsSomething(const QImage& picture) {
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height() && colours.size() < 4; y += 2) {
        for (int x = 0; x < picture.width() && colours.size() < 4; x += 2) {
            colours.insert(picture.pixel(x, y));
        }
    }
    return colours.size() >= 4;
}

// Every window the program has, opened as an operator opens it (its menu item, the break menu,
// the tray) or as its callers make it, pictured and closed unconfirmed; the run ends by itself.
TEST_F(DemoProgramTest, EveryWindowOpensThroughItsWayInAndIsPictured) {
    BuildDemo(600);
    const QString folder = QString::fromStdString(Path("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(m_runner.Start(
        LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 1920,
        {{"LUMORA_WINDOWS", "all"}, {"LUMORA_WINDOWS_DELAY", "500"}, {"LUMORA_PICTURES", folder}}));
    ASSERT_TRUE(WaitLimit::Finished(m_program, 180000));
    const std::string output = Output();
    EXPECT_EQ(m_program.exitCode(), 0) << output;
    // No menu item that names a window is disabled or missing, and no message stood in for one.
    EXPECT_EQ(output.find("missing or disabled"), std::string::npos) << output;
    EXPECT_EQ(output.find("a message showed instead"), std::string::npos) << output;

    // The pictures the run must make; a window with tabs is pictured once per tab.
    const std::vector<std::string> pictures = {"splash",
                                               "date-picker",
                                               "general-settings-general",
                                               "general-settings-network-control",
                                               "general-settings-audio-hardware",
                                               "general-settings-log-files",
                                               "split-settings-general",
                                               "split-settings-audio-settings",
                                               "split-settings-kvt-settings",
                                               "split-groups",
                                               "log-viewer",
                                               "future-log",
                                               "break-editor",
                                               "hardware-settings-hardware-card-1",
                                               "media-browser",
                                               "pad",
                                               "main-pad",
                                               "pad-browse",
                                               "main",
                                               "view-log-menu",
                                               "support-file",
                                               "zip-progress",
                                               "print-preview",
                                               "input-box",
                                               "web-browser",
                                               "logon",
                                               "network-manager",
                                               "hardware-manager",
                                               "about"};
    for (const std::string& name : pictures) {
        SCOPED_TRACE(name);
        const QImage picture(folder + "/" + QString::fromStdString(name) + ".png");
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 100);
        EXPECT_GT(picture.height(), 50);
        EXPECT_TRUE(ShowsSomething(picture));
    }
    EXPECT_EQ(output.find("No window opened for"), std::string::npos) << output;
    // Every text of every window and tab fits where it is drawn; each that does not is named
    // with its window and widget.
    std::string unfit;
    for (const std::string& line : LinesWith(output, "Does not fit in ")) {
        unfit += line + "\n";
    }
    EXPECT_EQ(unfit, "");

    // The media browser lists the demo's twenty carts and sends two to the pad in the main window.
    EXPECT_NE(output.find("The media browser shows 20 carts."), std::string::npos) << output;
    EXPECT_NE(output.find("The pad shows 2 carts in the main window."), std::string::npos) << output;
    // The quick web browser shows the demo page, written whole before it was opened.
    EXPECT_NE(output.find("The web browser shows \"Lumora Network ZE\"."), std::string::npos) << output;
    // View > View Log's first split shows tomorrow's log from midnight, its first row (the first
    // break) selected: somewhere in the list's first rows the selection colour fills the middle.
    const QImage viewer(folder + "/log-viewer.png");
    bool selected = false;
    for (int y = 40; y < 120 && y < viewer.height() && !selected; ++y) {
        const QColor colour = viewer.pixelColor(viewer.width() / 2, y);
        selected = colour.blue() - colour.red() > 60;
    }
    EXPECT_TRUE(selected);
}

// The main window at the screen sizes of a studio, with the demo's four splits and with
// twelve, as an operator first sees it and while a split group plays: every split window stands
// in its own place in sight, none over another, and every text of every split fits, the rows
// of each log view, its status panels and the captions of its group tiles among them.
class DemoProgramSizeTest : public DemoProgramTest,
                            public ::testing::WithParamInterface<std::tuple<QSize, int32_t>> {
protected:
    // Builds the demo station of the test's number of splits, its main window of the test's
    // size, and runs the program to picture the windows named into pictures/; what it said.
    std::string PictureWindows(const QString& windows) {
        const QSize size = std::get<0>(GetParam());
        BuildDemo(600, std::get<1>(GetParam()));
        StoreWindowPlace(size);
        const QString folder = QString::fromStdString(Path("pictures"));
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(m_runner.Start(
            LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, size.width(),
            {{"LUMORA_WINDOWS", windows}, {"LUMORA_WINDOWS_DELAY", "500"}, {"LUMORA_PICTURES", folder}}));
        EXPECT_TRUE(WaitLimit::Finished(m_program, 120000));
        const std::string output = Output();
        EXPECT_EQ(m_program.exitCode(), 0) << output;
        return output;
    }

    // The main window's place as the program stores it: at the top left, that size.
    void StoreWindowPlace(const QSize& size) {
        QFile registry(QString::fromStdString(Path("Registry/HKEY_CURRENT_USER.ini")));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("Registry"))));
        ASSERT_TRUE(registry.open(QIODevice::Append));
        registry.write(
            QStringLiteral("\r\n[Software\\Tarnwell\\Lumora Network v4]\r\nLeft=dword:0\r\nTop=dword:0\r\n"
                           "Width=dword:%1\r\nHeight=dword:%2\r\nMaximised=dword:0\r\n")
                .arg(size.width())
                .arg(size.height())
                .toLatin1());
        registry.close();
    }
};

TEST_P(DemoProgramSizeTest, TheMainWindowShowsEveryTextWhole) {
    const QSize size = std::get<0>(GetParam());
    const int32_t splits = std::get<1>(GetParam());
    const std::string output = PictureWindows("main,group-playing");
    const QString folder = QString::fromStdString(Path("pictures"));
    EXPECT_EQ(QImage(folder + "/main.png").size(), size) << output;
    EXPECT_EQ(QImage(folder + "/group-playing.png").size(), size) << output;
    EXPECT_EQ(output.find("button is disabled"), std::string::npos) << output;
    EXPECT_NE(output.find(std::to_string(splits) + " split windows open."), std::string::npos) << output;
    std::string unfit;
    for (const std::string& line : LinesWith(output, "Does not fit in ")) {
        unfit += line + "\n";
    }
    EXPECT_EQ(unfit, "");
}

// The cart pad opened over the split windows at those sizes, as the media browser sends it its
// first carts: it covers no split's name and no future-log panel's text where the area has room
// beside them. Twelve splits at 1280 x 720 and 1366 x 768 leave none: the pad's least height is
// more than a window's and its width more than the room between two windows' names or two
// future-log texts, so every place covers one of each; it covers no more than that.
TEST_P(DemoProgramSizeTest, ThePadCoversTheFewestNamesAndFutureLogTexts) {
    const QSize size = std::get<0>(GetParam());
    const int32_t splits = std::get<1>(GetParam());
    const std::string output = PictureWindows("media-browser,pad,main-pad");
    ASSERT_NE(output.find("The pad shows 2 carts in the main window."), std::string::npos) << output;
    const std::size_t names = LinesWith(output, "The pad covers the name of ").size();
    const std::size_t texts = LinesWith(output, "The pad covers the future-log text of ").size();
    const bool roomBeside = splits < 12 || size.height() >= 1080;
    EXPECT_LE(texts, roomBeside ? 0u : 1u) << output;
    EXPECT_LE(names, roomBeside ? 0u : 1u) << output;
    if (roomBeside) {
        EXPECT_NE(output.find("The pad covers no split's name or future-log text."), std::string::npos)
            << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoProgramSizeTest,
                         ::testing::Combine(::testing::Values(QSize(1280, 720), QSize(1366, 768),
                                                              QSize(1920, 1080)),
                                            ::testing::Values(4, 12)),
                         [](const ::testing::TestParamInfo<std::tuple<QSize, int32_t>>& info) {
                             const QSize size = std::get<0>(info.param);
                             return std::to_string(size.width()) + "x" + std::to_string(size.height()) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "splits";
                         });

// A peer that has not greeted may still ask for the whole status.
TEST_F(DemoProgramTest, AnswersStatusXml) {
    const int32_t port = BuildDemo(20);
    StartProgram();
    Peer peer;
    ASSERT_TRUE(Connect(peer, port));
    ASSERT_TRUE(Heard(peer, "+Connected"));
    peer.Write("GET STATUSXML\r\n");
    EXPECT_TRUE(Heard(peer, "SET STATUSXML <"));
    EXPECT_EQ(peer.Received.find("+FAIL GET STATUSXML"), std::string::npos);
    EXPECT_TRUE(TerminateCleanly());
}

// The automation loop plays the first break when its time comes: the one 15 s after the build,
// or, where a start-up slowed by a busy machine missed it, the next one, which the program cues
// in its place.
TEST_F(DemoProgramTest, PlaysTheFirstBreak) {
    const int32_t port = BuildDemo(15);
    StartProgram();
    Peer peer;
    ASSERT_TRUE(Connect(peer, port));
    const std::string reconcile = TodaysReconcileFile();
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo(QString::fromStdString(reconcile)).size() > 0; },
                          (15 + DemoProfile::kBreakSpacingSeconds) * 1000 + kProgramWaitMs))
        << reconcile;
    EXPECT_TRUE(TerminateCleanly());
    const std::string output = Output();
    EXPECT_NE(output.find("Playing the break of "), std::string::npos);
    // One window for each of the demo's splits.
    EXPECT_NE(output.find(std::to_string(DemoProfile::kSplits) + " split windows open."), std::string::npos)
        << output;
}

} // namespace
