// The station-playout link over the control server in master mode 1, spoken as a station
// playout speaks it (docs/control-link.md): control granted or denied, the status text, a
// command line, and the end of control.
#include "NetworkSplitsTest.h"
#include "RecordingCommandTarget.h"

#include "network/cCommandLine.h"
#include "platform/DateTimeHelper.h"

#include <chrono>

using namespace SocketTest;

namespace {

constexpr float kHalfPastTen = 37800;

class cNetworkManagerStationTest : public NetworkSplitsTest {
protected:
    void SetUp() override { NetworkSplitsTest::SetUp(); }

    void OpenControlServer() {
        Network.SetMasterMode(cNetworkControl::MasterStationPlayout);
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        ASSERT_GT(Manager->lumNetControl().ListeningPort(), 0);
    }

    // A station playout that greeted as "STUDIO" and asked for control.
    std::unique_ptr<Peer> StationPlayout() {
        auto station = std::make_unique<Peer>();
        EXPECT_TRUE(station->ConnectTo(Manager->lumNetControl().ListeningPort()));
        station->Write("HELLO STUDIO\r\nREQUEST\r\n");
        EXPECT_TRUE(station->WaitFor("\r\n")) << station->Received;
        return station;
    }

    // One split with a break at half past ten, its commands going to the target, and a station
    // playout in control that has been asked for the current items; its received text cleared.
    std::unique_ptr<Peer> StationPlayoutInControl(RecordingCommandTarget& target) {
        AddCart("A20", 20);
        WriteLog(1, {{kHalfPastTen, "A20"}});
        LoadSplits({"North"});
        Network.RespondMasterPlayCommands = true;
        Network.RespondMasterOtherCommands = true;
        OpenControlServer();
        std::unique_ptr<Peer> station = StationPlayout();
        EXPECT_TRUE(station->WaitFor("MSG GET LOG CURRENTITEMS\r\n")) << station->Received;
        Manager->CommandTarget = &target;
        station->Received.clear();
        return station;
    }

    // The status text as the station playout reads it: "STATUS " lines up to "STATUS.".
    std::string Status(Peer& station) {
        const std::size_t before = station.Received.size();
        station.Write("STATUS?\r\n");
        EXPECT_TRUE(
            WaitUntil([&] { return station.Received.find("STATUS.\r\n", before) != std::string::npos; }));
        return station.Received.substr(before);
    }
};

TEST_F(cNetworkManagerStationTest, ControlIsGrantedAndTheStationPlayoutAsksForTheCurrentItems) {
    StartCoordinator();
    OpenControlServer();
    const int refreshes = StatusBar.Refreshes;
    std::unique_ptr<Peer> station = StationPlayout();
    ASSERT_TRUE(station->WaitFor("MSG GET LOG CURRENTITEMS\r\n")) << station->Received;
    // The counts go to the new master first, then the question for its now-playing items.
    EXPECT_EQ(station->Received, "GRANT\r\nMSG SET SPLITS COUNTALL,0,0\r\nMSG GET LOG CURRENTITEMS\r\n");
    EXPECT_TRUE(CommLogHas("NetControl Granted:  STUDIO, 127.0.0.1, 127.0.0.1\r\n"))
        << Manager->CommLogText();
    EXPECT_TRUE(CommLogHas("MsgOut:[T:Lumora]:GET LOG CURRENTITEMS"));
    EXPECT_GT(StatusBar.Refreshes, refreshes);

    // A command from the station playout: handled with its source, answered through the link.
    station->Received.clear();
    station->Write("MSG GET SPLITS COUNT\r\n");
    ASSERT_TRUE(station->WaitFor("MSG SET SPLITS COUNT,0\r\n")) << station->Received;
    EXPECT_EQ(ProcessedLines("[F:Lumora]"), std::vector<std::string>{"GET SPLITS COUNT"});

    // A refused command gets no answer on this link.
    station->Received.clear();
    station->Write("MSG LOG PLAY\r\nSTATUS?\r\n");
    ASSERT_TRUE(station->WaitFor("STATUS.\r\n"));
    EXPECT_EQ(station->Received.find("FAIL"), std::string::npos) << station->Received;
}

TEST_F(cNetworkManagerStationTest, TheStatusTextWithoutSplits) {
    StartCoordinator();
    OpenControlServer();
    std::unique_ptr<Peer> station = StationPlayout();
    EXPECT_EQ(Status(*station), "STATUS -Number Splits : 0\r\nSTATUS -Number Slaves      : 0\r\nSTATUS.\r\n");
    EXPECT_EQ(Manager->StationPlayoutStatusText(), "-Number Splits : 0\r\n-Number Slaves      : 0\r\n");
}

TEST_F(cNetworkManagerStationTest, TheStatusTextOfEachSplit) {
    AddCart("A20", 20);
    WriteLog(1, {{kHalfPastTen, "A20"}, {kHalfPastTen, "A20"}});
    LoadSplits({"North", "South"});
    Splits->Split(2)->KVTServerName = "onair-south";
    Splits->Split(2)->KVTControlPort = 5001;
    OpenControlServer();
    std::unique_ptr<Peer> slave = ConnectPeer();
    const std::string north = Splits->Split(1)->CurrentLogFileName;
    const std::string south = Splits->Split(2)->CurrentLogFileName;
    ASSERT_FALSE(north.empty());
    ASSERT_FALSE(south.empty());
    EXPECT_EQ(Manager->StationPlayoutStatusText(), "-Number Splits : 2\r\n"
                                                   "-Split 1 - \r\n"
                                                   "-Service Name       : North\r\n"
                                                   "-Log File           : " +
                                                       north +
                                                       "\r\n"
                                                       "-\r\n"
                                                       "-Next Break  : 2 adverts\r\n"
                                                       "-Split 2 - \r\n"
                                                       "-Service Name       : South\r\n"
                                                       "-Log File           : Cannot Find " +
                                                       south +
                                                       "\r\n"
                                                       "-\r\n"
                                                       "-KVT Server         : onair-south\r\n"
                                                       "-KVT Server Port    : 5001\r\n"
                                                       "-\r\n"
                                                       "-Next Break  : 0 adverts\r\n"
                                                       "-Number Slaves      : 1\r\n");
}

TEST_F(cNetworkManagerStationTest, TheEndOfControlDumpsTheSlavesCuedGroupsBeforeOurOwn) {
    LoadSplits({"North"});
    OpenControlServer();
    std::unique_ptr<Peer> slave = ConnectPeer();
    std::unique_ptr<Peer> station = StationPlayout();
    ASSERT_TRUE(station->WaitFor("GRANT\r\n"));
    station->Socket.disconnectFromHost();
    ASSERT_TRUE(slave->WaitFor("CG DUMPALLCUED\r\n")) << slave->Received;
    ASSERT_TRUE(WaitUntil([&] { return CommLogHas("NetControl Ended: STUDIO, 127.0.0.1, 127.0.0.1"); }));
    const std::string log = Manager->CommLogText();
    const std::size_t ended = log.find("NetControl Ended: STUDIO, 127.0.0.1, 127.0.0.1");
    const std::size_t toSlaves = log.find("MsgOut:[T:All]:CG DUMPALLCUED", ended);
    const std::size_t ownDump = log.find("CG DUMPED ALLCUED", ended);
    ASSERT_NE(toSlaves, std::string::npos) << log;
    ASSERT_NE(ownDump, std::string::npos) << log;
    EXPECT_LT(toSlaves, ownDump);
}

TEST_F(cNetworkManagerStationTest, AClientFromAHostNotAllowedIsDenied) {
    StartCoordinator();
    Network.LumoraControlAllowedHosts = "192.0.2.1";
    OpenControlServer();
    auto station = std::make_unique<Peer>();
    ASSERT_TRUE(station->ConnectTo(Manager->lumNetControl().ListeningPort()));
    station->Write("HELLO STUDIO\r\nREQUEST\r\nMSG GET SPLITS COUNT\r\nSTATUS?\r\n");
    ASSERT_TRUE(WaitUntil([&] { return station->Received == "DENY\r\nDENY\r\nDENY\r\n"; }))
        << station->Received;
    EXPECT_TRUE(CommLogHas("NetControl Denied: STUDIO, 127.0.0.1, 127.0.0.1")) << Manager->CommLogText();
    EXPECT_FALSE(CommLogHas("NetControl Granted"));
    EXPECT_TRUE(ProcessedLines("[F:Lumora]").empty());
}

// The station playout's long questions are answered a slice a turn, as a peer's are; its LOG
// PLAY behind them is carried out in the turn it arrives, and the answers leave in the order
// of the lines.
TEST_F(cNetworkManagerStationTest, APlayBehindLongQuestionsTakesEffectAtOnce) {
    RecordingCommandTarget target;
    std::unique_ptr<Peer> station = StationPlayoutInControl(target);
    Manager->AnswerSlice = std::chrono::nanoseconds(0);

    std::string questions;
    std::string answers;
    for (int n = 1; n <= 4; ++n) {
        const std::string start = "2026-01-0" + std::to_string(n) + "T00:00:00Z";
        const std::string end = "2027-01-0" + std::to_string(n) + "T00:00:00Z";
        questions += "MSG GET LOG BLSRXML," + start + "," + end + "\r\n";
        SDate from = DateTimeHelper::ParseSD(start);
        SDate to = DateTimeHelper::ParseSD(end);
        answers += "MSG SET LOG BLSRXML," + Splits->GetBreakLengthsRangeXML(from, to) + "\r\n";
    }
    station->Write(questions + "MSG LOG PLAY 2026-12-14T10:30:00Z\r\nMSG GET SPLITS COUNT\r\n");
    ASSERT_TRUE(WaitUntil([&] { return !target.Calls.empty(); }));
    EXPECT_EQ(target.Calls, std::vector<std::string>{"BreakPlay 2026-12-14T10:30:00Z -1"});
    EXPECT_TRUE(Manager->AnswersPending()) << "the play waited for the answers before it";
    ASSERT_TRUE(station->WaitFor("MSG SET SPLITS COUNT,1\r\n")) << station->Received;
    EXPECT_EQ(station->Received, answers + "MSG SET SPLITS COUNT,1\r\n");
}

// The station playout points this system at a serial master it has no profile for: the warning
// is a notice, and the play behind it in the same arrival takes effect at once.
TEST_F(cNetworkManagerStationTest, AWarningItsCommandRaisesHoldsUpNeitherTheLinkNorThePlayBehindIt) {
    Network.AllowRemoteConfig = true;
    Network.SerialEnabled = false;
    RecordingCommandTarget target;
    std::unique_ptr<Peer> station = StationPlayoutInControl(target);
    ASSERT_FALSE(HasFailure());
    station->Write("MSG CFG SYS NM,3,5000\r\nMSG LOG PLAY 2026-12-14T10:30:00Z\r\nMSG GET SPLITS COUNT\r\n");
    ASSERT_TRUE(station->WaitFor("MSG SET SPLITS COUNT,1\r\n")) << station->Received;
    EXPECT_EQ(target.Calls, std::vector<std::string>{"BreakPlay 2026-12-14T10:30:00Z -1"});
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "An instruction has been recieved to connect to a Serial Master but no "
              "Serial Profile has been configured");
    EXPECT_FALSE(Messages.Messages[0].Modal);
    EXPECT_EQ(Network.MasterMode(), cNetworkControl::MasterStationPlayout);
}

} // namespace
