// The break of a log delivered again that is the break known before: at its time, or where the
// scheduler moved it, known by the references that name it alone in its log.
#include "SplitTest.h"
#include "foundation/BreakReferences.h"
#include "split/LogImportJob.h"

#include <gmock/gmock.h>

namespace {

std::string RefLine(float time, const std::string& cart, const std::string& reference) {
    return AdvertLog_FN::MakeLogLineAtTime(time, "", cart, "T", reference, 30, false, "", 0) + "\r\n";
}

BreakReferences::Set Hashes(const std::vector<std::string>& texts) {
    BreakReferences::Set set;
    for (const std::string& text : texts) {
        set.push_back(BreakReferences::HashOf(text));
    }
    std::sort(set.begin(), set.end());
    return set;
}

class FindBreakLikeTest : public SplitTest {
protected:
    void SetUp() override {
        SplitTest::SetUp();
        Configure(m_split);
    }
    void Open(const std::string& text) {
        WriteFile("work/AD250314.log", text);
        ASSERT_TRUE(m_split.OpenLogFileByDate(kDay));
    }
    // The references of the break at that time in the log now open.
    BreakReferences::Set KnownAt(float time) const {
        return m_split.GetBreakReferences(m_split.GetBreakIndexByTime(time));
    }
    float FoundTime(float time, const BreakReferences::Set& known) const {
        const int16_t index = m_split.FindBreakLike(time, known);
        return index > 0 ? m_split.GetBreakTime(index) : -1.0f;
    }
    cSplit m_split;
};

TEST_F(FindBreakLikeTest, TheBreakIsFoundWhereTheSchedulerPutItInTheLogDeliveredAgain) {
    // Three breaks; every line also carries a text common to all, which tells none of them.
    Open(RefLine(36000, "1", "S1") + RefLine(36000, "2", "FIXED") + "\r\n" + RefLine(36060, "3", "S2") +
         RefLine(36060, "4", "FIXED") + "\r\n" + RefLine(36120, "5", "S3") + RefLine(36120, "6", "FIXED"));
    EXPECT_EQ(KnownAt(36000), Hashes({"S1"}));
    const BreakReferences::Set first = KnownAt(36000);
    const BreakReferences::Set second = KnownAt(36060);
    const BreakReferences::Set third = KnownAt(36120);
    const uint64_t stamp = m_split.BreaksStamp();

    // Delivered again: 10:00 moved to 10:00:30, 10:01 given other adverts at its time, 10:02 gone,
    // and a new break at 10:03.
    Open(RefLine(36030, "1", "S1") + RefLine(36030, "2", "FIXED") + "\r\n" + RefLine(36060, "7", "S7") +
         RefLine(36060, "4", "FIXED") + "\r\n" + RefLine(36180, "8", "S8"));
    EXPECT_NE(m_split.BreaksStamp(), stamp);
    EXPECT_EQ(FoundTime(36000, first), 36030.0f);
    EXPECT_EQ(FoundTime(36060, second), 36060.0f);
    EXPECT_EQ(FoundTime(36120, third), -1.0f);
    // Known by time alone: the break at its time, whatever it holds.
    EXPECT_EQ(FoundTime(36060, {}), 36060.0f);
    EXPECT_EQ(FoundTime(36000, {}), -1.0f);
}

TEST_F(FindBreakLikeTest, ReferencesEveryBreakSharesTellNoBreakMoved) {
    // The test logs' own habit: one text on every line.
    Open(Line(36000, "1") + "\r\n" + Line(36060, "2") + "\r\n" + Line(36120, "3"));
    const BreakReferences::Set first = KnownAt(36000);
    EXPECT_TRUE(first.empty());
    Open(Line(36060, "2") + "\r\n" + Line(36120, "3"));
    EXPECT_EQ(FoundTime(36000, first), -1.0f);
}

TEST_F(FindBreakLikeTest, ABreakAddedInTheProgramTakesAReferenceFromTheOthers) {
    Open(RefLine(36000, "1", "S1") + "\r\n" + RefLine(36060, "2", "S2"));
    auto items = std::make_shared<ItemList>();
    auto item = std::make_shared<LogItem>();
    item->SetBreakTime(36120);
    item->SetSchedulerReference("S2");
    item->SetHDReference("3");
    items->Add(item);
    const uint64_t stamp = m_split.BreaksStamp();
    m_split.AddBreak(items);
    EXPECT_NE(m_split.BreaksStamp(), stamp);
    // S2 now names two breaks: it tells neither.
    EXPECT_TRUE(KnownAt(36060).empty());
    EXPECT_TRUE(KnownAt(36120).empty());
    EXPECT_EQ(KnownAt(36000), Hashes({"S1"}));
}

} // namespace
