// The scheduler's counts of a thread: /proc/<pid>/task/<tid>/schedstat holds the nanoseconds
// it ran, the nanoseconds it waited on a run queue and its time slices.
#include "support/ProcessorWaits.h"

#include <QDateTime>
#include <QTime>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

// The seconds the process's main thread has run and waited for a processor; False where the
// kernel does not say (no scheduler statistics, or the process has ended).
bool MainThreadCounts(int64_t pid, double& ran, double& waited) {
    std::ifstream stats("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (!(stats >> running >> waiting)) {
        return false;
    }
    ran = static_cast<double>(running) / 1e9;
    waited = static_cast<double>(waiting) / 1e9;
    return true;
}

bool MainThreadWait(int64_t pid, double& seconds) {
    double ran = 0;
    return MainThreadCounts(pid, ran, seconds);
}

} // namespace

ProcessorWaits::~ProcessorWaits() {
    Stop();
}

double ProcessorWaits::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ProcessorWaits::Follow(int64_t pid) {
    Stop();
    m_pid = pid;
    m_localMinusSteady = QTime::currentTime().msecsSinceStartOfDay() / 1000.0 - Now();
    Sample first;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_samples.clear();
        m_stopping = false;
        if (!Take(first)) {
            m_whyNot = "the kernel does not count the waits of process " + std::to_string(pid) +
                       " (/proc/<pid>/task/<pid>/schedstat)";
            static bool said = false;
            if (!said) {
                said = true;
                std::fprintf(stderr, "%s: the tests' bounds hold the whole delays\n", m_whyNot.c_str());
            }
            return;
        }
        m_whyNot.clear();
        m_samples.push_back(first);
    }
    m_sampler = std::thread([this] { Run(); });
}

void ProcessorWaits::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    if (m_sampler.joinable()) {
        m_sampler.join();
    }
}

bool ProcessorWaits::Counted(std::string& whyNot) const {
    std::lock_guard<std::mutex> hold(m_lock);
    whyNot = m_whyNot;
    return m_whyNot.empty();
}

double ProcessorWaits::FromLocalSeconds(double localSeconds) const {
    return localSeconds - m_localMinusSteady;
}

void ProcessorWaits::Run() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Sample sample;
        const bool taken = Take(sample);
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping) {
            return;
        }
        // A program that has ended waits no more: its last count stands.
        if (taken) {
            Insert(sample);
        }
    }
}

bool ProcessorWaits::Take(Sample& sample) const {
    sample.At = Now();
    return MainThreadWait(m_pid, sample.ProgramWait) && MainThreadWait(::getpid(), sample.TestWait);
}

double ProcessorWaits::Mark() {
    Sample sample;
    sample.At = Now();
    double programWait = 0;
    const bool program = MainThreadWait(m_pid, programWait);
    MainThreadWait(::getpid(), sample.TestWait);
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_samples.empty()) {
        return sample.At;
    }
    // A program that has ended waits no more: its last count stands.
    sample.ProgramWait = program ? programWait : m_samples.back().ProgramWait;
    Insert(sample);
    return sample.At;
}

void ProcessorWaits::Insert(const Sample& sample) {
    // A test's mark and the sampler's thread may each have taken one a moment before the
    // other: kept in the order of their moments.
    const auto place = std::upper_bound(m_samples.begin(), m_samples.end(), sample.At,
                                        [](double at, const Sample& taken) { return at < taken.At; });
    m_samples.insert(place, sample);
}

std::vector<ProcessorWaits::Sample> ProcessorWaits::Samples() const {
    Sample now;
    const bool taken = Take(now);
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<Sample> samples = m_samples;
    if (taken && !samples.empty() && now.At > samples.back().At) {
        samples.push_back(now);
    }
    return samples;
}

namespace {

// The share of the span from one sample to the next that lies between the two moments.
double Inside(double spanFrom, double spanTo, double from, double to) {
    const double overlap = std::min(spanTo, to) - std::max(spanFrom, from);
    return overlap <= 0 || spanTo <= spanFrom ? 0.0 : overlap / (spanTo - spanFrom);
}

} // namespace

double ProcessorWaits::Waited(const std::vector<Sample>& samples, double from, double testFrom, double to) {
    double waited = 0;
    for (std::size_t n = 1; n < samples.size(); ++n) {
        const Sample& before = samples[n - 1];
        const Sample& after = samples[n];
        const double program =
            (after.ProgramWait - before.ProgramWait) * Inside(before.At, after.At, from, to);
        const double test = (after.TestWait - before.TestWait) * Inside(before.At, after.At, testFrom, to);
        // Both may have waited at the same moments: only the longer of the two is sure to be
        // apart from the other.
        waited += std::max(program, test);
    }
    return waited;
}

double ProcessorWaits::ProgramWaited(double from, double to) const {
    return Waited(Samples(), from, to, to);
}

double ProcessorWaits::Unexplained(double from, double to) const {
    return std::max(0.0, to - from - ProgramWaited(from, to));
}

double ProcessorWaits::UnexplainedAnswer(double asked, double lastMissed, double answered) const {
    return std::max(0.0, answered - asked - Waited(Samples(), asked, lastMissed, answered));
}

double ProcessorWaits::ProgramRan() const {
    double ran = 0;
    double waited = 0;
    return MainThreadCounts(m_pid, ran, waited) ? ran : 0;
}

double ProcessorWaits::AllowedDelay(double from, double bound) const {
    // Each wait counted lets the delay run on into the time after it, where more may be
    // counted: taken again until nothing more is.
    double allowed = bound;
    for (int round = 0; round < 50; ++round) {
        const double next = bound + ProgramWaited(from, from + allowed);
        if (next <= allowed + 1e-3) {
            break;
        }
        allowed = next;
    }
    return allowed;
}
