// Tests of the application log: file names across days and numbers, entries, trace mirror, and
// a disk that holds or refuses the log, which no entry waits for.
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"

#include "platform/AppInfo.h"
#include "platform/BackgroundWriter.h"
#include "platform/BufferedLogWriter.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/SystemInfoHelper.h"
#include "support/TestDataRoot.h"

#include <string>

namespace {

class AppLogTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        twGeneral::ResetForTests();
        Tools45_Common::ResetForTests();
        GeneralHelper::SetDebugLevel(5);
        SetNowLocal(2024, 3, 8, 23, 59, 0);
    }

    std::string Folder() const { return Path("AppLogs"); }
    std::string Computer() const { return SystemInfoHelper::ComputerName(); }
    std::string Trace(const std::string& date) const {
        return ReadFile("Windows/DebugFiles/" + AppInfo::ExeName() + "." + date + ".log");
    }
};

TEST_F(AppLogTest, DailyFileFollowsTheDateOfEachEntry) {
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 6));
    EXPECT_TRUE(FileHelper::FolderExists(Folder()));
    EXPECT_EQ(Tools45_Common::AppLogFileName(), Folder() + "/2024-03-08-" + Computer() + ".log");
    Tools45_Common::WriteAppLog("", "before midnight");
    Clock::Advance(120);
    Tools45_Common::WriteAppLog("", "after midnight");
    EXPECT_EQ(Tools45_Common::AppLogFileName(), Folder() + "/2024-03-09-" + Computer() + ".log");
    EXPECT_EQ(ReadFile("AppLogs/2024-03-08-" + Computer() + ".log"), "23:59:00 before midnight\r\n");
    EXPECT_EQ(ReadFile("AppLogs/2024-03-09-" + Computer() + ".log"), "00:01:00 after midnight\r\n");
}

TEST_F(AppLogTest, WithoutTheDailyFlagTheFirstDaysFileIsKept) {
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 4));
    Clock::Advance(120);
    Tools45_Common::WriteAppLog("", "after midnight");
    EXPECT_EQ(ReadFile("AppLogs/2024-03-08-" + Computer() + ".log"), "00:01:00 after midnight\r\n");
}

TEST_F(AppLogTest, NumberedFilesTakeTheNextFreeNumber) {
    WriteFile("AppLogs/2024-03-08-001.log", "");
    WriteFile("AppLogs/2024-03-08-002.log", "");
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 1));
    EXPECT_EQ(Tools45_Common::AppLogFileName(), Folder() + "/2024-03-08-003.log");
    // Reopening keeps counting from the last number used.
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 1));
    EXPECT_EQ(Tools45_Common::AppLogFileName(), Folder() + "/2024-03-08-004.log");
    // With the daily flag the first entry of a new day starts again from 001.
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 3));
    EXPECT_EQ(Tools45_Common::AppLogFileName(), Folder() + "/2024-03-08-005.log");
    Clock::Advance(120);
    Tools45_Common::WriteAppLog("", "next day");
    EXPECT_EQ(Tools45_Common::AppLogFileName(), Folder() + "/2024-03-09-001.log");
    EXPECT_EQ(ReadFile("AppLogs/2024-03-09-001.log"), "00:01:00 next day\r\n");
}

TEST_F(AppLogTest, EntriesAreMirroredToTheTrace) {
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 2));
    Tools45_Common::WriteAppLog("COMMLog", "PrcMsg:LOG PLAY");
    Tools45_Common::WriteAppLog("", "[Code:ADT1] Automatically dumped");
    Tools45_Common::WriteAppLog("COMMLog", "RecMsg:HELLO /UserGuid={SECRET} /X");
    EXPECT_EQ(ReadFile("AppLogs/2024-03-08.log"), "23:59:00 COMMLog:PrcMsg:LOG PLAY\r\n"
                                                  "23:59:00 [Code:ADT1] Automatically dumped\r\n"
                                                  "23:59:00 COMMLog:RecMsg:HELLO /UserGuid=*** /X\r\n");
    EXPECT_EQ(Trace("20240308"),
              "23:59:00.00 G:    0 U:    0 AppLog: COMMLog:PrcMsg:LOG PLAY\r\n"
              "23:59:00.00 G:    0 U:    0 AppLog: [Code:ADT1] Automatically dumped\r\n"
              "23:59:00.00 G:    0 U:    0 AppLog: COMMLog:RecMsg:HELLO /UserGuid=*** /X\r\n");
}

TEST_F(AppLogTest, WritingBeforeOpeningWarnsAndWritesNothing) {
    EXPECT_FALSE(Tools45_Common::OpenAppLog("", 6));
    Tools45_Common::WriteAppLog("COMMLog", "lost");
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "Internal problem writing to Application Log File, please contact Quillmarsh");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_FALSE(Messages.Messages[0].Modal);
    // Every line written meanwhile would otherwise raise one more.
    Tools45_Common::WriteAppLog("COMMLog", "lost again");
    EXPECT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Trace("20240308"), "");
}

TEST_F(AppLogTest, GetAppLogFilesListsExistingDays) {
    const PlatformDate first = DateTimeHelper::DayFromYMD(2024, 3, 7);
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 6));
    WriteFile("AppLogs/2024-03-08-" + Computer() + ".log", "");
    EXPECT_EQ(Tools45_Common::GetAppLogFiles(first, first + 2),
              (std::vector<std::string>{Folder() + "/2024-03-08-" + Computer() + ".log"}));
    EXPECT_TRUE(Tools45_Common::GetAppLogFiles(first + 2, first).empty());

    ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("Numbered"), 1));
    WriteFile("Numbered/2024-03-09-002.log", "x");
    EXPECT_EQ(Tools45_Common::GetAppLogFiles(first, first + 2.4),
              (std::vector<std::string>{Path("Numbered") + "/2024-03-09-???.log"}));
}

// A peer that floods the communication log fills neither the disk nor the log: its lines past
// the bound are counted, and the count is written, as that source's lines are, once the second
// has ended. The program's lines and other peers' lines go on being written, in their order.
TEST_F(AppLogTest, APeersFloodLeavesTheFileSmallWithOneLineCountingWhatWasLeftOut) {
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 0));
    int written = 0;
    for (int n = 0; n < 100000; ++n) {
        written += Tools45_Common::WriteAppLog("COMMLog", "RecMsg:[I:10.0.0.5]:GET STATUSXML", "[I:10.0.0.5]")
                       ? 1
                       : 0;
    }
    EXPECT_EQ(written, 200);
    EXPECT_TRUE(Tools45_Common::WriteAppLog("COMMLog", "RecMsg:[I:10.0.0.6]:GET TIME", "[I:10.0.0.6]"));
    EXPECT_TRUE(Tools45_Common::WriteAppLog("", "[Code:ADT1] Automatically dumped"));
    Clock::Advance(1);
    const std::string text = ReadFile("AppLogs/2024-03-08.log");
    EXPECT_LT(text.size(), 20000u);
    const std::string tail = "23:59:00 COMMLog:RecMsg:[I:10.0.0.5]:GET STATUSXML\r\n"
                             "23:59:00 COMMLog:RecMsg:[I:10.0.0.6]:GET TIME\r\n"
                             "23:59:00 [Code:ADT1] Automatically dumped\r\n"
                             "23:59:01 COMMLog:99800 lines from [I:10.0.0.5] not logged\r\n";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const std::string trace = Trace("20240308");
    EXPECT_NE(trace.find("AppLog: COMMLog:99800 lines from [I:10.0.0.5] not logged\r\n"), std::string::npos);
}

// A log on a disk that does not answer (a share that stopped): every entry returns at once, and
// the lines land, in order, once the disk takes them.
TEST_F(AppLogTest, WhileTheDiskHoldsTheLogEveryEntryReturnsAtOnceAndTheLinesLandInOrderAfterwards) {
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 2));
    BackgroundWriter::HoldAllForTests(true);
    // The flush of the lines still held in memory does not wait for the held disk either.
    BackgroundWriter::SetStopBoundForTests(1);
    std::string expected;
    for (int n = 0; n < 5000; ++n) {
        Tools45_Common::WriteAppLog("Test", "entry " + std::to_string(n));
        expected += "23:59:00 Test:entry " + std::to_string(n) + "\r\n";
    }
    BufferedLogWriter::FlushAll();
    EXPECT_LT(FileHelper::FileLength(Path("AppLogs/2024-03-08.log")), 1);
    BackgroundWriter::HoldAllForTests(false);
    BackgroundWriter::SetStopBoundForTests(0);
    EXPECT_EQ(ReadFile("AppLogs/2024-03-08.log"), expected);
}

// A log the disk does not take (full): named once, in the trace, to the operator without waiting
// for them, and in the log itself after the lines it held, which all land in order once the
// disk takes them; then named as written again.
TEST_F(AppLogTest, ALogTheDiskDoesNotTakeIsNamedOnceAndItsLinesWrittenInOrderOnceItDoes) {
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 2));
    FileHelper::FailWritesForTests("AppLogs");
    BackgroundWriter::SetStopBoundForTests(1);
    Tools45_Common::WriteAppLog("Test", "first");
    BufferedLogWriter::FlushAll();
    BackgroundWriter::SettleAllForTests();
    Tools45_Common::WriteAppLog("Test", "second");
    BufferedLogWriter::FlushAll();
    BackgroundWriter::SettleAllForTests();
    const std::string named = "The application log could not be written to '" + Folder() +
                              "/2024-03-08.log': No space left on device; what is to go in it is held in "
                              "memory, in order, and written as soon as it takes it";
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, named);
    EXPECT_FALSE(Messages.Messages[0].Modal);
    EXPECT_EQ(FileHelper::FileLength(Path("AppLogs/2024-03-08.log")), 0);

    FileHelper::FailWritesForTests("");
    BackgroundWriter::SetStopBoundForTests(0);
    BackgroundWriter::RetryAll();
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(ReadFile("AppLogs/2024-03-08.log"),
              "23:59:00 Test:first\r\n23:59:00 " + named +
                  "\r\n23:59:00 Test:second\r\n23:59:00 The application log is written again: nothing was "
                  "lost\r\n");
    const std::string trace = Trace("20240308");
    EXPECT_NE(trace.find(" " + named + "\r\n"), std::string::npos) << trace;
    // The operator's notice, still standing, says so in its place.
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[1].Cause, Messages.Messages[0].Cause);
    EXPECT_EQ(Messages.Messages[1].Text, "The application log is written again: nothing was lost");
    EXPECT_EQ(Messages.Messages[1].IconKind, MessageService::Icon::Information);
    // Closed by the operator, the notice of the next outage's end is not shown again.
    Messages.CloseNotices();
    FileHelper::FailWritesForTests("AppLogs");
    Tools45_Common::WriteAppLog("Test", "third");
    BufferedLogWriter::FlushAll();
    BackgroundWriter::SettleAllForTests();
    ASSERT_EQ(Messages.Messages.size(), 3u);
    EXPECT_EQ(Messages.Messages[2].IconKind, MessageService::Icon::Exclamation);
    Messages.CloseNotices();
    FileHelper::FailWritesForTests("");
    BackgroundWriter::RetryAll();
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(Messages.Messages.size(), 3u);
}

// A trace the disk does not take is named in the application log, which a station often keeps
// elsewhere, as well as on the program's output, and named again there once the trace is written.
TEST_F(AppLogTest, ATraceTheDiskDoesNotTakeIsNamedInTheApplicationLogAndOnTheOutput) {
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Folder(), 2));
    FileHelper::FailWritesForTests("DebugFiles");
    testing::internal::CaptureStderr();
    twGeneral::DebugLog("a line of the trace", 5, 0);
    BufferedLogWriter::FlushAll();
    BackgroundWriter::SettleAllForTests();
    const std::string said = testing::internal::GetCapturedStderr();
    FileHelper::FailWritesForTests("");
    BackgroundWriter::RetryAll();
    BackgroundWriter::SettleAllForTests();
    const std::string named = "The trace log could not be written to '";
    EXPECT_NE(said.find(named), std::string::npos) << said;
    const std::string appLog = ReadFile("AppLogs/2024-03-08.log");
    EXPECT_NE(appLog.find("23:59:00 " + named), std::string::npos) << appLog;
    EXPECT_NE(appLog.find("23:59:00 The trace log is written again: nothing was lost"), std::string::npos)
        << appLog;
    EXPECT_NE(Trace("20240308").find("a line of the trace"), std::string::npos);
}

} // namespace
