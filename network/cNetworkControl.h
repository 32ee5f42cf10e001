// The network settings of the profile: the sections [Network], [KVT] and [Serial] of
// Settings.ini, the 255 master presets chosen by input lines or by name, and the serial
// profile in use (its packet framing, compiled code table and log filter rules).
#pragma once

#include "coordinator/cTextField.h"
#include "foundation/INetworkControl.h"
#include "network/INetworkHardwareLines.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cKVTFileSource;

class cNetworkControl : public INetworkControl {
public:
    static constexpr int16_t NumberPresets = 255;
    // Only this much of the serial profile's code section is read; a profile keeps its codes
    // within it (a thousand codes of twenty characters fit).
    static constexpr std::size_t CodeSectionLimit = 30000;
    // A damaged profile could ask for any number of filter rules.
    static constexpr int32_t MaxIgnoreSections = 1000;

    // Who may command this system (MasterMode): nobody, the station playout over the control
    // server, a network master over TCP, a serial master.
    static constexpr int32_t MasterNone = 0;
    static constexpr int32_t MasterStationPlayout = 1;
    static constexpr int32_t MasterNetwork = 2;
    static constexpr int32_t MasterSerial = 3;
    // How the serial master link is carried (SerialMode).
    static constexpr int32_t SerialTcpClient = 0;
    static constexpr int32_t SerialTcpListener = 1;
    static constexpr int32_t SerialComPort = 2;

    cNetworkControl();
    ~cNetworkControl() override;
    cNetworkControl(const cNetworkControl&) = delete;
    cNetworkControl& operator=(const cNetworkControl&) = delete;

    // The Settings.ini last read or written: the tool data folder + "/Settings.ini".
    std::string IniFile;
    // The network master's name or address (MasterMode 2).
    std::string MasterAddress;
    // The port of the station-playout control server (MasterMode 1).
    int32_t MasterLumoraControlPort = 0;
    // The hosts whose station playout may take control through the control server: addresses
    // separated by commas.
    std::string LumoraControlAllowedHosts;
    bool AllowSlaveConnections = false;
    // A peer may re-point this system's master with CFG (and only its own master may).
    bool AllowRemoteConfig = true;
    // The hosts from which slaves and other peers may connect to the slave port: addresses
    // separated by commas; empty lets no remote host in.
    std::string SlaveAllowedHosts = "127.0.0.1,::1";
    // Every listener refuses connections past these many open ones from one host and in all.
    int32_t MaxConnectionsPerHost = 16;
    int32_t MaxConnections = 64;
    // The split windows' remote-control servers listen.
    bool AllowTCPControl = false;
    // The hosts whose remotes the split windows' remote-control servers accept: addresses
    // and address/prefix ranges, IPv4 or IPv6, separated by commas.
    std::string SplitConnAllowedHosts = "127.0.0.1,::1";
    int32_t SlaveConnectionPort = 0;
    bool RespondSlavePlayCommands = false;
    bool RespondSlaveOtherCommands = false;
    bool RespondMasterPlayCommands = false;
    bool RespondMasterOtherCommands = false;
    bool RespondSplitConnPlayCommands = false;
    bool RespondSplitConnOtherCommands = false;
    // A play started by an input line goes to the network first.
    bool SendPlayFromHardware = false;
    // The serial master link (MasterMode 3) and the RCS monitor port may open.
    bool SerialEnabled = false;
    int32_t SerialMode = 0;
    // "host:port" of the serial master (SerialMode 0).
    std::string SerialRemoteAddress;
    // The COM port number (SerialMode 2) or the listening port (SerialMode 1).
    int32_t SerialPortNumber = 0;
    // "9600,n,8,1" and the like.
    std::string SerialCommSettings;
    // The COM port's handshaking code, handed to the socket component as it is.
    int16_t SerialCommHandshaking = 0;
    // The hosts whose RCS monitor may re-point the serial master with CONNECT: addresses
    // separated by commas; empty lets nobody. Any host may ask for the status.
    std::string MonitorAllowedHosts = "127.0.0.1,::1";
    // The hosts whose controllers may connect to the serial master's TCP listener (SerialMode
    // 1): addresses separated by commas; empty lets no remote host in.
    std::string SerialMasterAllowedHosts = "127.0.0.1,::1";

    // From the serial profile: 1 generic code table, 11 RCS, anything else no parser.
    int32_t SerialProfileMode = 0;
    // Port of the RCS monitor listener, 0 none.
    int32_t SerialMonitorPort = 0;
    // Packet framing, decoded.
    std::string SerialStartCode;
    std::string SerialEndCode;
    // Fixed packet length, 0 none.
    int16_t SerialPacketLength = 0;
    // The code table compiled: one "key=action " token per code, in file order.
    std::string SerialControlString;
    // Never stored: while set, the serial parsers consume commands without acting on them.
    bool SerialIgnoreCommands = false;

    // The hardware lines that choose a preset; null until the main window wires them.
    INetworkHardwareLines* HardwareLines = nullptr;
    // Raised, inside the call, once a preset was applied and saved.
    std::function<void()> ConfigurationChanged;

    // ---- INetworkControl ----

    // Reads every key (defaults for missing ones), brings the serial profiles of the program
    // folder into the tool data folder and reads the chosen one. False only for an empty name.
    bool ReadSettings(const std::string& profileName) override;
    // Writes every key in one replacement of Settings.ini; presets at their defaults leave no
    // keys. An empty name means the one ReadSettings was given. False when there is no name,
    // the folder cannot be made or the file cannot be written (traced).
    bool WriteSettings(const std::string& profileName) override;
    // Loads the profile at that path. False, changing nothing (traced), when the file is
    // missing or empty; keys it lacks take their defaults.
    bool ReadSerialProfile(const std::string& profileFileName) override;
    std::string SerialProfileName() const override { return m_serialProfileName; }
    int32_t MasterMode() const override { return m_masterMode; }
    bool TCPControlAllowed() const override { return AllowTCPControl; }
    std::string SplitConnAllowedHostList() const override { return SplitConnAllowedHosts; }
    bool SplitConnPlayCommandsAllowed() const override { return RespondSplitConnPlayCommands; }
    bool SplitConnOtherCommandsAllowed() const override { return RespondSplitConnOtherCommands; }
    bool KVTOnAirShowAdvertsNow() const override { return m_showAdvertsNow; }
    bool KVTOnAirShowSplitBreaksNow() const override { return m_showSplitBreaksNow; }
    bool KVTOnAirShowSelectedSplitBreaksNow() const override { return m_showSelectedSplitBreaksNow; }
    bool KVTOnAirShowGroupsNow() const override { return m_showGroupsNow; }
    // The now-playing source used in serial-master mode; owned here, never null.
    cKVTFileSource* KVTFileSource() override;

    void SetSerialProfileName(const std::string& name) { m_serialProfileName = name; }
    void SetMasterMode(int32_t mode) { m_masterMode = mode; }
    void SetKVTOnAirShowAdvertsNow(bool value) { m_showAdvertsNow = value; }
    void SetKVTOnAirShowSplitBreaksNow(bool value) { m_showSplitBreaksNow = value; }
    void SetKVTOnAirShowSelectedSplitBreaksNow(bool value) { m_showSelectedSplitBreaksNow = value; }
    void SetKVTOnAirShowGroupsNow(bool value) { m_showGroupsNow = value; }

    // ---- Presets 1..255; outside that range a read gives "" or 0 and a write does nothing ----

    std::string MasterHWBCDAddress(int16_t BCDIndex) const;
    void SetMasterHWBCDAddress(int16_t BCDIndex, const std::string& address);
    int32_t MasterHWBCDMode(int16_t BCDIndex) const;
    void SetMasterHWBCDMode(int16_t BCDIndex, int32_t mode);
    std::string MasterHWBCDKVTSource(int16_t BCDIndex) const;
    void SetMasterHWBCDKVTSource(int16_t BCDIndex, const std::string& source);

    // The preset whose number the selector lines of card 1 spell in binary (the k-th input
    // line with action 150 weighs 2^(k-1)) is applied, saved and announced; a preset without
    // a mode turns network control off. False, changing nothing, without selector lines or
    // for a number 0 or above 255.
    bool CheckHardwareNMBCD();
    // Applies the first preset with a mode whose address equals the name, letter case aside.
    // False, changing nothing, when none does.
    bool SetMasterByName(const std::string& MasterName);
    // As SetMasterByName, but only a preset of a serial master (mode 3) is applied.
    bool SetSerialMasterByName(const std::string& MasterName);
    // Whether a command from the source is obeyed: slaves (3 and up) by the slave settings,
    // the serial master, the network master and the station playout (1, 2, -1) by the master
    // settings, anything else never.
    bool RespondToCommandType(int32_t CommReference, bool IsPlayCommand) const;

    // The message with every part the profile's filter rules find cut out, rule by rule.
    std::string SerialProcessString(const std::string& Message);

    // The code table of a section read as the profile functions give it (entries each closed
    // by a NUL): only the first CodeSectionLimit characters count.
    static std::string CompileCodeTable(const std::string& sectionText);
    // The action an entry's value compiles to: "GR" or "CA" and a number, "BR", "KI", "TE",
    // or the value unchanged.
    static std::string CompileAction(const std::string& value);

private:
    struct Preset {
        std::string Address;
        int32_t Mode = 0;
        std::string KVTSource;
    };

    bool ApplyPreset(int16_t index);
    // Saves with the remembered name and raises ConfigurationChanged.
    bool SaveAndAnnounce();
    void CopySerialProfiles() const;

    std::string m_profileName;
    std::string m_serialProfileName;
    int32_t m_masterMode = 0;
    bool m_showAdvertsNow = false;
    bool m_showSplitBreaksNow = false;
    bool m_showSelectedSplitBreaksNow = false;
    bool m_showGroupsNow = false;
    std::array<Preset, NumberPresets + 1> m_presets; // [0] unused
    std::vector<cTextField> m_ignoreSections;
    std::unique_ptr<cKVTFileSource> m_kvtFileSource;
};
