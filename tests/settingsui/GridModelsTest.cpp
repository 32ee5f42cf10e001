// The preset grid's row texts, editors and run-of-rows edits, and the week grid's cell rules.
#include "settingsui/PresetGridModel.h"
#include "settingsui/WeekGridModel.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Texts = std::array<std::string, 3>;

TEST(PresetGridModelTest, EachModeShowsItsOwnTexts) {
    // Rows in modes 0 to 2 carry an address and a source they don't fully show, so leftover values
    // must not leak into the grid. Mode 7, which has no name, is blank like mode 0.
    const std::vector<std::pair<GeneralSettingsForm::Preset, Texts>> cases = {
        {{0, "host", "file"}, {"", "", ""}},
        {{7, "host", "file"}, {"", "", ""}},
        {{1, "host", "file"}, {"Lumora", "(Not Applicable)", "(Automatic)"}},
        {{2, "host", "file"}, {"LumoraNetwork", "host", "(Automatic)"}},
        {{3, "host:4000", "file"}, {"Serial", "host:4000", "file"}},
    };
    for (const auto& [preset, texts] : cases) {
        EXPECT_EQ(PresetGridModel::RowTexts(preset), texts) << preset.Mode;
    }
}

TEST(PresetGridModelTest, TextCellsOpenOnlyForNetworkAndSerialRows) {
    PresetGridModel::Presets presets{};
    presets[1].Mode = 0;
    presets[2].Mode = 1;
    presets[3].Mode = 2;
    presets[4].Mode = 3;
    // The model works on the caller's array, so the presets must outlive it.
    const PresetGridModel model(presets);
    using Editor = PresetGridModel::Editor;
    // Each case is row, column, expected editor, and a row number is also the preset's index. Row
    // 1 has mode 0 yet still offers the mode list, while rows 0 and 256 lie outside the presets
    // and get no editor.
    const std::vector<std::tuple<int, int, Editor>> cases = {
        {1, 1, Editor::ModeList}, {1, 2, Editor::None}, {1, 3, Editor::None},   {2, 2, Editor::None},
        {2, 3, Editor::None},     {3, 2, Editor::Text}, {3, 3, Editor::Text},   {4, 2, Editor::Text},
        {4, 0, Editor::None},     {0, 1, Editor::None}, {256, 1, Editor::None},
    };
    for (const auto& [row, column, editor] : cases) {
        EXPECT_EQ(model.EditorFor(row, column), editor) << row << "," << column;
    }
}

TEST(PresetGridModelTest, AChoiceOrAnEditSetsTheWholeRunEitherWayRound) {
    // The second pair runs the same range backwards, so 20 to 10 must change the same eleven rows
    // as 10 to 20.
    for (const auto& [first, last] : std::vector<std::pair<int, int>>{{10, 20}, {20, 10}}) {
        PresetGridModel::Presets presets{};
        // Row 12 sits inside the run with an address already set, to show that changing the mode
        // leaves the texts alone.
        presets[12] = {2, "kept", "source"};
        PresetGridModel model(presets);
        model.ApplyMode(first, last, 3);
        for (int row = 1; row <= 255; ++row) {
            EXPECT_EQ(presets[static_cast<std::size_t>(row)].Mode, row >= 10 && row <= 20 ? 3 : 0) << row;
        }
        EXPECT_EQ(presets[12].Address, "kept");
        // The trailing blank is kept as given: ApplyText does not trim, and blanks are refused
        // only key by key in TextKeyAllowed.
        model.ApplyText(first, last, PresetGridModel::AddressColumn, "desk:4000 ");
        model.ApplyText(first, last, PresetGridModel::SourceColumn, "/srv/kvt.txt");
        EXPECT_EQ(presets[10].Address, "desk:4000 ");
        EXPECT_EQ(presets[20].KVTSource, "/srv/kvt.txt");
        // Row 21 is the first one past the run, so it must stay empty.
        EXPECT_EQ(presets[21].Address, "");
    }
    PresetGridModel::Presets presets{};
    PresetGridModel model(presets);
    model.ApplyMode(250, 300, 2); // rows past the last preset are left out
    EXPECT_EQ(presets[255].Mode, 2);
}

TEST(PresetGridModelTest, ABlankCannotBeTypedIntoAnAddress) {
    EXPECT_FALSE(PresetGridModel::TextKeyAllowed(PresetGridModel::AddressColumn, ' '));
    EXPECT_TRUE(PresetGridModel::TextKeyAllowed(PresetGridModel::SourceColumn, ' '));
    EXPECT_TRUE(PresetGridModel::TextKeyAllowed(PresetGridModel::AddressColumn, 'a'));
}

TEST(WeekGridModelTest, CellsShowDigitsAndTypingZeroEmptiesThem) {
    EXPECT_EQ(WeekGridModel::CellText(0), "");
    EXPECT_EQ(WeekGridModel::CellText(-1), "");
    EXPECT_EQ(WeekGridModel::CellText(3), "3");
    // A typed zero becomes an empty cell, matching how CellText shows 0.
    EXPECT_EQ(WeekGridModel::CellFromTyped("0"), "");
    EXPECT_EQ(WeekGridModel::CellFromTyped(""), "");
    EXPECT_EQ(WeekGridModel::CellFromTyped("7"), "7");
    EXPECT_TRUE(WeekGridModel::KeyAllowed('5'));
    // Backspace arrives as a character too, so refusing it would stop the user from erasing a
    // digit.
    EXPECT_TRUE(WeekGridModel::KeyAllowed('\b'));
    EXPECT_FALSE(WeekGridModel::KeyAllowed('a'));
    EXPECT_FALSE(WeekGridModel::KeyAllowed('-'));
    // Day indexes start at zero with Monday, so 1 is Tuesday. The std::string makes the comparison
    // one of content.
    EXPECT_EQ(std::string(WeekGridModel::DayName(1)), "Tue");
}

} // namespace
