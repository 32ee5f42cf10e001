// The texts a hardware line's action puts in its row of the line grid, and the default
// description a line without one is given.
#pragma once

#include "hardware/Hardware3_FN.h"
#include "hardwaresettings/ActionCatalogue.h"

#include <string>
#include <vector>

// The cells of one grid row that the action decides.
struct GridRowTexts {
    std::string Description; // the line's description without blanks at either end
    std::string BuiltInAction;
    std::string Info1;
    std::string Info2;
    std::string Info3; // always empty: the column is kept but never filled
    std::string Info4;

    bool operator==(const GridRowTexts&) const = default;
};

// Every text of the action and parameter columns that the actions on offer show, each column's
// in a list of its own: what those columns must be wide enough to show whole.
struct GridColumnTexts {
    std::vector<std::string> BuiltInAction;
    std::vector<std::string> Info1;
    std::vector<std::string> Info2;
};

class GridTexts {
public:
    // The row texts of the line, whatever the switches offer (they only choose the wording of
    // code 5). Changes the line in place, as the dialog's working copy must show what will be
    // saved: a blank description (empty or blanks only) becomes the action's default (none for
    // code 148 and codes outside the table), and the time of an accessibility action is
    // brought into its range.
    static GridRowTexts GetGridinfo(HardwareLine& line, const ActionSwitches& switches);

    // The texts of every action offered to either direction under the switches, as a line
    // given it shows them with each parameter its editor offers from a list (commandNames
    // for the commands) and the numbers the defaults give the lines it is chosen for. Texts
    // typed over a cell (a number, a master's name) are not among them.
    static GridColumnTexts OfferedTexts(const ActionSwitches& switches,
                                        const std::vector<std::string>& commandNames);

    // The longest time, in milliseconds, an accessibility action may hold.
    static constexpr int32_t LongestAccessibilityTime = 30000;
    // The time a scanning accessibility action gets when it holds none.
    static constexpr int32_t DefaultAccessibilityTime = 1000;
};
