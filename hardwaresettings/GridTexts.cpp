// The grid texts of hardware line actions. They are the dialog's own wording and differ in
// places from the menus of the action catalogue ("Log - Go", "Heartbeat Pulse"); stations know
// both, so each keeps its own.
#include "hardwaresettings/GridTexts.h"
#include "platform/GeneralHelper.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// The text of a value in a table of values; empty for a value the table does not list.
std::string TextOf(int32_t value, std::initializer_list<std::pair<int32_t, const char*>> table) {
    for (const auto& [listed, text] : table) {
        if (listed == value) {
            return text;
        }
    }
    return "";
}

// An empty text counts as blank too, as the search finds nothing in it either.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// Gives a trimmed copy for the grid cell; the text passed in keeps its blanks.
std::string TrimSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The Lumora switch is tested first and wins when both are on, so value 1 then reads "Log - Go"
// and not "LumNet:Play Adverts". With only the network switch on, value 1 alone has a text. With
// neither on, or for an unlisted value such as 4, the result is empty.
std::string LogCommandText(int32_t value, const ActionSwitches& switches) {
    if (switches.EnableLumoraSettings) {
        return TextOf(value, {{1, "Log - Go"},
                              {2, "Log - SegEdit"},
                              {3, "Log - Jump Home"},
                              {5, "Log - Pause"},
                              {6, "Log - Dump"},
                              {7, "Log - Toggle End Type"},
                              {8, "Log - Soft Delete"}});
    }
    if (switches.EnableLumoraNetworkSettings) {
        return TextOf(value, {{1, "LumNet:Play Adverts"}});
    }
    return "";
}

// A stored time outside what the editor allows would be written back as it stands; it is
// brought into range here so the grid shows the value that will be saved.
void NormaliseAccessibilityTime(HardwareLine& line) {
    // A reference, so the corrections below land in the line itself and not in a copy.
    int32_t& time = line.ActionData(2);
    // The upper limit holds for every mode: 45000 becomes 30000 even where the grid shows no time.
    if (time > GridTexts::LongestAccessibilityTime) {
        time = GridTexts::LongestAccessibilityTime;
    }
    const int32_t mode = line.ActionData(1);
    // Only the three scanning modes need a time. Mode 1 with 0 gets 1000, while mode 5 with 0
    // keeps its 0.
    if ((mode == 1 || mode == 2 || mode == 3) && time == 0) {
        time = GridTexts::DefaultAccessibilityTime;
    }
}

// Fills the action cells and gives the default description; nullopt when the action has none.
std::optional<std::string> ActionTexts(HardwareLine& line, const ActionSwitches& switches,
                                       GridRowTexts& row) {
    // Codes 80 and 96 mean different things on an input and on an output; the other cases ignore
    // the direction.
    const bool input = line.Type == Hardware3_FN::LineTypeInput;
    const int32_t first = line.ActionData(1);
    // Both values are copied before the switch, so they do not follow a change made to the line
    // inside a case. Code 128 makes such a change and therefore reads its parameters from the line
    // again.
    const int32_t second = line.ActionData(2);
    switch (line.Action) {
    case 1:
        row.BuiltInAction = "IC Trigger";
        row.Info1 = "Instant Cart " + GeneralHelper::LongToText(first);
        return "IC Trigger " + GeneralHelper::LongToText(first);
    case 2:
        row.BuiltInAction = "IC Display";
        row.Info1 = "Instant Cart " + GeneralHelper::LongToText(first);
        return "IC Display " + GeneralHelper::LongToText(first);
    case 3:
        row.BuiltInAction = "Player Control";
        row.Info1 = "Cart Player " + GeneralHelper::LongToText(first);
        row.Info2 = TextOf(second, {{0, "Play"},
                                    {1, "Pause"},
                                    {2, "Cue"},
                                    {3, "Eject"},
                                    {4, "Forward"},
                                    {5, "Rewind"},
                                    {240, "Preview Mode"}});
        // Player 2 with value 0 gives "Play Player 2". A value missing from the table leaves Info2
        // empty and the default becomes " Player 2", with a blank in front.
        return row.Info2 + " Player " + GeneralHelper::LongToText(first);
    case 4:
        row.BuiltInAction = "Player Display";
        row.Info1 = "Cart Player " + GeneralHelper::LongToText(first);
        row.Info2 = TextOf(second, {{0, "Playing"},
                                    {1, "Cued/Paused"},
                                    {2, "During Intro"},
                                    {3, "After Extro"},
                                    {4, "Cued/Paused/Extro flashing"},
                                    {5, "Playing/Extro flashing"},
                                    {6, "Preview Mode"}});
        return "Player " + GeneralHelper::LongToText(first) + " " + row.Info2;
    case 5:
        // With neither switch on, both cells stay empty and so does the default, which leaves the
        // description without text as well.
        if (switches.EnableLumoraSettings) {
            row.BuiltInAction = "Log - Other";
        } else if (switches.EnableLumoraNetworkSettings) {
            row.BuiltInAction = "LumNet:Adverts";
        }
        row.Info1 = LogCommandText(first, switches);
        return row.Info1;
    case 6:
        row.BuiltInAction = "Set Time";
        row.Info1 = "offset: " + GeneralHelper::LongToText(first);
        // Any value other than 0 counts as "Set on Clear".
        row.Info2 = second != 0 ? "Set on Clear" : "Set on Activate";
        return row.BuiltInAction;
    case 7:
        row.BuiltInAction = "Recorder Control";
        row.Info2 =
            TextOf(second, {{0, "Record Now"}, {1, "Pause"}, {2, "Record LevelTrigger"}, {3, "Close"}});
        return row.Info2;
    case 8:
        row.BuiltInAction = "Recorder Display";
        row.Info2 = TextOf(second, {{0, "Recording"}, {1, "Waiting for Level"}, {2, "Paused"}});
        return row.Info2;
    case 9:
        row.BuiltInAction = "VuvavIrez Control";
        row.Info1 = TextOf(first, {{1, "Play Cart"},
                                   {2, "Play Cart Hook"},
                                   {3, "VuvavIrez Home"},
                                   {17, "Scroll Left"},
                                   {18, "Scroll Right"},
                                   {19, "Scroll Up"},
                                   {20, "Scroll Down"},
                                   {21, "Scroll Page Up"},
                                   {22, "Scroll Page Down"},
                                   {49, "Insert Into Log"}});
        return row.Info1;
    case 64:
        row.BuiltInAction = "Cart Control";
        // The table has no entry for 1. Such a value leaves Info1 empty, and the default is then a
        // blank followed by the cart number.
        row.Info1 = TextOf(first, {{0, "Play Cart"}, {2, "Cue Cart"}});
        row.Info2 = "Cart: " + GeneralHelper::LongToText(second);
        return row.Info1 + " " + GeneralHelper::LongToText(second);
    case 80:
        row.BuiltInAction = "On-Air Control";
        // An output has a single state to show here, so value 2 gives a text on an input but an
        // empty cell on an output.
        if (input) {
            row.Info1 = TextOf(first, {{1, "Take Control"}, {2, "Release Control"}});
        } else {
            row.Info1 = TextOf(first, {{1, "Has Control"}});
        }
        return row.Info1;
    case 96:
        row.BuiltInAction = input ? "Log - Set Mode" : "Disp Log Mode";
        // The mode names are shared by both directions; only value 255 changes its wording with
        // the direction.
        row.Info1 = TextOf(first, {{1, "Standby"},
                                   {2, "LiveAssist"},
                                   {3, "Auto"},
                                   {4, "AutoFade"},
                                   {255, input ? "Use Log Mode" : "Running"}});
        return "Log - " + row.Info1;
    case 101:
        row.BuiltInAction = "Segue Editor";
        row.Info1 = TextOf(first, {{1, "Popout Visible"}});
        return "Segue Editor - " + row.Info1;
    case 112:
        row.BuiltInAction = "Command";
        // The command is held as text in the string parameter, so the numeric parameters play no
        // part in this row.
        row.Info1 = line.StringData(1);
        return "Command: " + row.Info1;
    case 128: {
        // This has to run before the time is read below, or the cell would show the stored value
        // instead of the corrected one.
        NormaliseAccessibilityTime(line);
        const int32_t mode = line.ActionData(1);
        row.BuiltInAction = "Accessibility";
        row.Info1 = TextOf(mode, {{1, "Vuvavirez AutoScan"},
                                  {2, "Vuvavirez UserScan"},
                                  {3, "Vuvavirez UserScan Scan"},
                                  {4, "Vuvavirez UserScan Play"},
                                  {5, "Vuvavirez Step Forward"},
                                  {6, "Vuvavirez Step Backward"}});
        // The stepping modes 5 and 6 and the modes outside the table have no time to show, so
        // Info2 stays empty for them.
        if (mode == 1 || mode == 2 || mode == 3) {
            row.Info2 = GeneralHelper::LongToText(line.ActionData(2)) + " ms";
        }
        return row.Info1;
    }
    case 144:
        row.BuiltInAction = "Miscellaneous";
        row.Info1 = TextOf(first, {{1, "Exit Looping Carts"},
                                   {2, "Generate Rec Logs"},
                                   {3, "LumNet:Ignore RS232 Cmds"},
                                   {4, "'Tag' all Playing Audio"}});
        return row.Info1;
    case 148:
        row.BuiltInAction = "LumNet:Lumora Master";
        // No default is not the same as an empty one: nullopt leaves the line's description
        // untouched, whereas an empty default would replace a description made of blanks.
        return std::nullopt;
    case 149:
        row.BuiltInAction = "LumNet:Sel Master";
        row.Info1 = line.StringData(1);
        return "Master: " + row.Info1;
    case 150:
        row.BuiltInAction = "LumNet:Sel Master (BCD)";
        return row.BuiltInAction;
    case 151:
        row.BuiltInAction = "Miscellaneous";
        // Shares its group caption with code 144 but has its own table, so the same number reads
        // differently: 1 is "Heartbeat Pulse" here and "Exit Looping Carts" there.
        row.Info1 = TextOf(
            first,
            {{1, "Heartbeat Pulse"}, {2, "Audio Run Ended"}, {3, "Audio Running"}, {4, "Break Running"}});
        return row.Info1;
    case 257:
        row.BuiltInAction = "LumNet:Play Group";
        row.Info1 = "Group : " + GeneralHelper::LongToText(first);
        return "LumNet:Play Group " + GeneralHelper::LongToText(first);
    case 258:
        row.BuiltInAction = "LumNet:Group Active";
        row.Info1 = "Group : " + GeneralHelper::LongToText(first);
        return "LumNet:Group " + GeneralHelper::LongToText(first) + " Active";
    case 272:
        row.BuiltInAction = "LumNet:Kill all Audio";
        return row.BuiltInAction;
    default:
        // A code this dialog does not know stays stored as it is.
        row.BuiltInAction = "(Not assigned)";
        return std::nullopt;
    }
}

} // namespace

// Drawing a row is also what completes the line. HardwareSettingsModel::RowTexts passes a line of
// the working card, so the default description and the corrected time written here are part of
// what Apply later puts in force. The editors in GridSelection rely on this when they clear a
// description after changing an action or a parameter.
GridRowTexts GridTexts::GetGridinfo(HardwareLine& line, const ActionSwitches& switches) {
    GridRowTexts row;
    const std::optional<std::string> defaultDescription = ActionTexts(line, switches, row);
    // Only a blank description is replaced: one the user typed stands even when it no longer
    // matches the action. The default is kept whole, also where it starts with a blank.
    if (defaultDescription && IsBlank(line.Description)) {
        line.Description = *defaultDescription;
    }
    // Only the shown text is trimmed: a stored " Player 2" appears as "Player 2" but keeps its
    // blank in the line.
    row.Description = TrimSpaces(line.Description);
    return row;
}

// Builds trial lines for each action on offer and runs them through GetGridinfo, so the collected
// texts are worded just as the grid words them. A new text added to ActionTexts is picked up here
// without a change, provided some trial line reaches it.
GridColumnTexts GridTexts::OfferedTexts(const ActionSwitches& switches,
                                        const std::vector<std::string>& commandNames) {
    GridColumnTexts texts;
    // Drops empty texts and repeats. The search is linear, and the order of first appearance is
    // kept.
    const auto note = [](std::vector<std::string>& column, const std::string& text) {
        if (!text.empty() && std::find(column.begin(), column.end(), text) == column.end()) {
            column.push_back(text);
        }
    };
    // Both directions are walked because the offered groups are asked for per direction and codes
    // 80 and 96 word their cells by it.
    for (const bool input : {true, false}) {
        for (const ActionListEntry& group : ActionCatalogue::Groups(input, switches)) {
            const int32_t code = group.Value;
            std::vector<HardwareLine> lines;
            // One line is made for each number the counter can give. The lower bound of 1
            // guarantees at least one line even when CounterWrap gives 0, which lines.front()
            // below depends on.
            for (int32_t counter = 1; counter <= std::max(ActionCatalogue::CounterWrap(code), 1); ++counter) {
                HardwareLine line;
                line.Type = input ? Hardware3_FN::LineTypeInput : Hardware3_FN::LineTypeOutput;
                line.Action = code;
                ActionCatalogue::ApplyDefaults(line, code, counter);
                lines.push_back(line);
            }
            // Parameters 3 and 4 are left out, as ActionTexts fills no cell from them.
            for (const int32_t parameter : {1, 2}) {
                const ParameterEditor editor =
                    ActionCatalogue::Parameter(code, parameter, input, switches, commandNames);
                for (const ActionListEntry& entry : editor.Entries) {
                    // Each entry starts from a fresh copy of the first default line, so one
                    // parameter varies at a time while the other keeps its default. Being a copy,
                    // it also stays valid when push_back moves the vector's contents.
                    HardwareLine line = lines.front();
                    // A text list always goes into the first string parameter, the one ActionTexts
                    // reads for codes 112 and 149, whichever parameter number the loop has
                    // reached.
                    if (editor.EditorKind == ParameterEditor::Kind::TextList) {
                        line.StringData(1) = entry.Text;
                    } else {
                        line.ActionData(static_cast<std::size_t>(parameter)) = entry.Value;
                    }
                    lines.push_back(line);
                }
            }
            // The lines are taken by non-const reference because GetGridinfo may alter them. They
            // are local trial lines, so no card is touched.
            for (HardwareLine& line : lines) {
                const GridRowTexts row = GetGridinfo(line, switches);
                note(texts.BuiltInAction, row.BuiltInAction);
                note(texts.Info1, row.Info1);
                note(texts.Info2, row.Info2);
            }
        }
    }
    return texts;
}
