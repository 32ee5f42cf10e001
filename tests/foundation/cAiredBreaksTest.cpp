// The splits' note of what they aired, by break: read back by a program started again exactly as
// it was noted, whatever the breaks share; a file it cannot read whole is named and what it
// cannot place is left out; a note the disk does not take now is held, never lost.
#include "foundation/cAiredBreaks.h"

#include "foundation/FoundationState.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cHeldRecords.h"
#include "platform/BufferedLogWriter.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"

#include "support/TestDataRoot.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDay = 46370; // 14 December 2026

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class cAiredBreaksTest : public PlatformTest {
protected:
    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        SetNowLocal(2026, 12, 14, 11, 0, 0);
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), 6));
    }
    void TearDown() override {
        FileHelper::FailWritesForTests("");
        cHeldRecords::SetErrorSinkForTests(nullptr);
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    std::string Folder() const { return Path("Profile/AiredBreaks"); }
    std::string DayFile() const { return "Profile/AiredBreaks/2026-12-14.txt"; }

    std::vector<std::string> AppLogLinesWith(const std::string& text) const {
        std::vector<std::string> lines;
        BufferedLogWriter::FlushAll();
        const std::string log = Tools45_Common::AppLogFileName();
        std::string all;
        FileHelper::ReadWholeFile(log, all);
        std::size_t at = 0;
        while (at < all.size()) {
            const std::size_t end = all.find("\r\n", at);
            const std::string line = all.substr(at, end - at);
            if (line.find(text) != std::string::npos) {
                lines.push_back(line);
            }
            at = end == std::string::npos ? all.size() : end + 2;
        }
        return lines;
    }
};

TEST_F(cAiredBreaksTest, WhatASplitNotedIsReadBackByTheBreakItBelongsTo) {
    // 10:00 and 10:30 share their carts; 10:30 was fired early, at 10:29:46, and its first
    // items played while the clock still stood before its time.
    const SDate ten{kDay, 36000.0f};
    const SDate halfPast{kDay, 37800.0f};
    {
        cAiredBreaks aired(Folder());
        aired.NoteBegan(1, ten);
        aired.NotePlayed(1, ten, 1);
        aired.NotePlayed(1, ten, 2);
        aired.NoteBegan(2, ten);
        SetNowLocal(2026, 12, 14, 10, 29, 46);
        aired.NoteBegan(1, halfPast);
        aired.NotePlayed(1, halfPast, 1);
        aired.NoteNamed(SDate{kDay, 39600.0f});
    }
    // A program started again: nothing of it in memory.
    cAiredBreaks again(Folder());
    EXPECT_TRUE(again.Began(ten));
    EXPECT_TRUE(again.Began(1, ten));
    EXPECT_TRUE(again.Began(2, ten));
    EXPECT_THAT(again.Played(1, ten), ElementsAre(1, 2));
    EXPECT_TRUE(again.Played(2, ten).empty());
    EXPECT_TRUE(again.Began(halfPast));
    EXPECT_FALSE(again.Began(2, halfPast));
    EXPECT_THAT(again.Played(1, halfPast), ElementsAre(1));
    EXPECT_FALSE(again.Named(halfPast));
    EXPECT_TRUE(again.Named(SDate{kDay, 39600.0f}));
    // Neither the break before nor after, nor another day's break of the same time.
    EXPECT_FALSE(again.Began(SDate{kDay, 35999.99f}));
    EXPECT_FALSE(again.Began(SDate{kDay, 36000.01f}));
    EXPECT_FALSE(again.Began(SDate{kDay + 1, 36000.0f}));
    EXPECT_TRUE(again.DayKept(kDay));
    EXPECT_FALSE(again.DayKept(kDay - 1));
    EXPECT_EQ(again.DayProblem(kDay), "");
    EXPECT_EQ(ReadFile(DayFile()).substr(0, 32), std::string(cAiredBreaks::FileHeader) + "\r\n");
}

TEST_F(cAiredBreaksTest, WhoLeftABreakOutIsReadBackUntilAPlayOfItBeginsAgain) {
    const SDate ten{kDay, 36000.0f};
    const SDate halfPast{kDay, 37800.0f};
    const SDate eleven{kDay, 39600.0f};
    {
        cAiredBreaks aired(Folder());
        // 10:00 dumped by a master after its first item; 10:30 passed over by the operator.
        aired.NoteBegan(1, ten);
        aired.NotePlayed(1, ten, 1);
        aired.NoteLeftOut(ten, cAiredBreaks::By::Master);
        aired.NoteLeftOut(halfPast, cAiredBreaks::By::Operator);
        // 11:00 left out by an input line and named, then played again: a play like any other.
        aired.NoteLeftOut(eleven, cAiredBreaks::By::InputLine);
        aired.NoteNamed(eleven);
        aired.NoteBegan(2, eleven);
        EXPECT_EQ(aired.LeftOutBy(ten), cAiredBreaks::By::Master);
        EXPECT_EQ(aired.LeftOutBy(eleven), cAiredBreaks::By::None);
        EXPECT_FALSE(aired.Named(eleven));
    }
    EXPECT_THAT(ReadFile(DayFile()), HasSubstr("\r\nL\t36000\tmaster;\r\n"));
    cAiredBreaks again(Folder());
    EXPECT_EQ(again.LeftOutBy(ten), cAiredBreaks::By::Master);
    EXPECT_THAT(again.Played(1, ten), ElementsAre(1));
    EXPECT_EQ(again.LeftOutBy(halfPast), cAiredBreaks::By::Operator);
    EXPECT_FALSE(again.Began(halfPast));
    EXPECT_EQ(again.LeftOutBy(eleven), cAiredBreaks::By::None);
    EXPECT_FALSE(again.Named(eleven));
    EXPECT_TRUE(again.Began(2, eleven));
    EXPECT_EQ(again.LeftOutBy(SDate{kDay, 36000.01f}), cAiredBreaks::By::None);
    EXPECT_EQ(again.DayProblem(kDay), "");

    // Every source is written as a word that reads back as itself.
    for (const cAiredBreaks::By by :
         {cAiredBreaks::By::Operator, cAiredBreaks::By::Master, cAiredBreaks::By::Slave,
          cAiredBreaks::By::StationPlayout, cAiredBreaks::By::SerialMaster, cAiredBreaks::By::RemoteControl,
          cAiredBreaks::By::InputLine}) {
        cAiredBreaks::By read = cAiredBreaks::By::None;
        EXPECT_TRUE(cAiredBreaks::ByFromWord(cAiredBreaks::ByWord(by), read)) << cAiredBreaks::ByWord(by);
        EXPECT_EQ(read, by);
    }
}

TEST_F(cAiredBreaksTest, EveryTimeOfTheDayReadsBackAsTheVerySameSingle) {
    // Times whose nearest single seven digits do not name, the day's ends, and times whose
    // shortest text is an exponent's (a note must never hold a line it cannot read back).
    const std::vector<float> times = {0.0f,      0.01f,      3599.99f,
                                      36000.01f, 43199.995f, 72000.3f,
                                      86399.9f,  86399.99f,  std::nextafter(86400.0f, 0.0f),
                                      0.0001f,   1e-30f};
    {
        cAiredBreaks aired(Folder());
        for (const float time : times) {
            aired.NoteBegan(3, SDate{kDay, time});
        }
    }
    cAiredBreaks again(Folder());
    for (const float time : times) {
        EXPECT_TRUE(again.Began(3, SDate{kDay, time})) << time;
        EXPECT_FALSE(again.Began(3, SDate{kDay, std::nextafter(time, 90000.0f)})) << time;
    }
    EXPECT_EQ(again.DayProblem(kDay), "");
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(cAiredBreaksTest, LinesItCannotPlaceAreLeftOutNeverCreditedAndTheFileIsNamed) {
    struct Case {
        const char* Line;
    };
    // Each of these, alone among good lines, must credit nothing to any break.
    const std::vector<Case> bad = {
        {"P\t1\tinf\t2;"},
        {"P\t1\t1e9\t2;"},
        {"P\t1\t86400\t2;"},
        {"P\t1\t-1\t2;"},
        {"P\t1\tnan\t2;"},
        {"P\t13\t36000\t2;"},
        {"P\t0\t36000\t2;"},
        {"P\t1\t36000\t0;"},
        {"P\t1\t36000;"},
        {"B\t1\t36000\t4;"},
        {"P 1 36000 2;"},
        {"X\t1\t36000;"},
        {"PlayLog 1 36000"},
        {"B\t1\t3.6e4;"},
        {"P\t1\t36000\t2junk;"},
        {"B\t1\t\t36000;"},
        // Whole but for its end mark: what a write cut short leaves.
        {"P\t1\t36000\t2"},
        {"B\t1\t36000"},
        {"N\t36000"},
        {"L\t36000\tmaster"},
        // Who left it out is a word the program writes, and only that.
        {"L\t36000\tsomebody;"},
        {"L\t36000\t;"},
        {"L\t36000;"},
        {"L\t1\t36000\tmaster;"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.Line);
        const std::string text = std::string(cAiredBreaks::FileHeader) +
                                 "\r\nB\t1\t37800;\r\nP\t1\t37800\t1;\r\n" + c.Line +
                                 "\r\nP\t1\t37800\t2;\r\n";
        WriteFile(DayFile(), text);
        Messages.CloseNotices();
        Messages.Messages.clear();
        cAiredBreaks aired(Folder());
        EXPECT_FALSE(aired.Began(SDate{kDay, 36000.0f}));
        EXPECT_FALSE(aired.Began(SDate{kDay, 86399.99f}));
        EXPECT_THAT(aired.Played(1, SDate{kDay, 37800.0f}), ElementsAre(1, 2));
        EXPECT_THAT(aired.DayProblem(kDay), HasSubstr("1 line of it is not a note of this program"));
        ASSERT_EQ(Messages.Messages.size(), 1u);
        EXPECT_FALSE(Messages.Messages[0].Modal);
        EXPECT_EQ(Messages.Messages[0].Cause, cAiredBreaks::NoticeCause);
        EXPECT_THAT(Messages.Messages[0].Text, HasSubstr(Path(DayFile())));
    }
    EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), bad.size());
}

TEST_F(cAiredBreaksTest, ALastLineCutShortAndAForeignFileAreNamed) {
    // A note cut short by a stop mid-write: the lines before it count.
    WriteFile(DayFile(),
              std::string(cAiredBreaks::FileHeader) + "\r\nB\t2\t36000;\r\nP\t2\t36000\t1;\r\nP\t2\t36");
    cAiredBreaks torn(Folder());
    EXPECT_THAT(torn.Played(2, SDate{kDay, 36000.0f}), ElementsAre(1));
    EXPECT_FALSE(torn.Began(SDate{kDay, 36.0f}));
    EXPECT_THAT(torn.DayProblem(kDay), HasSubstr("1 line of it is not a note"));

    // Another program's file in its place: nothing of it is read.
    WriteFile(DayFile(), "#Software: Lumora Playout\r\nB\t2\t36000;\r\n");
    cAiredBreaks foreign(Folder());
    EXPECT_FALSE(foreign.Began(SDate{kDay, 36000.0f}));
    EXPECT_THAT(foreign.DayProblem(kDay), HasSubstr("does not begin with"));
    EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), 2u);

    // A day with no file is a day with nothing aired, and nothing is wrong with it.
    Messages.Messages.clear();
    cAiredBreaks none(Folder());
    EXPECT_FALSE(none.Began(SDate{kDay + 1, 36000.0f}));
    EXPECT_EQ(none.DayProblem(kDay + 1), "");
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(cAiredBreaksTest, AFileTakenAwayWhileOpenIsMadeAgainAndACutLastLineIsEnded) {
    cAiredBreaks aired(Folder());
    aired.NoteBegan(1, SDate{kDay, 36000.0f});
    ASSERT_EQ(std::remove(Path(DayFile()).c_str()), 0);
    aired.NotePlayed(1, SDate{kDay, 36000.0f}, 1);
    EXPECT_EQ(ReadFile(DayFile()), std::string(cAiredBreaks::FileHeader) + "\r\nP\t1\t36000\t1;\r\n");

    // A stop in the middle of a write left half a line: the next note starts on its own line.
    WriteFile(DayFile(), std::string(cAiredBreaks::FileHeader) + "\r\nB\t2\t360");
    cAiredBreaks again(Folder());
    again.NoteBegan(2, SDate{kDay, 36000.0f});
    EXPECT_EQ(ReadFile(DayFile()),
              std::string(cAiredBreaks::FileHeader) + "\r\nB\t2\t360\r\nB\t2\t36000;\r\n");
    cAiredBreaks read(Folder());
    EXPECT_TRUE(read.Began(2, SDate{kDay, 36000.0f}));
    EXPECT_FALSE(read.Began(SDate{kDay, 360.0f}));
}

TEST_F(cAiredBreaksTest, ANoteTheDiskDoesNotTakeIsHeldAndWrittenInOrderWhenItDoes) {
    std::vector<std::string> errors;
    cHeldRecords::SetErrorSinkForTests([&](const std::string& line) { errors.push_back(line); });
    cAiredBreaks aired(Folder());
    aired.NoteBegan(1, SDate{kDay, 36000.0f});
    FileHelper::FailWritesForTests("AiredBreaks");
    aired.NotePlayed(1, SDate{kDay, 36000.0f}, 1);
    aired.NotePlayed(1, SDate{kDay, 36000.0f}, 2);
    // This run knows it all the same.
    EXPECT_THAT(aired.Played(1, SDate{kDay, 36000.0f}), ElementsAre(1, 2));
    EXPECT_FALSE(errors.empty());
    FileHelper::FailWritesForTests("");
    aired.NotePlayed(1, SDate{kDay, 36000.0f}, 3);
    EXPECT_EQ(ReadFile(DayFile()),
              std::string(cAiredBreaks::FileHeader) +
                  "\r\nB\t1\t36000;\r\nP\t1\t36000\t1;\r\nP\t1\t36000\t2;\r\nP\t1\t36000\t3;\r\n");
}

} // namespace
