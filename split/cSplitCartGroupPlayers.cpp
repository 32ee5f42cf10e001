// cSplit: the split-group players 1 to 4 (engine players 2 to 5): which player holds or plays
// a group, cueing and playing a group's next item with the group time stretch, dumping, and
// the length of the item that would play next.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/ISplitsServices.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace {

// Turns a group number into sound on one of four players: the group's rotation names a position,
// the position gives a reference, the reference gives a media item, and the item is stretched and
// handed to a player. The player's tag, "GRP:" plus the number, is the only link back from player
// to group, so cueing and playing write it once the engine accepts the item, and the searches and
// dumps read it. Cueing only asks the rotation for a position; playing also records it, after the
// play has succeeded. Methods that return a player number give 1 to 4, or 0 for none.
constexpr int16_t kGroupCount = 400;
constexpr int16_t kGroupPlayers = 4;
const char* const kGroupTag = "GRP:";

std::string GroupTag(int32_t group) {
    return kGroupTag + GeneralHelper::LongToText(group);
}

// Split-group player n is engine player n + 1; null outside 1..4 or without players.
PlayerPtr GroupPlayer(const PlayersPtr& players, int16_t number) {
    // Searches that find no player return 0, and that 0 may be passed straight in here: it comes
    // back as null, which cueing and playing treat as having no free player.
    if (!players || number < 1 || number > kGroupPlayers) {
        return nullptr;
    }
    return players->Item(number + 1);
}

bool IsGroupTag(const std::string& tag) {
    // A tag shorter than four characters is compared as it stands and fails. Case does not matter,
    // so "grp:12" counts as a group tag.
    return twGeneral::UpperCase(tag.substr(0, 4)) == kGroupTag;
}

// The group number a tag names: the text after "GRP:" to the nearest whole number.
int32_t TagGroupNumber(const std::string& tag) {
    // The length is tested first because substr(4) throws on a tag shorter than four characters.
    const double value = tag.size() > 4 ? AdvertLog_FN::LeadingNumber(tag.substr(4)) : 0.0;
    const double rounded = std::nearbyint(value);
    // Held to the 16-bit range so that the narrowing cast in TagGroupOrMinusOne keeps the value:
    // "GRP:40000" gives 32767 instead of wrapping round to a negative number.
    if (rounded > 32767.0) {
        return 32767;
    }
    if (rounded < -32768.0) {
        return -32768;
    }
    return static_cast<int32_t>(rounded);
}

// The group of a player's tag, or -1 when the tag names no group.
int16_t TagGroupOrMinusOne(const std::string& tag) {
    // A tag without the prefix and a tag that names group 0 both end as 0 here, and so both give
    // -1.
    const int32_t group = IsGroupTag(tag) ? TagGroupNumber(tag) : 0;
    return static_cast<int16_t>(group == 0 ? -1 : group);
}

// Playing, and not yet past the extro of what it plays.
bool IsPlaying(const PlayerPtr& player) {
    return player && player->Status() == PlayerStatus::Playing && player->PlayState() < 20;
}

// The shared definition of the group; null without the coordinator or before the
// definitions are read.
std::shared_ptr<cCartGroup> GroupDefinition(int16_t group) {
    cCartGroups* groups = SplitsServices != nullptr ? SplitsServices->CartGroups() : nullptr;
    return groups != nullptr ? groups->CartGroup(group) : nullptr;
}

int16_t SelectionModeOf(int16_t group) {
    const auto definition = GroupDefinition(group);
    // Every mode other than 0 is passed on as 1, and a group without a definition is treated as
    // mode 0.
    return definition && definition->SelectionMode != 0 ? int16_t{1} : int16_t{0};
}

int16_t GroupVolume(const PlayersPtr& players) {
    return players && players->Settings() ? players->Settings()->GroupPlayerVolume() : int16_t{-1};
}

// The reference at rotation position k, or "" for a position the group does not have.
std::string ReferenceAt(const cCartGroupSplit* rotation, int16_t position) {
    // Positions count from 1 while the vector counts from 0. Position 0 has to be refused before
    // the subtraction below, which would otherwise index far outside the vector.
    if (rotation == nullptr || position < 1 ||
        static_cast<std::size_t>(position) > rotation->HDReferences.size()) {
        return {};
    }
    return rotation->HDReferences[static_cast<std::size_t>(position - 1)];
}

HDItemPtr LookUpItem(const std::string& reference) {
    if (reference.empty() || !MediaDatabase) {
        return nullptr;
    }
    return MediaDatabase->GetItem(reference, 3);
}

// Sets the item's ratio so that it fills the group's required length, within the allowed
// stretch; the ratio it gets is returned (1 without stretching).
float ApplyGroupStretch(const HDItemPtr& item, int16_t group) {
    // Put back to 1 before the length is read, so that a ratio the item already carries is not set
    // while it is measured.
    item->SetTimeStretchRatio(1.0f);
    float ratio = 1.0f;
    const auto definition = GroupDefinition(group);
    if (Settings != nullptr && Settings->TimeStretchCartGroups && definition &&
        definition->RequiredLength > 0) {
        const double audioLength = item->AudioLength(1);
        // Required length over real length: 30 required and 25 of audio give 1.2, a slower play.
        // The floor of 0.01 keeps an item without audio from dividing by zero; the huge ratio that
        // results is capped below.
        ratio = static_cast<float>(static_cast<double>(definition->RequiredLength) /
                                   GeneralHelper::MaxDouble(0.01, audioLength));
        twGeneral::DebugLog("TimeStretchRatio " + GeneralHelper::SingleToText(ratio), 5, 0);
        // Held to 0..99 as the log player holds it: a negative limit would turn the bounds
        // round and stretch an item that fits exactly, one of 100 or more would let an
        // item shrink to nothing.
        const double percentage = GeneralHelper::ClampLong(Settings->TimeStretchMaxPercentage, 0, 99) / 100.0;
        // The bounds are floats because the ratio is one. As a float 1.1 is slightly more than the
        // double 1.1, so comparing against doubles would report a ratio exactly on the limit as
        // capped. With 10 percent allowed the bounds are 0.9 and 1.1, and a ratio of 1.2 becomes
        // 1.1: the item then stays short of the required length.
        const auto lower = static_cast<float>(1.0 - percentage);
        const auto upper = static_cast<float>(1.0 + percentage);
        if (ratio < lower || ratio > upper) {
            ratio = static_cast<float>(GeneralHelper::ClampDouble(ratio, 1.0 - percentage, 1.0 + percentage));
            twGeneral::DebugLog("TimeStretchRatio capped to " + GeneralHelper::SingleToText(ratio), 5, 0);
        }
    }
    item->SetTimeStretchRatio(ratio);
    return ratio;
}

} // namespace

// Finds the lowest-numbered player that is cued with this group's tag. The tag is compared
// exactly, which works because cueing writes it with the same GroupTag call.
int16_t cSplit::IsCartGroupCued(int16_t GroupNumber) const {
    if (GroupNumber < 1 || GroupNumber > kGroupCount || !mclsEvPlayers) {
        return 0;
    }
    const std::string tag = GroupTag(GroupNumber);
    for (int16_t number = 1; number <= kGroupPlayers; ++number) {
        const PlayerPtr player = GroupPlayer(mclsEvPlayers, number);
        if (player && player->Status() == PlayerStatus::Cued && player->Tag() == tag) {
            return number;
        }
    }
    return 0;
}

int16_t cSplit::GetAvailableCartGroupPlayer() const {
    for (int16_t number = 1; number <= kGroupPlayers; ++number) {
        const PlayerPtr player = GroupPlayer(mclsEvPlayers, number);
        // The first player with a status above 17 is taken, so lower numbers are preferred. What
        // its tag says plays no part.
        if (player && player->Status() > 17) {
            return number;
        }
    }
    return 0;
}

// Looks only at players that are playing, so a group that is merely cued is not found. Group 0
// asks for whichever group is playing.
int16_t cSplit::IsCartGroupActiveInPlayer(int16_t GroupNo) const {
    const std::string tag = GroupTag(GroupNo);
    for (int16_t number = 1; number <= kGroupPlayers; ++number) {
        const PlayerPtr player = GroupPlayer(mclsEvPlayers, number);
        if (!IsPlaying(player)) {
            continue;
        }
        // The whole tag is compared for a given group, so group 1 does not match a player tagged
        // "GRP:12".
        if (GroupNo == 0 ? IsGroupTag(player->Tag()) : twGeneral::UpperCase(player->Tag()) == tag) {
            return number;
        }
    }
    return 0;
}

// Gives three kinds of answer: 0 when the player is missing or not playing, -1 when it plays
// something without a group tag, otherwise the group number.
int16_t cSplit::IsCartGroupPlayerActive(int16_t Player) const {
    const PlayerPtr player = GroupPlayer(mclsEvPlayers, Player);
    return IsPlaying(player) ? TagGroupOrMinusOne(player->Tag()) : int16_t{0};
}

// Answers like IsCartGroupPlayerActive, but every status except closed counts, so a player that is
// only cued also reports its group.
int16_t cSplit::IsCartGroupPlayerInUse(int16_t Player) const {
    const PlayerPtr player = GroupPlayer(mclsEvPlayers, Player);
    if (!player || player->Status() == PlayerStatus::Closed) {
        return 0;
    }
    return TagGroupOrMinusOne(player->Tag());
}

// Loads the group's next item into the given player, or with 0 into one it picks: first a player
// that already has the group cued, then an available one. Returns the player used, or 0 on
// failure. The checks on group, position and item all come before the player is touched, so
// failing one of them leaves its contents alone.
int16_t cSplit::CartGroupCue(int16_t GroupNumber, int16_t Player) {
    const std::string prefix = TracePrefix();
    // Each return after the start line goes through this, so that the line traced with 1 is always
    // matched by an ending traced with 2.
    const auto finish = [&prefix](const std::string& ending) { twGeneral::DebugLog(prefix + ending, 5, 2); };
    twGeneral::DebugLog(prefix + " Start SplitCueCartGroup:GroupNumber:" + GeneralHelper::LongToText(GroupNumber) +
                            ":Player:" + GeneralHelper::LongToText(Player),
                        5, 1);
    if (GroupNumber < 1 || GroupNumber > kGroupCount) {
        finish(" Exit: Invalid Group");
        return 0;
    }
    cCartGroupSplit* rotation = CartGroupSplit(GroupNumber);
    const int16_t next =
        rotation != nullptr ? rotation->GetNextToCue(SelectionModeOf(GroupNumber)) : int16_t{0};
    twGeneral::DebugLog(prefix + " NextToCue:" + GeneralHelper::LongToText(next), 5, 0);
    if (next <= 0) {
        finish(" Exit: Invalid NextToCue");
        return 0;
    }

    int16_t chosen = Player;
    bool loaded = false;
    if (chosen != 0) {
        // A given player counts as loaded only if it is the first one found cued with the group.
        // With group 7 cued in players 2 and 3 and player 3 given, the search answers 2, so the
        // item is looked up again for player 3. The status of a given player is not checked here.
        loaded = IsCartGroupCued(GroupNumber) == chosen;
    } else {
        chosen = IsCartGroupCued(GroupNumber);
        twGeneral::DebugLog(prefix + " IsCartGroupCued:" + GeneralHelper::LongToText(chosen), 5, 0);
        if (chosen != 0) {
            loaded = true;
        } else {
            chosen = GetAvailableCartGroupPlayer();
            twGeneral::DebugLog(prefix + " GetAvailableCartGroupPlayer:" + GeneralHelper::LongToText(chosen), 5, 0);
        }
    }
    const PlayerPtr player = GroupPlayer(mclsEvPlayers, chosen);
    if (!player) {
        finish(" Exit: No Free Player");
        return 0;
    }

    HDItemPtr item;
    // A null item with ratio 0 stands for what the player already holds: the item goes to the
    // engine as null, and the player's stretch ratio is left as the earlier cue set it.
    float ratio = 0.0f;
    if (loaded) {
        twGeneral::DebugLog(prefix + " Using Existing HDItem", 5, 0);
    } else {
        const std::string reference = ReferenceAt(rotation, next);
        twGeneral::DebugLog(prefix + " Retrieving HDItem " + reference, 5, 0);
        item = LookUpItem(reference);
        if (!item) {
            finish(" Exit: Could not retrieve HDItem");
            return 0;
        }
        // Written as "not greater than zero" so that zero, a negative length and a NaN are all
        // refused.
        if (!(item->TotalLength(1) > 0)) {
            finish(" Exit: HDItem is Empty");
            return 0;
        }
        ratio = ApplyGroupStretch(item, GroupNumber);
    }

    twGeneral::DebugLog(prefix + " Cueing into Player " + GeneralHelper::LongToText(chosen + 1), 5, 0);
    if (ratio > 0) {
        player->SetTimeStretchRatio(ratio);
    }
    if (!player->CueItem(item, GroupVolume(mclsEvPlayers))) {
        finish(" Exit: Failed to Cue in Player");
        return 0;
    }
    // Tagged only after the cue succeeded, since the tag is what later calls trust to tell which
    // group the player holds.
    player->SetTag(GroupTag(GroupNumber));
    finish(" Finish SplitCueCartGroup:GroupNumber");
    return chosen;
}

// Chooses the player and prepares the item as CartGroupCue does, then starts it and moves the
// rotation on. If the group is already cued, the cued item plays but the position asked for here
// is the one recorded, so the rotation has to name the same position for cueing and for playing.
int16_t cSplit::CartGroupPlay(int16_t GroupNumber, int16_t Player) {
    twGeneral::DebugLog(TracePrefix() + " SplitPlayCartGroup:GroupNumber:" + GeneralHelper::LongToText(GroupNumber), -1, 0);
    if (GroupNumber < 1 || GroupNumber > kGroupCount) {
        return 0;
    }
    cCartGroupSplit* rotation = CartGroupSplit(GroupNumber);
    // Taken before the player is chosen: a random pick is used up even when the play fails.
    const int16_t next =
        rotation != nullptr ? rotation->GetNextToPlay(SelectionModeOf(GroupNumber)) : int16_t{0};
    if (next <= 0) {
        return 0;
    }

    int16_t chosen = Player;
    bool loaded = false;
    if (chosen != 0) {
        loaded = IsCartGroupCued(GroupNumber) == chosen;
    } else {
        chosen = IsCartGroupCued(GroupNumber);
        loaded = chosen != 0;
        if (!loaded) {
            chosen = GetAvailableCartGroupPlayer();
        }
    }
    const PlayerPtr player = GroupPlayer(mclsEvPlayers, chosen);
    if (!player) {
        return 0;
    }

    HDItemPtr item;
    float ratio = 0.0f;
    if (!loaded) {
        item = LookUpItem(ReferenceAt(rotation, next));
        if (!item || !(item->TotalLength(1) > 0)) {
            return 0;
        }
        ratio = ApplyGroupStretch(item, GroupNumber);
    }
    if (ratio > 0) {
        player->SetTimeStretchRatio(ratio);
    }
    // A failed play returns before the tag and the rotation change, so the last played position
    // still names the item that really played last.
    if (!player->PlayItem(item, GroupVolume(mclsEvPlayers))) {
        return 0;
    }
    player->SetTag(GroupTag(GroupNumber));
    // The rotation cannot be null here, because a null one gave position 0 and returned above. The
    // old position is read before it is overwritten; a group with a single cart stays at 1 and
    // causes no write to disk.
    const int16_t previous = rotation->LastItemPlayed;
    rotation->SetLastGroupItemPlayed(next);
    // Kept on disk as it changes, so that a crash loses no position.
    if (next != previous) {
        StoreCartGroupPosition(GroupNumber);
    }
    return chosen;
}

void cSplit::DumpCartGroupPlayer(int16_t Player) {
    const PlayerPtr player = GroupPlayer(mclsEvPlayers, Player);
    // Also guards the array below: a player is only returned for 1 to 4, so the index is in range.
    if (!player) {
        return;
    }
    // The engine reports the close inside CloseItem; while the mark is set, that report is
    // not taken for the end of the group's play.
    m_cgDumped[Player] = true;
    if (SplitsServices != nullptr) {
        SplitsServices->ClearGroupNotifications(m_splitNumber, Player);
    }
    player->CloseItem(0);
    // Cleared as soon as CloseItem returns, so the mark covers only reports made during that call.
    m_cgDumped[Player] = false;
}

// Goes through all four players instead of stopping at the first match, so a group playing in one
// and cued in another is closed in both. True means at least one player was closed.
bool cSplit::CartGroupDump(int16_t GroupNumber) {
    twGeneral::DebugLog(TracePrefix() + " CartGroupDump:GroupNumber:" + GeneralHelper::LongToText(GroupNumber), -1, 0);
    if (GroupNumber < 1 || GroupNumber > kGroupCount) {
        return false;
    }
    const std::string tag = GroupTag(GroupNumber);
    bool dumped = false;
    for (int16_t number = 1; number <= kGroupPlayers; ++number) {
        const PlayerPtr player = GroupPlayer(mclsEvPlayers, number);
        if (player && twGeneral::UpperCase(player->Tag()) == tag) {
            DumpCartGroupPlayer(number);
            dumped = true;
        }
    }
    return dumped;
}

// True says that there were players to look through, not that one of them held a group.
bool cSplit::CartGroupDumpAll() {
    if (!mclsEvPlayers) {
        return false;
    }
    for (int16_t number = 1; number <= kGroupPlayers; ++number) {
        const PlayerPtr player = GroupPlayer(mclsEvPlayers, number);
        if (player && IsGroupTag(player->Tag())) {
            DumpCartGroupPlayer(number);
        }
    }
    return true;
}

bool cSplit::CartGroupDumpAllCued() {
    for (int16_t number = 1; number <= kGroupPlayers; ++number) {
        const PlayerPtr player = GroupPlayer(mclsEvPlayers, number);
        // The status test is what lets groups on air play on while those waiting are closed.
        if (player && IsGroupTag(player->Tag()) && player->Status() == PlayerStatus::Cued) {
            DumpCartGroupPlayer(number);
        }
    }
    return true;
}

// Asks the rotation the same question as CartGroupCue, so the length belongs to the item a cue
// would load. No group stretch is worked out here, and 0 is returned for an invalid group, an
// empty rotation or an item that cannot be used.
float cSplit::GetCartGroupLength(int16_t GroupNumber) {
    const std::string prefix = TracePrefix();
    const auto finish = [&prefix](const std::string& ending) { twGeneral::DebugLog(prefix + ending, 5, 2); };
    twGeneral::DebugLog(prefix + " Start GetCartGroupLength:" + GeneralHelper::LongToText(GroupNumber), 5, 1);
    if (GroupNumber < 1 || GroupNumber > kGroupCount) {
        finish(" Exit Invalid Group Number");
        return 0.0f;
    }
    cCartGroupSplit* rotation = CartGroupSplit(GroupNumber);
    const int16_t next =
        rotation != nullptr ? rotation->GetNextToCue(SelectionModeOf(GroupNumber)) : int16_t{0};
    if (next <= 0) {
        finish(" Exit No Next To Play");
        return 0.0f;
    }
    const std::string reference = ReferenceAt(rotation, next);
    twGeneral::DebugLog(prefix + " NextToPlay=" + GeneralHelper::LongToText(next), 5, 0);
    twGeneral::DebugLog(prefix + " NextToPlayHDRef=" + reference, 5, 0);
    const HDItemPtr item = LookUpItem(reference);
    // The total length only decides whether the item is usable; the value returned is its audio
    // length.
    const float length = item && item->TotalLength(1) > 0 ? item->AudioLength(1) : 0.0f;
    finish(" Finish GetCartGroupLength " + GeneralHelper::SingleToText(length));
    return length;
}
