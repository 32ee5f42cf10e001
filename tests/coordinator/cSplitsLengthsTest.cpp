// Tests of break lengths across splits: one break, a date-time range (list and XML
// document) and the largest break at a time of day.
#include "coordinator/cSplits.h"

#include "CoordinatorTest.h"
#include "coordinator/BreakLengthsJob.h"
#include "foundation/twGeneral.h"

#include <gtest/gtest.h>

namespace {

constexpr float kTen = 36000;        // 10:00:00
constexpr float kTenThirty = 37800;  // 10:30:00
constexpr float kEleven = 39600;     // 11:00:00
constexpr float kNoon = 43200;       // 12:00:00
constexpr float kNoonAndOne = 43201; // 12:00:01

class cSplitsLengthsTest : public CoordinatorTest {
protected:
    void SetUp() override {
        CoordinatorTest::SetUp();
        AddCart("L10", "Ten", 10);
        AddCart("L15", "Fifteen", 15);
        AddCart("L20", "Twenty", 20);
        AddCart("L25", "Twenty-five", 25);
        AddCart("L30", "Thirty", 30);
    }

    // The same logs for the test day (opened by every split) and the next day (read from
    // the files): at 10:00 splits 1 and 2 (30 and 40 s), at 10:30 all three (20 s each), at
    // 11:00 split 3 alone (15 s), at 12:00:00 all three (10 s), at 12:00:01 split 1 (25 s).
    void WriteRangeLogs() {
        const std::string noon = Line(kNoon, "L10");
        for (const int32_t day : {kDay, kDay + 1}) {
            WriteLog(1, day, Line(kTen, "L30") + Line(kTenThirty, "L20") + noon + Line(kNoonAndOne, "L25"));
            WriteLog(2, day, Line(kTen, "L20") + Line(kTen, "L20") + Line(kTenThirty, "L20") + noon);
            WriteLog(3, day, Line(kTenThirty, "L20") + Line(kEleven, "L15") + noon);
        }
    }

    // Empties the test day's log files after the splits have read them: the open day must be
    // answered from the splits' loaded breaks, never from the files.
    void EmptyFilesOfOpenDay(int16_t count) {
        for (int16_t n = 1; n <= count; ++n) {
            WriteFile(SourceLog(n, kDay), "");
            WriteFile(WorkingLog(n, kDay), "");
        }
    }

    static double DateOf(int32_t day, float seconds) {
        return DateTimeHelper::SDToDate(DateTimeHelper::MakeSD(day, seconds));
    }

    // The range as "date-time shortest longest priority" texts.
    static std::vector<std::string> Texts(const BreakLengthRangePtr& range) {
        std::vector<std::string> texts;
        for (const BreakLengthRangeEntry& entry : *range) {
            texts.push_back(
                twGeneral::FormatISODateTime(DateTimeHelper::DateToSD(entry.BreakDate), true, true) + " " +
                GeneralHelper::SingleToText(entry.ShortestLength) + " " +
                GeneralHelper::SingleToText(entry.LongestLength) + " " +
                GeneralHelper::SingleToText(entry.PriorityLength));
        }
        return texts;
    }
};

TEST_F(cSplitsLengthsTest, ShortestIsTheLeastOverAllSplitsWhateverTheirOrder) {
    ConfigureSplits(3);
    // One break time per case; a split whose length is 0 has no break then.
    const struct {
        float time;
        float lengths[3];
        float shortest;
        float longest;
    } cases[] = {
        {kTen, {30, 0, 40}, 0, 40},    {kTenThirty, {30, 40, 0}, 0, 40}, {kEleven, {30, 25, 40}, 25, 40},
        {kNoon, {20, 20, 20}, 20, 20}, {kNoonAndOne, {0, 0, 0}, 0, 0},
    };
    for (const int32_t day : {kDay, kDay + 1}) {
        for (int16_t split = 1; split <= 3; ++split) {
            std::string lines;
            for (const auto& c : cases) {
                const float length = c.lengths[split - 1];
                // 40 s is two carts of 20 s in one break.
                if (length == 40) {
                    lines += Line(c.time, "L20") + Line(c.time, "L20");
                } else if (length > 0) {
                    lines += Line(c.time, "L" + GeneralHelper::SingleToText(length));
                }
            }
            WriteLog(split, day, lines);
        }
    }
    LoadProfile();
    EmptyFilesOfOpenDay(3);

    // The test day is open in every split; the next day is read from the log files.
    for (const int32_t day : {kDay, kDay + 1}) {
        for (const auto& c : cases) {
            SDate when = DateTimeHelper::MakeSD(day, c.time);
            float shortest = -5;
            float longest = -5;
            float priority = -5;
            ASSERT_TRUE(Coordinator().GetBreakLengths(when, shortest, longest, priority));
            EXPECT_EQ(shortest, c.shortest) << day << " " << c.time;
            EXPECT_EQ(longest, c.longest) << day << " " << c.time;
            EXPECT_EQ(priority, -1) << day << " " << c.time;
        }
    }
}

TEST_F(cSplitsLengthsTest, BreakLengthsRefuseWithoutProfileOrDate) {
    SDate when = DateTimeHelper::MakeSD(kDay, kTen);
    float shortest = -5;
    float longest = -5;
    float priority = -5;
    EXPECT_FALSE(Coordinator().GetBreakLengths(when, shortest, longest, priority));
    EXPECT_TRUE(Traced("Start GetBreakLengths:2026-12-14 10:00:00"));
    EXPECT_TRUE(Traced("Exit : No Splits Profile loaded"));

    ConfigureSplits(1);
    LoadProfile();
    SDate noDay = DateTimeHelper::MakeSD(0, kTen);
    EXPECT_FALSE(Coordinator().GetBreakLengths(noDay, shortest, longest, priority));
    EXPECT_TRUE(Traced("Exit : Invalid Date"));
    EXPECT_FALSE(Traced("Finish GetBreakLengths"));
}

TEST_F(cSplitsLengthsTest, RangeMergesTheSplitsBreaksUpToTheEndOfTheWindow) {
    ConfigureSplits(3);
    WriteRangeLogs();
    LoadProfile();
    EmptyFilesOfOpenDay(3);

    // Split 2's two lines at 10:00 are one break of 40 s. The break at 12:00:01 lies past
    // the window and is left out, whether the day is open or read from its file.
    for (const int32_t day : {kDay, kDay + 1}) {
        SDate start = DateTimeHelper::MakeSD(day, kTen);
        SDate end = DateTimeHelper::MakeSD(day, kNoon);
        const BreakLengthRangePtr range = Coordinator().GetBreakLengthsRange(start, end);
        ASSERT_NE(range, nullptr);
        const std::string date = day == kDay ? "2026-12-14" : "2026-12-15";
        EXPECT_EQ(Texts(range), (std::vector<std::string>{
                                    date + "T10:00:00Z 0 40 40",
                                    date + "T10:30:00Z 20 20 20",
                                    date + "T11:00:00Z 0 15 15",
                                    date + "T12:00:00Z 10 10 10",
                                }))
            << day;
        ASSERT_EQ(range->size(), 4u);
        EXPECT_EQ((*range)[0].BreakDate, DateOf(day, kTen));
    }
    EXPECT_TRUE(Traced("Start GetBreakLengthsRange:2026-12-14 10:00:00 to 2026-12-14 12:00:00"));
    EXPECT_TRUE(Traced("Finish GetBreakLengthsRange"));
}

// Worked out a step at a time, as a peer's question is, the range reads a log that changed
// under a half-read day again from its start: the answer is the new file's, nothing of the old.
TEST_F(cSplitsLengthsTest, ARangeInStepsReadsALogThatChangedMidwayAgain) {
    ConfigureSplits(1);
    WriteRangeLogs();
    LoadProfile();
    // The next day's working copy is made beside the playout thread once the profile is in.
    FinishLogReads();
    SDate start = DateTimeHelper::MakeSD(kDay + 1, kTen);
    SDate end = DateTimeHelper::MakeSD(kDay + 1, kNoon);

    const std::unique_ptr<BreakLengthsJob> job = BreakLengthsJob::OfRange(Coordinator(), start, end);
    EXPECT_FALSE(job->Step(std::chrono::nanoseconds(0))); // the folders
    EXPECT_FALSE(job->Step(std::chrono::nanoseconds(0))); // the first break of the day's file
    // The next day's working copy, made after the profile was loaded, is what is read.
    WriteFile(WorkingLog(1, kDay + 1), Line(kTen, "L15") + Line(kEleven, "L25") + Line(kEleven, "L10"));
    job->RunToEnd();
    ASSERT_NE(job->Result(), nullptr);
    EXPECT_EQ(Texts(job->Result()), (std::vector<std::string>{
                                        "2026-12-15T10:00:00Z 15 15 15",
                                        "2026-12-15T11:00:00Z 35 35 35",
                                    }));
    EXPECT_EQ(Texts(job->Result()), Texts(Coordinator().GetBreakLengthsRange(start, end)));
}

TEST_F(cSplitsLengthsTest, RangeOverTwoDaysStartsAndEndsWithinTheirDays) {
    ConfigureSplits(3);
    WriteRangeLogs();
    LoadProfile();

    SDate start = DateTimeHelper::MakeSD(kDay, kEleven);
    SDate end = DateTimeHelper::MakeSD(kDay + 1, kTenThirty);
    EXPECT_EQ(Texts(Coordinator().GetBreakLengthsRange(start, end)), (std::vector<std::string>{
                                                                         "2026-12-14T11:00:00Z 0 15 15",
                                                                         "2026-12-14T12:00:00Z 10 10 10",
                                                                         "2026-12-14T12:00:01Z 0 25 25",
                                                                         "2026-12-15T10:00:00Z 0 40 40",
                                                                         "2026-12-15T10:30:00Z 20 20 20",
                                                                     }));
}

TEST_F(cSplitsLengthsTest, RangeDocumentLeavesOutEqualLengthsAndNeverWritesPriority) {
    ConfigureSplits(3);
    WriteRangeLogs();
    LoadProfile();

    SDate start = DateTimeHelper::MakeSD(kDay, kTen);
    SDate end = DateTimeHelper::MakeSD(kDay, kNoon);
    EXPECT_EQ(Coordinator().GetBreakLengthsRangeXML(start, end),
              "<logBreaksRange start=\"2026-12-14T10:00:00Z\" end=\"2026-12-14T12:00:00Z\">"
              "<break><itemDate>2026-12-14T10:00:00Z</itemDate>"
              "<itemLength><shortest>0</shortest><longest>40</longest></itemLength></break>"
              "<break><itemDate>2026-12-14T10:30:00Z</itemDate>"
              "<itemLength><shortest>20</shortest></itemLength></break>"
              "<break><itemDate>2026-12-14T11:00:00Z</itemDate>"
              "<itemLength><shortest>0</shortest><longest>15</longest></itemLength></break>"
              "<break><itemDate>2026-12-14T12:00:00Z</itemDate>"
              "<itemLength><shortest>10</shortest></itemLength></break>"
              "</logBreaksRange>");
}

TEST_F(cSplitsLengthsTest, RangeWithoutBreaksIsAnEmptyDocument) {
    ConfigureSplits(2);
    WriteRangeLogs();
    LoadProfile();

    SDate start = DateTimeHelper::MakeSD(kDay, 0);
    SDate end = DateTimeHelper::MakeSD(kDay, 3599);
    EXPECT_EQ(
        Coordinator().GetBreakLengthsRangeXML(start, end),
        "<logBreaksRange start=\"2026-12-14T00:00:00Z\" end=\"2026-12-14T00:59:59Z\"></logBreaksRange>");
}

TEST_F(cSplitsLengthsTest, InvalidRangesGiveNothing) {
    SDate start = DateTimeHelper::MakeSD(kDay, kTen);
    SDate end = DateTimeHelper::MakeSD(kDay, kNoon);
    EXPECT_EQ(Coordinator().GetBreakLengthsRange(start, end), nullptr);
    EXPECT_EQ(Coordinator().GetBreakLengthsRangeXML(start, end), "");
    EXPECT_TRUE(Traced("Exit : No Splits Profile loaded"));

    ConfigureSplits(2);
    LoadProfile();
    const struct {
        SDate start;
        SDate end;
    } cases[] = {
        {DateTimeHelper::MakeSD(kDay, kTen), DateTimeHelper::MakeSD(kDay - 1, kNoon)},
        {DateTimeHelper::MakeSD(0, kTen), DateTimeHelper::MakeSD(kDay, kNoon)},
        {DateTimeHelper::MakeSD(-3, kTen), DateTimeHelper::MakeSD(kDay, kNoon)},
    };
    for (auto c : cases) {
        ClearRecords();
        EXPECT_EQ(Coordinator().GetBreakLengthsRange(c.start, c.end), nullptr)
            << c.start.Day << " " << c.end.Day;
        EXPECT_TRUE(Traced("Exit as not valid date range")) << c.start.Day << " " << c.end.Day;
        EXPECT_EQ(Coordinator().GetBreakLengthsRangeXML(c.start, c.end), "");
    }
}

TEST_F(cSplitsLengthsTest, RangeOfAProfileWithoutSplitsGivesNothing) {
    ConfigureSplits(0);
    LoadProfile(0);
    SDate start = DateTimeHelper::MakeSD(kDay, kTen);
    SDate end = DateTimeHelper::MakeSD(kDay, kNoon);
    EXPECT_EQ(Coordinator().GetBreakLengthsRange(start, end), nullptr);
    EXPECT_TRUE(Traced("Exit as No Splits Loaded"));
}

TEST_F(cSplitsLengthsTest, RangeFromAFileReadsOnPastABreakOfOtherChains) {
    ConfigureSplits(1);
    const auto line = [](float time, const std::string& chain, const std::string& cart) {
        return AdvertLog_FN::MakeLogLineAtTime(time, chain, cart, "T", "REF", 30, false, "", 0) + "\r\n";
    };
    WriteLog(1, kDay, "");
    WriteLog(1, kDay + 1,
             line(kTen, "B", "L30") + line(kTenThirty, "A", "L20") + line(kTenThirty, "B", "L30") +
                 line(kEleven, "B", "L10") + line(kNoon, "A", "L15"));
    LoadProfile();
    SplitAt(1).TXChainCode = "A";

    SDate start = DateTimeHelper::MakeSD(kDay + 1, kTen);
    SDate end = DateTimeHelper::MakeSD(kDay + 1, kNoon);
    EXPECT_EQ(Texts(Coordinator().GetBreakLengthsRange(start, end)), (std::vector<std::string>{
                                                                         "2026-12-15T10:30:00Z 20 20 20",
                                                                         "2026-12-15T12:00:00Z 15 15 15",
                                                                     }));
}

TEST_F(cSplitsLengthsTest, AnEmptyWorkingLogMeansNoBreaksThatDay) {
    ConfigureSplits(1);
    WriteLog(1, kDay + 2, Line(kTen, "L30"));
    LoadProfile();
    SDate start = DateTimeHelper::MakeSD(kDay + 2, 0);
    SDate end = DateTimeHelper::MakeSD(kDay + 2, 86399);
    EXPECT_EQ(Texts(Coordinator().GetBreakLengthsRange(start, end)),
              (std::vector<std::string>{"2026-12-16T10:00:00Z 30 30 30"}));

    WriteFile(WorkingLog(1, kDay + 2), "");
    EXPECT_TRUE(Coordinator().GetBreakLengthsRange(start, end)->empty());
}

TEST_F(cSplitsLengthsTest, LargestBreakIsTheFirstSplitsBreakWithTheMostItems) {
    ConfigureSplits(3);
    const auto lines = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += Line(kTen, "L10");
        }
        return text;
    };
    WriteLog(1, kDay, lines(3));
    WriteLog(2, kDay, lines(5) + Line(kEleven, "L10"));
    WriteLog(3, kDay, lines(5));
    LoadProfile();

    float time = kTen;
    const ItemListPtr largest = Coordinator().GetLargestBreak(time);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest->Count(), 5);
    // The split's own list, not a copy.
    EXPECT_EQ(largest, SplitAt(2).GetBreak(SplitAt(2).GetBreakIndexByTime(kTen), 0, true));

    float onlyInSplit2 = kEleven;
    EXPECT_EQ(Coordinator().GetLargestBreak(onlyInSplit2), SplitAt(2).GetBreak(2, 0, true));
    float none = kTenThirty;
    EXPECT_EQ(Coordinator().GetLargestBreak(none), nullptr);
}

} // namespace
