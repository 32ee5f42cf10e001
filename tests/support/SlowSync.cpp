// Loaded into the real program by a test (LD_PRELOAD): a disk slow to make chosen files durable,
// as a busy disk makes it (0.3-1.5 s a flush were seen), so that the test can stop the program
// in the middle of a write. LUMORA_SLOW_SYNC="<milliseconds>:<text>" holds every fsync and
// fdatasync of a file or folder whose path holds the text that long before it is made.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The path the descriptor was opened by.
std::string PathOf(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target - 1);
    return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string();
}

void HoldIfChosen(int fd) {
    const char* asked = std::getenv("LUMORA_SLOW_SYNC");
    const char* colon = asked != nullptr ? std::strchr(asked, ':') : nullptr;
    if (colon == nullptr || PathOf(fd).find(colon + 1) == std::string::npos) {
        return;
    }
    const long milliseconds = std::strtol(asked, nullptr, 10);
    timespec hold{milliseconds / 1000, milliseconds % 1000 * 1000000};
    while (::nanosleep(&hold, &hold) != 0) {
    }
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    HoldIfChosen(fd);
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    HoldIfChosen(fd);
    return next(fd);
}
