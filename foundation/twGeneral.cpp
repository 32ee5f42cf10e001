// The trace log and error reports of the general module.
#include "foundation/twGeneral.h"

#include "foundation/Tools45_Common.h"
#include "platform/AppInfo.h"
#include "platform/BufferedLogWriter.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "platform/SystemInfoHelper.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace twGeneral {
namespace {

const char* const TarnwellKey = "SOFTWARE\\Tarnwell";
constexpr int64_t MsPerDay = 86400000;
// Day serial of 1 January 1970, the clock's epoch.
constexpr int64_t UnixEpochDaySerial = 25569;

int32_t g_indentLevel = 0;

void WriteTraceLine(const std::string& text);
BufferedLogWriter& TraceWriter();
bool g_registryConsulted = false;
// Folders that could not be created and have been reported once in this run: a warning
// box for every line would stack modal boxes from every timer and socket event.
std::set<std::string> g_warnedFolders;

std::string IntegerText(int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool EndsWithSeparator(const std::string& folder) {
    return !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
}

// The trace folder, ending with a separator: the cached registry folder, else the default.
std::string TraceFolder() {
    std::string folder = GeneralHelper::DebugPath();
    if (folder.empty() && !g_registryConsulted) {
        g_registryConsulted = true;
        std::string configured = IniRegistryHelper::ReadRegistryString(IniRegistryHelper::Hive::LocalMachine,
                                                                       TarnwellKey, "DebugPath", "");
        if (!configured.empty()) {
            if (!EndsWithSeparator(configured)) {
                configured += "/";
            }
            GeneralHelper::SetDebugPath(configured);
            folder = configured;
        }
    }
    if (folder.empty()) {
        // Not stored: a registry value is only looked for once, the default every time.
        folder = FileHelper::SpecialFolder(36) + "/DebugFiles/";
    }
    return folder;
}

// Local date and time of one clock reading, split into the day serial and the
// milliseconds since midnight.
void LocalNow(int32_t& daySerial, int64_t& msOfDay) {
    const int64_t utcMs = Clock::NowUtcMs();
    const PlatformDate local = DateTimeHelper::UTCToLocalDate(DateTimeHelper::UtcMsToDate(utcMs));
    // Zone offsets are whole minutes; taking the offset from the converted value and adding
    // it to the exact reading keeps the milliseconds of that reading.
    const int64_t offsetMs =
        std::llround(static_cast<double>(DateTimeHelper::DateToUtcMs(local) - utcMs) / 60000.0) * 60000;
    const int64_t localMs = utcMs + offsetMs;
    int64_t day = localMs / MsPerDay;
    int64_t ms = localMs % MsPerDay;
    if (ms < 0) {
        ms += MsPerDay;
        --day;
    }
    daySerial = static_cast<int32_t>(day + UnixEpochDaySerial);
    msOfDay = ms;
}

std::string DateStamp(int32_t daySerial) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    DateTimeHelper::YMDFromDay(daySerial, year, month, day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day));
    return buffer;
}

// "hh:nn:ss.hh"; hundredths that would round up to a whole second are written 99.
std::string TimeStamp(int64_t msOfDay) {
    const int64_t seconds = msOfDay / 1000;
    int64_t hundredths = (msOfDay % 1000 + 5) / 10;
    if (hundredths > 99) {
        hundredths = 99;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                  static_cast<int>(hundredths));
    return buffer;
}

// The command line the program was started with: the stored one, else the process's
// arguments without the program path (a build folder such as ".../debug/..." in that path
// must not read as the "/DEBUG" switch).
std::string StartupCommandLine() {
    const std::string commandLine = GeneralHelper::CommandLine();
    return commandLine.empty() ? AppInfo::CommandLineArguments() : commandLine;
}

int32_t LevelFromSwitch(const std::string& value) {
    if (value == "MAX") {
        return 10;
    }
    if (value == "NORMAL" || value == "MEDIUM") {
        return 5;
    }
    if (value == "NONE" || value == "OFF") {
        return 0;
    }
    return 10;
}

// Builds the trace line and hands it to the trace's writer, the rate bound already passed.
void WriteTraceLine(const std::string& text) {
    const int32_t currentLevel = GeneralHelper::DebugLevel();
    const std::string folder = TraceFolder();
    if (!FileHelper::CreateFolderPath(FileHelper::NormalisePath(folder))) {
        // Any line raises this, a peer's, a timer's or the writer's own flush among them: the
        // warning is a notice that holds none of them up, given once per folder.
        if (g_warnedFolders.insert(folder).second) {
            MessageService::Notice("The Debug Files folder could not be created in '" + folder + "'!",
                                   MessageService::Icon::Exclamation, "trace folder|" + folder,
                                   AppInfo::Title());
        }
        return;
    }

    int32_t daySerial = 0;
    int64_t msOfDay = 0;
    LocalNow(daySerial, msOfDay);
    const std::string file =
        FileHelper::NormalisePath(folder) + AppInfo::ExeName() + "." + DateStamp(daySerial) + ".log";

    std::string line = TimeStamp(msOfDay);
    if (currentLevel >= 10 && SystemInfoHelper::OSVersion().PlatformId == 2) {
        int64_t workingSet = 0;
        int64_t pagefileUsage = 0;
        GetProcessMemory(workingSet, pagefileUsage);
        line += " " + GeneralHelper::PadLeft(IntegerText(workingSet), 10) + " " +
                GeneralHelper::PadLeft(IntegerText(pagefileUsage), 10);
    }
    // Windows counted the process's GDI and USER objects here; nothing corresponds on this
    // platform, and the columns stay so that the lines keep their layout.
    line += " G:" + GeneralHelper::PadLeft("0", 5) + " U:" + GeneralHelper::PadLeft("0", 5);
    line += std::string(static_cast<std::size_t>(g_indentLevel) * 4, ' ');
    // A "/UserGuid" value is a credential; no caller's line may carry it into the file.
    line += " " + (FindNoCase(text, "/USERGUID=") == std::string::npos ? text : CommandLineForLog(text));
    // A line that cannot be written is lost; the trace never fails its caller (its writer
    // says so once on the standard error).
    TraceWriter().Add(file, line);
}

// The trace's writer, made on first use and kept to the end of the process (the exit handler
// of the writers still needs it). A write that fails or stalls is said on the standard error and
// in the application log, which is often kept elsewhere.
BufferedLogWriter& TraceWriter() {
    static BufferedLogWriter* const writer = new BufferedLogWriter(
        "trace log", [](const std::string&, const std::string& text) { WriteTraceLine(text); },
        [](const std::string& message, bool) {
            std::fprintf(stderr, "%s\n", message.c_str());
            std::fflush(stderr);
            if (!Tools45_Common::AppLogFileName().empty()) {
                Tools45_Common::WriteAppLog("", message);
            }
        });
    return *writer;
}

// The system's own English description of an errno value, whatever the user's language; 0
// and a number it does not know give none.
std::string ErrorDescription(int32_t errorNumber) {
    const char* description = errorNumber != 0 ? strerrordesc_np(errorNumber) : nullptr;
    return description != nullptr ? TrimBlanks(description) : std::string();
}

// The problem's message, traced.
std::string TracedProblem(const std::string& context, const std::string& errorText) {
    std::string message = "There was a problem " + TrimBlanks(context);
    const std::string trimmedError = TrimBlanks(errorText);
    if (!trimmedError.empty()) {
        message += " and the error's description was reported as : \n\n\"" + trimmedError + "\"";
    }
    DebugLog(message, 5, 0);
    return message;
}

} // namespace

bool DebugLogWrites(int32_t level) {
    const int32_t currentLevel = GeneralHelper::DebugLevel();
    return currentLevel != 0 && (currentLevel == -1 || (level == -1 ? 5 : level) <= currentLevel);
}

void DebugLog(const std::string& text, int32_t level, int32_t indentCode) {
    if (!DebugLogWrites(level)) {
        return;
    }
    if (indentCode == 2) {
        g_indentLevel = g_indentLevel > 0 ? g_indentLevel - 1 : 0;
    } else if (indentCode == 3) {
        g_indentLevel = 0;
    }
    // A line left out by the rate bound still moves the indent, so the lines after the flood
    // stand where they belong.
    if (TraceWriter().Admits("")) {
        WriteTraceLine(text.size() > TraceLineCharacters ? TraceExcerpt(text) : text);
    }
    if (indentCode == 1) {
        ++g_indentLevel;
    }
}

std::string TraceExcerpt(const std::string& text) {
    if (text.size() <= TraceLineCharacters) {
        return text;
    }
    return text.substr(0, TraceLineCharacters) + "... (" + std::to_string(text.size()) + " characters)";
}

void InitialiseDebugMode() {
    GeneralHelper::RegisterApp();
    if (GeneralHelper::DebugLevel() != 0) {
        return;
    }
    const std::string commandLine = UpperCase(TrimBlanks(StartupCommandLine()));
    int32_t level = 0;
    if (commandLine.find("/DEBUG") != std::string::npos) {
        level = LevelFromSwitch(UpperCase(GetParameter(commandLine, "/DEBUG", "=", false, " ")));
    } else {
        level = IniRegistryHelper::ReadRegistryDword(IniRegistryHelper::Hive::LocalMachine, TarnwellKey,
                                                     "DebugMode", 0);
    }
    GeneralHelper::SetDebugLevel(level);
}

std::string ShowError(const std::string& context, int32_t errorNumber, bool silent) {
    return ReportProblem(context, ErrorDescription(errorNumber), silent);
}

std::string ReportProblem(const std::string& context, const std::string& errorText, bool silent) {
    const std::string message = TracedProblem(context, errorText);
    if (!silent) {
        MessageService::Show(message, MessageService::Buttons::OK, MessageService::Icon::Exclamation,
                             AppInfo::Title());
    }
    return message;
}

std::string NoticeError(const std::string& context, int32_t errorNumber, bool silent) {
    return NoticeProblem(context, ErrorDescription(errorNumber), silent);
}

std::string NoticeProblem(const std::string& context, const std::string& errorText, bool silent) {
    const std::string message = TracedProblem(context, errorText);
    if (!silent) {
        MessageService::Notice(message, MessageService::Icon::Exclamation, "problem|" + TrimBlanks(context),
                               AppInfo::Title());
    }
    return message;
}

void GetProcessMemory(int64_t& workingSet, int64_t& pagefileUsage) {
    SystemInfoHelper::GetProcessMemory(workingSet, pagefileUsage);
}

std::string CommandLineForLog(const std::string& commandLine) {
    static const std::string Switch = "/USERGUID=";
    std::string result = commandLine;
    std::size_t position = FindNoCase(result, Switch, 0);
    while (position != std::string::npos) {
        std::size_t valueStart = position + Switch.size();
        // Blanks after "=" would end the value for the parser, but whatever follows is
        // still taken for the credential here: hiding too much is harmless.
        while (valueStart < result.size() && result[valueStart] == ' ') {
            ++valueStart;
        }
        std::size_t valueEnd = valueStart;
        if (valueStart < result.size() && result[valueStart] == '"') {
            const std::size_t closing = result.find('"', valueStart + 1);
            valueEnd = closing == std::string::npos ? result.size() : closing + 1;
        } else {
            valueEnd = result.find(' ', valueStart);
            if (valueEnd == std::string::npos) {
                valueEnd = result.size();
            }
        }
        result.replace(valueStart, valueEnd - valueStart, "***");
        position = FindNoCase(result, Switch, valueStart + 3);
    }
    return result;
}

void ResetForTests() {
    g_indentLevel = 0;
    g_registryConsulted = false;
    g_warnedFolders.clear();
}

} // namespace twGeneral
