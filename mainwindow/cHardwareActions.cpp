// The actions of the hardware input lines.
#include "mainwindow/cHardwareActions.h"

#include "coordinator/cBreakAccount.h"
#include "coordinator/cSplits.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "hardware/Hardware3_FN.h"
#include "mainwindow/IMainWindowNetwork.h"
#include "mainwindow/cMainWindow.h"
#include "network/cNetworkControl.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// The items of action 144 that this program acts on.
constexpr int32_t kGeneratePlayLogs = 2;
constexpr int32_t kIgnoreSerialCommands = 3;

void HardwareTrace(const std::string& text) {
    twGeneral::DebugLog(text, 5, 0);
}

// The clock offset and the group number travel as signed 16-bit numbers; a value outside
// that range names no offset or group, and is refused rather than cut to another one.
bool FitsSixteenBits(int32_t value) {
    return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

} // namespace

cHardwareActions::cHardwareActions(cSettings& settings, cNetworkControl& networkControl, cSplits* splits,
                                   cMainWindow& mainWindow, IMainWindowNetwork& network)
    : m_settings(settings), m_networkControl(networkControl), m_splits(splits), m_mainWindow(mainWindow),
      m_network(network) {}

void cHardwareActions::ProcessHardware(int16_t CardNumber, int16_t LineNumber) {
    if (CardNumber < 1 || CardNumber > Hardware3_FN::NumberCards || LineNumber < 1 ||
        LineNumber > Hardware3_FN::LinesPerCard) {
        return;
    }
    // A copy: an action may reach the hardware layer, which may change the record meanwhile.
    const HardwareLine line =
        Cards(static_cast<std::size_t>(CardNumber)).Lines(static_cast<std::size_t>(LineNumber));
    const bool on = line.State;
    switch (line.Action) {
    case ActionAdverts:
        if (on && line.ActionData(1) == 1) {
            PlayCurrentBreak();
        }
        break;
    case ActionSetTime:
        // ActionData(2) 0 sets the clock as the line goes on, any other value as it goes off.
        if (on == (line.ActionData(2) == 0)) {
            SetTime(line.ActionData(1));
        }
        break;
    case ActionMiscellaneous:
        Miscellaneous(line.ActionData(1), on);
        break;
    case ActionLumoraMaster:
        if (on) {
            StationPlayoutAsMaster();
        }
        break;
    case ActionSelectMaster:
        if (on) {
            SelectMaster(line.StringData(1));
        }
        break;
    case ActionSelectMasterBCD:
        // Every change of any selector line spells a new number, on either edge.
        m_networkControl.CheckHardwareNMBCD();
        break;
    case ActionPlayGroup:
        if (on) {
            PlayGroup(line.ActionData(1));
        }
        break;
    case ActionKillAllAudio:
        if (on && m_splits != nullptr) {
            const cBreakAccount::Command command(m_splits, cAiredBreaks::By::InputLine);
            m_splits->KillAllOutput(0);
        }
        break;
    default:
        // Commands (112), the status items (151) the coordinator drives, and codes without
        // an action here.
        break;
    }
}

void cHardwareActions::PlayCurrentBreak() {
    if (m_splits == nullptr) {
        return;
    }
    // The no-break value would reach the slaves as a day-0 date, which each of them reads as
    // "play your own current break": with nothing current here, nothing starts anywhere.
    const SDate current = m_splits->GetCurrentBreakDate();
    if (current.Day <= 0) {
        HardwareTrace("ProcessHardware : No current break, nothing sent or played");
        return;
    }
    if (m_networkControl.SendPlayFromHardware) {
        m_network.SendBreakPlay(current);
    }
    const cBreakAccount::Command command(m_splits, cAiredBreaks::By::InputLine);
    m_splits->BreakPlay(m_splits->GetCurrentBreakDate(), 0);
}

void cHardwareActions::PlayGroup(int32_t GroupNumber) {
    if (!FitsSixteenBits(GroupNumber)) {
        HardwareTrace("ProcessHardware : Group " + GeneralHelper::LongToText(GroupNumber) +
                      " out of range, not played");
        return;
    }
    const auto group = static_cast<int16_t>(GroupNumber);
    if (m_networkControl.SendPlayFromHardware) {
        m_network.SendCGPlay(group);
    }
    if (m_splits != nullptr) {
        m_splits->CartGroupPlay(group, 0);
    }
}

void cHardwareActions::Miscellaneous(int32_t Item, bool On) {
    // The switches follow the line and are not stored in the settings file.
    switch (Item) {
    case kGeneratePlayLogs:
        m_settings.GenerateLogFiles = On;
        m_mainWindow.UpdateLoggingCaption();
        break;
    case kIgnoreSerialCommands:
        m_networkControl.SerialIgnoreCommands = On;
        break;
    default:
        // "Exit Looping Carts" and "'Tag' all Playing Audio" belong to the playout system.
        break;
    }
}

void cHardwareActions::StationPlayoutAsMaster() {
    m_networkControl.SetMasterMode(cNetworkControl::MasterStationPlayout);
    m_networkControl.MasterAddress.clear();
    m_networkControl.WriteSettings("");
    m_network.InitialiseNetworkSockets();
}

void cHardwareActions::SelectMaster(const std::string& Name) {
    if (Name.empty()) {
        m_networkControl.SetMasterMode(cNetworkControl::MasterNone);
        m_networkControl.MasterAddress.clear();
        m_networkControl.WriteSettings("");
    } else if (!m_networkControl.SetMasterByName(Name)) {
        // No preset has that address: the name is taken as a network master over TCP.
        m_networkControl.SetMasterMode(cNetworkControl::MasterNetwork);
        m_networkControl.MasterAddress = Name;
        m_networkControl.WriteSettings("");
    }
    m_network.InitialiseNetworkSockets();
}

void cHardwareActions::SetTime(int32_t Offset) {
    if (!FitsSixteenBits(Offset)) {
        HardwareTrace("ProcessHardware : Set Time offset " + GeneralHelper::LongToText(Offset) +
                      " out of range, clock not set");
        return;
    }
    const int error = DateTimeHelper::SetTime(static_cast<int16_t>(Offset));
    if (error == 0) {
        return;
    }
    const std::string reason =
        error == EPERM ? "this program may not set the clock (it needs the CAP_SYS_TIME capability)"
                       : std::string(std::strerror(error));
    HardwareTrace("ProcessHardware : Set Time: the computer's clock was not set: " + reason);
    if (!m_clockRefusalReported) {
        m_clockRefusalReported = true;
        MessageService::Notice("A hardware line asked to set the computer's clock, but it was not set: " +
                                   reason + ".\r\n\r\nThis is reported once; later requests are only traced.",
                               MessageService::Icon::Exclamation, "hardware line|set time");
    }
}
