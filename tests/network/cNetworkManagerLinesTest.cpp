// The network manager's line layer against real sockets: how received text becomes lines
// for the interpreter, what is answered "+FAIL ", the reply words, and the buffer bound. The
// slave has not greeted, so the interpreter refuses its commands.
#include "NetworkManagerTest.h"

using namespace SocketTest;

namespace {

// The tests write raw text into a real slave socket and compare what comes out at several places:
// the lines logged as processed under the peer's tag, the bytes the peer gets back, and the comm
// log and trace. SetUp opens the listener before the peer connects, then clears what the peer
// received so that the welcome is not taken for an answer. Data arrives asynchronously, so each
// write is followed by a Sync or a wait before results are read.
class cNetworkManagerLinesTest : public NetworkManagerTest {
protected:
    void SetUp() override {
        NetworkManagerTest::SetUp();
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        Slave = ConnectPeer();
        Slave->Received.clear();
    }

    std::unique_ptr<Peer> Slave;
};

TEST_F(cNetworkManagerLinesTest, LineEndsAndBackspacesAsTheInterpreterAndThePeerSeeThem) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // A CR LF pair is one line end, but in LF CR the LF ends the line and the CR ends a second,
    // empty one. A backspace erases the character before it, so "LOGX\b PLAY" becomes "LOG PLAY";
    // straight after a line end it takes that away and the two halves join.
    const std::vector<Case> cases = {
        {"CR LF", "LOG PLAY\r\n", {"LOG PLAY"}},
        {"LF", "LOG PLAY\n", {"LOG PLAY"}},
        {"CR", "LOG PLAY\r", {"LOG PLAY"}},
        {"LF CR gives an extra empty line", "LOG PLAY\n\r", {"LOG PLAY", ""}},
        {"backspace", "LOGX\b PLAY\r\n", {"LOG PLAY"}},
        {"backspace after a line end joins", "LOG \r\n\bPLAY\r\n", {"LOG PLAY"}},
        {"several lines", "CG PLAY 1\r\nCG CUE 2\nLOG RECUE\r", {"CG PLAY 1", "CG CUE 2", "LOG RECUE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one connection and its log keeps growing, so only entries past this
        // count belong to the current case.
        const std::size_t before = ProcessedLines("[F:127.0.0.1]").size();
        Slave->Received.clear();
        Slave->Write(c.text);
        Sync(*Slave);
        const std::vector<std::string> processed = ProcessedLines("[F:127.0.0.1]");
        EXPECT_EQ(std::vector<std::string>(processed.begin() + static_cast<std::ptrdiff_t>(before),
                                           processed.end()),
                  c.lines);
        std::string answers;
        for (const std::string& line : c.lines) {
            // Every refused line, an empty one too, comes back with "+FAIL " and a blank.
            answers += "+FAIL " + line + "\r\n";
        }
        EXPECT_EQ(WithoutSyncs(Slave->Received), answers);
    }
    EXPECT_TRUE(CommLogHas("MsgOut:[T:127.0.0.1]:+FAIL LOG PLAY\r\n"));
    EXPECT_TRUE(CommLogHas("MsgOut:[T:127.0.0.1]:+FAIL \r\n"));
}

TEST_F(cNetworkManagerLinesTest, AnAcceptedLineIsNotAnswered) {
    // Acceptance needs this setting and the greeting below; without the greeting the same slave's
    // commands are refused.
    Network.RespondSlaveOtherCommands = true;
    Slave->Write("+Connected AppName=\"LumoraNet4\" Version=\"4.5.0\" GUID=\"{S1}\"\r\n");
    Sync(*Slave);
    // Clearing after the greeting leaves only what the command itself brings back.
    Slave->Received.clear();
    Slave->Write("CGR EDITED\r\n");
    Sync(*Slave);
    EXPECT_EQ(ProcessedLines("[F:127.0.0.1]"), std::vector<std::string>{"CGR EDITED"});
    EXPECT_EQ(WithoutSyncs(Slave->Received), "");
}

TEST_F(cNetworkManagerLinesTest, ALineSplitOverSeveralArrivalsIsHandledOnceWhenItsEndArrives) {
    Slave->Write("LOG PL");
    // Waiting until the piece shows up in the buffer keeps TCP from merging it with the next
    // write. The slave is entry 3 of the connection table.
    ASSERT_TRUE(WaitUntil([&] { return Manager->GetConnection(3).ReceiveBuffer.Pending() == "LOG PL"; }));
    Slave->Write("AY 2026-12-14");
    ASSERT_TRUE(WaitUntil(
        [&] { return Manager->GetConnection(3).ReceiveBuffer.Pending() == "LOG PLAY 2026-12-14"; }));
    EXPECT_TRUE(ProcessedLines("[F:127.0.0.1]").empty());
    // The CR LF itself cut in two ends one line, not an extra empty one.
    Slave->Write("T10:00:00Z\r");
    // The answer must come on the CR alone, before the LF is sent. The LF then arrives by itself
    // and has to be swallowed; otherwise an empty line and an extra "+FAIL " would appear below.
    ASSERT_TRUE(Slave->WaitFor("+FAIL LOG PLAY 2026-12-14T10:00:00Z\r\n"));
    Slave->Write("\nCG PLAY 1\r\n");
    Sync(*Slave);
    EXPECT_EQ(ProcessedLines("[F:127.0.0.1]"),
              (std::vector<std::string>{"LOG PLAY 2026-12-14T10:00:00Z", "CG PLAY 1"}));
    EXPECT_EQ(WithoutSyncs(Slave->Received), "+FAIL LOG PLAY 2026-12-14T10:00:00Z\r\n+FAIL CG PLAY 1\r\n");
}

TEST_F(cNetworkManagerLinesTest, AnEndlessLineIsDroppedByTheBoundAndTheConnectionGoesOn) {
    // 1,048,576 bytes without a line end, 16 times the bound of 65,536.
    const std::string mebibyte(1024 * 1024, 'x');
    Slave->Write(mebibyte);
    ASSERT_TRUE(WaitUntil([&] { return TracedContaining("longer than 65536 bytes were dropped"); }));
    // What waits for a line end never exceeds the bound.
    EXPECT_LE(Manager->GetConnection(3).ReceiveBuffer.Pending().size(), cLineFramer::MaxLineBytes);
    EXPECT_TRUE(
        TracedContaining("twCommRemote_DataArrival: 1 line(s) from [F:127.0.0.1] longer than 65536 bytes "
                         "were dropped"));
    // "xxx" is still the tail of the dropped line: its CR LF ends that line without passing it on
    // or answering it, and the next command is read normally.
    Slave->Write("xxx\r\nCG PLAY 1\r\n");
    Sync(*Slave);
    EXPECT_EQ(ProcessedLines("[F:127.0.0.1]"), std::vector<std::string>{"CG PLAY 1"});
    EXPECT_EQ(WithoutSyncs(Slave->Received), "+FAIL CG PLAY 1\r\n");
    EXPECT_EQ(Slave->Socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(cNetworkManagerLinesTest, ReplyWordsAreLoggedAndOnlyAFailWithACommandReachesTheInterpreter) {
    struct Case {
        std::string line;
        // The command passed on as a failure notification; empty: none.
        std::string notification;
    };
    // The words match in any letter case, and blanks around the command are trimmed: "+fail   CG
    // PLAY 2  " passes on "CG PLAY 2". "+FAILED" is taken as a whole word, so no "ED" is left in
    // front of the command.
    const std::vector<Case> cases = {
        {"+OK", ""},
        {"+SUCCESS", ""},
        {"+ok LOG PLAY", ""},
        {"+Success", ""},
        {"+FAIL LOG PLAY x", "LOG PLAY x"},
        {"+fail   CG PLAY 2  ", "CG PLAY 2"},
        {"+FAILED GET CG STATUS", "GET CG STATUS"},
        {"+FAIL", ""},
        {"+FAIL    ", ""},
    };
    // A notification the interpreter refuses is still not answered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::size_t before = ProcessedLines("[F:127.0.0.1](FAIL)").size();
        Slave->Received.clear();
        Slave->Write(c.line + "\r\n");
        Sync(*Slave);
        EXPECT_TRUE(CommLogHas("RecMsg:[F:127.0.0.1]:" + c.line + "\r\n"));
        // A reply is not answered; otherwise two peers running this code could send each other
        // failures without end.
        EXPECT_EQ(WithoutSyncs(Slave->Received), "");
        const std::vector<std::string> notifications = ProcessedLines("[F:127.0.0.1](FAIL)");
        if (c.notification.empty()) {
            EXPECT_EQ(notifications.size(), before);
            // The last two cases run after three notifications, so this also shows that the plain
            // tag does not pick up the "(FAIL)" entries.
            EXPECT_TRUE(ProcessedLines("[F:127.0.0.1]").empty());
            continue;
        }
        ASSERT_EQ(notifications.size(), before + 1);
        EXPECT_EQ(notifications.back(), c.notification);
    }
}

TEST_F(cNetworkManagerLinesTest, TheMasterLinkIsTaggedByItsIndexAndAnsweredOnIt) {
    Master master;
    ASSERT_TRUE(master.Listen());
    Network.SetMasterMode(cNetworkControl::MasterNetwork);
    Network.MasterAddress = "127.0.0.1:" + std::to_string(master.Port());
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    // This line ends the master link's opening text, so once it has arrived the link is ready for
    // commands.
    ASSERT_TRUE(WaitUntil([&] { return master.LastReceived().find("SET SYS NM,2") != std::string::npos; }));
    master.Write("LOG CUE 2026-12-14T10:00:00Z,1\r\n+OK\r\n");
    ASSERT_TRUE(WaitUntil([&] {
        return master.LastReceived().find("+FAIL LOG CUE 2026-12-14T10:00:00Z,1\r\n") != std::string::npos;
    }));
    // The master's commands are not obeyed here, so the line came back refused.
    EXPECT_EQ(ProcessedLines("[F:002]"), std::vector<std::string>{"LOG CUE 2026-12-14T10:00:00Z,1"});
    // Outgoing entries name the master by address and "(NM)", incoming ones by its index, 002.
    EXPECT_TRUE(CommLogHas("MsgOut:[T:" + Network.MasterAddress + "(NM)]:+FAIL LOG CUE"));
    EXPECT_TRUE(WaitUntil([&] { return CommLogHas("RecMsg:[F:002]:+OK\r\n"); }));
    // The slave heard nothing of it.
    EXPECT_EQ(Slave->Received.find("LOG CUE"), std::string::npos);
}

} // namespace
