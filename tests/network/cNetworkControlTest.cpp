// The network settings: the keys of Settings.ini and their defaults, the master presets chosen
// by input lines or by name, the permission table and the serial profiles brought in from the
// program folder.
#include "network/cNetworkControl.h"

#include "coordinator/cKVTFileSource.h"
#include "platform/FileHelper.h"

#include "NetworkTest.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Runs a cNetworkControl against a real Settings.ini on disk. A test typically writes ini text or
// sets fields, calls ReadSettings, WriteSettings or one of the preset choosers, then compares the
// members with the keys found in the file. ReadSettings("Studio") fixes IniFile, and a later
// WriteSettings("") depends on that remembered path. Presets are chosen through the fake input
// lines in Lines or by name; a successful choice saves the file and then calls
// ConfigurationChanged, which records into ChangesSeen.
class cNetworkControlTest : public NetworkTest {
protected:
    // The base set-up runs first. Network gets the address of Lines, so a test changes what the
    // control sees by editing Lines.Cards afterwards.
    void SetUp() override {
        NetworkTest::SetUp();
        Network.HardwareLines = &Lines;
        // Reads the two keys back from the file instead of from the members, so an entry also
        // proves the save came first. A call made before saving would record the old or missing
        // values.
        Network.ConfigurationChanged = [this] {
            // The handler runs inside the call, after the preset was saved.
            ChangesSeen.push_back(Key("Network", "MasterMode") + " " + Key("Serial", "Mode"));
        };
    }

    cNetworkControl Network;
    FakeHardwareLines Lines;
    // One entry per notification, as the saved MasterMode, a space and the saved serial Mode: "2
    // 0" means master mode 2 and serial mode 0. An empty vector means that no preset was applied.
    std::vector<std::string> ChangesSeen;
};

TEST_F(cNetworkControlTest, AProfileWithoutTheSectionsReadsEveryDefault) {
    // An empty name stands for the file already in use. Nothing has been read yet, so there is
    // none: the call fails and IniFile stays empty. This has to come before the named read below.
    EXPECT_FALSE(Network.ReadSettings(""));
    EXPECT_EQ(Network.IniFile, "");
    // The file exists but holds none of the sections Network, KVT and Serial, so the values below
    // can only be defaults.
    WriteSettingsIni("[General]\r\nNumberSplits=2\r\n");
    ASSERT_TRUE(Network.ReadSettings("Studio"));

    EXPECT_EQ(Network.IniFile, SettingsFile());
    EXPECT_FALSE(Network.AllowSlaveConnections);
    EXPECT_TRUE(Network.AllowRemoteConfig);
    EXPECT_EQ(Network.SlaveConnectionPort, 6931);
    EXPECT_FALSE(Network.AllowTCPControl);
    EXPECT_TRUE(Network.RespondSlavePlayCommands);
    EXPECT_TRUE(Network.RespondSlaveOtherCommands);
    EXPECT_TRUE(Network.RespondMasterPlayCommands);
    EXPECT_TRUE(Network.RespondMasterOtherCommands);
    EXPECT_TRUE(Network.RespondSplitConnPlayCommands);
    EXPECT_TRUE(Network.RespondSplitConnOtherCommands);
    EXPECT_FALSE(Network.SendPlayFromHardware);
    EXPECT_EQ(Network.MasterAddress, "");
    EXPECT_EQ(Network.MasterLumoraControlPort, 6969);
    EXPECT_EQ(Network.MasterMode(), 0);
    EXPECT_EQ(Network.LumoraControlAllowedHosts, "127.0.0.1,::1");
    EXPECT_EQ(Network.SplitConnAllowedHosts, "127.0.0.1,::1");
    EXPECT_EQ(Network.SplitConnAllowedHostList(), "127.0.0.1,::1");
    EXPECT_TRUE(Network.KVTOnAirShowAdvertsNow());
    EXPECT_FALSE(Network.KVTOnAirShowSplitBreaksNow());
    EXPECT_FALSE(Network.KVTOnAirShowSelectedSplitBreaksNow());
    EXPECT_FALSE(Network.KVTOnAirShowGroupsNow());
    EXPECT_FALSE(Network.SerialEnabled);
    EXPECT_EQ(Network.SerialMode, 0);
    EXPECT_EQ(Network.SerialRemoteAddress, "");
    EXPECT_EQ(Network.KVTFileSource()->SourceLocation, "");
    EXPECT_EQ(Network.SerialPortNumber, 0);
    EXPECT_EQ(Network.SerialCommHandshaking, 0);
    EXPECT_EQ(Network.SerialCommSettings, "9600,n,8,1");
    EXPECT_EQ(Network.SerialProfileName(), "");
    // Preset indices start at 1 and the upper bound is included, so the loop visits 1 to 255.
    for (int16_t i = 1; i <= cNetworkControl::NumberPresets; ++i) {
        EXPECT_EQ(Network.MasterHWBCDAddress(i), "");
        EXPECT_EQ(Network.MasterHWBCDMode(i), 0);
        EXPECT_EQ(Network.MasterHWBCDKVTSource(i), "");
    }
    // Reading writes nothing.
    EXPECT_EQ(SettingsText(), "[General]\r\nNumberSplits=2\r\n");
}

TEST_F(cNetworkControlTest, StoredValuesWinOverTheDefaultsAndBooleansAreWrittenBackAsOneOrZero) {
    // The values are picked to differ from the defaults and to try awkward spellings: zeros for
    // ports, 2 and -1 for booleans, spaces around a host list and quotes around the serial
    // settings.
    WriteSettingsIni(
        "[Network]\r\nSlaveConnectionPort=0\r\nMasterLumoraControlPort=0\r\n"
        "RespondSlavePlayCommands=0\r\nAllowSlaveConnections=2\r\nMasterMode=3\r\n"
        "MasterHWBCDAddress7=Studio B\r\nMasterHWBCDMode7=2\r\nMasterHWBCDKVTSource7=c:\\np.txt\r\n"
        "LumoraControlAllowedHosts=192.168.1.20\r\n"
        "SplitConnAllowedHosts= 10.0.0.0/8, fd00::/8 \r\n"
        "[KVT]\r\nOnAirShowAdvertsNow=0\r\nOnAirShowGroupsNow=-1\r\n"
        "[Serial]\r\nEnabled=1\r\nMode=2\r\nPortNumber=3\r\nCommHandshaking=2\r\n"
        "CommSettings=\"19200,e,7,1\"\r\nKVTSource=np.txt\r\n");
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    // A stored 0 is a value of its own. Treating it as "not set" would give 6931 here and 6969 on
    // the next line.
    EXPECT_EQ(Network.SlaveConnectionPort, 0);
    EXPECT_EQ(Network.MasterLumoraControlPort, 0);
    EXPECT_FALSE(Network.RespondSlavePlayCommands);
    // Any number other than zero counts as true, so 2 here and -1 for OnAirShowGroupsNow both
    // switch the option on. The write further down turns both into "1".
    EXPECT_TRUE(Network.AllowSlaveConnections);
    EXPECT_EQ(Network.MasterMode(), 3);
    EXPECT_EQ(Network.MasterHWBCDAddress(7), "Studio B");
    EXPECT_EQ(Network.MasterHWBCDMode(7), 2);
    EXPECT_EQ(Network.MasterHWBCDKVTSource(7), "c:\\np.txt");
    EXPECT_EQ(Network.LumoraControlAllowedHosts, "192.168.1.20");
    // Spaces at the two ends are dropped, while the one after the comma stays part of the text.
    EXPECT_EQ(Network.SplitConnAllowedHostList(), "10.0.0.0/8, fd00::/8");
    EXPECT_FALSE(Network.KVTOnAirShowAdvertsNow());
    EXPECT_TRUE(Network.KVTOnAirShowGroupsNow());
    EXPECT_TRUE(Network.SerialEnabled);
    EXPECT_EQ(Network.SerialMode, 2);
    EXPECT_EQ(Network.SerialPortNumber, 3);
    EXPECT_EQ(Network.SerialCommHandshaking, 2);
    EXPECT_EQ(Network.SerialCommSettings, "19200,e,7,1");
    EXPECT_EQ(Network.KVTFileSource()->SourceLocation, "np.txt");

    // The empty name now works, because ReadSettings has set IniFile; the same file is written
    // again.
    ASSERT_TRUE(Network.WriteSettings(""));
    EXPECT_EQ(Key("Network", "AllowSlaveConnections"), "1");
    EXPECT_EQ(Key("Network", "SlaveConnectionPort"), "0");
    EXPECT_EQ(Key("Network", "RespondSlavePlayCommands"), "0");
    EXPECT_EQ(Key("KVT", "OnAirShowGroupsNow"), "1");
    EXPECT_EQ(Key("Network", "MasterHWBCDAddress7"), "Studio B");
    EXPECT_EQ(Key("Serial", "CommSettings"), "19200,e,7,1");
    EXPECT_EQ(Key("Network", "SplitConnAllowedHosts"), "10.0.0.0/8, fd00::/8");
}

// The lists of hosts that may connect default to this machine only, and an emptied list stays
// empty (no remote host) rather than coming back as the default or as "everyone".
TEST_F(cNetworkControlTest, AllowListsDefaultToThisMachineAndAnEmptiedListStaysEmpty) {
    // The Network section is present here and only the list keys are missing, so the default is
    // chosen key by key, not for a whole absent section.
    WriteSettingsIni("[Network]\r\nSlaveConnectionPort=6931\r\n");
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    EXPECT_EQ(Network.SlaveAllowedHosts, "127.0.0.1,::1");
    EXPECT_EQ(Network.SerialMasterAllowedHosts, "127.0.0.1,::1");
    EXPECT_EQ(Network.MaxConnectionsPerHost, 16);
    EXPECT_EQ(Network.MaxConnections, 64);

    WriteSettingsIni("[Network]\r\nSlaveAllowedHosts= 10.0.0.7, 10.0.0.8 \r\nMaxConnectionsPerHost=0\r\n"
                     "MaxConnections=-5\r\n[Serial]\r\nSerialMasterAllowedHosts=10.0.0.9\r\n");
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    EXPECT_EQ(Network.SlaveAllowedHosts, "10.0.0.7, 10.0.0.8");
    EXPECT_EQ(Network.SerialMasterAllowedHosts, "10.0.0.9");
    // Both limits have a floor of 1: the stored 0 and the stored -5 each read as 1.
    EXPECT_EQ(Network.MaxConnectionsPerHost, 1);
    EXPECT_EQ(Network.MaxConnections, 1);

    Network.SlaveAllowedHosts.clear();
    Network.SerialMasterAllowedHosts.clear();
    ASSERT_TRUE(Network.WriteSettings(""));
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    EXPECT_EQ(Network.SlaveAllowedHosts, "");
    EXPECT_EQ(Network.SerialMasterAllowedHosts, "");
}

TEST_F(cNetworkControlTest, AHandshakingCodeThatDoesNotFitSixteenBitsReadsAsNone) {
    // 70000 is above 32767, the largest 16-bit signed value. Cutting it down to 16 bits would give
    // 70000 - 65536 = 4464, an arbitrary code, so the value is replaced by 0 and the trace names
    // the key, the number and the file.
    WriteSettingsIni("[Serial]\r\nCommHandshaking=70000\r\n");
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    EXPECT_EQ(Network.SerialCommHandshaking, 0);
    EXPECT_TRUE(
        TracedContaining("CommHandshaking 70000 in " + SettingsFile() + " is out of range; 0 is used"));
    // The lowest 16-bit value still fits and is kept as it is, which pins the lower edge of the
    // range.
    WriteSettingsIni("[Serial]\r\nCommHandshaking=-32768\r\n");
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    EXPECT_EQ(Network.SerialCommHandshaking, -32768);
}

TEST_F(cNetworkControlTest, WritingLeavesNoKeysForDefaultPresetsAndEveryOtherKeyEvenAtItsDefault) {
    WriteSettingsIni("[General]\r\nGUID={1}\r\n; kept\r\n[Network]\r\nMasterHWBCDAddress3=old\r\n"
                     "MasterHWBCDMode3=2\r\nMasterHWBCDKVTSource3=old.txt\r\n");
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    // Setting all three properties back to their defaults must delete the old keys of preset 3
    // from the file, not merely skip writing them.
    Network.SetMasterHWBCDAddress(3, "");
    Network.SetMasterHWBCDMode(3, 0);
    Network.SetMasterHWBCDKVTSource(3, "");
    Network.SetMasterHWBCDAddress(200, "10.0.0.9:7000");
    Network.SetMasterHWBCDMode(200, 3);
    ASSERT_TRUE(Network.WriteSettings(""));

    // The comparison covers the order as well as the names. Each preset property is decided
    // separately: preset 200 has an address and a mode, but no MasterHWBCDKVTSource200 because its
    // source is empty. Adding a setting to this section means extending this list at the matching
    // place.
    EXPECT_EQ(Keys("Network"), (std::vector<std::string>{"MasterHWBCDAddress200",
                                                         "MasterHWBCDMode200",
                                                         "MasterAddress",
                                                         "MasterLumoraControlPort",
                                                         "MasterMode",
                                                         "LumoraControlAllowedHosts",
                                                         "AllowSlaveConnections",
                                                         "AllowRemoteConfig",
                                                         "SlaveConnectionPort",
                                                         "SlaveAllowedHosts",
                                                         "MaxConnectionsPerHost",
                                                         "MaxConnections",
                                                         "AllowTCPControl",
                                                         "SplitConnAllowedHosts",
                                                         "RespondSlavePlayCommands",
                                                         "RespondSlaveOtherCommands",
                                                         "RespondMasterPlayCommands",
                                                         "RespondMasterOtherCommands",
                                                         "RespondSplitConnPlayCommands",
                                                         "RespondSplitConnOtherCommands",
                                                         "SendPlayFromHardware"}));
    EXPECT_EQ(Keys("KVT"),
              (std::vector<std::string>{"OnAirShowAdvertsNow", "OnAirShowSplitBreaksNow",
                                        "OnAirShowSelectedSplitBreaksNow", "OnAirShowGroupsNow"}));
    EXPECT_EQ(Keys("Serial"),
              (std::vector<std::string>{"Enabled", "Mode", "RemoteAddress", "KVTSource", "PortNumber",
                                        "CommHandshaking", "CommSettings", "ProfileName",
                                        "MonitorAllowedHosts", "SerialMasterAllowedHosts"}));
    // Outside the presets, a value equal to its default is still written out, so the file shows
    // every setting in force.
    EXPECT_EQ(Key("Network", "SlaveConnectionPort"), "6931");
    EXPECT_EQ(Key("Network", "MasterMode"), "0");
    EXPECT_EQ(Key("Network", "LumoraControlAllowedHosts"), "127.0.0.1,::1");
    EXPECT_EQ(Key("Serial", "CommSettings"), "9600,n,8,1");
    // The other sections and the comment stay as they were.
    EXPECT_EQ(SettingsText().substr(0, 29), "[General]\r\nGUID={1}\r\n; kept\r\n");

    // What was written reads back the same.
    cNetworkControl again;
    // A second object has nothing in memory from the first, so these values can only come from the
    // file.
    ASSERT_TRUE(again.ReadSettings("Studio"));
    EXPECT_EQ(again.MasterHWBCDAddress(200), "10.0.0.9:7000");
    EXPECT_EQ(again.MasterHWBCDMode(200), 3);
    EXPECT_EQ(again.MasterHWBCDAddress(3), "");
}

TEST_F(cNetworkControlTest, WritingWithoutANameOrAFolderWritesNothingAndSaysSo) {
    // With no earlier read and no name there is no target file. The named write that follows
    // succeeds and creates the file.
    EXPECT_FALSE(Network.WriteSettings(""));
    EXPECT_FALSE(FileHelper::FileExists(SettingsFile()));
    EXPECT_TRUE(Network.WriteSettings("Studio"));
    EXPECT_TRUE(FileHelper::FileExists(SettingsFile()));

    // A file where the tool data folder should be: the folder cannot be made.
    WriteFile("blocked", "x");
    // A folder cannot be made below "blocked", which is a regular file, so the write has to fail
    // and name the folder in the trace.
    ToolDataFolder = Path("blocked/Studio");
    EXPECT_FALSE(Network.WriteSettings("Studio"));
    EXPECT_TRUE(TracedContaining("WriteSettings: could not create the folder " + ToolDataFolder));
}

TEST_F(cNetworkControlTest, ThePlaceholderKeysAreNeitherReadNorWrittenWithoutTheFeature) {
    WriteSettingsIni("[KVT]\r\nOnAirShowSplitBreaksNow=1\r\nOnAirShowSelectedSplitBreaksNow=1\r\n");
    // The switch must be off before ReadSettings runs. Both keys hold 1 in the file, so a false
    // below shows they were not looked at.
    PlaceholderFeature = false;
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    EXPECT_FALSE(Network.KVTOnAirShowSplitBreaksNow());
    EXPECT_FALSE(Network.KVTOnAirShowSelectedSplitBreaksNow());
    // Emptying the file first leaves only what WriteSettings itself adds; otherwise the two old
    // keys could still be listed.
    WriteSettingsIni("");
    ASSERT_TRUE(Network.WriteSettings(""));
    EXPECT_EQ(Keys("KVT"), (std::vector<std::string>{"OnAirShowAdvertsNow", "OnAirShowGroupsNow"}));
}

TEST_F(cNetworkControlTest, PresetPropertiesOutsideOneTo255ReadEmptyAndCannotBeWritten) {
    // These are the values just outside the range: 0 and -1 below it, 256 above it. The setters
    // ignore them silently and the getters answer with the same defaults as an unused preset.
    for (int16_t index : {int16_t{0}, int16_t{-1}, int16_t{256}}) {
        Network.SetMasterHWBCDAddress(index, "x");
        Network.SetMasterHWBCDMode(index, 2);
        Network.SetMasterHWBCDKVTSource(index, "y");
        EXPECT_EQ(Network.MasterHWBCDAddress(index), "");
        EXPECT_EQ(Network.MasterHWBCDMode(index), 0);
        EXPECT_EQ(Network.MasterHWBCDKVTSource(index), "");
    }
    // 255 is the last valid index, so the upper bound is inclusive.
    Network.SetMasterHWBCDMode(255, 2);
    EXPECT_EQ(Network.MasterHWBCDMode(255), 2);
}

TEST_F(cNetworkControlTest, TheSelectorLinesOfCardOneSpellThePresetNumberInBinary) {
    // Only selector lines take a bit, in list order with the first as the lowest. Card 1 below has
    // the selectors on, off, on, which gives 1 + 4 = preset 5. Counting the two other lines as
    // positions would move the last selector from bit 2 to bit 4.
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    Network.SetMasterHWBCDMode(5, 2);
    Network.SetMasterHWBCDAddress(5, "master5");
    Network.SetMasterHWBCDKVTSource(5, "five.txt");
    Network.KVTFileSource()->SourceLocation = "kept.txt";
    // Lines that are no selectors: an output with the action, an input with another action.
    Lines.Cards[1] = {FakeHardwareLines::Selector(true), INetworkHardwareLines::Line{2, 150, true},
                      INetworkHardwareLines::Line{1, 149, true}, FakeHardwareLines::Selector(false),
                      FakeHardwareLines::Selector(true)};
    // A selector that is on sits on card 2 as well. It must not add a fourth bit, and Asked
    // confirms that only card 1 was queried.
    Lines.Cards[2] = {FakeHardwareLines::Selector(true)};

    ASSERT_TRUE(Network.CheckHardwareNMBCD());
    EXPECT_EQ(Lines.Asked, std::vector<int16_t>{1});
    EXPECT_EQ(Network.MasterMode(), 2);
    EXPECT_EQ(Network.MasterAddress, "master5");
    // A preset of mode 2 hands over its address but not its KVT source, so "five.txt" is left
    // unused.
    EXPECT_EQ(Network.KVTFileSource()->SourceLocation, "kept.txt");
    EXPECT_EQ(ChangesSeen, std::vector<std::string>{"2 0"});
    EXPECT_EQ(Key("Network", "MasterAddress"), "master5");
}

TEST_F(cNetworkControlTest, NoSelectorANumberOfZeroOrAbove255ChangesNothing) {
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    // Every valid preset gets mode 2 while the current mode is 1. Whichever preset was applied by
    // mistake, the mode would change and the checks at the end would notice.
    for (int16_t i = 1; i <= cNetworkControl::NumberPresets; ++i) {
        Network.SetMasterHWBCDMode(i, 2);
    }
    Network.SetMasterMode(1);
    struct Case {
        const char* Name;
        std::vector<INetworkHardwareLines::Line> Card1;
    };
    // Eight lines off and the ninth on give 256, the first number past the last preset. Read the
    // other way round, with the first line as the highest bit, this would be preset 1 and would
    // wrongly succeed.
    std::vector<INetworkHardwareLines::Line> nine(9, FakeHardwareLines::Selector(false));
    nine.back().State = true;
    // Ten lines on give 1023, also beyond 255.
    std::vector<INetworkHardwareLines::Line> tenth(10, FakeHardwareLines::Selector(true));
    const std::vector<Case> cases = {
        {"no lines", {}},
        {"only outputs", {INetworkHardwareLines::Line{2, 150, true}}},
        {"every selector off", {FakeHardwareLines::Selector(false), FakeHardwareLines::Selector(false)}},
        {"the ninth on", nine},
        {"ten on", tenth},
    };
    for (const Case& c : cases) {
        Lines.Cards[1] = c.Card1;
        EXPECT_FALSE(Network.CheckHardwareNMBCD()) << c.Name;
    }
    // Without a source of lines the check reports false, just as for a card without selectors.
    Network.HardwareLines = nullptr;
    EXPECT_FALSE(Network.CheckHardwareNMBCD());
    EXPECT_EQ(Network.MasterMode(), 1);
    EXPECT_TRUE(ChangesSeen.empty());
    // Nothing here has written the file, so its absence shows that a refused number does not save
    // either.
    EXPECT_FALSE(FileHelper::FileExists(SettingsFile()));
}

TEST_F(cNetworkControlTest, APresetWithoutAModeTurnsNetworkControlOff) {
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    // Starts with a mode and an address in place, so that clearing them can be seen. Preset 1 has
    // an address but keeps mode 0; choosing it still counts as a change, is saved and is reported
    // as "0 0".
    Network.SetMasterMode(2);
    Network.MasterAddress = "master";
    Network.SetMasterHWBCDAddress(1, "ignored");
    Lines.Cards[1] = {FakeHardwareLines::Selector(true)};
    ASSERT_TRUE(Network.CheckHardwareNMBCD());
    EXPECT_EQ(Network.MasterMode(), 0);
    EXPECT_EQ(Network.MasterAddress, "");
    EXPECT_EQ(ChangesSeen, std::vector<std::string>{"0 0"});
}

TEST_F(cNetworkControlTest, ASerialPresetPicksTheLinkByItsAddress) {
    struct Case {
        std::string Address;
        int32_t SerialMode;
        int32_t PortNumber;
        std::string RemoteAddress;
    };
    // "7" is COM 7 here, while "CFG SYS NM,3,7" from a peer means TCP port 7: both as given.
    const std::vector<Case> cases = {
        {"7", 2, 7, "before"},
        {"15", 2, 15, "before"},
        {"16", 1, 16, "before"},
        {"6000", 1, 6000, "before"},
        {"12ab", 2, 12, "before"},
        {"COM7", 2, 0, "before"},
        {"studio-pc:4000", 0, 99, "studio-pc:4000"},
    };
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    for (const Case& c : cases) {
        // Each round starts again from values that no case stores, so a result left over from the
        // round before cannot pass, and an untouched field still shows 99 or "before".
        Network.SerialMode = -1;
        Network.SerialPortNumber = 99;
        Network.SerialRemoteAddress = "before";
        Network.MasterAddress = "unchanged";
        Network.KVTFileSource()->SourceLocation = "";
        Network.SetMasterHWBCDMode(9, 3);
        Network.SetMasterHWBCDAddress(9, c.Address);
        Network.SetMasterHWBCDKVTSource(9, "np-" + c.Address + ".txt");
        // On, off, off, on spells 1 + 8 = 9, the preset filled in above.
        Lines.Cards[1] = {FakeHardwareLines::Selector(true), FakeHardwareLines::Selector(false),
                          FakeHardwareLines::Selector(false), FakeHardwareLines::Selector(true)};
        ASSERT_TRUE(Network.CheckHardwareNMBCD()) << c.Address;
        EXPECT_EQ(Network.MasterMode(), 3);
        EXPECT_EQ(Network.SerialMode, c.SerialMode) << c.Address;
        EXPECT_EQ(Network.SerialPortNumber, c.PortNumber) << c.Address;
        EXPECT_EQ(Network.SerialRemoteAddress, c.RemoteAddress) << c.Address;
        // The reverse of a mode 2 preset: mode 3 leaves MasterAddress alone and does take over the
        // KVT source, in memory and in the file.
        EXPECT_EQ(Network.MasterAddress, "unchanged");
        EXPECT_EQ(Network.KVTFileSource()->SourceLocation, "np-" + c.Address + ".txt");
        EXPECT_EQ(Key("Serial", "KVTSource"), "np-" + c.Address + ".txt");
    }
    EXPECT_EQ(ChangesSeen.size(), cases.size());
}

TEST_F(cNetworkControlTest, MastersAreFoundByNameWithoutRegardToCaseTheLowestIndexFirst) {
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    // Preset 2 matches the name but has mode 0, so the search passes over it. Preset 3 is then the
    // lowest usable match and wins over preset 5, which has another mode so that the two can be
    // told apart.
    Network.SetMasterHWBCDAddress(2, "MASTER-A");
    Network.SetMasterHWBCDMode(2, 0);
    Network.SetMasterHWBCDAddress(3, "Master-A");
    Network.SetMasterHWBCDMode(3, 2);
    Network.SetMasterHWBCDAddress(5, "master-a");
    Network.SetMasterHWBCDMode(5, 1);

    EXPECT_FALSE(Network.SetMasterByName("master-b"));
    // Only case is ignored; the trailing space makes this a different name.
    EXPECT_FALSE(Network.SetMasterByName("master-a "));
    EXPECT_TRUE(ChangesSeen.empty());
    EXPECT_FALSE(FileHelper::FileExists(SettingsFile()));

    ASSERT_TRUE(Network.SetMasterByName("mAsTeR-a"));
    EXPECT_EQ(Network.MasterMode(), 2);
    EXPECT_EQ(Network.MasterAddress, "Master-A");
    EXPECT_EQ(ChangesSeen, std::vector<std::string>{"2 0"});

    // A station-playout preset changes only the master mode.
    Network.SetMasterHWBCDMode(3, 0);
    // With its mode at 0, preset 3 is now passed over too and the search reaches preset 5. That
    // has mode 1, so the address "Master-A" from the choice before stays instead of becoming
    // "master-a".
    ASSERT_TRUE(Network.SetMasterByName("MASTER-A"));
    EXPECT_EQ(Network.MasterMode(), 1);
    EXPECT_EQ(Network.MasterAddress, "Master-A");
}

TEST_F(cNetworkControlTest, CommandsAreObeyedBySourceAndKind) {
    // The slave and master pairs are set to opposite patterns, so an answer shows which pair was
    // consulted. Both split connection flags are on, so a refusal cannot have come from them.
    Network.RespondSlavePlayCommands = true;
    Network.RespondSlaveOtherCommands = false;
    Network.RespondMasterPlayCommands = false;
    Network.RespondMasterOtherCommands = true;
    Network.RespondSplitConnPlayCommands = true;
    Network.RespondSplitConnOtherCommands = true;
    struct Case {
        int32_t Reference;
        bool Play;
        bool Obeyed;
    };
    // References 3 and 40 follow the slave flags, while 1, 2 and -1 follow the master flags. For 0
    // and -2 both kinds are refused, whatever the flags say.
    const std::vector<Case> cases = {
        {3, true, true},  {3, false, false}, {40, true, true},  {40, false, false}, {1, true, false},
        {1, false, true}, {2, true, false},  {2, false, true},  {-1, true, false},  {-1, false, true},
        {0, true, false}, {0, false, false}, {-2, true, false}, {-2, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Network.RespondToCommandType(c.Reference, c.Play), c.Obeyed)
            << c.Reference << " " << c.Play;
    }
    // The flags are read at each call, so switching one on changes the answer for -1 at once.
    Network.RespondMasterPlayCommands = true;
    EXPECT_TRUE(Network.RespondToCommandType(-1, true));
}

TEST_F(cNetworkControlTest, SerialProfilesBesideTheProgramAreCopiedWhenNewOrNewer) {
    namespace fs = std::filesystem;
    // Sets the modification times explicitly, in whole hours. Files written moments apart could
    // otherwise have times too close together to decide which is newer.
    const auto setAge = [this](const std::string& relative, int hoursAgo) {
        fs::last_write_time(Path(relative), fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
    };
    // Each file covers one case: Generic is newer beside the program (1 hour old against 2) and
    // replaces the copy, RCS.SP4 has no copy yet, Edited is older (3 hours against 1) and must not
    // overwrite the local changes, and readme.txt has the wrong extension. The upper-case .SP4
    // shows that the extension is matched without regard to case.
    WriteFile("program/Generic.sp4", "[General]\r\nProfileMode=1\r\n; shipped\r\n");
    WriteFile("program/RCS.SP4", "[General]\r\nProfileMode=11\r\n");
    WriteFile("program/Edited.sp4", "[General]\r\n; shipped\r\n");
    WriteFile("program/readme.txt", "not a profile");
    WriteFile(kToolFolder + "/Generic.sp4", "old");
    WriteFile(kToolFolder + "/Edited.sp4", "edited here");
    setAge("program/Generic.sp4", 1);
    setAge(kToolFolder + "/Generic.sp4", 2);
    setAge("program/Edited.sp4", 3);
    setAge(kToolFolder + "/Edited.sp4", 1);
    // Names a profile that so far exists only beside the program, so ReadSettings must copy the
    // profiles before it opens the named one.
    WriteSettingsIni("[Serial]\r\nProfileName=RCS.SP4\r\n");

    ASSERT_TRUE(Network.ReadSettings("Studio"));
    EXPECT_EQ(ReadFile(kToolFolder + "/Generic.sp4"), "[General]\r\nProfileMode=1\r\n; shipped\r\n");
    EXPECT_EQ(ReadFile(kToolFolder + "/RCS.SP4"), "[General]\r\nProfileMode=11\r\n");
    EXPECT_EQ(ReadFile(kToolFolder + "/Edited.sp4"), "edited here");
    EXPECT_FALSE(FileHelper::FileExists(Path(kToolFolder + "/readme.txt")));
    // One caption for each file actually copied, Generic and RCS; the skipped files report
    // nothing.
    EXPECT_EQ(Progress.Captions, std::vector<std::string>(2, "Copying Serial Profiles"));
    // The profile named in the settings is the copy just made.
    EXPECT_EQ(Network.SerialProfileName(), "RCS.SP4");
    EXPECT_EQ(Network.SerialProfileMode, 11);
}

TEST_F(cNetworkControlTest, AProfileNameThatLeavesTheToolDataFolderIsNotRead) {
    // The file outside holds mode 11, so following the path would show up as 11 instead of 0
    // below.
    WriteFile("ProgramData/Quillmarsh/Profiles/Studio/outside.sp4", "[General]\r\nProfileMode=11\r\n");
    WriteSettingsIni("[Serial]\r\nProfileName=..\\outside.sp4\r\n");
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    // Only the reading is refused. The name stays as it was stored, so the setting is not lost.
    EXPECT_EQ(Network.SerialProfileName(), "..\\outside.sp4");
    EXPECT_EQ(Network.SerialProfileMode, 0);
    EXPECT_TRUE(
        TracedContaining("ReadSettings: the serial profile \"..\\outside.sp4\" is not read: Refused path"));
}
