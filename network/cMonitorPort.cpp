// cMonitorPort: the RCS monitor listener's events, its elements and the status element.
#include "network/cMonitorPort.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "network/INetworkMainWindow.h"
#include "network/cNetworkControl.h"
#include "network/cNetworkManager.h"
#include "network/cRcsProtocol.h"
#include "platform/GeneralHelper.h"
#include "platform/uComm3.h"

#include <cstring>

namespace {

constexpr int32_t kRcsProfile = 11;
constexpr const char* kControl = "<Control";

// Line ends arrive as CR LF, LF or CR; all become CR. A backspace takes the character
// before it (one in first place goes alone).
std::string Received(const std::string& text, std::string buffer) {
    // The CR of a CR LF pair is skipped and its LF then becomes the CR, so the pair leaves one
    // line end.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        buffer += text[i] == '\n' ? '\r' : text[i];
    }
    // Backspaces are applied to the kept text and the new piece together, so one that opens a
    // piece removes the last character of the piece before it.
    std::string kept;
    for (const char c : buffer) {
        if (c == '\b') {
            if (!kept.empty()) {
                kept.pop_back();
            }
        } else {
            kept += c;
        }
    }
    return kept;
}

// A host name or address as the serial link can use it: no blanks, no control characters,
// nothing that would end the settings value or the "host:port" form.
bool UsableHost(const std::string& host) {
    for (const char c : host) {
        // The unsigned copy keeps bytes above 0x7F from comparing as negative numbers, which would
        // refuse them as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F || c == '"' || c == ';' || c == '=' || c == '/' || c == '\\') {
            return false;
        }
    }
    return !host.empty() && host.size() <= 255;
}

// Digits only, so no sign or blank gets through. The limit of five characters comes first because
// std::stoi throws on a number too large for an int; "99999" reaches the range check and is
// refused there.
bool UsablePort(const std::string& port) {
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int32_t number = std::stoi(port);
    return number >= 1 && number <= 65535;
}

bool Available() {
    return Splits != nullptr && Settings != nullptr;
}

} // namespace

// The manager's monitor socket and its status hook call back into this object through lambdas that
// hold a bare this, so the destructor has to take every one of them back.
cMonitorPort::cMonitorPort(cNetworkManager& manager) : m_manager(manager) {
    uComm3& monitor = m_manager.twCommMonitor();
    monitor.ConnectionOpened = [this](int32_t ordinal, const std::string& remoteHost) {
        twCommMonitor_ConnectionOpened(ordinal, remoteHost);
    };
    monitor.ConnectionClosed = [this](int32_t ordinal) { twCommMonitor_ConnectionClosed(ordinal); };
    monitor.DataArrival = [this](const std::string& text, int32_t index) {
        twCommMonitor_DataArrival(text, index);
    };
    m_manager.SendSlaveStatusToRCS = [this](int32_t destination) { SendSlaveStatusToRCS(destination); };
}

// The life flag is cleared first: a data event still running further up the stack holds its own
// share of the flag and reads it to learn that this object is gone.
cMonitorPort::~cMonitorPort() {
    *m_life = false;
    uComm3& monitor = m_manager.twCommMonitor();
    monitor.ConnectionOpened = nullptr;
    monitor.ConnectionClosed = nullptr;
    monitor.DataArrival = nullptr;
    m_manager.SendSlaveStatusToRCS = nullptr;
}

// Grows the list on demand, so any reference has a buffer; negative ones share slot 0. A later
// call may resize the list, so the returned reference should not be held across one.
std::string& cMonitorPort::Buffer(int32_t reference) {
    const std::size_t index = static_cast<std::size_t>(std::max<int32_t>(reference, 0));
    if (index >= m_buffers.size()) {
        m_buffers.resize(index + 1);
    }
    return m_buffers[index];
}

// Returns false without sending when the destination is negative, no monitor port is set or the
// profile is not RCS. When the master is not a serial one the element still goes out, with empty
// host and port.
bool cMonitorPort::SendSlaveStatusToRCS(int32_t DestReference) {
    const cNetworkControl& settings = m_manager.NetworkControl();
    if (DestReference < 0 || settings.SerialMonitorPort == 0 || settings.SerialProfileMode != kRcsProfile) {
        return false;
    }
    std::string host;
    std::string port;
    if (settings.MasterMode() == cNetworkControl::MasterSerial) {
        const std::string& address = settings.SerialRemoteAddress;
        const std::size_t bracket = address.find("]:");
        // For "[::1]:4001" the "]:" is found at 4, which gives the host "::1" and the port "4001".
        if (!address.empty() && address[0] == '[' && bracket != std::string::npos) {
            // An IPv6 address keeps its colons.
            host = address.substr(1, bracket - 1);
            port = address.substr(bracket + 2);
        } else {
            // Without a colon the whole address is the host and the port stays empty.
            const std::size_t colon = address.find(':');
            host = address.substr(0, colon);
            port = colon == std::string::npos ? "" : address.substr(colon + 1);
        }
    }
    m_manager.twCommMonitor().Send(cRcsProtocol::SlaveStatusElement(host, port), DestReference);
    return true;
}

// Moves each finished element out of the buffer, without its "/>", and leaves an unfinished one at
// the front for the next piece of data. Elements already collected stay valid when the result is
// false, which tells only that the unfinished rest was too long and was dropped.
bool cMonitorPort::TakeControlElements(std::string& buffer, std::vector<std::string>& elements) {
    const std::size_t controlLength = std::strlen(kControl);
    for (;;) {
        const std::size_t start = twGeneral::FindNoCase(buffer, kControl);
        if (start == std::string::npos) {
            // Keep only what may be the beginning of the next element's "<Control".
            const std::size_t open = buffer.rfind('<');
            // A tail shorter than the eight characters of "<Control" is kept from its last "<" on:
            // "abc<Con" leaves "<Con", which the next piece can complete. Other text is discarded,
            // so noise between elements does not pile up.
            buffer =
                open != std::string::npos && buffer.size() - open < controlLength ? buffer.substr(open) : "";
            break;
        }
        buffer.erase(0, start);
        const std::size_t end = buffer.find("/>");
        // The search starts at 1 because the buffer now begins with an element's own "<Control".
        // Another one before the first "/>" means that end belongs to the later element.
        const std::size_t next = twGeneral::FindNoCase(buffer, kControl, 1);
        if (next != std::string::npos && (end == std::string::npos || next < end)) {
            // An element the sender never finished.
            buffer.erase(0, next);
            continue;
        }
        if (end == std::string::npos) {
            break;
        }
        elements.push_back(buffer.substr(0, end));
        buffer.erase(0, end + 2);
    }
    // Checked after the finished elements are out, so a large piece holding many complete elements
    // is not refused for its size.
    if (buffer.size() > MaxBufferBytes) {
        buffer.clear();
        return false;
    }
    return true;
}

// ---- Events of twCommMonitor ----

void cMonitorPort::twCommMonitor_ConnectionOpened(int32_t ordinal, const std::string& RemoteHost) {
    // The open and close events count connections from a lower base than the records and buffers
    // do: ordinal 1 is reference 3. The data event's index is used as the reference unchanged.
    const int32_t reference = ordinal + 2;
    ConnectionInfo& record = m_manager.MonitorConnection(reference);
    record = ConnectionInfo{};
    // Kept to decide whether the peer may re-point the serial master.
    record.HostName = RemoteHost;
    // References are used again, so half an element left by an earlier connection must not be
    // joined to this peer's first data.
    Buffer(reference).clear();
    SendSlaveStatusToRCS(reference);
}

void cMonitorPort::twCommMonitor_ConnectionClosed(int32_t ordinal) {
    const int32_t reference = ordinal + 2;
    // Clearing the record also forgets the host name, which Connect checks against the allowed
    // hosts.
    m_manager.MonitorConnection(reference) = ConnectionInfo{};
    Buffer(reference).clear();
    m_manager.SendSlaveInfoToMaster();
    if (m_manager.MainWindow != nullptr) {
        m_manager.MainWindow->UpdateNetMasterCaption();
    }
}

void cMonitorPort::twCommMonitor_DataArrival(const std::string& Text, int32_t Index) {
    // Until the coordinator and the settings exist, arriving text is dropped and not buffered.
    if (!Available() || Index < 0) {
        return;
    }
    m_manager.MonitorConnection(Index);
    std::string& buffer = Buffer(Index);
    buffer = Received(Text, buffer);
    if (m_manager.NetworkControl().SerialProfileMode != kRcsProfile) {
        // Nothing is answered without the RCS profile, and nothing is kept to be obeyed later.
        buffer.clear();
        return;
    }
    std::vector<std::string> elements;
    if (!TakeControlElements(buffer, elements)) {
        twGeneral::DebugLog("twCommMonitor_DataArrival: more than " +
                                GeneralHelper::LongToText(MaxBufferBytes) +
                                " bytes from monitor connection " + GeneralHelper::LongToText(Index) +
                                " without a complete element were dropped",
                            5, 0);
    }
    // Handling a CONNECT restarts the network sockets, and this object may be destroyed during it.
    // The local copy keeps the flag readable afterwards, and the loop leaves before it touches a
    // member again.
    const std::shared_ptr<bool> life = m_life;
    for (const std::string& element : elements) {
        HandleElement(Index, element);
        if (!*life) {
            return;
        }
    }
}

// A CONNECT lacking its host or port falls through to the log line at the end, the same as an
// unknown command.
void cMonitorPort::HandleElement(int32_t reference, const std::string& element) {
    const std::string command = twGeneral::GetParameterEx(element, "cmd", "=", false, " ", true);
    if (GeneralHelper::SameTextNoCase(command, "STATUS?")) {
        SendSlaveStatusToRCS(reference);
        return;
    }
    if (GeneralHelper::SameTextNoCase(command, "CONNECT")) {
        const std::string host = twGeneral::GetParameterEx(element, "host", "=", false, " ", true);
        const std::string port = twGeneral::GetParameterEx(element, "port", "=", false, " ", true);
        if (!host.empty() && !port.empty()) {
            Connect(reference, host, port);
            return;
        }
    }
    twGeneral::DebugLog("twCommMonitor_DataArrival: element dropped from monitor connection " +
                            GeneralHelper::LongToText(reference),
                        10, 0);
}

// The peer is checked before the address, so a host outside the allowed list is refused whatever
// it asks for. Both refusals are written to the communication log and leave the settings and
// sockets as they were.
void cMonitorPort::Connect(int32_t reference, const std::string& host, const std::string& port) {
    cNetworkControl& settings = m_manager.NetworkControl();
    const std::string peer = m_manager.MonitorConnection(reference).HostName;
    const std::string address = host + ":" + port;
    if (!uComm3::AddressInList(peer, settings.MonitorAllowedHosts)) {
        m_manager.AddToCommLog("Monitor:[F:" + peer + "]:CONNECT " + address +
                               " refused, not one of the MonitorAllowedHosts");
        return;
    }
    if (!UsableHost(host) || !UsablePort(port)) {
        m_manager.AddToCommLog("Monitor:[F:" + peer + "]:CONNECT " + address +
                               " refused, not a host and port");
        return;
    }
    m_manager.AddToCommLog("Monitor:[F:" + peer + "]:CONNECT " + address);
    // Only a serial master: a preset of another mode would hand the system to another kind
    // of master.
    if (!settings.SetSerialMasterByName(address)) {
        // When no preset was taken by that name, the address itself becomes the serial master's
        // and is saved.
        settings.SerialRemoteAddress = address;
        settings.WriteSettings("");
    }
    // Comes last, so the sockets are set up from the new address. The caller must assume this
    // object may be gone when it returns.
    m_manager.InitialiseNetworkSockets();
}
