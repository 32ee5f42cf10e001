// Runs a function from a later turn of the event loop, for work cut into slices that must let
// the rest of the program (the playout, the other peers) run between them.
#pragma once

#include <functional>
#include <memory>

class NextTurnTimer {
public:
    explicit NextTurnTimer(std::function<void()> run);
    ~NextTurnTimer();
    NextTurnTimer(const NextTurnTimer&) = delete;
    NextTurnTimer& operator=(const NextTurnTimer&) = delete;

    // The function runs once from the next turn, however often this is called before it; the
    // function may schedule itself again.
    void Schedule();
    // The function runs once after the delay, unless a run is scheduled already; for work that
    // waits on something the event loop brings (a peer taking what was sent to it).
    void ScheduleAfter(int milliseconds);
    // Drops a run not yet made.
    void Cancel();
    bool Scheduled() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
