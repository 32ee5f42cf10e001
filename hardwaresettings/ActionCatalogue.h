// The built-in actions a hardware line may be given: the action groups of each direction, the
// editors and values of their two parameters, and the parameters a line gets when an action
// is chosen.
#pragma once

#include "hardware/Hardware3_FN.h"

#include <cstdint>
#include <string>
#include <vector>

// The two switches of the hardware settings dialog that decide which families are offered.
struct ActionSwitches {
    bool EnableLumoraSettings = false;        // the station playout system's actions
    bool EnableLumoraNetworkSettings = false; // this system's own ("LumNet:") actions
};

// One entry of a list editor: the text shown and the value stored.
struct ActionListEntry {
    std::string Text;
    int32_t Value = 0;

    bool operator==(const ActionListEntry&) const = default;
};

// How a parameter of an action is edited in the line grid.
struct ParameterEditor {
    enum class Kind {
        None,      // a click on the cell opens nothing
        ValueList, // the chosen entry's value is stored in ActionData
        TextList,  // the chosen entry's text is stored in StringData(1)
        NumberBox, // a whole number typed over the cell
        TextBox,   // a text typed over the cell, stored in StringData(1)
    };

    Kind EditorKind = Kind::None;
    std::vector<ActionListEntry> Entries; // for the two list kinds; may be empty
};

class ActionCatalogue {
public:
    // Codes with a meaning of their own in the rules below.
    static constexpr int32_t NotAssigned = 0;
    static constexpr int32_t Command = 112;
    static constexpr int32_t Accessibility = 128;
    static constexpr int32_t SelectMaster = 149;

    // The action groups a line of the direction is offered, in their order: an input line
    // (Type 1) or any other line. A group whose family is switched off is left out.
    static std::vector<ActionListEntry> Groups(bool inputLine, const ActionSwitches& switches);

    // The editor of parameter 1 or 2 (any other number: none) of the code. commandNames are the
    // playout system's command names that the text list of code 112 offers.
    static ParameterEditor Parameter(int32_t code, int32_t parameter, bool inputLine,
                                     const ActionSwitches& switches,
                                     const std::vector<std::string>& commandNames = {});

    // The row counter after which the code's default numbering starts again at 1; 0 for a
    // code that numbers nothing.
    static int32_t CounterWrap(int32_t code);
    // Sets the parameters of a line just given the code, the line being the counter-th of the
    // rows the action was chosen for (counting from 1, already wrapped).
    static void ApplyDefaults(HardwareLine& line, int32_t code, int32_t counter);
    // Gives every line, in the order given, the code, an empty description and the code's
    // default parameters, the counter advancing on every line and wrapping as the code says.
    static void ChooseAction(const std::vector<HardwareLine*>& lines, int32_t code);
};
