// cSplit: the log player (engine player 1): making a break current, loading it, cueing it
// stretched to the length it must fill, playing, dumping and clearing it, and the status and
// "audio running" queries the coordinator drives its lines and muting with.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "playout/MediaLibrary.h"
#include "split/ISplitsServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr const char* kStretchReference = "TSTRETCH";
constexpr const char* kOptOutTitle = "**ALLOWOPTOUT**";
constexpr int16_t kLogGroupCount = 400;

std::string YesNo(bool value) {
    return value ? "Yes" : "No";
}

std::string Number(float value) {
    return GeneralHelper::SingleToText(value);
}

// The number a text starts with, read as the platform's number reading does: leading
// blanks skipped, an optional sign, digits with one optional point; 0 when there is none.
double LeadingSeconds(const std::string& text) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos) {
        return 0;
    }
    bool negative = false;
    if (text[at] == '-' || text[at] == '+') {
        negative = text[at] == '-';
        ++at;
    }
    double value = 0;
    double scale = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else if (c == '.' && scale == 0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    return negative ? -value : value;
}

// The group a split-group player's tag names: the tag must begin with "GRP:" exactly as
// the split writes it; the number after it is taken to the nearest whole number. 0 when
// the tag names no group.
int32_t TaggedGroup(const std::string& tag) {
    if (tag.compare(0, 4, "GRP:") != 0) {
        return 0;
    }
    const double value = std::nearbyint(LeadingSeconds(tag.substr(4)));
    if (!(value >= 1 && value <= kLogGroupCount)) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

bool Running(const PlayerPtr& player) {
    return player != nullptr && player->Status() == PlayerStatus::Playing && player->PlayState() < 20;
}

} // namespace

void cSplit::RaiseCurrentBreakItemChanged() {
    for (cSplitEvents* handler : std::vector<cSplitEvents*>(m_handlers)) {
        handler->CurrentBreakItemChanged();
    }
}

int32_t cSplit::LogStatus() const {
    const PlayerPtr player = LogPlayer();
    return player != nullptr ? player->Status() : 0;
}

bool cSplit::BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay) {
    const OwnWork work(*this);
    const std::string n = TracePrefix();
    twGeneral::DebugLog(
        n + " Start BreakCueSD:" + DateTimeHelper::FormatDate(DateTimeHelper::SDToDate(sdBreakDate), 2) +
            ":ForceSet:" + YesNo(ForceSet),
        5, 1);
    if (sdBreakDate.Day < 0) {
        twGeneral::DebugLog(n + " Exit: Invalid date", 5, 2);
        return false;
    }
    // Reading a log makes its first break current by position without loading it: only a
    // break whose items are loaded is already cued.
    const bool loaded = m_currentBreak != nullptr && m_currentBreak->Count() > 0;
    if (!ForceSet && loaded && DateTimeHelper::IsEqualSD(sdBreakDate, m_currentBreakDate)) {
        twGeneral::DebugLog(n + " Exit: Already on break", 5, 2);
        return true;
    }
    // Reading a day's log makes its first break current by position only; the break held
    // before belongs to the other day, so the one found here is always loaded afresh. The
    // log held so far is kept aside: a cue that finds nothing puts it back.
    bool newDay = false;
    HeldLog held;
    if (sdBreakDate.Day != m_currentBreakDate.Day) {
        held = HoldLog();
        newDay = true;
        if (!OpenLogFileByDate(sdBreakDate.Day)) {
            RestoreLog(held);
            twGeneral::DebugLog(n + " Exit: Couldn't open new log file", 5, 2);
            return false;
        }
    }
    if (!HasLogItems()) {
        if (newDay) {
            RestoreLog(held);
        }
        twGeneral::DebugLog(n + " Exit: No Log Items", 5, 2);
        return false;
    }
    const int16_t index = GetBreakIndexByTime(sdBreakDate.Seconds);
    if (index > 0) {
        const bool result = BreakCueIndex(index, ForceSet || newDay || !loaded, bUpdateDisplay);
        twGeneral::DebugLog(n + " Finish BreakCueSD", 5, 2);
        return result;
    }
    // A cue that finds no break changes nothing: the cued break stays cued and current. Were
    // the time asked for remembered in its place, the automation would take it for a break
    // due and catch up on the breaks that followed it.
    if (newDay) {
        RestoreLog(held);
    }
    twGeneral::DebugLog(n + " Exit: Couldn't find break in log", 5, 2);
    return false;
}

cSplit::HeldLog cSplit::HoldLog() {
    // Work pending on the open log is let go first, so that the log held knows it may be stale.
    SettleLogWork();
    HeldLog held;
    held.Breaks = std::move(m_breaks);
    m_breaks.clear();
    BreaksChanged();
    held.Stamp = m_loadedStamp;
    held.MayBeStale = m_breaksMayBeStale;
    held.FileName = CurrentLogFileName;
    held.BreakDate = m_currentBreakDate;
    held.BreakIndex = m_currentBreakIndex;
    return held;
}

void cSplit::RestoreLog(HeldLog& held) {
    ReleaseBeside(std::move(m_breaks));
    m_breaks = std::move(held.Breaks);
    BreaksChanged();
    m_loadedStamp = held.Stamp;
    m_breaksMayBeStale = held.MayBeStale;
    // The day tried had its next day read ahead; the log kept needs its own.
    m_readAheadWanted = true;
    CurrentLogFileName = held.FileName;
    m_currentBreakDate = held.BreakDate;
    m_currentBreakIndex = held.BreakIndex;
}

void cSplit::BreakClearAt(const SDate& sdBreakDate, bool bUpdateDisplay) {
    const OwnWork work(*this);
    const std::string n = TracePrefix();
    twGeneral::DebugLog(
        n + " BreakClearAt:" + DateTimeHelper::FormatDate(DateTimeHelper::SDToDate(sdBreakDate), 2), 5, 0);
    if (sdBreakDate.Day <= 0) {
        return;
    }
    if (sdBreakDate.Day != m_currentBreakDate.Day) {
        OpenLogFileByDate(sdBreakDate.Day);
    }
    BreakClear(true, bUpdateDisplay);
    m_currentBreakDate = sdBreakDate;
    m_currentBreakIndex = 0;
}

bool cSplit::BreakCueIndex(int16_t Index, bool ForceSet, bool UpdateDisplay) {
    const std::string n = TracePrefix();
    twGeneral::DebugLog(n + " Start BreakCueIndex:" + Number(Index) + ":ForceSet:" + YesNo(ForceSet) +
                            ":UpdateDisplay:" + YesNo(UpdateDisplay),
                        5, 1);
    if (Index > BreakCount() || Index <= 0) {
        twGeneral::DebugLog(n + " Exit: Invalid Break Index", 5, 2);
        return false;
    }
    SetBreakInProgress = true;
    if (ForceSet || Index != m_currentBreakIndex) {
        if (m_currentBreak->Count() > 0) {
            BreakClear(true, false);
        }
        const ItemListPtr chosen = GetBreak(Index, 0, true);
        const LogItemPtr first = chosen != nullptr ? chosen->Item(1) : nullptr;
        if (first == nullptr) {
            twGeneral::DebugLog(n + " Exit: No Break retrieved from Log", 5, 2);
            SetBreakInProgress = false;
            return false;
        }
        m_currentBreakIndex = Index;
        m_currentBreakDate.Seconds = first->BreakTime();
        SetBreakInProgress = false;
        BreakLoadCurrent(false);
    }
    // Also when nothing was reloaded: the flag tells others a break change is under way,
    // and none is once this returns.
    SetBreakInProgress = false;
    if (UpdateDisplay) {
        RaiseUpdateDisplay(true);
    }
    twGeneral::DebugLog(n + " Finished BreakCueIndex ", 5, 2);
    return true;
}

void cSplit::BreakLoadCurrent(bool bUpdateDisplay) {
    const std::string n = TracePrefix();
    twGeneral::DebugLog(n + " Start BreakLoadCurrent:UpdateLogDisplay:" + YesNo(bUpdateDisplay), 5, 1);
    if (!HasLogItems()) {
        twGeneral::DebugLog(n + " Exit: No Log Items", 5, 2);
        return;
    }
    CorrectBreak = false;
    NearEnd = false;
    ReachedExtro = false;
    AudioCompleted = false;

    m_leftOutOfPlay.clear();
    ItemListPtr loaded = GetBreak(m_currentBreakIndex, -1, false);
    m_currentBreak = loaded != nullptr ? loaded : std::make_shared<ItemList>();
    if (m_currentBreak->Count() == 0) {
        BreakClear(true, false);
    } else {
        int32_t position = 1;
        while (position <= m_currentBreak->Count()) {
            const LogItemPtr item = m_currentBreak->Item(position);
            bool keep = false;
            if (item != nullptr) {
                if (item->HDReference() == kStretchReference ||
                    twGeneral::TrimBlanks(item->Title()) == kOptOutTitle) {
                    keep = true;
                } else {
                    keep = item->HDItem() != nullptr && !item->HDItem()->Excluded();
                }
            }
            if (keep) {
                ++position;
            } else {
                m_currentBreak->Remove(position);
            }
        }
        for (position = 1; position <= m_currentBreak->Count(); ++position) {
            const LogItemPtr item = m_currentBreak->Item(position);
            if (item != nullptr && item->HDItem() != nullptr) {
                item->HDItem()->SetTimeStretchRatio(1);
            }
        }
    }
    RaiseCurrentBreakChanged();
    if (bUpdateDisplay) {
        RaiseUpdateDisplay(true);
    }
    twGeneral::DebugLog(n + " Finish: BreakLoadCurrent", 5, 2);
}

bool cSplit::BreakCueCurrentIntoPlayer() {
    twGeneral::DebugLog("Start BreakCueCurrentIntoPlayer", 5, 1);
    if (m_currentBreak == nullptr) {
        twGeneral::DebugLog("Exit : No Current Break", 5, 2);
        return false;
    }
    const PlayerPtr player = LogPlayer();
    if (player == nullptr) {
        twGeneral::DebugLog("Exit : No Log Player", 5, 2);
        return false;
    }
    const ItemListPtr current = m_currentBreak;
    twGeneral::DebugLog("Check Break: " + Number(static_cast<float>(current->Count())) + " items", 5, 0);
    MediaItemList list;
    float required = 0;
    m_listEntries.clear();
    const BreakReferences::Set& own = GetBreakReferences(m_currentBreakIndex);
    int32_t place = 0;
    for (int32_t position = 1; position <= current->Count(); ++position) {
        const LogItemPtr item = current->Item(position);
        if (item == nullptr) {
            continue;
        }
        if (item->HDReference() == kStretchReference) {
            required = item->StretchLength();
            continue;
        }
        if (!PlaysInLogPlayer(*item)) {
            continue;
        }
        ++place;
        uint64_t key = BreakReferences::HashOf(item->SchedulerReference());
        if (!std::binary_search(own.begin(), own.end(), key)) {
            key = 0;
        }
        if (key != 0 && std::binary_search(m_leftOutOfPlay.begin(), m_leftOutOfPlay.end(), key)) {
            twGeneral::DebugLog("Leaving out item " + Number(static_cast<float>(place)) + " (" +
                                    twGeneral::TrimBlanks(item->SchedulerReference()) + "): it aired already",
                                5, 0);
            continue;
        }
        const HDItemPtr& media = item->HDItem();
        // 0: the item plays at the log player's ratio, the one stretch of the whole break.
        media->SetTimeStretchRatio(0);
        required += item->LogLength() > 0 ? item->LogLength() : media->AudioLength(1);
        list.Add(media, 1, 0, item->SchedulerReference(), item->ItemReference(), true);
        m_listEntries.emplace_back(place, key);
    }
    // What is left of a break some of whose items aired elsewhere fills no slot of the break's
    // length: it plays as recorded.
    if (static_cast<int32_t>(m_listEntries.size()) < place) {
        required = 0;
    }

    if (player->Status() != PlayerStatus::Closed) {
        twGeneral::DebugLog("Calling Player.CloseItem", 5, 0);
        player->CloseItem(0);
    }

    float ratio = 1;
    const float recorded = current->TotalLength(false);
    if (required != 0 && Settings != nullptr && Settings->TimeStretchLogItems && recorded > 0) {
        twGeneral::DebugLog("TimeStretchRequired? - RequiredLength=" + Number(required) +
                                ", CurrentLength=" + Number(recorded),
                            5, 0);
        if (required > 30 && Settings->TimeStretchAdjustMS != 0) {
            required =
                static_cast<float>(static_cast<double>(required) + Settings->TimeStretchAdjustMS / 1000.0);
            twGeneral::DebugLog("TimeStretchAdjust? - RequiredLength=" + Number(required) +
                                    ", CurrentLength=" + Number(recorded),
                                5, 0);
        }
        ratio = required / recorded;
        twGeneral::DebugLog("TimeStretchRatio " + Number(ratio), 5, 0);
        // A percentage of 100 or more would let the ratio reach 0 or below, and a negative
        // one would turn the bounds round; the bounds are taken with it limited to 0..99.
        // The bounds are the decimal fractions, rounded to single precision only for the test:
        // worked out in single precision they can fall one step off and let a ratio escape.
        const double fraction = GeneralHelper::ClampLong(Settings->TimeStretchMaxPercentage, 0, 99) / 100.0;
        const auto lowest = static_cast<float>(1.0 - fraction);
        const auto highest = static_cast<float>(1.0 + fraction);
        if (ratio < lowest || ratio > highest) {
            ratio = static_cast<float>(GeneralHelper::ClampDouble(ratio, 1.0 - fraction, 1.0 + fraction));
            twGeneral::DebugLog("TimeStretchRatio capped to " + Number(ratio), 5, 0);
        }
    }
    player->SetTimeStretchRatio(ratio);

    twGeneral::DebugLog("Calling Player.ListAddList : " + Number(static_cast<float>(list.Count())) + " items",
                        5, 0);
    if (!player->ListAddList(list)) {
        twGeneral::DebugLog("Player.ListAddList Failed", 5, 2);
        return false;
    }
    const int16_t volume = mclsEvPlayers->Settings()->LogVolume();
    twGeneral::DebugLog("Calling Player.CueItems Volume " + Number(volume), 5, 0);
    bool result = false;
    if (player->List().CueItems(volume)) {
        CurrentAdvert = static_cast<int16_t>(PlaceOfListEntry(1));
        RaiseCurrentBreakItemChanged();
        result = true;
    } else {
        player->Reset();
        twGeneral::DebugLog("Player.List.CueItems Failed", 5, 0);
    }
    twGeneral::DebugLog("Finish BreakCueCurrentIntoPlayer", 5, 2);
    return result;
}

bool cSplit::IsBreakMarker(const LogItem& item) {
    return item.HDReference().empty() || item.HDReference() == kStretchReference ||
           twGeneral::TrimBlanks(item.Title()) == kOptOutTitle;
}

bool cSplit::LogPlayerPlays(const LogItem& item, const HDItem* cart) {
    return !IsBreakMarker(item) && cart != nullptr && !cart->Excluded() && MediaDatabase != nullptr &&
           MediaDatabase->Exists(item.HDReference());
}

bool cSplit::PlaysInLogPlayer(const LogItem& item) {
    return LogPlayerPlays(item, item.HDItem().get());
}

void cSplit::LeaveOutOfPlay(const BreakReferences::Set& references) {
    if (references == m_leftOutOfPlay) {
        return;
    }
    m_leftOutOfPlay = references;
    const PlayerPtr player = LogPlayer();
    if (player != nullptr && player->Status() != PlayerStatus::Closed &&
        player->Status() != PlayerStatus::Playing && player->Status() != PlayerStatus::Paused) {
        twGeneral::DebugLog(TracePrefix() + " LeaveOutOfPlay: the break is cued again with other items", 5,
                            0);
        player->CloseItem(0);
    }
}

int32_t cSplit::PlaceOfListEntry(int32_t entry) const {
    if (entry >= 1 && entry <= static_cast<int32_t>(m_listEntries.size())) {
        return m_listEntries[static_cast<std::size_t>(entry - 1)].first;
    }
    return entry;
}

uint64_t cSplit::KeyOfListEntry(int32_t entry) const {
    if (entry >= 1 && entry <= static_cast<int32_t>(m_listEntries.size())) {
        return m_listEntries[static_cast<std::size_t>(entry - 1)].second;
    }
    return 0;
}

LogItemPtr cSplit::CurrentAdvertItem() const {
    if (CurrentAdvert < 1 || m_currentBreak == nullptr) {
        return nullptr;
    }
    // Counted among the items the player can play, which skips the break's markers: the
    // stretch item and the opt-out placeholder.
    int32_t entry = 0;
    for (int32_t position = 1; position <= m_currentBreak->Count(); ++position) {
        const LogItemPtr item = m_currentBreak->Item(position);
        if (item != nullptr && PlaysInLogPlayer(*item) && ++entry == CurrentAdvert) {
            return item;
        }
    }
    return nullptr;
}

void cSplit::BreakClear(bool EjectCurrentAudio, bool bUpdateDisplay) {
    twGeneral::DebugLog(TracePrefix() + " BreakClear:UpdateLogDisplay:" + YesNo(bUpdateDisplay), -1, 0);
    m_currentBreak = std::make_shared<ItemList>();
    m_leftOutOfPlay.clear();
    if (EjectCurrentAudio) {
        if (const PlayerPtr player = LogPlayer()) {
            player->CloseItem(0);
        }
    }
    NearEnd = false;
    ReachedExtro = false;
    RaiseCurrentBreakChanged();
    if (bUpdateDisplay) {
        RaiseUpdateDisplay(false);
    }
}

bool cSplit::BreakPlay(bool bUpdateDisplay) {
    const OwnWork work(*this);
    const std::string n = TracePrefix();
    twGeneral::DebugLog(n + " BreakPlay", -1, 0);
    if (!HasLogItems()) {
        return false;
    }
    if (m_currentBreak->Count() == 0) {
        twGeneral::DebugLog(n + " BreakPlay:No Adverts in current break so exit", -1, 0);
        return false;
    }
    const PlayerPtr player = LogPlayer();
    if (player == nullptr) {
        return false;
    }
    if (player->Status() == PlayerStatus::Playing) {
        twGeneral::DebugLog(n + " BreakPlay:Log Running so ignoring", -1, 0);
        return false;
    }
    if (player->Status() == PlayerStatus::Closed && !BreakCueCurrentIntoPlayer()) {
        return false;
    }
    // Set before the play: the engine may report an item's end from inside the play call.
    m_playingBreak = m_currentBreakDate;
    if (!player->PlayItem(nullptr, -1)) {
        m_playingBreak = SDate{0, -1.0f};
        return false;
    }
    // Noted as soon as it began, so that a program stopped in the break's first item knows
    // that the break aired when it starts again.
    if (cAiredBreaks* aired = SplitsServices != nullptr ? SplitsServices->AiredBreaks() : nullptr) {
        // With what the break is, so that it is known wherever the scheduler moves it.
        aired->NoteBegan(m_splitNumber, m_playingBreak, GetBreakReferences(m_currentBreakIndex));
    }
    const ItemListPtr current = m_currentBreak;
    LogItemPtr previous;
    for (int32_t position = 1; position <= current->Count(); ++position) {
        const LogItemPtr item = current->Item(position);
        if (item == nullptr) {
            continue;
        }
        item->SetStartSD(previous == nullptr ? DateTimeHelper::NowSD(false) : previous->EndSD());
        previous = item;
    }
    CurrentAdvert = static_cast<int16_t>(PlaceOfListEntry(1));
    RaiseCurrentBreakItemChanged();
    if (bUpdateDisplay) {
        RaiseUpdateDisplay(true);
    }
    return true;
}

void cSplit::BreakReCueCurrent(bool bUpdateDisplay) {
    twGeneral::DebugLog(TracePrefix() + " BreakReCueCurrent", -1, 0);
    if (m_currentBreak->Count() > 0) {
        BreakClear(true, false);
    }
    BreakLoadCurrent(bUpdateDisplay);
}

void cSplit::BreakDump(bool bUpdateDisplay) {
    twGeneral::DebugLog(TracePrefix() + " BreakDump", -1, 0);
    const PlayerPtr player = LogPlayer();
    if (player != nullptr && player->Status() != PlayerStatus::Closed) {
        BreakClear(true, bUpdateDisplay);
    }
}

bool cSplit::IsAudioRunning() const {
    if (mclsEvPlayers == nullptr) {
        return false;
    }
    if (Running(LogPlayer()) && !ReachedExtro) {
        return true;
    }
    for (int16_t group = 1; group <= kCartGroupPlayers; ++group) {
        const PlayerPtr player = mclsEvPlayers->Item(group + 1);
        if (Running(player) && !CGReachedExtro(group) && TaggedGroup(player->Tag()) > 0) {
            return true;
        }
    }
    return false;
}

bool cSplit::IsMutableAudioRunning() const {
    if (mclsEvPlayers == nullptr) {
        return false;
    }
    if (Settings != nullptr && Settings->SourceMuteDuringLogPlay && Running(LogPlayer()) && !ReachedExtro) {
        return true;
    }
    cCartGroups* groups = SplitsServices != nullptr ? SplitsServices->CartGroups() : nullptr;
    if (groups == nullptr) {
        return false;
    }
    for (int16_t group = 1; group <= kCartGroupPlayers; ++group) {
        const PlayerPtr player = mclsEvPlayers->Item(group + 1);
        if (!Running(player) || CGReachedExtro(group)) {
            continue;
        }
        const int32_t tagged = TaggedGroup(player->Tag());
        if (tagged == 0) {
            continue;
        }
        const std::shared_ptr<cCartGroup> definition = groups->CartGroup(static_cast<int16_t>(tagged));
        if (definition != nullptr && definition->Mute != 0) {
            return true;
        }
    }
    return false;
}
