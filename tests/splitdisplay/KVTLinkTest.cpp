// The content-server link against a fake content server on 127.0.0.1: the greeting, the panel
// through every state, control switching the reconcile logging, the current items sent on
// request, the server's other messages passed to the master and logged, and reconnecting.
#include "SplitDisplayTest.h"

#include "platform/SystemInfoHelper.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

LogItemPtr MakeItem(const std::string& title, const std::string& reference) {
    auto item = std::make_shared<LogItem>();
    item->SetTitle(title);
    item->SetHDReference(reference);
    item->SetAudioLength(30.5f);
    return item;
}

} // namespace

class KVTLinkTest : public SplitDisplayTest {
protected:
    // Three splits without logs; split 3's window links to the fake server as port 1.
    void SetUp() override {
        SplitDisplayTest::SetUp();
        ConfigureSplits(3);
        LoadProfile();
        // The split's own now-playing items stay out of the list; only the coordinator's count.
        NetworkControl->ShowAdvertsNow = false;
        ASSERT_TRUE(Server.Listen(0));
        SplitAt(3).KVTServerName = "127.0.0.1";
        SplitAt(3).KVTControlPort = 1;
        Controller =
            std::make_unique<SplitDisplayController>(View, BaseFor(3), Server.Server.serverPort() - 1);
    }
    void TearDown() override {
        Controller.reset();
        SplitDisplayTest::TearDown();
    }

    // Binds split 3 and waits until the link has greeted and asked for control.
    void Link() {
        Controller->SetSplit(&SplitAt(3));
        ASSERT_TRUE(Server.WaitFor("REQUEST\r\n"));
        ASSERT_TRUE(WaitUntil([&] { return Controller->KVTClientState() == 3; }));
    }
    bool WaitForState(int32_t state) {
        return WaitUntil([&] { return Controller->KVTClientState() == state; });
    }
    bool WaitForCommLog(std::size_t count) {
        return WaitUntil([&] { return Network.CommLog.size() >= count; });
    }

    FakeContentServer Server;
    std::unique_ptr<SplitDisplayController> Controller;
};

TEST_F(KVTLinkTest, PortIs6900PlusTheControlPort) {
    EXPECT_EQ(KVTLink::DefaultPortBase, 6900);
    // The link connects to the base plus the control port: with the base put below the fake
    // server's free port by the control port, the server is reached.
    const int32_t serverPort = Server.Server.serverPort();
    for (const int16_t controlPort : {int16_t{1}, int16_t{20}}) {
        SplitAt(1).KVTServerName = "127.0.0.1";
        SplitAt(1).KVTControlPort = controlPort;
        const int connections = Server.Connections;
        KVTLink link(View, serverPort - controlPort);
        link.SetSplit(&SplitAt(1));
        link.ConnectToKVT();
        EXPECT_TRUE(WaitUntil([&] { return Server.Connections == connections + 1; })) << controlPort;
    }
}

TEST_F(KVTLinkTest, NoServerConfiguredShowsNotConfiguredAndNeverConnects) {
    SplitAt(3).KVTServerName = "";
    Controller->SetSplit(&SplitAt(3));
    EXPECT_EQ(View.PanelText["kvtcontrol"], " KVT: Not configured");
    EXPECT_EQ(View.PanelColour["kvtcontrol"], ISplitDisplayView::ButtonFaceColour);
    Settle();
    EXPECT_EQ(Server.Connections, 0);
    EXPECT_EQ(Controller->KVTClientState(), 0);
    // The same caption again is not set again.
    const std::size_t calls = View.Calls.size();
    Controller->Link().UpdateKVTStatus();
    EXPECT_EQ(View.Calls.size(), calls);
}

TEST_F(KVTLinkTest, GreetsWithTheComputersNameAndShowsEveryState) {
    Link();
    EXPECT_EQ(Server.Received, "HELLO LumNet." + SystemInfoHelper::ComputerName() + "\r\nREQUEST\r\n");
    Server.Write("GRANT\r\n");
    ASSERT_TRUE(WaitForState(4));
    Server.Socket->abort();
    ASSERT_TRUE(WaitForState(0));

    std::vector<std::string> panel;
    for (const std::string& call : View.Calls) {
        if (call.find("kvtcontrol") != std::string::npos) {
            panel.push_back(call);
        }
    }
    const std::string server = "127.0.0.1";
    EXPECT_THAT(panel, ElementsAre("Colour kvtcontrol 65535", "Text kvtcontrol  KVT: Connecting to " + server,
                                   "Text kvtcontrol  KVT: Connected to " + server,
                                   "Text kvtcontrol  KVT: Requesting " + server, "Colour kvtcontrol 65280",
                                   "Text kvtcontrol  KVT: Controlling " + server, "Colour kvtcontrol 255",
                                   "Text kvtcontrol  KVT: Disconnected from " + server));
}

TEST_F(KVTLinkTest, ControlSwitchesReconcileLoggingWhenTheSettingsAskForIt) {
    Settings->LogWhenController = true;
    Settings->GenerateLogFiles = false;
    Link();
    Server.Write("GRANT\r\n");
    ASSERT_TRUE(WaitForState(4));
    EXPECT_TRUE(Settings->GenerateLogFiles);
    EXPECT_THAT(MainWindow.Calls, ElementsAre("UpdateLoggingCaption"));

    Server.Write("REVOKE\r\n");
    ASSERT_TRUE(WaitForState(2));
    EXPECT_FALSE(Settings->GenerateLogFiles);
    EXPECT_THAT(MainWindow.Calls, ElementsAre("UpdateLoggingCaption", "UpdateLoggingCaption"));
    EXPECT_EQ(View.PanelText["kvtcontrol"], " KVT: Connected to 127.0.0.1");
}

TEST_F(KVTLinkTest, WithoutLogWhenControllerControlChangesOnlyThePanel) {
    Settings->LogWhenController = false;
    Settings->GenerateLogFiles = true;
    Link();
    Server.Write("GRANT\r\n");
    ASSERT_TRUE(WaitForState(4));
    EXPECT_EQ(View.PanelText["kvtcontrol"], " KVT: Controlling 127.0.0.1");
    Server.Write("REVOKE\r\n");
    ASSERT_TRUE(WaitForState(2));
    EXPECT_TRUE(Settings->GenerateLogFiles);
    EXPECT_THAT(MainWindow.Calls, IsEmpty());
}

TEST_F(KVTLinkTest, GetInformationIsAnsweredWithTheCurrentItems) {
    Link();
    // An empty list.
    Server.Write("MSG get_information\r\n");
    ASSERT_TRUE(Server.WaitFor("MSG SET LOG CURRENTITEMS,\r\n"));

    const ItemListPtr& list = Coordinator().GetCurrentKVTItems();
    const LogItemPtr plain = MakeItem("Plain", "100");
    const LogItemPtr withMedia = MakeItem("Media", "200");
    auto media = std::make_shared<HDItem>();
    media->SetFileLength(60);
    media->SetIntroEnd(12.5f);
    media->SetEndType(2);
    withMedia->SetHDItem(media);
    list->Add(plain);
    list->Add(withMedia);
    Server.Received.clear();
    Server.Write("MSG GET_INFORMATION a b\r\n");
    const std::string expected = "MSG SET LOG CURRENTITEMS," + plain->ToText(0) + "," + withMedia->ToText(0) +
                                 " HDInEn=12.5 HDEnType=2\r\n";
    ASSERT_TRUE(Server.WaitFor(expected));
    EXPECT_EQ(Server.Received, expected);
    // Neither request goes to the master, both are logged.
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(Network.CommLog,
                ElementsAre("MsgIN:[KVT003]:get_information", "MsgIN:[KVT003]:GET_INFORMATION a b"));

    // The split's current item changing sends the list too.
    Server.Received.clear();
    Controller->CurrentBreakItemChanged();
    ASSERT_TRUE(Server.WaitFor(expected));
}

TEST_F(KVTLinkTest, OtherMessagesReachTheMasterUnchangedAndAreLogged) {
    Link();
    // One line in two segments, then two lines in one segment, then an empty message.
    Server.Write("MSG SET STATUS,On ");
    Settle(50);
    Server.Write("Air\r\nMSG LOG PLAY 2026-12-14T11:00:00Z\r\nMSG KILL\nMSG \r\n");
    ASSERT_TRUE(WaitForCommLog(4));
    EXPECT_THAT(Network.CommLog, ElementsAre("MsgIN:[KVT003]:SET STATUS,On Air",
                                             "MsgIN:[KVT003]:LOG PLAY 2026-12-14T11:00:00Z",
                                             "MsgIN:[KVT003]:KILL", "MsgIN:[KVT003]:"));
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster SET STATUS,On Air",
                                           "ToMaster LOG PLAY 2026-12-14T11:00:00Z", "ToMaster KILL"));
    EXPECT_TRUE(Traced("KVTMSG:SET STATUS,On Air"));
    EXPECT_TRUE(Traced("KVTMSG:"));
}

TEST_F(KVTLinkTest, AMessageThatIsNotOneLineIsLoggedButNotForwarded) {
    Link();
    Server.Write(std::string("MSG LOG DUMP\0KILL\r\nMSG a\x1b"
                             "b\r\n",
                             28));
    ASSERT_TRUE(WaitForCommLog(2));
    EXPECT_THAT(Network.CommLog,
                ElementsAre(std::string("MsgIN:[KVT003]:LOG DUMP\0KILL", 28), "MsgIN:[KVT003]:a\x1b"
                                                                              "b"));
    // Only the one-line message went on; the trace shows the control bytes escaped.
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster a\x1b"
                                           "b"));
    EXPECT_TRUE(Traced("KVTMSG:LOG DUMP{00}KILL"));
    EXPECT_TRUE(Traced("KVTMSG:a{1B}b"));

    // Directly, as the client would never deliver it: line breaks and overlong text.
    Network.Calls.clear();
    Controller->Link().OnMessageReceived("LOG DUMP\r\nKILL");
    Controller->Link().OnMessageReceived(std::string(KVTLink::MaxForwardedBytes + 1, 'x'));
    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_TRUE(Traced("KVTMSG:LOG DUMP{0D}{0A}KILL"));
}

TEST_F(KVTLinkTest, ALostLinkIsOpenedAgainAfterTheReconnectDelay) {
    Link();
    Server.Socket->abort();
    ASSERT_TRUE(WaitForState(0));
    EXPECT_EQ(View.PanelText["kvtcontrol"], " KVT: Disconnected from 127.0.0.1");
    EXPECT_EQ(View.PanelColour["kvtcontrol"], 255);
    ASSERT_TRUE(Controller->Link().Client().ReconnectPending());
    Controller->Link().Client().FireReconnectTimer();
    ASSERT_TRUE(WaitUntil([&] { return Server.Connections == 2; }));
    ASSERT_TRUE(WaitForState(3));
    EXPECT_TRUE(Server.WaitFor("REQUEST\r\n"));
}

TEST_F(KVTLinkTest, TheCoordinatorSendsThroughTheLinkInControl) {
    SplitDisplays[3] = Controller.get();
    Link();
    Server.Write("GRANT\r\n");
    ASSERT_TRUE(WaitForState(4));
    Server.Received.clear();
    Coordinator().SendToKVT("SET TITLE,x\x1b");
    ASSERT_TRUE(Server.WaitFor("MSG SET TITLE,x\x1b\r\n"));
    EXPECT_TRUE(Traced("Split 3-KVTSEND:SET TITLE,x{1B}"));
}
