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
    // Drops a run not yet made.
    void Cancel();
    bool Scheduled() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
