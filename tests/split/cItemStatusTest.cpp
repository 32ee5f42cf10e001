// The item status of one player: display status, its colour and the `status` fragment.
#include "split/cItemStatus.h"

#include "platform/DateTimeHelper.h"

#include "support/TestDataRoot.h"

#include <gtest/gtest.h>

namespace {

class cItemStatusTest : public PlatformTest {};

// With day 0 the status has no item date, so the fragment carries the number, even when that is 0.
TEST_F(cItemStatusTest, ANewStatusIsClosedWhiteAndNumberZero) {
    const cItemStatus status;
    EXPECT_EQ(status.PlayerStatus, 18);
    EXPECT_EQ(status.DisplayStatus(), 0);
    EXPECT_EQ(cItemStatus::GetDisplayStatusColour(status.DisplayStatus()), 0xFFFFFFu);
    EXPECT_EQ(status.GetStatusXML(), "<status><mode>closed</mode><number>0</number></status>");
    EXPECT_EQ(status.GetItemDate().Day, 0);
    EXPECT_EQ(status.GetItemDate().Seconds, 0.0f);
}

// The flags count only while the player status is 5. There a completed item comes before a reached
// extro, and that before a near end, so with all three set the answer is 5. Status 11 gives 1 and
// the other codes here give 0, whatever their flags.
TEST_F(cItemStatusTest, DisplayStatusTakesTheFirstMatchingRow) {
    struct Case {
        int32_t playerStatus;
        bool nearEnd, reachedExtro, audioCompleted;
        int32_t expected;
        uint32_t colour;
    };
    const Case cases[] = {
        {5, true, true, true, 5, 0xFFFFFF},     {5, true, true, false, 4, 0xFF00FF},
        {5, false, true, false, 4, 0xFF00FF},   {5, true, false, false, 3, 0x00FF00},
        {5, false, false, false, 2, 0xFF0000},  {5, false, false, true, 5, 0xFFFFFF},
        {11, true, true, true, 1, 0x00FFFF},    {9, true, false, false, 0, 0xFFFFFF},
        {18, false, false, false, 0, 0xFFFFFF}, {14, false, false, false, 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        cItemStatus status;
        status.PlayerStatus = c.playerStatus;
        status.NearEnd = c.nearEnd;
        status.ReachedExtro = c.reachedExtro;
        status.AudioCompleted = c.audioCompleted;
        EXPECT_EQ(status.DisplayStatus(), c.expected) << "status " << c.playerStatus;
        EXPECT_EQ(cItemStatus::GetDisplayStatusColour(status.DisplayStatus()), c.colour)
            << "status " << c.playerStatus;
    }
}

TEST_F(cItemStatusTest, ColoursPerDisplayStatus) {
    // Display 0 and 5 share white with the numbers outside the table, such as 7 and -1, so the
    // colour alone does not tell these apart.
    const std::pair<int32_t, uint32_t> cases[] = {{0, 0xFFFFFF}, {1, 0x00FFFF}, {2, 0xFF0000},
                                                  {3, 0x00FF00}, {4, 0xFF00FF}, {5, 0xFFFFFF},
                                                  {6, 0x0000FF}, {7, 0xFFFFFF}, {-1, 0xFFFFFF}};
    for (const auto& [display, colour] : cases) {
        EXPECT_EQ(cItemStatus::GetDisplayStatusColour(display), colour) << display;
    }
}

TEST_F(cItemStatusTest, ModeWordsAndFlagsInTheirOrder) {
    // 0 and 7 stand for the codes that have no word of their own; they give "unknown" rather than
    // an empty mode.
    const std::pair<int32_t, const char*> modes[] = {{1, "locked"},  {5, "playing"}, {9, "paused"},
                                                     {11, "cued"},   {14, "open"},   {18, "closed"},
                                                     {0, "unknown"}, {7, "unknown"}};
    for (const auto& [code, word] : modes) {
        cItemStatus status;
        status.PlayerStatus = code;
        EXPECT_EQ(status.GetStatusXML(),
                  std::string("<status><mode>") + word + "</mode><number>0</number></status>");
    }
    cItemStatus status;
    status.PlayerStatus = 5;
    // More than a 16-bit number holds, so a cut on the way into the text would show.
    status.ItemNumber = 70000;
    status.NearEnd = true;
    status.ReachedExtro = true;
    status.AudioCompleted = true;
    EXPECT_EQ(status.GetStatusXML(),
              "<status><mode>playing</mode><number>70000</number><nearEnd>true</nearEnd>"
              "<reachedExtro>true</reachedExtro><audioCompleted>true</audioCompleted>"
              "</status>");
    // A flag that is off leaves its element out altogether; it is not written as false. Those that
    // remain keep their order.
    status.NearEnd = false;
    status.AudioCompleted = false;
    EXPECT_EQ(status.GetStatusXML(),
              "<status><mode>playing</mode><number>70000</number><reachedExtro>true</reachedExtro></status>");
}

TEST_F(cItemStatusTest, AnItemDateReplacesTheNumberInUtc) {
    cItemStatus status;
    status.ItemNumber = 12;
    status.PlayerStatus = 11;
    // 1 July 2026 10:30 local is British Summer Time, one hour ahead of UTC.
    const SDate summer{DateTimeHelper::DayFromYMD(2026, 7, 1), 37800.0f};
    status.SetItemDate(summer);
    EXPECT_TRUE(status.IsItemDate(summer));
    // The date matches to the second: one second later is another item.
    EXPECT_FALSE(status.IsItemDate(SDate{summer.Day, 37801.0f}));
    EXPECT_EQ(status.GetStatusXML(),
              "<status><mode>cued</mode><itemDate>2026-07-01T09:30:00Z</itemDate></status>");
    // A winter date: 36000 seconds are 10:00 local, and UTC reads the same, so the offset must
    // come from the item's own date and not be fixed.
    status.SetItemDate(SDate{46370, 36000.0f});
    EXPECT_EQ(status.GetStatusXML(),
              "<status><mode>cued</mode><itemDate>2026-12-14T10:00:00Z</itemDate></status>");
    // The number 12 was kept while the date hid it, and it shows again once the date is gone.
    status.ResetItemDate();
    EXPECT_EQ(status.GetStatusXML(), "<status><mode>cued</mode><number>12</number></status>");
    // A day of 0 or less is no date.
    status.SetItemDate(SDate{-3, 100.0f});
    EXPECT_EQ(status.GetStatusXML(), "<status><mode>cued</mode><number>12</number></status>");
}

TEST_F(cItemStatusTest, ResetKeepsOrDropsTheItemReferences) {
    cItemStatus status;
    const SDate date{46370, 600.0f};
    // Sets the fields away from their defaults, so that each of the three calls below starts from
    // the same filled status and whatever it leaves alone can be seen.
    const auto fill = [&] {
        status.ItemNumber = 9;
        status.SetItemDate(date);
        status.PlayerStatus = 5;
        status.NearEnd = status.ReachedExtro = status.AudioCompleted = true;
        status.playerIndex = 3;
    };
    fill();
    // Without the references, Reset puts back the player status and the three flags; number, date
    // and player index stay.
    status.Reset(false);
    EXPECT_EQ(status.ItemNumber, 9);
    EXPECT_TRUE(status.IsItemDate(date));
    EXPECT_EQ(status.PlayerStatus, 18);
    EXPECT_FALSE(status.NearEnd || status.ReachedExtro || status.AudioCompleted);
    EXPECT_EQ(status.playerIndex, 3);

    fill();
    status.Reset(true);
    EXPECT_EQ(status.ItemNumber, 0);
    // The reset date equals day 0 at 0 seconds, the value of a new status.
    EXPECT_TRUE(status.IsItemDate(SDate{0, 0.0f}));
    EXPECT_EQ(status.PlayerStatus, 18);

    fill();
    // Unlike Reset, this leaves the player status at 5. Display status 2 is reached only with all
    // three flags off, so this one check covers them together.
    status.ClearNotifications();
    EXPECT_EQ(status.PlayerStatus, 5);
    EXPECT_EQ(status.DisplayStatus(), 2);
}

} // namespace
