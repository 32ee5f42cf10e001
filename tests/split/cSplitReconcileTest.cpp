// The split's reconcile lines, its error file and the rewrite of its working log with an
// edited break.
#include "SplitTest.h"

#include "foundation/cHeldRecords.h"
#include "foundation/twGeneral.h"
#include "platform/BackgroundWriter.h"
#include "platform/Clock.h"

#include "support/ResourceLimits.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>
#include <functional>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Cuts a text at each CRLF. The terminator of the last line adds no empty entry, because the loop
// ends once start reaches the size, while a blank line in the middle stays as an empty string:
// "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // Without a closing CRLF, end is npos, and npos - start is still longer than what is left,
        // so substr stops at the end of the text and the unterminated tail is returned whole.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// Holds one configured split of chain CH1 whose plays are reported as split 1. The tests hand it
// plays or errors and then compare the files in src and work, the trace and the messages shown to
// the operator.
class cSplitReconcileTest : public SplitTest {
protected:
    void SetUp() override {
        SplitTest::SetUp();
        // Many tests look for trace lines, so the trace has to be on. Tests that limit the
        // process's files set the level to 0 first.
        GeneralHelper::SetDebugLevel(10);
        Configure(m_split);
        m_split.TXChainCode = "CH1";
    }

    void TearDown() override {
        // The member m_split is destroyed only after TearDown has returned, so its audio is ended
        // here by hand, while what the base fixture set up still exists.
        m_split.TerminateAudio();
        SplitTest::TearDown();
    }

    // Builds a play as AppendToReconcile takes it, with start in seconds since midnight. The item
    // has two different titles so that a test can see which one reaches the line, and a number of
    // 0 leaves the number column out.
    static PlayLogRecordPtr Record(float start, float duration, const std::string& reference,
                                   int32_t number) {
        auto item = std::make_shared<HDItem>();
        item->SetReference(reference);
        item->SetTitle("Plain Title");
        item->SetReconcileTitle("Recon Title");
        auto record = std::make_shared<PlayLogRecord>();
        record->StartTime = start;
        record->Duration = duration;
        record->HDItem = item;
        record->Description = "SCHED-REF";
        record->Number = number;
        return record;
    }

    cSplit m_split;
};

// ---- Reconcile lines ----

TEST_F(cSplitReconcileTest, AReconcileLineHoldsThePlayInTheLogLayout) {
    // 36005 seconds is 10:00:05 and the 29.6 seconds appear as 30. The title is the reconcile
    // title, filled up to 30 columns (11 letters and 19 blanks), and the cart stands at the right
    // of its 8 columns.
    const std::string start = "10:00:05|CH1 |    1234|Recon Title" + std::string(19, ' ') + "|  30|SCHED-REF";
    const struct {
        int32_t number;
        std::string line;
    } cases[] = {
        {3, start + std::string(94 - start.size(), ' ') + "|3"},
        {0, start},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the whole file can be compared with the single line just
        // added.
        WriteFile("src/AD261214.rec", "");
        EXPECT_TRUE(m_split.AppendToReconcile(Record(36005, 29.6f, "1234", c.number)));
        EXPECT_EQ(ReadFile("src/AD261214.rec"), c.line + "\r\n") << c.number;
    }
    EXPECT_TRUE(Traced("REC Filename:" + Path("src/AD261214.rec")));
    EXPECT_TRUE(Traced("Split 1 : Start AppendToReconcile"));
    EXPECT_TRUE(Traced("Split 1 : Finish AppendToReconcile : Result=0"));
}

TEST_F(cSplitReconcileTest, APlayRecordedAfterMidnightGoesIntoTheNewDaysFileOfTheChosenFolder) {
    // The play started at 86390 seconds, 23:59:50 on the 14th, and is recorded at 00:00:20 on the
    // 15th. The file follows the clock at the time of recording, while the line keeps the start
    // time of the play.
    SetNowLocal(2026, 12, 15, 0, 0, 20.0);
    const struct {
        // 0 puts the reconcile file into the source folder and 1 into the destination folder, the
        // split's working folder.
        int16_t inDestination;
        const char* file;
    } cases[] = {{0, "src/AD261215.rec"}, {1, "work/AD261215.rec"}};
    for (const auto& c : cases) {
        Settings->LogFilesRecInDestDirectory = c.inDestination;
        ASSERT_TRUE(m_split.AppendToReconcile(Record(86390, 30, "77", 0)));
        const std::vector<std::string> lines = LinesOf(ReadFile(c.file));
        ASSERT_EQ(lines.size(), 1u) << c.file;
        // The first 23 characters are the time (8), the chain (4) and the cart (8), each with its
        // bar.
        EXPECT_EQ(lines[0].substr(0, 23), "23:59:50|CH1 |      77|");
    }
    EXPECT_FALSE(FileHelper::FileExists(Path("src/AD261214.rec")));
}

// Both ends belong to the range: with 1000 to 1999 the carts 1000 and 1999 are recorded, 999 and
// 2000 are not. With both ends empty there is no range and the cart is recorded.
TEST_F(cSplitReconcileTest, OnlyCartsInTheReconcileRangeAreRecorded) {
    const struct {
        const char* start;
        const char* end;
        const char* reference;
        bool recorded;
    } cases[] = {
        {"", "", "5000", true},         {"1000", "1999", "1000", true},  {"1000", "1999", "1999", true},
        {"1000", "1999", "1234", true}, {"1000", "1999", "2000", false}, {"1000", "1999", "999", false},
    };
    for (const auto& c : cases) {
        WriteFile("src/AD261214.rec", "");
        Settings->LogFilesRecAudioStartRef = c.start;
        Settings->LogFilesRecAudioEndRef = c.end;
        // The trace keeps the lines of the earlier cases, so only what follows this mark is
        // counted.
        const std::size_t mark = TraceMark();
        EXPECT_EQ(m_split.AppendToReconcile(Record(36000, 30, c.reference, 0)), c.recorded) << c.reference;
        EXPECT_EQ(LinesOf(ReadFile("src/AD261214.rec")).size(), c.recorded ? 1u : 0u) << c.reference;
        const std::vector<std::string> traced = TracedSince(mark);
        EXPECT_EQ(std::count(traced.begin(), traced.end(), "Split 1 : Finish: Not in REC range"),
                  c.recorded ? 0 : 1)
            << c.reference;
    }
}

TEST_F(cSplitReconcileTest, APlayWithoutSettingsRecordOrMediaItemIsNotRecorded) {
    const PlayLogRecordPtr withoutItem = Record(36000, 30, "1", 0);
    withoutItem->HDItem = nullptr;
    const struct {
        bool settings;
        PlayLogRecordPtr record;
        const char* trace;
    } cases[] = {
        {false, Record(36000, 30, "1", 0), "Split 1 : Exit: No Settings Object"},
        {true, nullptr, "Split 1 : Exit: No PlayLog Object"},
        {true, withoutItem, "Split 1 : Exit: No PlayLog.HDItem Object"},
    };
    // Settings is shared with the fixture, so the pointer is kept here and put back after the
    // loop. Each case has a trace text of its own, which an earlier case cannot have produced.
    cSettings* settings = Settings;
    for (const auto& c : cases) {
        Settings = c.settings ? settings : nullptr;
        EXPECT_FALSE(m_split.AppendToReconcile(c.record)) << c.trace;
        EXPECT_TRUE(Traced(c.trace)) << c.trace;
    }
    Settings = settings;
    EXPECT_FALSE(FileHelper::FileExists(Path("src/AD261214.rec")));
}

TEST_F(cSplitReconcileTest, AReconcileLineOnAFullDiskIsHeldAndLeavesNoPartialRecord) {
    WriteFile("src/AD261214.rec", "");
    ASSERT_TRUE(m_split.AppendToReconcile(Record(36000, 30, "1", 1)));
    const std::string first = ReadFile("src/AD261214.rec");
    FileHelper::FailWritesForTests("AD261214.rec");
    // True means that the split has taken charge of the line, not that the line is on the disk: a
    // line that cannot be written is held and still counts as recorded.
    EXPECT_TRUE(m_split.AppendToReconcile(Record(36030, 30, "2", 2)));
    // The line is written beside this thread, which hears of its failure.
    BackgroundWriter::SettleAllForTests();
    FileHelper::FailWritesForTests("");
    // The failed write must leave the file byte for byte as it was, since half a line would run
    // into the next record.
    EXPECT_EQ(ReadFile("src/AD261214.rec"), first);
    EXPECT_TRUE(Traced("Split 1 : Exit: Failed to open REC file No space left on device; the line is held"));
    // The next play follows the held one, each a whole line of its own: no two records glued
    // together, none lost.
    ASSERT_TRUE(m_split.AppendToReconcile(Record(36060, 30, "3", 3)));
    const std::vector<std::string> lines = LinesOf(ReadFile("src/AD261214.rec"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(AdvertLog_FN::GetLogLineCart(lines[1], 0), "2");
    EXPECT_EQ(AdvertLog_FN::GetLogLineTime(lines[1]), 36030);
    EXPECT_EQ(AdvertLog_FN::GetLogLineCart(lines[2], 0), "3");
    EXPECT_EQ(AdvertLog_FN::GetLogLineTime(lines[2]), 36060);
    // One failed write gives one line in the day's error file, which has the same name as the
    // reconcile file but the extension ERR. The number comes from errno, here ENOSPC.
    EXPECT_EQ(ReadFile("src/AD261214.ERR"), "[Code:E" + GeneralHelper::SingleToText(ENOSPC) +
                                                "]Writing the reconcile file during AppendToReconcile (" +
                                                Path("src/AD261214.rec") + ")\r\n");
}

TEST_F(cSplitReconcileTest, AReconcileLineThatCannotBeWrittenIsReportedInTheErrorFileAndHeld) {
    // A folder where the file should be: the append fails as it would on a locked share.
    ASSERT_TRUE(FileHelper::CreateFolderPath(Path("src/AD261214.rec")));
    EXPECT_TRUE(m_split.AppendToReconcile(Record(36000, 30, "1", 0)));
    BackgroundWriter::SettleAllForTests();
    EXPECT_TRUE(Traced("Split 1 : Exit: Failed to open REC file Is a directory; the line is held"));
    EXPECT_EQ(ReadFile("src/AD261214.ERR"), "[Code:E" + GeneralHelper::SingleToText(EISDIR) +
                                                "]Writing the reconcile file during AppendToReconcile (" +
                                                Path("src/AD261214.rec") + ")\r\n");
    // The operator is told of the held line in the records' one notice, which waits for nobody.
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_FALSE(Messages.Messages[0].Modal);
    // The cause is how the notice is recognised as the one that the held records share, and it is
    // not modal, so playout does not wait for an answer.
    EXPECT_EQ(Messages.Messages[0].Cause, cHeldRecords::NoticeCause);
    EXPECT_THAT(Messages.Messages[0].Text, HasSubstr("the reconcile file of split 1 cannot be written"));
    // Once the file can be written the periodic retry writes the line.
    EXPECT_EQ(cHeldRecords::HeldInAll(), 1u);
    // The folder has to go before the retry, which would otherwise meet the same EISDIR and keep
    // the line held.
    std::filesystem::remove_all(Path("src/AD261214.rec"));
    cHeldRecords::RetryAll();
    // The retry also writes beside this thread, so the count of held lines and the file are looked
    // at only after the writer has settled.
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(cHeldRecords::HeldInAll(), 0u);
    const std::vector<std::string> lines = LinesOf(ReadFile("src/AD261214.rec"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(AdvertLog_FN::GetLogLineCart(lines[0], 0), "1");
}

// ---- The error file ----

TEST_F(cSplitReconcileTest, ErrorLinesOfADayShareOneFileAndTheNextDayStartsAnother) {
    // The setting for the reconcile file's folder also decides where the error file goes, so the
    // errors are expected in work and none in src.
    Settings->LogFilesRecInDestDirectory = 1;
    m_split.WriteToErrorLog("[Code:E2]Opening the log file during ReadLogFile (x.log)");
    m_split.WriteToErrorLog("[Code:E5]Problem checking File Date/Time Stamp during CheckForNewLogFile");
    // The split is not told of the new day. The name of the error file is worked out for each line
    // from the clock, so the next line already goes to AD261215.ERR.
    SetNowLocal(2026, 12, 15, 9, 0, 0.0);
    m_split.WriteToErrorLog("[Code:E2]Next day");

    EXPECT_EQ(ReadFile("work/AD261214.ERR"),
              "[Code:E2]Opening the log file during ReadLogFile (x.log)\r\n"
              "[Code:E5]Problem checking File Date/Time Stamp during CheckForNewLogFile\r\n");
    EXPECT_EQ(ReadFile("work/AD261215.ERR"), "[Code:E2]Next day\r\n");
    EXPECT_FALSE(FileHelper::FileExists(Path("src/AD261214.ERR")));
    EXPECT_THAT(Messages.Messages, IsEmpty());
}

TEST_F(cSplitReconcileTest, WithoutSettingsAnErrorIsOnlyTraced) {
    // The folder and the name of the error file depend on the settings. Without them the line
    // still reaches the trace, with the split number in front.
    Settings = nullptr;
    m_split.WriteToErrorLog("[Code:E2]Lost");
    EXPECT_TRUE(Traced("(1) AppendToErrorLog:[Code:E2]Lost"));
    EXPECT_FALSE(FileHelper::FileExists(Path("src/AD261214.ERR")));
}

TEST_F(cSplitReconcileTest, AnErrorFileThatCannotBeWrittenIsTracedEachTimeAndShownOnce) {
    ASSERT_TRUE(FileHelper::CreateFolderPath(Path("src/AD261214.ERR")));
    m_split.WriteToErrorLog("[Code:E2]First");
    m_split.WriteToErrorLog("[Code:E2]Second");
    // The lines are written beside this thread, which hears of each that the file did not take.
    BackgroundWriter::SettleAllForTests();
    // Two lines fail but the operator sees one message, so a file that stays locked does not fill
    // the screen. The trace below must still show both failures.
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_THAT(
        Messages.Messages[0].Text,
        HasSubstr("There was a problem writing to the error file of split 1 ('" + Path("src/AD261214.ERR")));
    // Traced tells only whether a text occurs, so the trace file itself is read to count how often
    // it does.
    const std::string trace =
        ReadFile("Windows/DebugFiles/" + AppInfo::ExeName() + "." + TraceDate() + ".log");
    std::size_t reports = 0;
    // Searching on from at + 1 leaves the match just counted behind, so each report counts once
    // and the loop ends at npos.
    for (std::size_t at = trace.find("writing to the error file of split 1"); at != std::string::npos;
         at = trace.find("writing to the error file of split 1", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 2u);
}

// ---- Saving a break into the working log ----

class cSplitSaveBreakTest : public cSplitReconcileTest {
protected:
    void SetUp() override {
        cSplitReconcileTest::SetUp();
        // The day that OpenLogFileByDate is given. It must be the day in the name AD261214, the
        // file that the tests write.
        m_today = DateTimeHelper::NowSD().Day;
    }

    // The working log of today: two chains, a blank line between the breaks.
    void WriteTwoChainLog() {
        m_log = {LogLine(36000, "CH1", "1", "A"), LogLine(36000, "CH2", "8", "X"),
                 LogLine(36000, "CH1", "2", "B"), "",
                 LogLine(39600, "CH1", "3", "C"), LogLine(39600, "CH2", "9", "Y")};
        std::string text;
        for (const std::string& line : m_log) {
            text += line + "\r\n";
        }
        WriteFile("work/AD261214.log", text);
        ASSERT_TRUE(m_split.OpenLogFileByDate(m_today));
    }

    // A line as the scheduler delivers it: 30 seconds long and without a place number, which the
    // last argument of 0 leaves out. A line rewritten by a save can be told from it by its number.
    static std::string LogLine(float time, const std::string& chain, const std::string& cart,
                               const std::string& title, const std::string& notes = "") {
        return AdvertLog_FN::MakeLogLineAtTime(time, chain, cart, title, "REF", 30, false, notes, 0);
    }

    // The scheduler reference is made from the cart, so a test can foretell it: cart 5 gives
    // NEW-5. A TSTRETCH item has its target length in a field of its own, not in the log length.
    static LogItemPtr NewItem(const std::string& reference, const std::string& title, float length,
                              const std::string& notes = "") {
        auto item = std::make_shared<LogItem>();
        item->SetHDReference(reference);
        item->SetTitle(title);
        item->SetSchedulerReference("NEW-" + reference);
        if (reference == "TSTRETCH") {
            item->SetStretchLength(length);
        } else {
            item->SetLogLength(length);
        }
        item->SetNotes(notes);
        return item;
    }

    // The order of the items counts, because a save writes them in this order and numbers them
    // from 1.
    static ItemListPtr Break(const std::vector<LogItemPtr>& items) {
        auto list = std::make_shared<ItemList>();
        for (const LogItemPtr& item : items) {
            list->Add(item);
        }
        return list;
    }

    std::vector<std::string> WorkingLog() const { return LinesOf(ReadFile("work/AD261214.log")); }

    std::vector<std::string> m_log;
    int32_t m_today = 0;
};

// A split whose working log cannot be replaced, as when another program holds it open.
class LockedLogSplit : public cSplit {
protected:
    // Stands in for the last step of a save. It touches neither file and only reports EACCES, so
    // the caller has to remove the temporary file and turn the number into the message's
    // "Permission denied".
    bool ReplaceWorkingLog(const std::string&, const std::string&, int32_t& errorNumber) override {
        errorNumber = EACCES;
        return false;
    }
};

TEST_F(cSplitSaveBreakTest, ABreakReplacesExactlyItsChainsLinesAtThatTime) {
    WriteTwoChainLog();
    // Three items take the place of two CH1 lines, so the log grows from six lines to seven. One
    // item is a stretch, to show that it is written with its target length too.
    const ItemListPtr items = Break({NewItem("1234", "New A", 30), NewItem("55", "New B", 20),
                                     NewItem("TSTRETCH", "<< Time Stretch >>", 45)});
    ASSERT_TRUE(m_split.SaveBreakIntoLog(36000, items));

    // The new lines stand together where the chain's first line at that time stood.
    const std::vector<std::string> lines = WorkingLog();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0],
              AdvertLog_FN::MakeLogLineAtTime(36000, "CH1", "1234", "New A", "NEW-1234", 30, false, "", 1));
    EXPECT_EQ(lines[1],
              AdvertLog_FN::MakeLogLineAtTime(36000, "CH1", "55", "New B", "NEW-55", 20, false, "", 2));
    EXPECT_EQ(lines[2], AdvertLog_FN::MakeLogLineAtTime(36000, "CH1", "TSTRETCH", "<< Time Stretch >>",
                                                        "NEW-TSTRETCH", 45, false, "", 3));
    // The CH2 line stood between the two replaced lines. It is kept unchanged and now follows the
    // new break.
    EXPECT_EQ(lines[3], m_log[1]);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], m_log[4]);
    EXPECT_EQ(lines[6], m_log[5]);
    // Each line carries its place in the break from column 96; the stretch its target length.
    EXPECT_EQ(lines[0].substr(94), "|1");
    EXPECT_EQ(lines[1].substr(94), "|2");
    EXPECT_EQ(lines[2].substr(94), "|3");
    EXPECT_EQ(AdvertLog_FN::GetLogLineLength(lines[2]), 45);
    // The flag blocks further saves while it is up, so it must be down again after a save, and no
    // temporary file may be left.
    EXPECT_FALSE(m_split.LogCopyInProgress);
    EXPECT_THAT(FileHelper::ListFiles(Path("work"), "*.TMP"), IsEmpty());
}

TEST_F(cSplitSaveBreakTest, ABreakAtANewTimeGoesBeforeTheChainsFirstLaterLineOrAtTheEnd) {
    const struct {
        float time;
        std::size_t at;
    } cases[] = {{30000, 0}, {37800, 4}, {50000, 6}};
    for (const auto& c : cases) {
        WriteTwoChainLog();
        ASSERT_TRUE(m_split.SaveBreakIntoLog(c.time, Break({NewItem("5", "New", 30)}))) << c.time;
        std::vector<std::string> expected = m_log;
        expected.insert(
            expected.begin() + static_cast<std::ptrdiff_t>(c.at),
            AdvertLog_FN::MakeLogLineAtTime(c.time, "CH1", "5", "New", "NEW-5", 30, false, "", 1));
        EXPECT_THAT(WorkingLog(), ElementsAreArray(expected)) << c.time;
    }
}

TEST_F(cSplitSaveBreakTest, TheCartOffsetIsTakenOffExactlyWhereReadingAddedIt) {
    WriteTwoChainLog();
    const struct {
        int32_t offset;
        const char* reference;
        const char* written;
    } cases[] = {
        {1000, "1234", "234"}, {1000, "ABC", "ABC"}, {1000, "123A", "123A"},
        {0, "00123", "00123"}, {0, "123A", "123A"},  {1000, "TSTRETCH", "TSTRETCH"},
    };
    // Saving takes the offset off and reading adds it: 1234 is written as 234 and read as 234 +
    // 1000. Only a wholly numeric reference is changed, so 123A and TSTRETCH stay, and with an
    // offset of 0 even the leading zeros of 00123 stay.
    for (const auto& c : cases) {
        m_split.AudioHDOffset = c.offset;
        // No fresh log is needed for each case: the save replaces the CH1 break at 10:00, whose
        // first line stays the first of the log.
        ASSERT_TRUE(m_split.SaveBreakIntoLog(36000, Break({NewItem(c.reference, "T", 30)})));
        const std::vector<std::string> lines = WorkingLog();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(AdvertLog_FN::GetLogLineCart(lines[0], 0), c.written) << c.offset << " " << c.reference;
        // Read back with the offset, the break holds the reference it was saved with.
        EXPECT_EQ(AdvertLog_FN::GetLogLineCart(lines[0], c.offset), c.reference)
            << c.offset << " " << c.reference;
    }
}

TEST_F(cSplitSaveBreakTest, AnUnchangedBreakKeepsItsCartsAndTheSchedulersNotes) {
    // The notes contain a bar, which also separates the columns of a line, and a percent and a
    // plus sign, so they come back whole only if writing and reading treat such characters alike.
    m_log = {LogLine(36000, "CH1", "00123", "A", "Read live | 50% off + more"),
             LogLine(36000, "CH1", "123A", "B")};
    WriteFile("work/AD261214.log", m_log[0] + "\r\n" + m_log[1] + "\r\n");
    ASSERT_TRUE(m_split.OpenLogFileByDate(m_today));
    const ItemListPtr before = m_split.GetBreak(1, 0, true);
    ASSERT_EQ(before->Count(), 2);
    ASSERT_EQ(before->Item(1)->Notes(), "Read live | 50% off + more");

    ASSERT_TRUE(m_split.SaveBreakIntoLog(36000, before));
    // Fetched again because the save reads the log anew. The list in before is still held by its
    // pointer and can be compared with it.
    const ItemListPtr after = m_split.GetBreak(1, 0, true);
    ASSERT_EQ(after->Count(), 2);
    for (int32_t position = 1; position <= 2; ++position) {
        EXPECT_EQ(after->Item(position)->HDReference(), before->Item(position)->HDReference());
        EXPECT_EQ(after->Item(position)->Notes(), before->Item(position)->Notes());
        EXPECT_EQ(after->Item(position)->Title(), before->Item(position)->Title());
        // The reference reads back as its 34 columns, which a number or notes after it fill
        // with blanks.
        EXPECT_EQ(twGeneral::TrimBlanks(after->Item(position)->SchedulerReference()),
                  twGeneral::TrimBlanks(before->Item(position)->SchedulerReference()));
    }
}

TEST_F(cSplitSaveBreakTest, ASaveIsRefusedWhileTheLogPlayerPlaysOrACopyRuns) {
    AddCart("1", "A", 80000);
    AddCart("2", "B", 80000);
    WriteTwoChainLog();
    const std::string original = ReadFile("work/AD261214.log");
    const ItemListPtr items = Break({NewItem("5", "New", 30)});

    // A negative time and a missing list are refused before anything is written. The checks that
    // follow use a valid time and list, so only the state of the split can be the reason.
    EXPECT_FALSE(m_split.SaveBreakIntoLog(-1, items));
    EXPECT_FALSE(m_split.SaveBreakIntoLog(36000, nullptr));
    m_split.LogCopyInProgress = true;
    EXPECT_FALSE(m_split.SaveBreakIntoLog(36000, items));
    m_split.LogCopyInProgress = false;

    // The break has to be cued before it can play. The status is asserted first, as the refusal
    // would otherwise prove nothing about playing.
    ASSERT_TRUE(m_split.BreakCueSD(SDate{m_today, 36000}, true, false));
    ASSERT_TRUE(m_split.BreakPlay(false));
    ASSERT_EQ(m_split.LogStatus(), PlayerStatus::Playing);
    EXPECT_FALSE(m_split.SaveBreakIntoLog(36000, items));
    EXPECT_EQ(ReadFile("work/AD261214.log"), original);

    // This split has its settings but has opened no log, so there is no working log to rewrite.
    cSplit withoutLog;
    withoutLog.ReadSettings("Studio", 2);
    EXPECT_FALSE(withoutLog.SaveBreakIntoLog(36000, items));
    withoutLog.TerminateAudio();
}

TEST_F(cSplitSaveBreakTest, AWorkingLogThatCannotBeReplacedStaysAndTheSaveFails) {
    LockedLogSplit split;
    Configure(split);
    split.TXChainCode = "CH1";
    WriteFile("work/AD261214.log", LogLine(36000, "CH1", "1", "A") + "\r\n");
    ASSERT_TRUE(split.OpenLogFileByDate(m_today));
    const std::string original = ReadFile("work/AD261214.log");

    EXPECT_FALSE(split.SaveBreakIntoLog(36000, Break({NewItem("5", "New", 30)})));
    EXPECT_EQ(ReadFile("work/AD261214.log"), original);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "There was a problem renaming the new edited Log file whilst inserting an advert\n"
              "The error was : Permission denied");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Information);
    EXPECT_FALSE(split.LogCopyInProgress);
    EXPECT_THAT(FileHelper::ListFiles(Path("work"), "*.TMP"), IsEmpty());
    // TearDown ends the audio of m_split only, so a split made inside a test has to be ended by
    // the test.
    split.TerminateAudio();
}

TEST_F(cSplitSaveBreakTest, OnlyTheSavedBreaksOwnLinesAreRewrittenWhenATimeHasTwoBreaks) {
    // A late addition at the end of the log: a second block of 10:00 lines.
    m_log = {LogLine(36000, "CH1", "1", "A"),
             LogLine(36000, "CH1", "2", "B"),
             "",
             LogLine(39600, "CH1", "3", "C"),
             "",
             LogLine(36000, "CH1", "4", "Late"),
             LogLine(36000, "CH2", "8", "Other chain")};
    // Puts the log back to its first state and opens it. The three breaks are 10:00, 11:00 and the
    // late 10:00; the CH2 line is no break of this split.
    const auto write = [&]() {
        std::string text;
        for (const std::string& line : m_log) {
            text += line + "\r\n";
        }
        WriteFile("work/AD261214.log", text);
        ASSERT_TRUE(m_split.OpenLogFileByDate(m_today));
        ASSERT_EQ(m_split.BreakCount(), 3);
    };
    // The line that a save is expected to make from an unchanged one: the same fields plus the
    // place in the break, which the scheduler's line lacks.
    const auto numbered = [](const std::string& line, int32_t number) {
        return AdvertLog_FN::MakeLogLineAtTime(
            AdvertLog_FN::GetLogLineTime(line), "CH1", AdvertLog_FN::GetLogLineCart(line, 0),
            AdvertLog_FN::GetLogLineTitle(line), AdvertLog_FN::GetLogLineSchedulerRef(line), 30, false, "",
            number);
    };

    // The first break saved unchanged, as a copy and as the collection's own list.
    for (const bool own : {false, true}) {
        write();
        // The time 36000 fits two breaks, so the list passed in has to tell which block is meant.
        // That must work for a copy as well as for the collection's own list.
        ASSERT_TRUE(m_split.SaveBreakIntoLog(36000, m_split.GetBreak(1, 0, own))) << own;
        EXPECT_THAT(WorkingLog(), ElementsAre(numbered(m_log[0], 1), numbered(m_log[1], 2), "", m_log[3], "",
                                              m_log[5], m_log[6]))
            << own;
        ASSERT_EQ(m_split.BreakCount(), 3);
        EXPECT_EQ(m_split.GetBreak(3, 0, true)->Item(1)->Title(), "Late");
    }

    // The late break, found as the second break of its time, edited on its own.
    write();
    const int16_t late = m_split.GetBreakIndexByTime(36000, 2);
    ASSERT_EQ(late, 3);
    // With false the break is a copy, so the added item reaches the collection only through the
    // save.
    const ItemListPtr edited = m_split.GetBreak(late, 0, false);
    edited->Add(NewItem("5", "Added", 20));
    ASSERT_TRUE(m_split.SaveBreakIntoLog(36000, edited));
    // The first 10:00 block keeps its lines without numbers, which shows that they were not
    // rewritten. In the late block the old line becomes 1 and the added one 2.
    EXPECT_THAT(WorkingLog(), ElementsAre(m_log[0], m_log[1], "", m_log[3], "", numbered(m_log[5], 1),
                                          AdvertLog_FN::MakeLogLineAtTime(36000, "CH1", "5", "Added", "NEW-5",
                                                                          20, false, "", 2),
                                          m_log[6]));
}

TEST_F(cSplitSaveBreakTest, ASavedLogThatCannotBeFlushedNeverTakesTheWorkingLogsPlace) {
    WriteTwoChainLog();
    const std::string original = ReadFile("work/AD261214.log");
    // The disk fills up as the new log is flushed: it must not be renamed into place.
    FileHelper::FailWritesForTests(".TMP");
    EXPECT_FALSE(m_split.SaveBreakIntoLog(36000, Break({NewItem("5", "New", 30)})));
    // The failure applies to the whole process, so it is lifted before anything else is written.
    // The message is the one for a failed rename, with the reason that the flush gave.
    FileHelper::FailWritesForTests("");
    EXPECT_EQ(ReadFile("work/AD261214.log"), original);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "There was a problem renaming the new edited Log file whilst inserting an advert\n"
              "The error was : No space left on device");
    EXPECT_FALSE(m_split.LogCopyInProgress);
    EXPECT_THAT(FileHelper::ListFiles(Path("work"), "*.TMP"), IsEmpty());
}

TEST_F(cSplitSaveBreakTest, AfterASaveTheBreakThatWasCurrentIsCuedAgain) {
    AddCart("3", "C", 0);
    WriteTwoChainLog();
    ASSERT_TRUE(m_split.BreakCueSD(SDate{m_today, 39600}, true, false));
    ASSERT_EQ(m_split.GetCurrentBreakIndex(), 2);

    ASSERT_TRUE(m_split.SaveBreakIntoLog(30000, Break({NewItem("5", "New", 30)})));
    EXPECT_EQ(m_split.BreakCount(), 3);
    EXPECT_EQ(m_split.GetCurrentBreakDate().Seconds, 39600);
    // The new break at 08:20 moves the others back by one. The split finds its break again by
    // time, not by index, so 39600 is now break 3 instead of 2.
    EXPECT_EQ(m_split.GetCurrentBreakIndex(), 3);
    ASSERT_EQ(m_split.CurrentBreak()->Count(), 1);
    EXPECT_EQ(m_split.CurrentBreak()->Item(1)->HDReference(), "3");
}

TEST_F(cSplitSaveBreakTest, AChainCodeSetInLowerCaseReplacesItsChainsLines) {
    m_split.TXChainCode = "ch1";
    WriteTwoChainLog();
    ASSERT_TRUE(m_split.SaveBreakIntoLog(36000, Break({NewItem("5", "New", 30)})));
    // The chain is matched without regard to case, so both CH1 lines are replaced, while the new
    // line carries the code just as it is set, ch1.
    EXPECT_THAT(WorkingLog(), ElementsAre(AdvertLog_FN::MakeLogLineAtTime(36000, "ch1", "5", "New", "NEW-5",
                                                                          30, false, "", 1),
                                          m_log[1], "", m_log[4], m_log[5]));
}

TEST_F(cSplitSaveBreakTest, AWorkingLogThatCannotBeReadIsReportedAndNothingChanges) {
    const std::string path = Path("work/AD261214.log");
    const struct {
        const char* what;
        // Runs after the log has been opened, so the split knows its breaks and meets the trouble
        // only when the save reads the file again.
        std::function<void()> spoil;
        const char* description;
    } cases[] = {
        {"gone", [&] { std::filesystem::remove(path); }, "No such file or directory"},
        {"a folder in its place",
         [&] {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second case leaves a folder at this path and the first leaves nothing. remove_all
        // copes with both, and the log can then be written as a plain file.
        std::filesystem::remove_all(path);
        WriteTwoChainLog();
        Messages.Messages.clear();
        c.spoil();
        EXPECT_FALSE(m_split.SaveBreakIntoLog(36000, Break({NewItem("5", "New", 30)})));
        ASSERT_EQ(Messages.Messages.size(), 1u);
        EXPECT_EQ(Messages.Messages[0].Text, "There was a problem opening the current Log File '" + path +
                                                 "' and the error's description was reported as : \n\n\"" +
                                                 c.description + "\"");
        EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
        EXPECT_FALSE(m_split.LogCopyInProgress);
        EXPECT_THAT(FileHelper::ListFiles(Path("work"), "*.TMP"), IsEmpty());
    }
}

TEST_F(cSplitSaveBreakTest, ATemporaryFileThatCannotBeMadeNamesItsFolderAndNothingChanges) {
    WriteTwoChainLog();
    const std::string original = ReadFile("work/AD261214.log");
    GeneralHelper::SetDebugLevel(0);
    bool saved = true;
    {
        // Room for the working log only: the temporary file finds no descriptor free.
        const OpenFileLimit limit(1);
        // The result is kept and checked only after the limit has been lifted, because the checks
        // themselves open files.
        saved = m_split.SaveBreakIntoLog(36000, Break({NewItem("5", "New", 30)}));
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    // No temporary file came into being, so the message can name only the folder.
    EXPECT_EQ(Messages.Messages[0].Text,
              "There was a problem opening a temporary file '" + Path("work") +
                  "' and the error's description was reported as : \n\n\"Too many open "
                  "files\"");
    EXPECT_EQ(ReadFile("work/AD261214.log"), original);
    EXPECT_FALSE(m_split.LogCopyInProgress);
    EXPECT_THAT(FileHelper::ListFiles(Path("work"), "*.TMP"), IsEmpty());
    // Free again, the save goes through.
    EXPECT_TRUE(m_split.SaveBreakIntoLog(36000, Break({NewItem("5", "New", 30)})));
}

TEST_F(cSplitSaveBreakTest, ATemporaryFileThatCannotBeWrittenIsRemovedAndTheWorkingLogStays) {
    // Some 20 KB of log and room for 4 KB, as on a full disk; the trace is off meanwhile.
    std::string text;
    for (int32_t line = 0; line < 200; ++line) {
        text += LogLine(30000 + static_cast<float>(line), "CH2", "9", "Other chain") + "\r\n";
    }
    WriteFile("work/AD261214.log", LogLine(36000, "CH1", "1", "A") + "\r\n" + text);
    ASSERT_TRUE(m_split.OpenLogFileByDate(m_today));
    const std::string original = ReadFile("work/AD261214.log");
    // The limit holds for all files of the process, the trace among them, so the trace is switched
    // off before the limit starts.
    GeneralHelper::SetDebugLevel(0);
    bool saved = true;
    {
        const FileSizeLimit limit(4096);
        saved = m_split.SaveBreakIntoLog(36000, Break({NewItem("5", "New", 30)}));
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    // Here the temporary file did exist before the write failed, so the message goes on past the
    // folder to the file's name. That file must be gone afterwards.
    EXPECT_THAT(Messages.Messages[0].Text,
                HasSubstr("There was a problem writing a temporary file '" + Path("work/")));
    EXPECT_THAT(Messages.Messages[0].Text, HasSubstr("\"File too large\""));
    EXPECT_EQ(ReadFile("work/AD261214.log"), original);
    EXPECT_FALSE(m_split.LogCopyInProgress);
    EXPECT_THAT(FileHelper::ListFiles(Path("work"), "*.TMP"), IsEmpty());
}

} // namespace
