// The audio engine's one clock: a single timer whose tick drives every started collection of
// players in one pass, and that rests while nothing plays.
#pragma once

#include <cstdint>

class Players;

// Every collection the program starts (one a split) joins the clock, and its tick ticks
// every collection in one pass: twelve splits wake the program once a tick, not twelve
// times. While no player plays and no output has anything left to render, the clock
// ticks only as often as an idle output needs it, and stops where none does: a recording is
// written up to the clock and a failed device is noticed every 100 ms, with the program's
// other idle passes (what the clock passed is written in full at the next tick or play, so
// the file has no gap and is never ahead of the clock; a longer wait would leave a play's
// pass that much silence to write for every recording before their first sound), and
// outputs that play to null need nothing at all. A player that starts asks for a pass at
// once (PassSoon), which also sets the ticks going again.
//
// A recording takes a play's sound only as the clock passes it, so a play's pass alone
// writes none of it: the first tick after it would, up to a tick later. A play on an output
// the engine feeds is therefore followed by one more pass FollowUpMs after it, which writes
// the sound's first milliseconds; a device takes its frames itself and needs none.
//
// On the manual clock no collection joins: the tests move time and tick themselves.
namespace EngineClock {

// The tick while anything plays, and while only idle outputs need one.
constexpr int32_t TickMs = 20;
constexpr int32_t IdleTickMs = 100;
// The pass after a play on a recording: long enough for the clock to have moved on from the
// play's first frame (it counts whole milliseconds), short enough to be heard at once.
constexpr int32_t FollowUpMs = 2;

// The collection is ticked by the clock from now on (Players::StartTimer) until it leaves.
void Join(Players* players);
void Leave(Players* players);
bool Drives(const Players* players);

// A player of the joined collection started or moved: it is rendered for as soon as the
// current event is handled rather than at the next tick, in one pass with every other
// collection that asked meanwhile, and the clock ticks again if it rested.
void PassSoon(Players* players);

// The pass asked for since the last one, now rather than once the current event is handled:
// for a command that plays and then has more to do (its reports, the displays), so that the
// outputs have the plays' next sound before that work. Nothing when no pass is wanted.
void PassNow();

// One tick of the timer: every joined collection, then the interval chosen for the next.
void Tick();

// The interval the clock ticks at now; 0 while it rests.
int32_t Interval();

// The milliseconds after which the pass that follows a play comes; 0 when none is waiting.
int32_t FollowUpDue();

} // namespace EngineClock
