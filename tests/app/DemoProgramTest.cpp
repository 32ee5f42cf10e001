// The real program on the demo station: started offscreen with the null output, it greets on
// its slave port, answers, plays its first break and shuts down cleanly on SIGTERM.
#include "demo/DemoProfile.h"
#include "platform/DateTimeHelper.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"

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
#include <sys/file.h>
#include <unistd.h>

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
    int32_t BuildDemo(int32_t firstBreakSeconds) {
        QProcess builder;
        builder.start(LUMORA_DEMO_BUILDER,
                      {QString::fromStdString(Root()), QString::number(firstBreakSeconds)});
        EXPECT_TRUE(builder.waitForFinished(30000));
        EXPECT_EQ(builder.exitCode(), 0) << builder.readAllStandardError().toStdString();
        return builder.readAllStandardOutput().trimmed().toInt();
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

TEST_F(DemoProgramTest, TheLockOfAKilledProgramIsTakenOver) {
    const int32_t port = BuildDemo(20);
    StartProgram();
    Peer first;
    ASSERT_TRUE(Connect(first, port));
    ASSERT_TRUE(Heard(first, "+Connected"));
    m_program.kill();
    ASSERT_TRUE(m_program.waitForFinished(5000));
    StartProgram();
    Peer second;
    ASSERT_TRUE(Connect(second, port));
    EXPECT_TRUE(Heard(second, "+Connected"));
    EXPECT_TRUE(TerminateCleanly());
}

TEST_F(DemoProgramTest, AScreenUnder1000PixelsEndsWithTheMessage) {
    BuildDemo(20);
    StartProgram(0);
    ASSERT_TRUE(m_program.waitForFinished(kProgramWaitMs));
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
    ASSERT_TRUE(second.Process.waitForFinished(kProgramWaitMs));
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
    ASSERT_TRUE(m_program.waitForFinished(kProgramWaitMs));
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
    ASSERT_TRUE(m_program.waitForFinished(30000));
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
        ASSERT_TRUE(m_program.waitForFinished(30000));
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(m_program.exitCode() == 0 || m_program.exitCode() == 1) << m_program.exitCode();
        EXPECT_TRUE(LockIsFree());
        Output();
        m_program.readAllStandardError();
    }
}

// The screenshot run opens View > View Log's first split as an operator would: the viewer shows
// tomorrow's demo log from midnight, its first row (the first break) selected.
TEST_F(DemoProgramTest, TheScreenshotRunPicturesTheAdvertLogViewerOnTomorrowsLog) {
    BuildDemo(20);
    const QString shot = QString::fromStdString(Path("shot.png"));
    ASSERT_TRUE(m_runner.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 1920,
                               {{"LUMORA_SCREENSHOT", shot}, {"LUMORA_SCREENSHOT_DELAY", "500"}}));
    ASSERT_TRUE(m_program.waitForFinished(60000));
    const std::string viewerFile = Path("shot-adlogviewer.png");
    EXPECT_NE(Output().find("Picture saved to " + viewerFile), std::string::npos);
    const QImage picture(QString::fromStdString(viewerFile));
    ASSERT_FALSE(picture.isNull());
    // Somewhere in the list's first rows the selection colour fills the title column.
    bool selected = false;
    for (int y = 40; y < 120 && !selected; ++y) {
        const QColor colour = picture.pixelColor(picture.width() / 2, y);
        selected = colour.blue() - colour.red() > 60;
    }
    EXPECT_TRUE(selected);
}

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

// The automation loop plays the first break when its time comes. The break lies far enough
// ahead that a slow start-up on a loaded machine does not miss it and cue the next one instead.
TEST_F(DemoProgramTest, PlaysTheFirstBreak) {
    const int32_t port = BuildDemo(15);
    StartProgram();
    Peer peer;
    ASSERT_TRUE(Connect(peer, port));
    const std::string reconcile = TodaysReconcileFile();
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo(QString::fromStdString(reconcile)).size() > 0; }, 100000))
        << reconcile;
    EXPECT_TRUE(TerminateCleanly());
    const std::string output = Output();
    EXPECT_NE(output.find("Playing the break of "), std::string::npos);
    // One window for each of the demo's splits.
    EXPECT_NE(output.find(std::to_string(DemoProfile::kSplits) + " split windows open."), std::string::npos)
        << output;
}

} // namespace

// The Media Browser menu item opens the browser over the demo's twenty carts; two carts sent
// from it show on the pad inside the main window (the screenshot run does exactly that).
TEST_F(DemoProgramTest, TheMediaBrowserOpensOverTheDemoLibraryAndFillsThePad) {
    BuildDemo(60);
    const QString main = QString::fromStdString(Path("main.png"));
    const QString browser = QString::fromStdString(Path("main-mediabrowser.png"));
    ASSERT_TRUE(m_runner.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 1920,
                               {{"LUMORA_SCREENSHOT", main}, {"LUMORA_SCREENSHOT_DELAY", "500"}}));
    ASSERT_TRUE(m_program.waitForFinished(60000));
    const std::string output = Output();
    EXPECT_EQ(m_program.exitCode(), 0) << output;
    EXPECT_NE(output.find("The media browser shows 20 carts."), std::string::npos) << output;
    EXPECT_NE(output.find("The pad shows 2 carts in the main window."), std::string::npos) << output;
    EXPECT_GT(QFileInfo(browser).size(), 0);
    EXPECT_GT(QFileInfo(main).size(), 0);
}
