// How long a test gives something it waits for before it gives up, where the length is not
// what the test asserts: a program's greeting, an answer, an end, a component's event. On a
// machine shared with other work a program that is ready to run may wait seconds for a
// processor, so a limit on the wall clock would give up on one that was merely kept waiting.
// The limit runs out only once the test itself and every program it follows have each had that
// long besides their waits for a processor, as the kernel's scheduler counts them, and the time
// the whole machine stood still (support/MachineStandstill.h), when none of them could run; a
// stall, a lost answer or an ended program still runs it out. The lengths are scaled here, in one place,
// for the build (several times as long under the sanitizers) and the machine.
//
// A wait that gives up notes what it saw: how long it gave, how long each party waited for a
// processor meanwhile, and the machine's load then. A test's failure after it carries the note
// (support/WaitNotesPrinter.h), so that its reader tells a busy machine from a fault at a glance.
#pragma once

#include <QProcess>

#include <cstdint>
#include <string>
#include <vector>

class WaitLimit {
public:
    // Starts now: the limit is that many seconds, scaled.
    explicit WaitLimit(double seconds);

    // Whether the test and each followed program have had the scaled seconds since the start
    // besides their waits for a processor and the machine's standstill. The first time it is, the limit notes
    // so.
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

    // Notes a wait that gave up, as a failure after it should say: what it waited for and
    // how long, the waits it counted; the machine's load is added.
    static void NoteGaveUp(const std::string& what);
    // The notes since they were last taken, oldest first.
    static std::vector<std::string> TakeNotes();
    // The machine's load now, as the notes give it: the load average over the last minute (from
    // /proc/loadavg), the processors this process may run on and the machine's, and the load a
    // processor; "busy" where more wait to run than there are processors.
    static std::string MachineLoad();
    // The same text for a load average (negative: unknown), the machine's processors and the
    // processors this process may run on.
    static std::string LoadText(double load, long machine, int mine);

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
    // What the limit saw when it ran out, having had that many seconds.
    std::string GaveUp(double had) const;

    double m_start = 0;
    double m_seconds = 0;
    double m_stillAtStart = 0;
    // The machine's standstill since the start, as Had last counted it.
    double m_stoodStill = 0;
    std::vector<Party> m_parties;
    bool m_noted = false;
};
