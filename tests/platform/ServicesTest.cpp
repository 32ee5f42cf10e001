// Tests of the message and progress services: what a recording backend sees and answers,
// and what a headless run answers.
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/NestedEventLoops.h"
#include "platform/ProgressService.h"

#include "support/TestDataRoot.h"

#include <gmock/gmock.h>

#include <set>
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

// A notice that stands says something new in its place (a write that failed goes on again), in
// its own box or in its line of the summary; one the operator closed is not shown again for it.
TEST_F(MessageServiceTest, ANoticeThatStandsSaysSomethingNewInItsPlaceAndAClosedOneIsNotShownAgain) {
    EXPECT_FALSE(MessageService::UpdateNotice("Written again", Icon::Information, "log writes"));
    EXPECT_TRUE(Messages.Messages.empty());
    ASSERT_TRUE(MessageService::Notice("The log cannot be written", Icon::Exclamation, "log writes"));
    EXPECT_TRUE(MessageService::UpdateNotice("Written again", Icon::Information, "log writes"));
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[1].Cause, "log writes");
    EXPECT_EQ(Messages.Messages[1].Text, "Written again");
    EXPECT_EQ(Messages.Messages[1].IconKind, Icon::Information);
    EXPECT_FALSE(Messages.Messages[1].Modal);
    EXPECT_TRUE(MessageService::NoticeStanding("log writes"));
    MessageService::NoticeClosed("log writes");
    EXPECT_FALSE(MessageService::UpdateNotice("Failing again", Icon::Exclamation, "log writes"));
    EXPECT_EQ(Messages.Messages.size(), 2u);

    // Beyond the bound the notice is a line of the summary, which says the new words in its place.
    for (std::size_t n = 0; n < MessageService::MostStandingNotices; ++n) {
        ASSERT_TRUE(MessageService::Notice("Problem " + std::to_string(n), Icon::Exclamation,
                                           "cause " + std::to_string(n)));
    }
    ASSERT_TRUE(MessageService::Notice("The log cannot be written", Icon::Exclamation, "log writes"));
    EXPECT_TRUE(MessageService::UpdateNotice("Written again", Icon::Information, "log writes"));
    const MessageService::Message& summary = Messages.Messages.back();
    EXPECT_EQ(summary.Cause, MessageService::SummaryCause);
    EXPECT_THAT(summary.Text, ::testing::HasSubstr("Written again"));
    EXPECT_THAT(summary.Text, ::testing::Not(::testing::HasSubstr("The log cannot be written")));
}

// Twelve splits whose working folders cannot take the day's log, then an audio output that
// fails to open: the first ten stand as notices of their own, the rest share one summary that
// shows each with its time, newest first, and no further window opens for them.
TEST_F(MessageServiceTest, BeyondTheBoundEveryNoticeReachesTheOperatorInOneSummary) {
    SetNowLocal(2026, 12, 16, 6, 0, 0);
    testing::internal::CaptureStderr();
    for (int split = 1; split <= 12; ++split) {
        const std::string number = std::to_string(split);
        EXPECT_TRUE(MessageService::Notice("The working folder cannot take the log of split " + number,
                                           Icon::Exclamation, "split " + number, "Split " + number))
            << split;
        Clock::Advance(1.0);
    }
    EXPECT_TRUE(MessageService::Notice("Output 2 cannot be opened: its players go on without sound",
                                       Icon::Information, "output 2"));
    const std::string written = testing::internal::GetCapturedStderr();

    std::set<std::string> windows;
    for (std::size_t n = 0; n < Messages.Messages.size(); ++n) {
        const MessageService::Message& message = Messages.Messages[n];
        EXPECT_FALSE(message.Modal);
        EXPECT_EQ(message.Cause, n < MessageService::MostStandingNotices
                                     ? "split " + std::to_string(n + 1)
                                     : std::string(MessageService::SummaryCause));
        windows.insert(message.Cause);
    }
    EXPECT_EQ(windows.size(), MessageService::MostStandingNotices + 1);
    const MessageService::Message& summary = Messages.Messages.back();
    EXPECT_EQ(summary.IconKind, Icon::Exclamation); // the weightiest it lists
    EXPECT_EQ(summary.Title, AppInfo::Title());
    const std::size_t heading = summary.Text.find("3 further messages");
    const std::size_t audio =
        summary.Text.find("06:00:12  Output 2 cannot be opened: its players go on without sound");
    const std::size_t split12 =
        summary.Text.find("06:00:11  Split 12: The working folder cannot take the log of split 12");
    const std::size_t split11 =
        summary.Text.find("06:00:10  Split 11: The working folder cannot take the log of split 11");
    EXPECT_NE(heading, std::string::npos) << summary.Text;
    EXPECT_NE(split11, std::string::npos) << summary.Text;
    EXPECT_TRUE(heading < audio && audio < split12 && split12 < split11) << summary.Text;
    // Still where an operator reading the output can see them.
    EXPECT_NE(written.find("without sound"), std::string::npos) << written;

    // A cause in the summary stands as one that has a notice of its own.
    EXPECT_TRUE(MessageService::NoticeStanding("split 11"));
    EXPECT_FALSE(MessageService::Notice("Again", Icon::Exclamation, "split 11"));
    EXPECT_FALSE(MessageService::Notice("Again", Icon::Exclamation, "split 1"));

    // The summary says what closing it does, and closing it does that: the ten notices of their
    // own close with it, and every cause shows again when raised again, in a notice of its own.
    EXPECT_THAT(summary.Text,
                ::testing::EndsWith("\n\nClosing this message closes every message on screen."));
    const std::size_t shown = Messages.Messages.size();
    MessageService::NoticeClosed(MessageService::SummaryCause);
    std::set<std::string> closed(Messages.ClosedNotices.begin(), Messages.ClosedNotices.end());
    EXPECT_EQ(closed.size(), Messages.ClosedNotices.size());
    for (int split = 1; split <= 12; ++split) {
        const std::string cause = "split " + std::to_string(split);
        EXPECT_FALSE(MessageService::NoticeStanding(cause)) << cause;
        EXPECT_EQ(closed.count(cause), split <= 10 ? 1u : 0u) << cause;
    }
    EXPECT_TRUE(MessageService::Notice("Split 11 again", Icon::Exclamation, "split 11"));
    ASSERT_EQ(Messages.Messages.size(), shown + 1);
    EXPECT_EQ(Messages.Messages.back().Cause, "split 11");
    EXPECT_TRUE(MessageService::Notice("Problem again", Icon::Exclamation, "split 1"));
    EXPECT_EQ(Messages.Messages.back().Cause, "split 1");
}

// However many causes a peer finds, the summary lists the newest and counts the rest, whose
// causes may then be shown again.
TEST_F(MessageServiceTest, TheSummaryListsTheNewestNoticesAndCountsTheEarlierOnes) {
    const std::size_t beyond = MessageService::MostNoticesListed + 3;
    testing::internal::CaptureStderr();
    for (std::size_t n = 0; n < MessageService::MostStandingNotices + beyond; ++n) {
        // Stops among warnings: the summary's icon is the weightiest it lists.
        const Icon icon = n % 2 == 0 ? Icon::Stop : Icon::Exclamation;
        EXPECT_TRUE(
            MessageService::Notice("Problem " + std::to_string(n) + ".", icon, "cause " + std::to_string(n)));
    }
    const std::string written = testing::internal::GetCapturedStderr();
    const std::string& text = Messages.Messages.back().Text;
    EXPECT_THAT(text, ::testing::HasSubstr(std::to_string(beyond) + " further messages"));
    EXPECT_THAT(text, ::testing::HasSubstr("... and 3 earlier ones"));
    const std::size_t first = MessageService::MostStandingNotices;
    for (std::size_t n = first; n < first + beyond; ++n) {
        const std::string problem = "Problem " + std::to_string(n) + ".";
        EXPECT_NE(written.find(problem), std::string::npos) << problem;
        const bool listed = n >= first + 3;
        EXPECT_EQ(text.find(problem) != std::string::npos, listed) << problem << "\n" << text;
        EXPECT_EQ(MessageService::NoticeStanding("cause " + std::to_string(n)), listed) << n;
    }
    EXPECT_EQ(Messages.Messages.back().IconKind, Icon::Stop);

    // Closed, the summary starts again from nothing (the notices on screen closed with it): the
    // next notice beyond the bound is the only one it counts.
    MessageService::NoticeClosed(MessageService::SummaryCause);
    for (std::size_t n = 0; n < MessageService::MostStandingNotices; ++n) {
        EXPECT_TRUE(MessageService::Notice("Standing " + std::to_string(n) + ".", Icon::Information,
                                           "standing " + std::to_string(n)));
        EXPECT_EQ(Messages.Messages.back().Cause, "standing " + std::to_string(n));
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(MessageService::Notice("Problem after.", Icon::Information, "after"));
    testing::internal::GetCapturedStderr();
    const std::string& after = Messages.Messages.back().Text;
    EXPECT_THAT(after, ::testing::HasSubstr("1 further message came"));
    EXPECT_THAT(after, ::testing::Not(::testing::HasSubstr("earlier")));
    EXPECT_EQ(Messages.Messages.back().IconKind, Icon::Information);
}

// A notice of many lines (the start-up's list of breaks that did not air) keeps each line a
// line of its own in the summary; its blank lines close up, so the notices stand apart by the
// blank line between them.
TEST_F(MessageServiceTest, TheSummaryKeepsEachLineOfANoticeALine) {
    SetNowLocal(2026, 12, 16, 6, 0, 0);
    testing::internal::CaptureStderr();
    for (std::size_t n = 0; n < MessageService::MostStandingNotices; ++n) {
        MessageService::Notice("Problem " + std::to_string(n) + ".", Icon::Exclamation,
                               "cause " + std::to_string(n));
    }
    MessageService::Notice("3 breaks of today before this start did not air whole:\r\n"
                           "05:00 did not air: split 1: items 1-3 of 3 \n"
                           "05:30 cut short, not aired: split 2: item 3 of 3\n\n\n"
                           "The application log names every item that did not air.",
                           Icon::Exclamation, "breaks");
    MessageService::Notice("There was a problem writing the log, and the error message was:\n\nNo space left",
                           Icon::Exclamation, "log");
    testing::internal::GetCapturedStderr();
    const std::string& text = Messages.Messages.back().Text;
    EXPECT_THAT(text,
                ::testing::HasSubstr("\n\n06:00:00  There was a problem writing the log, and the error "
                                     "message was:\nNo space left\n\n"
                                     "06:00:00  3 breaks of today before this start did not air whole:\n"
                                     "05:00 did not air: split 1: items 1-3 of 3\n"
                                     "05:30 cut short, not aired: split 2: item 3 of 3\n"
                                     "The application log names every item that did not air.\n\n"))
        << text;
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

// Nobody is there to read the question: the answer is the one its caller made the default,
// as Enter would give it, unless that is no button of the box or Retry.
TEST_F(MessageServiceTest, InsideAnUnattendedHandlerAQuestionGetsTheDefaultItsCallerSet) {
    const struct {
        Buttons ButtonSet;
        int32_t CallersDefault;
        int32_t Answer;
    } cases[] = {
        {Buttons::YesNo, MessageService::No, MessageService::No},
        {Buttons::YesNoCancel, MessageService::Cancel, MessageService::Cancel},
        {Buttons::YesNoCancel, MessageService::No, MessageService::No},
        {Buttons::OKCancel, MessageService::Cancel, MessageService::Cancel},
        {Buttons::AbortRetryIgnore, MessageService::Ignore, MessageService::Ignore},
        {Buttons::YesNo, 0, MessageService::Yes},
        {Buttons::YesNo, MessageService::Cancel, MessageService::Yes}, // not one of its buttons
        {Buttons::RetryCancel, MessageService::Retry, MessageService::Cancel},
        {Buttons::AbortRetryIgnore, MessageService::Retry, MessageService::Abort},
    };
    Messages.ShowAnswers = {MessageService::Yes};
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        const MessageService::UnattendedScope unattended;
        EXPECT_EQ(MessageService::Show("Go on?", c.ButtonSet, Icon::Question, "", c.CallersDefault), c.Answer)
            << static_cast<int>(c.ButtonSet) << " " << c.CallersDefault;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_EQ(Messages.ShowAnswers.size(), 1u); // the user's answer stays for the user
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
