// Telling a handler that stands below a nested event loop, and a stop that ends every loop at
// once, the program's own among them, and lets no new one run.
#include "platform/NestedEventLoops.h"
#include "platform/MessageService.h"
#include "platform/ProcessHelper.h"
#include "support/Sanitizers.h"
#include "support/TestDataRoot.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace {

class NestedEventLoopsTest : public PlatformTest {
protected:
    // Runs what inside a loop that stands for the program's own and another opened in it, as a
    // dialog's, and returns the loops' ends in order ("inner", "outer").
    std::vector<std::string> InNestedLoops(const std::function<void()>& what) {
        std::vector<std::string> ended;
        QEventLoop outer;
        QTimer::singleShot(0, &outer, [&] {
            QEventLoop inner;
            QTimer::singleShot(0, &inner, what);
            // Either loop ends by itself a while later where nothing ended it.
            QTimer::singleShot(5000, &inner, [&inner] { inner.exit(1); });
            ended.push_back(inner.exec() == 0 ? "inner" : "inner timed out");
        });
        QTimer::singleShot(10000, &outer, [&outer] { outer.exit(1); });
        ended.push_back(outer.exec() == 0 ? "outer" : "outer timed out");
        return ended;
    }
};

TEST_F(NestedEventLoopsTest, AHandlerBelowAnotherLoopThanTheFirstOrInAScopeIsInside) {
    EXPECT_FALSE(NestedEventLoops::Inside());
    {
        const NestedEventLoops::Scope wait;
        EXPECT_TRUE(NestedEventLoops::Inside());
    }
    bool inFirst = true;
    bool inSecond = false;
    QEventLoop outer;
    QTimer::singleShot(0, &outer, [&] {
        inFirst = NestedEventLoops::Inside();
        QEventLoop inner;
        QTimer::singleShot(0, &inner, [&] {
            inSecond = NestedEventLoops::Inside();
            inner.exit(0);
        });
        inner.exec();
        outer.exit(0);
    });
    outer.exec();
    EXPECT_FALSE(inFirst);
    EXPECT_TRUE(inSecond);
}

TEST_F(NestedEventLoopsTest, AStopEndsEveryLoopAndNoNewOneRuns) {
    bool newLoopRan = false;
    const std::vector<std::string> ended = InNestedLoops([&] {
        NestedEventLoops::EndAll();
        // What the code below a loop opens once the stop came (a box) ends at once.
        QEventLoop late;
        QTimer::singleShot(0, &late, [&] { newLoopRan = true; });
        QTimer::singleShot(2000, &late, [&late] { late.exit(1); });
        late.exec();
    });
    EXPECT_EQ(ended, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_FALSE(newLoopRan);
    EXPECT_TRUE(NestedEventLoops::Ending());
}

TEST_F(NestedEventLoopsTest, AStopEndsTheWaitForAHelperProgramWhichRunsOn) {
    if (TestBuild::kUnderThreadSanitizer) {
        GTEST_SKIP() << "the thread sanitizer's runtime cannot follow a process start";
    }
    ProcessHelper::Process helper;
    ASSERT_TRUE(helper.Start("sleep", {"60"}, 5000));
    InNestedLoops([&] {
        QTimer::singleShot(50, [] { NestedEventLoops::EndAll(); });
        helper.WaitForEndRunningEvents(10);
    });
    EXPECT_TRUE(helper.Running());
    ::kill(static_cast<pid_t>(helper.ProcessId()), SIGKILL);
    helper.WaitForEnd(5000);
}

// What the code below a loop asks once the stop came is shown to nobody: a box is answered as
// its Escape would answer it, so that no question is taken as confirmed.
TEST_F(NestedEventLoopsTest, OnceStoppingNoBoxIsShownAndEachIsAnsweredAsItsEscapeWould) {
    using MessageService::Buttons;
    NestedEventLoops::EndAll();
    const struct {
        Buttons ButtonSet;
        int32_t Answer;
    } cases[] = {
        {Buttons::OK, MessageService::Ok},
        {Buttons::OKCancel, MessageService::Cancel},
        {Buttons::YesNo, MessageService::No},
        {Buttons::YesNoCancel, MessageService::Cancel},
        {Buttons::RetryCancel, MessageService::Cancel},
        {Buttons::AbortRetryIgnore, MessageService::Abort},
    };
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        EXPECT_EQ(MessageService::Show("Save it?", c.ButtonSet, MessageService::Icon::Question, "",
                                       MessageService::Yes),
                  c.Answer)
            << static_cast<int>(c.ButtonSet);
    }
    EXPECT_EQ(MessageService::Choose({"", "Which?", {"a", "b"}, 1}), -1);
    std::string typed = "proposed";
    EXPECT_FALSE(MessageService::Input("", "Name?", typed));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_TRUE(Messages.Choices.empty());
    EXPECT_TRUE(Messages.Inputs.empty());
}

} // namespace
