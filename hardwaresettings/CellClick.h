// What a mouse-up on a card's line grid does: flips the direction or the active-low flag of
// the selected lines, or says which editor opens over the clicked cell with which entries,
// pre-selection and marker. Also the grid's column widths.
#pragma once

#include "hardware/Hardware3_FN.h"
#include "hardwaresettings/ActionCatalogue.h"
#include "hardwaresettings/GridSelection.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CellEditor {
    enum class Kind {
        None,           // nothing opens
        DescriptionBox, // the description box with Text
        List,           // the list with Entries, PreSelected and Marker, dropped down
        ParameterBox,   // the parameter box with Text and Marker, the cell's height
    };

    Kind EditorKind = Kind::None;
    std::vector<ActionListEntry> Entries;
    int32_t PreSelected = -1; // -1: no entry selected (an empty list)
    int32_t Marker = 0;       // the list's or the parameter box's marker (GridSelection)
    std::string Text;
    bool Redraw = false; // the card's grid is redrawn after the click
};

class CellClick {
public:
    // The grid's column widths in twips for a grid of the width: the description column takes
    // what the others and the grid's borders and scroll bar leave.
    static std::array<int32_t, GridColumns::Count> ColumnWidths(int32_t gridWidth);
    static constexpr const char* Captions[GridColumns::Count] = {
        "Line", "Type", "L", "Description", "Built-in Action", "Info 1", "Info 2", "Info 3", "Info 4"};

    // A mouse-up on the grid of the card (whose type list shows cardTypeCode), any button: the
    // block is cut to its column, the toggles are applied to the card's lines, and the editor
    // to open is returned.
    static CellEditor MouseUp(HardwareCard& card, int32_t cardTypeCode, GridSelection& selection,
                              const ActionSwitches& switches, const std::vector<std::string>& commandNames);
};
