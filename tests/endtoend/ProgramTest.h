// The fixture of every end-to-end test: a temporary data root, the station built in it and
// the real program started on it, which is killed at the end whatever the test left running.
// The test and the program it starts keep the time in a zone where the real clock's day has
// half of it still to come, so no day of breaks ever runs into midnight, whenever the test runs.
#pragma once

#include "demo/DemoProfile.h"
#include "platform/DateTimeHelper.h"
#include "support/NoonZone.h"
#include "support/ProgramProcess.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <QDateTime>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace EndToEnd {

// Every end-to-end station has four splits.
constexpr int16_t kSplits = 4;
// The longest a test waits for one thing the program does: generous, for a busy machine.
constexpr int kLongWaitMs = 60000;

using SocketTest::ZoneWhereItIsNoon;

// How a test master greets the program once it has connected.
constexpr const char* kMasterGreeting = "+Connected AppName=\"LumoraNetworkMaster4\" Version=\"4.0.0\" "
                                        "GUID=\"{6F1C2A10-0000-4000-8000-000000000001}\"\r\n";

// Connects to the program's slave port and greets it as a slave does; true once the program,
// having taken the greeting, asks for the slave's status.
inline bool GreetAsSlave(SocketTest::Peer& slave, int32_t port) {
    using SocketTest::WaitUntil;
    if (!SocketTest::ProgramProcess::Connect(slave, port) ||
        !WaitUntil([&] { return slave.Received.find("+Connected") != std::string::npos; }, kLongWaitMs)) {
        return false;
    }
    slave.Write("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\" "
                "GUID=\"{6F1C2A10-0000-4000-8000-00000000000A}\"\r\n");
    return WaitUntil([&] { return slave.Received.find("GET STATUSXML") != std::string::npos; }, kLongWaitMs);
}

class ProgramTest : public PlatformTest {
protected:
    void SetUp() override {
        if (const char* zone = std::getenv("TZ")) {
            m_oldZone = zone;
        }
        // The program started later inherits the zone with the environment.
        setenv("TZ", ZoneWhereItIsNoon().c_str(), 1);
        tzset();
        DateTimeHelper::UseSystemTimeZone();
        PlatformTest::SetUp();
        // Whatever a test runs takes minutes, and hours are left before midnight.
        const float now = Scenario::RealLocalNow().Seconds;
        ASSERT_GE(now, 11 * 3600.0f) << "the zone " << std::getenv("TZ") << " was not taken";
        ASSERT_LE(now, 14 * 3600.0f) << "the zone " << std::getenv("TZ") << " was not taken";
    }

    void TearDown() override {
        m_program.Kill();
        PlatformTest::TearDown();
        if (m_oldZone) {
            setenv("TZ", m_oldZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        DateTimeHelper::UseSystemTimeZone();
    }

    DemoProfile::Station m_station;
    SocketTest::ProgramProcess m_program;

private:
    std::optional<std::string> m_oldZone;
};

} // namespace EndToEnd
