// Recording fake of the network settings object: the calls it gets, in order, with the
// results and values the test chooses.
#pragma once

#include "foundation/INetworkControl.h"

#include <string>
#include <vector>

// Stands in for the network settings with plain fields the test sets beforehand. The three profile
// calls note themselves in Calls and return their preset result; they load and store nothing, so
// the other fields stay as the test left them. The remaining getters hand back their field and are
// not recorded.
class FakeNetworkControl : public INetworkControl {
public:
    // "ReadSettings <profile>", "WriteSettings <profile>", "ReadSerialProfile <file>".
    std::vector<std::string> Calls;
    // Setting one of these three to false makes its call report failure; the call is recorded all
    // the same.
    bool ReadResult = true;
    bool WriteResult = true;
    bool SerialProfileResult = true;
    // Independent of ReadSerialProfile, which does not put the name it is given here.
    std::string SerialProfile;
    int32_t Mode = 0;
    bool AllowTCPControl = false;
    std::string SplitConnAllowedHosts = "127.0.0.1,::1";
    bool RespondSplitConnPlayCommands = true;
    bool RespondSplitConnOtherCommands = true;
    // By default adverts are the one kind shown; split breaks, selected split breaks and groups
    // are off.
    bool ShowAdvertsNow = true;
    bool ShowSplitBreaksNow = false;
    bool ShowSelectedSplitBreaksNow = false;
    bool ShowGroupsNow = false;
    // Stays owned by the test.
    cKVTFileSource* FileSource = nullptr;

    bool ReadSettings(const std::string& profileName) override {
        Calls.push_back("ReadSettings " + profileName);
        return ReadResult;
    }
    bool WriteSettings(const std::string& profileName) override {
        Calls.push_back("WriteSettings " + profileName);
        return WriteResult;
    }
    bool ReadSerialProfile(const std::string& profileFileName) override {
        Calls.push_back("ReadSerialProfile " + profileFileName);
        return SerialProfileResult;
    }
    std::string SerialProfileName() const override { return SerialProfile; }
    int32_t MasterMode() const override { return Mode; }
    bool TCPControlAllowed() const override { return AllowTCPControl; }
    std::string SplitConnAllowedHostList() const override { return SplitConnAllowedHosts; }
    bool SplitConnPlayCommandsAllowed() const override { return RespondSplitConnPlayCommands; }
    bool SplitConnOtherCommandsAllowed() const override { return RespondSplitConnOtherCommands; }
    bool KVTOnAirShowAdvertsNow() const override { return ShowAdvertsNow; }
    bool KVTOnAirShowSplitBreaksNow() const override { return ShowSplitBreaksNow; }
    bool KVTOnAirShowSelectedSplitBreaksNow() const override { return ShowSelectedSplitBreaksNow; }
    bool KVTOnAirShowGroupsNow() const override { return ShowGroupsNow; }
    // Gives the test's pointer as it stands, null until one is set, so the source must live as
    // long as the code under test uses it.
    cKVTFileSource* KVTFileSource() override { return FileSource; }
};
