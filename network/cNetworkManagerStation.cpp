// cNetworkManager: the station-playout link: the control server's events (control granted,
// denied and ended, a command line from the client in control, a request for the status
// text) and the status text itself.
#include "network/cNetworkManager.h"

#include "coordinator/cSplits.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "playout/ItemList.h"
#include "split/cSplit.h"

namespace {

// The separator stands only between name and host; the address follows a fixed comma. Name N, host
// H and address A with separator ", " give "N, H, A".
std::string ClientText(const NetClientDetails* client, const char* separator) {
    if (client == nullptr) {
        return "(Unknown)";
    }
    return client->ClientName + separator + client->ClientHost + ", " + client->ClientAddress;
}

} // namespace

// The handlers hold a bare pointer to this manager, so the control server must not call them once
// the manager is gone.
void cNetworkManager::WireStationPlayoutLink() {
    m_netControl.ControlGranted = [this](const NetClientDetails* client) {
        lumNetControl_ControlGranted(client);
    };
    m_netControl.ControlDenied = [this](const NetClientDetails* client) {
        lumNetControl_ControlDenied(client);
    };
    m_netControl.ControlEnded = [this](const NetClientDetails* client) {
        lumNetControl_ControlEnded(client);
    };
    m_netControl.CommandReceived = [this](const std::string& command) {
        lumNetControl_CommandReceived(command);
    };
    m_netControl.StatusRequest = [this](std::string& statusText) { statusText = StationPlayoutStatusText(); };
}

void cNetworkManager::lumNetControl_ControlGranted(const NetClientDetails* client) {
    if (!*m_life) {
        return;
    }
    AddToCommLog(client != nullptr ? "NetControl Granted:  " + ClientText(client, ", ")
                                   : std::string("NetControl Granted: (Unknown)"));
    // Reaches the new client only when the master mode is the station playout, while the query
    // below goes to it in any mode.
    SendSlaveInfoToMaster();
    RefreshStatusBar();
    SendMessageToNetwork("GET LOG CURRENTITEMS", StationPlayout, true);
}

// A refusal is logged and shown, no more: pending answers and cued groups belong to whoever has
// control and are left alone.
void cNetworkManager::lumNetControl_ControlDenied(const NetClientDetails* client) {
    if (!*m_life) {
        return;
    }
    AddToCommLog("NetControl Denied: " + ClientText(client, ", "));
    RefreshStatusBar();
}

void cNetworkManager::lumNetControl_ControlEnded(const NetClientDetails* client) {
    // The server tells of the end of control while it closes, which the manager's own
    // destruction does too: nothing is sent from a manager on its way out.
    if (!*m_life) {
        return;
    }
    AddToCommLog("NetControl Ended: " + ClientText(client, ", "));
    // The next client to gain control is reached under the same destination, so an answer still
    // being worked out for this one could otherwise go to it.
    DropPendingAnswers(StationPlayout);
    if (Splits != nullptr) {
        // The slaves drop what they cued for the station playout before this system does.
        SendCGDumpAllCued();
        // Passes the source number that the client's own commands were carried out under.
        Splits->CartGroupDumpAllCued(StationPlayout);
    }
    RefreshStatusBar();
}

// Keeps the order of the client's lines as TakeLines does for a connection: a line that comes
// while an earlier answer is being worked out must not overtake it.
void cNetworkManager::lumNetControl_CommandReceived(const std::string& command) {
    if (!*m_life) {
        return;
    }
    if (LinesWaitBehindAnswer(StationPlayout)) {
        TakeLineBehindAnswer(StationPlayout, command);
    } else {
        CarryOutLine(StationPlayout, command);
    }
}

// Every line starts with "-" and ends with a carriage return and line feed. Without a coordinator
// the count is 0, the loop that uses Splits is not entered, and the text holds just the two
// totals.
std::string cNetworkManager::StationPlayoutStatusText() const {
    const std::string lineEnd = "\r\n";
    const int16_t count = Splits != nullptr ? Splits->NumberSplits() : 0;
    std::string text = "-Number Splits : " + GeneralHelper::LongToText(count) + lineEnd;
    for (int16_t n = 1; n <= count; ++n) {
        const cSplit* split = Splits->Split(n);
        // A split that cannot be had is left out, so fewer sections than the total on the first
        // line may follow.
        if (split == nullptr) {
            continue;
        }
        text += "-Split " + GeneralHelper::LongToText(n) + " - " + lineEnd;
        text += "-Service Name       : " + split->SplitName + lineEnd;
        // The file name follows either label: without log items it reads as the file that cannot
        // be found.
        text += std::string(split->HasLogItems() ? "-Log File           : "
                                                 : "-Log File           : Cannot Find ") +
                split->CurrentLogFileName + lineEnd;
        if (!split->KVTServerName.empty()) {
            text += "-" + lineEnd;
            text += "-KVT Server         : " + split->KVTServerName + lineEnd;
            text += "-KVT Server Port    : " + GeneralHelper::LongToText(split->KVTControlPort) + lineEnd;
        }
        text += "-" + lineEnd;
        const ItemListPtr& currentBreak = split->CurrentBreak();
        // A split without a current break is reported with 0 adverts, not left out.
        text += "-Next Break  : " + GeneralHelper::LongToText(currentBreak ? currentBreak->Count() : 0) +
                " adverts" + lineEnd;
    }
    text += "-Number Slaves      : " + GeneralHelper::LongToText(m_remote.ConnectionCount()) + lineEnd;
    return text;
}
