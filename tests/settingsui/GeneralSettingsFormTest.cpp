// The general settings dialog's rules without widgets: what loading shows, the checks of OK
// with their messages, tabs and focus, what OK stores, the corrections made when a field is
// left, and which fields the choices enable.
#include "settingsui/GeneralSettingsForm.h"

#include "SettingsFormTest.h"
#include "coordinator/cKVTFileSource.h"

#include <gmock/gmock.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Form = GeneralSettingsForm;

// The form is filled from stored settings, edited like the dialog's fields, checked and written
// back, all without widgets. Load reads the settings, Validate reports the first fault it finds,
// Commit writes the values to the settings and network objects, and Rules tells which fields are
// enabled. Tests therefore prepare Store and Network first, call Loaded, edit the form and then
// look at the form or the settings. The last part also takes a copy of the values in force before
// Commit and checks that Restore brings them back, one edit at a time.
class GeneralSettingsFormTest : public SettingsFormTest {
protected:
    // The form takes its values at the moment of this call. A test that changes Store or Network
    // afterwards needs a new form to see the change.
    Form Loaded() {
        Form form;
        form.Load(*Store, *Network, Library.get(), ToolDataFolder);
        return form;
    }
};

// ---- Loading ----

TEST_F(GeneralSettingsFormTest, NumberOfSplitsOutsideTheListSelectsTheNearestEnd) {
    // The list starts at one split, so a stored 7 is index 6. A stored 0 is raised to the first
    // entry and 15 is lowered to the last, index 11.
    for (const auto& [stored, index] :
         std::vector<std::pair<int16_t, int32_t>>{{0, 0}, {1, 0}, {7, 6}, {15, 11}}) {
        Store->SetNumberSplits(stored);
        const Form form = Loaded();
        EXPECT_EQ(form.NumberSplitsIndex, index) << stored;
    }
    EXPECT_EQ(Form::NumberSplitsEntries().front(), "1 Split");
    EXPECT_EQ(Form::NumberSplitsEntries().back(), "12 Splits");
}

TEST_F(GeneralSettingsFormTest, HourlyLogCheckKeepsThePeriodicDefault) {
    // Mode 2 is the hourly check, and its 600 seconds are shown as 10 minutes past the hour. The
    // periodic field must not take over this number, as it belongs to the other choice, so it
    // shows its default of 20.
    Store->LogFilesCheckMode = 2;
    Store->LogFilesCheckInterval = 600;
    const Form form = Loaded();
    EXPECT_TRUE(form.CheckForUpdatedLogFiles);
    EXPECT_EQ(form.LogCheckChoice, Form::LogCheck::Hourly);
    EXPECT_EQ(form.LogFileCheckHourly, "10:00");
    EXPECT_EQ(form.CheckLogFilePeriodic, "20");
}

TEST_F(GeneralSettingsFormTest, ResyncOffShowsTheDefaultsWithHourlySelected) {
    Store->LogResyncMode = 0;
    // With resync off, the stored 1234 seconds are not shown. Both time fields show the default of
    // 300 seconds, each in its own form.
    Store->LogReSyncInterval = 1234;
    Store->DropLateLogItems = 0;
    const Form form = Loaded();
    EXPECT_FALSE(form.AutomaticLogResync);
    EXPECT_EQ(form.ResyncChoice, Form::Resync::Hourly);
    EXPECT_EQ(form.LogResyncDaily, "00:05:00");
    EXPECT_EQ(form.LogResyncHourly, "05:00");
    // A stored 0 means that breaks are not dropped; the minutes field then proposes 5 instead of
    // showing the 0.
    EXPECT_FALSE(form.DropBreak);
    EXPECT_EQ(form.DropMins, "5");
}

TEST_F(GeneralSettingsFormTest, StoredComPortValuesReplaceTheProfileProposal) {
    // The profile proposes other settings and another handshaking than those stored below, so the
    // form shows which of the two sources it used.
    WriteProfile("Rcs.sp4", "RCS", "19200,e,7,1", 1);
    Network->SetSerialProfileName("RCS.SP4"); // another letter case still preselects it
    Network->SerialMode = cNetworkControl::SerialComPort;
    Network->SerialPortNumber = 3;
    Network->SerialCommSettings = "9600,n,8,1";
    Network->SerialCommHandshaking = 2;
    Form form = Loaded();
    EXPECT_EQ(form.ProfileIndex, 0);
    EXPECT_EQ(form.SerialSettings, "9600,n,8,1");
    EXPECT_EQ(form.SerialHandshakingIndex, 2);
    // The list of ports starts at port 1, so the stored port 3 is index 2.
    EXPECT_EQ(form.SerialPortIndex, 2);

    // In this mode the same stored number is a TCP port. It must fill the TCP field and leave the
    // COM port unselected, and the serial settings come from the profile again although the COM
    // port values are still stored.
    Network->SerialMode = cNetworkControl::SerialTcpListener;
    Network->SerialPortNumber = 7000;
    form = Loaded();
    EXPECT_EQ(form.SerialLinkChoice, Form::SerialLink::TCPPort);
    EXPECT_EQ(form.SerialTCPPort, "7000");
    EXPECT_EQ(form.SerialSettings, "19200,e,7,1");
    EXPECT_EQ(form.SerialHandshakingIndex, 1);
    EXPECT_EQ(form.SerialPortIndex, -1);
    EXPECT_EQ(form.SerialRemoteAddress, "");
}

TEST_F(GeneralSettingsFormTest, ProfilesAreListedByNameAndAMissingNameIsSaid) {
    // Two profiles share a name, so only the file behind the chosen entry can tell them apart.
    // Choosing index 1 must read b.sp4, with its 2400 and handshaking 3.
    WriteProfile("a.sp4", "Same", "1200,n,8,1", 0);
    WriteProfile("b.sp4", "Same", "2400,n,8,1", 3);
    WriteFile("Tool/c.sp4", "[Serial]\r\nSettings=4800,n,8,1\r\n");
    Network->SetSerialProfileName("none.sp4");
    Form form = Loaded();
    ASSERT_EQ(form.Profiles.size(), 3u);
    EXPECT_EQ(form.Profiles[2].Name, "No Name Found");
    // The stored profile file does not exist. Nothing is preselected then, so the form does not
    // quietly switch to another profile.
    EXPECT_EQ(form.ProfileIndex, -1);
    form.ProfileChosen(1, ToolDataFolder);
    EXPECT_EQ(form.SerialSettings, "2400,n,8,1");
    EXPECT_EQ(form.SerialHandshakingIndex, 3);
}

TEST_F(GeneralSettingsFormTest, ThresholdsAndMillisecondsShowInTheirOwnForms) {
    Store->AudioLengthMismatchThreshold = 0.5f;
    Store->BreakLengthMismatchThreshold = 12.25f;
    // A positive value and zero carry a plus sign, so the field always shows the direction of the
    // adjustment. The thresholds show as plain numbers without padding zeros.
    for (const auto& [stored, shown] :
         std::vector<std::pair<int32_t, std::string>>{{0, "+0"}, {250, "+250"}, {-250, "-250"}}) {
        Store->TimeStretchAdjustMS = stored;
        const Form form = Loaded();
        EXPECT_EQ(form.TimeStretchAdjustMS, shown);
        EXPECT_EQ(form.AudioLengthMismatchThreshold, "0.5");
        EXPECT_EQ(form.BreakLengthMismatchThreshold, "12.25");
    }
}

TEST_F(GeneralSettingsFormTest, CartRangeNeedsBothStoredReferencesInTheLibrary) {
    Store->LogFilesRecAudioStartRef = "100";
    Store->LogFilesRecAudioEndRef = "200";
    Form form = Loaded();
    EXPECT_TRUE(form.RecAudioRange);
    EXPECT_EQ(form.RecAudioRangeStart, "100");

    // 999 is not in the library, so the whole stored range is given up. The start is replaced as
    // well, although 100 was found a moment ago, and the form proposes 50 to 200 with the range
    // switched off.
    Store->LogFilesRecAudioEndRef = "999";
    form = Loaded();
    EXPECT_FALSE(form.RecAudioRange);
    EXPECT_EQ(form.RecAudioRangeStart, "50");
    EXPECT_EQ(form.RecAudioRangeEnd, "200");
}

// ---- The option tree under the feature switches ----

struct FeatureCase {
    // The first three fields are the feature switches set before loading; the others are what the
    // loaded option tree must then hold.
    bool Log;
    bool Groups;
    bool Placeholder;
    std::vector<std::string> Groups_;
    size_t OptionCount;
    // The options of the KVT group alone, counted apart because that group loses single options
    // while it stays in the tree.
    size_t KvtOptions;
};

TEST_F(GeneralSettingsFormTest, FeatureSwitchesDecideGroupsAndOptions) {
    // Without the log feature LOGITEMS and PLAYLOGS go, and KVT shrinks from 4 options to 1, which
    // takes the total from 19 to 10. Without split groups as well, DISPLAY and the last KVT option
    // go too, leaving 8. Without the placeholder alone, KVT loses 2 options and the total is 17.
    const std::vector<FeatureCase> cases = {
        {true,
         true,
         true,
         {"LUMNET", "OTHERNET", "KVT", "LOGITEMS", "PLAYLOGS", "AUDIO", "DISPLAY", "Other"},
         19,
         4},
        {false, true, true, {"LUMNET", "OTHERNET", "KVT", "AUDIO", "DISPLAY", "Other"}, 10, 1},
        {false, false, true, {"LUMNET", "OTHERNET", "AUDIO", "Other"}, 8, 0},
        {true,
         true,
         false,
         {"LUMNET", "OTHERNET", "KVT", "LOGITEMS", "PLAYLOGS", "AUDIO", "DISPLAY", "Other"},
         17,
         2},
    };
    // The switches must be set before Loaded, because the loaded form already has its option tree.
    for (const FeatureCase& c : cases) {
        LogFeature = c.Log;
        SplitGroupsFeature = c.Groups;
        PlaceholderFeature = c.Placeholder;
        const Form form = Loaded();
        std::vector<std::string> groups;
        size_t options = 0;
        // Stays 0 when there is no KVT group, which is what the third case expects.
        size_t kvt = 0;
        for (const auto& group : form.Options) {
            groups.push_back(group.Key);
            options += group.Options.size();
            if (group.Key == "KVT") {
                kvt = group.Options.size();
            }
        }
        EXPECT_EQ(groups, c.Groups_) << c.Log << c.Groups << c.Placeholder;
        EXPECT_EQ(options, c.OptionCount) << c.Log << c.Groups << c.Placeholder;
        EXPECT_EQ(kvt, c.KvtOptions) << c.Log << c.Groups << c.Placeholder;
    }
}

// ---- The checks of OK ----

struct CheckCase {
    const char* Name;
    // Changes a freshly loaded form, which passes the checks by itself, so the fault comes from
    // this change.
    std::function<void(Form&)> Make;
    std::string Message; // "" passes
    // The icon, tab and focus defaults are those of a fault on the first tab that moves the focus
    // to no field. Cases name only what differs.
    MessageService::Icon IconKind = MessageService::Icon::Exclamation;
    int32_t Tab = 0;
    Form::Field Focus = Form::Field::None;
    // Expected in Fault's TabAfterMessage. It is true for the two cases in which a check is
    // switched on without a choice below it.
    bool TabAfter = false;
};

// Gives a complete serial setup over a remote address, so a case can spoil one value and get the
// message for that value alone. The profile list is replaced because index 0 needs an entry to
// point at.
void SerialOn(Form& form) {
    form.SerialEnabled = true;
    form.Profiles = {{"Generic", "generic.sp4"}};
    form.ProfileIndex = 0;
    form.SerialLinkChoice = Form::SerialLink::RemoteTCP;
    form.SerialRemoteAddress = "desk:4000";
}

// Builds on SerialOn and fills in port, handshaking and settings. Used unchanged as a case of its
// own, it must pass, which shows that the cases derived from it fail for their one change.
void ComPort(Form& form) {
    SerialOn(form);
    form.SerialLinkChoice = Form::SerialLink::COMPort;
    form.SerialPortIndex = 0;
    form.SerialHandshakingIndex = 0;
    form.SerialSettings = "9600,n,8,1";
}

const std::string kMasterName =
    "You must enter the name or address of the Network Master computer running 'Lumora Network'";
const std::string kInterval = "You must set the update interval to a number between 0 and 65 seconds";
const std::string kRange =
    "You must specify a valid Start and End Range to use when logging plays to the REC files.";
const std::string kOrder =
    "You must specify a Start Cart number that is before the End Cart Number to use when logging "
    "plays to the REC files.";

TEST_F(GeneralSettingsFormTest, EachCheckOfOkSaysItsMessageOnItsTab) {
    using Icon = MessageService::Icon;
    // The returned function keeps its own copy of the text and the choice, since it runs long
    // after this call has ended. The check accepts 65 and refuses 0, 66 and an empty text. It also
    // looks at the periodic field while the hourly check is chosen, so 120 is refused there too.
    const auto interval = [](const std::string& text, Form::LogCheck choice) {
        return [text, choice](Form& f) {
            f.CheckForUpdatedLogFiles = true;
            f.LogCheckChoice = choice;
            f.CheckLogFilePeriodic = text;
        };
    };
    // Both ends must be references of the library as typed: 999 is not in it, and " 100" fails
    // because the blank is not removed. Only then is the order checked, where 100 to 50 fails and
    // 100 to 100 passes.
    const auto range = [](const std::string& start, const std::string& end) {
        return [start, end](Form& f) {
            f.RecAudioRange = true;
            f.RecAudioRangeStart = start;
            f.RecAudioRangeEnd = end;
        };
    };
    const std::vector<CheckCase> cases = {
        {"stored settings", [](Form&) {}, ""},
        {"adverts and placeholder",
         [](Form& f) {
             // Each of these two options is allowed alone; the fault is the pair.
             f.SetOption("KVTOnAirShowAdvertsNow", true);
             f.SetOption("KVTOnAirShowSplitBreaksNow", true);
         },
         "You cannot send Now Playing information for 'Advert Log Items' AND 'full break duration "
         "placeholder'"},
        {"selected placeholders alone",
         [](Form& f) { f.SetOption("KVTOnAirShowSelectedSplitBreaksNow", true); },
         "You must turn on the 'Send Advert Break as a full break duration placeholder...' option to also "
         "use the "
         "'Only send duration placeholder...' option "},
        {"blank master address",
         [](Form& f) {
             f.MasterChoice = Form::Master::Network;
             // An address of blanks alone counts as missing.
             f.NetworkMaster = "   ";
         },
         kMasterName, Icon::Exclamation, 1, Form::Field::NetworkMaster},
        {"serial master without serial control", [](Form& f) { f.MasterChoice = Form::Master::Serial; },
         "You must configure the Serial options to use it as the Network Controller", Icon::Exclamation, 1,
         Form::Field::SerialEnabled},
        {"serial control without a profile, no master",
         [](Form& f) {
             SerialOn(f);
             // The profile is demanded as soon as serial control is on, also when no serial master
             // is chosen.
             f.ProfileIndex = -1;
         },
         "You must select the Serial Profile to use for Serial Control", Icon::Exclamation, 1},
        {"no remote address",
         [](Form& f) {
             SerialOn(f);
             f.SerialRemoteAddress = " ";
         },
         "You must enter the Name/IP address to connect to for Serial Control", Icon::Exclamation, 1},
        {"listening port 0",
         [](Form& f) {
             SerialOn(f);
             f.SerialLinkChoice = Form::SerialLink::TCPPort;
             // A port of 0 and one that is no number get the same message. A number that is too
             // high has its own message, which also moves the focus to the field.
             f.SerialTCPPort = "0";
         },
         "You must enter the TCP/IP Port Number to listen for Serial Control", Icon::Exclamation, 1},
        {"listening port letters",
         [](Form& f) {
             SerialOn(f);
             f.SerialLinkChoice = Form::SerialLink::TCPPort;
             f.SerialTCPPort = "abc";
         },
         "You must enter the TCP/IP Port Number to listen for Serial Control", Icon::Exclamation, 1},
        {"no COM port",
         [](Form& f) {
             ComPort(f);
             f.SerialPortIndex = -1;
         },
         "You must select the Serial Port to use for Serial Control", Icon::Exclamation, 1},
        {"no handshaking",
         [](Form& f) {
             ComPort(f);
             f.SerialHandshakingIndex = -1;
         },
         "You must select the type of Serial Handshaking to use for Serial Control", Icon::Exclamation, 1},
        {"settings without a leading number",
         [](Form& f) {
             ComPort(f);
             // The settings must begin with a number, the speed; without it the rest of the text
             // does not count.
             f.SerialSettings = "n,8,1";
         },
         "You must enter the Serial Port Settings for Serial Control", Icon::Exclamation, 1},
        {"COM port complete", ComPort, ""},
        {"presets 17 and 30 without a name",
         [](Form& f) {
             // Two presets are at fault, and the message names the lower one. Validate stops at
             // the first fault, so the user meets them one after the other.
             f.Presets[17].Mode = 2;
             f.Presets[30].Mode = 3;
         },
         "You have not specified a Network Name for Network Master 17 (BCD)", Icon::Exclamation, 2},
        {"preset with a blank name",
         [](Form& f) {
             // Only an empty name is refused; a single blank passes this check.
             f.Presets[5] = {2, " ", ""};
         },
         ""},
        {"negative drop minutes",
         [](Form& f) {
             f.DropBreak = true;
             f.DropMins = "-3";
         },
         "You must enter a number of minutes to drop a break after if it isn't played"},
        {"empty drop minutes",
         [](Form& f) {
             f.DropBreak = true;
             // An empty field is no fault. Commit stores it as 0, which loads again as switched
             // off.
             f.DropMins = "";
         },
         ""},
        {"log check without a choice",
         [](Form& f) {
             f.CheckForUpdatedLogFiles = true;
             f.LogCheckChoice = Form::LogCheck::None;
         },
         "To use the 'Check for updated Log File' option, you must select 'Check every X Seconds' or 'Once "
         "an hour'",
         Icon::Exclamation, 3, Form::Field::None, true},
        {"interval 65", interval("65", Form::LogCheck::Periodic), ""},
        {"interval 66", interval("66", Form::LogCheck::Periodic), kInterval, Icon::Information, 3},
        {"interval 0", interval("0", Form::LogCheck::Periodic), kInterval, Icon::Information, 3},
        {"interval empty", interval("", Form::LogCheck::Periodic), kInterval, Icon::Information, 3},
        {"interval 120 while hourly", interval("120", Form::LogCheck::Hourly), kInterval, Icon::Information,
         3},
        {"resync without a choice",
         [](Form& f) {
             f.AutomaticLogResync = true;
             f.ResyncChoice = Form::Resync::None;
         },
         "To use the Automatic Re-Sync options, you must select 'Once a day' or 'Once an hour'",
         Icon::Exclamation, 3, Form::Field::None, true},
        {"range end unknown", range("100", "999"), kRange, Icon::Exclamation, 3},
        {"range start with a blank", range(" 100", "200"), kRange, Icon::Exclamation, 3},
        {"range 100 to 50", range("100", "50"), kOrder, Icon::Exclamation, 3},
        {"range 100 to 100", range("100", "100"), ""},
        {"slave port above 65535",
         [](Form& f) {
             f.SlavePort = true;
             // 65535 is the highest TCP port; the cases for the serial port try both sides of that
             // limit.
             f.SlavePortText = "70000";
         },
         "The Slave Connections TCP/IP port must be a number from 1 to 65535", Icon::Exclamation, 1,
         Form::Field::SlavePort},
        {"listening port above 65535",
         [](Form& f) {
             SerialOn(f);
             f.SerialLinkChoice = Form::SerialLink::TCPPort;
             f.SerialTCPPort = "65536";
         },
         "The Serial Control TCP/IP port must be a number from 1 to 65535", Icon::Exclamation, 1,
         Form::Field::SerialTCPPort},
        {"listening port 65535",
         [](Form& f) {
             SerialOn(f);
             f.SerialLinkChoice = Form::SerialLink::TCPPort;
             f.SerialTCPPort = "65535";
         },
         ""},
        {"a slave host given by name",
         [](Form& f) {
             f.SlavePort = true;
             // The first entry is a valid address and passes, so the message must name the second
             // one and not the whole list.
             f.SlaveAllowedHosts = "10.0.0.7, studio-2";
         },
         "The Allowed Slave Hosts must be IPv4 or IPv6 addresses separated by commas: 'studio-2' is not one",
         Icon::Exclamation, 1, Form::Field::SlaveAllowedHosts},
        {"no slave host at all",
         [](Form& f) {
             f.SlavePort = true;
             // A blank list is a valid choice that names no remote host.
             f.SlaveAllowedHosts = " ";
         },
         ""},
        {"a slave host by name while slaves are not allowed",
         [](Form& f) {
             // The list is checked only while slave connections are allowed, so a host name in it
             // does not block OK here.
             f.SlavePort = false;
             f.SlaveAllowedHosts = "studio-2";
         },
         ""},
        {"a mistyped serial master host",
         [](Form& f) {
             SerialOn(f);
             f.SerialLinkChoice = Form::SerialLink::TCPPort;
             f.SerialTCPPort = "7000";
             // "::1" is accepted as IPv6. The other entry fails because a part of an IPv4 address
             // ends at 255, and the message quotes just that entry.
             f.SerialMasterAllowedHosts = "::1, 10.0.0.256";
         },
         "The Serial Control Allowed Hosts must be IPv4 or IPv6 addresses separated by commas: '10.0.0.256' "
         "is "
         "not one",
         Icon::Exclamation, 1, Form::Field::SerialMasterAllowedHosts},
    };
    for (const CheckCase& c : cases) {
        // Each case gets a form of its own, so the changes of one cannot reach the next.
        Form form = Loaded();
        c.Make(form);
        Form::Fault fault;
        const bool passed = form.Validate(fault, Library.get());
        EXPECT_EQ(passed, c.Message.empty()) << c.Name;
        // A passing form has no fault to compare, so the remaining checks are only for refused
        // forms.
        if (c.Message.empty()) {
            continue;
        }
        EXPECT_EQ(fault.Message, c.Message) << c.Name;
        EXPECT_EQ(fault.IconKind, c.IconKind) << c.Name;
        EXPECT_EQ(fault.Tab, c.Tab) << c.Name;
        EXPECT_EQ(fault.Focus, c.Focus) << c.Name;
        EXPECT_EQ(fault.TabAfterMessage, c.TabAfter) << c.Name;
    }
}

TEST_F(GeneralSettingsFormTest, WithoutTheLogFeatureItsChecksDoNotRun) {
    // Switched off before loading. Each value set below is refused while the feature is on, so one
    // check left running would be enough to fail the test.
    LogFeature = false;
    Form form = Loaded();
    form.DropBreak = true;
    form.DropMins = "-3";
    form.CheckForUpdatedLogFiles = true;
    form.CheckLogFilePeriodic = "0";
    form.AutomaticLogResync = true;
    form.ResyncChoice = Form::Resync::None;
    form.RecAudioRange = true;
    form.RecAudioRangeStart = "999";
    Form::Fault fault;
    EXPECT_TRUE(form.Validate(fault, Library.get())) << fault.Message;
}

// ---- What OK stores ----

TEST_F(GeneralSettingsFormTest, UncheckedLogChecksStoreTheirDefaults) {
    // The stored values differ from the defaults, so the 20 and 300 seconds found after Commit
    // must have been written by it. Switching a check off resets its interval together with its
    // mode.
    Store->LogFilesCheckMode = 1;
    Store->LogFilesCheckInterval = 30;
    Store->LogResyncMode = 1;
    Store->LogReSyncInterval = 7200;
    Form form = Loaded();
    form.CheckForUpdatedLogFiles = false;
    form.AutomaticLogResync = false;
    form.Commit(*Store, *Network);
    EXPECT_EQ(Store->LogFilesCheckMode, 0);
    EXPECT_EQ(Store->LogFilesCheckInterval, 20.0f);
    EXPECT_EQ(Store->LogResyncMode, 0);
    EXPECT_EQ(Store->LogReSyncInterval, 300.0f);
}

TEST_F(GeneralSettingsFormTest, CheckedLogChecksStoreTheirTimes) {
    Form form = Loaded();
    form.CheckForUpdatedLogFiles = true;
    form.LogCheckChoice = Form::LogCheck::Hourly;
    // The hourly time is minutes and seconds past the hour: 12 * 60 + 30 = 750.
    form.LogFileCheckHourly = "12:30";
    form.AutomaticLogResync = true;
    form.ResyncChoice = Form::Resync::Daily;
    // The daily time is stored as seconds since midnight: 3600 + 2 * 60 + 3 = 3723. The daily
    // choice is stored as mode 1.
    form.LogResyncDaily = "01:02:03";
    form.Commit(*Store, *Network);
    EXPECT_EQ(Store->LogFilesCheckMode, 2);
    EXPECT_EQ(Store->LogFilesCheckInterval, 750.0f);
    EXPECT_EQ(Store->LogResyncMode, 1);
    EXPECT_EQ(Store->LogReSyncInterval, 3723.0f);
}

TEST_F(GeneralSettingsFormTest, MasterPermissionsFollowTheSlaveOptions) {
    Network->RespondSlavePlayCommands = true;
    Network->RespondSlaveOtherCommands = false;
    // The master values start as the opposite of the slave values, so they can match after Commit
    // only if it copied them.
    Network->RespondMasterPlayCommands = false;
    Network->RespondMasterOtherCommands = true;
    Form form = Loaded();
    form.Commit(*Store, *Network);
    EXPECT_TRUE(Network->RespondMasterPlayCommands);
    EXPECT_FALSE(Network->RespondMasterOtherCommands);
}

TEST_F(GeneralSettingsFormTest, SwitchingTheSerialLinkKeepsTheOtherLinksValues) {
    Network->SerialMode = cNetworkControl::SerialComPort;
    Network->SerialPortNumber = 3;
    Network->SerialCommSettings = "9600,n,8,1";
    Network->SerialCommHandshaking = 2;
    Network->SerialRemoteAddress = "old:1";
    Form form = Loaded();
    // Only the chosen link is written. The COM port values must survive, so that a user who
    // switches back finds them again. The new address loses its outer blanks on the way.
    form.SerialLinkChoice = Form::SerialLink::RemoteTCP;
    form.SerialRemoteAddress = "  desk:4000 ";
    form.Commit(*Store, *Network);
    EXPECT_EQ(Network->SerialMode, cNetworkControl::SerialTcpClient);
    EXPECT_EQ(Network->SerialRemoteAddress, "desk:4000");
    EXPECT_EQ(Network->SerialPortNumber, 3);
    EXPECT_EQ(Network->SerialCommSettings, "9600,n,8,1");
    EXPECT_EQ(Network->SerialCommHandshaking, 2);
}

TEST_F(GeneralSettingsFormTest, WeekCellsAreStoredByWeekdayAndHour) {
    Store->SetLogWarningDays(1, 0, 3);
    Form form = Loaded();
    // The grid counts weekdays from 0 and the settings count them from 1, so row 0 is weekday 1
    // and row 1 is weekday 2. The hour is the same number in both.
    EXPECT_EQ(form.WeekGrid[0][0], "3");
    form.WeekGrid[1][5] = "7"; // Tuesday, hour 5
    // An emptied cell must be stored as 0; skipping it would leave the old 3 in force.
    form.WeekGrid[0][0] = "";
    form.Commit(*Store, *Network);
    EXPECT_EQ(Store->GetLogWarningDays(2, 5), 7);
    EXPECT_EQ(Store->GetLogWarningDays(1, 0), 0);
}

TEST_F(GeneralSettingsFormTest, OnlySerialPresetsKeepTheirNowPlayingSource) {
    Form form = Loaded();
    // A preset is its mode, address and source, in this order. Mode 3 keeps all of them, mode 2
    // drops the source, and mode 1 keeps neither address nor source even where the fields still
    // hold text.
    form.Presets[1] = {3, "desk:4000", "/srv/kvt.txt"};
    form.Presets[2] = {2, "master", "/srv/other.txt"};
    form.Presets[3] = {1, "ignored", "ignored"};
    Form::Fault fault;
    ASSERT_TRUE(form.Validate(fault, Library.get())) << fault.Message;
    form.Commit(*Store, *Network);
    EXPECT_EQ(Network->MasterHWBCDKVTSource(1), "/srv/kvt.txt");
    EXPECT_EQ(Network->MasterHWBCDKVTSource(2), "");
    EXPECT_EQ(Network->MasterHWBCDAddress(2), "master");
    EXPECT_EQ(Network->MasterHWBCDAddress(3), "");
    EXPECT_EQ(Network->MasterHWBCDMode(3), 1);
}

TEST_F(GeneralSettingsFormTest, FieldsAreStoredAsTheUserLeftThem) {
    Network->MasterAddress = "kept";
    Form form = Loaded();
    // Index 5 is the sixth entry and is stored as 6 splits.
    form.NumberSplitsIndex = 5;
    form.TimeStretchAdjustMS = "-250";
    // The percentage is stored as a whole number, and the fraction is cut off: 12.5 becomes 12.
    form.TimeStretchMaxPerc = "12.5";
    form.AudioLengthMismatchThreshold = "0.5";
    form.SourceHWLine = "12";
    form.DropBreak = true;
    form.DropMins = "";
    // With the source switched off, its text is not stored although the field still holds it; an
    // empty location is stored.
    form.SerialKVTSource = false;
    form.SerialKVTSourceText = "/srv/kvt.txt";
    // This choice needs no address, so the stored one is left alone for a later return to the
    // network master.
    form.MasterChoice = Form::Master::StationPlayout;
    form.Commit(*Store, *Network);
    EXPECT_EQ(Store->NumberSplits(), 6);
    EXPECT_EQ(Store->TimeStretchAdjustMS, -250);
    EXPECT_EQ(Store->TimeStretchMaxPercentage, 12);
    EXPECT_EQ(Store->AudioLengthMismatchThreshold, 0.5f);
    EXPECT_EQ(Store->SourceLine, 12);
    EXPECT_EQ(Store->DropLateLogItems, 0);
    EXPECT_EQ(Network->KVTFileSource()->SourceLocation, "");
    EXPECT_EQ(Network->MasterMode(), cNetworkControl::MasterStationPlayout);
    EXPECT_EQ(Network->MasterAddress, "kept");
}

TEST_F(GeneralSettingsFormTest, WithoutTheLogFeatureNoLogSettingChanges) {
    LogFeature = false;
    // These values differ from what a disabled or empty field would store, so a Commit that wrote
    // log settings without the feature would show below.
    Store->LogFilesCheckMode = 1;
    Store->LogFilesCheckInterval = 30;
    Store->AudioLengthMismatchThreshold = 2.5f;
    Store->SourceMuteDuringLogPlay = true;
    Store->AutoPlayLogItems = true;
    Store->SetLogWarningDays(3, 4, 5);
    // This option also hangs on the log feature. Its value in the network settings must survive
    // although the loaded form may not offer it.
    Network->SetKVTOnAirShowAdvertsNow(true);
    Form form = Loaded();
    form.Commit(*Store, *Network);
    EXPECT_EQ(Store->LogFilesCheckMode, 1);
    EXPECT_EQ(Store->LogFilesCheckInterval, 30.0f);
    EXPECT_EQ(Store->AudioLengthMismatchThreshold, 2.5f);
    EXPECT_TRUE(Store->SourceMuteDuringLogPlay);
    EXPECT_TRUE(Store->AutoPlayLogItems);
    EXPECT_EQ(Store->GetLogWarningDays(3, 4), 5);
    EXPECT_TRUE(Network->KVTOnAirShowAdvertsNow());
}

// ---- Corrections when a field is left ----

TEST_F(GeneralSettingsFormTest, FieldsAreCorrectedWhenLeft) {
    using Correction = std::string (*)(const std::string&);
    // Each row is a correction, the text as typed and the text shown afterwards. A missing or zero
    // port becomes 6931, and a master without a port gets that port added, but an empty master
    // stays empty. The percentage is held between 1 and 50. Times above the limit become the last
    // possible second, and blanks left in the time mask count as zeros, so "12:5_:__" is 12:50:00.
    const std::vector<std::tuple<const char*, Correction, std::string, std::string>> cases = {
        {"slave port", Form::CorrectSlavePort, "", "6931"},
        {"slave port", Form::CorrectSlavePort, "0", "6931"},
        {"slave port", Form::CorrectSlavePort, "7000", "7000"},
        {"master", Form::CorrectNetworkMaster, "studio", "studio:6931"},
        {"master", Form::CorrectNetworkMaster, " studio ", "studio:6931"},
        {"master", Form::CorrectNetworkMaster, "studio:7000", "studio:7000"},
        {"master", Form::CorrectNetworkMaster, "", ""},
        {"milliseconds", Form::CorrectAdjustMS, "0", "+0"},
        {"milliseconds", Form::CorrectAdjustMS, "250", "+250"},
        {"milliseconds", Form::CorrectAdjustMS, "-250", "-250"},
        {"milliseconds", Form::CorrectAdjustMS, "-", "+0"},
        {"milliseconds", Form::CorrectAdjustMS, "", "+0"},
        {"percent", Form::CorrectMaxPercent, "", "1"},
        {"percent", Form::CorrectMaxPercent, "0", "1"},
        {"percent", Form::CorrectMaxPercent, "75", "50"},
        {"percent", Form::CorrectMaxPercent, "12", "12"},
        {"daily", Form::CorrectDailyTime, "25:00:00", "23:59:59"},
        {"daily", Form::CorrectDailyTime, "12:5_:__", "12:50:00"},
        {"daily", Form::CorrectDailyTime, "01:02:03", "01:02:03"},
        {"hourly", Form::CorrectHourlyTime, "61:00", "59:59"},
        {"hourly", Form::CorrectHourlyTime, "10:30", "10:30"},
    };
    for (const auto& [name, correct, typed, shown] : cases) {
        EXPECT_EQ(correct(typed), shown) << name << " '" << typed << "'";
    }
}

// ---- Enabling ----

// A station engineer adds the slaves' addresses in the dialog; what OK stores is what the
// listeners read, blanks at the ends aside. A list that was never checked keeps the stored one.
TEST_F(GeneralSettingsFormTest, AllowedHostListsAreShownAndStoredThroughTheNetworkSettings) {
    Network->SlaveAllowedHosts = "127.0.0.1,::1";
    Network->SerialMasterAllowedHosts = "10.0.0.9";
    Form form = Loaded();
    EXPECT_EQ(form.SlaveAllowedHosts, "127.0.0.1,::1");
    EXPECT_EQ(form.SerialMasterAllowedHosts, "10.0.0.9");

    form.SlavePort = true;
    // Only the blanks at the two ends are removed. Those around the inner commas stay, as the
    // stored text below shows.
    form.SlaveAllowedHosts = " 127.0.0.1, 10.0.0.7 , fd00::7 ";
    form.SerialMasterAllowedHosts = "";
    Form::Fault fault;
    ASSERT_TRUE(form.Validate(fault, Library.get())) << fault.Message;
    form.Commit(*Store, *Network);
    EXPECT_EQ(Network->SlaveAllowedHosts, "127.0.0.1, 10.0.0.7 , fd00::7");
    // Empty refuses every remote host: it is a choice, stored as such.
    EXPECT_EQ(Network->SerialMasterAllowedHosts, "");
    // Loading again closes the circle: the form shows the very text that was stored.
    EXPECT_EQ(Loaded().SlaveAllowedHosts, "127.0.0.1, 10.0.0.7 , fd00::7");

    form.SlavePort = false;
    // The list would be refused with slaves allowed. Here it passes unchecked, so Commit must
    // leave the stored list as it is and not store a host name.
    form.SlaveAllowedHosts = "studio-2";
    ASSERT_TRUE(form.Validate(fault, Library.get()));
    form.Commit(*Store, *Network);
    EXPECT_EQ(Network->SlaveAllowedHosts, "127.0.0.1, 10.0.0.7 , fd00::7");
}

TEST_F(GeneralSettingsFormTest, DependentFieldsFollowTheirGoverningChoices) {
    Form form = Loaded();
    form.SerialEnabled = true;
    form.SerialKVTSource = true;
    // Rules works from the form's values at the time of the call, so it is called again after each
    // change.
    EXPECT_TRUE(form.Rules().SerialKVTSource);
    form.SerialEnabled = false;
    EXPECT_FALSE(form.Rules().SerialKVTSource);
    EXPECT_FALSE(form.Rules().MasterSerialOption);

    form.TimeStretchLogItems = false;
    // Stretching cart groups needs the maximum percentage but not the milliseconds, which depend
    // on the log items option switched off just before.
    form.TimeStretchCartGroups = true;
    EXPECT_TRUE(form.Rules().TimeStretchMaxPerc);
    EXPECT_FALSE(form.Rules().TimeStretchAdjustMS);

    form.SerialEnabled = true;
    form.SerialLinkChoice = Form::SerialLink::TCPPort;
    // A copy for the present state; it does not follow later changes of the form.
    const Form::Enabling rules = form.Rules();
    EXPECT_TRUE(rules.SerialTCPPort);
    EXPECT_FALSE(rules.SerialRemoteAddress);
    EXPECT_FALSE(rules.SerialCOMPort);

    // A disabled option keeps its selection, so OK can refuse it.
    form.MasterChoice = Form::Master::Serial;
    form.SerialEnabled = false;
    EXPECT_FALSE(form.Rules().MasterSerialOption);
    EXPECT_EQ(form.MasterChoice, Form::Master::Serial);
}

// ---- A save that fails ----

// Every value in force that the form writes, one a line, read back from the settings.
std::string EveryValueInForce(const cSettings& settings, cNetworkControl& network) {
    // Uses the same Read that takes the values to be restored, so a new field of InForce must also
    // be added to the text below. Otherwise a failure to restore it goes unnoticed.
    const Form::InForce v = Form::InForce::Read(settings, network);
    std::ostringstream out;
    out << "NumberSplits=" << v.NumberSplits << "\nAudioDisplayErrors=" << v.AudioDisplayErrors
        << "\nTimeStretchAdjustMS=" << v.TimeStretchAdjustMS
        << "\nTimeStretchMaxPercentage=" << v.TimeStretchMaxPercentage
        << "\nBreakLengthMismatchThreshold=" << v.BreakLengthMismatchThreshold
        << "\nAudioLengthMismatchThreshold=" << v.AudioLengthMismatchThreshold
        << "\nLogFilesCheckMode=" << v.LogFilesCheckMode
        << "\nLogFilesCheckInterval=" << v.LogFilesCheckInterval << "\nLogResyncMode=" << v.LogResyncMode
        << "\nLogReSyncInterval=" << v.LogReSyncInterval
        << "\nLogFilesRecInDestDirectory=" << v.LogFilesRecInDestDirectory
        << "\nLogFilesRecAudioStartRef=" << v.LogFilesRecAudioStartRef
        << "\nLogFilesRecAudioEndRef=" << v.LogFilesRecAudioEndRef
        << "\nDropLateLogItems=" << v.DropLateLogItems << "\nTimeStretchLogItems=" << v.TimeStretchLogItems
        << "\nAutoPlayLogItems=" << v.AutoPlayLogItems
        << "\nCueLogItemsImmediately=" << v.CueLogItemsImmediately
        << "\nIgnorePlayLogIfAlreadyPlaying=" << v.IgnorePlayLogIfAlreadyPlaying
        << "\nLogCartGroupPlays=" << v.LogCartGroupPlays << "\nLogWhenController=" << v.LogWhenController
        << "\nDisplayLogUseLargeFont=" << v.DisplayLogUseLargeFont
        << "\nSourceMuteDuringLogPlay=" << v.SourceMuteDuringLogPlay
        << "\nLogWarningDays=" << v.LogWarningDays
        << "\nDisplayCartGroupsAtStartup=" << v.DisplayCartGroupsAtStartup
        << "\nTimeStretchCartGroups=" << v.TimeStretchCartGroups
        << "\nAppLogFilesLocal=" << v.AppLogFilesLocal << "\nSourceLine=" << v.SourceLine
        << "\nKVTOnAirShowAdvertsNow=" << v.KVTOnAirShowAdvertsNow
        << "\nKVTOnAirShowSplitBreaksNow=" << v.KVTOnAirShowSplitBreaksNow
        << "\nKVTOnAirShowSelectedSplitBreaksNow=" << v.KVTOnAirShowSelectedSplitBreaksNow
        << "\nKVTOnAirShowGroupsNow=" << v.KVTOnAirShowGroupsNow
        << "\nAllowSlaveConnections=" << v.AllowSlaveConnections
        << "\nSlaveConnectionPort=" << v.SlaveConnectionPort << "\nSlaveAllowedHosts=" << v.SlaveAllowedHosts
        << "\nSerialMasterAllowedHosts=" << v.SerialMasterAllowedHosts
        << "\nAllowTCPControl=" << v.AllowTCPControl
        << "\nRespondSlavePlayCommands=" << v.RespondSlavePlayCommands
        << "\nRespondSlaveOtherCommands=" << v.RespondSlaveOtherCommands
        << "\nRespondMasterPlayCommands=" << v.RespondMasterPlayCommands
        << "\nRespondMasterOtherCommands=" << v.RespondMasterOtherCommands
        << "\nRespondSplitConnPlayCommands=" << v.RespondSplitConnPlayCommands
        << "\nRespondSplitConnOtherCommands=" << v.RespondSplitConnOtherCommands
        << "\nSendPlayFromHardware=" << v.SendPlayFromHardware
        << "\nMasterLumoraControlPort=" << v.MasterLumoraControlPort << "\nMasterMode=" << v.MasterMode
        << "\nMasterAddress=" << v.MasterAddress;
    // Presets are numbered from 1, as in the network settings, so element 0 of the array is left
    // out.
    for (int32_t i = 1; i <= Form::NumberPresets; ++i) {
        const Form::Preset& preset = v.Presets[static_cast<std::size_t>(i)];
        out << "\nPreset" << i << "=" << preset.Mode << "," << preset.Address << "," << preset.KVTSource;
    }
    out << "\nSerialEnabled=" << v.SerialEnabled << "\nSerialProfileName=" << v.SerialProfileName
        << "\nKVTSourceLocation=" << v.KVTSourceLocation << "\nSerialMode=" << v.SerialMode
        << "\nSerialRemoteAddress=" << v.SerialRemoteAddress << "\nSerialPortNumber=" << v.SerialPortNumber
        << "\nSerialCommHandshaking=" << v.SerialCommHandshaking
        << "\nSerialCommSettings=" << v.SerialCommSettings << "\n";
    return out.str();
}

// One edit of the form: what it changes, and the change.
struct FormEdit {
    // Names the edit and also becomes part of the test's name, so two edits must not share one.
    std::string What;
    std::function<void(Form&)> Edit;
};

// GoogleTest finds this function through the type's namespace and shows the edit's name for a
// failed parameter. Without it the value would be printed as raw bytes.
void PrintTo(const FormEdit& edit, std::ostream* out) {
    *out << edit.What;
}

// Joins the settings fixture with a parameter, so each edit runs as a test of its own with a fresh
// fixture.
class FailedSaveTest : public GeneralSettingsFormTest, public ::testing::WithParamInterface<FormEdit> {};

// The dialog's OK puts the form's values in force for the save and, where the save fails, puts
// back what was in force before: each value the form writes, edited alone, is put back.
TEST_P(FailedSaveTest, ASaveThatFailsPutsBackWhatTheEditChanged) {
    // The edits that choose profile index 0 need a profile to exist. The stored name matches none,
    // so the form loads without a selection and choosing the first profile is a real change.
    WriteProfile("a.sp4", "Desk", "19200,n,8,1", 2);
    Network->SetSerialProfileName("none.sp4");
    const std::string before = EveryValueInForce(*Store, *Network);
    // Must be read before Commit, as it is the only record of the old values that Restore can work
    // from.
    const Form::InForce inForce = Form::InForce::Read(*Store, *Network);
    Form form = Loaded();
    GetParam().Edit(form);
    Form::Fault fault;
    // Follows the order of OK, which commits only a form that passed. An edit must therefore be
    // valid as a whole, which is why some of them set several fields.
    ASSERT_TRUE(form.Validate(fault, Library.get())) << fault.Message;
    form.Commit(*Store, *Network);
    // The edit reaches the settings, so a value left out of what is put back shows.
    ASSERT_NE(EveryValueInForce(*Store, *Network), before) << "the edit changed nothing";
    // The whole text is compared after this, not just the edited value, so a side effect of Commit
    // that is not put back fails as well.
    inForce.Restore(*Store, *Network);
    EXPECT_EQ(EveryValueInForce(*Store, *Network), before);
}

// The stored option's value turned over.
std::function<void(Form&)> TurnOption(const std::string& key) {
    // The key is copied into the function, which runs long after the caller's text is gone.
    return [key](Form& form) {
        // The new value is the opposite of the loaded one, so the edit is a change whatever the
        // default is. A failed check here leaves only this function, and the caller goes on with
        // the form as it is.
        const Form::Option* option = form.FindOption(key);
        ASSERT_NE(option, nullptr) << key;
        ASSERT_TRUE(form.SetOption(key, !option->Value));
    };
}

std::vector<FormEdit> EveryEdit() {
    // Each edit is meant to change as little as it can, so a failure points at one value. Where a
    // field is stored only under some choice, the edit makes that choice too.
    std::vector<FormEdit> edits = {
        {"NumberSplits", [](Form& f) { f.NumberSplitsIndex = 5; }},
        {"DropLateLogItems", [](Form& f) { f.DropBreak = true, f.DropMins = "9"; }},
        {"TimeStretchLogItems", [](Form& f) { f.TimeStretchLogItems = true; }},
        {"TimeStretchAdjustMS",
         [](Form& f) { f.TimeStretchLogItems = false, f.TimeStretchAdjustMS = "-250"; }},
        {"TimeStretchCartGroups", [](Form& f) { f.TimeStretchCartGroups = true; }},
        {"TimeStretchMaxPercentage",
         [](Form& f) { f.TimeStretchCartGroups = false, f.TimeStretchMaxPerc = "12"; }},
        {"BreakLengthMismatchThreshold", [](Form& f) { f.BreakLengthMismatchThreshold = "3.5"; }},
        {"AudioLengthMismatchThreshold", [](Form& f) { f.AudioLengthMismatchThreshold = "0.5"; }},
        {"SourceLine", [](Form& f) { f.SourceHWLine = "12"; }},
        {"SourceMuteDuringLogPlay", [](Form& f) { f.MuteSource = true; }},
        {"LogFilesCheckPeriodic",
         [](Form& f) {
             f.CheckForUpdatedLogFiles = true, f.LogCheckChoice = Form::LogCheck::Periodic;
             // Must differ from 20, the default of this field, to be seen as a change of its own.
             f.CheckLogFilePeriodic = "30";
         }},
        {"LogFilesCheckHourly",
         [](Form& f) {
             f.CheckForUpdatedLogFiles = true, f.LogCheckChoice = Form::LogCheck::Hourly;
             // Stored as 15 * 60 = 900 seconds in the setting that the periodic check uses as
             // well, with the mode telling the two apart.
             f.LogFileCheckHourly = "15:00";
         }},
        {"LogResyncDaily",
         [](Form& f) {
             f.AutomaticLogResync = true, f.ResyncChoice = Form::Resync::Daily;
             f.LogResyncDaily = "04:00";
         }},
        {"LogResyncHourly",
         [](Form& f) {
             f.AutomaticLogResync = true, f.ResyncChoice = Form::Resync::Hourly;
             f.LogResyncHourly = "00:30";
         }},
        {"LogWarningDays", [](Form& f) { f.WeekGrid[2][5] = "4"; }},
        {"LogFilesRecInDestDirectory", [](Form& f) { f.RecFileLocationIndex = 1; }},
        {"LogFilesRecAudioRefs",
         [](Form& f) { f.RecAudioRange = true, f.RecAudioRangeStart = "50", f.RecAudioRangeEnd = "200"; }},
        {"AllowSlaveConnections", [](Form& f) { f.SlavePort = true; }},
        {"SlaveConnectionPort", [](Form& f) { f.SlavePortText = "7000"; }},
        {"SlaveAllowedHosts", [](Form& f) { f.SlaveAllowedHosts = "10.1.2.3"; }},
        {"SerialMasterAllowedHosts", [](Form& f) { f.SerialMasterAllowedHosts = "10.9.9.9"; }},
        {"MasterLumoraControlPort", [](Form& f) { f.NetMasterLumoraPort = 7001; }},
        {"MasterMode", [](Form& f) { f.MasterChoice = Form::Master::StationPlayout; }},
        {"MasterAddress",
         [](Form& f) { f.MasterChoice = Form::Master::Network, f.NetworkMaster = "elsewhere:6931"; }},
        {"PresetModeAndAddress",
         [](Form& f) {
             // Mode 2 stores only the address; the next edit uses mode 3, the one that keeps a
             // source too.
             f.Presets[7] = {2, "master7:6931", ""};
         }},
        {"PresetSource",
         [](Form& f) {
             f.Presets[8] = {3, "desk:4000", "/srv/kvt8.txt"};
         }},
        {"SerialEnabled",
         [](Form& f) { f.SerialEnabled = true, f.ProfileIndex = 0, f.SerialRemoteAddress = "desk:4000"; }},
        {"SerialProfileName", [](Form& f) { f.ProfileIndex = 0; }},
        {"KVTSourceLocation",
         [](Form& f) { f.SerialKVTSource = true, f.SerialKVTSourceText = "/srv/kvt.txt"; }},
        {"SerialRemoteAddress",
         [](Form& f) {
             // The link and its address are stored without this edit touching SerialEnabled.
             f.SerialLinkChoice = Form::SerialLink::RemoteTCP, f.SerialRemoteAddress = "desk:4000";
         }},
        {"SerialTCPPort",
         [](Form& f) { f.SerialLinkChoice = Form::SerialLink::TCPPort, f.SerialTCPPort = "7100"; }},
        {"SerialCOMPort",
         [](Form& f) {
             // The port, settings and handshaking belong to one link and are written together.
             // Index 2 is port 3.
             f.SerialLinkChoice = Form::SerialLink::COMPort, f.SerialPortIndex = 2;
             f.SerialSettings = "9600,e,7,2", f.SerialHandshakingIndex = 3;
         }},
    };
    for (const char* key :
         {"AudioDisplayErrors", "AutoPlayLogItems", "CueLogItemsImmediately", "IgnorePlayLogIfAlreadyPlaying",
          "LogCartGroupPlays", "LogWhenController", "DisplayLogUseLargeFont", "DisplayCartGroupsAtStartup",
          "AppLogFilesLocal", "KVTOnAirShowAdvertsNow", "KVTOnAirShowSplitBreaksNow", "KVTOnAirShowGroupsNow",
          "NetworkAllowTCPControl", "NetworkRespondSlavePlayCommands", "NetworkRespondSlaveOtherCommands",
          "RespondSplitConnPlayCommands", "RespondSplitConnOtherCommands", "NetworkSendPlayFromHardware"}) {
        // Each key gets its own edit, so an option missing from what is restored is named by the
        // failing test.
        edits.push_back({std::string("option ") + key, TurnOption(key)});
    }
    // Only beside the placeholder of the whole break.
    edits.push_back({"option KVTOnAirShowSelectedSplitBreaksNow", [](Form& f) {
                         // Validate refuses the selected placeholders without this option, so both
                         // are switched on, and both must be put back.
                         ASSERT_TRUE(f.SetOption("KVTOnAirShowSplitBreaksNow", true));
                         ASSERT_TRUE(f.SetOption("KVTOnAirShowSelectedSplitBreaksNow", true));
                     }});
    return edits;
}

// EveryEdit runs while the tests are being registered, before a fixture is set up. The edits may
// therefore touch only the form they are given later, not Store or Network.
INSTANTIATE_TEST_SUITE_P(EveryValueTheFormWrites, FailedSaveTest, ::testing::ValuesIn(EveryEdit()),
                         [](const ::testing::TestParamInfo<FormEdit>& info) {
                             std::string name;
                             for (const char c : info.param.What) {
                                 // GoogleTest allows letters, digits and underscores here, so
                                 // "option LogWhenController" becomes "option_LogWhenController".
                                 // The cast is needed because isalnum is undefined for negative
                                 // character values.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

} // namespace
