// The hardware manager's rules, without its window: it holds the cards' devices (serial
// ports, DAQNavi controls, legacy driver handles), opens them as Cards says, keeps the list of
// cards and lines the window shows, runs the 100 ms poll pass and handles what the serial
// I/O controllers send.
#pragma once

#include "hardware/Hardware3_FN.h"
#include "hardware/IHardwareManager3.h"
#include "hardware/cSerialControllerBuffer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class IDAQNaviControl;
class ISerialPort;

// One row of the manager's list: a card row ("c" + card) or a line row ("l" + HardwareNo).
struct HardwareListRow {
    enum class Colour {
        ListDefault, // the list's own text colour
        GreyText,    // the system's grey-text colour
        Input,       // red, &H0000FF
        Output,      // green, &H00FF00
    };

    std::string Key;
    std::string Text;
    Colour TextColour = Colour::ListDefault;
    // The sub-items STATUS, DESCRIPTION and ASSIGNED.
    std::string Status;
    std::string Description;
    std::string Assigned;
    bool Checked = false;
};

class cHardwareManager3 : public IHardwareManager3 {
public:
    cHardwareManager3();
    // Closes whatever the cards hold open.
    ~cHardwareManager3() override;
    cHardwareManager3(const cHardwareManager3&) = delete;
    cHardwareManager3& operator=(const cHardwareManager3&) = delete;

    // ---- IHardwareManager3 ----
    void LoadManager() override;
    IDAQNaviControl* DAQInput(int16_t index) override;
    IDAQNaviControl* DAQOutput(int16_t index) override;
    // Lets go of whatever each card had open (a legacy driver handle included, closed first),
    // opens each card's device as its type requires and rebuilds the list. The poll is
    // enabled when at least one card counted as opened, and never disabled here. A card
    // opened again on the device it had keeps the states of the lines whose direction and
    // polarity are unchanged; any other line starts off.
    void LoadSettings(bool enableChecking) override;
    void ShowBusyPointer(bool busy) override;

    // Closes every card's device: serial ports, legacy driver handles (a failure reported,
    // the handle cleared all the same) and DAQNavi controls.
    void UnloadDevices();

    // ---- The poll ----

    // What a pass does: read the inputs, drive the outputs (the poll timer asks for both).
    static constexpr int32_t UpdateInputs = 1;
    static constexpr int32_t UpdateOutputs = 2;

    // One poll pass, run every 100 ms while the timer is enabled: works out the flash phase,
    // then for cards 1, 2 and 3 reads the inputs (reporting each change of a line to the
    // callback, in ascending line order) and writes every output port or mask that changed.
    // Ends pulses that are due. Does nothing at all while checking is off.
    void UpdateHardware(int32_t whatToUpdate);
    // Whether flashing outputs are on at the hundredth (0..99) of a second: four cycles a
    // second, on for 0-12, 25-37, 50-62 and 75-87.
    static bool FlashOnAt(int32_t hundredths);
    // The flash phase of the last pass.
    bool FlashOn() const { return m_flashOn; }
    // Joystick axes are reported: "/AnalogueHardware=" with a number other than 0 on the
    // command line when the manager loaded.
    bool AnalogueEnabled() const { return m_analogueEnabled; }
    void SetAnalogueEnabled(bool enabled) { m_analogueEnabled = enabled; }

    // Text received from the serial I/O controller of the card (1..3), as its port hands it
    // over: buffered, and each complete line acted upon while checking is on.
    void SerialDataArrived(int16_t card, const std::string& text);
    // What the card's receive buffer holds.
    std::string SerialBufferText(int16_t card) const;

    // The list rows' check marks and STATUS texts taken from the lines ("On", "Flash",
    // "Pulse" or empty).
    void UpdateDisplay();
    // The list's rows changed: rebuilt by LoadSettings (true) or refreshed by UpdateDisplay
    // (false). The window shows them anew.
    std::function<void(bool rebuilt)> ListChanged;
    // The window sets it while it is shown in its normal state: each poll pass and each
    // serial receive then refreshes the list.
    bool RefreshListOnPoll() const { return m_refreshListOnPoll; }
    void SetRefreshListOnPoll(bool refresh) { m_refreshListOnPoll = refresh; }

    // ---- State ----

    // The poll and the serial input handling work only while it is True; False throughout
    // LoadSettings.
    bool CheckingEnabled() const { return m_checkingEnabled; }
    void SetCheckingEnabled(bool enabled) { m_checkingEnabled = enabled; }
    // Suppresses the warning boxes of device reports (they are still traced).
    bool Silent() const { return m_silent; }
    void SetSilent(bool silent) { m_silent = silent; }
    // The 100 ms poll timer is enabled.
    bool TimerEnabled() const { return m_timerEnabled; }
    // The byte last written to output port (port 1..6) of the card (1..3); -1 for nothing
    // written since the cards were opened (and for a number outside the table).
    int16_t LastOutputByte(int16_t card, int16_t port) const;
    void SetLastOutputByte(int16_t card, int16_t port, int16_t value);
    // The list index (from 1) of the card's first line row.
    int32_t CardListBase(int16_t card) const;
    const std::vector<HardwareListRow>& Rows() const { return m_rows; }
    // The serial port of a card (1..3).
    ISerialPort& SerialPort(int16_t card);

    // A device problem of the card: traced every time, shown as a notice (unless Silent) only
    // the first time since the card last opened without a problem, so a fault that lasts is
    // not reported over and over.
    void ReportCardProblem(int16_t card, const std::string& context, const std::string& errorText);
    void ShowCardError(int16_t card, const std::string& context, int32_t errorNumber);
    // The card works again: its next problem is shown once more.
    void ClearCardProblems(int16_t card);

private:
    // A failed read or write of a pass, reported as ReportCardProblem does, but only when the
    // operation (such as "read 0" for input port 0) of the card was working before or failed
    // with another error: a fault that lasts is reported once, not at every pass.
    void PassFault(int16_t card, const std::string& operation, const std::string& context,
                   const std::string& errorText);
    // PassFault for the DAQNavi write error, which has a notice of its own.
    void DAQNaviWriteFault(int16_t card, const std::string& operation, const std::string& errorText);
    // Whether the operation's fault is new; it is remembered either way.
    bool NewPassFault(int16_t card, const std::string& operation, const std::string& context,
                      const std::string& errorText);
    // The operation worked: a fault it had is over (traced), and once the card has none left
    // its next problem is shown again.
    void PassSuccess(int16_t card, const std::string& operation);

    void PollSerialCard(int16_t card, int32_t whatToUpdate);
    void PollLegacyCard(int16_t card, int32_t whatToUpdate);
    void PollJoystick(int16_t card);
    void PollDAQNaviCard(int16_t card, int32_t whatToUpdate);
    // The level an output line drives now (on or off, not yet inverted); a pulse that is due
    // ends here, through SetHardware with its callbacks.
    bool OutputOn(int16_t card, int16_t line);
    // The byte of the eight output lines from firstLine, bit k for line firstLine + k, each
    // on XOR ActiveLow; lines past the table give 0.
    int16_t OutputPortByte(int16_t card, int32_t firstLine);
    // Takes an input line's state from its level and reports a change.
    void EvaluateInput(int16_t card, int32_t line, bool level);
    // Eight input lines from firstLine from the bits of a port byte.
    void EvaluateInputPort(int16_t card, int32_t firstLine, int32_t value);
    void ActOnSerialLine(int16_t card, const std::string& line);

    bool OpenCard(int16_t card);
    bool OpenSerialCard(int16_t card);
    bool OpenAdvantechCard(int16_t card);
    bool OpenDAQNaviCard(int16_t card);
    void ReadBackOutputs(int16_t card);
    void CloseLegacyHandle(int16_t card);
    void AddRows(int16_t card);
    std::string ReportState(int16_t card, const std::string& report) const;
    // Whether the report was made for the card since it last opened without a problem.
    bool Reported(int16_t card, const std::string& report) const;
    // Whether the report is new for the card; it is remembered either way.
    bool FirstReport(int16_t card, const std::string& report);

    struct Fault {
        std::string Context;
        std::string ErrorText;
    };

    bool m_checkingEnabled = false;
    bool m_silent = false;
    bool m_analogueEnabled = false;
    bool m_flashOn = false;
    bool m_refreshListOnPoll = false;
    bool m_timerEnabled = false;
    std::array<std::array<int16_t, 6>, 3> m_lastOutputByte{};
    std::array<int32_t, 3> m_cardListBase{};
    std::vector<HardwareListRow> m_rows;
    std::array<std::unique_ptr<ISerialPort>, 3> m_serialPorts;
    std::array<std::unique_ptr<IDAQNaviControl>, 4> m_daqInput;
    std::array<std::unique_ptr<IDAQNaviControl>, 4> m_daqOutput;
    std::array<std::set<std::string>, 3> m_reported;
    std::array<bool, 3> m_reportedThisOpening{};
    // The faults of each card's pass, by operation, and the device (type and reference) they
    // belong to: a card given another device starts without any.
    std::array<std::map<std::string, Fault>, 3> m_passFaults;
    std::array<std::string, 3> m_passFaultDevice;
    // What each card was last opened as: its device and each line's direction and polarity.
    struct OpenedCard {
        std::string Device;
        std::array<int32_t, Hardware3_FN::LinesPerCard> LineTypes{};
        std::array<bool, Hardware3_FN::LinesPerCard> ActiveLow{};
    };
    std::array<OpenedCard, 3> m_opened;
    std::array<cSerialControllerBuffer, 3> m_serialBuffers{
        cSerialControllerBuffer(1), cSerialControllerBuffer(2), cSerialControllerBuffer(3)};
};
