// cNetworkManager: opening and closing the links by the settings, the connection table with
// its counts, and the events of the master/slave socket other than received data.
#include "network/cNetworkManager.h"

#include "network/SlicedAnswer.h"

#include "coordinator/cSplits.h"
#include "foundation/twGeneral.h"
#include "network/INetworkMainWindow.h"
#include "network/SlicedAnswer.h"
#include "network/cMonitorPort.h"
#include "network/cNetworkControl.h"
#include "network/cSerialMasterLink.h"
#include "platform/AppInfo.h"
#include "platform/GeneralHelper.h"
#include "platform/SystemInfoHelper.h"

#include <algorithm>

namespace {

// The caller may pass a table size less one, and that is -1 once CloseLinks has emptied the table,
// so the low end is held at 0. The high end is held at 32767, the largest int16_t: a total of
// 40000 comes back as 32767 rather than wrapping to a negative number.
int16_t ClampedCount(int32_t count) {
    return static_cast<int16_t>(std::clamp<int32_t>(count, 0, 32767));
}

} // namespace

// Both tables start with one filler record at index 0, because 0 stands for every connection and
// is never a peer; a new table therefore reports a count of 0. The socket callbacks capture this,
// so the manager must stay at one address, which the deleted copy operations help to keep.
cNetworkManager::cNetworkManager(cNetworkControl& networkControl)
    : m_networkControl(networkControl), m_connections(1), m_monitorConnections(1) {
    m_remote.Connected = [this] { twCommRemote_Connected(); };
    m_remote.Closed = [this] { twCommRemote_Closed(); };
    m_remote.StateChanged = [this] { twCommRemote_StateChanged(); };
    // A lost link only refreshes the status bar here. Dropping answers, ending a loop warning and
    // forgetting the master's protocol are left to twCommRemote_Closed.
    m_remote.ConnectionLost = [this] { twCommRemote_StateChanged(); };
    m_remote.ConnectionOpened = [this](int32_t ordinal, const std::string& remoteHost) {
        twCommRemote_ConnectionOpened(ordinal, remoteHost);
    };
    m_remote.ConnectionClosed = [this](int32_t ordinal) { twCommRemote_ConnectionClosed(ordinal); };
    m_remote.DataArrival = [this](const std::string& text, int32_t index) {
        twCommRemote_DataArrival(text, index);
    };
    WireStationPlayoutLink();
    m_serialMasterLink = std::make_unique<cSerialMasterLink>(*this);
    m_monitorPort = std::make_unique<cMonitorPort>(*this);
}

// The flag is turned off before any member is destroyed. Code that holds its own copy of the
// shared pointer can still read it afterwards and learn that the manager must no longer be
// touched.
cNetworkManager::~cNetworkManager() {
    *m_life = false;
}

// ---- Links ----

void cNetworkManager::CloseLinks() {
    // Pending answers of every connection go first, while the table and the sockets they refer to
    // still exist.
    DropPendingAnswers(0);
    m_netControl.StopServer();
    if (m_remote.IsActive()) {
        m_remote.Disconnect();
    }
    m_remote.StopListening();
    m_remote.CloseAll();
    m_netControl.CloseServer();
    if (m_serial.IsListening()) {
        m_serial.StopListening();
    }
    if (m_serial.IsActive()) {
        m_serial.Disconnect();
    }
    m_serial.CloseAll();
    // The tables are emptied last, because a close event handled during the steps above grows the
    // connection table again and writes to it. They end at size 0, without the filler record;
    // HasConnection then refuses every index and GrowConnections builds the table anew when
    // needed.
    m_connections.clear();
    m_monitorConnections.clear();
}

// The trace levels of the serial and monitor sockets are set only here, so calling
// InitialiseNetworkSockets by itself leaves them as they were.
bool cNetworkManager::LoadSettings() {
    m_serial.DebugLevel = GeneralHelper::DebugLevel();
    m_monitor.DebugLevel = GeneralHelper::DebugLevel();
    const bool result = InitialiseNetworkSockets();
    if (result) {
        SendSlaveInfoToMaster();
    }
    return result;
}

bool cNetworkManager::InitialiseNetworkSockets() {
    // The switch is looked for anywhere in the command line, letter case aside. The return comes
    // before any state is reset, so the loop flag and the links stay exactly as they are.
    if (twGeneral::FindNoCase(GeneralHelper::CommandLine(), "/NONETWORK") != std::string::npos) {
        twGeneral::DebugLog("InitialiseNetworkSockets: /NONETWORK, no link is opened or closed", 10, 0);
        return true;
    }
    cNetworkControl& settings = m_networkControl;
    m_remote.DebugLevel = GeneralHelper::DebugLevel();
    // What was learnt from the old master and the old links is forgotten before new ones open; the
    // next master has to greet before it counts as a version 4 master again.
    m_masterUsesXML = false;
    LoopDetected = false;
    m_loopSource = 0;
    if (ShowLoopPanel) {
        ShowLoopPanel(false);
    }

    // The limits are set before any listener opens below, so the first peer to arrive already
    // meets the new values.
    for (uComm3* link : {&m_remote, &m_monitor, &m_serial}) {
        link->MaxConnectionsPerHost = settings.MaxConnectionsPerHost;
        link->MaxConnections = settings.MaxConnections;
    }
    m_netControl.MaxConnectionsPerHost = settings.MaxConnectionsPerHost;
    m_netControl.MaxConnections = settings.MaxConnections;
    // These two links go down whatever the master mode is, so a serial link does not outlive a
    // change to another mode. The master/slave socket is left out because it also carries the
    // accepted slaves; only its master side is disconnected, inside the cases below.
    for (uComm3* link : {&m_monitor, &m_serial}) {
        if (link->IsActive()) {
            link->Disconnect();
        }
        if (link->IsListening()) {
            link->StopListening();
        }
    }

    // Each of the four named modes takes down the other modes' master links before opening its
    // own, so a change of mode does not leave two masters connected. Any other value leaves the
    // master/slave socket and the control server untouched.
    switch (settings.MasterMode()) {
    case cNetworkControl::MasterNone:
        if (m_remote.IsActive()) {
            m_remote.Disconnect();
        }
        m_netControl.StopServer();
        m_netControl.CloseServer();
        break;
    case cNetworkControl::MasterStationPlayout: {
        if (m_remote.IsActive()) {
            m_remote.Disconnect();
        }
        if (m_netControl.HostApplication.empty()) {
            m_netControl.HostApplication = AppInfo::ExeName();
        }
        m_netControl.AllowedHosts = settings.LumoraControlAllowedHosts;
        m_netControl.DebugLevel = GeneralHelper::DebugLevel();
        const std::string context = "opening the connection that allows Lumora to connect";
        if (m_netControl.StartListening(settings.MasterLumoraControlPort)) {
            LinkOpened(context);
        } else {
            ReportLinkFailure(context, m_netControl.LastErrorNumber(), m_netControl.LastErrorText());
        }
        break;
    }
    case cNetworkControl::MasterNetwork: {
        m_netControl.StopServer();
        m_netControl.CloseServer();
        if (m_remote.IsActive()) {
            m_remote.Disconnect();
        }
        // A blank address, or one that names this computer, opens nothing and reports nothing: a
        // system set as its own master simply has no master link.
        const std::string address = twGeneral::TrimBlanks(settings.MasterAddress);
        if (!address.empty() && !IsThisComputer(address)) {
            m_remote.RemoteHost = MasterRemoteHost();
            // The address is part of the context, so a failure at a newly set address counts as a
            // new cause for ReportLinkFailure and is shown even if the old address failed the same
            // way.
            const std::string context =
                "opening the connection to the Lumora Network Master on '" + settings.MasterAddress + "'";
            if (m_remote.Connect()) {
                LinkOpened(context);
            } else {
                ReportLinkFailure(context, m_remote.LastErrorNumber(), m_remote.LastErrorText());
            }
        }
        break;
    }
    case cNetworkControl::MasterSerial:
        if (m_remote.IsActive()) {
            m_remote.Disconnect();
        }
        m_netControl.StopServer();
        m_netControl.CloseServer();
        OpenSerialMasterLink();
        break;
    default:
        break;
    }

    // The monitor listener hangs on the serial switch as well as on its own port, but not on the
    // master mode. It was stopped above, so turning either setting off leaves it closed.
    if (settings.SerialEnabled && settings.SerialMonitorPort >= 1) {
        m_monitor.Port = settings.SerialMonitorPort;
        const std::string context = "opening the Monitor control port";
        if (m_monitor.Listen()) {
            LinkOpened(context);
            if (SendSlaveStatusToRCS) {
                SendSlaveStatusToRCS(0);
            }
        } else {
            ReportLinkFailure(context, m_monitor.LastErrorNumber(), m_monitor.LastErrorText());
        }
    }

    m_remote.Port = settings.SlaveConnectionPort;
    // Starting from true means that a listener switched off by the settings passes for opened
    // below. LinkOpened then forgets its earlier failures, and they are shown afresh if slaves are
    // allowed again later.
    bool slaveListenerOpened = true;
    if (settings.AllowSlaveConnections) {
        slaveListenerOpened = m_remote.Listen();
    } else {
        m_remote.StopListening();
    }

    SendNetMasterInfo(AllConnections);
    const std::string slaveContext = "opening the connection that allows Network Slaves to connect";
    if (slaveListenerOpened) {
        LinkOpened(slaveContext);
    } else {
        ReportLinkFailure(slaveContext, m_remote.LastErrorNumber(), m_remote.LastErrorText());
    }

    RefreshStatusBar();
    // The flag is set even when no callback is wired, so a host can still learn from
    // PeriodicTimerEnabled that the watchdog is wanted.
    m_periodicTimerEnabled = true;
    if (EnablePeriodicTimer) {
        EnablePeriodicTimer();
    }
    // Reached even when a link failed to open; failures travel through ReportLinkFailure, not
    // through the result.
    return true;
}

bool cNetworkManager::IsThisComputer(const std::string& address) {
    const std::string text = twGeneral::TrimBlanks(address);
    for (const std::string& name : {std::string("127.0.0.1"), std::string("localhost"),
                                    SystemInfoHelper::ComputerName(), SystemInfoHelper::FullComputerName()}) {
        if (GeneralHelper::SameTextNoCase(text, name)) {
            return true;
        }
    }
    return false;
}

// Any colon counts as a port already given: "studio1" becomes "studio1:6931", while "studio1:7000"
// is returned as it is. A blank address would become ":6931", so the caller tests for one first.
std::string cNetworkManager::MasterRemoteHost() const {
    const std::string address = twGeneral::TrimBlanks(m_networkControl.MasterAddress);
    if (address.find(':') == std::string::npos) {
        return address + ":" + DefaultMasterPort;
    }
    return address;
}

// The key is the context, a bar and the error number. Inserting it a second time fails, which
// marks the notice as already shown; the same link failing with a different number makes a new key
// and is shown.
void cNetworkManager::ReportLinkFailure(const std::string& context, int32_t errorNumber,
                                        const std::string& errorText) {
    // Peers can make the links re-open (a configuration command, a monitor's request, the
    // serial watchdog), so the failure is a notice that holds up none of them, shown once
    // until the link opens again; the trace keeps every occurrence.
    const bool shownBefore =
        !m_reportedFailures.insert(context + "|" + GeneralHelper::LongToText(errorNumber)).second;
    twGeneral::NoticeProblem(context, errorText, shownBefore);
}

// Forgets every error number stored for this context. The bar closes the prefix, so a context that
// is merely the beginning of a longer one does not clear the longer one's entries. Erasing yields
// the next iterator, which keeps the loop valid.
void cNetworkManager::LinkOpened(const std::string& context) {
    const std::string prefix = context + "|";
    for (auto it = m_reportedFailures.begin(); it != m_reportedFailures.end();) {
        it = it->compare(0, prefix.size(), prefix) == 0 ? m_reportedFailures.erase(it) : std::next(it);
    }
}

void cNetworkManager::RefreshStatusBar() {
    if (MainWindow != nullptr) {
        MainWindow->UpdateNetMasterCaption();
    }
}

// ---- The connection table ----

void cNetworkManager::GrowConnections(int32_t Index) {
    // The sign is tested before the cast, since -1 (the station playout) would turn into a huge
    // size. Index 3 in a table of one record resizes it to four. Growth may move the records, so
    // pointers and references taken earlier must not be used after it.
    if (Index >= 0 && static_cast<std::size_t>(Index) >= m_connections.size()) {
        m_connections.resize(static_cast<std::size_t>(Index) + 1);
    }
}

bool cNetworkManager::HasConnection(int32_t Index) const {
    return Index >= 1 && static_cast<std::size_t>(Index) < m_connections.size();
}

// Counting starts at index 3, so the master's own splits are left out. A name in the greeting is
// enough here, even with protocol version 0, unlike in GetNumberSlavesConnected. With 2 own splits
// and peers reporting 3 and 4, the result is 9, or 7 without the own ones.
int16_t cNetworkManager::GetNumberSplitsConnected(bool IncludeOwn) const {
    int32_t count = IncludeOwn && Splits != nullptr ? Splits->NumberSplits() : 0;
    for (std::size_t i = 3; i < m_connections.size(); ++i) {
        if (!m_connections[i].AppName.empty()) {
            count += m_connections[i].SplitsBehind;
        }
    }
    return ClampedCount(count);
}

// A peer counts for itself and for the slaves it reports: one with 2 slaves behind it and one with
// none give 3 + 1 = 4.
int16_t cNetworkManager::GetNumberSlavesConnected() const {
    int32_t count = 0;
    for (std::size_t i = 3; i < m_connections.size(); ++i) {
        const ConnectionInfo& record = m_connections[i];
        if (!record.AppName.empty() && record.ProtocolVersion != 0) {
            count += 1 + record.SlavesBehind;
        }
    }
    return ClampedCount(count);
}

// One is taken off for the filler at index 0. Records of closed connections are blanked but stay
// in the table, so this is an upper bound for a loop over indices, not the number of open links.
int16_t cNetworkManager::GetConnectionCount() const {
    return ClampedCount(static_cast<int32_t>(m_connections.size()) - 1);
}

ConnectionInfo cNetworkManager::GetConnection(int32_t Index) const {
    return HasConnection(Index) ? m_connections[static_cast<std::size_t>(Index)] : ConnectionInfo{};
}

ConnectionInfo* cNetworkManager::Connection(int32_t Index) {
    return HasConnection(Index) ? &m_connections[static_cast<std::size_t>(Index)] : nullptr;
}

// A negative index is taken as 0, so there is always a record to return. The reference holds only
// until a higher index makes the table grow.
ConnectionInfo& cNetworkManager::MonitorConnection(int32_t Index) {
    const std::size_t index = static_cast<std::size_t>(std::max<int32_t>(Index, 0));
    if (index >= m_monitorConnections.size()) {
        m_monitorConnections.resize(index + 1);
    }
    return m_monitorConnections[index];
}

int16_t cNetworkManager::GetMonitorConnectionCount() const {
    return ClampedCount(static_cast<int32_t>(m_monitorConnections.size()) - 1);
}

// Indices below 3 are the master link and the special destinations, which are not judged by a
// greeting. An accepted index without a record counts as unidentified, so a missing entry gives no
// rights.
bool cNetworkManager::IsUnidentifiedConnection(int32_t Index) const {
    if (Index < 3) {
        return false;
    }
    if (!HasConnection(Index)) {
        return true;
    }
    const ConnectionInfo& record = m_connections[static_cast<std::size_t>(Index)];
    return record.ProtocolVersion == 0 && !record.IsNetworkDirector;
}

bool cNetworkManager::SourceMayCommand(int32_t SourceReference, const std::string& strMessage) const {
    if (!IsUnidentifiedConnection(SourceReference)) {
        return true;
    }
    int32_t position = 0;
    // Only the first word decides, in upper case and with outer blanks removed: "get log" passes
    // as GET, while "LOG CUE" from a peer that has not greeted is refused.
    const std::string verb = twGeneral::UpperCase(
        GeneralHelper::GetToken(twGeneral::TrimBlanks(strMessage), 1, " ", position, true, true));
    return verb == "?" || verb == "GET" || verb == "REQUEST";
}

std::string cNetworkManager::HostText(int32_t Index) const {
    const std::string host =
        HasConnection(Index) ? m_connections[static_cast<std::size_t>(Index)].HostName : "";
    if (!host.empty()) {
        return host;
    }
    // Zeros are put in front up to three characters: 2 becomes "002", 12 becomes "012", and 1234
    // stays as it is.
    std::string number = GeneralHelper::LongToText(Index);
    if (number.size() < 3) {
        number.insert(0, 3 - number.size(), '0');
    }
    return number;
}

std::string cNetworkManager::SourceTag(int32_t Index) const {
    return "[F:" + HostText(Index) + "]";
}

// ---- Events of the master/slave socket ----

void cNetworkManager::twCommRemote_Connected() {
    // A new link's text never continues a line the old link left unfinished.
    GrowConnections(MasterLink);
    m_connections[MasterLink].ReceiveBuffer.Clear();
    // The greeting goes first because a peer running this same code lets a connection only ask
    // questions until it has greeted; the SET line sent by SendNetMasterInfo below would otherwise
    // be refused.
    SendMessageToNetwork(GreetingLine(), MasterLink, true);
    SendMessageToNetwork("GET LOG CURRENTITEMS", MasterLink, true);
    RefreshStatusBar();
    if (SendSlaveStatusToRCS) {
        SendSlaveStatusToRCS(0);
    }
    SendNetMasterInfo(AllConnections);
}

// An answer still being worked out for the old master must not reach the next one, and a loop
// revealed by this link ends with it.
void cNetworkManager::twCommRemote_Closed() {
    DropPendingAnswers(MasterLink);
    LoopSourceEnded(MasterLink);
    m_masterUsesXML = false;
    RefreshStatusBar();
}

void cNetworkManager::twCommRemote_StateChanged() {
    RefreshStatusBar();
}

void cNetworkManager::twCommRemote_ConnectionOpened(int32_t ordinal, const std::string& RemoteHost) {
    // The socket numbers accepted connections from 1, while the table keeps 2 for the master:
    // ordinal 1 is index 3.
    const int32_t index = ordinal + 2;
    GrowConnections(index);
    // An index may have been used before, so the whole record is replaced; otherwise a newcomer
    // would inherit the name, GUID and rights of the earlier peer.
    m_connections[static_cast<std::size_t>(index)] = ConnectionInfo{};
    m_connections[static_cast<std::size_t>(index)].HostName = RemoteHost;

    // Slave rights reach upward to the master: an empty list lets no remote host in.
    if (!uComm3::AddressInList(RemoteHost, m_networkControl.SlaveAllowedHosts)) {
        AddToCommLog("NewCon:[I:" + RemoteHost + "]:Refused, not one of the SlaveAllowedHosts");
        m_remote.CloseConnection(index);
        // A refused host gets neither the greeting nor the word about who the master is.
        return;
    }

    SendMessageToNetwork(GreetingLine(), index, true);
    AddToCommLog("NewCon:[I:" + HostText(index) + "]");
    RefreshStatusBar();
    SendNetMasterInfo(index);
}

void cNetworkManager::twCommRemote_ConnectionClosed(int32_t ordinal) {
    const int32_t index = ordinal + 2;
    DropPendingAnswers(index);
    LoopSourceEnded(index);
    GrowConnections(index);
    ConnectionInfo& record = m_connections[static_cast<std::size_t>(index)];
    // Both facts are read before the record is blanked, because the totals sent below are counted
    // from the table and must no longer include this peer.
    const bool wasIdentified = record.ProtocolVersion != 0;
    const bool hadPeersBehind = record.SlavesBehind > 0 || record.SplitsBehind > 0;
    // This is the last use of the reference; the sends and notifications below are free to change
    // the table.
    record = ConnectionInfo{};

    if (hadPeersBehind) {
        SendSlaveInfoToMaster();
    }
    // Reports that the last identified slave has gone. A connection that was refused or never
    // greeted has protocol version 0 and raises nothing here.
    if (wasIdentified && GetNumberSlavesConnected() == 0) {
        SendMessageToMaster("CG EDITED");
        if (Splits != nullptr) {
            Splits->NotifyMasterBreaksChanged(0);
        }
    }
    RefreshStatusBar();
}

// ---- The serial master link ----

bool cNetworkManager::OpenSerialMasterLink() {
    const cNetworkControl& settings = m_networkControl;
    if (settings.MasterMode() != cNetworkControl::MasterSerial || !settings.SerialEnabled) {
        // Not being asked to open counts as success, so callers can tell it from a failed attempt.
        return true;
    }
    bool attempted = false;
    bool opened = false;
    // Each mode needs its own setting: a remote address for the client, a port of 1 or more for
    // the listener and the COM port. Without it no attempt is made, nothing is reported and the
    // result is true.
    if (settings.SerialMode == cNetworkControl::SerialTcpClient && !settings.SerialRemoteAddress.empty()) {
        m_serial.RemoteHost = settings.SerialRemoteAddress;
        attempted = true;
        opened = m_serial.Connect();
    } else if (settings.SerialMode == cNetworkControl::SerialTcpListener && settings.SerialPortNumber >= 1) {
        m_serial.Port = settings.SerialPortNumber;
        attempted = true;
        opened = m_serial.Listen();
    } else if (settings.SerialMode == cNetworkControl::SerialComPort && settings.SerialPortNumber >= 1) {
        // The socket takes the COM port as its remote host, as plain digits: port 3 is passed as
        // "3".
        m_serial.RemoteHost = GeneralHelper::LongToText(settings.SerialPortNumber);
        m_serial.Handshaking = settings.SerialCommHandshaking;
        m_serial.CommSettings = settings.SerialCommSettings;
        attempted = true;
        opened = m_serial.Connect();
    }
    const std::string context = "opening the Serial control port";
    if (opened) {
        LinkOpened(context);
    } else if (attempted) {
        ReportLinkFailure(context, m_serial.LastErrorNumber(), m_serial.LastErrorText());
    }
    return opened || !attempted;
}

bool cNetworkManager::ReopenSerialMasterLink() {
    // Both states are checked because the link may have been opened as a client or COM port, or as
    // a listener, and the settings may have changed mode since.
    if (m_serial.IsActive()) {
        m_serial.Disconnect();
    }
    if (m_serial.IsListening()) {
        m_serial.StopListening();
    }
    const bool result = OpenSerialMasterLink();
    RefreshStatusBar();
    return result;
}

void cNetworkManager::tmrPeriodic_Timer() {
    m_serialMasterLink->tmrPeriodic_Timer();
}
