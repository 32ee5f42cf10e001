// The split window's remote-control server: connections, lines, dispatch and the panel.
#include "splitdisplay/RemoteControlServer.h"

#include "coordinator/LumoraNet4ZE_FN.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/INetworkControl.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/GeneralHelper.h"
#include "platform/HostAllowList.h"
#include "platform/MessageService.h"
#include "split/AdvertLog_FN.h"
#include "splitdisplay/ISplitDisplayView.h"
#include "splitdisplay/SplitDisplayController.h"

#include <cstddef>

namespace {

// The first word of the line, upper-cased; position is where the word ends (0: nothing follows).
std::string FirstWord(const std::string& line, int32_t& position) {
    return twGeneral::UpperCase(GeneralHelper::GetToken(line, 1, " ", position, true, true));
}

// The word must already be upper-cased, since the comparison is exact. These verbs go to the
// installed interpreter and are answered "+FAIL" when refused; other words take the remaining
// branches of Dispatch.
bool IsInterpreterVerb(const std::string& word) {
    return word == "GET" || word == "REQUEST" || word == "DIS" || word == "DISPLAY" || word == "CG" ||
           word == "CARTGROUP" || word == "LOG";
}

} // namespace

RemoteControlServer::RemoteControlServer(SplitDisplayController& window, ISplitDisplayView& view)
    : m_window(window), m_view(view) {
    // Row 0 exists from the start but holds no remote; EnsureRow adds the later rows when a
    // reference first needs them.
    RemoteConnections.resize(1);
    uComm3& listener = m_window.RemoteListener();
    // The opened and closed events carry the listener's index, to which the handlers add 2, while
    // DataArrival below passes on a number that is already the connection reference. Mixing the
    // two would address another remote's row.
    listener.ConnectionOpened = [this](int32_t ordinal, const std::string& address) {
        ClientConnected(ordinal, address);
    };
    listener.ConnectionClosed = [this](int32_t ordinal) { ClientDisconnected(ordinal); };
    listener.DataArrival = [this](const std::string& text, int32_t index) { DataArrival(text, index); };
    listener.Error = [this](int32_t, const std::string& text, int32_t) { NetworkStatus(text); };
}

RemoteControlServer::~RemoteControlServer() {
    // The handlers capture this and the listener is reached through the window, so they are
    // emptied here; an event raised later would otherwise run on a destroyed object.
    uComm3& listener = m_window.RemoteListener();
    listener.ConnectionOpened = nullptr;
    listener.ConnectionClosed = nullptr;
    listener.DataArrival = nullptr;
    listener.Error = nullptr;
}

std::string RemoteControlServer::SplitPrefix() const {
    const cSplit* split = m_window.Split();
    return "Split " + GeneralHelper::LongToText(split != nullptr ? split->SplitNumber() : 0);
}

int32_t RemoteControlServer::PlayerCount() const {
    // Without a split bound the window's event players are counted instead; 0 when there is no
    // player list either.
    const cSplit* split = m_window.Split();
    const PlayersPtr players = split != nullptr ? split->Players() : m_window.EventPlayers();
    return players != nullptr ? players->Count() : 0;
}

// The pointer points into the vector, so an EnsureRow that adds a row can invalidate it. Look the
// row up again rather than keeping it across such a call.
RemoteConnection* RemoteControlServer::Row(int32_t reference) {
    if (reference < 0 || static_cast<std::size_t>(reference) >= RemoteConnections.size()) {
        return nullptr;
    }
    return &RemoteConnections[static_cast<std::size_t>(reference)];
}

void RemoteControlServer::EnsureRow(int32_t reference) {
    // With only row 0 present, reference 4 adds rows 1 to 4. A negative reference adds nothing,
    // and Row then returns null for it.
    while (reference >= 0 && RemoteConnections.size() <= static_cast<std::size_t>(reference)) {
        RemoteConnection row;
        // One entry more than there are players, because player numbers index it directly and
        // index 0 is unused: 4 players give 5 entries.
        row.LastPosition.assign(static_cast<std::size_t>(PlayerCount()) + 1, 0.0f);
        RemoteConnections.push_back(std::move(row));
    }
}

void RemoteControlServer::ForgetConnections() {
    // Rows are cleared in place, so the table keeps its length. Their Serial falls back to 0, so a
    // command still waiting for one of these remotes no longer matches and its refusal is not
    // sent.
    for (RemoteConnection& row : RemoteConnections) {
        row.Clear();
    }
}

bool RemoteControlServer::HostAllowed(const std::string& address) const {
    // Without settings or a network control there is no list to consult, and every host is
    // refused.
    const INetworkControl* network = Settings != nullptr ? Settings->NetworkControl.get() : nullptr;
    return network != nullptr && HostAllowList::Contains(address, network->SplitConnAllowedHostList());
}

std::string RemoteControlServer::TraceText(const std::string& peerText) {
    std::string text;
    text.reserve(peerText.size());
    for (const char c : peerText) {
        // Where char is signed, a byte such as 0xE9 would be negative and count as a control byte;
        // as unsigned it passes through unchanged. A line feed becomes "{0A}".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            text += "{" + GeneralHelper::ToHex(byte, 2) + "}";
        } else {
            text += c;
        }
    }
    return text;
}

void RemoteControlServer::ClientConnected(int32_t index, const std::string& address) {
    // Index 1 gives reference 3, the lowest one that can hold a remote.
    const int32_t reference = index + 2;
    // Only the hosts the settings allow, and only so many at once: a remote may command
    // every split. A refused peer hears nothing and leaves no trace in the table.
    // The listener counts the new connection already.
    if (!HostAllowed(address) || m_window.RemoteListener().ConnectionCount() > MaxConnections) {
        // As the count includes the newcomer, the 16th connection is still accepted and the 17th,
        // counted as 17, ends here.
        twGeneral::DebugLog(SplitPrefix() + " remote refused: " + TraceText(address), -1, 0);
        // Closing raises ClientDisconnected, which compares its reference with m_refusing and
        // returns before it touches the table. The earlier value is put back afterwards, so a
        // refusal nested in another leaves the outer one marked.
        const int32_t refusingBefore = m_refusing;
        m_refusing = reference;
        m_window.RemoteListener().CloseConnection(reference);
        m_refusing = refusingBefore;
        return;
    }
    EnsureRow(reference);
    // The address has to be in the row before UpdateRemoteStatus runs, since the panel text for a
    // single remote is read from it.
    Row(reference)->Address = address;
    // Incremented before use, so the first connection gets 1 and 0 stays the mark of a free row.
    // The counter never goes back, which lets Dispatch tell two remotes on one reference apart.
    Row(reference)->Serial = ++m_lastSerial;
    SendMessageToRemote("+Connected AppName=\"" + AppInfo::ExeName() + "\" Version=\"" +
                            GeneralHelper::LongToText(AppInfo::VersionMajor()) + "." +
                            GeneralHelper::LongToText(AppInfo::VersionMinor()) + "." +
                            GeneralHelper::LongToText(AppInfo::VersionRevision()) + "\"",
                        reference);
    UpdateRemoteStatus();
}

void RemoteControlServer::ClientDisconnected(int32_t index) {
    const int32_t reference = index + 2;
    if (reference == m_refusing) {
        return;
    }
    EnsureRow(reference);
    Row(reference)->Clear();
    UpdateRemoteStatus();
}

void RemoteControlServer::DataArrival(const std::string& text, int32_t reference) {
    if (reference < 3) {
        return;
    }
    // Makes sure the row exists, so the dereference on the next line cannot meet null.
    EnsureRow(reference);
    Row(reference)->ReceiveBuffer.Append(text);
    std::string line;
    // The row is looked up afresh for every line: a reply or a command may close the
    // connection, which clears the row and its buffer.
    while (Row(reference) != nullptr && Row(reference)->ReceiveBuffer.TakeLine(line)) {
        Dispatch(line, reference);
    }
    // Only text without a line end can be left by now. The row is fetched again because the
    // dispatched lines may have enlarged the table or closed the connection.
    RemoteConnection* row = Row(reference);
    if (row != nullptr && row->ReceiveBuffer.Full()) {
        twGeneral::DebugLog(
            SplitPrefix() + " remote " + TraceText(row->Address) + " closed: " +
                GeneralHelper::LongToText(static_cast<int64_t>(row->ReceiveBuffer.Text().size())) +
                " bytes without a line end dropped",
            -1, 0);
        // Emptied before the close, as the row pointer must not be used once the close handler may
        // have run.
        row->ReceiveBuffer.Clear();
        m_window.RemoteListener().CloseConnection(reference);
    }
}

void RemoteControlServer::Dispatch(const std::string& line, int32_t reference) {
    int32_t position = 0;
    const std::string word = FirstWord(line, position);
    if (IsInterpreterVerb(word)) {
        // A command may wait while events are handled, during which the remote may leave and
        // another take its reference: the refusal goes only to the one that sent the line.
        const RemoteConnection* before = Row(reference);
        // The number is copied because the row pointer may no longer be valid after the command.
        // If serial 7 leaves and serial 8 takes the reference, the comparison fails and the
        // newcomer gets no "+FAIL" for a line it never sent.
        const uint64_t serial = before != nullptr ? before->Serial : 0;
        if (!ProcessRemoteMessage("[Remote]", line, true, reference)) {
            const RemoteConnection* after = Row(reference);
            if (after != nullptr && after->Serial == serial) {
                SendMessageToRemote("+FAIL " + line, reference);
            }
        }
    } else if (word == "+CONNECTED") {
        // A remote's greeting gets no reply, whether or not Announce records its version.
        Announce(position > 0 ? line.substr(static_cast<std::size_t>(position)) : std::string(), reference);
    } else if (LumoraNet4ZE_FN::ProcessRemoteCommand("[Remote]", line)) {
        SendMessageToRemote("+Success", reference);
    } else {
        SendMessageToRemote("+Failed " + line, reference);
    }
}

void RemoteControlServer::Announce(const std::string& arguments, int32_t reference) {
    const std::string appName = twGeneral::GetParameterEx(arguments, "AppName", "=", true, " ", true);
    const std::string version = twGeneral::GetParameterEx(arguments, "Version", "=", true, " ", true);
    if (twGeneral::UpperCase(appName) != "TALON1" || twGeneral::TrimBlanks(version).empty()) {
        return;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits at every dot and keeps empty parts: "1.0.8" gives three parts, "1..8" also three with
    // an empty middle one, and text without a dot gives one.
    for (;;) {
        const std::size_t dot = version.find('.', start);
        parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    // Needs major, minor and revision, with major exactly 1; "1.2" and "2.0.0" both leave Version
    // as it was. Parts after the third are not looked at.
    if (parts.size() < 3 || AdvertLog_FN::LeadingNumber(parts[0]) != 1) {
        return;
    }
    // 1.0.8 is the first version that speaks this protocol: minor and revision read as
    // one number, the revision padded to three digits (1.0.8 gives 0.008).
    const auto minorRevision = static_cast<float>(
        AdvertLog_FN::LeadingNumber(parts[1] + "." + GeneralHelper::PadLeft(parts[2], 3, '0')));
    // Both sides are float, so 1.0.8 meets the limit exactly. 1.0.7 gives 0.007 and is passed
    // over, while 1.2.5 gives 2.005 and is recorded. Without the padding, revision 12 would read
    // as .12 and rank below revision 8 as .8.
    if (minorRevision >= 0.008f) {
        if (RemoteConnection* row = Row(reference)) {
            row->Version = version;
        }
    }
}

bool RemoteControlServer::ProcessRemoteMessage(const std::string& MessageReference,
                                               const std::string& strMessage, bool silentMode,
                                               int32_t SourceReference) {
    (void)MessageReference;
    (void)silentMode;
    // The false makes Dispatch answer "+FAIL" to every interpreter verb while none is installed.
    if (!CommandInterpreter) {
        return false;
    }
    // Called through a copy, so a command that replaces or clears CommandInterpreter while it runs
    // does not destroy the function being executed.
    const auto interpreter = CommandInterpreter;
    return interpreter(strMessage, SourceReference);
}

void RemoteControlServer::SendMessageToRemote(const std::string& strMessage, int32_t Destination) {
    if (m_window.Split() == nullptr) {
        return;
    }
    const std::string prefix = SplitPrefix();
    uComm3& listener = m_window.RemoteListener();
    twGeneral::DebugLog(prefix + " Start SendMessageToRemote " + TraceText(strMessage) + "," +
                            GeneralHelper::LongToText(Destination),
                        10, 1);
    const int16_t connections = listener.ConnectionCount();
    twGeneral::DebugLog("NumberTCPConnections=" + GeneralHelper::LongToText(connections), 10, 0);
    // References 0 to 2 hold no remote; the listener would read 0 as every connection.
    if (connections > 0 && Destination >= 3) {
        listener.Send(strMessage + "\r\n", Destination);
    }
    twGeneral::DebugLog(prefix + " Finish SendMessageToRemote", 10, 2);
}

void RemoteControlServer::NetworkStatus(const std::string& text) {
    // Kept even when empty, so a listener that recovers also clears the last error.
    m_window.LastNetworkError = text;
    m_view.SetPanelText(ISplitDisplayView::PanelRemoteStatus,
                        text.empty() ? " Network listening" : " NetError: " + text);
}

void RemoteControlServer::UpdateRemoteStatus() {
    const int16_t connections = m_window.RemoteListener().ConnectionCount();
    if (connections == 0) {
        // With the listener open and nobody connected, the operator learns that remotes can
        // connect; "No Remote" is left for a window that does not listen.
        m_view.SetPanelText(ISplitDisplayView::PanelRemoteStatus,
                            m_window.RemoteListener().IsListening() ? " Network listening" : "No Remote");
    } else if (connections == 1) {
        // Free rows have an empty address, so the first filled one is the connected remote. If no
        // row is filled yet, the panel keeps its previous text.
        for (std::size_t r = 1; r < RemoteConnections.size(); ++r) {
            if (!RemoteConnections[r].Address.empty()) {
                m_view.SetPanelText(ISplitDisplayView::PanelRemoteStatus,
                                    " " + RemoteConnections[r].Address + " connected");
                break;
            }
        }
    } else {
        m_view.SetPanelText(ISplitDisplayView::PanelRemoteStatus,
                            GeneralHelper::LongToText(connections) + " remotes");
    }
}

void RemoteControlServer::PanelClick(const std::string& panel) {
    if (panel != ISplitDisplayView::PanelRemoteStatus) {
        return;
    }
    std::string text;
    // The listener's count decides which text is shown, while the addresses come from the table in
    // order of reference.
    if (m_window.RemoteListener().ConnectionCount() != 0) {
        text = "The following remotes are connected:\n\n";
        for (std::size_t r = 1; r < RemoteConnections.size(); ++r) {
            if (!RemoteConnections[r].Address.empty()) {
                text += "\t" + RemoteConnections[r].Address + "\n";
            }
        }
    } else {
        text = "There are no Remotes currently connected";
    }
    MessageService::Show(text, MessageService::Buttons::OK, MessageService::Icon::Information);
}
