// The network settings: Settings.ini keys, master presets, serial profiles and their filter.
#include "network/cNetworkControl.h"

#include "coordinator/cKVTFileSource.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/URLCodecs.h"

#include <algorithm>
#include <limits>

namespace {

// Loads the network settings from Settings.ini into fields, writes them back, and turns a chosen
// preset into the master in force. ReadSettings comes first: it remembers the profile name that
// later saves rely on, then loads the serial profile the settings name. A preset picked by input
// lines or by name passes through ApplyPreset, which changes those same fields, and then through
// SaveAndAnnounce, which stores them and calls ConfigurationChanged. The serial profile is only
// read here, and its code section and filter rules are turned into a form used on received
// messages.
constexpr int32_t kSelectorAction = 150;
constexpr int32_t kInputLine = 1;

const char* Flag(bool value) {
    return value ? "1" : "0";
}

// The whole number of the digits at the start of the text (after blanks when skipBlanks);
// 0 when there are none; a number too long for 32 bits stays at the largest one.
int64_t LeadingDigits(const std::string& text, bool skipBlanks) {
    std::size_t position = 0;
    if (skipBlanks) {
        // Only spaces are skipped, not tabs. A sign is not a digit, so "-5" gives 0.
        while (position < text.size() && text[position] == ' ') {
            ++position;
        }
    }
    int64_t value = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        // Limiting at each digit keeps the next multiplication far inside 64 bits however long the
        // text is: "99999999999" stays at 2147483647, which callers can still cast to 32 bits.
        value = std::min<int64_t>(value * 10 + (text[position] - '0'), std::numeric_limits<int32_t>::max());
    }
    return value;
}

// A stored number that must fit 16 bits; one that does not is a damaged file, read as 0 (none).
int16_t SixteenBit(int32_t value, const std::string& what, const std::string& file) {
    // The test must come before the cast, which would turn 40000 into -25536 without a word.
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
        twGeneral::DebugLog(what + " " + GeneralHelper::LongToText(value) + " in " + file +
                                " is out of range; 0 is used",
                            5, 0);
        return 0;
    }
    return static_cast<int16_t>(value);
}

// Every occurrence of what in text removed, left to right, as one pass.
std::string RemoveAll(const std::string& text, const std::string& what) {
    // The text to remove must not be empty: find would match at the same place for ever.
    // SerialProcessString guarantees this by skipping empty fields. Text that only comes together
    // through a removal stays: taking "ab" out of "aabb" leaves "ab".
    std::string result;
    std::size_t start = 0;
    for (std::size_t found = text.find(what); found != std::string::npos; found = text.find(what, start)) {
        result.append(text, start, found - start);
        start = found + what.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

bool ValidIndex(int16_t index) {
    // The preset array has 256 slots so that a preset's number is its index; slot 0 exists but is
    // refused here.
    return index >= 1 && index <= cNetworkControl::NumberPresets;
}

} // namespace

// Created with the object, since ReadSettings, WriteSettings and ApplyPreset use the source
// without a null check.
cNetworkControl::cNetworkControl() : m_kvtFileSource(std::make_unique<cKVTFileSource>()) {}

// Defined here and not in the header, where cKVTFileSource is only declared: unique_ptr needs the
// complete type to delete it.
cNetworkControl::~cNetworkControl() = default;

cKVTFileSource* cNetworkControl::KVTFileSource() {
    // Ownership stays here, so the pointer must not be deleted or kept beyond this object's life.
    return m_kvtFileSource.get();
}

bool cNetworkControl::ReadSettings(const std::string& profileName) {
    if (profileName.empty()) {
        return false;
    }
    // Kept for WriteSettings(""), the form SaveAndAnnounce uses. The name does not choose the
    // file: the path below is the same for every profile.
    m_profileName = profileName;
    IniFile = FileHelper::JoinPath(ToolDataFolder, "Settings.ini");
    FileHelper::CreateFolderPath(ToolDataFolder);

    // Hundreds of preset keys: one load of the file serves every read.
    IniRegistryHelper::IniBatch batch(IniFile);
    const auto whole = [this](const char* section, const std::string& key, int32_t defaultValue) {
        return IniRegistryHelper::ReadIniInt(section, key, defaultValue, IniFile);
    };
    // Any number but 0 counts as on, so a stored 2 reads as true and goes back as "1" at the next
    // save.
    const auto flag = [&whole](const char* section, const std::string& key, int32_t defaultValue) {
        return whole(section, key, defaultValue) != 0;
    };
    const auto text = [this](const char* section, const std::string& key, const std::string& defaultValue) {
        return IniRegistryHelper::ReadIniString(section, key, defaultValue, IniFile);
    };

    AllowSlaveConnections = flag("Network", "AllowSlaveConnections", 0);
    AllowRemoteConfig = flag("Network", "AllowRemoteConfig", 1);
    SlaveConnectionPort = whole("Network", "SlaveConnectionPort", 6931);
    SlaveAllowedHosts = text("Network", "SlaveAllowedHosts", "127.0.0.1,::1");
    // A cap of none would let idle connections take every file handle the program has.
    MaxConnectionsPerHost = std::max(1, whole("Network", "MaxConnectionsPerHost", 16));
    // A stored 0 or negative cap becomes 1, and the raised value is what the next WriteSettings
    // stores.
    MaxConnections = std::max(1, whole("Network", "MaxConnections", 64));
    AllowTCPControl = flag("Network", "AllowTCPControl", 0);
    SplitConnAllowedHosts = text("Network", "SplitConnAllowedHosts", "127.0.0.1,::1");
    RespondSlavePlayCommands = flag("Network", "RespondSlavePlayCommands", 1);
    RespondSlaveOtherCommands = flag("Network", "RespondSlaveOtherCommands", 1);
    RespondMasterPlayCommands = flag("Network", "RespondMasterPlayCommands", 1);
    RespondMasterOtherCommands = flag("Network", "RespondMasterOtherCommands", 1);
    RespondSplitConnPlayCommands = flag("Network", "RespondSplitConnPlayCommands", 1);
    RespondSplitConnOtherCommands = flag("Network", "RespondSplitConnOtherCommands", 1);
    SendPlayFromHardware = flag("Network", "SendPlayFromHardware", 0);
    // Each key ends in the preset's number, as in MasterHWBCDMode7. A missing key resets its
    // field, so a second read leaves nothing of the earlier presets behind.
    for (int16_t i = 1; i <= NumberPresets; ++i) {
        Preset& preset = m_presets[static_cast<std::size_t>(i)];
        preset.Address = text("Network", "MasterHWBCDAddress" + GeneralHelper::LongToText(i), "");
        preset.Mode = whole("Network", "MasterHWBCDMode" + GeneralHelper::LongToText(i), 0);
        preset.KVTSource = text("Network", "MasterHWBCDKVTSource" + GeneralHelper::LongToText(i), "");
    }
    MasterAddress = text("Network", "MasterAddress", "");
    MasterLumoraControlPort = whole("Network", "MasterLumoraControlPort", 6969);
    m_masterMode = whole("Network", "MasterMode", 0);
    LumoraControlAllowedHosts = text("Network", "LumoraControlAllowedHosts", "127.0.0.1,::1");

    m_showAdvertsNow = flag("KVT", "OnAirShowAdvertsNow", 1);
    // Without the feature the two members keep the values they had, and WriteSettings leaves the
    // keys out as well.
    if (PlaceholderFeature) {
        m_showSplitBreaksNow = flag("KVT", "OnAirShowSplitBreaksNow", 0);
        m_showSelectedSplitBreaksNow = flag("KVT", "OnAirShowSelectedSplitBreaksNow", 0);
    }
    m_showGroupsNow = flag("KVT", "OnAirShowGroupsNow", 0);

    SerialEnabled = flag("Serial", "Enabled", 0);
    SerialMode = whole("Serial", "Mode", 0);
    SerialRemoteAddress = text("Serial", "RemoteAddress", "");
    // The location lives in the source object itself; WriteSettings takes it from there, so there
    // is no second copy to keep in step.
    m_kvtFileSource->SourceLocation = text("Serial", "KVTSource", "");
    SerialPortNumber = whole("Serial", "PortNumber", 0);
    // Read as 32 bits and narrowed with a check, because the field holds only 16.
    SerialCommHandshaking = SixteenBit(whole("Serial", "CommHandshaking", 0), "CommHandshaking", IniFile);
    SerialCommSettings = text("Serial", "CommSettings", "9600,n,8,1");
    m_serialProfileName = text("Serial", "ProfileName", "");
    MonitorAllowedHosts = text("Serial", "MonitorAllowedHosts", "127.0.0.1,::1");
    SerialMasterAllowedHosts = text("Serial", "SerialMasterAllowedHosts", "127.0.0.1,::1");

    // Must run before the profile is read below, so that a profile that is new or newer in the
    // program folder is the one loaded.
    CopySerialProfiles();
    // Without a name no profile is loaded, and the profile's fields stay as they were.
    if (!m_serialProfileName.empty()) {
        // The name comes from a file anyone may edit: it names a file in the tool data folder
        // and nothing outside it.
        std::string profileFile;
        std::string error;
        if (FileHelper::ResolveInside(ToolDataFolder, m_serialProfileName, profileFile, error)) {
            // The result is not passed on: a missing or empty profile is traced and leaves the
            // earlier profile's values in use, while ReadSettings still returns true.
            ReadSerialProfile(profileFile);
        } else {
            twGeneral::DebugLog("ReadSettings: the serial profile \"" + m_serialProfileName +
                                    "\" is not read: " + error,
                                5, 0);
        }
    }
    return true;
}

// Profiles shipped beside the program reach the tool data folder when they are new there or
// newer than the copy there; a profile edited in the tool data folder is left alone otherwise.
void cNetworkControl::CopySerialProfiles() const {
    const std::string programFolder = AppInfo::ProgramFolder();
    // When both folders are the same, each profile would be copied onto itself. The paths are
    // normalised first so that two spellings of one folder compare equal.
    if (programFolder.empty() ||
        FileHelper::NormalisePath(programFolder) == FileHelper::NormalisePath(ToolDataFolder)) {
        return;
    }
    for (const std::string& name : FileHelper::ListFiles(programFolder, "*.sp4")) {
        const std::string source = FileHelper::JoinPath(programFolder, name);
        const std::string target = FileHelper::JoinPath(ToolDataFolder, name);
        // The existence test comes first, so the time of a missing target is not asked for. Equal
        // times mean no copy. An edit makes the target newer and protects it until a profile with
        // a still later time appears in the program folder, which then replaces it.
        const bool copy = !FileHelper::FileExists(target) || FileHelper::FileTime(source).LastWriteTime >
                                                                 FileHelper::FileTime(target).LastWriteTime;
        // A failed copy is traced and the loop goes on with the other profiles.
        if (copy && !FileHelper::CopyFolderWithProgress(source, ToolDataFolder, "Copying Serial Profiles")) {
            twGeneral::DebugLog(
                "ReadSettings: could not copy the serial profile " + source + " to " + ToolDataFolder, 5, 0);
        }
    }
}

bool cNetworkControl::WriteSettings(const std::string& profileName) {
    // The name only decides whether saving is allowed. One passed in is not remembered, so a later
    // call with "" still uses the name from ReadSettings.
    const std::string name = profileName.empty() ? m_profileName : profileName;
    if (name.empty()) {
        return false;
    }
    // Worked out again from the current ToolDataFolder, so a save follows a folder changed since
    // the last read.
    IniFile = FileHelper::JoinPath(ToolDataFolder, "Settings.ini");
    if (!FileHelper::CreateFolderPath(ToolDataFolder)) {
        twGeneral::DebugLog("WriteSettings: could not create the folder " + ToolDataFolder, 5, 0);
        return false;
    }
    // One replacement of the file: a failure leaves the old file whole, never half the keys.
    IniRegistryHelper::IniBatch batch(IniFile);
    // The last argument of each call is the key's default: a preset with no address, mode 0 and no
    // source leaves none of its three keys, which keeps up to 765 lines out of the file. These
    // defaults must match those in ReadSettings, or an omitted key would read back as another
    // value.
    for (int16_t i = 1; i <= NumberPresets; ++i) {
        const Preset& preset = m_presets[static_cast<std::size_t>(i)];
        twGeneral::WriteINIValue("Network", "MasterHWBCDAddress" + GeneralHelper::LongToText(i),
                                 preset.Address, IniFile, "");
        twGeneral::WriteINIValue("Network", "MasterHWBCDMode" + GeneralHelper::LongToText(i),
                                 GeneralHelper::LongToText(preset.Mode), IniFile, "0");
        twGeneral::WriteINIValue("Network", "MasterHWBCDKVTSource" + GeneralHelper::LongToText(i),
                                 preset.KVTSource, IniFile, "");
    }
    // These keys are stored even at their default values, unlike the preset keys above.
    const auto write = [this](const char* section, const char* key, const std::string& value) {
        IniRegistryHelper::WriteIniString(section, key, value, IniFile);
    };
    write("Network", "MasterAddress", MasterAddress);
    write("Network", "MasterLumoraControlPort", GeneralHelper::LongToText(MasterLumoraControlPort));
    write("Network", "MasterMode", GeneralHelper::LongToText(m_masterMode));
    write("Network", "LumoraControlAllowedHosts", LumoraControlAllowedHosts);
    write("Network", "AllowSlaveConnections", Flag(AllowSlaveConnections));
    write("Network", "AllowRemoteConfig", Flag(AllowRemoteConfig));
    write("Network", "SlaveConnectionPort", GeneralHelper::LongToText(SlaveConnectionPort));
    write("Network", "SlaveAllowedHosts", SlaveAllowedHosts);
    write("Network", "MaxConnectionsPerHost", GeneralHelper::LongToText(MaxConnectionsPerHost));
    write("Network", "MaxConnections", GeneralHelper::LongToText(MaxConnections));
    write("Network", "AllowTCPControl", Flag(AllowTCPControl));
    write("Network", "SplitConnAllowedHosts", SplitConnAllowedHosts);
    write("Network", "RespondSlavePlayCommands", Flag(RespondSlavePlayCommands));
    write("Network", "RespondSlaveOtherCommands", Flag(RespondSlaveOtherCommands));
    write("Network", "RespondMasterPlayCommands", Flag(RespondMasterPlayCommands));
    write("Network", "RespondMasterOtherCommands", Flag(RespondMasterOtherCommands));
    write("Network", "RespondSplitConnPlayCommands", Flag(RespondSplitConnPlayCommands));
    write("Network", "RespondSplitConnOtherCommands", Flag(RespondSplitConnOtherCommands));
    write("Network", "SendPlayFromHardware", Flag(SendPlayFromHardware));
    write("KVT", "OnAirShowAdvertsNow", Flag(m_showAdvertsNow));
    // ReadSettings did not load these two without the feature, so writing them would replace the
    // stored choices with values that never came from the file.
    if (PlaceholderFeature) {
        write("KVT", "OnAirShowSplitBreaksNow", Flag(m_showSplitBreaksNow));
        write("KVT", "OnAirShowSelectedSplitBreaksNow", Flag(m_showSelectedSplitBreaksNow));
    }
    write("KVT", "OnAirShowGroupsNow", Flag(m_showGroupsNow));
    write("Serial", "Enabled", Flag(SerialEnabled));
    write("Serial", "Mode", GeneralHelper::LongToText(SerialMode));
    write("Serial", "RemoteAddress", SerialRemoteAddress);
    write("Serial", "KVTSource", m_kvtFileSource->SourceLocation);
    write("Serial", "PortNumber", GeneralHelper::LongToText(SerialPortNumber));
    write("Serial", "CommHandshaking", GeneralHelper::LongToText(SerialCommHandshaking));
    write("Serial", "CommSettings", SerialCommSettings);
    write("Serial", "ProfileName", m_serialProfileName);
    write("Serial", "MonitorAllowedHosts", MonitorAllowedHosts);
    write("Serial", "SerialMasterAllowedHosts", SerialMasterAllowedHosts);
    // The single writes above report nothing that is checked; a failure to store the settings
    // shows up only here.
    if (!batch.Commit()) {
        twGeneral::DebugLog("WriteSettings: could not write the network settings to " + IniFile, 5, 0);
        return false;
    }
    return true;
}

bool cNetworkControl::ReadSerialProfile(const std::string& profileFileName) {
    // Tested before any field is touched, so a return of false means the profile in use is
    // unchanged.
    if (FileHelper::FileLength(profileFileName) <= 0) {
        twGeneral::DebugLog("ReadSerialProfile: " + profileFileName +
                                " is missing or empty; the serial profile in use stays as it was",
                            5, 0);
        return false;
    }
    // When ReadSettings is the caller, its own batch on Settings.ini is still open, so two batches
    // on different files exist at the same time.
    IniRegistryHelper::IniBatch batch(profileFileName);
    const auto whole = [&profileFileName](const char* section, const char* key, int32_t defaultValue) {
        return IniRegistryHelper::ReadIniInt(section, key, defaultValue, profileFileName);
    };
    const auto text = [&profileFileName](const char* section, const char* key) {
        return IniRegistryHelper::ReadIniString(section, key, "", profileFileName);
    };

    bool hasProfileSection = false;
    for (const std::string& section : IniRegistryHelper::ReadIniSectionNames(profileFileName)) {
        for (const char* known : {"General", "Logging", "CommandCodes", "IncomingSerialCodes"}) {
            // One known section is enough, in any letter case. Finding none only leads to a trace,
            // and loading goes on.
            hasProfileSection = hasProfileSection || GeneralHelper::SameTextNoCase(section, known);
        }
    }
    if (!hasProfileSection) {
        twGeneral::DebugLog("ReadSerialProfile: " + profileFileName +
                                " holds none of a serial profile's sections; their defaults are used",
                            5, 0);
    }

    SerialProfileMode = whole("General", "ProfileMode", 1);
    SerialMonitorPort = whole("General", "MonitorPort", 0);

    int32_t ruleCount = whole("Logging", "IgnoreSectionCount", 0);
    // Only the upper end needs a limit: 1001 becomes 1000, while 0 or a negative count simply
    // gives the loop below no turns.
    if (ruleCount > MaxIgnoreSections) {
        twGeneral::DebugLog("ReadSerialProfile: IgnoreSectionCount " + GeneralHelper::LongToText(ruleCount) +
                                " in " + profileFileName + " is more than " +
                                GeneralHelper::LongToText(MaxIgnoreSections) +
                                "; only that many rules are read",
                            5, 0);
        ruleCount = MaxIgnoreSections;
    }
    // Cleared first, so that loading another profile replaces the rules instead of adding to them.
    m_ignoreSections.clear();
    for (int32_t i = 1; i <= ruleCount; ++i) {
        cTextField rule;
        rule.ReadFromConfigFile(profileFileName, "Logging", "IgnoreSection" + GeneralHelper::LongToText(i));
        // A rule that holds no settings is stored too; SerialProcessString passes over it. File
        // order is kept because the rules are applied in that order.
        m_ignoreSections.push_back(rule);
    }

    m_kvtFileSource->ReadFromConfigFile(profileFileName);

    // Both codes are stored URL-encoded, which lets a profile hold control characters that a line
    // of an ini file cannot.
    SerialStartCode = URLCodecs::URLDecode2(text("CommandCodes", "StartCode"));
    SerialEndCode = URLCodecs::URLDecode2(text("CommandCodes", "EndCode"));
    SerialPacketLength =
        SixteenBit(whole("CommandCodes", "PacketLength", 0), "PacketLength", profileFileName);
    SerialControlString =
        CompileCodeTable(IniRegistryHelper::ReadIniSection("IncomingSerialCodes", profileFileName));
    return true;
}

// Turns the section's NUL-closed entries into one string of tokens: the entries "A1=CART 5" and
// "T=TEST" give "A1=CA5 T=TE ", with a blank after the last token too. Duplicate keys are all
// kept, in file order.
std::string cNetworkControl::CompileCodeTable(const std::string& sectionText) {
    const std::string text = sectionText.substr(0, CodeSectionLimit);
    std::string table;
    std::size_t position = 0;
    // An entry counts when its closing NUL lies within the limit; a second NUL ends the list.
    while (position < text.size() && text[position] != '\0') {
        const std::size_t end = text.find('\0', position);
        // An entry cut off by the limit is dropped whole. Compiled as it stands, a "CART 12" cut
        // after the 1 would start cart 1.
        if (end == std::string::npos) {
            break;
        }
        const std::string entry = text.substr(position, end - position);
        position = end + 1;
        const std::size_t equals = entry.find('=');
        // An entry without "=" or with nothing before it has no key to match, so it is passed over
        // and the next one is read.
        if (equals == std::string::npos || equals == 0) {
            continue;
        }
        // The key is decoded only after the split, so an encoded "=" inside it does not end it
        // early. The first plain "=" splits the entry, and the value may contain more of them.
        table += URLCodecs::URLDecode2(entry.substr(0, equals)) + "=" +
                 CompileAction(entry.substr(equals + 1)) + " ";
    }
    return table;
}

std::string cNetworkControl::CompileAction(const std::string& value) {
    // Only the first four letters choose the action, in any letter case; what follows them matters
    // only to the number.
    const std::string word = twGeneral::UpperCase(value.substr(0, 4));
    // The position is checked because substr throws when it starts beyond the end: "GROU" has four
    // characters, but its number is looked for at 5. With nothing there the number is 0.
    const auto numberFrom = [&value](std::size_t position) {
        return GeneralHelper::LongToText(
            LeadingDigits(position < value.size() ? value.substr(position) : "", true));
    };
    if (word == "GROU") {
        // Read from behind the five letters of "GROUP", with blanks skipped: "Group 12" gives
        // "GR12".
        return "GR" + numberFrom(5);
    }
    if (word == "CART") {
        // Read from behind four letters: both "cart7" and "CART 7" give "CA7".
        return "CA" + numberFrom(4);
    }
    if (word == "BREA") {
        return "BR";
    }
    if (word == "KILL") {
        return "KI";
    }
    if (word == "TEST") {
        return "TE";
    }
    // Returned in its own letter case, not in the upper case used for the comparison.
    return value;
}

std::string cNetworkControl::SerialProcessString(const std::string& Message) {
    std::string message = Message;
    // Each rule searches what the rules before it left over, so changing their order can change
    // the result.
    for (cTextField& rule : m_ignoreSections) {
        if (!rule.HasSettings()) {
            continue;
        }
        const std::string field = rule.GetField(message, "");
        if (!field.empty()) {
            // Takes out every part with this same field text, together with its prefix and suffix.
            // With "[" and "]" around a found field "1", "a[1]b[1]c[2]" becomes "abc[2]": a part
            // with another field stays.
            message = RemoveAll(message, rule.Prefix() + field + rule.Suffix());
        }
    }
    return message;
}

std::string cNetworkControl::MasterHWBCDAddress(int16_t BCDIndex) const {
    return ValidIndex(BCDIndex) ? m_presets[static_cast<std::size_t>(BCDIndex)].Address : "";
}

// Changes the preset in memory only: WriteSettings must be called to store it, and the master in
// force does not change until the preset is applied.
void cNetworkControl::SetMasterHWBCDAddress(int16_t BCDIndex, const std::string& address) {
    if (ValidIndex(BCDIndex)) {
        m_presets[static_cast<std::size_t>(BCDIndex)].Address = address;
    }
}

int32_t cNetworkControl::MasterHWBCDMode(int16_t BCDIndex) const {
    return ValidIndex(BCDIndex) ? m_presets[static_cast<std::size_t>(BCDIndex)].Mode : 0;
}

void cNetworkControl::SetMasterHWBCDMode(int16_t BCDIndex, int32_t mode) {
    if (ValidIndex(BCDIndex)) {
        m_presets[static_cast<std::size_t>(BCDIndex)].Mode = mode;
    }
}

std::string cNetworkControl::MasterHWBCDKVTSource(int16_t BCDIndex) const {
    return ValidIndex(BCDIndex) ? m_presets[static_cast<std::size_t>(BCDIndex)].KVTSource : "";
}

void cNetworkControl::SetMasterHWBCDKVTSource(int16_t BCDIndex, const std::string& source) {
    if (ValidIndex(BCDIndex)) {
        m_presets[static_cast<std::size_t>(BCDIndex)].KVTSource = source;
    }
}

bool cNetworkControl::CheckHardwareNMBCD() {
    if (HardwareLines == nullptr) {
        return false;
    }
    int32_t selectors = 0;
    int32_t number = 0;
    for (const INetworkHardwareLines::Line& line : HardwareLines->CardLines(1)) {
        if (line.Type != kInputLine || line.Action != kSelectorAction) {
            continue;
        }
        // Counted whether the line is on or off, since its place among the selectors fixes its
        // weight: with only the first and third on, the number is 1 + 4 = 5.
        ++selectors;
        if (line.State) {
            // A ninth selector that is on makes any number too large; stop counting there.
            number = selectors <= 9 ? number + (1 << (selectors - 1)) : NumberPresets + 1;
        }
    }
    // All selectors off means that nothing is chosen, so the present master stays; it does not
    // turn network control off.
    if (selectors == 0 || number == 0 || number > NumberPresets) {
        return false;
    }
    // A chosen preset without a mode does turn control off, and this is saved and announced like
    // any other choice. The serial link's settings are left alone.
    if (m_presets[static_cast<std::size_t>(number)].Mode <= 0) {
        m_masterMode = MasterNone;
        MasterAddress.clear();
        return SaveAndAnnounce();
    }
    // The number is known to be 1 to 255 here, so the cast loses nothing. There is no comparison
    // with the preset already in force: every call that gets here saves and announces again.
    return ApplyPreset(static_cast<int16_t>(number));
}

bool cNetworkControl::SetMasterByName(const std::string& MasterName) {
    const std::string name = twGeneral::LowerCase(MasterName);
    for (int16_t i = 1; i <= NumberPresets; ++i) {
        const Preset& preset = m_presets[static_cast<std::size_t>(i)];
        // The mode test keeps unused presets from matching an empty name. When several presets
        // share an address, the lowest number wins.
        if (preset.Mode > 0 && twGeneral::LowerCase(preset.Address) == name) {
            return ApplyPreset(i);
        }
    }
    return false;
}

bool cNetworkControl::SetSerialMasterByName(const std::string& MasterName) {
    const std::string name = twGeneral::LowerCase(MasterName);
    for (int16_t i = 1; i <= NumberPresets; ++i) {
        const Preset& preset = m_presets[static_cast<std::size_t>(i)];
        // A network preset with the same address is passed over here, even where SetMasterByName
        // would stop at it.
        if (preset.Mode == MasterSerial && twGeneral::LowerCase(preset.Address) == name) {
            return ApplyPreset(i);
        }
    }
    return false;
}

// The index is not checked, so callers must pass 1 to 255. A station playout preset changes only
// the mode; network and serial presets also bring their own address settings.
bool cNetworkControl::ApplyPreset(int16_t index) {
    const Preset preset = m_presets[static_cast<std::size_t>(index)];
    m_masterMode = preset.Mode;
    if (preset.Mode == MasterNetwork) {
        MasterAddress = preset.Address;
    }
    if (preset.Mode == MasterSerial) {
        // A colon marks "host:port", a serial master to connect to. Only the fields of the chosen
        // kind of link are replaced; the port number or remote address of the other kind keeps its
        // old value.
        if (preset.Address.find(':') != std::string::npos) {
            SerialMode = SerialTcpClient;
            SerialRemoteAddress = preset.Address;
        } else {
            // A small number is a COM port, a larger one a port to listen on.
            const int32_t port = static_cast<int32_t>(LeadingDigits(preset.Address, false));
            // "3" selects COM port 3, 15 is the last number taken as a COM port, and "5000"
            // listens on port 5000. Blanks are not skipped, and text that does not start with a
            // digit gives 0.
            SerialMode = port < 16 ? SerialComPort : SerialTcpListener;
            SerialPortNumber = port;
        }
        // Replaced even when the preset names no source, so the previous master's source does not
        // stay in use.
        m_kvtFileSource->SourceLocation = preset.KVTSource;
    }
    return SaveAndAnnounce();
}

bool cNetworkControl::SaveAndAnnounce() {
    // The result is not used: if saving fails, WriteSettings traces it and the new settings still
    // apply in memory and are announced.
    WriteSettings("");
    // Called through a copy, so the handler may replace or clear ConfigurationChanged without
    // destroying the function that is running.
    const std::function<void()> handler = ConfigurationChanged;
    if (handler) {
        handler();
    }
    // True tells the caller that the choice was applied, not that it reached the file.
    return true;
}

bool cNetworkControl::RespondToCommandType(int32_t CommReference, bool IsPlayCommand) const {
    // The split connection settings play no part here; they are handed out through their own
    // getters.
    if (CommReference >= 3) {
        return IsPlayCommand ? RespondSlavePlayCommands : RespondSlaveOtherCommands;
    }
    if (CommReference == 1 || CommReference == 2 || CommReference == -1) {
        return IsPlayCommand ? RespondMasterPlayCommands : RespondMasterOtherCommands;
    }
    // Reached by 0 and by anything below -1, so an unknown source is refused whatever the settings
    // say.
    return false;
}
