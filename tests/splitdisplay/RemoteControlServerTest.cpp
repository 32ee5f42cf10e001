// The remote-control server on a real listener: the greeting, the connection table and the
// panel, the first dispatch of each line, and who may connect and for how long.
#include "RemoteTest.h"

#include "platform/AppInfo.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RemoteControlServerTest : public RemoteTest {
protected:
    // What the interpreter was handed: "line|source".
    std::vector<std::string> Interpreted;
    bool InterpreterResult = false;

    void InstallInterpreter() {
        Server().CommandInterpreter = [this](const std::string& line, int32_t source) {
            Interpreted.push_back(line + "|" + std::to_string(source));
            return InterpreterResult;
        };
    }
};

TEST_F(RemoteControlServerTest, GreetsWithTheProgramNameAndVersion) {
    auto remote = Connect();
    const std::string version = std::to_string(AppInfo::VersionMajor()) + "." +
                                std::to_string(AppInfo::VersionMinor()) + "." +
                                std::to_string(AppInfo::VersionRevision());
    EXPECT_EQ(remote->Received,
              "+Connected AppName=\"" + AppInfo::ExeName() + "\" Version=\"" + version + "\"\r\n");
    ASSERT_EQ(Server().RemoteConnections.size(), 4u);
    EXPECT_EQ(Server().RemoteConnections[3].Address, "127.0.0.1");
    EXPECT_EQ(View.PanelText["remotestatus"], " 127.0.0.1 connected");
}

TEST_F(RemoteControlServerTest, AFreedReferenceIsTakenAgainAndThePanelCounts) {
    auto first = Connect();
    auto second = Connect();
    auto third = Connect();
    EXPECT_EQ(View.PanelText["remotestatus"], "3 remotes");
    ASSERT_EQ(Server().RemoteConnections.size(), 6u);

    first->Socket.disconnectFromHost();
    ASSERT_TRUE(SocketTest::WaitUntil([&] { return Server().RemoteConnections[3].Address.empty(); }));
    EXPECT_EQ(View.PanelText["remotestatus"], "2 remotes");

    auto again = Connect();
    EXPECT_EQ(Server().RemoteConnections[3].Address, "127.0.0.1");
    EXPECT_EQ(Server().RemoteConnections.size(), 6u);
    EXPECT_EQ(View.PanelText["remotestatus"], "3 remotes");
    // Reference 3 is the new remote's.
    Feed(3, "HELLO\r");
    EXPECT_THAT(Await(*again, 1, 1), ElementsAre("+Failed HELLO"));

    second->Socket.disconnectFromHost();
    third->Socket.disconnectFromHost();
    again->Socket.disconnectFromHost();
    EXPECT_TRUE(
        SocketTest::WaitUntil([&] { return View.PanelText["remotestatus"] == " Network listening"; }));
}

TEST_F(RemoteControlServerTest, ThePanelShowsTheListenersStatus) {
    Server().NetworkStatus("");
    EXPECT_EQ(View.PanelText["remotestatus"], " Network listening");
    EXPECT_EQ(Window->LastNetworkError, "");
    Server().NetworkStatus("Address already in use");
    EXPECT_EQ(View.PanelText["remotestatus"], " NetError: Address already in use");
    EXPECT_EQ(Window->LastNetworkError, "Address already in use");
}

TEST_F(RemoteControlServerTest, APanelClickListsTheRemotes) {
    Server().PanelClick("remotestatus");
    auto first = Connect();
    auto second = Connect();
    Server().PanelClick("remotestatus");
    Server().PanelClick("status");
    ASSERT_EQ(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[0].Text, "There are no Remotes currently connected");
    EXPECT_EQ(Messages.Messages[1].Text,
              "The following remotes are connected:\n\n\t127.0.0.1\n\t127.0.0.1\n");
    for (const MessageService::Message& message : Messages.Messages) {
        EXPECT_EQ(message.IconKind, MessageService::Icon::Information);
        EXPECT_EQ(message.ButtonSet, MessageService::Buttons::OK);
    }
}

TEST_F(RemoteControlServerTest, ADisconnectClearsTheRowButKeepsTheLastPositions) {
    auto remote = Connect();
    RemoteConnection& row = Server().RemoteConnections[3];
    ASSERT_EQ(row.LastPosition.size(), 6u);
    row.Version = "1.0.8";
    row.PlayerEventFormat = 2;
    row.PositionInterval = 5;
    row.SendVolumes = true;
    row.LogItemCount = 5;
    row.LogItemXMLCount = 7;
    row.DisplayFeed = true;
    row.LastPosition[2] = 12.5f;
    Feed(3, "PARTIAL LINE");

    remote->Socket.disconnectFromHost();
    ASSERT_TRUE(SocketTest::WaitUntil([&] { return Server().RemoteConnections[3].Address.empty(); }));
    const RemoteConnection& cleared = Server().RemoteConnections[3];
    EXPECT_EQ(cleared.Version, "");
    EXPECT_EQ(cleared.PlayerEventFormat, 0);
    EXPECT_EQ(cleared.PositionInterval, 0);
    EXPECT_FALSE(cleared.SendVolumes);
    EXPECT_EQ(cleared.LogItemCount, 0);
    EXPECT_EQ(cleared.LogItemXMLCount, 0);
    EXPECT_FALSE(cleared.DisplayFeed);
    EXPECT_EQ(cleared.ReceiveBuffer.Text(), "");
    ASSERT_EQ(cleared.LastPosition.size(), 6u);
    EXPECT_EQ(cleared.LastPosition[2], 12.5f);
}

TEST_F(RemoteControlServerTest, ClosingEveryConnectionLeavesNoSubscriptionToTheNextRemote) {
    auto remote = Connect();
    Server().RemoteConnections[3].PlayerEventFormat = 1;
    Server().RemoteConnections[3].DisplayFeed = true;
    // TCP control withdrawn: the listener closes every connection, reporting none.
    NetworkControl->AllowTCPControl = false;
    Window->UpdateSettings();
    EXPECT_TRUE(remote->WaitClosed());
    EXPECT_EQ(Server().RemoteConnections[3].Address, "");
    EXPECT_EQ(Server().RemoteConnections[3].PlayerEventFormat, 0);
    EXPECT_FALSE(Server().RemoteConnections[3].DisplayFeed);

    NetworkControl->AllowTCPControl = true;
    Window->UpdateSettings();
    auto next = Connect();
    EXPECT_EQ(Server().RemoteConnections[3].PlayerEventFormat, 0);
}

TEST_F(RemoteControlServerTest, InterpreterWordsGoToTheInterpreterInAnyCase) {
    InstallInterpreter();
    auto remote = Connect();
    Feed(3, "get time\rGET TIME\rCARTGROUP DUMPALL\rcg dumpall\rRequest x\rDIS CGR\rDisplay a\rLOG GO\r");
    EXPECT_THAT(Interpreted, ElementsAre("get time|3", "GET TIME|3", "CARTGROUP DUMPALL|3", "cg dumpall|3",
                                         "Request x|3", "DIS CGR|3", "Display a|3", "LOG GO|3"));
    // Refused commands are answered with the line as it came.
    EXPECT_THAT(Await(*remote, 1, 8),
                ElementsAre("+FAIL get time", "+FAIL GET TIME", "+FAIL CARTGROUP DUMPALL", "+FAIL cg dumpall",
                            "+FAIL Request x", "+FAIL DIS CGR", "+FAIL Display a", "+FAIL LOG GO"));

    // A command carried out is not answered here.
    InterpreterResult = true;
    Feed(3, "GET TIME\rHELLO\r");
    EXPECT_THAT(Await(*remote, 9, 1), ElementsAre("+Failed HELLO"));
}

TEST_F(RemoteControlServerTest, WithoutAnInterpreterEveryCommandFails) {
    Server().CommandInterpreter = nullptr;
    auto remote = Connect();
    Feed(3, "GET TIME\r");
    EXPECT_THAT(Await(*remote, 1, 1), ElementsAre("+FAIL GET TIME"));
}

TEST_F(RemoteControlServerTest, OtherWordsAndEmptyLinesFail) {
    InstallInterpreter();
    auto remote = Connect();
    Feed(3, "HELLO there\r\r");
    // A CR ending one data event and an LF starting the next make an empty line.
    Feed(3, "PING\r");
    Feed(3, "\nX\bGE\bET\r");
    // Backspace editing runs over the whole buffer, line ends included.
    Feed(3, "A\r\bB\r");
    EXPECT_THAT(Await(*remote, 1, 6), ElementsAre("+Failed HELLO there", "+Failed ", "+Failed PING",
                                                  "+Failed ", "+FAIL GET", "+Failed AB"));
    EXPECT_THAT(Interpreted, ElementsAre("GET|3"));
}

TEST_F(RemoteControlServerTest, ARecognisedRemoteVersionIsRecordedAndNeverAnswered) {
    auto remote = Connect();
    struct Case {
        const char* line;
        const char* version;
    };
    const Case cases[] = {
        {"+CONNECTED AppName=TALON1 Version=1.0.8", "1.0.8"},
        {"+CONNECTED AppName=\"TALON1\" Version=\"1.2.0\"", "1.2.0"},
        {"+connected appname=talon1 version=1.10.0", "1.10.0"},
        {"+CONNECTED AppName=TALON1 Version=1.0.7", ""},
        {"+CONNECTED AppName=TALON1 Version=2.0.8", ""},
        {"+CONNECTED AppName=TALON1 Version=1.0", ""},
        {"+CONNECTED AppName=OTHER Version=9.9.9", ""},
        {"+CONNECTED", ""},
    };
    for (const Case& c : cases) {
        Server().RemoteConnections[3].Version.clear();
        Feed(3, std::string(c.line) + "\r");
        EXPECT_EQ(Server().RemoteConnections[3].Version, c.version) << c.line;
    }
    // Nothing was answered: the next reply is the first line after the greeting.
    Feed(3, "PING\r");
    EXPECT_THAT(Await(*remote, 1, 1), ElementsAre("+Failed PING"));
}

TEST_F(RemoteControlServerTest, NothingIsSentToReferencesThatHoldNoRemote) {
    auto remote = Connect();
    for (const int32_t destination : {0, 1, 2, -1}) {
        Server().SendMessageToRemote("NOT FOR ANYONE", destination);
    }
    Server().SendMessageToRemote("FOR THREE", 3);
    EXPECT_THAT(Await(*remote, 1, 1), ElementsAre("FOR THREE"));
}

TEST_F(RemoteControlServerTest, PeerTextInTraceLinesHasItsControlBytesWrittenOut) {
    EXPECT_EQ(RemoteControlServer::TraceText("A\x1B[2J\tB\x7F"
                                             "C"),
              "A{1B}[2J{09}B{7F}C");
    GeneralHelper::SetDebugLevel(10);
    auto remote = Connect();
    Feed(3, "EVIL\x1B"
            "X\r");
    EXPECT_THAT(Await(*remote, 1, 1), ElementsAre("+Failed EVIL\x1B"
                                                  "X"));
    EXPECT_TRUE(Traced("Split 1 Start SendMessageToRemote +Failed EVIL{1B}X,3"));
}

// ---- Who may connect ----

TEST_F(RemoteControlServerTest, AHostOutsideTheAllowedHostsIsClosedBeforeTheGreeting) {
    NetworkControl->SplitConnAllowedHosts = "10.0.0.0/8,::2";
    View.PanelText["remotestatus"] = "before";
    RemoteClient remote;
    remote.Socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(Port()));
    EXPECT_TRUE(SocketTest::WaitUntil([&] { return Traced("Split 1 remote refused: 127.0.0.1"); }));
    EXPECT_TRUE(remote.WaitClosed());
    EXPECT_EQ(remote.Received, "");
    EXPECT_EQ(View.PanelText["remotestatus"], "before");
    EXPECT_EQ(Server().RemoteConnections.size(), 1u);
    EXPECT_TRUE(Traced("Split 1 remote refused: 127.0.0.1"));
    EXPECT_EQ(Window->RemoteListener().ConnectionCount(), 0);

    // The range that holds it lets it in.
    NetworkControl->SplitConnAllowedHosts = "127.0.0.0/8";
    auto allowed = Connect();
    EXPECT_EQ(Server().RemoteConnections[3].Address, "127.0.0.1");
}

TEST_F(RemoteControlServerTest, TheSeventeenthRemoteIsRefused) {
    std::vector<std::unique_ptr<RemoteClient>> remotes;
    for (int32_t n = 0; n < RemoteControlServer::MaxConnections; ++n) {
        remotes.push_back(Connect());
    }
    EXPECT_EQ(View.PanelText["remotestatus"], "16 remotes");
    RemoteClient extra;
    extra.Socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(Port()));
    EXPECT_TRUE(SocketTest::WaitUntil([&] { return Traced("Split 1 remote refused: 127.0.0.1"); }));
    EXPECT_TRUE(extra.WaitClosed());
    EXPECT_EQ(extra.Received, "");
    EXPECT_TRUE(Traced("Split 1 remote refused: 127.0.0.1"));
    EXPECT_EQ(View.PanelText["remotestatus"], "16 remotes");
    EXPECT_EQ(Server().RemoteConnections.size(), 19u);
    EXPECT_EQ(Window->RemoteListener().ConnectionCount(), 16);

    // One leaves: the next may come.
    remotes.front()->Socket.disconnectFromHost();
    ASSERT_TRUE(SocketTest::WaitUntil([&] { return Window->RemoteListener().ConnectionCount() == 15; }));
    auto next = Connect();
    EXPECT_EQ(next->Lines().size(), 1u);
}

TEST_F(RemoteControlServerTest, EightKilobytesWithoutALineEndCloseTheConnection) {
    auto remote = Connect();
    // Just below the bound, then ended: an ordinary (long) line.
    remote->Write(std::string(RemoteLineBuffer::MaxBytes - 1, 'x') + "\r");
    EXPECT_TRUE(remote->WaitForLines(2));
    EXPECT_EQ(remote->Last(), "+Failed " + std::string(RemoteLineBuffer::MaxBytes - 1, 'x'));

    remote->Write(std::string(RemoteLineBuffer::MaxBytes, 'y'));
    EXPECT_TRUE(remote->WaitClosed());
    EXPECT_EQ(remote->Lines().size(), 2u);
    EXPECT_EQ(Server().RemoteConnections[3].Address, "");
    EXPECT_EQ(Server().RemoteConnections[3].ReceiveBuffer.Text(), "");
    EXPECT_TRUE(Traced("Split 1 remote 127.0.0.1 closed: 8192 bytes without a line end dropped"));
}

// A remote that plays a group and closes at once: the play waits (as the button highlight does)
// while the close is handled, two hundred times over, and the window still takes remotes.
TEST_F(RemoteControlServerTest, ARemoteThatPlaysAGroupAndLeavesAtOnce) {
    SetNowLocal(2026, 12, 14, 10, 0, 0);
    uComm3& listener = Window->RemoteListener();
    int plays = 0;
    Server().CommandInterpreter = [&](const std::string& line, int32_t) {
        if (line == "CG PLAY 7") {
            ++plays;
            EXPECT_TRUE(SocketTest::WaitInHandler([&] { return listener.ConnectionCount() == 0; }));
        }
        return true;
    };
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(SocketTest::SendAndLeave(Port(), "CG PLAY 7\r\n"));
        ASSERT_TRUE(SocketTest::WaitUntil([&] {
            return plays == round + 1 && listener.ConnectionCount() == 0;
        })) << "round "
            << round;
    }
    auto remote = Connect();
    EXPECT_EQ(remote->Received.rfind("+Connected ", 0), 0u) << remote->Received;
}

// A split released while its window stands: the window lets go of it and of its remotes, one
// subscribed to the player feed, before the players stop, so the players' events of the
// release reach none of them and the window holds nothing that went (the sanitizer build
// reads a use after free when the window is closed later).
TEST_F(RemoteControlServerTest, TheWindowOfAReleasedSplitLetsItsRemotesGoFirst) {
    SetNowLocal(2026, 12, 14, 10, 0, 0);
    auto remote = Connect();
    remote->Write("REQUEST PLAYEREVENTS 1\r\n");
    ASSERT_TRUE(remote->WaitFor("SET PLAYER POSITIONVOLUME,5,"));
    ASSERT_TRUE(SplitAt(1).BreakCueSD(SDate{kDay, 11 * 3600}, true, false));
    ASSERT_TRUE(SplitAt(1).BreakPlay(false));
    // Every line of the cue and the play has arrived: what comes later came with the release.
    ASSERT_TRUE(remote->WaitFor("SET PLAYER POSITIONVOLUME,1,5,00:00:00.00,00:00:30.00,100%\r\n"));
    QCoreApplication::processEvents();

    // Released while the window stands, as when the window is closed after its split or not
    // at all.
    const std::size_t lines = remote->Lines().size();
    Settings->SetNumberSplits(0);
    ASSERT_TRUE(Coordinator().LoadProfile(kProfile, Settings));
    ASSERT_EQ(Coordinator().Split(1), nullptr);
    EXPECT_EQ(Window->Split(), nullptr) << "the window lets go of the split that went";
    EXPECT_TRUE(remote->WaitClosed());
    EXPECT_EQ(remote->Lines().size(), lines);
    Window.reset();
}
