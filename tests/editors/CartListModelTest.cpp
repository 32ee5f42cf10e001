// One cart column's rules: what is added and how it is kept, what a removal leaves in the
// box and where the selection goes, moves, button states and the rows' texts.
#include "SplitGroupsFixture.h"

#include "editors/CartListModel.h"
#include "platform/DateTimeHelper.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test hands a column the address of a vector it owns through Show, edits through the column,
// then reads the vector itself, so the column works on the caller's list and the list must outlive
// its use. Rows count from 0 here, and a selection of -1 means no row.
class CartListModelTest : public SplitGroupsFixture {};

TEST(CartListModelStates, ButtonsApplyOnlyWhereTheirActionCan) {
    const struct {
        int32_t Selected;
        int32_t Count;
        CartListModel::ButtonStates States; // remove, up, down
    } cases[] = {
        {-1, 0, {false, false, false}}, {-1, 3, {false, false, false}}, {0, 1, {true, false, false}},
        {0, 3, {true, false, true}},    {1, 3, {true, true, true}},     {2, 3, {true, true, false}},
    };
    // For example, row 0 of 3 can be removed or moved down but not up, while row 0 of 1 can only
    // be removed.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "i=" << c.Selected << " c=" << c.Count);
        EXPECT_EQ(CartListModel::StatesFor(c.Selected, c.Count), c.States);
    }
}

TEST_F(CartListModelTest, CartsAreStoredAsTypedAndNumbersOfNoValueAreRefused) {
    std::vector<std::string> list;
    CartListModel column;
    column.Show(&list);
    for (const std::string typed : {"00123", "0", "00", "", "7", "00123"}) {
        column.Add(typed);
    }
    // Leading zeros stay; the same cart may stand twice.
    EXPECT_THAT(list, ElementsAre("00123", "7", "00123"));
    // RowText gives the bare number for a cart the library does not know, so the rows can be
    // compared with the list directly.
    EXPECT_EQ(column.Rows(), list);
    // Adding does not select the new row.
    EXPECT_EQ(column.Selected(), -1);
}

TEST_F(CartListModelTest, RowsShowTheLibrarysTitleAndLengthForCartsItKnows) {
    AddCart("00123", "  Station Ident ", 30);
    // The spaces around the library's title are trimmed, but the cart's leading zeros stay.
    EXPECT_EQ(CartListModel::RowText("00123"),
              "00123-Station Ident (" + DateTimeHelper::SecondsToText(30, 202) + ")");
    EXPECT_EQ(CartListModel::RowText("00124"), "00124");
}

TEST_F(CartListModelTest, RemovingPutsThePlainNumberInTheBoxAndSelectsTheRowThatTookItsPlace) {
    AddCart("00123", "Ident", 30);
    std::vector<std::string> list{"00123", "5", "6"};
    CartListModel column;
    column.Show(&list);
    std::string box;

    EXPECT_FALSE(column.Remove(box)) << "nothing selected";
    column.Select(0);
    ASSERT_TRUE(column.Remove(box));
    // The box loses the zeros the list held, so adding it again would store "123", not "00123".
    EXPECT_EQ(box, "123");
    EXPECT_THAT(list, ElementsAre("5", "6"));
    EXPECT_EQ(column.Selected(), 0);

    // Row 1 is the last of two, so after its removal index 1 would lie past the end and the
    // selection steps back to 0.
    column.Select(1);
    ASSERT_TRUE(column.Remove(box));
    EXPECT_EQ(box, "6");
    EXPECT_EQ(column.Selected(), 0) << "the new last row";

    // No Select is needed, as the removal before left row 0 selected.
    ASSERT_TRUE(column.Remove(box));
    EXPECT_THAT(list, IsEmpty());
    EXPECT_EQ(column.Selected(), -1);
    EXPECT_EQ(column.States(), (CartListModel::ButtonStates{false, false, false}));
}

TEST_F(CartListModelTest, MovesSwapTheListAndTheRowsAndStopAtTheEnds) {
    std::vector<std::string> list{"1", "2", "3"};
    CartListModel column;
    column.Show(&list);
    column.Select(0);
    EXPECT_FALSE(column.MoveUp());
    EXPECT_TRUE(column.MoveDown());
    EXPECT_THAT(list, ElementsAre("2", "1", "3"));
    EXPECT_EQ(column.Selected(), 1);
    EXPECT_TRUE(column.MoveDown());
    // "1" has reached index 2 of 3, so the move is refused and the order stays.
    EXPECT_FALSE(column.MoveDown());
    EXPECT_THAT(list, ElementsAre("2", "3", "1"));
    EXPECT_TRUE(column.MoveUp());
    EXPECT_THAT(list, ElementsAre("2", "1", "3"));
    EXPECT_EQ(column.Rows(), list);
    EXPECT_EQ(column.Selected(), 1);
}

} // namespace
