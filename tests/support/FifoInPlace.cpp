// A FIFO in a file's place, and the watchdog that answers a wait on it.
#include "support/FifoInPlace.h"

#include "support/WaitLimit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

FifoInPlace::FifoInPlace(const std::string& path, const std::string& spareFolder) {
    static int made = 0;
    m_spare = spareFolder + "/.fifo-in-place-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    if (::mkfifo(path.c_str(), 0644) != 0) {
        m_whyNot = "no FIFO at " + path + ": " + std::strerror(errno);
    } else if (::link(path.c_str(), m_spare.c_str()) != 0) {
        m_whyNot = "no second name " + m_spare + " of the FIFO: " + std::strerror(errno);
    }
}

FifoInPlace::~FifoInPlace() {
    ::unlink(m_spare.c_str());
}

bool FifoInPlace::Made(std::string& whyNot) const {
    whyNot = m_whyNot;
    return m_whyNot.empty();
}

void FifoInPlace::Answer() const {
    // Both ways, the open itself never waits; a reader that waited gets the line, then the end
    // of the file, and a writer that waited its write taken (or EPIPE once it is closed).
    const int fd = ::open(m_spare.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    [[maybe_unused]] const ssize_t written = ::write(fd, "\r\n", 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // What a writer put in is taken out, so that the FIFO never fills.
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

bool FifoInPlace::EndsWithoutWaiting(const std::function<void()>& work, double seconds) {
    // A writer whose reader went away gets EPIPE, not the signal that would end the test.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    std::atomic<bool> done{false};
    std::atomic<bool> waited{false};
    std::thread watchdog([&] {
        WaitLimit limit(seconds);
        while (!done) {
            if (waited || limit.Over()) {
                waited = true;
                Answer();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    work();
    done = true;
    watchdog.join();
    ::sigaction(SIGPIPE, &before, nullptr);
    return !waited;
}
