// Loaded into the real program by a test (LD_PRELOAD): a disk that stops taking the writes of
// chosen files for a while, as a log folder on a share that stops answering, or a disk saturated
// with dirty pages, does. LUMORA_HOLD_WRITES="<from>:<until>:<text>" (the times in milliseconds
// since 1970, UTC): a write (write, writev, pwrite) of a file whose path holds the text, begun
// from <from> on and before <until>, waits until <until> and then goes through. Each write held
// is said on the standard error ("held write: <path>"), so that the test knows the hold met some.
#include <dlfcn.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

WriteCall RealWrite() {
    static const auto next = Next<WriteCall>("write");
    return next;
}

int64_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The path the descriptor was opened by.
std::string PathOf(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target - 1);
    return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string();
}

void HoldIfChosen(int fd) {
    const char* asked = std::getenv("LUMORA_HOLD_WRITES");
    if (asked == nullptr || fd <= 2) {
        return;
    }
    char* rest = nullptr;
    const int64_t from = std::strtoll(asked, &rest, 10);
    if (rest == nullptr || *rest != ':') {
        return;
    }
    const int64_t until = std::strtoll(rest + 1, &rest, 10);
    if (rest == nullptr || *rest != ':') {
        return;
    }
    const int64_t now = NowMs();
    if (now < from || now >= until) {
        return;
    }
    const std::string path = PathOf(fd);
    if (path.find(rest + 1) == std::string::npos) {
        return;
    }
    const std::string said = "held write: " + path + "\n";
    RealWrite()(2, said.data(), said.size());
    for (int64_t left = until - NowMs(); left > 0; left = until - NowMs()) {
        timespec hold{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000 * 1000000)};
        ::nanosleep(&hold, nullptr);
    }
}

} // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    HoldIfChosen(fd);
    return RealWrite()(fd, bytes, count);
}

extern "C" ssize_t writev(int fd, const struct iovec* parts, int count) {
    static const auto next = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    HoldIfChosen(fd);
    return next(fd, parts, count);
}

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    HoldIfChosen(fd);
    return next(fd, bytes, count, offset);
}
