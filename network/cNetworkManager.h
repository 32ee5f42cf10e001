// The network manager: every network link of the system opened and closed to match the
// network settings (the station-playout control server, the master/slave socket that is at
// once the link to a network master and the listener slaves connect to, the serial master link
// and the RCS monitor listener), the table of connections with each peer's identity, the line
// layer of the master/slave protocol with the greeting and the identification of peers, the
// lines sent to the master, the slaves and the station playout, and the communication log.
// The network manager window hosts the one instance; the coordinator reaches it through
// INetworkServices.
//
// Connection indices are those of the socket component: 2 the network master link, 3 and up
// the accepted connections; -1 stands for the station playout link and 0 for every connection.
#pragma once

#include "foundation/INetworkServices.h"
#include "network/ConnectionInfo.h"
#include "network/cCommLogText.h"
#include "platform/uComm3.h"
#include "platform/uNetControlServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class cMonitorPort;
class cNetworkControl;
class cSerialMasterLink;
class INetworkMainWindow;

class cNetworkManager : public INetworkServices {
public:
    // The slave port a master address without a port is connected on.
    static constexpr const char* DefaultMasterPort = "6931";
    // Destinations of SendMessageToNetwork besides a connection index.
    static constexpr int32_t StationPlayout = -1;
    static constexpr int32_t AllConnections = 0;
    static constexpr int32_t MasterLink = 2;

    explicit cNetworkManager(cNetworkControl& networkControl);
    ~cNetworkManager() override;
    cNetworkManager(const cNetworkManager&) = delete;
    cNetworkManager& operator=(const cNetworkManager&) = delete;

    // ---- Wiring ----

    // The main window's status bar; null until wired.
    INetworkMainWindow* MainWindow = nullptr;
    // The command interpreter: takes one command line from a source and says whether it was
    // accepted (False gets the sender "+FAIL " + the line). Unset, every command is refused.
    using Interpreter = std::function<bool(const std::string& MessageReference, const std::string& strMessage,
                                           bool silentMode, int32_t SourceReference, bool FailNotification)>;
    Interpreter CommandInterpreter;
    // Sends the slave status to a monitor connection (0 every one); raised when the monitor
    // listener opens and when the master link comes up. Unset, nothing is sent.
    std::function<void(int32_t destination)> SendSlaveStatusToRCS;

    // ---- Events for the window that hosts the manager ----

    // A line was added to the communication log's window text: the line as added, and
    // whether the text was shortened before (a view then shows the whole text anew). The
    // window comes to the front when it is visible.
    std::function<void(const std::string& line, bool textShortened)> CommLogLineAdded;
    // The loop banner is to be shown or hidden.
    std::function<void(bool shown)> ShowLoopPanel;
    // The 2-second serial watchdog timer is to run.
    std::function<void()> EnablePeriodicTimer;

    // ---- Public state ----

    // A network loop was found; while set nothing is sent to the master. Cleared by every
    // re-initialisation of the links.
    bool LoopDetected = false;
    // The network master at index 2 greeted as a version 4 network master.
    bool MasterUsesXML() const override { return m_masterUsesXML; }
    // The watchdog timer was enabled by an initialisation of the links.
    bool PeriodicTimerEnabled() const { return m_periodicTimerEnabled; }

    // The components, for the window that hosts them and the parsers of the serial links.
    uComm3& twCommRemote() { return m_remote; }
    uComm3& twcommSerial() { return m_serial; }
    uComm3& twCommMonitor() { return m_monitor; }
    uNetControlServer& lumNetControl() { return m_netControl; }
    cNetworkControl& NetworkControl() { return m_networkControl; }

    // ---- Links ----

    // Sets the serial and monitor sockets' trace level, opens the links and, when that
    // succeeds, reports this computer's splits and slaves to the master. The result of
    // InitialiseNetworkSockets.
    bool LoadSettings();
    // Closes and opens the links to match the settings: the master link, control server or
    // serial link by the master mode, the monitor listener, the slave listener; then tells
    // every connection who the master is. Accepted connections stay open. A link that cannot
    // be opened is traced every time and reported to the operator once for each cause until
    // it opens again. Always True; nothing at all is done with "/NONETWORK" on the command line.
    bool InitialiseNetworkSockets();
    // True when the address names this computer as a whole text, letter case aside:
    // "127.0.0.1", "localhost", or its short or full name. "127.0.0.1:7000" is a master on
    // this computer at another port, not this computer.
    static bool IsThisComputer(const std::string& address);

    // ---- The connection table ----

    // This computer's splits (with IncludeOwn) plus the splits every peer that greeted
    // reported behind it.
    int16_t GetNumberSplitsConnected(bool IncludeOwn) const;
    // For each connection whose peer greeted with a known name: one plus its slaves.
    int16_t GetNumberSlavesConnected() const;
    // The highest index of the table.
    int16_t GetConnectionCount() const;
    // A copy of the record, or an empty one for an index outside 1..GetConnectionCount.
    ConnectionInfo GetConnection(int32_t Index) const;
    // The record itself, for the command interpreter's reports of counts and GUIDs; null
    // outside 1..GetConnectionCount. Valid until the table grows, at the next connection.
    ConnectionInfo* Connection(int32_t Index);
    // The record of a monitor connection, the table grown to hold it.
    ConnectionInfo& MonitorConnection(int32_t Index);
    int16_t GetMonitorConnectionCount() const;

    // A connection at index 3 and up whose peer has not greeted with a known name (protocol
    // version 0 and not a network director). It has no slave rights.
    bool IsUnidentifiedConnection(int32_t Index) const;
    // Whether a command line from the source may be obeyed or relayed as far as the peer's
    // identity goes: an unidentified connection may only ask ("?", GET and REQUEST); every
    // other source is left to the permission settings.
    bool SourceMayCommand(int32_t SourceReference, const std::string& strMessage) const;
    // "[F:" + the connection's host name + "]", or the index with at least three digits
    // while the host name is empty ("[F:002]" for the master link).
    std::string SourceTag(int32_t Index) const;
    // "+Connected AppName="..." Version="..." GUID="..."": the greeting this side sends.
    static std::string GreetingLine();

    // ---- The line layer ----

    // Hands one command line to the command interpreter. Without one the line is refused.
    bool ProcessMessage(const std::string& MessageReference, const std::string& strMessage, bool silentMode,
                        int32_t SourceReference, bool FailNotification);

    // ---- Sending ----

    // Sends a line to a destination (-1 the station playout, 0 every connection, 2 the master
    // link, 3 and up that connection; CR LF added on the socket), written to the communication
    // log when AddToLog. Always True: whether the destination is connected is not checked.
    bool SendMessageToNetwork(const std::string& strMessage, int32_t Destination, bool AddToLog);
    bool SendMessageToMaster(const std::string& strMessage) override;
    // "SET SPLITS COUNTALL," with the splits and slaves here and behind, to the master and to
    // every network director; then "SET SLAVES GUIDS," with the peers' GUIDs to the master.
    void SendSlaveInfoToMaster();
    // "SET SYS NM," + the master mode and where the master is, to the destination.
    bool SendNetMasterInfo(int32_t Destination);
    bool SendLogPlayerStatusXMLToMaster() override;
    bool SendCGPlayerStatusXMLToMaster(int16_t player) override;
    bool SendLogPlayerStatusXML(int32_t Destination);
    bool SendCGPlayerStatusXML(int16_t Player, int32_t Destination);
    void SendKill() override;
    void SendBreakReCue() override;
    void SendCGDumpAll() override;
    void SendBreakPlay(const SDate& breakDate) override;
    void SendBreakDump(const SDate& breakDate) override;

    // ---- The communication log ----

    // Writes the message to the application log under "COMMLog" (to the trace log before the
    // coordinator exists), escaped, and adds it with the time of day to the window text.
    void AddToCommLog(const std::string& RawMessage) override;
    const std::string& CommLogText() const { return m_commLog.Text(); }

    // ---- The serial master link and the RCS monitor port ----

    // The serial link's data handling and the monitor port's; they handle the events of
    // twcommSerial and twCommMonitor.
    cSerialMasterLink& SerialMasterLink() { return *m_serialMasterLink; }
    cMonitorPort& MonitorPort() { return *m_monitorPort; }
    // The 2-second serial watchdog's tick.
    void tmrPeriodic_Timer();
    // Closes the serial master link and opens it again by the settings, leaving every other
    // link as it is. A link that cannot be opened is traced and reported as by
    // InitialiseNetworkSockets. False when it was to open and did not.
    bool ReopenSerialMasterLink();

private:
    // ---- Events of the master/slave socket ----
    void twCommRemote_Connected();
    void twCommRemote_Closed();
    void twCommRemote_StateChanged();
    void twCommRemote_ConnectionOpened(int32_t ordinal, const std::string& RemoteHost);
    void twCommRemote_ConnectionClosed(int32_t ordinal);
    void twCommRemote_DataArrival(const std::string& Text, int32_t Index);

    // Handles one complete line of connection Index.
    void HandleLine(int32_t Index, const std::string& line);
    // Takes the peer's identity from its "+Connected" line.
    void IdentifyPeer(int32_t Index, const std::string& line);
    // Closes the other connections at 3 and up that greeted with this GUID; how many.
    int32_t CloseConnectionsWithGUID(int32_t Index, const std::string& guid);

    // Grows the table to hold the index (never shrinks it).
    void GrowConnections(int32_t Index);
    bool HasConnection(int32_t Index) const;
    // The connection's host name, or its index with at least three digits while it has none.
    std::string HostText(int32_t Index) const;
    // The master address with the default port appended when it holds none.
    std::string MasterRemoteHost() const;
    void RefreshStatusBar();
    // Traces the failure every time and shows it once for each link and cause; a link that
    // opened forgets the causes reported for it.
    void ReportLinkFailure(const std::string& context, int32_t errorNumber, const std::string& errorText);
    void LinkOpened(const std::string& context);
    void SendToAll(const std::string& line);

    cNetworkControl& m_networkControl;
    std::vector<ConnectionInfo> m_connections;
    std::vector<ConnectionInfo> m_monitorConnections;
    cCommLogText m_commLog;
    bool m_masterUsesXML = false;
    bool m_periodicTimerEnabled = false;
    // "context|error number" of each failure already shown to the operator.
    std::set<std::string> m_reportedFailures;
    // Expires when the manager is destroyed, which a command handled in a socket event may
    // cause; the line loop stops then.
    std::shared_ptr<bool> m_life = std::make_shared<bool>(true);
    // Last, so they go first: nothing they do on the way out finds the table gone.
    uComm3 m_remote;
    uComm3 m_serial;
    uComm3 m_monitor;
    uNetControlServer m_netControl;

    // ---- The serial master link and the RCS monitor port ----

    // Opens the serial master link by the settings (master mode 3 with serial control on);
    // False when it was to open and did not.
    bool OpenSerialMasterLink();
    // After the components, so they go before them and unwire their events first.
    std::unique_ptr<cSerialMasterLink> m_serialMasterLink;
    std::unique_ptr<cMonitorPort> m_monitorPort;
};
