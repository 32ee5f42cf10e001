// Peers that send a split-group play and close at once, on every kind of link: the play waits
// (as the button highlight does) while the close is handled, and the program goes on answering.
#include "NetworkManagerTest.h"
#include "RecordingCommandTarget.h"
#include "SerialMasterTest.h"

#include "platform/uNetControlServer.h"

using namespace SocketTest;

namespace {

constexpr int kRounds = 200;

class cNetworkManagerLeavingPeerTest : public SerialMasterTest {
protected:
    void SetUp() override {
        SerialMasterTest::SetUp();
        Manager->CommandTarget = &Target;
        Network.RespondMasterPlayCommands = true;
        Network.RespondSlavePlayCommands = true;
    }
    void TearDown() override {
        Manager->CommandTarget = nullptr;
        SerialMasterTest::TearDown();
    }

    // Each play waits until the link it came on is gone.
    void WaitInEveryPlayUntil(const std::function<bool()>& gone) {
        const auto wait = [this, gone] {
            ++Plays;
            EXPECT_TRUE(WaitInHandler(gone));
        };
        Target.DuringCartGroupPlay = wait;
        Coordinator.DuringCartGroupPlay = wait;
    }
    // The slave port still welcomes a peer and answers its question.
    void ExpectSlavePortAnswers() {
        const std::unique_ptr<Peer> peer = ConnectPeer();
        peer->Write("?\r\n");
        EXPECT_TRUE(WaitUntil([&] { return AfterWelcome(peer->Received).find("\r\n") != std::string::npos; }))
            << peer->Received;
    }

    RecordingCommandTarget Target;
    int Plays = 0;
};

TEST_F(cNetworkManagerLeavingPeerTest, ASlaveThatPlaysAGroupAndLeavesAtOnce) {
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    uComm3& slaves = Manager->twCommRemote();
    WaitInEveryPlayUntil([&] { return slaves.ConnectionCount() == 0; });
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(SendAndLeave(SlavePort(), "+Connected AppName=\"LumoraNet4\" Version=\"4.5.0\" "
                                              "GUID=\"{A}\"\r\nCG PLAY 7\r\n"));
        ASSERT_TRUE(WaitUntil([&] { return Plays == round + 1 && slaves.ConnectionCount() == 0; }))
            << "round " << round;
    }
    ExpectSlavePortAnswers();
}

TEST_F(cNetworkManagerLeavingPeerTest, AStationPlayoutThatPlaysAGroupAndLeavesAtOnce) {
    Network.SetMasterMode(cNetworkControl::MasterStationPlayout);
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    uNetControlServer& control = Manager->lumNetControl();
    WaitInEveryPlayUntil([&] { return (control.State() & uNetControlServer::StateControlled) == 0; });
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(SendAndLeave(control.ListeningPort(), "HELLO STUDIO\r\nREQUEST\r\nMSG CG PLAY 7\r\n"));
        ASSERT_TRUE(WaitUntil([&] {
            return Plays == round + 1 && (control.State() & uNetControlServer::StateControlled) == 0;
        })) << "round "
            << round;
    }
    Peer station;
    ASSERT_TRUE(station.ConnectTo(control.ListeningPort()));
    station.Write("HELLO STUDIO\r\nREQUEST\r\n");
    EXPECT_TRUE(station.WaitFor("GRANT\r\n")) << station.Received;
    ExpectSlavePortAnswers();
}

TEST_F(cNetworkManagerLeavingPeerTest, AMasterThatPlaysAGroupAndLeavesAtOnce) {
    Master master;
    ASSERT_TRUE(master.Listen());
    Network.SetMasterMode(cNetworkControl::MasterNetwork);
    Network.MasterAddress = "127.0.0.1:" + std::to_string(master.Port());
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    uComm3& link = Manager->twCommRemote();
    link.ReconnectIntervalMs = 1;
    WaitInEveryPlayUntil([&] { return !link.IsConnected(); });
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(WaitUntil([&] {
            return master.Sockets.size() == static_cast<std::size_t>(round + 1) &&
                   master.LastReceived().find("SET SYS NM,") != std::string::npos;
        })) << "round "
            << round;
        QTcpSocket* socket = master.Last();
        socket->write("CG PLAY 7\r\n");
        socket->flush();
        socket->close();
        ASSERT_TRUE(WaitUntil([&] { return Plays == round + 1; })) << "round " << round;
    }
    ASSERT_TRUE(WaitUntil([&] { return link.IsConnected() && master.Sockets.size() == kRounds + 1; }));
    ExpectSlavePortAnswers();
}

TEST_F(cNetworkManagerLeavingPeerTest, ASerialMasterOverTcpThatPlaysAGroupAndLeavesAtOnce) {
    Network.SetMasterMode(cNetworkControl::MasterSerial);
    Network.SerialEnabled = true;
    Network.SerialMode = cNetworkControl::SerialTcpListener;
    Network.SerialPortNumber = FreePort();
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    uComm3& serial = Manager->twcommSerial();
    WaitInEveryPlayUntil([&] { return serial.ConnectionCount() == 0; });
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(SendAndLeave(Network.SerialPortNumber, "SG1E"));
        ASSERT_TRUE(WaitUntil([&] { return Plays == round + 1 && serial.ConnectionCount() == 0; }))
            << "round " << round;
    }
    Coordinator.DuringCartGroupPlay = nullptr;
    Peer controller;
    ASSERT_TRUE(controller.ConnectTo(Network.SerialPortNumber));
    controller.Write("SG1E");
    EXPECT_TRUE(WaitUntil([&] { return Coordinator.Calls.size() == kRounds + 1u; }));
    ExpectSlavePortAnswers();
}

} // namespace
