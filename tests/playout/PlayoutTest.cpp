// The playout-system object: data folders, profile opening, stations and commands.
#include "playout/Playout.h"

#include "support/TestDataRoot.h"

#include <QDir>

namespace {

// A playout object is asked for its folders, profile, station, commands and support files, and the
// results are compared with the folders on disk and the messages recorded. Calls that fail are
// followed by a look at the state, which must be as it was before. Answers to input dialogs are
// queued in Messages before the call that uses them.
class PlayoutTest : public PlatformTest {
protected:
    Playout m_playout;
};

TEST_F(PlayoutTest, DataFoldersByKindAreMadeWhenAskedFor) {
    struct Case {
        int32_t kind;
        const char* folder;
    };
    // The object maps a kind to a folder name below the playout data path, and asking for the path
    // also makes the folder.
    for (const Case& c : {Case{1, "Data"}, Case{4, "Logs"}, Case{8, "Databases"}, Case{15, "Directory"}}) {
        const std::string expected = Path("ProgramData/Tarnwell/Playout/") + c.folder;
        EXPECT_EQ(m_playout.DataFolder(c.kind), expected);
        EXPECT_TRUE(QDir(QString::fromStdString(expected)).exists()) << c.folder;
    }
    // A kind without a folder answers an empty text.
    EXPECT_EQ(m_playout.DataFolder(2), "");
    EXPECT_EQ(m_playout.DataFolder(10), ""); // no database open
}

TEST_F(PlayoutTest, OpenProfileStatus) {
    // An empty name and one that would leave the profiles folder are refused with -1. The third
    // call gets 0, because the profile does not exist and its second argument does not allow
    // making it. None of them sets the profile name.
    EXPECT_EQ(m_playout.OpenProfile("", true, true, 0), -1);
    EXPECT_EQ(m_playout.OpenProfile("../Escape", true, true, 0), -1);
    EXPECT_EQ(m_playout.OpenProfile("Studio", false, true, 0), 0);
    EXPECT_EQ(m_playout.ProfileName(), "");

    // With the second argument true the missing profile is made. The last argument becomes the
    // station, and the playout folders are made along with the profile's own.
    EXPECT_EQ(m_playout.OpenProfile("Studio", true, true, 4), 1);
    EXPECT_EQ(m_playout.ProfileName(), "Studio");
    EXPECT_EQ(m_playout.StationId(), 4);
    EXPECT_TRUE(QDir(QString::fromStdString(Path("ProgramData/Quillmarsh/Profiles/Studio"))).exists());
    EXPECT_TRUE(QDir(QString::fromStdString(Path("ProgramData/Tarnwell/Playout/Logs"))).exists());
}

TEST_F(PlayoutTest, SelectStationTakesWholeNumbers) {
    EXPECT_TRUE(m_playout.SelectStation("0"));
    EXPECT_EQ(m_playout.StationId(), 0);
    EXPECT_TRUE(m_playout.SelectStation(" 12 "));
    EXPECT_EQ(m_playout.StationId(), 12);
    // A refused text must leave the station chosen before, which is why 12 is still expected after
    // the loop.
    for (const std::string text : {"", "x", "-1", "3a"}) {
        EXPECT_FALSE(m_playout.SelectStation(text)) << text;
    }
    EXPECT_EQ(m_playout.StationId(), 12);
}

TEST_F(PlayoutTest, CommandNamesAreEditedAndKeptInOrder) {
    EXPECT_TRUE(m_playout.CommandNames().empty());
    // The answer is split at the bars, each name loses its outer blanks, and the empty name
    // between the two bars is dropped. Only one answer is queued, so the second edit finds none
    // and counts as cancelled.
    Messages.InputAnswers = {"Start Show | Stop Show||  Next Item "};
    ASSERT_TRUE(m_playout.EditCommands());
    EXPECT_EQ(m_playout.CommandNames(), (std::vector<std::string>{"Start Show", "Stop Show", "Next Item"}));
    EXPECT_FALSE(m_playout.EditCommands()); // cancelled
    EXPECT_EQ(m_playout.CommandNames().size(), 3u);
}

// The file locations name each folder in quotes, as the program's messages quote their paths, so
// that a folder with a blank in its name reads as one path.
TEST_F(PlayoutTest, TheFileLocationsQuoteEachPath) {
    const QByteArray root = qgetenv("LUMORA_HOME");
    qputenv("LUMORA_HOME", root + "/Lumora Network");
    EXPECT_TRUE(m_playout.EditFileLocations(true));
    // The old value is put back before the first check that can end the test, so a failure does
    // not leave the changed path to later tests.
    qputenv("LUMORA_HOME", root);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    const std::string playout = Root() + "/Lumora Network/ProgramData/Tarnwell/Playout/";
    EXPECT_EQ(Messages.Messages[0].Title, "File Locations");
    EXPECT_EQ(Messages.Messages[0].Text,
              "Data: \"" + playout + "Data\"\r\nLogs: \"" + playout + "Logs\"\r\nDatabases: \"" + playout +
                  "Databases\"\r\nDirectory: \"" + playout + "Directory\"\r\nOpen database: (none)");
}

TEST_F(PlayoutTest, SupportFilesAreTheLogs) {
    WriteFile("ProgramData/Tarnwell/Playout/Logs/PlayLog-2026-12-14.tsv", "x");
    WriteFile("ProgramData/Tarnwell/Playout/Directory/Users-Events.log", "x");
    WriteFile("ProgramData/Tarnwell/Playout/Directory/Users.ini", "x");
    // The files of the Logs folder come first, then the event log from Directory. Users.ini lies
    // beside that log but is left out.
    EXPECT_EQ(m_playout.SupportFileList(),
              (std::vector<std::string>{Path("ProgramData/Tarnwell/Playout/Logs/PlayLog-2026-12-14.tsv"),
                                        Path("ProgramData/Tarnwell/Playout/Directory/Users-Events.log")}));
    EXPECT_TRUE(m_playout.PlayLog() != nullptr);
    EXPECT_FALSE(m_playout.PlayLog()->Add(PlayLogRecord())); // no writer installed
}

} // namespace
