// The main window's status-bar texts and colours, and the list of connected slaves.
#include "mainwindow/cStatusBarTexts.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cHeldRecords.h"
#include "foundation/cSettings.h"
#include "mainwindow/IMainWindowNetwork.h"
#include "mainwindow/IStatusBarView.h"
#include "network/cNetworkControl.h"
#include "platform/BackgroundWriter.h"
#include "platform/MessageService.h"

namespace {

// These are bits, not successive values: the state can carry both at once (1 | 2 = 3), so each is
// tested with & and not with ==.
constexpr int32_t kStateListening = 1;
constexpr int32_t kStateClientInControl = 2;

// Gives null both when no settings are loaded and when the stored object is of another type, so
// the caller has one check to make. The settings keep ownership; the pointer is fetched anew at
// each update and not kept.
const cNetworkControl* ProfileNetworkControl() {
    if (Settings == nullptr) {
        return nullptr;
    }
    return dynamic_cast<const cNetworkControl*>(Settings->NetworkControl.get());
}

} // namespace

// Works from its arguments alone and changes nothing. A null Links ends in the same text as a link
// that is down, and a case that leaves the switch by break gets the blank panel at the end.
cStatusBarTexts::MasterState cStatusBarTexts::MasterPanel(const cNetworkControl& NetworkSettings,
                                                          const IMainWindowNetwork* Links) {
    // Only the link the mode uses is asked.
    switch (NetworkSettings.MasterMode()) {
    case cNetworkControl::MasterNone:
        return {"(Not Configured)", ButtonFace};
    case cNetworkControl::MasterStationPlayout: {
        const int32_t state = Links != nullptr ? Links->NetControlState() : 0;
        // Control is tested before listening because both bits may be set: state 3 shows the
        // client on green, state 1 the yellow text, and state 0, which also stands for null Links,
        // falls through to red.
        if ((state & kStateClientInControl) != 0) {
            return {Links->ControllingClientName() + " on " + Links->ControllingClientHost(), Green};
        }
        if ((state & kStateListening) != 0) {
            return {"(No Lumora Connection)", Yellow};
        }
        return {"(Off)", Red};
    }
    case cNetworkControl::MasterNetwork:
        if (Links != nullptr && Links->RemoteIsConnected()) {
            return {"Connected to " + NetworkSettings.MasterAddress, Green};
        }
        // Reached only when the link is not connected, so active here means up but without its
        // master. Asked first, it would hide the green state if a connected link also counts as
        // active.
        if (Links != nullptr && Links->RemoteIsActive()) {
            return {"Not connected to " + NetworkSettings.MasterAddress, Yellow};
        }
        return {"(Off)", Red};
    case cNetworkControl::MasterSerial:
        if (!NetworkSettings.SerialEnabled) {
            // Leaves the outer switch, as the inner one has not been entered yet, and so reaches
            // the blank panel at the end.
            break;
        }
        switch (NetworkSettings.SerialMode) {
        case cNetworkControl::SerialTcpClient:
            return {"Serial: " + NetworkSettings.SerialRemoteAddress + " ",
                    Links != nullptr && Links->SerialIsConnected() ? Green : Red};
        case cNetworkControl::SerialTcpListener: {
            uint32_t colour = Red;
            // A connection outranks listening: one client gives green even while the port still
            // listens, none with the port open gives yellow, and neither leaves red.
            if (Links != nullptr && Links->SerialConnectionCount() >= 1) {
                colour = Green;
            } else if (Links != nullptr && Links->SerialIsListening()) {
                colour = Yellow;
            }
            return {"Serial: TCP " + std::to_string(NetworkSettings.SerialPortNumber) + " ", colour};
        }
        case cNetworkControl::SerialComPort:
            return {"Serial: Com" + std::to_string(NetworkSettings.SerialPortNumber) + " ",
                    Links != nullptr && Links->SerialIsActive() ? Green : Red};
        default:
            // A serial mode this program does not know keeps the blank that ends every
            // serial state.
            return {" ", ButtonFace};
        }
    default:
        break;
    }
    // A disabled serial link or an unknown mode: nothing to tell, on the panel's own face.
    return {"", ButtonFace};
}

std::string cStatusBarTexts::SlavesPanel(const cNetworkControl& NetworkSettings,
                                         const IMainWindowNetwork* Links) {
    if (!NetworkSettings.AllowSlaveConnections) {
        return "Slaves: (Not Configured)";
    }
    const int16_t slaves = Links != nullptr ? Links->GetNumberSlavesConnected() : 0;
    const int16_t splits = Links != nullptr ? Links->GetNumberSplitsConnected(false) : 0;
    return "Slaves: " + std::to_string(slaves) + "  (Splits: " + std::to_string(splits) + ")";
}

// The order of the tests is the order of urgency, and only the first that holds is told. With 3
// records held and one failing file the panel reads "Logging FAILED! 3 records held"; the file
// goes unnamed here.
std::string cStatusBarTexts::LoggingPanel(bool LogFeatureOn, bool GenerateLogFiles, std::size_t HeldRecords,
                                          const std::vector<std::string>& FailingFiles) {
    // Records a file did not take are told whatever else the panel would say: they are waiting
    // for someone to free the disk. So is a log that cannot be written.
    if (HeldRecords > 0) {
        return "Logging FAILED! " + std::to_string(HeldRecords) +
               (HeldRecords == 1 ? " record" : " records") + " held";
    }
    if (!FailingFiles.empty()) {
        // A single file is named; two or more are only counted, as in "Logging FAILED! 2 files",
        // which keeps the text short.
        return "Logging FAILED! " + (FailingFiles.size() == 1
                                         ? FailingFiles.front()
                                         : std::to_string(FailingFiles.size()) + " files");
    }
    // Tested after the failures, so a panel that is otherwise blank without the feature still
    // reports them.
    if (!LogFeatureOn) {
        return "";
    }
    return GenerateLogFiles ? "Logging OK" : "Logging OFF!";
}

std::string cStatusBarTexts::SlaveList(const IMainWindowNetwork* Links) {
    int32_t count = 0;
    std::string entries;
    const int16_t connections = Links != nullptr ? Links->GetConnectionCount() : 0;
    // Connections are numbered from 1, so the last index equals the count. The index is wider than
    // the int16_t count, so it can step past 32767 and end the loop. Null Links gives a count of 0
    // and is never dereferenced here.
    for (int32_t index = 1; index <= connections; ++index) {
        const NetworkPeer peer = Links->GetConnection(index);
        // Only a peer that greeted with a known name is a slave.
        if (peer.AppName.empty() || peer.ProtocolVersion == 0) {
            continue;
        }
        // Counted after the filter, so the heading agrees with the entries listed and can be lower
        // than the number of connections.
        ++count;
        entries += "Slave: " + peer.HostName + "\n --> " + peer.AppName + " v" + peer.Version +
                   " (Number Slaves: " + std::to_string(peer.SlavesBehind) +
                   ", Total Number Splits:" + std::to_string(peer.SplitsBehind) + ")\n\n";
    }
    if (count == 0) {
        return "There are no Slaves currently connected.";
    }
    return "There are currently " + std::to_string(count) + " Slaves connected:\n\n" + entries;
}

// Compares each new value with the one remembered and passes on only a difference. View should be
// set before the first call, since a value already remembered is not sent again. Returning early
// leaves the remembered values as they were.
void cStatusBarTexts::UpdateNetMasterCaption() {
    const cNetworkControl* settings = ProfileNetworkControl();
    if (Splits == nullptr || settings == nullptr) {
        return;
    }
    const MasterState state = MasterPanel(*settings, Network);
    // The widgets flicker when given the same value again.
    if (state.Colour != m_masterColour) {
        // Remembered even without a view, so that MasterColour() answers with the current state.
        // The same holds for the texts below.
        m_masterColour = state.Colour;
        if (View != nullptr) {
            View->SetMasterColour(m_masterColour);
        }
    }
    const std::string caption = " Master: " + state.Text;
    if (caption != m_masterCaption) {
        m_masterCaption = caption;
        if (View != nullptr) {
            View->SetMasterCaption(m_masterCaption);
        }
    }
    const std::string slaves = SlavesPanel(*settings, Network);
    if (slaves != m_slavesText) {
        m_slavesText = slaves;
        if (View != nullptr) {
            View->SetPanelText("netslaves", m_slavesText);
        }
    }
}

void cStatusBarTexts::UpdateLoggingCaption() {
    std::vector<std::string> failing;
    std::string tip;
    for (const BackgroundWriter* writer : BackgroundWriter::TroubledWriters()) {
        // Writers of held records are left out of the failing files because their trouble is told
        // through the count of records held. Their last message still goes into the tip.
        if (!cHeldRecords::Writes(*writer)) {
            failing.push_back(writer->What());
        }
        tip += (tip.empty() ? "" : "\n") + writer->LastNamed();
    }
    // Without settings the logs count as not written, so with the feature on and no trouble the
    // panel reads "Logging OFF!".
    const std::string text = LoggingPanel(LogFeature, Settings != nullptr && Settings->GenerateLogFiles,
                                          cHeldRecords::HeldInAll(), failing);
    // The records held are counted as each comes: the panel is told only what changed.
    if (tip != m_loggingTip) {
        // Tip and text are compared separately, since a writer's message can change while the
        // panel's text stays the same.
        m_loggingTip = tip;
        if (View != nullptr) {
            View->SetPanelTip("logging", m_loggingTip);
        }
    }
    if (text != m_loggingText) {
        m_loggingText = text;
        if (View != nullptr) {
            View->SetPanelText("logging", m_loggingText);
        }
    }
}

void cStatusBarTexts::statusMain_PanelClick(const std::string& PanelKey) {
    if (PanelKey != "netslaves") {
        return;
    }
    // The list is built at the click, straight from the links, so it can differ from the counts
    // the panel last showed.
    MessageService::Show(SlaveList(Network), MessageService::Buttons::OK, MessageService::Icon::Information);
}
