// Tests of the message and progress services: what a recording backend sees and answers,
// and what a headless run answers.
#include "platform/AppInfo.h"
#include "platform/MessageService.h"
#include "platform/NestedEventLoops.h"
#include "platform/ProgressService.h"

#include "support/TestDataRoot.h"

#include <string>
#include <vector>

using MessageService::Buttons;
using MessageService::Icon;

namespace {

const struct {
    Buttons ButtonSet;
    int32_t Answer;
} kDefaultAnswers[] = {
    {Buttons::OK, MessageService::Ok},
    {Buttons::OKCancel, MessageService::Ok},
    {Buttons::YesNo, MessageService::Yes},
    {Buttons::YesNoCancel, MessageService::Yes},
    {Buttons::RetryCancel, MessageService::Cancel},
    {Buttons::AbortRetryIgnore, MessageService::Abort},
};

MessageService::Choice ThreeItems(int32_t suggested) {
    MessageService::Choice choice;
    choice.Prompt = "Choose a database";
    choice.Items = {"Station A", "Station B", "Station C"};
    choice.Suggested = suggested;
    return choice;
}

} // namespace

class MessageServiceTest : public PlatformTest {};

TEST_F(MessageServiceTest, ShowIsRecordedWithTheProgramTitle) {
    MessageService::Show("Settings saved", Buttons::OK, Icon::Information);
    MessageService::Show("Quit?", Buttons::YesNo, Icon::Question, "Own title");
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[0].Text, "Settings saved");
    EXPECT_EQ(Messages.Messages[0].Title, AppInfo::Title());
    EXPECT_EQ(Messages.Messages[0].IconKind, Icon::Information);
    EXPECT_EQ(Messages.Messages[0].ButtonSet, Buttons::OK);
    EXPECT_EQ(Messages.Messages[1].Title, "Own title");
    EXPECT_EQ(Messages.Messages[1].IconKind, Icon::Question);
    EXPECT_EQ(Messages.Messages[1].ButtonSet, Buttons::YesNo);
}

TEST_F(MessageServiceTest, ShowAnswersFromTheQueueFrontFirstThenDefaults) {
    Messages.ShowAnswers = {MessageService::No, MessageService::Cancel};
    EXPECT_EQ(MessageService::Show("1", Buttons::YesNo, Icon::Question), MessageService::No);
    EXPECT_EQ(MessageService::Show("2", Buttons::OKCancel, Icon::None), MessageService::Cancel);
    for (const auto& c : kDefaultAnswers) {
        EXPECT_EQ(MessageService::Show("default", c.ButtonSet, Icon::None), c.Answer);
        EXPECT_EQ(MessageService::DefaultAnswer(c.ButtonSet), c.Answer);
    }
    EXPECT_EQ(Messages.Messages.size(), 2u + std::size(kDefaultAnswers));
}

TEST_F(MessageServiceTest, ChooseIsRecordedAndAnswered) {
    Messages.ChooseAnswers = {2, -1};
    EXPECT_EQ(MessageService::Choose(ThreeItems(0)), 2);
    EXPECT_EQ(MessageService::Choose(ThreeItems(0)), -1);
    EXPECT_EQ(MessageService::Choose(ThreeItems(1)), 1);  // queue empty: the suggested item
    EXPECT_EQ(MessageService::Choose(ThreeItems(3)), -1); // a suggestion that is no item
    ASSERT_EQ(Messages.Choices.size(), 4u);
    EXPECT_EQ(Messages.Choices[0].Title, AppInfo::Title());
    EXPECT_EQ(Messages.Choices[0].Prompt, "Choose a database");
    EXPECT_EQ(Messages.Choices[0].Items.size(), 3u);
}

TEST_F(MessageServiceTest, InputIsRecordedAndAnswered) {
    Messages.InputAnswers = {"Station 7"};
    std::string text = "proposed";
    EXPECT_TRUE(MessageService::Input("Name", "Enter the name", text));
    EXPECT_EQ(text, "Station 7");
    text = "kept";
    EXPECT_FALSE(MessageService::Input("", "Again", text)); // queue empty: cancelled
    EXPECT_EQ(text, "kept");
    ASSERT_EQ(Messages.Inputs.size(), 2u);
    EXPECT_EQ(Messages.Inputs[0].Title, "Name");
    EXPECT_EQ(Messages.Inputs[0].Prompt, "Enter the name");
    EXPECT_EQ(Messages.Inputs[0].Proposed, "proposed");
    EXPECT_EQ(Messages.Inputs[1].Title, AppInfo::Title());
}

TEST_F(MessageServiceTest, HeadlessWritesToStderrAndGivesTheDefaults) {
    MessageService::SetBackend(nullptr);
    for (const auto& c : kDefaultAnswers) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageService::Show("Cannot open caf\xE9", c.ButtonSet, Icon::Stop), c.Answer);
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_NE(written.find(AppInfo::Title()), std::string::npos) << written;
        EXPECT_NE(written.find("Cannot open caf\xC3\xA9"), std::string::npos)
            << written; // UTF-8 on the terminal
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageService::Choose(ThreeItems(2)), 2);
    EXPECT_EQ(MessageService::Choose(ThreeItems(-1)), -1);
    std::string text = "x";
    EXPECT_FALSE(MessageService::Input("T", "Prompt", text));
    EXPECT_EQ(text, "x");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Choose a database"), std::string::npos);
    EXPECT_TRUE(Messages.Messages.empty());
}

TEST_F(MessageServiceTest, ANoticeWaitsForNobodyAndStandsOneAtATimePerCause) {
    EXPECT_TRUE(MessageService::Notice("The slave port is in use", Icon::Exclamation, "slave port"));
    EXPECT_FALSE(MessageService::Notice("The slave port is still in use", Icon::Exclamation, "slave port"));
    EXPECT_TRUE(MessageService::Notice("No serial profile", Icon::Information, "serial", "Own title"));
    ASSERT_EQ(Messages.Messages.size(), 2u);
    const MessageService::Message& first = Messages.Messages[0];
    EXPECT_FALSE(first.Modal);
    EXPECT_EQ(first.Text, "The slave port is in use");
    EXPECT_EQ(first.Cause, "slave port");
    EXPECT_EQ(first.Title, AppInfo::Title());
    EXPECT_EQ(first.IconKind, Icon::Exclamation);
    EXPECT_EQ(first.ButtonSet, Buttons::OK);
    EXPECT_EQ(Messages.Messages[1].Title, "Own title");
    EXPECT_TRUE(MessageService::NoticeStanding("slave port"));

    // Closed by the user, the cause may be shown again.
    MessageService::NoticeClosed("slave port");
    EXPECT_FALSE(MessageService::NoticeStanding("slave port"));
    EXPECT_TRUE(MessageService::Notice("The slave port is still in use", Icon::Exclamation, "slave port"));
    EXPECT_EQ(Messages.Messages.size(), 3u);
    EXPECT_EQ(MessageService::LastShownText(), "The slave port is still in use");
}

TEST_F(MessageServiceTest, NoMoreNoticesStandThanTheBound) {
    const std::size_t offered = MessageService::MostStandingNotices + 3;
    testing::internal::CaptureStderr();
    for (std::size_t n = 0; n < offered; ++n) {
        MessageService::Notice("Problem " + std::to_string(n), Icon::Exclamation,
                               "cause " + std::to_string(n));
    }
    const std::string written = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Messages.Messages.size(), MessageService::MostStandingNotices);
    // Those beyond the bound go where an operator reading the output can see them.
    EXPECT_NE(written.find("Problem " + std::to_string(offered - 1)), std::string::npos) << written;
    Messages.CloseNotices();
    EXPECT_TRUE(MessageService::Notice("Problem again", Icon::Exclamation, "cause 0"));
}

TEST_F(MessageServiceTest, HeadlessANoticeGoesToStderr) {
    MessageService::SetBackend(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(MessageService::Notice("Link lost", Icon::Exclamation, "link"));
    EXPECT_TRUE(MessageService::Notice("Link lost again", Icon::Exclamation, "link"));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Link lost\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Link lost again"), std::string::npos) << written;
    EXPECT_TRUE(Messages.Messages.empty());
}

// Inside a handler of outside input nobody is there to answer: a box is shown as a notice, a
// question, a choice and an input get what a headless run gets, and the test's answers queued
// for the user stay for the user.
TEST_F(MessageServiceTest, InsideAnUnattendedHandlerNothingWaitsForAnAnswer) {
    Messages.ShowAnswers = {MessageService::No};
    Messages.ChooseAnswers = {0};
    Messages.InputAnswers = {"typed"};
    testing::internal::CaptureStderr();
    {
        const MessageService::UnattendedScope unattended;
        EXPECT_TRUE(MessageService::Unattended());
        EXPECT_EQ(MessageService::Show("Port in use", Buttons::OK, Icon::Exclamation), MessageService::Ok);
        for (const auto& c : kDefaultAnswers) {
            if (c.ButtonSet != Buttons::OK) {
                EXPECT_EQ(MessageService::Show("Go on?", c.ButtonSet, Icon::Question), c.Answer);
            }
        }
        EXPECT_EQ(MessageService::Choose(ThreeItems(2)), 2);
        std::string text = "proposed";
        EXPECT_FALSE(MessageService::Input("Name", "Enter the name", text));
        EXPECT_EQ(text, "proposed");
    }
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Go on?"), std::string::npos) << written;
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_FALSE(Messages.Messages[0].Modal);
    EXPECT_EQ(Messages.Messages[0].Text, "Port in use");
    EXPECT_TRUE(Messages.Choices.empty());
    EXPECT_TRUE(Messages.Inputs.empty());

    // The same box again stands as one notice; after the handler, boxes wait for the user.
    {
        const MessageService::UnattendedScope unattended;
        MessageService::Show("Port in use", Buttons::OK, Icon::Exclamation);
    }
    EXPECT_FALSE(MessageService::Unattended());
    EXPECT_EQ(MessageService::Show("Quit?", Buttons::YesNo, Icon::Question), MessageService::No);
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_TRUE(Messages.Messages[1].Modal);
}

// A nested loop run inside a handler (a wait, a box of the user's own) handles the user's input:
// a box there waits for the user, while a handler of outside input inside it is unattended again.
TEST_F(MessageServiceTest, ANestedLoopInsideAnUnattendedHandlerServesTheUser) {
    const MessageService::UnattendedScope peer;
    {
        const NestedEventLoops::Scope loop;
        EXPECT_FALSE(MessageService::Unattended());
        MessageService::Show("The user's own", Buttons::OK, Icon::Information);
        {
            const MessageService::UnattendedScope timer;
            MessageService::Show("A timer's", Buttons::OK, Icon::Information);
        }
    }
    MessageService::Show("The peer's", Buttons::OK, Icon::Information);
    ASSERT_EQ(Messages.Messages.size(), 3u);
    EXPECT_TRUE(Messages.Messages[0].Modal);
    EXPECT_FALSE(Messages.Messages[1].Modal);
    EXPECT_FALSE(Messages.Messages[2].Modal);
}

TEST_F(MessageServiceTest, ResetDetachesTheBackend) {
    MessageService::ResetForTests();
    testing::internal::CaptureStderr();
    MessageService::Show("after reset", Buttons::OK, Icon::None);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Messages.Messages.empty());
}

class ProgressServiceTest : public PlatformTest {};

TEST_F(ProgressServiceTest, RecordingBackendSeesEveryCall) {
    ProgressService::Begin("Copying v4 settings", 3);
    ProgressService::Step(1);
    ProgressService::Step(3);
    ProgressService::End();
    ProgressService::StatusNote("Logging out of Directory");
    EXPECT_EQ(Progress.Captions, std::vector<std::string>{"Copying v4 settings"});
    EXPECT_EQ(Progress.Maximums, std::vector<int64_t>{3});
    EXPECT_EQ(Progress.Steps, (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(Progress.Ended, 1);
    EXPECT_EQ(Progress.Notes, std::vector<std::string>{"Logging out of Directory"});
}

TEST_F(ProgressServiceTest, HeadlessAndAfterResetNothingIsShown) {
    ProgressService::SetBackend(nullptr);
    testing::internal::CaptureStderr();
    ProgressService::Begin("x", 1);
    ProgressService::Step(1);
    ProgressService::End();
    ProgressService::StatusNote("note");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ProgressService::SetBackend(&Progress);
    ProgressService::ResetForTests();
    ProgressService::StatusNote("note");
    EXPECT_TRUE(Progress.Captions.empty());
    EXPECT_TRUE(Progress.Notes.empty());
}
