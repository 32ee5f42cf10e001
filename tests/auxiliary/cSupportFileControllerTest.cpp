// The support-file window's rules against a recording generator: the checks, the order of the
// hand-over, the create loop, the upload offer and its table, the events and the busy rules.
#include "auxiliary/cSupportFileController.h"

#include "RecordingGenerator.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cHeldRecords.h"
#include "platform/BackgroundWriter.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "playout/Playout.h"
#include "support/CoordinatorTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using MessageService::Icon;

// Compared whole with the controller's message, so a change of one character on either side fails
// the reason test.
const std::string kReasonMessage = "You must give a reason for this sending this Support File";
// The ending that four of the five upload refusals share; the upload table adds it to each of
// those texts.
const std::string kClosing = "\n\nFor more information, please contact Quillmarsh Technical Support\n\n"
                             "You will now be able to save the file to your local system";

// Each test starts with a loaded form, a filled-in reason and the Support ID 7, so the checks at
// the start of a make pass unless the test changes a field.
class cSupportFileControllerTest : public CoordinatorTest {
protected:
    // The fields are set after Form_Load, so they hold these values whatever the load puts there.
    void SetUp() override {
        CoordinatorTest::SetUp();
        Controller = std::make_unique<cSupportFileController>(Generator);
        Controller->Form_Load();
        Controller->SetReason("The second split stopped");
        Controller->SetSupportID("7");
    }

    // The controller goes before the base class clears up, and the shared playout object is
    // dropped so that one test's playout folder does not reach the next.
    void TearDown() override {
        Controller.reset();
        PlayoutSystem.reset();
        CoordinatorTest::TearDown();
    }

    // Only the texts, in the order shown, so that one comparison covers wording, order and number
    // of messages.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& message : Messages.Messages) {
            texts.push_back(message.Text);
        }
        return texts;
    }

    // Declared before the controller that is built on it, because members are destroyed in reverse
    // order and the generator must outlive the controller.
    RecordingGenerator Generator;
    std::unique_ptr<cSupportFileController> Controller;
};

TEST_F(cSupportFileControllerTest, AMissingReasonIsRefusedAndFocused) {
    // Empty, blanks only, the placeholder itself, and a prompt in capitals with words on both
    // sides. The last is refused although the whole text is no bare prompt, so comparing the
    // entire reason with the placeholder is not enough.
    const std::string reasons[] = {"", "   ", cSupportFileController::kReasonPlaceholder,
                                   "see <ENTER THE REASON YOU ARE SENDING THIS FILE TO QUILLMARSH> here"};
    for (const std::string& reason : reasons) {
        Messages.Messages.clear();
        Controller->SetReason(reason);
        cSupportFileController::Focus focus = cSupportFileController::Focus::None;
        // The focus request is read inside the notification, as the window would read it, rather
        // than after the click has returned.
        Controller->Changed = [&] { focus = Controller->Current().FocusRequest; };
        Controller->cmdMakeFile_Click();
        ASSERT_EQ(Messages.Messages.size(), 1u) << reason;
        EXPECT_EQ(Messages.Messages[0].Text, kReasonMessage);
        EXPECT_EQ(Messages.Messages[0].IconKind, Icon::Exclamation);
        EXPECT_EQ(focus, cSupportFileController::Focus::Reason);
    }
    // The calls are not cleared between the rounds, so this covers all four reasons: the check
    // comes before the generator is touched at all.
    EXPECT_TRUE(Generator.Calls.empty());
}

TEST_F(cSupportFileControllerTest, ABlankSupportIDAsksWithNoAsTheDefault) {
    Controller->SetSupportID("   ");
    // ShowAnswers holds the replies to the message boxes in the order they come up; this one
    // answers the Support ID question.
    Messages.ShowAnswers = {MessageService::No};
    cSupportFileController::Focus focus = cSupportFileController::Focus::None;
    Controller->Changed = [&] {
        // Only a real request is kept, so a later notification that carries None does not wipe out
        // the one being tested.
        if (Controller->Current().FocusRequest != cSupportFileController::Focus::None) {
            focus = Controller->Current().FocusRequest;
        }
    };
    Controller->cmdMakeFile_Click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    const auto& question = Messages.Messages[0];
    // A search from the end limited to position 0 is a test for "starts with". The text is checked
    // in two pieces, and the address between them is left out of the comparison.
    EXPECT_EQ(
        question.Text.rfind("You should enter a Support ID from Quillmarsh Technical Support before you "
                            "create this Support File.\nIf you do not have one, you should email ",
                            0),
        0u);
    EXPECT_NE(
        question.Text.find(" and you will recieve a code by automated reply.\n\nDo you want to continue?"),
        std::string::npos);
    EXPECT_EQ(question.ButtonSet, MessageService::Buttons::YesNo);
    EXPECT_EQ(question.IconKind, Icon::Question);
    EXPECT_EQ(question.DefaultButton, MessageService::No);
    EXPECT_EQ(focus, cSupportFileController::Focus::SupportID);
    EXPECT_TRUE(Generator.Calls.empty());

    // Yes goes on without a tag.
    Messages.ShowAnswers = {MessageService::Yes, MessageService::No};
    Controller->cmdMakeFile_Click();
    // The tag is first cleared with an empty value and set only if there is an ID, so a blank ID
    // leaves the clearing call alone.
    EXPECT_EQ(std::count(Generator.Calls.begin(), Generator.Calls.end(), "SupportTag "), 1);
    EXPECT_EQ(std::count_if(Generator.Calls.begin(), Generator.Calls.end(),
                            [](const std::string& call) { return call.rfind("SupportTag [", 0) == 0; }),
              0);
}

TEST_F(cSupportFileControllerTest, TheIDGoesIntoTheTagUntrimmed) {
    // Blanks count only in deciding whether there is an ID: " 12 " keeps both of its spaces
    // between TWL and the bracket, while two blanks give no tag at all.
    EXPECT_EQ(cSupportFileController::SupportTag(" 12 "), "[TWL 12 ]");
    EXPECT_EQ(cSupportFileController::SupportTag("  "), "");
    Controller->SetSupportID(" 12 ");
    Messages.ShowAnswers = {MessageService::No};
    Controller->cmdMakeFile_Click();
    // From returns the calls from the first match to the end, so index 0 is the call that clears
    // the tag and index 1 the one that sets it.
    EXPECT_EQ(Generator.From("SupportTag")[1], "SupportTag [TWL 12 ]");
}

TEST_F(cSupportFileControllerTest, HandsOverInOrderAndAlwaysFinishes) {
    // Split 2 gets no log for the day before, and the expected list has none for it: only files
    // that exist are handed over.
    ConfigureSplits(2);
    WriteLog(1, kDay - 1, Line(3600, "1001"));
    WriteLog(1, kDay, Line(3600, "1001"));
    WriteLog(2, kDay, Line(3600, "1002"));
    LoadProfile();
    // Written empty on purpose: a working log without content is still handed over.
    WriteFile(WorkingLog(1, kDay - 1), "");
    WriteFile("src2/" + LogName(kDay, "rec"), "played\r\n");
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), Tools45_Common::AppLogDaily));
    WriteFile("AppLogs/2026-12-13.log", "yesterday\r\n");
    WriteFile("AppLogs/2026-12-14.log", "today\r\n");
    // The playout logs are found through this shared object, so it must exist before the make.
    PlayoutSystem = std::make_shared<Playout>();
    const std::string playoutLogs = PlayoutSystem->DataFolder(Playout::LogsKind);
    ASSERT_FALSE(playoutLogs.empty());
    // WriteFile takes a path below the test root, so the root and its slash are cut off: with a
    // root of 6 characters the relative part starts at position 7.
    WriteFile(playoutLogs.substr(Root().size() + 1) + "/playout.log", "p\r\n");

    Controller->SetDates(kDay - 1, kDay);
    Messages.ShowAnswers = {MessageService::Yes};
    Controller->cmdMakeFile_Click();

    // The whole sequence is compared, so order counts: the tag is cleared before it is set, the
    // key and files come before Create, and the file name is read before the upload. "Split 1"
    // goes with the upload although two splits are configured. Nothing is saved after a successful
    // upload, and Finish ends the run.
    const std::vector<std::string> expected = {
        "LineBreak \\r\\n",
        "cfgfilesection lumoranetv3",
        "Initialise",
        "Begin",
        "SupportTag ",
        "SupportTag [TWL7]",
        "Title " + AppInfo::ProductName() + " v" + std::to_string(AppInfo::VersionMajor()) + "." +
            std::to_string(AppInfo::VersionMinor()) + "." + std::to_string(AppInfo::VersionRevision()) +
            " Support File",
        "Reason The second split stopped",
        "AddRegistryKey HKLM SOFTWARE\\Tarnwell",
        "AddFile " + Path("AppLogs") + "/2026-12-13.log",
        "AddFile " + Path("AppLogs") + "/2026-12-14.log",
        "AddFile " + Path(SourceLog(1, kDay - 1)),
        "AddFile " + Path(WorkingLog(1, kDay - 1)),
        "AddFile " + Path(SourceLog(1, kDay)),
        "AddFile " + Path(WorkingLog(1, kDay)),
        "AddFile " + Path(SourceLog(2, kDay)),
        "AddFile " + Path(WorkingLog(2, kDay)),
        "AddFile " + Path("src2/" + LogName(kDay, "rec")),
        "AddFile " + playoutLogs + "/playout.log",
        "Create True",
        "SupportFileName",
        "Upload made.zip Split 1",
        "Finish",
    };
    EXPECT_EQ(Generator.Calls, expected);

    // A start after the end adds no log files, but still the key and the playout files.
    Generator.Calls.clear();
    // The application logs drop out too, since they are chosen by the same dates as the split
    // logs.
    Controller->SetDates(kDay, kDay - 1);
    Messages.ShowAnswers = {MessageService::No};
    Controller->cmdMakeFile_Click();
    const std::vector<std::string> reversed = {"AddRegistryKey HKLM SOFTWARE\\Tarnwell",
                                               "AddFile " + playoutLogs + "/playout.log", "Create True",
                                               "Save", "Finish"};
    // Comparing from the registry key on leaves out the set-up calls, which the first make has
    // already checked.
    EXPECT_EQ(Generator.From("AddRegistryKey"), reversed);

    // With the box unticked the dates are not used.
    Generator.Calls.clear();
    // The dates are put back in the right order, so the missing log files can only be due to the
    // unticked box.
    Controller->SetDates(kDay - 1, kDay);
    Controller->chkAppLogFiles_Click(false);
    Messages.ShowAnswers = {MessageService::No};
    Controller->cmdMakeFile_Click();
    EXPECT_EQ(Generator.From("AddRegistryKey"), reversed);
}

// What the writers beside the playout thread still hold is in the files the make takes: a disk
// that does not answer holds up the make, not the window's events, which turn while it waits.
TEST_F(cSupportFileControllerTest, TheFilesTakenHoldWhatTheWritersBesideHeldTheEventsTurningMeanwhile) {
    ConfigureSplits(1);
    WriteLog(1, kDay, Line(3600, "1001"));
    LoadProfile();
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), Tools45_Common::AppLogDaily));
    const std::string reconcile = Path("src1/" + LogName(kDay, "rec"));
    // The file starts empty, so whatever the make finds in it must have come from the held record.
    WriteFile("src1/" + LogName(kDay, "rec"), "");
    // The hold is set before either line is written, so both are still waiting in memory when the
    // make begins.
    BackgroundWriter::HoldAllForTests(true);
    cHeldRecords records("the reconcile file of split 1");
    // The path is captured by value because the append may run later on the writer's side.
    records.Write(reconcile, "played",
                  [reconcile] { return GeneralHelper::AppendLineToFile(reconcile, false, "played"); });
    Tools45_Common::WriteAppLog("Test", "the last line");
    int32_t pumped = 0;
    Controller->ProcessEvents = [&pumped] {
        // The writers are released only from here, on the third turn of the events. A make that
        // waited without letting events run would never see them let go.
        if (++pumped == 3) {
            BackgroundWriter::HoldAllForTests(false);
        }
    };
    std::string taken;
    std::string appLog;
    // Both files are read during Create, the moment the generator takes them; reading after the
    // click would also pass if the lines arrived too late.
    Generator.DuringCreate = [&](ISupportFileGeneratorEvents&) {
        FileHelper::ReadWholeFile(reconcile, taken);
        FileHelper::ReadWholeFile(Path("AppLogs/2026-12-14.log"), appLog);
    };
    Controller->SetDates(kDay, kDay);
    Messages.ShowAnswers = {MessageService::No};
    Controller->cmdMakeFile_Click();

    EXPECT_GE(pumped, 3);
    // The record was "played"; the line end comes from AppendLineToFile.
    EXPECT_EQ(taken, "played\r\n");
    EXPECT_NE(appLog.find("Test:the last line"), std::string::npos) << appLog;
    EXPECT_NE(std::find(Generator.Calls.begin(), Generator.Calls.end(), "AddFile " + reconcile),
              Generator.Calls.end());
}

TEST_F(cSupportFileControllerTest, TheCreateLoopAsksForPersonalDetails) {
    // A result of 1 means personal details are needed: the controller asks for them and creates
    // again. Here 1, details given, 1, details given, 0 makes three Create calls with two edits
    // between them.
    Generator.CreateResults = {1, 1, 0};
    Generator.DetailsAnswers = {true, true};
    Messages.ShowAnswers = {MessageService::No};
    Controller->cmdMakeFile_Click();
    EXPECT_EQ(Generator.From("Create"),
              (std::vector<std::string>{"Create True", "EditPersonalDetails", "Create True",
                                        "EditPersonalDetails", "Create True", "Save", "Finish"}));

    // Cancelled: no offer, no save, no message, and the window is idle again.
    Generator.Calls.clear();
    Messages.Messages.clear();
    // Both details answers were used up by the first make, so this edit counts as cancelled and
    // Create is not tried again.
    Generator.CreateResults = {1};
    Controller->cmdMakeFile_Click();
    EXPECT_EQ(Generator.From("Create"),
              (std::vector<std::string>{"Create True", "EditPersonalDetails", "Finish"}));
    EXPECT_TRUE(Messages.Messages.empty());
    EXPECT_FALSE(Controller->IsGenerating());
    EXPECT_TRUE(Controller->Current().MakeEnabled);
    EXPECT_FALSE(Controller->Current().StatusVisible);
}

TEST_F(cSupportFileControllerTest, AFailedCreateIsReportedOnce) {
    // No error event comes with this result, so the controller has to report the failure itself
    // with its general text.
    Generator.CreateResults = {2};
    Controller->cmdMakeFile_Click();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Support File could not be created"});

    Messages.Messages.clear();
    Generator.CreateResults = {2};
    // Now the event has already told the user the cause, and the same result must not add the
    // general message after it.
    Generator.DuringCreate = [](ISupportFileGeneratorEvents& events) {
        events.CreateStarted();
        events.CreateError(0, "the disk is full");
    };
    Controller->cmdMakeFile_Click();
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"There was a problem creating the Support File - the disk is full"});
    EXPECT_EQ(Messages.Messages[0].IconKind, Icon::Exclamation);
    EXPECT_EQ(Generator.Calls.back(), "Finish");
}

TEST_F(cSupportFileControllerTest, TheUploadTable) {
    // One row is one make: the upload results in turn, the answers to the personal details window,
    // and what the user and the generator should then see.
    struct Case {
        std::vector<int32_t> Results;
        std::vector<bool> Details;
        std::vector<std::string> Messages; // after the offer
        std::vector<std::string> Calls;    // from the first upload on
    };
    const std::string offline =
        "You can not upload a support file because a connection to the Internet could not be found." +
        kClosing;
    const std::string nowhere =
        "You can not upload a support file because the information could not be read to "
        "determine where to upload the Support File to." +
        kClosing;
    // The one refusal without the closing lines.
    const std::string email = "You must enter a valid email address to send the support file to Quillmarsh";
    const std::string blocked =
        "You can not upload a support file because your email address has been blocked." + kClosing;
    const std::string twluid =
        "You can not upload a support file because your TWLUID has been blocked." + kClosing;
    // Ends in a space because no splits are configured here, so no split name follows the file
    // name.
    const std::string upload = "Upload made.zip ";
    // Results 0 and 5 end without a message or a save; 1, 6 and 14 explain and then save; 3 saves
    // without a message. 9 and 13 explain, ask for details and retry, reading the file name again
    // each time: 9, details, 13, details, 0 gives three uploads. If the details are cancelled, the
    // file is saved instead.
    const Case cases[] = {
        {{0}, {}, {}, {upload, "Finish"}},
        {{5}, {}, {}, {upload, "Finish"}},
        {{1}, {}, {offline}, {upload, "Save", "Finish"}},
        {{6}, {}, {nowhere}, {upload, "Save", "Finish"}},
        {{14}, {}, {twluid}, {upload, "Save", "Finish"}},
        {{3}, {}, {}, {upload, "Save", "Finish"}},
        {{9, 13, 0},
         {true, true},
         {email, blocked},
         {upload, "EditPersonalDetails", "SupportFileName", upload, "EditPersonalDetails", "SupportFileName",
          upload, "Finish"}},
        {{9}, {false}, {email}, {upload, "EditPersonalDetails", "Save", "Finish"}},
        {{13}, {false}, {blocked}, {upload, "EditPersonalDetails", "Save", "Finish"}},
    };
    for (const Case& c : cases) {
        Generator.Calls.clear();
        Messages.Messages.clear();
        Generator.UploadResults = {c.Results.begin(), c.Results.end()};
        Generator.DetailsAnswers = {c.Details.begin(), c.Details.end()};
        Messages.ShowAnswers = {MessageService::Yes};
        Controller->cmdMakeFile_Click();
        const std::vector<std::string> texts = MessageTexts();
        // An assertion, since the lines below read the first text and step past it.
        ASSERT_GE(texts.size(), 1u);
        EXPECT_EQ(texts[0],
                  "Do you want to automatically upload this Support File to Quillmarsh?\n\nNote that you "
                  "must be connected to the internet before clicking 'Yes'");
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), c.Messages) << c.Results[0];
        // Starts at 1 to pass over the offer, which is a question and not a refusal.
        for (size_t i = 1; i < Messages.Messages.size(); ++i) {
            EXPECT_EQ(Messages.Messages[i].IconKind, Icon::Exclamation);
        }
        EXPECT_EQ(Generator.From("Upload"), c.Calls) << c.Results[0];
    }

    // Declining the offer saves.
    Generator.Calls.clear();
    Messages.ShowAnswers = {MessageService::No};
    Controller->cmdMakeFile_Click();
    EXPECT_EQ(Generator.From("Create"), (std::vector<std::string>{"Create True", "Save", "Finish"}));
}

TEST_F(cSupportFileControllerTest, TheLogsOfAtMost31DaysGoIntoOneFile) {
    // The two values at the limit, then the same long range with and without logs: the limit holds
    // only while the logs box is ticked.
    const struct {
        double days;
        bool logs;
        bool made;
    } cases[] = {{31, true, true}, {32, true, false}, {366, true, false}, {366, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.days) + (c.logs ? " days with logs" : " days without logs"));
        Messages.Messages.clear();
        Generator.Calls.clear();
        Controller->chkAppLogFiles_Click(c.logs);
        // Both end days count, hence the + 1: 31 days start at kDay - 30 and are allowed, 32 start
        // at kDay - 31 and are refused.
        Controller->SetDates(kDay - c.days + 1, kDay);
        Messages.ShowAnswers = {MessageService::No};
        Controller->cmdMakeFile_Click();
        // A refusal comes before the first generator call, so an empty list means that no make was
        // begun.
        EXPECT_EQ(!Generator.Calls.empty(), c.made);
        if (!c.made) {
            ASSERT_EQ(Messages.Messages.size(), 1u);
            EXPECT_EQ(Messages.Messages[0].Text,
                      "A Support File carries the logs of at most 31 days: choose an "
                      "End Date at most 30 days after the Start Date");
            EXPECT_EQ(Messages.Messages[0].IconKind, Icon::Exclamation);
        }
    }
}

TEST_F(cSupportFileControllerTest, BusyRulesAndStop) {
    bool closedWhileBusy = true;
    bool closedAtShutdown = false;
    // Runs inside cmdMakeFile_Click, so the state read here is that of a window in the middle of a
    // make.
    Generator.DuringCreate = [&](ISupportFileGeneratorEvents& events) {
        events.CreateStarted();
        EXPECT_EQ(Controller->Current().StatusText, "Creating...");
        // An ordinary close is refused with a message while busy, whereas a shutdown is let
        // through.
        closedWhileBusy = Controller->QueryUnload(false);
        closedAtShutdown = Controller->QueryUnload(true);
        EXPECT_FALSE(Controller->Current().MakeEnabled);
        EXPECT_FALSE(Controller->Current().FieldsEnabled);
        EXPECT_FALSE(Controller->Current().DatesEnabled);
        Controller->cmdStop_Click();
        EXPECT_EQ(Controller->Current().StatusText, "Stopping...");
        EXPECT_FALSE(Controller->Current().StopEnabled);
        // Stop does not break off the work itself; it is passed on through the cancel flag at the
        // next progress event.
        bool cancel = false;
        events.CreateProgress(40, cancel);
        EXPECT_TRUE(cancel);
        events.CreateFinished();
    };
    int32_t pumped = 0;
    Controller->ProcessEvents = [&] { ++pumped; };
    bool uploadCancelled = false;
    // Stop was clicked during the create, yet the upload's first progress is cancelled too: the
    // request lasts for the whole make, not just for one stage.
    Generator.DuringUpload = [&](ISupportFileGeneratorEvents& events) {
        events.UploadStarted();
        bool cancel = false;
        events.UploadProgress(0, cancel);
        uploadCancelled = cancel;
    };
    Generator.UploadResults = {5};
    Messages.ShowAnswers = {MessageService::Yes};
    Controller->cmdMakeFile_Click();

    EXPECT_FALSE(closedWhileBusy);
    EXPECT_TRUE(closedAtShutdown);
    EXPECT_TRUE(uploadCancelled);
    // Only the two progress events turn the window's events; the started and finished events do
    // not add to the count.
    EXPECT_EQ(pumped, 2) << "the make's progress and the upload's each let the window's events run";
    ASSERT_GE(Messages.Messages.size(), 1u);
    // First in the list because the close was tried during the create, before the upload was
    // offered.
    EXPECT_EQ(Messages.Messages[0].Text,
              "You cannot close this window while a support file is being generated/uploaded");
    // The request outlasts the make, although the Stop button is enabled again; it is cleared when
    // the next make starts.
    EXPECT_TRUE(Controller->StopRequested());
    EXPECT_TRUE(Controller->QueryUnload(false));
    EXPECT_TRUE(Controller->Current().StopEnabled);
    EXPECT_TRUE(Controller->Current().DatesEnabled);

    // The next make starts with Stop cleared.
    Generator.DuringCreate = nullptr;
    Generator.UploadResults = {0};
    Messages.ShowAnswers = {MessageService::Yes};
    Controller->cmdMakeFile_Click();
    EXPECT_FALSE(uploadCancelled);
}

TEST_F(cSupportFileControllerTest, EventMessages) {
    bool cancel = false;
    Messages.ShowAnswers = {MessageService::No};
    // The events are called directly with no make running. Answering No to the size question sets
    // cancel.
    Controller->UploadWarning(ISupportFileGenerator::WarningLargeFile, cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    // Any other text in the list below would show that this code also asked; it neither asks nor
    // touches cancel, which was reset above so that the check means something.
    Controller->UploadWarning(-2147221504, cancel);
    EXPECT_FALSE(cancel);
    Controller->UploadFinished();
    Controller->UploadError(0, "refused");
    Controller->SaveFinished("/home/op/s.zip");
    Controller->SaveError("/home/op/s.zip", "disk full");
    // Five texts for six calls, the second warning being silent. The upload error shows only its
    // description, not its number.
    EXPECT_EQ(
        MessageTexts(),
        (std::vector<std::string>{
            "Caution - this Support File is quite large and may take some time to send.\n\nAre you sure you "
            "want "
            "to continue?",
            "Your Support File has been successfully sent to Quillmarsh",
            "There was a problem uploading the Support File - refused",
            "Your Support File has been successfully saved to /home/op/s.zip",
            "There was a problem saving the Support File to /home/op/s.zip and the Description of the error "
            "was:\n\ndisk full"}));
    EXPECT_EQ(Messages.Messages[0].IconKind, Icon::Question);
    EXPECT_EQ(Messages.Messages[1].IconKind, Icon::Information);
    EXPECT_EQ(Messages.Messages[3].IconKind, Icon::Information);
    EXPECT_EQ(Messages.Messages[4].IconKind, Icon::Information);
}

} // namespace
