// The splits' note of what they aired, by break: read back by a program started again exactly as
// it was noted, whatever the breaks share; a file it cannot read whole is named and what it
// cannot place is left out; a note the disk does not take now is held, never lost; and nothing
// of it waits for the disk: the notes are written beside this thread, in order.
#include "foundation/cAiredBreaks.h"

#include "foundation/FoundationState.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cHeldRecords.h"
#include "platform/AppInfo.h"
#include "platform/BackgroundWriter.h"
#include "platform/BufferedLogWriter.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"

#include "support/FifoInPlace.h"
#include "support/TestDataRoot.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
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
    // The name the n-th file of the day that could not be read whole is kept under.
    static std::string SetAsideFile(int n = 1) {
        return "Profile/AiredBreaks/2026-12-14.damaged" + (n == 1 ? std::string() : "-" + std::to_string(n)) +
               ".txt";
    }

    // What the note's writer was given is written, and what it handed back taken in, as the
    // program's event loop does a moment later.
    static void Written() { BackgroundWriter::SettleAllForTests(); }
    // The notices of the note's file that could not be read whole.
    std::vector<std::string> NamedFiles() const {
        std::vector<std::string> texts;
        for (const auto& message : Messages.Messages) {
            if (message.Cause == cAiredBreaks::NoticeCause) {
                texts.push_back(message.Text);
            }
        }
        return texts;
    }

    std::vector<std::string> AppLogLinesWith(const std::string& text) const {
        std::vector<std::string> lines;
        Written();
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
        aired.NoteNamed(1, SDate{kDay, 39600.0f});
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
    EXPECT_FALSE(again.Named(1, halfPast));
    EXPECT_TRUE(again.Named(1, SDate{kDay, 39600.0f}));
    EXPECT_FALSE(again.Named(2, SDate{kDay, 39600.0f}));
    // Neither the break before nor after, nor another day's break of the same time.
    EXPECT_FALSE(again.Began(SDate{kDay, 35999.99f}));
    EXPECT_FALSE(again.Began(SDate{kDay, 36000.01f}));
    EXPECT_FALSE(again.Began(SDate{kDay + 1, 36000.0f}));
    EXPECT_TRUE(again.DayKept(kDay));
    EXPECT_FALSE(again.DayKept(kDay - 1));
    EXPECT_EQ(again.DayProblem(kDay), "");
    EXPECT_EQ(ReadFile(DayFile()).substr(0, 32), std::string(cAiredBreaks::FileHeader) + "\r\n");
}

TEST_F(cAiredBreaksTest, WhoLeftASplitsPartOutIsReadBackUntilAPlayOfItBeginsAgain) {
    const SDate ten{kDay, 36000.0f};
    const SDate halfPast{kDay, 37800.0f};
    const SDate eleven{kDay, 39600.0f};
    {
        cAiredBreaks aired(Folder());
        // 10:00 dumped by a master after split 1's first item; 10:30 passed over by the operator
        // on both splits.
        aired.NoteBegan(1, ten);
        aired.NotePlayed(1, ten, 1);
        aired.NoteLeftOut(1, ten, cAiredBreaks::By::Master);
        aired.NoteLeftOut(1, halfPast, cAiredBreaks::By::Operator);
        aired.NoteLeftOut(2, halfPast, cAiredBreaks::By::Operator);
        // 11:00 left out by an input line on both and named on split 2, then played again there:
        // a play like any other on split 2, and nothing of split 1's part.
        aired.NoteLeftOut(1, eleven, cAiredBreaks::By::InputLine);
        aired.NoteLeftOut(2, eleven, cAiredBreaks::By::InputLine);
        aired.NoteNamed(2, eleven);
        aired.NoteBegan(2, eleven);
        EXPECT_EQ(aired.LeftOutBy(1, ten), cAiredBreaks::By::Master);
        EXPECT_EQ(aired.LeftOutBy(2, ten), cAiredBreaks::By::None);
        EXPECT_EQ(aired.LeftOutBy(2, eleven), cAiredBreaks::By::None);
        EXPECT_FALSE(aired.Named(2, eleven));
        EXPECT_EQ(aired.LeftOutBy(1, eleven), cAiredBreaks::By::InputLine);
    }
    EXPECT_THAT(ReadFile(DayFile()), HasSubstr("\r\nL\t1\t36000\tmaster;\r\n"));
    cAiredBreaks again(Folder());
    EXPECT_EQ(again.LeftOutBy(1, ten), cAiredBreaks::By::Master);
    EXPECT_EQ(again.LeftOutBy(2, ten), cAiredBreaks::By::None);
    EXPECT_THAT(again.Played(1, ten), ElementsAre(1));
    EXPECT_EQ(again.LeftOutBy(2, halfPast), cAiredBreaks::By::Operator);
    EXPECT_FALSE(again.Began(halfPast));
    EXPECT_EQ(again.LeftOutBy(2, eleven), cAiredBreaks::By::None);
    EXPECT_EQ(again.LeftOutBy(1, eleven), cAiredBreaks::By::InputLine);
    EXPECT_FALSE(again.Named(2, eleven));
    EXPECT_TRUE(again.Began(2, eleven));
    EXPECT_EQ(again.LeftOutBy(1, SDate{kDay, 36000.01f}), cAiredBreaks::By::None);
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
        {"Q\t1\t36000;"},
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
        {"L\t13\t36000\tmaster;"},
        {"N\t0\t36000;"},
        {"C\t1;"},
        {"K\t1\t36000;"},
        // An item played has one reference of its own at most.
        {"P\t1\t36000\t2\t00000000000000a1,00000000000000a2;"},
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
        Written();
        ASSERT_EQ(Messages.Messages.size(), 1u);
        EXPECT_FALSE(Messages.Messages[0].Modal);
        EXPECT_EQ(Messages.Messages[0].Cause, cAiredBreaks::NoticeCause);
        EXPECT_THAT(Messages.Messages[0].Text, HasSubstr(Path(DayFile())));
    }
    EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), bad.size());
}

TEST_F(cAiredBreaksTest, ALastLineCutShortAndAFileUnderAnotherHeaderAreNamedAndTheirNotesCount) {
    // A note cut short by a stop mid-write: the lines before it count.
    const std::string torn =
        std::string(cAiredBreaks::FileHeader) + "\r\nB\t2\t36000;\r\nP\t2\t36000\t1;\r\nP\t2\t36";
    WriteFile(DayFile(), torn);
    cAiredBreaks cut(Folder());
    EXPECT_THAT(cut.Played(2, SDate{kDay, 36000.0f}), ElementsAre(1));
    EXPECT_FALSE(cut.Began(SDate{kDay, 36.0f}));
    EXPECT_THAT(cut.DayProblem(kDay), HasSubstr("1 line of it is not a note"));
    EXPECT_EQ(ReadFile(SetAsideFile()), torn);

    // Another header in its place: the lines that are exactly notes of this program are its.
    const std::string foreign = "#Software: Lumora Playout\r\nB\t2\t36000;\r\nP\t2\t36000\t1;\r\n";
    WriteFile(DayFile(), foreign);
    cAiredBreaks other(Folder());
    EXPECT_THAT(other.Played(2, SDate{kDay, 36000.0f}), ElementsAre(1));
    EXPECT_THAT(other.DayProblem(kDay), HasSubstr("does not begin with"));
    EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), 2u);
    // Kept beside the first one, which is not written over.
    EXPECT_EQ(ReadFile(SetAsideFile()), torn);
    EXPECT_EQ(ReadFile(SetAsideFile(2)), foreign);

    // A day with no file is a day with nothing aired, and nothing is wrong with it; nor with an
    // empty one, as a first write the disk did not take leaves it.
    Messages.CloseNotices();
    Messages.Messages.clear();
    WriteFile("Profile/AiredBreaks/2026-12-16.txt", "");
    cAiredBreaks none(Folder());
    EXPECT_FALSE(none.Began(SDate{kDay + 1, 36000.0f}));
    EXPECT_EQ(none.DayProblem(kDay + 1), "");
    EXPECT_FALSE(none.Began(SDate{kDay + 2, 36000.0f}));
    EXPECT_EQ(none.DayProblem(kDay + 2), "");
    EXPECT_TRUE(Messages.Messages.empty());
}

// The day's file found damaged at three starts of one day, on a file system with links and on one
// without (where the damaged file is copied whole under the name it is kept as): each is kept
// under a name of its own, the first and the second never written over by the ones after.
TEST_F(cAiredBreaksTest, EachDamagedFileOfADayIsKeptUnderANameOfItsOwnWithOrWithoutLinks) {
    const SDate ten{kDay, 36000.0f};
    const SDate eleven{kDay, 39600.0f};
    const std::vector<std::string> damaged = {
        "#Lumora Net\r\nB\t1\t36000;\r\n",
        "#Software: Lumora Playout\r\nB\t2\t37800;\r\n",
        "B\t3\t39600;\r\n",
    };
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "a file system with links" : "a file system without links");
        std::vector<std::string> linksTried;
        FileHelper::SetStepHookForTests([&](std::string_view step, const std::string& path) {
            if (step != "link") {
                return 0;
            }
            linksTried.push_back(FileHelper::FileNameOf(path));
            return links ? 0 : EPERM;
        });
        std::filesystem::remove_all(Folder());
        for (const std::string& text : damaged) {
            WriteFile(DayFile(), text);
            cAiredBreaks(Folder()).Began(ten);
        }
        FileHelper::SetStepHookForTests(nullptr);
        // Each start tried the names taken by the starts before it first.
        EXPECT_THAT(linksTried, ElementsAre("2026-12-14.damaged.txt", "2026-12-14.damaged.txt",
                                            "2026-12-14.damaged-2.txt", "2026-12-14.damaged.txt",
                                            "2026-12-14.damaged-2.txt", "2026-12-14.damaged-3.txt"));
        for (std::size_t n = 0; n < damaged.size(); ++n) {
            EXPECT_EQ(ReadFile(SetAsideFile(static_cast<int>(n) + 1)), damaged[n]) << "file " << n + 1;
        }
        EXPECT_FALSE(FileHelper::FileExists(Path(SetAsideFile(4))));
        // Nothing else beside them: no copy left under a name of its own.
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            files.push_back(entry.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        EXPECT_THAT(files, ElementsAre("2026-12-14.damaged-2.txt", "2026-12-14.damaged-3.txt",
                                       "2026-12-14.damaged.txt", "2026-12-14.txt"));
        // The day goes on in a whole file, which holds what the last could be read of.
        cAiredBreaks again(Folder());
        EXPECT_TRUE(again.Began(3, eleven));
        EXPECT_EQ(again.DayProblem(kDay), "");
    }
}

// A file whose first line was damaged between two runs, each way it happens: named once, set
// aside as it is, what could be read of it counts, and the day goes on in a new file that the
// next start reads whole, so that a break fired early after the damage does not air again.
TEST_F(cAiredBreaksTest, AFileWhoseFirstLineIsDamagedIsSetAsideAndTheDayGoesOnInANewFile) {
    const SDate ten{kDay, 36000.0f};
    const SDate halfPast{kDay, 37800.0f};
    const SDate firedEarly{kDay, 39600.0f};
    // Enough notes of 10:00 to fill more than a disk block before the 10:30 break's.
    constexpr int32_t kPlaces = 400;
    std::string notes = "B\t1\t36000;\r\n";
    for (int32_t place = 1; place <= kPlaces; ++place) {
        notes += "P\t1\t36000\t" + std::to_string(place) + ";\r\n";
    }
    notes += "B\t3\t37800;\r\nP\t3\t37800\t1;\r\n";
    const std::string header = std::string(cAiredBreaks::FileHeader) + "\r\n";
    std::string zeroed = header + notes;
    std::fill_n(zeroed.begin(), 4096, '\0');
    const struct {
        const char* What;
        std::string Text;
        // Every note after the first line can still be read (a zeroed block takes the notes in it).
        bool AllRead;
    } cases[] = {
        {"cut short", header.substr(0, 12) + "\r\n" + notes, true},
        {"cut short without its line end", header.substr(0, 12) + notes, true},
        {"removed", notes, true},
        {"a power cut's zeroed first block", zeroed, false},
        {"another header", "#Lumora Network aired breaks 2\r\n" + notes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove_all(Folder());
        WriteFile(DayFile(), c.Text);
        Messages.CloseNotices();
        Messages.Messages.clear();
        const std::size_t namedBefore = AppLogLinesWith("[Code:ADT5]").size();
        std::size_t placesRead = 0;
        {
            cAiredBreaks aired(Folder());
            // What could be read counts.
            EXPECT_TRUE(aired.Began(3, halfPast));
            EXPECT_THAT(aired.Played(3, halfPast), ElementsAre(1));
            const std::vector<int32_t> places = aired.Played(1, ten);
            ASSERT_FALSE(places.empty());
            EXPECT_EQ(places.back(), kPlaces);
            if (c.AllRead) {
                EXPECT_EQ(places.size(), static_cast<std::size_t>(kPlaces));
            }
            placesRead = places.size();
            // Named once, saying where the file is kept.
            EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), namedBefore + 1);
            ASSERT_EQ(Messages.Messages.size(), 1u);
            EXPECT_THAT(Messages.Messages[0].Text, HasSubstr("It is kept as " + Path(SetAsideFile())));
            EXPECT_EQ(ReadFile(SetAsideFile()), c.Text);
            // The break a master fires early later in the day.
            aired.NoteBegan(2, firedEarly);
            aired.NotePlayed(2, firedEarly, 1);
        }
        // The next start reads the day whole, names nothing, and knows it all.
        Messages.CloseNotices();
        Messages.Messages.clear();
        cAiredBreaks again(Folder());
        EXPECT_TRUE(again.Began(2, firedEarly));
        EXPECT_THAT(again.Played(2, firedEarly), ElementsAre(1));
        EXPECT_THAT(again.Played(3, halfPast), ElementsAre(1));
        EXPECT_EQ(again.Played(1, ten).size(), placesRead);
        EXPECT_EQ(again.DayProblem(kDay), "");
        EXPECT_TRUE(Messages.Messages.empty());
        EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), namedBefore + 1);
        EXPECT_EQ(ReadFile(DayFile()).substr(0, header.size()), header);
    }
}
// The whole write that follows a damaged file's setting aside, stopped (a kill, a power cut) or
// failing (a full disk) at each of its steps, on a file system with links and on one without:
// at every instant the day's name holds a note that a start reads with every break noted, the
// damaged one until the new one is renamed over it, so that a start after the stop neither airs
// a break again nor names one that aired; and the run that met the failure writes the whole
// note, with what it noted since, once the disk takes it.
TEST_F(cAiredBreaksTest, AStopOrAFailureAtEachStepOfTheWholeWriteLeavesTheDayANoteThatHoldsEveryBreak) {
    const SDate ten{kDay, 36000.0f};
    const SDate firedEarly{kDay, 37800.0f};
    const SDate later{kDay, 39600.0f};
    const std::string damaged = "#Lumora Net\r\nB\t1\t36000;\r\nP\t1\t36000\t1;\r\nP\t1\t36000\t2;\r\n"
                                "B\t2\t36000;\r\nP\t2\t36000\t1;\r\nB\t1\t37800;\r\nP\t1\t37800\t1;\r\n";
    // What a start finds in the folder: every break that aired noted as it aired.
    const auto expectEveryBreak = [&](const std::string& folder) {
        cAiredBreaks start(folder);
        EXPECT_THAT(start.Played(1, ten), ElementsAre(1, 2));
        EXPECT_THAT(start.Played(2, ten), ElementsAre(1));
        EXPECT_TRUE(start.Began(1, firedEarly));
        EXPECT_THAT(start.Played(1, firedEarly), ElementsAre(1));
        EXPECT_FALSE(start.Named(1, ten));
        EXPECT_FALSE(start.Named(1, firedEarly));
    };
    std::vector<std::string> errors;
    cHeldRecords::SetErrorSinkForTests([&](const std::string& line) { errors.push_back(line); });
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "a file system with links" : "a file system without links");
        // The steps a start that finds the file damaged takes, counted once.
        std::vector<std::string> steps;
        const auto fileSystem = [links](std::string_view step) {
            return step == "link" && !links ? EPERM : 0;
        };
        FileHelper::SetStepHookForTests([&](std::string_view step, const std::string& path) {
            steps.push_back(std::string(step) + " " + FileHelper::FileNameOf(path));
            return fileSystem(step);
        });
        std::filesystem::remove_all(Folder());
        WriteFile(DayFile(), damaged);
        cAiredBreaks(Folder()).Began(ten);
        EXPECT_EQ(steps.front(), "link 2026-12-14.damaged.txt");
        EXPECT_EQ(steps.back(), "flush folder 2026-12-14.txt");
        // Without links the damaged file is copied whole, through a temporary file of its own.
        EXPECT_EQ(steps.size(), links ? 6u : 13u) << ::testing::PrintToString(steps);
        EXPECT_EQ(ReadFile(SetAsideFile()), damaged);
        for (std::size_t at = 0; at < steps.size(); ++at) {
            SCOPED_TRACE("at " + steps[at]);
            for (const bool stopped : {true, false}) {
                SCOPED_TRACE(stopped ? "stopped there" : "failing there");
                std::filesystem::remove_all(Path("Profile"));
                std::filesystem::remove_all(Path("Stopped"));
                WriteFile(DayFile(), damaged);
                std::size_t step = 0;
                FileHelper::SetStepHookForTests([&](std::string_view name, const std::string&) {
                    if (step++ != at) {
                        return fileSystem(name);
                    }
                    if (!stopped) {
                        return ENOSPC;
                    }
                    // The files as a stop here leaves them.
                    std::filesystem::copy(Folder(), Path("Stopped"),
                                          std::filesystem::copy_options::recursive);
                    return fileSystem(name);
                });
                cAiredBreaks aired(Folder());
                EXPECT_TRUE(aired.Began(1, firedEarly));
                // The writer has come to the step (and failed there, or gone past it).
                Written();
                if (!stopped) {
                    // The files as a stop just after the failure leaves them.
                    std::filesystem::copy(Folder(), Path("Stopped"),
                                          std::filesystem::copy_options::recursive);
                }
                expectEveryBreak(Path("Stopped"));
                // The run goes on: its next note goes in whole, or is held until the disk takes it.
                aired.NoteBegan(3, later);
                cHeldRecords::RetryAll();
                Written();
                EXPECT_TRUE(cAiredBreaks(Folder()).Began(3, later));
                expectEveryBreak(Folder());
                EXPECT_EQ(ReadFile(SetAsideFile()), damaged);
                EXPECT_FALSE(FileHelper::FileExists(Path(SetAsideFile(2))));
            }
        }
        FileHelper::SetStepHookForTests(nullptr);
    }
}

// The day's file replaced, taken away or changed under its name while this run writes it: the
// next note notices, what the file then holds counts, and the whole note goes into a new file
// (each note once), so that a break a master fired early after it is known to the next start.
TEST_F(cAiredBreaksTest, AFileReplacedUnderItsNameWhileWrittenIsNoticedAndTheWholeNoteWrittenAgain) {
    const SDate ten{kDay, 36000.0f};
    const SDate firedEarly{kDay, 37800.0f};
    const std::string header = std::string(cAiredBreaks::FileHeader) + "\r\n";
    const std::string other = "Profile/AiredBreaks/copy.txt";
    const auto renameOver = [&](const std::string& text) {
        WriteFile(other, text);
        std::filesystem::rename(Path(other), Path(DayFile()));
    };
    const struct {
        const char* What;
        // Changes the file that holds the 10:00 break's start and its first two items, given a
        // copy of it taken after the first.
        std::function<void(const std::string& copy)> Change;
        bool Damaged;
        std::string Added;
    } cases[] = {
        {"a copy renamed over it", [&](const std::string& copy) { renameOver(copy); }, false, ""},
        {"a copy whose first line is cut renamed over it",
         [&](const std::string& copy) { renameOver(copy.substr(header.size())); }, true, ""},
        {"taken away", [&](const std::string&) { std::filesystem::remove(Path(DayFile())); }, false, ""},
        {"its first line cut where it is",
         [&](const std::string&) { WriteFile(DayFile(), ReadFile(DayFile()).substr(10)); }, true, ""},
        // The same size as the file it replaces: only the file's identity tells them apart.
        {"a copy of the same size, one note changed, renamed over it",
         [&](const std::string&) {
             std::string same = ReadFile(DayFile());
             same.replace(same.find("B\t1\t"), 4, "B\t4\t");
             renameOver(same);
         },
         false, "B\t4\t36000;\r\n"},
        {"a note added by another hand",
         [&](const std::string&) { WriteFile(DayFile(), ReadFile(DayFile()) + "B\t4\t36000;\r\n"); }, false,
         "B\t4\t36000;\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove_all(Folder());
        const std::size_t namedBefore = AppLogLinesWith("[Code:ADT5]").size();
        std::string damaged;
        {
            cAiredBreaks aired(Folder());
            aired.NoteBegan(1, ten);
            aired.NotePlayed(1, ten, 1);
            const std::string copy = ReadFile(DayFile());
            aired.NotePlayed(1, ten, 2);
            Written();
            c.Change(copy);
            damaged = c.Damaged ? ReadFile(DayFile()) : "";
            aired.NoteBegan(2, firedEarly);
            aired.NotePlayed(2, firedEarly, 1);
        }
        EXPECT_EQ(ReadFile(DayFile()), header + "B\t1\t36000;\r\nP\t1\t36000\t1;\r\nP\t1\t36000\t2;\r\n" +
                                           c.Added + "B\t2\t37800;\r\nP\t2\t37800\t1;\r\n");
        cAiredBreaks again(Folder());
        EXPECT_TRUE(again.Began(2, firedEarly));
        EXPECT_THAT(again.Played(2, firedEarly), ElementsAre(1));
        EXPECT_THAT(again.Played(1, ten), ElementsAre(1, 2));
        EXPECT_EQ(again.Began(4, ten), !c.Added.empty());
        EXPECT_EQ(again.DayProblem(kDay), "");
        EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), namedBefore + (c.Damaged ? 1 : 0));
        EXPECT_EQ(FileHelper::FileExists(Path(SetAsideFile())), c.Damaged);
        if (c.Damaged) {
            EXPECT_EQ(ReadFile(SetAsideFile()), damaged);
        }
    }
}

// A FIFO under the day's name (as a file on a share that stopped answering stands there), found
// when the day is first read or put there while this run writes the note: it is no note, so it
// is named and set aside without being opened (opening it would wait for a writer that never
// comes, holding the break due), and the day goes on in a new file that the next start reads.
TEST_F(cAiredBreaksTest, AFifoUnderTheDaysNameIsNamedAndSetAsideWithoutWaiting) {
    const SDate ten{kDay, 36000.0f};
    const SDate eleven{kDay, 39600.0f};
    const std::string header = std::string(cAiredBreaks::FileHeader) + "\r\n";
    for (const bool whileWritten : {false, true}) {
        SCOPED_TRACE(whileWritten ? "put there while the note is written" : "there when the day is read");
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        Messages.CloseNotices();
        Messages.Messages.clear();
        const std::size_t namedBefore = AppLogLinesWith("[Code:ADT5]").size();
        {
            cAiredBreaks aired(Folder());
            if (whileWritten) {
                aired.NoteBegan(1, ten);
                Written();
                ASSERT_TRUE(std::filesystem::remove(Path(DayFile())));
            }
            FifoInPlace fifo(Path(DayFile()), Root());
            std::string whyNot;
            ASSERT_TRUE(fifo.Made(whyNot)) << whyNot;
            EXPECT_TRUE(fifo.EndsWithoutWaiting([&] {
                EXPECT_EQ(aired.Began(1, ten), whileWritten);
                aired.NoteBegan(2, eleven);
                aired.NotePlayed(2, eleven, 1);
            })) << "it waited on the FIFO";
            EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), namedBefore + 1);
            ASSERT_EQ(Messages.Messages.size(), 1u);
            EXPECT_THAT(
                Messages.Messages[0].Text,
                HasSubstr(": it is not a regular file (a FIFO, a device or a socket) and was not opened. "
                          "It is kept as " +
                          Path(SetAsideFile())));
            EXPECT_TRUE(FileHelper::HoldsNoRegularFile(Path(SetAsideFile())));
        }
        EXPECT_EQ(ReadFile(DayFile()),
                  header + (whileWritten ? "B\t1\t36000;\r\n" : "") + "B\t2\t39600;\r\nP\t2\t39600\t1;\r\n");
        cAiredBreaks again(Folder());
        EXPECT_EQ(again.Began(1, ten), whileWritten);
        EXPECT_THAT(again.Played(2, eleven), ElementsAre(1));
        EXPECT_EQ(again.DayProblem(kDay), "");
        EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), namedBefore + 1);
    }
}

// The note written again whole says of every break what the lines it replaces said: who left a
// break out, which breaks were named, and a play begun after those marks.
TEST_F(cAiredBreaksTest, ANoteWrittenAgainWholeKeepsEveryKindOfLine) {
    const SDate ten{kDay, 36000.0f};
    const SDate halfPast{kDay, 37800.0f};
    const SDate eleven{kDay, 39600.0f};
    const SDate noon{kDay, 43200.0f};
    {
        cAiredBreaks aired(Folder());
        aired.NoteBegan(1, ten);
        aired.NotePlayed(1, ten, 1);
        aired.NoteLeftOut(1, ten, cAiredBreaks::By::Master);
        aired.NoteNamed(2, halfPast);
        aired.NoteLeftOut(3, eleven, cAiredBreaks::By::Operator);
        aired.NoteLeftOut(1, eleven, cAiredBreaks::By::Slave);
        aired.NoteBegan(3, eleven);
        Written();
        std::filesystem::remove(Path(DayFile()));
        aired.NoteBegan(2, noon);
    }
    cAiredBreaks again(Folder());
    EXPECT_EQ(again.LeftOutBy(1, ten), cAiredBreaks::By::Master);
    EXPECT_THAT(again.Played(1, ten), ElementsAre(1));
    EXPECT_TRUE(again.Named(2, halfPast));
    EXPECT_FALSE(again.Named(1, halfPast));
    EXPECT_FALSE(again.Began(halfPast));
    EXPECT_EQ(again.LeftOutBy(3, eleven), cAiredBreaks::By::None);
    EXPECT_EQ(again.LeftOutBy(1, eleven), cAiredBreaks::By::Slave);
    EXPECT_TRUE(again.Began(3, eleven));
    EXPECT_TRUE(again.Began(2, noon));
    EXPECT_EQ(again.DayProblem(kDay), "");
}

// What a break is apart from its time is read back with it, also from a note written again
// whole, and tells where the break went when the scheduler moves it.
TEST_F(cAiredBreaksTest, WhatEachSplitsPartOfABreakIsIsReadBackAndFindsIt) {
    const SDate ten{kDay, 36000.0f};
    const SDate eleven{kDay, 39600.0f};
    const BreakReferences::Set first =
        BreakReferences::Joined({BreakReferences::HashOf("S1")}, {BreakReferences::HashOf("S2")});
    const BreakReferences::Set second{BreakReferences::HashOf("S3")};
    const BreakReferences::Set third{BreakReferences::HashOf("S4")};
    for (const bool rewritten : {false, true}) {
        std::filesystem::remove_all(Path("Profile"));
        {
            cAiredBreaks aired(Folder());
            aired.NoteBegan(1, ten, first);
            aired.NoteBegan(1, ten, first);
            aired.NoteReferences(2, ten, second);
            aired.NoteLeftOut(1, eleven, cAiredBreaks::By::Master);
            aired.NoteReferences(1, eleven, second);
            // Given other adverts since: the last kept counts.
            aired.NoteReferences(1, eleven, third);
            if (rewritten) {
                Written();
                std::filesystem::remove(Path(DayFile()));
                aired.NoteNamed(1, SDate{kDay, 43200.0f});
            }
            Written();
        }
        const std::string file = ReadFile(DayFile());
        EXPECT_EQ(std::count(file.begin(), file.end(), 'R'), 4 - (rewritten ? 1 : 0)) << file;
        cAiredBreaks again(Folder());
        EXPECT_EQ(again.References(1, ten), first) << rewritten;
        EXPECT_EQ(again.References(2, ten), second) << rewritten;
        EXPECT_TRUE(again.References(3, ten).empty()) << rewritten;
        EXPECT_EQ(again.References(1, eleven), third) << rewritten;
        EXPECT_TRUE(again.Began(1, ten)) << rewritten;
        EXPECT_EQ(again.LeftOutBy(1, eleven), cAiredBreaks::By::Master) << rewritten;
        EXPECT_THAT(again.TimesKeeping(1, kDay, {BreakReferences::HashOf("S2")}), ElementsAre(36000.0f));
        EXPECT_THAT(again.TimesKeeping(1, kDay, first), ElementsAre(36000.0f));
        EXPECT_THAT(again.TimesKeeping(1, kDay, third), ElementsAre(39600.0f));
        EXPECT_TRUE(again.TimesKeeping(1, kDay, second).empty()) << "no longer split 1's 11:00";
        EXPECT_THAT(again.TimesKeeping(2, kDay, second), ElementsAre(36000.0f));
        EXPECT_TRUE(again.TimesKeeping(1, kDay, {}).empty());
        EXPECT_EQ(again.DayProblem(kDay), "") << rewritten;
    }
}

// The items that aired on a split are known there by their references, whatever becomes of the
// part they aired in: another break put at its time keeps them aired, a cue back before the time
// takes back only its own, and a note written again whole says the same; another split's items
// are its own.
TEST_F(cAiredBreaksTest, TheItemsThatAiredOnASplitAreKnownByTheirReferencesAlsoWrittenAgainWhole) {
    const SDate ten{kDay, 36000.0f};
    const SDate eleven{kDay, 39600.0f};
    const uint64_t a = BreakReferences::HashOf("A");
    const uint64_t b = BreakReferences::HashOf("B");
    const uint64_t c = BreakReferences::HashOf("C");
    const uint64_t d = BreakReferences::HashOf("D");
    const BreakReferences::Set ab = BreakReferences::Joined({a}, {b});
    for (const bool rewritten : {false, true}) {
        SCOPED_TRACE(rewritten ? "written again whole" : "as noted");
        std::filesystem::remove_all(Path("Profile"));
        {
            cAiredBreaks aired(Folder());
            // Split 1's 10:00 (A, B) began, A played to its end; then another break (C) took 10:00.
            aired.NoteBegan(1, ten, ab);
            aired.NotePlayed(1, ten, 1, a);
            aired.NoteOtherBreak(1, ten);
            aired.NoteReferences(1, ten, {c});
            aired.NoteLeftOut(1, ten, cAiredBreaks::By::Slave);
            // Split 2's 11:00 (D) began early and was cued back before its time.
            aired.NoteBegan(2, eleven, {d});
            aired.NotePlayed(2, eleven, 1, d);
            aired.NoteCuedBack(2, eleven);
            if (rewritten) {
                Written();
                std::filesystem::remove(Path(DayFile()));
                aired.NoteBegan(3, eleven);
            }
            Written();
        }
        cAiredBreaks again(Folder());
        EXPECT_TRUE(again.KeyAired(1, kDay, a));
        EXPECT_TRUE(again.KeyAired(1, kDay, b));
        EXPECT_TRUE(again.KeyPlayed(1, kDay, a));
        EXPECT_FALSE(again.KeyPlayed(1, kDay, b)) << "began, not played to its end";
        EXPECT_FALSE(again.KeyAired(1, kDay, c));
        EXPECT_FALSE(again.KeyAired(2, kDay, a)) << "another split's item";
        EXPECT_FALSE(again.KeyAired(1, kDay + 1, a)) << "another day's";
        // The part at 10:00 is C's, left out; what A and B's part was is gone from it.
        EXPECT_FALSE(again.Began(1, ten));
        EXPECT_TRUE(again.Played(1, ten).empty());
        EXPECT_EQ(again.References(1, ten), BreakReferences::Set{c});
        EXPECT_EQ(again.LeftOutBy(1, ten), cAiredBreaks::By::Slave);
        // Cued back: nothing of split 2's 11:00 counts.
        EXPECT_FALSE(again.Began(2, eleven));
        EXPECT_FALSE(again.KeyAired(2, kDay, d));
        EXPECT_FALSE(again.KeyPlayed(2, kDay, d));
        EXPECT_EQ(again.DayProblem(kDay), "");
    }
}

// What an earlier version wrote of a break applies to every split's part of it; the lines of
// one split's part to that part alone.
TEST_F(cAiredBreaksTest, AnEarlierVersionsLinesOfABreakSayItOfEverySplitsPart) {
    WriteFile(DayFile(),
              std::string(cAiredBreaks::FileHeader) +
                  "\r\nN\t36000;\r\nL\t39600\tmaster;\r\nN\t2\t43200;\r\n"
                  "L\t3\t46800\tremote;\r\nP\t1\t50400\t1\t00000000000000a1;\r\n"
                  "P\t1\t50400\t2\t00000000000000a1,00000000000000a2;\r\nC\t1;\r\nN\t0\t36000;\r\n");
    cAiredBreaks aired(Folder());
    for (int16_t split = 1; split <= 3; ++split) {
        EXPECT_TRUE(aired.Named(split, SDate{kDay, 36000.0f})) << split;
        EXPECT_EQ(aired.LeftOutBy(split, SDate{kDay, 39600.0f}), cAiredBreaks::By::Master) << split;
        EXPECT_EQ(aired.Named(split, SDate{kDay, 43200.0f}), split == 2) << split;
        EXPECT_EQ(aired.LeftOutBy(split, SDate{kDay, 46800.0f}) == cAiredBreaks::By::RemoteControl,
                  split == 3)
            << split;
    }
    EXPECT_TRUE(aired.KeyPlayed(1, kDay, 0xa1));
    EXPECT_THAT(aired.Played(1, SDate{kDay, 50400.0f}), ElementsAre(1));
    EXPECT_THAT(aired.DayProblem(kDay), HasSubstr("3 lines of it are not a note"));
}

TEST_F(cAiredBreaksTest, AReferencesLineThatIsNotExactlyOneIsLeftOutAndNamed) {
    WriteFile(DayFile(), std::string(cAiredBreaks::FileHeader) + "\r\nR\t1\t36000\t00000000000000a1;\r\n" +
                             "R\t1\t36000\t00000000000000a1,;\r\nR\t13\t36000\t00000000000000a1;\r\n" +
                             "R\t1\t36000\t;\r\nR\t1\t36000\t00000000000000a1\r\n");
    cAiredBreaks aired(Folder());
    EXPECT_EQ(aired.References(1, SDate{kDay, 36000.0f}), (BreakReferences::Set{0xa1}));
    EXPECT_THAT(aired.DayProblem(kDay), HasSubstr("4 lines of it are not a note"));
}

// The new file of a damaged day that the disk does not take: the notes wait, and once it takes
// them the day's note is written whole, each note in it once, and later notes follow it.
TEST_F(cAiredBreaksTest, ANewFileTheDiskDoesNotTakeIsWrittenWholeOnceItDoesEachNoteOnce) {
    std::vector<std::string> errors;
    cHeldRecords::SetErrorSinkForTests([&](const std::string& line) { errors.push_back(line); });
    const SDate ten{kDay, 36000.0f};
    const std::string header = std::string(cAiredBreaks::FileHeader) + "\r\n";
    WriteFile(DayFile(), "B\t1\t36000;\r\n");
    FileHelper::FailWritesForTests("AiredBreaks");
    cAiredBreaks aired(Folder());
    EXPECT_TRUE(aired.Began(1, ten));
    Written();
    ASSERT_EQ(NamedFiles().size(), 1u);
    EXPECT_THAT(NamedFiles()[0], HasSubstr("a new file of the note could not be written"));
    EXPECT_EQ(ReadFile(SetAsideFile()), "B\t1\t36000;\r\n");
    aired.NotePlayed(1, ten, 1);
    aired.NotePlayed(1, ten, 2);
    // Meanwhile the day's name still holds the note as it was, which a start reads.
    EXPECT_EQ(ReadFile(DayFile()), "B\t1\t36000;\r\n");
    // The writes held are named once, to the operator too.
    EXPECT_EQ(AppLogLinesWith("The note of aired breaks could not be written to").size(), 1u);
    EXPECT_EQ(Messages.Messages.size(), 2u);
    EXPECT_FALSE(errors.empty());

    FileHelper::FailWritesForTests("");
    cHeldRecords::RetryAll();
    const std::string written = header + "B\t1\t36000;\r\nP\t1\t36000\t1;\r\nP\t1\t36000\t2;\r\n";
    EXPECT_EQ(ReadFile(DayFile()), written);
    aired.NotePlayed(1, ten, 3);
    EXPECT_EQ(ReadFile(DayFile()), written + "P\t1\t36000\t3;\r\n");
    // Named once, when it was read.
    EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), 1u);
}

// Notes held while the disk was full go to the note of the profile whose split played them,
// though the profile changed before the disk took them again: in the new profile's note they
// would mark its break of the same time as begun.
TEST_F(cAiredBreaksTest, NotesHeldThroughAChangeOfProfileGoToTheNoteTheyWereMadeFor) {
    std::vector<std::string> errors;
    cHeldRecords::SetErrorSinkForTests([&](const std::string& line) { errors.push_back(line); });
    const SDate ten{kDay, 36000.0f};
    const SDate eleven{kDay, 39600.0f};
    const std::string header = std::string(cAiredBreaks::FileHeader) + "\r\n";
    cAiredBreaks aired(Path("Studio/AiredBreaks"));
    aired.NoteBegan(1, ten);
    Written();
    FileHelper::FailWritesForTests("AiredBreaks");
    aired.NotePlayed(1, ten, 1);
    aired.NoteBegan(2, ten);
    aired.SetFolder(Path("Late/AiredBreaks"));
    Written();
    FileHelper::FailWritesForTests("");
    aired.NoteBegan(1, eleven);
    EXPECT_EQ(ReadFile("Studio/AiredBreaks/2026-12-14.txt"),
              header + "B\t1\t36000;\r\nP\t1\t36000\t1;\r\nB\t2\t36000;\r\n");
    EXPECT_EQ(ReadFile("Late/AiredBreaks/2026-12-14.txt"), header + "B\t1\t39600;\r\n");
    cAiredBreaks late(Path("Late/AiredBreaks"));
    EXPECT_FALSE(late.Began(ten));
    EXPECT_TRUE(late.Began(1, eleven));
}

// A break's start on twelve splits while the disk holds the note's writes (a share that stopped
// answering): every note returns at once, this run knows it all, and the lines land in the order
// noted once the disk lets them go.
TEST_F(cAiredBreaksTest, WhileTheDiskHoldsTheNoteEveryNoteReturnsAtOnceAndItsLinesLandInOrderAfterwards) {
    const SDate ten{kDay, 36000.0f};
    cAiredBreaks aired(Folder());
    EXPECT_FALSE(aired.Began(ten));
    BackgroundWriter::HoldAllForTests(true);
    std::string expected = std::string(cAiredBreaks::FileHeader) + "\r\n";
    for (int16_t split = 1; split <= cAiredBreaks::MostSplits; ++split) {
        aired.NoteBegan(split, ten);
        expected += "B\t" + std::to_string(split) + "\t36000;\r\n";
    }
    for (int32_t place = 1; place <= 3; ++place) {
        for (int16_t split = 1; split <= cAiredBreaks::MostSplits; ++split) {
            aired.NotePlayed(split, ten, place);
            expected += "P\t" + std::to_string(split) + "\t36000\t" + std::to_string(place) + ";\r\n";
        }
    }
    // Known at once, though nothing of it is on the disk yet.
    for (int16_t split = 1; split <= cAiredBreaks::MostSplits; ++split) {
        EXPECT_TRUE(aired.Began(split, ten));
        EXPECT_THAT(aired.Played(split, ten), ElementsAre(1, 2, 3));
    }
    Written();
    EXPECT_FALSE(FileHelper::FileExists(Path(DayFile())));
    BackgroundWriter::HoldAllForTests(false);
    EXPECT_EQ(ReadFile(DayFile()), expected);
}

// A stop while the disk still holds notes waits for them within its bound, no longer, and names
// what it could not wait for in the trace and the application log (and on standard error).
TEST_F(cAiredBreaksTest, AStopWaitsForTheNotesWithinItsBoundAndNamesThoseTheDiskStillHeld) {
    std::vector<std::string> errors;
    cHeldRecords::SetErrorSinkForTests([&](const std::string& line) { errors.push_back(line); });
    GeneralHelper::SetDebugLevel(5);
    BackgroundWriter::SetStopBoundForTests(200);
    const auto start = std::chrono::steady_clock::now();
    {
        cAiredBreaks aired(Folder());
        aired.Began(SDate{kDay, 36000.0f});
        Written();
        BackgroundWriter::HoldAllForTests(true);
        aired.NoteBegan(1, SDate{kDay, 36000.0f});
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    const std::string named =
        "The note of aired breaks was not written whole when its keeper stopped: 1 writes "
        "were still not taken by the disk after 200 ms and are lost; a start may air "
        "again a break they name as aired";
    EXPECT_THAT(errors, ::testing::Contains("Lumora Network ZE: " + named));
    BackgroundWriter::HoldAllForTests(false);
    EXPECT_EQ(AppLogLinesWith(named).size(), 1u);
    EXPECT_NE(
        ReadFile("Windows/DebugFiles/" + AppInfo::ExeName() + ".20261214.log").find("cAiredBreaks: " + named),
        std::string::npos);
}

TEST_F(cAiredBreaksTest, ANoteTheDiskDoesNotTakeIsHeldAndWrittenInOrderWhenItDoes) {
    std::vector<std::string> errors;
    cHeldRecords::SetErrorSinkForTests([&](const std::string& line) { errors.push_back(line); });
    cAiredBreaks aired(Folder());
    aired.NoteBegan(1, SDate{kDay, 36000.0f});
    Written();
    FileHelper::FailWritesForTests("AiredBreaks");
    aired.NotePlayed(1, SDate{kDay, 36000.0f}, 1);
    aired.NotePlayed(1, SDate{kDay, 36000.0f}, 2);
    // This run knows it all the same.
    EXPECT_THAT(aired.Played(1, SDate{kDay, 36000.0f}), ElementsAre(1, 2));
    EXPECT_EQ(AppLogLinesWith("The note of aired breaks could not be written to").size(), 1u);
    EXPECT_FALSE(errors.empty());
    FileHelper::FailWritesForTests("");
    aired.NotePlayed(1, SDate{kDay, 36000.0f}, 3);
    EXPECT_EQ(ReadFile(DayFile()),
              std::string(cAiredBreaks::FileHeader) +
                  "\r\nB\t1\t36000;\r\nP\t1\t36000\t1;\r\nP\t1\t36000\t2;\r\nP\t1\t36000\t3;\r\n");

    // The day's first note not taken leaves an empty file behind: the file this run writes,
    // not one to name or set aside.
    FileHelper::FailWritesForTests("AiredBreaks");
    aired.NoteBegan(2, SDate{kDay + 1, 36000.0f});
    EXPECT_EQ(ReadFile("Profile/AiredBreaks/2026-12-15.txt"), "");
    Written();
    FileHelper::FailWritesForTests("");
    aired.NotePlayed(2, SDate{kDay + 1, 36000.0f}, 1);
    EXPECT_EQ(ReadFile("Profile/AiredBreaks/2026-12-15.txt"),
              std::string(cAiredBreaks::FileHeader) + "\r\nB\t2\t36000;\r\nP\t2\t36000\t1;\r\n");
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT5]").empty());
    EXPECT_TRUE(AppLogLinesWith("is not the file this program wrote").empty());
    EXPECT_TRUE(NamedFiles().empty());
    // Each outage named once, and named again when it ended.
    EXPECT_EQ(AppLogLinesWith("The note of aired breaks could not be written to").size(), 2u);
    EXPECT_EQ(AppLogLinesWith("The note of aired breaks is written again: nothing was lost").size(), 2u);
}

} // namespace
