// Files and folders: existence, lengths, times, path parts, special folders, copies.
#include "platform/FileHelper.h"

#include "platform/DateTimeHelper.h"
#include "platform/ProgressService.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace FileHelper {
namespace {

// The tests' hooks: set on the test's thread, read also by the writers beside it.
std::mutex g_testHooksMutex;
// Empty means no failure is injected. Otherwise a write fails for a path that contains this text,
// compared with the path as the caller gave it, before its separators and encoding are changed.
std::string g_failWritesContaining;
// Gets the name of a step and the path, and answers 0 to let the step go on or an errno value to
// make it fail. With no hook set the steps go on.
StepHook g_stepHook;

// False (errno set) when a test's hook fails the step.
bool StepGoesOn(std::string_view step, const std::string& path) {
    // The hook is copied under the lock and called after it is released. Called under it, a hook
    // that itself sets a hook or writes a file through this code would lock the same mutex twice
    // and hang.
    StepHook hook;
    {
        const std::lock_guard lock(g_testHooksMutex);
        hook = g_stepHook;
    }
    const int failure = hook ? hook(step, path) : 0;
    if (failure != 0) {
        errno = failure;
        return false;
    }
    return true;
}

bool IsSeparator(char character) {
    return character == '/' || character == '\\';
}

// The path as the operating system takes it: "/" separators, UTF-8.
std::string OsPath(const std::string& path) {
    // Paths keep the program's own encoding and separators in parameters, hooks and messages, and
    // are turned into this form just before a system call or a QDir needs them.
    return TextCodec::ToUtf8(NormalisePath(path));
}

// The text is copied at once, since strerror may return a buffer that a later call overwrites.
std::string SystemError(int error) {
    return std::strerror(error);
}

std::size_t LastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

// Where the extension's point lies in the path, npos when the name part has none.
std::size_t ExtensionPoint(const std::string& path) {
    const std::size_t separator = LastSeparator(path);
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    // A point in a folder name must not count: in "a.b/file" the last point is at 1 but the name
    // starts at 4, so the result is npos. A point that starts the name does count, so ".profile"
    // is all extension.
    const std::size_t point = path.rfind('.');
    if (point == std::string::npos || point < nameStart) {
        return std::string::npos;
    }
    return point;
}

// Lower case of a Windows-1252 byte, as the platform compares file names.
unsigned char FoldCase(unsigned char byte) {
    // Capitals lie 0x20 below their small letters in both ranges. 0xD7 is the multiplication sign,
    // and folding it would make it equal to the division sign at 0xF7.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
        return static_cast<unsigned char>(byte + 0x20);
    }
    switch (byte) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        // These three lie 0x10 below their small letters, for example 0x8A and 0x9A, so the rule
        // above does not fit them.
        return static_cast<unsigned char>(byte + 0x10);
    case 0x9F: // Y diaeresis
        return 0xFF;
    default:
        return byte;
    }
}

bool SameLetter(char a, char b) {
    return FoldCase(static_cast<unsigned char>(a)) == FoldCase(static_cast<unsigned char>(b));
}

// Matches name from n against pattern from p, both to their ends. With name "abcab" and pattern
// "*ab" the first "ab" uses up the pattern at n = 2 with text left over, so the star takes in one
// more character at a time until the "ab" at 3 ends both together.
bool MatchFrom(const std::string& name, std::size_t n, const std::string& pattern, std::size_t p) {
    // Backtracking over the last "*" only: linear enough for file names.
    std::size_t starPattern = std::string::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        // The star is tested before the letters, so it acts as a wildcard even where the name
        // holds a star itself.
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for no characters at all. Its place and the name position are
            // kept so that a later mismatch can come back here.
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string::npos) {
            // On a mismatch the last star swallows one character more and the rest of the pattern
            // is tried again from there. An earlier star need not be tried again, because what
            // follows it has already matched at its earliest place.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars, which match nothing
    // here.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// Wildcard match without regard to case. As on the platform the folders come from,
// "*.*" matches every name and "name.*" matches "name" without an extension too.
bool MatchesWildcard(const std::string& name, const std::string& wildcard) {
    // Tested first because "*.*" taken literally would demand a point, and names without an
    // extension would be lost.
    if (wildcard.empty() || wildcard == "*" || wildcard == "*.*") {
        return true;
    }
    if (MatchFrom(name, 0, wildcard, 0)) {
        return true;
    }
    // For "readme.*" and the name "readme" the match above fails at the point. Without its last
    // two characters the pattern is "readme", which fits.
    if (wildcard.size() >= 2 && wildcard.compare(wildcard.size() - 2, 2, ".*") == 0) {
        return MatchFrom(name, 0, wildcard.substr(0, wildcard.size() - 2), 0);
    }
    return false;
}

// Order for name lists: folded letters first, then the shorter name, then the raw bytes. The last
// step separates names that differ only in case, so two names tie only when they are identical and
// the sorted order does not depend on the order the folder was read in.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char foldedA = FoldCase(static_cast<unsigned char>(a[i]));
        const unsigned char foldedB = FoldCase(static_cast<unsigned char>(b[i]));
        if (foldedA != foldedB) {
            return foldedA < foldedB;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    return a < b;
}

std::vector<std::string> ListEntries(const std::string& folder, QDir::Filters filters) {
    std::vector<std::string> names;
    const QDir dir(QString::fromStdString(OsPath(folder)));
    // Hidden entries are listed too. Qt's own sorting is switched off because the list is sorted
    // below, after conversion to the program's encoding. A folder that does not exist gives an
    // empty list.
    for (const QString& name : dir.entryList(filters | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort)) {
        names.push_back(TextCodec::FromQString(name));
    }
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

// A write may take only part of the data, so the loop goes on from what has been written and
// repeats a call broken off by a signal. On false errno still holds the reason, which callers put
// into their message.
bool WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Writes a temporary file beside the target with fill, makes it durable (unless told not to)
// and renames it over the target, so a reader sees the old file or the new one and never half
// of one. On any failure the temporary file is removed and the target is left as it was.
bool ReplaceThroughTemporary(const std::string& path, const std::function<bool(int, std::string&)>& fill,
                             std::string* error, bool durable = true) {
    const auto fail = [&](const std::string& text) {
        if (error != nullptr) {
            *error = text;
        }
        return false;
    };
    const std::string target = OsPath(path);
    // A path that ends in a separator names a folder, and there would be no name to rename the
    // temporary file to.
    if (target.empty() || target.back() == '/') {
        return fail("No file name in \"" + path + "\"");
    }
    const std::size_t separator = target.rfind('/');
    // The length is at least 1 so that "/name", with its separator at 0, gives the folder "/" and
    // not an empty text. A bare name stands for the current folder.
    const std::string folder =
        separator == std::string::npos ? "." : target.substr(0, std::max<std::size_t>(separator, 1));
    const std::string name = separator == std::string::npos ? target : target.substr(separator + 1);

    std::string temporary;
    int fd = -1;
    if (!StepGoesOn("create", path)) {
        return fail("Cannot create a temporary file beside \"" + path + "\": " + SystemError(errno));
    }
    // Only a name that is already taken is worth another try with a new random suffix. Another
    // error, such as a missing folder, would come back each time, so the loop ends and errno keeps
    // the reason for the message below.
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08X", QRandomGenerator::global()->generate());
        // The temporary file lies in the target's own folder because rename cannot move a file
        // from one file system to another.
        temporary = folder + "/." + name + "." + suffix + ".tmp";
        // O_EXCL makes the open fail on an existing name, so a file of another writer is never
        // taken over. The mode 0666 is narrowed by the process's umask and stays in force when no
        // old file lends its permissions.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return fail("Cannot create a temporary file beside \"" + path + "\": " + SystemError(errno));
    }

    // This text serves when fill returns false without giving a reason of its own.
    std::string fillError = "Cannot write \"" + path + "\"";
    bool ok = true;
    // Injected failures come after the temporary file exists, so they run through the same closing
    // and removal as a real failure.
    if (WriteFailureInjected(path)) {
        ok = false;
        fillError = "Cannot write \"" + path + "\": " + SystemError(ENOSPC);
    } else if (!StepGoesOn("write", path)) {
        ok = false;
        fillError = "Cannot write \"" + path + "\": " + SystemError(errno);
    } else {
        ok = fill(fd, fillError);
    }
    if (ok) {
        // A replaced file keeps the permissions it had.
        struct stat old {};
        if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
            ::fchmod(fd, old.st_mode & 07777);
        }
        // The contents must reach the disk before the rename. In the other order a power failure
        // could leave the target's name on a file whose data was never stored. A failing hook sets
        // errno as fsync does, so one message serves both.
        if (durable && (!StepGoesOn("flush", path) || ::fsync(fd) != 0)) {
            ok = false;
            fillError = "Cannot flush \"" + path + "\": " + SystemError(errno);
        }
    }
    // The file is closed on failure as well, but a close error is reported only when nothing went
    // wrong before, so the first cause stays in the message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        fillError = "Cannot close \"" + path + "\": " + SystemError(errno);
    }
    if (ok && (!StepGoesOn("rename", path) || ::rename(temporary.c_str(), target.c_str()) != 0)) {
        ok = false;
        fillError = "Cannot replace \"" + path + "\": " + SystemError(errno);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return fail(fillError);
    }
    // The new file is already in place here, so a hook that fails this step only skips the
    // folder's flush and the result is still true.
    if (!durable || !StepGoesOn("flush folder", path)) {
        return true;
    }
    // Make the rename itself durable; a failure here does not undo the write.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

// Copies the contents and times through a temporary file, so a copy broken off halfway never shows
// under the target's name. Permissions are not taken from the source: the copy keeps those of the
// file it replaces, or gets the default ones.
bool CopyOneFile(const std::string& source, const std::string& target, std::string* error) {
    // The source is opened first, so a missing or unsuitable one fails before anything is created
    // beside the target.
    const int in = OpenFile(source, O_RDONLY, error);
    if (in < 0) {
        return false;
    }
    const bool ok = ReplaceThroughTemporary(
        target,
        [&](int out, std::string& fillError) {
            char buffer[65536];
            while (true) {
                const ssize_t got = ::read(in, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got < 0) {
                    fillError = "Cannot read \"" + source + "\": " + SystemError(errno);
                    return false;
                }
                if (got == 0) {
                    break;
                }
                if (!WriteAll(out, buffer, static_cast<std::size_t>(got))) {
                    fillError = "Cannot write \"" + target + "\": " + SystemError(errno);
                    return false;
                }
            }
            // A copy keeps the source's last-write time, as the platform's copy does.
            struct stat info {};
            if (::fstat(in, &info) == 0) {
                // The times are set after the last write, since each write would move the
                // last-write time on to now.
                const struct timespec times[2] = {info.st_atim, info.st_mtim};
                ::futimens(out, times);
            }
            return true;
        },
        error);
    ::close(in);
    return ok;
}

} // namespace

// LUMORA_HOME comes first, then an absolute XDG_DATA_HOME, then the home folder. The environment
// is read anew on each call, and an empty variable counts as an unset one.
std::string DataRoot() {
    const auto fromEnvironment = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr ? std::string() : TextCodec::FromUtf8(value);
    };
    std::string root = fromEnvironment("LUMORA_HOME");
    if (root.empty()) {
        const std::string dataHome = fromEnvironment("XDG_DATA_HOME");
        // Relative values of XDG_DATA_HOME are invalid and ignored.
        if (!dataHome.empty() && dataHome.front() == '/') {
            root = JoinPath(dataHome, "lumora");
        } else {
            root = JoinPath(TextCodec::FromQString(QDir::homePath()), ".local/share/lumora");
        }
    }
    // "/srv/data//" becomes "/srv/data", while "/" alone is kept because an empty text would no
    // longer name the root.
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    return root;
}

// Only the separators change. Doubled ones, "." and ".." stay as they are, and ResolveInside is
// what works those out.
std::string NormalisePath(const std::string& path) {
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

// The name is put below the folder even when it starts with a separator: "/data/" and "/x/y" give
// "/data/x/y". With an empty folder the name is returned with its leading separator kept. A ".."
// in the name is not worked out here.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return NormalisePath(name);
    }
    std::string left = NormalisePath(folder);
    std::string right = NormalisePath(name);
    while (!left.empty() && left.back() == '/') {
        left.pop_back();
    }
    // For an empty name, or one of separators only, the search gives npos and the minimum turns it
    // into the whole length. The name is then empty and the result ends in "/".
    right.erase(0, std::min(right.find_first_not_of('/'), right.size()));
    return left + "/" + right;
}

// Works on the text alone, without asking the file system, so the path need not exist.
// "a/../b/./c" under base gives base/b/c. On false resolved is empty and error holds the reason.
bool ResolveInside(const std::string& base, const std::string& relative, std::string& resolved,
                   std::string& error) {
    resolved.clear();
    error.clear();
    // Separators are made equal before the tests, so "..\x" is split at its backslash and a path
    // starting with a backslash is refused as absolute.
    const std::string path = NormalisePath(relative);
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        error = "Refused path with a drive letter: \"" + relative + "\"";
        return false;
    }
    if (!path.empty() && path.front() == '/') {
        error = "Refused absolute path: \"" + relative + "\"";
        return false;
    }
    std::vector<std::string> parts;
    std::size_t from = 0;
    // The bound includes path.size() so that an empty path, or the empty part after a closing
    // separator, gets its turn. After the last part from is size + 1, which ends the loop.
    while (from <= path.size()) {
        std::size_t end = path.find('/', from);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(from, end - from);
        if (part == "..") {
            // The depth is checked at each "..", not just at the end: "a/../../b" is refused at
            // its second "..", and so is a path that would leave the folder and come back in.
            if (parts.empty()) {
                error = "Refused path that leaves its folder: \"" + relative + "\"";
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        from = end + 1;
    }
    std::string inside;
    for (const std::string& part : parts) {
        inside += inside.empty() ? part : "/" + part;
    }
    // When nothing is left, as for "." or "a/..", the base itself is the result. JoinPath would
    // add a separator to its end.
    resolved = inside.empty() ? NormalisePath(base) : JoinPath(base, inside);
    return true;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a regular file counts as a file and one that leads nowhere
    // does not.
    return !path.empty() && ::stat(OsPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(OsPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// -1 tells a missing file or a folder apart from an empty file, whose length is 0.
double FileLength(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(OsPath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1.0;
    }
    return static_cast<double>(info.st_size);
}

FileTimes FileTime(const std::string& path) {
    FileTimes times;
    if (path.empty()) {
        return times;
    }
    struct statx info {};
    // statx is used because plain stat gives no creation time. Valid is set only after it has
    // succeeded.
    if (::statx(AT_FDCWD, OsPath(path).c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return times;
    }
    const auto toDate = [](const struct statx_timestamp& stamp) {
        // The nanoseconds are cut down to milliseconds: 10 s and 250000000 ns give 10250. They
        // count forward before 1970 too, so -1 s and 750000000 ns give -250.
        return DateTimeHelper::UtcMsToDate(stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000);
    };
    times.Valid = true;
    times.LastWriteTime = toDate(info.stx_mtime);
    times.LastAccessTime = toDate(info.stx_atime);
    // File systems without a birth time: the last write is the earliest time known.
    times.CreationTime = (info.stx_mask & STATX_BTIME) != 0 ? toDate(info.stx_btime) : times.LastWriteTime;
    return times;
}

// "a/b/c.txt" gives "a/b", and "/c.txt" gives "/". A bare name gives an empty text, which a caller
// that needs a real folder must replace with ".".
std::string FolderOf(const std::string& path, int32_t /*flags*/) {
    const std::size_t separator = LastSeparator(path);
    if (separator == std::string::npos) {
        return {};
    }
    if (separator == 0) {
        return path.substr(0, 1); // the root keeps its one separator
    }
    return path.substr(0, separator);
}

std::string ParentFolderOf(const std::string& folder) {
    std::string trimmed = folder;
    // Without this FolderOf("a/b/") would only drop the closing separator and return "a/b" itself.
    // The root is left whole, so it is its own parent.
    while (trimmed.size() > 1 && IsSeparator(trimmed.back())) {
        trimmed.pop_back();
    }
    return FolderOf(trimmed);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string FileTitleOf(const std::string& path) {
    // Only the last extension goes: "x/d.tar.gz" gives "d.tar".
    return FileNameOf(StripExtension(path));
}

std::string StripExtension(const std::string& path) {
    const std::size_t point = ExtensionPoint(path);
    return point == std::string::npos ? path : path.substr(0, point);
}

std::string FileExtension(const std::string& path) {
    const std::size_t point = ExtensionPoint(path);
    // The text comes without its point, so "name" and "name." both give an empty one.
    return point == std::string::npos ? std::string() : path.substr(point + 1);
}

// Builds the path only and creates nothing. An id not listed here gives an empty text.
std::string SpecialFolder(int32_t folderId) {
    switch (folderId) {
    case 35:
        return JoinPath(DataRoot(), "ProgramData");
    case 36:
        return JoinPath(DataRoot(), "Windows");
    default:
        return {};
    }
}

bool CreateFolderPath(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    QDir().mkpath(QString::fromStdString(OsPath(path)));
    // The answer comes from looking at the folder and not from mkpath, so a folder that was
    // already there counts as success.
    return FolderExists(path);
}

// Copies the matching files that lie directly in the source folder and does not enter subfolders.
// One failed file does not stop the rest but makes the result false, without telling which file it
// was.
bool CopyFolderWithProgress(const std::string& sourcePattern, const std::string& targetFolder,
                            const std::string& caption) {
    const std::string pattern = NormalisePath(sourcePattern);
    const std::string sourceFolder = FolderOf(pattern);
    std::string wildcard = FileNameOf(pattern);
    // A pattern such as "src/" has no name part and then means every file in that folder.
    if (wildcard.empty()) {
        wildcard = "*";
    }
    const bool sourceExists = FolderExists(sourceFolder.empty() ? "." : sourceFolder);
    const std::vector<std::string> names =
        sourceExists ? ListFiles(sourceFolder.empty() ? "." : sourceFolder, wildcard)
                     : std::vector<std::string>();

    // The names are gathered beforehand because the progress needs their total. Begin and End are
    // both reached even when the source folder is missing, then with a total of 0.
    ProgressService::Begin(caption, static_cast<int64_t>(names.size()));
    bool ok = sourceExists && CreateFolderPath(targetFolder);
    if (ok) {
        int64_t done = 0;
        for (const std::string& name : names) {
            const std::string source = sourceFolder.empty() ? name : JoinPath(sourceFolder, name);
            if (!CopyOneFile(source, JoinPath(targetFolder, name), nullptr)) {
                ok = false;
            }
            // A file that failed is counted as well, so the progress still reaches its total.
            ProgressService::Step(++done);
        }
    }
    ProgressService::End();
    return ok;
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& wildcard) {
    std::vector<std::string> names;
    for (std::string& name : ListEntries(folder, QDir::Files)) {
        if (MatchesWildcard(name, wildcard)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

std::vector<std::string> ListFolders(const std::string& folder) {
    return ListEntries(folder, QDir::Dirs);
}

// Returns a descriptor that the caller must close, or -1 with errno set. Because NotARegularFile
// can be among those codes, a caller that turns errno into text must treat it apart, as fail does.
// The mode matters only when flags hold O_CREAT.
int OpenFile(const std::string& path, int flags, std::string* error, unsigned mode) {
    const auto fail = [&](int code) {
        if (error != nullptr) {
            *error =
                code == NotARegularFile
                    ? "Cannot open \"" + path + "\": it is not a regular file (a FIFO, a device or a socket)"
                    : "Cannot open \"" + path + "\": " + SystemError(code);
        }
        // errno is set last, since building the message may change it.
        errno = code;
        return -1;
    };
    if (path.empty()) {
        return fail(ENOENT);
    }
    // Non-blocking, the open of a FIFO returns at once (or fails, for writing with no reader)
    // and a terminal does not become the program's; what the name holds is then known from
    // the open file itself, so a file put in its place meanwhile cannot slip through.
    const int fd = ::open(OsPath(path).c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        return fail(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        // Opening a folder for reading succeeds, so it is found out only here. It gets the code
        // that opening it for writing gives by itself.
        return fail(S_ISDIR(info.st_mode) ? EISDIR : NotARegularFile);
    }
    // A regular file's reads and writes wait for the disk as they always do.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Translates the mode into open flags so that streams pass the same regular-file test as
// descriptors. Other modes than "wb", "ab" and "rb" are refused with EINVAL. On success the stream
// owns the descriptor, and fclose closes both.
std::FILE* OpenStream(const std::string& path, const char* mode, std::string* error) {
    const std::string_view kind = mode;
    int flags = O_RDONLY;
    if (kind == "wb") {
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    } else if (kind == "ab") {
        flags = O_WRONLY | O_CREAT | O_APPEND;
    } else if (kind != "rb") {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = OpenFile(path, flags, error);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, mode);
    if (stream == nullptr) {
        const int code = errno;
        ::close(fd);
        errno = code;
    }
    return stream;
}

// True only for something that exists and is neither a file nor a folder, such as a FIFO or a
// device. It is looked at and not opened, so the question cannot block.
bool HoldsNoRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(OsPath(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
           !S_ISDIR(info.st_mode);
}

// text is emptied at the start and filled only after the last read has succeeded, so a failure
// halfway leaves it empty and not with part of the file. errno holds the reason on false.
bool ReadWholeFile(const std::string& path, std::string& text, std::string* error) {
    text.clear();
    const auto fail = [&](const std::string& description) {
        const int code = errno;
        if (error != nullptr) {
            *error = description;
        }
        errno = code;
        return false;
    };
    if (path.empty()) {
        errno = ENOENT;
        return fail("No file name");
    }
    std::string openError;
    const int fd = OpenFile(path, O_RDONLY, &openError);
    if (fd < 0) {
        return fail(openError);
    }
    std::string content;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // close may change errno, so the reading error is put aside first.
            const int readError = errno;
            ::close(fd);
            errno = readError;
            return fail("Cannot read \"" + path + "\": " + SystemError(readError));
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    text = std::move(content);
    return true;
}

namespace {

bool ReplaceWithText(const std::string& path, const std::string& text, std::string* error, bool durable) {
    return ReplaceThroughTemporary(
        path,
        [&](int fd, std::string& fillError) {
            if (!WriteAll(fd, text.data(), text.size())) {
                fillError = "Cannot write \"" + path + "\": " + SystemError(errno);
                return false;
            }
            return true;
        },
        error, durable);
}

} // namespace

// When this returns true the contents have been flushed to the disk.
bool WriteWholeFile(const std::string& path, const std::string& text, std::string* error) {
    return ReplaceWithText(path, text, error, true);
}

// Readers still see the old file or the new one whole, but nothing is flushed, so a power failure
// soon afterwards may lose the new contents.
bool WriteWholeFileUnsynced(const std::string& path, const std::string& text, std::string* error) {
    return ReplaceWithText(path, text, error, false);
}

// Adds the bytes whole or, as far as it can, not at all. The caller keeps the descriptor, and path
// serves only for messages and injected failures. The writes must land at the file's end, as with
// O_APPEND, because the taking back below reckons from the size at the start.
bool AppendRecord(int fd, const std::string& path, const std::string& bytes, std::string* error) {
    const auto fail = [&](int code, const std::string& text) {
        if (error != nullptr) {
            *error = text + ": " + SystemError(code);
        }
        errno = code;
        return false;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return fail(errno, "Cannot append to \"" + path + "\"");
    }
    const off_t before = info.st_size;
    std::size_t done = 0;
    int failure = 0;
    // An injected failure behaves as a disk that fills up halfway through the record.
    const std::size_t allowed = WriteFailureInjected(path) ? bytes.size() / 2 : bytes.size();
    while (done < allowed) {
        const ssize_t written = ::write(fd, bytes.data() + done, allowed - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes nothing without an error is treated as EIO, since trying again could
        // go on for ever.
        if (written <= 0) {
            failure = written < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    // Only an injected failure gets here: of 10 bytes 5 were allowed and written, and the record
    // counts as cut short by a full disk.
    if (failure == 0 && done < bytes.size()) {
        failure = ENOSPC;
    }
    if (failure == 0) {
        return true;
    }
    // Cut the part that did land, unless another writer has appended after it meanwhile,
    // whose record must not be cut too; the next record then starts on a line of its own.
    if (done > 0 && ::fstat(fd, &info) == 0 && info.st_size == before + static_cast<off_t>(done)) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, before);
    }
    return fail(failure, "Cannot append to \"" + path + "\"");
}

// Tells whether the last line lacks its line end, so that something appended would run on from it:
// true for "abc\nde", false for "abc\n". An empty file or one that cannot be opened gives false.
bool EndsInsideLine(const std::string& path) {
    const int fd = OpenFile(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    bool inside = false;
    struct stat info {};
    char last = '\n';
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1) {
        inside = last != '\n';
    }
    ::close(fd);
    return inside;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    const std::string source = OsPath(from);
    const std::string target = OsPath(to);
    if (!StepGoesOn("rename", to)) {
        return false;
    }
    // The kernel checks the name and renames in one step, so no other program can take the name in
    // between. A taken name fails with EEXIST.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // These three codes say that the call or its flag is not supported here. Another error is a
    // real refusal and goes back to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return false;
    }
    // A file system that cannot refuse to replace (a network share): looked at first.
    struct stat info {};
    // lstat looks at the name itself, so a link that leads nowhere still counts as taken.
    if (::lstat(target.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.c_str(), target.c_str()) == 0;
}

// Gives the file a second name and leaves the first in place. With a link both names share one
// file, so a later change made in place shows under both, while the fallback makes a separate
// copy. A name already taken is not replaced either way.
bool KeepAlsoAs(const std::string& from, const std::string& to, std::string* error) {
    const auto fail = [&](int code, const std::string& text) {
        if (error != nullptr) {
            *error = text + ": " + SystemError(code);
        }
        errno = code;
        return false;
    };
    if (StepGoesOn("link", to) && ::link(OsPath(from).c_str(), OsPath(to).c_str()) == 0) {
        return true;
    }
    const int linkError = errno;
    // Refused because the name is taken, or the file is not there: a copy would be refused too.
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOSYS && linkError != EMLINK) {
        return fail(linkError, "Cannot give \"" + from + "\" the name \"" + to + "\"");
    }
    // A file system without links: a whole copy under a name of its own first, which then
    // takes the name only where none has it.
    if (!StepGoesOn("copy", to)) {
        return fail(errno, "Cannot copy \"" + from + "\" to \"" + to + "\"");
    }
    // The process number keeps two programs from using the same name: "a/log.txt" gives
    // "a/log.copy-123.tmp" in process 123. It lies in the target's folder so that the rename stays
    // within one file system.
    const std::string copy = StripExtension(to) + ".copy-" + std::to_string(::getpid()) + ".tmp";
    std::string copyError;
    if (!CopyOneFile(from, copy, &copyError)) {
        const int code = errno != 0 ? errno : EIO;
        if (error != nullptr) {
            *error = copyError;
        }
        errno = code;
        return false;
    }
    if (!RenameWithoutReplacing(copy, to)) {
        // errno is kept before the copy is removed, because unlink may change it.
        const int code = errno;
        ::unlink(OsPath(copy).c_str());
        return fail(code, "Cannot give the copy of \"" + from + "\" the name \"" + to + "\"");
    }
    return true;
}

bool FlushFile(const std::string& path, std::string* error) {
    const auto fail = [&](int code) {
        if (error != nullptr) {
            *error = "Cannot flush \"" + path + "\": " + SystemError(code);
        }
        errno = code;
        return false;
    };
    if (WriteFailureInjected(path)) {
        return fail(ENOSPC);
    }
    // Opening for reading is enough: fsync stores the file's changed data whichever descriptor
    // wrote it.
    const int fd = OpenFile(path, O_RDONLY);
    if (fd < 0) {
        return fail(errno);
    }
    const int flushed = ::fsync(fd);
    const int flushError = errno;
    ::close(fd);
    return flushed == 0 || fail(flushError);
}

// Flushes the folder's entries, which is what makes a newly created, renamed or removed name last
// through a power failure. Flushing the file itself does not cover its name.
bool FlushFolderOf(const std::string& path) {
    const std::string target = OsPath(path);
    const std::size_t separator = target.rfind('/');
    const std::string folder =
        separator == std::string::npos ? "." : target.substr(0, std::max<std::size_t>(separator, 1));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

void SetStepHookForTests(StepHook hook) {
    const std::lock_guard lock(g_testHooksMutex);
    g_stepHook = std::move(hook);
}

void FailWritesForTests(const std::string& pathContains) {
    const std::lock_guard lock(g_testHooksMutex);
    g_failWritesContaining = pathContains;
}

bool WriteFailureInjected(const std::string& path) {
    const std::lock_guard lock(g_testHooksMutex);
    // The test for an empty text is needed because find gives 0 for it in every path, which would
    // make all writes fail.
    return !g_failWritesContaining.empty() && path.find(g_failWritesContaining) != std::string::npos;
}

// Clears both hooks under one lock, so that another thread never finds one cleared and the other
// still set.
void ResetForTests() {
    const std::lock_guard lock(g_testHooksMutex);
    g_failWritesContaining.clear();
    g_stepHook = nullptr;
}

} // namespace FileHelper
