// The external audio editor: who may start it, where it is found, what it is started with,
// and what its ending means; the editor is a small script written by each test.
#include "auxiliary/AudioManipulation_FN.h"
#include "auxiliary/EditorLinkHelper.h"
#include "auxiliary/LV5HelperFN.h"
#include "platform/AppInfo.h"
#include "platform/IniRegistryHelper.h"
#include "playout/Playout.h"

#include "MediaTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

using IniRegistryHelper::Hive;
using LV5HelperFN::EditAudioExternally;

// One call of the item-changed handler, its arguments kept in the order they arrive.
struct Notice {
    int32_t Kind = 0;
    std::string Reference;
    std::string Text1;
    std::string Text2;
    bool Flag = true;
    // Compares member by member, which lets a whole list of notices be checked at once, number and
    // order included.
    bool operator==(const Notice&) const = default;
};

// The script runs as a real process and leaves its traces as files below the data root. It creates
// args.txt even when it gets no arguments, so a missing args.txt proves that the editor never
// started.
class ExternalEditorTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        ProfileName = "Profile1";
        // The handler writes into this fixture's own list through the captured pointer, so it must
        // not be called once the fixture is gone.
        MediaDatabase->AddItemChangedHandler([this](int32_t kind, const std::string& reference,
                                                    const std::string& text1, const std::string& text2,
                                                    bool flag) {
            Notices.push_back({kind, reference, text1, text2, flag});
        });
        // Only the folder is set up here. The program itself is missing until a test calls
        // WriteEditor.
        ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(
            Hive::LocalMachine, LV5HelperFN::kEditorKey, LV5HelperFN::kEditorLocationValue, Path("Editor")));
        // A fixed value replaces the random one, so that the argument can be foretold and searched
        // for in the logs.
        EditorLinkHelper::SetValueSource([] { return std::string("one-time secret"); });
    }
    // Both settings are static and would carry over into the next test. The null source brings
    // back the system's random one.
    void TearDown() override {
        EditorLinkHelper::SetValueSource(nullptr);
        AppInfo::SetProgramFolder("");
        MediaTest::TearDown();
    }

    // The editor: writes each argument it got on a line of its own into args.txt, then runs
    // the ending given (an "exit n" or a signal to itself).
    void WriteEditor(const std::string& ending, const std::string& folder = "Editor") {
        const std::string program = Path(folder + "/LumoraVeluraEdit5.exe");
        // "$@" in quotes keeps an argument with a blank, such as /database=Station A, on one line.
        // $$ is the shell's own process number, so the listing shows the descriptors the script
        // itself holds, and a kill in the ending hits the script. The paths stand in single
        // quotes, so the data root must not contain one.
        WriteFile(folder + "/LumoraVeluraEdit5.exe",
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Path("args.txt") +
                      "'\nls /proc/$$/fd > '" + Path("fds.txt") + "'\n" + ending + "\n");
        // Without the execute right the file would be found but could not be started.
        ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(program),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Cuts the file into lines without their ends. Each line must close with a line feed, as the
    // script's printf writes it, so the search always finds one and start moves on until it
    // reaches the size. Each start of the editor overwrites the file, so these are the arguments
    // of the latest run.
    std::vector<std::string> Arguments() const {
        std::vector<std::string> lines;
        std::string text = ReadFile("args.txt");
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    // Every log the program wrote below the data root (traces, application and event logs).
    std::string AllLogs() const {
        std::string logs;
        QDirIterator files(QString::fromStdString(Root()), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // args.txt must stay out of this: it rightly holds the validation value, and a search
            // of the logs for that value would then always succeed.
            if (file.endsWith(".log") || file.contains("DebugFiles")) {
                QFile reading(file);
                if (reading.open(QIODevice::ReadOnly)) {
                    logs += reading.readAll().toStdString();
                }
            }
        }
        return logs;
    }

    // The trace so far is dropped, so that a case of a table sees its own lines only.
    void ForgetTraces() {
        // Covers DebugFiles being either a single file or a folder: the first call fails on a
        // folder, and the second finds nothing to do once a file has been removed.
        QFile::remove(QString::fromStdString(Path("Windows/DebugFiles")));
        QDir(QString::fromStdString(Path("Windows/DebugFiles"))).removeRecursively();
    }

    std::vector<Notice> Notices;
};

// The program's own start-up logs no user on: an edit then says why nothing opens, and with
// no editor set up either, what to set first.
TEST_F(ExternalEditorTest, WithoutALoggedOnUserTheEditorNeverStartsAndTheUserIsToldWhy) {
    const std::string noUser = "You cannot edit Media ID 1234: no user is logged on, and the audio editor "
                               "opens only for a logged-on user with the right to edit that Media ID";
    const std::string program = Path("Editor/LumoraVeluraEdit5.exe");
    // No directory and an open directory with nobody logged on are two different states with one
    // answer. The last row has neither editor nor user and gets the message about the editor, so
    // that check comes before the one for the user.
    const struct {
        bool editor;
        bool directory; // open, with nobody logged on
        std::string message;
    } cases[] = {
        {true, false, noUser}, {true, true, noUser}, {false, false, LV5HelperFN::NoEditorText(program)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + (c.directory ? " (directory open)" : ""));
        ForgetTraces();
        // The script of an earlier row has to go, or the last row would still find an editor.
        QFile::remove(QString::fromStdString(program));
        if (c.editor) {
            WriteEditor("exit 0");
        }
        UserDirectory = nullptr;
        if (c.directory) {
            UserDirectory = std::make_shared<Directory>();
            UserDirectory->SetDataFolder(Path("Directory"));
            ASSERT_TRUE(UserDirectory->Open("Data\\Users", ""));
        }
        Messages.Messages.clear();
        EXPECT_FALSE(EditAudioExternally(1234));
        ASSERT_EQ(Messages.Messages.size(), 1u);
        EXPECT_EQ(Messages.Messages[0].Text, c.message);
        EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
        EXPECT_FALSE(FileHelper::FileExists(Path("args.txt")));
        EXPECT_TRUE(Traced("Start EditAudioExternally"));
        // This line belongs to the rights check, which is reached only when the program was found,
        // so it is expected exactly in the rows with an editor.
        EXPECT_EQ(Traced("Exit EditAudioExternally - Can't edit HD Item"), c.editor);
        EXPECT_FALSE(Traced("Finish EditAudioExternally"));
        EXPECT_TRUE(Notices.empty());
    }
}

// Goes through the check itself first, then through an edit, to show that the edit asks the same
// check and stops at its answer.
TEST_F(ExternalEditorTest, TheRightsChainAnswersForTheLoggedOnUser) {
    EXPECT_FALSE(AudioManipulation_FN::CanEditMediaId(1234, true)); // no directory: silent
    EXPECT_TRUE(Messages.Messages.empty());

    // The rights are a list of ranges and single numbers: 150 is allowed by the range 100-199,
    // 1234 by its own entry, and 1235 by neither.
    LogOnUser("100-199,1234");
    // "1233.6" is rounded to 1234 and so allowed; cut off to 1233 it would be refused. An empty
    // text is refused without a message even when one is asked for. "99999999999" is too large for
    // a 32-bit integer, yet it is refused in the ordinary way, with its text unchanged in the
    // message.
    const struct {
        const char* id;
        bool warn;
        bool allowed;
        bool message;
    } cases[] = {{"1234", true, true, false},       {"1233.6", true, true, false},
                 {"150", false, true, false},       {"1235", true, false, true},
                 {"1235", false, false, false},     {"", true, false, false},
                 {"99999999999", true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Messages.Messages.clear();
        EXPECT_EQ(AudioManipulation_FN::CanEditMediaIdText(c.id, c.warn), c.allowed);
        // Stops the test when the count is wrong, because the checks below read the first message.
        ASSERT_EQ(Messages.Messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(Messages.Messages[0].Text, std::string("You are not allowed to edit Media ID ") + c.id);
            EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
        }
    }
    // A missing directory or user means no right, and never a right by default.
    EXPECT_FALSE(AudioManipulation_FN::CanEditMediaIdForDirectory(nullptr, "1234", true));
    EXPECT_FALSE(AudioManipulation_FN::CanEditMediaIdForUser(nullptr, "1234", true));

    // The refused user's edit ends at the rights, after the refusal box.
    WriteEditor("exit 0");
    Messages.Messages.clear();
    // An editor is in place, so the refusal can come only from the rights. A single message also
    // shows that the edit adds no box of its own to the one from the check.
    EXPECT_FALSE(EditAudioExternally(1235));
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "You are not allowed to edit Media ID 1235");
    EXPECT_TRUE(Traced("Exit EditAudioExternally - Can't edit HD Item"));
    EXPECT_FALSE(FileHelper::FileExists(Path("args.txt")));
}

TEST_F(ExternalEditorTest, AMissingProgramIsNamedWithItsFullPathAndNothingStarts) {
    LogOnUser("*");
    // With no folder set, the program is looked for beside the program's own folder: Program/bin
    // leads to Program/Tools/VeluraEdit5.
    const std::string otherFolder = "Program/Tools/VeluraEdit5";
    AppInfo::SetProgramFolder(Path("Program/bin"));
    WriteEditor("exit 0", "Elsewhere"); // a program in a folder nobody names
    const struct {
        const char* appLocation; // nullptr: not set
        std::string program;
    } cases[] = {{"Editor", Path("Editor/LumoraVeluraEdit5.exe")},
                 {nullptr, Path(otherFolder + "/LumoraVeluraEdit5.exe")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // The first row writes the value and the second deletes it, so the second really takes the
        // fallback path and not the folder the fixture set.
        if (c.appLocation != nullptr) {
            IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, LV5HelperFN::kEditorKey,
                                                   LV5HelperFN::kEditorLocationValue, Path(c.appLocation));
        } else {
            IniRegistryHelper::DeleteRegistryValue(Hive::LocalMachine, LV5HelperFN::kEditorKey,
                                                   LV5HelperFN::kEditorLocationValue);
        }
        Messages.Messages.clear();
        // The path is given whether or not the program is there, which is what lets the message
        // name it.
        EXPECT_EQ(LV5HelperFN::EditorProgramPath(), c.program);
        EXPECT_FALSE(EditAudioExternally(1234));
        ASSERT_EQ(Messages.Messages.size(), 1u);
        // It says that no editor is set up, where it was looked for and what to set.
        EXPECT_EQ(Messages.Messages[0].Text,
                  "No external audio editor is set up: VeluraEdit could not be found in '" + c.program +
                      "'.\n\nSet AppLocation in section [Software\\Quillmarsh\\Tools\\Lumora "
                      "v4.5\\VeluraEdit5] of " +
                      Path("Registry/HKEY_LOCAL_MACHINE.ini") +
                      " to the folder that holds LumoraVeluraEdit5.exe.");
        EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    }
    EXPECT_FALSE(FileHelper::FileExists(Path("args.txt")));
    EXPECT_FALSE(Traced("Finish EditAudioExternally"));

    // A folder written the Windows way is found all the same.
    WriteEditor("exit 0", "Win/Tools");
    // On Linux a backslash is an ordinary character of a file name, so this folder can be found
    // only if the separators are converted first.
    IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, LV5HelperFN::kEditorKey,
                                           LV5HelperFN::kEditorLocationValue, Path("Win") + "\\Tools");
    EXPECT_TRUE(EditAudioExternally(1234));
}

TEST_F(ExternalEditorTest, TheEditorGetsFiveArgumentsAndTheValidationValueReachesNoLog) {
    LogOnUser("*");
    // The open profile and database supply the first arguments. The blank in "Station A" checks
    // that a value is handed over whole and not split in two.
    PlayoutSystem = std::make_shared<Playout>();
    ASSERT_EQ(PlayoutSystem->OpenProfile("Profile1"), 1);
    ASSERT_TRUE(
        FileHelper::CreateFolderPath(PlayoutSystem->DataFolder(Playout::DatabasesKind) + "/Station A"));
    ASSERT_TRUE(PlayoutSystem->OpenDatabase("Station A"));
    // A descriptor this program holds open without close-on-exec, as a library might.
    const int held = ::open(Path("Media").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    // dup2 leaves close-on-exec off on the copy, so the editor would inherit it unless the start
    // closes it. The high number is easy to tell apart in the listing.
    ASSERT_GE(::dup2(held, 100), 0);
    WriteEditor("exit 0");

    // The result is kept and judged only after both descriptors are closed, since a failed
    // assertion would leave the test with them open.
    const bool edited = EditAudioExternally(1234);
    ::close(100);
    ::close(held);
    ASSERT_TRUE(edited);
    EXPECT_EQ(Arguments(),
              (std::vector<std::string>{"/profile=Profile1", "/database=Station A", "/StationId=0",
                                        "/mediaId=1234", "/validation=one-time secret"}));
    // The value must reach the editor and nowhere else, so the search covers all logs below the
    // data root, after a complete run.
    EXPECT_EQ(AllLogs().find("one-time secret"), std::string::npos);
    EXPECT_TRUE(Traced("Finish EditAudioExternally"));
    const std::string fds = ReadFile("fds.txt");
    EXPECT_EQ(fds.find("100\n"), std::string::npos) << fds;
    // Descriptor 2, the error output, has to be listed. It shows that the listing was really
    // written, so that the absence of 100 means something.
    EXPECT_NE(fds.find("2\n"), std::string::npos) << fds;

    // Each start gets a fresh value of its own from the system's random source.
    EditorLinkHelper::SetValueSource(nullptr);
    // With the fixed source gone, two calls in a row must differ; a value that was kept and handed
    // out again would fail here.
    const std::string first = EditorLinkHelper::ValidationValue();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(EditorLinkHelper::ValidationValue(), first);
}

// The result and the notice are separate answers. Code 0 gives both, code 1 gives neither, and an
// end by signal is no edit but still announces the item as changed.
TEST_F(ExternalEditorTest, OnlyANormalEndWithCodeZeroIsAnEdit) {
    LogOnUser("*");
    const Notice changed{2, "1234", "", "", false};
    const struct {
        const char* ending;
        bool edited;
        bool notified;
        const char* trace; // "" for none beyond start and finish
    } cases[] = {
        {"exit 0", true, true, ""},
        {"exit 1", false, false, ""},
        {"kill -SEGV $$", false, true, "EditAudioExternally - the editor ended abnormally"},
        {"kill -KILL $$", false, true, "EditAudioExternally - the editor ended abnormally"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        // Needed because the abnormal-end line of one row would otherwise still be found in the
        // next.
        ForgetTraces();
        Notices.clear();
        WriteEditor(c.ending);
        EXPECT_EQ(EditAudioExternally(1234), c.edited);
        // Compares the whole list, so a second notice for the same edit fails as well as a missing
        // one.
        EXPECT_EQ(Notices, c.notified ? std::vector<Notice>{changed} : std::vector<Notice>{});
        EXPECT_TRUE(Traced("Finish EditAudioExternally"));
        if (std::string(c.trace).empty()) {
            EXPECT_FALSE(Traced("EditAudioExternally - the editor ended abnormally"));
        } else {
            EXPECT_TRUE(Traced(c.trace));
        }
    }
    // The messages are not cleared between the rows, so this covers all four endings: none of them
    // shows a box.
    EXPECT_TRUE(Messages.Messages.empty());
}

// The user may edit everything and the editor is in place, so only the number itself can be the
// reason for the refusal.
TEST_F(ExternalEditorTest, AMediaIdOfZeroOrBelowIsRefusedWithAMessage) {
    LogOnUser("*");
    WriteEditor("exit 0");
    EXPECT_FALSE(EditAudioExternally(0));
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_NE(Messages.Messages[0].Text.find("Media ID 0"), std::string::npos);
    EXPECT_FALSE(FileHelper::FileExists(Path("args.txt")));
    EXPECT_EQ(LV5HelperFN::GetMediaItemSpeechText(MediaDatabase->GetItem("1234"), true), "");
}

} // namespace
