// Other programs started from this one, with an argument list and never through a shell.
#include "platform/ProcessHelper.h"

#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace ProcessHelper {
namespace {

QStringList ArgumentList(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) {
        list.append(TextCodec::ToQString(argument));
    }
    return list;
}

// Processes still running when their objects went. They stay listed (and so reachable)
// until they end on their own; a process still running at exit is left to run on.
std::vector<QProcess*>& Orphans() {
    static auto* orphans = new std::vector<QProcess*>();
    return *orphans;
}

// Only the standard input, output and error reach another program: the open sockets, serial
// ports and files of this one (listeners and links among them) must not live on in it, nor
// keep a port busy after this program has ended. Every descriptor from 3 on is marked
// close-on-exec; Qt's own start-up pipes carry that mark already and still work.
void MarkDescriptorsCloseOnExec(long last) {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
    // Kernels before 5.11: one descriptor at a time (fcntl is safe between fork and exec).
    for (long fd = 3; fd < last; ++fd) {
        const int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
        if (flags >= 0) {
            ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

long DescriptorLimit() {
    return std::max(::sysconf(_SC_OPEN_MAX), 1024L);
}

// In the child, just before it runs the program.
void KeepOnlyStandardDescriptors(QProcess& process) {
    const long last = DescriptorLimit();
    process.setChildProcessModifier([last] { MarkDescriptorsCloseOnExec(last); });
}

} // namespace

struct Process::State {
    // Owned here until the destructor finds it still running; then it deletes itself when
    // the process ends, since deleting a running QProcess kills the process.
    QProcess* Handle = nullptr;
    bool Started = false;
    // Kept from the start: Qt forgets the id once the process has ended.
    int64_t Id = 0;
};

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   int64_t& processId) {
    QProcess process;
    process.setProgram(TextCodec::ToQString(program));
    process.setArguments(ArgumentList(arguments));
    // Qt starts a detached program without the child modifier, so the mark is set here, in
    // this process: no descriptor of it is meant for any program it starts.
    MarkDescriptorsCloseOnExec(DescriptorLimit());
    qint64 id = 0;
    if (!process.startDetached(&id)) {
        return false;
    }
    processId = id;
    return true;
}

Process::Process() : m_state(std::make_unique<State>()) {}

Process::~Process() {
    QProcess* const handle = m_state->Handle;
    if (handle == nullptr) {
        return;
    }
    if (handle->state() == QProcess::NotRunning) {
        delete handle;
        return;
    }
    Orphans().push_back(handle);
    QObject::connect(handle, &QProcess::finished, handle, [handle] {
        std::vector<QProcess*>& orphans = Orphans();
        orphans.erase(std::remove(orphans.begin(), orphans.end(), handle), orphans.end());
        NestedEventLoops::DeleteAtTopLevel(handle);
    });
}

bool Process::Start(const std::string& program, const std::vector<std::string>& arguments,
                    int32_t startTimeoutMs) {
    if (m_state->Started) {
        return false;
    }
    m_state->Started = true;
    m_state->Handle = new QProcess();
    QProcess& process = *m_state->Handle;
    process.setProgram(TextCodec::ToQString(program));
    process.setArguments(ArgumentList(arguments));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    KeepOnlyStandardDescriptors(process);
    process.start();
    if (!process.waitForStarted(startTimeoutMs)) {
        return false;
    }
    m_state->Id = process.processId();
    return true;
}

int64_t Process::ProcessId() const {
    return m_state->Id;
}

bool Process::WaitForEnd(int32_t timeoutMs) {
    if (m_state->Handle == nullptr) {
        return true;
    }
    m_state->Handle->waitForFinished(timeoutMs);
    return !Running();
}

void Process::WaitForEndRunningEvents(int32_t stepMs) {
    const int step = std::max<int32_t>(stepMs, 1);
    const NestedEventLoops::Scope nested;
    // A stop ends the wait: the helper program goes on by itself, and the program below must
    // not wait on it to shut down.
    while (!WaitForEnd(step) && !NestedEventLoops::Ending()) {
        QCoreApplication::processEvents();
    }
}

bool Process::Running() const {
    return m_state->Handle != nullptr && m_state->Handle->state() != QProcess::NotRunning;
}

int32_t Process::ExitCode() const {
    const QProcess* const handle = m_state->Handle;
    if (handle == nullptr || handle->state() != QProcess::NotRunning) {
        return 0;
    }
    return handle->exitStatus() == QProcess::NormalExit ? handle->exitCode() : SignalledExitCode;
}

} // namespace ProcessHelper
