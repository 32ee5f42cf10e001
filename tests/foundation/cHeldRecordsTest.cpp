// Records a file does not take: held in order and written as soon as it takes them again, the
// outage said once on standard error and its end in one line; past the bound each record goes
// whole to standard error; on a real file system that fills up, nothing is lost.
#include "foundation/cHeldRecords.h"

#include "foundation/PlayLogFile.h"
#include "foundation/cCSVFile.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"

#include "support/PrivateMountPlace.h"
#include "support/TestDataRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class cHeldRecordsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        cHeldRecords::SetErrorSinkForTests([this](const std::string& line) { Errors.push_back(line); });
    }
    void TearDown() override {
        cHeldRecords::SetErrorSinkForTests(nullptr);
        PlatformTest::TearDown();
    }

    PlayLogRecord Record(const std::string& reference) {
        PlayLogRecord record;
        record.RecordType = 25;
        record.StartDay = 46370;
        record.StartTime = 36000;
        record.HDItem = std::make_shared<HDItem>();
        record.HDItem->SetReference(reference);
        record.HDItem->SetTitle("Title " + reference);
        return record;
    }

    // The references of the play log's records, in the order of the file.
    std::vector<std::string> References(const std::string& path) {
        cCSVFile csv;
        std::vector<std::string> references;
        EXPECT_EQ(csv.OpenFile(path, ""), cCSVFile::ErrNone);
        std::vector<std::string> fields;
        while (csv.ReadRecord(fields) == cCSVFile::ErrNone) {
            if (fields.size() > 10) {
                references.push_back(fields[10]);
            }
        }
        csv.CloseFile();
        return references;
    }

    // Writes the record to "log.tsv", a file that refuses every record while full and otherwise
    // keeps each in written.
    static cHeldRecords::Outcome WriteTo(cHeldRecords& records, const bool& full,
                                         std::vector<std::string>& written, const std::string& text) {
        return records.Write("log.tsv", text, [&full, &written, text] {
            if (full) {
                errno = ENOSPC;
                return false;
            }
            written.push_back(text);
            return true;
        });
    }

    std::vector<std::string> Errors;
};

// The play log and a reconcile file (a line appender) through a full disk made by the
// write-failure seam: everything held in order, told once, and all written with one line.
TEST_F(cHeldRecordsTest, RecordsAreHeldInOrderAndWrittenWhenTheFileTakesThemAgain) {
    PlayLogFile playLog(Path("Logs"));
    cHeldRecords reconcile("the reconcile file of split 1");
    const std::string reconcileFile = Path("src/AD261214.rec");
    const auto appendLine = [&](const std::string& line) {
        return reconcile.Write(reconcileFile, line, [&, line] {
            return GeneralHelper::AppendLineToFile(reconcileFile, false, line);
        });
    };
    ASSERT_TRUE(FileHelper::CreateFolderPath(Path("src")));
    ASSERT_TRUE(playLog.Write(Record("100")));
    ASSERT_EQ(appendLine("line 100"), cHeldRecords::Outcome::Written);

    FileHelper::FailWritesForTests(Root());
    for (const char* reference : {"101", "102", "103"}) {
        EXPECT_TRUE(playLog.Write(Record(reference)));
        EXPECT_EQ(appendLine(std::string("line ") + reference), cHeldRecords::Outcome::Held);
    }
    // The periodic retry while the disk is still full changes nothing and says nothing more.
    cHeldRecords::RetryAll();
    EXPECT_EQ(playLog.Held(), 3u);
    EXPECT_EQ(reconcile.Held(), 3u);
    EXPECT_EQ(cHeldRecords::HeldInAll(), 6u);
    EXPECT_EQ(reconcile.LastError(), ENOSPC);
    const std::string playLogFile = playLog.FileForDay(46370);
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[0],
              "Lumora Network ZE: the play log cannot be written (" + playLogFile +
                  ": No space left on device); its records are held in memory, in order, and written "
                  "as soon as it takes them again (at most 20000; any past that are written whole to "
                  "standard error)");
    EXPECT_THAT(Errors[1], HasSubstr("the reconcile file of split 1 cannot be written (" + reconcileFile));
    EXPECT_THAT(References(playLogFile), ElementsAre("100"));

    FileHelper::FailWritesForTests("");
    cHeldRecords::RetryAll();
    EXPECT_EQ(cHeldRecords::HeldInAll(), 0u);
    EXPECT_THAT(References(playLogFile), ElementsAre("100", "101", "102", "103"));
    EXPECT_EQ(ReadFile("src/AD261214.rec"), "line 100\r\nline 101\r\nline 102\r\nline 103\r\n");
    ASSERT_EQ(Errors.size(), 4u);
    EXPECT_EQ(Errors[2], "Lumora Network ZE: the play log is written again: 3 records were held and are now "
                         "written, none was lost");
    EXPECT_EQ(Errors[3], "Lumora Network ZE: the reconcile file of split 1 is written again: 3 records were "
                         "held and are now written, none was lost");
    // The next record goes straight in.
    EXPECT_TRUE(playLog.Write(Record("104")));
    EXPECT_EQ(playLog.Held(), 0u);
    EXPECT_EQ(Errors.size(), 4u);
}

// Past the bound a record is not held but written whole to standard error; the held ones are
// written a bounded number a turn, and the end of the outage counts both.
TEST_F(cHeldRecordsTest, PastTheBoundEachRecordGoesWholeToStandardErrorAndIsCounted) {
    bool full = true;
    std::vector<std::string> written;
    cHeldRecords records("the play log");
    const auto write = [&](const std::string& text) { return WriteTo(records, full, written, text); };
    for (std::size_t n = 0; n < cHeldRecords::MaxHeld; ++n) {
        ASSERT_EQ(write("record " + std::to_string(n)), cHeldRecords::Outcome::Held);
    }
    EXPECT_EQ(write("one too many"), cHeldRecords::Outcome::Refused);
    EXPECT_EQ(write("two too many"), cHeldRecords::Outcome::Refused);
    EXPECT_EQ(records.Held(), cHeldRecords::MaxHeld);
    ASSERT_EQ(Errors.size(), 3u);
    EXPECT_EQ(Errors[1],
              "Lumora Network ZE: 20000 records are held for the play log already; this one is not "
              "written to log.tsv: one too many");
    EXPECT_THAT(Errors[2], HasSubstr(": two too many"));

    full = false;
    records.Retry();
    EXPECT_EQ(written.size(), cHeldRecords::RecordsPerTurn);
    EXPECT_EQ(records.Held(), cHeldRecords::MaxHeld - cHeldRecords::RecordsPerTurn);
    while (records.Held() > 0) {
        records.Retry();
    }
    ASSERT_EQ(written.size(), cHeldRecords::MaxHeld);
    EXPECT_EQ(written.front(), "record 0");
    EXPECT_EQ(written.back(), "record 19999");
    ASSERT_EQ(Errors.size(), 4u);
    EXPECT_EQ(Errors[3], "Lumora Network ZE: the play log is written again: 20000 records were held and are "
                         "now written; 2 records past the bound could not be held and are only on standard "
                         "error");
}

// Records that come while more held records are left than one turn writes go after every one
// of them, however many turns that takes: a play never lands in the file ahead of one before it.
TEST_F(cHeldRecordsTest, RecordsThatComeWhileHeldOnesAreWrittenTurnByTurnGoAfterThemAll) {
    bool full = true;
    std::vector<std::string> written;
    cHeldRecords records("the play log");
    const auto write = [&](const std::string& text) { return WriteTo(records, full, written, text); };
    const std::size_t held = cHeldRecords::RecordsPerTurn * 4 + 50;
    std::vector<std::string> expected;
    for (std::size_t n = 0; n < held; ++n) {
        expected.push_back("record " + std::to_string(n));
        ASSERT_EQ(write(expected.back()), cHeldRecords::Outcome::Held);
    }
    full = false;
    records.Retry();
    ASSERT_EQ(written.size(), cHeldRecords::RecordsPerTurn);
    // One comes after the first turn, another after the second: each waits for all held before it.
    EXPECT_EQ(write("later 1"), cHeldRecords::Outcome::Held);
    expected.push_back("later 1");
    records.Retry();
    EXPECT_EQ(write("later 2"), cHeldRecords::Outcome::Held);
    expected.push_back("later 2");
    for (int turn = 0; turn < 10 && records.Held() > 0; ++turn) {
        records.Retry();
    }
    EXPECT_EQ(records.Held(), 0u);
    EXPECT_EQ(written, expected);
    // Once none is held, the next record goes straight in.
    EXPECT_EQ(write("after"), cHeldRecords::Outcome::Written);
    EXPECT_EQ(written.back(), "after");
}

// At the end of the program what the file still does not take goes whole to standard error.
TEST_F(cHeldRecordsTest, AtTheEndRecordsStillHeldGoWholeToStandardError) {
    cHeldRecords records("the reconcile file of split 2");
    for (const char* text : {"first", "second"}) {
        records.Write("day.rec", text, [] { return false; });
    }
    cHeldRecords::ReleaseAllAtEnd();
    EXPECT_EQ(records.Held(), 0u);
    ASSERT_EQ(Errors.size(), 4u);
    EXPECT_EQ(Errors[1], "Lumora Network ZE: 2 records of the reconcile file of split 2 could not be written "
                         "before the program ended; here they are whole:");
    EXPECT_EQ(Errors[2], "Lumora Network ZE: not written to day.rec: first");
    EXPECT_EQ(Errors[3], "Lumora Network ZE: not written to day.rec: second");
}

// A real file system that fills up: a small tmpfs mounted in a mount namespace of this test's
// own (the superuser's, as in CI, also in a root where "/" is no mount point). Where none can be
// made the test is skipped with its reason; the seam test above covers the same rules, and the
// end-to-end full-disk test fills a real file system under the running program.
TEST_F(cHeldRecordsTest, OnARealFileSystemThatFillsUpNoRecordIsLost) {
    const std::string mountPoint = Path("small");
    ASSERT_TRUE(FileHelper::CreateFolderPath(mountPoint));
    PrivateMountPlace place;
    std::string whyNot;
    if (!place.Make(mountPoint, whyNot)) {
        GTEST_SKIP() << "no small file system could be mounted here (" << whyNot << ")";
    }
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
        GTEST_SKIP() << "no small file system could be mounted here (" << std::strerror(errno) << ")";
    }
    // Unmounted whatever the test meets, before the temporary folder goes.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> unmount(
        &mountPoint, [](const std::string* point) { ::umount2(point->c_str(), MNT_DETACH); });
    {
        PlayLogFile playLog(mountPoint + "/Logs");
        cHeldRecords reconcile("the reconcile file of split 1");
        const std::string reconcileFile = mountPoint + "/AD261214.rec";
        const auto appendLine = [&](const std::string& line) {
            return reconcile.Write(reconcileFile, line, [&, line] {
                return GeneralHelper::AppendLineToFile(reconcileFile, false, line);
            });
        };
        ASSERT_TRUE(playLog.Write(Record("100")));
        ASSERT_EQ(appendLine("line 100"), cHeldRecords::Outcome::Written);
        // The rest of the file system filled by another file.
        const std::string filler = mountPoint + "/filler";
        {
            std::ofstream fill(filler, std::ios::binary);
            const std::string block(4096, 'x');
            for (int n = 0; n < 64 && fill; ++n) {
                fill.write(block.data(), static_cast<std::streamsize>(block.size()));
                fill.flush();
            }
        }
        // Whatever space the files' last pages have left is taken by records that still fit;
        // the rest are held.
        constexpr int kLast = 400;
        const std::string padding(80, '.');
        int held = 0;
        for (int n = 101; n < kLast; ++n) {
            EXPECT_TRUE(playLog.Write(Record(std::to_string(n))));
            held += appendLine("line " + std::to_string(n) + padding) == cHeldRecords::Outcome::Held ? 1 : 0;
        }
        std::printf("on the full file system %zu play records and %d reconcile lines were held\n",
                    playLog.Held(), held);
        EXPECT_GT(playLog.Held(), 0u);
        EXPECT_GT(reconcile.Held(), 0u);
        ASSERT_FALSE(Errors.empty());
        EXPECT_THAT(Errors.front(), HasSubstr("No space left on device"));

        ASSERT_EQ(std::remove(filler.c_str()), 0);
        // A bounded number a turn, as the periodic timer would run it.
        for (int turn = 0; turn < 10 && cHeldRecords::HeldInAll() > 0; ++turn) {
            cHeldRecords::RetryAll();
        }
        EXPECT_EQ(playLog.Held(), 0u);
        EXPECT_EQ(reconcile.Held(), 0u);
        std::vector<std::string> expected;
        std::string lines;
        for (int n = 100; n < kLast; ++n) {
            expected.push_back(std::to_string(n));
            lines += "line " + std::to_string(n) + (n == 100 ? "" : padding) + "\r\n";
        }
        EXPECT_EQ(References(playLog.FileForDay(46370)), expected);
        std::string reconciled;
        EXPECT_TRUE(FileHelper::ReadWholeFile(reconcileFile, reconciled));
        EXPECT_EQ(reconciled, lines);
        EXPECT_THAT(Errors, ::testing::Contains(HasSubstr("the play log is written again: ")));
        EXPECT_THAT(Errors,
                    ::testing::Contains(HasSubstr("the reconcile file of split 1 is written again: ")));
    }
}

} // namespace
