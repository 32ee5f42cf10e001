// The limit counted on the scheduler's waits of each main thread, as ProcessorWaits reads them.
#include "support/WaitLimit.h"

#include "support/MachineStandstill.h"
#include "support/ProcessorWaits.h"
#include "support/Sanitizers.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
std::vector<int64_t> g_followed;
// The notes of the waits that gave up, the last few: a test that gives up on purpose again and
// again does not pile them up.
std::vector<std::string> g_notes;
constexpr std::size_t kNotesKept = 8;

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
    m_stillAtStart = MachineStandstill::SoFar();
    m_stoodStill = 0;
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
    // The machine standing still kept every party from running: a wait of each, which a
    // party's own count may hold too.
    m_stoodStill = MachineStandstill::SoFar() - m_stillAtStart;
    return now - m_start - std::max(waited, m_stoodStill);
}

bool WaitLimit::Over() {
    const double had = Had();
    if (had <= m_seconds) {
        return false;
    }
    if (!m_noted) {
        m_noted = true;
        NoteGaveUp(GaveUp(had));
    }
    return true;
}

std::string WaitLimit::GaveUp(double had) const {
    char text[200];
    std::snprintf(
        text, sizeof text,
        "A wait gave up after %.1f s besides the waits for a processor and the machine's standstill "
        "(its limit), %.1f s on the wall clock",
        had, Now() - m_start);
    std::string note = text;
    std::snprintf(text, sizeof text, "; the machine stood still %.1f s", m_stoodStill);
    note += text;
    if (m_parties.empty()) {
        return note + "; the kernel does not count the waits for a processor here.";
    }
    note += "; waited for a processor meanwhile:";
    for (std::size_t at = 0; at < m_parties.size(); ++at) {
        const Party& party = m_parties[at];
        const std::string who =
            party.Pid == ::getpid() ? std::string("the test") : "program " + std::to_string(party.Pid);
        std::snprintf(text, sizeof text, "%s %s %.1f s", at == 0 ? "" : ",", who.c_str(),
                      party.Waited - party.WaitedAtStart);
        note += text;
    }
    return note + ".";
}

void WaitLimit::NoteGaveUp(const std::string& what) {
    const std::string note = what + " The machine then: " + MachineLoad() + ".";
    std::lock_guard<std::mutex> hold(g_lock);
    g_notes.push_back(note);
    if (g_notes.size() > kNotesKept) {
        g_notes.erase(g_notes.begin());
    }
}

std::vector<std::string> WaitLimit::TakeNotes() {
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<std::string> notes;
    notes.swap(g_notes);
    return notes;
}

std::string WaitLimit::MachineLoad() {
    double load = -1;
    if (std::FILE* average = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(average, "%lf", &load) != 1) {
            load = -1;
        }
        std::fclose(average);
    }
    const long machine = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    cpu_set_t own;
    CPU_ZERO(&own);
    const int mine =
        ::sched_getaffinity(0, sizeof own, &own) == 0 ? CPU_COUNT(&own) : static_cast<int>(machine);
    return LoadText(load, machine, mine);
}

std::string WaitLimit::LoadText(double load, long machine, int mine) {
    machine = std::max(1L, machine);
    char text[200];
    const std::string processors =
        mine == machine
            ? std::to_string(machine) + " processors"
            : std::to_string(machine) + " processors (this test may run on " + std::to_string(mine) + ")";
    if (load < 0) {
        return "load average unknown (no /proc/loadavg) on " + processors;
    }
    // The load average counts what ran or waited to run on the whole machine: it is spread
    // over every processor of the machine, not the few this test may be bound to.
    const double each = load / static_cast<double>(machine);
    std::snprintf(text, sizeof text, "load average %.2f over the last minute on %s, %.2f a processor: %s",
                  load, processors.c_str(), each,
                  each > 1 ? "busy, more ready to run than processors" : "not busy");
    return text;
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
