// The limit counted on the scheduler's waits of each main thread, as ProcessorWaits reads them.
#include "support/WaitLimit.h"

#include "support/ProcessorWaits.h"
#include "support/Sanitizers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
std::vector<int64_t> g_followed;

double Now() {
    return ProcessorWaits::Now();
}

bool MainThreadWaited(int64_t pid, double& seconds) {
    return ProcessorWaits::WaitedSoFar(pid, seconds);
}

} // namespace

WaitLimit::WaitLimit(double seconds) : m_seconds(seconds * Scale()) {
    Add(::getpid());
    std::vector<int64_t> followed;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        followed = g_followed;
    }
    for (const int64_t pid : followed) {
        Add(pid);
    }
    // The clock after the waits (and before them in Had): a wait for a processor between two
    // readings then counts among the waits and not in the time gone by, so the limit may end
    // a little late, never early.
    m_start = Now();
}

void WaitLimit::Add(int64_t pid) {
    if (std::any_of(m_parties.begin(), m_parties.end(),
                    [&](const Party& party) { return party.Pid == pid; })) {
        return;
    }
    Party party;
    party.Pid = pid;
    if (MainThreadWaited(pid, party.WaitedAtStart)) {
        party.Waited = party.WaitedAtStart;
        m_parties.push_back(party);
    }
}

double WaitLimit::Had() {
    const double now = Now();
    double waited = 0;
    for (Party& party : m_parties) {
        // A program that has ended waits no more: its last count stands.
        MainThreadWaited(party.Pid, party.Waited);
        waited = std::max(waited, party.Waited - party.WaitedAtStart);
    }
    return now - m_start - waited;
}

bool WaitLimit::Over() {
    return Had() > m_seconds;
}

double WaitLimit::Scale() {
    static const double scale = [] {
        double machine = 1;
        double waited = 0;
        if (!MainThreadWaited(::getpid(), waited)) {
            machine = 4;
        }
        if (const char* asked = std::getenv("LUMORA_WAIT_SCALE")) {
            const double factor = std::atof(asked);
            if (factor > 0) {
                machine *= factor;
            }
        }
        return TestBuild::kSlowdown * machine;
    }();
    return scale;
}

void WaitLimit::Follow(int64_t pid) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (std::find(g_followed.begin(), g_followed.end(), pid) == g_followed.end()) {
        g_followed.push_back(pid);
    }
}

void WaitLimit::Forget(int64_t pid) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_followed.erase(std::remove(g_followed.begin(), g_followed.end(), pid), g_followed.end());
}

bool WaitLimit::Started(QProcess& process, int milliseconds) {
    WaitLimit limit(milliseconds / 1000.0);
    while (!process.waitForStarted(100)) {
        if (process.state() != QProcess::Starting || limit.Over()) {
            return process.state() == QProcess::Running;
        }
    }
    return true;
}

bool WaitLimit::Finished(QProcess& process, int milliseconds) {
    // As QProcess's own wait: a process that is not running has not finished now.
    if (process.state() == QProcess::NotRunning) {
        return false;
    }
    WaitLimit limit(milliseconds / 1000.0);
    limit.Add(process.processId());
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning || limit.Over()) {
            return process.state() == QProcess::NotRunning;
        }
    }
    return true;
}
