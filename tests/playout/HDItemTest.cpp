// Media items: the lengths as recorded and as played, and the text a dragged item carries.
#include "playout/HDItem.h"

#include "support/TestDataRoot.h"

namespace {

// Checks a media item's lengths, marker actions and text forms on plain objects, without any media
// file. The length methods take 1 for the time as played, with the stretch ratio applied, or 0 for
// the time as recorded.
class HDItemTest : public PlatformTest {};

TEST_F(HDItemTest, NewItemIsEmpty) {
    HDItem item;
    EXPECT_EQ(item.Reference(), "");
    EXPECT_EQ(item.TotalLength(1), 0.0f);
    EXPECT_EQ(item.AudioLength(1), 0.0f);
    EXPECT_FLOAT_EQ(item.TimeStretchRatio(), 1.0f);
    EXPECT_FALSE(item.MarkerAction(31).has_value());
}

TEST_F(HDItemTest, RatioStretchesTheTimesAsPlayed) {
    HDItem item;
    item.SetFileLength(40);
    item.SetExtro(36);
    item.SetIntroEnd(8);
    item.SetTimeStretchRatio(1.25f);
    // Audio runs to the extro, not to the file end: 36 * 1.25 = 45 as played, and 36 as recorded
    // below.
    EXPECT_FLOAT_EQ(item.AudioLength(1), 45);
    EXPECT_FLOAT_EQ(item.AudioLength(0), 36);
    // The total uses the whole file: 40 * 1.25 = 50.
    EXPECT_FLOAT_EQ(item.TotalLength(1), 50);
    EXPECT_FLOAT_EQ(item.EndPosition(1), 50);
    EXPECT_FLOAT_EQ(item.StartPosition(1), 0);
    EXPECT_FLOAT_EQ(item.IntroEnd(1), 10);
    EXPECT_FLOAT_EQ(item.Length(), 40);
}

TEST_F(HDItemTest, MarkersOnlyForTheirCodes) {
    HDItem item;
    EXPECT_TRUE(item.SetMarkerAction(61, ItemMarkerAction{5, 2}));
    // Code 30 is refused where 61 is taken; the caller learns it from the result.
    EXPECT_FALSE(item.SetMarkerAction(30, ItemMarkerAction{5, 2}));
    EXPECT_EQ(item.MarkerAction(61)->HardwareNo, 5);
    // An empty action clears the marker and still counts as success.
    EXPECT_TRUE(item.SetMarkerAction(61, std::nullopt));
    EXPECT_FALSE(item.MarkerAction(61).has_value());
}

TEST_F(HDItemTest, TextStartsWithTheDragWordAndCarriesTheReference) {
    HDItem item;
    item.SetReference("1001");
    item.SetTitle("Big Sale, now");
    const std::string text = item.ToText();
    // A reverse search limited to position 0 finds the word only at the very start.
    EXPECT_EQ(text.rfind("!TWHardDiskItem ", 0), 0u) << text;
    EXPECT_NE(text.find(" Reference=1001 "), std::string::npos) << text;
    // Blanks separate the pairs, so those inside a value are escaped, as is the comma. The XML
    // form keeps the title as it is.
    EXPECT_NE(text.find(" Title=Big%20Sale%2C%20now "), std::string::npos) << text;
    EXPECT_NE(item.ToXml().find("title=\"Big Sale, now\""), std::string::npos);
}

} // namespace
