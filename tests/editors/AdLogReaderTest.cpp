// The advert-log viewer's rules: the rows and the time shown on each break's first row, the
// row selected at the start, which copy of the log is read, the cells, a log that cannot be
// read, and the date and hour box texts.
#include "editors/AdLogReader.h"

#include "platform/DateTimeHelper.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"
#include "support/TestDataRoot.h"
#include "support/Unprivileged.h"

#include <QLocale>

#include <gmock/gmock.h>

#include <cerrno>
#include <unistd.h>

namespace {

using ::testing::ElementsAre;

const int32_t kDay = DateTimeHelper::DayFromYMD(2026, 12, 15); // a Tuesday

// A standard line; notes are put in as a scheduler writes them, already URL-encoded.
std::string Line(float seconds, const std::string& cart, const std::string& title = "Advert",
                 const std::string& encodedNotes = "") {
    // The notes stand last on the line, so a one-letter note is written first and that letter is
    // then replaced by the encoded text. This breaks if a field ever follows the notes.
    std::string line = AdvertLog_FN::MakeLogLineAtTime(seconds, "", cart, title, "REF-" + cart, 30, false,
                                                       encodedNotes.empty() ? "" : "x", 1);
    if (!encodedNotes.empty()) {
        line = line.substr(0, line.size() - 1) + encodedNotes;
    }
    return line;
}

// Sets up a split with separate source and work folders under the test root. Tests write logs into
// either one under the name the split itself gives, then compare what Reader makes of them.
class AdLogReaderTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Captions and date texts hold English month and weekday names, which must not depend on
        // the machine's locale. TearDown sets the C locale again, because the default is shared by
        // the whole process.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        Split.LogSourceDirectoryRaw = Path("source");
        Split.LogDestinationDirectoryRaw = Path("work");
        Split.LogFilePrefix = "AD";
        Split.LogFileDateFormat = "yymmdd";
        Split.LogFileExtension = "log";
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        PlatformTest::TearDown();
    }

    void WriteLog(const std::string& folder, const std::vector<std::string>& lines, int32_t day = kDay) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
        }
        WriteFile(folder + "/" + Split.GetLogFileName(day, false), text);
    }

    static std::vector<std::string> Times(const AdLogReader::Display& display) {
        std::vector<std::string> times;
        for (const AdLogReader::Row& row : display.Rows) {
            times.push_back(row.Time);
        }
        return times;
    }

    cSplit Split;
    AdLogReader Reader;
};

TEST_F(AdLogReaderTest, EachBreakShowsItsTimeOnItsFirstRowAndAgainAfterABlankLine) {
    // A row shows its time when that is later than the last one shown. The blank line, here three
    // spaces, clears the last one shown, so 10:00:00 comes again.
    WriteLog("work", {Line(36000, "1"), Line(36000, "2"), Line(36000, "3"), "   ", Line(36000, "4")});
    const AdLogReader::Display display = Reader.Read(Split, kDay, 0);

    EXPECT_THAT(Times(display), ElementsAre("10:00:00", "", "", "", "10:00:00"));
    const AdLogReader::Row& blank = display.Rows[3];
    EXPECT_EQ(blank.Cart + blank.Title + blank.SchedulerRef + blank.Notes, "");
    EXPECT_EQ(display.Rows[4].Cart, "4");
    // Rows are numbered from 1 here, so this is Rows[0]; 0 means that no row is selected.
    EXPECT_EQ(display.RowToSelect, 1);
    EXPECT_FALSE(display.ReadFailed);
}

TEST_F(AdLogReaderTest, AnItemLaterThanTheShownTimeShowsItsOwnAndAnEarlierOneNone) {
    // The comparison is with the last time shown, not with the line before: after 36030 is shown,
    // 36010 is earlier and the second 36030 is equal, so both stay empty, and 36031 shows again.
    WriteLog("work",
             {Line(36000, "1"), Line(36030, "2"), Line(36010, "3"), Line(36030, "4"), Line(36031, "5")});
    EXPECT_THAT(Times(Reader.Read(Split, kDay, 0)), ElementsAre("10:00:00", "10:00:30", "", "", "10:00:31"));
}

TEST_F(AdLogReaderTest, TheRowSelectedIsTheFirstShowingATimeAtOrAfterTheStart) {
    // Row 1 blank, rows 2-3 the 06:00 break, row 4 blank, row 5 07:00, row 6 blank, row 7 08:00.
    WriteLog("work", {"", Line(21600, "1"), Line(21600, "2"), "", Line(25200, "3"), "", Line(28800, "4")});
    const struct {
        // Seconds after midnight. 21601 is past the 06:00 break and the blank row 4 has no time,
        // so row 5 at 25200 is taken. 28801 is past the last break and gives 0, as does 356400,
        // which is 99 hours.
        float Start;
        int32_t Row;
    } cases[] = {{0, 2}, {21600, 2}, {21601, 5}, {25200, 5}, {25201, 7}, {28800, 7}, {28801, 0}, {356400, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Reader.Read(Split, kDay, c.Start).RowToSelect, c.Row) << c.Start;
    }
}

TEST_F(AdLogReaderTest, TheSourceCopyIsShownWhileTheWorkingCopyIsMissing) {
    WriteLog("source", {Line(36000, "77")});
    const AdLogReader::Display display = Reader.Read(Split, kDay, 0);
    EXPECT_TRUE(display.NotCopiedIn);
    EXPECT_EQ(display.Caption, "View Advert Log : Tuesday, 15 December 2026(Not copied in yet)");
    ASSERT_EQ(display.Rows.size(), 1u);
    EXPECT_EQ(display.Rows[0].Cart, "77");
}

TEST_F(AdLogReaderTest, WithBothCopiesMissingTheCaptionSaysSoAndNoRowIsShown) {
    const AdLogReader::Display display = Reader.Read(Split, kDay, 0);
    EXPECT_EQ(display.Caption, "View Advert Log : Tuesday, 15 December 2026(Not copied in yet)");
    EXPECT_TRUE(display.Rows.empty());
    EXPECT_FALSE(display.ReadFailed);
}

TEST_F(AdLogReaderTest, AnEmptyWorkingCopyShowsNothingAndTheSourceIsNotRead) {
    // A working copy of no length still counts as present. Cart 77 from the source copy would turn
    // up if the reader took empty for missing.
    WriteFile("work/" + Split.GetLogFileName(kDay, false), "");
    WriteLog("source", {Line(36000, "77")});
    const AdLogReader::Display display = Reader.Read(Split, kDay, 0);
    EXPECT_EQ(display.Caption, "View Advert Log : Tuesday, 15 December 2026");
    EXPECT_FALSE(display.NotCopiedIn);
    EXPECT_TRUE(display.Rows.empty());
}

TEST_F(AdLogReaderTest, TheCellsComeFromTheLinesFieldsWithTheSplitsCartOffset) {
    const struct {
        // The offset is added to the cart as a number, so 00123 becomes 1123 and loses its zeros.
        // With offset 0 the text stays as it is, apart from the blanks around it.
        int32_t Offset;
        std::string Cart;
        std::string Shown;
    } cases[] = {
        {1000, "00123", "1123"},
        {0, "00123", "00123"},
        {0, "  42", "42"},
        // The stretch marker is no cart number: it reads as itself, as the split reads it.
        {1000, "TSTRETCH", "TSTRETCH"},
    };
    for (const auto& c : cases) {
        Split.AudioHDOffset = c.Offset;
        WriteLog("work", {Line(36000, c.Cart, "  Spring Sale  ", "Read+live%21 %2B10%25")});
        const AdLogReader::Display display = Reader.Read(Split, kDay, 0);
        ASSERT_EQ(display.Rows.size(), 1u);
        EXPECT_EQ(display.Rows[0].Cart, c.Shown) << c.Cart << " offset " << c.Offset;
        EXPECT_EQ(display.Rows[0].Title, "Spring Sale");
        // A bare + stands for a blank and %2B for a plus sign. A decoded %2B must not be taken for
        // a bare + afterwards, or the sign before the 10 would be lost.
        EXPECT_EQ(display.Rows[0].Notes, "Read live! +10%");
        // The scheduler's reference as it wrote it, without the blanks that pad it to the
        // notes column on disk.
        EXPECT_EQ(display.Rows[0].SchedulerRef, "REF-" + c.Cart);
    }
}

TEST_F(AdLogReaderTest, LinesEndedByLfAloneOrWithoutAFinalEndReadAlike) {
    // The second line ends in CRLF, and the lone LF after it makes a blank row. The last line has
    // no end at all yet counts: 37000 seconds is 10:16:40.
    WriteFile("work/" + Split.GetLogFileName(kDay, false),
              Line(36000, "1") + "\n" + Line(36000, "2") + "\r\n\n" + Line(37000, "3"));
    EXPECT_THAT(Times(Reader.Read(Split, kDay, 0)), ElementsAre("10:00:00", "", "", "10:16:40"));
}

// A log that passed its length test and then fails: it cannot be opened, or opens only for
// writing, so that the first read fails.
class FailingReader : public AdLogReader {
public:
    bool OpenForWritingOnly = false;

protected:
    std::FILE* OpenForReading(const std::string& path) override {
        if (OpenForWritingOnly) {
            // Append mode leaves the log's content and length alone, where "wb" would empty it.
            // Reading from such a stream fails with EBADF, hence the "Bad file descriptor"
            // expected below.
            return std::fopen(path.c_str(), "ab");
        }
        errno = EACCES;
        return nullptr;
    }
};

TEST_F(AdLogReaderTest, ALogThatCannotBeOpenedOrReadShowsNoRowAndSaysWhy) {
    WriteLog("work", {Line(36000, "1"), Line(36000, "2")});
    for (const bool writingOnly : {false, true}) {
        FailingReader reader;
        reader.OpenForWritingOnly = writingOnly;
        const AdLogReader::Display display = reader.Read(Split, kDay, 0);
        EXPECT_TRUE(display.ReadFailed) << writingOnly;
        EXPECT_TRUE(display.Rows.empty());
        EXPECT_EQ(display.RowToSelect, 0);
        EXPECT_EQ(display.Error, writingOnly ? "Bad file descriptor" : "Permission denied");
        EXPECT_EQ(display.Path, Path("work/AD261215.log"));
    }
}

TEST_F(AdLogReaderTest, ALogWithoutReadPermissionIsReportedAsSuch) {
    WriteLog("work", {Line(36000, "1")});
    // Mode 0 does not stop root from reading, so the read has to run without privileges even when
    // the tests run as root.
    ASSERT_EQ(::chmod(Path("work/AD261215.log").c_str(), 0), 0);
    const std::string outcome = RunUnprivileged(
        [this] {
            const AdLogReader::Display display = Reader.Read(Split, kDay, 0);
            return std::string(display.ReadFailed ? "failed: " : "read: ") + display.Error;
        },
        Root());
    EXPECT_EQ(outcome, "failed: Permission denied");
}

TEST_F(AdLogReaderTest, TheDateBoxShowsDayAndFullMonthAndTakesAFixedListOfForms) {
    EXPECT_EQ(AdLogReader::DateBoxText(kDay), "15 December 2026");
    EXPECT_EQ(AdLogReader::DateBoxText(DateTimeHelper::DayFromYMD(2027, 1, 5)), "05 January 2027");
    EXPECT_EQ(AdLogReader::WeekdayText(kDay), "Tuesday");

    const struct {
        const char* Text;
        // kDay + 21 is 5 January 2027: 16 days to the end of December and 5 more. A two-digit 26
        // is read as 2026.
        int32_t Day;
    } accepted[] = {{"15 December 2026", kDay},
                    {" 5 January 2027 ", kDay + 21},
                    {"15/12/2026", kDay},
                    {"15/12/26", kDay},
                    // Only month first gives a day: it is read so, whatever the locale's order.
                    {"12/15/2026", kDay},
                    {"Tuesday, 15 December 2026", kDay},
                    {"2026-12-15", kDay}};
    for (const auto& c : accepted) {
        int32_t day = 0;
        EXPECT_TRUE(AdLogReader::ParseDateBox(c.Text, day)) << c.Text;
        EXPECT_EQ(day, c.Day) << c.Text;
    }
    // Refused are texts without a year and days that do not exist. 2026-13-01 is not tried again
    // with month and day swapped, unlike 12/15/2026 above.
    for (const char* text : {"", "tomorrow", "31 February 2026", "15 Dec", "15/12", "2026-13-01"}) {
        int32_t day = -1;
        EXPECT_FALSE(AdLogReader::ParseDateBox(text, day)) << text;
    }
}

TEST_F(AdLogReaderTest, TheHourBoxShowsWholeHoursAfterADisplayAndTwoDigitsAfterThePicker) {
    const struct {
        // The hour is cut, not rounded: 26999 is one second before 08:00 and still gives 7.
        float Seconds;
        const char* Display;
        const char* Picked;
    } cases[] = {
        {0, "0", "00"}, {25200, "7", "07"}, {26999, "7", "07"}, {46800, "13", "13"}, {356400, "99", "99"}};
    for (const auto& c : cases) {
        EXPECT_EQ(AdLogReader::HourText(c.Seconds), c.Display) << c.Seconds;
        EXPECT_EQ(AdLogReader::PickedHourText(c.Seconds), c.Picked) << c.Seconds;
    }
    // HourBoxSeconds goes the other way, 7 * 3600 = 25200, and takes an empty box as hour 0. These
    // whole seconds are exact in a float, so comparing for equality holds.
    EXPECT_EQ(AdLogReader::HourBoxSeconds("07"), 25200.0f);
    EXPECT_EQ(AdLogReader::HourBoxSeconds("99"), 356400.0f);
    EXPECT_EQ(AdLogReader::HourBoxSeconds(""), 0.0f);
}

} // namespace
