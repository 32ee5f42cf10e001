// The built-in actions of hardware lines as the hardware settings dialog offers them.
#include "hardwaresettings/ActionCatalogue.h"
#include "platform/GeneralHelper.h"

namespace {

// Two constant tables pair captions with action codes, one table for input lines and one for the
// rest, and each entry names the switch it depends on. Groups filters a table by those switches,
// while Parameter maps a code to the editor of its first or second parameter. ChooseAction is the
// writing side: it puts a code into lines and lets ApplyDefaults fill in parameters from a counter
// that wraps at CounterWrap. No state is kept between calls. A code's behaviour is spread over the
// tables, both parameter switches, CounterWrap and ApplyDefaults, so a change to one code has to
// be carried through all of them.
enum class Gate { Always, Playout, Network };

struct GroupEntry {
    const char* Text;
    int32_t Code;
    Gate Offered;
};

// Code 5 is offered twice on inputs: as the playout system's log command and as this system's
// "play the adverts"; with both families on, a line of code 5 finds the first.
constexpr GroupEntry InputGroups[] = {
    {"(Not assigned)", 0, Gate::Always},
    {"VuvavIrez Control", 9, Gate::Playout},
    {"IC Trigger", 1, Gate::Playout},
    {"Command", 112, Gate::Always},
    {"Cart Control", 64, Gate::Always},
    {"Player Control", 3, Gate::Always},
    {"Recorder Control", 7, Gate::Always},
    {"Log - Set Mode", 96, Gate::Playout},
    {"Log - Other", 5, Gate::Playout},
    {"On-Air Control", 80, Gate::Playout},
    {"LumNet:Lumora Master", 148, Gate::Network},
    {"LumNet:Sel Master", 149, Gate::Network},
    {"LumNet:Sel Master (BCD)", 150, Gate::Network},
    {"LumNet:Adverts", 5, Gate::Network},
    {"LumNet:Play Group", 257, Gate::Network},
    {"LumNet:Kill all Audio", 272, Gate::Network},
    {"Set Time", 6, Gate::Always},
    {"Accessibility", 128, Gate::Always},
    {"Miscellaneous", 144, Gate::Always},
};

// The direction picks the table, so a code may stand in both: 80 has the same caption in each, 96
// a different one. Miscellaneous is 144 on inputs but 151 here, with a different parameter list.
constexpr GroupEntry OutputGroups[] = {
    {"(Not assigned)", 0, Gate::Always},  {"IC Display", 2, Gate::Playout},
    {"Player Display", 4, Gate::Always},  {"Recorder Display", 8, Gate::Always},
    {"Disp Log Mode", 96, Gate::Playout}, {"On-Air Control", 80, Gate::Playout},
    {"Segue Editor", 101, Gate::Playout}, {"LumNet:Group Active", 258, Gate::Network},
    {"Miscellaneous", 151, Gate::Always},
};

// There is no default label: a Gate value added without a case here would reach the final return
// and be offered whatever the switches say.
bool Offered(Gate gate, const ActionSwitches& switches) {
    switch (gate) {
    case Gate::Playout:
        return switches.EnableLumoraSettings;
    case Gate::Network:
        return switches.EnableLumoraNetworkSettings;
    case Gate::Always:
        break;
    }
    return true;
}

// Text and value carry the same number, from 1 to last inclusive: "Group : " with 400 gives "Group
// : 1" with value 1 up to "Group : 400" with value 400. last must not be negative, as the cast
// would turn it into a huge reserve.
std::vector<ActionListEntry> Numbered(const std::string& prefix, int32_t last) {
    std::vector<ActionListEntry> entries;
    entries.reserve(static_cast<std::size_t>(last));
    for (int32_t n = 1; n <= last; ++n) {
        entries.push_back({prefix + GeneralHelper::LongToText(n), n});
    }
    return entries;
}

ParameterEditor List(std::vector<ActionListEntry> entries) {
    return {ParameterEditor::Kind::ValueList, std::move(entries)};
}

// Not the same as NoEditor: the cell still counts as a list, only one with nothing to choose.
ParameterEditor EmptyList() {
    return {ParameterEditor::Kind::ValueList, {}};
}

ParameterEditor NoEditor() {
    return {ParameterEditor::Kind::None, {}};
}

ParameterEditor NumberBox() {
    return {ParameterEditor::Kind::NumberBox, {}};
}

// The direction matters only for codes 80 and 96, the switches only for 5, 9, 144 and 151, and
// commandNames only for 112.
ParameterEditor FirstParameter(int32_t code, bool inputLine, const ActionSwitches& switches,
                               const std::vector<std::string>& commandNames) {
    switch (code) {
    case 0:
    case 7:
    case 8:
    case 148:
    case 150:
        return NoEditor();
    case 1:
    case 2:
        return List(Numbered("Instant Cart ", 10));
    case 3:
    case 4:
        return List(Numbered("Cart Player ", 12));
    case 5:
        // Tested first, so with both switches on code 5 gets the log commands. Value 1 exists in
        // both lists, so the default from ApplyDefaults is found in either.
        if (switches.EnableLumoraSettings) {
            return List({{"Log Go", 1},
                         {"Log Pause", 5},
                         {"Log Dump", 6},
                         {"Log Toggle End Type", 7},
                         {"Log Soft Delete", 8},
                         {"Log SegEdit", 2},
                         {"Log Jump Home", 3}});
        }
        if (switches.EnableLumoraNetworkSettings) {
            return List({{"LumNet:Play Adverts", 1}});
        }
        return EmptyList();
    case 6:
        return NumberBox();
    case 9:
        // Groups limits only what can be newly chosen; a line may still hold code 9 with the
        // switch off, and then gets an empty list.
        if (!switches.EnableLumoraSettings) {
            return EmptyList();
        }
        return List({{"Play Cart", 1},
                     {"Play Cart Hook", 2},
                     {"VuvavIrez Home", 3},
                     {"Scroll Left", 17},
                     {"Scroll Right", 18},
                     {"Scroll Up", 19},
                     {"Scroll Down", 20},
                     {"Scroll Page Up", 21},
                     {"Scroll Page Down", 22},
                     {"Insert into Log", 49}});
    case 64:
        return List({{"Play Cart", 0}, {"Cue Cart", 2}});
    case 80:
        if (inputLine) {
            return List({{"Take Control", 1}, {"Release Control", 2}});
        }
        return List({{"Has Control", 1}});
    case 96:
        // Only the caption of value 255 depends on the direction. The entries are not in value
        // order, so a position must not be taken for a value.
        return List({{"Standby", 1},
                     {inputLine ? "Use Log Mode" : "Running", 255},
                     {"LiveAssist", 2},
                     {"Auto", 3},
                     {"AutoFade", 4}});
    case 101:
        return List({{"Popout Visible", 1}});
    case 112: {
        ParameterEditor editor{ParameterEditor::Kind::TextList, {}};
        // The value is 0 throughout because the text is what gets stored for this kind; a lookup
        // by value could not tell these entries apart.
        for (const std::string& name : commandNames) {
            editor.Entries.push_back({name, 0});
        }
        return editor;
    }
    case 128:
        return List({{"Vuvavirez AutoScan", 1},
                     {"Vuvavirez UserScan", 2},
                     {"Vuvavirez UserScan Scan", 3},
                     {"Vuvavirez UserScan Play", 4},
                     {"Vuvavirez Step Forward", 5},
                     {"Vuvavirez Step Backward", 6}});
    case 144: {
        ParameterEditor editor = List({{"Exit Looping Carts", 1}, {"Generate Rec Logs", 2}});
        // The values are fixed, not renumbered: with the switch off the list holds 1, 2 and 4, so
        // stored lines keep their meaning when the switch changes.
        if (switches.EnableLumoraNetworkSettings) {
            editor.Entries.push_back({"LumNet:Ignore RS232 Cmds", 3});
        }
        editor.Entries.push_back({"'Tag' all Playing Audio", 4});
        return editor;
    }
    case 149:
        return {ParameterEditor::Kind::TextBox, {}};
    case 151: {
        ParameterEditor editor = List({{"Heartbeat pulse", 1}});
        if (switches.EnableLumoraNetworkSettings) {
            editor.Entries.push_back({"Break Running", 4});
            editor.Entries.push_back({"Audio Running", 3});
        }
        editor.Entries.push_back({"Audio Run Ended", 2});
        return editor;
    }
    case 257:
    case 258:
        return List(Numbered("Group : ", 400));
    default:
        // 272 and every code outside the catalogue.
        return EmptyList();
    }
}

// Depends on the code alone. A code unknown to the catalogue gets an empty list, while the known
// codes without a second parameter get no editor.
ParameterEditor SecondParameter(int32_t code) {
    switch (code) {
    case 3:
        return List({{"Play", 0},
                     {"Pause", 1},
                     {"Cue", 2},
                     {"Eject", 3},
                     {"Rewind", 5},
                     {"Forward", 4},
                     {"Preview Mode", 240}});
    case 4:
        return List({{"Playing", 0},
                     {"Playing/Extro flashing", 5},
                     {"Cued/Paused", 1},
                     {"Cued/Paused/Extro flashing", 4},
                     {"During Intro", 2},
                     {"After Extro", 3},
                     {"Preview Mode", 6}});
    case 6:
        return List({{"Set on Activate", 0}, {"Set on Clear", 1}});
    case 7:
        return List({{"Record Now", 0}, {"Record LevelTrigger", 2}, {"Pause", 1}, {"Close", 3}});
    case 8:
        return List({{"Recording", 0}, {"Waiting For Level", 1}, {"Paused", 2}});
    case 64:
    case 128:
        return NumberBox();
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
        return NoEditor();
    default:
        return EmptyList();
    }
}

} // namespace

std::vector<ActionListEntry> ActionCatalogue::Groups(bool inputLine, const ActionSwitches& switches) {
    std::vector<ActionListEntry> groups;
    const auto add = [&](const auto& table) {
        for (const GroupEntry& entry : table) {
            if (Offered(entry.Offered, switches)) {
                groups.push_back({entry.Text, entry.Code});
            }
        }
    };
    if (inputLine) {
        add(InputGroups);
    } else {
        add(OutputGroups);
    }
    return groups;
}

ParameterEditor ActionCatalogue::Parameter(int32_t code, int32_t parameter, bool inputLine,
                                           const ActionSwitches& switches,
                                           const std::vector<std::string>& commandNames) {
    if (parameter == 1) {
        return FirstParameter(code, inputLine, switches, commandNames);
    }
    if (parameter == 2) {
        return SecondParameter(code);
    }
    return NoEditor();
}

// Each limit must stay within the values FirstParameter lists: 10 carts, 12 players, 400 groups.
// For code 96 the limit 4 covers values 1 to 4, so 255 is never given as a default.
int32_t ActionCatalogue::CounterWrap(int32_t code) {
    switch (code) {
    case 1:
    case 2:
        return 10;
    case 3:
    case 4:
        return 12;
    case 96:
        return 4;
    case 257:
    case 258:
        return 400;
    default:
        return 0;
    }
}

// Most cases fill in only a parameter that is still 0, so a value already on the line survives the
// change of action. Codes without a case, such as 7 or 112, leave the parameters untouched.
void ActionCatalogue::ApplyDefaults(HardwareLine& line, int32_t code, int32_t counter) {
    int32_t& first = line.ActionData(1);
    switch (code) {
    case 0:
        // The parameters are numbered from 1, and the texts are reset to "0", not to an empty
        // string. Code 6 below clears the numbers only.
        for (std::size_t k = 1; k <= 4; ++k) {
            line.ActionData(k) = 0;
            line.StringData(k) = "0";
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 96:
    case 257:
    case 258:
        if (first == 0) {
            first = counter;
        }
        break;
    case 5:
    case 9:
        // Stricter than the other cases: a larger value is replaced too, so a 49 already on the
        // line becomes 1.
        if (first == 0 || first > 1) {
            first = 1;
        }
        break;
    case 6:
        for (std::size_t k = 1; k <= 4; ++k) {
            line.ActionData(k) = 0;
        }
        break;
    case 64:
        // Only the second parameter is filled in, since 0 in the first is a real choice here,
        // "Play Cart".
        if (line.ActionData(2) == 0) {
            line.ActionData(2) = 1;
        }
        break;
    case 80:
    case 101:
    case 128:
    case 144:
    case 151:
        if (first == 0) {
            first = 1;
        }
        break;
    default:
        break;
    }
}

void ActionCatalogue::ChooseAction(const std::vector<HardwareLine*>& lines, int32_t code) {
    const int32_t wrap = CounterWrap(code);
    int32_t counter = 0;
    for (HardwareLine* line : lines) {
        // With a wrap of 10, twelve lines count 1 to 10, then 1 and 2. The counter also advances
        // on lines that keep their own value: three lines holding 0, 7 and 0 end as 1, 7 and 3 for
        // code 1. With a wrap of 0 it just keeps rising, and ApplyDefaults does not use it for
        // those codes.
        counter = wrap > 0 && counter >= wrap ? 1 : counter + 1;
        line->Action = code;
        line->Description.clear();
        ApplyDefaults(*line, code, counter);
    }
}
