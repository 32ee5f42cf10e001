// The card model of the hardware settings dialog: the working copy of the three cards, what
// each card tab's controls show, the card-type change with its line rows and directions, the
// DAQNavi device list, and Apply, OK, Cancel and unload. The dialog's widgets only show it.
#pragma once

#include "hardware/Hardware3_FN.h"
#include "hardwaresettings/ActionCatalogue.h"
#include "hardwaresettings/GridTexts.h"
#include "hardwaresettings/IHardwareSettingsLayer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the controls of one card tab show. The selections are the user's; the rest is set by
// the card-type change from the selected type.
struct CardControls {
    // Selected entry of the type list (CardTypes()), -1 for none.
    int32_t TypeIndex = -1;
    std::string ReferenceText;
    // Selected entry of the COM port list ("1".."16"), -1 for none.
    int32_t CommPortIndex = -1;
    // Selected entry of the DAQNavi device list, -1 for none.
    int32_t DeviceIndex = -1;

    std::string ReferenceCaption = "Base Address (Hex):";
    bool ReferenceCaptionEnabled = false;
    bool ReferenceBoxEnabled = false;
    bool CommPortEnabled = false;
    // The device list stands in place of the reference and COM port rows.
    bool DeviceListShown = false;
    bool GridEnabled = false;
    // The grid shows lines 1..RowCount of the working card.
    int16_t RowCount = 0;
};

class HardwareSettingsModel {
public:
    // One entry of the card-type list: its text and the card type code it stands for.
    struct CardTypeEntry {
        const char* Text;
        int32_t Code;
    };
    static constexpr int32_t NumberCommPorts = 16;
    static constexpr int32_t MaxDAQNaviDevices = 128;

    HardwareSettingsModel(IHardwareSettingsLayer& layer, std::string profileName);

    // The card types in the order of the type list.
    static const std::vector<CardTypeEntry>& CardTypes();
    // The reference as the reference box shows it: decimal for a joystick, else upper-case
    // hexadecimal without leading zeros (a negative value as its eight-digit two's complement).
    static std::string ReferenceDisplay(int32_t cardType, int32_t reference);

    // The dialog's load: each card copied from Cards into the working copy, its type, reference,
    // COM port and device selected as stored, each selection acting as the user's would.
    void Load();
    // The dialog's unload: the next opening reads the DAQNavi devices again.
    void Unload();

    // ---- The controls of card k (1..3) ----
    const CardControls& Controls(int16_t card) const;
    // The type code selected for the card, 0 when none is selected.
    int32_t SelectedCode(int16_t card) const;
    void SelectCardType(int16_t card, int32_t index);
    // Typing in the reference box: the device cards and the joystick recount their lines.
    void SetReferenceText(int16_t card, const std::string& text);
    void SelectCommPort(int16_t card, int32_t index);
    // Choosing a DAQNavi device recounts the card's lines.
    void SelectDevice(int16_t card, int32_t index);
    // The card-type change: the controls, the line rows and line directions from the type now
    // selected (never the stored type), then the grid redrawn.
    void CardTypeChange(int16_t card);

    // The DAQNavi devices (description and device number), the same list on every card tab.
    const std::vector<ActionListEntry>& DeviceList() const { return m_devices; }
    bool DeviceListLoaded() const { return m_deviceListLoaded; }

    // ---- The working copy ----
    HardwareCard& WorkingCard(int16_t card);
    // The texts of the line's grid row; gives a blank description its default (in the
    // working copy).
    GridRowTexts RowTexts(int16_t card, int16_t line);

    // ---- The two switches; setting one redraws the grids of cards 1, 2 and 3 ----
    bool EnableLumoraSettings() const { return m_switches.EnableLumoraSettings; }
    void SetEnableLumoraSettings(bool enable);
    bool EnableLumoraNetworkSettings() const { return m_switches.EnableLumoraNetworkSettings; }
    void SetEnableLumoraNetworkSettings(bool enable);
    const ActionSwitches& Switches() const { return m_switches; }

    // ---- Apply, OK ----
    // Checks the three cards (the first refusal shown and nothing changed), then puts the
    // working copy in force: the manager's checking off, Cards replaced, the profile written,
    // read back and the cards reopened. True only when all of it was done; a failure is shown
    // with its reason.
    bool Apply();
    // Apply; True when the dialog is to close.
    bool OK();
    bool LastApplyOutcome() const { return m_lastApplyOutcome; }

    // The grid of the card is to be redrawn (UpdateGridDisplay).
    std::function<void(int16_t card)> GridRedraw;

private:
    bool CardAccepted(int16_t card);
    void FillDeviceLists();
    void CountDeviceLines(int16_t card, int32_t code);
    void CountJoystickLines(int16_t card);
    void Redraw(int16_t card);
    int32_t ApplyReference(int16_t card, int32_t code) const;
    // Puts the cards in force again as they were before a failed Apply and reopens them.
    void Restore(const NumberedArray<HardwareCard, 3>& previous);
    bool Refused(const std::string& text, bool exclamation);

    IHardwareSettingsLayer& m_layer;
    std::string m_profileName;
    NumberedArray<HardwareCard, 3> m_workingCards;
    NumberedArray<CardControls, 3> m_controls;
    std::vector<ActionListEntry> m_devices;
    bool m_deviceListLoaded = false;
    bool m_loadingDeviceList = false;
    ActionSwitches m_switches;
    bool m_lastApplyOutcome = false;
};
