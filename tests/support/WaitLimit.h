// How long a test gives something it waits for before it gives up, where the length is not
// what the test asserts: a program's greeting, an answer, an end, a component's event. On a
// machine shared with other work a program that is ready to run may wait seconds for a
// processor, so a limit on the wall clock would give up on one that was merely kept waiting.
// The limit runs out only once the test itself and every program it follows have each had that
// long besides their waits for a processor, as the kernel's scheduler counts them; a stall, a
// lost answer or an ended program still runs it out. The lengths are scaled here, in one place,
// for the build (several times as long under the sanitizers) and the machine.
#pragma once

#include <QProcess>

#include <cstdint>
#include <vector>

class WaitLimit {
public:
    // Starts now: the limit is that many seconds, scaled.
    explicit WaitLimit(double seconds);

    // Whether the test and each followed program have had the scaled seconds since the start
    // besides their waits for a processor.
    bool Over();
    // The least any of them has had so far, in seconds.
    double Had();

    // The factor every limit is scaled by: the build's (the sanitizers' slowdown) times the
    // machine's (four where the kernel does not count the waits, so the limit is the wall
    // clock's; LUMORA_WAIT_SCALE in the environment multiplies it further).
    static double Scale();

    // The programs a test has started, whose waits count from then on until they are forgotten.
    static void Follow(int64_t pid);
    static void Forget(int64_t pid);

    // Waits for the process to have started, within the limit; what QProcess says at the end.
    static bool Started(QProcess& process, int milliseconds);
    // Waits for the process to end, within the limit counted with the process's own waits; what
    // QProcess says at the end.
    static bool Finished(QProcess& process, int milliseconds);

private:
    struct Party {
        int64_t Pid = 0;
        double WaitedAtStart = 0;
        double Waited = 0;
    };
    void Add(int64_t pid);

    double m_start = 0;
    double m_seconds = 0;
    std::vector<Party> m_parties;
};
