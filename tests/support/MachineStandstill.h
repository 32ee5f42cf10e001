// How long the whole machine stood still: a virtual machine whose host paused it or gave its
// processors to other guests runs none of its processes meanwhile, and no scheduler inside it
// counts that as a wait for a processor. A test that takes the waits for a processor off a delay
// (support/ProcessorWaits.h, support/WaitLimit.h) takes this time off too: it is no more the
// program's doing than a wait for a processor is.
//
// Two counts, the larger taken: the time the hypervisor says it took from this machine's
// processors (steal time in /proc/stat: the share it took of the processors this process may
// run on, on average, so that a busy guest that loses a few per cent of each processor is
// excused that few per cent of the time, and a pause of the whole machine all of it), and the
// jumps of the clock that a thread of this process sees while nothing on the machine runs. That thread asks
// to wake every 10 ms; a wake-up later than that which neither its own waits for a processor nor its own work
// explain, nor the work every processor of the machine did meanwhile (a machine that runs, however busy, does
// work), is time the machine stood still.
#pragma once

#include <vector>

class MachineStandstill {
public:
    // What the counting reads at a moment.
    struct Reading {
        // Seconds on the steady clock.
        double At = 0;
        // The sampling thread's seconds on a processor and waiting for one so far; False where
        // the kernel does not count them (the clock's jumps are then not counted).
        bool SamplerCounted = false;
        double SamplerRan = 0;
        double SamplerWaited = 0;
        // Seconds the machine's processors together have spent on work (for programs or the
        // kernel) or idle with a program waiting for a disk so far.
        double Busy = 0;
        // Seconds the hypervisor has taken from each processor this process may run on so far.
        std::vector<double> Stolen;
    };

    // The sampling thread's sleep between two readings of its own.
    static constexpr double kPeriod = 0.010;

    // Seconds the machine has stood still since the counting began in this process (at the
    // first call, which starts it), counted up to now.
    static double SoFar();

    // The seconds the machine stood still between two readings, the sampling thread having gone
    // to sleep for a period at the moment given (its own last reading) and not woken yet before
    // the later reading. A few milliseconds a wake-up may be late without the machine standing
    // still (a timer's slack) are not counted.
    static double StoodStill(const Reading& before, const Reading& after, double sleptAt);

    // Reads the counts now; the sampling thread's by its thread id.
    static Reading Read(long samplerThread);
};
