// Computer name, version record and process memory of the computer the tests run on.
#include "platform/SystemInfoHelper.h"

#include "platform/GeneralHelper.h"

#include "support/TestDataRoot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace SystemInfoHelper;

// Cases with fixed input check the parsers to the exact value; cases that ask the running computer
// check only what holds on any machine, such as ranges, letter case and how the two names agree.
class SystemInfoHelperTest : public PlatformTest {};

TEST_F(SystemInfoHelperTest, VersionFromKernelRelease) {
    struct Case {
        const char* release;
        int32_t major, minor, build;
    };
    // Reading stops at the first part that is no number and leaves the rest 0, so "6.x.3" gives 6,
    // 0, 0 and its 3 is not taken as the build. A fourth number is dropped, and a major too big
    // for int32_t gives 0 for all three.
    const std::vector<Case> cases = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"6.8", 6, 8, 0},
        {"4.19.0+", 4, 19, 0},
        {"6", 6, 0, 0},
        {"6.x.3", 6, 0, 0},
        {"", 0, 0, 0},
        {"generic", 0, 0, 0},
        {"99999999999.1.2", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const OSVersionInfo info = OSVersionFromRelease(c.release);
        EXPECT_EQ(info.Major, c.major) << c.release;
        EXPECT_EQ(info.Minor, c.minor) << c.release;
        EXPECT_EQ(info.Build, c.build) << c.release;
        // The platform id does not depend on the text: even an empty release gives 2.
        EXPECT_EQ(info.PlatformId, 2) << c.release;
    }
}

TEST_F(SystemInfoHelperTest, VersionOfThisComputerIsTheNtFamily) {
    const OSVersionInfo info = OSVersion();
    EXPECT_EQ(info.PlatformId, 2);
    EXPECT_EQ(info.Size, 20);
    EXPECT_GT(info.Major, 0);
}

TEST_F(SystemInfoHelperTest, ComputerNameIsUpperCaseWithoutDomain) {
    const std::string name = ComputerName();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.find('.'), std::string::npos) << name;
    for (const char c : name) {
        EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    }
}

TEST_F(SystemInfoHelperTest, FullComputerNameBeginsWithTheComputerName) {
    const std::string full = FullComputerName();
    const std::string shortName = ComputerName();
    // Stops the test here because the index in the last check would run past the end of a shorter
    // full name.
    ASSERT_GE(full.size(), shortName.size());
    EXPECT_TRUE(GeneralHelper::SameTextNoCase(full.substr(0, shortName.size()), shortName)) << full;
    // A matching prefix alone would let HOST pass for hostile.example, so the name must end there
    // or go on with a dot.
    EXPECT_TRUE(full.size() == shortName.size() || full[shortName.size()] == '.') << full;
}

TEST_F(SystemInfoHelperTest, ComponentsArePresent) {
    EXPECT_TRUE(HasDataAccessComponents());
    EXPECT_TRUE(HasBrowserComponents());
}

TEST_F(SystemInfoHelperTest, MemoryFromStatusText) {
    int64_t workingSet = -1;
    int64_t pagefile = -1;
    ProcessMemoryFromStatus("Name:\tplatform_tests\nVmPeak:\t  900000 kB\nVmRSS:\t   12345 kB\n"
                            "RssAnon:\t    5000 kB\nVmSwap:\t      16 kB\nThreads:\t3\n",
                            workingSet, pagefile);
    // The kB of the status text count 1024 bytes each: 12345 becomes 12641280. The VmPeak and
    // RssAnon lines must not be taken for VmRSS.
    EXPECT_EQ(workingSet, 12345 * 1024);
    EXPECT_EQ(pagefile, 16 * 1024);

    // Kernel threads and restricted systems leave the lines out.
    ProcessMemoryFromStatus("Name:\tkthreadd\nState:\tS (sleeping)\n", workingSet, pagefile);
    // Both variables still hold the figures of the call before, so 0 shows that a missing line
    // overwrites them.
    EXPECT_EQ(workingSet, 0);
    EXPECT_EQ(pagefile, 0);
    ProcessMemoryFromStatus("VmRSS:\tgarbage kB\n", workingSet, pagefile);
    EXPECT_EQ(workingSet, 0);
}

TEST_F(SystemInfoHelperTest, MemoryOfThisProcess) {
    int64_t workingSet = 0;
    // Starts below the valid range, so the last check holds only if the call wrote a value; 0 is
    // valid for a process with nothing swapped out.
    int64_t pagefile = -1;
    GetProcessMemory(workingSet, pagefile);
    EXPECT_GT(workingSet, 1024 * 1024);
    EXPECT_GE(pagefile, 0);
}

} // namespace
