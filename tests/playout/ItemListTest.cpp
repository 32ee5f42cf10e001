// Item lists: 1-based positions, empty positions, shared items, and the two totals.
#include "playout/ItemList.h"

#include "support/TestDataRoot.h"

namespace {

// Builds lists from small items made by the two helpers and checks positions, limits and totals.
// An item in a list is shared with the caller, and a null item is an allowed empty position. The
// totals draw on the log item and on the media item attached to it, so the last test gives each
// item a different mix of the two.
class ItemListTest : public PlatformTest {};

LogItemPtr Item(const std::string& reference, float audioLength = 0, float logLength = 0) {
    auto item = std::make_shared<LogItem>();
    item->SetHDReference(reference);
    item->SetAudioLength(audioLength);
    item->SetLogLength(logLength);
    return item;
}

// The default extro of -1 stands for none: such media plays its full length.
HDItemPtr Media(double seconds, float extro = -1) {
    auto media = std::make_shared<HDItem>();
    media->SetFileLength(seconds);
    media->SetExtro(extro);
    return media;
}

TEST_F(ItemListTest, PositionsFromOneWithEmptyPositions) {
    ItemList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Item(1), nullptr);

    LogItemPtr a = Item("A");
    EXPECT_EQ(list.Add(a), 1);
    // Add returns the position taken, counted from 1; a null item takes one too.
    EXPECT_EQ(list.Add(nullptr), 2);
    EXPECT_EQ(list.Add(Item("C")), 3);
    EXPECT_EQ(list.Item(1), a); // the object itself, not a copy
    EXPECT_EQ(list.Item(2), nullptr);
    EXPECT_EQ(list.Item(3)->HDReference(), "C");
    // Positions outside the list give null just as an empty position does, so only Count tells
    // them apart.
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.Item(4), nullptr);

    a->SetTitle("changed");
    EXPECT_EQ(list.Item(1)->Title(), "changed");
}

TEST_F(ItemListTest, InsertAndRemoveMoveTheLaterItems) {
    ItemList list;
    list.Add(Item("B"));
    EXPECT_TRUE(list.Insert(Item("A"), 1));
    // Insert takes positions from 1 to one past the end: with two items, 3 appends. With three
    // items, 5 is refused.
    EXPECT_TRUE(list.Insert(Item("C"), 3));
    EXPECT_FALSE(list.Insert(Item("X"), 5));
    EXPECT_FALSE(list.Insert(Item("X"), 0));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1)->HDReference() + list.Item(2)->HDReference() + list.Item(3)->HDReference(), "ABC");

    EXPECT_TRUE(list.Remove(2));
    // Only two items are left after the removal, so position 3 no longer exists.
    EXPECT_FALSE(list.Remove(3));
    EXPECT_EQ(list.Item(2)->HDReference(), "C");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ItemListTest, FullListTakesNoMore) {
    ItemList list;
    for (int32_t i = 0; i < ItemList::MaxItems; ++i) {
        // Empty positions count towards the limit, so the list can be filled without making items.
        ASSERT_NE(list.Add(nullptr), 0);
    }
    EXPECT_EQ(list.Add(Item("X")), 0);
    EXPECT_FALSE(list.Insert(Item("X"), 1));
    EXPECT_EQ(list.Count(), ItemList::MaxItems);
}

TEST_F(ItemListTest, TotalLengthUnstretchedAndAsPlayed) {
    ItemList list;
    LogItemPtr first = Item("1", 0, 30);
    first->SetHDItem(Media(30, 28)); // plays to its extro
    LogItemPtr second = Item("2", 0, 20);
    second->SetHDItem(Media(20));
    second->HDItem()->SetTimeStretchRatio(1.5f);
    LogItemPtr noMedia = Item("3", 10, 15); // a now-playing item carries its own length
    LogItemPtr stretch = Item("TSTRETCH", 0, 0);
    stretch->SetStretchLength(120);
    list.Add(first);
    list.Add(nullptr);
    list.Add(second);
    list.Add(noMedia);
    list.Add(stretch);

    // The first plays to its extro (28), the second its file length (20), the third its own audio
    // length (10). The empty position and the stretch item add nothing.
    EXPECT_FLOAT_EQ(list.TotalLength(false), 28 + 20 + 10);
    // Only the second item has a ratio: 20 * 1.5 = 30.
    EXPECT_FLOAT_EQ(list.TotalLength(true), 28 + 30 + 10);
    // Adds the log lengths alone, whatever the media says.
    EXPECT_FLOAT_EQ(list.LogLength(), 30 + 20 + 15);

    // A ratio of 0 leaves the stretch to the player: the item counts as recorded.
    second->HDItem()->SetTimeStretchRatio(0);
    EXPECT_FLOAT_EQ(list.TotalLength(true), 28 + 20 + 10);
}

} // namespace
