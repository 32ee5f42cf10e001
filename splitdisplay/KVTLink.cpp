// The content-server link of one split window.
#include "splitdisplay/KVTLink.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/INetworkServices.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "platform/SystemInfoHelper.h"
#include "split/cSplit.h"
#include "splitdisplay/ISplitDisplayView.h"

#include <cctype>

namespace {

// Keeps one split's connection to its content server and mirrors the connection's state in a
// status panel. The constructor hooks the client's callbacks to the handlers below: state changes
// refresh the panel, a reconnect request runs the whole connect path again, and each incoming
// message is logged, then answered here, passed to the network master or dropped. Gaining or
// losing control also switches log-file generation where the settings ask for it. The split may be
// unbound, so the methods that need one check for it first.
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kYellow = 0x00FFFF;
constexpr int32_t kGreen = 0x00FF00;

// The split number as the communication log writes it: three digits, or "-" and two.
std::string SplitTag(int16_t number) {
    // The number is widened to int before it is negated, so -32768 does not overflow. The width is
    // a minimum: 7 gives "007", -5 gives "-05" and 1234 stays "1234".
    const std::string digits = GeneralHelper::LongToText(number < 0 ? -number : number);
    const std::size_t width = number < 0 ? 2 : 3;
    return (number < 0 ? "-" : "") + std::string(digits.size() < width ? width - digits.size() : 0, '0') +
           digits;
}

std::string UpperCase(std::string text) {
    for (char& c : text) {
        // toupper is undefined for negative values, which a plain char above 127 can be, hence the
        // detour through unsigned char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

void SetGenerateLogFiles(bool on) {
    // Unless LogWhenController is set, control changes leave GenerateLogFiles as it is.
    if (Settings == nullptr || !Settings->LogWhenController) {
        return;
    }
    Settings->GenerateLogFiles = on;
    if (MainWindowServices != nullptr) {
        MainWindowServices->UpdateLoggingCaption();
    }
}

} // namespace

KVTLink::KVTLink(ISplitDisplayView& view, int32_t portBase) : m_view(view), m_portBase(portBase) {
    // The callbacks capture this, which stays valid because the link owns the client and can be
    // neither copied nor assigned.
    m_client.StateChanged = [this] { OnStateChanged(); };
    m_client.ReconnectNeeded = [this] { OnReconnectNeeded(); };
    m_client.MessageReceived = [this](const std::string& message) { OnMessageReceived(message); };
    m_client.ControlLost = [this] { OnControlLost(); };
    m_client.ControlGained = [this] { OnControlGained(); };
}

int32_t KVTLink::ServerPort() const {
    // With the default base of 6900, a KVTControlPort of 2 gives 6902; without a split the base
    // alone is returned.
    return m_portBase + (m_split != nullptr ? m_split->KVTControlPort : 0);
}

void KVTLink::ConnectToKVT() {
    // The old link is closed before any check, so unbinding the split or emptying its server name
    // also ends a connection made earlier.
    m_client.Disconnect();
    if (m_split == nullptr) {
        return;
    }
    if (m_split->KVTServerName.empty()) {
        // No connection is attempted here, so the panel is refreshed directly instead of waiting
        // for a state change.
        UpdateKVTStatus();
        return;
    }
    m_client.Connect(m_split->KVTServerName, ServerPort(), 1, 1,
                     "LumNet." + SystemInfoHelper::ComputerName());
}

void KVTLink::UpdateKVTStatus() {
    if (m_split == nullptr) {
        return;
    }
    const std::string& server = m_split->KVTServerName;
    std::string text;
    int32_t colour = 0;
    if (server.empty()) {
        text = "Not configured";
        colour = ISplitDisplayView::ButtonFaceColour;
    } else {
        switch (m_client.State()) {
        case uNetControlClient::StateDisconnected:
            text = "Disconnected from " + server;
            colour = kRed;
            break;
        case uNetControlClient::StateConnecting:
            text = "Connecting to " + server;
            colour = kYellow;
            break;
        case uNetControlClient::StateConnected:
            text = "Connected to " + server;
            colour = kYellow;
            break;
        case uNetControlClient::StateRequesting:
            text = "Requesting " + server;
            colour = kYellow;
            break;
        case uNetControlClient::StateControlling:
            text = "Controlling " + server;
            colour = kGreen;
            break;
        default:
            break;
        }
    }
    // Colour and text are compared separately because they change separately: going from
    // connecting to connected alters the text while the panel stays yellow. Both remembered values
    // start empty, so the first call reaches the widget with each.
    if (m_shownColour != colour) {
        m_shownColour = colour;
        m_view.SetPanelColour(ISplitDisplayView::PanelKVTControl, colour);
    }
    const std::string caption = " KVT: " + text;
    if (m_shownText != caption) {
        m_shownText = caption;
        m_view.SetPanelText(ISplitDisplayView::PanelKVTControl, caption);
    }
}

bool KVTLink::SendCurrentInfoToKVT() {
    if (m_split == nullptr) {
        return false;
    }
    const ItemListPtr items = m_split->GetCurrentKVTItems();
    if (!items) {
        return false;
    }
    // A link that is down drops the message with a trace line; the next change sends again.
    m_client.Send("SET LOG CURRENTITEMS," + items->KVTItemsText());
    return true;
}

void KVTLink::OnStateChanged() {
    UpdateKVTStatus();
}

void KVTLink::OnReconnectNeeded() {
    // Going through the full connect path picks up a server name or port changed since the last
    // attempt.
    ConnectToKVT();
}

void KVTLink::OnMessageReceived(const std::string& message) {
    // Without a split the number is 0, so the log entry is tagged "KVT000".
    const int16_t number = m_split != nullptr ? m_split->SplitNumber() : 0;
    if (NetworkServices != nullptr) {
        NetworkServices->AddToCommLog("MsgIN:[KVT" + SplitTag(number) + "]:" + message);
    }
    // The server's text is a peer's: its control bytes must not break the trace line.
    twGeneral::DebugLog("KVTMSG:" + twGeneral::ShowControlBytes(message), -1, 0);
    if (message.empty()) {
        return;
    }
    int32_t next = 0;
    const std::string word = GeneralHelper::GetToken(message, 1, " ", next, true, true);
    // Only the first word counts, in upper or lower case. The request is answered here and does
    // not reach the master.
    if (UpperCase(word) == "GET_INFORMATION") {
        SendCurrentInfoToKVT();
        return;
    }
    // The master takes what it gets as command lines: a message that is not exactly one
    // line could carry commands the server was never meant to give.
    if (message.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
        message.size() > MaxForwardedBytes) {
        twGeneral::DebugLog("KVTMSG: not passed on to the master: a message of " +
                                GeneralHelper::LongToText(static_cast<int64_t>(message.size())) +
                                " bytes that is not one line",
                            -1, 0);
        return;
    }
    if (NetworkServices != nullptr) {
        NetworkServices->SendMessageToMaster(message);
    }
}

void KVTLink::OnControlLost() {
    SetGenerateLogFiles(false);
    UpdateKVTStatus();
}

void KVTLink::OnControlGained() {
    UpdateKVTStatus();
    SetGenerateLogFiles(true);
}
