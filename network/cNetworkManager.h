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
#include "platform/NextTurnTimer.h"
#include "platform/uComm3.h"
#include "platform/uNetControlServer.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class INetworkCommandTarget;
class INetworkMainWindow;
class cCommandLine;
class cMonitorPort;
class SlicedAnswer;
class cNetworkControl;
class cSerialMasterLink;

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
    // re-initialisation of the links and when the connection that revealed it ends.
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
    // Takes every link down for good, in this order: the control server stops serving, the
    // master/slave socket disconnects its master link (when active), stops listening and
    // closes every accepted connection, the control server closes, the serial master link
    // stops listening (when listening) or disconnects (when active) and closes the rest;
    // then both connection tables are erased. The monitor listener is left to close with the
    // manager. Whoever calls it has already stopped ConfigurationChanged from reaching here.
    void CloseLinks();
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

    // The command interpreter: logs the line, checks the loop guard and the source's rights,
    // relays it where the relay rule says and carries it out. False (not recognised, refused,
    // failed) gets the sender "+FAIL " + the line from the line layer.
    bool ProcessMessage(const std::string& MessageReference, const std::string& strMessage, bool silentMode,
                        int32_t SourceReference, bool FailNotification);

    // ---- Verb handlers, called by ProcessMessage with the whole line and its source ----

    bool ProcessConfigCommand(const std::string& strMessage, int32_t SourceReference);
    bool ProcessSetCommand(const std::string& strMessage, int32_t SourceReference);
    // The GET and REQUEST objects; ProcessMessage calls it for both verbs.
    bool ProcessGetCommand(const std::string& strMessage, int32_t SourceReference);
    bool ProcessGetCommand(const cCommandLine& command, int32_t SourceReference);
    bool ProcessGetLogCommand(const cCommandLine& command, int32_t SourceReference);
    // True for two readable dates at most a year and a day apart; otherwise traced with the
    // reason, and the question is refused.
    bool RangeIsAnswerable(const SDate& start, const SDate& end, const std::string& strMessage,
                           int32_t SourceReference);
    // True when a date is there but cannot be read (or, when one is required, is missing),
    // traced with the line: a command or question that names a date this side cannot read is
    // refused, never taken as no date.
    bool DateUnreadable(const std::string& dateText, const std::string& strMessage, int32_t SourceReference,
                        bool required = false);
    // True when the line holds more than its command reads (a field past the first `read`
    // that is not the one trailing number cCommandLine::NothingPast lets by) or one of those
    // fields is not a number read whole (`numbers` lists them), traced with the line: it is
    // refused and passed on to no one, as one with an unreadable date is.
    bool FieldsUnreadable(const cCommandLine& command, std::size_t read,
                          std::initializer_list<std::size_t> numbers, int32_t SourceReference);
    bool ProcessGetCartGroupCommand(const cCommandLine& command, int32_t SourceReference);
    // A long question's answer: sent now when it takes one piece of work (False when it is
    // refused); otherwise worked out a slice a turn of the event loop while the program plays,
    // the asking connection's further lines waiting for it (those that change what plays are
    // carried out at once, their replies kept in the order of the lines), and sent (or
    // refused) when complete; to a peer of the slave port it goes out piece by piece, no
    // faster than the peer takes it. A connection that is gone meanwhile loses its answer.
    // True when sent or on its way.
    bool AnswerInSlices(std::unique_ptr<SlicedAnswer> answer, const std::string& strMessage,
                        int32_t SourceReference);
    // How long a slice of an answer may hold the thread; its last piece of work (a day's log
    // of one split at most) may take it past that. Tests cut answers finer.
    std::chrono::nanoseconds AnswerSlice{std::chrono::milliseconds(1)};
    // Answers being worked out; the benchmarks and tests turn the event loop until none is.
    bool AnswersPending() const { return !m_pendingAnswers.empty(); }
    bool ProcessLogCommand(const std::string& strMessage, int32_t SourceReference);
    bool ProcessCartGroupCommand(const std::string& strMessage, int32_t SourceReference);

    // ---- Sending ----

    // Sends a line to a destination (-1 the station playout, 0 every connection, 2 the master
    // link, 3 and up that connection; CR LF added on the socket), written to the communication
    // log when AddToLog. Always True: whether the destination is connected is not checked.
    bool SendMessageToNetwork(const std::string& strMessage, int32_t Destination, bool AddToLog);
    bool SendMessageToNetwork(std::string&& strMessage, int32_t Destination, bool AddToLog);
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
    // The same for the line head + text, without putting a long text's line together.
    void AddToCommLog(const std::string& head, const std::string& text);
    // The same for a line of which only the start is at hand: its whole length is given.
    void AddToCommLog(const std::string& head, const std::string& textStart, std::size_t textLength);
    const std::string& CommLogText() const { return m_commLog.Text(); }

    // ---- The command interpreter's coordinator and the fixed commands ----

    // What the LOG, CG and KILL commands act on; null: the program-wide coordinator.
    INetworkCommandTarget* CommandTarget = nullptr;

    // A line to every connection, logged; True.
    bool SendMessageToSlaves(const std::string& strMessage);
    // "LOG CUE " + the break's network date text + ",1" (load the players) or ",0".
    void SendBreakCue(const SDate& sdBreak, bool CueAudioInPlayers);
    void SendBreakDumpAll();
    void SendCGDumpAllCued();
    // "CG DUMP ", "CG PLAY " and "CG CUE " + the group number.
    void SendCGDump(int16_t GroupNo);
    void SendCGPlay(int16_t GroupNo);
    void SendCGCue(int16_t GroupNo);

    // ---- The station-playout link and the warnings remote input raises ----

    // The status text the station playout asks for over the control server, each line ended
    // by CR LF.
    std::string StationPlayoutStatusText() const;
    // Whether a CFG line from the source may re-point this system's master: only its own
    // master of the current mode (the network master link in mode 2, the station playout in
    // mode 1), and only while AllowRemoteConfig is on.
    bool ConfigAllowedFrom(int32_t SourceReference) const;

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

    // Handles the complete lines waiting for connection Index; while an answer of the
    // connection is still being worked out, they wait behind it (TakeLineBehindAnswer).
    void TakeLines(int32_t Index);
    // Handles one complete line of connection Index.
    void HandleLine(int32_t Index, const std::string& line);
    // Carries out a line of the connection (StationPlayout: of the station playout's link).
    void CarryOutLine(int32_t Index, const std::string& line);

    // ---- Lines that arrive while an answer of their connection is worked out ----
    struct Reply {
        std::string Text;
        bool AddToLog = false;
    };
    struct WaitingLine {
        std::string Line;
        // Carried out on arrival (it changes what plays); its reply waits for its turn.
        bool CarriedOut = false;
        std::vector<Reply> Replies;
    };
    static std::size_t SizeOf(const WaitingLine& line);
    // An answer of the connection is being worked out, or lines wait behind one.
    bool LinesWaitBehindAnswer(int32_t Index) const;
    // A line that arrived behind an answer: one that changes what plays is carried out now,
    // its reply (a refusal) kept for its turn; any other waits. Past a bound of waiting text the
    // connection's input is held.
    void TakeLineBehindAnswer(int32_t Index, const std::string& line);
    // The connection's answer is done: the replies and lines that waited behind it go on, up
    // to the next answer that takes several turns; at most a turn's share of them (32 lines,
    // 2 ms), the rest from the next turn.
    void GoOnAfterAnswer(int32_t Index);
    // Holds or lets go the input of a connection (StationPlayout: of the station playout's
    // link), and keeps a connection whose peer has closed its side open meanwhile.
    void HoldLines(int32_t Index, bool hold);
    void KeepConnectionOpen(int32_t Index, bool keep);

    // ---- Answers worked out over several turns ----
    struct PendingAnswer {
        int32_t Index = 0;
        // The connection was open when asked: its close drops the answer.
        bool HadConnection = false;
        std::string Question;
        std::unique_ptr<SlicedAnswer> Answer;
        // The coordinator it reads: one that is replaced or gone meanwhile ends the answer.
        const void* Coordinator = nullptr;
        // The line goes out piece by piece as it is built (a peer of the slave port): the
        // pieces sent so far, and the start of the line for the communication log.
        bool InPieces = false;
        std::size_t SentCharacters = 0;
        std::string LoggedStart;
    };
    // One slice of the answers, in turn; sends those complete.
    void StepPendingAnswers();
    bool AnswerPending(int32_t Index) const;
    // The connection (2 the master link, StationPlayout the station playout's link) can still
    // be sent its answers: a peer that has only closed its sending side can.
    bool ConnectionAlive(int32_t Index) const;
    // Sends what is built of an answer that goes out piece by piece; at the end, the line end,
    // and the line is written to the communication log.
    void SendAnswerPiece(PendingAnswer& pending, std::string piece, bool last);
    // Forgets the answers of the connection and the lines waiting behind them (0: of every
    // connection).
    void DropPendingAnswers(int32_t Index);
    // Takes the peer's identity from its "+Connected" line.
    void IdentifyPeer(int32_t Index, const std::string& line);
    // Closes the other connections at 3 and up from the same host that greeted with this GUID;
    // how many. -1 when an identified connection from another host holds the GUID: the
    // newcomer is closed instead.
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
    // The connection whose GUID list revealed the loop (0 while no loop is detected).
    int32_t m_loopSource = 0;
    // "context|error number" of each failure already shown to the operator.
    std::set<std::string> m_reportedFailures;
    // Expires when the manager is destroyed, which a command handled in a socket event may
    // cause; the line loop stops then.
    std::shared_ptr<bool> m_life = std::make_shared<bool>(true);
    std::deque<PendingAnswer> m_pendingAnswers;
    NextTurnTimer m_answerTimer{[this] { StepPendingAnswers(); }};
    // The lines waiting behind each connection's answer, by connection index, and their text.
    struct WaitingLines {
        std::deque<WaitingLine> Lines;
        std::size_t Bytes = 0;
    };
    std::map<int32_t, WaitingLines> m_waitingLines;
    // Connections whose waiting lines go on from the next turn: a backlog is handled a share
    // a turn, as the socket hands it over.
    std::set<int32_t> m_linesToGoOn;

    // Last, so they go first: nothing they do on the way out finds the table gone.
    uComm3 m_remote;
    uComm3 m_serial;
    uComm3 m_monitor;
    uNetControlServer m_netControl;

    // ---- The command interpreter ----

    // The verb's row of the dispatch table carried out; the line has passed the loop guard
    // and the identity check.
    bool DispatchCommand(const cCommandLine& command, int32_t SourceReference, bool FailNotification);
    bool ProcessDisplayCommand(const cCommandLine& command, int32_t SourceReference);
    bool ProcessKillCommand(const cCommandLine& command, int32_t SourceReference);
    bool ProcessCartCommand(const cCommandLine& command, int32_t SourceReference, bool FailNotification);
    bool ProcessCartGroupRangeCommand(const cCommandLine& command, int32_t SourceReference,
                                      bool FailNotification);
    bool ProcessOtherVerb(const cCommandLine& command, int32_t SourceReference);
    // A LOG or CG object without a row: relayed when the source may give other commands
    // (never a notification), and refused.
    bool PassOnUnknownObject(const cCommandLine& command, int32_t SourceReference);
    // Whether this source may give a command of this kind: an identified peer whose kind of
    // command the settings obey. A refusal is traced.
    bool CommandPermitted(const cCommandLine& command, int32_t SourceReference, bool IsPlayCommand) const;
    // The unchanged line to the other connections: from the master or the station playout to
    // every connection but the source, from a slave only up to the master link.
    void RelayCommand(const cCommandLine& command, int32_t SourceReference);
    INetworkCommandTarget& Commands();

    // ---- The station-playout link, the loop and remote warnings ----

    // Connects the control server's events to the handlers below; run by the constructor.
    void WireStationPlayoutLink();
    void lumNetControl_ControlGranted(const NetClientDetails* client);
    void lumNetControl_ControlDenied(const NetClientDetails* client);
    void lumNetControl_ControlEnded(const NetClientDetails* client);
    void lumNetControl_CommandReceived(const std::string& command);
    // A slave's GUID list holds this system's own GUID.
    void NetworkLoopDetected(int32_t SourceReference);
    // Whether the connection is the master link's own peer come back to this system: it comes
    // from the address the master link is connected to and greeted with the master's GUID.
    bool IsOwnMastersPeer(int32_t SourceReference) const;
    // The connection that revealed the loop ended: the loop it showed is gone with it.
    void LoopSourceEnded(int32_t SourceReference);
    // A warning that a peer's line raised: traced and written to the communication log every
    // time; shown to the operator as a notice only once for its cause (until ForgetWarning)
    // and never while a notice of the same cause still stands.
    void WarnOperator(const std::string& cause, const std::string& message);
    void ForgetWarning(const std::string& cause);

    // ---- The serial master link and the RCS monitor port ----

    // Opens the serial master link by the settings (master mode 3 with serial control on);
    // False when it was to open and did not.
    bool OpenSerialMasterLink();
    // After the components, so they go before them and unwire their events first.
    std::unique_ptr<cSerialMasterLink> m_serialMasterLink;
    std::unique_ptr<cMonitorPort> m_monitorPort;
};
