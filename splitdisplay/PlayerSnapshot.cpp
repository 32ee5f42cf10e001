// The values of an engine player that the player tiles draw from, read in one go.
#include "splitdisplay/PlayerSnapshot.h"

// Copies a player's state and, when it holds a media item, that item's numbers into one plain
// value with its own strings. With no item HasItem stays false and the item fields keep their
// empty or zero defaults, so test HasItem first.
PlayerSnapshot PlayerSnapshot::Of(const Player& player) {
    PlayerSnapshot snapshot;
    snapshot.Status = player.Status();
    snapshot.PlayState = player.PlayState();
    snapshot.Position = player.Position();
    snapshot.Length = player.Length();
    snapshot.SecondsRemaining = player.SecondsRemaining();
    const HDItemPtr& item = player.CurrentHDItem();
    if (item != nullptr) {
        snapshot.HasItem = true;
        snapshot.Reference = item->Reference();
        snapshot.Title = item->Title();
        snapshot.TotalLength = item->TotalLength(1);
        snapshot.AudioLength = item->AudioLength(1);
        snapshot.StartPosition = item->StartPosition(1);
        snapshot.EndPosition = item->EndPosition(1);
        snapshot.HDInEnValue = item->HDInEnValue(1);
    }
    return snapshot;
}
