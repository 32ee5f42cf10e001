// The hardware manager's rules: opening the cards, the list of cards and lines, the poll state.
#include "hardware/cHardwareManager3.h"

#include "devices/DeviceDrivers.h"
#include "devices/DeviceTrace.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"

namespace {

using namespace Hardware3_FN;

std::string Number(int64_t value) {
    return GeneralHelper::LongToText(value);
}

std::string CardDescription(int32_t type, int32_t reference) {
    switch (type) {
    case CardTypeDisabled:
        return "(Not in use)";
    case CardTypeSerial:
        return "(Serial interface card: Port " + Number(reference) + ")";
    case CardTypeAdvantech:
        return "(Advantech Card)";
    case CardTypeJoystick:
        return "(Joystick/Gameport)";
    case CardTypeDAQNavi:
        return "(Advantech Card-DAQNavi)";
    default:
        return "(Unknown Card)";
    }
}

} // namespace

cHardwareManager3::cHardwareManager3() {
    // The device layer's own lines (what a comedi card turned out to be, a joystick gone) go
    // into the program's trace log.
    DeviceTrace::SetHandler(
        [](const std::string& line, int32_t level) { twGeneral::DebugLog(line, level, 0); });
    for (auto& port : m_serialPorts) {
        port = DeviceDrivers::NewSerialPort();
    }
    for (std::size_t index = 0; index < m_daqInput.size(); ++index) {
        m_daqInput[index] = DeviceDrivers::NewDAQNaviControl(DeviceDrivers::DAQNaviDirection::Input);
        m_daqOutput[index] = DeviceDrivers::NewDAQNaviControl(DeviceDrivers::DAQNaviDirection::Output);
    }
    for (auto& bytes : m_lastOutputByte) {
        bytes.fill(-1);
    }
}

cHardwareManager3::~cHardwareManager3() {
    UnloadDevices();
}

void cHardwareManager3::LoadManager() {
    // The controls exist from construction; the window shows itself later, if at all.
}

IDAQNaviControl* cHardwareManager3::DAQInput(int16_t index) {
    return index >= 0 && index < static_cast<int16_t>(m_daqInput.size()) ? m_daqInput[index].get() : nullptr;
}

IDAQNaviControl* cHardwareManager3::DAQOutput(int16_t index) {
    return index >= 0 && index < static_cast<int16_t>(m_daqOutput.size()) ? m_daqOutput[index].get()
                                                                          : nullptr;
}

void cHardwareManager3::ShowBusyPointer(bool) {
    // Only the window has a pointer to show.
}

ISerialPort& cHardwareManager3::SerialPort(int16_t card) {
    return *m_serialPorts.at(static_cast<std::size_t>(card - 1));
}

int16_t cHardwareManager3::LastOutputByte(int16_t card, int16_t port) const {
    if (card < 1 || card > NumberCards || port < 1 || port > 6) {
        return -1;
    }
    return m_lastOutputByte[card - 1][port - 1];
}

void cHardwareManager3::SetLastOutputByte(int16_t card, int16_t port, int16_t value) {
    if (card >= 1 && card <= NumberCards && port >= 1 && port <= 6) {
        m_lastOutputByte[card - 1][port - 1] = value;
    }
}

int32_t cHardwareManager3::CardListBase(int16_t card) const {
    return card >= 1 && card <= NumberCards ? m_cardListBase[card - 1] : 0;
}

std::string cHardwareManager3::ReportState(int16_t card, const std::string& report) const {
    // The card's type and reference are part of the state: the same fault on another device
    // is news.
    return Number(Cards(card).Type) + "," + Number(Cards(card).Reference) + ":" + report;
}

bool cHardwareManager3::Reported(int16_t card, const std::string& report) const {
    return card >= 1 && card <= NumberCards && m_reported[card - 1].count(ReportState(card, report)) != 0;
}

bool cHardwareManager3::FirstReport(int16_t card, const std::string& report) {
    if (card < 1 || card > NumberCards) {
        return true;
    }
    m_reportedThisOpening[card - 1] = true;
    return m_reported[card - 1].insert(ReportState(card, report)).second;
}

void cHardwareManager3::ReportCardProblem(int16_t card, const std::string& context,
                                          const std::string& errorText) {
    const bool first = FirstReport(card, context + "\n" + errorText);
    twGeneral::ReportProblem(context, errorText, m_silent || !first);
}

void cHardwareManager3::ShowCardError(int16_t card, const std::string& context, int32_t errorNumber) {
    const bool first = FirstReport(card, context + "\n#" + Number(errorNumber));
    twGeneral::ShowError(context, errorNumber, m_silent || !first);
}

void cHardwareManager3::ClearCardProblems(int16_t card) {
    if (card >= 1 && card <= NumberCards) {
        m_reported[card - 1].clear();
    }
}

void cHardwareManager3::CloseLegacyHandle(int16_t card) {
    HardwareCard& record = Cards(card);
    if (record.DriverHandle == 0) {
        return;
    }
    const int32_t code = DeviceDrivers::LegacyDriver().DRV_DeviceClose(record.DriverHandle);
    if (code != 0) {
        ReportCardProblem(card, "disconnecting from the Advantech Card for Hardware Card " + Number(card),
                          AdvantechDriverMessage(code));
    }
    record.DriverHandle = 0;
}

void cHardwareManager3::LoadSettings(bool enableChecking) {
    twGeneral::DebugLog("Start frmHardwareManager3:LoadSettings", 10, 1);
    m_checkingEnabled = false;
    m_rows.clear();
    bool anyOpened = false;
    for (int16_t c = 1; c <= NumberCards; ++c) {
        HardwareCard& card = Cards(c);
        for (int16_t m = 1; m <= LinesInUse(card); ++m) {
            card.Lines(m).State = false;
            card.Lines(m).PreviousState = false;
        }
        m_lastOutputByte[c - 1].fill(-1);
        if (SerialPort(c).IsOpen()) {
            SerialPort(c).Close();
        }
        for (IDAQNaviControl* control : {DAQInput(c), DAQOutput(c)}) {
            if (control->Initialized()) {
                control->Release();
            }
        }
        // A handle left from the last opening is closed, not overwritten: the settings are
        // applied twice on every save, and each would leak a device handle otherwise.
        CloseLegacyHandle(c);

        HardwareListRow cardRow;
        cardRow.Key = "c" + Number(c);
        cardRow.Text = "---";
        cardRow.TextColour = HardwareListRow::Colour::GreyText;
        cardRow.Status = "(Card " + Number(c) + ")";
        cardRow.Description = CardDescription(card.Type, card.Reference);
        m_rows.push_back(cardRow);
        const std::size_t cardRowIndex = m_rows.size() - 1;

        m_reportedThisOpening[c - 1] = false;
        if (OpenCard(c)) {
            anyOpened = true;
            if (!m_reportedThisOpening[c - 1]) {
                ClearCardProblems(c);
            }
        }

        m_rows[cardRowIndex].Assigned = "---";
        m_cardListBase[c - 1] = static_cast<int32_t>(m_rows.size()) + 1;
        AddRows(c);
    }
    m_checkingEnabled = enableChecking;
    if (anyOpened) {
        twGeneral::DebugLog("Enabling Timer", 10, 0);
        m_timerEnabled = true;
    }
    twGeneral::DebugLog("Finish frmHardwareManager3:LoadSettings", 10, 2);
}

void cHardwareManager3::AddRows(int16_t c) {
    const HardwareCard& card = Cards(c);
    if (card.Type == CardTypeDisabled) {
        return;
    }
    for (int16_t m = 1; m <= LinesInUse(card); ++m) {
        const HardwareLine& line = card.Lines(m);
        const int32_t hardwareNo = (c - 1) * LinesPerCard + m;
        HardwareListRow row;
        row.Key = "l" + Number(hardwareNo);
        row.Text = Number(hardwareNo);
        row.TextColour = line.Type == LineTypeInput    ? HardwareListRow::Colour::Input
                         : line.Type == LineTypeOutput ? HardwareListRow::Colour::Output
                                                       : HardwareListRow::Colour::ListDefault;
        row.Description = line.Description;
        row.Assigned = line.Action != 0 ? "Yes" : "No";
        m_rows.push_back(row);
    }
}

bool cHardwareManager3::OpenCard(int16_t c) {
    switch (Cards(c).Type) {
    case CardTypeSerial:
        return OpenSerialCard(c);
    case CardTypeAdvantech:
        return OpenAdvantechCard(c);
    case CardTypeJoystick:
        // Nothing to open: the joystick is read when polled.
        return DeviceDrivers::Joysticks().joyGetNumDevs() >= 1;
    case CardTypeDAQNavi:
        return OpenDAQNaviCard(c);
    default:
        return false;
    }
}

bool cHardwareManager3::OpenSerialCard(int16_t c) {
    const HardwareCard& card = Cards(c);
    if (card.Reference < 1 || card.Reference > 16) {
        return false;
    }
    ISerialPort& port = SerialPort(c);
    if (const int32_t error = port.Open(card.Reference); error != 0) {
        twGeneral::DebugLog(port.LastErrorText(), 5, 0);
        ShowCardError(c, "opening Serial Port " + Number(card.Reference) + " for serial I/O card", error);
        return true;
    }
    int32_t mask = 0;
    for (int16_t m = 1; m <= 8; ++m) {
        if (card.Lines(m).Type == LineTypeInput) {
            mask |= 1 << (m - 1);
        }
    }
    port.Output("!C" + Number(mask) + "\r");
    return true;
}

bool cHardwareManager3::OpenAdvantechCard(int16_t c) {
    HardwareCard& card = Cards(c);
    ILegacyDioDriver& driver = DeviceDrivers::LegacyDriver();
    card.DriverHandle = 0;
    if (const int32_t callError = driver.DriverLoadError(card.Reference); callError != 0) {
        ShowCardError(
            c, "trying to load the Advantech Driver to 'open' the hardware card " + Number(c) + " to use",
            callError);
        return false;
    }
    int32_t handle = 0;
    int32_t code = driver.DRV_DeviceOpen(card.Reference, handle);
    if (code != 0) {
        ReportCardProblem(c, "connecting to the Advantech Card for Hardware Card " + Number(c),
                          AdvantechDriverMessage(code));
        return false;
    }
    card.DriverHandle = handle;
    DeviceFeatures features;
    code = driver.DRV_DeviceGetFeatures(card.DriverHandle, features);
    if (code != 0) {
        // The device stays open; the next opening closes it.
        ReportCardProblem(c, "getting information about the Advantech Card for Hardware Card " + Number(c),
                          AdvantechDriverMessage(code));
        return false;
    }
    card.BoardId = static_cast<int16_t>(features.BoardId);
    ReadBackOutputs(c);
    return true;
}

void cHardwareManager3::ReadBackOutputs(int16_t c) {
    // Outputs start from the levels the device is driving, so a restart does not switch them.
    HardwareCard& card = Cards(c);
    ILegacyDioDriver& driver = DeviceDrivers::LegacyDriver();
    const int16_t ports = PortCount(card.NumberOfOutputs);
    for (int16_t p = 0; p < ports; ++p) {
        int16_t value = 0;
        const int32_t code = driver.DRV_DioGetCurrentDOByte(card.DriverHandle, p, value);
        if (code != 0) {
            ReportCardProblem(c, "reading data from the Advantech Card for Hardware Card " + Number(c),
                              AdvantechDriverMessage(code));
            continue;
        }
        for (int16_t b = 0; b < 8; ++b) {
            const int32_t m = card.NumberOfInputs + 8 * p + b + 1;
            if (m < 1 || m > LinesPerCard) {
                continue;
            }
            HardwareLine& line = card.Lines(static_cast<std::size_t>(m));
            line.State = ((value >> b) & 1) != 0;
            if (line.ActiveLow) {
                line.State = !line.State;
            }
            line.PreviousState = line.State;
        }
    }
}

bool cHardwareManager3::OpenDAQNaviCard(int16_t c) {
    const HardwareCard& card = Cards(c);
    bool opened = false;
    const struct {
        int32_t Direction;
        int32_t Mode;
        IDAQNaviControl* Control;
        const char* Name;
    } sides[] = {{1, IDAQNaviControl::ModeRead, DAQInput(c), "input"},
                 {2, IDAQNaviControl::ModeWrite, DAQOutput(c), "output"}};
    for (const auto& side : sides) {
        // The test selection reports its own failures; a failure already shown for the card
        // is only traced.
        const std::string state = std::string("selecting the device for ") + side.Name;
        bool silent = m_silent || Reported(c, state);
        if (SelectDAQNaviDevice(card.Reference, side.Direction, silent) != 0) {
            FirstReport(c, state);
            continue;
        }
        if (const int32_t raised = side.Control->SelectDevice(card.Reference, side.Mode); raised != 0) {
            ShowCardError(
                c, "initialising the Advantech DAQ Device (" + Number(card.Reference) + ") for " + side.Name,
                raised);
        }
        opened = true;
    }
    return opened;
}

void cHardwareManager3::UnloadDevices() {
    for (int16_t c = 1; c <= NumberCards; ++c) {
        if (m_serialPorts[c - 1] && SerialPort(c).IsOpen()) {
            SerialPort(c).Close();
        }
        CloseLegacyHandle(c);
    }
    for (auto* controls : {&m_daqInput, &m_daqOutput}) {
        for (auto& control : *controls) {
            if (control && control->Initialized()) {
                control->Release();
            }
        }
    }
}
