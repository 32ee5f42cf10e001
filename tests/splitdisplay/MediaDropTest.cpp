// Media items dragged over and dropped on a split window's log view: which drag texts count,
// the marker on the row under the drag, the items put at the head of the break in the split's
// log file, the master told, and a drop the split refuses.
#include "LogViewTestSupport.h"

#include "platform/MessageService.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class MediaDropTest : public LogViewTest {
protected:
    static constexpr float kHalfPast = 10 * 3600 + 1800;

    // Split 1: 10:00 holds X (200) and Y (201), 11:00 holds 300. Split 2 has a 10:30 break
    // that split 1 lacks, so window 1 shows the rows 10:00, 10:30 (lacking) and 11:00.
    // Media: 501..503 (A, B, C) with audio, 500 groups them, 0 is a cart of reference 0.
    void SetUp() override {
        LogViewTest::SetUp();
        ConfigureSplits(2);
        AddCart("200", "X", 20);
        AddCart("201", "Y", 20);
        AddCart("300", "Z", 20);
        AddCart("501", "A", 10);
        AddCart("502", "B", 11);
        AddCart("503", "C", 12);
        AddCart("0", "Zero", 5);
        WriteFile("Media/500.ini",
                  "[Item]\r\nTitle=Package\r\n[Group]\r\nItem1=501\r\nItem2=502\r\nItem3=503\r\n");
        WriteLog(1, kDay, Line(kTen, "200", "X") + Line(kTen, "201", "Y") + Line(kEleven, "300", "Z"));
        WriteLog(2, kDay, Line(kHalfPast, "300", "Z"));
        LoadProfile();
        OpenWindows();
        Window(1).UpdateLogDisplay(true);
        ASSERT_EQ(Rows().size(), 4u);
        ASSERT_EQ(Rows()[1].BreakIndex, 1);
        ASSERT_LT(Rows()[2].BreakIndex, 1);
        ASSERT_EQ(Rows()[3].BreakIndex, 2);
        ClearRecords();
    }

    const std::vector<DisplayRow>& Rows() { return Window(1).DisplayRows; }
    MediaDrop& Drop() { return Window(1).Drop; }
    int32_t Over(const std::string& text, int32_t y, int32_t state = 0) {
        return Drop().DragOver(true, text, y, state);
    }
    int32_t DropAt(const std::string& text, int32_t y) { return Drop().DragDrop(true, text, y); }
    static std::string Item(const std::string& reference) {
        return "!TWHardDiskItem Reference=" + reference + " Title=T";
    }

    // The references of split 1's break, in order.
    std::vector<std::string> BreakReferences(int16_t index) {
        std::vector<std::string> references;
        const ItemListPtr items = SplitAt(1).GetBreak(index, 1, true);
        for (int32_t i = 1; items != nullptr && i <= items->Count(); ++i) {
            references.push_back(items->Item(i)->HDReference());
        }
        return references;
    }
    std::string WorkingLogText() { return ReadFile(WorkingLog(1, kDay)); }
};

TEST_F(MediaDropTest, OnlyAMediaItemTextCountsItsFirstWordInExactLetterCase) {
    const int32_t y = Rows()[1].Top;
    struct Case {
        std::string text;
        int32_t effect;
    };
    const std::vector<Case> cases = {
        {"!TWHardDiskItem Reference=501", 1},
        {"!TWHardDiskItem reference=501 Title=A", 1},
        {"!TWHardDiskItem Title=A REFERENCE=501", 1},
        {"!twharddiskitem Reference=501", 0},
        {"!TWHardDiskItemX Reference=501", 0},
        {"Reference=501", 0},
        {"!TWHardDiskItem Title=A", 0},
        {"!TWHardDiskItem Reference=abc", 0},
        {"!TWHardDiskItem Reference=501 Title=" + std::string(5000, 'x'), 0},
    };
    for (const Case& c : cases) {
        Drop().DropTargetRow = 0;
        EXPECT_EQ(Over(c.text, y), c.effect) << c.text.substr(0, 60);
    }
    EXPECT_EQ(Drop().DragOver(false, "", y, 0), 0);

    // The drop refuses the wrong first word and the oversized text alike: nothing changes.
    const std::string before = WorkingLogText();
    EXPECT_EQ(DropAt("!twharddiskitem Reference=501", y), 0);
    EXPECT_EQ(DropAt("!TWHardDiskItem Reference=501 Title=" + std::string(5000, 'x'), y), 0);
    // A reference that is no plain file name reaches no cart, even one that exists.
    EXPECT_EQ(DropAt("!TWHardDiskItem Reference=../Media/501", y), 0);
    EXPECT_EQ(WorkingLogText(), before);
    EXPECT_THAT(Network.Calls, Not(Contains("ToMaster LOG EDITED")));

    // Any letter case of the pair's name is read.
    EXPECT_EQ(DropAt("!TWHardDiskItem reference=501", y), 1);
    EXPECT_THAT(BreakReferences(1), ElementsAre("501", "200", "201"));
}

TEST_F(MediaDropTest, AReferenceOfZeroOffersNoCopyButTheDropStillInsertsIt) {
    const int32_t y = Rows()[1].Top;
    EXPECT_EQ(Over(Item("0"), y), 0);
    // The marker still follows the drag.
    EXPECT_EQ(Drop().DropTargetRow, 1);
    EXPECT_EQ(DropAt(Item("0"), y), 1);
    EXPECT_THAT(BreakReferences(1), ElementsAre("0", "200", "201"));
}

TEST_F(MediaDropTest, AGroupingItemPutsItsItemsAtTheHeadOfTheBreakInReverseOrder) {
    const int32_t pictures = LogOf(1).Pictures;
    EXPECT_EQ(Over(Item("500"), Rows()[1].Top + 10), 1);
    EXPECT_EQ(DropAt(Item("500"), Rows()[1].Top + 10), 1);

    EXPECT_THAT(BreakReferences(1), ElementsAre("503", "502", "501", "200", "201"));
    const ItemListPtr items = SplitAt(1).GetBreak(1, 1, true);
    const float lengths[] = {12, 11, 10};
    for (int32_t i = 1; i <= 3; ++i) {
        const LogItemPtr item = items->Item(i);
        EXPECT_NEAR(item->LogLength(), lengths[i - 1], 0.01) << i;
        EXPECT_NEAR(item->AudioLength(), item->LogLength(), 0.01) << i;
        EXPECT_EQ(item->BreakTime(), kTen) << i;
    }
    // The other break and the other split are untouched; the master is told; the view redrawn
    // without the marker.
    EXPECT_THAT(BreakReferences(2), ElementsAre("300"));
    EXPECT_NE(WorkingLogText().find("503"), std::string::npos);
    EXPECT_EQ(ReadFile(WorkingLog(2, kDay)).find("501"), std::string::npos);
    EXPECT_THAT(Network.Calls, Contains("ToMaster LOG EDITED"));
    EXPECT_EQ(Drop().DropTargetRow, -1);
    EXPECT_GT(LogOf(1).Pictures, pictures);
    EXPECT_EQ(LogOf(1).DropMarkerY, -1);
    EXPECT_EQ(LogOf(1).TextDrawing("C").Y1, Rows()[1].Top);
}

TEST_F(MediaDropTest, TheMarkerFollowsTheBreakRowsStaysOverEmptySpaceAndGoesWithTheDrag) {
    const int32_t below = Rows()[3].Bottom + 200;
    EXPECT_EQ(Over(Item("501"), Rows()[1].Top + 5), 1);
    EXPECT_EQ(Drop().DropTargetRow, 1);
    EXPECT_EQ(LogOf(1).DropMarkerY, Rows()[1].Top);

    // Empty space below the rows keeps the marker where it was.
    Over(Item("501"), below);
    EXPECT_EQ(Drop().DropTargetRow, 1);
    EXPECT_EQ(LogOf(1).DropMarkerY, Rows()[1].Top);

    // A row of a break this split lacks takes the marker away and shows none.
    Over(Item("501"), Rows()[2].Top);
    EXPECT_EQ(Drop().DropTargetRow, 0);
    EXPECT_EQ(LogOf(1).DropMarkerY, -1);

    Over(Item("501"), Rows()[3].Bottom);
    EXPECT_EQ(Drop().DropTargetRow, 3);
    EXPECT_EQ(LogOf(1).DropMarkerY, Rows()[3].Top);

    // A drop below the last row changes nothing, not even the marker.
    const std::string before = WorkingLogText();
    EXPECT_EQ(DropAt(Item("501"), below), 0);
    EXPECT_EQ(Drop().DropTargetRow, 3);
    EXPECT_EQ(LogOf(1).DropMarkerY, Rows()[3].Top);
    EXPECT_EQ(WorkingLogText(), before);

    // Leaving the view removes it.
    Over(Item("501"), 0, MediaDrop::StateLeave);
    EXPECT_EQ(Drop().DropTargetRow, 0);
    EXPECT_EQ(LogOf(1).DropMarkerY, -1);
}

TEST_F(MediaDropTest, ADropWhileTheLogPlaysChangesNothingTellsNobodyAndSaysWhy) {
    ASSERT_TRUE(Splits->BreakPlay(SplitAt(1).GetCurrentBreakDate(), 0));
    Play(1);
    ASSERT_EQ(SplitAt(1).LogStatus(), 5);
    ClearRecords();
    Messages.Messages.clear();
    const std::string before = WorkingLogText();
    const int32_t pictures = LogOf(1).Pictures;

    EXPECT_EQ(DropAt(Item("501"), Rows()[1].Top), 0);
    EXPECT_EQ(WorkingLogText(), before);
    EXPECT_THAT(BreakReferences(1), ElementsAre("200", "201"));
    EXPECT_THAT(Network.Calls, Not(Contains("ToMaster LOG EDITED")));
    EXPECT_GT(LogOf(1).Pictures, pictures);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "The items could not be added to the break: the split's log cannot be changed now.");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Information);
}

// The scheduler delivers split 1's log again with a break at 10:00 before 11:00 and 10:00 moved
// to 10:20, and the view has not been drawn again yet (the views are drawn one a turn): the row
// the items are dropped on is of the log replaced. Nothing is written into the new log, the view
// shows it, and the operator is told why.
TEST_F(MediaDropTest, ADropOnTheRowsOfALogReplacedSinceChangesNothingAndSaysWhy) {
    Touch(WorkingLog(1, kDay), -50);
    WriteLog(1, kDay,
             Line(kTen + 1200, "200", "X") + Line(kTen + 1200, "201", "Y") + Line(kEleven, "300", "Z"));
    ASSERT_TRUE(CheckLogFiles());
    ASSERT_EQ(SplitAt(1).GetBreakTime(1), kTen + 1200);
    ClearRecords();
    Messages.Messages.clear();
    const std::string before = WorkingLogText();
    const int32_t pictures = LogOf(1).Pictures;

    EXPECT_EQ(DropAt(Item("501"), Rows()[3].Top), 0);
    EXPECT_EQ(WorkingLogText(), before);
    EXPECT_THAT(BreakReferences(1), ElementsAre("200", "201"));
    EXPECT_THAT(BreakReferences(2), ElementsAre("300"));
    EXPECT_THAT(Network.Calls, Not(Contains("ToMaster LOG EDITED")));
    EXPECT_GT(LogOf(1).Pictures, pictures);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, MediaDrop::LogReplacedText);

    // Dropped again on the rows as now drawn, the items go where the operator sees them.
    EXPECT_EQ(DropAt(Item("501"), Rows()[1].Top), 1);
    EXPECT_THAT(BreakReferences(1), ElementsAre("501", "200", "201"));
}
