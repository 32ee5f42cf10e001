// Which editor a click on the line grid opens, and the direction and active-low toggles.
#include "hardwaresettings/CellClick.h"
#include "platform/GeneralHelper.h"

#include <algorithm>
#include <cctype>

namespace {

// A click on the grid ends in MouseUp, which narrows the selection to one column and then acts by
// that column. The direction and active-low columns change the selected lines of the card at once;
// the others change no line and return a CellEditor saying what to open and what it starts with.
// Parameter cells take their lists from ActionCatalogue, and the stored value is looked up in them
// to find the entry to preselect.
std::string Lower(std::string text) {
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 may be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The first match wins. A missing value gives 0, just like a match on the first entry: with values
// 1, 5 and 6, looking for 5 gives 1 and looking for 9 gives 0.
int32_t IndexOfValue(const std::vector<ActionListEntry>& entries, int32_t value) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const ActionListEntry& entry) { return entry.Value == value; });
    return found == entries.end() ? 0 : static_cast<int32_t>(found - entries.begin());
}

CellEditor ListCell(std::vector<ActionListEntry> entries, int32_t index, int32_t marker) {
    CellEditor editor;
    editor.EditorKind = CellEditor::Kind::List;
    editor.Entries = std::move(entries);
    const auto count = static_cast<int32_t>(editor.Entries.size());
    // An empty list has to be handled before the clamp, whose upper bound would be -1 and so below
    // its lower one, which is undefined.
    editor.PreSelected = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    editor.Marker = marker;
    editor.Redraw = true;
    return editor;
}

CellEditor ParameterBox(int32_t marker, std::string text) {
    CellEditor editor;
    editor.EditorKind = CellEditor::Kind::ParameterBox;
    editor.Marker = marker;
    editor.Text = std::move(text);
    return editor;
}

// The cases before the list must match the codes for which the catalogue answers None, NumberBox
// or TextBox. Only Entries is taken from its answer, so such a code without a case here would open
// as an empty list.
CellEditor FirstParameterCell(const HardwareLine& line, const ActionSwitches& switches,
                              const std::vector<std::string>& commandNames) {
    const bool input = line.Type == Hardware3_FN::LineTypeInput;
    switch (line.Action) {
    case 0:
    case 7:
    case 8:
    case 148:
    case 150:
        return CellEditor{};
    case 6:
        return ParameterBox(GridSelection::NumberParameter, GeneralHelper::LongToText(line.ActionData(1)));
    case ActionCatalogue::SelectMaster:
        return ParameterBox(GridSelection::TextParameter, line.StringData(1));
    default:
        break;
    }
    std::vector<ActionListEntry> entries =
        ActionCatalogue::Parameter(line.Action, 1, input, switches, commandNames).Entries;
    int32_t index = 0;
    if (line.Action == ActionCatalogue::Command) {
        // The last name that matches, letter case aside.
        const std::string stored = Lower(line.StringData(1));
        // Without a match the index stays 0, so an unknown command name shows the first one
        // preselected.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (Lower(entries[i].Text) == stored) {
                index = static_cast<int32_t>(i);
            }
        }
    } else if (line.Action != 101) {
        // For code 96 a stored 3 gives index 3, as the values run 1, 255, 2, 3, 4. Code 101 skips
        // the lookup because its list has a single entry.
        index = IndexOfValue(entries, line.ActionData(1));
    }
    return ListCell(std::move(entries), index, 1);
}

// As with the first parameter, the cases without a list mirror those of the catalogue's
// SecondParameter.
CellEditor SecondParameterCell(const HardwareLine& line, const ActionSwitches& switches) {
    switch (line.Action) {
    case 0:
    case 1:
    case 2:
    case 5:
    case 9:
    case 80:
    case 96:
    case 101:
    case 112:
    case 144:
    case 148:
    case 149:
    case 150:
    case 151:
    case 257:
    case 258:
    case 272:
        return CellEditor{};
    case 64:
    case ActionCatalogue::Accessibility:
        return ParameterBox(GridSelection::NumberParameter, GeneralHelper::LongToText(line.ActionData(2)));
    default:
        break;
    }
    std::vector<ActionListEntry> entries =
        ActionCatalogue::Parameter(line.Action, 2, line.Type == Hardware3_FN::LineTypeInput, switches)
            .Entries;
    int32_t index = 0;
    if (line.Action == 6) {
        // Any value other than 0 selects "Set on Clear"; a lookup by value would show a stored 5
        // as "Set on Activate".
        index = line.ActionData(2) != 0 ? 1 : 0;
    } else {
        index = IndexOfValue(entries, line.ActionData(2));
    }
    return ListCell(std::move(entries), index, 2);
}

} // namespace

// The fixed widths add up to 7060, so a grid of 10000 leaves 2625 for the description, and one of
// 7375 or less leaves it 0.
std::array<int32_t, GridColumns::Count> CellClick::ColumnWidths(int32_t gridWidth) {
    std::array<int32_t, GridColumns::Count> widths = {400, 600, 200, 0, 2060, 1900, 1900, 0, 0};
    int32_t others = 0;
    for (const int32_t width : widths) {
        others += width;
    }
    // The grid's borders and its vertical scroll bar.
    widths[GridColumns::Description] = std::max(0, gridWidth - 225 - 90 - others);
    return widths;
}

CellEditor CellClick::MouseUp(HardwareCard& card, int32_t cardTypeCode, GridSelection& selection,
                              const ActionSwitches& switches, const std::vector<std::string>& commandNames) {
    selection.CollapseToColumn();
    if (selection.Row < 1 || selection.Row > Hardware3_FN::LinesPerCard) {
        // The caption row: nothing to edit.
        CellEditor editor;
        editor.Redraw = true;
        return editor;
    }
    HardwareLine& line = card.Lines(static_cast<std::size_t>(selection.Row));
    // Rows outside the card, such as the caption row, are dropped before Lines is asked for them.
    // The pointers refer to the card's own lines, so writing through them changes the card.
    const auto selectedLines = [&] {
        std::vector<HardwareLine*> lines;
        for (const int32_t row : selection.Rows()) {
            if (row >= 1 && row <= Hardware3_FN::LinesPerCard) {
                lines.push_back(&card.Lines(static_cast<std::size_t>(row)));
            }
        }
        return lines;
    };

    CellEditor editor;
    switch (selection.Col) {
    case GridColumns::Type: {
        // Advantech cards and joysticks have their directions by position.
        if (cardTypeCode == Hardware3_FN::CardTypeAdvantech ||
            cardTypeCode == Hardware3_FN::CardTypeJoystick || cardTypeCode == Hardware3_FN::CardTypeDAQNavi) {
            return editor;
        }
        // The clicked line decides for the whole selection: clicking an input among mixed lines
        // makes them all outputs.
        const int32_t direction = line.Type == Hardware3_FN::LineTypeInput ? Hardware3_FN::LineTypeOutput
                                                                           : Hardware3_FN::LineTypeInput;
        for (HardwareLine* selected : selectedLines()) {
            selected->Type = direction;
        }
        editor.Redraw = true;
        return editor;
    }
    case GridColumns::ActiveLow:
        for (HardwareLine* selected : selectedLines()) {
            // Each line flips its own flag, unlike the direction above, so a mixed selection stays
            // mixed.
            selected->ActiveLow = !selected->ActiveLow;
        }
        editor.Redraw = true;
        return editor;
    case GridColumns::Description: {
        // Only the text offered for editing is trimmed, and only of spaces; the line keeps its
        // description. A blank description finds no first character and leaves the text as it was
        // built.
        const std::size_t first = line.Description.find_first_not_of(' ');
        editor.EditorKind = CellEditor::Kind::DescriptionBox;
        if (first != std::string::npos) {
            editor.Text = line.Description.substr(first, line.Description.find_last_not_of(' ') - first + 1);
        }
        editor.Redraw = true;
        return editor;
    }
    case GridColumns::BuiltInAction: {
        std::vector<ActionListEntry> groups =
            ActionCatalogue::Groups(line.Type == Hardware3_FN::LineTypeInput, switches);
        // An action whose group is switched off is not found and preselects "(Not assigned)", the
        // first entry in both directions; the line's action itself is not changed here.
        const int32_t index = IndexOfValue(groups, line.Action);
        return ListCell(std::move(groups), index, GridSelection::ListActions);
    }
    case GridColumns::Info1:
        return FirstParameterCell(line, switches, commandNames);
    case GridColumns::Info2:
        return SecondParameterCell(line, switches);
    default:
        editor.Redraw = true;
        return editor;
    }
}
