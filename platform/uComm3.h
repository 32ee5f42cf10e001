// The socket component: one object that is at once a TCP client (the outgoing link), a TCP
// listener (the connections it accepts) or, instead, a serial link, addressed by connection
// indices and reporting what happens on the wire through events.
//
// Connection indices: 0 every connection, 2 the outgoing link (TCP client or serial port),
// n + 2 the n-th accepted connection. An accepted connection is reported to ConnectionOpened
// and ConnectionClosed by its ordinal n (1, 2, ...), and the lowest free ordinal is given to
// the next one, so a table kept by index stays as small as the most connections open at once.
//
// Texts are bytes in the system code page and pass through unchanged in both directions; the
// component adds no line end. Received bytes reach DataArrival in pieces of at most 64 KiB,
// each ending at its first line end (CR, LF, or CR LF, with the backspaces right after it)
// when it has one; at most 32 line ends of one connection are handed over in each turn of the
// event loop, fewer once the turn's pieces have taken 2 ms to handle: the rest waits, and past
// 64 KiB waiting the peer is slowed.
//
// What is sent to an accepted connection is written to the end even after its peer has closed
// its sending side (a question followed by a half-close still gets its answer): the
// connection is closed once that is written, or once its peer has taken nothing for 5 s.
//
// Events are raised on the user-interface thread while the event loop runs, one at a time,
// each handler running before the component goes on. They report what happens on the wire,
// not what the owner asked for: Disconnect, StopListening and CloseAll raise nothing. The one
// exception is CloseConnection, which raises ConnectionClosed as a peer's close would, so the
// owner's table forgets the connection either way. A handler may do anything to the component
// (close or re-open every link, send, even destroy it): no event is raised afterwards for a
// link that was closed, and nothing is touched that was released.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class uComm3 {
public:
    uComm3();
    ~uComm3();
    uComm3(const uComm3&) = delete;
    uComm3& operator=(const uComm3&) = delete;

    // ---- Settings, taken when Listen or Connect runs ----

    // 0: only failures are traced; otherwise each link's opening and closing too.
    int32_t DebugLevel = 0;
    // The port Listen opens; 0 lets the system pick a free one (ListeningPort tells which).
    int32_t Port = 0;
    // Where Connect goes: "host:port" ("[address]:port" for an IPv6 address) for a TCP link,
    // or a COM port number as text ("3") for a serial link.
    std::string RemoteHost;
    // Serial flow control: 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 hardware (RTS/CTS as well).
    int32_t Handshaking = 0;
    // Serial line settings: "baud,parity,data bits,stop bits" with parity n, e, o, m or s and
    // stop bits 1, 1.5 or 2, for example "9600,n,8,1".
    std::string CommSettings = "9600,n,8,1";
    // How long an outgoing TCP link that is down waits before it tries again.
    int32_t ReconnectIntervalMs = 5000;
    // The listener refuses, at accept and with a trace line, a connection past this many open
    // ones from its host or in all (0, the default: the owner keeps its own cap). A peer that
    // has closed its side counts no more, even before its close is handled.
    int32_t MaxConnectionsPerHost = 0;
    int32_t MaxConnections = 0;
    // An accepted connection whose peer leaves 4 MiB of what was sent to it untaken for this
    // long is closed with a trace line.
    int32_t StalledPeerTimeoutMs = 30000;

    // ---- State ----

    // The number of accepted connections open now (their peers have not closed).
    int16_t ConnectionCount() const;
    bool IsListening() const;
    // The outgoing link (TCP or serial) is up.
    bool IsConnected() const;
    // The outgoing link is open or opening: Connect has run and neither Disconnect nor a
    // failure of a serial port has ended it. A TCP link stays active while it waits to retry.
    bool IsActive() const;
    // The peer address of the outgoing TCP link while it is up; "" otherwise.
    std::string ConnectedAddress() const;
    // The port the listener listens on; 0 while it does not.
    int32_t ListeningPort() const;
    // The peer address of an accepted connection (index n + 2) or of the outgoing TCP link
    // (index 2), IPv4 addresses written plainly even when they came over IPv6; "" for an
    // index that holds no connection.
    std::string ConnectionAddress(int32_t index) const;
    // The accepted connection (index n + 2) is there and its peer has not closed its side.
    bool ConnectionIsOpen(int32_t index) const;
    // The accepted connection (index n + 2) can still be sent text: its peer may have closed
    // its sending side, but the connection was neither reset nor closed here.
    bool ConnectionTakesOutput(int32_t index) const;
    // The bytes sent to a connection (n + 2 an accepted one, 2 the outgoing link) that the
    // system has not yet taken from the program; and whether they have reached the 4 MiB at
    // which its input is held.
    int64_t UnsentBytes(int32_t index) const;
    bool OutputFull(int32_t index) const;
    // The error of the last Listen or Connect that failed at once, or of the last Error event:
    // an errno value and a text.
    int32_t LastErrorNumber() const;
    std::string LastErrorText() const;

    // ---- Operations ----

    // Starts listening on Port; already listening there (or on any port when Port is 0) is
    // success. Accepted connections stay open when the listener stops or moves to another
    // port. False, with LastErrorNumber and LastErrorText, when the port cannot be opened.
    bool Listen();
    void StopListening();
    // Opens the outgoing link to RemoteHost, closing an earlier one first. A TCP link reports
    // Connected when it is up; while it is active and down it tries again every
    // ReconnectIntervalMs, tracing each attempt that fails, and reports the outage once (one
    // ConnectionLost and one Error) until it is up again. A serial port opens at once and
    // reports Connected from the event loop. False, with LastErrorNumber and LastErrorText,
    // when RemoteHost or CommSettings cannot be read or the serial port cannot be opened.
    bool Connect();
    // Closes the outgoing link and stops its retries; data already sent is still delivered.
    void Disconnect();
    // Closes the listener, the outgoing link and every accepted connection.
    void CloseAll();
    // Closes one connection: n + 2 an accepted one (ConnectionClosed follows), 2 the
    // outgoing link (as Disconnect). False when the index holds no connection.
    bool CloseConnection(int32_t index);
    // Sends the text unchanged: index 0 to every connection (the outgoing link included) but
    // exceptIndex, 2 to the outgoing link, n + 2 to that accepted connection. True when sent
    // to the index asked for (index 0: always); False for an index that holds no connection.
    // An accepted connection with 4 MiB not yet taken by its peer has its input held until it
    // takes some; a text that would take its queue past 8 MiB closes it with a trace line
    // instead of leaving a hole in what it receives. The outgoing link gets nothing more past
    // 4 MiB; the dropped text is traced.
    bool Send(const std::string& text, int32_t index = 0, int32_t exceptIndex = 0);
    // Holds the input of a connection (n + 2 an accepted one, 2 the outgoing link): nothing
    // more of it reaches DataArrival until it is let go, and past 64 KiB waiting the peer is
    // slowed. For a line whose answer takes several turns of the event loop, so that the
    // peer's next lines wait for it. A hold ends with its connection; a peer that closes
    // while held is reported closed only once its input has been let go and handed over.
    void HoldInput(int32_t index, bool hold);
    // The owner still has text for an accepted connection (n + 2) whose answers take several
    // turns: a peer that closes its sending side meanwhile is reported closed only once the
    // connection is let go. Its input goes on being handed over.
    void KeepOpen(int32_t index, bool keep);
    // Sends a piece of a line to an accepted connection (n + 2), the last piece with
    // lineEnded: while the line is open, whatever else is sent to the connection waits for
    // its end, so the peer never finds another line in its middle. As Send otherwise; no
    // DataSent is raised.
    bool SendPiece(const std::string& text, int32_t index, bool lineEnded);

    // ---- Events ----

    // Bytes received on connection index (2 the outgoing link or the serial port).
    std::function<void(const std::string& text, int32_t index)> DataArrival;
    // The text of a Send, after it was handed to the connections.
    std::function<void(const std::string& text, int32_t index)> DataSent;
    // A failure the owner may report: an errno value, its text, and the connection index it
    // concerns (0 the listener). Raised once per outage of the outgoing link.
    std::function<void(int32_t number, const std::string& text, int32_t index)> Error;
    // The outgoing link is up, and it went down (not by Disconnect).
    std::function<void()> Connected;
    std::function<void()> Closed;
    // Any change of the outgoing link's state made on the wire or by its retry timer.
    std::function<void()> StateChanged;
    // An outage of the outgoing link began: a link that was up went down, or an opening failed.
    std::function<void()> ConnectionLost;
    // An accepted connection opened, with its ordinal and its peer address, and closed.
    std::function<void(int32_t ordinal, const std::string& remoteHost)> ConnectionOpened;
    std::function<void(int32_t ordinal)> ConnectionClosed;

    // ---- Shared by every component ----

    // Where the components' trace lines go (level 5 for failures, 10 for details); nowhere
    // until the program sets it.
    using TraceHandler = std::function<void(const std::string& line, int32_t level)>;
    static void SetTraceHandler(TraceHandler handler);
    static void Trace(const std::string& line, int32_t level);

    // True when the peer address is one of the hosts of the list: addresses separated by
    // commas, blanks around them ignored, compared as addresses ("::1" matches
    // "0:0:0:0:0:0:0:1", "::ffff:127.0.0.1" matches "127.0.0.1"); an entry that is no address
    // matches only the same text, letter case aside. Names are not looked up.
    static bool AddressInList(const std::string& address, const std::string& hostList);
    // The first entry of a host list (as AddressInList reads it) that is no IPv4 or IPv6
    // address, trimmed; empty when every entry is one, and for an empty list.
    static std::string FirstEntryNotAnAddress(const std::string& hostList);

    // The device of "COM" + n: the value of key "COM" + n in section [Ports] of
    // <data root>/ProgramData/SerialPorts.ini, else /dev/ttyS + (n - 1).
    static std::string SerialDevicePath(int32_t comPort);

private:
    class Impl;
    // A Qt object; when the component is destroyed inside one of its own events it is
    // released from the event loop, after that event has unwound.
    Impl* m_impl;
};
