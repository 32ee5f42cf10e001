// The one account of the day's breaks, kept per split.
#include "coordinator/cBreakAccount.h"

#include "audio/Player.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "playout/ItemList.h"
#include "playout/LogItem.h"
#include "split/cSplit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kDaySeconds = 86400.0f;
// The days the splits left that are kept (the clock's day is the one asked for).
constexpr std::size_t kDaysLeftKept = 3;

void TraceAccount(const std::string& text) {
    twGeneral::DebugLog("cBreakAccount: " + text, 5, 0);
}

uint32_t TimeKey(float seconds) {
    uint32_t bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    return bits;
}

float TimeOfKey(uint32_t key) {
    float seconds = 0;
    std::memcpy(&seconds, &key, sizeof seconds);
    return seconds;
}

bool IsBreak(const SDate& at) {
    return at.Day > 0 && at.Seconds >= 0.0f;
}

std::string When(const SDate& at) {
    return DateTimeHelper::FormatSD(at, 2);
}

std::string SplitSource(int16_t split) {
    return "Split " + std::to_string(split);
}

// The entry of a roster's breaks (by time, each time once) at exactly that time; null where none.
template <typename Entry> const Entry* EntryAt(const std::vector<Entry>& breaks, float time) {
    const auto found = std::lower_bound(breaks.begin(), breaks.end(), time,
                                        [](const Entry& entry, float value) { return entry.first < value; });
    return found != breaks.end() && found->first == time ? &*found : nullptr;
}

} // namespace

cBreakAccount::cBreakAccount(cSplits& splits) : m_splits(splits) {}

cBreakAccount::PartKey cBreakAccount::KeyOf(int16_t split, const SDate& at) {
    return {split, at.Day, TimeKey(at.Seconds)};
}

// ---- Commands ----

cBreakAccount::Command::Command(cSplits* splits, By by) : m_splits(splits) {
    if (m_splits != nullptr) {
        m_splits->BreakAccount().Begin(by);
    }
}

cBreakAccount::Command::~Command() {
    if (m_splits != nullptr) {
        m_splits->BreakAccount().End();
    }
}

bool cBreakAccount::BreakOnAir() const {
    const int32_t status = m_splits.LogStatus();
    return m_splits.LogRunning() || status == PlayerStatus::Playing || status == PlayerStatus::Paused;
}

void cBreakAccount::Begin(By by) {
    if (m_depth++ > 0) {
        return;
    }
    m_by = by;
    m_dumpAsked = false;
    m_cuedBack = false;
    m_before = m_splits.GetCurrentBreakDate();
    m_beforeOnAir = BreakOnAir();
    m_beforeDayBreaks.clear();
    if (IsBreak(m_before)) {
        m_beforeDayBreaks = BreaksBetween(m_before.Day, m_before.Seconds, kDaySeconds);
    }
}

void cBreakAccount::End() {
    if (m_depth == 0 || --m_depth > 0) {
        return;
    }
    // What fell due before the command was passed over before it.
    NoteDueBreaks();
    if (IsBreak(m_before)) {
        NoteCommandLeftOut();
    }
    m_beforeDayBreaks.clear();
    m_dumpAsked = false;
    m_cuedBack = false;
    NoteDueBreaks();
}

void cBreakAccount::NoteCommandLeftOut() {
    const SDate after = m_splits.GetCurrentBreakDate();
    const bool onAir = BreakOnAir();
    // The break on air is no longer: the command stopped it (a play of the same break again
    // leaves it on air, and its new play is what counts). A break the command dumped before it
    // went on air is left out as well: nothing but a command naming it brings it back. One the
    // command cued back before its time (a re-cue of a play begun early) airs at its time.
    const bool stillOnAir = onAir && DateTimeHelper::IsEqualSD(after, m_before);
    if (m_beforeOnAir && !stillOnAir && !m_dumpAsked && !m_cuedBack) {
        TraceAccount("the " + When(m_before) + " break was stopped on air");
        LeaveOut(m_before, m_by);
    }
    if (!IsBreak(after)) {
        return;
    }
    // A break of another day played on purpose: after it the station comes back to the clock,
    // and the clock's breaks that a cue to that day passed over before their time are the
    // clock's again. Such a play passes nothing over; a cue to another day (the operator's jump
    // to tomorrow) stands there, and passes over the breaks it jumps.
    if (onAir && after.Day != DateTimeHelper::NowSD().Day) {
        const int32_t today = DateTimeHelper::NowSD().Day;
        m_passed.erase(m_passed.lower_bound({today, 0u, int16_t{0}}),
                       m_passed.lower_bound({today + 1, 0u, int16_t{0}}));
        return;
    }
    // A command that moves the station back passes over only the break it stood on, once that
    // one's time has come: the breaks after the one moved back to come again in their turn.
    if (DateTimeHelper::IsEarlier(after, m_before)) {
        // One that falls due at the very instant of the command falls due as the break played
        // begins, and follows it, as one falling due while it plays does.
        if (!m_beforeOnAir && !m_dumpAsked && DateTimeHelper::SecondsSince(m_before) > 0) {
            PassOver(m_before, m_by);
        }
        return;
    }
    if (!DateTimeHelper::IsEarlier(m_before, after)) {
        return;
    }
    // The breaks are passed in order, and a wall time's instant never comes before an earlier
    // one's: once one is not due, none after it is (a cue across a full day passes hundreds).
    bool due = true;
    const auto passOver = [&](const SDate& passed) {
        if (due) {
            due = DateTimeHelper::SecondsSince(passed) >= 0;
        }
        PassOver(passed, m_by, due);
    };
    for (const float time : m_beforeDayBreaks) {
        const SDate passed{m_before.Day, time};
        if (!DateTimeHelper::IsEarlier(passed, after)) {
            break;
        }
        if (!DateTimeHelper::IsEqualSD(passed, m_before) || (!m_beforeOnAir && !m_dumpAsked)) {
            passOver(passed);
        }
    }
    if (after.Day != m_before.Day) {
        for (const float time : BreaksBetween(after.Day, 0.0f, after.Seconds)) {
            passOver(SDate{after.Day, time});
        }
    }
}

// ---- Questions ----

cBreakAccount::Outcome cBreakAccount::NotedOutcome(int16_t split, const SDate& at, By* by) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    const cAiredBreaks::Break* note = aired != nullptr && IsBreak(at) ? aired->NoteOf(at) : nullptr;
    if (note == nullptr) {
        return Outcome::Open;
    }
    const cAiredBreaks::SplitPart& part = note->Splits[static_cast<std::size_t>(split)];
    if (by != nullptr) {
        *by = part.LeftOutBy;
    }
    if (part.Began || !part.Played.empty()) {
        return Outcome::Aired;
    }
    if (part.LeftOutBy != By::None) {
        return Outcome::LeftOut;
    }
    return part.Named ? Outcome::Named : Outcome::Open;
}

cBreakAccount::Outcome cBreakAccount::OutcomeOfPart(int16_t split, const SDate& at,
                                                    const BreakReferences::Set& references,
                                                    bool startCounts) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    // Its items that aired on the split, wherever the scheduler had them then: a part all of
    // whose own items aired has aired.
    std::size_t airedItems = 0;
    if (aired != nullptr) {
        for (const uint64_t reference : references) {
            airedItems += aired->KeyAired(split, at.Day, reference) ? 1 : 0;
        }
    }
    if (!references.empty() && airedItems == references.size()) {
        return Outcome::Aired;
    }
    // What the note says of the part at this time, where the part noted there is this one: the
    // same references, or a part known by its time alone.
    const cAiredBreaks::Break* note = aired != nullptr ? aired->NoteOf(at) : nullptr;
    const cAiredBreaks::SplitPart* here =
        note != nullptr ? &note->Splits[static_cast<std::size_t>(split)] : nullptr;
    if (here != nullptr && !here->References.empty() && !references.empty() &&
        !BreakReferences::Share(here->References, references)) {
        here = nullptr;
    }
    // Known by its time alone (or noted before its items were known): its play began here.
    if (here != nullptr && (here->Began || !here->Played.empty()) &&
        (references.empty() || here->BeganKeys.empty())) {
        return Outcome::Aired;
    }
    const PartKey key = KeyOf(split, at);
    if (m_broughtBack.count(key) != 0) {
        return Outcome::Open;
    }
    if (here != nullptr && here->LeftOutBy != By::None) {
        return Outcome::LeftOut;
    }
    if (here != nullptr && here->Named) {
        return Outcome::Named;
    }
    // Moved here from a part the note knows: what became of that one.
    if (const std::optional<SDate> from = MovedFrom(split, at)) {
        const Outcome moved = NotedOutcome(split, *from);
        if (moved != Outcome::Open && (moved != Outcome::Aired || references.empty())) {
            return moved;
        }
    }
    if (IsPassed(split, at)) {
        return Outcome::PassedOver;
    }
    if (m_movedOn.count(key) != 0) {
        return Outcome::Named;
    }
    return startCounts && BeforeStart(at) ? Outcome::Named : Outcome::Open;
}

const cBreakAccount::Entry* cBreakAccount::PartAt(int16_t split, const SDate& at) {
    if (split < 1 || split > m_splits.NumberSplits() || !IsBreak(at)) {
        return nullptr;
    }
    Refresh(split);
    const SplitRoster& roster = m_rosters[static_cast<std::size_t>(split)];
    if (roster.Day == at.Day) {
        return roster.Breaks != nullptr ? EntryAt(*roster.Breaks, at.Seconds) : nullptr;
    }
    const auto left = m_daysLeft.find(at.Day);
    if (left == m_daysLeft.end() || left->second[static_cast<std::size_t>(split)] == nullptr) {
        return nullptr;
    }
    return EntryAt(*left->second[static_cast<std::size_t>(split)], at.Seconds);
}

bool cBreakAccount::Holds(int16_t split, const SDate& at) {
    return PartAt(split, at) != nullptr;
}

cBreakAccount::Outcome cBreakAccount::PartOutcome(int16_t split, const SDate& at) {
    const Entry* part = PartAt(split, at);
    return part != nullptr ? OutcomeOfPart(split, at, part->second) : Outcome::Open;
}

bool cBreakAccount::PlaysOnTheClock(int16_t split, const SDate& at, BreakReferences::Set& airedKeys) {
    airedKeys.clear();
    const Entry* part = PartAt(split, at);
    if (part == nullptr || OutcomeOfPart(split, at, part->second) != Outcome::Open) {
        return false;
    }
    if (cAiredBreaks* aired = m_splits.AiredBreaks()) {
        for (const uint64_t reference : part->second) {
            if (aired->KeyAired(split, at.Day, reference)) {
                airedKeys.push_back(reference);
            }
        }
    }
    return true;
}

cBreakAccount::Outcome cBreakAccount::OutcomeOf(const SDate& at) {
    if (!IsBreak(at)) {
        return Outcome::Open;
    }
    bool any = false;
    Outcome settled = Outcome::Aired;
    const bool open = !EachSplitHolding(at, [&](int16_t n, const Entry& part) {
        const Outcome outcome = OutcomeOfPart(n, at, part.second);
        if (outcome == Outcome::Open) {
            return false;
        }
        if (!any || settled == Outcome::Aired) {
            settled = outcome;
        }
        any = true;
        return true;
    });
    return open || !any ? Outcome::Open : settled;
}

bool cBreakAccount::IsPassed(int16_t split, const SDate& at) const {
    return m_passed.count(PassedKeyOf(split, at)) != 0;
}

cBreakAccount::PassedKey cBreakAccount::PassedKeyOf(int16_t split, const SDate& at) {
    return {at.Day, TimeKey(at.Seconds), split};
}

SDate cBreakAccount::AtOf(const PassedKey& key) {
    return SDate{std::get<0>(key), TimeOfKey(std::get<1>(key))};
}

bool cBreakAccount::BeforeStart(const SDate& at) {
    if (!IsBreak(m_start)) {
        // A run that began neither through Started nor with a cue begins at its first question:
        // where the station stands, or now where that is earlier.
        const SDate current = m_splits.GetCurrentBreakDate();
        const SDate now = DateTimeHelper::NowSD();
        m_start = IsBreak(current) && DateTimeHelper::IsEarlier(current, now) ? current : now;
    }
    if (!DateTimeHelper::IsEarlier(at, m_start)) {
        return false;
    }
    const SDate current = m_splits.GetCurrentBreakDate();
    // In the order of the log's local times, as the station goes through it: in the hour the
    // clocks repeat, a time it passed in the first pass is not come to again in the second. A
    // break a cue stood the station on is its own to air when due (a master's cue naming the
    // second pass's instant of such a time), whatever its time.
    return !(DateTimeHelper::IsEqualSD(at, current) && DateTimeHelper::IsEqualSD(at, m_lastCue));
}

void cBreakAccount::MovedOn(const SDate& at) {
    if (!IsBreak(at)) {
        return;
    }
    EachSplitHolding(at, [&](int16_t n, const Entry& part) {
        if (OutcomeOfPart(n, at, part.second) == Outcome::Open) {
            TraceAccount("the station moved on from split " + std::to_string(n) + "'s part of the " +
                         When(at) + " break before it aired");
            m_movedOn.insert(KeyOf(n, at));
        }
        return true;
    });
}

void cBreakAccount::Dumped(const SDate& at) {
    if (!InCommand() || !IsBreak(at)) {
        return;
    }
    m_dumpAsked = true;
    TraceAccount("the " + When(at) + " break was dumped");
    LeaveOut(at, m_by);
}

void cBreakAccount::ReCued(const SDate& at) {
    if (InCommand() && IsBreak(at)) {
        m_reCue = true;
        Cued(at, at);
        m_reCue = false;
    }
}

SDate cBreakAccount::NextBreak(const SDate& movingOnFrom) {
    const bool fromOpen = IsBreak(movingOnFrom) && OutcomeOf(movingOnFrom) == Outcome::Open;
    std::set<int32_t> days;
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        Refresh(n);
        if (m_rosters[static_cast<std::size_t>(n)].Day > 0) {
            days.insert(m_rosters[static_cast<std::size_t>(n)].Day);
        }
    }
    // The clock's day, where the splits left it for a break of another day: after that break the
    // station comes back to the breaks due today.
    const int32_t today = DateTimeHelper::NowSD().Day;
    if (m_daysLeft.count(today) != 0) {
        days.insert(today);
    }
    for (const int32_t day : days) {
        for (const float time : DayTimes(day)) {
            const SDate at{day, time};
            if (fromOpen && !DateTimeHelper::IsEarlier(movingOnFrom, at)) {
                continue;
            }
            if (OutcomeOf(at) == Outcome::Open) {
                return at;
            }
        }
    }
    return SDate{0, -1.0f};
}

bool cBreakAccount::Noted(const SDate& at) {
    return IsBreak(at) && EachSplitHolding(at, [&](int16_t n, const Entry&) {
               return NotedOutcome(n, KnownAs(n, at)) != Outcome::Open;
           });
}

SDate cBreakAccount::KnownAs(int16_t split, const SDate& at) {
    if (split < 1 || split > cSplits::kMaxSplits || !IsBreak(at)) {
        return at;
    }
    const std::optional<SDate> from = MovedFrom(split, at);
    return from ? *from : at;
}

template <typename Visit> bool cBreakAccount::EachSplitHolding(const SDate& at, Visit&& visit) {
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        const Entry* part = PartAt(n, at);
        if (part != nullptr && !visit(n, *part)) {
            return false;
        }
    }
    return true;
}

std::optional<SDate> cBreakAccount::MovedFrom(int16_t split, const SDate& at) {
    if (split < 1 || split > m_splits.NumberSplits() || !IsBreak(at)) {
        return std::nullopt;
    }
    Refresh(split);
    const SplitRoster& roster = m_rosters[static_cast<std::size_t>(split)];
    if (roster.Day != at.Day) {
        return std::nullopt;
    }
    const auto moved = roster.MovedFrom.find(TimeKey(at.Seconds));
    return moved != roster.MovedFrom.end() ? std::optional<SDate>(SDate{at.Day, moved->second})
                                           : std::nullopt;
}

// ---- The splits' breaks as the account sees them ----

void cBreakAccount::Refresh(int16_t n) {
    SplitRoster& roster = m_rosters[static_cast<std::size_t>(n)];
    const cSplit* split = m_splits.Split(n);
    if (split == nullptr) {
        if (roster.Built) {
            ++m_rostersVersion;
        }
        roster = SplitRoster{};
        return;
    }
    const int32_t day = split->GetCurrentBreakDate().Day;
    if (roster.Built && roster.Stamp == split->BreaksStamp() && roster.Day == day) {
        return;
    }
    SplitRoster old = std::move(roster);
    roster = SplitRoster{};
    ++m_rostersVersion;
    if (old.Built && old.Day > 0 && old.Day != day) {
        m_daysLeft[old.Day][static_cast<std::size_t>(n)] = std::move(old.Breaks);
        old.Breaks.reset();
        while (m_daysLeft.size() > kDaysLeftKept) {
            m_daysLeft.erase(m_daysLeft.begin());
        }
    }
    if (const auto left = m_daysLeft.find(day); left != m_daysLeft.end()) {
        left->second[static_cast<std::size_t>(n)].reset();
    }
    roster.Built = true;
    roster.Stamp = split->BreaksStamp();
    roster.Day = day;
    roster.Breaks = split->BreakRoster();
    BuildMovedFrom(n, roster, old.Day == day ? old : SplitRoster{});
}

void cBreakAccount::BuildMovedFrom(int16_t n, SplitRoster& roster, const SplitRoster& old) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    // A day the note knows nothing of yet (the next day's, as the station comes to it) holds no
    // part the scheduler could have moved.
    if (aired == nullptr || roster.Day <= 0 || !aired->DayKept(roster.Day)) {
        return;
    }
    const int32_t day = roster.Day;
    // Where each reference of the log stands now: a reference names one break of it.
    std::unordered_map<uint64_t, float> standing;
    for (const auto& [time, references] : *roster.Breaks) {
        for (const uint64_t reference : references) {
            standing.emplace(reference, time);
        }
    }
    const auto standsAt = [&standing](const BreakReferences::Set& references) -> std::optional<float> {
        for (const uint64_t reference : references) {
            if (const auto found = standing.find(reference); found != standing.end()) {
                return found->second;
            }
        }
        return std::nullopt;
    };
    // A part left out or named keeps, with its time's note, what the scheduler gives it later at
    // that time, so that it is followed wherever the scheduler moves it next. (A part that aired
    // is followed by its items that aired: one the scheduler adds to it is not one that aired.)
    const auto keep = [&](float known, const BreakReferences::Set& references) {
        const SDate at{day, known};
        const BreakReferences::Set kept = aired->References(n, at);
        const Outcome noted = NotedOutcome(n, at);
        if (!references.empty() && !BreakReferences::AllAmong(references, kept) &&
            (noted == Outcome::LeftOut || noted == Outcome::Named)) {
            aired->NoteReferences(n, at, BreakReferences::Joined(kept, references));
        }
    };
    for (const auto& [time, references] : *roster.Breaks) {
        const SDate at{day, time};
        const BreakReferences::Set noted = aired->References(n, at);
        if (!noted.empty()) {
            if (references.empty() || BreakReferences::Share(references, noted)) {
                keep(time, references);
                continue;
            }
            // What stood here stands elsewhere now: the scheduler moved it, and put another part
            // at its time, which is not the one the note knows here.
            if (const std::optional<float> where = standsAt(noted); where && *where != time) {
                roster.MovedAway.insert(TimeKey(time));
            } else {
                // What stood here is gone from the log: the scheduler gave its time other adverts,
                // and the part at that time is another, unless the note knows it by those (below).
                if (NotedOutcome(n, at) == Outcome::Aired) {
                    continue;
                }
                keep(time, references);
                continue;
            }
        }
        // A part the note knows by these references at another time, no longer there: moved.
        float nearest = -1.0f;
        for (const float known :
             references.empty() ? std::vector<float>{} : aired->TimesKeeping(n, day, references)) {
            const std::optional<float> where = standsAt(aired->References(n, SDate{day, known}));
            if (known != time && (!where || *where == time) &&
                (nearest < 0.0f || std::fabs(known - time) < std::fabs(nearest - time))) {
                nearest = known;
            }
        }
        // Else the part that stood at this time before the change, where it was one the scheduler
        // moved here and what it was is gone from the log: given other adverts, it is still that part.
        if (nearest < 0.0f && !roster.MovedAway.count(TimeKey(time))) {
            if (const auto before = old.MovedFrom.find(TimeKey(time)); before != old.MovedFrom.end()) {
                const std::optional<float> where = standsAt(aired->References(n, SDate{day, before->second}));
                if (!where || *where == time) {
                    nearest = before->second;
                }
            }
        }
        if (nearest >= 0.0f) {
            roster.MovedFrom[TimeKey(time)] = nearest;
            keep(nearest, references);
            // What is known of it goes with it to its new time: there it is that part, in this
            // run and after a start, whatever comes to stand at its old time.
            aired->NoteMoved(n, SDate{day, nearest}, at);
        }
    }
    // A part the scheduler moved away from a time at which it put another: what is known of it
    // goes with it to its new time, and the note of the old time starts afresh for the other, so
    // that each is known apart, in this run and after a start. Each old time is let go first, as
    // where two parts swap times each goes to the other's.
    std::vector<std::pair<cAiredBreaks::SplitPart, SDate>> moves;
    for (const uint32_t key : roster.MovedAway) {
        const SDate at{day, TimeOfKey(key)};
        if (const std::optional<float> where = standsAt(aired->References(n, at))) {
            if (const cAiredBreaks::Break* note = aired->NoteOf(at)) {
                moves.emplace_back(note->Splits[static_cast<std::size_t>(n)], SDate{day, *where});
            }
        }
    }
    for (const uint32_t key : roster.MovedAway) {
        aired->NoteOtherBreak(n, SDate{day, TimeOfKey(key)});
    }
    for (const auto& [was, to] : moves) {
        aired->NoteMoved(n, was, to);
    }
}

bool cBreakAccount::AnySplitHolds(const SDate& at) {
    return !EachSplitHolding(at, [](int16_t, const Entry&) { return false; });
}

const std::vector<float>& cBreakAccount::DayTimes(int32_t day) {
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        Refresh(n);
    }
    // Asked at every tick and every take-in: made again only once a split's breaks changed.
    DayTimesKept& kept = m_dayTimes[day];
    if (kept.Version == m_rostersVersion && kept.Splits == m_splits.NumberSplits()) {
        return kept.Times;
    }
    kept.Version = m_rostersVersion;
    kept.Splits = m_splits.NumberSplits();
    kept.Times.clear();
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        const SplitRoster& roster = m_rosters[static_cast<std::size_t>(n)];
        const std::vector<Entry>* breaks = nullptr;
        if (roster.Day == day) {
            breaks = roster.Breaks.get();
        } else if (const auto left = m_daysLeft.find(day); left != m_daysLeft.end()) {
            breaks = left->second[static_cast<std::size_t>(n)].get();
        }
        if (breaks != nullptr) {
            for (const Entry& entry : *breaks) {
                kept.Times.push_back(entry.first);
            }
        }
    }
    std::sort(kept.Times.begin(), kept.Times.end());
    kept.Times.erase(std::unique(kept.Times.begin(), kept.Times.end()), kept.Times.end());
    // Only the days the station looks at are kept.
    while (m_dayTimes.size() > kDaysLeftKept + 2) {
        m_dayTimes.erase(m_dayTimes.begin() == m_dayTimes.find(day) ? std::next(m_dayTimes.begin())
                                                                    : m_dayTimes.begin());
    }
    return m_dayTimes[day].Times;
}

std::vector<float> cBreakAccount::BreaksBetween(int32_t day, float from, float to) {
    std::vector<float> times;
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        const cSplit* split = m_splits.Split(n);
        if (split == nullptr || split->GetCurrentBreakDate().Day != day) {
            continue;
        }
        for (const float time : split->BreakTimes()) {
            if (time >= from && time < to) {
                times.push_back(time);
            }
        }
    }
    // The splits share their breaks' times: each time once, in order.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

std::vector<std::string> cBreakAccount::ReferenceTexts(int16_t n, const SDate& at,
                                                       const BreakReferences::Set& keys) {
    std::vector<std::string> texts;
    cSplit* split = m_splits.Split(n);
    if (split == nullptr || split->GetCurrentBreakDate().Day != at.Day) {
        return texts;
    }
    const int16_t index = split->GetBreakIndexByTime(at.Seconds);
    const ItemListPtr items = index > 0 ? split->GetBreak(index, 0, true) : nullptr;
    if (items == nullptr) {
        return texts;
    }
    for (const LogItemPtr& item : items->Items()) {
        const uint64_t key = item != nullptr ? BreakReferences::HashOf(item->SchedulerReference()) : 0;
        if (key != 0 && std::binary_search(keys.begin(), keys.end(), key)) {
            texts.push_back(twGeneral::TrimBlanks(item->SchedulerReference()));
        }
    }
    return texts;
}

// ---- What happened ----

void cBreakAccount::Started(const SDate& before) {
    if (IsBreak(before)) {
        m_start = before;
    }
}

void cBreakAccount::Cued(const SDate& from, const SDate& to) {
    if (!IsBreak(to)) {
        return;
    }
    m_lastCue = to;
    if (!IsBreak(m_start)) {
        // A run that did not start through Started begins at its first cue.
        const SDate now = DateTimeHelper::NowSD();
        m_start = DateTimeHelper::IsEarlier(to, now) ? to : now;
    }
    // The station stands on this break again: it comes in its turn again, and so do the breaks
    // after it that a cue of the next break moved on from, where no command gave this cue (a
    // command names only the break it cues).
    for (auto moved = m_movedOn.begin(); moved != m_movedOn.end();) {
        const auto& [split, day, time] = *moved;
        const bool again =
            day == to.Day && (InCommand() ? TimeOfKey(time) == to.Seconds : TimeOfKey(time) >= to.Seconds);
        moved = again ? m_movedOn.erase(moved) : std::next(moved);
    }
    if (!InCommand()) {
        m_cuedOnPurpose = SDate{0, -1.0f};
        m_cuedBy = By::None;
        // Within the day: a break of another day played is followed by the clock's own breaks.
        if (IsBreak(from) && from.Day == to.Day && DateTimeHelper::IsEarlier(from, to)) {
            MovedOn(from);
            for (const float time : DayTimes(from.Day)) {
                const SDate passed{from.Day, time};
                if (DateTimeHelper::IsEarlier(from, passed) && DateTimeHelper::IsEarlier(passed, to)) {
                    MovedOn(passed);
                }
            }
        }
        return;
    }
    m_cuedOnPurpose = to;
    m_cuedBy = m_by;
    // A command that names a break wants it: its parts left out, passed over or named come back,
    // and so do the breaks after it that a command passed over before their time.
    m_passed.erase(m_passed.lower_bound({to.Day, TimeKey(to.Seconds), int16_t{0}}), m_passed.end());
    cAiredBreaks* aired = m_splits.AiredBreaks();
    // A re-cue before its time brings a part a play began early back whole: it airs at its time.
    // (A cue that names a break, as a master sends its current one again and again, does not: a
    // break it fired early stays aired.)
    const bool ahead = m_reCue && DateTimeHelper::SecondsSince(to) < 0;
    EachSplitHolding(to, [&](int16_t n, const Entry&) {
        const Outcome noted = NotedOutcome(n, to);
        if (noted == Outcome::LeftOut || noted == Outcome::Named) {
            TraceAccount("split " + std::to_string(n) + "'s part of the " + When(to) +
                         " break was cued by name and comes back");
            m_broughtBack.insert(KeyOf(n, to));
        } else if (noted == Outcome::Aired && ahead && aired != nullptr) {
            TraceAccount("split " + std::to_string(n) + "'s part of the " + When(to) +
                         " break, begun early, was cued back before its time and airs at its time");
            aired->NoteCuedBack(n, to);
            m_broughtBack.insert(KeyOf(n, to));
            if (DateTimeHelper::IsEqualSD(to, m_before)) {
                m_cuedBack = true;
            }
        }
        return true;
    });
}

void cBreakAccount::LeaveOutPart(int16_t split, const SDate& at, By by) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    if (aired == nullptr || by == By::None || !IsBreak(at)) {
        return;
    }
    m_broughtBack.erase(KeyOf(split, at));
    m_passed.erase(PassedKeyOf(split, at));
    if (const Entry* part = PartAt(split, at); part != nullptr && !part->second.empty()) {
        aired->NoteReferences(split, at, part->second);
    }
    aired->NoteLeftOut(split, at, by);
}

void cBreakAccount::LeaveOut(const SDate& at, By by) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    if (aired == nullptr || by == By::None || !IsBreak(at)) {
        return;
    }
    EachSplitHolding(at, [&](int16_t n, const Entry& part) {
        // A part that aired before (elsewhere, or in a play of its own that ended) is not this
        // command's to leave out; one on air here is cut short by it.
        if (OutcomeOfPart(n, at, part.second) != Outcome::Aired || aired->Began(n, at)) {
            LeaveOutPart(n, at, by);
        }
        return true;
    });
}

void cBreakAccount::NamePart(int16_t split, const SDate& at) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    if (aired == nullptr || !IsBreak(at)) {
        return;
    }
    TraceAccount("split " + std::to_string(split) + "'s part of the " + When(at) + " break is named");
    m_broughtBack.erase(KeyOf(split, at));
    if (const Entry* part = PartAt(split, at); part != nullptr && !part->second.empty()) {
        aired->NoteReferences(split, at, part->second);
    }
    aired->NoteNamed(split, at);
}

void cBreakAccount::Named(const std::vector<SDate>& breaks) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    for (const SDate& at : breaks) {
        // The parts that did not air and that no command left out: one that aired (on a split
        // whose log had it, or elsewhere) is not named as not aired, nor is one named already.
        EachSplitHolding(at, [&](int16_t n, const Entry& part) {
            const Outcome outcome = OutcomeOfPart(n, at, part.second);
            const bool namedAlready = outcome == Outcome::Named && aired != nullptr && aired->Named(n, at);
            if (outcome != Outcome::Aired && outcome != Outcome::LeftOut && !namedAlready) {
                NamePart(n, at);
            }
            return true;
        });
    }
}

void cBreakAccount::PassOver(const SDate& at, By by, std::optional<bool> due) {
    const bool isDue = due.value_or(DateTimeHelper::SecondsSince(at) >= 0);
    EachSplitHolding(at, [&](int16_t n, const Entry& part) {
        PassOverPart(n, at, part.second, by, isDue);
        return true;
    });
}

void cBreakAccount::PassOverPart(int16_t split, const SDate& at, const BreakReferences::Set& references,
                                 By by, bool due) {
    // A part that began aired, or was cut, in a play of its own (or its items aired elsewhere).
    const Outcome outcome = OutcomeOfPart(split, at, references);
    if (outcome == Outcome::Aired) {
        return;
    }
    if (due) {
        TraceAccount("split " + std::to_string(split) + "'s part of the " + When(at) +
                     " break was passed over after its time");
        LeaveOutPart(split, at, by);
        return;
    }
    Passed& passed = m_passed[PassedKeyOf(split, at)];
    passed.Who = by;
    passed.References = references;
    m_broughtBack.erase(KeyOf(split, at));
}

void cBreakAccount::NoteDueBreaks() {
    // A command under way may stand the splits on a break only for a moment.
    if (m_depth > 0 || m_passed.empty()) {
        return;
    }
    // Asked every tick, and a cue across a full day passes over hundreds of breaks on every split,
    // each look turning a wall time into an instant: they are kept in the order of their times,
    // and once one is not due none after it is (most ticks look at the earliest and stop there).
    std::vector<std::pair<PassedKey, Passed>> due;
    for (auto passed = m_passed.begin();
         passed != m_passed.end() && DateTimeHelper::SecondsSince(AtOf(passed->first)) >= 0;) {
        due.emplace_back(passed->first, std::move(passed->second));
        passed = m_passed.erase(passed);
    }
    for (const auto& [key, passed] : due) {
        const int16_t split = std::get<2>(key);
        const SDate at = AtOf(key);
        if (PartOutcome(split, at) != Outcome::Aired) {
            TraceAccount("split " + std::to_string(split) + "'s part of the " + When(at) +
                         " break passed over came due");
            LeaveOutPart(split, at, passed.Who);
        }
    }
}

void cBreakAccount::FollowPassed(int16_t n) {
    const cSplit* split = m_splits.Split(n);
    if (split == nullptr) {
        return;
    }
    std::vector<std::pair<PassedKey, Passed>> moved;
    for (auto passed = m_passed.begin(); passed != m_passed.end();) {
        const auto& [day, key, of] = passed->first;
        if (of != n || split->GetCurrentBreakDate().Day != day || passed->second.References.empty()) {
            ++passed;
            continue;
        }
        const SDate at = AtOf(passed->first);
        const int16_t index = split->FindBreakLike(at.Seconds, passed->second.References);
        const float time = index > 0 ? split->GetBreakTime(index) : -1.0f;
        if (time < 0.0f || time == at.Seconds) {
            ++passed;
            continue;
        }
        TraceAccount("split " + std::to_string(n) + "'s part of the " + When(at) +
                     " break passed over was moved by the scheduler to " +
                     DateTimeHelper::SecondsToText(time, 2));
        moved.emplace_back(PassedKeyOf(n, SDate{day, time}), std::move(passed->second));
        passed = m_passed.erase(passed);
    }
    for (auto& [key, passed] : moved) {
        m_passed[key] = std::move(passed);
    }
}

void cBreakAccount::LogChanging(int16_t split) {
    if (split < 1 || split > cSplits::kMaxSplits) {
        return;
    }
    Refresh(split);
    m_changing[static_cast<std::size_t>(split)] = m_rosters[static_cast<std::size_t>(split)];
}

SDate cBreakAccount::BreakAfterLogChange(int16_t n, const SDate& stoodOn) {
    if (n < 1 || n > cSplits::kMaxSplits) {
        return stoodOn;
    }
    std::optional<SplitRoster> before = std::move(m_changing[static_cast<std::size_t>(n)]);
    m_changing[static_cast<std::size_t>(n)].reset();
    Refresh(n);
    const SplitRoster& roster = m_rosters[static_cast<std::size_t>(n)];
    cAiredBreaks* aired = m_splits.AiredBreaks();
    if (before && before->Built && before->Day == roster.Day && roster.Day > 0 && aired != nullptr) {
        const int32_t day = roster.Day;
        const std::string source = SplitSource(n);
        // Parts the scheduler moved after they aired or were left out: named once, where they went.
        for (const auto& [key, from] : roster.MovedFrom) {
            if (before->MovedFrom.count(key) != 0) {
                continue;
            }
            // What the note knows of it where it went (or, where nothing was noted there, where it was).
            By by = By::None;
            const SDate to{day, TimeOfKey(key)};
            Outcome outcome = NotedOutcome(n, to, &by);
            if (outcome == Outcome::Open) {
                outcome = NotedOutcome(n, SDate{day, from}, &by);
            }
            if (outcome != Outcome::Open) {
                Tools45_Common::WriteAppLog(
                    source, MovedText(SDate{day, from}, SDate{day, TimeOfKey(key)}, outcome, by));
            }
        }
        // Whether the part at that time (its references) is one the split's log held before the
        // change: at that time, or moved here from another time of it.
        const auto heldBefore = [&](float time, const BreakReferences::Set& references) {
            // Another part at the time of one the scheduler moved away is new.
            if (roster.MovedAway.count(TimeKey(time)) != 0) {
                return false;
            }
            // The part that stood here (or one known by its time alone), or one the scheduler
            // moved here from another time of the log: what the scheduler puts at a time in place of
            // what stood there is new.
            if (const Entry* was = EntryAt(*before->Breaks, time);
                was != nullptr && (references.empty() || was->second.empty() ||
                                   BreakReferences::Share(was->second, references))) {
                return true;
            }
            return !references.empty() &&
                   std::any_of(before->Breaks->begin(), before->Breaks->end(),
                               [&references](const Entry& entry) {
                                   return BreakReferences::Share(references, entry.second);
                               });
        };
        const double allowed = Settings != nullptr && Settings->DropLateLogItems > 0
                                   ? 60.0 * static_cast<double>(Settings->DropLateLogItems)
                                   : 0.0;
        const bool ownClock = Settings != nullptr && Settings->AutoPlayLogItems;
        for (const auto& [time, references] : *roster.Breaks) {
            const SDate at{day, time};
            // Items the scheduler put in this part that aired already on the split: named once,
            // where the part first holds them; the clock's play leaves them out.
            BreakReferences::Set airedKeys;
            for (const uint64_t reference : references) {
                if (aired->KeyAired(n, day, reference)) {
                    airedKeys.push_back(reference);
                }
            }
            const Entry* was = EntryAt(*before->Breaks, time);
            const bool partly = !airedKeys.empty() && airedKeys.size() < references.size();
            const bool whole = !airedKeys.empty() && airedKeys.size() == references.size() &&
                               !aired->Began(n, at) && roster.MovedFrom.count(TimeKey(time)) == 0;
            if ((partly || whole) && (was == nullptr || was->second != references)) {
                Tools45_Common::WriteAppLog(source, ItemsAiredText(at, ReferenceTexts(n, at, airedKeys),
                                                                   airedKeys.size() == references.size()));
            }
            // Known already (noted, or passed over by a command): a part of before this run began
            // that nothing noted is the delivery's to name.
            if (OutcomeOfPart(n, at, references, false) != Outcome::Open) {
                continue;
            }
            const bool isNew = !heldBefore(time, references);
            const double since = DateTimeHelper::SecondsSince(at);
            if (since > 0 && ((isNew && since >= allowed) || BeforeStart(at))) {
                // Delivered after its time, and past the late allowance where there is one; or
                // delivered (or moved there) for a time before this run began, which the station
                // was not there to air.
                Tools45_Common::WriteAppLog(source, DeliveredLateText(at));
                NamePart(n, at);
            } else if (!isNew) {
                continue;
            } else if (!ownClock && m_cuedBy != By::None && IsBreak(stoodOn) &&
                       DateTimeHelper::IsEqualSD(stoodOn, m_cuedOnPurpose) &&
                       DateTimeHelper::IsEarlier(at, stoodOn)) {
                // The station waits on a break its master or operator cued: the part delivered
                // ahead of it is passed over by whoever cued, and named when its time comes.
                PassOverPart(n, at, references, m_cuedBy, false);
            }
        }
    }
    FollowPassed(n);
    return WhereToStand(stoodOn, roster.Day);
}

SDate cBreakAccount::WhereToStand(const SDate& stoodOn, int32_t day) {
    // A break a command cued that the logs no longer hold: the station waits at its time with
    // none (a play of it is refused), and moves on when that time comes.
    if (IsBreak(m_cuedOnPurpose) && DateTimeHelper::IsEqualSD(stoodOn, m_cuedOnPurpose) &&
        !AnySplitHolds(stoodOn)) {
        return stoodOn;
    }
    const SDate next = NextBreak();
    if (next.Day > 0 && next.Day == day) {
        return next;
    }
    return stoodOn;
}

std::string cBreakAccount::MovedText(const SDate& from, const SDate& to, Outcome outcome, By by) {
    std::string what = "was named as not aired";
    if (outcome == Outcome::Aired) {
        what = "aired";
    } else if (outcome == Outcome::LeftOut) {
        what = "was left out by " + cAiredBreaks::ByText(by);
    }
    return "[Code:ADT7] The scheduler moved the " + When(from) + " break, which " + what + ", to " +
           DateTimeHelper::SecondsToText(to.Seconds, 2) + ": it does not air there";
}

std::string cBreakAccount::DeliveredLateText(const SDate& at) {
    return "[Code:ADT8] The " + When(at) + " break was delivered after its time and does not air";
}

std::string cBreakAccount::ItemsAiredText(const SDate& at, const std::vector<std::string>& refs, bool all) {
    std::string list;
    for (const std::string& ref : refs) {
        list += (list.empty() ? "" : ", ") + ref;
    }
    const bool one = refs.size() == 1;
    return "[Code:ADT9] The scheduler put into the " + When(at) + " break " +
           (one ? std::string("an item that has") : std::to_string(refs.size()) + " items that have") +
           " aired already on this split (" + list + "): " +
           (all   ? std::string("the break does not air")
            : one ? "the break airs without it"
                  : "the break airs without them");
}
