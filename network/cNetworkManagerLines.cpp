// cNetworkManager: the line layer of the master/slave socket: received text cut into lines,
// reply words told apart from commands, refused commands answered, and peers greeted and
// identified by the name and GUID of their greeting.
#include "network/cNetworkManager.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/GeneralHelper.h"

namespace {

// What a peer's greeting name makes of it at index 3 and up.
struct PeerKind {
    const char* AppName; // lower case
    int32_t ProtocolVersion;
    bool IsNetworkDirector;
    bool IsVersion4Master; // sets MasterUsesXML at index 2
};

constexpr PeerKind kPeerKinds[] = {
    {"lumoranet3", 3, false, false},          {"lumoranetmaster3", 3, false, false},
    {"lumoranetwork4", 4, false, false},      {"lumoranet4", 4, false, false},
    {"lumoranetworkmaster4", 4, false, true}, {"lumoranetmaster4", 4, false, true},
    {"lumoranetdir3", 0, true, false},
};

PeerKind KindOf(const std::string& appName) {
    const std::string name = twGeneral::LowerCase(appName);
    for (const PeerKind& kind : kPeerKinds) {
        if (name == kind.AppName) {
            return kind;
        }
    }
    return PeerKind{"", 0, false, false};
}

// What a peer of each protocol version is asked for when it has greeted, in this order.
const char* const kVersion3StateQueries[] = {"GET SPLITS NAMES", "GET CG INS,INUSE", "GET CGR INS",
                                             "GET CG STATUS", "GET LOG STATUS"};
const char* const kVersion4StateQueries[] = {"GET STATUSXML"};

} // namespace

std::string cNetworkManager::GreetingLine() {
    const std::string version = GeneralHelper::LongToText(AppInfo::VersionMajor()) + "." +
                                GeneralHelper::LongToText(AppInfo::VersionMinor()) + "." +
                                GeneralHelper::LongToText(AppInfo::VersionRevision());
    std::string line = "+Connected";
    line = GeneralHelper::AddKeyValue(line, "AppName", AppInfo::ExeName(), "=", true, " ");
    line = GeneralHelper::AddKeyValue(line, "Version", version, "=", true, " ");
    line =
        GeneralHelper::AddKeyValue(line, "GUID", Settings != nullptr ? Settings->GUID : "", "=", true, " ");
    return line;
}

void cNetworkManager::twCommRemote_DataArrival(const std::string& Text, int32_t Index) {
    if (Index < MasterLink) {
        return;
    }
    GrowConnections(Index);
    cLineFramer& buffer = m_connections[static_cast<std::size_t>(Index)].ReceiveBuffer;
    buffer.Append(Text);
    const int32_t dropped = buffer.TakeDroppedLines();
    if (dropped > 0) {
        twGeneral::DebugLog("twCommRemote_DataArrival: " + GeneralHelper::LongToText(dropped) +
                                " line(s) from " + SourceTag(Index) + " longer than " +
                                GeneralHelper::LongToText(cLineFramer::MaxLineBytes) + " bytes were dropped",
                            5, 0);
    }

    TakeLines(Index);
}

void cNetworkManager::TakeLines(int32_t Index) {
    // A line's handler may close this connection (its record is then cleared), re-open every
    // link, or let other events run; each line is taken afresh from the table. While an answer
    // of the connection is still being worked out, the lines after it wait behind it.
    const std::shared_ptr<bool> life = m_life;
    std::string line;
    while (HasConnection(Index) &&
           m_connections[static_cast<std::size_t>(Index)].ReceiveBuffer.TakeLine(line)) {
        if (LinesWaitBehindAnswer(Index)) {
            TakeLineBehindAnswer(Index, line);
        } else {
            HandleLine(Index, line);
        }
        if (!*life) {
            return;
        }
    }
}

void cNetworkManager::HandleLine(int32_t Index, const std::string& line) {
    const std::string tag = SourceTag(Index);
    int32_t blank = 0;
    const std::string firstWord =
        twGeneral::UpperCase(GeneralHelper::GetToken(line, 1, " ", blank, false, false));

    if (firstWord == "+OK" || firstWord == "+SUCCESS") {
        AddToCommLog("RecMsg:" + tag + ":" + line);
        return;
    }
    if (firstWord == "+FAIL" || firstWord == "+FAILED") {
        AddToCommLog("RecMsg:" + tag + ":" + line);
        // The peer refused a line this side sent and returns it: the command it names is a
        // notification for the interpreter, never answered.
        const std::string refused =
            blank > 0 ? twGeneral::TrimBlanks(line.substr(static_cast<std::size_t>(blank))) : "";
        if (!refused.empty()) {
            ProcessMessage(tag + "(FAIL)", refused, true, Index, true);
        }
        return;
    }
    if (firstWord == "+CONNECTED") {
        AddToCommLog("RecMsg:" + tag + ":" + line);
        IdentifyPeer(Index, line);
        return;
    }
    if (!ProcessMessage(tag, line, true, Index, false)) {
        SendMessageToNetwork("+FAIL " + line, Index, true);
    }
}

void cNetworkManager::IdentifyPeer(int32_t Index, const std::string& line) {
    if (!HasConnection(Index)) {
        return;
    }
    const std::string appName = twGeneral::GetParameterEx(line, "AppName", "=", true, " ", true);
    const std::string guid = twGeneral::GetParameterEx(line, "GUID", "=", false, " ", true);
    {
        ConnectionInfo& record = m_connections[static_cast<std::size_t>(Index)];
        record.AppName = appName;
        record.Version = twGeneral::GetParameterEx(line, "Version", "=", true, " ", true);
        record.GUID = guid;
        record.ProtocolVersion = 0;
        record.IsNetworkDirector = false;
    }
    const PeerKind kind = KindOf(appName);

    if (Index == MasterLink) {
        m_masterUsesXML = kind.IsVersion4Master;
    } else if (Index > MasterLink) {
        ConnectionInfo& record = m_connections[static_cast<std::size_t>(Index)];
        record.ProtocolVersion = kind.ProtocolVersion;
        record.IsNetworkDirector = kind.IsNetworkDirector;
        if (kind.ProtocolVersion != 0) {
            // A peer that greets again under a GUID already connected is the same instance
            // come back (its old connection is dead but not yet noticed) and already known.
            // A greeting without a GUID says nothing about which instance it is.
            const int32_t closed = guid.empty() ? 0 : CloseConnectionsWithGUID(Index, guid);
            if (closed < 0) {
                return;
            }
            if (closed == 0) {
                if (kind.ProtocolVersion == 3) {
                    for (const char* query : kVersion3StateQueries) {
                        SendMessageToNetwork(query, Index, true);
                    }
                } else {
                    for (const char* query : kVersion4StateQueries) {
                        SendMessageToNetwork(query, Index, true);
                    }
                }
            }
        }
    }
    SendSlaveInfoToMaster();
    RefreshStatusBar();
}

int32_t cNetworkManager::CloseConnectionsWithGUID(int32_t Index, const std::string& guid) {
    int32_t closed = 0;
    for (int32_t other = MasterLink + 1; HasConnection(other); ++other) {
        if (other == Index ||
            !GeneralHelper::SameTextNoCase(m_connections[static_cast<std::size_t>(other)].GUID, guid)) {
            continue;
        }
        const ConnectionInfo& holder = m_connections[static_cast<std::size_t>(other)];
        if (holder.ProtocolVersion != 0 &&
            holder.HostName != m_connections[static_cast<std::size_t>(Index)].HostName) {
            // A GUID is only a claim: the instance that holds it from its own host keeps its
            // place, and the newcomer from elsewhere goes.
            twGeneral::DebugLog("IdentifyPeer: " + SourceTag(Index) + " greeted with the GUID " + guid +
                                    " of connection " + GeneralHelper::LongToText(other) + " from " +
                                    holder.HostName + ", and is closed",
                                5, 0);
            m_remote.CloseConnection(Index);
            return -1;
        }
        twGeneral::DebugLog("IdentifyPeer: " + SourceTag(Index) + " greeted with the GUID " + guid +
                                " of connection " + GeneralHelper::LongToText(other) + ", which is closed",
                            5, 0);
        if (m_remote.CloseConnection(other)) {
            ++closed;
        }
    }
    return closed;
}
