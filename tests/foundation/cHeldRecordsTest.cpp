// Records of the play log and the reconcile files, written beside the test's thread: in order,
// held while the file does not take them or the disk does not answer and written as soon as it
// takes them again, the outage said once on standard error, in one notice for the operator and
// its end in one line (in that notice too); past the bound each record goes whole to standard
// error; at a stop what the disk has not taken within the bound goes whole to standard error;
// on a real file system that fills up, nothing is lost.
#include "foundation/cHeldRecords.h"

#include "foundation/PlayLogFile.h"
#include "foundation/cCSVFile.h"
#include "platform/BackgroundWriter.h"
#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"

#include "support/PrivateMountPlace.h"
#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"

#include <QCoreApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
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
        BackgroundWriter::SettleAllForTests();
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

    // Queues the record for "log.tsv", a file that refuses every record while full and
    // otherwise keeps each in written; the thread each write was made on goes to threads.
    struct Disk {
        std::atomic<bool> Full{false};
        std::mutex Mutex;
        std::vector<std::string> Written;
        std::vector<std::thread::id> Threads;
    };
    static cHeldRecords::Outcome WriteTo(cHeldRecords& records, const std::shared_ptr<Disk>& disk,
                                         const std::string& text) {
        return records.Write("log.tsv", text, [disk, text] {
            const std::lock_guard lock(disk->Mutex);
            disk->Threads.push_back(std::this_thread::get_id());
            if (disk->Full) {
                errno = ENOSPC;
                return false;
            }
            disk->Written.push_back(text);
            return true;
        });
    }
    static std::vector<std::string> WrittenOn(const std::shared_ptr<Disk>& disk) {
        const std::lock_guard lock(disk->Mutex);
        return disk->Written;
    }

    // The notices shown for the records' files, in order (a notice that says more in place is
    // shown again under its cause).
    std::vector<MessageService::Message> RecordNotices() const {
        std::vector<MessageService::Message> notices;
        for (const MessageService::Message& message : Messages.Messages) {
            if (!message.Modal && message.Cause == cHeldRecords::NoticeCause) {
                notices.push_back(message);
            }
        }
        return notices;
    }

    // Turns this thread's event loop until the condition holds (the writers' watch runs from it).
    static bool TurnUntil(const std::function<bool()>& condition, double seconds = 20) {
        WaitLimit limit(seconds);
        while (!condition() && !limit.Over()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return condition();
    }

    std::vector<std::string> Errors;
};

// The play log and a reconcile file (a line appender) through a full disk made by the
// write-failure seam: the writes made beside this thread, everything held in order, told once
// (on standard error and in one notice that names both files), and all written with one line
// each, which the notice then says in place.
TEST_F(cHeldRecordsTest, RecordsAreHeldInOrderAndWrittenWhenTheFileTakesThemAgain) {
    PlayLogFile playLog(Path("Logs"));
    cHeldRecords reconcile("the reconcile file of split 1");
    const std::string reconcileFile = Path("src/AD261214.rec");
    auto appendThreads = std::make_shared<std::vector<std::thread::id>>();
    const auto appendLine = [&](const std::string& line) {
        return reconcile.Write(reconcileFile, line, [reconcileFile, line, appendThreads] {
            appendThreads->push_back(std::this_thread::get_id());
            return GeneralHelper::AppendLineToFile(reconcileFile, false, line);
        });
    };
    ASSERT_TRUE(FileHelper::CreateFolderPath(Path("src")));
    ASSERT_TRUE(playLog.Write(Record("100")));
    ASSERT_EQ(appendLine("line 100"), cHeldRecords::Outcome::Queued);
    const std::string playLogFile = playLog.FileForDay(46370);
    EXPECT_THAT(References(playLogFile), ElementsAre("100"));

    FileHelper::FailWritesForTests(Root());
    for (const char* reference : {"101", "102", "103"}) {
        EXPECT_TRUE(playLog.Write(Record(reference)));
        EXPECT_EQ(appendLine(std::string("line ") + reference), cHeldRecords::Outcome::Queued);
    }
    BackgroundWriter::SettleAllForTests();
    // The periodic retry while the disk is still full changes nothing and says nothing more.
    cHeldRecords::RetryAll();
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(playLog.Held(), 3u);
    EXPECT_EQ(reconcile.Held(), 3u);
    EXPECT_EQ(cHeldRecords::HeldInAll(), 6u);
    EXPECT_EQ(reconcile.LastError(), ENOSPC);
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[0],
              "Lumora Network ZE: the play log cannot be written (" + playLogFile +
                  ": No space left on device); its records are held in memory, in order, and written "
                  "as soon as it takes them again (at most 20000; any past that are written whole to "
                  "standard error)");
    EXPECT_THAT(Errors[1], HasSubstr("the reconcile file of split 1 cannot be written (" + reconcileFile));
    EXPECT_THAT(References(playLogFile), ElementsAre("100"));
    // One notice for both files, each on a line of its own.
    std::vector<MessageService::Message> notices = RecordNotices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().IconKind, MessageService::Icon::Exclamation);
    EXPECT_THAT(notices.back().Text, HasSubstr(Errors[0].substr(19) + "\n\n"));
    EXPECT_THAT(notices.back().Text, HasSubstr("the reconcile file of split 1 cannot be written"));

    FileHelper::FailWritesForTests("");
    cHeldRecords::RetryAll();
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(cHeldRecords::HeldInAll(), 0u);
    EXPECT_THAT(References(playLogFile), ElementsAre("100", "101", "102", "103"));
    EXPECT_EQ(ReadFile("src/AD261214.rec"), "line 100\r\nline 101\r\nline 102\r\nline 103\r\n");
    ASSERT_EQ(Errors.size(), 4u);
    EXPECT_EQ(Errors[2], "Lumora Network ZE: the play log is written again: 3 records were held and are now "
                         "written, none was lost");
    EXPECT_EQ(Errors[3], "Lumora Network ZE: the reconcile file of split 1 is written again: 3 records were "
                         "held and are now written, none was lost");
    notices = RecordNotices();
    EXPECT_EQ(notices.back().IconKind, MessageService::Icon::Information);
    EXPECT_EQ(notices.back().Text, Errors[2].substr(19) + "\n\n" + Errors[3].substr(19));
    // Every write was made beside this thread.
    for (const std::thread::id thread : *appendThreads) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    // The next record goes straight in.
    EXPECT_TRUE(playLog.Write(Record("104")));
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(playLog.Held(), 0u);
    EXPECT_EQ(Errors.size(), 4u);
}

// A disk that stops answering (a share gone away): nothing waits here, the records are named as
// stalled once after the stall time and as written again when the disk answers, in order.
TEST_F(cHeldRecordsTest, ADiskThatDoesNotAnswerHoldsNothingHereAndIsNamedOnceAndAgainWhenItAnswers) {
    BackgroundWriter::SetAllStallMsForTests(200);
    cHeldRecords records("the play log");
    auto disk = std::make_shared<Disk>();
    BackgroundWriter::HoldAllForTests(true);
    const auto before = std::chrono::steady_clock::now();
    for (int n = 0; n < 50; ++n) {
        EXPECT_EQ(WriteTo(records, disk, "record " + std::to_string(n)), cHeldRecords::Outcome::Queued);
    }
    // Fifty records queued while the disk held the first: none of them was written here.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_TRUE(WrittenOn(disk).empty());
    ASSERT_TRUE(TurnUntil([&] { return !Errors.empty(); })) << "the stall was never named";
    EXPECT_THAT(Errors[0], HasSubstr("Lumora Network ZE: the play log has not been written to log.tsv for "));
    EXPECT_THAT(Errors[0],
                HasSubstr(" s: the disk does not answer; its records are held in memory, in order"));
    EXPECT_EQ(records.Held(), 50u);
    // Several stall times later, still named once.
    const auto namedAt = std::chrono::steady_clock::now();
    TurnUntil([&] { return std::chrono::steady_clock::now() - namedAt > std::chrono::milliseconds(600); });
    EXPECT_EQ(Errors.size(), 1u);

    BackgroundWriter::HoldAllForTests(false);
    ASSERT_TRUE(TurnUntil([&] { return Errors.size() == 2; }));
    EXPECT_EQ(Errors[1], "Lumora Network ZE: the play log is written again: 50 records were held and are now "
                         "written, none was lost");
    const std::vector<std::string> written = WrittenOn(disk);
    ASSERT_EQ(written.size(), 50u);
    for (int n = 0; n < 50; ++n) {
        EXPECT_EQ(written[static_cast<std::size_t>(n)], "record " + std::to_string(n));
    }
    for (const std::thread::id thread : disk->Threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

// Past the bound a record is not held but written whole to standard error, and the end of the
// outage counts those.
TEST_F(cHeldRecordsTest, PastTheBoundEachRecordGoesWholeToStandardErrorAndIsCounted) {
    auto disk = std::make_shared<Disk>();
    disk->Full = true;
    cHeldRecords records("the play log");
    BackgroundWriter::HoldAllForTests(true);
    for (std::size_t n = 0; n < cHeldRecords::MaxHeld; ++n) {
        ASSERT_EQ(WriteTo(records, disk, "record " + std::to_string(n)), cHeldRecords::Outcome::Queued);
    }
    EXPECT_EQ(WriteTo(records, disk, "one too many"), cHeldRecords::Outcome::Refused);
    EXPECT_EQ(WriteTo(records, disk, "two too many"), cHeldRecords::Outcome::Refused);
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[0],
              "Lumora Network ZE: 20000 records are held for the play log already; this one is not "
              "written to log.tsv: one too many");
    EXPECT_THAT(Errors[1], HasSubstr(": two too many"));
    BackgroundWriter::HoldAllForTests(false);
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(records.Held(), cHeldRecords::MaxHeld);
    ASSERT_EQ(Errors.size(), 3u);
    EXPECT_THAT(Errors[2], HasSubstr("the play log cannot be written (log.tsv: No space left on device)"));

    disk->Full = false;
    cHeldRecords::RetryAll();
    BackgroundWriter::SettleAllForTests();
    const std::vector<std::string> written = WrittenOn(disk);
    ASSERT_EQ(written.size(), cHeldRecords::MaxHeld);
    EXPECT_EQ(written.front(), "record 0");
    EXPECT_EQ(written.back(), "record 19999");
    ASSERT_EQ(Errors.size(), 4u);
    EXPECT_EQ(Errors[3], "Lumora Network ZE: the play log is written again: 20000 records were held and are "
                         "now written; 2 records past the bound could not be held and are only on standard "
                         "error");
}

// At the end of the program the stop waits for the records only within its bound, whatever the
// disk does: what it has not taken then goes whole to standard error.
TEST_F(cHeldRecordsTest, AtTheEndRecordsTheDiskHasNotTakenGoWholeToStandardErrorWithinTheStopsBound) {
    const struct {
        const char* name;
        bool held; // a disk that does not answer, else one that refuses every record
    } cases[] = {{"held", true}, {"refused", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Errors.clear();
        BackgroundWriter::ResetAllForTests();
        cHeldRecords records("the reconcile file of split 2");
        auto disk = std::make_shared<Disk>();
        disk->Full = !c.held;
        BackgroundWriter::HoldAllForTests(c.held);
        for (const char* text : {"first", "second"}) {
            WriteTo(records, disk, text);
        }
        BackgroundWriter::SetStopBoundForTests(300);
        BackgroundWriter::BeginStop();
        const auto before = std::chrono::steady_clock::now();
        cHeldRecords::ReleaseAllAtEnd();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30))
            << "waited for the disk";
        EXPECT_THAT(Errors,
                    ::testing::Contains("Lumora Network ZE: 2 records of the reconcile file of split 2 "
                                        "could not be written before the program ended; here they "
                                        "are whole:"));
        EXPECT_THAT(Errors, ::testing::Contains("Lumora Network ZE: not written to log.tsv: first"));
        EXPECT_THAT(Errors, ::testing::Contains("Lumora Network ZE: not written to log.tsv: second"));
        BackgroundWriter::HoldAllForTests(false);
    }
}

// A new day's file is dated as when its first record came, not as when a disk that held it took
// it: the file the next start reads is the one the program wrote at once before.
TEST_F(cHeldRecordsTest, ANewPlayLogIsDatedWhenItsFirstRecordCameHoweverLateTheDiskTakesIt) {
    PlayLogFile playLog(Path("Logs"));
    BackgroundWriter::HoldAllForTests(true);
    SetNowLocal(2026, 12, 14, 10, 0, 5.0);
    ASSERT_TRUE(playLog.Write(Record("100")));
    SetNowLocal(2026, 12, 14, 10, 7, 30.0);
    BackgroundWriter::HoldAllForTests(false);
    const std::string text = ReadFile("Logs/PlayLog-2026-12-14.tsv");
    EXPECT_THAT(text, HasSubstr("\r\n#Date: 2026-12-14 10:00:05\r\n")) << text;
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
            return reconcile.Write(reconcileFile, line, [reconcileFile, line] {
                return GeneralHelper::AppendLineToFile(reconcileFile, false, line);
            });
        };
        ASSERT_TRUE(playLog.Write(Record("100")));
        ASSERT_EQ(appendLine("line 100"), cHeldRecords::Outcome::Queued);
        BackgroundWriter::SettleAllForTests();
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
        for (int n = 101; n < kLast; ++n) {
            EXPECT_TRUE(playLog.Write(Record(std::to_string(n))));
            EXPECT_EQ(appendLine("line " + std::to_string(n) + padding), cHeldRecords::Outcome::Queued);
        }
        BackgroundWriter::SettleAllForTests();
        std::printf("on the full file system %zu play records and %zu reconcile lines were held\n",
                    playLog.Held(), reconcile.Held());
        EXPECT_GT(playLog.Held(), 0u);
        EXPECT_GT(reconcile.Held(), 0u);
        ASSERT_FALSE(Errors.empty());
        EXPECT_THAT(Errors.front(), HasSubstr("No space left on device"));

        ASSERT_EQ(std::remove(filler.c_str()), 0);
        cHeldRecords::RetryAll();
        BackgroundWriter::SettleAllForTests();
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
