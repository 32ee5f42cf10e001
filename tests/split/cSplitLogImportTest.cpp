// The log import: when a copy is made, blank-line normalising, the record-coded layout,
// progress events, a scheduler still writing, a working log that cannot be replaced, and a
// delivered log copied and read beside the playout thread and taken in on it.
#include "SplitTest.h"

#include "audio/Player.h"
#include "foundation/Tools45_Common.h"
#include "platform/BackgroundJobs.h"
#include "platform/BufferedLogWriter.h"
#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "platform/MemoryRegion.h"
#include "platform/NestedEventLoops.h"
#include "split/LogImportJob.h"
#include "support/ResourceLimits.h"

#include <QCoreApplication>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

namespace {

// A split whose final rename fails for the named working log (reached by the copies made on the
// playout thread: the start's and a day's opening).
class RenameFailingSplit : public cSplit {
public:
    std::string FailFor;

protected:
    bool ReplaceWorkingLog(const std::string& temporaryFile, const std::string& workingLog,
                           int32_t& errorNumber) override {
        if (FileHelper::FileNameOf(workingLog) == FailFor) {
            errorNumber = 13;
            return false;
        }
        return cSplit::ReplaceWorkingLog(temporaryFile, workingLog, errorNumber);
    }
};

class cSplitLogImportTest : public SplitTest {
protected:
    void SetUp() override {
        SplitTest::SetUp();
        Configure(m_split);
        AddCart("900", "Bed", 8000 * 120);
    }

    std::vector<std::string> TempFiles() { return FileHelper::ListFiles(Path("work"), "*.TMP"); }

    // The periodic check as the program makes it: started, its copy and read made beside the
    // playout thread and taken in. True when a new working log of the open day took the old
    // one's place.
    bool CheckNow(bool ImportAndRead = true) {
        const LogImportJob::FileStamp before = LogImportJob::StampOf(m_split.CurrentLogFileName);
        if (!m_split.StartLogFileCheck(ImportAndRead)) {
            return false;
        }
        BackgroundJobs::FinishAll();
        return !(LogImportJob::StampOf(m_split.CurrentLogFileName) == before);
    }

    // Brings the log player into the status: 18 closed, 11 cued, 5 playing, 9 paused.
    void SetLogPlayerStatus(int32_t status) {
        const PlayerPtr player = PlayerOf(m_split);
        ASSERT_NE(player, nullptr);
        player->CloseItem(0);
        if (status != 18) {
            ASSERT_TRUE(player->CueItem(MediaDatabase->GetItem("900")));
        }
        if (status == 5 || status == 9) {
            ASSERT_TRUE(player->PlayItem(nullptr));
        }
        if (status == 9) {
            ASSERT_TRUE(player->PauseItem());
        }
        ASSERT_EQ(m_split.LogStatus(), status);
    }

    RenameFailingSplit m_split;
};

TEST_F(cSplitLogImportTest, CopyLeavesOneBlankLineBetweenRunsOfDifferentTimes) {
    const std::string a = Line(36000, "1"), b = Line(36000, "2"), c = Line(39600, "3"), d = Line(39600, "4");
    WriteFile("src/AD250314.log", "\r\n  \r\n" + a + "\r\n\r\n" + b + c + "\r\n\r\n" + d + "\n");
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    EXPECT_EQ(ReadFile("work/AD250314.log"), a + b + "\r\n" + c + d);
    EXPECT_EQ(m_split.BreakCount(), 2);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(cSplitLogImportTest, OlderLayoutsAreNormalisedOnTheWay) {
    WriteFile("src/AD250314.log", "10:05|    |  77|Short" + std::string(25, ' ') + "| 20|REF\r\n");
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    EXPECT_EQ(ReadFile("work/AD250314.log"),
              AdvertLog_FN::MakeLogLine("10:05:00", "", "77", "Short", "REF", 20, false, "", 0) + "\r\n");
}

TEST_F(cSplitLogImportTest, AnOlderLineThatCannotBeConvertedIsLeftOutAndReported) {
    // Widened to "C1234:00", this short line's time column would read as a "C" line.
    const std::string broken = "C1234|    |  77|Short" + std::string(25, ' ') + "| 20|REF";
    WriteFile("src/AD250314.log", Line(36000, "1") + broken + "\r\n" + Line(36000, "2"));
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    EXPECT_EQ(ReadFile("work/AD250314.log"), Line(36000, "1") + Line(36000, "2"));
    ASSERT_EQ(m_split.BreakCount(), 1);
    EXPECT_EQ(m_split.GetBreak(1, 0, true)->Count(), 2);
    EXPECT_EQ(ReadFile("src/AD261214.ERR"),
              "[Code:E22]Skipping a log line that cannot be converted during CopyNewLogFile (" + broken +
                  ")\r\n");
}

TEST_F(cSplitLogImportTest, ACopyThatCannotBeFlushedNeverTakesTheWorkingLogsPlace) {
    WriteFile("work/AD250314.log", Line(36000, "1", "Old"));
    Touch("work/AD250314.log", -100);
    m_split.OpenLogFileByDate(kDay);
    WriteFile("src/AD250314.log", Line(36000, "1", "New"));
    // The disk fills up as the copy is flushed: an unflushed copy could come back empty
    // after a power loss, so it must not be renamed into place.
    FileHelper::FailWritesForTests(".TMP");
    EXPECT_FALSE(CheckNow());
    FileHelper::FailWritesForTests("");
    EXPECT_EQ(ReadFile("work/AD250314.log"), Line(36000, "1", "Old"));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(m_split.LogCopyInProgress);
    // Once the disk has room again the next check copies it.
    EXPECT_TRUE(CheckNow());
    EXPECT_EQ(ReadFile("work/AD250314.log"), Line(36000, "1", "New"));
}

TEST_F(cSplitLogImportTest, NoCopyWhilePlayingOrWhenNotNewer) {
    WriteFile("src/AD250314.log", Line(36000, "1", "New"));
    WriteFile("work/AD250314.log", Line(36000, "1", "Old"));
    SetLogPlayerStatus(5); // opens the day without copying
    m_split.OpenLogFileByDate(kDay);
    EXPECT_EQ(m_split.GetBreak(1, 0, true)->Item(1)->Title(), "Old");
    const struct {
        int32_t status;
        int32_t sourceAge;
        int32_t workingAge;
        bool copied;
    } cases[] = {{5, 0, 100, false},  {9, 0, 100, false}, {11, 100, 100, false},
                 {18, 100, 0, false}, {18, 0, 100, true}, {11, 0, 100, true}};
    for (const auto& c : cases) {
        WriteFile("src/AD250314.log", Line(36000, "1", "New"));
        WriteFile("work/AD250314.log", Line(36000, "1", "Old"));
        Touch("src/AD250314.log", -c.sourceAge);
        Touch("work/AD250314.log", -c.workingAge);
        SetLogPlayerStatus(c.status);
        EXPECT_EQ(CheckNow(false), c.copied) << c.status << " " << c.sourceAge;
        EXPECT_EQ(AdvertLog_FN::GetLogLineTitle(ReadFile("work/AD250314.log").substr(0, 70)),
                  c.copied ? "New" : "Old");
    }
}

TEST_F(cSplitLogImportTest, MissingWorkingCopyAndTheNextDayAreCopied) {
    WriteFile("src/AD250314.log", Line(36000, "1"));
    WriteFile("src/AD250315.log", Line(36000, "2"));
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    EXPECT_EQ(ReadFile("work/AD250314.log"), Line(36000, "1"));
    // The next day's is copied beside the playout thread, with its read ahead.
    m_split.StartLogReadFollowUps();
    BackgroundJobs::FinishAll();
    EXPECT_EQ(ReadFile("work/AD250315.log"), Line(36000, "2"));
}

TEST_F(cSplitLogImportTest, FailedDayCopySkipsTheNextDayAndKeepsTheOldWorkingLog) {
    WriteFile("work/AD250314.log", Line(36000, "1", "Old"));
    Touch("work/AD250314.log", -100);
    m_split.OpenLogFileByDate(kDay);
    // The day's log is too large for the room left on the disk, the next day's is not. The
    // trace is off while the limit holds, since it cannot grow either.
    std::string text;
    for (int32_t line = 0; line < 200; ++line) {
        text += Line(36000 + static_cast<float>(line), "1", "New");
    }
    WriteFile("src/AD250314.log", text);
    WriteFile("src/AD250315.log", Line(36000, "2"));
    GeneralHelper::SetDebugLevel(0);
    {
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(CheckNow());
    }
    EXPECT_EQ(ReadFile("work/AD250314.log"), Line(36000, "1", "Old"));
    EXPECT_FALSE(FileHelper::FileExists(Path("work/AD250315.log")));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(m_split.LogCopyInProgress);
}

TEST_F(cSplitLogImportTest, ImportAndReadCuesTheFirstBreakFromNowAgain) {
    AddCart("2", "Eleven", 8000 * 30);
    SetNowLocal(2025, 3, 14, 10, 0, 0);
    m_split.OpenLogFileByDate(kDay);
    WriteFile("src/AD250314.log", Line(3600 * 9, "1") + "\r\n" + Line(3600 * 11, "2"));
    ASSERT_TRUE(CheckNow());
    // Now is 10:00: the 11:00 break becomes current, not the first of the day.
    EXPECT_EQ(m_split.GetCurrentBreakIndex(), 2);
    EXPECT_EQ(m_split.GetCurrentBreakDate().Day, kDay);
    EXPECT_EQ(m_split.GetCurrentBreakDate().Seconds, 3600 * 11);
    ASSERT_EQ(m_split.CurrentBreak()->Count(), 1);
    EXPECT_EQ(m_split.CurrentBreak()->Item(1)->HDReference(), "2");
}

TEST_F(cSplitLogImportTest, SchedulerFileNameInAnotherCase) {
    WriteFile("src/ad250314.LOG", Line(36000, "1"));
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    EXPECT_EQ(ReadFile("work/AD250314.log"), Line(36000, "1"));
}

TEST_F(cSplitLogImportTest, ProgressEventsAndASchedulerStillWriting) {
    struct Recorder : cSplitEvents {
        cSplit* Split = nullptr;
        std::vector<std::string> Events;
        std::vector<int16_t> Progress;
        std::string AppendTo;
        void ImportingLogFileStart() override { Events.push_back(Split->LogCopyInProgress ? "start" : "?"); }
        void ImportingLogFileProgress(int16_t& progress) override {
            Progress.push_back(progress);
            if (!AppendTo.empty()) {
                std::FILE* file = std::fopen(AppendTo.c_str(), "ab");
                std::fputs("more\r\n", file);
                std::fclose(file);
                AppendTo.clear();
            }
        }
        void ImportingLogFileFinish() override { Events.push_back("finish"); }
    } recorder;
    recorder.Split = &m_split;
    m_split.AddEventHandler(&recorder);
    WriteFile("src/AD250314.log", Line(36000, "1") + Line(36000, "2") + Line(36000, "3"));
    m_split.OpenLogFileByDate(kDay);
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{"start", "finish"}));
    ASSERT_FALSE(recorder.Progress.empty());
    EXPECT_LE(recorder.Progress.front(), 1);
    for (std::size_t i = 1; i < recorder.Progress.size(); ++i) {
        EXPECT_GE(recorder.Progress[i], recorder.Progress[i - 1]);
        EXPECT_LE(recorder.Progress[i], 100);
    }

    // The scheduler appends while the copy made as the day is opened runs: no copy now, the
    // next opening tries again.
    WriteFile("src/AD250314.log", Line(36000, "1", "Changed"));
    Touch("work/AD250314.log", -100);
    const std::string before = ReadFile("work/AD250314.log");
    recorder.AppendTo = Path("src/AD250314.log");
    m_split.OpenLogFileByDate(kDay);
    EXPECT_EQ(ReadFile("work/AD250314.log"), before);
    EXPECT_TRUE(TempFiles().empty());
    m_split.OpenLogFileByDate(kDay);
    EXPECT_NE(ReadFile("work/AD250314.log"), before);
    EXPECT_EQ(AdvertLog_FN::GetLogLineTitle(ReadFile("work/AD250314.log")), "Changed");
    m_split.RemoveEventHandler(&recorder);
}

TEST_F(cSplitLogImportTest, RecordCodedLayoutBecomesSortedBreaks) {
    AddCart("100", "Advert One", 8000 * 30);
    AddCart("200", "Advert Two", 8000 * 20);
    const std::string before = Line(3600 * 8, "5", "Before");
    const std::string source = before + "00:00:00 LABL START\r\n"
                                        "11:00:00 SOFT\r\n"
                                        "11:00:00 SPOT     200\r\n"
                                        "\r\n"
                                        "10:00:00 SOFT\r\n"
                                        "10:00:00 spot     100\r\n"
                                        "10:00:00 SOFT\r\n"
                                        "10:00:00 TSON\r\n"
                                        "10:00:00 LINK     999\r\n"
                                        "10:00:30 TSOF\r\n"
                                        "12:00:00 SOFT\r\n"
                                        "13:00:00 SOFT\r\n"
                                        "13:00:00 TSON\r\n"
                                        "13:00:00 TSOF\r\n"
                                        "13:00:00 SPOT     100\r\n"
                                        "         SOFT\r\n"
                                        "13:00:00 XXXX     200\r\n";
    WriteFile("src/AD250314.log", source);
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    const auto make = [](float time, const std::string& cart, const std::string& title, float length) {
        return AdvertLog_FN::MakeLogLineAtTime(time, "", cart, title, "", length, false, "", 0) + "\r\n";
    };
    const std::string expected = before + make(36000, "100", "Advert One", 30) + make(36000, "999", "", 0) +
                                 make(36000, "TSTRETCH", "<< Time Stretch to 00:00:30 >>", 30) + "\r\n" +
                                 make(39600, "200", "Advert Two", 20) + "\r\n" +
                                 make(46800, "100", "Advert One", 30) + "\r\n";
    EXPECT_EQ(ReadFile("work/AD250314.log"), expected);
    EXPECT_EQ(m_split.BreakCount(), 4);

    // Converted lines have no chain code, so a split with one takes none of them.
    m_split.TXChainCode = "CH1";
    EXPECT_FALSE(m_split.OpenLogFileByDate(kDay) && m_split.HasLogItems());
}

TEST_F(cSplitLogImportTest, TheNextImportSeesCartsAddedRemovedOrChangedAfterTheLast) {
    AddCart("100", "Advert One", 8000 * 30);
    WriteFile("src/AD250314.log", "00:00:00 LABL START\r\n"
                                  "10:00:00 SOFT\r\n"
                                  "10:00:00 SPOT     100\r\n"
                                  "10:00:00 SPOT     200\r\n");
    const auto make = [](const std::string& cart, const std::string& title, float length) {
        return AdvertLog_FN::MakeLogLineAtTime(36000, "", cart, title, "", length, false, "", 0) + "\r\n";
    };
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    EXPECT_EQ(ReadFile("work/AD250314.log"), make("100", "Advert One", 30) + make("200", "", 0) + "\r\n");

    // The library changes after the import looked its carts up; the scheduler's log is
    // newer than the working copy again.
    AddCart("200", "Advert Two", 8000 * 20);
    std::filesystem::remove(Path("Media/100.ini"));
    std::filesystem::remove(Path("Media/100.wav"));
    Touch("work/AD250314.log", -100);
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    EXPECT_EQ(ReadFile("work/AD250314.log"), make("100", "", 0) + make("200", "Advert Two", 20) + "\r\n");

    // A cart's texts rewritten in place, the folder's listing unchanged.
    WriteFile("Media/200.ini", "[Item]\r\nTitle=Advert 2nd\r\n");
    Touch("work/AD250314.log", -100);
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    EXPECT_EQ(ReadFile("work/AD250314.log"), make("100", "", 0) + make("200", "Advert 2nd", 20) + "\r\n");
}

TEST_F(cSplitLogImportTest, SameTimeBreaksSeparatedByAnotherStaySeparate) {
    WriteFile("src/AD250314.log", std::string(9, ' ') + "LABL START\r\n"
                                                        "10:00:00 SOFT\r\n"
                                                        "10:00:00 SPOT     1\r\n"
                                                        "11:00:00 SOFT\r\n"
                                                        "11:00:00 SPOT     2\r\n"
                                                        "10:00:00 SOFT\r\n"
                                                        "10:00:00 SPOT     3\r\n");
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    const std::string text = ReadFile("work/AD250314.log");
    // Both 10:00 breaks come first (in either order), each closed by its blank line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    EXPECT_LT(text.find("       3|"), text.find("       2|"));
    EXPECT_LT(text.find("       1|"), text.find("       2|"));
}

TEST_F(cSplitLogImportTest, TomorrowsLogArrivingBeforeMidnightIsCuedAtItsFirstBreak) {
    AddCart("1", "Six", 8000 * 30);
    // Late evening: the splits have already moved on to tomorrow, whose log is not there yet.
    SetNowLocal(2025, 3, 14, 23, 0, 0);
    EXPECT_FALSE(m_split.OpenLogFileByDate(kDay + 1));
    WriteFile("src/AD250315.log", Line(3600 * 6, "1") + "\r\n" + Line(3600 * 7, "2"));
    ASSERT_TRUE(CheckNow());
    EXPECT_EQ(m_split.GetCurrentBreakIndex(), 1);
    EXPECT_EQ(m_split.GetCurrentBreakDate().Day, kDay + 1);
    EXPECT_EQ(m_split.GetCurrentBreakDate().Seconds, 3600 * 6);
    ASSERT_EQ(m_split.CurrentBreak()->Count(), 1);
}

// Lets a test act at the start of each copy and at its first progress step.
class CopySteps : public cSplitEvents {
public:
    std::function<void()> AtStart;
    std::function<void()> AtFirstLine;
    void ImportingLogFileStart() override {
        m_firstLine = true;
        if (AtStart) {
            AtStart();
        }
    }
    void ImportingLogFileProgress(int16_t&) override {
        if (m_firstLine && AtFirstLine) {
            AtFirstLine();
        }
        m_firstLine = false;
    }

private:
    bool m_firstLine = false;
};

// ---- A delivered log read beside the playout thread ----

// A scheduler that appends a line to its file as soon as a copy has begun reading it (the
// first read the kernel reports of the file), from a thread of its own, as the scheduler's
// program would while the log is copied beside the playout thread.
class AppendOnFirstRead {
public:
    explicit AppendOnFirstRead(std::string path) : m_path(std::move(path)) {
        m_watch = ::inotify_init1(IN_CLOEXEC);
        if (m_watch < 0 || ::inotify_add_watch(m_watch, m_path.c_str(), IN_ACCESS) < 0 ||
            ::pipe2(m_stop, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "cannot watch " << m_path << ": " << std::strerror(errno);
            return;
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~AppendOnFirstRead() {
        if (m_thread.joinable()) {
            const char stop = 0;
            (void)!::write(m_stop[1], &stop, 1);
            m_thread.join();
        }
        for (const int fd : {m_watch, m_stop[0], m_stop[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    AppendOnFirstRead(const AppendOnFirstRead&) = delete;
    AppendOnFirstRead& operator=(const AppendOnFirstRead&) = delete;

private:
    void Run() {
        pollfd waits[2] = {{m_watch, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        while (::poll(waits, 2, -1) < 0 && errno == EINTR) {
        }
        if ((waits[0].revents & POLLIN) == 0) {
            return;
        }
        std::FILE* file = std::fopen(m_path.c_str(), "ab");
        if (file != nullptr) {
            std::fputs("more\r\n", file);
            std::fclose(file);
        }
    }

    std::string m_path;
    int m_watch = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

class cSplitLogReadBesideTest : public cSplitLogImportTest {
protected:
    void SetUp() override {
        cSplitLogImportTest::SetUp();
        AddCart("1", "One", 8000 * 30);
        AddCart("2", "Two", 8000 * 30);
        WriteFile("work/AD250314.log", Line(36300, "1", "Old") + "\r\n" + Line(36900, "2", "Old"));
        Touch("work/AD250314.log", -1000);
        ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
        ASSERT_TRUE(m_split.BreakCueSD(SDate{kDay, 36300}, false, false));
    }
    void TearDown() override {
        BackgroundJobs::HoldForTests(false);
        cSplitLogImportTest::TearDown();
    }

    // The scheduler's file, newer than the working log.
    void Deliver(const std::string& text) {
        WriteFile("src/AD250314.log", text);
        Touch("src/AD250314.log", -500);
    }
    std::string TitleOfBreak(int16_t index) {
        const ItemListPtr items = m_split.GetBreak(index, 0, true);
        return items != nullptr && items->Count() > 0 ? items->Item(1)->Title() : std::string();
    }
    std::string CurrentTitle() const {
        return m_split.CurrentBreak() != nullptr && m_split.CurrentBreak()->Count() > 0
                   ? m_split.CurrentBreak()->Item(1)->Title()
                   : std::string();
    }
};

TEST_F(cSplitLogReadBesideTest, TheCheckReturnsBeforeAnyOfTheLogIsCopiedOrReadAndItIsTakenInWhole) {
    Deliver(Line(36300, "1", "New") + "\r\n" + Line(36600, "2", "Added") + "\r\n" + Line(36900, "2", "New"));
    int32_t starts = 0;
    CopySteps steps;
    steps.AtStart = [&starts] { ++starts; };
    m_split.AddEventHandler(&steps);
    const int64_t readBefore = LogImportJob::DaysRead();
    const int64_t besideBefore = LogImportJob::DaysReadBeside();
    // The worker begins nothing while held: whatever the check did on this thread is done
    // when it returns.
    BackgroundJobs::HoldForTests(true);
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    EXPECT_TRUE(m_split.LogReadPending());
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(LogImportJob::DaysRead(), readBefore);
    EXPECT_EQ(AdvertLog_FN::GetLogLineTitle(ReadFile("work/AD250314.log")), "Old");
    ASSERT_EQ(m_split.BreakCount(), 2);
    EXPECT_EQ(CurrentTitle(), "Old");
    EXPECT_FALSE(m_split.TakeInLogRead());

    BackgroundJobs::FinishAll();
    EXPECT_FALSE(m_split.LogReadPending());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(LogImportJob::DaysReadBeside() - besideBefore, LogImportJob::DaysRead() - readBefore);
    EXPECT_GE(LogImportJob::DaysReadBeside() - besideBefore, 1);
    ASSERT_EQ(m_split.BreakCount(), 3);
    EXPECT_EQ(TitleOfBreak(2), "Added");
    // The break the split stood on, cued again from the new log.
    EXPECT_EQ(m_split.GetCurrentBreakDate().Seconds, 36300);
    EXPECT_EQ(CurrentTitle(), "New");
    m_split.RemoveEventHandler(&steps);
}

TEST_F(cSplitLogReadBesideTest,
       ABreakPlayedWhileTheReadIsPendingPlaysTheOldLogWholeAndTheNewOneIsTakenInAfter) {
    Deliver(Line(36300, "1", "New") + "\r\n" + Line(36900, "2", "New"));
    BackgroundJobs::HoldForTests(true);
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    // The master plays the break while its log is read: the old log plays it, at once.
    ASSERT_TRUE(m_split.BreakPlay(false));
    EXPECT_EQ(m_split.LogStatus(), PlayerStatus::Playing);
    EXPECT_EQ(CurrentTitle(), "Old");
    BackgroundJobs::FinishAll();
    // Read, but not taken in under the break on air.
    EXPECT_TRUE(m_split.LogReadPending());
    EXPECT_FALSE(m_split.TakeInLogRead());
    EXPECT_EQ(TitleOfBreak(1), "Old");
    EXPECT_EQ(CurrentTitle(), "Old");
    EXPECT_EQ(m_split.LogStatus(), PlayerStatus::Playing);

    m_split.BreakDump(false);
    EXPECT_TRUE(m_split.TakeInLogRead());
    EXPECT_FALSE(m_split.LogReadPending());
    EXPECT_EQ(TitleOfBreak(1), "New");
    EXPECT_EQ(TitleOfBreak(2), "New");
}

TEST_F(cSplitLogReadBesideTest, AWorkingLogChangedAgainSinceItWasReadIsReadAgainNeverKeptStale) {
    Deliver(Line(36300, "1", "New") + "\r\n" + Line(36900, "2", "New"));
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    ASSERT_TRUE(m_split.BreakPlay(false));
    BackgroundJobs::FinishAll();
    ASSERT_TRUE(m_split.LogReadPending());
    // While the read waits for the break to end, the working log is written again (an editor
    // of another program saving into it).
    WriteFile("work/AD250314.log", Line(36300, "1", "Newest") + "\r\n" + Line(36900, "2", "Newest"));
    m_split.BreakDump(false);
    EXPECT_FALSE(m_split.TakeInLogRead());
    EXPECT_EQ(TitleOfBreak(1), "Old");
    // The check made again reads the log as it is now.
    m_split.StartLogReadFollowUps();
    BackgroundJobs::FinishAll();
    EXPECT_EQ(TitleOfBreak(1), "Newest");
    EXPECT_EQ(TitleOfBreak(2), "Newest");
    EXPECT_FALSE(m_split.LogReadPending());
}

TEST_F(cSplitLogReadBesideTest, ALogDeliveredAgainWhileTheLastWasReadIsTakenASecondLaterNotAtTheNextCheck) {
    Deliver(Line(36300, "1", "New"));
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    BackgroundJobs::WaitUntilWorkDone();
    // Copied and read; before it is taken in, the scheduler writes the log once more (its time
    // later than the copy's, whatever the file system's resolution).
    WriteFile("src/AD250314.log", Line(36300, "1", "Newer"));
    std::filesystem::last_write_time(Path("src/AD250314.log"), std::filesystem::file_time_type::clock::now() +
                                                                   std::chrono::seconds(10));
    BackgroundJobs::FinishAll();
    EXPECT_EQ(TitleOfBreak(1), "New");
    m_split.StartLogReadFollowUps();
    EXPECT_FALSE(m_split.LogReadPending());
    Clock::Advance(1.0);
    m_split.StartLogReadFollowUps();
    BackgroundJobs::FinishAll();
    EXPECT_EQ(TitleOfBreak(1), "Newer");
}

TEST_F(cSplitLogReadBesideTest, ASchedulerStillWritingIsCheckedAgainASecondLaterNotAtTheNextInterval) {
    // The scheduler writes on while the copy reads its file beside the playout thread. The
    // file is long enough that the copy reads it for many milliseconds after its first read,
    // when the scheduler appends; should a machine let the copy finish first, the scheduler
    // delivers once more.
    GeneralHelper::SetDebugLevel(5);
    std::string text;
    for (int32_t line = 0; line < 20000; ++line) {
        text += Line(36300, "1", "New");
    }
    bool checkedAgain = false;
    for (int32_t attempt = 1; attempt <= 5 && !checkedAgain; ++attempt) {
        WriteFile("src/AD250314.log", text);
        std::filesystem::last_write_time(Path("src/AD250314.log"),
                                         std::filesystem::file_time_type::clock::now() +
                                             std::chrono::seconds(10 * attempt));
        const std::size_t mark = TraceMark();
        {
            const AppendOnFirstRead scheduler(Path("src/AD250314.log"));
            ASSERT_TRUE(m_split.StartLogFileCheck(true));
            BackgroundJobs::WaitUntilWorkDone();
        }
        BackgroundJobs::FinishAll();
        const std::vector<std::string> traced = TracedSince(mark);
        checkedAgain =
            std::find(traced.begin(), traced.end(), "(1) Failed:Locked for Writing") != traced.end();
        EXPECT_EQ(TitleOfBreak(1), checkedAgain ? "Old" : "New") << attempt;
    }
    ASSERT_TRUE(checkedAgain) << "the copy never met the scheduler writing";
    EXPECT_FALSE(m_split.LogReadPending());
    EXPECT_TRUE(TempFiles().empty());
    // Not before the scheduler had a second to finish.
    m_split.StartLogReadFollowUps();
    EXPECT_FALSE(m_split.LogReadPending());
    Clock::Advance(1.0);
    m_split.StartLogReadFollowUps();
    EXPECT_TRUE(m_split.LogReadPending());
    BackgroundJobs::FinishAll();
    EXPECT_EQ(TitleOfBreak(1), "New");
    EXPECT_EQ(CurrentTitle(), "New");
}

TEST_F(cSplitLogReadBesideTest, ACheckStartedWhileACueTriedAnotherDayIsNotTakenIntoTheDayItWentBackTo) {
    GeneralHelper::SetDebugLevel(5);
    // Tomorrow's log has no break at the time cued, so the cue goes back to today's log.
    WriteFile("src/AD250315.log", Line(36000, "1", "Tomorrow"));
    struct UnderTheCue : cSplitEvents {
        std::function<void()> AtCopied;
        void ImportingLogFileFinish() override {
            if (AtCopied) {
                std::exchange(AtCopied, nullptr)();
            }
        }
    } underTheCue;
    // A turn of the event loop under the cue, once tomorrow's log is copied in (as a box shown
    // there would give one): the automation's check starts on the day tried, whose scheduler
    // delivers again meanwhile.
    underTheCue.AtCopied = [this] {
        WriteFile("src/AD250315.log", Line(36000, "1", "Tomorrow") + "\r\n" + Line(39600, "2", "Again"));
        std::filesystem::last_write_time(Path("src/AD250315.log"),
                                         std::filesystem::file_time_type::clock::now() +
                                             std::chrono::seconds(10));
        EXPECT_TRUE(m_split.StartLogFileCheck(true));
    };
    m_split.AddEventHandler(&underTheCue);
    EXPECT_FALSE(m_split.BreakCueSD(SDate{kDay + 1, 36300}, false, false));
    m_split.RemoveEventHandler(&underTheCue);
    ASSERT_TRUE(m_split.LogReadPending());
    const std::size_t mark = TraceMark();

    BackgroundJobs::FinishAll();
    EXPECT_FALSE(m_split.LogReadPending());
    EXPECT_EQ(m_split.GetCurrentBreakDate().Day, kDay);
    EXPECT_EQ(m_split.GetCurrentBreakDate().Seconds, 36300);
    ASSERT_EQ(m_split.BreakCount(), 2);
    EXPECT_EQ(TitleOfBreak(1), "Old");
    EXPECT_EQ(CurrentTitle(), "Old");
    const std::vector<std::string> traced = TracedSince(mark);
    EXPECT_NE(
        std::find(traced.begin(), traced.end(), "(1) The log read beside changed since; it is checked again"),
        traced.end());
}

TEST_F(cSplitLogReadBesideTest, AReadMadeUnderOtherLineSettingsIsLetGoAndTheLogReadAgainUnderTheNewOnes) {
    GeneralHelper::SetDebugLevel(5);
    Deliver(Line(36300, "1", "Mine", "CH1") + "\r\n" + Line(36600, "2", "Other", "CH2"));
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    ASSERT_TRUE(m_split.BreakPlay(false));
    BackgroundJobs::FinishAll();
    ASSERT_TRUE(m_split.LogReadPending());
    // The operator's OK in the split's settings gives it a chain code while the break plays
    // (the settings wait for its end to be applied); the log was read for every chain.
    m_split.TXChainCode = "CH1";
    m_split.BreakDump(false);
    const std::size_t mark = TraceMark();
    EXPECT_FALSE(m_split.TakeInLogRead());
    EXPECT_FALSE(m_split.LogReadPending());
    EXPECT_EQ(TitleOfBreak(1), "Old");
    const std::vector<std::string> traced = TracedSince(mark);
    EXPECT_NE(
        std::find(traced.begin(), traced.end(), "(1) The log read beside changed since; it is checked again"),
        traced.end());
    // Read again at once, under the chain code it has now.
    m_split.StartLogReadFollowUps();
    BackgroundJobs::FinishAll();
    ASSERT_EQ(m_split.BreakCount(), 1);
    EXPECT_EQ(TitleOfBreak(1), "Mine");
}

TEST_F(cSplitLogReadBesideTest, ADeliveredLogIsTakenInWhateverTheOperatorHasOpenInANestedLoop) {
    Deliver(Line(36300, "1", "New") + "\r\n" + Line(36600, "2", "Added") + "\r\n" + Line(36900, "2", "New"));
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    BackgroundJobs::WaitUntilWorkDone();
    // About, a message box, the break menu or the break editor stands: the read's take-in
    // comes as a turn of its loop, and the split is in the middle of nothing of its own.
    const NestedEventLoops::Scope box;
    for (int turn = 0; turn < 100 && m_split.LogReadPending(); ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(m_split.LogReadPending());
    ASSERT_EQ(m_split.BreakCount(), 3);
    EXPECT_EQ(TitleOfBreak(2), "Added");
    EXPECT_EQ(CurrentTitle(), "New");
}

TEST_F(cSplitLogReadBesideTest, ADeliveredLogWaitsForTheEndOfTheSplitsOwnWorkBelowANestedLoop) {
    Deliver(Line(36300, "1", "New") + "\r\n" + Line(36900, "2", "New"));
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    BackgroundJobs::WaitUntilWorkDone();
    // The split releases its players: its wait for their last reports runs turns of the event
    // loop, and the read's take-in comes in one of them. Nothing is cued into the players
    // being released.
    ASSERT_TRUE(m_split.TerminateAudio());
    EXPECT_TRUE(m_split.LogReadPending());
    EXPECT_EQ(TitleOfBreak(1), "Old");
    // At the next turn after it.
    EXPECT_TRUE(m_split.TakeInLogRead());
    EXPECT_FALSE(m_split.LogReadPending());
    EXPECT_EQ(TitleOfBreak(1), "New");
}

// A box shown under the split's own work (a cue, a clear, a play): the read's take-in comes as a
// turn of its loop. It waits for the work's end and comes at the next turn after it, so that the
// work ends on the break it was asked for, from the log it was begun on.
TEST_F(cSplitLogReadBesideTest, ADeliveredLogWaitsForTheEndOfACueOrAPlayBelowANestedLoop) {
    struct BoxUnder : cSplitEvents {
        cSplit* Split = nullptr;
        bool Shown = false;
        bool PendingInBox = false;
        void Show() {
            if (std::exchange(Shown, true)) {
                return;
            }
            const NestedEventLoops::Scope box;
            for (int turn = 0; turn < 100; ++turn) {
                QCoreApplication::processEvents();
            }
            PendingInBox = Split->LogReadPending();
        }
        void CurrentBreakChanged() override { Show(); }
        void CurrentBreakItemChanged() override { Show(); }
    };
    const struct {
        const char* What;
        std::function<bool(cSplit&)> Work;
        // The break the split stands on after the work, by its time, and its title.
        float Stands;
        const char* Title;
    } cases[] = {
        {"a cue of a later break",
         [](cSplit& split) {
             return split.BreakCueSD(SDate{kDay, 36900}, false, false);
         },
         36900, "Old"},
        {"a cue forced on the break it stands on",
         [](cSplit& split) {
             return split.BreakCueSD(SDate{kDay, 36300}, true, false);
         },
         36300, "Old"},
        {"a clear at a later break's time",
         [](cSplit& split) {
             split.BreakClearAt(SDate{kDay, 36900}, false);
             return true;
         },
         36900, ""},
        {"a play", [](cSplit& split) { return split.BreakPlay(false); }, 36300, "Old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The log of the fixture, standing on its first break.
        std::filesystem::remove(Path("src/AD250314.log"));
        WriteFile("work/AD250314.log", Line(36300, "1", "Old") + "\r\n" + Line(36900, "2", "Old"));
        Touch("work/AD250314.log", -1000);
        ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
        ASSERT_TRUE(m_split.BreakCueSD(SDate{kDay, 36300}, true, false));
        BackgroundJobs::FinishAll();
        ASSERT_EQ(CurrentTitle(), "Old");
        // The scheduler adds a break between the two.
        Deliver(Line(36300, "1", "New") + "\r\n" + Line(36600, "2", "Added") + "\r\n" +
                Line(36900, "2", "New"));
        ASSERT_TRUE(m_split.StartLogFileCheck(true));
        BackgroundJobs::WaitUntilWorkDone();
        BoxUnder box;
        box.Split = &m_split;
        m_split.AddEventHandler(&box);
        EXPECT_TRUE(c.Work(m_split));
        m_split.RemoveEventHandler(&box);
        ASSERT_TRUE(box.Shown);
        EXPECT_TRUE(box.PendingInBox);
        EXPECT_EQ(m_split.GetCurrentBreakDate().Seconds, c.Stands);
        EXPECT_EQ(CurrentTitle(), c.Title);
        // The play ends before the take-in.
        m_split.BreakDump(false);
        EXPECT_TRUE(m_split.TakeInLogRead());
        EXPECT_FALSE(m_split.LogReadPending());
        ASSERT_EQ(m_split.BreakCount(), 3);
        EXPECT_EQ(TitleOfBreak(2), "Added");
        m_split.BreakDump(false);
    }
}

// A play asked for again while the split's break plays is refused, and leaves nothing of the
// split's own work behind: a log delivered meanwhile is taken in once the break has ended, and so
// is every one after it.
TEST_F(cSplitLogReadBesideTest, ALogDeliveredWhileABreakAskedToPlayAgainPlaysIsTakenInAfterItsEnd) {
    Deliver(Line(36300, "1", "New") + "\r\n" + Line(36900, "2", "New"));
    BackgroundJobs::HoldForTests(true);
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    ASSERT_TRUE(m_split.BreakPlay(false));
    Clock::Advance(10);
    m_split.Players()->Tick();
    EXPECT_FALSE(m_split.BreakPlay(false));
    EXPECT_EQ(m_split.LogStatus(), PlayerStatus::Playing);
    BackgroundJobs::FinishAll();
    // It waits for the break's end.
    EXPECT_TRUE(m_split.LogReadPending());
    EXPECT_EQ(TitleOfBreak(1), "Old");
    // The break plays to its end.
    for (int step = 0; step < 300 && m_split.LogStatus() == PlayerStatus::Playing; ++step) {
        Clock::Advance(0.1);
        m_split.Players()->Tick();
    }
    ASSERT_NE(m_split.LogStatus(), PlayerStatus::Playing);
    m_split.BreakDump(false);
    EXPECT_TRUE(m_split.TakeInLogRead());
    EXPECT_FALSE(m_split.LogReadPending());
    EXPECT_EQ(TitleOfBreak(1), "New");
    EXPECT_EQ(CurrentTitle(), "New");
    // And the next delivery too.
    Touch("work/AD250314.log", -800);
    Deliver(Line(36300, "1", "Again") + "\r\n" + Line(36900, "2", "Again"));
    Touch("src/AD250314.log", -400);
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    BackgroundJobs::FinishAll();
    EXPECT_FALSE(m_split.LogReadPending());
    EXPECT_EQ(TitleOfBreak(1), "Again");
}

TEST_F(cSplitLogReadBesideTest, ADayLeftWhileItsReadWasPendingIsNotTakenIn) {
    Deliver(Line(36300, "1", "New"));
    WriteFile("work/AD250315.log", Line(36000, "1", "Tomorrow"));
    BackgroundJobs::HoldForTests(true);
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay + 1));
    BackgroundJobs::FinishAll();
    EXPECT_FALSE(m_split.LogReadPending());
    EXPECT_EQ(m_split.GetCurrentBreakDate().Day, kDay + 1);
    EXPECT_EQ(TitleOfBreak(1), "Tomorrow");
}

TEST_F(cSplitLogReadBesideTest, ALogCopiedInBeforeACueOfAnotherDayFailedIsReadOnceTheSplitIsBack) {
    Deliver(Line(36300, "1", "New"));
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    // The copy is in the working folder; its breaks wait to be taken in when a cue of a day
    // without that break comes, and the split goes back to its log.
    BackgroundJobs::WaitUntilWorkDone();
    ASSERT_EQ(AdvertLog_FN::GetLogLineTitle(ReadFile("work/AD250314.log")), "New");
    EXPECT_FALSE(m_split.BreakCueSD(SDate{kDay + 1, 36300}, false, false));
    BackgroundJobs::FinishAll();
    EXPECT_EQ(m_split.GetCurrentBreakDate().Day, kDay);
    EXPECT_EQ(TitleOfBreak(1), "Old");
    // The next check finds no newer scheduler's file, and reads the working log all the same.
    m_split.StartLogReadFollowUps();
    BackgroundJobs::FinishAll();
    EXPECT_EQ(TitleOfBreak(1), "New");
    EXPECT_EQ(CurrentTitle(), "New");
}

TEST_F(cSplitLogReadBesideTest, NoBreakIsSavedIntoAWorkingLogCopiedAfterItsBreaksWereRead) {
    Deliver(Line(36300, "1", "New"));
    BackgroundJobs::HoldForTests(true);
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    const ItemListPtr edited = m_split.GetBreak(1, 0, false);
    EXPECT_FALSE(m_split.SaveBreakIntoLog(36300, edited));
    EXPECT_EQ(m_split.LastSaveProblem(), "its log is being copied");
    BackgroundJobs::FinishAll();
    EXPECT_EQ(TitleOfBreak(1), "New");
}

TEST_F(cSplitLogReadBesideTest, TheNextDaysLogIsReadAheadAndTheDayChangeReadsNothing) {
    WriteFile("src/AD250315.log", Line(36000, "1", "Tomorrow") + "\r\n" + Line(39600, "2", "Tomorrow"));
    m_split.StartLogReadFollowUps();
    BackgroundJobs::FinishAll();
    EXPECT_FALSE(m_split.LogReadPending());
    int64_t before = LogImportJob::DaysRead();
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay + 1));
    EXPECT_EQ(LogImportJob::DaysRead(), before);
    ASSERT_EQ(m_split.BreakCount(), 2);
    EXPECT_EQ(TitleOfBreak(1), "Tomorrow");
    EXPECT_EQ(m_split.GetBreakTimeSd(2).Day, kDay + 1);

    // A read ahead of a log delivered again since is not taken: the day is read afresh.
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    m_split.StartLogReadFollowUps();
    BackgroundJobs::FinishAll();
    WriteFile("src/AD250315.log", Line(36000, "1", "Redelivered"));
    Touch("work/AD250315.log", -1000);
    Touch("src/AD250315.log", -500);
    before = LogImportJob::DaysRead();
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay + 1));
    EXPECT_EQ(LogImportJob::DaysRead(), before + 1);
    ASSERT_EQ(m_split.BreakCount(), 1);
    EXPECT_EQ(TitleOfBreak(1), "Redelivered");
}

// The breaks a delivery replaces go back to the system once the new ones are taken in: the
// region they were read into is unmapped by the worker, never by this thread, delivery after
// delivery and at the day change, so what the reads hold stays one log's worth a day.
TEST_F(cSplitLogReadBesideTest, TheMemoryOfTheBreaksADeliveryReplacesIsGivenBackByTheWorker) {
    WriteFile("src/AD250315.log", Line(36000, "1", "Tomorrow"));
    m_split.StartLogReadFollowUps();
    BackgroundJobs::FinishAll();
    // The day's log read at the start on this thread, the next day's beside it.
    const int64_t twoDays = MemoryRegion::BytesMapped();
    ASSERT_GT(twoDays, 0);
    for (int delivery = 1; delivery <= 3; ++delivery) {
        Touch("work/AD250314.log", -1000);
        Deliver(Line(36300, "1", "New " + std::to_string(delivery)) + "\r\n" + Line(36900, "2", "New"));
        ASSERT_TRUE(m_split.StartLogFileCheck(true));
        BackgroundJobs::WaitUntilWorkDone();
        // Taken in with the worker held: the old breaks wait for it, mapped.
        BackgroundJobs::HoldForTests(true);
        for (int turn = 0; turn < 20 && m_split.LogReadPending(); ++turn) {
            QCoreApplication::processEvents();
        }
        ASSERT_FALSE(m_split.LogReadPending());
        EXPECT_EQ(TitleOfBreak(1), "New " + std::to_string(delivery));
        EXPECT_GT(MemoryRegion::BytesMapped(), twoDays) << delivery;
        BackgroundJobs::FinishAll();
        EXPECT_EQ(MemoryRegion::BytesMapped(), twoDays) << delivery;
    }
    // The day change: the next day's read taken, the day left let go; the day after has no log.
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay + 1));
    BackgroundJobs::FinishAll();
    EXPECT_EQ(TitleOfBreak(1), "Tomorrow");
    EXPECT_LT(MemoryRegion::BytesMapped(), twoDays);
    EXPECT_GT(MemoryRegion::BytesMapped(), 0);
}

// The scheduler delivers the next day's log again after it was read ahead: the check that
// copies it in reads it ahead again, so the day change still reads nothing on this thread.
TEST_F(cSplitLogReadBesideTest, TheNextDaysLogDeliveredAgainAfterItsReadAheadIsReadAheadAgainByTheCheck) {
    WriteFile("src/AD250315.log", Line(36000, "1", "Tomorrow") + "\r\n" + Line(39600, "2", "Tomorrow"));
    m_split.StartLogReadFollowUps();
    BackgroundJobs::FinishAll();
    ASSERT_FALSE(m_split.LogReadPending());

    WriteFile("src/AD250315.log", Line(36000, "1", "Redelivered"));
    Touch("work/AD250315.log", -1000);
    Touch("src/AD250315.log", -500);
    const int64_t besideBefore = LogImportJob::DaysReadBeside();
    ASSERT_TRUE(m_split.StartLogFileCheck(true));
    BackgroundJobs::FinishAll();
    EXPECT_EQ(AdvertLog_FN::GetLogLineTitle(ReadFile("work/AD250315.log")), "Redelivered");
    EXPECT_EQ(LogImportJob::DaysReadBeside(), besideBefore + 1);

    const int64_t before = LogImportJob::DaysRead();
    ASSERT_TRUE(m_split.OpenLogFileByDate(kDay + 1));
    EXPECT_EQ(LogImportJob::DaysRead(), before);
    ASSERT_EQ(m_split.BreakCount(), 1);
    EXPECT_EQ(TitleOfBreak(1), "Redelivered");
}

// ---- Copies that fail ----

class cSplitLogImportFailureTest : public cSplitLogImportTest {
protected:
    void SetUp() override {
        cSplitLogImportTest::SetUp();
        // The program's, where each problem is also named.
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), 0));
        GeneralHelper::SetDebugLevel(5);
        WriteFile("work/AD250314.log", Line(36000, "1", "Old"));
        Touch("work/AD250314.log", -1000);
        m_split.OpenLogFileByDate(kDay);
        m_split.AddEventHandler(&Steps);
    }
    void TearDown() override {
        m_split.RemoveEventHandler(&Steps);
        cSplitLogImportTest::TearDown();
    }

    // A source newer than the working log, as the scheduler delivers it.
    void Deliver(const std::string& text) {
        WriteFile("src/AD250314.log", text);
        if (FileHelper::FileExists(Path("work/AD250314.log"))) {
            Touch("work/AD250314.log", -1000);
        }
        Touch("src/AD250314.log", -500);
    }

    // The trace lines that begin with the text.
    std::size_t TraceCount(const std::string& text) const {
        const std::vector<std::string> texts = TraceTexts();
        return static_cast<std::size_t>(
            std::count_if(texts.begin(), texts.end(),
                          [&text](const std::string& line) { return line.rfind(text, 0) == 0; }));
    }

    // The day opened again, as a cue of it does: the copy made on this thread, where a test
    // can act as it runs. True when a new working log took the old one's place.
    bool CopyAsTheDayOpens() {
        const LogImportJob::FileStamp before = LogImportJob::StampOf(m_split.CurrentLogFileName);
        m_split.OpenLogFileByDate(kDay);
        return !(LogImportJob::StampOf(m_split.CurrentLogFileName) == before);
    }

    // Two copies that both meet the problem show the notice once and trace it each time, and
    // the split says what the problem is for its window; a copy that works clears it, and the
    // next copy that meets it shows the notice again once the operator has closed the first.
    // The copies are made by the automation's checks (beside the playout thread) and for the
    // breaks it cues (on it, where a test acts as the copy runs; the check given makes one):
    // the notice holds none of them up.
    void ExpectShownOncePerCause(const std::function<bool()>& check, const std::function<void()>& makeProblem,
                                 const std::function<void()>& clearProblem, const std::string& box,
                                 MessageService::Icon icon, const std::string& trace,
                                 const std::string& problem) {
        EXPECT_EQ(m_split.LogCopyProblem(), "");
        for (int32_t made = 1; made <= 2; ++made) {
            makeProblem();
            EXPECT_FALSE(check()) << made;
            EXPECT_TRUE(TempFiles().empty()) << made;
            EXPECT_FALSE(m_split.LogCopyInProgress) << made;
            EXPECT_EQ(m_split.LogCopyProblem(), problem) << made;
        }
        ASSERT_EQ(Messages.Messages.size(), 1u);
        EXPECT_EQ(Messages.Messages[0].Text, box);
        EXPECT_EQ(Messages.Messages[0].IconKind, icon);
        EXPECT_FALSE(Messages.Messages[0].Modal);
        if (!trace.empty()) {
            EXPECT_EQ(TraceCount(trace), 2u);
        }

        Messages.CloseNotices();
        clearProblem();
        Deliver(Line(36000, "1", "New"));
        ASSERT_TRUE(check());
        EXPECT_EQ(m_split.LogCopyProblem(), "");
        makeProblem();
        EXPECT_FALSE(check());
        ASSERT_EQ(Messages.Messages.size(), 2u);
        EXPECT_EQ(Messages.Messages[1].Text, box);
        clearProblem();
    }

    CopySteps Steps;
};

TEST_F(cSplitLogImportFailureTest, ASourceThatCannotBeOpenedIsNamedAndShownOncePerCause) {
    const std::string source = Path("src/AD250314.log");
    ExpectShownOncePerCause([this] { return CopyAsTheDayOpens(); },
                            [&] {
                                Deliver(Line(36000, "1", "New"));
                                // The scheduler takes the file away just as the copy opens it.
                                Steps.AtStart = [source] { std::filesystem::remove(source); };
                            },
                            [&] { Steps.AtStart = nullptr; },
                            "There was a problem opening the log file to store locally ('" + source +
                                "')\nThe error was: No such file or directory",
                            MessageService::Icon::Information, "(1) Failed: Error- No such file or directory",
                            "The scheduler's log cannot be read: No such file or directory\n" + source);
    EXPECT_EQ(ReadFile("work/AD250314.log"), Line(36000, "1", "New"));
}

TEST_F(cSplitLogImportFailureTest, AMissingWorkingFolderIsNamedAndShownOncePerCause) {
    const std::string folder = Path("work");
    ExpectShownOncePerCause([this] { return CheckNow(); },
                            [&] {
                                std::filesystem::remove_all(folder);
                                Deliver(Line(36000, "1", "New"));
                            },
                            [&] { std::filesystem::create_directories(folder); },
                            "There was a problem opening the local temp file to copy into ('" + folder +
                                "')\nThe error was: No such file or directory",
                            MessageService::Icon::Information, "(1) Failed: Error- No such file or directory",
                            "The working folder cannot take the log: No such file or directory\n" + folder);
}

TEST_F(cSplitLogImportFailureTest, ASourceThatCannotBeReadPartWayIsShownOncePerCause) {
    const std::string source = std::filesystem::canonical(Path("src")).string() + "/AD250314.log";
    const std::string folder = Path("src");
    // The source's descriptor is swapped for a folder's before the first line is read: the
    // read fails as it would on a share that went away.
    const auto failReading = [source, folder] {
        for (int fd = 0; fd < 1024; ++fd) {
            char target[4096];
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t size = ::readlink(link.c_str(), target, sizeof target - 1);
            if (size > 0 && std::string(target, static_cast<std::size_t>(size)) == source) {
                const int replacement = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ::dup2(replacement, fd);
                ::close(replacement);
            }
        }
    };
    ExpectShownOncePerCause(
        [this] { return CopyAsTheDayOpens(); },
        [&] {
            Deliver(Line(36000, "1", "Newer"));
            Steps.AtFirstLine = failReading;
        },
        [&] { Steps.AtFirstLine = nullptr; },
        "There was a problem writing to the local log file \n and the error's description was reported as : "
        "\n\n\"Input/output error\"",
        MessageService::Icon::Exclamation, "There was a problem writing to the local log file",
        "The log cannot be copied: Input/output error");
    EXPECT_EQ(ReadFile("work/AD250314.log"), Line(36000, "1", "New"));
}

TEST_F(cSplitLogImportFailureTest, AWorkingCopyThatCannotBeWrittenIsShownOncePerCause) {
    // A source of some 20 KB and room for only 4 KB, as on a full disk; the trace is off
    // while the limit holds, since it cannot grow either.
    std::string text;
    for (int32_t line = 0; line < 200; ++line) {
        text += Line(36000 + static_cast<float>(line), "1", "New");
    }
    std::unique_ptr<FileSizeLimit> limit;
    ExpectShownOncePerCause(
        [this] { return CheckNow(); },
        [&] {
            limit.reset();
            Deliver(text);
            GeneralHelper::SetDebugLevel(0);
            limit = std::make_unique<FileSizeLimit>(4096);
        },
        [&] {
            limit.reset();
            GeneralHelper::SetDebugLevel(5);
        },
        "There was a problem writing to the local log file \n and the error's description was reported as : "
        "\n\n\"File too large\"",
        MessageService::Icon::Exclamation, "", "The log cannot be copied: File too large");
    EXPECT_EQ(ReadFile("work/AD250314.log"), Line(36000, "1", "New"));
}

// A split whose log cannot be copied when the day is opened at start airs none of what its
// scheduler delivers: besides its window and a notice, the application log, which the engineer
// reads after the fact, names the problem with its folder or file, once, however often a start
// or a check meets it again, and again once it comes back after a copy that worked.
TEST_F(cSplitLogImportFailureTest, AProblemThatKeepsTheLogFromBeingCopiedIsNamedInTheApplicationLogOnce) {
    const auto appLogLinesWith = [](const std::string& text) {
        BufferedLogWriter::FlushAll();
        std::string log;
        FileHelper::ReadWholeFile(Tools45_Common::AppLogFileName(), log);
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++count;
        }
        return count;
    };
    std::string big;
    for (int32_t line = 0; line < 200; ++line) {
        big += Line(36000 + static_cast<float>(line), "1", "New");
    }
    std::unique_ptr<FileSizeLimit> limit;
    const struct {
        const char* What;
        std::function<void()> Make;
        std::function<void()> Clear;
        std::string Named;
    } cases[] = {
        {"a working folder that is missing", [&] { std::filesystem::remove_all(Path("work")); },
         [&] { std::filesystem::create_directories(Path("work")); },
         "Split 1:The working folder cannot take the log: No such file or directory (\"" + Path("work") +
             "\")"},
        // A disk that takes 4 KB of the copy; the trace is off while the limit holds.
        {"a disk that cannot take it",
         [&] {
             GeneralHelper::SetDebugLevel(0);
             limit = std::make_unique<FileSizeLimit>(4096);
         },
         [&] {
             limit.reset();
             GeneralHelper::SetDebugLevel(5);
         },
         "Split 1:The log cannot be copied: File too large (\"" + Path("work") + "\")"},
        {"a working log that cannot be replaced", [&] { m_split.FailFor = "AD250314.log"; },
         [&] { m_split.FailFor.clear(); },
         "Split 1:The working log cannot be replaced: Permission denied (\"" + Path("work/AD250314.log") +
             "\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const int32_t start : {1, 2}) {
            Deliver(big);
            c.Make();
            m_split.OpenLogFileByDate(kDay);
            limit.reset();
            EXPECT_EQ(appLogLinesWith(c.Named), 1u) << "start " << start;
            EXPECT_NE(m_split.LogCopyProblem(), "");
        }
        c.Clear();
        Deliver(Line(36000, "1", "New"));
        ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
        EXPECT_EQ(m_split.LogCopyProblem(), "");
        Deliver(big);
        c.Make();
        m_split.OpenLogFileByDate(kDay);
        limit.reset();
        c.Clear();
        EXPECT_EQ(appLogLinesWith(c.Named), 2u);
        Messages.CloseNotices();
    }
}

} // namespace
