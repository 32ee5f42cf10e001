// The play log's daily TSV file: header once per file, one whole line per record, a new
// file each day, and records the file does not take held until it does.
#include "foundation/PlayLogFile.h"

#include "foundation/cCSVFile.h"
#include "platform/AppInfo.h"
#include "platform/BackgroundWriter.h"
#include "platform/Clock.h"
#include "playout/PlayLog.h"

#include "support/FifoInPlace.h"
#include "support/TestDataRoot.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The file's layout as the programs that read the play log expect it, written out here
// rather than taken from the code that writes it.
const std::vector<std::string> kFieldNames = {"RecordType", "Kind",        "Origin",    "SourceId",
                                              "StationId",  "MachineName", "UserName",  "StartDate",
                                              "StartTime",  "Duration",    "Reference", "Title",
                                              "Category",   "Description", "Number",    "HardwareState"};
constexpr const char* kFieldsLine = "#Fields: RecordType\tKind\tOrigin\tSourceId\tStationId\tMachineName\t"
                                    "UserName\tStartDate\tStartTime\tDuration\tReference\tTitle\tCategory\t"
                                    "Description\tNumber\tHardwareState\r\n";

class PlayLogFileTest : public PlatformTest {
protected:
    void TearDown() override {
        cHeldRecords::SetErrorSinkForTests(nullptr);
        PlatformTest::TearDown();
    }

    PlayLogRecord Record(const std::string& reference, const std::string& title) {
        PlayLogRecord record;
        record.RecordType = 25;
        record.SourceId = 1002;
        record.StartDay = 46370;
        record.StartTime = 36000;
        record.Duration = 29.5f;
        record.HDItem = std::make_shared<HDItem>();
        record.HDItem->SetReference(reference);
        record.HDItem->SetTitle(title);
        record.MachineName = "STUDIO1";
        return record;
    }

    std::vector<std::vector<std::string>> ReadRecords(const std::string& relative) {
        // The records are written beside this thread.
        BackgroundWriter::SettleAllForTests();
        cCSVFile csv;
        std::vector<std::vector<std::string>> records;
        EXPECT_EQ(csv.OpenFile(Path(relative), ""), cCSVFile::ErrNone);
        EXPECT_EQ(csv.Fields(), kFieldNames);
        std::vector<std::string> fields;
        while (csv.ReadRecord(fields) == cCSVFile::ErrNone) {
            if (!fields.empty()) {
                records.push_back(fields);
            }
        }
        csv.CloseFile();
        return records;
    }
};

TEST_F(PlayLogFileTest, RecordsOfADayShareOneFileWithOneHeader) {
    PlayLog log;
    log.SetWriter(std::make_shared<PlayLogFile>(Path("Logs")));
    ASSERT_TRUE(log.Add(Record("1001", "Summer Sale")));
    ASSERT_TRUE(log.Add(Record("1002", "Tab\tin title, and \"quotes\"")));

    // The program's name and version are the one part of the header that follows the build.
    const std::string software =
        "#Software: " + AppInfo::Title() + " v" + std::to_string(AppInfo::VersionMajor()) + "." +
        std::to_string(AppInfo::VersionMinor()) + "." + std::to_string(AppInfo::VersionRevision()) + "\r\n";
    EXPECT_EQ(ReadFile("Logs/PlayLog-2026-12-14.tsv"),
              software +
                  "#Version: 1.0\r\n"
                  "#Separator: \t\r\n"
                  "#Date: 2026-12-14 10:00:00\r\n" +
                  kFieldsLine +
                  "25\t0\t0\t1002\t0\tSTUDIO1\t\t2026-12-14\t36000\t29.5\t1001\tSummer Sale\t\t\t0\t\r\n"
                  "25\t0\t0\t1002\t0\tSTUDIO1\t\t2026-12-14\t36000\t29.5\t1002\t"
                  "\"Tab\tin title, and \"\"quotes\"\"\"\t\t\t0\t\r\n");

    // And it reads back as it was written.
    const auto records = ReadRecords("Logs/PlayLog-2026-12-14.tsv");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0],
              (std::vector<std::string>{"25", "0", "0", "1002", "0", "STUDIO1", "", "2026-12-14", "36000",
                                        "29.5", "1001", "Summer Sale", "", "", "0", ""}));
    EXPECT_EQ(records[1][11], "Tab\tin title, and \"quotes\"");
}

TEST_F(PlayLogFileTest, NextDayStartsANewFile) {
    PlayLogFile file(Path("Logs"));
    ASSERT_TRUE(file.Write(Record("1001", "A")));
    SetNowLocal(2026, 12, 15, 0, 0, 5);
    ASSERT_TRUE(file.Write(Record("1002", "B")));
    EXPECT_EQ(ReadRecords("Logs/PlayLog-2026-12-14.tsv").size(), 1u);
    const auto next = ReadRecords("Logs/PlayLog-2026-12-15.tsv");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0][10], "1002");
}

// A file where the folder should be (a share gone, a folder made by hand): the records are held,
// in order, and written once the folder can be made.
TEST_F(PlayLogFileTest, AnUnwritableFolderHoldsTheRecordsUntilItCanBeMade) {
    std::vector<std::string> errors;
    cHeldRecords::SetErrorSinkForTests([&](const std::string& line) { errors.push_back(line); });
    WriteFile("Blocked", "a file where the folder should be");
    PlayLogFile file(Path("Blocked"));
    EXPECT_TRUE(file.Write(Record("1001", "A")));
    EXPECT_TRUE(file.Write(Record("1002", "B")));
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(file.Held(), 2u);
    EXPECT_EQ(ReadFile("Blocked"), "a file where the folder should be");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Lumora Network ZE: the play log cannot be written (" +
                                  Path("Blocked/PlayLog-2026-12-14.tsv") + ": ",
                              0),
              0u)
        << errors[0];

    ASSERT_EQ(std::remove(Path("Blocked").c_str()), 0);
    // The next record has the held ones tried again, and waits behind them.
    EXPECT_TRUE(file.Write(Record("1003", "C")));
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(file.Held(), 0u);
    const auto records = ReadRecords("Blocked/PlayLog-2026-12-14.tsv");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0][10], "1001");
    EXPECT_EQ(records[1][10], "1002");
    EXPECT_EQ(records[2][10], "1003");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "Lumora Network ZE: the play log is written again: 3 records were held and are now "
                         "written, none was lost");
    cHeldRecords::SetErrorSinkForTests(nullptr);
}

// A FIFO where today's play log stands (as a file on a share that stopped answering stands
// there): a play's record is held at once, in order, and named, instead of waiting for a reader
// that never comes; once a file can be written there, every record goes into it.
TEST_F(PlayLogFileTest, AFifoInPlaceOfTheDaysFileIsNeverWaitedOnAndTheRecordsAreHeld) {
    std::vector<std::string> errors;
    cHeldRecords::SetErrorSinkForTests([&](const std::string& line) { errors.push_back(line); });
    WriteFile("Logs/other.txt", "");
    PlayLogFile file(Path("Logs"));
    {
        FifoInPlace fifo(Path("Logs/PlayLog-2026-12-14.tsv"), Root());
        std::string whyNot;
        ASSERT_TRUE(fifo.Made(whyNot)) << whyNot;
        EXPECT_TRUE(fifo.EndsWithoutWaiting([&] {
            EXPECT_TRUE(file.Write(Record("1001", "A")));
            EXPECT_TRUE(file.Write(Record("1002", "B")));
        })) << "it waited on the FIFO";
        BackgroundWriter::SettleAllForTests();
        EXPECT_EQ(file.Held(), 2u);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("Lumora Network ZE: the play log cannot be written (" +
                                      Path("Logs/PlayLog-2026-12-14.tsv") + ": ",
                                  0),
                  0u)
            << errors[0];
    }
    ASSERT_EQ(std::remove(Path("Logs/PlayLog-2026-12-14.tsv").c_str()), 0);
    EXPECT_TRUE(file.Write(Record("1003", "C")));
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(file.Held(), 0u);
    const auto records = ReadRecords("Logs/PlayLog-2026-12-14.tsv");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0][10], "1001");
    EXPECT_EQ(records[2][10], "1003");
    cHeldRecords::SetErrorSinkForTests(nullptr);
}

} // namespace
