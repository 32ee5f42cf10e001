// Other programs started from this one, with an argument list and never through a shell.
//
// Each argument reaches the program as one value, exactly as given: blanks, quotes, "$()"
// and wildcards mean nothing here. The program gets this one's standard input, output and error
// and no other open descriptor. The program is looked up on the PATH when it has no
// folder, and runs in this process's environment and current folder. Texts are in the
// system code page and converted at the OS boundary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ProcessHelper {

// The exit code of a process that was ended by a signal rather than by exiting itself.
constexpr int32_t SignalledExitCode = -1;

// Starts the program on its own: nothing waits for it, and it outlives this program.
// processId is its id. False when the program could not be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments, int64_t& processId);

// A started program this program waits for; its standard output and error are this
// program's.
class Process {
public:
    Process();
    // A process that still runs goes on running; what is kept for it goes once it ends.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts the program and waits at most startTimeoutMs until it runs. False when it could
    // not be started (missing, not executable) or did not start in that time. Once only.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, int32_t startTimeoutMs);
    // The process id once started; 0 before.
    int64_t ProcessId() const;
    // Waits until it ends or timeoutMs has passed, blocking this thread. True when it ended.
    bool WaitForEnd(int32_t timeoutMs);
    // Waits until it ends, in steps of stepMs between which pending events (timers, sockets)
    // run, so the program stays alive meanwhile; or until the program stops
    // (NestedEventLoops::Ending), which leaves the process running on its own.
    void WaitForEndRunningEvents(int32_t stepMs);
    bool Running() const;
    // Once it has ended: its exit code, SignalledExitCode when a signal ended it. 0 before.
    int32_t ExitCode() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace ProcessHelper
