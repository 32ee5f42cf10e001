// A FIFO put where the program expects a file of its own, as a file on a share that stopped
// answering would stand there, and a watchdog that keeps the test from hanging on it: code that
// opens the FIFO, or reads or writes it, waits for a peer that never comes, so once the work has
// not ended within its limit the watchdog plays that peer (opens the FIFO, writes a line and
// closes it, again and again) until the work ends, and the test learns that it waited.
#pragma once

#include <functional>
#include <string>

class FifoInPlace {
public:
    // Makes the FIFO at the path, whose folder must exist; spareFolder, on the same file
    // system, keeps a second name of it by which the watchdog finds it after the program has
    // moved it. Made() says whether it could, and why not.
    FifoInPlace(const std::string& path, const std::string& spareFolder);
    ~FifoInPlace();
    FifoInPlace(const FifoInPlace&) = delete;
    FifoInPlace& operator=(const FifoInPlace&) = delete;

    bool Made(std::string& whyNot) const;
    // Runs the work on this thread. False when it was still running after the limit (seconds
    // the test had besides its waits for a processor, support/WaitLimit.h): it waited on the
    // FIFO, and ended only because the watchdog answered it.
    bool EndsWithoutWaiting(const std::function<void()>& work, double seconds = 10);

private:
    // One answer of the peer: the FIFO opened both ways, a line, and closed a moment later.
    void Answer() const;

    std::string m_spare;
    std::string m_whyNot;
};
