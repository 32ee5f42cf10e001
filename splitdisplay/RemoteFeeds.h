// The feeds a split window pushes to its remotes, and the message builders the one-off GET
// commands share: player state, position and volume (text and XML), the log items from the
// current break on (text and XML), and the split-group page base.
#pragma once

#include "playout/ItemList.h"

#include <cstdint>
#include <string>

class Player;
class RemoteControlServer;
class SplitDisplayController;

class RemoteFeeds {
public:
    // Parts of a player's status.
    static constexpr int32_t PartState = 1;
    static constexpr int32_t PartPosition = 2;
    static constexpr int32_t PartVolume = 4;
    static constexpr int32_t AllParts = 7;

    // What the messages say of one player, read once per message.
    struct PlayerState {
        int32_t Status = 0;
        // Of the current media item, read only for the state part.
        bool HasItem = false;
        std::string Title;
        std::string TextField1;
        std::string TextField2;
        std::string ItemText;
        std::string ItemXml;
        bool ListLink = false;
        int32_t ListIndex = 0;
        double Position = 0;
        double Length = 0;
        int16_t Volume = 0;
        bool PreviewMode = false;
        bool HookMode = false;
        double LogReference = 0;
        std::string Tag;

        static PlayerState Of(const Player& player, bool withItem);
    };

    // "SET PLAYER STATUS," + p + "," + state [+ "," + Caption and ListIndex pairs] + "," + item text.
    static std::string StatusLine(int32_t p, const PlayerState& state);
    // "SET PLAYER POSITIONVOLUME," + p + "," + state + "," + position, length and volume while
    // the player holds an item or is closed, nothing after the last comma otherwise.
    // positionIncluded tells whether the position went out.
    static std::string PositionVolumeLine(int32_t p, const PlayerState& state, bool& positionIncluded);
    // The "player" element of those parts, every value escaped for XML.
    static std::string PlayerElement(int32_t p, int32_t parts, const PlayerState& state,
                                     bool& positionIncluded);

    RemoteFeeds(SplitDisplayController& window, RemoteControlServer& server);

    // The handler of the split's players' events: pushes state, volume and position changes
    // to the rows that subscribed, positions no more often than each row asked.
    void PlayerEvent(int16_t PlayerReference, int32_t EventReference, float sValue1);

    // The text lines of player p's parts to destination d (0: every row). False, nothing
    // sent, without players or for a player outside them.
    bool SendPlayerStatus(int32_t p, int32_t parts, int32_t d);
    // Player p's element; "" without players or for a player outside them.
    std::string GetPlayerStatusXML(int32_t p, int32_t parts, int32_t d);
    bool SendPlayerStatusXML(int32_t p, int32_t parts, int32_t d);
    // "SET PLAYER STATUSES,<players>" + every player's whole element + "</players>".
    void SendAllPlayerStatusesXML(int32_t d);

    // The largest item count any row asked for in either log-item feed.
    int16_t GetMaxRemoteLogItemCount() const;
    // Gathers whole breaks from the current one until the largest count asked for is
    // reached, and sends them. Nothing, and no list built, while nobody subscribed.
    void SendCurrentLogItemInformation(int32_t Destination);
    // Sends the items to the log-item subscribers (all rows, or row Destination); every one
    // gets the same list. A missing title is filled from the media item, in the split's own
    // item. False without a list.
    bool SendLogItemsToRemotes(const ItemListPtr& LogItems, int32_t Destination);
    // "SET DIS CGR," + the main window's split-group page base, to the rows with a display
    // subscription (or every row with ForceSend) among all rows or row Destination. False,
    // nothing sent, without a main window.
    bool SendCurrentDisplayInformation(int32_t Destination, bool ForceSend);
    // Log modes are not pushed: nothing, False.
    bool SendLogMode(int32_t Destination);

private:
    // Player p of the split; null without split or players, or outside them.
    std::shared_ptr<Player> PlayerAt(int32_t p) const;
    // Row d's (or, for 0, every row's) LastPosition of player p becomes the position.
    void NotePosition(int32_t p, int32_t d, double position);
    // The LastPosition of row r holds player p (grown when needed).
    float& LastPosition(int32_t r, int32_t p);

    SplitDisplayController& m_window;
    RemoteControlServer& m_server;
};
