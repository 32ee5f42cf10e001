// The split settings dialog's rules without widgets: what a split loads as, the checks of OK
// with their tabs and boxes (folders compared after expansion, missing folders offered for
// creation), the offset field's corrections, the sample name and what OK stores.
#include "settingsui/SplitSettingsForm.h"

#include "audio/AudioSettings.h"
#include "foundation/FoundationGlobals.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "split/cSplit.h"
#include "support/TestDataRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace {

using SplitForm = SplitSettingsForm;

// Gives each test a recorder in place of message boxes and two existing folders, so a form can be
// checked without widgets and without a user.
class SplitSettingsFormTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        FoundationGlobals::ResetForTests();
        // The recorder keeps each message's text, icon and buttons, and replies with the answers
        // queued in ShowAnswers.
        MessageService::SetBackend(&Messages);
        // Both folders must exist, or the form from Valid would raise the offers to create them.
        FileHelper::CreateFolderPath(Path("In"));
        FileHelper::CreateFolderPath(Path("Work"));
    }
    void TearDown() override {
        FoundationGlobals::ResetForTests();
        // The global backend pointer is cleared before the base class takes down, so it can't be
        // left pointing into a finished fixture.
        MessageService::SetBackend(nullptr);
        PlatformTest::TearDown();
    }

    // A form that passes every check.
    SplitForm Valid() const {
        // Tests start from this form and spoil one thing, so a refusal can be traced to that one
        // field.
        SplitForm form;
        form.SplitName = "North";
        form.SourceDirectory = Path("In");
        form.DestinationDirectory = Path("Work");
        return form;
    }

    // Five players is the smallest number that passes, so the default keeps the player check out
    // of the way.
    SplitForm::Outcome Check(const SplitForm& form, int32_t players = 5) {
        // Cleared on each run, so Tabs holds only the requests of the latest check.
        Tabs.clear();
        // The form asks for a tab through this callback; here the number is written down instead
        // of a page being turned.
        return form.Validate(players, [this](int32_t tab) { Tabs.push_back(tab); });
    }

    std::vector<int32_t> Tabs;
};

TEST_F(SplitSettingsFormTest, EachCheckOfOkSaysItsMessageOnItsTab) {
    using Icon = MessageService::Icon;
    // One row is one way to spoil a valid form, with the message, icon and tab that must follow.
    struct Case {
        const char* Name;
        std::function<void(SplitForm&)> Make;
        int32_t Players;
        std::string Message; // "" passes
        Icon IconKind;
        int32_t Tab;
    };
    const std::vector<Case> cases = {
        {"valid", [](SplitForm&) {}, 5, "", Icon::None, 0},
        {"blank name", [](SplitForm& f) { f.SplitName = "  "; }, 5, "You must give this split a name",
         Icon::Information, 0},
        {"no incoming folder", [](SplitForm& f) { f.SourceDirectory = " "; }, 5,
         "You must enter an Incoming Log Directory", Icon::Information, 0},
        {"no working folder", [](SplitForm& f) { f.DestinationDirectory = ""; }, 5,
         "You must enter an Directory for Lumora Network to copy Logs into and work from", Icon::Information,
         0},
        {"same folder in another case", [this](SplitForm& f) { f.DestinationDirectory = Path("IN"); }, 5,
         "You cannot set Lumora Network to work from the the same directory you are checking for new Log "
         "files in",
         Icon::Exclamation, 0},
        {"same folder after expansion",
         [this](SplitForm& f) {
             // With a root of /data, the text in the next line expands to /data/In/. That is the
             // incoming folder again, although the variable is written in lower case and a slash
             // is added.
             setenv("LUMORA_TEST_ROOT", Root().c_str(), 1);
             f.DestinationDirectory = "%lumora_test_root%/In/";
         },
         5,
         "You cannot set Lumora Network to work from the the same directory you are checking for new Log "
         "files in",
         Icon::Exclamation, 0},
        {"offset empty",
         [](SplitForm& f) {
             f.HDOffset = true;
             f.HDOffsetText = "";
         },
         5, "You must enter an amount to add or subtract from the cart number", Icon::Exclamation, 0},
        {"offset sign only",
         [](SplitForm& f) {
             // Empty, a bare sign and minus zero hold no amount that would move a cart number, so
             // the three share one message.
             f.HDOffset = true;
             f.HDOffsetText = "+";
         },
         5, "You must enter an amount to add or subtract from the cart number", Icon::Exclamation, 0},
        {"offset minus zero",
         [](SplitForm& f) {
             f.HDOffset = true;
             f.HDOffsetText = "-0";
         },
         5, "You must enter an amount to add or subtract from the cart number", Icon::Exclamation, 0},
        {"four players", [](SplitForm&) {}, 4,
         "You must allocate at least 5 Players for a Lumora Network Split", Icon::Exclamation, 1},
        {"KVT without a server",
         [](SplitForm& f) {
             // The server name is a single space: blank counts as missing, as it does for the name
             // and the incoming folder.
             f.UseKVT = true;
             f.KVTServer = " ";
         },
         5, "You must enter the name of the computer running KVT or Brindle", Icon::Exclamation, 2},
    };
    for (const Case& c : cases) {
        SplitForm form = Valid();
        c.Make(form);
        // The recorder collects across checks, so it is emptied before each case to make the count
        // of one meaningful.
        Messages.Messages.clear();
        const SplitForm::Outcome outcome = Check(form, c.Players);
        if (c.Message.empty()) {
            EXPECT_EQ(outcome, SplitForm::Outcome::Passed) << c.Name;
            EXPECT_TRUE(Messages.Messages.empty()) << c.Name;
            continue;
        }
        EXPECT_EQ(outcome, SplitForm::Outcome::Refused) << c.Name;
        // Stops here if nothing was recorded, before element 0 is read.
        ASSERT_EQ(Messages.Messages.size(), 1u) << c.Name;
        EXPECT_EQ(Messages.Messages[0].Text, c.Message) << c.Name;
        EXPECT_EQ(Messages.Messages[0].IconKind, c.IconKind) << c.Name;
        // Exactly one tab: a refused check ends the validation, so later checks don't turn the
        // page again.
        EXPECT_EQ(Tabs, std::vector<int32_t>{c.Tab}) << c.Name;
    }
    // The variable belongs to the whole process and would otherwise be seen by later tests.
    unsetenv("LUMORA_TEST_ROOT");
}

TEST_F(SplitSettingsFormTest, WithoutTheLogFeatureTheFolderAndOffsetChecksAreSkipped) {
    // The global switch and the form's own flag are both turned off, as this form is not filled by
    // Load.
    LogFeature = false;
    SplitForm form;
    form.LogFeatureOn = false;
    form.SplitName = "North";
    // The offset is on without an amount and no folder is given. With the log feature those would
    // be refused.
    form.HDOffset = true;
    EXPECT_EQ(Check(form, 5), SplitForm::Outcome::Passed);
    // The player check doesn't depend on the log feature: three players are still too few.
    EXPECT_EQ(Check(form, 3), SplitForm::Outcome::Refused);
    EXPECT_EQ(Tabs, std::vector<int32_t>{SplitForm::TabAudio});
}

TEST_F(SplitSettingsFormTest, MissingFoldersAreOfferedForCreation) {
    SplitForm form = Valid();
    form.SourceDirectory = Path("New/In");
    form.DestinationDirectory = Path("New/Work");

    // Cancel at the first question stops the check, so the working folder is not asked about and
    // one message is recorded.
    Messages.ShowAnswers = {MessageService::Cancel};
    EXPECT_EQ(Check(form), SplitForm::Outcome::Stopped);
    EXPECT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "Do you want to have the Source directory '" + Path("New/In") + "' created for you?");
    EXPECT_EQ(Messages.Messages[0].ButtonSet, MessageService::Buttons::YesNoCancel);

    Messages.Messages.clear();
    // No to both questions still passes: a missing folder is allowed once the user has declined to
    // create it.
    Messages.ShowAnswers = {MessageService::No, MessageService::No};
    EXPECT_EQ(Check(form), SplitForm::Outcome::Passed);
    EXPECT_EQ(Messages.Messages.size(), 2u);
    EXPECT_FALSE(FileHelper::FolderExists(Path("New/In")));

    // The same form is checked again, since the folders are still missing after the two refusals.
    Messages.ShowAnswers = {MessageService::Yes, MessageService::Yes};
    EXPECT_EQ(Check(form), SplitForm::Outcome::Passed);
    EXPECT_TRUE(FileHelper::FolderExists(Path("New/In")));
    EXPECT_TRUE(FileHelper::FolderExists(Path("New/Work")));
}

TEST_F(SplitSettingsFormTest, AFolderThatCannotBeCreatedIsSaidAndKeepsTheDialogOpen) {
    // A plain file in the way stops the creation whatever rights the test runs with, which a
    // read-only folder would not.
    WriteFile("Blocked", "a file where the folder should go");
    SplitForm form = Valid();
    form.SourceDirectory = Path("Blocked/In");
    Messages.ShowAnswers = {MessageService::Yes};
    EXPECT_EQ(Check(form), SplitForm::Outcome::Refused);
    // First the question, then the report of the failure.
    ASSERT_EQ(Messages.Messages.size(), 2u);
    // Searching back from position 0 matches only at the start, so the system's own reason after
    // the colon is left open.
    EXPECT_EQ(Messages.Messages[1].Text.rfind(
                  "The Source directory '" + Path("Blocked/In") + "' could not be created: ", 0),
              0u)
        << Messages.Messages[1].Text;
}

TEST_F(SplitSettingsFormTest, LoadAndCommitKeepEachFieldsOwnForm) {
    cSplit split;
    split.SplitName = "North";
    // The variable and the trailing space are there to show that the folder is kept as typed,
    // neither expanded nor trimmed.
    split.LogSourceDirectoryRaw = "%HOME%/in ";
    split.AudioHDOffset = -25;
    // An empty server name means KVT is off. The form then offers localhost and the first port, so
    // the stored 7 is not shown.
    split.KVTServerName = "";
    split.KVTControlPort = 7;
    SplitForm form;
    form.Load(split);
    EXPECT_TRUE(form.HDOffset);
    EXPECT_EQ(form.HDOffsetText, "-25");
    EXPECT_FALSE(form.UseKVT);
    EXPECT_EQ(form.KVTServer, "localhost");
    EXPECT_EQ(form.KVTPortIndex, 0);
    EXPECT_EQ(form.SourceDirectory, "%HOME%/in ");

    // Name and prefix lose their outer spaces when stored, unlike the folder.
    form.SplitName = " South ";
    form.Prefix = " AD ";
    // The text still says -25, but with the box off Commit stores 0.
    form.HDOffset = false;
    form.Commit(split);
    EXPECT_EQ(split.SplitName, "South");
    EXPECT_EQ(split.LogFilePrefix, "AD");
    EXPECT_EQ(split.LogSourceDirectoryRaw, "%HOME%/in ");
    EXPECT_EQ(split.AudioHDOffset, 0);
    // With KVT off the offered localhost is not stored. The port is still written, as index plus
    // one: index 0 gives 1.
    EXPECT_EQ(split.KVTServerName, "");
    EXPECT_EQ(split.KVTControlPort, 1);

    split.KVTServerName = "onair";
    split.KVTControlPort = 25; // no such entry: the first is shown
    form.Load(split);
    EXPECT_TRUE(form.UseKVT);
    EXPECT_EQ(form.KVTPortIndex, 0);
    // Index 6 is stored as port 7.
    form.KVTPortIndex = 6;
    form.Commit(split);
    EXPECT_EQ(split.KVTControlPort, 7);
}

TEST_F(SplitSettingsFormTest, WithoutTheLogFeatureTheLogFieldsAreNeitherLoadedNorStored) {
    LogFeature = false;
    cSplit split;
    split.SplitName = "North";
    split.LogFilePrefix = "AD";
    split.AudioHDOffset = 5;
    SplitForm form;
    form.Load(split);
    // The prefix was not loaded, so the form is blank here. Commit must leave the split's own
    // value alone, or the blank would wipe it.
    EXPECT_EQ(form.Prefix, "");
    form.Commit(split);
    EXPECT_EQ(split.LogFilePrefix, "AD");
    EXPECT_EQ(split.AudioHDOffset, 5);
}

TEST_F(SplitSettingsFormTest, OffsetSampleNameAndPlayerList) {
    // A number without a sign gains a plus, while zero, nothing and a bare sign become empty.
    for (const auto& [typed, shown] : std::vector<std::pair<std::string, std::string>>{
             {"12", "+12"}, {"-25", "-25"}, {"0", ""}, {"", ""}, {"+", ""}}) {
        EXPECT_EQ(SplitForm::CorrectOffset(typed), shown) << typed;
    }
    SplitForm form;
    form.Prefix = "AD";
    form.Format = "yymmdd";
    form.FileExtension = "log";
    // Prefix, date in the given format, a dot and the extension: AD, 240131 and log.
    EXPECT_EQ(form.SampleFilename(DateTimeHelper::DayFromYMD(2024, 1, 31)), "AD240131.log");
    // A prefix that leads out of the folder gives the notice in place of a file name.
    form.Prefix = "../AD";
    EXPECT_EQ(form.SampleFilename(DateTimeHelper::DayFromYMD(2024, 1, 31)), "The details are invalid");

    AudioSettings audio;
    // Of three players the first is the log player and the other two are numbered from 1 as CG
    // players, each line ending in CR LF.
    audio.SetNumberPlayers(3);
    const std::string list = SplitForm::PlayerList(&audio);
    EXPECT_EQ(list.rfind("Log Player: ", 0), 0u);
    EXPECT_NE(list.find("\r\nCG Player 1 : "), std::string::npos);
    EXPECT_NE(list.find("\r\nCG Player 2 : "), std::string::npos);
    EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
    EXPECT_EQ(SplitForm::Caption(3), "Split Settings : Split 3");
    // The port entry takes an index from zero, so 19 reads as 20, while the caption above takes
    // the split number as it is.
    EXPECT_EQ(SplitForm::KVTPortEntry(19), "Port 20");
}

} // namespace
