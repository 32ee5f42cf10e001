// The network-master presets as the settings dialog's grid edits them: the texts of a row, which
// editor a cell opens, and a choice or an edit applied to a whole run of selected rows.
#pragma once

#include "settingsui/GeneralSettingsForm.h"

#include <array>
#include <cstdint>
#include <string>

class PresetGridModel {
public:
    using Presets = std::array<GeneralSettingsForm::Preset, GeneralSettingsForm::NumberPresets + 1>;

    // The grid's columns after the preset number.
    static constexpr int32_t ModeColumn = 1;
    static constexpr int32_t AddressColumn = 2;
    static constexpr int32_t SourceColumn = 3;
    enum class Editor { None, ModeList, Text };

    explicit PresetGridModel(Presets& presets) : m_presets(presets) {}

    // The mode list's entries in the order of their modes 0..3.
    static const std::array<const char*, 4>& ModeNames();
    // Columns 1..3 of a preset's row; all empty outside 1..255 or for an unknown mode.
    static std::array<std::string, 3> RowTexts(const GeneralSettingsForm::Preset& preset);
    std::array<std::string, 3> RowTexts(int32_t row) const;

    // The editor a click on the cell opens: the mode list in column 1, the text editor in
    // columns 2 and 3 of a row of mode 2 or 3, nothing elsewhere.
    Editor EditorFor(int32_t row, int32_t column) const;
    // What the text editor opens with over that cell.
    std::string EditorText(int32_t row, int32_t column) const;
    int32_t Mode(int32_t row) const;

    // Sets every row from first to last (either way round) to the mode, or the column's text;
    // addresses and sources stay as they were when the mode changes. Rows outside 1..255 are
    // left out.
    void ApplyMode(int32_t first, int32_t last, int32_t mode);
    void ApplyText(int32_t first, int32_t last, int32_t column, const std::string& text);

    // Whether the text editor takes a typed character: a blank never goes into an address.
    static bool TextKeyAllowed(int32_t column, char typed);

private:
    static bool IsRow(int32_t row) { return row >= 1 && row <= GeneralSettingsForm::NumberPresets; }
    Presets& m_presets;
};
