// The users directory: opening, log-on by prompt and by GUID, log-out, and logs that never
// hold a GUID or a password.
#include "playout/Directory.h"

#include "support/TestDataRoot.h"

namespace {

// Checks the users directory through its results and through the files it writes. SetUp configures
// it, gives it a data folder, opens it and adds one user, Anna, whose GUID the tests use to look
// her up. Log-on prompts take their answers from Messages.InputAnswers in order, and refusals are
// counted in Messages.Messages. Several tests then read the store or the event log as text, to
// show what was and was not written.
class DirectoryTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        m_directory.Configure(5, "Profile1", "Lumora Network");
        m_directory.SetDataFolder(Path("Directory"));
        // Makes the Databases folder exist, since Open refuses a database folder that is missing.
        WriteFile("Databases/.keep", "");
        ASSERT_TRUE(m_directory.Open("Data\\Users", Path("Databases")));
        m_guid = m_directory.AddUser("Anna", "s3cret pass", "100-199");
        ASSERT_FALSE(m_guid.empty());
    }

    std::string EventLog() { return ReadFile("Directory/Users-Events.log"); }

    Directory m_directory;
    std::string m_guid;
};

TEST_F(DirectoryTest, OpenNeedsAFolderAPlainNameAndTheDatabaseFolder) {
    Directory directory;
    // Fails because no data folder has been set yet.
    EXPECT_FALSE(directory.Open("Data\\Users", ""));
    directory.SetDataFolder(Path("Directory"));
    EXPECT_FALSE(directory.Open("Data\\..", ""));
    EXPECT_FALSE(directory.Open("Data\\Users", Path("NoSuchDatabases")));
    // An empty database folder is accepted; only one that is named and missing is refused. The
    // last part of the name, Users, becomes the file name.
    ASSERT_TRUE(directory.Open("Data\\Users", ""));
    EXPECT_EQ(directory.StoreFile(), Path("Directory/Users.ini"));
    // A second object finds Anna, so AddUser had already written her to the store file.
    EXPECT_TRUE(directory.UserByGuid(m_guid) != nullptr);
}

TEST_F(DirectoryTest, StoreKeepsNoPasswordInClear) {
    const std::string store = ReadFile("Directory/Users.ini");
    EXPECT_NE(store.find("Name=Anna"), std::string::npos);
    EXPECT_EQ(store.find("s3cret"), std::string::npos);
    // Names are compared without regard to case: "anna" collides with "Anna".
    EXPECT_EQ(m_directory.AddUser("anna", "x", ""), ""); // the name is taken
}

TEST_F(DirectoryTest, LogOnByPromptAfterAWrongPassword) {
    // The answers are used in pairs, name then password. The second pair succeeds although the
    // name has blanks around it and another case.
    Messages.InputAnswers = {"Anna", "wrong", " anna ", "s3cret pass"};
    ASSERT_TRUE(m_directory.LogOn("Lumora Network"));
    ASSERT_NE(m_directory.CurrentUser(), nullptr);
    EXPECT_EQ(m_directory.CurrentUser()->Name(), "Anna");
    EXPECT_TRUE(m_directory.CurrentUser()->MediaRights().CanEdit(150));
    EXPECT_FALSE(m_directory.CurrentUser()->MediaRights().CanEdit(200));
    ASSERT_EQ(Messages.Messages.size(), 1u); // the refusal
    EXPECT_EQ(m_directory.CurrentUser()->Guid(), m_guid);

    const std::string log = EventLog();
    EXPECT_NE(log.find("Log on refused"), std::string::npos);
    EXPECT_NE(log.find("Logged on: Anna (Lumora Network)\r\n"), std::string::npos);
    EXPECT_EQ(log.find("wrong"), std::string::npos);
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    // Skips the first character and looks for the eight after it, so even a shortened GUID in the
    // log would be found.
    EXPECT_EQ(log.find(m_guid.substr(1, 8)), std::string::npos);
}

TEST_F(DirectoryTest, LogOnEndsWhenCancelledOrAfterThreeFailures) {
    EXPECT_FALSE(m_directory.LogOn("Lumora Network")); // cancelled at the first prompt
    // Two wrong passwords and an unknown name use up the three tries; the correct fourth pair is
    // never asked for.
    Messages.InputAnswers = {"Anna", "a", "Anna", "b", "Bob", "c", "Anna", "s3cret pass"};
    EXPECT_FALSE(m_directory.LogOn("Lumora Network"));
    EXPECT_EQ(m_directory.CurrentUser(), nullptr);
    // One message for each failure, and none for the cancelled log-on before.
    EXPECT_EQ(Messages.Messages.size(), 3u);
}

TEST_F(DirectoryTest, LogOnByGuidOnlyForAKnownUser) {
    EXPECT_EQ(m_directory.UserByGuid("{00000000-0000-0000-0000-000000000000}"), nullptr);
    EXPECT_EQ(m_directory.UserByGuid(""), nullptr);
    // The results seen in this test: 0 is logged on, 1 a closed directory, 2 no user.
    EXPECT_EQ(m_directory.LogOnUser(nullptr, "Lumora Network"), 2);

    DirectoryUserPtr user = m_directory.UserByGuid(m_guid);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(m_directory.LogOnUser(user, "Lumora Network"), 0);
    EXPECT_EQ(m_directory.CurrentUser()->Name(), "Anna");

    ASSERT_TRUE(m_directory.CurrentUser()->Settings().SetValue("ImportAudioWizardPath", "/media/in", ""));
    // The value set through the current user is seen through a fresh look-up by GUID, so both work
    // on the same settings.
    EXPECT_EQ(m_directory.UserByGuid(m_guid)->Settings().GetValue("ImportAudioWizardPath", "x"), "/media/in");
    EXPECT_EQ(m_directory.UserByGuid(m_guid)->Settings().GetValue("Other", "x"), "x");

    EXPECT_TRUE(m_directory.LogOut());
    EXPECT_EQ(m_directory.CurrentUser(), nullptr);
    // False, because nobody is logged on any more.
    EXPECT_FALSE(m_directory.LogOut());
    EXPECT_TRUE(m_directory.Close());
    EXPECT_EQ(m_directory.EventLog(), nullptr);
    // The user object is still held here, but a closed directory logs nobody on.
    EXPECT_EQ(m_directory.LogOnUser(user, "Lumora Network"), 1);
    EXPECT_EQ(EventLog().find(m_guid), std::string::npos);
}

TEST_F(DirectoryTest, EventLogEntriesAreDatedWholeLines) {
    ASSERT_TRUE(m_directory.EventLog()->AddEntry("Application started\r\nforged line"));
    // CR and LF each become one blank, hence two in the text, so an entry cannot start a second
    // line.
    EXPECT_EQ(EventLog(), "2026-12-14 10:00:00\tApplication started  forged line\r\n");
}

TEST_F(DirectoryTest, MediaRightsTexts) {
    struct Case {
        const char* text;
        int32_t id;
        bool allowed;
    };
    // Ranges include both ends, as 10-20 does 20, and blanks around numbers are ignored. Text that
    // is no number allows nothing, not even id 0.
    for (const Case& c :
         {Case{"*", 5, true}, Case{"", 5, false}, Case{"5", 5, true}, Case{"1-4, 6", 5, false},
          Case{"1-4, 5 ,9", 5, true}, Case{"10-20", 20, true}, Case{"x", 0, false}}) {
        EXPECT_EQ(MediaRights(c.text).CanEdit(c.id), c.allowed) << c.text << " " << c.id;
    }
}

} // namespace
