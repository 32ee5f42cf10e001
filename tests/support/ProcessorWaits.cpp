// The scheduler's counts of a thread: /proc/<pid>/task/<tid>/schedstat holds the nanoseconds
// it ran, the nanoseconds it waited on a run queue and its time slices.
#include "support/ProcessorWaits.h"

#include "support/MachineStandstill.h"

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

bool ProcessorWaits::WaitedSoFar(int64_t pid, double& seconds) {
    return MainThreadWait(pid, seconds);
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
    // The clock before the counts, as in Mark: what they count between the readings counts before
    // the moment, so a delay that ends there may have a little more taken off, never less.
    sample.At = Now();
    const bool counted =
        MainThreadWait(m_pid, sample.ProgramWait) && MainThreadWait(::getpid(), sample.TestWait);
    sample.MachineStill = MachineStandstill::SoFar();
    return counted;
}

double ProcessorWaits::Mark() {
    Sample sample;
    sample.At = Now();
    double programWait = 0;
    const bool program = MainThreadWait(m_pid, programWait);
    MainThreadWait(::getpid(), sample.TestWait);
    sample.MachineStill = MachineStandstill::SoFar();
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

namespace {

// The share of the span from one sample to the next that lies between the two moments.
double Inside(double spanFrom, double spanTo, double from, double to) {
    const double overlap = std::min(spanTo, to) - std::max(spanFrom, from);
    return overlap <= 0 || spanTo <= spanFrom ? 0.0 : overlap / (spanTo - spanFrom);
}

// The first sample at or after the moment.
std::span<const ProcessorWaits::Sample>::iterator FirstFrom(std::span<const ProcessorWaits::Sample> samples,
                                                            double at) {
    return std::lower_bound(
        samples.begin(), samples.end(), at,
        [](const ProcessorWaits::Sample& sample, double moment) { return sample.At < moment; });
}

} // namespace

double ProcessorWaits::Waited(std::span<const Sample> samples, double from, double testFrom, double to) {
    if (samples.empty() || to <= from) {
        return 0;
    }
    testFrom = std::clamp(testFrom, from, to);
    // Span by span: before the test's moment only the program's waits count, after it the
    // test's too; where several may have waited at the same moments only the longest is sure
    // to be apart from the others. Before the first sample none counts, after the last none.
    auto first = FirstFrom(samples, from);
    if (first != samples.begin()) {
        --first;
    }
    const auto last = FirstFrom(samples, to);
    double waited = 0;
    for (auto before = first; before != last && before + 1 != samples.end(); ++before) {
        const auto after = before + 1;
        const double program = after->ProgramWait - before->ProgramWait;
        const double test = after->TestWait - before->TestWait;
        const double still = after->MachineStill - before->MachineStill;
        waited += std::max(program, still) * Inside(before->At, after->At, from, testFrom) +
                  std::max({program, test, still}) * Inside(before->At, after->At, testFrom, to);
    }
    return waited;
}

double ProcessorWaits::ProgramWaited(double from, double to) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return Waited(m_samples, from, to, to);
}

double ProcessorWaits::MachineStoodStill(double from, double to) const {
    std::lock_guard<std::mutex> hold(m_lock);
    const std::span<const Sample> samples(m_samples);
    auto first = FirstFrom(samples, from);
    if (first != samples.begin()) {
        --first;
    }
    const auto last = FirstFrom(samples, to);
    double still = 0;
    for (auto before = first; before != last && before + 1 != samples.end(); ++before) {
        const auto after = before + 1;
        still += (after->MachineStill - before->MachineStill) * Inside(before->At, after->At, from, to);
    }
    return still;
}

double ProcessorWaits::Unexplained(double from, double to) const {
    return std::max(0.0, to - from - ProgramWaited(from, to));
}

double ProcessorWaits::UnexplainedAnswer(double asked, double lastMissed, double answered) const {
    double waited = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        waited = Waited(m_samples, asked, lastMissed, answered);
    }
    return std::max(0.0, answered - asked - waited);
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
