// cNetworkManager: the lines this system sends: to one destination, to the master of the
// master mode, the reports of the slaves and of the master link, the player status for a
// version 4 master, and the commands every connection gets before this system acts itself.
#include "network/cNetworkManager.h"

#include "coordinator/cSplits.h"
#include "foundation/twGeneral.h"
#include "network/cNetworkControl.h"
#include "platform/GeneralHelper.h"

// Takes a copy of the text, because the other overload changes its argument. The explicit
// std::string temporary is what selects that overload; passing strMessage itself would call this
// one again without end.
bool cNetworkManager::SendMessageToNetwork(const std::string& strMessage, int32_t Destination,
                                           bool AddToLog) {
    return SendMessageToNetwork(std::string(strMessage), Destination, AddToLog);
}

// Uses up its text: the line end is added to it in place, so a caller that moves a string in must
// not read it afterwards. The result is true on every path, also when the connection did not take
// the line, so it says nothing about delivery.
bool cNetworkManager::SendMessageToNetwork(std::string&& strMessage, int32_t Destination, bool AddToLog) {
    // An answer can run to megabytes: nothing copies it that does not have to.
    if (twGeneral::DebugLogWrites(10)) {
        twGeneral::DebugLog("Start frmNetworkManager:SendMessageToNetwork " +
                                twGeneral::TraceExcerpt(strMessage) + "," +
                                GeneralHelper::LongToText(Destination) + "," + (AddToLog ? "True" : "False"),
                            10, 1);
    }
    if (Destination == StationPlayout) {
        if (AddToLog) {
            AddToCommLog("MsgOut:[T:Lumora]:", strMessage);
        }
        // The station playout is reached through the control server and not through m_remote. Its
        // line gets no line end here, and it is logged before it is sent, without regard to how
        // the sending goes.
        m_netControl.SendCommand(strMessage);
    } else {
        std::string target;
        if (Destination == AllConnections) {
            target = "All";
        } else if (Destination == MasterLink) {
            target = m_remote.RemoteHost + "(NM)";
        } else {
            target = HostText(Destination);
        }
        // The line end goes on the text itself: a long answer is not copied for it. A line the
        // connection did not take (its peer is gone, or it is being closed) is not logged as
        // sent; one for a destination that holds no connection is, as meant.
        const bool connected = Destination == AllConnections ||
                               (Destination == MasterLink ? m_remote.IsConnected()
                                                          : !m_remote.ConnectionAddress(Destination).empty());
        // The state of the connection has been read before this point on purpose: a link that goes
        // down during Send still counts as connected, and its failed line stays out of the log.
        strMessage += "\r\n";
        const bool sent = m_remote.Send(strMessage, Destination);
        if (AddToLog && (sent || !connected)) {
            // Takes the two bytes of the line end off again, so the log holds the text as the
            // caller gave it and no second copy is needed.
            strMessage.resize(strMessage.size() - 2);
            AddToCommLog("MsgOut:[T:" + target + "]:", strMessage);
        }
    }
    twGeneral::DebugLog("Finish frmNetworkManager:SendMessageToNetwork", 10, 2);
    return true;
}

// Picks the destination from the master mode. Having no master counts as success, as there is
// nobody to tell; a mode without a case here, such as MasterSerial, gives false and nothing is
// sent.
bool cNetworkManager::SendMessageToMaster(const std::string& strMessage) {
    // Tested ahead of the mode, so these two conditions give false even where MasterNone would
    // give true.
    if (LoopDetected || Splits == nullptr) {
        return false;
    }
    switch (m_networkControl.MasterMode()) {
    case cNetworkControl::MasterNone:
        return true;
    case cNetworkControl::MasterStationPlayout:
        return SendMessageToNetwork(strMessage, StationPlayout, true);
    case cNetworkControl::MasterNetwork:
        return SendMessageToNetwork(strMessage, MasterLink, true);
    default:
        return false;
    }
}

// Reads the kind and GUID that IdentifyPeer puts in the connection records, so a peer's record has
// to be filled in before this is called, or its GUID is missing from the list. The results of the
// sends are not used: the reports to the directors go out even when the master cannot be told.
void cNetworkManager::SendSlaveInfoToMaster() {
    const std::string countLine = "SET SPLITS COUNTALL," +
                                  GeneralHelper::LongToText(GetNumberSplitsConnected(true)) + "," +
                                  GeneralHelper::LongToText(GetNumberSlavesConnected());
    SendMessageToMaster(countLine);
    std::string guids;
    // Starts behind MasterLink, so the master's own record is neither sent the count nor listed
    // among the slaves.
    for (int32_t index = MasterLink + 1; HasConnection(index); ++index) {
        const ConnectionInfo& record = m_connections[static_cast<std::size_t>(index)];
        if (!record.AppName.empty() && record.IsNetworkDirector) {
            SendMessageToNetwork(countLine, index, true);
        }
        // Only peers that greeted as one of this system's kind (from an allowed host, or they
        // would not be connected) are vouched for to the master.
        if (!record.GUID.empty() && (record.ProtocolVersion != 0 || record.IsNetworkDirector)) {
            // Each GUID is put on with a blank before it and the first blank is trimmed below:
            // peers A and B give " A B", and the line sent is "SET SLAVES GUIDS,A B".
            guids += " " + record.GUID;
        }
    }
    guids = twGeneral::TrimBlanks(guids);
    if (!guids.empty()) {
        SendMessageToMaster("SET SLAVES GUIDS," + guids);
    }
}

// The line starts with the number of the master mode, and the mode decides which fields follow. A
// mode without a case of its own sends the number alone.
bool cNetworkManager::SendNetMasterInfo(int32_t Destination) {
    const cNetworkControl& settings = m_networkControl;
    std::string line = "SET SYS NM," + GeneralHelper::LongToText(settings.MasterMode());
    switch (settings.MasterMode()) {
    case cNetworkControl::MasterStationPlayout: {
        const std::optional<NetClientDetails> client = m_netControl.ControllingClient();
        // With no client in control the two commas keep both fields in place, empty, so the
        // receiver finds the same number of fields either way.
        line += client ? "," + client->ClientName + "," + client->ClientAddress : ",,";
        break;
    }
    case cNetworkControl::MasterNetwork: {
        const std::string address = MasterRemoteHost();
        // The port is cut from the configured host text and put behind the address really
        // connected: "studio:5000" with connected address A gives the fields "studio:5000" and
        // "A:5000".
        line +=
            "," + address + "," + m_remote.ConnectedAddress() + ":" + address.substr(address.find(':') + 1);
        break;
    }
    case cNetworkControl::MasterSerial:
        // A serial master that is switched off is reported by its mode number alone, without the
        // settings it would use.
        if (!settings.SerialEnabled) {
            break;
        }
        if (settings.SerialMode == cNetworkControl::SerialTcpClient) {
            line += "," + settings.SerialRemoteAddress;
        } else if (settings.SerialMode == cNetworkControl::SerialTcpListener) {
            line += "," + GeneralHelper::LongToText(settings.SerialPortNumber);
        } else if (settings.SerialMode == cNetworkControl::SerialComPort) {
            // The port number goes out as a name, 3 as "COM3". The settings are free text and pass
            // through EscapeText before they join the comma-separated line.
            line += ",COM" + GeneralHelper::LongToText(settings.SerialPortNumber) + "," +
                    GeneralHelper::EscapeText(settings.SerialCommSettings);
        }
        break;
    default:
        break;
    }
    return SendMessageToNetwork(line, Destination, true);
}

// Chooses the destination before the status is built, so with no master the XML is never asked
// for.
bool cNetworkManager::SendLogPlayerStatusXMLToMaster() {
    switch (m_networkControl.MasterMode()) {
    case cNetworkControl::MasterNone:
        return true;
    case cNetworkControl::MasterStationPlayout:
        return SendLogPlayerStatusXML(StationPlayout);
    case cNetworkControl::MasterNetwork:
        return SendLogPlayerStatusXML(MasterLink);
    default:
        return false;
    }
}

bool cNetworkManager::SendCGPlayerStatusXMLToMaster(int16_t player) {
    switch (m_networkControl.MasterMode()) {
    case cNetworkControl::MasterNone:
        return true;
    case cNetworkControl::MasterStationPlayout:
        return SendCGPlayerStatusXML(player, StationPlayout);
    case cNetworkControl::MasterNetwork:
        return SendCGPlayerStatusXML(player, MasterLink);
    default:
        return false;
    }
}

bool cNetworkManager::SendLogPlayerStatusXML(int32_t Destination) {
    if (Splits == nullptr) {
        twGeneral::DebugLog("SendLogPlayerStatusXML: no coordinator, nothing sent", 10, 0);
        return false;
    }
    // The joined text is a temporary, so it goes to the overload that takes its text over, and a
    // long status is not copied on the way.
    return SendMessageToNetwork("SET LOG PLAYERSTATUSXML," + Splits->GetLogPlayerStatusXML(), Destination,
                                true);
}

bool cNetworkManager::SendCGPlayerStatusXML(int16_t Player, int32_t Destination) {
    if (Splits == nullptr) {
        twGeneral::DebugLog("SendCGPlayerStatusXML: no coordinator, nothing sent", 10, 0);
        return false;
    }
    return SendMessageToNetwork("SET CG PLAYERSTATUSXML," + Splits->GetCGPlayerStatusXML(Player), Destination,
                                true);
}

void cNetworkManager::SendToAll(const std::string& line) {
    SendMessageToNetwork(line, AllConnections, true);
}

void cNetworkManager::SendKill() {
    SendToAll("KILL");
}

void cNetworkManager::SendBreakReCue() {
    SendToAll("LOG RECUE");
}

void cNetworkManager::SendCGDumpAll() {
    SendToAll("CG DUMPALL");
}

void cNetworkManager::SendBreakPlay(const SDate& breakDate) {
    // With no current break there is no date to name: a slave plays its own current break.
    SendToAll(breakDate.Day > 0 ? "LOG PLAY " + twGeneral::FormatISODateTime(breakDate, true, true)
                                : "LOG PLAY");
}

// Naming the break is what protects the next one: ProcessLogCommand on the receiving side refuses
// a dump whose date is not that of its current break.
void cNetworkManager::SendBreakDump(const SDate& breakDate) {
    SendToAll("LOG DUMP " + twGeneral::FormatISODateTime(breakDate, true, true));
}

// Has the same destination as SendToAll and differs in handing back the result of the send.
bool cNetworkManager::SendMessageToSlaves(const std::string& strMessage) {
    return SendMessageToNetwork(strMessage, AllConnections, true);
}

// The load field is written out both ways, since ProcessLogCommand takes a missing one as yes. A
// false flag ends the line in ",0", and the receiver then cues the break without calling
// BreakCueInPlayers.
void cNetworkManager::SendBreakCue(const SDate& sdBreak, bool CueAudioInPlayers) {
    SendMessageToSlaves("LOG CUE " + twGeneral::FormatISODateTime(sdBreak, true, true) + "," +
                        (CueAudioInPlayers ? "1" : "0"));
}

void cNetworkManager::SendBreakDumpAll() {
    SendMessageToSlaves("LOG DUMPALL");
}

void cNetworkManager::SendCGDumpAllCued() {
    SendMessageToSlaves("CG DUMPALLCUED");
}

// The group number has to be the only field: ProcessCartGroupCommand refuses a line with more, or
// with a field that is no whole number. Group 5 goes out as "CG DUMP 5".
void cNetworkManager::SendCGDump(int16_t GroupNo) {
    SendMessageToSlaves("CG DUMP " + GeneralHelper::LongToText(GroupNo));
}

void cNetworkManager::SendCGPlay(int16_t GroupNo) {
    SendMessageToSlaves("CG PLAY " + GeneralHelper::LongToText(GroupNo));
}

void cNetworkManager::SendCGCue(int16_t GroupNo) {
    SendMessageToSlaves("CG CUE " + GeneralHelper::LongToText(GroupNo));
}
