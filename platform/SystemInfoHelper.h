// Facts about the computer the program runs on.
#pragma once

#include <cstdint>
#include <string>

namespace SystemInfoHelper {

// Laid out like the platform's version information record.
struct OSVersionInfo {
    int32_t Size = 20;
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Build = 0;
    int32_t PlatformId = 2; // 2: the NT family, which this program always reports
};
OSVersionInfo OSVersion();
// The version record read from a kernel release text such as "6.1.0-18-amd64": major,
// minor and build from its leading numbers, 0 for each that is missing.
OSVersionInfo OSVersionFromRelease(const std::string& release);

// The host name in upper case, as the Windows computer name is written.
std::string ComputerName();
// The host name with its domain, as the system gives them (the host name alone where no
// domain is configured). No name server is asked, so it never waits on the network.
std::string FullComputerName();

// The program's own media library and HTML-to-text code are always present.
bool HasDataAccessComponents();
bool HasBrowserComponents();
// Tests only: makes the two checks above answer as given, until ResetForTests.
void SetComponentsPresentForTests(bool dataAccess, bool browser);
void ResetForTests();

// Working-set and swap usage of this process in bytes, from /proc; 0 when unreadable.
void GetProcessMemory(int64_t& workingSet, int64_t& pagefileUsage);
// The same two values read from the text of a process status file ("VmRSS:", "VmSwap:" in kB).
void ProcessMemoryFromStatus(const std::string& statusText, int64_t& workingSet, int64_t& pagefileUsage);

} // namespace SystemInfoHelper
