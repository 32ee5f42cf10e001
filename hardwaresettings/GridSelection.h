// The selected block of a card's line grid, the order in which its rows are walked, and how
// the grid's three in-cell editors apply what the user chose or typed to the selected lines.
#pragma once

#include "hardware/Hardware3_FN.h"
#include "hardwaresettings/ActionCatalogue.h"

#include <cstdint>
#include <string>
#include <vector>

// Grid columns.
namespace GridColumns {
constexpr int32_t Line = 0;
constexpr int32_t Type = 1;
constexpr int32_t ActiveLow = 2;
constexpr int32_t Description = 3;
constexpr int32_t BuiltInAction = 4;
constexpr int32_t Info1 = 5;
constexpr int32_t Info2 = 6;
constexpr int32_t Info3 = 7;
constexpr int32_t Info4 = 8;
constexpr int32_t Count = 9;
} // namespace GridColumns

struct GridSelection {
    // The list's markers: what a choice in it sets.
    static constexpr int32_t ListFilling = -1; // being filled and pre-selected: applies nothing
    static constexpr int32_t ListActions = 0;
    // The parameter box's markers.
    static constexpr int32_t NumberParameter = 0;
    static constexpr int32_t TextParameter = 1;
    // The description box opens with this many characters selected; it shows and keeps the
    // whole description, however long.
    static constexpr std::size_t DescriptionLength = 20;

    int32_t Row = 0; // the cell the selection started from
    int32_t Col = 0;
    int32_t RowSel = 0; // the far corner of the selected block
    int32_t ColSel = 0;

    // The selected rows from Row to RowSel, both included: upwards when RowSel is above Row,
    // so the row the user started from always comes first.
    std::vector<int32_t> Rows() const;
    // The editors act on one column only: the block is cut to the current column.
    void CollapseToColumn() { ColSel = Col; }

    // A choice in the list: with the actions marker the chosen action for every selected line
    // (numbered in walk order); with marker p (1..4) parameter p (its text on a Command line);
    // any other marker, or no entry chosen, changes nothing. The block is cut to its column.
    void ApplyList(HardwareCard& card, int32_t marker, const ActionListEntry* chosen);
    // An edit of the parameter box over column Info 1 or Info 2: the leading number of the
    // text (a numeric marker) or the text without blanks at either end, for every selected line.
    void ApplyParameterBox(HardwareCard& card, int32_t marker, const std::string& text) const;
    // An edit of the description box: the text as typed, for every selected line.
    void ApplyDescriptionBox(HardwareCard& card, const std::string& text) const;

    // The leading number of a text as the parameter box reads it: blanks skipped, a sign,
    // digits and a decimal fraction, rounded half to even; 0 when the text starts otherwise.
    // Beyond the 32-bit range it stops at the range's end.
    static int32_t LeadingNumber(const std::string& text);
};
