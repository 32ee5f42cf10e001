// The one account of the day's breaks.
#include "coordinator/cBreakAccount.h"

#include "audio/Player.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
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

bool IsBreak(const SDate& at) {
    return at.Day > 0 && at.Seconds >= 0.0f;
}

std::string When(const SDate& at) {
    return DateTimeHelper::FormatSD(at, 2);
}

// The entries of a roster at exactly that time.
template <typename Breaks> auto EntriesAt(Breaks& breaks, float time) {
    return std::equal_range(breaks.begin(), breaks.end(), time, [](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, float>) {
            return a < b.first;
        } else {
            return a.first < b;
        }
    });
}

} // namespace

cBreakAccount::cBreakAccount(cSplits& splits) : m_splits(splits) {}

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
    NoteDueBreaks();
}

void cBreakAccount::NoteCommandLeftOut() {
    const SDate after = m_splits.GetCurrentBreakDate();
    const bool onAir = BreakOnAir();
    // The break on air is no longer: the command stopped it (a play of the same break again
    // leaves it on air, and its new play is what counts). A break the command dumped before it
    // went on air is left out as well: nothing but a command naming it brings it back.
    const bool stillOnAir = onAir && DateTimeHelper::IsEqualSD(after, m_before);
    if (m_beforeOnAir && !stillOnAir && !m_dumpAsked) {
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
        m_passed.erase(std::remove_if(m_passed.begin(), m_passed.end(),
                                      [today](const Passed& passed) { return passed.At.Day == today; }),
                       m_passed.end());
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

cBreakAccount::Outcome cBreakAccount::NotedOutcome(const SDate& at, By* by) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    const cAiredBreaks::Break* note = aired != nullptr && IsBreak(at) ? aired->NoteOf(at) : nullptr;
    if (note == nullptr) {
        return Outcome::Open;
    }
    if (by != nullptr) {
        *by = note->LeftOutBy;
    }
    if (note->AnyBegan) {
        return Outcome::Aired;
    }
    if (note->LeftOutBy != By::None) {
        return Outcome::LeftOut;
    }
    return note->Named ? Outcome::Named : Outcome::Open;
}

cBreakAccount::Outcome cBreakAccount::OutcomeOf(const SDate& at) {
    if (!IsBreak(at)) {
        return Outcome::Open;
    }
    // What is noted of it, at its time and where the scheduler moved it from: a break that aired
    // under either time has aired, whatever came after.
    const Outcome noted = NotedOutcome(at);
    const std::optional<SDate> from = MovedFrom(at);
    const Outcome moved = from ? NotedOutcome(*from) : Outcome::Open;
    if (noted == Outcome::Aired || moved == Outcome::Aired) {
        return Outcome::Aired;
    }
    if (m_broughtBack.count({at.Day, TimeKey(at.Seconds)}) != 0) {
        return Outcome::Open;
    }
    if (noted != Outcome::Open) {
        return noted;
    }
    if (moved != Outcome::Open) {
        return moved;
    }
    if (IsPassed(at)) {
        return Outcome::PassedOver;
    }
    if (m_movedOn.count({at.Day, TimeKey(at.Seconds)}) != 0) {
        return Outcome::Named;
    }
    return BeforeStart(at) ? Outcome::Named : Outcome::Open;
}

bool cBreakAccount::Aired(const SDate& at) {
    return OutcomeOf(at) == Outcome::Aired;
}

bool cBreakAccount::IsPassed(const SDate& at) const {
    return std::any_of(m_passed.begin(), m_passed.end(),
                       [&at](const Passed& passed) { return DateTimeHelper::IsEqualSD(passed.At, at); });
}

bool cBreakAccount::BeforeStart(const SDate& at) {
    const SDate current = m_splits.GetCurrentBreakDate();
    if (!IsBreak(m_start)) {
        // A run that began neither through Started nor with a cue begins at its first question:
        // where the station stands, or now where that is earlier.
        const SDate now = DateTimeHelper::NowSD();
        m_start = IsBreak(current) && DateTimeHelper::IsEarlier(current, now) ? current : now;
    }
    // In the order of the log's local times, as the station goes through it: in the hour the
    // clocks repeat, a time it passed in the first pass is not come to again in the second. A
    // break a cue stood the station on is its own to air when due (a master's cue naming the
    // second pass's instant of such a time), whatever its time.
    return DateTimeHelper::IsEarlier(at, m_start) &&
           !(DateTimeHelper::IsEqualSD(at, current) && DateTimeHelper::IsEqualSD(at, m_lastCue));
}

void cBreakAccount::MovedOn(const SDate& at) {
    if (IsBreak(at) && OutcomeOf(at) == Outcome::Open) {
        TraceAccount("the station moved on from the " + When(at) + " break before it aired");
        m_movedOn.insert({at.Day, TimeKey(at.Seconds)});
    }
}

void cBreakAccount::Dumped(const SDate& at) {
    if (!InCommand() || !IsBreak(at)) {
        return;
    }
    m_dumpAsked = true;
    TraceAccount("the " + When(at) + " break was dumped");
    LeaveOut(at, m_by);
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

SDate cBreakAccount::KnownAs(int16_t split, const SDate& at) {
    if (split < 1 || split > cSplits::kMaxSplits || !IsBreak(at)) {
        return at;
    }
    Refresh(split);
    const SplitRoster& roster = m_rosters[static_cast<std::size_t>(split)];
    if (roster.Day != at.Day) {
        return at;
    }
    const auto moved = roster.MovedFrom.find(TimeKey(at.Seconds));
    return moved != roster.MovedFrom.end() ? SDate{at.Day, moved->second} : at;
}

template <typename Visit> bool cBreakAccount::EachSplitHolding(const SDate& at, Visit&& visit) {
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        Refresh(n);
        const SplitRoster& roster = m_rosters[static_cast<std::size_t>(n)];
        if (roster.Day != at.Day) {
            continue;
        }
        const auto [first, last] = EntriesAt(roster.Breaks, at.Seconds);
        if (first != last && !visit(n, roster, *first)) {
            return false;
        }
    }
    return true;
}

std::optional<SDate> cBreakAccount::MovedFrom(const SDate& at) {
    std::optional<SDate> from;
    const bool movedOnEvery = EachSplitHolding(at, [&](int16_t, const SplitRoster& roster, const auto&) {
        const auto moved = roster.MovedFrom.find(TimeKey(at.Seconds));
        if (moved == roster.MovedFrom.end()) {
            // This split's part is known by this time: the break is the one at this time.
            return false;
        }
        if (!from) {
            from = SDate{at.Day, moved->second};
        }
        return true;
    });
    return movedOnEvery ? from : std::nullopt;
}

// ---- The splits' breaks as the account sees them ----

cBreakAccount::SplitRoster cBreakAccount::Refresh(int16_t n) {
    SplitRoster& roster = m_rosters[static_cast<std::size_t>(n)];
    const cSplit* split = m_splits.Split(n);
    if (split == nullptr) {
        SplitRoster old = std::move(roster);
        roster = SplitRoster{};
        return old;
    }
    const int32_t day = split->GetCurrentBreakDate().Day;
    if (roster.Built && roster.Stamp == split->BreaksStamp() && roster.Day == day) {
        return {};
    }
    SplitRoster old = std::move(roster);
    roster = SplitRoster{};
    if (old.Built && old.Day > 0 && old.Day != day) {
        std::vector<float>& left = m_daysLeft[old.Day];
        for (const auto& entry : old.Breaks) {
            left.push_back(entry.first);
        }
        std::sort(left.begin(), left.end());
        left.erase(std::unique(left.begin(), left.end()), left.end());
        while (m_daysLeft.size() > kDaysLeftKept) {
            m_daysLeft.erase(m_daysLeft.begin());
        }
    }
    m_daysLeft.erase(day);
    roster.Built = true;
    roster.Stamp = split->BreaksStamp();
    roster.Day = day;
    roster.Breaks.reserve(static_cast<std::size_t>(split->BreakCount()));
    const std::vector<float>& times = split->BreakTimes();
    for (int32_t index = 1; index <= split->BreakCount(); ++index) {
        const float time = times[static_cast<std::size_t>(index - 1)];
        if (time >= 0.0f) {
            roster.Breaks.emplace_back(time, split->GetBreakReferences(static_cast<int16_t>(index)));
        }
    }
    std::stable_sort(roster.Breaks.begin(), roster.Breaks.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    BuildMovedFrom(n, roster, old.Day == day ? old : SplitRoster{});
    return old;
}

void cBreakAccount::BuildMovedFrom(int16_t n, SplitRoster& roster, const SplitRoster& old) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    if (aired == nullptr || roster.Day <= 0) {
        return;
    }
    const int32_t day = roster.Day;
    // Where each reference of the log stands now: a reference names one break of it.
    std::unordered_map<uint64_t, float> standing;
    for (const auto& [time, references] : roster.Breaks) {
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
    // Keeps the split's references of the break the note knows at `known`, so that it is followed
    // wherever the scheduler moves it next.
    const auto keep = [&](float known, const BreakReferences::Set& references) {
        const SDate at{day, known};
        const BreakReferences::Set kept = aired->References(n, at);
        if (!references.empty() && !BreakReferences::AllAmong(references, kept) &&
            NotedOutcome(at) != Outcome::Open) {
            aired->NoteReferences(n, at, BreakReferences::Joined(kept, references));
        }
    };
    for (const auto& [time, references] : roster.Breaks) {
        const SDate at{day, time};
        const BreakReferences::Set noted = aired->References(n, at);
        if (!noted.empty()) {
            if (references.empty() || BreakReferences::Share(references, noted)) {
                keep(time, references);
                continue;
            }
            // What stood here stands elsewhere now: the scheduler moved it, and put another break
            // at its time, which is not the one the note knows here.
            if (const std::optional<float> where = standsAt(noted); where && *where != time) {
                roster.MovedAway.insert(TimeKey(time));
            } else {
                // What stood here is gone from the log: the scheduler gave its time other adverts,
                // and the break at that time is the one it was.
                keep(time, references);
                continue;
            }
        }
        // A break the note knows by these references at another time, no longer there: moved.
        float nearest = -1.0f;
        for (const float known :
             references.empty() ? std::vector<float>{} : aired->TimesKeeping(n, day, references)) {
            const std::optional<float> where = standsAt(aired->References(n, SDate{day, known}));
            if (known != time && (!where || *where == time) &&
                (nearest < 0.0f || std::fabs(known - time) < std::fabs(nearest - time))) {
                nearest = known;
            }
        }
        // Else the break that stood at this time before the change, where it was one the scheduler
        // moved here and what it was is gone from the log: given other adverts, it is still that break.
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
            // What is known of it goes with it to its new time: there it is that break, in this
            // run and after a start, whatever comes to stand at its old time.
            aired->NoteMoved(n, SDate{day, nearest}, at);
        }
    }
    // A break the scheduler moved away from a time at which it put another: what is known of it
    // goes with it to its new time, and the note of the old time starts afresh for the other, so
    // that each is known apart, in this run and after a start.
    for (const uint32_t key : roster.MovedAway) {
        float time = 0;
        std::memcpy(&time, &key, sizeof time);
        const SDate at{day, time};
        if (const std::optional<float> where = standsAt(aired->References(n, at))) {
            aired->NoteMoved(n, at, SDate{day, *where});
        }
        aired->NoteOtherBreak(n, at);
    }
}

bool cBreakAccount::AnySplitHolds(const SDate& at) {
    return !EachSplitHolding(at, [](int16_t, const SplitRoster&, const auto&) { return false; });
}

std::vector<float> cBreakAccount::DayTimes(int32_t day) {
    std::vector<float> times;
    bool open = false;
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        Refresh(n);
        const SplitRoster& roster = m_rosters[static_cast<std::size_t>(n)];
        if (roster.Day != day) {
            continue;
        }
        open = true;
        for (const auto& entry : roster.Breaks) {
            times.push_back(entry.first);
        }
    }
    if (!open) {
        const auto left = m_daysLeft.find(day);
        return left != m_daysLeft.end() ? left->second : times;
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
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
    for (auto moved = m_movedOn.lower_bound({to.Day, 0});
         moved != m_movedOn.end() && moved->first == to.Day;) {
        float time = 0;
        std::memcpy(&time, &moved->second, sizeof time);
        const bool again = InCommand() ? time == to.Seconds : time >= to.Seconds;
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
    // A command that names a break wants it: one it left out, passed over or that was named
    // comes back, and so do the breaks after it that a command passed over before their time.
    m_passed.erase(
        std::remove_if(m_passed.begin(), m_passed.end(),
                       [&to](const Passed& passed) { return !DateTimeHelper::IsEarlier(passed.At, to); }),
        m_passed.end());
    const Outcome noted = NotedOutcome(to);
    if (noted == Outcome::LeftOut || noted == Outcome::Named) {
        TraceAccount("the " + When(to) + " break was cued by name and comes back");
        m_broughtBack.insert({to.Day, TimeKey(to.Seconds)});
    }
}

void cBreakAccount::NoteReferencesOf(const SDate& at) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    if (aired == nullptr) {
        return;
    }
    EachSplitHolding(at, [&](int16_t n, const SplitRoster&, const auto& entry) {
        if (!entry.second.empty()) {
            aired->NoteReferences(n, at, entry.second);
        }
        return true;
    });
}

void cBreakAccount::LeaveOut(const SDate& at, By by) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    if (aired == nullptr || by == By::None || !IsBreak(at)) {
        return;
    }
    m_broughtBack.erase({at.Day, TimeKey(at.Seconds)});
    m_passed.erase(
        std::remove_if(m_passed.begin(), m_passed.end(),
                       [&at](const Passed& passed) { return DateTimeHelper::IsEqualSD(passed.At, at); }),
        m_passed.end());
    NoteReferencesOf(at);
    aired->NoteLeftOut(at, by);
}

void cBreakAccount::Named(const std::vector<SDate>& breaks) {
    cAiredBreaks* aired = m_splits.AiredBreaks();
    if (aired == nullptr) {
        return;
    }
    for (const SDate& at : breaks) {
        TraceAccount("the " + When(at) + " break is named");
        m_broughtBack.erase({at.Day, TimeKey(at.Seconds)});
        NoteReferencesOf(at);
    }
    aired->NoteNamed(breaks);
}

void cBreakAccount::PassOver(const SDate& at, By by, std::optional<bool> due) {
    // A break that began aired, or was cut, in a play of its own (under this time or before the
    // scheduler moved it).
    if (Aired(at)) {
        return;
    }
    if (due.value_or(DateTimeHelper::SecondsSince(at) >= 0)) {
        TraceAccount("the " + When(at) + " break was passed over after its time");
        LeaveOut(at, by);
        return;
    }
    const auto known = std::find_if(m_passed.begin(), m_passed.end(), [&at](const Passed& passed) {
        return DateTimeHelper::IsEqualSD(passed.At, at);
    });
    Passed& passed = known != m_passed.end() ? *known : m_passed.emplace_back();
    passed.At = at;
    passed.Who = by;
    passed.Parts.clear();
    EachSplitHolding(at, [&passed](int16_t n, const SplitRoster&, const auto& entry) {
        passed.Parts.emplace_back(n, entry.second);
        return true;
    });
    m_broughtBack.erase({at.Day, TimeKey(at.Seconds)});
}

void cBreakAccount::NoteDueBreaks() {
    // A command under way may stand the splits on a break only for a moment.
    if (m_depth > 0 || m_passed.empty()) {
        return;
    }
    // Asked every tick, and a cue across a full day passes over hundreds of breaks, each look
    // turning a wall time into an instant: most ticks find the earliest not due and stop there.
    const auto earliest =
        std::min_element(m_passed.begin(), m_passed.end(), [](const Passed& a, const Passed& b) {
            return DateTimeHelper::IsEarlier(a.At, b.At);
        });
    if (DateTimeHelper::SecondsSince(earliest->At) < 0) {
        return;
    }
    std::vector<Passed> due;
    for (auto passed = m_passed.begin(); passed != m_passed.end();) {
        if (DateTimeHelper::SecondsSince(passed->At) >= 0) {
            due.push_back(std::move(*passed));
            passed = m_passed.erase(passed);
        } else {
            ++passed;
        }
    }
    for (const Passed& passed : due) {
        if (!Aired(passed.At)) {
            TraceAccount("the " + When(passed.At) + " break passed over came due");
            LeaveOut(passed.At, passed.Who);
        }
    }
}

void cBreakAccount::FollowPassed() {
    for (Passed& passed : m_passed) {
        for (const auto& [n, references] : passed.Parts) {
            const cSplit* split = m_splits.Split(n);
            if (split == nullptr || split->GetCurrentBreakDate().Day != passed.At.Day || references.empty()) {
                continue;
            }
            const int16_t index = split->FindBreakLike(passed.At.Seconds, references);
            const float time = index > 0 ? split->GetBreakTime(index) : -1.0f;
            if (time >= 0.0f && time != passed.At.Seconds) {
                TraceAccount("the " + When(passed.At) + " break passed over was moved by the scheduler to " +
                             DateTimeHelper::SecondsToText(time, 2));
                passed.At.Seconds = time;
                break;
            }
        }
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
    if (before && before->Built && before->Day == roster.Day && roster.Day > 0) {
        const int32_t day = roster.Day;
        // Breaks the scheduler moved after they aired or were left out: named once, where they went.
        for (const auto& [key, from] : roster.MovedFrom) {
            if (before->MovedFrom.count(key) != 0) {
                continue;
            }
            float to = 0;
            std::memcpy(&to, &key, sizeof to);
            By by = By::None;
            const Outcome outcome = NotedOutcome(SDate{day, from}, &by);
            Tools45_Common::WriteAppLog("Split " + std::to_string(n),
                                        MovedText(SDate{day, from}, SDate{day, to}, outcome, by));
        }
        // Breaks new to the station's logs: none of its splits held one at that time, and this
        // split's log held none that the scheduler moved there.
        const auto heldBefore = [&](float time, const BreakReferences::Set& references) {
            // Another break at the time of one the scheduler moved away is new.
            if (roster.MovedAway.count(TimeKey(time)) != 0) {
                return false;
            }
            const auto [first, last] = EntriesAt(before->Breaks, time);
            if (first != last) {
                // The break that stood here: unless it shares nothing with this one and stands
                // elsewhere now (the scheduler moved it and put this one at its time).
                const BreakReferences::Set& was = first->second;
                if (references.empty() || was.empty() || BreakReferences::Share(was, references)) {
                    return true;
                }
                return std::none_of(roster.Breaks.begin(), roster.Breaks.end(), [&was](const auto& entry) {
                    return BreakReferences::Share(entry.second, was);
                });
            }
            for (int16_t other = 1; other <= m_splits.NumberSplits(); ++other) {
                const SplitRoster& otherRoster = m_rosters[static_cast<std::size_t>(other)];
                if (other != n && otherRoster.Day == day) {
                    const auto [from, to] = EntriesAt(otherRoster.Breaks, time);
                    if (from != to) {
                        return true;
                    }
                }
            }
            return std::any_of(before->Breaks.begin(), before->Breaks.end(),
                               [&references](const auto& entry) {
                                   return BreakReferences::AllAmong(references, entry.second);
                               });
        };
        const double allowed = Settings != nullptr && Settings->DropLateLogItems > 0
                                   ? 60.0 * static_cast<double>(Settings->DropLateLogItems)
                                   : 0.0;
        const bool ownClock = Settings != nullptr && Settings->AutoPlayLogItems;
        std::vector<SDate> late;
        float previous = -1.0f;
        for (const auto& [time, references] : roster.Breaks) {
            if (time == previous) {
                continue;
            }
            previous = time;
            const SDate at{day, time};
            // Noted already (at its time or before the scheduler moved it), or passed over: known.
            const std::optional<SDate> from = MovedFrom(at);
            if (NotedOutcome(at) != Outcome::Open || (from && NotedOutcome(*from) != Outcome::Open) ||
                IsPassed(at)) {
                continue;
            }
            const bool isNew = !heldBefore(time, references);
            const double since = DateTimeHelper::SecondsSince(at);
            if (since > 0 && ((isNew && since >= allowed) || BeforeStart(at))) {
                // Delivered after its time, and past the late allowance where there is one; or
                // delivered (or moved there) for a time before this run began, which the station
                // was not there to air.
                Tools45_Common::WriteAppLog("Split " + std::to_string(n), DeliveredLateText(at));
                late.push_back(at);
            } else if (!isNew) {
                continue;
            } else if (!ownClock && m_cuedBy != By::None && IsBreak(stoodOn) &&
                       DateTimeHelper::IsEqualSD(stoodOn, m_cuedOnPurpose) &&
                       DateTimeHelper::IsEarlier(at, stoodOn)) {
                // The station waits on a break its master or operator cued: the break delivered
                // ahead of it is passed over by whoever cued, and named when its time comes.
                PassOver(at, m_cuedBy);
            }
        }
        if (!late.empty()) {
            Named(late);
        }
    }
    FollowPassed();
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
