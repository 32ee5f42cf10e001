// Facts about the computer the program runs on, read from the host name, uname and /proc.
#include "platform/SystemInfoHelper.h"

#include "platform/TextCodec.h"

#include <QHostInfo>
#include <QSysInfo>

#include <sys/utsname.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace SystemInfoHelper {
namespace {

// The program's own media library and HTML-to-text code are always there; only tests say otherwise.
bool g_dataAccessPresent = true;
bool g_browserPresent = true;

// Reads the decimal number at pos, moving pos past it; false when no digit stands there.
bool ReadNumber(const std::string& text, std::size_t& pos, int32_t& value) {
    const std::size_t start = pos;
    int64_t number = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
        if (number < 1000000000) {
            number = number * 10 + (text[pos] - '0');
        }
        ++pos;
    }
    if (pos == start || number > 2147483647) {
        return false;
    }
    value = static_cast<int32_t>(number);
    return true;
}

// The kB count of a "Name:   1234 kB" line, in bytes; -1 when the line is not that name.
int64_t StatusBytes(const std::string& line, const std::string& name) {
    if (line.compare(0, name.size(), name) != 0) {
        return -1;
    }
    std::istringstream rest(line.substr(name.size()));
    int64_t kilobytes = 0;
    if (!(rest >> kilobytes) || kilobytes < 0) {
        return -1;
    }
    return kilobytes * 1024;
}

} // namespace

OSVersionInfo OSVersionFromRelease(const std::string& release) {
    OSVersionInfo info;
    std::size_t pos = 0;
    int32_t* const parts[] = {&info.Major, &info.Minor, &info.Build};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= release.size() || release[pos] != '.') {
                break;
            }
            ++pos;
        }
        if (!ReadNumber(release, pos, *parts[i])) {
            break;
        }
    }
    return info;
}

OSVersionInfo OSVersion() {
    utsname name{};
    if (uname(&name) != 0) {
        return OSVersionInfo{};
    }
    return OSVersionFromRelease(name.release);
}

// Windows computer names are upper case and carry no domain part.
std::string ComputerName() {
    QString host = QSysInfo::machineHostName();
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        host.truncate(dot);
    }
    if (host.isEmpty()) {
        return "LOCALHOST";
    }
    return TextCodec::FromQString(host.toUpper());
}

std::string FullComputerName() {
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty()) {
        return "localhost";
    }
    if (!host.contains(QLatin1Char('.'))) {
        const QString domain = QHostInfo::localDomainName();
        if (!domain.isEmpty()) {
            host += QLatin1Char('.') + domain;
        }
    }
    return TextCodec::FromQString(host);
}

bool HasDataAccessComponents() {
    return g_dataAccessPresent;
}

bool HasBrowserComponents() {
    return g_browserPresent;
}

void SetComponentsPresentForTests(bool dataAccess, bool browser) {
    g_dataAccessPresent = dataAccess;
    g_browserPresent = browser;
}

void ResetForTests() {
    g_dataAccessPresent = true;
    g_browserPresent = true;
}

void ProcessMemoryFromStatus(const std::string& statusText, int64_t& workingSet, int64_t& pagefileUsage) {
    workingSet = 0;
    pagefileUsage = 0;
    std::istringstream lines(statusText);
    std::string line;
    while (std::getline(lines, line)) {
        if (const int64_t bytes = StatusBytes(line, "VmRSS:"); bytes >= 0) {
            workingSet = bytes;
        } else if (const int64_t swapBytes = StatusBytes(line, "VmSwap:"); swapBytes >= 0) {
            pagefileUsage = swapBytes;
        }
    }
}

void GetProcessMemory(int64_t& workingSet, int64_t& pagefileUsage) {
    workingSet = 0;
    pagefileUsage = 0;
    std::ifstream file("/proc/self/status");
    if (!file) {
        return;
    }
    std::ostringstream text;
    text << file.rdbuf();
    ProcessMemoryFromStatus(text.str(), workingSet, pagefileUsage);
}

} // namespace SystemInfoHelper
