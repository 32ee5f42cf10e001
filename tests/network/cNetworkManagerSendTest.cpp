// What the network manager sends for the coordinator: lines to the master by the master mode,
// the log's target texts, and the commands every connection gets.
#include "NetworkManagerTest.h"

using namespace SocketTest;

namespace {

// Adds no SetUp of its own, so each test decides when the coordinator starts; one case below needs
// it absent.
class cNetworkManagerSendTest : public NetworkManagerTest {};

TEST_F(cNetworkManagerSendTest, LinesToTheMasterFollowTheMasterMode) {
    struct Case {
        const char* name;
        int32_t mode;
        bool coordinator;
        bool loop;
        bool result;
        std::string logged; // "" nothing written to the communication log
    };
    // A true result does not prove that a line went out: with no master the call returns true and
    // logs nothing. The address set below has no port, so mode 2 has to log it with 6931 appended.
    // The first and last cases share mode 0 and differ only in the coordinator, which turns true
    // into false.
    const std::vector<Case> cases = {
        {"no master", 0, true, false, true, ""},
        {"station playout", 1, true, false, true, "MsgOut:[T:Lumora]:LOG EDITED\r\n"},
        {"network master configured without port", 2, true, false, true,
         "MsgOut:[T:192.0.2.10:6931(NM)]:LOG EDITED\r\n"},
        {"serial master", 3, true, false, false, ""},
        {"other mode", 9, true, false, false, ""},
        {"loop detected", 2, true, true, false, ""},
        {"before the coordinator exists", 0, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager for each case keeps one mode's links and loop flag out of the next.
        MakeManager();
        if (c.coordinator && Splits == nullptr) {
            StartCoordinator();
        }
        if (!c.coordinator) {
            Splits = nullptr;
        }
        Network.SetMasterMode(c.mode);
        Network.MasterAddress = "192.0.2.10";
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        Manager->LoopDetected = c.loop;
        // Taken after the sockets are initialised, so that whatever this logged is cut off and
        // only the send's own text is compared.
        const std::string before = Manager->CommLogText();
        EXPECT_EQ(Manager->SendMessageToMaster("LOG EDITED"), c.result);
        const std::string logged = Manager->CommLogText().substr(before.size());
        if (c.logged.empty()) {
            EXPECT_EQ(logged, "");
        } else {
            // Drops the entry's prefix up to its first space. Without a space, npos + 1 wraps to 0
            // and the whole text is compared.
            EXPECT_EQ(logged.substr(logged.find(' ') + 1), c.logged);
        }
    }
}

TEST_F(cNetworkManagerSendTest, CommandsForEveryConnectionAndStatusForAVersionFourMaster) {
    StartCoordinator();
    Master master;
    ASSERT_TRUE(master.Listen());
    Network.SetMasterMode(cNetworkControl::MasterNetwork);
    Network.MasterAddress = "127.0.0.1:" + std::to_string(master.Port());
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    // The link must be up before the commands are sent, as the master is expected to receive each
    // of them.
    ASSERT_TRUE(WaitUntil([&] { return master.LastReceived().find("SET SYS NM") != std::string::npos; }));
    auto slave = ConnectPeer();
    slave->Received.clear();

    const SDate breakDate{46370, 36000.0f}; // 14 December 2026 10:00 local, which is UTC
    Manager->SendKill();
    Manager->SendBreakReCue();
    Manager->SendCGDumpAll();
    Manager->SendBreakPlay(breakDate);
    Manager->SendBreakDump(breakDate);
    // With no current break the play names no date at all, rather than the zero date.
    Manager->SendBreakPlay(SDate{0, -1.0f});
    const std::string lines = "KILL\r\nLOG RECUE\r\nCG DUMPALL\r\nLOG PLAY 2026-12-14T10:00:00Z\r\n"
                              "LOG DUMP 2026-12-14T10:00:00Z\r\nLOG PLAY\r\n";
    EXPECT_TRUE(slave->WaitFor(lines));
    // The slave's text was cleared, so this also rules out extra lines; the master's still holds
    // its opening lines and is only searched.
    EXPECT_EQ(slave->Received, lines);
    EXPECT_TRUE(WaitUntil([&] { return master.LastReceived().find(lines) != std::string::npos; }));
    EXPECT_TRUE(CommLogHas("MsgOut:[T:All]:LOG PLAY 2026-12-14T10:00:00Z\r\n"));

    // Player status goes to the master whatever the loop state.
    Manager->LoopDetected = true;
    // This master never greets, so both calls send without a version 4 greeting having been seen.
    EXPECT_TRUE(Manager->SendLogPlayerStatusXMLToMaster());
    EXPECT_TRUE(Manager->SendCGPlayerStatusXMLToMaster(2));
    EXPECT_TRUE(WaitUntil([&] {
        return master.LastReceived().find("SET LOG PLAYERSTATUSXML," + Splits->GetLogPlayerStatusXML() +
                                          "\r\n" + "SET CG PLAYERSTATUSXML," +
                                          Splits->GetCGPlayerStatusXML(2) + "\r\n") != std::string::npos;
    })) << master.LastReceived();
    // The same flag does stop ordinary lines to the master.
    EXPECT_FALSE(Manager->SendMessageToMaster("LOG EDITED"));
}

} // namespace
