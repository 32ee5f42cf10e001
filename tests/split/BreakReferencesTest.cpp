// What a break is apart from its time: the references that name it alone in its log, and the
// break of a log delivered again that is the break known before.
#include "split/BreakReferences.h"
#include "SplitTest.h"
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

TEST(BreakReferencesTest, AReferenceIsItsTextWithoutTheBlanksAtItsEnds) {
    EXPECT_EQ(BreakReferences::HashOf("  SPOT-1 "), BreakReferences::HashOf("SPOT-1"));
    EXPECT_NE(BreakReferences::HashOf("SPOT-1"), BreakReferences::HashOf("SPOT-2"));
    EXPECT_NE(BreakReferences::HashOf("spot-1"), BreakReferences::HashOf("SPOT-1"));
    EXPECT_EQ(BreakReferences::HashOf("    "), 0u);
    EXPECT_EQ(BreakReferences::HashOf(""), 0u);
}

TEST(BreakReferencesTest, OnlyTheReferencesNoOtherBreakOfTheLogHoldsTellABreak) {
    // A campaign's code in two breaks and a fixed text in all three name none of them.
    BreakReferences::Set first = Hashes({"A1", "CAMPAIGN", "FIXED"});
    BreakReferences::Set second = Hashes({"B1", "B2", "CAMPAIGN", "FIXED"});
    BreakReferences::Set third = Hashes({"FIXED"});
    std::vector<BreakReferences::Set*> sets{&first, &second, &third};
    BreakReferences::UniqueToEach(sets);
    EXPECT_EQ(first, Hashes({"A1"}));
    EXPECT_EQ(second, Hashes({"B1", "B2"}));
    EXPECT_TRUE(third.empty());
}

TEST(BreakReferencesTest, SetsCompareAsTheirReferences) {
    const BreakReferences::Set ab = Hashes({"A", "B"});
    const struct {
        BreakReferences::Set Part;
        bool AllAmong;
        bool Share;
    } cases[] = {
        {Hashes({"A"}), true, true},
        {Hashes({"A", "B"}), true, true},
        {Hashes({"A", "C"}), false, true},
        {Hashes({"C"}), false, false},
        {{}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BreakReferences::AllAmong(c.Part, ab), c.AllAmong) << BreakReferences::Text(c.Part);
        EXPECT_EQ(BreakReferences::Share(c.Part, ab), c.Share) << BreakReferences::Text(c.Part);
    }
    EXPECT_EQ(BreakReferences::Joined(Hashes({"A", "C"}), ab), Hashes({"A", "B", "C"}));
}

TEST(BreakReferencesTest, TheTextReadsBackAsTheSameSetAndAnythingElseIsRefused) {
    const BreakReferences::Set set = Hashes({"SPOT-1", "SPOT-2", "x"});
    const std::string text = BreakReferences::Text(set);
    EXPECT_EQ(text.size(), 3u * 16u + 2u);
    BreakReferences::Set read;
    ASSERT_TRUE(BreakReferences::FromText(text, read));
    EXPECT_EQ(read, set);
    ASSERT_TRUE(BreakReferences::FromText("", read));
    EXPECT_TRUE(read.empty());
    for (const char* bad : {"12", "00000000000000000", "0000000000000000", "zzzzzzzzzzzzzzzz",
                            "00000000000000a1,", ",00000000000000a1", "00000000000000a1,,00000000000000a2"}) {
        BreakReferences::Set kept = set;
        EXPECT_FALSE(BreakReferences::FromText(bad, kept)) << bad;
        EXPECT_EQ(kept, set) << bad;
    }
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
