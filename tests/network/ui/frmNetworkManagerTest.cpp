// The network manager window offscreen over the real manager and real sockets: closing only
// hides it while the links keep running, the log box at its bound, the loop banner, the layout
// at the smallest size, a settings change inside a socket event, and the test-command window.
#include "network/NetworkManagerTest.h"

#include "network/CommTestCounter.h"
#include "network/cSerialMasterLink.h"
#include "network/ui/cNetworkManagerLayout.h"
#include "network/ui/frmCommTest.h"
#include "network/ui/frmNetworkManager.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace SocketTest;

namespace {

class frmNetworkManagerTest : public NetworkManagerTest {
protected:
    void TearDown() override {
        Window.reset();
        NetworkManagerTest::TearDown();
    }
    void MakeWindow() { Window = std::make_unique<frmNetworkManager>(*Manager); }
    // The manager's log text as the box shows it.
    static QString Shown(const std::string& text) {
        QString shown = TextCodec::ToQString(text);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return shown;
    }
    QString LogBoxText() const { return Window->txtLog()->toPlainText(); }

    std::unique_ptr<frmNetworkManager> Window;
};

TEST_F(frmNetworkManagerTest, ClosingOnlyHidesItAndTheLinksAndTheLogGoOn) {
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    MakeWindow();
    Window->ShowFromMenu();
    ASSERT_TRUE(Window->isVisible());
    Manager->AddToCommLog("before the close");

    // The close is refused and the window only hidden.
    EXPECT_FALSE(Window->close());
    EXPECT_FALSE(Window->isVisible());
    // The slave port still takes a peer, whose greeting reaches the log of the hidden window.
    ASSERT_TRUE(Manager->twCommRemote().IsListening());
    std::unique_ptr<Peer> peer = ConnectPeer();
    peer->Write("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\" GUID=\"{1}\"\r\n");
    Sync(*peer);
    Manager->AddToCommLog("after the close");

    Window->ShowFromMenu();
    EXPECT_TRUE(Window->isVisible());
    const QString text = LogBoxText();
    EXPECT_TRUE(text.contains(QStringLiteral("before the close")));
    EXPECT_TRUE(text.contains(QStringLiteral("after the close")));
    EXPECT_TRUE(text.contains(QStringLiteral("+Connected AppName=")));
    EXPECT_EQ(text, Shown(Manager->CommLogText()));
    EXPECT_EQ(Manager->GetConnectionCount(), 3);
}

TEST_F(frmNetworkManagerTest, AWindowLoadedLaterShowsTheLogSoFarAndOpensNoLink) {
    Manager->AddToCommLog("kept from before");
    MakeWindow();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(LogBoxText(), Shown(Manager->CommLogText()));
    EXPECT_FALSE(Manager->twCommRemote().IsListening());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Lumora Network Manager"));
    EXPECT_TRUE(Window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The log runs while the operator works in a split window: a new line brings the window up
// but leaves the keyboard where it was, so the split window's shortcut keys keep working.
TEST_F(frmNetworkManagerTest, ALogLineRaisesTheWindowWithoutTakingTheKeyboard) {
    MakeWindow();
    Window->ShowFromMenu();
    QWidget split;
    split.show();
    split.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &split);

    Manager->AddToCommLog("a line while the split window has the keyboard");
    QApplication::processEvents();

    EXPECT_EQ(QApplication::activeWindow(), &split);
    EXPECT_TRUE(LogBoxText().contains(QStringLiteral("a line while the split window")));

    // Asked for from the menu, it takes the keyboard as before.
    Window->ShowFromMenu();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), Window.get());
}

TEST_F(frmNetworkManagerTest, TheLogBoxStaysBelowItsBoundAndShowsWhatTheManagerKeeps) {
    MakeWindow();
    Window->ShowFromMenu();
    const std::string filler(90, 'x');
    for (int i = 0; i < 1200; ++i) {
        Manager->AddToCommLog("line " + std::to_string(i) + " " + filler);
    }
    ASSERT_LT(Manager->CommLogText().size(), 50000u);
    ASSERT_GT(Manager->CommLogText().size(), 45000u);
    const QString text = LogBoxText();
    EXPECT_EQ(text, Shown(Manager->CommLogText()));
    EXPECT_TRUE(text.contains(QStringLiteral("line 1199 ")));
    EXPECT_FALSE(text.contains(QStringLiteral("line 0 ")));
}

TEST_F(frmNetworkManagerTest, TheLoopBannerFollowsTheLoopStateAndShowsTheWindow) {
    MakeWindow();
    EXPECT_FALSE(Window->pnlLoop()->isVisible());
    EXPECT_EQ(Window->pnlLoop()->text(), QStringLiteral("Network Disabled - Loop Detected!"));
    EXPECT_TRUE(Window->pnlLoop()->font().bold());

    Manager->ShowLoopPanel(true);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Window->pnlLoop()->isVisible());

    // The next initialisation of the links clears the loop and hides the banner.
    Manager->InitialiseNetworkSockets();
    EXPECT_FALSE(Window->pnlLoop()->isVisible());
    EXPECT_TRUE(Window->isVisible());
}

TEST(cNetworkManagerLayoutTest, TheLogBoxKeepsItsMarginsAndTheBannerItsCentre) {
    struct Case {
        int32_t width;
        int32_t height;
        TwipsRect log;
    };
    const std::vector<Case> cases = {
        {8655, 6705, {120, 855, 8415, 5730}},
        {4000, 4000, {120, 855, 3760, 3025}},
        {100, 100, {120, 855, 0, 0}},
    };
    for (const Case& c : cases) {
        const TwipsRect log = cNetworkManagerLayout::LogBox(c.width, c.height);
        EXPECT_EQ(log.Left, c.log.Left);
        EXPECT_EQ(log.Top, c.log.Top);
        EXPECT_EQ(log.Width, c.log.Width);
        EXPECT_EQ(log.Height, c.log.Height);
        const TwipsRect loop = cNetworkManagerLayout::LoopPanel(log);
        EXPECT_EQ(loop.Left, log.Left + (log.Width - 4515) / 2);
        EXPECT_EQ(loop.Top, log.Top + (log.Height - 1035) / 2);
    }
}

TEST_F(frmNetworkManagerTest, AtTheSmallestSizeTheLogBoxKeepsAPositiveSizeAndTheBannerIsCentred) {
    MakeWindow();
    Window->ShowFromMenu();
    Window->resize(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(Window->width(), Window->ToPixels(4000));
    EXPECT_EQ(Window->height(), Window->ToPixels(4000));
    const QRect log = Window->txtLog()->geometry();
    EXPECT_GT(log.width(), 0);
    EXPECT_GT(log.height(), 0);
    EXPECT_EQ(log.left(), Window->ToPixels(120));
    EXPECT_EQ(log.top(), Window->ToPixels(855));
    EXPECT_NEAR(Window->width() - log.right() - 1, Window->ToPixels(120), 1);
    EXPECT_NEAR(Window->height() - log.bottom() - 1, Window->ToPixels(120), 1);
    const QRect banner = Window->pnlLoop()->geometry();
    EXPECT_NEAR(banner.center().x(), log.center().x(), 1);
    EXPECT_NEAR(banner.center().y(), log.center().y(), 1);
}

TEST_F(frmNetworkManagerTest, NothingIsLaidOutWhileMinimisedAndRestoringLaysOutAgain) {
    MakeWindow();
    Window->ShowFromMenu();
    const QRect before = Window->txtLog()->geometry();
    Window->showMinimized();
    ASSERT_TRUE(Window->isMinimized());
    Window->resize(Window->ToPixels(10000), Window->ToPixels(8000));
    EXPECT_EQ(Window->txtLog()->geometry(), before);

    Window->ShowFromMenu();
    EXPECT_FALSE(Window->isMinimized());
    const QRect after = Window->txtLog()->geometry();
    EXPECT_EQ(after.width(), Window->width() - Window->ToPixels(240));
    EXPECT_NE(after, before);
    EXPECT_NEAR(Window->pnlLoop()->geometry().center().x(), after.center().x(), 1);
}

TEST_F(frmNetworkManagerTest, ASettingsChangeInsideASocketEventReopensEveryLink) {
    StartCoordinator();
    WriteSettingsIni("");
    ASSERT_TRUE(Network.ReadSettings("Studio"));
    Master first;
    Master second;
    ASSERT_TRUE(first.Listen());
    ASSERT_TRUE(second.Listen());
    Network.AllowSlaveConnections = true;
    Network.SlaveConnectionPort = 0;
    Network.MasterLumoraControlPort = 0;
    Network.AllowRemoteConfig = true;
    Network.SetMasterMode(cNetworkControl::MasterNetwork);
    Network.MasterAddress = "127.0.0.1:" + std::to_string(first.Port());
    // The second master is a preset, so choosing it applies the preset and announces it.
    Network.SetMasterHWBCDAddress(9, "127.0.0.1:" + std::to_string(second.Port()));
    Network.SetMasterHWBCDMode(9, cNetworkControl::MasterSerial);
    Network.SerialEnabled = true;
    ASSERT_TRUE(Network.WriteSettings("Studio"));
    int reopenings = 0;
    // As the program wires it: a changed configuration re-opens the links at once.
    Network.ConfigurationChanged = [this, &reopenings] {
        ++reopenings;
        Manager->InitialiseNetworkSockets();
    };
    MakeWindow();
    ASSERT_TRUE(Manager->InitialiseNetworkSockets());
    ASSERT_TRUE(WaitUntil([&] { return first.LastReceived().find("+Connected") != std::string::npos; }));
    std::unique_ptr<Peer> slave = ConnectPeer();

    // The master hands this system to a serial master reached over TCP, a preset: the links
    // are re-opened inside the master link's own data event.
    first.Write("CFG SYS NM,3,127.0.0.1:" + std::to_string(second.Port()) + "\r\n");
    ASSERT_TRUE(WaitUntil([&] { return !second.Sockets.empty(); }));
    EXPECT_EQ(reopenings, 1);
    EXPECT_EQ(Network.MasterMode(), cNetworkControl::MasterSerial);
    EXPECT_TRUE(Manager->twcommSerial().IsActive());
    EXPECT_FALSE(Manager->twCommRemote().IsActive());
    EXPECT_TRUE(WaitUntil([&] { return first.Last()->state() == QAbstractSocket::UnconnectedState; }));
    // The slave stayed connected and hears who the master is now.
    EXPECT_TRUE(slave->WaitFor("SET SYS NM,3,")) << slave->Received;
    EXPECT_TRUE(Manager->twCommRemote().IsListening());
    EXPECT_EQ(LogBoxText(), Shown(Manager->CommLogText()));
    Network.ConfigurationChanged = nullptr;
}

TEST_F(frmNetworkManagerTest, TheTestCommandWindowCountsUntilOKAndThenStartsAgain) {
    StartCoordinator();
    MakeWindow();
    frmCommTest* test = Window->CommTestWindow();
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(test->isVisible());
    EXPECT_EQ(test->windowTitle(), QStringLiteral("Test Command Recieved"));
    EXPECT_TRUE(test->cmdOK()->isDefault());
    EXPECT_FALSE(test->isModal());

    Manager->SerialMasterLink().PerformSerialCommand("TE");
    Manager->SerialMasterLink().PerformSerialCommand("TE");
    Manager->SerialMasterLink().PerformSerialCommand("TEST");
    EXPECT_TRUE(test->isVisible());
    EXPECT_EQ(test->lblTestCount()->text(), QStringLiteral("3"));

    test->cmdOK()->click();
    EXPECT_FALSE(test->isVisible());
    EXPECT_FALSE(Manager->SerialMasterLink().CommTest().Shown());
    EXPECT_EQ(test->lblTestCount()->text(), QStringLiteral("0"));

    Manager->SerialMasterLink().PerformSerialCommand("TE");
    EXPECT_TRUE(test->isVisible());
    EXPECT_EQ(test->lblTestCount()->text(), QStringLiteral("1"));
    // Escape presses OK as well.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(test, &escape);
    EXPECT_FALSE(test->isVisible());
    Manager->SerialMasterLink().PerformSerialCommand("TE");
    EXPECT_EQ(test->lblTestCount()->text(), QStringLiteral("1"));
}

} // namespace
