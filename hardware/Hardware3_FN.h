// The hardware line model: the three cards of 100 lines, the hardware profile in the
// registry store, and setting and finding lines by number or by action.
#pragma once

#include "hardware/IHardware3Callback.h"
#include "hardware/IHardwareManager3.h"
#include "platform/SDate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// A fixed array numbered 1..N, as cards, lines and action parameters are numbered. A number
// outside 1..N is a caller's fault and throws std::out_of_range rather than touching memory.
template <typename T, std::size_t N> struct NumberedArray {
    std::array<T, N> Items{};

    T& operator()(std::size_t number) { return Items.at(number - 1); }
    const T& operator()(std::size_t number) const { return Items.at(number - 1); }
    static constexpr std::size_t Count() { return N; }
};

// One line of a card: its configuration from the profile and its run-time state.
struct HardwareLine {
    int32_t Type = 0;           // direction: 1 input, 2 output, 0 none
    bool State = false;         // logical state, True = on (inputs corrected for ActiveLow)
    bool PreviousState = false; // logical state seen by the previous poll
    bool ActiveLow = false;     // the electrical level is the inverse of the logical state
    bool Flash = false;         // the output flashes while State is True
    SDate PulseEnd{0, 0.0f};    // end of a running one-second pulse; Day above 0 only meanwhile
    std::string Description;
    int32_t Colour = 0; // stored and loaded with the line; nothing here uses it
    int32_t Action = 0; // action code, 0 none
    NumberedArray<int32_t, 4> ActionData;
    NumberedArray<std::string, 4> StringData;
};

// One interface card.
struct HardwareCard {
    int32_t Type = 0;      // card type code (Hardware3_FN::CardType...)
    int32_t Reference = 0; // COM port, device number or joystick number, by type
    int32_t DriverHandle = 0;
    int16_t BoardId = 0;
    NumberedArray<HardwareLine, 100> Lines;
    NumberedArray<int16_t, 6> AnalogueValue; // last reported level 0..4 of joystick axes 1..6
    int16_t NumberOfLines = 0;
    int16_t NumberOfInputs = 0;
    int16_t NumberOfAnalogue = 0; // joystick point-of-view lines (0 or 4)
    int16_t NumberOfOutputs = 0;
};

// The three cards, card 1 first; they start zeroed (all disabled).
extern NumberedArray<HardwareCard, 3> Cards;
// The one callback (the main window); null until it registers after the profile was read.
extern IHardware3Callback* HardwareCallback;
// The hardware manager window; null until wired (headless runs and most tests).
extern IHardwareManager3* HardwareManager;

namespace Hardware3_FN {

constexpr int16_t NumberCards = 3;
constexpr int16_t LinesPerCard = 100;

// Card types. Codes 1 and 2 are not used; any code other than these is an unknown card.
constexpr int32_t CardTypeDisabled = 0;
constexpr int32_t CardTypeSerial = 3;    // serial I/O controller on a COM port
constexpr int32_t CardTypeAdvantech = 4; // Advantech card through the legacy driver
constexpr int32_t CardTypeJoystick = 5;
constexpr int32_t CardTypeDAQNavi = 6; // Advantech card through the DAQNavi controls

// Line directions.
constexpr int32_t LineTypeNone = 0;
constexpr int32_t LineTypeInput = 1;
constexpr int32_t LineTypeOutput = 2;

// Output values of SetHardware.
constexpr int32_t OutputOff = 0;
constexpr int32_t OutputOn = 1;
constexpr int32_t OutputFlash = 2;
constexpr int32_t OutputPulse = 3;

// An action parameter given as this matches any stored value.
constexpr int16_t AnyActionData = 255;

// The profile key of a profile under HKEY_LOCAL_MACHINE: "SOFTWARE\Tarnwell\Hardware\Profiles\"
// and the profile name.
std::string ProfileRegistryKey(const std::string& profileName);

// Card and line of a HardwareNo ((card - 1) * 100 + line). False, with both 0, outside 1..300.
bool SplitHardwareNo(int32_t hardwareNo, int16_t& cardNumber, int16_t& lineNumber);

// Reads the profile below the key (HKEY_LOCAL_MACHINE) into Cards, then has the hardware
// manager open the cards. silent suppresses the device counts' message boxes. False, with
// Cards unchanged, for an empty key.
bool ReadHardwareSettings(const std::string& registryKey, bool silent);
// Writes Cards to the profile below the key. A line that holds nothing but its defaults is
// deleted rather than written. False, writing nothing, for an empty key.
bool WriteHardwareSettings(const std::string& registryKey);

// Sets the card's four line counts from its type and, while a hardware manager is wired, from
// its device: the legacy driver's features and port configurations, the joystick's buttons
// and hat, the DAQNavi device's channel counts. Counts a device reports beyond the 100 lines,
// or beyond the six output ports the poll remembers, are cut back (traced). False when the
// type is unknown (counts kept) or the device did not answer (reported, unless silent, in a
// warning box; always traced), the counts then as far as they were set.
bool GetNumberHardwareLines(HardwareCard& card, bool silent);

// The legacy driver's text for an error code: its message up to the first NUL, at most 80
// characters, trimmed of blanks; code 4122 (the card was not found) with a note saying so.
std::string GetAdvantechErrorText(int32_t errorCode);
// The legacy driver's message for an error code as the program takes it: up to the first NUL
// and at most 80 characters.
std::string AdvantechDriverMessage(int32_t errorCode);
// The text of a DAQNavi error code; empty for a code not in the table.
std::string GetDAQNaviErrorText(int32_t errorCode);

// The DAQNavi error code given when a control raised an error or is not bound.
constexpr int32_t DAQNaviUndefinedError = static_cast<int32_t>(0xE000FFFFu);

// The DAQNavi operations on the hardware manager's controls (index 0 shared for finding and
// testing devices, 1..3 the cards' own). Without a manager there are no controls, and each
// operation fails as a control that raised "no such device".

// Fills the description of the device (empty when it cannot be bound as input or output);
// the result is the number of the error that stopped it, 0 when none.
int32_t GetDAQNaviDeviceName(int32_t deviceNumber, std::string& description);
// Whether the device can be bound on the shared control of the direction (1 input, 2 output):
// 0 when it can, -1 when a control member raised an error (reported), or the DAQNavi error
// code of the input test read. Any other direction gives 0.
int32_t SelectDAQNaviDevice(int32_t deviceNumber, int32_t direction, bool& silent);
// The device's input or output channel count; the number of the last error raised, 0 when none.
int32_t GetDAQNaviInputCount(int32_t deviceNumber, int32_t& count);
int32_t GetDAQNaviOutputCount(int32_t deviceNumber, int32_t& count);
// One 8-bit port through the card's own control: the DAQNavi error code, or
// DAQNaviUndefinedError when the control raised an error. A write through an output control
// that is not bound writes nothing and gives DAQNaviUndefinedError.
int32_t ReadDAQNaviInputPort(int16_t cardNumber, int32_t port, uint8_t& data);
int32_t WriteDAQNaviOutputPort(int16_t cardNumber, int32_t port, uint8_t data);

// The lines of the card that exist in the line table: NumberOfLines, within 0..100.
int16_t LinesInUse(const HardwareCard& card);
// A number of channels as a number of 8-bit ports, rounded to the nearest, a half to even.
int16_t PortCount(int32_t channels);

// Sets one line: 0 off, 1 on, 2 flash, 3 a one-second pulse; any other value leaves the line
// as it is. The callback is asked before (it may change the value or cancel) and told after.
// False for a number outside 1..300, a cancel, or a disabled card.
bool SetHardware(int16_t hardwareNo, int32_t newValue);
// SetHardware with the value for every line of the enabled cards, in card then line order,
// whose action equals the action and whose four parameters each equal the given one (a given
// 255 matches any stored value); with outputsOnly, input lines are skipped.
void SetHardwareItem(int16_t action, int32_t newValue, int16_t actionData1, int16_t actionData2,
                     int16_t actionData3, int16_t actionData4, bool outputsOnly);
// A copy of the line's record; an empty record (all 0, False and empty) outside 1..300.
HardwareLine GetHardwareLine(int16_t hardwareNo);

// Cards zeroed, no callback, no hardware manager (tests only).
void ResetForTests();

} // namespace Hardware3_FN
