// cSerialMasterLink: serial data arrival, the generic and RCS parsers, the serial actions,
// the link events and the RCS watchdog.
#include "network/cSerialMasterLink.h"

#include "coordinator/cBreakAccount.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"
#include "network/INetworkMainWindow.h"
#include "network/cCommLogText.h"
#include "network/cCommandLine.h"
#include "network/cGenericPacketParser.h"
#include "network/cNetworkControl.h"
#include "network/cNetworkManager.h"
#include "network/cRcsProtocol.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "split/cSplit.h"

#include <optional>

namespace {

// Takes serial text from its arrival to a command on the coordinator. An accepted arrival is
// stamped, logged and appended to SerialDataBuffer; ProcessSerialBuffer then picks the parser by
// profile, and the parser acts through Target(). The connection events decide whose bytes may
// enter and when leftovers are dropped. The arrival stamp, cleared whenever the link changes,
// drives the RCS watchdog. Running a command can destroy the link object, so the parsing path
// holds its own copy of m_life and tests it before touching members again.
constexpr int32_t kGenericProfile = 1;
constexpr int32_t kSerialRcsProfile = 11;
constexpr int16_t kGroupsPerPage = 20;

// The program's coordinator, as the serial commands reach it.
class SplitsCoordinator : public ISerialMasterCoordinator {
public:
    // The commands and the watchdog ask this first, and it wants Settings as well. The methods
    // below still test Splits for themselves, as they are also callable without that question.
    bool Available() const override { return Splits != nullptr && Settings != nullptr; }
    bool CartGroupPlay(int16_t GroupNo, int32_t CommReference) override {
        return Splits != nullptr && Splits->CartGroupPlay(GroupNo, CommReference);
    }
    SDate GetCurrentBreakDate() const override {
        return Splits != nullptr ? Splits->GetCurrentBreakDate() : SDate{};
    }
    bool BreakPlay(const SDate& sdBreak, int32_t CommReference) override {
        // A named local lives until the function returns, so it spans the BreakPlay call; an
        // unnamed temporary would be gone before the call began.
        const cBreakAccount::Command command(Splits, cAiredBreaks::By::SerialMaster);
        return Splits != nullptr && Splits->BreakPlay(sdBreak, CommReference);
    }
    bool KillAllOutput(int32_t CommReference) override {
        const cBreakAccount::Command command(Splits, cAiredBreaks::By::SerialMaster);
        return Splits != nullptr && Splits->KillAllOutput(CommReference);
    }
    bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay, int32_t CommReference,
                    bool QueueIfLogRunning) override {
        const cBreakAccount::Command command(Splits, cAiredBreaks::By::SerialMaster);
        return Splits != nullptr &&
               Splits->BreakCueSD(sdBreakDate, ForceSet, bUpdateDisplay, CommReference, QueueIfLogRunning);
    }
    // Finds the break at BreakTime in split 1 and steps Places further: index 5 with 2 places
    // reads the time of index 7. A result of -1 tells the caller that there is no such break.
    float BreakTimeAfter(float BreakTime, int16_t Places) const override {
        const cSplit* split = Splits != nullptr ? Splits->Split(1) : nullptr;
        if (split == nullptr) {
            return -1;
        }
        const int16_t index = split->GetBreakIndexByTime(BreakTime);
        // The sum is worked out as int, so it can be compared with the int16_t limit before the
        // cast below, which could otherwise yield a negative index.
        if (index <= 0 || index + Places > 32767) {
            return -1;
        }
        return split->GetBreakTime(static_cast<int16_t>(index + Places));
    }
};

} // namespace

cSerialMasterLink::cSerialMasterLink(cNetworkManager& manager)
    : m_manager(manager), m_splitsCoordinator(std::make_unique<SplitsCoordinator>()) {
    // The handlers capture this, so they may not outlive the object; the destructor takes them off
    // again. It does so through the manager, which therefore has to outlive the link.
    uComm3& link = m_manager.twcommSerial();
    link.Connected = [this] { twcommSerial_Connected(); };
    link.ConnectionLost = [this] { twcommSerial_ConnectionLost(); };
    link.ConnectionOpened = [this](int32_t ordinal, const std::string& remoteHost) {
        twcommSerial_ConnectionOpened(ordinal, remoteHost);
    };
    link.ConnectionClosed = [this](int32_t ordinal) { twcommSerial_ConnectionClosed(ordinal); };
    link.DataArrival = [this](const std::string& text, int32_t index) {
        twcommSerial_DataArrival(text, index);
    };
}

// Setting the shared flag tells callers still on the stack that the object is gone. They hold
// their own copies of the pointer, so the flag stays readable after the members are destroyed.
cSerialMasterLink::~cSerialMasterLink() {
    *m_life = false;
    uComm3& link = m_manager.twcommSerial();
    link.Connected = nullptr;
    link.ConnectionLost = nullptr;
    link.ConnectionOpened = nullptr;
    link.ConnectionClosed = nullptr;
    link.DataArrival = nullptr;
}

// Resolved on each call, so a Coordinator set or removed between two commands takes effect at the
// next one.
ISerialMasterCoordinator& cSerialMasterLink::Target() {
    return Coordinator != nullptr ? *Coordinator : *m_splitsCoordinator;
}

// Day 0 also disarms the watchdog, which acts only on a stamp whose day is above 0.
void cSerialMasterLink::ClearLastSerialData() {
    m_lastSerialDataSD = SDate{0, 0.0f};
}

void cSerialMasterLink::ForgetPeerBytes() {
    // Over TCP each connection is a controller of its own: the half packet of one that left
    // would glue to the next one's bytes and shift every packet after it. A serial port has
    // one controller for good, and its line keeps its bytes across a reopening.
    if (m_manager.NetworkControl().SerialMode != cNetworkControl::SerialComPort) {
        SerialDataBuffer.clear();
    }
}

void cSerialMasterLink::RefreshMasterCaption() {
    if (m_manager.MainWindow != nullptr) {
        m_manager.MainWindow->UpdateNetMasterCaption();
    }
}

// ---- Events of twcommSerial ----

void cSerialMasterLink::twcommSerial_Connected() {
    // Comes before the availability test, so an earlier peer's leftovers go even while there is no
    // coordinator.
    ForgetPeerBytes();
    if (!Target().Available()) {
        return;
    }
    // With the stamp cleared, the watchdog stays idle until the master sends something, be it the
    // answer to the query below or any other data.
    ClearLastSerialData();
    if (m_manager.NetworkControl().SerialProfileMode == kSerialRcsProfile) {
        m_manager.twcommSerial().Send(cRcsProtocol::StatusQuery, cNetworkManager::MasterLink);
    }
    RefreshMasterCaption();
}

void cSerialMasterLink::twcommSerial_ConnectionLost() {
    ForgetPeerBytes();
    ClearLastSerialData();
    RefreshMasterCaption();
}

void cSerialMasterLink::twcommSerial_ConnectionOpened(int32_t ordinal, const std::string& RemoteHost) {
    // The open and close events count by ordinal, while CloseConnection and the arrivals use the
    // link's index, two higher: ordinal 1 is index 3. twcommSerial_ConnectionClosed has to use the
    // same offset.
    const int32_t index = ordinal + 2;
    uComm3& link = m_manager.twcommSerial();
    // A controller's packets play and stop what goes on air: only the hosts the settings name.
    if (!uComm3::AddressInList(RemoteHost, m_manager.NetworkControl().SerialMasterAllowedHosts)) {
        m_manager.AddToCommLog("NewCon:[I:" + RemoteHost +
                               "]:Refused, not one of the SerialMasterAllowedHosts");
        link.CloseConnection(index);
        return;
    }
    // The slot counts as taken only while its connection is really open. A peer that has gone
    // without its close being handled yet does not lock out the next controller.
    if (m_listenerPeer != 0 && m_listenerPeer != index && link.ConnectionIsOpen(m_listenerPeer)) {
        // Two controllers' bytes in one packet buffer would make packets of neither.
        m_manager.AddToCommLog("NewCon:[I:" + RemoteHost +
                               "]:Refused, the serial master link takes one connection at a time");
        link.CloseConnection(index);
        return;
    }
    if (m_listenerPeer != 0 && m_listenerPeer != index) {
        // The controller before has left, though its close is still to be handled.
        ForgetPeerBytes();
    }
    // From here on twcommSerial_DataArrival accepts bytes carrying this index.
    m_listenerPeer = index;
    ClearLastSerialData();
    RefreshMasterCaption();
}

void cSerialMasterLink::twcommSerial_ConnectionClosed(int32_t ordinal) {
    // Refused connections close as well, and so may a peer that has already been replaced. Neither
    // may clear the buffer and stamp of the peer now served.
    if (ordinal + 2 != m_listenerPeer) {
        return;
    }
    m_listenerPeer = 0;
    ForgetPeerBytes();
    ClearLastSerialData();
    RefreshMasterCaption();
}

void cSerialMasterLink::twcommSerial_DataArrival(const std::string& Text, int32_t Index) {
    // Indexes above MasterLink must match the admitted peer. The test stands before the stamp, so
    // bytes from another connection cannot keep the watchdog quiet either.
    if (Index > cNetworkManager::MasterLink && Index != m_listenerPeer) {
        return;
    }
    m_lastSerialDataSD = DateTimeHelper::NowSD();
    // This shapes the log line alone, and an empty result logs nothing; the parser gets Text
    // unchanged.
    const std::string logText =
        Target().Available() ? m_manager.NetworkControl().SerialProcessString(Text) : Text;
    if (!logText.empty()) {
        m_manager.AddToCommLog("Msg-In:[F:Serial]" + logText);
    }
    // Appended even when nothing can parse it now: without a coordinator, or while a parser is
    // already running, ProcessSerialBuffer returns at once and the bytes wait here.
    SerialDataBuffer += Text;
    const std::shared_ptr<bool> life = m_life;
    ProcessSerialBuffer();
    if (!*life) {
        return;
    }
    // An arrival nested inside a running parser leaves the buffer alone, since that parser may
    // still cut packets from it. Otherwise 65,536 bytes may wait, and one more drops the whole
    // buffer, also when the cause is a missing coordinator or a profile without a parser.
    if (!m_processingSerialBuffer && SerialDataBuffer.size() > MaxBufferBytes) {
        twGeneral::DebugLog(
            "SerialBuffer: " + GeneralHelper::LongToText(static_cast<int64_t>(SerialDataBuffer.size())) +
                " bytes of serial data that no packet could be cut from were dropped",
            5, 0);
        SerialDataBuffer.clear();
    }
}

// ---- Parsers ----

void cSerialMasterLink::ProcessSerialBuffer() {
    // Actions can let further arrivals in. A second parser inside the first would run later
    // packets before the current one has finished.
    if (!Target().Available() || m_processingSerialBuffer) {
        return;
    }
    const std::shared_ptr<bool> life = m_life;
    m_processingSerialBuffer = true;
    switch (m_manager.NetworkControl().SerialProfileMode) {
    case kGenericProfile:
        ProcessSerialBufferGeneric();
        break;
    case kSerialRcsProfile:
        ProcessSerialBufferRCS();
        break;
    default:
        break;
    }
    // If an action destroyed the link, the flag is no longer there to reset.
    if (*life) {
        m_processingSerialBuffer = false;
    }
}

void cSerialMasterLink::ProcessSerialBufferGeneric() {
    const cNetworkControl& settings = m_manager.NetworkControl();
    // Passed to TakePacket, so that text it throws away leaves an escaped trace in the application
    // log.
    const auto discard = [](const std::string& text, const char* reason) {
        Tools45_Common::WriteAppLog("SerialBuffer", "DISCARD : " + cCommLogText::Escaped(text) + reason);
    };
    const std::shared_ptr<bool> life = m_life;
    std::string packet;
    // The framing is read on every pass: an action may let events through that change the profile.
    while (cGenericPacketParser::TakePacket(SerialDataBuffer,
                                            cGenericPacketParser::Framing{settings.SerialStartCode,
                                                                          settings.SerialEndCode,
                                                                          settings.SerialPacketLength},
                                            packet, discard)) {
        const std::string action = cGenericPacketParser::LookupAction(settings.SerialControlString, packet);
        // The packet has already left the buffer, so commands ignored now are lost and do not run
        // in a burst once SerialIgnoreCommands is switched off.
        if (action.empty() || settings.SerialIgnoreCommands) {
            continue;
        }
        PerformSerialCommand(action);
        if (!*life) {
            return;
        }
    }
}

void cSerialMasterLink::ProcessSerialBufferRCS() {
    const cNetworkControl& settings = m_manager.NetworkControl();
    const std::shared_ptr<bool> life = m_life;
    cRcsProtocol::Item item;
    while (cRcsProtocol::TakeItem(SerialDataBuffer, item)) {
        // Read anew for each item, because the action of the item before may have changed it.
        INetworkMainWindow* window = m_manager.MainWindow;
        switch (item.Kind) {
        case cRcsProtocol::ItemKind::Key: {
            if (settings.SerialIgnoreCommands) {
                break;
            }
            // Index 1 exists: TakeItem hands out a Key only with both of its characters.
            const char key = item.Text[1];
            const int16_t number = cRcsProtocol::KeyNumber(key);
            if (key == '?') {
                if (window != nullptr) {
                    window->ToggleCartGroupRangeDisplay();
                }
            } else if (number > 0) {
                // While the ranges are shown, a key chooses a page instead of playing. "@C" sets
                // base (3 - 1) * 20 = 40 and hides the display; with that base a following "@B"
                // plays group 42. The last page starts at 380, so "@T" there reaches group 400.
                if (window != nullptr && window->CartGroupRangesVisible()) {
                    window->SetDisplayCartGroupRangeBase(static_cast<int16_t>((number - 1) * kGroupsPerPage),
                                                         true);
                    window->HideCartGroupRangeDisplay();
                } else {
                    // Without a window there are no pages, and the keys reach groups 1 to 20.
                    const int16_t base = window != nullptr ? window->DisplayCartGroupRangeBase() : 0;
                    Target().CartGroupPlay(static_cast<int16_t>(base + number), SerialMaster);
                }
            } else if (!cRcsProtocol::IsUnusedKey(key)) {
                // Other characters, such as digits, go through the configured code table; the
                // lookup gets the "@" along with the key.
                const std::string action =
                    cGenericPacketParser::LookupAction(settings.SerialControlString, item.Text);
                if (!action.empty()) {
                    PerformSerialCommand(action);
                }
            }
            break;
        }
        case cRcsProtocol::ItemKind::Cue: {
            if (settings.SerialIgnoreCommands) {
                break;
            }
            const std::optional<float> time = cRcsProtocol::CueSeconds(item.Text);
            const std::optional<int16_t> offset = cRcsProtocol::CueOffset(item.Text);
            if (!time || !offset) {
                // Read only in part, the packet would cue a break the controller never named
                // (an unreadable time read as midnight, "12x" as 12).
                Tools45_Common::WriteAppLog("SerialBuffer", "DISCARD : " + cCommLogText::Escaped(item.Text) +
                                                                " : CUE NOT READABLE");
                break;
            }
            float seconds = *time;
            // An offset of 0 or below leaves the time as sent. With "10:15:00", 36900 seconds, and
            // offset 2, the cue moves to the second break after that one; if BreakTimeAfter
            // returns -1, 36900 stays.
            if (*offset > 0) {
                const float later = Target().BreakTimeAfter(seconds, *offset);
                if (later >= 0) {
                    seconds = later;
                }
            }
            // The packet carries no date, so the day is the one on which it is parsed.
            const SDate breakDate{DateTimeHelper::NowSD().Day, seconds};
            Target().BreakCueSD(breakDate, false, true, SerialMaster, true);
            break;
        }
        case cRcsProtocol::ItemKind::Element:
            // Answered even while commands are ignored: it only says where the master is.
            if (cRcsProtocol::IsMasterElement(item.Text) && m_manager.SendSlaveStatusToRCS) {
                // Calling a copy keeps the callable alive even if the call leads to the member
                // being replaced or destroyed.
                const auto send = m_manager.SendSlaveStatusToRCS;
                send(0);
            }
            break;
        case cRcsProtocol::ItemKind::Skipped:
            break;
        }
        // Tested after each item, because the loop condition would read SerialDataBuffer of a
        // destroyed object.
        if (!*life) {
            return;
        }
    }
}

// ---- Actions ----

bool cSerialMasterLink::PerformSerialCommand(const std::string& strCommand) {
    if (!Target().Available()) {
        return false;
    }
    twGeneral::DebugLog("PerformSerialCommand: " + strCommand, 10, 0);
    // Only the two-letter code is matched, in either case: "gr12" plays group 12. Text shorter
    // than two characters matches no code and ends in false.
    const std::string code = twGeneral::UpperCase(strCommand.substr(0, 2));
    if (code == "GR") {
        // A number beyond 16 bits is no group; the coordinator refuses 0 and above 400 itself.
        const std::optional<int16_t> group = cCommandLine::Number(strCommand.substr(2));
        return group.has_value() && Target().CartGroupPlay(*group, SerialMaster);
    }
    if (code == "TE") {
        // Counts the test and leaves the coordinator alone, though the availability test above
        // still applies.
        m_commTest.TestCommandReceived();
        return true;
    }
    if (code == "BR") {
        return Target().BreakPlay(Target().GetCurrentBreakDate(), SerialMaster);
    }
    if (code == "KI") {
        return Target().KillAllOutput(SerialMaster);
    }
    return false;
}

// ---- Watchdog ----

void cSerialMasterLink::tmrPeriodic_Timer() {
    if (!Target().Available()) {
        return;
    }
    const cNetworkControl& settings = m_manager.NetworkControl();
    // The silence has to exceed the limit: exactly 40 seconds passes, 40.5 reopens the link.
    if (settings.MasterMode() != cNetworkControl::MasterSerial ||
        settings.SerialProfileMode != kSerialRcsProfile || m_lastSerialDataSD.Day <= 0 ||
        DateTimeHelper::SecondsSinceStamp(m_lastSerialDataSD) <= WatchdogSeconds) {
        return;
    }
    // Once until data arrives again: a link that cannot be reopened, or whose reopening
    // raises no event, must not be torn down every tick.
    ClearLastSerialData();
    twGeneral::DebugLog("tmrPeriodic: no serial data for more than " +
                            GeneralHelper::LongToText(static_cast<int64_t>(WatchdogSeconds)) +
                            " seconds, the serial link is reopened",
                        5, 0);
    // Runs after the stamp is cleared, not before: data arriving during the reopening sets a new
    // stamp, which a later clear would wipe out.
    m_manager.ReopenSerialMasterLink();
}
