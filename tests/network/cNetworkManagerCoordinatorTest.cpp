// The network manager wired to the real coordinator: a master on 127.0.0.1 plays a break on
// this system over the socket and hears the coordinator's reports on its link, as text lines
// or, for a version 4 master, as status documents.
#include "NetworkManagerTest.h"

#include "foundation/INetworkServices.h"
#include "foundation/cAiredBreaks.h"
#include "network/cSplitsCommandTarget.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"

#include "support/fakes/FakeNetworkControl.h"

#include <sndfile.h>

#include <cstdio>

using namespace SocketTest;

namespace {

class cNetworkManagerCoordinatorTest : public NetworkManagerTest {
protected:
    static constexpr int32_t kDay = 46370; // 14 December 2026; local time is UTC

    void SetUp() override {
        NetworkManagerTest::SetUp();
        MediaDatabase = std::make_shared<MediaLibrary>(Path("Media"));
        WriteFile("Media/.keep", "");
        m_settings = std::make_unique<cSettings>(std::make_unique<FakeNetworkControl>());
        Settings = m_settings.get();
        StoreNullAudioProfile();
        m_splits = std::make_unique<cSplits>();
        Splits = m_splits.get();
        NetworkServices = Manager.get();
        Network.RespondMasterPlayCommands = true;
        Network.RespondMasterOtherCommands = true;
    }
    void TearDown() override {
        NetworkServices = nullptr;
        Splits = nullptr;
        m_splits.reset();
        Settings = nullptr;
        m_settings.reset();
        MediaDatabase.reset();
        NetworkManagerTest::TearDown();
    }

    // One split whose log of the day (the test day unless named) holds a break of one cart with
    // that much audio at the time of day (10:00 unless named).
    void LoadOneSplitProfile(double cartSeconds, int32_t day = kDay, float breakSeconds = 36000) {
        Settings->SetNumberSplits(1);
        WriteFile(kToolFolder + "/Split1.ini",
                  "[General]\r\nSplitName=Split 1\r\n[LogFiles]\r\nSourceDirectory=" + Path("src1") +
                      "\r\nDestinationDirectory=" + Path("work1") +
                      "\r\nExtension=log\r\nReconcileExtension=rec\r\nDateFormat=yymmdd\r\nPrefix=AD\r\n");
        WriteFile("work1/.keep", "");
        WriteFile("Media/100.ini", "[Item]\r\nTitle=Advert\r\n");
        WriteCartAudio("Media/100.wav", cartSeconds);
        int32_t year = 0, month = 0, dayOfMonth = 0;
        DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
        char name[32];
        std::snprintf(name, sizeof name, "src1/AD%02d%02d%02d.log", year % 100, month, dayOfMonth);
        WriteFile(name, AdvertLog_FN::MakeLogLineAtTime(breakSeconds, "", "100", "Advert", "REF",
                                                        static_cast<float>(cartSeconds), false, "", 0) +
                            "\r\n");
        ASSERT_TRUE(m_splits->LoadProfile("Studio", Settings));
        ASSERT_TRUE(m_splits->OpenLogFileByDate(day));
        cSplit* split = m_splits->Split(1);
        ASSERT_NE(split, nullptr);
        ASSERT_TRUE(split->HasLogItems());
        split->BreakCueSD(split->GetCurrentBreakDate(), true, false);
    }

    // This system following a master listening on 127.0.0.1; the master greets under the name.
    void ConnectToMaster(const std::string& masterName) {
        ASSERT_TRUE(TheMaster.Listen());
        Network.SetMasterMode(cNetworkControl::MasterNetwork);
        Network.MasterAddress = "127.0.0.1:" + std::to_string(TheMaster.Port());
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        ASSERT_TRUE(
            WaitUntil([&] { return TheMaster.LastReceived().find("SET SYS NM,2") != std::string::npos; }));
        TheMaster.Write("+Connected AppName=\"" + masterName + "\" Version=\"4.5.0\" GUID=\"{M}\"\r\n");
        ASSERT_TRUE(WaitUntil([&] { return CommLogHas("RecMsg:[F:002]:+Connected"); }));
    }

    // Moves the manual clock on, ticking the players, and lets the socket events run.
    void PlayFor(double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.1) {
            Clock::Advance(0.1);
            cSplit* split = m_splits->Split(1);
            const PlayersPtr players = split != nullptr ? split->Players() : nullptr;
            if (players) {
                players->Tick();
            }
        }
        QCoreApplication::processEvents();
    }

    bool MasterHears(const std::string& text) {
        return WaitUntil([&] { return TheMaster.LastReceived().find(text) != std::string::npos; });
    }

    Master TheMaster;

private:
    void WriteCartAudio(const std::string& relative, double seconds) {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(Path(relative).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        const auto frames = static_cast<sf_count_t>(seconds * 8000);
        std::vector<short> samples(static_cast<std::size_t>(frames), 1000);
        sf_writef_short(file, samples.data(), frames);
        sf_close(file);
    }
    static void StoreNullAudioProfile() {
        using IniRegistryHelper::Hive;
        const std::string key = "SOFTWARE\\Tarnwell\\AudioSettings\\Profiles\\Default\\Players";
        for (int32_t n = 1; n <= 5; ++n) {
            const std::string player = "Player" + std::to_string(n);
            IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, player + "Output", "null");
            IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, player + "Volume", 100);
        }
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers", 5);
    }

    std::unique_ptr<cSettings> m_settings;
    std::unique_ptr<cSplits> m_splits;
};

// The master points this system at a serial master it has no profile for and plays the break in
// the same arrival: the warning stands as a notice while the break plays and the link answers.
TEST_F(cNetworkManagerCoordinatorTest, AWarningTheMastersLineRaisesHoldsUpNeitherItsLinkNorItsPlay) {
    LoadOneSplitProfile(12.0);
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), 0));
    Network.AllowRemoteConfig = true;
    Network.SerialEnabled = false;
    ConnectToMaster("LumoraNet4");

    TheMaster.Write("CFG SYS NM,3,5000\r\nLOG PLAY 2026-12-14T10:00:00Z\r\nGET SPLITS COUNT\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Splits->LogRunning(); }));
    ASSERT_TRUE(MasterHears("SET SPLITS COUNT,1\r\n"));
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(
        Messages.Messages[0].Text.rfind("An instruction has been recieved to connect to a Serial Master", 0),
        0u);
    EXPECT_FALSE(Messages.Messages[0].Modal);
    EXPECT_EQ(Network.MasterMode(), cNetworkControl::MasterNetwork);
}

TEST_F(cNetworkManagerCoordinatorTest, ATextMasterPlaysABreakAndHearsItsProgressAsLines) {
    LoadOneSplitProfile(12.0);
    ConnectToMaster("LumoraNet4");
    ASSERT_FALSE(Manager->MasterUsesXML());

    TheMaster.Write("LOG PLAY 2026-12-14T10:00:00Z\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Splits->LogRunning(); }));
    PlayFor(4.0);
    ASSERT_TRUE(MasterHears("LOG PLAYENDING 2026-12-14T10:00:00Z,"));
    PlayFor(10.0);
    ASSERT_TRUE(MasterHears("LOG PLAYCOMPLETE 2026-12-14T10:00:00Z\r\n"));

    // The reports in order, each a whole line; the accepted command itself was not answered.
    const std::string received = TheMaster.LastReceived();
    const std::size_t ending = received.find("LOG PLAYENDING 2026-12-14T10:00:00Z,");
    const std::size_t played = received.find("LOG PLAYED 2026-12-14T10:00:00Z\r\n");
    const std::size_t complete = received.find("LOG PLAYCOMPLETE 2026-12-14T10:00:00Z\r\n");
    ASSERT_NE(played, std::string::npos) << received;
    EXPECT_LT(ending, played);
    EXPECT_LT(played, complete);
    EXPECT_EQ(received.find("+FAIL"), std::string::npos) << received;
    EXPECT_TRUE(
        CommLogHas("MsgOut:[T:" + Network.MasterAddress + "(NM)]:LOG PLAYED 2026-12-14T10:00:00Z\r\n"));
}

// 25 October 2026, when the clocks go back: the break at 01:30 local falls in the hour that
// happens twice. A master's play names one of its two instants with its zone: the break's
// reports and the answer to the master's question name that instant, in either pass, whether
// the play cues the break or finds it cued already (by its local time).
TEST_F(cNetworkManagerCoordinatorTest, InTheRepeatedHourAPlaysReportsNameTheInstantTheMasterNamed) {
    SetNowLocal(2026, 10, 25, 1, 10, 0);
    LoadOneSplitProfile(6.0, DateTimeHelper::DayFromYMD(2026, 10, 25), 5400);
    ConnectToMaster("LumoraNet4");
    for (const int pass : {1, 2}) {
        SetNowLocal(2026, 10, 25, 1, 10, 0);
        Clock::Advance(3600 * (pass - 1));
        for (const std::string instant : {"2026-10-25T00:30:00Z", "2026-10-25T01:30:00Z"}) {
            for (const bool cued : {false, true}) {
                SCOPED_TRACE(instant + " in pass " + std::to_string(pass) + (cued ? ", cued first" : ""));
                // A completed play has cued what follows it, so a play alone cues the break again.
                TheMaster.Write(std::string(cued ? "LOG CUE 2026-10-25T01:30:00,0\r\n" : "") + "LOG PLAY " +
                                instant + "\r\nGET LOG TIME\r\n");
                ASSERT_TRUE(MasterHears("SET LOG TIME "));
                PlayFor(8.0);
                ASSERT_TRUE(MasterHears("LOG PLAYCOMPLETE "));
                const std::string received = TheMaster.LastReceived();
                EXPECT_NE(received.find("SET LOG TIME " + instant + "\r\n"), std::string::npos) << received;
                EXPECT_NE(received.find("LOG PLAYENDING " + instant + ","), std::string::npos) << received;
                EXPECT_NE(received.find("LOG PLAYED " + instant + "\r\n"), std::string::npos) << received;
                EXPECT_NE(received.find("LOG PLAYCOMPLETE " + instant + "\r\n"), std::string::npos)
                    << received;
                EXPECT_EQ(received.find("+FAIL"), std::string::npos) << received;
                TheMaster.Received.back().clear();
            }
        }
    }
}

// A break a master dumps on air was left out on purpose: the note of what aired says so, and
// who, so that a later start does not take it for a break the station missed.
TEST_F(cNetworkManagerCoordinatorTest, ABreakTheMasterDumpsOnAirIsNotedAsLeftOutByTheMaster) {
    LoadOneSplitProfile(12.0);
    ConnectToMaster("LumoraNet4");
    const SDate ten{kDay, 36000.0f};

    TheMaster.Write("LOG PLAY 2026-12-14T10:00:00Z\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Splits->LogRunning(); }));
    PlayFor(2.0);
    EXPECT_EQ(Splits->AiredBreaks()->LeftOutBy(1, ten), cAiredBreaks::By::None);
    TheMaster.Write("LOG DUMP 2026-12-14T10:00:00Z\r\n");
    ASSERT_TRUE(MasterHears("LOG DUMPED 2026-12-14T10:00:00Z\r\n"));
    EXPECT_FALSE(Splits->LogRunning());
    EXPECT_EQ(Splits->AiredBreaks()->LeftOutBy(1, ten), cAiredBreaks::By::Master);
}

// Who left a break out is told by the connection the command came on.
TEST_F(cNetworkManagerCoordinatorTest, TheConnectionOfADumpNamesWhoLeftTheBreakOut) {
    LoadOneSplitProfile(12.0);
    const SDate ten{kDay, 36000.0f};
    struct Case {
        int32_t Reference;
        cAiredBreaks::By By;
    };
    cSplitsCommandTarget target;
    for (const Case& c : {Case{cNetworkManager::MasterLink, cAiredBreaks::By::Master},
                          Case{cNetworkManager::StationPlayout, cAiredBreaks::By::StationPlayout},
                          Case{cNetworkManager::MasterLink + 1, cAiredBreaks::By::Slave}}) {
        SCOPED_TRACE(c.Reference);
        ASSERT_TRUE(Splits->BreakCueSD(ten, true, false, 0, false));
        ASSERT_TRUE(Splits->BreakPlay(ten, 0));
        ASSERT_TRUE(Splits->LogRunning());
        PlayFor(1.0);
        ASSERT_TRUE(target.BreakDump(false, c.Reference));
        EXPECT_EQ(Splits->AiredBreaks()->LeftOutBy(1, ten), c.By);
    }
}

TEST_F(cNetworkManagerCoordinatorTest, AVersionFourMasterHearsTheStatusDocumentInstead) {
    LoadOneSplitProfile(12.0);
    ConnectToMaster("LumoraNetMaster4");
    ASSERT_TRUE(Manager->MasterUsesXML());

    TheMaster.Write("LOG PLAY 2026-12-14T10:00:00Z\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Splits->LogRunning(); }));
    // The play itself is reported as the log player's status, playing.
    ASSERT_TRUE(MasterHears("SET LOG PLAYERSTATUSXML,<"));
    PlayFor(14.0);
    ASSERT_TRUE(WaitUntil([&] { return !Splits->LogRunning(); }));
    QCoreApplication::processEvents();
    const std::string lastDocument = "SET LOG PLAYERSTATUSXML," + Splits->GetLogPlayerStatusXML() + "\r\n";
    ASSERT_TRUE(MasterHears(lastDocument));
    const std::string received = TheMaster.LastReceived();
    EXPECT_EQ(received.find("LOG PLAYENDING"), std::string::npos) << received;
    EXPECT_EQ(received.find("LOG PLAYED"), std::string::npos) << received;
    // Every document travels as one line.
    std::size_t documents = 0;
    for (std::size_t at = received.find("SET LOG PLAYERSTATUSXML,"); at != std::string::npos;
         at = received.find("SET LOG PLAYERSTATUSXML,", at + 1)) {
        const std::size_t end = received.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(received.substr(at, end - at).find('\n'), std::string::npos);
        ++documents;
    }
    EXPECT_GE(documents, 3u);
}

} // namespace
