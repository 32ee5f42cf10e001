// The network-master preset grid's texts and run-of-rows edits.
#include "settingsui/PresetGridModel.h"

#include <algorithm>

// Shows the presets as grid texts, picks the editor a cell opens, and writes a choice or typed
// text back over a run of rows. Row numbers index the array directly, so element 0 is never
// reached through a row, and IsRow guards each indexed access. Edits land in the caller's array at
// once, so that array must outlive the model.
const std::array<const char*, 4>& PresetGridModel::ModeNames() {
    static const std::array<const char*, 4> names = {"None", "Lumora", "LumoraNetwork", "Serial"};
    return names;
}

std::array<std::string, 3> PresetGridModel::RowTexts(const GeneralSettingsForm::Preset& preset) {
    switch (preset.Mode) {
    case 1:
        // The stored address and source are hidden here, not erased, so going back to mode 3 shows
        // both again.
        return {"Lumora", "(Not Applicable)", "(Automatic)"};
    case 2:
        return {"LumoraNetwork", preset.Address, "(Automatic)"};
    case 3:
        return {"Serial", preset.Address, preset.KVTSource};
    default:
        return {"", "", ""};
    }
}

std::array<std::string, 3> PresetGridModel::RowTexts(int32_t row) const {
    return IsRow(row) ? RowTexts(m_presets[static_cast<std::size_t>(row)]) : std::array<std::string, 3>{};
}

int32_t PresetGridModel::Mode(int32_t row) const {
    return IsRow(row) ? m_presets[static_cast<std::size_t>(row)].Mode : 0;
}

PresetGridModel::Editor PresetGridModel::EditorFor(int32_t row, int32_t column) const {
    if (!IsRow(row)) {
        return Editor::None;
    }
    if (column == ModeColumn) {
        return Editor::ModeList;
    }
    const int32_t mode = Mode(row);
    if ((column == AddressColumn || column == SourceColumn) && (mode == 2 || mode == 3)) {
        return Editor::Text;
    }
    return Editor::None;
}

std::string PresetGridModel::EditorText(int32_t row, int32_t column) const {
    if (!IsRow(row)) {
        return "";
    }
    const GeneralSettingsForm::Preset& preset = m_presets[static_cast<std::size_t>(row)];
    // Every column but the address yields the source, even the mode column; EditorFor is what
    // tells a text cell apart.
    return column == AddressColumn ? preset.Address : preset.KVTSource;
}

void PresetGridModel::ApplyMode(int32_t first, int32_t last, int32_t mode) {
    // Both ends are included and may come in either order: first 5 and last 3 change rows 3, 4 and
    // 5.
    for (int32_t row = std::min(first, last); row <= std::max(first, last); ++row) {
        if (IsRow(row)) {
            m_presets[static_cast<std::size_t>(row)].Mode = mode;
        }
    }
}

void PresetGridModel::ApplyText(int32_t first, int32_t last, int32_t column, const std::string& text) {
    for (int32_t row = std::min(first, last); row <= std::max(first, last); ++row) {
        if (!IsRow(row)) {
            continue;
        }
        GeneralSettingsForm::Preset& preset = m_presets[static_cast<std::size_t>(row)];
        (column == AddressColumn ? preset.Address : preset.KVTSource) = text;
    }
}

bool PresetGridModel::TextKeyAllowed(int32_t column, char typed) {
    return !(column == AddressColumn && typed == ' ');
}
