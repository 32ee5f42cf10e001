// The play log's daily TSV file: header once per file, one whole line per record, a new
// file each day, and a failed write that reports False.
#include "foundation/PlayLogFile.h"

#include "foundation/cCSVFile.h"
#include "platform/Clock.h"
#include "playout/PlayLog.h"

#include "support/TestDataRoot.h"

#include <vector>

namespace {

class PlayLogFileTest : public PlatformTest {
protected:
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
        cCSVFile csv;
        std::vector<std::vector<std::string>> records;
        EXPECT_EQ(csv.OpenFile(Path(relative), ""), cCSVFile::ErrNone);
        EXPECT_EQ(csv.Fields(), PlayLogRecord::FieldNames());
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

    const std::string text = ReadFile("Logs/PlayLog-2026-12-14.tsv");
    std::size_t fieldsLines = 0;
    for (std::size_t at = text.find("#Fields: "); at != std::string::npos;
         at = text.find("#Fields: ", at + 1)) {
        ++fieldsLines;
    }
    EXPECT_EQ(fieldsLines, 1u);
    EXPECT_NE(text.find("#Fields: RecordType\tKind\t"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    const auto records = ReadRecords("Logs/PlayLog-2026-12-14.tsv");
    ASSERT_EQ(records.size(), 2u);
    const std::vector<std::string> expected = Record("1001", "Summer Sale").FieldTexts();
    EXPECT_EQ(records[0], expected);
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

TEST_F(PlayLogFileTest, UnwritableFolderGivesFalse) {
    WriteFile("Blocked", "a file where the folder should be");
    PlayLogFile file(Path("Blocked"));
    EXPECT_FALSE(file.Write(Record("1001", "A")));
    EXPECT_EQ(ReadFile("Blocked"), "a file where the folder should be");
}

} // namespace
