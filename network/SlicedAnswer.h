// An answer line worked out in slices of the thread's time, so that a question whose answer
// takes long (a year of break lengths, thousands of split groups) never holds the playout:
// cNetworkManager steps it a slice a turn of the event loop until it is complete.
#pragma once

#include <chrono>
#include <string>

class SlicedAnswer {
public:
    virtual ~SlicedAnswer() = default;
    // Works until the budget is spent (after at least one piece of work) or the line is
    // complete; True once it is.
    virtual bool Step(std::chrono::nanoseconds budget) = 0;
    // Once complete: the question is to be refused ("+FAIL"), else the line is the answer.
    virtual bool Refused() const = 0;
    virtual std::string TakeLine() = 0;
    // For an answer sent piece by piece as it is built: once it is known not to be refused,
    // the start of the line built so far, taken out (TakeLine then gives only the rest);
    // "" before. An answer whose start is taken holds no more of its line than is built
    // between two takes.
    virtual std::string TakeStart() { return {}; }
};
