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
    // file, starts the program on the display and waits for the slave's greeting and a notice;
    // the notices' windows (Notices). One names the folder; a busy machine that made the
    // program late may have brought others before it (breaks it missed while it started).
    std::vector<std::string> StartWithNotice() {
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
        std::vector<std::string> notices;
        WaitUntil(
            [&] {
                notices = Notices();
                return !notices.empty();
            },
            kLongWaitMs);
        EXPECT_FALSE(notices.empty()) << "no notice names the folder";
        return notices;
    }

    // The width and height of a window on the display; False where xdotool gave none.
    bool Size(const std::string& window, int& width, int& height) const {
        width = 0;
        height = 0;
        for (const std::string& line :
             Lines(m_x.XDoTool({"getwindowgeometry", "--shell", QString::fromStdString(window)}))) {
            std::sscanf(line.c_str(), "WIDTH=%d", &width);
            std::sscanf(line.c_str(), "HEIGHT=%d", &height);
        }
        return width > 0 && height > 0;
    }

    // The notices on screen: the windows under the program's title but its main window (the
    // largest of them), the last shown first.
    std::vector<std::string> Notices() const {
        std::vector<std::string> windows = m_x.Windows(kSelectionProgramTitle);
        if (windows.size() < 2) {
            return {};
        }
        std::size_t main = 0;
        int mainArea = -1;
        for (std::size_t n = 0; n < windows.size(); ++n) {
            int width = 0;
            int height = 0;
            Size(windows[n], width, height);
            if (width * height > mainArea) {
                main = n;
                mainArea = width * height;
            }
        }
        windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(main));
        std::reverse(windows.begin(), windows.end());
        return windows;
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
    ASSERT_FALSE(StartWithNotice().empty());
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
// nothing. A notice of another kind that a busy machine brought first (its text names no working
// folder) is passed over: the operator selects in the next.
TEST_F(SelectionTest, TextSelectedWithTheMouseInANoticeIsTheSelectionAsWritten) {
    const std::vector<std::string> notices = StartWithNotice();
    ASSERT_FALSE(notices.empty());
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(ReadByAnotherProgram(), std::make_pair(std::string(), std::string()));

    std::pair<std::string, std::string> read;
    bool named = false;
    for (const std::string& notice : notices) {
        int width = 0;
        int height = 0;
        ASSERT_TRUE(Size(notice, width, height));
        ASSERT_GT(width, 100);
        ASSERT_GT(height, 80);
        // Pressed on the text's first line just right of the icon, dragged to the foot of the
        // text above the button row, let go; the notice raised first, above any other.
        const QString window = QString::fromStdString(notice);
        m_x.XDoTool({"windowraise", window});
        m_x.XDoTool({"mousemove", "--sync", "--window", window, "60", "16"});
        m_x.XDoTool({"mousedown", "1"});
        m_x.XDoTool({"mousemove", "--sync", "--window", window, QString::number(width / 2),
                     QString::number(height / 3)});
        m_x.XDoTool({"mousemove", "--sync", "--window", window, QString::number(width - 8),
                     QString::number(height - 55)});
        m_x.XDoTool({"mouseup", "1"});
        const std::string before = read.first;
        EXPECT_TRUE(WaitUntil(
            [&] {
                read = ReadByAnotherProgram();
                return !read.first.empty() && read.first != before;
            },
            kLongWaitMs))
            << "nothing selected in the notice";
        std::string unjoined = read.first;
        for (std::size_t at = unjoined.find("\\u2060"); at != std::string::npos;
             at = unjoined.find("\\u2060", at)) {
            unjoined.erase(at, 6);
        }
        if (unjoined.find("/Demo/work") != std::string::npos) {
            named = true;
            break;
        }
        std::printf("a notice of another kind came first: %s\n", read.first.c_str());
    }
    ASSERT_TRUE(named) << "no notice names the folder; the last selection: " << read.first;
    EXPECT_EQ(read.first.find("\\u2060"), std::string::npos) << "the selection: " << read.first;
    EXPECT_NE(read.first.find("/Demo/work"), std::string::npos) << read.first;
    EXPECT_EQ(read.second, "") << "the clipboard";
    EXPECT_TRUE(m_program.TerminateCleanly()) << m_program.Output();
}

} // namespace
