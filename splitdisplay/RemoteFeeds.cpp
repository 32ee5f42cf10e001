// The split window's remote feeds: players, log items and the split-group page.
#include "splitdisplay/RemoteFeeds.h"

#include "audio/Players.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "split/cItemStatus.h"
#include "split/cSplit.h"
#include "splitdisplay/RemoteControlServer.h"
#include "splitdisplay/SplitDisplayController.h"

#include <algorithm>
#include <cstddef>

namespace {

std::string Time(double seconds) {
    return DateTimeHelper::SecondsToText(seconds, 1);
}

// A player that holds an item: cued, open, playing or paused.
bool HoldsItem(int32_t status) {
    // Looks at the status alone, so a caller that wants the item's text must also test HasItem: a
    // status can say an item is held while CurrentHDItem gave null.
    return status == PlayerStatus::Playing || status == PlayerStatus::Paused ||
           status == PlayerStatus::Cued || status == PlayerStatus::Open;
}

// Volume is reported while the player holds an item and once it is closed.
bool ReportsVolume(int32_t status) {
    // Wider than HoldsItem by the closed state. The text line uses this test for position and
    // volume together, while the XML element uses it for volume only, so a closed player's
    // position goes out as text but not as XML.
    return HoldsItem(status) || status == PlayerStatus::Closed;
}

// The log player raises only the list-position event when the next item of its break
// starts, so that event counts as a change of state: the remote hears of every item.
bool IsStateEvent(int32_t code) {
    // PlayerEvent tests this list before its own branches for 102 and 111. Adding either code here
    // would send the full status for it and bypass the SendVolumes and PositionInterval settings
    // of the row.
    switch (code) {
    case PlayerEventCode::ListPositionChanged:
    case 1:
    case 2:
    case 5:
    case 9:
    case 11:
    case 14:
    case 18:
    case 141:
    case 142:
    case 151:
    case 152:
        return true;
    default:
        return false;
    }
}

// The leading space lets calls be chained straight after an element name. Only the value is
// escaped, so the name must already be valid in XML.
std::string Attribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + GeneralHelper::XmlEscape(value) + "\"";
}

} // namespace

// Copies everything a message needs into plain values, so the builders below never touch the
// player and one message cannot mix two readings. Without withItem, HasItem stays false and the
// texts stay empty even when an item is loaded.
RemoteFeeds::PlayerState RemoteFeeds::PlayerState::Of(const Player& player, bool withItem) {
    PlayerState state;
    state.Status = player.Status();
    state.ListLink = player.ListLink();
    state.ListIndex = player.List().CurrentIndex();
    state.Position = player.Position();
    state.Length = player.Length();
    state.Volume = player.Volume();
    state.PreviewMode = player.PreviewMode();
    state.HookMode = player.HookMode();
    state.LogReference = player.LogReference();
    state.Tag = player.Tag();
    const HDItemPtr& item = player.CurrentHDItem();
    if (withItem && item != nullptr) {
        state.HasItem = true;
        state.Title = item->Title();
        state.TextField1 = item->TextField(1);
        state.TextField2 = item->TextField(2);
        state.ItemText = item->ToText();
        state.ItemXml = item->ToXml();
    }
    return state;
}

std::string RemoteFeeds::StatusLine(int32_t p, const PlayerState& state) {
    std::string pairs;
    std::string itemText;
    if (HoldsItem(state.Status) && state.HasItem) {
        std::string caption = state.Title;
        // Empty fields leave no gap: title A with fields B and empty gives "A,B", and with fields
        // empty and C gives "A,C". The caption therefore does not tell which of the two fields a
        // part came from.
        if (!state.TextField1.empty()) {
            caption += "," + state.TextField1;
        }
        if (!state.TextField2.empty()) {
            caption += "," + state.TextField2;
        }
        pairs = GeneralHelper::AddKeyValue("", "Caption", caption, "=", true, " ");
        if (state.ListLink) {
            pairs = GeneralHelper::AddKeyValue(pairs, "ListIndex", GeneralHelper::LongToText(state.ListIndex),
                                               "=", true, " ");
        }
        itemText = state.ItemText;
    }
    std::string line =
        "SET PLAYER STATUS," + GeneralHelper::LongToText(p) + "," + GeneralHelper::LongToText(state.Status);
    // The pairs field is dropped together with its comma when there is no item, but the comma
    // before the item text stays. Player 2 without an item gives "SET PLAYER STATUS,2," then the
    // status number and a final comma.
    if (!pairs.empty()) {
        line += "," + pairs;
    }
    return line + "," + itemText;
}

std::string RemoteFeeds::PositionVolumeLine(int32_t p, const PlayerState& state, bool& positionIncluded) {
    // Written on every call, so the caller need not preset it. It also decides whether the caller
    // may record the position as sent.
    positionIncluded = ReportsVolume(state.Status);
    std::string values;
    if (positionIncluded) {
        // The second value is the item's length, as the remotes have always read it.
        values = Time(state.Position) + "," + Time(state.Length) + "," +
                 GeneralHelper::LongToText(state.Volume) + "%";
    }
    return "SET PLAYER POSITIONVOLUME," + GeneralHelper::LongToText(p) + "," +
           GeneralHelper::LongToText(state.Status) + "," + values;
}

std::string RemoteFeeds::PlayerElement(int32_t p, int32_t parts, const PlayerState& state,
                                       bool& positionIncluded) {
    // Becomes true only where a real position is written below. A request without PartPosition, or
    // for a player without an item, thus leaves the row's LastPosition alone.
    positionIncluded = false;
    std::string xml = "<player" + Attribute("index", GeneralHelper::LongToText(p)) + ">";
    // The parts are bits that can be combined: 7 gives status, position and volume, while 6 (2 +
    // 4) skips this block because 6 & 1 is 0.
    if ((parts & PartState) != 0) {
        xml += "<status";
        if (state.PreviewMode) {
            xml += Attribute("previewMode", "true");
        }
        if (state.HookMode) {
            xml += Attribute("hookMode", "true");
        }
        if (state.LogReference != 0) {
            xml += Attribute("logReference", GeneralHelper::DoubleToText(state.LogReference));
        }
        if (!state.Tag.empty()) {
            // The tag is escaped twice, first by EscapeText and then for XML inside Attribute. A
            // reader has to undo the XML escaping first.
            xml += Attribute("schedulerReference", GeneralHelper::EscapeText(state.Tag));
        }
        xml += "><mode>" + GeneralHelper::XmlEscape(LumoraNet4_CommonFN::GetPlayerStatusName(state.Status)) +
               "</mode>";
        if (HoldsItem(state.Status) && state.HasItem) {
            // Goes in as markup, so it must not pass through XmlEscape, which would turn the
            // nested elements into text.
            xml += state.ItemXml;
        }
        xml += "</status>";
    }
    if ((parts & PartPosition) != 0) {
        if (HoldsItem(state.Status)) {
            // secondsRemaining carries the item's length, as the remotes have always read it.
            xml += "<position" + Attribute("secondsPlayed", Time(state.Position)) +
                   Attribute("secondsRemaining", Time(state.Length)) + "/>";
            positionIncluded = true;
        } else {
            // A part that was asked for always appears, if only as an empty element, so the remote
            // can tell "no position" from "not asked for".
            xml += "<position/>";
        }
    }
    if ((parts & PartVolume) != 0) {
        if (ReportsVolume(state.Status)) {
            xml += "<volume" + Attribute("playVolume", GeneralHelper::LongToText(state.Volume) + "%") + "/>";
        } else {
            xml += "<volume/>";
        }
    }
    return xml + "</player>";
}

RemoteFeeds::RemoteFeeds(SplitDisplayController& window, RemoteControlServer& server)
    : m_window(window), m_server(server) {}

// Players are numbered from 1: with a count of 5, numbers 1 to 5 are accepted and 0 and 6 give
// null. The returned pointer shares ownership, so the player outlives the sends its caller makes.
std::shared_ptr<Player> RemoteFeeds::PlayerAt(int32_t p) const {
    const cSplit* split = m_window.Split();
    const PlayersPtr players = split != nullptr ? split->Players() : nullptr;
    if (players == nullptr || p < 1 || p > players->Count()) {
        return nullptr;
    }
    return players->Item(p);
}

// Row r must exist, since the result of Row is used unchecked. The reference points into the row's
// vector and is lost when that grows, so use it at once rather than keep it across a send.
float& RemoteFeeds::LastPosition(int32_t r, int32_t p) {
    std::vector<float>& positions = m_server.Row(r)->LastPosition;
    // A row made before the players existed, or before more of them, grows to hold p.
    if (positions.size() <= static_cast<std::size_t>(p)) {
        // Slots are indexed by p itself and slot 0 is unused, so player 5 needs size 6. New slots
        // start at 0, which makes a first position due once it reaches the row's interval.
        positions.resize(static_cast<std::size_t>(p) + 1, 0.0f);
    }
    return positions[static_cast<std::size_t>(p)];
}

void RemoteFeeds::NotePosition(int32_t p, int32_t d, double position) {
    // Rows store float, and PlayerEvent compares the stored value with a float event value, so the
    // position is narrowed here once.
    const auto value = static_cast<float>(position);
    if (d != 0) {
        if (m_server.Row(d) != nullptr) {
            LastPosition(d, p) = value;
        }
        return;
    }
    // Destination 0 marks the position as sent for the rows from 1 up, whether or not they
    // subscribed to positions.
    for (std::size_t r = 1; r < m_server.RemoteConnections.size(); ++r) {
        LastPosition(static_cast<int32_t>(r), p) = value;
    }
}

// Each row gets at most one kind of answer per event: a state code sends all parts, 102 the volume
// and 111 the position. The values are only the trigger; what is sent is read afresh from the
// player.
void RemoteFeeds::PlayerEvent(int16_t PlayerReference, int32_t EventReference, float sValue1) {
    if (m_window.Split() == nullptr || PlayerReference <= 0) {
        return;
    }
    const int32_t p = PlayerReference;
    // Rows are read by number on every turn: a send may close a connection and clear its row.
    for (std::size_t r = 0; r < m_server.RemoteConnections.size(); ++r) {
        const auto row = static_cast<int32_t>(r);
        const int32_t format = m_server.RemoteConnections[r].PlayerEventFormat;
        const bool sendVolumes = m_server.RemoteConnections[r].SendVolumes;
        const int16_t interval = m_server.RemoteConnections[r].PositionInterval;
        // Format 0 means no player events, 1 means text lines and any other value means XML.
        if (format == 0) {
            continue;
        }
        if (IsStateEvent(EventReference)) {
            if (format == 1) {
                SendPlayerStatus(p, AllParts, row);
            } else {
                SendPlayerStatusXML(p, AllParts, row);
            }
        } else if (EventReference == 102) {
            if (sendVolumes) {
                if (format == 1) {
                    // Text has one line for both values, so a volume change also sends the
                    // position and thereby restarts the row's interval. The XML branch sends the
                    // volume alone and leaves the interval running.
                    SendPlayerStatus(p, PartPosition | PartVolume, row);
                } else {
                    SendPlayerStatusXML(p, PartVolume, row);
                }
            }
        } else if (EventReference == 111) {
            // An interval of -1 sends on each 111 event and a positive one limits the rate. With 0
            // or another negative value nothing is sent.
            bool send = interval == -1;
            if (interval > 0) {
                const float last = LastPosition(row, p);
                // With interval 5 and last position 10, 14.9 is held back and 15 is sent. A value
                // of 3 is sent at once, because the player has gone back or started another item
                // and would otherwise stay silent until 15.
                send = sValue1 < last || static_cast<float>(last + static_cast<float>(interval)) <= sValue1;
            }
            if (send) {
                if (format == 1) {
                    SendPlayerStatus(p, PartPosition | PartVolume, row);
                } else {
                    SendPlayerStatusXML(p, PartPosition, row);
                }
            }
        }
    }
}

// Sends up to two lines, the state first. True means that the player was found, not that a remote
// received anything.
bool RemoteFeeds::SendPlayerStatus(int32_t p, int32_t parts, int32_t d) {
    const std::shared_ptr<Player> player = PlayerAt(p);
    if (player == nullptr) {
        return false;
    }
    if ((parts & PartState) != 0) {
        m_server.SendMessageToRemote(StatusLine(p, PlayerState::Of(*player, true)), d);
    }
    if ((parts & (PartPosition | PartVolume)) != 0) {
        // Read again: the state line's send may have let the player move on.
        const PlayerState state = PlayerState::Of(*player, false);
        bool positionIncluded = false;
        const std::string line = PositionVolumeLine(p, state, positionIncluded);
        if (positionIncluded) {
            // Noted before the send, because a send may close the connection and clear its row.
            NotePosition(p, d, state.Position);
        }
        m_server.SendMessageToRemote(line, d);
    }
    return true;
}

std::string RemoteFeeds::GetPlayerStatusXML(int32_t p, int32_t parts, int32_t d) {
    const std::shared_ptr<Player> player = PlayerAt(p);
    if (player == nullptr) {
        return "";
    }
    const PlayerState state = PlayerState::Of(*player, (parts & PartState) != 0);
    bool positionIncluded = false;
    std::string xml = PlayerElement(p, parts, state, positionIncluded);
    // Destination 0 records nothing here, unlike in SendPlayerStatus, so XML sent to every row
    // does not restart their intervals.
    if (positionIncluded && d != 0) {
        NotePosition(p, d, state.Position);
    }
    return xml;
}

bool RemoteFeeds::SendPlayerStatusXML(int32_t p, int32_t parts, int32_t d) {
    const std::string xml = GetPlayerStatusXML(p, parts, d);
    // PlayerElement returns at least an empty player element, so an empty string can only mean
    // that the player was not found.
    if (xml.empty()) {
        return false;
    }
    m_server.SendMessageToRemote("SET PLAYER STATUSXML," + xml, d);
    return true;
}

void RemoteFeeds::SendAllPlayerStatusesXML(int32_t d) {
    const cSplit* split = m_window.Split();
    const PlayersPtr players = split != nullptr ? split->Players() : nullptr;
    if (players == nullptr || players->Count() < 1) {
        return;
    }
    std::string xml = "<players>";
    for (int32_t p = 1; p <= players->Count(); ++p) {
        // Passing d on lets each element record its position for that row, so the next interval
        // counts from this message.
        xml += GetPlayerStatusXML(p, AllParts, d);
    }
    m_server.SendMessageToRemote("SET PLAYER STATUSES," + xml + "</players>", d);
}

int16_t RemoteFeeds::GetMaxRemoteLogItemCount() const {
    int16_t most = 0;
    for (const RemoteConnection& row : m_server.RemoteConnections) {
        // Starting from 0 keeps negative counts from mattering. The braced form of std::max needs
        // all three values to have the same type.
        most = std::max({most, row.LogItemCount, row.LogItemXMLCount});
    }
    return most;
}

void RemoteFeeds::SendCurrentLogItemInformation(int32_t Destination) {
    const int16_t most = GetMaxRemoteLogItemCount();
    if (most < 1) {
        return;
    }
    auto items = std::make_shared<ItemList>();
    cSplit* split = m_window.Split();
    if (split != nullptr && split->HasLogItems()) {
        // Whole breaks, the split's own items, media items looked up where missing or stale.
        for (int32_t index = split->GetCurrentBreakIndex(); items->Count() < most; ++index) {
            // Breaks are added whole, so the list may exceed the count: with 5 asked for and
            // breaks of 3 and 4 items, 7 are sent. A null break ends the search early, and an
            // empty one just moves on to the next.
            const ItemListPtr brk = split->GetBreak(static_cast<int16_t>(index), 1, true);
            if (brk == nullptr) {
                break;
            }
            for (int32_t i = 1; i <= brk->Count(); ++i) {
                items->Add(brk->Item(i));
            }
        }
    }
    // Without a split or log items the list is empty but is still sent, so subscribers receive an
    // empty list rather than keep the previous one.
    SendLogItemsToRemotes(items, Destination);
}

bool RemoteFeeds::SendLogItemsToRemotes(const ItemListPtr& LogItems, int32_t Destination) {
    if (LogItems == nullptr) {
        return false;
    }
    std::string text;
    bool first = true;
    std::string xml = "<logItems>";
    for (int32_t i = 1; i <= LogItems->Count(); ++i) {
        const LogItemPtr item = LogItems->Item(i);
        if (item == nullptr) {
            continue;
        }
        if (item->Title().empty() && item->HDItem() != nullptr) {
            item->SetTitle(item->HDItem()->Title());
        }
        // A flag is used instead of testing whether text is empty, because an item with empty text
        // still takes its place: empty followed by B gives ",B".
        if (!first) {
            text += ",";
        }
        first = false;
        text += GeneralHelper::EscapeText(item->ToText(0));
        xml += item->ToXml(0);
    }
    xml += "</logItems>";
    for (std::size_t r = 0; r < m_server.RemoteConnections.size(); ++r) {
        const auto row = static_cast<int32_t>(r);
        if (Destination != 0 && Destination != row) {
            continue;
        }
        // The count acts only as a switch here and does not shorten the list for this row.
        if (m_server.RemoteConnections[r].LogItemCount != 0) {
            m_server.SendMessageToRemote("SET LOG CURRENTITEMS," + text, row);
        }
        // The size and the row are read again because the text send just before may have closed
        // the connection and changed the rows.
        if (r < m_server.RemoteConnections.size() && m_server.RemoteConnections[r].LogItemXMLCount != 0) {
            m_server.SendMessageToRemote("SET LOG CURRENTITEMSXML," + xml, row);
        }
    }
    return true;
}

bool RemoteFeeds::SendCurrentDisplayInformation(int32_t Destination, bool ForceSend) {
    if (MainWindowServices == nullptr) {
        return false;
    }
    // Built once before the loop, so all rows receive the same page base.
    const std::string line =
        "SET DIS CGR," + GeneralHelper::LongToText(MainWindowServices->DisplayCartGroupRangeBase());
    for (std::size_t r = 0; r < m_server.RemoteConnections.size(); ++r) {
        const auto row = static_cast<int32_t>(r);
        if ((Destination == 0 || Destination == row) &&
            (ForceSend || m_server.RemoteConnections[r].DisplayFeed)) {
            m_server.SendMessageToRemote(line, row);
        }
    }
    // True even when no row qualified; only a missing main window gives False.
    return true;
}

bool RemoteFeeds::SendLogMode(int32_t Destination) {
    (void)Destination;
    return false;
}
