// The play log stores records only through an installed writer, and says when it could not.
#include "playout/PlayLog.h"

#include "support/TestDataRoot.h"

#include <vector>

namespace {

// Records are handed to a play log with and without a writer, and the log's answer is compared
// with what reached the writer. FakeWriter keeps the records it accepts and can be switched to
// refuse, so a test can tell a stored record from a refused one. Record supplies a small filled
// record, and the column test turns such a record into texts and finds each by its column name.
class PlayLogTest : public PlatformTest {};

class FakeWriter : public PlayLogWriter {
public:
    // The answer Write gives. While it is false, the record is not kept either, so the count of
    // Written shows only accepted records.
    bool Accept = true;
    std::vector<PlayLogRecord> Written;
    bool Write(const PlayLogRecord& record) override {
        if (Accept) {
            Written.push_back(record);
        }
        return Accept;
    }
};

PlayLogRecord Record() {
    PlayLogRecord record;
    record.SourceId = 1003;
    record.Duration = 29.5f;
    record.HDItem = std::make_shared<HDItem>();
    record.HDItem->SetReference("1001");
    return record;
}

TEST_F(PlayLogTest, WithoutWriterNothingIsStored) {
    PlayLog log;
    EXPECT_FALSE(log.Add(Record()));
}

TEST_F(PlayLogTest, WriterGetsTheRecordAndItsAnswerIsTheResult) {
    PlayLog log;
    auto writer = std::make_shared<FakeWriter>();
    log.SetWriter(writer);
    ASSERT_TRUE(log.Add(Record()));
    ASSERT_EQ(writer->Written.size(), 1u);
    EXPECT_EQ(writer->Written[0].SourceId, 1003);
    EXPECT_EQ(writer->Written[0].HDItem->Reference(), "1001");

    writer->Accept = false;
    EXPECT_FALSE(log.Add(Record()));
    // Removing the writer brings the log back to refusing records; the writer's count of 1 below
    // shows that nothing reached it.
    log.SetWriter(nullptr);
    EXPECT_FALSE(log.Add(Record()));
    EXPECT_EQ(writer->Written.size(), 1u);
}

TEST_F(PlayLogTest, RecordGivesOneTextPerColumn) {
    PlayLogRecord record = Record();
    record.RecordType = 25;
    record.StartDay = 46370;
    record.StartTime = 36000.5f;
    record.HDItem->SetTitle("Sale");
    const std::vector<std::string> names = PlayLogRecord::FieldNames();
    std::vector<std::string> texts = record.FieldTexts();
    ASSERT_EQ(names.size(), texts.size());
    // The lambda holds texts by reference, so it reads the new texts once the variable is assigned
    // again further down.
    auto column = [&names, &texts](const std::string& name) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return texts[i];
            }
        }
        // An unknown column name answers "?", which keeps it apart from a column that is there but
        // empty.
        return std::string("?");
    };
    EXPECT_EQ(column("RecordType"), "25");
    EXPECT_EQ(column("SourceId"), "1003");
    EXPECT_EQ(column("StartDate"), "2026-12-14");
    EXPECT_EQ(column("StartTime"), "36000.5");
    EXPECT_EQ(column("Duration"), "29.5");
    EXPECT_EQ(column("Reference"), "1001");
    EXPECT_EQ(column("Title"), "Sale");
    EXPECT_EQ(column("Number"), "0");
    texts = PlayLogRecord().FieldTexts();
    EXPECT_EQ(column("Reference"), ""); // no media item
    EXPECT_EQ(column("StartDate"), ""); // no day
}

} // namespace
