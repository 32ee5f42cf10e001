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
// On the manual clock no collection joins: the tests move time and tick themselves.
namespace EngineClock {

// The tick while anything plays, and while only idle outputs need one.
constexpr int32_t TickMs = 20;
constexpr int32_t IdleTickMs = 100;

// The collection is ticked by the clock from now on (Players::StartTimer) until it leaves.
void Join(Players* players);
void Leave(Players* players);
bool Drives(const Players* players);

// A player of the joined collection started or moved: it is rendered for as soon as the
// current event is handled rather than at the next tick, in one pass with every other
// collection that asked meanwhile, and the clock ticks again if it rested.
void PassSoon(Players* players);

// One tick of the timer: every joined collection, then the interval chosen for the next.
void Tick();

// The interval the clock ticks at now; 0 while it rests.
int32_t Interval();

} // namespace EngineClock
