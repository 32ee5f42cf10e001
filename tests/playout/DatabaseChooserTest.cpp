// Station databases: counting, choosing through the message service, finding the open one,
// and opening one by name.
#include "playout/DatabaseChooser.h"
#include "playout/Playout.h"

#include "support/TestDataRoot.h"

namespace {

// Counts, offers and opens station databases that are real folders under the test's own data root.
// MakeDatabase creates them, m_playout supplies the folder paths, and m_chooser is handed those
// paths with each call. The user's part is scripted: a test puts answers into Messages before it
// calls and reads back what was offered.
class DatabaseChooserTest : public PlatformTest {
protected:
    void MakeDatabase(const std::string& name) {
        WriteFile("ProgramData/Tarnwell/Playout/Databases/" + name + "/.keep", "");
    }
    std::string Databases() { return m_playout.DataFolder(Playout::DatabasesKind); }

    Playout m_playout;
    DatabaseChooser m_chooser;
};

TEST_F(DatabaseChooserTest, NoDatabase) {
    std::string name = "unchanged";
    // With nothing found the name passed in is left as it was, not emptied.
    EXPECT_EQ(m_chooser.DatabaseList()->CountDatabases(25, Databases(), name), 0);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(m_chooser.ChooseDatabase(25, "", Databases()), "");
    // With no database to offer, the user is not asked.
    EXPECT_TRUE(Messages.Choices.empty());
}

TEST_F(DatabaseChooserTest, OneDatabaseIsNamedByTheCount) {
    MakeDatabase("North");
    // A plain file beside the databases must not be counted as one.
    WriteFile("ProgramData/Tarnwell/Playout/Databases/loose-file.db", "");
    std::string name;
    EXPECT_EQ(m_chooser.DatabaseList()->CountDatabases(25, Databases(), name), 1);
    EXPECT_EQ(name, "North");
    // The same folder gives 0 when the first argument is 7 instead of 25.
    EXPECT_EQ(m_chooser.DatabaseList()->CountDatabases(7, Databases(), name), 0);
}

TEST_F(DatabaseChooserTest, SeveralDatabasesAreOfferedAndOneChosen) {
    MakeDatabase("West");
    MakeDatabase("East");
    MakeDatabase("North");
    std::string name;
    EXPECT_EQ(m_chooser.Databases()->CountDatabases(25, Databases(), name), 3);
    // The name is filled in only when it is unambiguous; with three databases it stays empty.
    EXPECT_EQ(name, "");

    // The answer is a position from 0 in the sorted list offered: 2 in East, North, West is West.
    Messages.ChooseAnswers = {2};
    EXPECT_EQ(m_chooser.ChooseDatabase(25, "", Databases()), "West");
    ASSERT_EQ(Messages.Choices.size(), 1u);
    EXPECT_EQ(Messages.Choices[0].Items, (std::vector<std::string>{"East", "North", "West"}));

    Messages.ChooseAnswers = {0};
    // The pattern drops North before the list is offered, so position 0 is now East of East, West.
    EXPECT_EQ(m_chooser.ChooseDatabase(25, "*st", Databases()), "East");
    EXPECT_EQ(Messages.Choices[1].Items, (std::vector<std::string>{"East", "West"}));
}

TEST_F(DatabaseChooserTest, CancelledChoiceGivesNoName) {
    MakeDatabase("East");
    MakeDatabase("West");
    // -1 is a cancelled choice. Two databases exist here, so there is something to choose between.
    Messages.ChooseAnswers = {-1};
    EXPECT_EQ(m_chooser.ChooseDatabase(25, "", Databases()), "");
}

TEST_F(DatabaseChooserTest, OpenDatabaseTakesOnlyAnExistingPlainName) {
    MakeDatabase("East");
    // A real folder beside Databases: "../Outside" must be refused for its form, not because
    // nothing is there.
    WriteFile("ProgramData/Tarnwell/Playout/Outside/.keep", "");
    for (const std::string name : {"", "Missing", "../Outside", "..", "East/..", "East\\x", "/tmp"}) {
        EXPECT_FALSE(m_playout.OpenDatabase(name)) << name;
    }
    EXPECT_EQ(m_playout.DataFolder(Playout::DatabaseNameKind), "");

    ASSERT_TRUE(m_playout.OpenDatabase("East"));
    EXPECT_EQ(m_playout.DataFolder(Playout::DatabaseNameKind), "East");
    EXPECT_EQ(m_playout.DataFolder(Playout::DatabaseFolderKind),
              Path("ProgramData/Tarnwell/Playout/Databases/East"));
    EXPECT_EQ(m_playout.MediaLibrary()->Folder(), Path("ProgramData/Tarnwell/Playout/Databases/East/Media"));
    // A failed open leaves the database that is already open in place.
    EXPECT_FALSE(m_playout.OpenDatabase("Missing"));
    EXPECT_EQ(m_playout.DatabaseName(), "East");

    const std::optional<DatabaseInfo> found = m_chooser.DatabaseList()->FindDatabase(
        m_playout.DataFolder(6), m_playout.DataFolder(8), m_playout.DataFolder(10), 0);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->DisplayName, "East");
    // No West was made in this test, so the search finds nothing.
    EXPECT_FALSE(m_chooser.DatabaseList()->FindDatabase("", Databases(), "West", 0).has_value());
}

} // namespace
