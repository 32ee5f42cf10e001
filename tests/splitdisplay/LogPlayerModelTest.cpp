// The log player tile's list: which items of the break are listed and under which key, the
// bold row, the length column, and rebuilding against updating in place.
#include "splitdisplay/LogPlayerModel.h"

#include "audio/Player.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// Checks the rows that a LogPlayerModel holds after RefreshItemList. Each test turns short field
// lists into a break with MakeBreak, hands its address to the model with the player's status and
// item number, and reads the rows back, often through Keys and BoldKeys. The defaults here
// describe a playable item, so a test spells out just the fields that matter to it. The refresh's
// last argument picks a rebuild (false) or an update in place (true). A model carries its rows
// from one call to the next, so the order of refreshes within a test matters.
struct ItemFields {
    bool Media = true;
    std::string Reference = "100";
    std::string Title = "Advert";
    float LogLength = 30;
    float AudioLength = 30;
    bool Excluded = false;
    float FileLength = 30;
};

LogItemPtr MakeLogItem(const ItemFields& fields) {
    auto item = std::make_shared<LogItem>();
    item->SetHDReference(fields.Reference);
    item->SetTitle(fields.Title);
    item->SetLogLength(fields.LogLength);
    item->SetAudioLength(fields.AudioLength);
    if (fields.Media) {
        auto media = std::make_shared<HDItem>();
        media->SetReference(fields.Reference);
        // The prefix sets the media's title apart from the log item's, so a test can tell which of
        // the two a row shows.
        media->SetTitle("Media " + fields.Title);
        media->SetFileLength(fields.FileLength);
        media->SetExcluded(fields.Excluded);
        item->SetHDItem(media);
    }
    return item;
}

ItemList MakeBreak(const std::vector<ItemFields>& items) {
    ItemList list;
    for (const ItemFields& fields : items) {
        list.Add(MakeLogItem(fields));
    }
    return list;
}

// Keeps the order of the rows, so an ElementsAre on the result checks order as well as content.
std::vector<std::string> Keys(const LogPlayerModel& model) {
    std::vector<std::string> keys;
    for (const LogPlayerRow& row : model.Rows()) {
        keys.push_back(row.Key);
    }
    return keys;
}

// Returns a list rather than a single key, so a second bold row by mistake fails the test.
std::vector<std::string> BoldKeys(const LogPlayerModel& model) {
    std::vector<std::string> keys;
    for (const LogPlayerRow& row : model.Rows()) {
        if (row.Bold) {
            keys.push_back(row.Key);
        }
    }
    return keys;
}

} // namespace

TEST(LogPlayerModelTest, ItemsWithoutMediaAreSkippedButKeysKeepTheirPositions) {
    const ItemList items = MakeBreak({{}, {.Media = false}, {.Title = "Third"}, {}});
    LogPlayerModel model;
    // Item 2 has no media item, so the second item the player plays is the third of the break.
    const int32_t scrollTo = model.RefreshItemList(&items, PlayerStatus::Playing, 2, 1, false);
    EXPECT_THAT(Keys(model), ElementsAre("i1", "i3", "i4"));
    EXPECT_THAT(BoldKeys(model), ElementsAre("i3"));
    // The scroll target is an index into Rows() from 0, not a position in the break: i3 stands in
    // row 1.
    EXPECT_EQ(scrollTo, 1);
    EXPECT_EQ(model.Rows()[1].Text, "Third");

    // A closed log player plays nothing: every row plain, nothing to scroll to.
    EXPECT_EQ(model.RefreshItemList(&items, PlayerStatus::Closed, 2, 1, false), -1);
    EXPECT_TRUE(BoldKeys(model).empty());
    EXPECT_THAT(Keys(model), ElementsAre("i1", "i3", "i4"));
}

TEST(LogPlayerModelTest, UnplayableItemsAreNotListedButAreCounted) {
    // The first three items each fail for a reason of their own: excluded media, an empty
    // reference, a file of no length. All have media, so they count towards the player's item
    // number, and number 4 is i4; an item without media would not count.
    const ItemList items =
        MakeBreak({{.Excluded = true}, {.Reference = ""}, {.FileLength = 0}, {.Title = "Playable"}});
    LogPlayerModel model;
    model.RefreshItemList(&items, PlayerStatus::Cued, 4, 1, false);
    EXPECT_THAT(Keys(model), ElementsAre("i4"));
    EXPECT_THAT(BoldKeys(model), ElementsAre("i4"));
}

TEST(LogPlayerModelTest, TitleIsTrimmedAndFallsBackToTheMediaTitle) {
    const ItemList items = MakeBreak({{.Title = "  Spot  "}, {.Title = "   "}});
    LogPlayerModel model;
    model.RefreshItemList(&items, PlayerStatus::Closed, 0, 1, false);
    ASSERT_EQ(model.Rows().size(), 2u);
    EXPECT_EQ(model.Rows()[0].Text, "Spot");
    // Only the log item's title is trimmed. Three blanks trim to nothing, so the media title
    // "Media " plus those three blanks is taken as it is, with four blanks at its end.
    EXPECT_EQ(model.Rows()[1].Text, "Media    ");
}

TEST(LogPlayerModelTest, LengthShowsTheAudioLengthOnlyWhenBeyondTheThreshold) {
    struct Case {
        float Log;
        float Audio;
        float Threshold;
        std::string Expected;
    };
    // A difference equal to the threshold is not beyond it: 31 against 30 with 1, and 28 against
    // 30 with 2, show the log length alone. The difference counts in both directions. The log
    // length is padded to five characters, hence two blanks after the bracket.
    const Case cases[] = {
        {30, 28, 1, "(0:28)  0:30"}, {30, 29.5f, 1, " 0:30"}, {30, 31, 1, " 0:30"},
        {28, 30, 1, "(0:30)  0:28"}, {30, 28, 2, " 0:30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogPlayerModel::LengthText(c.Log, c.Audio, c.Threshold), c.Expected)
            << c.Log << " " << c.Audio << " " << c.Threshold;
        // The file length keeps its default of 30, so the item is listed whatever its other
        // lengths. This second check shows that a refresh passes the threshold on to the row.
        const ItemList items = MakeBreak({{.LogLength = c.Log, .AudioLength = c.Audio}});
        LogPlayerModel model;
        model.RefreshItemList(&items, PlayerStatus::Closed, 0, c.Threshold, false);
        ASSERT_EQ(model.Rows().size(), 1u);
        EXPECT_EQ(model.Rows()[0].LengthText, c.Expected);
    }
}

TEST(LogPlayerModelTest, AnUpdateInPlaceKeepsRowsWhereTheyAre) {
    ItemList items = MakeBreak({{.Title = "One"}, {.Title = "Two", .Excluded = true}, {.Title = "Three"}});
    LogPlayerModel model;
    model.RefreshItemList(&items, PlayerStatus::Cued, 3, 1, false);
    EXPECT_THAT(Keys(model), ElementsAre("i1", "i3"));

    // Item 1 becomes unplayable and item 2 playable: row i1 stays until the next rebuild,
    // i2 is appended at the end, and the bold state follows the player.
    items.Item(1)->HDItem()->SetExcluded(true);
    items.Item(2)->HDItem()->SetExcluded(false);
    items.Item(3)->SetTitle("Third");
    const int32_t scrollTo = model.RefreshItemList(&items, PlayerStatus::Playing, 3, 1, true);
    EXPECT_THAT(Keys(model), ElementsAre("i1", "i3", "i2"));
    EXPECT_EQ(model.Rows()[0].Text, "One");
    // The row is found by its key and takes the item's new title without moving.
    EXPECT_EQ(model.Rows()[1].Text, "Third");
    EXPECT_THAT(BoldKeys(model), ElementsAre("i3"));
    EXPECT_EQ(scrollTo, 1);

    model.RefreshItemList(&items, PlayerStatus::Playing, 3, 1, false);
    // The rebuild drops i1, now excluded, and puts i2 back in break order.
    EXPECT_THAT(Keys(model), ElementsAre("i2", "i3"));
}

TEST(LogPlayerModelTest, RowsBeyondTheBreaksCountAreRemoved) {
    ItemList items = MakeBreak({{}, {}, {}, {}});
    LogPlayerModel model;
    model.RefreshItemList(&items, PlayerStatus::Cued, 4, 1, false);
    ASSERT_THAT(BoldKeys(model), ElementsAre("i4"));

    items.Remove(1);
    const int32_t scrollTo = model.RefreshItemList(&items, PlayerStatus::Cued, 4, 1, true);
    // Keys go by position, so taking out the first of four items costs the row i4, not i1.
    EXPECT_THAT(Keys(model), ElementsAre("i1", "i2", "i3"));
    // The bold row was the one removed.
    EXPECT_EQ(scrollTo, -1);

    model.RefreshItemList(nullptr, PlayerStatus::Closed, 0, 1, true);
    // A null list counts as a break of no items, so even an update in place removes every row.
    EXPECT_TRUE(model.Rows().empty());
}

TEST(LogPlayerModelTest, TheSampleRowGoesWithTheFirstRebuild) {
    LogPlayerModel model;
    ASSERT_EQ(model.Rows().size(), 1u);
    EXPECT_EQ(model.Rows()[0].Text, "Items");
    EXPECT_EQ(model.Rows()[0].LengthText, "30");

    // An update in place keeps it; it counts among the rows the break's count allows.
    const ItemList items = MakeBreak({{}, {}});
    model.RefreshItemList(&items, PlayerStatus::Cued, 1, 1, true);
    // Two items allow two rows. The sample row, which has no key, takes one of them and i1 the
    // other, so i2 has to wait for the rebuild.
    EXPECT_THAT(Keys(model), ElementsAre("", "i1"));
    model.RefreshItemList(&items, PlayerStatus::Cued, 1, 1, false);
    EXPECT_THAT(Keys(model), ElementsAre("i1", "i2"));
}
