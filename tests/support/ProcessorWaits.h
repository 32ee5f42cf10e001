// How long the real program, and the test program itself, were kept waiting for a processor,
// as the kernel's scheduler counts it for their main threads, or stood still with the whole
// machine (support/MachineStandstill.h). On a machine shared with other work a program that is
// ready to run may wait seconds for a processor, and a virtual machine's host may stop every
// process of it for as long; a test that bounds how late the program acts takes those waits off
// first, so that what is left is the program's own doing (its work, or a wait it chose) and the
// bound tells a fault from a busy machine. Below, "waits" are both.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

class ProcessorWaits {
public:
    ProcessorWaits() = default;
    ~ProcessorWaits();
    ProcessorWaits(const ProcessorWaits&) = delete;
    ProcessorWaits& operator=(const ProcessorWaits&) = delete;

    // Follows the process's main thread and the test program's own from now on, sampled
    // every 10 ms on a thread of its own, so that the samples go on while the test is busy.
    // Where the kernel does not count the waits, says so once on standard error.
    void Follow(int64_t pid);
    void Stop();
    // False, with the reason, where the kernel does not count the waits: nothing is then
    // taken off a delay.
    bool Counted(std::string& whyNot) const;

    // Seconds on the steady clock the samples are taken on.
    static double Now();
    // Seconds the process's main thread has waited for a processor so far; False where the
    // kernel does not say (no scheduler statistics, or the process has ended).
    static bool WaitedSoFar(int64_t pid, double& seconds);
    // The moment on that clock of a local time in seconds after midnight (the program's play
    // records and log times): the two clocks as they stood when the following began.
    double FromLocalSeconds(double localSeconds) const;

    // Takes a sample now and returns its moment: a test takes the moments it measures between
    // (a question sent, an answer seen) this way, so that the waits are counted at them exactly
    // and not from samples around them, which a busy machine spaces seconds apart. Past the
    // last sample no wait is counted.
    double Mark();

    // Seconds the program's main thread waited between the two moments: only within them, where
    // a moment falls between two samples the wait between those taken as spread evenly over it.
    double ProgramWaited(double from, double to) const;
    // Of them, the seconds the machine stood still.
    double MachineStoodStill(double from, double to) const;

    // The part of a delay of the program's, from the moment given to the one it ended at (a
    // play record's start), that its waits for a processor do not explain.
    double Unexplained(double from, double to) const;
    // The same for an answer the test noticed: from the question to the moment the test saw the
    // answer, the last moment it looked and had none between. The test's waits may only have
    // kept it from noticing an answer that had come, so they count from that last look on;
    // there a moment both waited counts once. Before that look the test's waits explain
    // nothing: a program that stalls while the test waits to look again is still a stall.
    double UnexplainedAnswer(double asked, double lastMissed, double answered) const;
    // Seconds the program's main thread has run on a processor so far: its work, which a busy
    // machine stretches out but does not add to. 0 where the kernel does not say.
    double ProgramRan() const;
    // The longest delay from the moment given that leaves no more than the bound unexplained:
    // how late the program may act on what reached it then.
    double AllowedDelay(double from, double bound) const;

    // What the scheduler had counted at a moment: the seconds each main thread had waited for a
    // processor, and the seconds the machine had stood still.
    struct Sample {
        double At = 0;
        double ProgramWait = 0;
        double TestWait = 0;
        double MachineStill = 0;
    };
    // The counting on given samples, in the order of their moments: the seconds the program
    // waited from `from` to `to` and the test from `testFrom` to `to`, a moment both may have
    // waited counted once; only within the moments, a wait between two samples taken as spread
    // evenly over them. The machine's standstill is a wait of both (and a waiting thread's own
    // count may hold it too): between two samples the longest of the three counts.
    static double Waited(std::span<const Sample> samples, double from, double testFrom, double to);

private:
    void Run();
    bool Take(Sample& sample) const;
    // Under the lock.
    void Insert(const Sample& sample);

    int64_t m_pid = 0;
    double m_localMinusSteady = 0;
    mutable std::mutex m_lock;
    std::vector<Sample> m_samples;
    std::string m_whyNot = "not following a program";
    bool m_stopping = false;
    std::thread m_sampler;
};
