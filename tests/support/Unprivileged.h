// Runs a piece of a test as an ordinary user. The superuser reads and writes any file, so a
// test of a file that may not be read would test nothing where the tests run as root (as
// they do in CI): there the piece runs in a child process that has given up root for the
// unprivileged "nobody" (65534), and its answer comes back through a pipe.
#pragma once

#include <cerrno>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Returns what the piece returned, or a text starting "unprivileged run failed" that says why.
// folder (the test's data root) is opened to every user, so that the child reaches the files
// below it; what the test made unreadable stays so.
inline std::string RunUnprivileged(const std::function<std::string()>& piece, const std::string& folder) {
    if (::geteuid() != 0) {
        return piece();
    }
    if (::chmod(folder.c_str(), 0755) != 0) {
        return "unprivileged run failed: cannot open " + folder + " to every user";
    }
    int ends[2];
    if (::pipe(ends) != 0) {
        return "unprivileged run failed: no pipe";
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return "unprivileged run failed: no child process";
    }
    if (child == 0) {
        ::close(ends[0]);
        std::string answer;
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
            ::geteuid() == 0) {
            answer = "unprivileged run failed: cannot give up root";
        } else if (::access(folder.c_str(), X_OK) != 0) {
            answer = "unprivileged run failed: " + folder + " cannot be reached by an ordinary user";
        } else {
            answer = piece();
        }
        const char* bytes = answer.data();
        std::size_t left = answer.size();
        while (left > 0) {
            const ssize_t written = ::write(ends[1], bytes, left);
            if (written <= 0) {
                break;
            }
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
        if (got > 0) {
            answer.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "unprivileged run failed: the child process did not end normally";
    }
    return answer;
}
