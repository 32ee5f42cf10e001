// The network settings object as the settings store, the split engine and the coordinator
// use it: the sections "Network", "KVT" and "Serial" of Settings.ini, the serial profile and
// the now-playing options. The settings store owns the one instance (its NetworkControl);
// the network folder implements it.
#pragma once

#include <cstdint>
#include <string>

class cKVTFileSource;

class INetworkControl {
public:
    virtual ~INetworkControl() = default;

    // Reads the three sections of the profile's Settings.ini, copies the serial profiles and
    // reads the chosen one. False only for an empty profile name.
    virtual bool ReadSettings(const std::string& profileName) = 0;
    // Writes its keys to Settings.ini; an empty name means the one ReadSettings was given.
    // False when there is no name or the file cannot be written.
    virtual bool WriteSettings(const std::string& profileName) = 0;
    // Reads a serial profile file; False when it is missing or empty.
    virtual bool ReadSerialProfile(const std::string& profileFileName) = 0;
    // The file name of the chosen serial profile (key "ProfileName" of section "Serial").
    virtual std::string SerialProfileName() const = 0;

    // 0 no master, 1 the station playout, 2 a network master over TCP, 3 a serial master.
    virtual int32_t MasterMode() const = 0;
    // The split windows' remote-control servers may listen ([Network] AllowTCPControl).
    virtual bool TCPControlAllowed() const = 0;
    // The hosts from which a remote may connect to those servers ([Network]
    // SplitConnAllowedHosts): addresses and address/prefix ranges separated by commas.
    virtual std::string SplitConnAllowedHostList() const = 0;
    // A remote of those servers may start plays (split group and break), and may give the
    // other split-group and break commands ([Network] RespondSplitConnPlayCommands and
    // RespondSplitConnOtherCommands).
    virtual bool SplitConnPlayCommandsAllowed() const = 0;
    virtual bool SplitConnOtherCommandsAllowed() const = 0;
    // What a split reports as now playing.
    virtual bool KVTOnAirShowAdvertsNow() const = 0;
    virtual bool KVTOnAirShowSplitBreaksNow() const = 0;
    virtual bool KVTOnAirShowSelectedSplitBreaksNow() const = 0;
    virtual bool KVTOnAirShowGroupsNow() const = 0;
    // The now-playing source file read while the master is a serial controller; owned by
    // the network settings object, null where there is none.
    virtual cKVTFileSource* KVTFileSource() = 0;
};
