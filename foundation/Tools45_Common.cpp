// The application log of the common tool module: one dated log per process.
#include "foundation/Tools45_Common.h"

#include "foundation/twGeneral.h"

#include "platform/AppInfo.h"
#include "platform/BufferedLogWriter.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/SystemInfoHelper.h"

#include <cmath>
#include <cstdio>

namespace Tools45_Common {
namespace {

std::string g_appLogFolder;
int32_t g_appLogFlags = 0;
std::string g_appLogFileName;
int32_t g_appLogDate = 0;
int16_t g_appLogCounter = 0;

void WriteAppLogEntry(const std::string& source, const std::string& text);
BufferedLogWriter& AppLogWriter();

int32_t Today() {
    return DateTimeHelper::NowSD().Day;
}

// "yyyy-mm-dd", then "-" + computer name with flag 4, then "-" + counterText with flag 1, ".log".
std::string LogName(int32_t daySerial, const std::string& counterText) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    DateTimeHelper::YMDFromDay(daySerial, year, month, day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day));
    std::string name = buffer;
    if ((g_appLogFlags & AppLogComputerName) != 0) {
        name += "-" + SystemInfoHelper::ComputerName();
    }
    if ((g_appLogFlags & AppLogNumbered) != 0) {
        name += "-" + counterText;
    }
    return name + ".log";
}

// The counter as at least three digits; past 999 it simply grows longer.
std::string CounterText(int32_t counter) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", static_cast<int>(counter));
    return buffer;
}

void WriteAppLogEntry(const std::string& source, const std::string& text) {
    std::string entry = source.empty() ? text : source + ":" + text;
    // The communication log carries whole protocol and command lines; a "/UserGuid" value
    // in one is a credential and stays out of the support files.
    if (twGeneral::FindNoCase(entry, "/USERGUID=") != std::string::npos) {
        entry = twGeneral::CommandLineForLog(entry);
    }
    if ((g_appLogFlags & AppLogDaily) != 0 && Today() != g_appLogDate) {
        NextAppLogFileName();
    }
    twGeneral::DebugLog("AppLog: " + entry, 5, 0);
    AppLogWriter().Add(FileHelper::NormalisePath(g_appLogFileName),
                       GeneralHelper::LogTimeText() + " " + entry);
}

// The application log's writer, made on first use and kept to the end of the process. A line
// counting what a source lost goes out as that source's lines do. A write that fails or stalls
// is traced, shown to the operator without waiting for them (the notice says so when the writes
// go on), and goes into the log itself, where it lands after the lines the disk did not take,
// once it takes them.
BufferedLogWriter& AppLogWriter() {
    static BufferedLogWriter* const writer = new BufferedLogWriter(
        "application log",
        [](const std::string& source, const std::string& text) { WriteAppLogEntry(source, text); },
        [](const std::string& message, bool) {
            twGeneral::DebugLog(message, 5, 0);
            if (!g_appLogFileName.empty()) {
                WriteAppLogEntry("", message);
            }
        },
        "application log");
    return *writer;
}

} // namespace

bool OpenAppLog(const std::string& folder, int32_t flags) {
    if (folder.empty()) {
        return false;
    }
    g_appLogFolder = folder;
    // A folder that cannot be created shows up as failed appends later.
    FileHelper::CreateFolderPath(FileHelper::NormalisePath(folder));
    g_appLogFlags = flags;
    g_appLogDate = Today();
    NextAppLogFileName();
    return true;
}

void NextAppLogFileName() {
    const int32_t today = Today();
    if (((g_appLogFlags & AppLogDaily) != 0 || g_appLogDate == 0) && today != g_appLogDate) {
        g_appLogCounter = 0;
        g_appLogDate = today;
    }
    std::string name;
    do {
        ++g_appLogCounter;
        name = FileHelper::JoinPath(g_appLogFolder, LogName(g_appLogDate, CounterText(g_appLogCounter)));
    } while ((g_appLogFlags & AppLogNumbered) != 0 &&
             FileHelper::FileExists(FileHelper::NormalisePath(name)));
    g_appLogFileName = name;
}

bool WriteAppLog(const std::string& source, const std::string& text, const std::string& peer) {
    if (g_appLogFileName.empty()) {
        // Peers, timers and the poll write here as the user does: a notice, one at a time.
        MessageService::Notice("Internal problem writing to Application Log File, please contact Quillmarsh",
                               MessageService::Icon::Exclamation, "application log", AppInfo::Title());
        // Not a line the rate bound left out: the caller's other copies (the window) still show it.
        return true;
    }
    if (!AppLogWriter().Admits(peer, source)) {
        return false;
    }
    WriteAppLogEntry(source, text);
    return true;
}

std::vector<std::string> GetAppLogFiles(PlatformDate startDate, PlatformDate endDate) {
    std::vector<std::string> files;
    // Whole days, the half rounded to even as the platform's conversion does.
    const int32_t first = static_cast<int32_t>(std::nearbyint(startDate));
    const int32_t last = static_cast<int32_t>(std::nearbyint(endDate));
    const bool numbered = (g_appLogFlags & AppLogNumbered) != 0;
    const std::string folder = FileHelper::NormalisePath(g_appLogFolder);
    for (int32_t day = first; day <= last; ++day) {
        const std::string name = LogName(day, "???");
        const bool exists = numbered ? !FileHelper::ListFiles(folder, name).empty()
                                     : FileHelper::FileLength(FileHelper::JoinPath(folder, name)) >= 0;
        if (exists) {
            files.push_back(FileHelper::JoinPath(g_appLogFolder, name));
        }
    }
    return files;
}

std::string AppLogFileName() {
    return g_appLogFileName;
}

std::string AppLogFolder() {
    return g_appLogFolder;
}

void ResetForTests() {
    g_appLogFolder.clear();
    g_appLogFlags = 0;
    g_appLogFileName.clear();
    g_appLogDate = 0;
    g_appLogCounter = 0;
}

} // namespace Tools45_Common
