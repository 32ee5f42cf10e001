// The hardware manager's rules, without its window: it holds the cards' devices (serial
// ports, DAQNavi controls, legacy driver handles), opens them as Cards says, keeps the list of
// cards and lines the window shows, and the state the poll works from.
#pragma once

#include "hardware/Hardware3_FN.h"
#include "hardware/IHardwareManager3.h"

#include <array>
#include <cstdint>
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
    // enabled when at least one card counted as opened, and never disabled here.
    void LoadSettings(bool enableChecking) override;
    void ShowBusyPointer(bool busy) override;

    // Closes every card's device: serial ports, legacy driver handles (a failure reported,
    // the handle cleared all the same) and DAQNavi controls.
    void UnloadDevices();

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

    // A device problem of the card: traced every time, shown in a warning box (unless Silent)
    // only the first time since the card last opened without a problem, so a fault that lasts
    // is not reported over and over.
    void ReportCardProblem(int16_t card, const std::string& context, const std::string& errorText);
    void ShowCardError(int16_t card, const std::string& context, int32_t errorNumber);
    // The card works again: its next problem is shown once more.
    void ClearCardProblems(int16_t card);

private:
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

    bool m_checkingEnabled = false;
    bool m_silent = false;
    bool m_timerEnabled = false;
    std::array<std::array<int16_t, 6>, 3> m_lastOutputByte{};
    std::array<int32_t, 3> m_cardListBase{};
    std::vector<HardwareListRow> m_rows;
    std::array<std::unique_ptr<ISerialPort>, 3> m_serialPorts;
    std::array<std::unique_ptr<IDAQNaviControl>, 4> m_daqInput;
    std::array<std::unique_ptr<IDAQNaviControl>, 4> m_daqOutput;
    std::array<std::set<std::string>, 3> m_reported;
    std::array<bool, 3> m_reportedThisOpening{};
};
