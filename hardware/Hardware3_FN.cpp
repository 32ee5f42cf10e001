// The hardware line model, the registry hardware profile, and setting and finding lines.
#include "hardware/Hardware3_FN.h"

#include "devices/DeviceDrivers.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>

// The one card table the functions below work on. Cards and the lines inside them are numbered
// from 1. Reading a profile fills the configuration of the lines, while SetHardware changes only
// their run-time part: State, Flash and PulseEnd.
NumberedArray<HardwareCard, 3> Cards;
// Null while nobody listens. SetHardware tests it before each call because a callback may clear
// it. The code here never deletes the object, so whoever sets the pointer must keep it alive or
// set it back to null.
IHardware3Callback* HardwareCallback = nullptr;
// Null until a manager is wired in. Without one no device is asked for its line counts and the
// defaults of the card type stand. Like the callback, it is not owned here.
IHardwareManager3* HardwareManager = nullptr;

namespace Hardware3_FN {
namespace {

using IniRegistryHelper::Hive;

std::string BooleanText(bool value) {
    return value ? "True" : "False";
}

// Advantech cards give their lines a direction by position, inputs first, so their stored
// line "Type" is neither read nor needed.
bool HasDirectionByPosition(int32_t cardType) {
    return cardType == CardTypeAdvantech || cardType == CardTypeDAQNavi;
}

// The direction a line reads as when its "Type" value is missing.
int32_t DefaultLineType(int32_t cardType) {
    return cardType == CardTypeJoystick ? LineTypeInput : LineTypeOutput;
}

// Advantech lines are active-low unless the profile says otherwise.
bool DefaultActiveLow(int32_t cardType) {
    return HasDirectionByPosition(cardType);
}

// The types whose lines this program counts. A profile may hold another (written by another
// version of the program): its lines cannot be counted here, so they are kept as stored.
bool CountsLinesOf(int32_t cardType) {
    switch (cardType) {
    case CardTypeSerial:
    case CardTypeAdvantech:
    case CardTypeJoystick:
    case CardTypeDAQNavi:
        return true;
    default:
        return false;
    }
}

std::string CardKey(const std::string& registryKey, int32_t cardNumber) {
    return registryKey + "\\Card" + GeneralHelper::LongToText(cardNumber);
}

std::string LineKey(const std::string& registryKey, int32_t cardNumber, int32_t lineNumber) {
    return CardKey(registryKey, cardNumber) + "\\Line" + GeneralHelper::LongToText(lineNumber);
}

// A line beyond the card's count holds no configuration; its run-time state stays.
void ClearLineConfiguration(HardwareLine& line) {
    line.Type = LineTypeNone;
    line.ActiveLow = false;
    line.Description.clear();
    line.Colour = 0;
    line.Action = 0;
    for (std::size_t k = 1; k <= 4; ++k) {
        line.ActionData(k) = 0;
        line.StringData(k).clear();
    }
}

// Fills a line's configuration from its key, with a default for each missing value, so a line
// whose key was deleted reads back as a plain default line. State, Flash and PulseEnd are not
// touched, which lets a profile be read again without switching outputs.
void ReadLineRecord(const std::string& key, const HardwareCard& card, int16_t lineNumber,
                    HardwareLine& line) {
    if (HasDirectionByPosition(card.Type)) {
        line.Type = lineNumber <= card.NumberOfInputs ? LineTypeInput : LineTypeOutput;
    } else {
        line.Type =
            IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "Type", DefaultLineType(card.Type));
    }
    line.Description = IniRegistryHelper::ReadRegistryString(Hive::LocalMachine, key, "Description", "");
    // The default depends on the card type and must be the same one HoldsOnlyDefaults compares
    // with; if the two differed, a line left out of the profile would come back with its polarity
    // reversed.
    line.ActiveLow = IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "ActiveLow",
                                                          DefaultActiveLow(card.Type) ? 1 : 0) != 0;
    line.Colour = IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "Colour", 0);
    line.Action = IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "Action", 0);
    for (std::size_t k = 1; k <= 4; ++k) {
        const std::string number = GeneralHelper::LongToText(static_cast<int64_t>(k));
        line.ActionData(k) =
            IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "ActionData" + number, 0);
        line.StringData(k) =
            IniRegistryHelper::ReadRegistryString(Hive::LocalMachine, key, "StringData" + number, "");
    }
}

// A line holding nothing but what reading a missing key gives back need not be stored.
// The direction counts too: a serial controller's input without a description or an action
// would otherwise come back as an output after the next read. A line without a direction
// (Type 0) has none to keep.
bool HoldsOnlyDefaults(const HardwareCard& card, const HardwareLine& line) {
    const bool directionKept = HasDirectionByPosition(card.Type) || line.Type == LineTypeNone ||
                               line.Type == DefaultLineType(card.Type);
    // The test is against the default of the card type, not against false: an Advantech line
    // switched to active-high has ActiveLow false, differs from its default and is therefore
    // stored. A description of blanks alone counts as empty.
    return line.ActiveLow == DefaultActiveLow(card.Type) && line.Action == 0 &&
           twGeneral::TrimBlanks(line.Description).empty() && directionKept;
}

// Writes the 13 values ReadLineRecord knows: five single ones and four pairs of ActionData and
// StringData. Names and types must match on both sides. Type is written for every card type,
// although cards with direction by position ignore it when read.
void WriteLine(const std::string& key, const HardwareLine& line) {
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "Type", line.Type);
    IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, "Description", line.Description);
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "ActiveLow", line.ActiveLow ? 1 : 0);
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "Colour", line.Colour);
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "Action", line.Action);
    for (std::size_t k = 1; k <= 4; ++k) {
        const std::string number = GeneralHelper::LongToText(static_cast<int64_t>(k));
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "ActionData" + number,
                                              line.ActionData(k));
        IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, "StringData" + number,
                                               line.StringData(k));
    }
}

// Turns an output value into the line's run-time state. Off, on and flash also zero PulseEnd.Day,
// so the end time of an earlier pulse does not outlive the new command.
void ApplyOutputValue(HardwareLine& line, int32_t value) {
    switch (value) {
    case OutputOff:
        line.State = false;
        line.Flash = false;
        line.PulseEnd.Day = 0;
        break;
    case OutputOn:
        line.State = true;
        line.Flash = false;
        line.PulseEnd.Day = 0;
        break;
    case OutputFlash:
        line.State = true;
        line.Flash = true;
        line.PulseEnd.Day = 0;
        break;
    case OutputPulse:
        line.State = true;
        line.Flash = false;
        // The pulse end is recorded as one second from now and the line is left on; nothing in
        // this function waits or switches it off. A second pulse before then moves the end further
        // out.
        line.PulseEnd = DateTimeHelper::AddSeconds(DateTimeHelper::NowSD(), 1.0);
        break;
    default:
        // Unknown values are let through to the callbacks, which may act on them.
        break;
    }
}

// AnyActionData in the request matches whatever is stored. Otherwise the 16-bit request is widened
// before comparing, so a stored value beyond the 16-bit range, such as 40000, can be matched only
// through AnyActionData.
bool ActionDataMatches(int16_t given, int32_t stored) {
    return given == AnyActionData || static_cast<int32_t>(given) == stored;
}

} // namespace

std::string ProfileRegistryKey(const std::string& profileName) {
    return std::string("SOFTWARE\\Tarnwell") + "\\Hardware\\Profiles\\" + profileName;
}

// Splits a running hardware number into card and line, both from 1. Numbers outside 1 to
// NumberCards * LinesPerCard give 0 and 0 with false; those zeros must not be used as indexes.
bool SplitHardwareNo(int32_t hardwareNo, int16_t& cardNumber, int16_t& lineNumber) {
    if (hardwareNo < 1 || hardwareNo > NumberCards * LinesPerCard) {
        cardNumber = 0;
        lineNumber = 0;
        return false;
    }
    cardNumber = static_cast<int16_t>((hardwareNo - 1) / LinesPerCard + 1);
    const int32_t line = hardwareNo % LinesPerCard;
    lineNumber = static_cast<int16_t>(line == 0 ? LinesPerCard : line);
    return true;
}

namespace {

constexpr int16_t MaxOutputPorts = 6;
// These two name a direction within this code. The mode a control is opened with is a separate
// value, chosen from the direction where SelectDevice is called.
constexpr int32_t DAQNaviInput = 1;
constexpr int32_t DAQNaviOutput = 2;

// Boards whose output ports follow their input ports: the poll writes output port p to port
// NumberOfInputs / 8 + p of the board.
bool OutputPortsFollowInputs(int32_t cardType, int32_t boardId) {
    if (cardType == CardTypeDAQNavi && boardId == 153) {
        return true;
    }
    return LegacyBoardHasConfiguredPorts(boardId);
}

// The line table has 100 lines and the poll remembers six output bytes a card; a device that
// reports more would be read and written past them, so the counts are cut back to fit.
void ClampToTables(HardwareCard& card, int32_t boardId) {
    const int32_t analogue = std::clamp<int32_t>(card.NumberOfAnalogue, 0, LinesPerCard);
    int32_t inputs = std::clamp<int32_t>(card.NumberOfInputs, 0, LinesPerCard - analogue);
    // On boards whose output ports come after the input ports, the input ports use up part of the
    // six-port limit. With 16 inputs the first output port is 2, which leaves four ports for
    // outputs.
    const int32_t firstOutputPort = OutputPortsFollowInputs(card.Type, boardId) ? PortCount(inputs) : 0;
    int32_t outputs = std::clamp<int32_t>(card.NumberOfOutputs, 0, LinesPerCard - analogue - inputs);
    // Outputs are dropped one at a time and PortCount is asked again each time, so the limit is
    // judged with the same rounding as everywhere else that uses PortCount.
    while (outputs > 0 && firstOutputPort + PortCount(outputs) > MaxOutputPorts) {
        --outputs;
    }
    int32_t lines = std::min<int32_t>(card.NumberOfLines, LinesPerCard);
    const bool countsClamped = inputs != card.NumberOfInputs || outputs != card.NumberOfOutputs;
    if (countsClamped) {
        // The total is lowered only when a direction was cut. A card whose total differs from the
        // sum of its directions, such as the serial type with 8 lines counted as 8 inputs and 8
        // outputs, keeps its own total.
        lines = std::min(lines, inputs + analogue + outputs);
    }
    // Nothing had to give way, so the card stays as it is and no trace line is written.
    if (!countsClamped && lines == card.NumberOfLines) {
        return;
    }
    twGeneral::DebugLog("Line counts cut back to the line table and six output ports: " +
                            GeneralHelper::LongToText(card.NumberOfLines) + "," +
                            GeneralHelper::LongToText(card.NumberOfInputs) + "," +
                            GeneralHelper::LongToText(card.NumberOfOutputs) + " to " +
                            GeneralHelper::LongToText(lines) + "," + GeneralHelper::LongToText(inputs) + "," +
                            GeneralHelper::LongToText(outputs),
                        5, 0);
    card.NumberOfLines = static_cast<int16_t>(lines);
    card.NumberOfInputs = static_cast<int16_t>(inputs);
    card.NumberOfOutputs = static_cast<int16_t>(outputs);
}

// Sets the three counts and leaves NumberOfAnalogue alone. The arguments are narrowed to 16 bits
// without a check, so they must already be in range.
void SetCounts(HardwareCard& card, int32_t lines, int32_t inputs, int32_t outputs) {
    card.NumberOfLines = static_cast<int16_t>(lines);
    card.NumberOfInputs = static_cast<int16_t>(inputs);
    card.NumberOfOutputs = static_cast<int16_t>(outputs);
}

// Counts the lines of a legacy Advantech device through a handle of its own, which is
// closed again whatever failed after the opening. False when a driver call failed.
bool CountAdvantechLines(HardwareCard& card, bool silent, int32_t& boardId) {
    ILegacyDioDriver& driver = DeviceDrivers::LegacyDriver();
    // Tested before anything else because no other driver call can work when the driver itself
    // cannot be loaded. Nothing is open yet, so returning here leaves nothing to close.
    if (const int32_t callError = driver.DriverLoadError(card.Reference); callError != 0) {
        twGeneral::ShowError("Calling the Advantech Driver", callError, silent);
        return false;
    }
    int32_t handle = 0;
    int32_t code = driver.DRV_DeviceOpen(card.Reference, handle);
    if (code != 0) {
        twGeneral::ShowError("connecting to the Advantech Card, and the error message was:\n\n" +
                                 GetAdvantechErrorText(code),
                             0, silent);
        return false;
    }

    bool result = true;
    // Reports the failure and marks the result but does not return, so control still reaches
    // DRV_DeviceClose below. An early return between opening and closing would leave the device
    // handle open.
    const auto informationFailed = [&](int32_t failedCode) {
        twGeneral::ShowError("getting information about the Advantech Card, and the error message was:\n\n" +
                                 GetAdvantechErrorText(failedCode),
                             0, silent);
        result = false;
    };
    DeviceFeatures features;
    code = driver.DRV_DeviceGetFeatures(handle, features);
    if (code != 0) {
        informationFailed(code);
    } else if (LegacyBoardHasConfiguredPorts(features.BoardId)) {
        boardId = features.BoardId;
        std::array<int16_t, 10> configurations{};
        code = driver.DRV_DioGetConfig(handle, configurations);
        if (code != 0) {
            informationFailed(code);
        } else {
            int32_t lines = 0;
            int32_t inputs = 0;
            int32_t outputs = 0;
            // Each port adds eight lines, and its configuration decides how they divide. Ports set
            // to Input, Output and LowInHighOut give 24 lines with 8 + 4 = 12 inputs and 8 + 4 =
            // 12 outputs. A port with another configuration adds to the lines but to neither
            // direction.
            for (std::size_t port = 0; port < 3; ++port) {
                lines += 8;
                switch (configurations[port]) {
                case PortConfigurations::Input:
                    inputs += 8;
                    break;
                case PortConfigurations::Output:
                    outputs += 8;
                    break;
                case PortConfigurations::LowInHighOut:
                case PortConfigurations::LowOutHighIn:
                    inputs += 4;
                    outputs += 4;
                    break;
                default:
                    break;
                }
            }
            SetCounts(card, lines, inputs, outputs);
        }
    } else {
        boardId = features.BoardId;
        SetCounts(card, features.MaxDIChannels + features.MaxDOChannels, features.MaxDIChannels,
                  features.MaxDOChannels);
    }

    // Reached on success and on failure alike. A failing close makes the result false, although
    // counts already taken from the device stay in the card.
    code = driver.DRV_DeviceClose(handle);
    if (code != 0) {
        twGeneral::ShowError("disconnecting from the Advantech Card, and the error message was:\n\n" +
                                 GetAdvantechErrorText(code),
                             0, silent);
        result = false;
    }
    return result;
}

// A joystick that cannot be asked keeps its four buttons; that is no failure.
void CountJoystickLines(HardwareCard& card) {
    JoystickCaps caps;
    if (DeviceDrivers::Joysticks().joyGetDevCaps(card.Reference, caps) != JoystickCodes::NoError) {
        return;
    }
    card.NumberOfInputs = static_cast<int16_t>(caps.NumberOfButtons);
    card.NumberOfAnalogue = (caps.Caps & JoystickCodes::CapsPov4Dir) != 0 ? 4 : 0;
    card.NumberOfLines = static_cast<int16_t>(card.NumberOfInputs + card.NumberOfAnalogue);
}

// The trace line is written even in silent mode, so a start without message boxes still leaves a
// record of which device and direction failed.
void WarnDAQNaviUnavailable(const HardwareCard& card, const std::string& direction, bool silent) {
    const std::string message = "There was a problem connecting to the Advantech DAQNavi Card for " +
                                direction + ", and the error message was:\n\nDAQNavi device " +
                                GeneralHelper::LongToText(card.Reference) + " is unavailable.";
    twGeneral::DebugLog(message, 5, 0);
    if (!silent) {
        MessageService::Show(message, MessageService::Buttons::OK, MessageService::Icon::Exclamation,
                             AppInfo::Title());
    }
}

// Counts the lines of a DAQNavi device on the manager's shared controls. False, at once,
// when a step failed.
bool CountDAQNaviLines(HardwareCard& card, bool silent) {
    if (SelectDAQNaviDevice(card.Reference, DAQNaviInput, silent) != 0) {
        WarnDAQNaviUnavailable(card, "input", silent);
        return false;
    }
    int32_t count = 0;
    if (const int32_t raised = GetDAQNaviInputCount(card.Reference, count); raised != 0) {
        twGeneral::ShowError(
            "connecting to the Advantech DAQNavi Card to read the number of inputs (Note: this "
            "usually means that the specified card cannot be found) - ",
            raised, silent);
        return false;
    }
    // Cut to the 16-bit range before narrowing, since 40000 would otherwise turn negative. The
    // tighter limit of the line table is applied afterwards by ClampToTables.
    card.NumberOfInputs = static_cast<int16_t>(std::clamp<int32_t>(count, 0, INT16_MAX));
    if (SelectDAQNaviDevice(card.Reference, DAQNaviOutput, silent) != 0) {
        WarnDAQNaviUnavailable(card, "output", silent);
        return false;
    }
    if (const int32_t raised = GetDAQNaviOutputCount(card.Reference, count); raised != 0) {
        twGeneral::ShowError(
            "connecting to the Advantech DAQNavi Card to read the number of outputs (Note: this "
            "usually means that the specified card cannot be found) - ",
            raised, silent);
        return false;
    }
    card.NumberOfOutputs = static_cast<int16_t>(std::clamp<int32_t>(count, 0, INT16_MAX));
    card.NumberOfLines =
        static_cast<int16_t>(std::min<int32_t>(card.NumberOfInputs + card.NumberOfOutputs, INT16_MAX));
    return true;
}

// Control 0 of each direction is the one kept for questions about a device, apart from the
// controls 1 and up that belong to the cards. Callers must expect null, which they report as
// ENODEV.
IDAQNaviControl* SharedControl(int32_t direction) {
    if (HardwareManager == nullptr) {
        return nullptr;
    }
    return direction == DAQNaviInput ? HardwareManager->DAQInput(0) : HardwareManager->DAQOutput(0);
}

} // namespace

// A line count that can be used as a loop limit over the table whatever the card holds: -5 becomes
// 0 and 130 becomes 100.
int16_t LinesInUse(const HardwareCard& card) {
    return static_cast<int16_t>(std::clamp<int32_t>(card.NumberOfLines, 0, LinesPerCard));
}

// Ports of eight channels, rounded to the nearest whole port, not up: 16 channels give 2, 12 give
// 2 (1.5 to the even 2), 20 also give 2 (2.5 to the even 2) and 28 give 4.
int16_t PortCount(int32_t channels) {
    // The default rounding mode rounds a half to the even neighbour.
    return static_cast<int16_t>(std::lrint(static_cast<double>(channels) / 8.0));
}

// Sets the card's counts in two steps: first the defaults of its type, then, where a manager is
// wired in, what the device itself reports, cut to the tables. A device that fails therefore
// leaves usable counts behind together with false. A type not listed here gives false with the
// counts untouched.
bool GetNumberHardwareLines(HardwareCard& card, bool silent) {
    twGeneral::DebugLog("Start GetNumberHardwareLines", 5, 1);
    bool result = true;
    // The devices are asked only through a wired manager, which hosts their controls.
    const bool askDevice = HardwareManager != nullptr;
    switch (card.Type) {
    case CardTypeDisabled:
        twGeneral::DebugLog("Hardware Card Type : Disabled", 5, 0);
        SetCounts(card, 0, 0, 0);
        card.NumberOfAnalogue = 0;
        break;
    case CardTypeSerial:
        twGeneral::DebugLog("Hardware Card Type : Serial", 5, 0);
        // Each of the controller's eight lines can be either, so all count both ways.
        SetCounts(card, 8, 8, 8);
        break;
    case CardTypeJoystick:
        twGeneral::DebugLog("Hardware Card Type : Joystick", 5, 0);
        SetCounts(card, 4, 4, 0);
        card.NumberOfAnalogue = 0;
        if (askDevice) {
            CountJoystickLines(card);
            ClampToTables(card, 0);
        }
        break;
    case CardTypeAdvantech: {
        twGeneral::DebugLog("Hardware Card Type : Advantech", 5, 0);
        SetCounts(card, 32, 16, 16);
        // A negative Reference names no device to open, so the card keeps 32 lines with 16 inputs
        // and 16 outputs and the result stays true.
        if (askDevice && card.Reference >= 0) {
            int32_t boardId = 0;
            result = CountAdvantechLines(card, silent, boardId);
            // Done whether or not the counting succeeded, because a failed close comes after the
            // device's counts have been stored. If the board was never identified, boardId is
            // still 0.
            ClampToTables(card, boardId);
        }
        break;
    }
    case CardTypeDAQNavi:
        SetCounts(card, 32, 16, 16);
        if (askDevice && card.Reference >= 0) {
            const bool counted = CountDAQNaviLines(card, silent);
            // The clamp has to come before the return below: the input count may already be the
            // device's own when the output side fails, and ReadHardwareSettings goes on to use
            // these counts as they are.
            ClampToTables(card, card.BoardId);
            if (!counted) {
                return false;
            }
        }
        break;
    default:
        result = false;
        break;
    }
    twGeneral::DebugLog("Finish GetNumberHardwareLines", 5, 2);
    return result;
}

std::string AdvantechDriverMessage(int32_t errorCode) {
    std::string message = DeviceDrivers::LegacyDriver().DRV_GetErrorMessage(errorCode);
    // Everything from the first NUL on is dropped before the length is limited, so leftover buffer
    // contents never reach the message. Without a NUL, find gives npos and the whole text is kept.
    message = message.substr(0, message.find('\0'));
    return message.substr(0, 80);
}

std::string GetAdvantechErrorText(int32_t errorCode) {
    std::string text = twGeneral::TrimBlanks(AdvantechDriverMessage(errorCode));
    if (errorCode == 4122) {
        text += " (this usually means the Advantech card cannot be found)";
    }
    return text;
}

// Looks up the text of a DAQNavi code and gives an empty string for a code not in the table. It
// does not ask the driver, so it works without a device.
std::string GetDAQNaviErrorText(int32_t errorCode) {
    static const std::map<uint32_t, const char*> texts = {
        {0x00000000u, "Success."},
        {0xA0000000u, "Warning: Intr not available."},
        {0xA0000001u, "Warning: Parameter out of range."},
        {0xA0000002u, "Warning: Property value out of range."},
        {0xA0000003u, "Warning: Property value not supported."},
        {0xA0000004u, "Warning: Property value conflict."},
        {0xA0000005u, "Warning: Vrg of group not the same."},
        {0xE0000000u, "Handle not valid."},
        {0xE0000001u, "Parameter out of range."},
        {0xE0000002u, "Parameter not supported."},
        {0xE0000003u, "Parameter format unexpected."},
        {0xE0000004u, "Insufficient memory."},
        {0xE0000005u, "Buffer is Null."},
        {0xE0000006u, "Buffer is too small."},
        {0xE0000007u, "Data length exceeds limit."},
        {0xE0000008u, "Function not supported."},
        {0xE0000009u, "Event not supported."},
        {0xE000000Au, "Property not supported."},
        {0xE000000Bu, "Property is read-only."},
        {0xE000000Cu, "Property value conflict."},
        {0xE000000Du, "Property value out of range."},
        {0xE000000Eu, "Property value not supported."},
        {0xE000000Fu, "Privilege not held."},
        {0xE0000010u, "Privilege not available."},
        {0xE0000011u, "Driver not found."},
        {0xE0000012u, "Driver version mismatch."},
        {0xE0000013u, "Driver count exceeds limit."},
        {0xE0000014u, "Device is not open."},
        {0xE0000015u, "Device does not exist."},
        {0xE0000016u, "Device unrecognized."},
        {0xE0000017u, "Config data lost."},
        {0xE0000018u, "Function not initialised."},
        {0xE0000019u, "Function busy."},
        {0xE000001Au, "Intr not available."},
        {0xE000001Bu, "DMA not available."},
        {0xE000001Cu, "Device I/O timeout."},
        {0xE000001Du, "Signature does not match."},
        {0xE000FFFFu, "Undefined error."},
    };
    // The codes have their top bit set and arrive as negative numbers. The cast brings back the
    // table's form: -1610612735 becomes 0xA0000001.
    const auto found = texts.find(static_cast<uint32_t>(errorCode));
    return found == texts.end() ? "" : found->second;
}

// Asks the input control first and the output control second, so a device with outputs only is
// still found. Returns 0 with an empty description when neither has a selection, and the error
// number when a call fails; the description is then empty as well.
int32_t GetDAQNaviDeviceName(int32_t deviceNumber, std::string& description) {
    description.clear();
    const std::pair<int32_t, int32_t> tries[] = {{DAQNaviInput, IDAQNaviControl::ModeRead},
                                                 {DAQNaviOutput, IDAQNaviControl::ModeWrite}};
    for (const auto& [direction, mode] : tries) {
        IDAQNaviControl* control = SharedControl(direction);
        if (control == nullptr) {
            return ENODEV;
        }
        if (const int32_t raised = control->SelectDevice(deviceNumber, mode); raised != 0) {
            return raised;
        }
        int32_t selected = -1;
        std::string text;
        const int32_t raised = control->ReadSelection(selected, text);
        // The shared control is released before the result is examined, so neither the error
        // return nor the early success return leaves the device selected.
        control->Release();
        if (raised != 0) {
            return raised;
        }
        if (selected >= 0) {
            description = text;
            return 0;
        }
    }
    return 0;
}

// Tries the device on the shared control of one direction, reports a failure through ShowError and
// leaves the control released after a successful selection. Returns 0 when the device is usable,
// -1 when a call on the control failed, or the device's own code from the test read. Other
// directions return 0 without touching a device.
int32_t SelectDAQNaviDevice(int32_t deviceNumber, int32_t direction, bool& silent) {
    if (direction == DAQNaviInput) {
        IDAQNaviControl* control = SharedControl(DAQNaviInput);
        const int32_t selectError = control == nullptr ? ENODEV : control->SelectDevice(deviceNumber, 0);
        if (selectError != 0) {
            twGeneral::ShowError("setting the Advantech DAQ Selected Device to read the input status",
                                 selectError, silent);
            return -1;
        }
        // A read of port 0 tells whether the device answers.
        uint8_t data = 0;
        int32_t code = 0;
        // Two results come back: the return value tells whether the call itself failed, and code
        // is the device's answer. Only the first is reported here; the second goes to the caller,
        // which treats anything but 0 as unavailable.
        const int32_t readError = control->ReadPort(0, data, code);
        control->Release();
        if (readError != 0) {
            twGeneral::ShowError("reading the Advantech DAQ Input Status", readError, silent);
            return -1;
        }
        return code;
    }
    if (direction == DAQNaviOutput) {
        IDAQNaviControl* control = SharedControl(DAQNaviOutput);
        const int32_t selectError = control == nullptr ? ENODEV : control->SelectDevice(deviceNumber, 2);
        if (control != nullptr) {
            control->Release();
        }
        if (selectError != 0) {
            twGeneral::ShowError("setting the Advantech DAQ Selected Device to read the output status",
                                 selectError, silent);
            return -1;
        }
        return 0;
    }
    return 0;
}

namespace {

// Selects the device on the shared control and reads its channel count. When the selection fails
// the count is left as it was, so callers must look at the returned error before using it.
int32_t ChannelCountOf(int32_t direction, int32_t deviceNumber, int32_t& count) {
    IDAQNaviControl* control = SharedControl(direction);
    if (control == nullptr) {
        return ENODEV;
    }
    const int32_t mode = direction == DAQNaviInput ? IDAQNaviControl::ModeRead : IDAQNaviControl::ModeWrite;
    int32_t raised = control->SelectDevice(deviceNumber, mode);
    if (raised == 0) {
        raised = control->ChannelCount(count);
    }
    // Runs after a failure too, since a control may have been opened before the channel count
    // could not be read. Only an initialised control is released.
    if (control->Initialized()) {
        control->Release();
    }
    return raised;
}

// Finds a card's own control. Card 0 is refused although the manager has a control of that number,
// because it is the shared one that SharedControl hands out for counting.
IDAQNaviControl* CardControl(int16_t cardNumber, int32_t direction) {
    if (HardwareManager == nullptr || cardNumber < 1 || cardNumber > NumberCards) {
        return nullptr;
    }
    return direction == DAQNaviInput ? HardwareManager->DAQInput(cardNumber)
                                     : HardwareManager->DAQOutput(cardNumber);
}

} // namespace

int32_t GetDAQNaviInputCount(int32_t deviceNumber, int32_t& count) {
    return ChannelCountOf(DAQNaviInput, deviceNumber, count);
}

int32_t GetDAQNaviOutputCount(int32_t deviceNumber, int32_t& count) {
    return ChannelCountOf(DAQNaviOutput, deviceNumber, count);
}

// Folds both kinds of failure into one return value: a missing control or a failed call gives
// DAQNaviUndefinedError, otherwise the device's own code is returned, with 0 for success. The data
// is meaningful only with 0.
int32_t ReadDAQNaviInputPort(int16_t cardNumber, int32_t port, uint8_t& data) {
    IDAQNaviControl* control = CardControl(cardNumber, DAQNaviInput);
    int32_t code = 0;
    if (control == nullptr || control->ReadPort(port, data, code) != 0) {
        return DAQNaviUndefinedError;
    }
    return code;
}

int32_t WriteDAQNaviOutputPort(int16_t cardNumber, int32_t port, uint8_t data) {
    IDAQNaviControl* control = CardControl(cardNumber, DAQNaviOutput);
    int32_t code = 0;
    // A control that has not been initialised has no device to write to, so it is answered in the
    // same way as a missing one. The order of the tests matters: null must be ruled out before the
    // control is asked.
    if (control == nullptr || !control->Initialized() || control->WritePort(port, data, code) != 0) {
        return DAQNaviUndefinedError;
    }
    return code;
}

// Loads a whole profile into Cards: for each card the type and reference, then its line counts,
// then its lines. The order is fixed, because counting needs the type and reference, and reading a
// line needs the counts. False is returned only for an empty key; devices that fail do not change
// the result.
bool ReadHardwareSettings(const std::string& registryKey, bool silent) {
    twGeneral::DebugLog("Start ReadHardwareSettings: " + registryKey + "," + BooleanText(silent), 5, 1);
    if (registryKey.empty()) {
        twGeneral::DebugLog("Exit ReadHardwareSettings : No RegistryKey", 5, 2);
        return false;
    }

    // The manager hosts the device controls the counts below are taken with.
    twGeneral::DebugLog("Load Hardware Manager", 10, 0);
    // Comes before the loop because SharedControl takes the counting controls from the manager.
    if (HardwareManager != nullptr) {
        HardwareManager->LoadManager();
    }

    // A batch over the hive turns the 3,900 values of a profile into one read of the file.
    IniRegistryHelper::RegistryBatch batch(Hive::LocalMachine);
    for (int16_t n = 1; n <= NumberCards; ++n) {
        HardwareCard& card = Cards(n);
        const std::string cardKey = CardKey(registryKey, n);
        card.Type = IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, cardKey, "Type", 0);
        card.Reference = IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, cardKey, "Reference", 0);
        twGeneral::DebugLog("HWCard " + GeneralHelper::LongToText(n) + ": " +
                                GeneralHelper::LongToText(card.Type) + "," +
                                GeneralHelper::LongToText(card.Reference),
                            5, 0);
        // A device that does not answer has been reported; its lines are read under the
        // counts it left.
        GetNumberHardwareLines(card, silent);
        for (int16_t m = 1; m <= LinesPerCard; ++m) {
            if (m > card.NumberOfLines) {
                ClearLineConfiguration(card.Lines(m));
            } else {
                ReadLineRecord(LineKey(registryKey, n, m), card, m, card.Lines(m));
            }
        }
    }
    // Nothing was changed here; anything written meanwhile (while a device's message box was
    // up) is kept.
    batch.Commit();

    twGeneral::DebugLog("Calling HardwareManager3.LoadSettings", 10, 0);
    if (HardwareManager != nullptr) {
        // The manager is told last, when all the cards and lines hold the new profile.
        HardwareManager->LoadSettings(true);
    }
    twGeneral::DebugLog("Finish ReadHardwareSettings", 5, 2);
    return true;
}

// Stores Cards as a profile, the reverse of ReadHardwareSettings. Lines that need no storing have
// their keys deleted, so that old values do not reappear at the next read. Returns false for an
// empty key or when the batch could not be written.
bool WriteHardwareSettings(const std::string& registryKey) {
    twGeneral::DebugLog("Start WriteHardwareSettings: " + registryKey, 5, 1);
    if (registryKey.empty()) {
        twGeneral::DebugLog("Exit WriteHardwareSettings : No RegistryKey", 5, 2);
        return false;
    }
    if (HardwareManager != nullptr) {
        // Switched off again after the commit and before the result is tested, so a failed write
        // does not leave the busy pointer showing.
        HardwareManager->ShowBusyPointer(true);
    }

    // A batch over the hive turns the 3,900 values of a profile into one read and one write,
    // and replaces the stored profile in one step, so a crash never leaves half of it written.
    IniRegistryHelper::RegistryBatch batch(Hive::LocalMachine);
    for (int16_t n = 1; n <= NumberCards; ++n) {
        HardwareCard& card = Cards(n);
        const std::string cardKey = CardKey(registryKey, n);
        if (card.Type == CardTypeDisabled) {
            twGeneral::DebugLog("HWCard " + GeneralHelper::LongToText(n) + ": Disabled", 5, 0);
            // The line keys below go too; nothing reads them while the card is disabled.
            IniRegistryHelper::DeleteRegistryKey(Hive::LocalMachine, cardKey);
            continue;
        }
        twGeneral::DebugLog("HWCard " + GeneralHelper::LongToText(n) + ": " +
                                GeneralHelper::LongToText(card.Type) + "," +
                                GeneralHelper::LongToText(card.Reference),
                            5, 0);
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, cardKey, "Type", card.Type);
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, cardKey, "Reference", card.Reference);
        // Disabled cards have been dealt with above, so this catches the types with no counting
        // rule. Going on would delete every line past a count that says nothing about such a card.
        if (!CountsLinesOf(card.Type)) {
            continue; // its line keys stay as they are stored
        }
        // The counts must match the device, or lines it has would not be stored.
        GetNumberHardwareLines(card, false);
        for (int16_t m = 1; m <= LinesPerCard; ++m) {
            const std::string lineKey = LineKey(registryKey, n, m);
            const HardwareLine& line = card.Lines(m);
            if (m > card.NumberOfLines || HoldsOnlyDefaults(card, line)) {
                IniRegistryHelper::DeleteRegistryKey(Hive::LocalMachine, lineKey);
            } else {
                WriteLine(lineKey, line);
            }
        }
    }

    // The keys written and deleted above reach the stored profile here, so the result of this call
    // decides whether the whole function succeeded.
    const bool written = batch.Commit();

    if (HardwareManager != nullptr) {
        HardwareManager->ShowBusyPointer(false);
    }
    if (!written) {
        // The stored profile is left as it was rather than half replaced.
        twGeneral::DebugLog("Exit WriteHardwareSettings : Registry not written", 5, 2);
        return false;
    }
    twGeneral::DebugLog("Finish WriteHardwareSettings", 5, 2);
    return true;
}

// Sets one line by its running number. The callback is asked first and may cancel, then the line
// changes, then the callback is told and asked to process it. Returns false for a bad number, a
// cancelled call or a disabled card, and the line is unchanged in each of these cases.
bool SetHardware(int16_t hardwareNo, int32_t newValue) {
    twGeneral::DebugLog("Start SetHardware: " + GeneralHelper::LongToText(hardwareNo) + "," +
                            GeneralHelper::LongToText(newValue),
                        5, 1);
    int16_t cardNumber = 0;
    int16_t lineNumber = 0;
    if (!SplitHardwareNo(hardwareNo, cardNumber, lineNumber)) {
        twGeneral::DebugLog("Exit SetHardware : Invalid HardwareNo", 5, 2);
        return false;
    }

    if (HardwareCallback != nullptr) {
        twGeneral::DebugLog("HWCallBack - PreSetHardware", 5, 0);
        bool cancel = false;
        HardwareCallback->PreSetHardware(cardNumber, lineNumber, newValue, cancel);
        if (cancel) {
            twGeneral::DebugLog("Exit SetHardware : Cancelled by HWCallback", 5, 2);
            return false;
        }
    }

    // Tested after PreSetHardware, so the callback hears of requests for disabled cards too.
    // PostSetHardware and ProcessHardware follow only when the line has really been handled.
    if (Cards(cardNumber).Type == CardTypeDisabled) {
        twGeneral::DebugLog("Finish SetHardware", 5, 2);
        return false;
    }
    // Inputs and lines beyond the card's count are set as well; the poll decides what shows.
    ApplyOutputValue(Cards(cardNumber).Lines(lineNumber), newValue);

    if (HardwareCallback != nullptr) {
        twGeneral::DebugLog("HWCallBack - PostSetHardware", 5, 0);
        HardwareCallback->PostSetHardware(cardNumber, lineNumber, newValue);
    }
    // Post may have cleared the callback (the main window closing); ask again.
    if (HardwareCallback != nullptr) {
        twGeneral::DebugLog("HWCallBack - ProcessHardware", 5, 0);
        HardwareCallback->ProcessHardware(cardNumber, lineNumber);
    }
    twGeneral::DebugLog("Finish SetHardware", 5, 2);
    return true;
}

// Applies a value to every line whose configured action and four action data match the request.
// Several lines may match, on different cards, and each goes through SetHardware with its
// callbacks. Nothing is reported when no line matches.
void SetHardwareItem(int16_t action, int32_t newValue, int16_t actionData1, int16_t actionData2,
                     int16_t actionData3, int16_t actionData4, bool outputsOnly) {
    const std::array<int16_t, 4> given{actionData1, actionData2, actionData3, actionData4};
    for (int16_t n = 1; n <= NumberCards; ++n) {
        if (Cards(n).Type == CardTypeDisabled) {
            continue;
        }
        // Every line is looked at, whatever the count says, and each is read afresh: a
        // callback of the previous SetHardware may have changed the cards.
        for (int16_t m = 1; m <= LinesPerCard; ++m) {
            const HardwareLine& line = Cards(n).Lines(m);
            if (line.Action != action) {
                continue;
            }
            twGeneral::DebugLog("SetHardwareItem:Found Line (Check Params): " + GeneralHelper::LongToText(n) +
                                    "-" + GeneralHelper::PadLeft(GeneralHelper::LongToText(m), 3, '0'),
                                10, 0);
            // With outputsOnly an input is ruled out before its data are compared. Only
            // LineTypeInput is excluded, so a line without a direction still counts as a
            // candidate.
            bool matches = !(outputsOnly && line.Type == LineTypeInput);
            for (std::size_t k = 1; k <= 4 && matches; ++k) {
                matches = ActionDataMatches(given[k - 1], line.ActionData(k));
            }
            if (matches) {
                twGeneral::DebugLog("Found Line: OK", 5, 0);
                SetHardware(static_cast<int16_t>((n - 1) * LinesPerCard + m), newValue);
            }
        }
    }
}

// Returns a copy, so changing the result does not change the table and a held copy does not follow
// later changes. A number outside the table gives a default-constructed line, which callers cannot
// tell from a real one.
HardwareLine GetHardwareLine(int16_t hardwareNo) {
    int16_t cardNumber = 0;
    int16_t lineNumber = 0;
    if (!SplitHardwareNo(hardwareNo, cardNumber, lineNumber)) {
        return HardwareLine{};
    }
    return Cards(cardNumber).Lines(lineNumber);
}

// Puts all three shared variables back to their starting state, so one test cannot see the cards
// or the callback of another. The pointers are only forgotten; the objects behind them remain
// their owner's to destroy.
void ResetForTests() {
    Cards = NumberedArray<HardwareCard, 3>{};
    HardwareCallback = nullptr;
    HardwareManager = nullptr;
}

} // namespace Hardware3_FN
