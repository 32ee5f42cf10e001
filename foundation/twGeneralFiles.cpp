// The file, INI, process and version-history operations of the general module.
#include "foundation/twGeneral.h"

#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "platform/ProcessHelper.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <system_error>
#include <unistd.h>

namespace twGeneral {
namespace {

// How long the waits of the modes other than -1 and 0 last before the call returns and
// leaves the process running.
constexpr int32_t kWaitTimeoutMs = 5000;
const char* const kUpdateValueName = "UpdateInformationFileDateUTC";

int64_t FloorDiv(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0) {
        --quotient;
    }
    return quotient;
}

// A platform date value as whole seconds since its epoch, the fraction dropped: stored
// dates hold whole seconds, so a file time must be cut the same way before comparing.
int64_t WholeSeconds(PlatformDate date) {
    const int64_t milliseconds = std::llround(date * 86400000.0);
    return FloorDiv(milliseconds, 1000);
}

SDate WholeSecondsToSD(int64_t seconds) {
    SDate date;
    date.Day = static_cast<int32_t>(FloorDiv(seconds, 86400));
    date.Seconds = static_cast<float>(seconds - static_cast<int64_t>(date.Day) * 86400);
    return date;
}

// The file's last-write time as a local date value, cut to whole seconds. False when the
// file has no readable time.
bool FileTimeLocalSeconds(const std::string& file, int64_t& seconds) {
    const FileHelper::FileTimes times = FileHelper::FileTime(file);
    if (!times.Valid) {
        return false;
    }
    seconds = WholeSeconds(DateTimeHelper::FileTimeToSD(times.LastWriteTime));
    return true;
}

// A stored text in the plain local form "yyyy-mm-dd" with an optional " hh:nn[:ss]", which
// is taken as local time unchanged; the ISO form with "T" is not.
bool ParsePlainLocalDate(const std::string& text, int64_t& seconds) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3) {
        return false;
    }
    std::string rest = text.substr(static_cast<std::size_t>(used));
    if (!rest.empty()) {
        int timeUsed = 0;
        const int fields =
            std::sscanf(rest.c_str(), " %2d:%2d%n:%2d%n", &hour, &minute, &timeUsed, &second, &timeUsed);
        if (fields < 2 ||
            rest.find_first_not_of(' ', static_cast<std::size_t>(timeUsed)) != std::string::npos) {
            return false;
        }
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    const int64_t daySerial = DateTimeHelper::DayFromYMD(year, month, day);
    seconds = daySerial * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// Where the search for a free temporary name starts: a different place in every run, so
// two programs making names in one folder rarely try the same names in turn.
uint32_t RandomStart() {
    // Each thread its own: the copies of delivered logs make names beside the playout thread.
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<uint32_t>(0, 0xFFFFu)(generator);
}

} // namespace

std::string ReadLine(std::FILE* file) {
    if (file == nullptr || std::feof(file) != 0) {
        return {};
    }
    std::string line;
    for (;;) {
        const int character = std::fgetc(file);
        if (character == EOF) {
            if (std::ferror(file) != 0) {
                return {};
            }
            return line;
        }
        if (character == '\n') {
            // One byte of look-ahead sets the end-of-file indicator when nothing follows, so a
            // caller's loop on std::feof stops after the last line as it would on a line count.
            const int next = std::fgetc(file);
            if (next != EOF) {
                std::ungetc(next, file);
            }
            return line;
        }
        if (character != '\r') {
            line.push_back(static_cast<char>(character));
        }
    }
}

std::string GetTempFile(const std::string& folder, const std::string& extension) {
    DebugLog("Start GetTempFile", 5, 1);
    DebugLog("Assign a string", -1, 0);
    std::string target = FileHelper::NormalisePath(folder);
    if (target.empty()) {
        DebugLog("Get the user's temp path", -1, 0);
        std::error_code error;
        target = TextCodec::FromUtf8(std::filesystem::temp_directory_path(error).string());
        if (error || target.empty()) {
            MessageService::Show("Error getting a temporary file name :" + std::to_string(error.value()),
                                 MessageService::Buttons::OK, MessageService::Icon::Stop);
            return {};
        }
    }
    while (target.size() > 1 && target.back() == '/') {
        target.pop_back();
    }

    DebugLog("AlphaNum the app.title", -1, 0);
    const std::string prefix = TempFilePrefix();

    DebugLog("Call GetTempFilename", -1, 0);
    const std::string name = CreateTempFile(target, prefix, extension);
    // The caller reports why no file could be made; the trace line must not change that.
    const int error = errno;
    if (!name.empty()) {
        DebugLog("Process the return", -1, 0);
    }
    DebugLog("End GetTempFile", 5, 2);
    errno = error;
    return name;
}

std::string TempFilePrefix() {
    std::string prefix = UpperCase(AppInfo::Title());
    prefix.erase(std::remove(prefix.begin(), prefix.end(), ' '), prefix.end());
    return prefix.substr(0, 3);
}

std::string CreateTempFile(const std::string& folder, const std::string& prefix,
                           const std::string& extension) {
    // The file is created here, exclusively and in the folder where it is used, and left in
    // place: the caller renames over it, so the name is never free for another process to take
    // between this call and the rename.
    const uint32_t start = RandomStart();
    for (uint32_t attempt = 0; attempt < 0x10000u; ++attempt) {
        const uint32_t unique = (start + attempt) & 0xFFFFu;
        if (unique == 0) {
            continue;
        }
        const std::string name =
            FileHelper::JoinPath(folder, prefix + GeneralHelper::ToHex(unique, 4) + "." + extension);
        const int descriptor =
            ::open(TextCodec::ToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return {};
        }
        ::close(descriptor);
        return name;
    }
    return {};
}

bool WriteINIValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file, const std::string& defaultValue) {
    if (value == defaultValue) {
        return IniRegistryHelper::DeleteIniKey(section, key, file);
    }
    return IniRegistryHelper::WriteIniString(section, key, value, file);
}

bool RunProcess(const std::string& program, const std::vector<std::string>& arguments, int32_t creationFlags,
                int16_t waitMode, int32_t showWindow, bool inheritHandles,
                ProcessInformation& processInformation, int32_t timeoutMs, int32_t& exitCode) {
    // Creation flags, the first window's show mode and handle inheritance have no meaning
    // for a Linux process: it always inherits the environment, the current folder and the
    // standard outputs.
    (void)creationFlags;
    (void)showWindow;
    (void)inheritHandles;

    if (waitMode != -1 && waitMode != 9999) {
        // Waiting at most until it has started: the process runs on its own from the start,
        // so it outlives this call and this program without anything kept for it here.
        int64_t processId = 0;
        if (!ProcessHelper::StartDetached(program, arguments, processId)) {
            return false;
        }
        processInformation.ProcessId = processId;
        exitCode = kStillActive;
        DebugLog("GetExitCodeProcess Returned:1, exitcode: " + std::to_string(exitCode), 10, 0);
        return true;
    }

    // A process still running after the wait goes on running when this object goes.
    ProcessHelper::Process process;
    if (!process.Start(program, arguments, kWaitTimeoutMs)) {
        return false;
    }
    processInformation.ProcessId = process.ProcessId();
    if (waitMode == -1) {
        process.WaitForEndRunningEvents(timeoutMs);
    } else {
        process.WaitForEnd(kWaitTimeoutMs);
    }
    exitCode = process.Running() ? kStillActive : process.ExitCode();
    DebugLog("GetExitCodeProcess Returned:1, exitcode: " + std::to_string(exitCode), 10, 0);
    return true;
}

std::string GetVersionHistoryFile() {
    const std::string folder = FileHelper::JoinPath(AppInfo::ProgramFolder(), "Docs");
    if (!FileHelper::FolderExists(folder)) {
        return {};
    }
    const std::vector<std::string> names = FileHelper::ListFiles(folder, "*VersionHistory.html");
    if (names.empty()) {
        return {};
    }
    return FileHelper::JoinPath(folder, names.front());
}

bool IsUpdateInformationNew(const std::string& file, const std::string& registryKey) {
    if (!FileHelper::FileExists(file)) {
        return false;
    }
    int64_t fileSeconds = 0;
    if (!FileTimeLocalSeconds(file, fileSeconds)) {
        return false;
    }
    const std::string stored = TrimBlanks(IniRegistryHelper::ReadRegistryString(
        IniRegistryHelper::Hive::CurrentUser, registryKey, kUpdateValueName, ""));
    if (stored.empty()) {
        return true;
    }
    int64_t storedSeconds = 0;
    if (!ParsePlainLocalDate(stored, storedSeconds)) {
        const PlatformDate utc = DateTimeHelper::SDToDate(DateTimeHelper::ParseSD(stored));
        storedSeconds = WholeSeconds(DateTimeHelper::UTCToLocalDate(utc));
    }
    return fileSeconds > storedSeconds;
}

bool StoreUpdateInformationDate(const std::string& file, const std::string& registryKey) {
    if (!FileHelper::FileExists(file)) {
        return false;
    }
    int64_t localSeconds = 0;
    if (!FileTimeLocalSeconds(file, localSeconds)) {
        return false;
    }
    const PlatformDate utc = DateTimeHelper::LocalToUTCDate(static_cast<double>(localSeconds) / 86400.0);
    return IniRegistryHelper::WriteRegistryString(IniRegistryHelper::Hive::CurrentUser, registryKey,
                                                  kUpdateValueName,
                                                  FormatISODate(WholeSecondsToSD(WholeSeconds(utc))));
}

} // namespace twGeneral
