// The general settings dialog without its widgets: the fields as the user sees and edits them,
// loaded from the settings, the rules that enable them, the corrections made when a field is
// left, the checks of OK with their messages, and the copy back into the settings.
#pragma once

#include "platform/MessageService.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class cSettings;
class cNetworkControl;
class MediaLibrary;

class GeneralSettingsForm {
public:
    // The tabs, in their order.
    static constexpr int32_t TabGeneral = 0;
    static constexpr int32_t TabNetwork = 1;
    static constexpr int32_t TabAudio = 2;
    static constexpr int32_t TabLogFiles = 3;
    static constexpr int32_t NumberPresets = 255;
    static constexpr int32_t NumberComPorts = 16;
    // What an emptied or zero slave port and a master address without a port fall back to.
    static constexpr int32_t DefaultSlavePort = 6931;

    // The choices of the option groups; None where no option of the group is selected.
    enum class Master { None, StationPlayout, Network, Serial };
    enum class SerialLink { None, RemoteTCP, TCPPort, COMPort };
    enum class LogCheck { None, Periodic, Hourly };
    enum class Resync { None, Daily, Hourly };

    struct Option {
        std::string Key;
        std::string Caption;
        bool Value = false;
    };
    struct OptionGroup {
        std::string Key;
        std::string Caption;
        std::vector<Option> Options;
    };
    struct SerialProfile {
        std::string Name;     // [General] ProfileName, as listed
        std::string FileName; // without folder
    };
    struct Preset {
        int32_t Mode = 0;
        std::string Address;
        std::string KVTSource;
    };

    // The fields the checks and the rules name (the focus of a refused OK).
    enum class Field {
        None,
        NetworkMaster,
        SerialEnabled,
        SlavePort,
        SlaveAllowedHosts,
        SerialTCPPort,
        SerialMasterAllowedHosts
    };

    // A refused OK: the message box and where the user is taken.
    struct Fault {
        std::string Message;
        MessageService::Icon IconKind = MessageService::Icon::Exclamation;
        int32_t Tab = TabGeneral;
        Field Focus = Field::None;
        // The tab is switched only once the box is closed.
        bool TabAfterMessage = false;
    };

    // Which dependent fields are usable; a function of the fields alone.
    struct Enabling {
        bool SlavePort = false; // the port and the allowed slave hosts
        bool DropMins = false;
        bool RecAudioRange = false;
        bool TimeStretchAdjustMS = false;
        bool TimeStretchMaxPerc = false; // with its two labels
        bool NetworkMaster = false;
        bool NetMasterLumoraPort = false;
        bool MasterSerialOption = false; // with the serial frame, its options and profile list
        bool SerialKVTSource = false;
        bool SerialRemoteAddress = false;
        bool SerialTCPPort = false; // the port and the hosts allowed to send to it
        bool SerialCOMPort = false; // port, settings and handshaking
        bool LogCheckGroup = false; // its frame, options, labels and the week grid
        bool LogCheckPeriodic = false;
        bool LogCheckHourly = false;
        bool ResyncGroup = false;
        bool ResyncDaily = false;
        bool ResyncHourly = false;
    };

    // Every value Commit writes, as the settings hold it. A save that fails puts these back
    // exactly: the fields cannot show every stored value as it is (the master's respond
    // switches apart from the slaves', a range of carts the library lacks, a preset's source
    // beside a mode without one), so committing a form loaded from them would change what the
    // station obeys.
    struct InForce {
        // ---- cSettings ----
        int16_t NumberSplits = 0;
        bool AudioDisplayErrors = false;
        int32_t TimeStretchAdjustMS = 0;
        int16_t TimeStretchMaxPercentage = 0;
        float BreakLengthMismatchThreshold = 0.0f;
        float AudioLengthMismatchThreshold = 0.0f;
        int32_t LogFilesCheckMode = 0;
        float LogFilesCheckInterval = 0.0f;
        int32_t LogResyncMode = 0;
        float LogReSyncInterval = 0.0f;
        int16_t LogFilesRecInDestDirectory = 0;
        std::string LogFilesRecAudioStartRef;
        std::string LogFilesRecAudioEndRef;
        int16_t DropLateLogItems = 0;
        bool TimeStretchLogItems = false;
        bool AutoPlayLogItems = false;
        bool CueLogItemsImmediately = false;
        bool IgnorePlayLogIfAlreadyPlaying = false;
        bool LogCartGroupPlays = false;
        bool LogWhenController = false;
        bool DisplayLogUseLargeFont = false;
        bool SourceMuteDuringLogPlay = false;
        std::string LogWarningDays;
        bool DisplayCartGroupsAtStartup = false;
        bool TimeStretchCartGroups = false;
        bool AppLogFilesLocal = false;
        int16_t SourceLine = 0;
        // ---- cNetworkControl ----
        bool KVTOnAirShowAdvertsNow = false;
        bool KVTOnAirShowSplitBreaksNow = false;
        bool KVTOnAirShowSelectedSplitBreaksNow = false;
        bool KVTOnAirShowGroupsNow = false;
        bool AllowSlaveConnections = false;
        int32_t SlaveConnectionPort = 0;
        std::string SlaveAllowedHosts;
        std::string SerialMasterAllowedHosts;
        bool AllowTCPControl = false;
        bool RespondSlavePlayCommands = false;
        bool RespondSlaveOtherCommands = false;
        bool RespondMasterPlayCommands = false;
        bool RespondMasterOtherCommands = false;
        bool RespondSplitConnPlayCommands = false;
        bool RespondSplitConnOtherCommands = false;
        bool SendPlayFromHardware = false;
        int32_t MasterLumoraControlPort = 0;
        int32_t MasterMode = 0;
        std::string MasterAddress;
        std::array<Preset, NumberPresets + 1> Presets; // [0] unused
        bool SerialEnabled = false;
        std::string SerialProfileName;
        std::string KVTSourceLocation;
        int32_t SerialMode = 0;
        std::string SerialRemoteAddress;
        int32_t SerialPortNumber = 0;
        int16_t SerialCommHandshaking = 0;
        std::string SerialCommSettings;

        static InForce Read(const cSettings& settings, cNetworkControl& network);
        void Restore(cSettings& settings, cNetworkControl& network) const;
    };

    // The feature switches at load: they decide which fields and options exist.
    bool LogFeatureOn = true;
    bool SplitGroupsFeatureOn = true;
    bool PlaceholderFeatureOn = true;

    // ---- "General" ----
    std::string DatabaseLabel;
    int32_t NumberSplitsIndex = 0; // 0 = "1 Split"
    std::vector<OptionGroup> Options;
    bool DropBreak = false;
    std::string DropMins = "5";
    bool TimeStretchLogItems = false;
    std::string TimeStretchAdjustMS;
    bool TimeStretchCartGroups = false;
    std::string TimeStretchMaxPerc;

    // ---- "Network Control" ----
    Master MasterChoice = Master::None;
    std::string NetworkMaster;
    int32_t NetMasterLumoraPort = 0;
    bool SlavePort = false;
    std::string SlavePortText;
    // The hosts slaves may connect from, IPv4 or IPv6 addresses separated by commas; empty
    // refuses every remote host.
    std::string SlaveAllowedHosts;
    bool SerialEnabled = false;
    std::vector<SerialProfile> Profiles;
    int32_t ProfileIndex = -1;
    bool SerialKVTSource = false;
    std::string SerialKVTSourceText;
    SerialLink SerialLinkChoice = SerialLink::RemoteTCP;
    std::string SerialRemoteAddress;
    std::string SerialTCPPort;
    // The hosts allowed to send serial control to the TCP port, as SlaveAllowedHosts.
    std::string SerialMasterAllowedHosts;
    int32_t SerialPortIndex = -1; // 0 = "Com 1"
    std::string SerialSettings;
    int32_t SerialHandshakingIndex = -1;

    // ---- "Audio/Hardware" ----
    std::string AudioLengthMismatchThreshold;
    std::string BreakLengthMismatchThreshold;
    std::string SourceHWLine;
    bool MuteSource = false;
    std::array<Preset, NumberPresets + 1> Presets; // [0] unused

    // ---- "Log Files" ----
    bool CheckForUpdatedLogFiles = false;
    LogCheck LogCheckChoice = LogCheck::Periodic;
    std::string CheckLogFilePeriodic = "20";
    std::string LogFileCheckHourly = "10:00";
    // Days ahead per weekday (0 Monday) and hour; "" for none.
    std::array<std::array<std::string, 24>, 7> WeekGrid;
    bool AutomaticLogResync = false;
    Resync ResyncChoice = Resync::Hourly;
    std::string LogResyncDaily;
    std::string LogResyncHourly;
    int32_t RecFileLocationIndex = 0;
    bool RecAudioRange = false;
    std::string RecAudioRangeStart;
    std::string RecAudioRangeEnd;

    // The captions of the split counts, "1 Split" to "12 Splits".
    static std::vector<std::string> NumberSplitsEntries();
    // The handshaking choices, in the order of their codes 0..3.
    static std::vector<std::string> HandshakingEntries();

    // Every field from the stored settings, the feature switches, the serial profiles of
    // toolDataFolder and the media library (null: no cart is known). Changes no setting.
    void Load(const cSettings& settings, cNetworkControl& network, const MediaLibrary* library,
              const std::string& toolDataFolder);
    // " " + the display name of the station database the playout system has open, or
    // " (Unknown - '<name>')" when the database list does not hold it.
    static std::string DatabaseText();
    // Takes the serial settings text and handshaking that the chosen profile proposes.
    void ProfileChosen(int32_t index, const std::string& toolDataFolder);

    Enabling Rules() const;

    // The option of that key, null when it is absent under the feature switches.
    const Option* FindOption(const std::string& key) const;
    bool SetOption(const std::string& key, bool value);

    // The checks of OK in their order; the first that fails, or none. Clears the address
    // and source of station-playout presets on the way, as they have neither.
    bool Validate(Fault& fault, const MediaLibrary* library);
    // Copies every existing field into the settings; run only after Validate passed.
    void Commit(cSettings& settings, cNetworkControl& network) const;

    // ---- Corrections made when a field is left ----
    static std::string CorrectSlavePort(const std::string& text);
    static std::string CorrectNetworkMaster(const std::string& text);
    static std::string CorrectAdjustMS(const std::string& text);
    static std::string CorrectMaxPercent(const std::string& text);
    static std::string CorrectDailyTime(const std::string& text);
    static std::string CorrectHourlyTime(const std::string& text);

    // ---- Conversions of typed numbers ----
    // The leading number rounded to the nearest whole number, halves to the even neighbour,
    // held within the range of the setting's type.
    static int32_t WholeNumber(const std::string& text);
    static int16_t ShortNumber(const std::string& text);
    // A signed whole number as the milliseconds field shows it: "+0", "+250", "-250".
    static std::string SignedText(int32_t value);

private:
    void LoadOptions(const cSettings& settings, const cNetworkControl& network);
    bool OptionValue(const std::string& key, bool stored) const;
};
