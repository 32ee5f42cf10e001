// The hardware manager's rules: opening the cards, the list of cards and lines, the poll state.
#include "hardware/cHardwareManager3.h"

#include "devices/DeviceDrivers.h"
#include "devices/DeviceTrace.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

using namespace Hardware3_FN;

// The reference shows up for serial cards only, so type 3 with reference 2 gives "(Serial
// interface card: Port 2)". Type codes 1 and 2, like any other code without a case, come out as
// the unknown card.
std::string CardDescription(int32_t type, int32_t reference) {
    switch (type) {
    case CardTypeDisabled:
        return "(Not in use)";
    case CardTypeSerial:
        return "(Serial interface card: Port " + GeneralHelper::LongToText(reference) + ")";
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

// The text of a DAQNavi error code, cut to the 80 characters the program takes; the code
// itself when it has no text, so that a report never ends in nothing.
std::string DAQNaviErrorMessage(int32_t code) {
    // Error codes such as 0xE000FFFF are negative as int32_t. The cast hands the fallback text the
    // unsigned value, 3758161919 for that code, instead of -536805377.
    const std::string text = GetDAQNaviErrorText(code).substr(0, 80);
    return text.empty() ? "Error code " + GeneralHelper::LongToText(static_cast<uint32_t>(code)) : text;
}

} // namespace

// Creates a serial port for each card and the input and output controls, so the later openings
// only select and release devices. The trace handler captures nothing and so does not depend on
// this object's lifetime.
cHardwareManager3::cHardwareManager3() {
    // The device layer's own lines (what a comedi card turned out to be, a joystick gone) go
    // into the program's trace log.
    DeviceTrace::SetHandler(
        [](const std::string& line, int32_t level) { twGeneral::DebugLog(line, level, 0); });
    for (int16_t c = 1; c <= NumberCards; ++c) {
        auto& port = m_serialPorts[static_cast<std::size_t>(c - 1)];
        port = DeviceDrivers::NewSerialPort();
        // The handler captures this object and, by value, the card number, so the object must stay
        // at its address while the port can deliver text. Answers to read requests come in here,
        // outside the poll pass that asked for them.
        port->SetReceiveHandler([this, c](const std::string& text) { SerialDataArrived(c, text); });
    }
    for (std::size_t index = 0; index < m_daqInput.size(); ++index) {
        m_daqInput[index] = DeviceDrivers::NewDAQNaviControl(DeviceDrivers::DAQNaviDirection::Input);
        m_daqOutput[index] = DeviceDrivers::NewDAQNaviControl(DeviceDrivers::DAQNaviDirection::Output);
    }
    // Polled port bytes lie within 0..255, so -1 equals none of them and stands for "not known
    // what the port was last given".
    for (auto& bytes : m_lastOutputByte) {
        bytes.fill(-1);
    }
}

cHardwareManager3::~cHardwareManager3() {
    UnloadDevices();
}

// Reads the /AnalogueHardware switch, which decides whether PollJoystick looks at the axes. The
// value must start with a number other than zero: "1" turns the axes on, while "0", an empty value
// or a word such as "yes" leaves them off.
void cHardwareManager3::LoadManager() {
    // The controls exist from construction; the window shows itself later, if at all.
    const std::string value =
        twGeneral::GetParameterEx(GeneralHelper::CommandLine(), "/AnalogueHardware", "=", false, " ", true);
    double number = 0.0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    (void)end;
    m_analogueEnabled = error == std::errc() && number != 0.0;
}

// LoadSettings and OpenDAQNaviCard use the controls of indexes 1..3 without testing for null, so
// the array must keep at least four entries, with index 0 the shared control.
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

// Card 0 wraps round to a huge index, so a number outside 1..3 makes at() throw std::out_of_range
// instead of reaching another card's port.
ISerialPort& cHardwareManager3::SerialPort(int16_t card) {
    return *m_serialPorts.at(static_cast<std::size_t>(card - 1));
}

// The port is numbered from 1 here, while the poll passes count theirs from 0 and therefore ask
// for q + 1. The -1 for numbers out of range is the same value as "not known", so a comparison
// with a real byte then finds a difference.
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

// Builds the key under which a report is remembered. With an empty report it is the device's
// identity alone, "3,2:" for type 3 with reference 2, and LoadSettings compares that to see
// whether a card was given another device.
std::string cHardwareManager3::ReportState(int16_t card, const std::string& report) const {
    // The card's type and reference are part of the state: the same fault on another device
    // is news.
    return GeneralHelper::LongToText(Cards(card).Type) + "," +
           GeneralHelper::LongToText(Cards(card).Reference) + ":" + report;
}

// Only looks the report up. FirstReport also records it, so a caller that wants to know beforehand
// whether to keep quiet must ask here.
bool cHardwareManager3::Reported(int16_t card, const std::string& report) const {
    return card >= 1 && card <= NumberCards && m_reported[card - 1].count(ReportState(card, report)) != 0;
}

// True the first time a report is made for this device, false for a repeat until ClearCardProblems
// forgets it. A repeat still sets the opening flag, which keeps LoadSettings from taking an
// opening with a known problem for a clean one.
bool cHardwareManager3::FirstReport(int16_t card, const std::string& report) {
    if (card < 1 || card > NumberCards) {
        return true;
    }
    m_reportedThisOpening[card - 1] = true;
    return m_reported[card - 1].insert(ReportState(card, report)).second;
}

// The cards are read every 100 ms whoever is watching: their problems, at the opening as in
// the pass, are notices, which hold up neither the poll nor the breaks its input lines play.
void cHardwareManager3::ReportCardProblem(int16_t card, const std::string& context,
                                          const std::string& errorText) {
    // The report is recorded even while m_silent is set, so a problem met silently counts as
    // already told if it comes up again later. Context and text together form the key: the same
    // context with another driver message is a new problem.
    const bool first = FirstReport(card, context + "\n" + errorText);
    twGeneral::NoticeProblem(context, errorText, m_silent || !first);
}

void cHardwareManager3::ShowCardError(int16_t card, const std::string& context, int32_t errorNumber) {
    // The "#" keeps an error number apart from a message text that happens to consist of the same
    // digits, as both kinds of report share one set per card.
    const bool first = FirstReport(card, context + "\n#" + GeneralHelper::LongToText(errorNumber));
    twGeneral::NoticeError(context, errorNumber, m_silent || !first);
}

void cHardwareManager3::ClearCardProblems(int16_t card) {
    if (card >= 1 && card <= NumberCards) {
        m_reported[card - 1].clear();
    }
}

// The handle is zeroed even when the driver refuses to close it, so that the handle is not closed
// a second time and the poll passes, which go by a handle other than 0, leave the card alone.
void cHardwareManager3::CloseLegacyHandle(int16_t card) {
    HardwareCard& record = Cards(card);
    if (record.DriverHandle == 0) {
        return;
    }
    const int32_t code = DeviceDrivers::LegacyDriver().DRV_DeviceClose(record.DriverHandle);
    if (code != 0) {
        ReportCardProblem(card,
                          "disconnecting from the Advantech Card for Hardware Card " +
                              GeneralHelper::LongToText(card),
                          AdvantechDriverMessage(code));
    }
    record.DriverHandle = 0;
}

// Applies Cards to the devices: for each card it settles which line states survive, closes what
// was open, opens the card again and adds its rows to the list. Within a card this order matters,
// because the comparison with the last opening must come before that record is overwritten, and
// the old devices must be closed before OpenCard opens them again.
void cHardwareManager3::LoadSettings(bool enableChecking) {
    twGeneral::DebugLog("Start frmHardwareManager3:LoadSettings", 10, 1);
    // UpdateHardware and SerialDataArrived both test this flag. Turned off first and set only
    // after the last card, it keeps them from acting on cards that are half reopened or on a list
    // that is half built.
    m_checkingEnabled = false;
    m_rows.clear();
    bool anyOpened = false;
    for (int16_t c = 1; c <= NumberCards; ++c) {
        HardwareCard& card = Cards(c);
        // The settings are applied again on every save, also while a break plays. The same
        // device keeps its lines as the program knew them: an input held on is no new press
        // (its action would play the break again), and the outputs go on showing what runs
        // ("Audio Running" taken away would cut the break where it switches the studio).
        OpenedCard& opened = m_opened[static_cast<std::size_t>(c - 1)];
        const bool sameDevice = opened.Device == ReportState(c, "");
        for (int16_t m = 1; m <= LinesInUse(card); ++m) {
            HardwareLine& line = card.Lines(m);
            const auto at = static_cast<std::size_t>(m - 1);
            // A state is kept only if it still means the same thing. A line that changed direction
            // or polarity starts off, with PreviousState off as well, so that an input already
            // held on is reported as a change at its first reading.
            if (!sameDevice || line.Type != opened.LineTypes[at] || line.ActiveLow != opened.ActiveLow[at]) {
                line.State = false;
                line.PreviousState = false;
            }
        }
        opened.Device = ReportState(c, "");
        for (int16_t m = 1; m <= LinesPerCard; ++m) {
            const auto at = static_cast<std::size_t>(m - 1);
            // Lines beyond those in use are noted as having no direction. If the card later gets
            // more lines, a new input or output among them differs from this note and starts off,
            // rather than taking over an old state.
            opened.LineTypes[at] = m <= LinesInUse(card) ? card.Lines(m).Type : LineTypeNone;
            opened.ActiveLow[at] = card.Lines(m).ActiveLow;
        }
        // With the remembered bytes unknown, the first output pass after an opening finds a
        // difference for each port it handles and writes it, even if all its lines are off.
        m_lastOutputByte[c - 1].fill(-1);
        if (SerialPort(c).IsOpen()) {
            SerialPort(c).Close();
        }
        // Only the card's own two controls are released here. The shared pair at index 0 is left
        // as it is, and UnloadDevices releases it.
        for (IDAQNaviControl* control : {DAQInput(c), DAQOutput(c)}) {
            if (control->Initialized()) {
                control->Release();
            }
        }
        // A handle left from the last opening is closed, not overwritten: the settings are
        // applied twice on every save, and each would leak a device handle otherwise.
        CloseLegacyHandle(c);

        HardwareListRow cardRow;
        cardRow.Key = "c" + GeneralHelper::LongToText(c);
        cardRow.Text = "---";
        cardRow.TextColour = HardwareListRow::Colour::GreyText;
        cardRow.Status = "(Card " + GeneralHelper::LongToText(c) + ")";
        cardRow.Description = CardDescription(card.Type, card.Reference);
        m_rows.push_back(cardRow);
        const std::size_t cardRowIndex = m_rows.size() - 1;

        // Faults of the pass belong to the device; a card given another starts afresh.
        if (m_passFaultDevice[c - 1] != ReportState(c, "")) {
            m_passFaultDevice[c - 1] = ReportState(c, "");
            m_passFaults[c - 1].clear();
        }
        // Cleared just before the opening so that it speaks for this opening alone. OpenCard may
        // return true although a problem was reported, so its result is not enough to forget the
        // card's earlier reports. While the problem lasts they are kept, and applying the settings
        // again does not show it once more.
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
    // True says that the rows themselves were rebuilt. UpdateDisplay passes false, as it changes
    // only the check marks and status texts of existing rows.
    if (ListChanged) {
        ListChanged(true);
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
        row.Key = "l" + GeneralHelper::LongToText(hardwareNo);
        row.Text = GeneralHelper::LongToText(hardwareNo);
        row.TextColour = line.Type == LineTypeInput    ? HardwareListRow::Colour::Input
                         : line.Type == LineTypeOutput ? HardwareListRow::Colour::Output
                                                       : HardwareListRow::Colour::ListDefault;
        row.Description = line.Description;
        row.Assigned = line.Action != 0 ? "Yes" : "No";
        m_rows.push_back(row);
    }
}

// The result only tells LoadSettings whether there is a reason to start the timer. The poll passes
// do not ask for it; they go by the port, handle or reference of the card.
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
    // A reference outside 1..16 leaves the port closed and is not reported. PollSerialCard then
    // passes the card over because its port is not open.
    if (card.Reference < 1 || card.Reference > 16) {
        return false;
    }
    ISerialPort& port = SerialPort(c);
    if (const int32_t error = port.Open(card.Reference); error != 0) {
        twGeneral::DebugLog(port.LastErrorText(), 5, 0);
        ShowCardError(
            c, "opening Serial Port " + GeneralHelper::LongToText(card.Reference) + " for serial I/O card",
            error);
        return true;
    }
    int32_t mask = 0;
    for (int16_t m = 1; m <= 8; ++m) {
        if (card.Lines(m).Type == LineTypeInput) {
            mask |= 1 << (m - 1);
        }
    }
    port.Output(cSerialControllerBuffer::ConfigureMessage(mask));
    return true;
}

// Opens the device, notes its board id, which the output pass needs to number the ports, and takes
// over the output levels. The old handle must have been closed before, as LoadSettings does
// through CloseLegacyHandle, because it is overwritten with 0 here.
bool cHardwareManager3::OpenAdvantechCard(int16_t c) {
    HardwareCard& card = Cards(c);
    ILegacyDioDriver& driver = DeviceDrivers::LegacyDriver();
    card.DriverHandle = 0;
    // Asked before the first driver call for the card, so that a driver that cannot be loaded is
    // reported as such and no device is opened through it.
    if (const int32_t callError = driver.DriverLoadError(card.Reference); callError != 0) {
        ShowCardError(c,
                      "trying to load the Advantech Driver to 'open' the hardware card " +
                          GeneralHelper::LongToText(c) + " to use",
                      callError);
        return false;
    }
    int32_t handle = 0;
    int32_t code = driver.DRV_DeviceOpen(card.Reference, handle);
    if (code != 0) {
        ReportCardProblem(
            c, "connecting to the Advantech Card for Hardware Card " + GeneralHelper::LongToText(c),
            AdvantechDriverMessage(code));
        return false;
    }
    card.DriverHandle = handle;
    DeviceFeatures features;
    code = driver.DRV_DeviceGetFeatures(card.DriverHandle, features);
    if (code != 0) {
        // The device stays open; the next opening closes it.
        ReportCardProblem(c,
                          "getting information about the Advantech Card for Hardware Card " +
                              GeneralHelper::LongToText(c),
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
            ReportCardProblem(
                c, "reading data from the Advantech Card for Hardware Card " + GeneralHelper::LongToText(c),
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
            // Setting both states alike marks the level as already known. The callback is not
            // told, as nothing was switched, so a restart does not run the actions of outputs that
            // were on all along.
            line.PreviousState = line.State;
        }
    }
}

// Input and output are tried separately, and one usable side is enough for the card to count as
// opened, since a device may have channels in one direction only.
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
        // The selection takes this flag by reference, so each side gets a fresh variable and
        // nothing done to it carries over from input to output.
        bool silent = m_silent || Reported(c, state);
        if (SelectDAQNaviDevice(card.Reference, side.Direction, silent) != 0) {
            // Called for what it records: the failure is remembered, so the next opening selects
            // silently, and this opening counts as one with a problem.
            FirstReport(c, state);
            continue;
        }
        if (const int32_t raised = side.Control->SelectDevice(card.Reference, side.Mode); raised != 0) {
            ShowCardError(c,
                          "initialising the Advantech DAQ Device (" +
                              GeneralHelper::LongToText(card.Reference) + ") for " + side.Name,
                          raised);
        }
        opened = true;
    }
    return opened;
}

// Closes whatever is still open on the ports, the legacy driver and all the controls, the shared
// pair included. Each device is asked first whether it is open, so a second call finds nothing
// left to do.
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

// ---- Faults of the pass ----

bool cHardwareManager3::NewPassFault(int16_t card, const std::string& operation, const std::string& context,
                                     const std::string& errorText) {
    // Remembers the latest fault of each operation, such as "read 0" for the first input port, and
    // tells whether this one is news. The cards are polled many times a second, so a lasting fault
    // is passed on once, and again only when its wording changes or the operation has worked in
    // between.
    if (card < 1 || card > NumberCards) {
        return true;
    }
    auto& faults = m_passFaults[card - 1];
    const auto found = faults.find(operation);
    if (found != faults.end() && found->second.Context == context && found->second.ErrorText == errorText) {
        return false;
    }
    faults[operation] = Fault{context, errorText};
    return true;
}

void cHardwareManager3::PassFault(int16_t card, const std::string& operation, const std::string& context,
                                  const std::string& errorText) {
    // Two filters stand in a row: NewPassFault drops the repeats of one operation, then
    // FirstReport, through ReportCardProblem, keeps several ports that fail with the same text
    // from showing the same notice more than once.
    if (NewPassFault(card, operation, context, errorText)) {
        ReportCardProblem(card, context, errorText);
    }
}

void cHardwareManager3::DAQNaviWriteFault(int16_t card, const std::string& operation,
                                          const std::string& errorText) {
    // The card number stands in the box: it is the number the user knows the card by.
    const std::string context =
        "updating the outputs on the Advantech DAQNavi card " + GeneralHelper::LongToText(card);
    if (!NewPassFault(card, operation, context, errorText)) {
        return;
    }
    const std::string message =
        "There was a problem " + context + ", and the error message was:\n\n" + errorText;
    twGeneral::DebugLog(message, 5, 0);
    // FirstReport stands first in the condition because it must record the fault even while
    // m_silent is set; the other way round, the short circuit would skip it.
    if (FirstReport(card, message) && !m_silent) {
        MessageService::Notice(message, MessageService::Icon::Exclamation, "hardware|" + context);
    }
}

// Must be called after each operation that worked, or the same fault coming back later would count
// as old and go unreported. The card number is used as an index without a test and must be 1..3.
void cHardwareManager3::PassSuccess(int16_t card, const std::string& operation) {
    auto& faults = m_passFaults[card - 1];
    const auto found = faults.find(operation);
    if (found == faults.end()) {
        return;
    }
    twGeneral::DebugLog("Working again: " + found->second.Context, 5, 0);
    faults.erase(found);
    // Reports are forgotten only when the card's last failing operation works again. If port 0
    // recovers while port 1 still fails, the card's earlier reports stay known and are not shown
    // again.
    if (faults.empty()) {
        ClearCardProblems(card);
    }
}

// ---- The poll pass ----

bool cHardwareManager3::FlashOnAt(int32_t hundredths) {
    // Gives four flashes a second, as the argument is a whole number 0..99: on for 0 to 12, 25 to
    // 37, 50 to 62 and 75 to 87, off in between. At 30 the light is on, at 40 it is off.
    const int32_t c = hundredths;
    return c < 12.5 || (c >= 25 && c <= 37.5) || (c >= 50 && c <= 62.5) || (c >= 75 && c <= 87.5);
}

void cHardwareManager3::UpdateHardware(int32_t whatToUpdate) {
    if (!m_checkingEnabled) {
        return;
    }
    // The platform date keeps the time of day to far better than a hundredth; the trace
    // record's single-precision seconds would not, late in the day.
    const double now = DateTimeHelper::Now();
    // The fraction of the platform date is the part of the day gone by, so 0.5 gives 43200
    // seconds. Times 100 and modulo 100 leaves the hundredths within the current second: 0.3
    // seconds past a full second gives 30.
    const double secondsSinceMidnight = (now - std::floor(now)) * 86400.0;
    const auto hundredths = static_cast<int32_t>(std::llround(secondsSinceMidnight * 100.0) % 100);
    // Worked out once for the whole pass, so that flashing outputs on different ports and cards
    // switch together.
    m_flashOn = FlashOnAt(hundredths);

    for (int16_t c = 1; c <= NumberCards; ++c) {
        switch (Cards(c).Type) {
        case CardTypeSerial:
            PollSerialCard(c, whatToUpdate);
            break;
        case CardTypeAdvantech:
            PollLegacyCard(c, whatToUpdate);
            break;
        case CardTypeJoystick:
            if ((whatToUpdate & UpdateInputs) != 0) {
                PollJoystick(c);
            }
            break;
        case CardTypeDAQNavi:
            PollDAQNaviCard(c, whatToUpdate);
            break;
        default:
            break;
        }
    }
    if (m_refreshListOnPoll) {
        UpdateDisplay();
    }
}

// Tells whether the output should be on right now, before ActiveLow is applied. It is more than a
// question: it also ends a pulse whose time is up, and SetHardware then calls the callback. Flash
// is looked at before the pulse, so a flashing line follows the common rhythm.
bool cHardwareManager3::OutputOn(int16_t card, int16_t line) {
    HardwareLine& record = Cards(card).Lines(line);
    if (!record.State) {
        return false;
    }
    if (record.Flash) {
        return m_flashOn;
    }
    if (record.PulseEnd.Day > 0) {
        // A pulse ends at the first output pass after its end time, so it lasts somewhat longer
        // than its second, by up to the time between two passes.
        if (DateTimeHelper::SecondsSince(record.PulseEnd) >= 0.0) {
            // The line is switched off through SetHardware, not by clearing State, so that the
            // callback hears of the end of the pulse as of any other change. The output counts as
            // off for this pass whatever SetHardware answers.
            SetHardware(static_cast<int16_t>((card - 1) * LinesPerCard + line), OutputOff);
            return false;
        }
    }
    return true;
}

int16_t cHardwareManager3::OutputPortByte(int16_t card, int32_t firstLine) {
    int16_t value = 0;
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t m = firstLine + k;
        if (m < 1 || m > LinesPerCard) {
            continue;
        }
        const bool on = OutputOn(card, static_cast<int16_t>(m));
        if (on != Cards(card).Lines(static_cast<std::size_t>(m)).ActiveLow) {
            value = static_cast<int16_t>(value | (1 << k));
        }
    }
    return value;
}

// Turns an electrical level into the line's logical state and reports it only when it differs from
// the last reading. An active-low input at level 0 is on; if it stays there, the following passes
// say nothing more.
void cHardwareManager3::EvaluateInput(int16_t card, int32_t line, bool level) {
    if (line < 1 || line > LinesPerCard) {
        return;
    }
    HardwareLine& record = Cards(card).Lines(static_cast<std::size_t>(line));
    record.State = level != record.ActiveLow;
    if (record.State == record.PreviousState) {
        return;
    }
    // Stored before the callback runs, so that a reading of the same level made while the callback
    // is still at work is not taken for a second change.
    record.PreviousState = record.State;
    if (HardwareCallback != nullptr) {
        HardwareCallback->ProcessHardware(card, static_cast<int16_t>(line));
    }
}

void cHardwareManager3::EvaluateInputPort(int16_t card, int32_t firstLine, int32_t value) {
    for (int32_t k = 0; k < 8; ++k) {
        EvaluateInput(card, firstLine + k, ((value >> k) & 1) != 0);
    }
}

void cHardwareManager3::PollSerialCard(int16_t c, int32_t whatToUpdate) {
    if (!SerialPort(c).IsOpen() || Cards(c).Reference <= 0) {
        return;
    }
    int16_t mask = 0;
    bool readDue = false;
    for (int16_t m = 1; m <= 8; ++m) {
        const HardwareLine& line = Cards(c).Lines(m);
        if (line.Type == LineTypeInput) {
            readDue = readDue || (whatToUpdate & UpdateInputs) != 0;
        } else if (line.Type == LineTypeOutput && (whatToUpdate & UpdateOutputs) != 0) {
            if (OutputOn(c, m) != Cards(c).Lines(m).ActiveLow) {
                mask = static_cast<int16_t>(mask | (1 << (m - 1)));
            }
        }
    }
    if (mask != LastOutputByte(c, 1) && (whatToUpdate & UpdateOutputs) != 0) {
        SerialPort(c).Output(cSerialControllerBuffer::WriteMessage(mask));
    }
    // One request covers all the inputs, as the controller answers with a mask of its lines. The
    // answer is not awaited here; it arrives later through SerialDataArrived.
    if (readDue) {
        SerialPort(c).Output(cSerialControllerBuffer::ReadRequest());
    }
    SetLastOutputByte(c, 1, mask);
}

void cHardwareManager3::PollLegacyCard(int16_t c, int32_t whatToUpdate) {
    ILegacyDioDriver& driver = DeviceDrivers::LegacyDriver();
    if (Cards(c).DriverHandle == 0) {
        return;
    }
    if ((whatToUpdate & UpdateInputs) != 0) {
        const int16_t ports = PortCount(Cards(c).NumberOfInputs);
        // A callback of an earlier port may have closed the card.
        for (int16_t p = 0; p < ports && Cards(c).DriverHandle != 0; ++p) {
            int16_t value = 0;
            const std::string operation = "read " + GeneralHelper::LongToText(p);
            if (const int32_t code = driver.DRV_DioReadPortByte(Cards(c).DriverHandle, p, value); code != 0) {
                // The port's lines keep their states: a failed read is no change of input.
                PassFault(c, operation,
                          "reading data from the Advantech Card for Hardware Card " +
                              GeneralHelper::LongToText(c),
                          AdvantechDriverMessage(code));
                continue;
            }
            PassSuccess(c, operation);
            EvaluateInputPort(c, 8 * p + 1, value);
        }
    }
    // A callback of the inputs may have closed the card.
    if ((whatToUpdate & UpdateOutputs) == 0 || Cards(c).DriverHandle == 0) {
        return;
    }
    const HardwareCard& card = Cards(c);
    const int16_t ports = PortCount(card.NumberOfOutputs);
    // On boards with configured ports the outputs are numbered after the inputs. With 16 inputs
    // the offset is 2, so the first output port is written as port 2 and remembered in slot 3,
    // while its lines start at 17. On other boards output ports count from 0.
    const int16_t offset = LegacyBoardHasConfiguredPorts(card.BoardId) ? PortCount(card.NumberOfInputs) : 0;
    for (int16_t p = 0; p < ports; ++p) {
        const int16_t q = static_cast<int16_t>(offset + p);
        if (q >= 6) {
            // Beyond the bytes remembered; the counts are cut back so that it never happens.
            break;
        }
        const int16_t mask = OutputPortByte(c, Cards(c).NumberOfInputs + 8 * p + 1);
        int16_t current = 0;
        // Its error is of no interest: a port that cannot be read back is simply written.
        driver.DRV_DioGetCurrentDOByte(Cards(c).DriverHandle, p, current);
        if (current != mask || LastOutputByte(c, static_cast<int16_t>(q + 1)) != mask) {
            const std::string operation = "write " + GeneralHelper::LongToText(q);
            if (const int32_t code = driver.DRV_DioWritePortByte(Cards(c).DriverHandle, q, 0xFF, mask);
                code != 0) {
                PassFault(c, operation,
                          "updating the outputs on the Advantech Card for Hardware Card " +
                              GeneralHelper::LongToText(c),
                          AdvantechDriverMessage(code));
            } else {
                PassSuccess(c, operation);
            }
        }
        SetLastOutputByte(c, static_cast<int16_t>(q + 1), mask);
    }
}

void cHardwareManager3::PollJoystick(int16_t c) {
    JoystickPosition position;
    if (DeviceDrivers::Joysticks().joyGetPosEx(Cards(c).Reference, position) != 0) {
        // A joystick that does not answer leaves its lines and levels as they were, so unplugging
        // it does not look like buttons being released.
        return;
    }
    if (m_analogueEnabled) {
        for (int16_t i = 1; i <= 6; ++i) {
            // Rounded a half to the even level: 0 up to 8191, 1 from 8192, ... 4 from 57344.
            const auto level = static_cast<int16_t>(
                std::lrint(static_cast<double>(position.Axes[static_cast<std::size_t>(i - 1)]) / 16383.75));
            // Only a changed level is stored and reported. The new value is stored first, because
            // the callback reads it from Cards.
            if (level != Cards(c).AnalogueValue(i)) {
                Cards(c).AnalogueValue(i) = level;
                if (HardwareCallback != nullptr) {
                    HardwareCallback->ProcessAnalogueLine(c, i);
                }
            }
        }
    }
    // The button mask has 32 bits, and the cut keeps the shift below within them. Lines beyond the
    // 32nd are not touched by this loop.
    const int32_t buttons = std::min<int32_t>(Cards(c).NumberOfInputs, 32);
    for (int32_t n = 1; n <= buttons; ++n) {
        EvaluateInput(c, n, ((position.Buttons >> (n - 1)) & 1u) != 0);
    }
    constexpr std::array<uint32_t, 4> directions{JoystickCodes::PovForward, JoystickCodes::PovBackward,
                                                 JoystickCodes::PovLeft, JoystickCodes::PovRight};
    for (int32_t d = 1; d <= Cards(c).NumberOfAnalogue; ++d) {
        // Each direction must match exactly, so at most one of the four lines is on if the codes
        // differ, and a position that equals none of them turns all four off. The test of d keeps
        // the index within the table should the card claim more than four such lines.
        const bool level = d <= 4 && position.PointOfView == directions[static_cast<std::size_t>(d - 1)];
        EvaluateInput(c, Cards(c).NumberOfInputs + d, level);
    }
}

void cHardwareManager3::PollDAQNaviCard(int16_t c, int32_t whatToUpdate) {
    // Device number 0 is accepted here, unlike the serial card, whose port numbers start at 1.
    if (Cards(c).Reference < 0) {
        return;
    }
    if ((whatToUpdate & UpdateInputs) != 0) {
        const int16_t ports = PortCount(Cards(c).NumberOfInputs);
        for (int16_t p = 0; p < ports; ++p) {
            uint8_t data = 0;
            const std::string operation = "read " + GeneralHelper::LongToText(p);
            if (const int32_t code = ReadDAQNaviInputPort(c, p, data); code != 0) {
                // Nothing was read: taking the lines from the empty byte would switch every
                // active-low input on.
                PassFault(c, operation,
                          "reading data from the Advantech DAQNavi card for Hardware Card " +
                              GeneralHelper::LongToText(c),
                          DAQNaviErrorMessage(code));
                continue;
            }
            PassSuccess(c, operation);
            EvaluateInputPort(c, 8 * p + 1, data);
        }
    }
    if ((whatToUpdate & UpdateOutputs) == 0) {
        return;
    }
    const HardwareCard& card = Cards(c);
    const int16_t ports = PortCount(card.NumberOfOutputs);
    const bool follow = LegacyBoardHasConfiguredPorts(card.BoardId) || card.BoardId == 153;
    // As with the legacy card, boards that number their output ports after the inputs need the
    // offset. With 8 inputs the first output port is port 1 and its lines start at 9; without the
    // offset it would be port 0.
    const int16_t offset = follow ? PortCount(card.NumberOfInputs) : 0;
    for (int16_t p = 0; p < ports; ++p) {
        const int16_t q = static_cast<int16_t>(offset + p);
        if (q >= 6) {
            break;
        }
        const int16_t mask = OutputPortByte(c, Cards(c).NumberOfInputs + 8 * p + 1);
        if (mask != LastOutputByte(c, static_cast<int16_t>(q + 1))) {
            const std::string operation = "write " + GeneralHelper::LongToText(q);
            if (const int32_t code = WriteDAQNaviOutputPort(c, q, static_cast<uint8_t>(mask)); code != 0) {
                DAQNaviWriteFault(c, operation, DAQNaviErrorMessage(code));
            } else {
                PassSuccess(c, operation);
            }
        }
        SetLastOutputByte(c, static_cast<int16_t>(q + 1), mask);
    }
}

// ---- The serial I/O controller's answers ----

void cHardwareManager3::SerialDataArrived(int16_t card, const std::string& text) {
    if (card < 1 || card > NumberCards) {
        return;
    }
    cSerialControllerBuffer& buffer = m_serialBuffers[static_cast<std::size_t>(card - 1)];
    // The text is added even while checking is off, since an answer may arrive in pieces and a
    // lost piece would spoil the line it belongs to. Lines left in the buffer are looked at when
    // text next arrives with checking on.
    buffer.Append(text);
    std::string line;
    // Checking is asked again for each line: a callback may switch it off.
    while (m_checkingEnabled && buffer.TakeLine(line)) {
        ActOnSerialLine(card, line);
    }
    if (m_refreshListOnPoll) {
        UpdateDisplay();
    }
}

std::string cHardwareManager3::SerialBufferText(int16_t card) const {
    return card >= 1 && card <= NumberCards ? m_serialBuffers[static_cast<std::size_t>(card - 1)].Text() : "";
}

void cHardwareManager3::ActOnSerialLine(int16_t card, const std::string& line) {
    // Searching backwards from position 0 can match only at the start of the line, so "!I" further
    // along does not count.
    if (line.rfind("!I", 0) != 0) {
        // "!A", "!N" and any other message of the controller mean nothing here.
        return;
    }
    int32_t mask = 0;
    // An answer that cannot be read is dropped whole and the lines keep their states; acting on a
    // mask of 0 instead would switch active-low inputs on and the others off.
    if (!cSerialControllerBuffer::ParseInputMask(line, mask)) {
        twGeneral::DebugLog("Serial I/O Card " + GeneralHelper::LongToText(card) +
                                ": Ignored the input answer \"" + GeneralHelper::EscapeText(line) +
                                "\", its mask is not a number from 0 to 255",
                            5, 0);
        return;
    }
    for (int16_t m = 1; m <= 8; ++m) {
        // Only inputs: an output's change was reported by SetHardware when it was made, and a
        // second report would run its action twice.
        if (Cards(card).Lines(m).Type == LineTypeInput) {
            EvaluateInput(card, m, ((mask >> (m - 1)) & 1) != 0);
        }
    }
}

// ---- The list ----

void cHardwareManager3::UpdateDisplay() {
    for (int16_t c = 1; c <= NumberCards; ++c) {
        const HardwareCard& card = Cards(c);
        if (card.Type == CardTypeDisabled) {
            continue;
        }
        for (int16_t m = 1; m <= LinesInUse(card); ++m) {
            const auto row = static_cast<std::size_t>(CardListBase(c) + m - 2);
            // The line count may have grown since LoadSettings built the rows, and lines without a
            // row are left out until it runs again.
            if (row >= m_rows.size()) {
                break;
            }
            const HardwareLine& line = card.Lines(m);
            m_rows[row].Checked = line.State;
            // The first condition that holds decides the text: a line that is off shows nothing,
            // even if it is set to flash, and a flashing line shows "Flash" even with a pulse time
            // stored.
            m_rows[row].Status = !line.State             ? ""
                                 : line.Flash            ? "Flash"
                                 : line.PulseEnd.Day > 0 ? "Pulse"
                                                         : "On";
        }
    }
    if (ListChanged) {
        ListChanged(false);
    }
}
