// The card model of the hardware settings dialog.
#include "hardwaresettings/HardwareSettingsModel.h"

#include "platform/MessageService.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

namespace {

using namespace Hardware3_FN;

std::string TrimmedBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A text of hexadecimal digits only (either case), as its value; false for anything else or
// more than the eight digits of a 32-bit number, leading zeros not counted.
bool ParseHex(const std::string& text, uint32_t& value) {
    if (text.empty()) {
        return false;
    }
    uint64_t total = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        total = total * 16 + static_cast<uint64_t>(digit);
        if (total > 0xFFFFFFFFu) {
            return false;
        }
    }
    value = static_cast<uint32_t>(total);
    return true;
}

// The device number a reference text counts as: its hexadecimal value, 0 when it is not one.
int32_t HexReference(const std::string& text) {
    uint32_t value = 0;
    return ParseHex(TrimmedBlanks(text), value) ? static_cast<int32_t>(value) : 0;
}

// The leading whole number of a text (blanks before it and a sign allowed), 0 when there is
// none; beyond the 32-bit range it stops at the range's end.
int32_t LeadingNumber(const std::string& text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) {
        return 0;
    }
    bool negative = false;
    if (text[at] == '-' || text[at] == '+') {
        negative = text[at] == '-';
        ++at;
    }
    int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t{INT32_MAX} + 1);
    }
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return static_cast<int32_t>(value);
}

// A card holds lines 1..100: counts a device reports beyond them are cut back.
void ClampToLineTable(HardwareCard& card) {
    const int32_t inputs = std::clamp<int32_t>(card.NumberOfInputs, 0, LinesPerCard);
    const int32_t outputs = std::clamp<int32_t>(card.NumberOfOutputs, 0, LinesPerCard - inputs);
    card.NumberOfInputs = static_cast<int16_t>(inputs);
    card.NumberOfOutputs = static_cast<int16_t>(outputs);
    card.NumberOfLines = static_cast<int16_t>(std::clamp<int32_t>(card.NumberOfLines, 0, LinesPerCard));
}

// The edited card as it is put in force: its settings, with what the program holds of the
// device it has open (the handle, the board, the lines' states) taken from the card in force.
// The working copy was taken when the dialog opened; an Apply since has opened the device
// again, and only that opening's handle is the one to close next.
HardwareCard InForceWith(const HardwareCard& edited, const HardwareCard& live) {
    HardwareCard card = edited;
    card.DriverHandle = live.DriverHandle;
    card.BoardId = live.BoardId;
    card.AnalogueValue = live.AnalogueValue;
    for (std::size_t m = 1; m <= LinesPerCard; ++m) {
        HardwareLine& line = card.Lines(m);
        const HardwareLine& running = live.Lines(m);
        line.State = running.State;
        line.PreviousState = running.PreviousState;
        line.Flash = running.Flash;
        line.PulseEnd = running.PulseEnd;
    }
    return card;
}

} // namespace

HardwareSettingsModel::HardwareSettingsModel(IHardwareSettingsLayer& layer, std::string profileName)
    : m_layer(layer), m_profileName(std::move(profileName)) {}

const std::vector<HardwareSettingsModel::CardTypeEntry>& HardwareSettingsModel::CardTypes() {
    static const std::vector<CardTypeEntry> types = {
        {"Disabled", CardTypeDisabled},
        {"RS232 based controller", CardTypeSerial},
        {"Advantech Card (i.e. PCI 1750)", CardTypeAdvantech},
        {"Advantech Card DAQNavi (i.e. PCI 1750)", CardTypeDAQNavi},
        {"Joystick Port", CardTypeJoystick},
    };
    return types;
}

std::string HardwareSettingsModel::ReferenceDisplay(int32_t cardType, int32_t reference) {
    char buffer[16];
    if (cardType == CardTypeJoystick) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, reference);
        return std::string(buffer, result.ptr);
    }
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<uint32_t>(reference));
    return buffer;
}

const CardControls& HardwareSettingsModel::Controls(int16_t card) const {
    return m_controls(static_cast<std::size_t>(card));
}

HardwareCard& HardwareSettingsModel::WorkingCard(int16_t card) {
    return m_workingCards(static_cast<std::size_t>(card));
}

int32_t HardwareSettingsModel::SelectedCode(int16_t card) const {
    const int32_t index = Controls(card).TypeIndex;
    if (index < 0 || index >= static_cast<int32_t>(CardTypes().size())) {
        return CardTypeDisabled;
    }
    return CardTypes()[static_cast<std::size_t>(index)].Code;
}

void HardwareSettingsModel::Load() {
    for (int16_t k = 1; k <= NumberCards; ++k) {
        HardwareCard& working = WorkingCard(k);
        working = m_layer.Card(k);
        CardControls& controls = m_controls(static_cast<std::size_t>(k));
        controls = CardControls{};
        if (m_deviceListLoaded && !m_devices.empty()) {
            controls.DeviceIndex = 0; // a filled list without a selection shows its first device
        }
        // The reference and the device are in place before the type is selected, so the
        // card's lines are counted once, on its own device: counting first with an empty
        // reference would ask device 0, which may not exist and would report so.
        controls.ReferenceText = ReferenceDisplay(working.Type, working.Reference);
        if (working.Type == CardTypeSerial && working.Reference >= 1 &&
            working.Reference <= NumberCommPorts) {
            controls.CommPortIndex = working.Reference - 1;
        }
        if (working.Type == CardTypeDAQNavi) {
            if (!m_deviceListLoaded) {
                FillDeviceLists();
            }
            const auto device =
                std::find_if(m_devices.begin(), m_devices.end(),
                             [&](const ActionListEntry& entry) { return entry.Value == working.Reference; });
            controls.DeviceIndex =
                device == m_devices.end() ? -1 : static_cast<int32_t>(device - m_devices.begin());
        }

        const auto& types = CardTypes();
        const auto found = std::find_if(types.begin(), types.end(), [&](const CardTypeEntry& entry) {
            return entry.Code == working.Type;
        });
        // A stored type the list does not offer leaves nothing selected and no line rows.
        if (found != types.end()) {
            controls.TypeIndex = static_cast<int32_t>(found - types.begin());
            CardTypeChange(k);
        }
    }
}

void HardwareSettingsModel::Unload() {
    m_deviceListLoaded = false;
}

void HardwareSettingsModel::SelectCardType(int16_t card, int32_t index) {
    m_controls(static_cast<std::size_t>(card)).TypeIndex =
        index >= 0 && index < static_cast<int32_t>(CardTypes().size()) ? index : -1;
    CardTypeChange(card);
}

void HardwareSettingsModel::SetReferenceText(int16_t card, const std::string& text) {
    m_controls(static_cast<std::size_t>(card)).ReferenceText = text;
    const int32_t code = SelectedCode(card);
    // The joystick recounts too: its rows are those of the joystick entered.
    if (!text.empty() && (code == CardTypeAdvantech || code == CardTypeDAQNavi || code == CardTypeJoystick)) {
        CardTypeChange(card);
    }
}

void HardwareSettingsModel::SelectCommPort(int16_t card, int32_t index) {
    m_controls(static_cast<std::size_t>(card)).CommPortIndex =
        index >= 0 && index < NumberCommPorts ? index : -1;
}

void HardwareSettingsModel::SelectDevice(int16_t card, int32_t index) {
    m_controls(static_cast<std::size_t>(card)).DeviceIndex =
        index >= 0 && index < static_cast<int32_t>(m_devices.size()) ? index : -1;
    if (!m_loadingDeviceList) {
        CardTypeChange(card);
    }
}

void HardwareSettingsModel::CardTypeChange(int16_t card) {
    CardControls& controls = m_controls(static_cast<std::size_t>(card));
    const int32_t code = SelectedCode(card);

    controls.DeviceListShown = code == CardTypeDAQNavi;
    controls.ReferenceCaptionEnabled = false;
    controls.ReferenceBoxEnabled = false;
    controls.CommPortEnabled = false;
    controls.GridEnabled = true;
    switch (code) {
    case CardTypeSerial:
        controls.ReferenceCaption = "Not Used";
        controls.CommPortEnabled = true;
        break;
    case CardTypeAdvantech:
    case CardTypeDAQNavi:
        controls.ReferenceCaption = "Device Number (Hex)";
        controls.ReferenceCaptionEnabled = true;
        controls.ReferenceBoxEnabled = true;
        break;
    case CardTypeJoystick:
        controls.ReferenceCaption = "Joystick Number";
        controls.ReferenceBoxEnabled = true;
        break;
    default:
        controls.GridEnabled = false;
        break;
    }

    if (code == CardTypeDAQNavi && !m_deviceListLoaded) {
        FillDeviceLists();
    }

    switch (code) {
    case CardTypeSerial:
        // Each of the controller's lines may be either direction; the grid toggles them.
        controls.RowCount = 8;
        break;
    case CardTypeAdvantech:
    case CardTypeDAQNavi:
        CountDeviceLines(card, code);
        break;
    case CardTypeJoystick:
        CountJoystickLines(card);
        break;
    default:
        controls.RowCount = 0;
        break;
    }
    Redraw(card);
}

void HardwareSettingsModel::CountDeviceLines(int16_t card, int32_t code) {
    CardControls& controls = m_controls(static_cast<std::size_t>(card));
    HardwareCard scratch;
    scratch.Type = code;
    if (code == CardTypeDAQNavi) {
        scratch.Reference =
            controls.DeviceIndex >= 0 ? m_devices[static_cast<std::size_t>(controls.DeviceIndex)].Value : 0;
    } else {
        scratch.Reference = HexReference(controls.ReferenceText);
    }
    // The count reports its own failure; the lines then stay as they are, without rows.
    if (!m_layer.GetNumberHardwareLines(scratch, false)) {
        controls.RowCount = 0;
        return;
    }
    ClampToLineTable(scratch);
    controls.RowCount = scratch.NumberOfLines;
    HardwareCard& working = WorkingCard(card);
    // Advantech cards have their inputs first. A line that becomes an input is taken as
    // active-low, as these cards' inputs are wired; one that already was keeps its setting.
    for (int16_t m = 1; m <= scratch.NumberOfInputs; ++m) {
        HardwareLine& line = working.Lines(m);
        if (line.Type != LineTypeInput) {
            line.Type = LineTypeInput;
            line.ActiveLow = true;
        }
    }
    for (int16_t m = scratch.NumberOfInputs + 1; m <= scratch.NumberOfInputs + scratch.NumberOfOutputs; ++m) {
        working.Lines(m).Type = LineTypeOutput;
    }
}

void HardwareSettingsModel::CountJoystickLines(int16_t card) {
    CardControls& controls = m_controls(static_cast<std::size_t>(card));
    HardwareCard scratch;
    scratch.Type = CardTypeJoystick;
    // The joystick entered, so its own buttons and hat give the rows.
    scratch.Reference = LeadingNumber(controls.ReferenceText);
    // A joystick that cannot be asked keeps the default four buttons, which is no failure.
    m_layer.GetNumberHardwareLines(scratch, false);
    ClampToLineTable(scratch);
    controls.RowCount = scratch.NumberOfLines;
    HardwareCard& working = WorkingCard(card);
    for (int16_t m = 1; m <= scratch.NumberOfLines; ++m) {
        working.Lines(m).Type = LineTypeInput;
    }
}

void HardwareSettingsModel::FillDeviceLists() {
    m_loadingDeviceList = true;
    m_devices.clear();
    for (int16_t k = 1; k <= NumberCards; ++k) {
        m_controls(static_cast<std::size_t>(k)).DeviceIndex = -1;
    }
    for (int32_t n = 0; n < MaxDAQNaviDevices; ++n) {
        const std::string name = m_layer.DAQNaviDeviceName(n);
        if (name.empty()) {
            break;
        }
        m_devices.push_back({name, n});
        // A list without a selection shows its first device.
        for (int16_t k = 1; k <= NumberCards; ++k) {
            CardControls& controls = m_controls(static_cast<std::size_t>(k));
            if (controls.DeviceIndex < 0) {
                controls.DeviceIndex = 0;
            }
        }
    }
    m_loadingDeviceList = false;
    m_deviceListLoaded = true;
}

GridRowTexts HardwareSettingsModel::RowTexts(int16_t card, int16_t line) {
    return GridTexts::GetGridinfo(WorkingCard(card).Lines(static_cast<std::size_t>(line)), m_switches);
}

void HardwareSettingsModel::Redraw(int16_t card) {
    if (GridRedraw) {
        GridRedraw(card);
    }
}

void HardwareSettingsModel::SetEnableLumoraSettings(bool enable) {
    m_switches.EnableLumoraSettings = enable;
    for (int16_t k = 1; k <= NumberCards; ++k) {
        Redraw(k);
    }
}

void HardwareSettingsModel::SetEnableLumoraNetworkSettings(bool enable) {
    m_switches.EnableLumoraNetworkSettings = enable;
    for (int16_t k = 1; k <= NumberCards; ++k) {
        Redraw(k);
    }
}

bool HardwareSettingsModel::Refused(const std::string& text, bool exclamation) {
    MessageService::Show(text, MessageService::Buttons::OK,
                         exclamation ? MessageService::Icon::Exclamation : MessageService::Icon::Information);
    return false;
}

bool HardwareSettingsModel::CardAccepted(int16_t card) {
    const CardControls& controls = Controls(card);
    switch (SelectedCode(card)) {
    case CardTypeSerial:
        if (controls.CommPortIndex < 0) {
            return Refused("You must specify a Serial Port to connect to", false);
        }
        break;
    case CardTypeAdvantech: {
        const std::string text = TrimmedBlanks(controls.ReferenceText);
        if (text.empty()) {
            return Refused("You must enter the Device Number to use", true);
        }
        uint32_t value = 0;
        if (!ParseHex(text, value) || value > 0xFF) {
            return Refused("You must specify a Device Number from 0 to FF", false);
        }
        break;
    }
    case CardTypeDAQNavi:
        if (controls.DeviceIndex < 0) {
            return Refused("You must select which Advantech Device to use", true);
        }
        break;
    default:
        break;
    }
    return true;
}

int32_t HardwareSettingsModel::ApplyReference(int16_t card, int32_t code) const {
    const CardControls& controls = Controls(card);
    switch (code) {
    case CardTypeSerial:
        return controls.CommPortIndex + 1;
    case CardTypeAdvantech:
        return HexReference(controls.ReferenceText);
    case CardTypeJoystick:
        return LeadingNumber(controls.ReferenceText);
    case CardTypeDAQNavi:
        return m_devices[static_cast<std::size_t>(controls.DeviceIndex)].Value;
    default:
        return m_workingCards(static_cast<std::size_t>(card)).Reference;
    }
}

void HardwareSettingsModel::Restore(const NumberedArray<HardwareCard, 3>& previous) {
    for (int16_t k = 1; k <= NumberCards; ++k) {
        m_layer.SetCard(k, previous(static_cast<std::size_t>(k)));
    }
    m_layer.LoadSettings(true);
}

bool HardwareSettingsModel::Apply() {
    m_lastApplyOutcome = false;
    for (int16_t k = 1; k <= NumberCards; ++k) {
        if (!CardAccepted(k)) {
            return false;
        }
    }

    // The poll reads Cards on every pass, and the boxes the write and the reload may show
    // let it run: it must not act on cards that are half replaced.
    m_layer.SetCheckingEnabled(false);
    NumberedArray<HardwareCard, 3> previous;
    for (int16_t k = 1; k <= NumberCards; ++k) {
        previous(static_cast<std::size_t>(k)) = m_layer.Card(k);
        HardwareCard& working = WorkingCard(k);
        // A stored type the list does not offer has nothing selected; it is kept as stored,
        // lines and all, rather than written as Disabled.
        if (Controls(k).TypeIndex >= 0) {
            const int32_t code = SelectedCode(k);
            working.Reference = ApplyReference(k, code);
            working.Type = code;
        }
        m_layer.SetCard(k, InForceWith(working, previous(k)));
    }

    const std::string key = ProfileRegistryKey(m_profileName);
    if (!m_layer.WriteHardwareSettings(key)) {
        Restore(previous);
        return Refused("The hardware settings could not be saved, so they have not been applied. "
                       "The cards stay as they were.",
                       true);
    }
    bool readBack = m_layer.ReadHardwareSettings(key, false);
    for (int16_t k = 1; k <= NumberCards && readBack; ++k) {
        const HardwareCard& inForce = m_layer.Card(k);
        // A disabled card's key is deleted, so its reference reads back as 0.
        readBack = inForce.Type == WorkingCard(k).Type &&
                   (inForce.Type == CardTypeDisabled || inForce.Reference == WorkingCard(k).Reference);
    }
    if (!readBack) {
        m_layer.LoadSettings(true);
        return Refused("The hardware settings were saved but did not read back as they were "
                       "written. Check the hardware cards before relying on them.",
                       true);
    }
    if (!m_layer.LoadSettings(true)) {
        return Refused("The hardware settings were saved but the hardware cards could not be "
                       "reopened with them.",
                       true);
    }
    m_lastApplyOutcome = true;
    return true;
}

bool HardwareSettingsModel::OK() {
    return Apply();
}
