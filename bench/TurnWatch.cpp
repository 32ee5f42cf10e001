// Loaded into the real program by the program benchmark (LD_PRELOAD), never part of it: the
// processor time the program's main thread spends in each turn of its event loop, from one wait
// for events to the next. Turns of at least a millisecond are kept in memory with the moment they
// ended (CLOCK_MONOTONIC, milliseconds) and written by a thread of the watch's own to the file
// LUMORA_TURN_WATCH names, a line "<end> <processor ms>" each, so that the measured thread makes
// no write call of the watch's.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kKeptFromMs = 1.0;

double Clock(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Turn {
    double EndMs = 0;
    double ProcessorMs = 0;
};

class TurnWatch {
public:
    explicit TurnWatch(std::string path) : m_path(std::move(path)) {
        std::FILE* file = std::fopen(m_path.c_str(), "w");
        if (file != nullptr) {
            std::fclose(file);
        }
        m_writer = std::thread([this] { Write(); });
        m_writer.detach();
    }

    // On the main thread, as its event loop is about to wait: the turn that ends here.
    void AboutToBlock() {
        const double processor = Clock(CLOCK_THREAD_CPUTIME_ID);
        if (m_lastProcessorMs >= 0 && processor - m_lastProcessorMs >= kKeptFromMs) {
            const std::lock_guard lock(m_mutex);
            m_turns.push_back({Clock(CLOCK_MONOTONIC), processor - m_lastProcessorMs});
        }
        m_lastProcessorMs = processor;
    }

private:
    void Write() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::vector<Turn> turns;
            {
                const std::lock_guard lock(m_mutex);
                turns.swap(m_turns);
            }
            if (turns.empty()) {
                continue;
            }
            std::FILE* file = std::fopen(m_path.c_str(), "a");
            if (file == nullptr) {
                continue;
            }
            for (const Turn& turn : turns) {
                std::fprintf(file, "%.3f %.3f\n", turn.EndMs, turn.ProcessorMs);
            }
            std::fclose(file);
        }
    }

    const std::string m_path;
    double m_lastProcessorMs = -1;
    std::mutex m_mutex;
    std::vector<Turn> m_turns;
    std::thread m_writer;
};

void Watch() {
    const char* path = std::getenv("LUMORA_TURN_WATCH");
    if (path == nullptr || *path == '\0') {
        return;
    }
    // Kept for the life of the process: its writer may still run at the exit.
    static auto* const watch = new TurnWatch(path);
    // The dispatcher stands once the event loop runs.
    QTimer::singleShot(0, [] {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         [] { watch->AboutToBlock(); });
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Watch)
