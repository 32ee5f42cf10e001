// Tests of the action catalogue: the groups each switch setting offers, the parameter editors
// by code, direction and switches, and the defaults of a newly chosen action.
#include "hardwaresettings/ActionCatalogue.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The first switch brings in the log family of actions and the second the "LumNet" family. The
// tests use these three settings to show how the same code or list changes with them.
constexpr ActionSwitches Off{false, false};
constexpr ActionSwitches NetworkOnly{false, true};
constexpr ActionSwitches Both{true, true};

// Texts and Values each pull one field out of the entries, keeping order and duplicates. Both
// matter in the comparisons: the order is what the user sees, and one code can occur twice.
std::vector<std::string> Texts(const std::vector<ActionListEntry>& entries) {
    std::vector<std::string> texts;
    for (const ActionListEntry& entry : entries) {
        texts.push_back(entry.Text);
    }
    return texts;
}

std::vector<int32_t> Values(const std::vector<ActionListEntry>& entries) {
    std::vector<int32_t> values;
    for (const ActionListEntry& entry : entries) {
        values.push_back(entry.Value);
    }
    return values;
}

TEST(ActionCatalogueTest, GroupListsFollowTheSwitchesAndKeepTheirOrder) {
    // The plain lists with both families off. Inputs and outputs share only "(Not assigned)"; even
    // "Miscellaneous" has a different code, 144 for inputs and 151 for outputs.
    EXPECT_THAT(Texts(ActionCatalogue::Groups(true, Off)),
                ElementsAre("(Not assigned)", "Command", "Cart Control", "Player Control", "Recorder Control",
                            "Set Time", "Accessibility", "Miscellaneous"));
    EXPECT_THAT(Values(ActionCatalogue::Groups(false, Off)), ElementsAre(0, 4, 8, 151));

    // As the main window opens the dialog: the six network entries between "Recorder Control"
    // and "Set Time", and "LumNet:Group Active" before the outputs' "Miscellaneous".
    EXPECT_THAT(Values(ActionCatalogue::Groups(true, NetworkOnly)),
                ElementsAre(0, 112, 64, 3, 7, 148, 149, 150, 5, 257, 272, 6, 128, 144));
    EXPECT_THAT(Texts(ActionCatalogue::Groups(false, NetworkOnly)),
                ElementsAre("(Not assigned)", "Player Display", "Recorder Display", "LumNet:Group Active",
                            "Miscellaneous"));

    const std::vector<ActionListEntry> inputs = ActionCatalogue::Groups(true, Both);
    // Compared with the network list, the log family adds 9 and 1 before 112, and 96, 5 and 80
    // after 7. Code 5 therefore stands at index 8 and again at index 13, with different texts.
    EXPECT_THAT(Values(inputs),
                ElementsAre(0, 9, 1, 112, 64, 3, 7, 96, 5, 80, 148, 149, 150, 5, 257, 272, 6, 128, 144));
    // With both families on, code 5 is found first as the log command.
    EXPECT_EQ(inputs[8].Text, "Log - Other");
    EXPECT_EQ(inputs[13].Text, "LumNet:Adverts");
    EXPECT_THAT(Values(ActionCatalogue::Groups(false, Both)), ElementsAre(0, 2, 4, 8, 96, 80, 101, 258, 151));
}

TEST(ActionCatalogueTest, ParameterEditorsByCodeDirectionAndSwitches) {
    // Shorthand for the first parameter column; the direction is an input unless a test says
    // otherwise.
    const auto first = [](int32_t code, const ActionSwitches& switches, bool input = true) {
        return ActionCatalogue::Parameter(code, 1, input, switches);
    };

    const ParameterEditor logBoth = first(5, Both);
    EXPECT_EQ(logBoth.EditorKind, ParameterEditor::Kind::ValueList);
    EXPECT_THAT(Texts(logBoth.Entries), ElementsAre("Log Go", "Log Pause", "Log Dump", "Log Toggle End Type",
                                                    "Log Soft Delete", "Log SegEdit", "Log Jump Home"));
    // The values do not follow the list order: the sixth entry, "Log SegEdit", has the value 2. A
    // chosen entry must therefore be stored by its value and not by its position.
    EXPECT_THAT(Values(logBoth.Entries), ElementsAre(1, 5, 6, 7, 8, 2, 3));
    EXPECT_THAT(first(5, NetworkOnly).Entries, ElementsAre(ActionListEntry{"LumNet:Play Adverts", 1}));
    const ParameterEditor logOff = first(5, Off);
    // Code 5 belongs to both families. With neither on, the editor is still a value list, but an
    // empty one.
    EXPECT_EQ(logOff.EditorKind, ParameterEditor::Kind::ValueList);
    EXPECT_THAT(logOff.Entries, IsEmpty());

    EXPECT_THAT(first(151, ActionSwitches{true, false}, false).Entries,
                ElementsAre(ActionListEntry{"Heartbeat pulse", 1}, ActionListEntry{"Audio Run Ended", 2}));
    // The entries 1 and 2 are there under either switch; the network switch puts 4 and 3 between
    // them.
    EXPECT_THAT(Values(first(151, NetworkOnly, false).Entries), ElementsAre(1, 4, 3, 2));
    EXPECT_THAT(Values(first(144, Off).Entries), ElementsAre(1, 2, 4));

    // The same code and value read differently by direction: 255 is "Use Log Mode" on an input and
    // "Running" on an output.
    EXPECT_EQ(first(96, Off, true).Entries[1], (ActionListEntry{"Use Log Mode", 255}));
    EXPECT_EQ(first(96, Off, false).Entries[1], (ActionListEntry{"Running", 255}));
    EXPECT_THAT(Texts(first(80, Off, false).Entries), ElementsAre("Has Control"));

    const ParameterEditor groups = first(257, NetworkOnly);
    // The groups are numbered from 1, so the value equals the number in the text and the last one
    // is 400, not 399.
    ASSERT_EQ(groups.Entries.size(), 400u);
    EXPECT_EQ(groups.Entries.front(), (ActionListEntry{"Group : 1", 1}));
    EXPECT_EQ(groups.Entries.back(), (ActionListEntry{"Group : 400", 400}));

    // The command names are handed in by the caller, and the text list offers them in the order
    // given.
    const ParameterEditor commands = ActionCatalogue::Parameter(112, 1, true, Off, {"Start", "Stop"});
    EXPECT_EQ(commands.EditorKind, ParameterEditor::Kind::TextList);
    EXPECT_THAT(Texts(commands.Entries), ElementsAre("Start", "Stop"));
    EXPECT_EQ(first(149, Off).EditorKind, ParameterEditor::Kind::TextBox);
    EXPECT_EQ(first(6, Off).EditorKind, ParameterEditor::Kind::NumberBox);
}

TEST(ActionCatalogueTest, EditorKindsOfEachParameterColumn) {
    using Kind = ParameterEditor::Kind;
    struct Case {
        int32_t Code;
        Kind First;
        Kind Second;
        // Entries are counted for the second column only. Number boxes and columns without an
        // editor have none, so 0 is expected there.
        std::size_t SecondEntries;
    };
    const Case cases[] = {
        {0, Kind::None, Kind::None, 0},
        {7, Kind::None, Kind::ValueList, 4},
        {8, Kind::None, Kind::ValueList, 3},
        {3, Kind::ValueList, Kind::ValueList, 7},
        {64, Kind::ValueList, Kind::NumberBox, 0},
        {128, Kind::ValueList, Kind::NumberBox, 0},
        {272, Kind::ValueList, Kind::None, 0},
        {148, Kind::None, Kind::None, 0},
        {300, Kind::ValueList, Kind::ValueList, 0},
    };
    for (const Case& c : cases) {
        // The cases hold for an input with only the network family on. Code 300, which is in none
        // of the group lists above, still gets a value list in both columns, each without entries.
        const ParameterEditor first = ActionCatalogue::Parameter(c.Code, 1, true, NetworkOnly);
        const ParameterEditor second = ActionCatalogue::Parameter(c.Code, 2, true, NetworkOnly);
        EXPECT_EQ(first.EditorKind, c.First) << c.Code;
        EXPECT_EQ(second.EditorKind, c.Second) << c.Code;
        EXPECT_EQ(second.Entries.size(), c.SecondEntries) << c.Code;
    }
    EXPECT_THAT(ActionCatalogue::Parameter(300, 1, true, NetworkOnly).Entries, IsEmpty());
}

// Lines given the code together, each starting with the first parameter given.
std::vector<int32_t> FirstParametersAfterChoosing(int32_t code, std::vector<int32_t> firstParameters) {
    // The vector gets its full size here and must not grow afterwards, since rows holds pointers
    // to its elements.
    std::vector<HardwareLine> lines(firstParameters.size());
    std::vector<HardwareLine*> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i].ActionData(1) = firstParameters[i];
        // A description is set beforehand so that the check below can show that choosing an action
        // clears it.
        lines[i].Description = "Old";
        rows.push_back(&lines[i]);
    }
    // The rows are passed in one call because the numbering runs across them; a call for each row
    // would start the counter anew.
    ActionCatalogue::ChooseAction(rows, code);
    std::vector<int32_t> result;
    for (const HardwareLine& line : lines) {
        EXPECT_EQ(line.Action, code);
        EXPECT_EQ(line.Description, "");
        result.push_back(line.ActionData(1));
    }
    return result;
}

TEST(ActionCatalogueTest, ChoosingAnActionNumbersFreshRowsAndWrapsTheCounter) {
    // The counter goes back to 1 after a limit that depends on the code: 10 for code 1, 12 for
    // code 3 and 4 for code 96. That is why twelve rows wrap for code 1 but not for code 3.
    EXPECT_THAT(FirstParametersAfterChoosing(1, std::vector<int32_t>(12, 0)),
                ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2));
    EXPECT_THAT(FirstParametersAfterChoosing(3, std::vector<int32_t>(12, 0)),
                ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    EXPECT_THAT(FirstParametersAfterChoosing(3, std::vector<int32_t>(14, 0)),
                ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2));
    EXPECT_THAT(FirstParametersAfterChoosing(96, std::vector<int32_t>(5, 0)), ElementsAre(1, 2, 3, 4, 1));
    // The counter advances on a row that kept its value.
    EXPECT_THAT(FirstParametersAfterChoosing(257, {0, 7, 0}), ElementsAre(1, 7, 3));
    // Code 5 sets each row to 1, even the one that held 6. Code 144 below fills in 1 only where
    // there was 0, and code 7 leaves the first parameter as it was.
    EXPECT_THAT(FirstParametersAfterChoosing(5, {6, 0, 1}), ElementsAre(1, 1, 1));
    EXPECT_THAT(FirstParametersAfterChoosing(144, {0, 3}), ElementsAre(1, 3));
    EXPECT_THAT(FirstParametersAfterChoosing(7, {0, 9}), ElementsAre(0, 9));
}

TEST(ActionCatalogueTest, DefaultsOfTheOtherParameters) {
    HardwareLine cart;
    HardwareLine cued;
    cued.ActionData(2) = 55;
    // For code 64 the second parameter becomes 1 only where it was 0; the 55 already set is kept.
    ActionCatalogue::ChooseAction({&cart, &cued}, 64);
    EXPECT_EQ(cart.ActionData(2), 1);
    EXPECT_EQ(cued.ActionData(2), 55);

    HardwareLine time;
    // The parameters are numbered from 1. Values of 11 to 14 and a text in each string make it
    // visible which of them the action resets.
    for (std::size_t k = 1; k <= 4; ++k) {
        time.ActionData(k) = static_cast<int32_t>(k) + 10;
        time.StringData(k) = "kept";
    }
    // Code 6 sets the four numbers to 0 and leaves the strings alone.
    ActionCatalogue::ChooseAction({&time}, 6);
    EXPECT_THAT(time.ActionData.Items, ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(time.StringData.Items, ElementsAre("kept", "kept", "kept", "kept"));

    // The strings still hold "kept" from the step before, so the "0" in each comes from this call:
    // removing the assignment resets the strings as well as the numbers.
    ActionCatalogue::ChooseAction({&time}, 0);
    EXPECT_THAT(time.ActionData.Items, ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(time.StringData.Items, ElementsAre("0", "0", "0", "0"));
}

} // namespace
