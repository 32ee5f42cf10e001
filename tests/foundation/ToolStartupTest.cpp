// Tests of the tool start-up and shut-down: profile choice, the stored command line, the
// folders, audio settings and playout objects, the users directory, the splash steps, every
// early return with its trace line, and that a "/UserGuid" value never reaches the trace.
#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "foundation/PlayLogFile.h"
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"

#include "platform/AppInfo.h"
#include "platform/BufferedLogWriter.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/SystemInfoHelper.h"
#include "playout/Directory.h"
#include "playout/Playout.h"
#include "support/TestDataRoot.h"
#include "support/fakes/FakeSplashServices.h"

#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

namespace {

using IniRegistryHelper::Hive;

// Passed to the start-up as the tool name, and also expected as the last folder of ToolDataFolder
// below the profile's folder.
const std::string kTool = "Lumora Network v4.5";
// Key below the current user where the chooser remembers LastProfile.
const std::string kToolsKey = "Software\\Tarnwell\\Lumora v3\\Tools";

// One written trace line: its indent step and its text.
struct TraceLine {
    std::size_t Indent = 0;
    std::string Text;
};

// Runs the real start-up and shut-down against an empty data root, with fakes for message boxes,
// progress notes and the splash. A test prepares files, registry values and scripted answers,
// calls Start, and then checks the global objects, the folders, the recorded fake calls and the
// trace read back from disk. The flags are passed as numbers: 1 opens the users directory, 2 asks
// for a log-on, and 4 lets the profile be chosen, so 7 means all three.
class ToolStartupTest : public PlatformTest {
protected:
    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        AppInfo::SetProgramFolder(Root());
        // At level 5 the trace is written, which most checks here read. The same number is
        // expected in the "DebugMode=5" lines and in the DebugMode of the created objects.
        GeneralHelper::SetDebugLevel(5);
        // The global points at the fixture's own fake. Fresh assigns a new value to that same
        // object, so the pointer stays valid from case to case.
        SplashServices = &Splash;
    }
    void TearDown() override {
        // Closing the descriptor gives up the flock. The -1 matters because Fresh calls TearDown
        // in the middle of a test and the framework calls it again at the end; without it the
        // second call could close a number that by then belongs to another file.
        if (m_heldLock >= 0) {
            ::close(m_heldLock);
            m_heldLock = -1;
        }
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    // The next case of a table: a fresh process on an empty data root.
    void Fresh() {
        // Ends the previous case, including a held instance lock, before its files are removed.
        // Since the scripted answers are cleared and the root is emptied, anything a case needs
        // has to be prepared after Fresh, not before it. A failed ASSERT in here leaves only this
        // helper, not the calling test.
        TearDown();
        QDir root(QString::fromStdString(Root()));
        ASSERT_TRUE(root.removeRecursively());
        ASSERT_TRUE(root.mkpath("."));
        Messages = {};
        Progress = {};
        Splash = {};
        SetUp();
    }

    bool Start(const std::string& commandLine, int32_t flags = Tools45_Common::ToolChooseProfile,
               bool showSplash = true, const std::string& forcedProfile = "") {
        // The command line has to be in place first, because InitialiseTool takes its switches
        // from there and not from a parameter.
        Tools45_Common::SetProgramCommandLine(commandLine);
        return Tools45_Common::InitialiseTool(kTool, flags, showSplash, forcedProfile);
    }

    // Every trace file of the default trace folder, in name order, one after the other.
    std::string TraceText() const {
        const std::string folder = Path("Windows/DebugFiles");
        // Lines may still sit in the writer's buffer, so they are flushed before the files are
        // listed and read.
        BufferedLogWriter::FlushAll();
        std::vector<std::string> names = FileHelper::ListFiles(folder, "*.log");
        // Sorting by name fixes the order in which the files are joined, whatever order the
        // listing gives.
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names) {
            text += ReadFile("Windows/DebugFiles/" + name);
        }
        return text;
    }
    // Only lines with the marker column are kept; anything else in the files is skipped. The
    // result follows the order of writing, so tests can look at the first and last entries.
    std::vector<TraceLine> Trace() const {
        std::vector<TraceLine> lines;
        const std::string text = TraceText();
        const std::string column = " U:    0";
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            const std::string line = text.substr(start, end - start);
            // A last line without a line end gives npos. The substr above has then taken the rest
            // of the text, and setting start to the text size ends the loop.
            start = end == std::string::npos ? text.size() : end + 2;
            const std::size_t at = line.find(column);
            if (at == std::string::npos) {
                continue;
            }
            const std::size_t textStart = line.find_first_not_of(' ', at + column.size());
            const std::size_t blanks = textStart - (at + column.size());
            // One blank always separates the column from the text, and each indent step adds four:
            // 1 blank gives step 0, 5 blanks give step 1, 9 blanks give step 2.
            lines.push_back({(blanks - 1) / 4, line.substr(textStart)});
        }
        return lines;
    }
    std::vector<std::string> TraceTexts() const {
        std::vector<std::string> texts;
        for (const TraceLine& line : Trace()) {
            texts.push_back(line.Text);
        }
        return texts;
    }
    // Compares whole lines, not parts of them, so the text has to match exactly, down to trailing
    // blanks. The files are read again on each call, so the answer covers everything traced up to
    // now.
    bool Traced(const std::string& text) const {
        const std::vector<std::string> texts = TraceTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    std::string ProfilesFolder() const { return Path("ProgramData/Quillmarsh/Profiles"); }
    std::string PlayoutFolder(const std::string& name) const {
        return Path("ProgramData/Tarnwell/Playout/" + name);
    }
    // Missing parent folders are made as well, and a folder that already exists counts as success.
    void MakeFolder(const std::string& path) const {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
    }

    // Takes the single-instance lock as a running copy of the program would.
    void HoldInstanceLock() {
        const std::string lock = Path(AppInfo::ExeName() + ".lock");
        // A flock belongs to the open file and not to the process. A second open of the same file
        // conflicts with it even inside this process, so the test can play the other running copy
        // itself.
        m_heldLock = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(m_heldLock, 0);
        // LOCK_NB makes a lock that is already taken fail at once instead of blocking the test
        // run.
        ASSERT_EQ(::flock(m_heldLock, LOCK_EX | LOCK_NB), 0);
    }

    // A user in the users directory the start-up opens; the user's GUID.
    std::string AddDirectoryUser(const std::string& name, const std::string& password) {
        // Uses the same folders as the start-up, so the user is found there later. The directory
        // is closed again before returning, which leaves the store free for the start-up to open.
        // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
        Directory directory;
        directory.SetDataFolder(PlayoutFolder("Directory"));
        MakeFolder(PlayoutFolder("Databases"));
        EXPECT_TRUE(directory.Open(PlayoutFolder("Data/Users"), PlayoutFolder("Databases")));
        const std::string guid = directory.AddUser(name, password, "");
        EXPECT_FALSE(guid.empty());
        directory.Close();
        return guid;
    }

    FakeSplashServices Splash;

private:
    // Descriptor of the held lock file; -1 means that none is held.
    int m_heldLock = -1;
};

TEST_F(ToolStartupTest, CommandLineProfileStartsEverythingAndStoresTheCommandLine) {
    ASSERT_TRUE(Start("/Profile=Studio2 /NoPrevCheck"));

    // The stored line is upper-cased and ends in a blank, yet the profile below is still
    // "Studio2". The name therefore has to be read from the line as it was typed, not from this
    // stored form.
    EXPECT_EQ(GeneralHelper::CommandLine(), "/PROFILE=STUDIO2 /NOPREVCHECK ");
    EXPECT_EQ(ProfileName, "Studio2");
    EXPECT_EQ(Tools45_Common::ProfileFolder, ProfilesFolder() + "/Studio2");
    EXPECT_EQ(ToolDataFolder, ProfilesFolder() + "/Studio2/Lumora Network v4.5");
    EXPECT_TRUE(FileHelper::FolderExists(ToolDataFolder));
    EXPECT_TRUE(FileHelper::FolderExists(Path("ProgramData/Tarnwell/Lumora v3")));
    for (const char* folder : {"Data", "Logs", "Databases", "Directory"}) {
        EXPECT_TRUE(FileHelper::FolderExists(PlayoutFolder(folder))) << folder;
    }

    // ASSERT is used before each pointer is followed, so a missing object ends the test instead of
    // crashing it.
    ASSERT_NE(Tools45_Common::ToolAudioSettings, nullptr);
    EXPECT_EQ(Tools45_Common::ToolAudioSettings->ProfileName(), "Studio2");
    EXPECT_EQ(Tools45_Common::ToolAudioSettings->DebugMode(), 5);
    ASSERT_NE(PlayoutSystem, nullptr);
    EXPECT_EQ(PlayoutSystem->ProfileName(), "Studio2");
    EXPECT_EQ(PlayoutSystem->DebugMode(), 5);
    // MediaDatabase is the playout system's own library and not a second one, and it works with
    // the same audio settings object as the tool.
    EXPECT_EQ(MediaDatabase, PlayoutSystem->MediaLibrary());
    EXPECT_EQ(MediaDatabase->AudioSettings(), Tools45_Common::ToolAudioSettings);
    // The play log only gives out its writer by a base type; the cast yields null if something
    // other than a PlayLogFile was installed.
    const auto writer = std::dynamic_pointer_cast<PlayLogFile>(PlayoutSystem->PlayLog()->Writer());
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->Folder(), PlayoutSystem->DataFolder(Playout::LogsKind));
    // Start passes only the profile flag by default, so no users directory is created.
    EXPECT_EQ(UserDirectory, nullptr);
    EXPECT_FALSE(Tools45_Common::SilentStart);

    // No dialog, and the remembered profile is left alone.
    EXPECT_TRUE(Messages.Choices.empty());
    // A profile given by the switch is for this run only and must not become the suggestion of the
    // next chooser.
    EXPECT_FALSE(IniRegistryHelper::RegistryValueExists(Hive::CurrentUser, kToolsKey, "LastProfile"));

    // The whole trace is compared, so an added, missing or moved line fails the test. No "Check if
    // already running" line appears because the command line has /NoPrevCheck. The wording has to
    // match letter for letter, including "Initalising".
    const std::vector<std::string> expected = {
        "Started InitialiseTool",
        "Read StartupOptions /PROFILE=STUDIO2 /NOPREVCHECK ",
        "Checking/Creating All Users\\App Data\\Lumora v3 folder",
        "Initalising Localisation",
        "Command line forcing Profile 'Studio2'",
        "Creating Audio Settings Interface",
        "Setting AudioSettings DebugMode=5",
        "Loading Profile 'Studio2' into Audio Settings Interface",
        "Creating Playout Interface (General)",
        "Setting PlaySysGeneral DebugMode=5",
        "Creating Playout Interface (Audio)",
        "Finished OK",
    };
    EXPECT_EQ(TraceTexts(), expected);
    const std::vector<TraceLine> lines = Trace();
    // The start line stands at step 0 and opens a level, the lines after it are one step in, and
    // the finish line is back at 0.
    EXPECT_EQ(lines.front().Indent, 0u);
    EXPECT_EQ(lines[1].Indent, 1u);
    EXPECT_EQ(lines.back().Indent, 0u);
}

// The order of choice is switch, then forced name, then chooser. An empty switch value counts as
// no switch, so "/Profile= /SILENT" falls through to the forced name. Without flag 4 all three are
// passed over and the profile is "Profile1". Only the chooser writes LastProfile.
TEST_F(ToolStartupTest, ProfileComesFromSwitchForcedNameOrChooser) {
    struct Case {
        const char* name;
        std::string commandLine;
        int32_t flags;
        std::string forced;
        std::string lastProfile; // stored before the start; "" for none
        std::vector<std::string> existing;
        // Positions in the offered list, counted from 0, so 1 picks "Morning" from Evening and
        // Morning; -1 cancels. With no answer scripted the first item is taken, as the "new
        // machine" row shows.
        std::vector<int32_t> answers;
        std::string profile;
        std::vector<std::string> offered; // empty: no chooser
        std::string storedAfter;          // "" : LastProfile not written
        std::string traced;
    };
    const Case cases[] = {
        {"switch",
         "/Profile=Studio2",
         4,
         "",
         "",
         {},
         {},
         "Studio2",
         {},
         "",
         "Command line forcing Profile 'Studio2'"},
        {"switch keeps case, quoted",
         "/SILENT /profile=\"My Studio\"",
         4,
         "",
         "",
         {},
         {},
         "My Studio",
         {},
         "",
         "Command line forcing Profile 'My Studio'"},
        {"switch beats forced",
         "/Profile=Studio2",
         4,
         "Forced1",
         "",
         {},
         {},
         "Studio2",
         {},
         "",
         "Command line forcing Profile 'Studio2'"},
        {"empty switch value",
         "/Profile= /SILENT",
         4,
         "Forced1",
         "",
         {},
         {},
         "Forced1",
         {},
         "",
         "Forcing Profile (not via Command Line) 'Forced1'"},
        {"forced",
         "",
         4,
         "Forced1",
         "",
         {},
         {},
         "Forced1",
         {},
         "",
         "Forcing Profile (not via Command Line) 'Forced1'"},
        {"new machine",
         "",
         4,
         "",
         "",
         {},
         {},
         "Profile1",
         {"Profile1"},
         "Profile1",
         "Profile Chosen: 'Profile1'"},
        {"last offered first",
         "",
         4,
         "",
         "Evening",
         {"Evening", "Morning"},
         {1},
         "Morning",
         {"Evening", "Morning"},
         "Morning",
         "Profile Chosen: 'Morning'"},
        {"without flag 4", "/Profile=Studio2", 0, "Forced1", "", {}, {}, "Profile1", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Tools45_Common::SetProgramCommandLine("");
        // An empty name leaves the value out of the registry altogether, which is the state of a
        // new machine.
        if (!c.lastProfile.empty()) {
            IniRegistryHelper::WriteRegistryString(Hive::CurrentUser, kToolsKey, "LastProfile",
                                                   c.lastProfile);
        }
        for (const std::string& folder : c.existing) {
            MakeFolder(ProfilesFolder() + "/" + folder);
        }
        Messages.ChooseAnswers = c.answers;

        // A failed start has to end the test here, because the checks below follow PlayoutSystem.
        ASSERT_TRUE(Start(c.commandLine, c.flags, true, c.forced));
        EXPECT_EQ(ProfileName, c.profile);
        EXPECT_EQ(ToolDataFolder, ProfilesFolder() + "/" + c.profile + "/" + kTool);
        EXPECT_EQ(PlayoutSystem->ProfileName(), c.profile);
        if (c.offered.empty()) {
            EXPECT_TRUE(Messages.Choices.empty());
        } else {
            ASSERT_EQ(Messages.Choices.size(), 1u);
            EXPECT_EQ(Messages.Choices[0].Items, c.offered);
            // The suggestion is the first item offered, which is the remembered profile when there
            // is one.
            EXPECT_TRUE(Traced("Getting Profile Name (Suggesting '" + c.offered.front() + "')"));
        }
        // When nothing should be stored, the earlier value has to be unchanged. The "" default
        // covers rows where the value never existed.
        EXPECT_EQ(IniRegistryHelper::ReadRegistryString(Hive::CurrentUser, kToolsKey, "LastProfile", ""),
                  c.storedAfter.empty() ? c.lastProfile : c.storedAfter);
        if (!c.traced.empty()) {
            EXPECT_TRUE(Traced(c.traced));
        }
    }
}

// Cancelling stops the start before any profile folder or playout object is made, and the
// remembered name survives for the next run. The suggested "Evening" must not be created just
// because it was offered.
TEST_F(ToolStartupTest, CancelledChooserEndsWithoutProfile) {
    IniRegistryHelper::WriteRegistryString(Hive::CurrentUser, kToolsKey, "LastProfile", "Evening");
    Messages.ChooseAnswers = {-1};

    EXPECT_FALSE(Start("/NOPREVCHECK"));

    ASSERT_EQ(Messages.Choices.size(), 1u);
    EXPECT_EQ(TraceTexts().back(), "No Profile chosen so finished");
    EXPECT_EQ(IniRegistryHelper::ReadRegistryString(Hive::CurrentUser, kToolsKey, "LastProfile", ""),
              "Evening");
    EXPECT_TRUE(ProfileName.empty());
    EXPECT_EQ(PlayoutSystem, nullptr);
    EXPECT_FALSE(FileHelper::FolderExists(ProfilesFolder() + "/Evening"));
}

// Each row breaks one condition and leaves the others good, so the last trace line shows which
// check ended the start. The rows need the closing line as well as the result, since a false alone
// does not say why.
TEST_F(ToolStartupTest, EveryEarlyReturnTracesItsReasonAndGivesFalse) {
    struct Case {
        const char* name;
        std::string commandLine;
        int32_t flags;
        bool holdLock;
        bool dataAccess;
        bool browser;
        std::string blockingFile; // a file where the start-up needs a folder
        std::string lastLine;
    };
    const Case cases[] = {
        {"second instance", "/Profile=A", 4, true, true, true, "", "Exit as App already running"},
        {"no data access", "/Profile=A", 4, false, false, true, "", "Exit as No MDAC Installed"},
        {"no browser", "/Profile=A", 4, false, true, false, "", "Exit as IE4+ not Installed"},
        {"profile chooser cancelled", "", 4, false, true, true, "", "No Profile chosen so finished"},
        {"profile folder cannot be made", "/Profile=A", 4, false, true, true,
         "ProgramData/Quillmarsh/Profiles/A", "Exit: couldn't Load Profile into Base Playout Object"},
        {"profile name leaves the folder", "/Profile=..", 4, false, true, true, "",
         "Exit: couldn't Load Profile into Base Playout Object"},
        {"users directory cannot be opened", "/Profile=A", 5, false, true, true,
         "ProgramData/Tarnwell/Playout/Directory/Users.ini/x", "Failed so finished"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Fresh lets go of the lock of the row before, so only a row that asks for it meets a
        // running copy.
        if (c.holdLock) {
            HoldInstanceLock();
        }
        SystemInfoHelper::SetComponentsPresentForTests(c.dataAccess, c.browser);
        // The file stands where a folder is needed, so making the folder fails. In the users
        // directory row it works the other way round: writing "Users.ini/x" turns Users.ini into a
        // folder, so the store file cannot be opened.
        if (!c.blockingFile.empty()) {
            WriteFile(c.blockingFile, "x");
        }
        // Set for every row, but only the row without a /Profile switch gets as far as the
        // chooser. If another row opened it by mistake, its last line would be the cancel line and
        // the row would fail.
        Messages.ChooseAnswers = {-1};

        EXPECT_FALSE(Start(c.commandLine, c.flags));

        const std::vector<TraceLine> lines = Trace();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().Text, "Started InitialiseTool");
        EXPECT_EQ(lines.back().Text, c.lastLine);
        // The exit line closes the indent its start opened.
        EXPECT_EQ(lines.back().Indent, 0u);
        EXPECT_FALSE(Traced("Finished OK"));
        // The start-up never shows a message box of its own.
        EXPECT_TRUE(Messages.Messages.empty());
    }
}

// The lock is held, so the first start can only succeed by leaving out the check, and the missing
// trace line confirms it. Fresh then releases the lock, and the second start makes the check and
// passes.
TEST_F(ToolStartupTest, PrevInstanceCheckIsSkippedWithNoPrevCheckInAnyCase) {
    HoldInstanceLock();
    EXPECT_TRUE(Start("/noprevcheck /Profile=A"));
    EXPECT_FALSE(Traced("Check if already running"));

    Fresh();
    EXPECT_TRUE(Start("/Profile=A"));
    EXPECT_TRUE(Traced("Check if already running"));
}

// A false result does not undo what was already built: the audio settings and the playout object
// exist by the time the profile folder fails, while the media database does not yet. A caller
// therefore has to call TerminateTool after a failed start too.
TEST_F(ToolStartupTest, WhatWasCreatedBeforeAFailureStaysUntilTerminate) {
    WriteFile("ProgramData/Quillmarsh/Profiles/A", "not a folder");
    ASSERT_FALSE(Start("/Profile=A"));
    EXPECT_NE(Tools45_Common::ToolAudioSettings, nullptr);
    EXPECT_NE(PlayoutSystem, nullptr);
    EXPECT_EQ(MediaDatabase, nullptr);

    Tools45_Common::TerminateTool();
    EXPECT_EQ(Tools45_Common::ToolAudioSettings, nullptr);
    EXPECT_EQ(PlayoutSystem, nullptr);
}

TEST_F(ToolStartupTest, ProfileNameLeavingTheProfilesFolderGetsNoFolders) {
    // Both slash directions are tried, and the bare ".." as well, which has no slash to look for.
    for (const std::string& name : {std::string("../Escape"), std::string("..\\Escape"), std::string("..")}) {
        SCOPED_TRACE(name);
        Fresh();
        EXPECT_FALSE(Start("/Profile=" + name));
        // The folder globals stay empty, so later code cannot pick up a path outside the profiles
        // folder.
        EXPECT_TRUE(Tools45_Common::ProfileFolder.empty());
        EXPECT_TRUE(ToolDataFolder.empty());
        // "Profiles/../Escape" would end up beside the Profiles folder, and a bare ".." would put
        // the tool's folder there; neither may exist.
        EXPECT_FALSE(FileHelper::FolderExists(Path("ProgramData/Quillmarsh/Escape")));
        EXPECT_FALSE(FileHelper::FolderExists(Path("ProgramData/Quillmarsh/" + kTool)));
    }
}

// The profile stores 5 players. The switch counts only when it gives a number other than 0:
// "/PLAYERS=0" and "/PLAYERS=x" both keep 5. Giving the stored 5 changes nothing and so leaves no
// "Overriding" line.
TEST_F(ToolStartupTest, PlayersSwitchOverridesTheAudioProfile) {
    struct Case {
        std::string commandLine;
        int32_t players;
        bool traced;
    };
    const Case cases[] = {
        {"/PLAYERS=4", 4, true},  {"/players=7", 7, true}, {"/PLAYERS=5", 5, false},
        {"/PLAYERS=0", 5, false}, {"", 5, false},          {"/PLAYERS=x", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        Fresh();
        // Has to be written before Start, because the audio settings read it while the profile is
        // loaded.
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, AudioSettings::ProfileKey("A"),
                                              "NumberPlayers", 5);
        ASSERT_TRUE(Start("/Profile=A " + c.commandLine));
        EXPECT_EQ(Tools45_Common::ToolAudioSettings->NumberPlayers(), c.players);
        EXPECT_EQ(Traced("Overriding NumberPlayers to " + std::to_string(c.players)), c.traced);
    }
}

TEST_F(ToolStartupTest, SplashShowsTwoStepsWithoutDirectory) {
    ASSERT_TRUE(Start("/Profile=A"));
    // An icon's key gets "on" added once its step is done, as with local and localon. Icon 3 is
    // switched on at the end although only two icons were announced and no directory was opened.
    // "Creating Profile Library" is missing because the switch makes the chooser unnecessary.
    const std::vector<std::string> expected = {
        "SetNumberIcons 2",
        "SetIconInfo 1 local Local Settings",
        "SetIconInfo 2 playout Audio Systems",
        "SetCurrentAction Initialising Tool",
        "Show",
        "SetIconInfo 1 localon Local Settings",
        "SetCurrentAction Creating Audio Settings Interface",
        "SetCurrentAction Loading Audio Settings Profile",
        "SetCurrentAction Creating Playout Interface (General)",
        "SetCurrentAction Creating Playout Interface (Audio)",
        "SetIconInfo 2 playouton Audio Systems",
        "SetIconInfo 3 securityon User Security",
        "SetCurrentAction Finished Initialising Tool",
    };
    EXPECT_EQ(Splash.Calls, expected);
    // The splash stays loaded for the main window to close.
    EXPECT_TRUE(Splash.Loaded);
}

TEST_F(ToolStartupTest, SplashShowsThreeStepsWithDirectoryAndChooser) {
    // The log-on asks for the name first and then the password, so the answers are given in that
    // order.
    Messages.InputAnswers = {"Anna", "secret"};
    AddDirectoryUser("Anna", "secret");
    // Flags 7 with an empty command line go through the chooser, the directory and the log-on in
    // one start.
    ASSERT_TRUE(Start("", 7));
    // Compared with the two-step list, the third icon is announced before Show, and the directory
    // lines come between the finished playout step and the finished security step.
    const std::vector<std::string> expected = {
        "SetNumberIcons 3",
        "SetIconInfo 1 local Local Settings",
        "SetIconInfo 2 playout Audio Systems",
        "SetIconInfo 3 security User Security",
        "SetCurrentAction Initialising Tool",
        "Show",
        "SetCurrentAction Creating Profile Library",
        "SetIconInfo 1 localon Local Settings",
        "SetCurrentAction Creating Audio Settings Interface",
        "SetCurrentAction Loading Audio Settings Profile",
        "SetCurrentAction Creating Playout Interface (General)",
        "SetCurrentAction Creating Playout Interface (Audio)",
        "SetIconInfo 2 playouton Audio Systems",
        "SetCurrentAction Creating Directory Interface",
        "SetCurrentAction Opening Contacts and Users Directory",
        "SetIconInfo 3 securityon User Security",
        "SetCurrentAction Finished Initialising Tool",
    };
    EXPECT_EQ(Splash.Calls, expected);
}

TEST_F(ToolStartupTest, SilentOrNoSplashShowsNothing) {
    // The /silent switch wins although Start asks for a splash, and it also sets SilentStart.
    // Passing false for the splash, as in the next start, hides it without making the start
    // silent.
    ASSERT_TRUE(Start("/Profile=A /silent"));
    EXPECT_TRUE(Tools45_Common::SilentStart);
    EXPECT_TRUE(Splash.Calls.empty());

    Fresh();
    ASSERT_TRUE(Start("/Profile=A", 4, false));
    EXPECT_FALSE(Tools45_Common::SilentStart);
    EXPECT_TRUE(Splash.Calls.empty());

    Fresh();
    // SetUp, called by Fresh, points the global at the fake, so it can only be cleared afterwards.
    // A tool without splash services has to start all the same.
    SplashServices = nullptr;
    EXPECT_TRUE(Start("/Profile=A"));
}

TEST_F(ToolStartupTest, DebugSwitchOnTheCommandLineSetsTheTraceLevel) {
    // Overrides the 5 from SetUp, so the level found after the start can only come from the
    // switch, where "normal" stands for 5.
    GeneralHelper::SetDebugLevel(0);
    ASSERT_TRUE(Start("/debug=normal /Profile=A"));
    EXPECT_EQ(GeneralHelper::DebugLevel(), 5);
    EXPECT_TRUE(Traced("Finished OK"));
}

TEST_F(ToolStartupTest, DirectoryIsOpenedAndAStartEntryRecorded) {
    // Flags 5 are 1 and 4: the directory is opened but no log-on is asked for.
    ASSERT_TRUE(Start("/Profile=A", 5));
    ASSERT_NE(UserDirectory, nullptr);
    EXPECT_TRUE(UserDirectory->IsOpen());
    EXPECT_EQ(UserDirectory->StoreFile(), PlayoutFolder("Directory/Users.ini"));
    EXPECT_EQ(UserDirectory->ProfileName(), "A");
    EXPECT_EQ(UserDirectory->DebugMode(), 5);
    // Flag 2 is not given: nobody is asked to log on.
    EXPECT_TRUE(Messages.Inputs.empty());
    EXPECT_EQ(UserDirectory->CurrentUser(), nullptr);
    // The start is recorded in the directory's own event file, even though nobody is logged on.
    EXPECT_NE(ReadFile("ProgramData/Tarnwell/Playout/Directory/Users-Events.log").find("Application started"),
              std::string::npos);
    for (const char* line : {"Creating Tarnwell Directory Interface", "Setting TWDirectory DebugMode=5",
                             "Opening Default Directory"}) {
        EXPECT_TRUE(Traced(line)) << line;
    }
}

TEST_F(ToolStartupTest, UserGuidOfAKnownUserLogsOnWithoutAskingAndIsNeverTraced) {
    const std::string guid = AddDirectoryUser("Anna", "secret");
    // Strips the braces, so "{AB-12}" becomes "AB-12". Searching for the bare digits also finds
    // the value if it is written without braces.
    const std::string hex = guid.substr(1, guid.size() - 2);

    // The switch stands between two others, so the trace has to hide a value in the middle of the
    // line and not just at its end.
    ASSERT_TRUE(Start("/NOPREVCHECK /UserGuid=" + guid + " /Profile=A", 7));

    ASSERT_NE(UserDirectory->CurrentUser(), nullptr);
    EXPECT_EQ(UserDirectory->CurrentUser()->Name(), "Anna");
    EXPECT_TRUE(Messages.Inputs.empty());
    // The stored line keeps it for the directory; the trace never shows it, in any case.
    EXPECT_NE(GeneralHelper::CommandLine().find(hex), std::string::npos);
    const std::string trace = TraceText();
    // The trace keeps the name of the switch, which shows that the line was written and only its
    // value left out.
    EXPECT_NE(trace.find("Read StartupOptions /NOPREVCHECK /USERGUID="), std::string::npos);
    EXPECT_EQ(trace.find(hex), std::string::npos);
    // The search is case-sensitive, so the lower-case form is looked for separately.
    EXPECT_EQ(trace.find(twGeneral::LowerCase(hex)), std::string::npos);
    EXPECT_TRUE(Traced("Finished OK"));
}

// A GUID that matches no user does not end the start: the name and password boxes follow, which
// makes two inputs. The unknown value must stay out of the trace as well.
TEST_F(ToolStartupTest, UnknownUserGuidFallsBackToTheDirectoryLogOn) {
    AddDirectoryUser("Anna", "secret");
    const std::string unknown = "{00000000-1111-2222-3333-444444444444}";
    Messages.InputAnswers = {"Anna", "secret"};

    ASSERT_TRUE(Start("/Profile=A /UserGuid=" + unknown, 7));

    EXPECT_EQ(Messages.Inputs.size(), 2u);
    ASSERT_NE(UserDirectory->CurrentUser(), nullptr);
    EXPECT_EQ(UserDirectory->CurrentUser()->Name(), "Anna");
    EXPECT_EQ(TraceText().find("1111-2222-3333"), std::string::npos);
}

TEST_F(ToolStartupTest, FailedLogOnReturnsFalseWithoutATrace) {
    AddDirectoryUser("Anna", "secret");
    // No answers: the log-on box is cancelled.
    EXPECT_FALSE(Start("/Profile=A", 7));
    // One input means that cancelling the name box ends the log-on before a password is asked for.
    EXPECT_EQ(Messages.Inputs.size(), 1u);
    // No exit line is written on this path, unlike the early returns in the table above, so the
    // trace stops at the opening of the directory. The directory object itself is still there,
    // without a user.
    EXPECT_EQ(TraceTexts().back(), "Opening Default Directory");
    EXPECT_EQ(UserDirectory->CurrentUser(), nullptr);
}

// Flag 2 has no effect without flag 1: flags 6 start normally, with no directory and no log-on
// box.
TEST_F(ToolStartupTest, LogOnFlagWithoutDirectoryAsksNobody) {
    ASSERT_TRUE(Start("/Profile=A", 6));
    EXPECT_EQ(UserDirectory, nullptr);
    EXPECT_TRUE(Messages.Inputs.empty());
}

TEST_F(ToolStartupTest, TerminateReleasesEverythingAndClosesTheDirectory) {
    const std::string guid = AddDirectoryUser("Anna", "secret");
    ASSERT_TRUE(Start("/UserGuid=" + guid + " /Profile=A", 7));
    // Weak pointers watch the objects without keeping them alive. After the shut-down they show
    // whether some other owner still holds one, which the empty globals alone would not tell.
    const std::weak_ptr<Playout> playout = PlayoutSystem;
    const std::weak_ptr<AudioSettings> audio = Tools45_Common::ToolAudioSettings;
    const std::weak_ptr<Directory> directory = UserDirectory;

    Tools45_Common::TerminateTool();

    EXPECT_EQ(MediaDatabase, nullptr);
    EXPECT_EQ(PlayoutSystem, nullptr);
    EXPECT_EQ(Tools45_Common::ToolAudioSettings, nullptr);
    EXPECT_EQ(UserDirectory, nullptr);
    // Nothing else holds on to them.
    EXPECT_TRUE(playout.expired());
    EXPECT_TRUE(audio.expired());
    EXPECT_TRUE(directory.expired());

    // The order matters: the log-out and the closing entry are both written to the directory's
    // event file, so they have to come before its database is closed. The splash goes last.
    const std::vector<std::string> notes = {"Logging out of Directory", "Logging App Closed",
                                            "Closing Directory Database", "Wait for close complete",
                                            "Unloading splash"};
    EXPECT_EQ(Progress.Notes, notes);
    EXPECT_EQ(Splash.Calls.back(), "Unload");
    EXPECT_FALSE(Splash.Loaded);
    const std::string events = ReadFile("ProgramData/Tarnwell/Playout/Directory/Users-Events.log");
    EXPECT_NE(events.find("Logged out: Anna"), std::string::npos);
    EXPECT_NE(events.find("Application closed"), std::string::npos);

    const std::vector<std::string> texts = TraceTexts();
    ASSERT_GE(texts.size(), 2u);
    // The start has already written a "Finished OK" of its own, so the line before the last is
    // checked too; it proves that the final one belongs to TerminateTool. The trailing blank is
    // part of the traced text.
    EXPECT_EQ(texts[texts.size() - 2], "Start TerminateTool ");
    EXPECT_EQ(texts.back(), "Finished OK");
    EXPECT_EQ(Trace().back().Indent, 0u);
}

TEST_F(ToolStartupTest, TerminateWithoutStartIsSafe) {
    // With nothing started there is no directory to log out of, so those notes are missing. The
    // splash note is still given, but the splash itself is not called because it was never loaded.
    Tools45_Common::TerminateTool();
    EXPECT_EQ(Progress.Notes, std::vector<std::string>{"Unloading splash"});
    EXPECT_TRUE(Splash.Calls.empty());

    // A splash the main window already closed is not unloaded twice.
    Fresh();
    ASSERT_TRUE(Start("/Profile=A"));
    // Plays the main window closing the splash. The recorded calls are then cleared, so a second
    // unload by TerminateTool would be the only entry.
    Splash.Unload();
    Splash.Calls.clear();
    Tools45_Common::TerminateTool();
    EXPECT_TRUE(Splash.Calls.empty());
}

} // namespace
