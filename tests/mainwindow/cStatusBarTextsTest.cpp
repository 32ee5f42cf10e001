// The status bar: the master panel's caption and colour for each master mode and link state
// (asking only the link the mode uses), the slaves and logging panels, the slave list, and
// that the widgets are told only what changed.
#include "MainWindowTest.h"

#include "foundation/cHeldRecords.h"
#include "network/cNetworkControl.h"
#include "platform/BackgroundWriter.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds the status bar texts over a fake network and a fake bar, without a main window. Tests set
// the master mode and serial settings through Control and the link states through Net, call
// Status, then read its texts or the Journal.
class cStatusBarTextsTest : public PlatformTest {
protected:
    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        auto networkControl = std::make_unique<cNetworkControl>();
        // The pointer is taken before ownership moves into the settings, and stays valid until
        // TearDown resets m_settings.
        Control = networkControl.get();
        m_settings = std::make_unique<cSettings>(std::move(networkControl));
        Settings = m_settings.get();
        m_splits = std::make_unique<cSplits>();
        Splits = m_splits.get();
        Status.Network = &Net;
        Status.View = &Bar;
        MessageService::SetBackend(&Messages);
    }
    // Undoes SetUp backwards. Each global is set to null before the object behind it is destroyed,
    // so nothing can reach a dying object through it, and the state is reset once more for the
    // next test.
    void TearDown() override {
        MessageService::SetBackend(nullptr);
        Splits = nullptr;
        m_splits.reset();
        Settings = nullptr;
        m_settings.reset();
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    // An identified slave at the index.
    void Slave(int32_t index, const std::string& host, int16_t slaves, int16_t splits) {
        NetworkPeer peer;
        peer.AppName = "Lumora Network";
        peer.Version = "4.5.0";
        peer.HostName = host;
        peer.ProtocolVersion = 4;
        peer.SlavesBehind = slaves;
        peer.SplitsBehind = splits;
        Net.Peers[index] = peer;
        // The count is the highest index in use, not the number of peers: after slaves at 4 and 6
        // it is 6, although 5 is free.
        Net.ConnectionCount = std::max<int16_t>(Net.ConnectionCount, static_cast<int16_t>(index));
    }

    // Both fakes are built with this one list, so it is declared before them and outlives them.
    // What the bar is told lands here in order, which lets a test check the sequence of updates.
    std::vector<std::string> Journal;
    FakeMainWindowNetwork Net{Journal};
    FakeStatusBar Bar{Journal};
    cStatusBarTexts Status;
    cNetworkControl* Control = nullptr;

private:
    std::unique_ptr<cSettings> m_settings;
    std::unique_ptr<cSplits> m_splits;
};

// Runs each master mode, and within the serial mode each kind of port, through its link states.
// Green means connected, yellow means trying or waiting, red means off, and the plain button face
// stands where no known link is configured.
TEST_F(cStatusBarTextsTest, TheMasterPanelTellsWhoTheMasterIsAndWhetherItsLinkIsUp) {
    constexpr uint32_t kFace = cStatusBarTexts::ButtonFace;
    // The colours hold red in the lowest byte and green in the next one: 255 is red, 255 * 256 =
    // 65280 is green, and their sum 65535 is yellow.
    constexpr uint32_t kGreen = 65280;
    constexpr uint32_t kYellow = 65535;
    constexpr uint32_t kRed = 255;
    struct Case {
        std::string name;
        int32_t mode;
        int32_t serialMode;
        bool serialEnabled;
        std::function<void(FakeMainWindowNetwork&)> links;
        std::string caption;
        uint32_t colour;
        std::string asked; // the one link the mode may ask, "" for none
    };
    const auto none = [](FakeMainWindowNetwork&) {};
    // Where two flags are set, the stronger one wins: a remote link both active and connected is
    // green, and so is a listener that still listens with one connection. In mode 3 the serial
    // mode picks the text: 0 the remote address, 1 the TCP port, 2 the Com port. A disabled serial
    // link shows no port at all.
    const std::vector<Case> cases = {
        {"nobody", 0, 0, true, none, " Master: (Not Configured)", kFace, ""},
        {"playout in control", 1, 0, false,
         [](FakeMainWindowNetwork& n) {
             n.State = 3;
             n.ClientName = "Studio A";
             n.ClientHost = "10.0.0.5";
         },
         " Master: Studio A on 10.0.0.5", kGreen, "NetControl"},
        {"playout listening", 1, 0, false, [](FakeMainWindowNetwork& n) { n.State = 1; },
         " Master: (No Lumora Connection)", kYellow, "NetControl"},
        {"playout off", 1, 0, false, none, " Master: (Off)", kRed, "NetControl"},
        {"network connected", 2, 0, true,
         [](FakeMainWindowNetwork& n) {
             n.RemoteConnected = true;
             n.RemoteActive = true;
         },
         " Master: Connected to hub.example", kGreen, "Remote"},
        {"network trying", 2, 0, true, [](FakeMainWindowNetwork& n) { n.RemoteActive = true; },
         " Master: Not connected to hub.example", kYellow, "Remote"},
        {"network off", 2, 0, true, none, " Master: (Off)", kRed, "Remote"},
        {"serial client up", 3, 0, true, [](FakeMainWindowNetwork& n) { n.SerialConnected = true; },
         " Master: Serial: 10.0.0.9:4001 ", kGreen, "Serial"},
        {"serial client down", 3, 0, true, none, " Master: Serial: 10.0.0.9:4001 ", kRed, "Serial"},
        {"serial listener connected", 3, 1, true,
         [](FakeMainWindowNetwork& n) {
             n.SerialConnections = 1;
             n.SerialListening = true;
         },
         " Master: Serial: TCP 5000 ", kGreen, "Serial"},
        {"serial listener waiting", 3, 1, true, [](FakeMainWindowNetwork& n) { n.SerialListening = true; },
         " Master: Serial: TCP 5000 ", kYellow, "Serial"},
        {"serial listener closed", 3, 1, true, none, " Master: Serial: TCP 5000 ", kRed, "Serial"},
        {"serial port open", 3, 2, true, [](FakeMainWindowNetwork& n) { n.SerialActive = true; },
         " Master: Serial: Com5000 ", kGreen, "Serial"},
        {"serial port closed", 3, 2, true, none, " Master: Serial: Com5000 ", kRed, "Serial"},
        {"serial disabled", 3, 1, false, none, " Master: ", kFace, ""},
        {"unknown serial mode", 3, 7, true, none, " Master:  ", kFace, ""},
        {"unknown master mode", 9, 0, true, none, " Master: ", kFace, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced in place, because Status holds the address of Net. The flags and the Asked list
        // of the last case go with the old value. Status itself is kept, so every case must
        // overwrite the caption and colour before it; "serial disabled", for one, has to turn the
        // red of a closed port back into the button face.
        Net = FakeMainWindowNetwork{Journal};
        c.links(Net);
        Control->SetMasterMode(c.mode);
        Control->MasterAddress = "hub.example";
        Control->SerialMode = c.serialMode;
        Control->SerialEnabled = c.serialEnabled;
        Control->SerialRemoteAddress = "10.0.0.9:4001";
        // One number serves both the listener and the port, hence "TCP 5000" and "Com5000" in the
        // cases.
        Control->SerialPortNumber = 5000;

        Status.UpdateNetMasterCaption();

        EXPECT_EQ(Status.MasterCaption(), c.caption);
        EXPECT_EQ(Status.MasterColour(), c.colour);
        // Asking the right link several times is allowed, asking another is not. Where asked is
        // empty, a single query of any link fails the case.
        for (const std::string& link : Net.Asked) {
            EXPECT_EQ(link, c.asked);
        }
    }
}

// Three updates in a row: the first tells the bar everything, the second finds nothing new and
// stays silent, the third tells the new values in the same order of colour, caption and slaves.
TEST_F(cStatusBarTextsTest, TheWidgetsAreToldOnlyWhatChanged) {
    Control->SetMasterMode(2);
    Control->MasterAddress = "hub.example";
    // Needed for the counts to appear; without it the slaves panel would only say that it is not
    // configured.
    Control->AllowSlaveConnections = true;
    Net.RemoteActive = true;

    Status.UpdateNetMasterCaption();
    EXPECT_THAT(Journal,
                ElementsAre("MasterColour 65535", "MasterCaption Master: Not connected to hub.example",
                            "netslaves Slaves: 0  (Splits: 0)"));

    // Emptied so that the next check sees the second update alone.
    Journal.clear();
    Status.UpdateNetMasterCaption();
    EXPECT_THAT(Journal, IsEmpty());

    Net.RemoteConnected = true;
    Net.Slaves = 3;
    Net.SplitsBehind = 5;
    // Differs from SplitsBehind on purpose: the panel must show 5, the splits behind the slaves,
    // and neither 4 nor the sum 9.
    Net.OwnSplits = 4;
    Status.UpdateNetMasterCaption();
    EXPECT_THAT(Journal, ElementsAre("MasterColour 65280", "MasterCaption Master: Connected to hub.example",
                                     "netslaves Slaves: 3  (Splits: 5)"));
}

// The refresh depends on the global Splits. With it null the call returns without touching a text
// or a widget, so the caption stays empty although mode 2 would otherwise give one.
TEST_F(cStatusBarTextsTest, BeforeTheCoordinatorExistsNothingIsRefreshed) {
    Splits = nullptr;
    Control->SetMasterMode(2);

    Status.UpdateNetMasterCaption();

    EXPECT_THAT(Journal, IsEmpty());
    EXPECT_EQ(Status.MasterCaption(), "");
}

// The setting decides before the counts do: two slaves and six splits are there, yet the text does
// not mention them.
TEST_F(cStatusBarTextsTest, WithoutSlaveConnectionsTheSlavesPanelSaysNotConfiguredWhateverIsConnected) {
    Control->AllowSlaveConnections = false;
    Net.Slaves = 2;
    Net.SplitsBehind = 6;

    Status.UpdateNetMasterCaption();

    EXPECT_EQ(Status.SlavesText(), "Slaves: (Not Configured)");
}

TEST_F(cStatusBarTextsTest, TheLoggingPanelIsEmptyWithoutTheLogFeature) {
    // The text the panel starts with, before any update has been asked for.
    EXPECT_EQ(Status.LoggingText(), "Logging OFF!");
    struct Case {
        bool feature;
        bool generate;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{{true, true, "Logging OK"},
                                           {true, false, "Logging OFF!"},
                                           {false, true, ""},
                                           {false, false, ""}}) {
        LogFeature = c.feature;
        Settings->GenerateLogFiles = c.generate;
        Status.UpdateLoggingCaption();
        EXPECT_EQ(Status.LoggingText(), c.text);
        // The last case repeats the empty text of the one before, so the entry read here may come
        // from either call. Reading only the last entry makes the check hold whether or not an
        // unchanged text is told again.
        EXPECT_EQ(Journal.back(), "logging " + c.text);
    }
}

// Records a full disk holds, and every other file written beside the playout thread that fails
// or does not answer, are shown on the main window's logging panel, whatever it said before,
// until they are written; its tip says what each said.
class LoggingPanelOutageTest : public MainWindowTest {
protected:
    // Both are globals that outlast a test: one points at the fixture's main window, the other at
    // a function that writes to the test's own list. They are cleared before the base class takes
    // the window down.
    void TearDown() override {
        MainWindowServices = nullptr;
        cHeldRecords::SetErrorSinkForTests(nullptr);
        MainWindowTest::TearDown();
    }
};

// Takes the panel through one outage after another: held records alone, records and a log
// together, recovery, then logs alone with the log feature off. After the first caption update the
// panel has to change by itself when a file fails or recovers; the test calls UpdateLoggingCaption
// again only after it changes LogFeature.
TEST_F(LoggingPanelOutageTest, EveryFileThatFailsShowsOnTheLoggingPanelUntilItIsWrittenAgain) {
    std::vector<std::string> errors;
    cHeldRecords::SetErrorSinkForTests([&](const std::string& line) { errors.push_back(line); });
    MainWindowServices = &Main;
    LogFeature = true;
    Settings->GenerateLogFiles = true;
    Main.UpdateLoggingCaption();
    EXPECT_EQ(Main.StatusBar.LoggingText(), "Logging OK");
    // One switch for all the fake writes below. It is atomic and shared because the write
    // functions keep their own copy and may run on a writer's thread.
    auto full = std::make_shared<std::atomic<bool>>(true);
    const auto append = [full] {
        // A failed write returns false and leaves its reason in errno, so errno is set before the
        // result is given.
        errno = ENOSPC;
        return !*full;
    };
    cHeldRecords records("the play log");
    records.Write("log.tsv", "a", append);
    // The writer names its trouble from this thread: the panel hears of it then.
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(Main.StatusBar.LoggingText(), "Logging FAILED! 1 record held");
    EXPECT_EQ(Journal.back(), "logging Logging FAILED! 1 record held");
    // The tip repeats the first reported line without its first 19 characters.
    EXPECT_EQ(Main.StatusBar.LoggingTip(), errors.at(0).substr(19));
    records.Write("log.tsv", "b", append);
    // No settling is needed here: the count rises within the Write call itself, since the file is
    // already known to fail.
    EXPECT_EQ(Main.StatusBar.LoggingText(), "Logging FAILED! 2 records held");

    // A log that fails as well: the records are told first, each file in the tip.
    BackgroundWriter log("trace log", [](const std::string&, bool) {});
    BackgroundWriter note("note of aired breaks", [](const std::string&, bool) {});
    // Another error than the one for the records, so the tip can be seen to give each file its own
    // reason; EIO is where "Input/output error" comes from.
    const auto failing = [full] {
        errno = EIO;
        return !*full;
    };
    log.Queue("trace.log", 1, failing);
    BackgroundWriter::SettleAllForTests();
    // The caption is unchanged by the second failure, as held records take precedence over failing
    // logs. Only the tip grows, by one line for the log.
    EXPECT_EQ(Main.StatusBar.LoggingText(), "Logging FAILED! 2 records held");
    EXPECT_EQ(Main.StatusBar.LoggingTip(),
              errors.at(0).substr(19) +
                  "\nThe trace log could not be written to 'trace.log': Input/output error; "
                  "what is to go in it is held in memory, in order, and written as soon "
                  "as it takes it");

    *full = false;
    // The switch has to be off before the retry, or the writes would fail again. The panel returns
    // to its normal text only when the records and the trace log have both been written.
    cHeldRecords::RetryAll();
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(Main.StatusBar.LoggingText(), "Logging OK");
    EXPECT_EQ(Main.StatusBar.LoggingTip(), "");
    // Two lines for the whole outage: the sink is not told again for each held record or each
    // attempt.
    EXPECT_EQ(errors.size(), 2u);

    // The logs alone, whatever the panel would say without them.
    *full = true;
    // With the feature off the panel is normally empty, so a failure must show over an empty text
    // too.
    LogFeature = false;
    Main.UpdateLoggingCaption();
    EXPECT_EQ(Main.StatusBar.LoggingText(), "");
    log.Queue("trace.log", 1, failing);
    BackgroundWriter::SettleAllForTests();
    // A single failing file is named, by the name its writer was given and not by its path. From
    // two on, the caption gives only their number, as the next check shows.
    EXPECT_EQ(Main.StatusBar.LoggingText(), "Logging FAILED! trace log");
    note.Queue("note.txt", 1, failing);
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(Main.StatusBar.LoggingText(), "Logging FAILED! 2 files");
    *full = false;
    // No records are held any more, so this time it is the writers that are told to try again.
    // Afterwards the panel is empty, not "Logging OK", because the feature is still off.
    BackgroundWriter::RetryAll();
    BackgroundWriter::SettleAllForTests();
    EXPECT_EQ(Main.StatusBar.LoggingText(), "");
}

// The list must pick the slaves out of the peers: the master link carries the same application
// name as they do, and the stranger has a host name, yet neither may appear or be counted.
TEST_F(cStatusBarTextsTest, TheSlaveListNamesEachIdentifiedSlaveWithWhatStandsBehindIt) {
    // Index 2 is the master link, 3 a peer that has not greeted, 4 and 6 slaves, 5 free.
    NetworkPeer master;
    master.AppName = "Lumora Network";
    master.HostName = "hub";
    Net.Peers[2] = master;
    NetworkPeer stranger;
    stranger.HostName = "10.0.0.66";
    stranger.AppName = "Unknown";
    Net.Peers[3] = stranger;
    Slave(4, "studio-b", 1, 3);
    Slave(6, "studio-c", 0, 2);

    // A click on another panel opens no box.
    Status.statusMain_PanelClick("logging");
    EXPECT_THAT(Messages.Messages, IsEmpty());

    Status.statusMain_PanelClick("netslaves");

    ASSERT_EQ(Messages.Messages.size(), 1u);
    const MessageService::Message& box = Messages.Messages[0];
    // The head counts the two slaves found, not the connection count of 6. They follow in index
    // order, each with its own numbers and a blank line after it; nothing is added up across
    // slaves.
    EXPECT_EQ(box.Text,
              "There are currently 2 Slaves connected:\n\n"
              "Slave: studio-b\n --> Lumora Network v4.5.0 (Number Slaves: 1, Total Number Splits:3)\n\n"
              "Slave: studio-c\n --> Lumora Network v4.5.0 (Number Slaves: 0, Total Number Splits:2)\n\n");
    EXPECT_EQ(box.Title, "Lumora Network ZE by Quillmarsh");
    EXPECT_EQ(box.IconKind, MessageService::Icon::Information);
    EXPECT_EQ(box.ButtonSet, MessageService::Buttons::OK);
}

// The application name alone does not make a slave: the only peer has it, but with protocol
// version 0.
TEST_F(cStatusBarTextsTest, WithoutSlavesTheListSaysSo) {
    NetworkPeer master;
    master.AppName = "Lumora Network";
    master.ProtocolVersion = 0;
    Net.Peers[2] = master;
    // Larger than the one peer present, so the search also passes indexes that hold nobody.
    Net.ConnectionCount = 4;

    Status.statusMain_PanelClick("netslaves");

    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "There are no Slaves currently connected.");
}

} // namespace
