// Tests of the line grid's editing rules: the walk over a selection, the appliers of the list
// and the two boxes, which editor a click opens, and the direction and active-low toggles.
#include "hardwaresettings/CellClick.h"
#include "hardwaresettings/GridSelection.h"
#include "hardwaresettings/GridTexts.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The first switch is off and the second on. The entry counts and texts expected below are stated
// for this pair, under which the LumNet actions are offered.
constexpr ActionSwitches kEditingNetworkOnly{false, true};

// Takes both rows first and then the columns, while GridSelection itself is filled as row, column,
// end row, end column. Block(3, 6, 4) therefore becomes {3, 4, 6, 4}. A negative colSel stands for
// a selection one column wide.
GridSelection Block(int32_t row, int32_t rowSel, int32_t col, int32_t colSel = -1) {
    return GridSelection{row, col, rowSel, colSel < 0 ? col : colSel};
}

// Rows() steps from Row towards RowSel in either direction, both ends included. The direction
// matters because ApplyList hands out rising numbers along that walk, so a block dragged upwards
// is numbered from the bottom.
TEST(GridEditingTest, TheWalkStartsAtTheCurrentRowAndTheBlockIsCutToItsColumn) {
    EXPECT_THAT(Block(3, 6, 4).Rows(), ElementsAre(3, 4, 5, 6));
    EXPECT_THAT(Block(6, 3, 4).Rows(), ElementsAre(6, 5, 4, 3));
    EXPECT_THAT(Block(2, 2, 4).Rows(), ElementsAre(2));

    HardwareCard card;
    const ActionListEntry trigger{"IC Trigger", 1};
    // The selection spans columns 4 to 6. ApplyList writes the cut back into the caller's
    // selection, so it can't be passed a constant one.
    GridSelection down = Block(3, 6, 4, 6);
    down.ApplyList(card, GridSelection::ListActions, &trigger);
    EXPECT_EQ(down.ColSel, 4);
    for (int16_t m = 3; m <= 6; ++m) {
        EXPECT_EQ(card.Lines(m).ActionData(1), m - 2) << m;
    }
    // A second card keeps the numbers of the downward walk from satisfying the checks of the
    // upward one.
    HardwareCard upwards;
    GridSelection up = Block(6, 3, 4);
    up.ApplyList(upwards, GridSelection::ListActions, &trigger);
    EXPECT_EQ(upwards.Lines(6).ActionData(1), 1);
    EXPECT_EQ(upwards.Lines(3).ActionData(1), 4);
    EXPECT_EQ(upwards.Lines(2).Action, 0);
}

// The marker decides where a choice goes: ListActions sets the action, 1 sets the first parameter
// and ListFilling sets nothing. What a parameter choice stores also depends on the action of each
// row, so one choice can be kept as text in one row and as a number in the next.
TEST(GridEditingTest, ListChoicesByMarker) {
    HardwareCard card;
    card.Lines(1).Action = 112;
    // The 9 is there to be left alone: action 112 takes the entry's text, so its number must
    // survive the choice below.
    card.Lines(1).ActionData(1) = 9;
    card.Lines(1).Description = "Mine";
    card.Lines(2).Action = 257;
    card.Lines(2).Description = "Mine";
    const ActionListEntry chosen{"Start Log", 12};

    // While the list is being filled nothing is applied; nor without a chosen entry.
    GridSelection both = Block(1, 2, 5);
    both.ApplyList(card, GridSelection::ListFilling, &chosen);
    both.ApplyList(card, 1, nullptr);
    EXPECT_EQ(card.Lines(1).Description, "Mine");
    EXPECT_EQ(card.Lines(2).ActionData(1), 0);

    // One entry lands in two ways. Row 1 with action 112 takes "Start Log" and keeps its 9, while
    // row 2 with action 257 takes 12 and no text. Both descriptions are emptied, so that the next
    // redraw can fill in a default that fits the new parameter.
    both.ApplyList(card, 1, &chosen);
    EXPECT_EQ(card.Lines(1).StringData(1), "Start Log");
    EXPECT_EQ(card.Lines(1).ActionData(1), 9);
    EXPECT_EQ(card.Lines(2).ActionData(1), 12);
    EXPECT_EQ(card.Lines(2).StringData(1), "");
    EXPECT_EQ(card.Lines(1).Description, "");
    EXPECT_EQ(card.Lines(2).Description, "");

    // An action choice empties the description and gives the defaults.
    card.Lines(2).Description = "Mine";
    // For an action choice the entry's number is the action itself, here 64, and the second
    // parameter gets its default of 1.
    const ActionListEntry cart{"Cart Control", 64};
    Block(2, 2, 4).ApplyList(card, GridSelection::ListActions, &cart);
    EXPECT_EQ(card.Lines(2).Action, 64);
    EXPECT_EQ(card.Lines(2).ActionData(2), 1);
    EXPECT_EQ(card.Lines(2).Description, "");
}

// LeadingNumber reads as far as the text is a number and ignores the rest; with no number at the
// start it gives 0. Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and values
// beyond 32 bits stop at the nearest limit instead of wrapping.
TEST(GridEditingTest, TheParameterBoxReadsALeadingNumberOrATrimmedText) {
    const std::pair<std::string, int32_t> numbers[] = {{"12abc", 12},
                                                       {"", 0},
                                                       {" -3", -3},
                                                       {"2.5", 2},
                                                       {"3.5", 4},
                                                       {"-2.5", -2},
                                                       {"abc", 0},
                                                       {"+7", 7},
                                                       {".6", 1},
                                                       {"99999999999", INT32_MAX},
                                                       {"-99999999999", INT32_MIN}};
    for (const auto& [text, value] : numbers) {
        EXPECT_EQ(GridSelection::LeadingNumber(text), value) << "'" << text << "'";
    }

    HardwareCard card;
    card.Lines(4).Description = "Mine";
    // Column 6 is the second parameter. The text may carry a unit, since only the leading 1500 is
    // read, and both rows get the same value: unlike an action choice, the box doesn't count up
    // along the walk.
    Block(4, 5, 6).ApplyParameterBox(card, GridSelection::NumberParameter, "1500 ms");
    EXPECT_EQ(card.Lines(4).ActionData(2), 1500);
    EXPECT_EQ(card.Lines(5).ActionData(2), 1500);
    EXPECT_EQ(card.Lines(4).Description, "");
    // Column 5 is the first parameter. As text it is trimmed at both ends and goes to StringData,
    // leaving the number of the same parameter at 0.
    Block(4, 4, 5).ApplyParameterBox(card, GridSelection::TextParameter, "  Studio B  ");
    EXPECT_EQ(card.Lines(4).StringData(1), "Studio B");
    EXPECT_EQ(card.Lines(4).ActionData(1), 0);
}

// The appliers only empty or store the description. The default is written by GetGridinfo, so each
// check has to come after a call of it.
TEST(GridEditingTest, AnEmptiedDescriptionGetsTheDefaultAtTheRedrawAndATypedOneStays) {
    HardwareCard card;
    card.Lines(1).Type = 1;
    const ActionListEntry group{"LumNet:Play Group", 257};
    Block(1, 1, 4).ApplyList(card, GridSelection::ListActions, &group);
    GridTexts::GetGridinfo(card.Lines(1), kEditingNetworkOnly);
    EXPECT_EQ(card.Lines(1).Description, "LumNet:Play Group 1");

    // The trailing space is typed on purpose: a description that isn't blank is stored exactly as
    // entered and is left alone by the redraw.
    Block(1, 1, 3).ApplyDescriptionBox(card, "Studio door ");
    GridTexts::GetGridinfo(card.Lines(1), kEditingNetworkOnly);
    EXPECT_EQ(card.Lines(1).Description, "Studio door ");
    Block(1, 1, 3).ApplyDescriptionBox(card, "");
    GridTexts::GetGridinfo(card.Lines(1), kEditingNetworkOnly);
    EXPECT_EQ(card.Lines(1).Description, "LumNet:Play Group 1");

    // The typed description lasts until the next parameter change.
    Block(1, 1, 3).ApplyDescriptionBox(card, "Studio door");
    const ActionListEntry twelve{"Group : 12", 12};
    // A parameter change empties even a typed description, so "Studio door" gives way to the
    // default for group 12.
    Block(1, 1, 5).ApplyList(card, 1, &twelve);
    GridTexts::GetGridinfo(card.Lines(1), kEditingNetworkOnly);
    EXPECT_EQ(card.Lines(1).Description, "LumNet:Play Group 12");
}

// Puts a copy of the line into row 1 of a fresh serial card and clicks one cell of it. The card is
// gone on return, so callers can check the editor but not what the click did to the line.
CellEditor ClickOn(HardwareLine line, int32_t col, std::vector<std::string> commands = {}) {
    HardwareCard card;
    card.Lines(1) = line;
    GridSelection selection = Block(1, 1, col);
    return CellClick::MouseUp(card, Hardware3_FN::CardTypeSerial, selection, kEditingNetworkOnly, commands);
}

HardwareLine WithAction(int32_t action, int32_t first = 0, int32_t second = 0) {
    HardwareLine line;
    line.Type = 1;
    line.Action = action;
    line.ActionData(1) = first;
    line.ActionData(2) = second;
    return line;
}

// Columns 3, 4, 5 and 6 hold the description, the action and the two parameters. For a parameter
// list the marker is the parameter's number, the same value ApplyList later uses to store the
// choice.
TEST(GridEditingTest, TheEditorAClickOpens) {
    using Kind = CellEditor::Kind;
    struct Case {
        HardwareLine Line;
        int32_t Col;
        Kind Opens;
        std::size_t Entries;
        int32_t PreSelected;
        int32_t Marker;
    };
    // PreSelected counts from 0, or is -1 when there is nothing to select. Action 257 with 12
    // selects entry 11 of 400, while 900 has no entry and falls back to the first. Action 300
    // isn't a known one: its action list opens on entry 0 and its parameter lists are empty. A box
    // for a text, as with 149, carries marker 1, and a box for a number carries 0.
    const Case cases[] = {
        {WithAction(300), 4, Kind::List, 14, 0, 0},
        {WithAction(300), 5, Kind::List, 0, -1, 1},
        {WithAction(300), 6, Kind::List, 0, -1, 2},
        {WithAction(272), 5, Kind::List, 0, -1, 1},
        {WithAction(272), 6, Kind::None, 0, -1, 0},
        {WithAction(7), 5, Kind::None, 0, -1, 0},
        {WithAction(7), 6, Kind::List, 4, 0, 2},
        {WithAction(6, 0, 5), 6, Kind::List, 2, 1, 2},
        {WithAction(257, 12), 5, Kind::List, 400, 11, 1},
        {WithAction(257, 900), 5, Kind::List, 400, 0, 1},
        {WithAction(149), 5, Kind::ParameterBox, 0, -1, 1},
        {WithAction(6, 30), 5, Kind::ParameterBox, 0, -1, 0},
        {WithAction(64), 6, Kind::ParameterBox, 0, -1, 0},
        {WithAction(128), 6, Kind::ParameterBox, 0, -1, 0},
        {WithAction(3, 0, 240), 6, Kind::List, 7, 6, 2},
        {WithAction(101, 1), 5, Kind::List, 1, 0, 1},
        {WithAction(257), 4, Kind::List, 14, 9, 0},
    };
    for (const Case& c : cases) {
        const CellEditor editor = ClickOn(c.Line, c.Col);
        EXPECT_EQ(editor.EditorKind, c.Opens) << c.Line.Action << " col " << c.Col;
        EXPECT_EQ(editor.Entries.size(), c.Entries) << c.Line.Action << " col " << c.Col;
        EXPECT_EQ(editor.PreSelected, c.PreSelected) << c.Line.Action << " col " << c.Col;
        EXPECT_EQ(editor.Marker, c.Marker) << c.Line.Action << " col " << c.Col;
    }
    EXPECT_EQ(ClickOn(WithAction(300), 4).Entries[0].Text, "(Not assigned)");
    EXPECT_EQ(ClickOn(WithAction(6, 0, 5), 6).Entries[1].Text, "Set on Clear");
    HardwareLine master = WithAction(149);
    master.StringData(1) = "Studio B";
    EXPECT_EQ(ClickOn(master, 5).Text, "Studio B");
    EXPECT_EQ(ClickOn(WithAction(6, -30), 5).Text, "-30");

    // The stored command is matched without regard to case and the last match wins: "start" fits
    // both entry 0 and entry 2, so 2 is selected.
    HardwareLine command = WithAction(112);
    command.StringData(1) = "start";
    const CellEditor commands = ClickOn(command, 5, {"Start", "Stop", "START", "Pause"});
    EXPECT_EQ(commands.PreSelected, 2) << "the later of the two matches";

    // The box shows the description trimmed, although the line itself holds the spaces around it.
    HardwareLine described = WithAction(1, 1);
    described.Description = "  Studio door ";
    const CellEditor box = ClickOn(described, 3);
    EXPECT_EQ(box.EditorKind, Kind::DescriptionBox);
    EXPECT_EQ(box.Text, "Studio door");
}

// The two columns treat a block differently. In the type column every row takes the new type of
// the row the walk starts at; in the active-low column each row flips its own flag.
TEST(GridEditingTest, TheTypeAndActiveLowToggles) {
    const auto card = [] {
        HardwareCard c;
        for (int16_t m = 1; m <= 8; ++m) {
            c.Lines(m).Type = 2;
        }
        c.Lines(3).Type = 1;
        c.Lines(4).ActiveLow = true;
        return c;
    };
    // For these card types a click in the type column changes nothing and asks for no redraw. The
    // directions of such a card are set when its type is chosen, not by hand.
    for (const int32_t type : {4, 5, 6}) {
        HardwareCard advantech = card();
        GridSelection selection = Block(3, 7, 1);
        const CellEditor editor = CellClick::MouseUp(advantech, type, selection, kEditingNetworkOnly, {});
        EXPECT_FALSE(editor.Redraw) << type;
        EXPECT_EQ(advantech.Lines(3).Type, 1) << type;
    }

    HardwareCard down = card();
    GridSelection selection = Block(3, 7, 1, 4);
    EXPECT_TRUE(CellClick::MouseUp(down, 3, selection, kEditingNetworkOnly, {}).Redraw);
    EXPECT_EQ(selection.ColSel, 1);
    for (int16_t m = 3; m <= 7; ++m) {
        EXPECT_EQ(down.Lines(m).Type, 2) << m;
    }
    HardwareCard up = card();
    selection = Block(7, 3, 1);
    CellClick::MouseUp(up, 3, selection, kEditingNetworkOnly, {});
    for (int16_t m = 3; m <= 7; ++m) {
        EXPECT_EQ(up.Lines(m).Type, 1) << m;
    }
    EXPECT_EQ(up.Lines(8).Type, 2);

    HardwareCard flags = card();
    selection = Block(3, 5, 2);
    CellClick::MouseUp(flags, 3, selection, kEditingNetworkOnly, {});
    EXPECT_TRUE(flags.Lines(3).ActiveLow);
    EXPECT_FALSE(flags.Lines(4).ActiveLow);
    EXPECT_TRUE(flags.Lines(5).ActiveLow);
}

TEST(GridEditingTest, TheDescriptionColumnTakesTheRest) {
    // Column 3, the description, gets what the fixed columns leave. They take 7060 and it gets
    // 2780, which makes 9840; the other 315 of the width passed in are not given to a column.
    EXPECT_THAT(CellClick::ColumnWidths(10155), ElementsAre(400, 600, 200, 2780, 2060, 1900, 1900, 0, 0));
}

} // namespace
