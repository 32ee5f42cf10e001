// The split window's logic on real splits: the listener's port and its opening and closing by
// the settings, the gating of UpdateSettings, the future-log check, the cue timer, the split's
// events and the window's lifecycle.
#include "SplitDisplayTest.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs a real SplitDisplayController against the fixture's RecordingView and checks what the
// window was told and what the controller reports. A test first sets the features, settings and
// split state, then calls SetSplit, which already applies them. It goes on by changing one
// condition and calling UpdateSettings, SettingsChanged, Tick or one of the split's events.
// View.Calls grows from the start of the test, so a test that asks what one step did clears it
// first. Connections advance only while the event loop runs, so their results are awaited with
// WaitUntil, whereas the listener's own opening and closing is read directly.
class SplitDisplayControllerTest : public SplitDisplayTest {
protected:
    // Three splits; split 1 has a log for today with one break of cart "100" at 11:00.
    void SetUp() override {
        SplitDisplayTest::SetUp();
        // The splits and the cart come before the log that refers to them, and the profile is
        // loaded last so that it is read with all of them in place.
        ConfigureSplits(3);
        AddCart("100", "Advert", 30);
        WriteLog(1, kDay, Line(11 * 3600, "100", "Advert"));
        LoadProfile();
    }

    // A peer of the remote listener.
    bool ConnectRemote(QTcpSocket& socket, int32_t port) {
        // connectToHost only starts the connection. ConnectedState tells of this end alone: the
        // controller may not have accepted the peer yet, so tests that need it accepted also wait
        // for ConnectionCount or the panel text.
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        return WaitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
};

TEST_F(SplitDisplayControllerTest, TheListenerPortIs6950PlusTheSplitNumber) {
    // The second case needs a split 12, which the three splits of SetUp do not offer.
    ConfigureSplits(12);
    LoadProfile();
    struct Case {
        int16_t split;
        int32_t port;
    };
    for (const Case& c : {Case{1, 6951}, Case{12, 6962}}) {
        // No port base is passed, so this is the one test of the default base: 6950 + 1 = 6951 and
        // 6950 + 12 = 6962. The other tests pass a base of their own to stay clear of ports in
        // use.
        SplitDisplayController controller(View);
        controller.SetSplit(&SplitAt(c.split));
        EXPECT_EQ(controller.RemoteListener().Port, c.port) << c.split;
        // TCP control is off: nothing listens.
        EXPECT_FALSE(controller.RemoteListener().IsListening());
        EXPECT_EQ(controller.LastNetworkError, "");
    }
}

TEST_F(SplitDisplayControllerTest, AppliesTheSettingsToTheTilesTimerAndListener) {
    NetworkControl->AllowTCPControl = true;
    // BaseFor subtracts the split number from a free port, and the controller adds it again. With
    // port 50000 free the base is 49999, and split 1 listens on 50000.
    const int32_t base = BaseFor(1);
    SplitDisplayController controller(View, base, BaseFor(1));
    SplitAt(1).SplitName = "North";
    controller.SetSplit(&SplitAt(1));

    EXPECT_TRUE(View.Called("SplitName North"));
    EXPECT_TRUE(View.Called("LogParts shown"));
    EXPECT_EQ(View.LogPlayerSplit, &SplitAt(1));
    for (int16_t tile = 1; tile <= 4; ++tile) {
        // The tiles are one behind the players: tile 1 shows player 2 and tile 4 shows player 5.
        // Player 1 goes to no group tile.
        EXPECT_EQ(View.GroupPlayers[tile], SplitAt(1).Players()->Item(tile + 1)) << tile;
        EXPECT_TRUE(View.GroupVisible[tile]);
    }
    EXPECT_TRUE(controller.TimerEnabled());
    EXPECT_TRUE(View.TimerOn);
    EXPECT_EQ(controller.EventPlayers(), SplitAt(1).Players());
    EXPECT_TRUE(controller.RemoteListener().IsListening());
    EXPECT_EQ(controller.RemoteListener().ListeningPort(), base + 1);
    // No content server configured.
    EXPECT_EQ(View.PanelText["kvtcontrol"], " KVT: Not configured");

    // Split groups off: the tiles get their players but stay hidden.
    SplitGroupsFeature = false;
    controller.UpdateSettings();
    EXPECT_FALSE(View.GroupVisible[1]);
    EXPECT_FALSE(View.GroupVisible[4]);
}

TEST_F(SplitDisplayControllerTest, ThePanelSaysNetworkListeningWhileTheListenerIsOpenWithNoRemote) {
    NetworkControl->AllowTCPControl = true;
    const int32_t base = BaseFor(1);
    SplitDisplayController controller(View, base);
    controller.SetSplit(&SplitAt(1));
    ASSERT_TRUE(controller.RemoteListener().IsListening());
    EXPECT_EQ(View.PanelText["remotestatus"], " Network listening");

    QTcpSocket remote;
    ASSERT_TRUE(ConnectRemote(remote, base + 1));
    // The panel changes only once the listener has accepted the peer in the event loop, which can
    // be later than the peer's own ConnectedState.
    ASSERT_TRUE(WaitUntil([&] { return View.PanelText["remotestatus"] == " 127.0.0.1 connected"; }));
    remote.disconnectFromHost();
    EXPECT_TRUE(WaitUntil([&] { return View.PanelText["remotestatus"] == " Network listening"; }));

    // Control switched off: nothing listens any more.
    NetworkControl->AllowTCPControl = false;
    // No waiting here: the listener is closed and the panel rewritten before UpdateSettings
    // returns.
    controller.UpdateSettings();
    EXPECT_FALSE(controller.RemoteListener().IsListening());
    EXPECT_EQ(View.PanelText["remotestatus"], "No Remote");
}

TEST_F(SplitDisplayControllerTest, ARestartWithControlStillAllowedKeepsTheRemotes) {
    NetworkControl->AllowTCPControl = true;
    const int32_t base = BaseFor(1);
    SplitDisplayController controller(View, base);
    controller.SetSplit(&SplitAt(1));
    QTcpSocket remote;
    ASSERT_TRUE(ConnectRemote(remote, base + 1));
    // The remote must be accepted before the settings are applied again, or the test would cover a
    // connection still waiting, which is the case of the next test.
    ASSERT_TRUE(WaitUntil([&] { return controller.RemoteListener().ConnectionCount() == 1; }));

    controller.UpdateSettings();
    // The remote learns of a closed connection only through socket events. Without this pause its
    // state could still read as connected although the listener had dropped it.
    Settle();
    EXPECT_TRUE(controller.RemoteListener().IsListening());
    EXPECT_EQ(controller.RemoteListener().ConnectionCount(), 1);
    EXPECT_EQ(remote.state(), QAbstractSocket::ConnectedState);
}

TEST_F(SplitDisplayControllerTest, ARemoteWaitingToBeAcceptedIsNotLostWhenTheSettingsAreAppliedAgain) {
    NetworkControl->AllowTCPControl = true;
    const int32_t base = BaseFor(1);
    SplitDisplayController controller(View, base);
    controller.SetSplit(&SplitAt(1));
    // The connection is made by the system and waits to be accepted; no event is handled
    // before the settings are applied again.
    QTcpSocket remote;
    remote.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(base + 1));
    // Connected without the event loop running; within the limit on the test's own time.
    WaitLimit connecting(5.0);
    // Ends when the socket is connected, when it is no longer connecting or when the limit is
    // over. The assertion below tells these apart.
    while (!remote.waitForConnected(100) && remote.state() == QAbstractSocket::ConnectingState &&
           !connecting.Over()) {
    }
    ASSERT_EQ(remote.state(), QAbstractSocket::ConnectedState);
    controller.UpdateSettings();

    // Only now does the event loop run and the waiting connection get accepted. Had UpdateSettings
    // closed and reopened the listener, that connection would have gone with the old one and the
    // count would stay at 0.
    EXPECT_TRUE(WaitUntil([&] { return controller.RemoteListener().ConnectionCount() == 1; }));
    EXPECT_EQ(remote.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(controller.LastNetworkError, "");
}

TEST_F(SplitDisplayControllerTest, ControlSwitchedOffClosesListenerAndRemotesAtOnceEvenMidBreak) {
    NetworkControl->AllowTCPControl = true;
    const int32_t base = BaseFor(1);
    SplitDisplayController controller(View, base);
    controller.SetSplit(&SplitAt(1));
    QTcpSocket remote;
    ASSERT_TRUE(ConnectRemote(remote, base + 1));
    ASSERT_TRUE(WaitUntil([&] { return controller.RemoteListener().ConnectionCount() == 1; }));

    Coordinator().SetLogRunning(true);
    NetworkControl->AllowTCPControl = false;
    // Drops the calls made by SetSplit, so the check for an empty list below covers the settings
    // event alone.
    View.Calls.clear();
    controller.SettingsChanged();
    EXPECT_FALSE(controller.RemoteListener().IsListening());
    EXPECT_EQ(controller.RemoteListener().ConnectionCount(), 0);
    // The controller's side is closed at once, but the remote's socket notices it only when its
    // events are handled.
    EXPECT_TRUE(WaitUntil([&] { return remote.state() == QAbstractSocket::UnconnectedState; }));
    // Nothing else changed during the break.
    EXPECT_THAT(View.Calls, IsEmpty());

    Coordinator().SetLogRunning(false);
    // With the break over the settings are applied in full. Control is still not allowed, so the
    // listener must stay closed, and the late connection shows that the port is really free of it.
    controller.SettingsChanged();
    EXPECT_FALSE(controller.RemoteListener().IsListening());
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(base + 1));
    EXPECT_FALSE(late.waitForConnected(1000));
}

TEST_F(SplitDisplayControllerTest, NothingChangesWhileTheLogRunsTheLogPlayerIsBusyOrTheLogIsCopied) {
    NetworkControl->AllowTCPControl = true;
    const int32_t base = BaseFor(1);
    SplitDisplayController controller(View, base);

    Coordinator().SetLogRunning(true);
    controller.SetSplit(&SplitAt(1));
    EXPECT_THAT(View.Calls, IsEmpty());
    EXPECT_FALSE(controller.TimerEnabled());
    EXPECT_FALSE(controller.RemoteListener().IsListening());
    // A running log stops the update before the players are bound, unlike the log copy below,
    // which stops it only after that step.
    EXPECT_EQ(controller.EventPlayers(), nullptr);
    Coordinator().SetLogRunning(false);

    SplitAt(1).LogCopyInProgress = true;
    controller.UpdateSettings();
    EXPECT_THAT(View.Calls, IsEmpty());
    EXPECT_FALSE(controller.RemoteListener().IsListening());
    // The players are rebound before that test.
    EXPECT_EQ(controller.EventPlayers(), SplitAt(1).Players());
    SplitAt(1).LogCopyInProgress = false;

    // The next settings event applies everything.
    controller.SettingsChanged();
    EXPECT_TRUE(controller.TimerEnabled());
    EXPECT_TRUE(controller.RemoteListener().IsListening());
}

TEST_F(SplitDisplayControllerTest, ASplitWithoutPlayersNeverGetsItsTilesTimerOrListener) {
    NetworkControl->AllowTCPControl = true;
    SplitAt(2).TerminateAudio();
    // Makes sure the split really has no players; otherwise the empty call list below would prove
    // nothing.
    ASSERT_EQ(SplitAt(2).LogStatus(), 0);
    SplitDisplayController controller(View, BaseFor(2));
    controller.SetSplit(&SplitAt(2));
    EXPECT_THAT(View.Calls, IsEmpty());
    EXPECT_FALSE(controller.TimerEnabled());
    EXPECT_FALSE(controller.RemoteListener().IsListening());
    EXPECT_FALSE(controller.CheckForFutureLogFiles());
}

TEST_F(SplitDisplayControllerTest, APortInUseIsShownAsNetErrorOnActivation) {
    NetworkControl->AllowTCPControl = true;
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::Any, 0));
    // Aims split 1 at the occupied port: with the occupant on 50000 the base is 49999, and 49999 +
    // 1 is 50000 again.
    SplitDisplayController controller(View, occupant.serverPort() - 1);
    controller.SetSplit(&SplitAt(1));
    EXPECT_FALSE(controller.RemoteListener().IsListening());
    ASSERT_NE(controller.LastNetworkError, "");
    // Uses count because operator[] would add an empty entry for the panel. The failed listen is
    // only remembered here; Activate is what shows it.
    EXPECT_EQ(View.PanelText.count("remotestatus"), 0u);

    controller.Activate();
    EXPECT_EQ(View.PanelText["remotestatus"], " NetError: " + controller.LastNetworkError);

    // Once the port is free the next restart clears the error.
    occupant.close();
    controller.UpdateSettings();
    EXPECT_TRUE(controller.RemoteListener().IsListening());
    EXPECT_EQ(controller.LastNetworkError, "");
}

TEST_F(SplitDisplayControllerTest, SettingsChangedDuringABreakOnlySetsTheDisplayBreakTime) {
    SplitDisplayController controller(View, BaseFor(1));
    controller.SetSplit(&SplitAt(1));
    EXPECT_EQ(controller.DisplayBreakTime, -1);
    View.Calls.clear();

    Coordinator().SetLogRunning(true);
    SplitAt(1).SplitName = "Renamed";
    controller.SettingsChanged();
    // The time comes from the break in split 1's log, 11 * 3600 = 39600 seconds after midnight. It
    // is taken because the value was still -1, meaning not set.
    EXPECT_EQ(controller.DisplayBreakTime, 11 * 3600);
    EXPECT_THAT(View.Calls, IsEmpty());

    // A time already set stays.
    controller.DisplayBreakTime = 7200;
    // 7200 differs from the break's 39600, so overwriting it would show. The name changed during
    // the break reaches the window only with this second event.
    Coordinator().SetLogRunning(false);
    controller.SettingsChanged();
    EXPECT_EQ(controller.DisplayBreakTime, 7200);
    EXPECT_TRUE(View.Called("SplitName Renamed"));
}

TEST_F(SplitDisplayControllerTest, FutureLogCheck) {
    SplitDisplayController controller(View, BaseFor(1));
    controller.SetSplit(&SplitAt(1));

    WarnDays(0);
    View.PanelText.clear();
    EXPECT_FALSE(controller.CheckForFutureLogFiles());
    EXPECT_EQ(View.PanelText["status"], "Not checking logs");
    EXPECT_EQ(View.PanelColour["status"], 0x00FF00);
    EXPECT_TRUE(Traced("CheckForFutureLogFiles"));

    WarnDays(2);
    // The check starts with the day after kDay, so two days give kDay + 1 and kDay + 2. True means
    // that the logs were checked, not that some are missing: it is also returned below when all
    // are there.
    EXPECT_TRUE(controller.CheckForFutureLogFiles());
    EXPECT_EQ(View.PanelText["status"], "No logs for : 15/12/2026, 16/12/2026");
    EXPECT_EQ(View.PanelColour["status"], 0x0000FF);

    // A scheduler's file alone counts, and so does a working copy alone.
    WriteFile(SourceLog(1, kDay + 1), Line(3600, "100"));
    EXPECT_TRUE(controller.CheckForFutureLogFiles());
    EXPECT_EQ(View.PanelText["status"], "No logs for : 16/12/2026");
    WriteFile(WorkingLog(1, kDay + 2), Line(3600, "100"));
    EXPECT_TRUE(controller.CheckForFutureLogFiles());
    EXPECT_EQ(View.PanelText["status"], "All Logs available");
    EXPECT_EQ(View.PanelColour["status"], 0x00FF00);

    // Three days asked for: only the third is missing.
    WarnDays(3);
    EXPECT_TRUE(controller.CheckForFutureLogFiles());
    EXPECT_EQ(View.PanelText["status"], "No logs for : 17/12/2026");
}

TEST_F(SplitDisplayControllerTest, WithTheLogFeatureOffTheLogPartsAreHiddenAndNothingIsChecked) {
    LogFeature = false;
    // Days are asked for, so the false result below comes from the feature being off and not from
    // a week table of zeros. That other case writes a status text, while this one leaves the panel
    // alone.
    WarnDays(2);
    SplitDisplayController controller(View, BaseFor(1));
    controller.SetSplit(&SplitAt(1));
    EXPECT_FALSE(View.LogPartsShown);
    EXPECT_FALSE(controller.TimerEnabled());
    EXPECT_FALSE(View.Called("Timer on"));
    // Even a tick that came would cue nothing.
    Settings->CueLogItemsImmediately = true;
    controller.Tick();
    EXPECT_EQ(SplitAt(1).LogStatus(), 18);
    EXPECT_EQ(View.LogPlayerSplit, nullptr);
    EXPECT_FALSE(controller.CheckForFutureLogFiles());
    EXPECT_EQ(View.PanelText.count("status"), 0u);
}

TEST_F(SplitDisplayControllerTest, TheTimerCuesOnlyWhenAskedWithItemsIntoAClosedPlayer) {
    SplitDisplayController controller(View, BaseFor(1));
    controller.SetSplit(&SplitAt(1));
    // Both conditions for cueing hold from here on, so the first tick is held back by the setting
    // alone. A cue shows as the status going from 18 to 11.
    ASSERT_EQ(SplitAt(1).LogStatus(), 18);
    ASSERT_GE(SplitAt(1).CurrentBreak()->Count(), 1);

    Settings->CueLogItemsImmediately = false;
    controller.Tick();
    EXPECT_EQ(SplitAt(1).LogStatus(), 18);

    Settings->CueLogItemsImmediately = true;
    controller.Tick();
    EXPECT_EQ(SplitAt(1).LogStatus(), 11);

    // A split without a current break item is left alone.
    SplitDisplayController second(View, BaseFor(2));
    // The setting is still on and the player's status is the same 18, so only the empty break
    // keeps this tick from cueing.
    second.SetSplit(&SplitAt(2));
    ASSERT_EQ(SplitAt(2).CurrentBreak()->Count(), 0);
    second.Tick();
    EXPECT_EQ(SplitAt(2).LogStatus(), 18);
}

TEST_F(SplitDisplayControllerTest, TheSplitsEventsReachTheWindow) {
    SplitDisplayController controller(View, BaseFor(1));
    std::vector<int32_t> sent;
    controller.SendCurrentLogItemInformation = [&](int32_t destination) { sent.push_back(destination); };
    controller.SetSplit(&SplitAt(1));
    View.Calls.clear();

    controller.CurrentBreakChanged();
    EXPECT_THAT(sent, ElementsAre(0));
    SplitAt(1).SetBreakInProgress = true;
    controller.CurrentBreakChanged();
    // Still the one entry from before: while SetBreakInProgress is set, the event sends nothing.
    EXPECT_THAT(sent, ElementsAre(0));
    SplitAt(1).SetBreakInProgress = false;

    bool jump = true;
    controller.UpdateDisplay(jump);
    int16_t progress = 40;
    controller.ImportingLogFileStart();
    controller.ImportingLogFileProgress(progress);
    controller.ImportingLogFileFinish();
    EXPECT_TRUE(View.Called("RedrawLog 1"));
    // The import's end checks the logs again: a copy that failed or worked again changes it.
    const std::vector<std::string> tail(View.Calls.end() - 5, View.Calls.end());
    // The last two calls come from ImportingLogFileFinish. 65280 is 0x00FF00, the colour
    // FutureLogCheck expects with the same text.
    EXPECT_THAT(tail, ElementsAre("ImportProgress shown", "ImportProgress 40", "ImportProgress hidden",
                                  "Text status Not checking logs", "Colour status 65280"));
}

TEST_F(SplitDisplayControllerTest, UnloadClosesListenerAndLinkAndUnbinds) {
    NetworkControl->AllowTCPControl = true;
    const int32_t base = BaseFor(1);
    FakeContentServer server;
    ASSERT_TRUE(server.Listen(0));
    SplitAt(1).KVTServerName = "127.0.0.1";
    SplitAt(1).KVTControlPort = 1;
    // The link's port is its base plus KVTControlPort, here 1, so the server's port less 1 leads
    // to the fake server. The remote listener has its own base.
    SplitDisplayController linked(View, base, server.Server.serverPort() - 1);
    linked.SetSplit(&SplitAt(1));
    // Link and listener must both be up before Unload, or finding them closed afterwards would say
    // nothing.
    ASSERT_TRUE(WaitUntil([&] { return linked.KVTClientState() == 3; }));
    ASSERT_TRUE(linked.RemoteListener().IsListening());

    linked.Unload();
    EXPECT_FALSE(linked.RemoteListener().IsListening());
    EXPECT_EQ(linked.KVTClientState(), 0);
    // A reconnect left pending would bring the link back after the window is gone.
    EXPECT_FALSE(linked.Link().Client().ReconnectPending());
    EXPECT_FALSE(linked.TimerEnabled());
    EXPECT_FALSE(View.TimerOn);
    EXPECT_EQ(linked.Split(), nullptr);
    EXPECT_EQ(linked.EventPlayers(), nullptr);
    // Unbound: the split's events no longer reach it, and the KVT operations do nothing.
    EXPECT_FALSE(linked.SendCurrentInfoToKVT());
    // TCP control is still allowed, so only the missing split keeps this call from opening the
    // listener again.
    linked.UpdateSettings();
    EXPECT_FALSE(linked.RemoteListener().IsListening());
}
