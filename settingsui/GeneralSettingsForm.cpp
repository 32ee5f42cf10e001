// The general settings dialog's fields and rules, without widgets.
#include "settingsui/GeneralSettingsForm.h"

#include "coordinator/cKVTFileSource.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "network/cNetworkControl.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/uComm3.h"
#include "playout/DatabaseChooser.h"
#include "playout/MediaLibrary.h"
#include "playout/Playout.h"
#include "settingsui/WeekGridModel.h"
#include "split/AdvertLog_FN.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The names the captions give the station playout system and the remote-control app.
const std::string kStationPlayoutName = "Lumora";
const std::string kRemoteAppName = "Lumora Remote";

// Strips spaces and tabs from both ends and keeps those inside, so " a, b " becomes "a, b". Line
// breaks are not stripped. Text of nothing but blanks gives "", which is why Validate can test a
// trimmed field with empty().
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    // A character that is no blank was found above, so this search cannot fail and the length is
    // at least 1.
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The one reading of whole numbers shared by IsPort, WholeNumber and ShortNumber, so a value that
// passes the port check is stored as the same number. For example 2.5 gives 2 and 3.5 gives 4.
double Rounded(const std::string& text) {
    // Rounds halves to the even neighbour, as every whole number of the dialog is read.
    return std::nearbyint(AdvertLog_FN::LeadingNumber(text));
}

// The text of a stored time for a field of "##:##:##" (code 2, up to a day) or "##:##" (code 3,
// up to an hour). A time the field cannot show is brought into the range its correction on
// leaving allows, with a trace line, so that the field shows exactly what OK will store.
std::string StoredTimeText(float stored, int32_t code, const std::string& what) {
    // The limits are the seconds of a day and of an hour, the same ones CorrectDailyTime and
    // CorrectHourlyTime test against. A code other than 2 is treated as the hourly field.
    const double most = code == 2 ? 86400 : 3600;
    double seconds = stored;
    // Written as a negated comparison so that a stored NaN, for which every comparison is false,
    // also ends up as 0 along with the negative values.
    if (!(seconds >= 0)) {
        seconds = 0;
    } else if (seconds > most) {
        // A time beyond the limit becomes the last second within it: 86399 (23:59:59) for a day or
        // 3599 (59:59) for an hour. A value exactly on the limit is left alone, as the field
        // corrections do.
        seconds = most - 1;
    }
    // Exact comparison is right here: a float converts to double without loss, so the two differ
    // only when one of the branches above replaced the value. A replaced NaN differs too and is
    // logged.
    if (seconds != stored) {
        twGeneral::DebugLog("Settings: the stored " + what + " of " + GeneralHelper::SingleToText(stored) +
                                " s is beyond its field; " +
                                GeneralHelper::SingleToText(static_cast<float>(seconds)) +
                                " s is shown and stored",
                            5, 0);
    }
    return DateTimeHelper::SecondsToText(seconds, code);
}

// A port field holds a port only from 1 to 65535; anything else would fail at listen time.
bool IsPort(const std::string& text) {
    // The range is tested after rounding, so 65535.4 counts as 65535 and passes, while 0.5 rounds
    // to 0 and fails.
    const double value = Rounded(text);
    return value >= 1 && value <= 65535;
}

// Builds the common form of a refusal for Validate: exclamation icon, the tab to show and
// optionally the field to focus. Callers that need another icon, or TabAfterMessage, change the
// returned fault afterwards.
GeneralSettingsForm::Fault Warning(const std::string& message, int32_t tab,
                                   GeneralSettingsForm::Field focus = GeneralSettingsForm::Field::None) {
    GeneralSettingsForm::Fault fault;
    fault.Message = message;
    fault.IconKind = MessageService::Icon::Exclamation;
    fault.Tab = tab;
    fault.Focus = focus;
    return fault;
}

// The refusal of a host list, naming the field as its caption does and the entry at fault.
std::string NotAnAddress(const std::string& field, const std::string& entry) {
    return "The " + field + " must be IPv4 or IPv6 addresses separated by commas: '" + entry + "' is not one";
}

// Without a library no reference is accepted. Load then falls back to proposed values, and
// Validate refuses the range before it would use the library pointer.
bool Accepts(const MediaLibrary* library, const std::string& reference) {
    return library != nullptr && library->Exists(reference);
}

} // namespace

// The position in this list is the number of splits less one: entry 0 is "1 Split" and entry 11 is
// "12 Splits". Load and Commit convert by subtracting and adding 1, so the list must stay unbroken
// and in order.
std::vector<std::string> GeneralSettingsForm::NumberSplitsEntries() {
    std::vector<std::string> entries;
    for (int32_t n = 1; n <= 12; ++n) {
        entries.push_back(std::to_string(n) + (n > 1 ? " Splits" : " Split"));
    }
    return entries;
}

// The position of an entry is the handshaking code itself, stored and read without conversion.
// Reordering the list would change the meaning of stored settings and profiles, and adding to it
// means widening the 0 to 3 checks in Load and ProfileChosen.
std::vector<std::string> GeneralSettingsForm::HandshakingEntries() {
    return {"None", "Hardware (XON/XOFF)", "RTS/CTS", "RTS/CTS + Hardware (XON/XOFF)"};
}

// Clamps while the value is still a double, because converting a double beyond the range of the
// integer type is undefined in C++. Thus 3000000000 becomes 2147483647 instead of an arbitrary
// number.
int32_t GeneralSettingsForm::WholeNumber(const std::string& text) {
    const double value = Rounded(text);
    return static_cast<int32_t>(std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// The same as WholeNumber for the settings held in 16 bits: 40000 becomes 32767 rather than
// wrapping round to a negative number.
int16_t GeneralSettingsForm::ShortNumber(const std::string& text) {
    const double value = Rounded(text);
    return static_cast<int16_t>(std::clamp(value, static_cast<double>(std::numeric_limits<int16_t>::min()),
                                           static_cast<double>(std::numeric_limits<int16_t>::max())));
}

// Puts a plus sign before zero and positive values, so 25 shows as "+25" and 0 as "+0". A negative
// value gets no prefix here, since its own text carries the minus.
std::string GeneralSettingsForm::SignedText(int32_t value) {
    return (value < 0 ? "" : "+") + GeneralHelper::LongToText(value);
}

// Fills every group of fields from the settings and the network control, and changes neither. The
// order matters in places: the feature switches come before the options that depend on them, the
// serial profile before the stored COM settings, and the log defaults before the stored log
// values. library may be null.
void GeneralSettingsForm::Load(const cSettings& settings, cNetworkControl& network,
                               const MediaLibrary* library, const std::string& toolDataFolder) {
    twGeneral::DebugLog("Settings Form - Load", 5, 0);
    // Copies of the feature switches are taken once. LoadOptions, Validate and Commit look at the
    // copies, so the options offered, the checks made and the settings written all follow the same
    // set of features.
    LogFeatureOn = LogFeature;
    SplitGroupsFeatureOn = SplitGroupsFeature;
    PlaceholderFeatureOn = PlaceholderFeature;

    DatabaseLabel = DatabaseText();
    // Turns the count into a list position after bringing it into the range of the list: a stored
    // 0 selects entry 0 and a stored 20 selects entry 11. OK then stores the count that is shown.
    NumberSplitsIndex = GeneralHelper::ClampLong(settings.NumberSplits(), 1, 12) - 1;

    TimeStretchLogItems = settings.TimeStretchLogItems;
    TimeStretchCartGroups = settings.TimeStretchCartGroups;
    TimeStretchAdjustMS = SignedText(settings.TimeStretchAdjustMS);
    TimeStretchMaxPerc = GeneralHelper::LongToText(settings.TimeStretchMaxPercentage);

    LoadOptions(settings, network);

    twGeneral::DebugLog("Displaying More Network Control Options", 5, 0);
    SlavePort = network.AllowSlaveConnections;
    SlavePortText = GeneralHelper::LongToText(network.SlaveConnectionPort);
    SlaveAllowedHosts = network.SlaveAllowedHosts;
    SerialMasterAllowedHosts = network.SerialMasterAllowedHosts;
    NetMasterLumoraPort = network.MasterLumoraControlPort;
    // The mode constants of the network control are mapped one by one to the form's own choice. A
    // mode that is not known here shows as None, and Commit would then store MasterNone.
    switch (network.MasterMode()) {
    case cNetworkControl::MasterStationPlayout:
        MasterChoice = Master::StationPlayout;
        break;
    case cNetworkControl::MasterNetwork:
        MasterChoice = Master::Network;
        break;
    case cNetworkControl::MasterSerial:
        MasterChoice = Master::Serial;
        break;
    default:
        MasterChoice = Master::None;
        break;
    }
    // Loaded whatever the master mode, so the address is already there when the user switches to
    // the network master. Commit writes it back only in that mode.
    NetworkMaster = Trimmed(network.MasterAddress);

    // Presets are numbered from 1 here and in the network control, so the array is indexed by the
    // number itself and element 0 is not filled.
    for (int32_t i = 1; i <= NumberPresets; ++i) {
        const auto index = static_cast<int16_t>(i);
        Presets[static_cast<std::size_t>(i)] = {network.MasterHWBCDMode(index),
                                                network.MasterHWBCDAddress(index),
                                                network.MasterHWBCDKVTSource(index)};
    }

    twGeneral::DebugLog("Reading sp4 files from " + toolDataFolder + "/*.sp4", 5, 0);
    // Starting from an empty list and index -1 keeps a second Load from doubling the entries. If
    // no file matches the stored profile name the index stays -1, which Validate refuses once
    // serial control is enabled.
    Profiles.clear();
    ProfileIndex = -1;
    for (const std::string& file : FileHelper::ListFiles(toolDataFolder, "*.sp4")) {
        const std::string name = IniRegistryHelper::ReadIniString("General", "ProfileName", "No Name Found",
                                                                  FileHelper::JoinPath(toolDataFolder, file));
        // The entry must be in the list before ProfileChosen is called below, because that method
        // looks it up by its index. A file without a profile name is still listed, under the
        // substitute name.
        Profiles.push_back({name, file});
        if (GeneralHelper::SameTextNoCase(file, network.SerialProfileName())) {
            // Selecting the stored profile also loads its serial settings and handshaking. In COM
            // port mode these are replaced further down by the values stored in the network
            // control, so the user's own changes outrank the profile.
            ProfileChosen(static_cast<int32_t>(Profiles.size()) - 1, toolDataFolder);
        }
    }

    const cKVTFileSource* source = network.KVTFileSource();
    // There is no stored flag for this check box: a non-empty location means checked. Commit keeps
    // to this by storing an empty location when the box is unchecked. Without a file source the
    // box is simply off.
    SerialKVTSourceText = source != nullptr ? source->SourceLocation : "";
    SerialKVTSource = !SerialKVTSourceText.empty();

    // All link fields are reset first, because the switch fills only those of the mode in use. A
    // mode not known here leaves the remote TCP choice with an empty address, which Validate
    // refuses when serial control is enabled.
    SerialLinkChoice = SerialLink::RemoteTCP;
    SerialRemoteAddress.clear();
    SerialTCPPort.clear();
    SerialPortIndex = -1;
    switch (network.SerialMode) {
    case cNetworkControl::SerialTcpClient:
        SerialRemoteAddress = Trimmed(network.SerialRemoteAddress);
        break;
    case cNetworkControl::SerialTcpListener:
        SerialLinkChoice = SerialLink::TCPPort;
        // SerialPortNumber holds a TCP port in this mode and a COM port number in the other, so it
        // must be read together with SerialMode.
        SerialTCPPort = GeneralHelper::LongToText(network.SerialPortNumber);
        break;
    case cNetworkControl::SerialComPort:
        SerialLinkChoice = SerialLink::COMPort;
        // COM ports count from 1 and the list from 0, so COM port 1 selects entry 0. A number
        // outside the list gives -1, nothing selected, and Validate then asks the user to choose.
        SerialPortIndex = network.SerialPortNumber >= 1 && network.SerialPortNumber <= NumberComPorts
                              ? network.SerialPortNumber - 1
                              : -1;
        // A stored code that is not in the list clears the selection, even when the profile loaded
        // above had set one. The user must then choose before OK is accepted with serial control
        // enabled.
        SerialHandshakingIndex = network.SerialCommHandshaking >= 0 && network.SerialCommHandshaking <= 3
                                     ? network.SerialCommHandshaking
                                     : -1;
        SerialSettings = network.SerialCommSettings;
        break;
    default:
        break;
    }
    SerialEnabled = network.SerialEnabled;

    // Thresholds are shown with a point whatever the locale: their key filter admits only the
    // point and OK reads them back that way.
    AudioLengthMismatchThreshold = GeneralHelper::SingleToText(settings.AudioLengthMismatchThreshold);
    BreakLengthMismatchThreshold = GeneralHelper::SingleToText(settings.BreakLengthMismatchThreshold);
    SourceHWLine = GeneralHelper::LongToText(settings.SourceLine);

    // The fields of unused modes keep these defaults, so the user finds sensible values there.
    CheckForUpdatedLogFiles = false;
    CheckLogFilePeriodic = "20";
    LogFileCheckHourly = "10:00";
    LogCheckChoice = LogCheck::Periodic;
    // 300 seconds shows as "00:05:00" in the daily field and "05:00" in the hourly one. Commit
    // stores the same 300 when re-sync is off, and likewise 20 for the log check, in step with the
    // "20" above.
    LogResyncDaily = DateTimeHelper::SecondsToText(300, 2);
    LogResyncHourly = DateTimeHelper::SecondsToText(300, 3);
    AutomaticLogResync = false;
    ResyncChoice = Resync::Hourly;
    DropBreak = false;
    DropMins = "5";
    RecFileLocationIndex = 0;
    RecAudioRange = false;
    // The cells are blanked first, so that no values from an earlier Load remain when the log
    // feature is off.
    for (auto& day : WeekGrid) {
        day.fill("");
    }
    // Everything below belongs to the log feature. Without it the fields stay at the defaults just
    // set, and Commit skips the matching settings under the same flag, so these defaults do not
    // overwrite stored values.
    if (!LogFeatureOn) {
        return;
    }
    MuteSource = settings.SourceMuteDuringLogPlay;
    // The mode decides what LogFilesCheckInterval means: in mode 1 it is the number of seconds
    // between checks, in mode 2 the time past the hour in seconds, so 600 shows as "10:00".
    // Another mode leaves the check off.
    if (settings.LogFilesCheckMode == 1) {
        CheckForUpdatedLogFiles = true;
        CheckLogFilePeriodic = GeneralHelper::SingleToText(settings.LogFilesCheckInterval);
    } else if (settings.LogFilesCheckMode == 2) {
        CheckForUpdatedLogFiles = true;
        LogCheckChoice = LogCheck::Hourly;
        LogFileCheckHourly = StoredTimeText(settings.LogFilesCheckInterval, 3, "hourly log check time");
    }
    twGeneral::DebugLog("Re-sync options", 5, 0);
    // Mode 1 is daily, with the interval counted in seconds from midnight, and mode 2 is hourly,
    // counted from the hour. The hourly branch need not set ResyncChoice, as Hourly is already the
    // default.
    if (settings.LogResyncMode == 1) {
        AutomaticLogResync = true;
        ResyncChoice = Resync::Daily;
        LogResyncDaily = StoredTimeText(settings.LogReSyncInterval, 2, "daily re-sync time");
    } else if (settings.LogResyncMode == 2) {
        AutomaticLogResync = true;
        LogResyncHourly = StoredTimeText(settings.LogReSyncInterval, 3, "hourly re-sync time");
    }
    // The one number carries both the check box and the minutes: 0 means never drop, and the field
    // then keeps its proposed "5". A non-zero value checks the box.
    if (settings.DropLateLogItems != 0) {
        DropBreak = true;
        DropMins = GeneralHelper::LongToText(settings.DropLateLogItems);
    }
    RecFileLocationIndex = settings.LogFilesRecInDestDirectory != 0 ? 1 : 0;
    // The stored range is taken only when the library has both ends. Otherwise the box stays
    // unchecked and the fields propose the library's whole extent, from its first to its last
    // reference, or nothing without a library.
    if (Accepts(library, settings.LogFilesRecAudioStartRef) &&
        Accepts(library, settings.LogFilesRecAudioEndRef)) {
        RecAudioRangeStart = settings.LogFilesRecAudioStartRef;
        RecAudioRangeEnd = settings.LogFilesRecAudioEndRef;
        RecAudioRange = true;
    } else {
        RecAudioRangeStart = library != nullptr ? library->FirstReference(0) : "";
        RecAudioRangeEnd = library != nullptr ? library->LastReference(0) : "";
    }
    twGeneral::DebugLog("Week Grid", 5, 0);
    for (int32_t day = 1; day <= 7; ++day) {
        for (int32_t hour = 0; hour < 24; ++hour) {
            const int16_t value = settings.GetLogWarningDays(day, hour);
            // The settings count days from 1 and the grid from 0, while hours count from 0 in
            // both. Hour 5 of day 1 is therefore WeekGrid[0][5]. Commit makes the same shift in
            // the other direction.
            WeekGrid[static_cast<std::size_t>(day - 1)][static_cast<std::size_t>(hour)] =
                WeekGridModel::CellText(value);
        }
    }
}

// Looks the open database up by its folder, the databases folder and its name, and gives its
// display name. When the lookup finds nothing the label still shows the name asked for. Both
// results start with a space. A missing playout system is treated as three empty texts.
std::string GeneralSettingsForm::DatabaseText() {
    const std::string folder =
        PlayoutSystem != nullptr ? PlayoutSystem->DataFolder(Playout::DatabaseFolderKind) : "";
    const std::string databases =
        PlayoutSystem != nullptr ? PlayoutSystem->DataFolder(Playout::DatabasesKind) : "";
    const std::string name =
        PlayoutSystem != nullptr ? PlayoutSystem->DataFolder(Playout::DatabaseNameKind) : "";
    const DatabaseChooser chooser;
    const std::optional<DatabaseInfo> found = chooser.Databases()->FindDatabase(folder, databases, name, 0);
    return found.has_value() ? " " + found->DisplayName : " (Unknown - '" + name + "')";
}

// Builds the option groups from the current values, offering only what the features allow. The
// keys tie each check box to Validate and Commit, which use the same strings, so a changed key
// must be changed there too. An option left out here keeps its stored value at Commit, through the
// fallback of OptionValue.
void GeneralSettingsForm::LoadOptions(const cSettings& settings, const cNetworkControl& network) {
    // Without this a second Load would add each key again, and FindOption and SetOption would go
    // on using the outdated first one.
    Options.clear();
    twGeneral::DebugLog("Displaying Network Control Options", 5, 0);
    Options.push_back(
        {"LUMNET",
         "Connections with " + kStationPlayoutName + "/Network/Network Masters",
         {{"NetworkRespondSlavePlayCommands", "Respond to received 'Play' commands",
           network.RespondSlavePlayCommands},
          {"NetworkRespondSlaveOtherCommands", "Respond to received 'Cue', 'Dump' and 'Back' commands",
           network.RespondSlaveOtherCommands},
          {"NetworkSendPlayFromHardware", "Send Play commands to network when triggered by hardware",
           network.SendPlayFromHardware}}});
    Options.push_back(
        {"OTHERNET",
         "Other Connections direct to each Split (e.g. " + kRemoteAppName + ")",
         {{"NetworkAllowTCPControl",
           "Allow Lumora Network to be controlled/monitored remotely using TCP/IP Connections",
           network.AllowTCPControl},
          {"RespondSplitConnPlayCommands", "Respond to received 'Play' commands",
           network.RespondSplitConnPlayCommands},
          {"RespondSplitConnOtherCommands", "Respond to received 'Cue', 'Dump' and 'Back' commands",
           network.RespondSplitConnOtherCommands}}});
    // The group is made when at least one feature has something to put into it, so no empty
    // heading appears.
    if (LogFeatureOn || SplitGroupsFeatureOn) {
        OptionGroup kvt{"KVT", "Send 'Now Playing' Information for:", {}};
        if (LogFeatureOn) {
            kvt.Options.push_back(
                {"KVTOnAirShowAdvertsNow", "Advert Log Items", network.KVTOnAirShowAdvertsNow()});
            // The placeholder options need the log feature as well as their own, the same pair of
            // conditions that Validate and Commit test.
            if (PlaceholderFeatureOn) {
                kvt.Options.push_back(
                    {"KVTOnAirShowSplitBreaksNow",
                     "Send Advert Break as a full break duration placeholder advert (e.g. for AdsWizz)",
                     network.KVTOnAirShowSplitBreaksNow()});
                kvt.Options.push_back(
                    {"KVTOnAirShowSelectedSplitBreaksNow",
                     "Only send duration placeholder for breaks that start with **ALLOWOPTOUT**",
                     network.KVTOnAirShowSelectedSplitBreaksNow()});
            }
        }
        if (SplitGroupsFeatureOn) {
            kvt.Options.push_back(
                {"KVTOnAirShowGroupsNow", "Cart Group Items", network.KVTOnAirShowGroupsNow()});
        }
        Options.push_back(kvt);
    }
    twGeneral::DebugLog("Displaying Other Options", 5, 0);
    if (LogFeatureOn) {
        Options.push_back(
            {"LOGITEMS",
             "Log Item Cue/Play behaviour",
             {{"AutoPlayLogItems", "Automatically Play Log Items at the specified times",
               settings.AutoPlayLogItems},
              {"CueLogItemsImmediately", "Automatically Cue Log Items after previous items end",
               settings.CueLogItemsImmediately},
              {"IgnorePlayLogIfAlreadyPlaying", "Ignore Play Log commands if a break is already playing",
               settings.IgnorePlayLogIfAlreadyPlaying}}});
        OptionGroup plays{"PLAYLOGS", "Play Log / Reconciliation Files", {}};
        if (SplitGroupsFeatureOn) {
            plays.Options.push_back(
                {"LogCartGroupPlays", "Log Split Groups being played", settings.LogCartGroupPlays});
        }
        // This option depends on no further feature, so the group holds at least one entry
        // whenever it is added.
        plays.Options.push_back({"LogWhenController",
                                 "Only log plays when have 'On-Air control' of KVT/Brindle",
                                 settings.LogWhenController});
        Options.push_back(plays);
    }
    Options.push_back(
        {"AUDIO",
         "Audio Settings",
         {{"AudioDisplayErrors", "Display Audio Related Error messages", settings.AudioDisplayErrors}}});
    // The same pattern as the 'Now Playing' group: each feature adds its own option, and with
    // neither the whole group is left out.
    if (SplitGroupsFeatureOn || LogFeatureOn) {
        OptionGroup display{"DISPLAY", "Display Settings", {}};
        if (SplitGroupsFeatureOn) {
            display.Options.push_back({"DisplayCartGroupsAtStartup", "Display Split Groups At Startup",
                                       settings.DisplayCartGroupsAtStartup});
        }
        if (LogFeatureOn) {
            display.Options.push_back({"DisplayLogUseLargeFont", "Display Log using a larger font",
                                       settings.DisplayLogUseLargeFont});
        }
        Options.push_back(display);
    }
    Options.push_back(
        {"Other",
         "Other Settings",
         {{"AppLogFilesLocal",
           "Store application execution logfiles locally (instead of in the Lumora Data Location)",
           settings.AppLogFilesLocal}}});
}

// Makes the profile current and copies its serial settings into the form; nothing reaches the
// network control until Commit. An index outside the list, such as -1 for no selection, changes
// nothing.
void GeneralSettingsForm::ProfileChosen(int32_t index, const std::string& toolDataFolder) {
    if (index < 0 || index >= static_cast<int32_t>(Profiles.size())) {
        return;
    }
    ProfileIndex = index;
    const std::string file =
        FileHelper::JoinPath(toolDataFolder, Profiles[static_cast<std::size_t>(index)].FileName);
    // The present text is passed as the default, so a profile without this entry leaves the field
    // as it is.
    SerialSettings = IniRegistryHelper::ReadIniString("Serial", "Settings", SerialSettings, file);
    // A profile without the entry gives back the present index. That index may be -1, which fails
    // the range check below but equals the current value, so nothing is changed and no trace line
    // is written.
    const int32_t handshaking =
        IniRegistryHelper::ReadIniInt("Serial", "Handshaking", SerialHandshakingIndex, file);
    // A damaged profile may name a handshaking that the list does not have.
    if (handshaking >= 0 && handshaking <= 3) {
        SerialHandshakingIndex = handshaking;
    } else if (handshaking != SerialHandshakingIndex) {
        twGeneral::DebugLog("Serial profile " + file + " names handshaking " +
                                GeneralHelper::LongToText(handshaking) +
                                ", which is not one of 0 to 3; ignored",
                            5, 0);
    }
}

// Works out which fields are enabled from the current check boxes and choices, and stores nothing.
// The result is a snapshot, so it must be asked for again after any change to those fields.
GeneralSettingsForm::Enabling GeneralSettingsForm::Rules() const {
    Enabling rules;
    rules.SlavePort = SlavePort;
    rules.DropMins = DropBreak;
    rules.RecAudioRange = RecAudioRange;
    rules.TimeStretchAdjustMS = TimeStretchLogItems;
    // The maximum percentage serves both kinds of stretching, so either box enables it, while the
    // adjustment above belongs to log items alone.
    rules.TimeStretchMaxPerc = TimeStretchLogItems || TimeStretchCartGroups;
    rules.NetworkMaster = MasterChoice == Master::Network;
    rules.NetMasterLumoraPort = MasterChoice == Master::StationPlayout;
    rules.MasterSerialOption = SerialEnabled;
    rules.SerialKVTSource = SerialEnabled && SerialKVTSource;
    // At most one of the three link fields is enabled, since each needs its own link choice
    // besides the enabled serial control. The log check and re-sync fields below follow the same
    // pattern.
    rules.SerialRemoteAddress = SerialEnabled && SerialLinkChoice == SerialLink::RemoteTCP;
    rules.SerialTCPPort = SerialEnabled && SerialLinkChoice == SerialLink::TCPPort;
    rules.SerialCOMPort = SerialEnabled && SerialLinkChoice == SerialLink::COMPort;
    rules.LogCheckGroup = CheckForUpdatedLogFiles;
    rules.LogCheckPeriodic = CheckForUpdatedLogFiles && LogCheckChoice == LogCheck::Periodic;
    rules.LogCheckHourly = CheckForUpdatedLogFiles && LogCheckChoice == LogCheck::Hourly;
    rules.ResyncGroup = AutomaticLogResync;
    rules.ResyncDaily = AutomaticLogResync && ResyncChoice == Resync::Daily;
    rules.ResyncHourly = AutomaticLogResync && ResyncChoice == Resync::Hourly;
    return rules;
}

// Searches the groups in order for an exact match of the key. The pointer leads into Options and
// becomes invalid when LoadOptions rebuilds the list. Null means that the option is not offered
// with the current features.
const GeneralSettingsForm::Option* GeneralSettingsForm::FindOption(const std::string& key) const {
    for (const OptionGroup& group : Options) {
        for (const Option& option : group.Options) {
            if (option.Key == key) {
                return &option;
            }
        }
    }
    return nullptr;
}

// Changes the value in the form; the settings follow at Commit. False for a key that is not
// offered, in which case nothing is changed.
bool GeneralSettingsForm::SetOption(const std::string& key, bool value) {
    for (OptionGroup& group : Options) {
        for (Option& option : group.Options) {
            if (option.Key == key) {
                option.Value = value;
                return true;
            }
        }
    }
    return false;
}

// Separates an unchecked option from one that is not offered. Commit passes the present setting as
// stored, so an option the user could not see keeps its value. Validate passes false, so such an
// option counts as unchecked.
bool GeneralSettingsForm::OptionValue(const std::string& key, bool stored) const {
    const Option* option = FindOption(key);
    return option != nullptr ? option->Value : stored;
}

// Checks the fields in a fixed order and stops at the first refusal, so the user sees one message
// at a time. fault is filled only when the result is false. It must succeed before Commit, which
// shows no messages and relies on these checks. It is not const because it also tidies the
// presets.
bool GeneralSettingsForm::Validate(Fault& fault, const MediaLibrary* library) {
    const auto checked = [this](const char* key) { return OptionValue(key, false); };
    const bool placeholders = LogFeatureOn && PlaceholderFeatureOn;
    // The two ways of reporting a break exclude each other: item by item, or as one placeholder
    // for the whole break.
    if (placeholders && checked("KVTOnAirShowAdvertsNow") && checked("KVTOnAirShowSplitBreaksNow")) {
        fault =
            Warning("You cannot send Now Playing information for 'Advert Log Items' AND 'full break duration "
                    "placeholder'",
                    TabGeneral);
        return false;
    }
    // This option only narrows the placeholder option, so it means nothing while that one is off.
    if (placeholders && checked("KVTOnAirShowSelectedSplitBreaksNow") &&
        !checked("KVTOnAirShowSplitBreaksNow")) {
        fault = Warning(
            "You must turn on the 'Send Advert Break as a full break duration placeholder...' option to "
            "also use the 'Only send duration placeholder...' option ",
            TabGeneral);
        return false;
    }
    const Enabling rules = Rules();
    // The trimmed text is tested, so an address of blanks alone is refused as empty.
    if (MasterChoice == Master::Network && Trimmed(NetworkMaster).empty()) {
        fault = Warning(
            "You must enter the name or address of the Network Master computer running 'Lumora Network'",
            TabNetwork, rules.NetworkMaster ? Field::NetworkMaster : Field::None);
        return false;
    }
    if (MasterChoice == Master::Serial && !SerialEnabled) {
        fault = Warning("You must configure the Serial options to use it as the Network Controller",
                        TabNetwork, Field::SerialEnabled);
        return false;
    }
    // The port matters only while slave connections are allowed. With the box unchecked a bad
    // value passes here, and Commit then leaves the stored port as it was.
    if (SlavePort && !IsPort(SlavePortText)) {
        fault = Warning("The Slave Connections TCP/IP port must be a number from 1 to 65535", TabNetwork,
                        Field::SlavePort);
        return false;
    }
    // The listener compares addresses only: a name or a mistyped address would refuse the
    // slave it was meant for without a word.
    if (const std::string entry = uComm3::FirstEntryNotAnAddress(SlaveAllowedHosts);
        SlavePort && !entry.empty()) {
        fault = Warning(NotAnAddress("Allowed Slave Hosts", entry), TabNetwork, Field::SlaveAllowedHosts);
        return false;
    }
    // With serial control off none of these fields is checked, so unfinished entries do not block
    // OK. With it on, a profile is needed for every kind of link, and after that only the fields
    // of the chosen link are looked at.
    if (SerialEnabled) {
        if (ProfileIndex < 0) {
            fault = Warning("You must select the Serial Profile to use for Serial Control", TabNetwork);
            return false;
        }
        if (SerialLinkChoice == SerialLink::RemoteTCP && Trimmed(SerialRemoteAddress).empty()) {
            fault =
                Warning("You must enter the Name/IP address to connect to for Serial Control", TabNetwork);
            return false;
        }
        if (SerialLinkChoice == SerialLink::TCPPort) {
            // Two steps give two messages: a number that is zero or negative is treated as not
            // entered, while a positive one out of range, such as 70000, gets the message naming
            // the range.
            if (AdvertLog_FN::LeadingNumber(SerialTCPPort) <= 0) {
                fault =
                    Warning("You must enter the TCP/IP Port Number to listen for Serial Control", TabNetwork);
                return false;
            }
            if (!IsPort(SerialTCPPort)) {
                fault = Warning("The Serial Control TCP/IP port must be a number from 1 to 65535", TabNetwork,
                                Field::SerialTCPPort);
                return false;
            }
            // This list is checked only for the listening link, the one kind where other computers
            // connect to this one.
            if (const std::string entry = uComm3::FirstEntryNotAnAddress(SerialMasterAllowedHosts);
                !entry.empty()) {
                fault = Warning(NotAnAddress("Serial Control Allowed Hosts", entry), TabNetwork,
                                Field::SerialMasterAllowedHosts);
                return false;
            }
        }
        if (SerialLinkChoice == SerialLink::COMPort) {
            if (SerialPortIndex < 0) {
                fault = Warning("You must select the Serial Port to use for Serial Control", TabNetwork);
                return false;
            }
            // The index is -1 when the stored code was not in the list, so such a setting is
            // caught here instead of being stored again.
            if (SerialHandshakingIndex < 0) {
                fault = Warning("You must select the type of Serial Handshaking to use for Serial Control",
                                TabNetwork);
                return false;
            }
            // Only the number at the start of the settings text is tested; the rest of the text is
            // not examined here.
            if (AdvertLog_FN::LeadingNumber(SerialSettings) <= 0) {
                fault = Warning("You must enter the Serial Port Settings for Serial Control", TabNetwork);
                return false;
            }
        }
    }
    for (int32_t i = 1; i <= NumberPresets; ++i) {
        Preset& preset = Presets[static_cast<std::size_t>(i)];
        // Mode 1 uses neither an address nor a source, so old entries are cleared before they can
        // be stored. This changes the form even when a later check refuses.
        if (preset.Mode == 1) {
            preset.Address.clear();
            preset.KVTSource.clear();
        }
        // Modes 2 and 3 both need a network name. Only mode 3 has a source as well, and Commit
        // drops the source for the others.
        if ((preset.Mode == 2 || preset.Mode == 3) && preset.Address.empty()) {
            fault = Warning("You have not specified a Network Name for Network Master " + std::to_string(i) +
                                " (BCD)",
                            TabAudio);
            return false;
        }
    }
    // The remaining checks concern log fields, which Commit does not store without the log
    // feature, so their contents cannot matter.
    if (!LogFeatureOn) {
        return true;
    }
    // Zero is accepted. It is stored as 0, which Load takes as the option being off.
    if (DropBreak && AdvertLog_FN::LeadingNumber(DropMins) < 0) {
        fault = Warning("You must enter a number of minutes to drop a break after if it isn't played",
                        TabGeneral);
        return false;
    }
    if (CheckForUpdatedLogFiles) {
        if (LogCheckChoice == LogCheck::None) {
            fault = Warning(
                "To use the 'Check for updated Log File' option, you must select 'Check every X Seconds' "
                "or 'Once an hour'",
                TabLogFiles);
            fault.TabAfterMessage = true;
            return false;
        }
        const double interval = AdvertLog_FN::LeadingNumber(CheckLogFilePeriodic);
        // The upper limit is included: 65 passes and 65.5 is refused. Fractions such as 0.5 are
        // allowed, as the interval is stored as a float.
        if (interval <= 0 || interval > 65) {
            fault =
                Warning("You must set the update interval to a number between 0 and 65 seconds", TabLogFiles);
            // Replaces the exclamation icon that Warning sets by default.
            fault.IconKind = MessageService::Icon::Information;
            return false;
        }
    }
    if (AutomaticLogResync && ResyncChoice == Resync::None) {
        fault =
            Warning("To use the Automatic Re-Sync options, you must select 'Once a day' or 'Once an hour'",
                    TabLogFiles);
        fault.TabAfterMessage = true;
        return false;
    }
    if (RecAudioRange) {
        // Both ends must exist in the library. This check also refuses the range when there is no
        // library, so the pointer used below is not null.
        if (!Accepts(library, RecAudioRangeStart) || !Accepts(library, RecAudioRangeEnd)) {
            fault = Warning(
                "You must specify a valid Start and End Range to use when logging plays to the REC files.",
                TabLogFiles);
            return false;
        }
        // Compares in the library's own order instead of as text: the start must lie between the
        // library's first reference and the chosen end, which fails when it comes after the end.
        if (!library->InRange(RecAudioRangeStart, library->FirstReference(0), RecAudioRangeEnd)) {
            fault =
                Warning("You must specify a Start Cart number that is before the End Cart Number to use when "
                        "logging plays to the REC files.",
                        TabLogFiles);
            return false;
        }
    }
    return true;
}

// Writes the form into the settings and the network control in memory, after Validate has accepted
// it. Settings of a feature that is off are left alone. InForce::Read can keep the earlier values
// beforehand, so a setting added here belongs in Read and Restore too.
void GeneralSettingsForm::Commit(cSettings& settings, cNetworkControl& network) const {
    settings.SetNumberSplits(static_cast<int16_t>(NumberSplitsIndex + 1));
    settings.AudioDisplayErrors = OptionValue("AudioDisplayErrors", settings.AudioDisplayErrors);
    if (LogFeatureOn) {
        network.SetKVTOnAirShowAdvertsNow(
            OptionValue("KVTOnAirShowAdvertsNow", network.KVTOnAirShowAdvertsNow()));
    }
    if (LogFeatureOn && PlaceholderFeatureOn) {
        network.SetKVTOnAirShowSplitBreaksNow(
            OptionValue("KVTOnAirShowSplitBreaksNow", network.KVTOnAirShowSplitBreaksNow()));
        network.SetKVTOnAirShowSelectedSplitBreaksNow(
            OptionValue("KVTOnAirShowSelectedSplitBreaksNow", network.KVTOnAirShowSelectedSplitBreaksNow()));
    }
    if (SplitGroupsFeatureOn) {
        network.SetKVTOnAirShowGroupsNow(
            OptionValue("KVTOnAirShowGroupsNow", network.KVTOnAirShowGroupsNow()));
    }
    network.AllowSlaveConnections = SlavePort;
    // A port out of range is refused while the box is checked; with the box unchecked such a
    // value is not worth keeping either.
    if (IsPort(SlavePortText)) {
        network.SlaveConnectionPort = WholeNumber(SlavePortText);
    }
    // As with the port: a list that was not checked (its field disabled) is kept only when
    // every entry is an address.
    if (uComm3::FirstEntryNotAnAddress(SlaveAllowedHosts).empty()) {
        network.SlaveAllowedHosts = Trimmed(SlaveAllowedHosts);
    }
    if (uComm3::FirstEntryNotAnAddress(SerialMasterAllowedHosts).empty()) {
        network.SerialMasterAllowedHosts = Trimmed(SerialMasterAllowedHosts);
    }
    network.AllowTCPControl = OptionValue("NetworkAllowTCPControl", network.AllowTCPControl);
    // The two slave values must be set before the master values below, which are copied from them.
    network.RespondSlavePlayCommands =
        OptionValue("NetworkRespondSlavePlayCommands", network.RespondSlavePlayCommands);
    network.RespondSlaveOtherCommands =
        OptionValue("NetworkRespondSlaveOtherCommands", network.RespondSlaveOtherCommands);
    // One option serves slaves and masters alike.
    network.RespondMasterPlayCommands = network.RespondSlavePlayCommands;
    network.RespondMasterOtherCommands = network.RespondSlaveOtherCommands;
    network.RespondSplitConnPlayCommands =
        OptionValue("RespondSplitConnPlayCommands", network.RespondSplitConnPlayCommands);
    network.RespondSplitConnOtherCommands =
        OptionValue("RespondSplitConnOtherCommands", network.RespondSplitConnOtherCommands);
    network.SendPlayFromHardware = OptionValue("NetworkSendPlayFromHardware", network.SendPlayFromHardware);
    network.MasterLumoraControlPort = NetMasterLumoraPort;
    // The address is written only for the network master. The other choices leave the stored one,
    // so it is shown again when the user returns to that mode.
    switch (MasterChoice) {
    case Master::StationPlayout:
        network.SetMasterMode(cNetworkControl::MasterStationPlayout);
        break;
    case Master::Network:
        network.SetMasterMode(cNetworkControl::MasterNetwork);
        network.MasterAddress = Trimmed(NetworkMaster);
        break;
    case Master::Serial:
        network.SetMasterMode(cNetworkControl::MasterSerial);
        break;
    case Master::None:
        network.SetMasterMode(cNetworkControl::MasterNone);
        break;
    }
    for (int32_t i = 1; i <= NumberPresets; ++i) {
        const auto index = static_cast<int16_t>(i);
        const Preset& preset = Presets[static_cast<std::size_t>(i)];
        network.SetMasterHWBCDMode(index, preset.Mode);
        network.SetMasterHWBCDAddress(index, preset.Address);
        // The mode is read back from the network control, so it must be set first. The source is
        // kept only where mode 3 is in force and is otherwise stored as empty.
        network.SetMasterHWBCDKVTSource(index, network.MasterHWBCDMode(index) == 3 ? preset.KVTSource : "");
    }
    network.SerialEnabled = SerialEnabled;
    // Without a selected profile the stored name stays, for example when its file is missing at
    // the moment and serial control is off.
    if (ProfileIndex >= 0 && ProfileIndex < static_cast<int32_t>(Profiles.size())) {
        network.SetSerialProfileName(Profiles[static_cast<std::size_t>(ProfileIndex)].FileName);
    }
    if (cKVTFileSource* source = network.KVTFileSource(); source != nullptr) {
        // An empty location is how the unchecked box is stored; Load derives the box from it.
        source->SourceLocation = SerialKVTSource ? SerialKVTSourceText : "";
    }
    // Only the fields of the chosen link are written. SerialMode and SerialPortNumber are set
    // together, because the number is a TCP port for the listener and a COM port number for the
    // serial port.
    switch (SerialLinkChoice) {
    case SerialLink::RemoteTCP:
        network.SerialMode = cNetworkControl::SerialTcpClient;
        network.SerialRemoteAddress = Trimmed(SerialRemoteAddress);
        break;
    case SerialLink::TCPPort:
        network.SerialMode = cNetworkControl::SerialTcpListener;
        network.SerialPortNumber = WholeNumber(SerialTCPPort);
        break;
    case SerialLink::COMPort:
        network.SerialMode = cNetworkControl::SerialComPort;
        // List entry 0 is COM port 1. With serial control off an unselected port may reach this
        // point: -1 is stored as 0, which Load shows as unselected again.
        network.SerialPortNumber = SerialPortIndex + 1;
        network.SerialCommHandshaking = static_cast<int16_t>(SerialHandshakingIndex);
        network.SerialCommSettings = SerialSettings;
        break;
    case SerialLink::None:
        break;
    }
    settings.TimeStretchAdjustMS = WholeNumber(TimeStretchAdjustMS);
    settings.TimeStretchMaxPercentage = ShortNumber(TimeStretchMaxPerc);
    // The counterpart of the early return in Load. The two thresholds are loaded without the log
    // feature but stored only with it.
    if (LogFeatureOn) {
        settings.BreakLengthMismatchThreshold =
            static_cast<float>(AdvertLog_FN::LeadingNumber(BreakLengthMismatchThreshold));
        settings.AudioLengthMismatchThreshold =
            static_cast<float>(AdvertLog_FN::LeadingNumber(AudioLengthMismatchThreshold));
        // Mode 0 is off, and the interval goes back to the 20 seconds that Load proposes. The last
        // branch means periodic, because Validate has refused a check without a choice.
        if (!CheckForUpdatedLogFiles) {
            settings.LogFilesCheckMode = 0;
            settings.LogFilesCheckInterval = 20;
        } else if (LogCheckChoice == LogCheck::Hourly) {
            settings.LogFilesCheckMode = 2;
            // The field holds a time past the hour and is stored in seconds: "10:00" becomes 600.
            settings.LogFilesCheckInterval =
                static_cast<float>(GeneralHelper::ParseTimeText(LogFileCheckHourly, 3));
        } else {
            settings.LogFilesCheckMode = 1;
            settings.LogFilesCheckInterval =
                static_cast<float>(AdvertLog_FN::LeadingNumber(CheckLogFilePeriodic));
        }
        // As with the log check: mode 0 restores the default of 300 seconds. Otherwise the daily
        // text is read as hours, minutes and seconds and the hourly one as minutes and seconds, so
        // "00:05:00" and "05:00" both give 300.
        if (!AutomaticLogResync) {
            settings.LogResyncMode = 0;
            settings.LogReSyncInterval = 300;
        } else if (ResyncChoice == Resync::Daily) {
            settings.LogResyncMode = 1;
            settings.LogReSyncInterval = static_cast<float>(GeneralHelper::ParseTimeText(LogResyncDaily, 2));
        } else {
            settings.LogResyncMode = 2;
            settings.LogReSyncInterval = static_cast<float>(GeneralHelper::ParseTimeText(LogResyncHourly, 3));
        }
        settings.LogFilesRecInDestDirectory = static_cast<int16_t>(RecFileLocationIndex);
        // An unchecked range has no flag of its own; it is stored as two empty references.
        settings.LogFilesRecAudioStartRef = RecAudioRange ? Trimmed(RecAudioRangeStart) : "";
        settings.LogFilesRecAudioEndRef = RecAudioRange ? Trimmed(RecAudioRangeEnd) : "";
        // 0 stands for the unchecked box, so the minutes typed are not kept while the option is
        // off.
        settings.DropLateLogItems = DropBreak ? ShortNumber(DropMins) : 0;
        settings.TimeStretchLogItems = TimeStretchLogItems;
        settings.AutoPlayLogItems = OptionValue("AutoPlayLogItems", settings.AutoPlayLogItems);
        settings.CueLogItemsImmediately =
            OptionValue("CueLogItemsImmediately", settings.CueLogItemsImmediately);
        settings.IgnorePlayLogIfAlreadyPlaying =
            OptionValue("IgnorePlayLogIfAlreadyPlaying", settings.IgnorePlayLogIfAlreadyPlaying);
        if (SplitGroupsFeatureOn) {
            settings.LogCartGroupPlays = OptionValue("LogCartGroupPlays", settings.LogCartGroupPlays);
        }
        settings.LogWhenController = OptionValue("LogWhenController", settings.LogWhenController);
        settings.DisplayLogUseLargeFont =
            OptionValue("DisplayLogUseLargeFont", settings.DisplayLogUseLargeFont);
        settings.SourceMuteDuringLogPlay = MuteSource;
        // Writes all 168 cells, shifting the day back from the grid's 0 to 6 to the settings' 1 to
        // 7.
        for (int32_t day = 1; day <= 7; ++day) {
            for (int32_t hour = 0; hour < 24; ++hour) {
                settings.SetLogWarningDays(
                    day, hour,
                    ShortNumber(WeekGrid[static_cast<std::size_t>(day - 1)][static_cast<std::size_t>(hour)]));
            }
        }
    }
    if (SplitGroupsFeatureOn) {
        settings.DisplayCartGroupsAtStartup =
            OptionValue("DisplayCartGroupsAtStartup", settings.DisplayCartGroupsAtStartup);
        settings.TimeStretchCartGroups = TimeStretchCartGroups;
    }
    settings.AppLogFilesLocal = OptionValue("AppLogFilesLocal", settings.AppLogFilesLocal);
    settings.SourceLine = ShortNumber(SourceHWLine);
}

// Takes a copy of every setting that Commit can change, so that Restore can undo a Commit. It must
// be called before Commit. The values are copied as they stand, without the trimming and clamping
// Load does for display, so that restoring brings back exactly what was there.
GeneralSettingsForm::InForce GeneralSettingsForm::InForce::Read(const cSettings& settings,
                                                                cNetworkControl& network) {
    InForce values;
    values.NumberSplits = settings.NumberSplits();
    values.AudioDisplayErrors = settings.AudioDisplayErrors;
    values.TimeStretchAdjustMS = settings.TimeStretchAdjustMS;
    values.TimeStretchMaxPercentage = settings.TimeStretchMaxPercentage;
    values.BreakLengthMismatchThreshold = settings.BreakLengthMismatchThreshold;
    values.AudioLengthMismatchThreshold = settings.AudioLengthMismatchThreshold;
    values.LogFilesCheckMode = settings.LogFilesCheckMode;
    values.LogFilesCheckInterval = settings.LogFilesCheckInterval;
    values.LogResyncMode = settings.LogResyncMode;
    values.LogReSyncInterval = settings.LogReSyncInterval;
    values.LogFilesRecInDestDirectory = settings.LogFilesRecInDestDirectory;
    values.LogFilesRecAudioStartRef = settings.LogFilesRecAudioStartRef;
    values.LogFilesRecAudioEndRef = settings.LogFilesRecAudioEndRef;
    values.DropLateLogItems = settings.DropLateLogItems;
    values.TimeStretchLogItems = settings.TimeStretchLogItems;
    values.AutoPlayLogItems = settings.AutoPlayLogItems;
    values.CueLogItemsImmediately = settings.CueLogItemsImmediately;
    values.IgnorePlayLogIfAlreadyPlaying = settings.IgnorePlayLogIfAlreadyPlaying;
    values.LogCartGroupPlays = settings.LogCartGroupPlays;
    values.LogWhenController = settings.LogWhenController;
    values.DisplayLogUseLargeFont = settings.DisplayLogUseLargeFont;
    values.SourceMuteDuringLogPlay = settings.SourceMuteDuringLogPlay;
    // The whole week grid is kept as one text instead of cell by cell; Restore hands the same text
    // back.
    values.LogWarningDays = settings.LogWarningDaysText();
    values.DisplayCartGroupsAtStartup = settings.DisplayCartGroupsAtStartup;
    values.TimeStretchCartGroups = settings.TimeStretchCartGroups;
    values.AppLogFilesLocal = settings.AppLogFilesLocal;
    values.SourceLine = settings.SourceLine;

    values.KVTOnAirShowAdvertsNow = network.KVTOnAirShowAdvertsNow();
    values.KVTOnAirShowSplitBreaksNow = network.KVTOnAirShowSplitBreaksNow();
    values.KVTOnAirShowSelectedSplitBreaksNow = network.KVTOnAirShowSelectedSplitBreaksNow();
    values.KVTOnAirShowGroupsNow = network.KVTOnAirShowGroupsNow();
    values.AllowSlaveConnections = network.AllowSlaveConnections;
    values.SlaveConnectionPort = network.SlaveConnectionPort;
    values.SlaveAllowedHosts = network.SlaveAllowedHosts;
    values.SerialMasterAllowedHosts = network.SerialMasterAllowedHosts;
    values.AllowTCPControl = network.AllowTCPControl;
    values.RespondSlavePlayCommands = network.RespondSlavePlayCommands;
    values.RespondSlaveOtherCommands = network.RespondSlaveOtherCommands;
    // Kept apart from the slave values, because the two pairs may differ until Commit makes them
    // equal.
    values.RespondMasterPlayCommands = network.RespondMasterPlayCommands;
    values.RespondMasterOtherCommands = network.RespondMasterOtherCommands;
    values.RespondSplitConnPlayCommands = network.RespondSplitConnPlayCommands;
    values.RespondSplitConnOtherCommands = network.RespondSplitConnOtherCommands;
    values.SendPlayFromHardware = network.SendPlayFromHardware;
    values.MasterLumoraControlPort = network.MasterLumoraControlPort;
    values.MasterMode = network.MasterMode();
    values.MasterAddress = network.MasterAddress;
    for (int32_t i = 1; i <= NumberPresets; ++i) {
        const auto index = static_cast<int16_t>(i);
        values.Presets[static_cast<std::size_t>(i)] = {network.MasterHWBCDMode(index),
                                                       network.MasterHWBCDAddress(index),
                                                       network.MasterHWBCDKVTSource(index)};
    }
    values.SerialEnabled = network.SerialEnabled;
    values.SerialProfileName = network.SerialProfileName();
    // Without a file source the location keeps its initial value, and Restore makes the same test
    // before writing.
    if (const cKVTFileSource* source = network.KVTFileSource(); source != nullptr) {
        values.KVTSourceLocation = source->SourceLocation;
    }
    // All serial link values are taken whatever the mode, since Commit may change the mode and the
    // port number together.
    values.SerialMode = network.SerialMode;
    values.SerialRemoteAddress = network.SerialRemoteAddress;
    values.SerialPortNumber = network.SerialPortNumber;
    values.SerialCommHandshaking = network.SerialCommHandshaking;
    values.SerialCommSettings = network.SerialCommSettings;
    return values;
}

// The mirror of Read: writes every value back, whatever features are on and whatever the form now
// holds. A value added to Read but not here would remain changed after a Restore.
void GeneralSettingsForm::InForce::Restore(cSettings& settings, cNetworkControl& network) const {
    settings.SetNumberSplits(NumberSplits);
    settings.AudioDisplayErrors = AudioDisplayErrors;
    settings.TimeStretchAdjustMS = TimeStretchAdjustMS;
    settings.TimeStretchMaxPercentage = TimeStretchMaxPercentage;
    settings.BreakLengthMismatchThreshold = BreakLengthMismatchThreshold;
    settings.AudioLengthMismatchThreshold = AudioLengthMismatchThreshold;
    settings.LogFilesCheckMode = LogFilesCheckMode;
    settings.LogFilesCheckInterval = LogFilesCheckInterval;
    settings.LogResyncMode = LogResyncMode;
    settings.LogReSyncInterval = LogReSyncInterval;
    settings.LogFilesRecInDestDirectory = LogFilesRecInDestDirectory;
    settings.LogFilesRecAudioStartRef = LogFilesRecAudioStartRef;
    settings.LogFilesRecAudioEndRef = LogFilesRecAudioEndRef;
    settings.DropLateLogItems = DropLateLogItems;
    settings.TimeStretchLogItems = TimeStretchLogItems;
    settings.AutoPlayLogItems = AutoPlayLogItems;
    settings.CueLogItemsImmediately = CueLogItemsImmediately;
    settings.IgnorePlayLogIfAlreadyPlaying = IgnorePlayLogIfAlreadyPlaying;
    settings.LogCartGroupPlays = LogCartGroupPlays;
    settings.LogWhenController = LogWhenController;
    settings.DisplayLogUseLargeFont = DisplayLogUseLargeFont;
    settings.SourceMuteDuringLogPlay = SourceMuteDuringLogPlay;
    settings.SetLogWarningDaysText(LogWarningDays);
    settings.DisplayCartGroupsAtStartup = DisplayCartGroupsAtStartup;
    settings.TimeStretchCartGroups = TimeStretchCartGroups;
    settings.AppLogFilesLocal = AppLogFilesLocal;
    settings.SourceLine = SourceLine;

    network.SetKVTOnAirShowAdvertsNow(KVTOnAirShowAdvertsNow);
    network.SetKVTOnAirShowSplitBreaksNow(KVTOnAirShowSplitBreaksNow);
    network.SetKVTOnAirShowSelectedSplitBreaksNow(KVTOnAirShowSelectedSplitBreaksNow);
    network.SetKVTOnAirShowGroupsNow(KVTOnAirShowGroupsNow);
    network.AllowSlaveConnections = AllowSlaveConnections;
    network.SlaveConnectionPort = SlaveConnectionPort;
    network.SlaveAllowedHosts = SlaveAllowedHosts;
    network.SerialMasterAllowedHosts = SerialMasterAllowedHosts;
    network.AllowTCPControl = AllowTCPControl;
    network.RespondSlavePlayCommands = RespondSlavePlayCommands;
    network.RespondSlaveOtherCommands = RespondSlaveOtherCommands;
    network.RespondMasterPlayCommands = RespondMasterPlayCommands;
    network.RespondMasterOtherCommands = RespondMasterOtherCommands;
    network.RespondSplitConnPlayCommands = RespondSplitConnPlayCommands;
    network.RespondSplitConnOtherCommands = RespondSplitConnOtherCommands;
    network.SendPlayFromHardware = SendPlayFromHardware;
    network.MasterLumoraControlPort = MasterLumoraControlPort;
    network.SetMasterMode(MasterMode);
    network.MasterAddress = MasterAddress;
    for (int32_t i = 1; i <= NumberPresets; ++i) {
        const auto index = static_cast<int16_t>(i);
        const Preset& preset = Presets[static_cast<std::size_t>(i)];
        // The mode goes in before the address and source, the same order as in Commit. Here the
        // source is restored without testing the mode, because the earlier state is to return as
        // it was.
        network.SetMasterHWBCDMode(index, preset.Mode);
        network.SetMasterHWBCDAddress(index, preset.Address);
        network.SetMasterHWBCDKVTSource(index, preset.KVTSource);
    }
    network.SerialEnabled = SerialEnabled;
    network.SetSerialProfileName(SerialProfileName);
    if (cKVTFileSource* source = network.KVTFileSource(); source != nullptr) {
        source->SourceLocation = KVTSourceLocation;
    }
    // Mode and port number go back together, so a TCP port is not left to be taken for a COM port
    // number or the other way round.
    network.SerialMode = SerialMode;
    network.SerialRemoteAddress = SerialRemoteAddress;
    network.SerialPortNumber = SerialPortNumber;
    network.SerialCommHandshaking = SerialCommHandshaking;
    network.SerialCommSettings = SerialCommSettings;
}

// Replaces a port that reads as 0 with the default. Any other text is returned unchanged, so 70000
// stays visible and is refused by Validate instead of being altered without notice.
std::string GeneralSettingsForm::CorrectSlavePort(const std::string& text) {
    return AdvertLog_FN::LeadingNumber(text) == 0 ? GeneralHelper::LongToText(DefaultSlavePort) : text;
}

// Adds the default slave port when none is given, as this computer would connect to the slave port
// of the master: " studio1 " becomes "studio1:" and that port. Empty text is left for Validate to
// refuse. Text with a colon is returned as typed, and Commit trims it.
std::string GeneralSettingsForm::CorrectNetworkMaster(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty() || trimmed.find(':') != std::string::npos) {
        return text;
    }
    return trimmed + ":" + GeneralHelper::LongToText(DefaultSlavePort);
}

// Goes through the number and back, so the field shows what Commit will store: 25 becomes "+25",
// and 12.5 becomes "+12" because halves go to the even neighbour.
std::string GeneralSettingsForm::CorrectAdjustMS(const std::string& text) {
    return SignedText(WholeNumber(text));
}

// Brings the percentage into 1 to 50: 80 becomes 50 and 0 becomes 1.
std::string GeneralSettingsForm::CorrectMaxPercent(const std::string& text) {
    return GeneralHelper::LongToText(GeneralHelper::ClampLong(WholeNumber(text), 1, 50));
}

// A time past 86400 seconds becomes "23:59:59", the same rule StoredTimeText applies to stored
// values. Parsing and formatting again puts other entries into the field's standard form as well.
std::string GeneralSettingsForm::CorrectDailyTime(const std::string& text) {
    const std::string within = GeneralHelper::ParseTimeText(text, 2) > 86400 ? "23:59:59" : text;
    return DateTimeHelper::SecondsToText(GeneralHelper::ParseTimeText(within, 2), 2);
}

// The hourly form of the same rule: an entry of 4500 seconds is past the hour and becomes "59:59",
// while 3600 itself is let through.
std::string GeneralSettingsForm::CorrectHourlyTime(const std::string& text) {
    const std::string within = GeneralHelper::ParseTimeText(text, 3) > 3600 ? "59:59" : text;
    return DateTimeHelper::SecondsToText(GeneralHelper::ParseTimeText(within, 3), 3);
}
