// The connection layer of a split window's remote-control server: the table of connected
// remotes, who may connect, the greeting, line assembly and the first dispatch of each line,
// the sending of lines, and the "remotestatus" panel with its click.
#pragma once

#include "splitdisplay/RemoteConnection.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SplitDisplayController;
class ISplitDisplayView;

// Rows are indexed by connection reference (the listener's connection index + 2), so rows 0
// to 2 never hold a connection. The listener hands out the lowest free index, so the table
// stays as small as the most remotes connected at once. Handlers look their row up again
// after every call that may send or dispatch: such a call may close the connection.
class RemoteControlServer {
public:
    // Remotes one window accepts at once; the next is refused like a host not allowed.
    static constexpr int32_t MaxConnections = 16;

    RemoteControlServer(SplitDisplayController& window, ISplitDisplayView& view);
    ~RemoteControlServer();
    RemoteControlServer(const RemoteControlServer&) = delete;
    RemoteControlServer& operator=(const RemoteControlServer&) = delete;

    std::vector<RemoteConnection> RemoteConnections;

    // The command interpreter: given the source's connection reference and the line, True
    // when the command was carried out. Without one every command fails.
    std::function<bool(const std::string& line, int32_t sourceReference)> CommandInterpreter;

    // Sends one line (CR LF added) to the connection with that reference. Nothing without a
    // split bound, without connections, or to a reference below 3, which holds no remote.
    void SendMessageToRemote(const std::string& strMessage, int32_t Destination);
    // Hands a command line to the interpreter; False when there is none or it refused.
    bool ProcessRemoteMessage(const std::string& MessageReference, const std::string& strMessage,
                              bool silentMode, int32_t SourceReference);

    // ---- The listener's events ----
    void ClientConnected(int32_t index, const std::string& address);
    void ClientDisconnected(int32_t index);
    void DataArrival(const std::string& text, int32_t reference);
    // A status or error text of the listener; "" while it listens without fault.
    void NetworkStatus(const std::string& text);

    // The listener closed every connection itself, which it does not report: every row is
    // cleared as their disconnects would have, so no later remote inherits a subscription.
    void ForgetConnections();

    void UpdateRemoteStatus();
    // A click on a status-bar panel; only "remotestatus" answers, with the list of remotes.
    void PanelClick(const std::string& panel);

    // The row of the reference, null outside the table.
    RemoteConnection* Row(int32_t reference);
    // Adds rows at the end until the table holds the reference.
    void EnsureRow(int32_t reference);
    // The number of the split's players, as new rows size their LastPosition.
    int32_t PlayerCount() const;

    // Peer text as a trace line may carry it: control bytes written "{XX}" (upper-case hex),
    // so a line cannot be broken or forged by what a remote sent.
    static std::string TraceText(const std::string& peerText);

private:
    void Dispatch(const std::string& line, int32_t reference);
    void Announce(const std::string& arguments, int32_t reference);
    bool HostAllowed(const std::string& address) const;
    std::string SplitPrefix() const;

    SplitDisplayController& m_window;
    ISplitDisplayView& m_view;
    // The reference being refused: its close, raised inside the refusal, leaves no row.
    int32_t m_refusing = 0;
    // The Serial of the last connection accepted.
    uint64_t m_lastSerial = 0;
};
