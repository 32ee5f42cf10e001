// cSplits: split-group commands across all splits - the one player chosen for every split,
// cue, play and dumps, and the queries on a group's carts, first item, lengths and names.
#include "coordinator/cSplits.h"

#include "audio/Player.h"
#include "coordinator/cSplitsShared.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IHardwareServices.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/INetworkServices.h"
#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "playout/MediaLibrary.h"
#include "split/cSplit.h"

#include <set>
#include <string>

using namespace cSplitsShared;

namespace {

// Runs cart-group commands on every split at once and answers questions about a group's carts. A
// cue or play first gets one player number from ChooseCartGroupPlayer, valid for all splits;
// CueCartGroupInSplits then loads the group there and records it in CGActive on each split that
// managed it, and CartGroupPlay starts only those splits. Dumps act on each split and then pass
// the affected groups to EndCartGroupDump, which compares them with what players still hold.
// Splits and players are numbered from 1, and 0 stands for no player or no group.
constexpr int16_t kCartButtonsOnPage = 20;

// Does nothing when there are no hardware services, so callers need no check of their own. The
// group number picks out the one group's line, and the remaining selectors stay at kAnyValue.
void SetGroupActive(int16_t GroupNo, int32_t value) {
    if (HardwareServices != nullptr) {
        HardwareServices->SetHardwareItem(kGroupActiveAction, value, GroupNo, kAnyValue, kAnyValue, kAnyValue,
                                          false);
    }
}

// A group that is not found, or a missing group store, counts as not muting, so a play then leaves
// the source line as it is.
bool GroupMutes(cCartGroups* groups, int16_t GroupNo) {
    const auto group = groups != nullptr ? groups->CartGroup(GroupNo) : nullptr;
    return group != nullptr && group->Mute != 0;
}

// The groups held by players that are not closed in any split; with cuedOnly, only players
// that stand cued.
std::set<int16_t> GroupsInPlayers(const cSplits& splits, bool cuedOnly) {
    // A set, because the same group usually sits in the same player on several splits and should
    // be listed once.
    std::set<int16_t> groups;
    for (int16_t i = 1; i <= splits.NumberSplits(); ++i) {
        cSplit* split = splits.Split(i);
        if (split == nullptr) {
            continue;
        }
        for (int16_t player = 1; player <= kCartGroupPlayers; ++player) {
            // The result is the number of the group the player holds, not a yes or no; 0 means the
            // player is free.
            const int16_t group = split->IsCartGroupPlayerInUse(player);
            if (group > 0 && (!cuedOnly || split->CGStatus(player) == PlayerStatus::Cued)) {
                groups.insert(group);
            }
        }
    }
    return groups;
}

// A dump leaves the "Group Active" line of a group on only while some player of some split
// still holds that group (a playing one survives a dump of the cued players).
void ClearGroupActiveAfterDump(const cSplits& splits, const std::set<int16_t>& dumpedGroups) {
    // Read here, after the splits have dumped, so it shows what survived. If groups 5 and 7 were
    // dumped and split 2 still holds 7, this set contains 7 and only the line of group 5 goes off.
    const std::set<int16_t> remaining = GroupsInPlayers(splits, false);
    for (const int16_t group : dumpedGroups) {
        if (remaining.count(group) == 0) {
            Trace("Clearing Hardware Line : GroupActive", 0);
            SetGroupActive(group, 0);
        }
    }
}

} // namespace

// ---- Player choice ----

int16_t cSplits::IsGroupCuedInPlayer(int16_t GroupNo) const {
    // The lowest-numbered split that has the group cued decides the player, and later splits are
    // not asked.
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        if (cSplit* split = Split(i)) {
            const int16_t player = split->IsCartGroupCued(GroupNo);
            if (player != 0) {
                return player;
            }
        }
    }
    return 0;
}

// A player qualifies only if it is free on every split, because one number is used for all of
// them. If player 1 is held on split 3 alone and player 2 is held nowhere, the answer is 2. A
// split without an object does not block a player, and 0 means that none is free.
int16_t cSplits::GetAvailableCartGroupPlayer() const {
    for (int16_t player = 1; player <= kCartGroupPlayers; ++player) {
        bool freeEverywhere = true;
        for (int16_t i = 1; i <= m_numberSplits && freeEverywhere; ++i) {
            cSplit* split = Split(i);
            freeEverywhere = split == nullptr || split->IsCartGroupPlayerInUse(player) == 0;
        }
        if (freeEverywhere) {
            return player;
        }
    }
    return 0;
}

// A split that reports 0 does not end the search, since a group may sit in this player on only
// some of the splits. The first group found is returned.
int16_t cSplits::GetCartGroupInPlayer(int16_t Player) const {
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        if (cSplit* split = Split(i)) {
            const int16_t group = split->IsCartGroupPlayerInUse(Player);
            if (group != 0) {
                return group;
            }
        }
    }
    return 0;
}

// ---- Cue and play ----

bool cSplits::SplitGroupCommandAllowed(const std::string& Command) const {
    if (!SplitGroupsFeature) {
        twGeneral::DebugLog("Exit " + Command + " : Split groups are switched off", 10, 2);
        return false;
    }
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return false;
    }
    return true;
}

// Call this only after every split has dumped, because the lines are judged by what the players
// hold at this moment. For the dumps of several groups, the set must have been collected before
// the dump; taken afterwards, it would lack exactly the groups that have gone.
void cSplits::EndCartGroupDump(const std::set<int16_t>& Groups, const std::string& Line) {
    // The dumped groups' lines would otherwise stay on until some later play of the group
    // reached its extro everywhere.
    ClearGroupActiveAfterDump(*this, Groups);
    UpdateAudioRunningLines();
    SendCartGroupNotification(Line, 0);
}

// Returns 0 for every kind of refusal, with the reason left in the trace, so callers only test for
// 0. A player where the group already stands cued comes before a free one: with group 7 cued in
// player 2 and player 1 free, the answer is 2, and a play after a cue does not take up a second
// player.
int16_t cSplits::ChooseCartGroupPlayer(const std::string& Command, int16_t GroupNo) const {
    if (!SplitGroupCommandAllowed(Command)) {
        return 0;
    }
    if (!IsGroupNumber(GroupNo)) {
        Trace("Exit : Invalid GroupNo", 2);
        return 0;
    }
    int16_t player = IsGroupCuedInPlayer(GroupNo);
    if (player == 0) {
        player = GetAvailableCartGroupPlayer();
    }
    if (player == 0) {
        Trace("Exit as all group players busy", 2);
    }
    return player;
}

// One split that cues the group is enough for true. Callers must not read that as every split
// being ready; CGActive tells them apart.
bool cSplits::CueCartGroupInSplits(int16_t GroupNo, int16_t Player) {
    bool anyCued = false;
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        cSplit* split = Split(i);
        if (split == nullptr) {
            continue;
        }
        // Cleared before the attempt, so that a split whose cue fails is left with CGActive 0 and
        // without the latches of the group that used this player before.
        split->SetCGActive(Player, 0);
        split->SetCGNearEnd(Player, false);
        split->SetCGReachedExtro(Player, false);
        split->SetCGAudioCompleted(Player, false);
        if (split->CartGroupCue(GroupNo, Player) != 0) {
            // Stored only after a successful cue, because CartGroupPlay compares this value with
            // the group number to decide which splits to start.
            split->SetCGActive(Player, GroupNo);
            anyCued = true;
        }
    }
    return anyCued;
}

// Succeeds when at least one split has cued the group. The status document for the chosen player
// is sent once, after all splits have been tried, and only to a master that uses XML.
bool cSplits::CartGroupCue(int16_t GroupNo, int32_t /*CommReference*/) {
    Trace("Start CartGroupCue:Group:" + GeneralHelper::LongToText(GroupNo), 1);
    const int16_t player = ChooseCartGroupPlayer("CartGroupCue", GroupNo);
    if (player == 0) {
        return false;
    }
    if (!CueCartGroupInSplits(GroupNo, player)) {
        Trace("Finish CartGroupCue (Failed)", 2);
        return false;
    }
    if (NetworkServices != nullptr && NetworkServices->MasterUsesXML()) {
        NetworkServices->SendCGPlayerStatusXMLToMaster(player);
    }
    Trace("Finish CartGroupCue", 2);
    return true;
}

// Always runs the cue step, even for a group that already stands cued, and then starts the splits
// that took it. The result is true once a split has cued the group, even if starting it fails
// afterwards.
bool cSplits::CartGroupPlay(int16_t GroupNo, int32_t /*CommReference*/) {
    Trace("Start CartGroupPlay:Group:" + GeneralHelper::LongToText(GroupNo), 1);
    const int16_t player = ChooseCartGroupPlayer("CartGroupPlay", GroupNo);
    if (player == 0) {
        return false;
    }
    // The cue comes before the lines go on: a group that no split could cue must not leave
    // "Group Active" and "Audio Running" switched on with nothing to switch them off.
    if (!CueCartGroupInSplits(GroupNo, player)) {
        Trace("Exit CartGroupPlay (Failed to Cue any)", 2);
        return false;
    }

    Trace("Setting Hardware Line : GroupActive", 0);
    SetGroupActive(GroupNo, 1);
    Trace("Setting Hardware Line : LumNetAudioRunning", 0);
    if (HardwareServices != nullptr) {
        HardwareServices->SetHardwareItem(kStatusAction, 1, kAudioRunning, kAnyValue, kAnyValue, kAnyValue,
                                          false);
    }

    // Only a group with Mute set drops the source line, and a SourceLine of 0 or less means there
    // is no line to switch.
    if (GroupMutes(m_cartGroups.get(), GroupNo)) {
        Trace("Clearing Source Hardware Line", 0);
        if (HardwareServices != nullptr && m_settings != nullptr && m_settings->SourceLine > 0) {
            HardwareServices->SetHardware(m_settings->SourceLine, 0);
        }
    }

    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        cSplit* split = Split(i);
        if (split == nullptr) {
            continue;
        }
        // Equal only on splits where the cue step above succeeded.
        if (split->CGActive(player) == GroupNo) {
            if (split->CartGroupPlay(GroupNo, player) == 0) {
                // Reported while the split still names the group, so that the master's
                // near-end line names the group and not 0.
                NotifyCartGroupNearEnd(i, player, 0.0f);
                split->SetCGActive(player, 0);
            }
        } else {
            // This split has nothing to play, so it reports its near end at once with 0 seconds
            // left.
            NotifyCartGroupNearEnd(i, player, 0.0f);
        }
        // Read again on purpose: a failed start has just set the value to 0, so this test catches
        // both the splits that never cued the group and those that could not start it.
        if (split->CGActive(player) != GroupNo) {
            // Counts as finished from the start.
            split->SetCGReachedExtro(player, true);
            split->SetCGAudioCompleted(player, true);
        }
    }

    if (NetworkServices != nullptr && NetworkServices->MasterUsesXML()) {
        NetworkServices->SendCGPlayerStatusXMLToMaster(player);
    }
    // The latches above were set directly on the splits, without a check of the whole group. If no
    // split started, no playing audio would follow to bring these checks about, so they are made
    // here, after the loop has settled every split.
    CheckAllCartGroupsReachedExtro(player, GroupNo);
    CheckAllCartGroupsAudioCompleted(player, GroupNo);
    SendCurrentInfoToKVT();

    if (MainWindowServices != nullptr) {
        const int16_t base = MainWindowServices->DisplayCartGroupRangeBase();
        // Only a group on the page now shown has a button to light. With base 20 the page covers
        // groups 21 to 40: group 27 gives (27 - 1) % 20 + 1 = button 7, and group 40 gives button
        // 20. The formula and the range agree as long as base is a multiple of 20.
        if (GroupNo >= base + 1 && GroupNo <= base + kCartButtonsOnPage) {
            const auto button = static_cast<int16_t>((GroupNo - 1) % kCartButtonsOnPage + 1);
            // Comes last because the highlight holds this call up for a quarter of a second; by
            // now the splits are started and the master has been told.
            MainWindowServices->SetCartGroupButtonHighlighted(button, true);
            DateTimeHelper::WaitSeconds(0.25);
            // The wait handles events: the main window may have gone meanwhile.
            if (MainWindowServices != nullptr) {
                MainWindowServices->SetCartGroupButtonHighlighted(button, false);
            }
        }
    }

    Trace("Finish CartGroupPlay", 2);
    return true;
}

// ---- Dumps ----

bool cSplits::CartGroupDump(int16_t GroupNo, int32_t /*CommReference*/) {
    Trace("Start CartGroupDump:Group:" + GeneralHelper::LongToText(GroupNo), 1);
    if (!SplitGroupCommandAllowed("CartGroupDump")) {
        return false;
    }
    if (!IsGroupNumber(GroupNo)) {
        Trace("Exit : Invalid GroupNo", 2);
        return false;
    }
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        if (cSplit* split = Split(i)) {
            split->CartGroupDump(GroupNo);
        }
    }
    // The group is known from the call, so nothing is collected beforehand. The notification goes
    // out even if no split was holding the group.
    EndCartGroupDump({GroupNo}, "CG DUMPED " + GeneralHelper::LongToText(GroupNo));
    Trace("Finish CartGroupDump", 2);
    return true;
}

bool cSplits::CartGroupDumpAll(int32_t /*CommReference*/) {
    Trace("Start CartGroupDumpAll", 1);
    if (!SplitGroupCommandAllowed("CartGroupDumpAll")) {
        return false;
    }
    // Taken before the loop, while the players can still name their groups.
    const std::set<int16_t> dumped = GroupsInPlayers(*this, false);
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        if (cSplit* split = Split(i)) {
            split->CartGroupDumpAll();
        }
    }
    EndCartGroupDump(dumped, "CG DUMPED ALL");
    Trace("Finish CartGroupDumpAll", 2);
    return true;
}

bool cSplits::CartGroupDumpAllCued(int32_t /*CommReference*/) {
    Trace("Start CartGroupDumpAllCued", 1);
    if (!SplitGroupCommandAllowed("CartGroupDumpAllCued")) {
        return false;
    }
    // Lists only groups in cued players. A group cued on one split and playing on another is in
    // this set too, but its line stays on, because the later check looks at every player that is
    // not closed.
    const std::set<int16_t> dumped = GroupsInPlayers(*this, true);
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        if (cSplit* split = Split(i)) {
            split->CartGroupDumpAllCued();
        }
    }
    EndCartGroupDump(dumped, "CG DUMPED ALLCUED");
    Trace("Finish CartGroupDumpAllCued", 2);
    return true;
}

// ---- Queries on a group ----

bool cSplits::IsCartGroupInUse(int16_t GroupNo, bool MustHaveHDRefs) const {
    Trace("Start IsCartGroupInUse:" + GeneralHelper::LongToText(GroupNo), 1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return false;
    }
    if (!IsGroupNumber(GroupNo)) {
        Trace("Exit : Invalid Group Number", 2);
        return false;
    }
    bool inUse = false;
    // Unless carts are demanded, a name alone makes the group count as used, and the loop over the
    // splits is then skipped.
    if (!MustHaveHDRefs && m_cartGroups != nullptr) {
        const auto group = m_cartGroups->CartGroup(GroupNo);
        inUse = group != nullptr && !group->GroupName.empty();
    }
    // One split with at least one cart reference settles the answer.
    for (int16_t i = 1; i <= m_numberSplits && !inUse; ++i) {
        cSplit* split = Split(i);
        const cCartGroupSplit* rotation = split != nullptr ? split->CartGroupSplit(GroupNo) : nullptr;
        inUse = rotation != nullptr && !rotation->HDReferences.empty();
    }
    Trace("Finish IsCartGroupInUse", 2);
    return inUse;
}

HDItemPtr cSplits::GetCartGroupFirstHD(int16_t GroupNo) const {
    Trace("Start GetCartGroupFirstHD:" + GeneralHelper::LongToText(GroupNo), 1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return nullptr;
    }
    if (!IsGroupNumber(GroupNo)) {
        Trace("Exit : Invalid Group Number", 2);
        return nullptr;
    }
    HDItemPtr item;
    // Moves on to the next split until the library returns an item. Only the first reference of
    // each split is tried, so if that one is not found the search goes to the next split, not to
    // the second cart.
    for (int16_t i = 1; i <= m_numberSplits && item == nullptr; ++i) {
        cSplit* split = Split(i);
        const cCartGroupSplit* rotation = split != nullptr ? split->CartGroupSplit(GroupNo) : nullptr;
        if (rotation != nullptr && !rotation->HDReferences.empty() && MediaDatabase != nullptr) {
            item = MediaDatabase->GetItem(rotation->HDReferences.front(), 3);
        }
    }
    Trace(std::string("Finished GetCartGroupFirstHD - Found: ") + (item != nullptr ? "True" : "False"), 2);
    return item;
}

bool cSplits::GetCartGroupLength(int16_t GroupNo, float& ShortestLength, float& LongestLength,
                                 float& PriorityLength, bool ReturnActualLengths) {
    // Set before the checks, so a call that returns false still leaves 0, 0 and -1 behind.
    // PriorityLength keeps its -1 on every path.
    ShortestLength = 0;
    LongestLength = 0;
    PriorityLength = -1;
    Trace("Start GetCartGroupLength:" + GeneralHelper::LongToText(GroupNo), 1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return false;
    }
    if (!IsGroupNumber(GroupNo)) {
        Trace("Exit : Invalid Group Number", 2);
        return false;
    }
    const auto group = m_cartGroups != nullptr ? m_cartGroups->CartGroup(GroupNo) : nullptr;
    // With time stretching on, the group's required length stands for both values and the splits
    // are not asked: a required length of 30 gives 30 and 30. ReturnActualLengths bypasses this
    // and measures the carts.
    if (m_settings != nullptr && m_settings->TimeStretchCartGroups && !ReturnActualLengths &&
        group != nullptr && group->RequiredLength > 0) {
        ShortestLength = group->RequiredLength;
        LongestLength = group->RequiredLength;
        Trace("Finish GetCartGroupLength", 2);
        return true;
    }
    // The shortest is the least over every split, a split without carts counting 0, so the
    // answer does not depend on the order of the splits.
    bool first = true;
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        cSplit* split = Split(i);
        if (split == nullptr) {
            continue;
        }
        Trace("Requesting Split.GetCartGroupLength " + GeneralHelper::LongToText(i), 0);
        const float length = split->GetCartGroupLength(GroupNo);
        if (length > LongestLength) {
            LongestLength = length;
        }
        // The first split found has to set the value, because a minimum that started from 0 would
        // never rise. Lengths of 12, 8 and 20 give shortest 8 and longest 20. Split numbers
        // without an object are left out, and with none at all both lengths stay 0.
        if (first || length < ShortestLength) {
            ShortestLength = length;
        }
        first = false;
    }
    Trace("Finish GetCartGroupLength", 2);
    return true;
}

// Fills in a name for each group that has carts on some split but no name yet; named groups and
// groups without carts are passed over. Without a loaded profile the in-use query refuses each
// group, so nothing is named and the result is still true. False means only that there are no
// settings.
bool cSplits::CheckCartGroupNames() {
    if (m_settings == nullptr) {
        return false;
    }
    if (m_cartGroups == nullptr) {
        return true;
    }
    for (int16_t n = kFirstGroup; n <= kLastGroup; ++n) {
        const auto group = m_cartGroups->CartGroup(n);
        if (group == nullptr || !group->GroupName.empty() || !IsCartGroupInUse(n, true)) {
            continue;
        }
        const HDItemPtr item = GetCartGroupFirstHD(n);
        // Falls back to a text such as "Group 12" when no item is found for the group or its title
        // is empty.
        group->GroupName = item != nullptr && !item->Title().empty()
                               ? item->Title()
                               : "Group " + GeneralHelper::LongToText(n);
    }
    return true;
}
