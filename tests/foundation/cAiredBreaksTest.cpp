// Reading back from the play log which breaks a station's splits aired on a day: the splits'
// list plays only, each run of items given to the break whose items it played.
#include "foundation/cAiredBreaks.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "foundation/PlayLogFile.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "playout/PlayLog.h"
#include "playout/Playout.h"

#include "support/TestDataRoot.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDay = 46370;

class cAiredBreaksTest : public PlatformTest {
protected:
    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        SetNowLocal(2026, 12, 14, 11, 0, 0);
    }
    void TearDown() override {
        PlayoutSystem.reset();
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    // A play as a split's player records it: source split + 1000, origin 2 for a list play.
    static PlayLogRecord Record(int16_t split, float start, int32_t number, const std::string& reference,
                                int32_t origin = 2, int32_t day = kDay) {
        PlayLogRecord record;
        record.RecordType = 25;
        record.Kind = 1;
        record.Origin = origin;
        record.SourceId = split + 1000;
        record.StartDay = day;
        record.StartTime = start;
        record.Duration = 5;
        record.Number = number;
        record.HDItem = std::make_shared<HDItem>();
        record.HDItem->SetReference(reference);
        return record;
    }

    // Writes the records through the program's own play-log file writer, into Logs/.
    void Write(const std::vector<PlayLogRecord>& records) {
        PlayLogFile file(Path("Logs"));
        for (const PlayLogRecord& record : records) {
            ASSERT_TRUE(file.Write(record));
        }
    }

    static std::vector<int32_t> Numbers(const std::vector<cAiredBreaks::Play>& plays) {
        std::vector<int32_t> numbers;
        for (const cAiredBreaks::Play& play : plays) {
            numbers.push_back(play.Number);
        }
        return numbers;
    }

    std::string TodaysFile() const { return PlayLogFile(Path("Logs")).FileForDay(kDay); }
};

// 10:00:00 and 10:00:30, the same two carts each; 10:01:00, one cart.
const std::vector<cAiredBreaks::LogBreak> kBreaks = {
    {36000, {"100", "200", "300"}}, {36030, {"100", "200"}}, {36060, {"400"}}};

TEST_F(cAiredBreaksTest, AMissingPlayLogIsADayWithNothingAired) {
    cAiredBreaks aired;
    EXPECT_TRUE(aired.ReadFile(TodaysFile()));
    EXPECT_TRUE(aired.Plays().empty());
    EXPECT_FALSE(aired.BreakBegan(1, kDay, kBreaks, 0));
}

TEST_F(cAiredBreaksTest, OnlyTheSplitsListPlaysAreRead) {
    Write({Record(1, 36000.05f, 1, "100"),
           // A single item played by a split's player (a split group), not as a list.
           Record(1, 36001, 0, "100", 1),
           // A player that is no split's.
           Record(0, 36002, 1, "100"), Record(13, 36003, 1, "100"), Record(12, 36004.5f, 1, "100")});
    cAiredBreaks aired;
    ASSERT_TRUE(aired.ReadFile(TodaysFile()));
    ASSERT_EQ(aired.Plays().size(), 2u);
    EXPECT_EQ(aired.Plays()[0].Split, 1);
    EXPECT_EQ(aired.Plays()[0].StartDay, kDay);
    EXPECT_FLOAT_EQ(aired.Plays()[0].StartTime, 36000.05f);
    EXPECT_FLOAT_EQ(aired.Plays()[0].Duration, 5.0f);
    EXPECT_EQ(aired.Plays()[0].Reference, "100");
    EXPECT_EQ(aired.Plays()[1].Split, 12);
    EXPECT_FLOAT_EQ(aired.Plays()[1].StartTime, 36004.5f);
}

TEST_F(cAiredBreaksTest, EachRunOfItemsBelongsToTheBreakWhoseItemsItPlayed) {
    Write({// Split 1: the 10:00:00 break whole, its last item starting after the next break's time.
           Record(1, 36000.05f, 1, "100"), Record(1, 36015, 2, "200"), Record(1, 36035, 3, "300"),
           // Split 2: the 10:00:00 break cut in its second item, then the first item of 10:00:30.
           Record(2, 36000.05f, 1, "100"), Record(2, 36015, 2, "200"), Record(2, 36030.1f, 1, "100"),
           // Split 1: a split group played as a list while 10:01:00 was due, and nothing of it.
           Record(1, 36060.2f, 1, "900"), Record(1, 36070, 2, "901"),
           // Split 2 again: 10:01:00, on another day.
           Record(2, 36060.05f, 1, "400", 2, kDay - 1)});
    cAiredBreaks aired;
    ASSERT_TRUE(aired.ReadFile(TodaysFile()));

    struct Case {
        int16_t Split;
        std::size_t Break;
        std::vector<int32_t> Items;
    };
    const std::vector<Case> cases = {{1, 0, {1, 2, 3}}, {1, 1, {}},  {1, 2, {}},
                                     {2, 0, {1, 2}},    {2, 1, {1}}, {2, 2, {}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Numbers(aired.PlaysOfBreak(c.Split, kDay, kBreaks, c.Break)), c.Items)
            << "split " << c.Split << ", break " << c.Break;
        EXPECT_EQ(aired.BreakBegan(c.Split, kDay, kBreaks, c.Break), !c.Items.empty());
    }
    EXPECT_EQ(Numbers(aired.PlaysOfBreak(2, kDay - 1, kBreaks, 2)), std::vector<int32_t>{1});
    EXPECT_TRUE(aired.PlaysOfBreak(1, kDay, kBreaks, 3).empty());
}

TEST_F(cAiredBreaksTest, TheStationsPlayLogIncludesWhatEndedAfterMidnight) {
    auto playout = std::make_shared<Playout>();
    playout->PlayLog()->SetWriter(std::make_shared<PlayLogFile>(Path("Logs")));
    cAiredBreaks aired;
    // Without a play log nothing is known to have aired.
    EXPECT_TRUE(aired.ReadDay(kDay));
    EXPECT_TRUE(aired.Plays().empty());

    PlayoutSystem = playout;
    Write({Record(1, 36000.05f, 1, "100")});
    // The 23:59:50 break's second item ends after midnight, in the next day's file.
    SetNowLocal(2026, 12, 15, 0, 0, 10);
    Write({Record(1, 86390.1f, 1, "100"), Record(1, 86395.1f, 2, "200")});
    ASSERT_TRUE(aired.ReadDay(kDay));
    const std::vector<cAiredBreaks::LogBreak> breaks = {{36000, {"100"}}, {86390, {"100", "200"}}};
    EXPECT_EQ(Numbers(aired.PlaysOfBreak(1, kDay, breaks, 0)), std::vector<int32_t>{1});
    EXPECT_EQ(Numbers(aired.PlaysOfBreak(1, kDay, breaks, 1)), (std::vector<int32_t>{1, 2}));
}

} // namespace
