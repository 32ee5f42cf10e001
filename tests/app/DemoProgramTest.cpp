// The real program on the demo station: started offscreen with the null output, it greets on
// its slave port, answers, plays its first break and shuts down cleanly on SIGTERM.
#include "demo/DemoProfile.h"
#include "platform/DateTimeHelper.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"

#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <csignal>

namespace {

using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;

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
    bool TerminateCleanly(int signal = SIGTERM) { return m_runner.TerminateCleanly(signal); }
    std::string Output() { return m_runner.Output(); }

    // Today's reconcile file of split 1, as the real clock has it.
    static std::string TodaysReconcileFile() {
        const QDate today = QDate::currentDate();
        return DemoProfile::ReconcileFile(
            1, DateTimeHelper::DayFromYMD(today.year(), today.month(), today.day()));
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
    EXPECT_TRUE(peer.WaitFor("+Connected AppName=\"LumoraNetwork4\""));
    EXPECT_TRUE(TerminateCleanly());
    const std::string output = Output();
    EXPECT_NE(output.find("Slave connections on port " + std::to_string(port)), std::string::npos) << output;
    EXPECT_NE(output.find("has shut down"), std::string::npos) << output;
    // The instance lock went with the program: it starts again at once; Ctrl+C ends it the same way.
    StartProgram();
    Peer again;
    ASSERT_TRUE(Connect(again, port));
    EXPECT_TRUE(again.WaitFor("+Connected"));
    EXPECT_TRUE(TerminateCleanly(SIGINT));
    EXPECT_NE(Output().find("has shut down"), std::string::npos);
}

TEST_F(DemoProgramTest, TheLockOfAKilledProgramIsTakenOver) {
    const int32_t port = BuildDemo(20);
    StartProgram();
    Peer first;
    ASSERT_TRUE(Connect(first, port));
    ASSERT_TRUE(first.WaitFor("+Connected"));
    m_program.kill();
    ASSERT_TRUE(m_program.waitForFinished(5000));
    StartProgram();
    Peer second;
    ASSERT_TRUE(Connect(second, port));
    EXPECT_TRUE(second.WaitFor("+Connected"));
    EXPECT_TRUE(TerminateCleanly());
}

TEST_F(DemoProgramTest, AScreenUnder1000PixelsEndsWithTheMessage) {
    BuildDemo(20);
    StartProgram(0);
    ASSERT_TRUE(m_program.waitForFinished(15000));
    EXPECT_NE(m_program.exitCode(), 0);
    EXPECT_NE(m_program.readAllStandardError().toStdString().find(
                  "Lumora Network will only run in 1024x768 screen resolution or higher."),
              std::string::npos);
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
    ASSERT_TRUE(peer.WaitFor("+Connected"));
    peer.Write("GET STATUSXML\r\n");
    EXPECT_TRUE(peer.WaitFor("SET STATUSXML <"));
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
