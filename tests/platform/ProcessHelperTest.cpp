// Programs started with an argument list: arguments verbatim, exit codes, waits, failures.
#include "platform/ProcessHelper.h"

#include "support/Sanitizers.h"
#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"

#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class ProcessHelperTest : public PlatformTest {
protected:
    void SetUp() override {
        if (TestBuild::kUnderThreadSanitizer) {
            GTEST_SKIP() << "the thread sanitizer's runtime cannot follow a process start";
        }
        PlatformTest::SetUp();
    }

    // Runs the shell script with the arguments after it ("$0" is the first) and waits for it.
    int32_t RunScript(const std::string& script, const std::vector<std::string>& arguments,
                      int64_t* processId = nullptr) {
        std::vector<std::string> all = {"-c", script};
        all.insert(all.end(), arguments.begin(), arguments.end());
        ProcessHelper::Process process;
        EXPECT_TRUE(process.Start("/bin/sh", all, 5000));
        WaitLimit limit(30.0);
        bool ended = false;
        while (!(ended = process.WaitForEnd(100)) && !limit.Over()) {
        }
        EXPECT_TRUE(ended);
        if (processId != nullptr) {
            *processId = process.ProcessId();
        }
        return process.ExitCode();
    }

    bool Exists(const std::string& relative) const {
        struct stat info {};
        return ::stat(Path(relative).c_str(), &info) == 0;
    }
};

TEST_F(ProcessHelperTest, EachArgumentReachesTheProgramAsOneValueExactlyAsGiven) {
    // The arguments go to "sh -c" after the script, which only prints them: nothing in
    // them may be split, expanded or run on the way there.
    const std::vector<std::string> arguments = {"a b",
                                                "it's \"quoted\"",
                                                "$(touch " + Path("ran") + ")",
                                                "`touch " + Path("ran") + "`",
                                                "*",
                                                "",
                                                "x; touch " + Path("ran"),
                                                " edge blanks ",
                                                "caf\xE9"};
    std::vector<std::string> all = {Path("out.txt")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(RunScript("printf '%s|' \"$@\" > \"$0\"", all), 0);

    std::string expected;
    for (const std::string& argument : arguments) {
        expected += (argument == "caf\xE9" ? "caf\xC3\xA9" : argument) + "|"; // UTF-8 at the OS
    }
    EXPECT_EQ(ReadFile("out.txt"), expected);
    EXPECT_FALSE(Exists("ran"));
}

TEST_F(ProcessHelperTest, ExitCodeIsTheProgramsOwnOrSignalledWhenASignalEndedIt) {
    const struct {
        const char* Script;
        int32_t ExitCode;
    } cases[] = {
        {"exit 0", 0},
        {"exit 7", 7},
        {"exit 255", 255},
        {"kill -KILL $$", ProcessHelper::SignalledExitCode},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunScript(c.Script, {}), c.ExitCode) << c.Script;
    }
}

TEST_F(ProcessHelperTest, ProcessIdIsTheStartedProcessesOwn) {
    int64_t processId = 0;
    EXPECT_EQ(RunScript("echo $$ > \"$0\"", {Path("pid.txt")}, &processId), 0);
    ASSERT_GT(processId, 0);
    EXPECT_EQ(ReadFile("pid.txt"), std::to_string(processId) + "\n");
}

TEST_F(ProcessHelperTest, AProgramThatCannotBeStartedFails) {
    WriteFile("not executable", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(::chmod(Path("not executable").c_str(), 0644), 0);
    for (const std::string& program : {Path("no such program"), Path("not executable"), std::string()}) {
        ProcessHelper::Process process;
        EXPECT_FALSE(process.Start(program, {}, 5000)) << program;
        EXPECT_FALSE(process.Running());
        EXPECT_EQ(process.ProcessId(), 0);

        int64_t processId = 0;
        EXPECT_FALSE(ProcessHelper::StartDetached(program, {}, processId)) << program;
    }
}

TEST_F(ProcessHelperTest, AProcessStillRunningGoesOnRunningWhenItsObjectGoes) {
    int64_t processId = 0;
    {
        ProcessHelper::Process process;
        ASSERT_TRUE(process.Start("sleep", {"30"}, 5000));
        EXPECT_FALSE(process.WaitForEnd(1));
        EXPECT_TRUE(process.Running());
        processId = process.ProcessId();
    }
    ASSERT_GT(processId, 0);
    EXPECT_EQ(::kill(static_cast<pid_t>(processId), SIGKILL), 0);
}

TEST_F(ProcessHelperTest, DetachedProcessRunsOnItsOwn) {
    int64_t processId = 0;
    ASSERT_TRUE(ProcessHelper::StartDetached("sleep", {"30"}, processId));
    ASSERT_GT(processId, 0);
    EXPECT_EQ(::kill(static_cast<pid_t>(processId), SIGKILL), 0);
}

TEST_F(ProcessHelperTest, WaitingRunsPendingEventsMeanwhile) {
    // The program ends only once a queued event has written the flag file, so the wait can
    // only end with 0 when events ran while it waited; it gives up with 9 after a while.
    const std::string flag = Path("flag");
    QTimer::singleShot(0, [this] { WriteFile("flag", ""); });
    ProcessHelper::Process process;
    ASSERT_TRUE(process.Start(
        "/bin/sh",
        {"-c", "i=0; while [ ! -e \"$0\" ]; do i=$((i+1)); [ $i -gt 3000 ] && exit 9; sleep 0.01; done",
         flag},
        5000));
    process.WaitForEndRunningEvents(10);
    EXPECT_FALSE(process.Running());
    EXPECT_EQ(process.ExitCode(), 0);
}

TEST_F(ProcessHelperTest, OnlyTheStandardDescriptorsReachTheProgram) {
    // A descriptor held open without close-on-exec, as a library may hold one.
    const int held = ::open(Path(".").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::dup2(held, 100), 100);
    const std::string list = "ls /proc/$$/fd > \"$0\"";
    EXPECT_EQ(RunScript(list, {Path("waited.txt")}), 0);
    int64_t processId = 0;
    const bool detached = ProcessHelper::StartDetached(
        "/bin/sh", {"-c", list + "; mv \"$0\" \"$0.txt\"", Path("detached")}, processId);
    ::close(100);
    ::close(held);
    ASSERT_TRUE(detached);
    // The detached program ends on its own; its list appears whole, by a rename, when it has.
    for (WaitLimit limit(30.0); !Exists("detached.txt") && !limit.Over();) {
        QThread::msleep(10);
    }
    for (const char* file : {"waited.txt", "detached.txt"}) {
        const std::string descriptors = ReadFile(file);
        EXPECT_NE(descriptors.find("2\n"), std::string::npos) << file << ": " << descriptors;
        EXPECT_EQ(descriptors.find("100\n"), std::string::npos) << file << ": " << descriptors;
    }
}

} // namespace
