// Process limits a test sets for a while to make file operations fail as a full disk or an
// exhausted descriptor table would, also when the tests run as root (who passes every
// permission test but not these limits).
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

// While it lives, no file of the process can grow beyond the bytes given: a write past
// them fails with EFBIG (the signal the kernel would send instead is ignored meanwhile).
// Files already larger cannot be appended to either, so a test keeps its trace off or
// small while the limit holds.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = SIG_DFL;
};

// While it lives, the process can open only `more` further files at the same time: the
// open after those fails with EMFILE.
class OpenFileLimit {
public:
    explicit OpenFileLimit(int32_t more) {
        ::getrlimit(RLIMIT_NOFILE, &m_previous);
        // A new descriptor takes the lowest free number, so the limit counts from there.
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowestFree >= 0) {
            ::close(lowestFree);
        }
        rlimit limit = m_previous;
        limit.rlim_cur = static_cast<rlim_t>(lowestFree + more);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_previous); }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
    rlimit m_previous{};
};
