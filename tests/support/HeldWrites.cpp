// Loaded into the real program by a test (LD_PRELOAD): a disk that stops taking the writes of
// chosen files for a while, as a log folder on a share that stops answering, or a disk saturated
// with dirty pages, does, and a census of the calls that write a file with the thread that made
// each.
//
// LUMORA_HOLD_WRITES="<from>:<until>:<text>", or several of those joined by "|" (the times in
// milliseconds since 1970, UTC): a call that writes a file whose path holds the text (write,
// writev, pwrite, an open for writing, a rename, ftruncate, fsync, fdatasync), begun from <from>
// on and before <until>, waits until <until> and then goes through. Each call held is said on
// the standard error ("held write: <path>"), so that the test knows the hold met some.
//
// LUMORA_WRITE_CENSUS="<file>": each such call on a regular file (not a terminal, a socket or a
// pipe) is added to the file as a line "<process> <thread> <call> <path>", the process by its id
// and the thread being "main" for the process's first thread (the playout thread) and "t<id>"
// for any other. The census's own file is left out of it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdarg>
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

// The descriptor the census is written to (-1 without one), opened on first use.
int CensusFile() {
    static const int fd = [] {
        const char* path = std::getenv("LUMORA_WRITE_CENSUS");
        if (path == nullptr || *path == '\0') {
            return -1;
        }
        static const auto open = Next<int (*)(const char*, int, ...)>("open");
        return open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }();
    return fd;
}

// Adds the call to the census: one whole line, in one write, so lines of threads do not mix.
void Count(const char* call, const std::string& path) {
    const int census = CensusFile();
    if (census < 0) {
        return;
    }
    const long thread = ::syscall(SYS_gettid);
    const std::string line = std::to_string(::getpid()) + " " +
                             (thread == ::getpid() ? std::string("main") : "t" + std::to_string(thread)) +
                             " " + call + " " + path + "\n";
    RealWrite()(census, line.data(), line.size());
}

// The census's record of a call on the descriptor, when it is a regular file other than its own.
void CountDescriptor(const char* call, int fd) {
    const int census = CensusFile();
    struct stat status {};
    if (census < 0 || fd == census || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    Count(call, PathOf(fd));
}

// Waits while a hold asked for covers now and the path.
void HoldIfChosen(const std::string& path) {
    const char* asked = std::getenv("LUMORA_HOLD_WRITES");
    if (asked == nullptr || path.empty()) {
        return;
    }
    for (const char* spec = asked; *spec != '\0';) {
        const char* end = std::strchr(spec, '|');
        const std::string one(spec,
                              end != nullptr ? static_cast<std::size_t>(end - spec) : std::strlen(spec));
        spec = end != nullptr ? end + 1 : spec + one.size();
        char* rest = nullptr;
        const int64_t from = std::strtoll(one.c_str(), &rest, 10);
        if (rest == nullptr || *rest != ':') {
            continue;
        }
        const int64_t until = std::strtoll(rest + 1, &rest, 10);
        if (rest == nullptr || *rest != ':') {
            continue;
        }
        const int64_t now = NowMs();
        if (now < from || now >= until || path.find(rest + 1) == std::string::npos) {
            continue;
        }
        const std::string said = "held write: " + path + "\n";
        RealWrite()(2, said.data(), said.size());
        for (int64_t left = until - NowMs(); left > 0; left = until - NowMs()) {
            timespec hold{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000 * 1000000)};
            ::nanosleep(&hold, nullptr);
        }
    }
}

void OnDescriptor(const char* call, int fd) {
    if (fd <= 2) {
        return;
    }
    CountDescriptor(call, fd);
    if (std::getenv("LUMORA_HOLD_WRITES") != nullptr) {
        HoldIfChosen(PathOf(fd));
    }
}

bool OpensForWriting(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// A path as the caller gave it, made absolute against the working folder or the folder open
// at dirfd.
std::string Absolute(int dirfd, const char* path) {
    if (path == nullptr) {
        return {};
    }
    if (path[0] == '/') {
        return path;
    }
    if (dirfd != AT_FDCWD) {
        return PathOf(dirfd) + "/" + path;
    }
    char folder[4096];
    return ::getcwd(folder, sizeof folder) != nullptr ? std::string(folder) + "/" + path : std::string(path);
}

void OnPath(const char* call, int dirfd, const char* path) {
    const std::string absolute = Absolute(dirfd, path);
    if (absolute.rfind("/dev/", 0) == 0 || absolute.rfind("/proc/", 0) == 0) {
        return;
    }
    Count(call, absolute);
    HoldIfChosen(absolute);
}

mode_t ModeOf(int flags, va_list& arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
               ? static_cast<mode_t>(va_arg(arguments, int))
               : 0;
}

} // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    OnDescriptor("write", fd);
    return RealWrite()(fd, bytes, count);
}

extern "C" ssize_t writev(int fd, const struct iovec* parts, int count) {
    static const auto next = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    OnDescriptor("writev", fd);
    return next(fd, parts, count);
}

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    OnDescriptor("pwrite", fd);
    return next(fd, bytes, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* bytes, size_t count, off64_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    OnDescriptor("pwrite", fd);
    return next(fd, bytes, count, offset);
}

extern "C" int ftruncate(int fd, off_t length) {
    static const auto next = Next<int (*)(int, off_t)>("ftruncate");
    OnDescriptor("ftruncate", fd);
    return next(fd, length);
}

extern "C" int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    OnDescriptor("fsync", fd);
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    OnDescriptor("fdatasync", fd);
    return next(fd);
}

namespace {

// An open through the C library's own call (symbol), of the path in the working folder or, for
// the "at" calls, in the folder open at dirfd: counted and held first when it is for writing.
int OpenThrough(const char* symbol, bool at, int dirfd, const char* path, int flags, mode_t mode) {
    if (OpensForWriting(flags)) {
        OnPath("open", dirfd, path);
    }
    if (at) {
        return Next<int (*)(int, const char*, int, ...)>(symbol)(dirfd, path, flags, mode);
    }
    return Next<int (*)(const char*, int, ...)>(symbol)(path, flags, mode);
}

} // namespace

#define LUMORA_OPEN_MODE(flags)                                                                              \
    va_list arguments;                                                                                       \
    va_start(arguments, flags);                                                                              \
    const mode_t mode = ModeOf(flags, arguments);                                                            \
    va_end(arguments)

extern "C" int open(const char* path, int flags, ...) {
    LUMORA_OPEN_MODE(flags);
    return OpenThrough("open", false, AT_FDCWD, path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    LUMORA_OPEN_MODE(flags);
    return OpenThrough("open64", false, AT_FDCWD, path, flags, mode);
}

extern "C" int openat(int dirfd, const char* path, int flags, ...) {
    LUMORA_OPEN_MODE(flags);
    return OpenThrough("openat", true, dirfd, path, flags, mode);
}

extern "C" int openat64(int dirfd, const char* path, int flags, ...) {
    LUMORA_OPEN_MODE(flags);
    return OpenThrough("openat64", true, dirfd, path, flags, mode);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    OnPath("rename", AT_FDCWD, to);
    return next(from, to);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    OnPath("rename", toDir, to);
    return next(fromDir, from, toDir, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    OnPath("rename", toDir, to);
    return next(fromDir, from, toDir, to, flags);
}
