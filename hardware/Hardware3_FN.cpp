// The hardware line model, the registry hardware profile, and setting and finding lines.
#include "hardware/Hardware3_FN.h"

#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"

#include <charconv>

NumberedArray<HardwareCard, 3> Cards;
IHardware3Callback* HardwareCallback = nullptr;
IHardwareManager3* HardwareManager = nullptr;

namespace Hardware3_FN {
namespace {

using IniRegistryHelper::Hive;

std::string NumberText(int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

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

std::string CardKey(const std::string& registryKey, int32_t cardNumber) {
    return registryKey + "\\Card" + NumberText(cardNumber);
}

std::string LineKey(const std::string& registryKey, int32_t cardNumber, int32_t lineNumber) {
    return CardKey(registryKey, cardNumber) + "\\Line" + NumberText(lineNumber);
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

void ReadLineRecord(const std::string& key, const HardwareCard& card, int16_t lineNumber,
                    HardwareLine& line) {
    if (HasDirectionByPosition(card.Type)) {
        line.Type = lineNumber <= card.NumberOfInputs ? LineTypeInput : LineTypeOutput;
    } else {
        line.Type =
            IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "Type", DefaultLineType(card.Type));
    }
    line.Description = IniRegistryHelper::ReadRegistryString(Hive::LocalMachine, key, "Description", "");
    line.ActiveLow = IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "ActiveLow",
                                                          DefaultActiveLow(card.Type) ? 1 : 0) != 0;
    line.Colour = IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "Colour", 0);
    line.Action = IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "Action", 0);
    for (std::size_t k = 1; k <= 4; ++k) {
        const std::string number = NumberText(static_cast<int64_t>(k));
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
    return line.ActiveLow == DefaultActiveLow(card.Type) && line.Action == 0 &&
           twGeneral::TrimBlanks(line.Description).empty() && directionKept;
}

void WriteLine(const std::string& key, const HardwareLine& line) {
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "Type", line.Type);
    IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, "Description", line.Description);
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "ActiveLow", line.ActiveLow ? 1 : 0);
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "Colour", line.Colour);
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "Action", line.Action);
    for (std::size_t k = 1; k <= 4; ++k) {
        const std::string number = NumberText(static_cast<int64_t>(k));
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "ActionData" + number,
                                              line.ActionData(k));
        IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, "StringData" + number,
                                               line.StringData(k));
    }
}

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
        line.PulseEnd = DateTimeHelper::AddSeconds(DateTimeHelper::NowSD(), 1.0);
        break;
    default:
        // Unknown values are let through to the callbacks, which may act on them.
        break;
    }
}

bool ActionDataMatches(int16_t given, int32_t stored) {
    return given == AnyActionData || static_cast<int32_t>(given) == stored;
}

} // namespace

std::string ProfileRegistryKey(const std::string& profileName) {
    return std::string("SOFTWARE\\Tarnwell") + "\\Hardware\\Profiles\\" + profileName;
}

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

bool GetNumberHardwareLines(HardwareCard& card, bool silent) {
    switch (card.Type) {
    case CardTypeDisabled:
        card.NumberOfLines = 0;
        card.NumberOfInputs = 0;
        card.NumberOfAnalogue = 0;
        card.NumberOfOutputs = 0;
        return true;
    case CardTypeSerial:
        // Each of the controller's eight lines can be either, so all count both ways.
        card.NumberOfLines = 8;
        card.NumberOfInputs = 8;
        card.NumberOfOutputs = 8;
        return true;
    case CardTypeAdvantech:
    case CardTypeDAQNavi:
        card.NumberOfLines = 32;
        card.NumberOfInputs = 16;
        card.NumberOfOutputs = 16;
        return HardwareManager == nullptr || HardwareManager->CountDeviceLines(card, silent);
    case CardTypeJoystick:
        card.NumberOfLines = 4;
        card.NumberOfInputs = 4;
        card.NumberOfAnalogue = 0;
        card.NumberOfOutputs = 0;
        if (HardwareManager != nullptr) {
            HardwareManager->CountDeviceLines(card, silent);
        }
        // A joystick that cannot be read keeps its four buttons; that is no failure.
        return true;
    default:
        return false;
    }
}

bool ReadHardwareSettings(const std::string& registryKey, bool silent) {
    twGeneral::DebugLog("Start ReadHardwareSettings: " + registryKey + "," + BooleanText(silent), 5, 1);
    if (registryKey.empty()) {
        twGeneral::DebugLog("Exit ReadHardwareSettings : No RegistryKey", 5, 2);
        return false;
    }

    // The manager hosts the device controls the counts below are taken with.
    twGeneral::DebugLog("Load Hardware Manager", 10, 0);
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
        twGeneral::DebugLog("HWCard " + NumberText(n) + ": " + NumberText(card.Type) + "," +
                                NumberText(card.Reference),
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
        HardwareManager->LoadSettings(true);
    }
    twGeneral::DebugLog("Finish ReadHardwareSettings", 5, 2);
    return true;
}

bool WriteHardwareSettings(const std::string& registryKey) {
    twGeneral::DebugLog("Start WriteHardwareSettings: " + registryKey, 5, 1);
    if (registryKey.empty()) {
        twGeneral::DebugLog("Exit WriteHardwareSettings : No RegistryKey", 5, 2);
        return false;
    }
    if (HardwareManager != nullptr) {
        HardwareManager->ShowBusyPointer(true);
    }

    // A batch over the hive turns the 3,900 values of a profile into one read and one write,
    // and replaces the stored profile in one step, so a crash never leaves half of it written.
    IniRegistryHelper::RegistryBatch batch(Hive::LocalMachine);
    for (int16_t n = 1; n <= NumberCards; ++n) {
        HardwareCard& card = Cards(n);
        const std::string cardKey = CardKey(registryKey, n);
        if (card.Type == CardTypeDisabled) {
            twGeneral::DebugLog("HWCard " + NumberText(n) + ": Disabled", 5, 0);
            // The line keys below go too; nothing reads them while the card is disabled.
            IniRegistryHelper::DeleteRegistryKey(Hive::LocalMachine, cardKey);
            continue;
        }
        twGeneral::DebugLog("HWCard " + NumberText(n) + ": " + NumberText(card.Type) + "," +
                                NumberText(card.Reference),
                            5, 0);
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, cardKey, "Type", card.Type);
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, cardKey, "Reference", card.Reference);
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

bool SetHardware(int16_t hardwareNo, int32_t newValue) {
    twGeneral::DebugLog("Start SetHardware: " + NumberText(hardwareNo) + "," + NumberText(newValue), 5, 1);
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
            twGeneral::DebugLog("SetHardwareItem:Found Line (Check Params): " + NumberText(n) + "-" +
                                    GeneralHelper::PadLeft(NumberText(m), 3, '0'),
                                10, 0);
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

HardwareLine GetHardwareLine(int16_t hardwareNo) {
    int16_t cardNumber = 0;
    int16_t lineNumber = 0;
    if (!SplitHardwareNo(hardwareNo, cardNumber, lineNumber)) {
        return HardwareLine{};
    }
    return Cards(cardNumber).Lines(lineNumber);
}

void ResetForTests() {
    Cards = NumberedArray<HardwareCard, 3>{};
    HardwareCallback = nullptr;
    HardwareManager = nullptr;
}

} // namespace Hardware3_FN
