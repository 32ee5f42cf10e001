// cSplits: split-group progress across splits - each split's near-end, extro and completion
// reports latched per split and player, the one line to the master per event once the last
// split running the group has reported, and the combined player state.
#include "coordinator/cSplits.h"

#include "coordinator/cSplitsShared.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IHardwareServices.h"
#include "foundation/INetworkServices.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "audio/Player.h"
#include "split/cSplit.h"

#include <string>

using namespace cSplitsShared;

// The form of the report depends on the master: an XML master gets a status message built for
// Player and Line goes unused, while a text master gets Line as it stands. With no network
// services nothing is sent, so callers need no check of their own.
void cSplits::SendCartGroupNotification(const std::string& Line, int16_t Player) {
    if (NetworkServices == nullptr) {
        return;
    }
    // Either way the master link decides for itself whether anything goes out.
    if (NetworkServices->MasterUsesXML()) {
        NetworkServices->SendCGPlayerStatusXMLToMaster(Player);
    } else {
        NetworkServices->SendMessageToMaster(Line);
    }
}

// The line goes out on the report of the last split still short of its near end, and carries that
// split's seconds alone. With splits 1 and 2 both running group 5 on a player, split 1's report
// only sets its latch; split 2's report then finds both latched and sends "CG PLAYENDING 5,"
// followed by split 2's remaining time.
void cSplits::NotifyCartGroupNearEnd(int16_t SplitNumber, int16_t Player, float SecondsRemaining) {
    Trace("Start NotifyCartGroupNearEnd " + GeneralHelper::LongToText(SplitNumber) + ", " +
              GeneralHelper::LongToText(Player) + ", " + GeneralHelper::SingleToText(SecondsRemaining),
          1);
    cSplit* reporter = Split(SplitNumber);
    if (reporter == nullptr || !IsPlayerNumber(Player)) {
        Trace("Exit : Invalid Split or Player Number", 2);
        return;
    }
    // A dumped group's late reports stop here, before the latch is set, so they can neither send a
    // line nor count towards one.
    if (reporter->CGDumped(Player)) {
        Trace("Exit : Dumped", 2);
        return;
    }
    if (reporter->CGNearEnd(Player)) {
        Trace("Exit : Already NearEnd", 2);
        return;
    }
    // Latched before the check across splits, because that check reads the reporter's latch too.
    // Set afterwards, the reporter would hold back its own line.
    reporter->SetCGNearEnd(Player, true);

    // Any group running on this player holds the line back, not only the reporter's group.
    const bool allNearEnd =
        AllGroupSplitsHave(Player, kAnyGroup, "CorrectGroup", "NearEnd", &cSplit::CGNearEnd);
    const int16_t group = reporter->CGActive(Player);
    // A split that runs no group on the player has nothing to announce: a line naming group
    // 0 would tell the master of a group that does not exist.
    if (allNearEnd && group > 0) {
        Trace("Group NearEnd, Notifying Network", 0);
        SendCartGroupNotification("CG PLAYENDING " + GeneralHelper::LongToText(group) + "," +
                                      GeneralHelper::SingleToText(SecondsRemaining),
                                  Player);
    }
    Trace("Finish NotifyCartGroupNearEnd", 2);
}

// Looks for a split that runs the group without having the latch, so the answer is also true when
// no split runs it at all. Callers therefore test the group number themselves before they announce
// anything. GroupLabel and Name serve the trace only; Latch picks which of the split's flags is
// read.
bool cSplits::AllGroupSplitsHave(int16_t Player, int16_t Group, const std::string& GroupLabel,
                                 const std::string& Name, bool (cSplit::*Latch)(int16_t) const) const {
    bool all = true;
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split == nullptr) {
            continue;
        }
        Trace("Check Split " + GeneralHelper::LongToText(i) + " : " + GroupLabel + "=" +
                  GeneralHelper::LongToText(split->CGActive(Player)) + " " + Name + "=" +
                  TrueFalse((split->*Latch)(Player)),
              0);
        // For a named group, splits running another one on the same player are passed over: asked
        // about group 5, a split on group 7 cannot hold the answer back. Under kAnyGroup that same
        // split does.
        const bool runs = Group == kAnyGroup ? split->CGActive(Player) > 0 : split->CGActive(Player) == Group;
        if (runs && !(split->*Latch)(Player)) {
            all = false;
            // The near-end check stops at the first split still short of it; the others trace
            // every split.
            if (Group == kAnyGroup) {
                break;
            }
        }
    }
    return all;
}

void cSplits::NotifyCartGroupReachedExtro(int16_t SplitNumber, int16_t Player) {
    Trace("Start NotifyCartGroupReachedExtro " + GeneralHelper::LongToText(SplitNumber) + ", " +
              GeneralHelper::LongToText(Player),
          1);
    cSplit* reporter = Split(SplitNumber);
    if (reporter == nullptr || !IsPlayerNumber(Player)) {
        Trace("Exit : Invalid Split or Player Number", 2);
        return;
    }
    if (reporter->CGDumped(Player)) {
        Trace("Exit : Dumped", 2);
        return;
    }
    // The latch makes repeat reports harmless. Without this exit, each further report after the
    // last split's would send the played line to the master again.
    if (reporter->CGReachedExtro(Player)) {
        Trace("Exit : Already ReachedExtro", 2);
        return;
    }
    reporter->SetCGReachedExtro(Player, true);
    // The group is read from the reporter at this moment, so a split whose group was already
    // cleared to 0 asks about group 0, for which no line is sent.
    CheckAllCartGroupsReachedExtro(Player, reporter->CGActive(Player));
    Trace("Finish NotifyCartGroupReachedExtro", 2);
}

// Follows the same path as the extro report with a latch of its own, so a split may complete
// whether or not its extro was reported first.
void cSplits::NotifyCartGroupAudioCompleted(int16_t SplitNumber, int16_t Player) {
    Trace("Start NotifyCartGroupAudioCompleted " + GeneralHelper::LongToText(SplitNumber) + ", " +
              GeneralHelper::LongToText(Player),
          1);
    cSplit* reporter = Split(SplitNumber);
    if (reporter == nullptr || !IsPlayerNumber(Player)) {
        Trace("Exit : Invalid Split or Player Number", 2);
        return;
    }
    if (reporter->CGDumped(Player)) {
        Trace("Exit : Dumped", 2);
        return;
    }
    if (reporter->CGAudioCompleted(Player)) {
        Trace("Exit : Already Completed", 2);
        return;
    }
    reporter->SetCGAudioCompleted(Player, true);
    CheckAllCartGroupsAudioCompleted(Player, reporter->CGActive(Player));
    Trace("Finish NotifyCartGroupAudioCompleted", 2);
}

// "CG PLAYED" and the release of the group's hardware line belong to the extro, not to the end of
// the audio; completion is announced separately. Only splits on this same group are waited for.
void cSplits::CheckAllCartGroupsReachedExtro(int16_t Player, int16_t Group) {
    Trace("Start CheckAllGroupsReachedExtro " + GeneralHelper::LongToText(Player) + "," +
              GeneralHelper::LongToText(Group),
          1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return;
    }
    if (AllGroupSplitsHave(Player, Group, "CorrectGroup", "ReachedExtro", &cSplit::CGReachedExtro)) {
        Trace("GroupReachedExtro, Notifying Network", 0);
        if (Group > 0) {
            SendCartGroupNotification("CG PLAYED " + GeneralHelper::LongToText(Group), Player);
            Trace("Clearing Hardware Line : GroupActive", 0);
            if (HardwareServices != nullptr) {
                HardwareServices->SetHardwareItem(kGroupActiveAction, 0, Group, kAnyValue, kAnyValue,
                                                  kAnyValue, false);
            }
        }
        // Runs for group 0 as well, since the running lines depend on the audio of all splits and
        // not on this group alone.
        UpdateAudioRunningLines();
        SendCurrentInfoToKVT();
    }
    Trace("Finish CheckAllCartGroupsReachedExtro", 2);
}

void cSplits::CheckAllCartGroupsAudioCompleted(int16_t Player, int16_t Group) {
    Trace("Start CheckAllCartGroupsAudioCompleted " + GeneralHelper::LongToText(Player) + ", " +
              GeneralHelper::LongToText(Group),
          1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return;
    }
    if (AllGroupSplitsHave(Player, Group, "CorrectBreak", "AudioCompleted", &cSplit::CGAudioCompleted)) {
        Trace("GroupAudioCompleted, Notifying Network", 0);
        if (Group > 0) {
            SendCartGroupNotification("CG PLAYCOMPLETE " + GeneralHelper::LongToText(Group), Player);
        }
    }
    Trace("Finish CheckAllCartGroupsAudioCompleted", 2);
}

// Setting the group to 0 takes the split out of later checks for any real group on this player,
// and clearing the latches lets its next reports through. The dumped flag is left as it is, so
// while it is set reports are still dropped.
void cSplits::ClearGroupNotifications(int16_t SplitNumber, int16_t Player) {
    twGeneral::DebugLog("ClearGroupNotifications " + GeneralHelper::LongToText(SplitNumber) + ", " +
                            GeneralHelper::LongToText(Player),
                        -1, 0);
    cSplit* split = Split(SplitNumber);
    if (split == nullptr) {
        return;
    }
    split->SetCGActive(Player, 0);
    split->SetCGNearEnd(Player, false);
    split->SetCGReachedExtro(Player, false);
    split->SetCGAudioCompleted(Player, false);
}

// The lowest-numbered split with a group decides: with splits 1 to 3 on groups 0, 4 and 7 the
// answer is 4. Zero means either no group or an invalid player number.
int16_t cSplits::CGActive(int16_t Player) const {
    if (!IsPlayerNumber(Player)) {
        return 0;
    }
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        cSplit* split = Split(i);
        if (split != nullptr && split->CGActive(Player) != 0) {
            return split->CGActive(Player);
        }
    }
    return 0;
}

// Stricter than AllGroupSplitsHave: a split that runs no group must have the latch too. With
// splits 1 and 2 latched and an idle split 3 not, the answer is false. Split numbers without a
// split are skipped.
bool cSplits::EverySplitHasGroupLatch(int16_t Player, bool (cSplit::*Latch)(int16_t) const) const {
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        const cSplit* split = Split(i);
        if (split != nullptr && !(split->*Latch)(Player)) {
            return false;
        }
    }
    return true;
}

// The number is checked first, so an invalid player gives false and no split is asked about it.
// The two methods below work alike.
bool cSplits::CGNearEnd(int16_t Player) const {
    return IsPlayerNumber(Player) && EverySplitHasGroupLatch(Player, &cSplit::CGNearEnd);
}

bool cSplits::CGReachedExtro(int16_t Player) const {
    return IsPlayerNumber(Player) && EverySplitHasGroupLatch(Player, &cSplit::CGReachedExtro);
}

bool cSplits::CGAudioCompleted(int16_t Player) const {
    return IsPlayerNumber(Player) && EverySplitHasGroupLatch(Player, &cSplit::CGAudioCompleted);
}

// The first split found playing or cued decides, in split order and without preferring playing:
// split 1 cued and split 2 playing gives Cued. Any other state, paused included, is passed over
// and ends as Closed if no later split is playing or cued.
int32_t cSplits::CGStatus(int16_t Player) const {
    if (!IsPlayerNumber(Player)) {
        return 0;
    }
    for (int16_t i = 1; i <= m_numberSplits; ++i) {
        cSplit* split = Split(i);
        if (split == nullptr) {
            continue;
        }
        const int32_t status = split->CGStatus(Player);
        if (status == PlayerStatus::Playing || status == PlayerStatus::Cued) {
            return status;
        }
    }
    return PlayerStatus::Closed;
}
