// Fixture of the serial master link's and the monitor port's tests: the network manager with
// the coordinator and the application log, a recording coordinator in the serial link's hands,
// and a pseudo-terminal that a COM port number maps to.
#pragma once

#include "NetworkManagerTest.h"

#include "network/ISerialMasterCoordinator.h"
#include "network/cMonitorPort.h"
#include "network/cSerialMasterLink.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The coordinator calls of the serial commands, each as one line with its source.
class RecordingCoordinator : public ISerialMasterCoordinator {
public:
    bool IsAvailable = true;
    std::vector<std::string> Calls;
    SDate CurrentBreak{46370, 36000.0f};
    // The break times of split 1's log, in log order.
    std::vector<float> Split1Breaks;
    // Runs inside each split-group play, as the coordinator's button highlight does.
    std::function<void()> DuringCartGroupPlay;

    bool Available() const override { return IsAvailable; }
    bool CartGroupPlay(int16_t GroupNo, int32_t CommReference) override {
        Calls.push_back("CartGroupPlay " + std::to_string(GroupNo) + " " + std::to_string(CommReference));
        if (DuringCartGroupPlay) {
            DuringCartGroupPlay();
        }
        return GroupNo >= 1 && GroupNo <= 400;
    }
    SDate GetCurrentBreakDate() const override { return CurrentBreak; }
    bool BreakPlay(const SDate& sdBreak, int32_t CommReference) override {
        Calls.push_back("BreakPlay " + Date(sdBreak) + " " + std::to_string(CommReference));
        return true;
    }
    bool KillAllOutput(int32_t CommReference) override {
        Calls.push_back("KillAllOutput " + std::to_string(CommReference));
        return true;
    }
    bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay, int32_t CommReference,
                    bool QueueIfLogRunning) override {
        Calls.push_back("BreakCueSD " + Date(sdBreakDate) + (ForceSet ? " T" : " F") +
                        (bUpdateDisplay ? " T" : " F") + " " + std::to_string(CommReference) +
                        (QueueIfLogRunning ? " T" : " F"));
        return true;
    }
    float BreakTimeAfter(float BreakTime, int16_t Places) const override {
        const auto at = std::find(Split1Breaks.begin(), Split1Breaks.end(), BreakTime);
        if (at == Split1Breaks.end() || Places >= Split1Breaks.end() - at) {
            return -1;
        }
        return *(at + Places);
    }
    static std::string Date(const SDate& date) {
        return std::to_string(date.Day) + " " + std::to_string(static_cast<int64_t>(date.Seconds));
    }
};

class SerialMasterTest : public NetworkManagerTest {
protected:
    void SetUp() override {
        NetworkManagerTest::SetUp();
        StartCoordinator();
        // Keys the monitor's CONNECT saves need the profile's name.
        Network.ReadSettings("Studio");
        // Reading the settings brings back the fixed default ports: the system picks free ones.
        Network.AllowSlaveConnections = true;
        Network.SlaveConnectionPort = 0;
        Network.MasterLumoraControlPort = 0;
        Link().Coordinator = &Coordinator;
        Network.SerialProfileMode = 1;
        Network.SerialStartCode = "S";
        Network.SerialEndCode = "E";
        Network.SerialControlString = "SG1E=GR12 ";
    }
    void TearDown() override {
        if (m_ptyMaster >= 0) {
            close(m_ptyMaster);
            close(m_ptySlave);
        }
        NetworkManagerTest::TearDown();
    }

    cSerialMasterLink& Link() { return Manager->SerialMasterLink(); }
    // Serial text as the link receives it on its outgoing link (the COM port or TCP client).
    void Arrive(const std::string& text) {
        Link().twcommSerial_DataArrival(text, cNetworkManager::MasterLink);
    }
    bool CallsHave(const std::string& call) const {
        return std::find(Coordinator.Calls.begin(), Coordinator.Calls.end(), call) != Coordinator.Calls.end();
    }
    bool WaitForCall(const std::string& call) {
        return SocketTest::WaitUntil([&] { return CallsHave(call); });
    }

    // A pseudo-terminal that "COM" + comPort maps to.
    void MapComPortToPty(int32_t comPort) {
        char name[256] = {};
        ASSERT_EQ(openpty(&m_ptyMaster, &m_ptySlave, name, nullptr, nullptr), 0);
        fcntl(m_ptyMaster, F_SETFL, fcntl(m_ptyMaster, F_GETFL) | O_NONBLOCK);
        WriteFile("ProgramData/SerialPorts.ini",
                  "[Ports]\r\nCOM" + std::to_string(comPort) + "=" + std::string(name) + "\r\n");
    }
    // What the controller on the other end of the pseudo-terminal sends.
    void WritePty(const std::string& text) {
        ASSERT_EQ(write(m_ptyMaster, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    static constexpr const char* kStatusHost4001 = "<Slave status=\"OK\" host=\"h\" port=\"4001\" />";

    RecordingCoordinator Coordinator;

private:
    int m_ptyMaster = -1;
    int m_ptySlave = -1;
};

// How often the text occurs in the received bytes.
inline int Occurrences(const std::string& received, const std::string& text) {
    int count = 0;
    for (std::size_t at = received.find(text); at != std::string::npos; at = received.find(text, at + 1)) {
        ++count;
    }
    return count;
}
