// A network master running a broadcast day on the coordinator with the manual clock: for
// each break it cues, plays at the break's time and waits for the completion (or dumps),
// and every hour it cues and plays a split group. The clock jumps between the steps and
// moves in engine ticks only while audio plays, so a day runs in seconds.
#pragma once

#include "platform/SDate.h"
#include "support/scenario/BroadcastDay.h"

#include <cstdint>
#include <functional>
#include <vector>

class cSplits;

namespace Scenario {

class DayMaster {
public:
    // What the master does at one point of the day.
    struct Step {
        enum class Kind { Break, Group };
        Kind What = Kind::Break;
        // Local date-time of the play.
        SDate At;
        int16_t Group = 0;
        // Above 0: the break is dumped that many seconds after its play.
        double DumpAfter = 0;
        // A break: when its day is above 0, the break the master cues kCueNextAfter seconds
        // into the play, while this one still runs (the coordinator queues it).
        SDate CueNext{0, -1.0f};
        // A break: above 0, a split group the master plays that many seconds into the break
        // (GroupDuringAfter), without cueing it first; the step then also waits for it.
        int16_t GroupDuring = 0;
        double GroupDuringAfter = 0;
    };
    struct Outcome {
        bool Cued = false;
        bool Played = false;
        // The break completed or was dumped, or the group's players all came free, within
        // the time limit.
        bool Ended = false;
        // Clock seconds from the play command to the end.
        double Seconds = 0;
        // The cue given during the play was queued, and the group played during it started.
        bool NextQueued = false;
        bool GroupDuringPlayed = false;
    };

    // The master's connection reference.
    static constexpr int32_t kCommReference = 2;
    // The engine tick while audio plays, the cue's lead before the play and the longest a
    // step may run before the master gives up on it.
    static constexpr double kTick = 0.1;
    static constexpr double kCueLead = 30;
    static constexpr double kLimit = 300;
    static constexpr double kCueNextAfter = 1;
    // The hourly split-group play, minutes past the hour.
    static constexpr int32_t kGroupMinute = 45;
    static constexpr int32_t kCueNextHour = 20;
    static constexpr float kGroupDuringBreak = 18 * 3600 + 52 * 60;
    static constexpr double kGroupDuringAfter = 1.5;

    explicit DayMaster(cSplits& splits) : m_splits(splits) {}

    // The day's steps in time order: every break of the day over all splits (the dump break
    // dumped after dumpAfter seconds), a split-group play every hour (groups 1, 2, 3 in
    // turn), then the first nextDayBreaks breaks of the next day. During the breaks of
    // kCueNextHour the master cues the following break while the break plays, and during
    // the break at kGroupDuringBreak it plays group 1 kGroupDuringAfter seconds in.
    static std::vector<Step> Schedule(const BroadcastDay& day, int32_t nextDayBreaks, double dumpAfter);

    // Called around each step; AfterPlay right after the play command returned.
    std::function<void(const Step&)> BeforeStep;
    std::function<void(const Step&)> AfterPlay;
    std::function<void(const Step&, const Outcome&)> AfterStep;

    Outcome Run(const Step& step);
    std::vector<Outcome> RunAll(const std::vector<Step>& steps);

    // Moves the manual clock on to the local date-time (never back) and ticks once.
    void MoveTo(const SDate& local);
    // Advances the clock in engine ticks, ticking every split's players after each.
    void Tick(double seconds);
    void TickOnce();
    // Ticks every split's players without moving the clock.
    void TickPlayers();
    // Sets the manual clock to the local date-time.
    static void SetClock(const SDate& local);

private:
    bool GroupPlayersFree() const;

    cSplits& m_splits;
};

} // namespace Scenario
