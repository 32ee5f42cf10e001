// The settings profiles offered for choice, the suggested one first.
#include "playout/ProfileLibrary.h"

#include "support/TestDataRoot.h"

namespace {

// Profiles are folders below the profiles path, made by MakeProfile, and the library offers them
// in a choice whose entries and answer the tests examine. Answers are queued in Messages as
// positions in the list, with -1 for a cancelled choice. The suggestion must be set before
// ChooseProfile, as it decides what stands first.
class ProfileLibraryTest : public PlatformTest {
protected:
    void MakeProfile(const std::string& name) {
        // The file inside has no meaning; writing it makes the folder that counts as the profile.
        WriteFile("ProgramData/Quillmarsh/Profiles/" + name + "/x", "");
    }
    ProfileLibrary m_library;
};

TEST_F(ProfileLibraryTest, SuggestedProfileIsOfferedFirstEvenWithoutItsFolder) {
    m_library.SetSuggestProfile("Profile1");
    EXPECT_EQ(m_library.ChooseProfile("Software\\Tarnwell\\Lumora v3\\Profiles"), "Profile1");
    ASSERT_EQ(Messages.Choices.size(), 1u);
    EXPECT_EQ(Messages.Choices[0].Items, std::vector<std::string>{"Profile1"});
    EXPECT_EQ(Messages.Choices[0].Suggested, 0);
}

TEST_F(ProfileLibraryTest, OtherProfilesFollowAndOneIsChosen) {
    MakeProfile("Studio2");
    MakeProfile("Breakfast");
    MakeProfile("studio1");
    m_library.SetSuggestProfile("Studio1");
    // Positions count from 0, so 2 is the third entry. The suggested "Studio1" matches the folder
    // studio1 in another letter case and is listed once, in the folder's spelling.
    Messages.ChooseAnswers = {2};
    EXPECT_EQ(m_library.ChooseProfile(""), "Studio2");
    EXPECT_EQ(Messages.Choices[0].Items, (std::vector<std::string>{"studio1", "Breakfast", "Studio2"}));
}

TEST_F(ProfileLibraryTest, CancelledOrNothingToOffer) {
    MakeProfile("Studio2");
    Messages.ChooseAnswers = {-1};
    EXPECT_EQ(m_library.ChooseProfile(""), "");

    ProfileLibrary empty;
    // A suggestion that would leave the profiles folder is not offered, so the list holds Studio2
    // alone.
    empty.SetSuggestProfile("..\\Windows");
    // A plain file in the profiles folder is not a profile, so the count stays at 1.
    WriteFile("ProgramData/Quillmarsh/Profiles/.keep", "");
    EXPECT_EQ(ProfileLibrary().Profiles().size(), 1u);
    Messages.ChooseAnswers = {0};
    EXPECT_EQ(empty.ChooseProfile(""), "Studio2");
    EXPECT_EQ(Messages.Choices.back().Items, std::vector<std::string>{"Studio2"});
}

} // namespace
