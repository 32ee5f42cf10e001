// The counts the kernel keeps: /proc/stat's lines "cpu" (every processor together) and "cpu<n>"
// give user, nice, system, idle, iowait, irq, softirq and steal time in clock ticks;
// /proc/self/task/<tid>/schedstat a thread's nanoseconds on a processor and waiting for one.
#include "support/MachineStandstill.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// A wake-up may be this late without the machine having stood still: a timer's slack, the
// moment between the kernel making the thread ready and counting it so.
constexpr double kSlack = 0.002;

double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The file's text, up to a size that holds /proc/stat of a machine of hundreds of processors;
// empty where it cannot be read. Plain reads and the C library's number parsing: the standard
// streams share the global locale with every other thread, whose counts the thread sanitizer
// cannot see in the library, and this runs in every test program.
std::string ReadText(const char* path) {
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[16384];
    for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < (1u << 20);) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// Reads the processors' lines of /proc/stat into the reading.
void ReadProcessors(MachineStandstill::Reading& reading) {
    const std::string stat = ReadText("/proc/stat");
    const double tick = 1.0 / static_cast<double>(std::max(1L, ::sysconf(_SC_CLK_TCK)));
    cpu_set_t mine;
    CPU_ZERO(&mine);
    const bool bound = ::sched_getaffinity(0, sizeof mine, &mine) == 0;
    for (std::size_t start = 0; start < stat.size() && stat.compare(start, 3, "cpu") == 0;) {
        const std::size_t end = std::min(stat.find('\n', start), stat.size());
        const std::string line = stat.substr(start, end - start);
        start = end + 1;
        // The name, then user, nice, system, idle, iowait, irq, softirq and steal (kernels before
        // 2.6.11 have no steal field).
        unsigned long long field[8] = {};
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) {
            continue;
        }
        const char* at = line.c_str() + blank;
        int fields = 0;
        for (; fields < 8; ++fields) {
            char* after = nullptr;
            field[fields] = std::strtoull(at, &after, 10);
            if (after == at) {
                break;
            }
            at = after;
        }
        if (fields < 7) {
            continue;
        }
        const unsigned long long busy = field[0] + field[1] + field[2] + field[4] + field[5] + field[6];
        if (line.compare(0, 4, "cpu ") == 0) {
            reading.Busy = static_cast<double>(busy) * tick;
            continue;
        }
        const int processor = std::atoi(line.c_str() + 3);
        if (!bound || (processor >= 0 && processor < CPU_SETSIZE && CPU_ISSET(processor, &mine))) {
            reading.Stolen.push_back(static_cast<double>(field[7]) * tick);
        }
    }
}

// Starts the sampling thread at its first use; every reading, its own or another thread's,
// counts the time since the one before.
class Counter {
public:
    static Counter& Instance() {
        static Counter counter;
        return counter;
    }

    double SoFar() {
        std::lock_guard<std::mutex> hold(m_lock);
        Take();
        return m_stoodStill;
    }

    ~Counter() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_sampler.joinable()) {
            m_sampler.join();
        }
    }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

private:
    Counter() {
        std::unique_lock<std::mutex> hold(m_lock);
        m_sampler = std::thread([this] { Run(); });
        // The first reading is the sampler's: its thread id is known from then on.
        m_wake.wait(hold, [this] { return m_samplerThread != 0; });
    }

    void Run() {
        std::unique_lock<std::mutex> hold(m_lock);
        m_samplerThread = static_cast<long>(::syscall(SYS_gettid));
        m_last = MachineStandstill::Read(m_samplerThread);
        m_sleptAt = m_last.At;
        m_wake.notify_all();
        while (!m_stopping) {
            m_wake.wait_for(hold, std::chrono::duration<double>(MachineStandstill::kPeriod));
            if (m_stopping) {
                return;
            }
            Take();
            m_sleptAt = m_last.At;
        }
    }

    // Under the lock.
    void Take() {
        const MachineStandstill::Reading now = MachineStandstill::Read(m_samplerThread);
        m_stoodStill += MachineStandstill::StoodStill(m_last, now, m_sleptAt);
        m_last = now;
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    long m_samplerThread = 0;
    MachineStandstill::Reading m_last;
    double m_sleptAt = 0;
    double m_stoodStill = 0;
    bool m_stopping = false;
    std::thread m_sampler;
};

} // namespace

MachineStandstill::Reading MachineStandstill::Read(long samplerThread) {
    Reading reading;
    reading.At = SteadyNow();
    const std::string path = "/proc/self/task/" + std::to_string(samplerThread) + "/schedstat";
    const std::string stats = ReadText(path.c_str());
    char* after = nullptr;
    const unsigned long long ran = std::strtoull(stats.c_str(), &after, 10);
    char* end = after;
    const unsigned long long waited = std::strtoull(after, &end, 10);
    if (!stats.empty() && end != after) {
        reading.SamplerCounted = true;
        reading.SamplerRan = static_cast<double>(ran) / 1e9;
        reading.SamplerWaited = static_cast<double>(waited) / 1e9;
    }
    ReadProcessors(reading);
    return reading;
}

double MachineStandstill::StoodStill(const Reading& before, const Reading& after, double sleptAt) {
    // What the hypervisor took from the processors, on average: a tick it took from one of them
    // while the others ran is that processor's share of the machine's time, not all of it (the
    // kernel counts steal in whole ticks of 10 ms, so a busy guest loses a whole tick now on one
    // processor, now on another); a span taken from every processor counts whole.
    const std::size_t processors = std::min(before.Stolen.size(), after.Stolen.size());
    double stolen = 0;
    for (std::size_t processor = 0; processor < processors; ++processor) {
        stolen += std::max(0.0, after.Stolen[processor] - before.Stolen[processor]);
    }
    stolen = processors > 0 ? stolen / static_cast<double>(processors) : 0.0;
    double jumped = 0;
    if (before.SamplerCounted && after.SamplerCounted) {
        const double late = after.At - std::max(before.At, sleptAt + kPeriod);
        const double explained = (after.SamplerRan - before.SamplerRan) +
                                 (after.SamplerWaited - before.SamplerWaited) + (after.Busy - before.Busy);
        jumped = late - explained - kSlack;
    }
    return std::max({0.0, stolen, jumped});
}

double MachineStandstill::SoFar() {
    return Counter::Instance().SoFar();
}
