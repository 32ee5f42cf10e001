// The command interpreter of a split window's remote-control server.
#include "splitdisplay/RemoteCommands.h"

#include "coordinator/cBreakAccount.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/INetworkControl.h"
#include "foundation/cCartGroup.h"
#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "split/cSplit.h"
#include "splitdisplay/RemoteControlServer.h"
#include "splitdisplay/RemoteFeeds.h"
#include "splitdisplay/SplitDisplayController.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Turns one text line from a remote connection into an action on the cart groups, the log or the
// connection's own feeds. Parse cuts the line into verb, object and comma-separated arguments;
// ProcessRemoteMessage picks a handler by the verb, and the handler checks the whole line before
// it acts. Playing and cueing go through a replaceable coordinator, answers through the server or
// the feeds. Subscriptions live in the server's row for the connection, which a send may clear, so
// code looks the row up again after sending.
constexpr int16_t kGroups = 400;
constexpr int16_t kRanges = 20;
constexpr int16_t kHighestPageBase = 400;
// The player count told to remotes and the highest player number a status request may name. It is
// fixed and does not follow the split's own player count.
constexpr int32_t kPlayerNumbers = 5;
// What a one-off log-item list holds at least when the remote has no subscription.
constexpr int16_t kOneOffItems = 20;

std::string Upper(const std::string& text) {
    return twGeneral::UpperCase(text);
}

// The profile's coordinator, as the commands reach it.
class SplitsCoordinator : public IRemoteCoordinator {
public:
    bool CartGroupPlay(int16_t GroupNo, int32_t CommReference) override {
        return Splits != nullptr && Splits->CartGroupPlay(GroupNo, CommReference);
    }
    bool CartGroupCue(int16_t GroupNo, int32_t CommReference) override {
        return Splits != nullptr && Splits->CartGroupCue(GroupNo, CommReference);
    }
    bool CartGroupDump(int16_t GroupNo, int32_t CommReference) override {
        return Splits != nullptr && Splits->CartGroupDump(GroupNo, CommReference);
    }
    bool CartGroupDumpAll(int32_t CommReference) override {
        return Splits != nullptr && Splits->CartGroupDumpAll(CommReference);
    }
    bool CartGroupDumpAllCued(int32_t CommReference) override {
        return Splits != nullptr && Splits->CartGroupDumpAllCued(CommReference);
    }
    bool BreakPlay(const SDate& sdBreak, int32_t CommReference) override {
        // The command object has to be a named local: it then lives until the function returns and
        // so spans the coordinator's call. As an unnamed temporary it would be destroyed before
        // the break is touched.
        const cBreakAccount::Command command(Splits, cAiredBreaks::By::RemoteControl);
        return Splits != nullptr && Splits->BreakPlay(sdBreak, CommReference);
    }
    bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay, int32_t CommReference,
                    bool QueueIfLogRunning) override {
        const cBreakAccount::Command command(Splits, cAiredBreaks::By::RemoteControl);
        return Splits != nullptr &&
               Splits->BreakCueSD(sdBreakDate, ForceSet, bUpdateDisplay, CommReference, QueueIfLogRunning);
    }
    bool BreakCueInPlayers(int32_t CommReference) override {
        return Splits != nullptr && Splits->BreakCueInPlayers(CommReference);
    }
    bool BreakReCueCurrent(int32_t CommReference) override {
        const cBreakAccount::Command command(Splits, cAiredBreaks::By::RemoteControl);
        return Splits != nullptr && Splits->BreakReCueCurrent(CommReference);
    }
    bool BreakDump(bool bCueNextBreak, int32_t CommReference) override {
        const cBreakAccount::Command command(Splits, cAiredBreaks::By::RemoteControl);
        return Splits != nullptr && Splits->BreakDump(bCueNextBreak, CommReference);
    }
    SDate GetCurrentBreakDate() const override {
        // Without a coordinator the caller gets a default-constructed date, not an error.
        return Splits != nullptr ? Splits->GetCurrentBreakDate() : SDate();
    }
    cCartGroups* CartGroups() override { return Splits != nullptr ? Splits->CartGroups() : nullptr; }
};

// Gives a borrowed pointer, null while there are no settings or they hold no network part. Both
// permission checks below take null as "not allowed", so commands are refused until settings
// exist.
const INetworkControl* NetworkSettings() {
    return Settings != nullptr ? Settings->NetworkControl.get() : nullptr;
}

// Read at each command, so a change of the settings counts from the next command on.
bool PlayCommandsAllowed() {
    const INetworkControl* network = NetworkSettings();
    return network != nullptr && network->SplitConnPlayCommandsAllowed();
}

bool OtherCommandsAllowed() {
    const INetworkControl* network = NetworkSettings();
    return network != nullptr && network->SplitConnOtherCommandsAllowed();
}

} // namespace

RemoteCommands::Line RemoteCommands::Parse(const std::string& text) {
    // GetToken leaves in position the 1-based place of the blank that ended the word, or 0 when
    // the text ended first. Used as a 0-based index, that same number points just past the blank.
    // For "CG PLAY 5,1" it is 3 after the verb, so the object starts at 4, then 8, and the
    // argument text is "5,1".
    Line line;
    int32_t position = 0;
    line.Verb = Upper(GeneralHelper::GetToken(text, 1, " ", position, true, true));
    if (position == 0 || twGeneral::TrimBlanks(text.substr(static_cast<std::size_t>(position))).empty()) {
        // Only the verb is filled in here. The object and the arguments stay empty, and the
        // handlers rely on that to turn the line down.
        line.NoAction = true;
        return line;
    }
    const int32_t objectStart = position + 1;
    line.Object = Upper(GeneralHelper::GetToken(text, objectStart, " ", position, true, true));
    if (position == 0) {
        return line;
    }
    line.ArgumentText = twGeneral::TrimBlanks(text.substr(static_cast<std::size_t>(position)));
    if (line.ArgumentText.empty()) {
        return line;
    }
    std::size_t start = 0;
    // Splits at each comma and keeps empty fields, so positions hold: "5,,1" gives three
    // arguments. Non-empty argument text therefore yields at least one argument, which other
    // methods count on when they read Arguments[0].
    for (;;) {
        const std::size_t comma = line.ArgumentText.find(',', start);
        line.Arguments.push_back(
            line.ArgumentText.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return line;
}

std::optional<int16_t> RemoteCommands::Number16(const std::string& text) {
    const std::optional<double> whole = GeneralHelper::WholeNumber(text);
    if (!whole) {
        return std::nullopt;
    }
    // Rounding comes before the range test, so the cast below cannot overflow: 32767.4 would be
    // taken as 32767, while 32768 is refused.
    const double rounded = std::nearbyint(*whole);
    // Written as a negated "inside the range" so that a value that compares false with everything
    // (NaN) is refused as well.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        return std::nullopt;
    }
    return static_cast<int16_t>(rounded);
}

bool RemoteCommands::NothingPast(const Line& line, std::size_t read) {
    const std::size_t count = line.Arguments.size();
    // One surplus field is tolerated if it is a number. With read 1, "5" and "5,1" pass, but
    // "5,1x" and "5,1,2" do not. Callers must still check the fields they read themselves, as
    // those are not looked at here.
    if (count <= read || (count == read + 1 && GeneralHelper::WholeNumber(line.Arguments[read]))) {
        return true;
    }
    twGeneral::DebugLog("Failed - the line cannot be read whole", -1, 0);
    return false;
}

namespace {

// A numeric field the command reads that is not a number read whole: the line is refused,
// never carried out with the number at the field's start.
bool Unreadable(const std::string& field) {
    if (GeneralHelper::WholeNumber(field)) {
        return false;
    }
    twGeneral::DebugLog("Failed - \"" + field.substr(0, 40) + "\" is not a number", -1, 0);
    return true;
}

} // namespace

// m_coordinator is initialised from m_splits, and members are initialised in the order of their
// declaration, so m_splits must stay declared before it.
RemoteCommands::RemoteCommands(SplitDisplayController& window, RemoteControlServer& server,
                               RemoteFeeds& feeds)
    : m_window(window), m_server(server), m_feeds(feeds), m_splits(std::make_unique<SplitsCoordinator>()),
      m_coordinator(m_splits.get()) {}

RemoteCommands::~RemoteCommands() = default;

void RemoteCommands::SetCoordinator(IRemoteCoordinator* coordinator) {
    // Null brings back the built-in coordinator. A coordinator passed in is kept only as a
    // pointer, so it must outlive its use here or be replaced first.
    m_coordinator = coordinator != nullptr ? coordinator : m_splits.get();
}

bool RemoteCommands::ProcessRemoteMessage(const std::string& strMessage, int32_t SourceReference) {
    twGeneral::DebugLog("ProcessRemoteMessage " + RemoteControlServer::TraceText(strMessage) +
                            ", SourceRef=" + GeneralHelper::LongToText(SourceReference),
                        -1, 0);
    const Line line = Parse(strMessage);
    // A line without an action is only logged here and still goes through the dispatch below; its
    // empty object matches no command, so the result is false.
    if (line.NoAction) {
        twGeneral::DebugLog("Failed - no Action command (i.e. Play/Cue/Set/Flash etc.)", -1, 0);
    }
    // Stays false for an unknown verb. A handler's false means refused or not done, and no error
    // text goes back to the remote from here.
    bool done = false;
    if (line.Verb == "DIS" || line.Verb == "DISPLAY") {
        done = Display(line);
    } else if (line.Verb == "GET") {
        done = Get(line, SourceReference);
    } else if (line.Verb == "REQUEST") {
        done = Request(line, SourceReference);
    } else if (line.Verb == "CG" || line.Verb == "CARTGROUP") {
        done = CartGroup(line);
    } else if (line.Verb == "LOG") {
        done = Log(line, SourceReference);
    }
    twGeneral::DebugLog("ProcessRemoteMessage End", -1, 0);
    return done;
}

// ---- DIS ----

bool RemoteCommands::Display(const Line& line) {
    // The shape accepted is "DIS CG RANGE,20": the keyword is the first argument and the page base
    // the second. The size test below must come before both are read.
    if (line.Object != "CG" && line.Object != "CARTGROUP" && line.Object != "CGR") {
        return false;
    }
    if (line.Arguments.size() < 2) {
        return false;
    }
    const std::string keyword = Upper(line.Arguments[0]);
    if (keyword != "RANGE" && keyword != "RG") {
        return false;
    }
    if (Unreadable(line.Arguments[1]) || !NothingPast(line, 2)) {
        return false;
    }
    // Unreadable let the number through, but it can still lie outside 16 bits; then base is empty,
    // and that test must stand before the comparisons that dereference it.
    const std::optional<int16_t> base = Number16(line.Arguments[1]);
    if (!base || *base < 0 || *base > kHighestPageBase || MainWindowServices == nullptr) {
        return false;
    }
    // The main window refuses a page it does not have; that is no success.
    return MainWindowServices->SetDisplayCartGroupRangeBase(*base, false);
}

// ---- GET ----

bool RemoteCommands::Get(const Line& line, int32_t source) {
    // An empty word stands in for a missing first argument, so the comparisons below simply fail
    // and no branch has to test the list's size first.
    const std::string first = line.Arguments.empty() ? std::string() : Upper(line.Arguments[0]);
    if (line.Object == "DIS") {
        if (first != "CGR") {
            return false;
        }
        m_feeds.SendCurrentDisplayInformation(source, true);
        return true;
    }
    if (line.Object == "TIME") {
        // The local time, the form the remotes read ("yyyy-mm-ddThh:nn:ss", no zone).
        std::string now = DateTimeHelper::FormatSD(DateTimeHelper::NowSD(), 2);
        // Index 10 is the character right after the ten of "yyyy-mm-dd", the separator before the
        // time. The length test keeps the write inside the string should the text come out
        // shorter.
        if (now.size() > 10) {
            now[10] = 'T';
        }
        m_server.SendMessageToRemote("SET TIME " + now, source);
        return true;
    }
    if (line.Object == "NUMBERPLAYERS") {
        const cSplit* split = m_window.Split();
        // The players are only tested for being there; the number sent is the constant, not their
        // count.
        if (split == nullptr || split->Players() == nullptr) {
            return false;
        }
        m_server.SendMessageToRemote("SET NUMBERPLAYERS " + GeneralHelper::LongToText(kPlayerNumbers),
                                     source);
        return true;
    }
    if (line.Object == "PLAYER") {
        return GetPlayer(line, source);
    }
    if (line.Object == "CG" || line.Object == "CARTGROUP") {
        if (first == "INFOS" || first == "INS") {
            return GetCartGroups(line, source);
        }
        return false;
    }
    if (line.Object == "CARTGROUPRANGE" || line.Object == "CGR") {
        if (first == "INFOS" || first == "INS") {
            return GetCartGroupRanges(line, source);
        }
        return false;
    }
    if (line.Object == "LOG") {
        return GetLog(line, source);
    }
    return false;
}

bool RemoteCommands::GetPlayer(const Line& line, int32_t source) {
    const cSplit* split = m_window.Split();
    if (split == nullptr || split->Players() == nullptr || line.Arguments.empty()) {
        return false;
    }
    const std::string form = Upper(line.Arguments[0]);
    if (form != "STATUS" && form != "STATUSXML") {
        return false;
    }
    // Player 0 stands for all players and is also the value when no number is given. So "STATUS"
    // and "STATUS,0" ask for all, "STATUS,3" for one, and "STATUS,6" is refused.
    std::optional<int16_t> n = int16_t{0};
    if (line.Arguments.size() >= 2) {
        if (Unreadable(line.Arguments[1]) || !NothingPast(line, 2)) {
            return false;
        }
        n = Number16(line.Arguments[1]);
    }
    if (!n || *n < 0 || *n > kPlayerNumbers) {
        return false;
    }
    if (form == "STATUS") {
        if (*n == 0) {
            return SendAllPlayerStatuses(source);
        }
        m_feeds.SendPlayerStatus(*n, RemoteFeeds::AllParts, source);
        return true;
    }
    if (*n == 0) {
        m_feeds.SendAllPlayerStatusesXML(source);
    } else {
        m_feeds.SendPlayerStatusXML(*n, RemoteFeeds::AllParts, source);
    }
    return true;
}

bool RemoteCommands::SendAllPlayerStatuses(int32_t source) {
    const cSplit* split = m_window.Split();
    // Request calls this without having looked at the split, so a missing split or player list is
    // handled here: the count becomes 0, nothing is sent and the result is still true.
    const int32_t players = split != nullptr && split->Players() != nullptr ? split->Players()->Count() : 0;
    for (int32_t p = 1; p <= players; ++p) {
        m_feeds.SendPlayerStatus(p, RemoteFeeds::AllParts, source);
    }
    return true;
}

bool RemoteCommands::GetCartGroups(const Line& line, int32_t source) {
    cSplit* split = m_window.Split();
    cCartGroups* groups = m_coordinator->CartGroups();
    if (line.Arguments.size() < 2 || split == nullptr || groups == nullptr) {
        return false;
    }
    // Get lets only "INFOS" and "INS" through, in any letter case, so the length alone tells them
    // apart. The reply uses the same long or short form as the question.
    const bool shortForm = line.Arguments[0].size() == 3;
    std::string reply = shortForm ? "SET CG INS" : "SET CARTGROUP INFOS";
    const auto add = [&](int16_t g, float length, const std::string& name) {
        // Lengths with a point whatever the locale: a decimal comma would shift every field.
        const std::string seconds = GeneralHelper::SingleToText(length);
        // Each group adds four fields parted by bars: number, length, length again and escaped
        // name. Group 7 of length L and name N becomes ",7|L|L|N".
        reply += "," + GeneralHelper::LongToText(g) + "|" + seconds + "|" + seconds + "|" +
                 GeneralHelper::EscapeText(name);
    };
    const auto nameOf = [&](int16_t g) {
        const std::shared_ptr<cCartGroup> group = groups->CartGroup(g);
        // A group that does not exist counts as one with an empty name, so the INUSE list leaves
        // it out unless the split reports a length for it.
        return group != nullptr ? group->GroupName : std::string();
    };
    const bool inUse = Upper(line.Arguments[1]) == "INUSE";
    // The two forms are checked differently. INUSE takes no list, so at most one surplus number
    // may follow it. Otherwise every field after the first must be a number, and a single bad one
    // refuses the whole request before any reply is built.
    if (inUse ? !NothingPast(line, 2)
              : std::any_of(line.Arguments.begin() + 1, line.Arguments.end(), Unreadable)) {
        return false;
    }
    if (inUse) {
        for (int16_t g = 1; g <= kGroups; ++g) {
            const float length = split->GetCartGroupLength(g);
            const std::string name = nameOf(g);
            // A group is in use when it has a length or a name; a named but empty group is
            // therefore listed with its zero length.
            if (length > 0 || !name.empty()) {
                add(g, length, name);
            }
        }
    } else {
        for (std::size_t a = 1; a < line.Arguments.size(); ++a) {
            const std::optional<int16_t> g = Number16(line.Arguments[a]);
            // Numbers outside 1 to 400 are skipped without refusing the rest: "INFOS,3,500"
            // answers for group 3 only. A number given twice is answered twice, and if none fits,
            // the bare heading is sent.
            if (g && *g >= 1 && *g <= kGroups) {
                add(*g, split->GetCartGroupLength(*g), nameOf(*g));
            }
        }
    }
    m_server.SendMessageToRemote(reply, source);
    return true;
}

bool RemoteCommands::GetCartGroupRanges(const Line& line, int32_t source) {
    cCartGroups* groups = m_coordinator->CartGroups();
    if (groups == nullptr) {
        return false;
    }
    // INUSE limits the list to ranges with a name. Without it all 20 are sent, the unnamed ones
    // with an empty name field.
    const bool inUseOnly = line.Arguments.size() >= 2 && Upper(line.Arguments[1]) == "INUSE";
    std::string reply = line.Arguments[0].size() == 3 ? "SET CGR INS" : "SET CARTGROUPRANGE INFOS";
    for (int16_t r = 1; r <= kRanges; ++r) {
        const std::string name = groups->CartGroupRangeName(r);
        if (!inUseOnly || !name.empty()) {
            reply += "," + GeneralHelper::LongToText(r) + "|" + GeneralHelper::EscapeText(name);
        }
    }
    m_server.SendMessageToRemote(reply, source);
    return true;
}

bool RemoteCommands::GetLog(const Line& line, int32_t source) {
    const std::string what = line.Arguments.empty() ? std::string() : Upper(line.Arguments[0]);
    if (what == "MODE") {
        return m_feeds.SendLogMode(source);
    }
    if (what == "STATUS") {
        const cSplit* split = m_window.Split();
        if (split == nullptr) {
            return false;
        }
        m_server.SendMessageToRemote("SET LOG STATUS," +
                                         GeneralHelper::EscapeText(split->CurrentLogFileName) + "," +
                                         GeneralHelper::EscapeText(split->SplitName),
                                     source);
        return true;
    }
    if (what == "CURRENTITEM" || what == "CURRENTITEMS") {
        return OneOffLogItems(false, source);
    }
    if (what == "CURRENTITEMSXML") {
        return OneOffLogItems(true, source);
    }
    if (what == "ITEMCOLOURS") {
        if (MainWindowServices == nullptr) {
            return false;
        }
        const int32_t colour = MainWindowServices->RendererBackColour(IMainWindowServices::Renderer::Advert);
        m_server.SendMessageToRemote("SET LOG ITEMCOLOURS," +
                                         GeneralHelper::AddKeyValue("", "AdvertsColour",
                                                                    GeneralHelper::LongToText(colour), "=",
                                                                    false, " "),
                                     source);
        return true;
    }
    return false;
}

bool RemoteCommands::OneOffLogItems(bool xml, int32_t source) {
    RemoteConnection* row = m_server.Row(source);
    if (row == nullptr) {
        return false;
    }
    // This reference points into the connection's row and must not be used once something has been
    // sent, as the row may be gone by then.
    int16_t& count = xml ? row->LogItemXMLCount : row->LogItemCount;
    // A remote without a subscription has count 0 and is lent 20 for this one send, then set back
    // to 0. A remote subscribed to 8 items keeps its 8, and nothing is set back afterwards.
    const bool lent = count == 0;
    if (lent) {
        count = kOneOffItems;
    }
    m_window.SendCurrentLogItemInformation(source);
    // Sending may have closed the connection: the row is looked up again.
    if (lent) {
        if (RemoteConnection* after = m_server.Row(source)) {
            (xml ? after->LogItemXMLCount : after->LogItemCount) = 0;
        }
    }
    return true;
}

// ---- REQUEST ----

bool RemoteCommands::Request(const Line& line, int32_t source) {
    // Both tests carry the code below: argument text that is not empty makes Arguments[0] valid,
    // and an existing row lets row() be dereferenced unchecked up to the first send.
    if (line.ArgumentText.empty() || m_server.Row(source) == nullptr) {
        return false;
    }
    const std::string& argument = line.Arguments[0];
    const bool start = Upper(argument) == "START";
    // A word ("STOP") switches the feed off; a field holding a digit is a number and must be
    // one whole: "10x" is not taken as 10, nor as off.
    const bool word = argument.find_first_of("0123456789") == std::string::npos;
    if (!start && !word && Unreadable(argument)) {
        return false;
    }
    if (!NothingPast(line, 1)) {
        return false;
    }
    // Kept beside the 16-bit number because on/off feeds need no storable value. With 40000, n is
    // empty but leading is 40000, so a display feed still goes on, while a log-item request is
    // refused below.
    const double leading = word ? 0.0 : GeneralHelper::WholeNumber(argument).value_or(0.0);
    const std::optional<int16_t> n = word ? std::optional<int16_t>(int16_t{0}) : Number16(argument);
    const bool stored = line.Object == "LOGITEMS" || line.Object == "LOGITEMSXML" ||
                        line.Object == "PLAYERPOSITIONS" || line.Object == "PLAYERPOSITIONSXML";
    // A count or interval beyond the 16-bit range cannot be stored.
    if (stored && !start && !n) {
        return false;
    }
    // -1 or "START": every event (or the default count); n above 0: that value.
    const bool countOn = start || (n ? (*n == -1 || *n > 0) : leading > 0);
    // For "10" this is 10, for "START" it is -1 and for "STOP" it is 0. An empty n ends up as 0
    // here, which does no harm because the feeds that store the value have already refused it.
    const int16_t value = start ? int16_t{-1} : n.value_or(int16_t{0});
    // Player events and volumes go on for any number but 0. So "-5" switches them on, while
    // countOn is false for it and switches counted feeds off.
    const bool eventsOn = start || leading != 0;
    // Looks the row up at every use instead of holding a pointer, since a send in between may
    // clear it.
    const auto row = [&] { return m_server.Row(source); };

    if (line.Object == "DIS" || line.Object == "DISPLAY") {
        row()->DisplayFeed = countOn;
        if (countOn) {
            m_feeds.SendCurrentDisplayInformation(source, false);
        }
        return true;
    }
    if (line.Object == "LOGITEMS" || line.Object == "LOGITEMSXML") {
        const bool xml = line.Object == "LOGITEMSXML";
        int16_t& count = xml ? row()->LogItemXMLCount : row()->LogItemCount;
        bool send = false;
        if (countOn) {
            const int16_t wanted = value == -1 ? kOneOffItems : value;
            // The plain list is sent at once only when it grows: going from 10 to 20 items sends,
            // from 20 to 10 only stores the new count. The XML list is sent on every request.
            send = xml || wanted > count;
            // The new count has to be in the row before the send below; OneOffLogItems lends its
            // count ahead of the same call for that reason.
            count = wanted;
        } else {
            count = 0;
        }
        if (send && count > 0) {
            m_window.SendCurrentLogItemInformation(source);
        }
        return true;
    }
    if (line.Object == "PLAYEREVENTS" || line.Object == "PLAYEREVENTSXML") {
        const bool xml = line.Object == "PLAYEREVENTSXML";
        if (!eventsOn) {
            row()->PlayerEventFormat = 0;
            return true;
        }
        // One field holds the form, 0 for off, 1 for plain and 2 for XML, so a connection gets
        // events in one form at a time and asking for the other replaces it. It is set before the
        // statuses go out.
        row()->PlayerEventFormat = xml ? 2 : 1;
        if (xml) {
            m_feeds.SendAllPlayerStatusesXML(source);
        } else {
            SendAllPlayerStatuses(source);
        }
        return true;
    }
    const bool positions = line.Object == "PLAYERPOSITIONS" || line.Object == "PLAYERPOSITIONSXML";
    const bool volumes = line.Object == "PLAYERVOLUMES" || line.Object == "PLAYERVOLUMESXML";
    if (!positions && !volumes) {
        return false;
    }
    // Positions store an interval and follow the count rule; volumes are a plain switch and follow
    // the events rule.
    const bool on = positions ? countOn : eventsOn;
    if (!on) {
        // Switching positions or volumes off leaves the row's player-event form as it is; only a
        // player-events request sets that to 0.
        if (positions) {
            row()->PositionInterval = 0;
        } else {
            row()->SendVolumes = false;
        }
        return true;
    }
    // Subscribing in one form switches the row's player events to that form.
    const bool xml = line.Object.size() > 3 && line.Object.compare(line.Object.size() - 3, 3, "XML") == 0;
    const int32_t format = xml ? 2 : 1;
    // The statuses go out only when the form changes, so a remote that merely alters its interval
    // does not get them all again.
    if (row()->PlayerEventFormat != format) {
        row()->PlayerEventFormat = format;
        if (xml) {
            m_feeds.SendAllPlayerStatusesXML(source);
        } else {
            SendAllPlayerStatuses(source);
        }
    }
    // Sending may have closed the connection, which clears the row.
    RemoteConnection* after = row();
    // The connection went away during the send. There is nothing left to store the subscription
    // in, yet the request counts as handled.
    if (after == nullptr) {
        return true;
    }
    if (positions) {
        // An interval of -1, from "START" or "-1", is stored as it stands and means every event.
        after->PositionInterval = value;
    } else {
        after->SendVolumes = true;
    }
    return true;
}

// ---- CG ----

bool RemoteCommands::CartGroup(const Line& line) {
    const bool play = line.Object == "PLAY";
    const bool other = line.Object == "CUE" || line.Object == "DUMP" || line.Object == "CLOSE" ||
                       line.Object == "KILL" || line.Object == "DUMPALL" || line.Object == "DUMPALLCUED";
    if (!play && !other) {
        return false;
    }
    // Playing and all the other cart commands have separate permissions, and the one that applies
    // is tested before any argument is read.
    if (play ? !PlayCommandsAllowed() : !OtherCommandsAllowed()) {
        return false;
    }
    const bool all = line.Object == "DUMPALL" || line.Object == "DUMPALLCUED";
    // The group is the first field ("5,1" is 5), read whole: "5x" plays no group.
    if (all ? !NothingPast(line, 0)
            : (!line.Arguments.empty() && Unreadable(line.Arguments[0])) || !NothingPast(line, 1)) {
        return false;
    }
    // With no argument the group is 0, which is passed on for the coordinator to judge. A number
    // beyond 16 bits leaves group empty and is refused further down.
    const std::optional<int16_t> group =
        line.Arguments.empty() ? std::optional<int16_t>(int16_t{0}) : Number16(line.Arguments[0]);
    // The local-action reference: the network hears of it as of a local command.
    constexpr int32_t kLocal = 0;
    // The two dump-all commands take no group, so they are answered before the group is tested.
    if (line.Object == "DUMPALL") {
        return m_coordinator->CartGroupDumpAll(kLocal);
    }
    if (line.Object == "DUMPALLCUED") {
        return m_coordinator->CartGroupDumpAllCued(kLocal);
    }
    if (!group) {
        return false;
    }
    if (play) {
        return m_coordinator->CartGroupPlay(*group, kLocal);
    }
    if (line.Object == "CUE") {
        return m_coordinator->CartGroupCue(*group, kLocal);
    }
    // DUMP, CLOSE and KILL all arrive here and do the same thing.
    return m_coordinator->CartGroupDump(*group, kLocal);
}

// ---- LOG ----

namespace {

// What the date of a LOG command says: nothing (no argument, or the protocol's zero date,
// which a master with no current break sends: "no date" here as on the master and slave
// links), a date, or a text this side cannot read, which names some break and so is never
// taken as no date.
enum class BreakDateArgument { None, Date, Unreadable };

BreakDateArgument ReadBreakDate(const RemoteCommands::Line& line, SDate& date) {
    // The empty text must be tested first, since Arguments[0] does not exist then. For None the
    // caller's date is left untouched, so the caller has to choose what "no date" means.
    if (line.ArgumentText.empty() || DateTimeHelper::IsZeroDateText(line.Arguments[0])) {
        return BreakDateArgument::None;
    }
    date = DateTimeHelper::ParseSD(line.Arguments[0]);
    // A day of 0 or less is the sign that the text gave no date. Only the first 40 characters go
    // to the log, however long the field is.
    if (date.Day <= 0) {
        twGeneral::DebugLog("Failed - the date \"" + line.Arguments[0].substr(0, 40) + "\" cannot be read",
                            -1, 0);
        return BreakDateArgument::Unreadable;
    }
    return BreakDateArgument::Date;
}

} // namespace

bool RemoteCommands::Log(const Line& line, int32_t source) {
    if (line.Object == "GO" || line.Object == "PLAY") {
        // The date and nothing after it but a number: "<date>,1x" is not "<date>,1".
        if (!PlayCommandsAllowed() || !NothingPast(line, 1)) {
            return false;
        }
        SDate breakDate;
        switch (ReadBreakDate(line, breakDate)) {
        case BreakDateArgument::Unreadable:
            // Taken as the current break, it would air early.
            return false;
        case BreakDateArgument::None: {
            const cSplit* split = m_window.Split();
            if (split == nullptr) {
                return false;
            }
            // Without a date the command plays the split's current break, read at this moment.
            breakDate = split->GetCurrentBreakDate();
            break;
        }
        case BreakDateArgument::Date:
            break;
        }
        return m_coordinator->BreakPlay(breakDate, source);
    }
    const bool dump = line.Object == "DUMP" || line.Object == "CLOSE" || line.Object == "KILL";
    if (line.Object != "CUE" && line.Object != "RECUE" && !dump) {
        return false;
    }
    if (!OtherCommandsAllowed()) {
        return false;
    }
    // A cue reads its date and whether the players load it; a re-cue nothing; a dump its date.
    const bool cue = line.Object == "CUE";
    // How many fields the command reads itself; NothingPast then allows one further number. A dump
    // keeps the 1, so it may be followed by its date and a number.
    std::size_t read = 1;
    if (cue) {
        read = 2;
    } else if (line.Object == "RECUE") {
        read = 0;
    }
    if (!NothingPast(line, read) || (cue && line.Arguments.size() >= 2 && Unreadable(line.Arguments[1]))) {
        return false;
    }
    // A re-cue works on the current break, so it leaves before any date is read.
    if (line.Object == "RECUE") {
        return m_coordinator->BreakReCueCurrent(source);
    }
    SDate breakDate;
    const BreakDateArgument date = ReadBreakDate(line, breakDate);
    if (date == BreakDateArgument::Unreadable) {
        return false;
    }
    if (line.Object == "CUE") {
        // A cue names the break it cues.
        if (date == BreakDateArgument::None) {
            return false;
        }
        // The break is cued under reference 0, with the display updated and with queueing allowed
        // if the log is running. Only the loading of the players below carries the remote's own
        // reference.
        if (!m_coordinator->BreakCueSD(breakDate, false, true, 0, true)) {
            return false;
        }
        // Only a second field of 0 keeps the break out of the players. "<date>" and "<date>,1"
        // both load them, and so does a number beyond 16 bits, because an empty optional is not
        // equal to 0.
        const bool notIntoPlayers = line.Arguments.size() >= 2 && Number16(line.Arguments[1]) == int16_t{0};
        if (!notIntoPlayers) {
            // The result is not looked at: once the break is cued the command has succeeded,
            // whether or not the players took it.
            m_coordinator->BreakCueInPlayers(source);
        }
        return true;
    }
    // A dump that names a break stops only that break: a late dump must not cut the break that
    // followed it.
    if (date == BreakDateArgument::Date &&
        !DateTimeHelper::IsEqualSD(breakDate, m_coordinator->GetCurrentBreakDate())) {
        return false;
    }
    // Reached with no date, meaning whatever break is current, or with the current break's own
    // date. The true asks for the next break to be cued after the dump.
    return m_coordinator->BreakDump(true, source);
}
