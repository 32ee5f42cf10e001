// A network namespace of the test program's own, its loopback brought up.
#include "support/PrivateNetwork.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace PrivateNetwork {
namespace {

bool g_entered = false;
std::string g_whyNot = "no private network was asked for";

std::string ErrorText(int number) {
    return std::strerror(number);
}

bool WriteProcFile(const std::string& path, const std::string& text, std::string& reason) {
    std::ofstream file(path);
    file << text;
    file.flush();
    if (!file) {
        reason = "cannot write " + path;
        return false;
    }
    return true;
}

// A new namespace's loopback is down: nothing could connect to 127.0.0.1 until it is up.
bool BringLoopbackUp(std::string& reason) {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        reason = "no socket to bring the loopback up with: " + ErrorText(errno);
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(socket, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
        up = ::ioctl(socket, SIOCSIFFLAGS, &request) == 0;
    }
    if (!up) {
        reason = "cannot bring the loopback up: " + ErrorText(errno);
    }
    ::close(socket);
    return up;
}

} // namespace

bool Enter(std::string& reason) {
    if (::unshare(CLONE_NEWNET) != 0) {
        const std::string direct = ErrorText(errno);
        const uid_t user = ::getuid();
        const gid_t group = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            reason = "no network namespace could be made (" + direct + "), nor one in a user namespace (" +
                     ErrorText(errno) + ")";
            return false;
        }
        // The same user and group inside as outside: the files the tests make stay the
        // user's, and the program under test runs without privileges, as it would outside.
        if (!WriteProcFile("/proc/self/setgroups", "deny", reason) ||
            !WriteProcFile("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1",
                           reason) ||
            !WriteProcFile("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1",
                           reason)) {
            return false;
        }
    }
    return BringLoopbackUp(reason);
}

bool Entered() {
    return g_entered;
}

const std::string& WhyNot() {
    return g_whyNot;
}

void EnterAtStart() {
    g_whyNot.clear();
    g_entered = Enter(g_whyNot);
}

} // namespace PrivateNetwork
