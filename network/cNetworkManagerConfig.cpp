// cNetworkManager: the CFG and SET verbs: a peer re-pointing this system's master, the now-playing
// items coming down from the master, the counts and GUID lists coming up from the slaves, and
// the network loop those lists reveal.
#include "network/cNetworkManager.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "network/cCommandLine.h"
#include "network/cNetworkControl.h"
#include "platform/AppInfo.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"

#include <cmath>
#include <optional>

namespace {

constexpr const char* kNoSerialProfileWarning =
    "An instruction has been recieved to connect to a Serial Master "
    "but no Serial Profile has been configured";
constexpr const char* kSerialWarningCause = "CFG serial master without a serial profile";
constexpr const char* kLoopWarningCause = "Lumora Network Loop";

// A port or COM number read whole, rounded to the even neighbour at halves and held to the
// 32-bit range; nothing for a field that holds anything but the number ("6000x").
std::optional<int32_t> PortNumber(const std::string& field) {
    const std::optional<double> whole = GeneralHelper::WholeNumber(field);
    if (!whole) {
        return std::nullopt;
    }
    const double value = std::nearbyint(*whole);
    if (!(value >= 0.0)) {
        return 0;
    }
    return value > 2147483647.0 ? 2147483647 : static_cast<int32_t>(value);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::string start = text.substr(0, std::char_traits<char>::length(prefix));
    return GeneralHelper::SameTextNoCase(start, prefix);
}

} // namespace

// ---- CFG ----

bool cNetworkManager::ConfigAllowedFrom(int32_t SourceReference) const {
    const cNetworkControl& settings = m_networkControl;
    if (!settings.AllowRemoteConfig || IsUnidentifiedConnection(SourceReference)) {
        return false;
    }
    // Whoever commands this system may hand it to another master; a slave or a passing peer
    // may not, or any host that reaches the slave port could take the station over.
    return (SourceReference == MasterLink && settings.MasterMode() == cNetworkControl::MasterNetwork) ||
           (SourceReference == StationPlayout &&
            settings.MasterMode() == cNetworkControl::MasterStationPlayout);
}

bool cNetworkManager::ProcessConfigCommand(const std::string& strMessage, int32_t SourceReference) {
    const cCommandLine command(strMessage);
    if (!ConfigAllowedFrom(SourceReference)) {
        twGeneral::DebugLog(
            "ProcessConfigCommand: refused from " +
                (SourceReference == StationPlayout ? std::string("[F:Lumora]") : SourceTag(SourceReference)) +
                ", not this system's master or AllowRemoteConfig is off: " + strMessage,
            5, 0);
        return false;
    }
    if (command.ArgumentsText().empty() || !(command.ObjectIs("SYSTEM") || command.ObjectIs("SYS")) ||
        !(command.ArgumentIs(0, "NETMASTER") || command.ArgumentIs(0, "NM")) || !command.HasArgument(1)) {
        return false;
    }
    // The mode is compared as the number it is: "1.5" is no mode at all, and neither is "2x".
    const std::optional<double> modeNumber = GeneralHelper::WholeNumber(command.Argument(1));
    if (!modeNumber) {
        twGeneral::DebugLog("ProcessConfigCommand: the mode cannot be read whole, so the line is refused: " +
                                strMessage.substr(0, 200),
                            5, 0);
        return false;
    }
    const double mode = *modeNumber;
    cNetworkControl& settings = m_networkControl;

    if (mode == 0.0) {
        settings.SetMasterMode(cNetworkControl::MasterNone);
    } else if (mode == 1.0) {
        settings.SetMasterMode(cNetworkControl::MasterStationPlayout);
    } else if (mode == 2.0) {
        // Trimmed before the check, so " localhost" cannot make this system its own master.
        const std::string address = twGeneral::TrimBlanks(command.Argument(2));
        if (address.empty() || IsThisComputer(address)) {
            twGeneral::DebugLog(
                "ProcessConfigCommand: no master address or it names this computer: " + strMessage, 5, 0);
            return false;
        }
        settings.SetMasterMode(cNetworkControl::MasterNetwork);
        settings.MasterAddress = address;
    } else if (mode == 3.0) {
        if (!settings.SerialEnabled) {
            WarnOperator(kSerialWarningCause, kNoSerialProfileWarning);
            return false;
        }
        if (!command.HasArgument(2)) {
            return false;
        }
        const std::string where = command.Argument(2);
        const bool comPort = StartsWithNoCase(where, "COM");
        const std::optional<int32_t> port = PortNumber(comPort ? where.substr(3) : where);
        // A listener's port or a COM number the line does not hold whole changes nothing.
        if (where.find(':') == std::string::npos && !port) {
            twGeneral::DebugLog(
                "ProcessConfigCommand: the port cannot be read whole, so the line is refused: " +
                    strMessage.substr(0, 200),
                5, 0);
            return false;
        }
        settings.SetMasterMode(cNetworkControl::MasterSerial);
        if (where.find(':') != std::string::npos) {
            settings.SerialMode = cNetworkControl::SerialTcpClient;
            // A preset of that address is applied, saved and announced by the settings
            // themselves, and the handler of that announcement re-opens the links: doing it
            // here as well would drop and re-open every link twice.
            const bool announced = static_cast<bool>(settings.ConfigurationChanged);
            if (settings.SetMasterByName(where)) {
                if (announced) {
                    ForgetWarning(kSerialWarningCause);
                    return true;
                }
            } else {
                settings.SerialRemoteAddress = where;
            }
        } else {
            settings.SerialRemoteAddress.clear();
            if (!comPort) {
                settings.SerialMode = cNetworkControl::SerialTcpListener;
                settings.SerialPortNumber = *port;
            } else {
                settings.SerialMode = cNetworkControl::SerialComPort;
                settings.SerialPortNumber = *port;
                if (command.HasArgument(3)) {
                    // The port settings hold commas, so they travel escaped in one field.
                    settings.SerialCommSettings = GeneralHelper::UnescapeText(command.Argument(3));
                }
            }
        }
    } else {
        return false;
    }

    if (!settings.WriteSettings("")) {
        twGeneral::DebugLog("ProcessConfigCommand: the new master setting could not be saved", 5, 0);
    }
    ForgetWarning(kSerialWarningCause);
    return InitialiseNetworkSockets();
}

// ---- SET ----

bool cNetworkManager::ProcessSetCommand(const std::string& strMessage, int32_t SourceReference) {
    const cCommandLine command(strMessage);
    if (command.ArgumentsText().empty()) {
        return false;
    }
    if (command.ObjectIs("TIME")) {
        return true;
    }
    const cNetworkControl& settings = m_networkControl;
    ConnectionInfo* source = SourceReference >= MasterLink ? Connection(SourceReference) : nullptr;

    if (command.ObjectIs("LOG")) {
        if (!(command.ArgumentIs(0, "CURRENTITEMS") || command.ArgumentIs(0, "CURRENTITEM"))) {
            return false; // answers to this system's own questions
        }
        const bool fromOwnMaster =
            (SourceReference == MasterLink && settings.MasterMode() == cNetworkControl::MasterNetwork) ||
            (SourceReference == StationPlayout &&
             settings.MasterMode() == cNetworkControl::MasterStationPlayout);
        if (!fromOwnMaster) {
            twGeneral::DebugLog(
                "ProcessSetCommand: now-playing items ignored, not from this system's master: " + strMessage,
                10, 0);
            return false;
        }
        m_remote.Send(strMessage + "\r\n", AllConnections, SourceReference);
        if (Splits != nullptr) {
            Splits->SetCurrentKVTItems(command.ArgumentsText());
        }
        return false;
    }

    if (command.ObjectIs("SPLITS")) {
        if (!command.ArgumentIs(0, "COUNTALL")) {
            return false;
        }
        if (source != nullptr && command.HasArgument(2)) {
            const std::optional<int16_t> splitsBehind = cCommandLine::Number(command.Argument(1));
            const std::optional<int16_t> slavesBehind = cCommandLine::Number(command.Argument(2));
            if (splitsBehind && slavesBehind) {
                source->SplitsBehind = *splitsBehind;
                source->SlavesBehind = *slavesBehind;
            }
        }
        SendSlaveInfoToMaster();
        RefreshStatusBar();
        return false;
    }

    if (command.ObjectIs("SLAVES")) {
        // The list is only believed from a peer that greeted as one of this system's kind.
        if (!command.ArgumentIs(0, "GUIDS") || source == nullptr || source->ProtocolVersion == 0) {
            return false;
        }
        const std::string ownGUID = Settings != nullptr ? Settings->GUID : "";
        if (!ownGUID.empty() && twGeneral::FindNoCase(command.Argument(1), ownGUID) != std::string::npos) {
            // Only our own master's instance, connected back as a slave, closes a loop; anyone
            // else naming our GUID (it is in our greeting, and the master's GUID is in the
            // master's) would stop every network command.
            if (!IsOwnMastersPeer(SourceReference)) {
                twGeneral::DebugLog(
                    "SET SLAVES GUIDS: " + SourceTag(SourceReference) +
                        " listed this system's GUID but is not its master; the list is refused",
                    5, 0);
                return false;
            }
            source->SlaveGUIDs = command.Argument(1);
            NetworkLoopDetected(SourceReference);
        } else {
            source->SlaveGUIDs = command.Argument(1);
            SendSlaveInfoToMaster();
        }
        return false;
    }
    return false;
}

// ---- The network loop and the warnings remote input raises ----

bool cNetworkManager::IsOwnMastersPeer(int32_t SourceReference) const {
    const std::string masterGUID = GetConnection(MasterLink).GUID;
    const ConnectionInfo source = GetConnection(SourceReference);
    if (masterGUID.empty() || !GeneralHelper::SameTextNoCase(source.GUID, masterGUID)) {
        return false;
    }
    // A GUID is only a claim; the master link's peer is where the link is connected. Its
    // instance connects back from another port than the one it listens on, so the address
    // is what the two connections share.
    const std::string masterAddress = m_remote.ConnectionAddress(MasterLink);
    return !masterAddress.empty() &&
           (SourceReference == MasterLink || m_remote.ConnectionAddress(SourceReference) == masterAddress);
}

void cNetworkManager::LoopSourceEnded(int32_t SourceReference) {
    if (!LoopDetected || m_loopSource == 0 ||
        (SourceReference != m_loopSource && SourceReference != MasterLink)) {
        return;
    }
    LoopDetected = false;
    m_loopSource = 0;
    if (ShowLoopPanel) {
        ShowLoopPanel(false);
    }
    ForgetWarning(kLoopWarningCause);
    twGeneral::DebugLog("Network loop: the connection that showed it has ended; network commands are taken "
                        "again",
                        5, 0);
}

void cNetworkManager::NetworkLoopDetected(int32_t SourceReference) {
    const bool newState = !LoopDetected;
    LoopDetected = true;
    m_loopSource = SourceReference;
    if (ShowLoopPanel) {
        ShowLoopPanel(true);
    }
    if (newState) {
        // Each loop state is shown once; the previous state ended with a re-initialisation.
        ForgetWarning(kLoopWarningCause);
    }
    const ConnectionInfo record = GetConnection(SourceReference);
    WarnOperator(
        kLoopWarningCause,
        "A 'Lumora Network Loop' has been detected:\n\n Network Slave '" + record.HostName +
            "' is attempting to connect as a Slave but this computer already has a connection to it "
            "either directly on indirectly as this computers Master.\n\nALL Network Commands (except "
            "those from Network Director) will now be discarded, and no Commands will be sent out "
            "until the settings are altered to resolve the loop.");
}

void cNetworkManager::WarnOperator(const std::string& cause, const std::string& message) {
    // A peer's line raises these on a machine nobody may be watching: the record is always
    // written, a peer repeating the line never piles up notices, and the notice holds up
    // neither the link whose line raised it nor the break it may be about to play.
    twGeneral::DebugLog(message, 5, 0);
    AddToCommLog("Warning: " + message);
    if (!m_reportedFailures.insert("warning|" + cause).second) {
        return;
    }
    MessageService::Notice(message, MessageService::Icon::Exclamation, "network|" + cause, AppInfo::Title());
}

void cNetworkManager::ForgetWarning(const std::string& cause) {
    m_reportedFailures.erase("warning|" + cause);
}
