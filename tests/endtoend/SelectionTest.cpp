// The real program on an X display the test starts, with a notice on screen, beside other
// programs of the desktop. One takes the primary selection and the clipboard, as any mouse
// selection or copy elsewhere does, and then answers nobody: the program asks it nothing, so a
// slave's time question is answered at once all along and the break due meanwhile starts on
// time. The operator selects a path in the notice with the mouse: the selection, which another
// program reads, holds the path as written, and the clipboard is left alone.
#include "demo/DemoProfile.h"
#include "endtoend/DisplayProgramTest.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/StationWatch.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/Sanitizers.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"
#include "support/XvfbDisplay.h"
#include "support/scenario/ProgramStation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

// The main window and the program's notices carry the program's title.
constexpr const char* kSelectionProgramTitle = "^Lumora Network ZE by";
// A slave's question is answered within this, and a break starts within this of its time, once
// the time the program (and for an answer the test) waited for a processor is taken off: a few
// turns of the event loop, far below the seconds a read of another program's selection waits.
constexpr double kSelectionAnswerBound = 0.5 * TestBuild::kSlowdown;
constexpr double kSelectionLateBound = 0.5 * TestBuild::kSlowdown;
// Seconds between the breaks: longer than the longest break of short carts.
constexpr int32_t kSelectionSpacingSeconds = 13;
// The split whose working folder cannot take its log: its notice names the folder.
constexpr int16_t kSelectionFolderlessSplit = kSplits;

class SelectionTest : public DisplayProgramTest {
protected:
    void TearDown() override {
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.kill();
            WaitLimit::Finished(m_holder, 5000);
        }
        DisplayProgramTest::TearDown();
    }

    // Builds a station whose own automation plays its breaks, the last split's working folder a
    // file, starts the program on the display and waits for the slave's greeting and the notice
    // that names the folder; the notice's window.
    std::string StartWithNotice() {
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterMode = 0;
        options.SlavePort = SocketTest::FreePort();
        options.FirstBreakSeconds = 15;
        options.BreakSpacingSeconds = kSelectionSpacingSeconds;
        options.BreakCount = static_cast<int32_t>(600 * TestBuild::kSlowdown) / kSelectionSpacingSeconds + 1;
        std::string error;
        EXPECT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
        const std::string settings = m_station.ToolDataFolder + "/Settings.ini";
        EXPECT_TRUE(IniRegistryHelper::WriteIniString("General", "AutoPlayLogItems", "1", settings));
        const QString folder =
            QString::fromStdString(Path("Demo/work" + std::to_string(kSelectionFolderlessSplit)));
        QDir(folder).removeRecursively();
        QFile file(folder);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        if (!m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 0,
                             m_x.ProgramEnvironment(Path("lsan.supp")))) {
            ADD_FAILURE() << "the program did not start";
            return {};
        }
        EXPECT_TRUE(ProgramProcess::Connect(m_slave, options.SlavePort));
        EXPECT_TRUE(m_program.WaitWhileRunning(
            [&] { return m_slave.Received.find("+Connected") != std::string::npos; }, kLongWaitMs / 1000.0))
            << m_program.Output();
        EXPECT_TRUE(m_x.WaitForWindow(kSelectionProgramTitle, true)) << m_program.Output();
        std::string notice;
        WaitUntil(
            [&] {
                const std::vector<std::string> windows = m_x.Windows(kSelectionProgramTitle);
                if (windows.size() >= 2) {
                    notice = windows.back();
                }
                return !notice.empty();
            },
            kLongWaitMs);
        EXPECT_FALSE(notice.empty()) << "no notice names the folder";
        return notice;
    }

    // Runs the other program on the display in the mode given (SelectionClient.cpp).
    void StartClient(QProcess& client, const QString& mode) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", m_x.Name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        client.setProcessEnvironment(environment);
        client.start(LUMORA_SELECTION_CLIENT, {mode});
    }

    // What another program reads of the primary selection and of the clipboard, their
    // characters outside printable ASCII written \uXXXX; empty where nothing holds them.
    std::pair<std::string, std::string> ReadByAnotherProgram() const {
        QProcess reader;
        StartClient(reader, "read");
        EXPECT_TRUE(WaitLimit::Finished(reader, kLongWaitMs));
        const QList<QByteArray> lines = reader.readAllStandardOutput().split('\n');
        if (lines.size() < 2) {
            ADD_FAILURE() << "the reader said nothing: " << reader.readAllStandardError().toStdString();
            return {};
        }
        return {lines[0].toStdString(), lines[1].toStdString()};
    }

    DemoProfile::Station m_station;
    Peer m_slave;
    QProcess m_holder;
};

TEST_F(SelectionTest, AProgramThatHoldsTheSelectionAndNeverAnswersHoldsNothingUp) {
    const std::string notice = StartWithNotice();
    ASSERT_FALSE(notice.empty());
    ASSERT_FALSE(HasFailure());
    const std::size_t target = NextBreak(m_station, 10);
    WaitUntilSecondsBefore(m_station.Breaks[target], 6, kLongWaitMs * 2);

    // The other program takes the primary selection and the clipboard (Qt tells the program of
    // each) and never answers a request for their data.
    StartClient(m_holder, "hold");
    ASSERT_TRUE(WaitUntil([&] { return m_holder.canReadLine(); }, kLongWaitMs))
        << m_holder.readAllStandardError().toStdString();
    ASSERT_EQ(m_holder.readLine().trimmed().toStdString(), "held");

    // Every split that has its log airs the break; the folderless one has none.
    DemoProfile::Station aired = m_station;
    aired.SplitBreaks.resize(kSelectionFolderlessSplit - 1);
    const auto playedWhole = [&] {
        const std::string playLog = ReadWhole(Path(PlayLogPath(m_station.Breaks.front().Day)));
        for (const std::vector<DemoProfile::PlannedBreak>& breaks : aired.SplitBreaks) {
            for (const std::string& reference : breaks[target].SchedulerRefs) {
                if (PlayLogRecords(playLog, reference) == 0) {
                    return false;
                }
            }
        }
        return true;
    };
    // The slave asks the time every 50 ms until the break has played whole, or has had a
    // minute of the program's time besides its waits for a processor to do so.
    double longest = 0;
    double longestWhole = 0;
    int asked = 0;
    const double from = m_program.Waits.Mark();
    while (!playedWhole() &&
           m_program.Waits.Unexplained(from, m_program.Waits.Mark()) < kLongWaitMs / 1000.0) {
        longest = std::max(longest, AnswerSeconds(m_program, m_slave, "GET TIME", "SET TIME ",
                                                  kLongWaitMs / 1000.0, longestWhole));
        ++asked;
        SocketTest::Settle(50);
    }
    std::printf("%d questions: the longest answer %.3f s, %.3f s of it not waiting for a processor\n", asked,
                longestWhole, longest);
    EXPECT_LT(longest, kSelectionAnswerBound);
    ExpectPlayedOnTime(m_program, aired, Root(), target, kSelectionLateBound);
    EXPECT_EQ(m_program.Process.state(), QProcess::Running);
    EXPECT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
}

// The operator selects the notice's text with the mouse, from its first line to its foot: what
// another program then reads of the selection is the text as written, its path without the
// joiners that keep it on one line on screen, and the clipboard, which only a copy fills, holds
// nothing.
TEST_F(SelectionTest, TextSelectedWithTheMouseInANoticeIsTheSelectionAsWritten) {
    const std::string notice = StartWithNotice();
    ASSERT_FALSE(notice.empty());
    ASSERT_FALSE(HasFailure());
    int width = 0;
    int height = 0;
    for (const std::string& line :
         Lines(m_x.XDoTool({"getwindowgeometry", "--shell", QString::fromStdString(notice)}))) {
        std::sscanf(line.c_str(), "WIDTH=%d", &width);
        std::sscanf(line.c_str(), "HEIGHT=%d", &height);
    }
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 80);
    ASSERT_EQ(ReadByAnotherProgram(), std::make_pair(std::string(), std::string()));

    // Pressed on the text's first line just right of the icon, dragged to the foot of the text
    // above the button row, let go.
    const QString window = QString::fromStdString(notice);
    m_x.XDoTool({"mousemove", "--sync", "--window", window, "60", "16"});
    m_x.XDoTool({"mousedown", "1"});
    m_x.XDoTool(
        {"mousemove", "--sync", "--window", window, QString::number(width / 2), QString::number(height / 3)});
    m_x.XDoTool({"mousemove", "--sync", "--window", window, QString::number(width - 8),
                 QString::number(height - 55)});
    m_x.XDoTool({"mouseup", "1"});

    std::pair<std::string, std::string> read;
    EXPECT_TRUE(WaitUntil(
        [&] {
            read = ReadByAnotherProgram();
            return read.first.find('/') != std::string::npos &&
                   read.first.find("\\u2060") == std::string::npos;
        },
        kLongWaitMs))
        << "the selection: " << read.first;
    EXPECT_NE(read.first.find("/Demo/work"), std::string::npos) << read.first;
    EXPECT_EQ(read.second, "") << "the clipboard";
    EXPECT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
}

} // namespace
