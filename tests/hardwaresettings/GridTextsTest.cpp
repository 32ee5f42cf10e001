// Tests of the grid texts: the cells an action gives its row, the default descriptions and
// the accessibility time brought into range.
#include "hardwaresettings/GridTexts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The LumNet family on and the Log family off. Table rows that pass another pair show how the same
// action number reads under different switches.
constexpr ActionSwitches kTextsNetworkOnly{false, true};

// Type 1 is an input and 2 an output. Only rows whose texts depend on the direction, or that check
// an output, need to pass the type.
HardwareLine Line(int32_t action, int32_t first, int32_t second, int32_t type = 1) {
    HardwareLine line;
    line.Type = type;
    line.Action = action;
    line.ActionData(1) = first;
    line.ActionData(2) = second;
    return line;
}

// GetGridinfo has two results: the texts it returns and the default description it writes into the
// line. The table checks both, because the cell is trimmed while the line keeps the default with
// its spaces.
TEST(GridTextsTest, CellsAndDefaultDescriptionsByAction) {
    struct Case {
        HardwareLine Line;
        ActionSwitches Switches;
        // In order: description, action, first parameter, second parameter, then two cells that
        // stay empty in this table.
        GridRowTexts Expected;   // the cells
        std::string Description; // the line's description afterwards, stored whole
    };
    // Line() sets numbers only, so the text parameter is added here. Its spaces stay in the
    // parameter cell and in the stored default, but the description cell loses those at the end.
    HardwareLine command = Line(112, 0, 0);
    command.StringData(1) = "  Fire  ";
    // A parameter without a name gives an empty text but doesn't stop the default from being
    // built. Action 3 with player 2 and mode 9 stores " Player 2", where the leading space is the
    // separator after the empty mode name, and the cell shows "Player 2". Actions 80 and 96 read
    // differently for an input and an output. Action 5 belongs to both families: its parameter 6
    // has a text with both switches on, none with the second alone. Numbers that are no action,
    // such as 13, show as "(Not assigned)" and get no default.
    const Case cases[] = {
        {Line(1, 7, 0),
         kTextsNetworkOnly,
         {"IC Trigger 7", "IC Trigger", "Instant Cart 7", "", "", ""},
         "IC Trigger 7"},
        {Line(3, 2, 240),
         kTextsNetworkOnly,
         {"Preview Mode Player 2", "Player Control", "Cart Player 2", "Preview Mode", "", ""},
         "Preview Mode Player 2"},
        {Line(3, 2, 9),
         kTextsNetworkOnly,
         {"Player 2", "Player Control", "Cart Player 2", "", "", ""},
         " Player 2"},
        {Line(4, 1, 4),
         kTextsNetworkOnly,
         {"Player 1 Cued/Paused/Extro flashing", "Player Display", "Cart Player 1",
          "Cued/Paused/Extro flashing", "", ""},
         "Player 1 Cued/Paused/Extro flashing"},
        {Line(64, 2, 1234),
         kTextsNetworkOnly,
         {"Cue Cart 1234", "Cart Control", "Cue Cart", "Cart: 1234", "", ""},
         "Cue Cart 1234"},
        {Line(64, 1, 1234), kTextsNetworkOnly, {"1234", "Cart Control", "", "Cart: 1234", "", ""}, " 1234"},
        {Line(80, 1, 0, 1),
         kTextsNetworkOnly,
         {"Take Control", "On-Air Control", "Take Control", "", "", ""},
         "Take Control"},
        {Line(80, 1, 0, 2),
         kTextsNetworkOnly,
         {"Has Control", "On-Air Control", "Has Control", "", "", ""},
         "Has Control"},
        {Line(80, 2, 0, 2), kTextsNetworkOnly, {"", "On-Air Control", "", "", "", ""}, ""},
        {Line(96, 255, 0, 1),
         kTextsNetworkOnly,
         {"Log - Use Log Mode", "Log - Set Mode", "Use Log Mode", "", "", ""},
         "Log - Use Log Mode"},
        {Line(96, 255, 0, 2),
         kTextsNetworkOnly,
         {"Log - Running", "Disp Log Mode", "Running", "", "", ""},
         "Log - Running"},
        {Line(5, 1, 0),
         kTextsNetworkOnly,
         {"LumNet:Play Adverts", "LumNet:Adverts", "LumNet:Play Adverts", "", "", ""},
         "LumNet:Play Adverts"},
        {Line(5, 6, 0), kTextsNetworkOnly, {"", "LumNet:Adverts", "", "", "", ""}, ""},
        {Line(5, 6, 0),
         ActionSwitches{true, true},
         {"Log - Dump", "Log - Other", "Log - Dump", "", "", ""},
         "Log - Dump"},
        {Line(5, 1, 0), ActionSwitches{false, false}, {"", "", "", "", "", ""}, ""},
        {Line(6, -30, 3),
         kTextsNetworkOnly,
         {"Set Time", "Set Time", "offset: -30", "Set on Clear", "", ""},
         "Set Time"},
        {Line(8, 0, 1),
         kTextsNetworkOnly,
         {"Waiting for Level", "Recorder Display", "", "Waiting for Level", "", ""},
         "Waiting for Level"},
        {Line(151, 1, 0, 2),
         kTextsNetworkOnly,
         {"Heartbeat Pulse", "Miscellaneous", "Heartbeat Pulse", "", "", ""},
         "Heartbeat Pulse"},
        {command,
         kTextsNetworkOnly,
         {"Command:   Fire", "Command", "  Fire  ", "", "", ""},
         "Command:   Fire  "},
        {Line(149, 0, 0), kTextsNetworkOnly, {"Master:", "LumNet:Sel Master", "", "", "", ""}, "Master: "},
        {Line(257, 12, 0),
         kTextsNetworkOnly,
         {"LumNet:Play Group 12", "LumNet:Play Group", "Group : 12", "", "", ""},
         "LumNet:Play Group 12"},
        {Line(258, 12, 0, 2),
         kTextsNetworkOnly,
         {"LumNet:Group 12 Active", "LumNet:Group Active", "Group : 12", "", "", ""},
         "LumNet:Group 12 Active"},
        {Line(148, 0, 0), kTextsNetworkOnly, {"", "LumNet:Lumora Master", "", "", "", ""}, ""},
        {Line(0, 3, 4), kTextsNetworkOnly, {"", "(Not assigned)", "", "", "", ""}, ""},
        {Line(13, 3, 4), kTextsNetworkOnly, {"", "(Not assigned)", "", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        // The call writes into the line, so it works on a copy and the table row stays as stated
        // for the failure message.
        HardwareLine line = c.Line;
        const GridRowTexts row = GridTexts::GetGridinfo(line, c.Switches);
        EXPECT_EQ(row, c.Expected) << "action " << c.Line.Action << " " << c.Line.ActionData(1) << ": "
                                   << row.Description << "|" << row.BuiltInAction << "|" << row.Info1 << "|"
                                   << row.Info2;
        EXPECT_EQ(line.Description, c.Description) << "action " << c.Line.Action;
    }
    // "Player 1 " has 9 characters and the mode text 26. The longest description of the table is
    // thus expected at its full 35, not cut to some shorter width.
    EXPECT_EQ(std::string("Player 1 Cued/Paused/Extro flashing").size(), 35u);
}

// What the action and parameter columns must show whole: every action a family offers, with
// the parameters its lists offer and the numbers its defaults give; nothing of a family off.
TEST(GridTextsTest, TheOfferedTextsAreThoseOfTheFamiliesOn) {
    // Compares whole texts, so "LumNet:Sel Master" alone would not pass for "LumNet:Sel Master
    // (BCD)".
    const auto has = [](const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    const GridColumnTexts network = GridTexts::OfferedTexts(kTextsNetworkOnly, {"Fire"});
    EXPECT_TRUE(has(network.BuiltInAction, "LumNet:Sel Master (BCD)"));
    EXPECT_TRUE(has(network.Info1, "LumNet:Play Adverts"));
    EXPECT_TRUE(has(network.Info1, "LumNet:Ignore RS232 Cmds"));
    // The last entry of the group list. Finding it shows that the texts run to the end of the 400
    // groups and don't stop at a sample.
    EXPECT_TRUE(has(network.Info1, "Group : 400"));
    EXPECT_TRUE(has(network.Info2, "Cued/Paused/Extro flashing"));
    EXPECT_FALSE(has(network.Info1, "Log - Go"));
    // Parameters without a name must not add an empty text to the column.
    EXPECT_FALSE(has(network.Info1, ""));

    // The switches the other way round: what was offered above must now be absent, and the
    // reverse.
    const GridColumnTexts playout = GridTexts::OfferedTexts(ActionSwitches{true, false}, {"Fire"});
    EXPECT_TRUE(has(playout.Info1, "Log - Go"));
    EXPECT_TRUE(has(playout.Info1, "Fire"));
    EXPECT_FALSE(has(playout.Info1, "LumNet:Play Adverts"));
    EXPECT_FALSE(has(playout.BuiltInAction, "LumNet:Sel Master (BCD)"));
}

// GetGridinfo corrects the stored time before it builds the cell, so the cell shows the corrected
// value. A time above 30000 becomes 30000, and 0 becomes 1000 in modes 1 to 3.
TEST(GridTextsTest, AccessibilityTimeIsBroughtIntoRangeInTheLine) {
    struct Case {
        int32_t Mode;
        int32_t Time;
        int32_t Stored;
        std::string Info2;
    };
    // In mode 3, 30001 is stored and shown as 30000. Mode 5 is capped too, although it shows no
    // time, and mode 4 keeps its 0. A negative time is not raised: -5 in mode 1 stays -5.
    const Case cases[] = {
        {2, 0, 1000, "1000 ms"},       {5, 45000, 30000, ""},   {1, -5, -5, "-5 ms"},
        {3, 30001, 30000, "30000 ms"}, {4, 0, 0, ""},           {1, 250, 250, "250 ms"},
        {1, 0, 1000, "1000 ms"},       {3, 0, 1000, "1000 ms"},
    };
    for (const Case& c : cases) {
        HardwareLine line = Line(128, c.Mode, c.Time);
        const GridRowTexts row = GridTexts::GetGridinfo(line, kTextsNetworkOnly);
        EXPECT_EQ(line.ActionData(2), c.Stored) << c.Mode << "," << c.Time;
        EXPECT_EQ(row.Info2, c.Info2) << c.Mode << "," << c.Time;
    }
}

// A description of spaces alone counts as blank and is replaced in the line. One with any other
// character is kept as it is, spaces included, and is trimmed only for the cell.
TEST(GridTextsTest, OnlyABlankDescriptionGetsTheDefault) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "IC Trigger 3"}, {"   ", "IC Trigger 3"}, {"A", "A"}, {" Studio door ", " Studio door "}};
    for (const auto& [description, stored] : cases) {
        HardwareLine line = Line(1, 3, 0);
        line.Description = description;
        const GridRowTexts row = GridTexts::GetGridinfo(line, kTextsNetworkOnly);
        EXPECT_EQ(line.Description, stored) << "'" << description << "'";
        // Only the padded description differs between line and cell; for the other cases the two
        // are equal.
        EXPECT_EQ(row.Description, stored == " Studio door " ? "Studio door" : stored);
    }
    // A description kept while the line has no default is shown trimmed.
    HardwareLine unassigned = Line(0, 0, 0);
    // Action 0 has no default to offer, so even a padded description is neither replaced nor
    // trimmed in the line.
    unassigned.Description = "  spare  ";
    EXPECT_EQ(GridTexts::GetGridinfo(unassigned, kTextsNetworkOnly).Description, "spare");
    EXPECT_EQ(unassigned.Description, "  spare  ");
}

} // namespace
