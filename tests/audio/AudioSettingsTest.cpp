// Audio-settings profiles read from and stored into the registry store.
#include "audio/AudioSettings.h"

#include "platform/IniRegistryHelper.h"

#include "support/TestDataRoot.h"

namespace {

using IniRegistryHelper::Hive;

// These tests drive AudioSettings against the registry store, in both directions. StoreProfile
// writes a profile's values straight into the registry, and a load must then find them; the
// assignment dialog goes the other way, with its typed answer checked through a second load and a
// direct registry read. LoadProfile returns whether the named profile itself was stored, so false
// still leaves usable settings.
class AudioSettingsTest : public PlatformTest {
protected:
    // Player n gets the prefix followed by n as its output and 60 + n as its volume, so a value
    // read for the wrong player shows. A failed ASSERT here leaves only this helper, and the
    // calling test runs on.
    void StoreProfile(const std::string& name, int32_t players, const std::string& outputPrefix) {
        const std::string key = "SOFTWARE\\Tarnwell\\AudioSettings\\Profiles\\" + name + "\\Players";
        for (int32_t n = 1; n <= players; ++n) {
            const std::string player = "Player" + std::to_string(n);
            ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, player + "Output",
                                                               outputPrefix + std::to_string(n)));
            ASSERT_TRUE(
                IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, player + "Volume", 60 + n));
        }
        ASSERT_TRUE(IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "LogVolume", 90));
        // The count is written as given, even above the limit a test later loads with.
        ASSERT_TRUE(IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers", players));
    }
};

TEST_F(AudioSettingsTest, StoredProfileIsRead) {
    StoreProfile("Studio-LumNetSplit03", 5, "hw:1,");
    AudioSettings settings;
    settings.SetDebugMode(10);

    EXPECT_TRUE(settings.LoadProfile("Studio-LumNetSplit03", 0, 12));
    EXPECT_EQ(settings.NumberPlayers(), 5);
    EXPECT_EQ(settings.PlayerOutput(1), "hw:1,1");
    EXPECT_EQ(settings.PlayerOutput(5), "hw:1,5");
    EXPECT_EQ(settings.PlayerVolume(2), 62);
    EXPECT_EQ(settings.LogVolume(), 90);
    // StoreProfile writes no group volume, so 100 is what a load gives when the value is absent.
    EXPECT_EQ(settings.GroupPlayerVolume(), 100);
    EXPECT_EQ(settings.PlayerAssignmentText(3), "hw:1,3 (63%)");
    // Player 6 is past the five stored, which gives an empty text and not an error.
    EXPECT_EQ(settings.PlayerAssignmentText(6), "");
    EXPECT_EQ(settings.DebugMode(), 10);
}

TEST_F(AudioSettingsTest, NeverStoredProfileTakesTheDefaultProfile) {
    AudioSettings settings;
    EXPECT_FALSE(settings.LoadProfile("New-LumNetSplit01", 0, 12));
    EXPECT_EQ(settings.NumberPlayers(), 1);
    EXPECT_EQ(settings.PlayerOutput(1), "default");

    StoreProfile("Default", 3, "null");
    // Still false, though the values now come from the stored Default profile; the name stays the
    // one asked for.
    EXPECT_FALSE(settings.LoadProfile("New-LumNetSplit01", 0, 12));
    EXPECT_EQ(settings.ProfileName(), "New-LumNetSplit01");
    EXPECT_EQ(settings.NumberPlayers(), 3);
    EXPECT_EQ(settings.PlayerOutput(2), "null2");
}

TEST_F(AudioSettingsTest, NumberOfPlayersIsLimitedByTheLoad) {
    StoreProfile("Big", 14, "out");
    AudioSettings settings;
    EXPECT_TRUE(settings.LoadProfile("Big", 0, 12));
    EXPECT_EQ(settings.NumberPlayers(), 12);
    // A name holding a path is refused, and the 12 players of the load before do not linger.
    EXPECT_FALSE(settings.LoadProfile("..\\Big", 0, 12));
    EXPECT_EQ(settings.NumberPlayers(), 1);
}

TEST_F(AudioSettingsTest, ConfirmedAssignmentIsStoredForTheNextLoad) {
    AudioSettings settings;
    settings.LoadProfile("Studio-LumNetSplit01", 0, 12);
    // A recording inside the test's own data root, like every file a test names.
    const std::string recording = "wav:" + Path("out.wav");
    // Three outputs parted by bars make three players; the blanks around each are dropped.
    Messages.InputAnswers = {"plughw:0,0 | null | " + recording};
    int32_t option = 15;
    ASSERT_TRUE(settings.ShowPlayerAssignment(option));
    EXPECT_EQ(option, 15);
    ASSERT_EQ(Messages.Inputs.size(), 1u);
    EXPECT_EQ(Messages.Inputs[0].Proposed, "default");
    EXPECT_EQ(settings.NumberPlayers(), 3);

    // A second object holds nothing from the dialog, so what it reports must have come from the
    // store.
    AudioSettings reloaded;
    EXPECT_TRUE(reloaded.LoadProfile("Studio-LumNetSplit01", 0, 12));
    EXPECT_EQ(reloaded.NumberPlayers(), 3);
    EXPECT_EQ(reloaded.PlayerOutput(1), "plughw:0,0");
    EXPECT_EQ(reloaded.PlayerOutput(3), recording);
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(
                  Hive::LocalMachine, AudioSettings::ProfileKey("Studio-LumNetSplit01"), "NumberPlayers", -1),
              3);
}

TEST_F(AudioSettingsTest, AssignmentNamesTheOutputKindsAndNoDeviceWhileDevicesAreOff) {
    AudioSettings settings;
    settings.LoadProfile("P", 0, 12);
    int32_t option = 15;
    settings.ShowPlayerAssignment(option);
    ASSERT_EQ(Messages.Inputs.size(), 1u);
    EXPECT_NE(Messages.Inputs[0].Prompt.find("\"null\" or \"wav:\""), std::string::npos);
    EXPECT_NE(Messages.Inputs[0].Prompt.find("No ALSA device was found on this machine."), std::string::npos);
}

TEST_F(AudioSettingsTest, CancelledOrEmptyAssignmentChangesNothing) {
    AudioSettings settings;
    settings.LoadProfile("P", 0, 12);
    int32_t option = 15;
    EXPECT_FALSE(settings.ShowPlayerAssignment(option)); // the recording backend cancels
    // One blank entry between the bars rejects the whole answer; it is not shortened to two
    // players.
    Messages.InputAnswers = {"null | | null"};
    EXPECT_FALSE(settings.ShowPlayerAssignment(option));
    EXPECT_EQ(settings.NumberPlayers(), 1);
    // False from a fresh object shows that neither attempt stored the profile.
    EXPECT_FALSE(AudioSettings().LoadProfile("P", 0, 12));
}

} // namespace
