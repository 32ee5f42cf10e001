// A network master running a broadcast day on the coordinator with the manual clock.
#include "support/scenario/DayMaster.h"

#include "coordinator/cSplits.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "split/cSplit.h"

#include <algorithm>
#include <cmath>

namespace Scenario {

namespace {

// Builds a time-ordered list of master actions for a planned day and carries them out on the
// coordinator under a manual clock. Schedule turns the plan into steps, and Run takes one step
// through cue, play and end, calling the test's hooks on the way. Clock and players move together:
// MoveTo jumps between steps, while TickOnce advances by one engine tick during a play, and both
// then tick every split's players. The clock carries over from step to step, so the steps must be
// run in time order.
constexpr float kHour = 3600;

bool Earlier(const DayMaster::Step& a, const DayMaster::Step& b) {
    return DateTimeHelper::IsEarlier(a.At, b.At);
}

} // namespace

std::vector<DayMaster::Step> DayMaster::Schedule(const BroadcastDay& day, int32_t nextDayBreaks,
                                                 double dumpAfter) {
    std::vector<Step> steps;
    const std::vector<float> times = day.BreakTimes(day.Day());
    for (std::size_t i = 0; i < times.size(); ++i) {
        Step step;
        step.At = SDate{day.Day(), times[i]};
        // The dump break is matched by day and time, so its step ends by a dump after dumpAfter
        // seconds instead of by completion.
        if (DateTimeHelper::IsEqualSD(step.At, day.DumpBreak())) {
            step.DumpAfter = dumpAfter;
        }
        // The break at 20:52 cues 21:07, so the following break may lie in the next hour. The last
        // break of the day has none to cue.
        if (static_cast<int32_t>(times[i] / kHour) == kCueNextHour && i + 1 < times.size()) {
            step.CueNext = SDate{day.Day(), times[i + 1]};
        }
        if (times[i] == kGroupDuringBreak) {
            step.GroupDuring = 1;
            step.GroupDuringAfter = kGroupDuringAfter;
        }
        steps.push_back(step);
    }
    for (int16_t hour = 0; hour < 24; ++hour) {
        Step step;
        step.What = Step::Kind::Group;
        step.At = SDate{day.Day(), hour * kHour + kGroupMinute * 60.0f};
        // Hour 0 plays group 1, hour 1 group 2, hour 2 group 3, and hour 3 starts again with group
        // 1.
        step.Group = static_cast<int16_t>(1 + hour % BroadcastDay::kGroups);
        steps.push_back(step);
    }
    const std::vector<float> next = day.BreakTimes(day.Day() + 1);
    // A count of zero or less adds no steps, and one above the day's breaks adds them all.
    for (std::size_t i = 0; i < next.size() && static_cast<int32_t>(i) < nextDayBreaks; ++i) {
        Step step;
        step.At = SDate{day.Day() + 1, next[i]};
        steps.push_back(step);
    }
    // Needed because the group steps were appended after all the breaks; each belongs between the
    // :37 and the :52 break of its hour.
    std::stable_sort(steps.begin(), steps.end(), Earlier);
    return steps;
}

std::vector<DayMaster::Outcome> DayMaster::RunAll(const std::vector<Step>& steps) {
    std::vector<Outcome> outcomes;
    outcomes.reserve(steps.size());
    for (const Step& step : steps) {
        outcomes.push_back(Run(step));
    }
    return outcomes;
}

DayMaster::Outcome DayMaster::Run(const Step& step) {
    Outcome outcome;
    if (BeforeStep) {
        BeforeStep(step);
    }
    // If the step before ran past this point, the clock stays where it is and the cue is simply
    // given later.
    MoveTo(DateTimeHelper::AddSeconds(step.At, -kCueLead));
    if (step.What == Step::Kind::Break) {
        outcome.Cued = m_splits.BreakCueSD(step.At, false, true, kCommReference, true);
    } else {
        outcome.Cued = m_splits.CartGroupCue(step.Group, kCommReference);
    }
    MoveTo(step.At);
    // Taken from the manual clock, so Outcome::Seconds measures simulated time and not how long
    // the test takes.
    const int64_t start = Clock::NowUtcMs();
    if (step.What == Step::Kind::Break) {
        outcome.Played = m_splits.BreakPlay(step.At, kCommReference);
    } else {
        outcome.Played = m_splits.CartGroupPlay(step.Group, kCommReference);
    }
    // Called even when the play was refused; in that case Ended stays false and nothing is ticked
    // below.
    if (AfterPlay) {
        AfterPlay(step);
    }
    if (outcome.Played) {
        if (step.What == Step::Kind::Break && step.DumpAfter > 0) {
            Tick(step.DumpAfter);
            outcome.Ended = m_splits.BreakDump(true, kCommReference);
        } else {
            // What the master does while the break plays, at whole ticks into it.
            const auto tickOf = [](double seconds) {
                // Rounds because 0.1 has no exact binary form and a truncated quotient could lose
                // a tick: 1 s gives tick 10, 1.5 s tick 15 and the 300 s limit tick 3000.
                return static_cast<int64_t>(std::llround(seconds / kTick));
            };
            // -1 stands for no action: the tick count starts at 0, so it never equals it and never
            // waits for it.
            const int64_t cueTick = step.CueNext.Day > 0 ? tickOf(kCueNextAfter) : -1;
            const int64_t groupTick = step.GroupDuring > 0 ? tickOf(step.GroupDuringAfter) : -1;
            const auto running = [&](int64_t tick) {
                if (step.What == Step::Kind::Group) {
                    return !GroupPlayersFree();
                }
                // Waiting until the action ticks have passed makes sure the cue and the group play
                // are given even when the break ends sooner. After a group play, the step also
                // lasts until its players are free.
                return m_splits.LogRunning() || tick <= cueTick || tick <= groupTick ||
                       (groupTick >= 0 && !GroupPlayersFree());
            };
            const int64_t limit = tickOf(kLimit);
            int64_t tick = 0;
            for (; running(tick) && tick < limit; ++tick) {
                // Checked before the clock advances, so at tick 10 exactly ten engine ticks, or 1
                // s, have passed since the play.
                if (tick == cueTick) {
                    m_splits.BreakCueSD(step.CueNext, false, true, kCommReference, true);
                    outcome.NextQueued = DateTimeHelper::IsEqualSD(m_splits.QueuedCue(), step.CueNext);
                }
                if (tick == groupTick) {
                    outcome.GroupDuringPlayed = m_splits.CartGroupPlay(step.GroupDuring, kCommReference);
                }
                TickOnce();
            }
            // Asks again because the loop also stops at the limit; a play still running then
            // counts as not ended.
            outcome.Ended = !running(tick);
        }
    }
    outcome.Seconds = static_cast<double>(Clock::NowUtcMs() - start) / 1000;
    if (AfterStep) {
        AfterStep(step, outcome);
    }
    return outcome;
}

bool DayMaster::GroupPlayersFree() const {
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        const cSplit* split = m_splits.Split(n);
        // A split that does not exist counts as free. One busy player in any split is enough to
        // keep the group running.
        for (int16_t player = 1; split != nullptr && player <= 4; ++player) {
            if (split->IsCartGroupPlayerInUse(player) != 0) {
                return false;
            }
        }
    }
    return true;
}

void DayMaster::SetClock(const SDate& local) {
    // The players' clock runs in UTC milliseconds, so the local time is converted first. This sets
    // the clock unconditionally, even backwards; MoveTo adds the check against that.
    const PlatformDate date = DateTimeHelper::SDToDate(local);
    Clock::SetManual(DateTimeHelper::DateToUtcMs(DateTimeHelper::LocalToUTCDate(date)));
}

void DayMaster::MoveTo(const SDate& local) {
    if (DateTimeHelper::IsEarlier(DateTimeHelper::NowSD(), local)) {
        SetClock(local);
    }
    // Ticks even when the clock did not move, so the players have seen the current time before the
    // next command.
    TickPlayers();
}

void DayMaster::Tick(double seconds) {
    // Rounds to whole ticks: 0.26 s becomes three ticks, and less than half a tick does nothing.
    const auto ticks = static_cast<int64_t>(std::llround(seconds / kTick));
    for (int64_t i = 0; i < ticks; ++i) {
        TickOnce();
    }
}

void DayMaster::TickOnce() {
    // The clock goes first, so the players work with the new time in this same tick.
    Clock::Advance(kTick);
    TickPlayers();
}

void DayMaster::TickPlayers() {
    for (int16_t n = 1; n <= m_splits.NumberSplits(); ++n) {
        const cSplit* split = m_splits.Split(n);
        if (split == nullptr) {
            continue;
        }
        // A copy: an event may give the split a new collection while this one ticks.
        const PlayersPtr players = split->Players();
        if (players) {
            players->Tick();
        }
    }
}

} // namespace Scenario
