// A cue that finds no break, or a play naming a time at which no split holds a break (another
// year, the day after the zero date, a day without a log, a break's time and some seconds),
// from each peer that may send it (a greeted slave on the slave port, the master on the master
// link, the station playout on the control link), on a station with a break every minute from
// midnight: the command fails and every split keeps the break it had cued, loaded in its
// players. A cue of a break that has aired, queued while a break plays, gives way to the next
// break when it ends.
#include "NetworkSplitsTest.h"

#include "foundation/cAiredBreaks.h"
#include "foundation/twGeneral.h"
#include "network/cSerialMasterLink.h"
#include "platform/DateTimeHelper.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace SocketTest;

namespace {

class cNetworkManagerMinuteCueTest : public NetworkSplitsTest {
protected:
    // Two splits with a break every minute of the test day; the 10:30 break is current and
    // cued into the players.
    void LoadMinuteStation() {
        AddCart("100", 5);
        std::vector<std::pair<float, std::string>> items;
        for (int32_t minute = 0; minute < 24 * 60; ++minute) {
            items.emplace_back(static_cast<float>(minute * 60), "100");
        }
        WriteLog(1, items);
        WriteLog(2, items);
        LoadSplits({"North", "South"});
        Network.RespondMasterPlayCommands = true;
        Network.RespondMasterOtherCommands = true;
        Network.RespondSlavePlayCommands = true;
        Network.RespondSlaveOtherCommands = true;
        ASSERT_TRUE(Splits->BreakCueSD(SDate{kDay, kTenThirty}, false, true, 0, false));
        ASSERT_TRUE(Splits->BreakCueInPlayers(0));
    }

    void ExpectStillOnTenThirty(const std::string& what) {
        for (int16_t n = 1; n <= 2; ++n) {
            cSplit& split = *Splits->Split(n);
            EXPECT_TRUE(DateTimeHelper::IsEqualSD(split.GetCurrentBreakDate(), SDate{kDay, kTenThirty}))
                << what << ", split " << n << ": "
                << DateTimeHelper::FormatSD(split.GetCurrentBreakDate(), 2);
            EXPECT_EQ(split.CurrentBreak()->Count(), 1) << what << ", split " << n;
            EXPECT_EQ(split.LogStatus(), PlayerStatus::Cued) << what << ", split " << n;
        }
        EXPECT_FALSE(Splits->LogRunning()) << what;
    }

    // The players run for the seconds given on the manual clock.
    void PlayFor(double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.1) {
            Clock::Advance(0.1);
            for (int16_t n = 1; n <= Splits->NumberSplits(); ++n) {
                const PlayersPtr players = Splits->Split(n)->Players();
                if (players) {
                    players->Tick();
                }
            }
        }
    }

    // Cues of times of the test day (local time is UTC in December) that hold no break: a
    // second past midnight, between two breaks.
    static std::vector<std::string> NoBreakCues() {
        return {"LOG CUE 2026-12-14T00:00:01Z,1", "LOG CUE 2026-12-14T06:00:30Z,1"};
    }
    // Plays and goes naming times at which no split holds a break: another year, the day after
    // the zero date, a day without a log, and a break's time and five seconds.
    static std::vector<std::string> NoBreakPlays() {
        std::vector<std::string> lines;
        for (const char* date : {"2030-01-01T00:00:00Z", "1899-12-31T00:00:00Z", "2026-12-13T10:30:00Z",
                                 "2026-12-14T10:30:05Z"}) {
            for (const char* verb : {"PLAY", "GO"}) {
                lines.push_back("LOG " + std::string(verb) + " " + date);
            }
        }
        return lines;
    }

    // A slave on the slave port, greeted.
    std::unique_ptr<Peer> GreetedSlave() {
        EXPECT_TRUE(Manager->InitialiseNetworkSockets());
        std::unique_ptr<Peer> slave = ConnectPeer();
        slave->Write("+Connected AppName=\"LumoraNetwork4\" Version=\"4.5.0\" GUID=\"{S}\"\r\n");
        Sync(*slave);
        return slave;
    }
    // Each line from the slave fails, and changes nothing.
    void SlaveLinesFail(Peer& slave, const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            slave.Write(line + "\r\n");
            EXPECT_TRUE(slave.WaitFor("+FAIL " + line + "\r\n")) << slave.Received;
            ExpectStillOnTenThirty(line);
        }
    }

    // The network master this system connects to, greeted.
    void GreetMaster(Master& master) {
        ASSERT_TRUE(master.Listen());
        Network.SetMasterMode(cNetworkControl::MasterNetwork);
        Network.MasterAddress = "127.0.0.1:" + std::to_string(master.Port());
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        ASSERT_TRUE(
            WaitUntil([&] { return master.LastReceived().find("SET SYS NM,2") != std::string::npos; }));
        master.Write("+Connected AppName=\"LumoraNetMaster4\" Version=\"4.5.0\" GUID=\"{M}\"\r\n");
        ASSERT_TRUE(WaitUntil([&] { return CommLogHas("RecMsg:[F:002]:+Connected"); }));
    }
    void MasterLinesFail(Master& master, const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            master.Write(line + "\r\n");
            EXPECT_TRUE(WaitUntil([&] {
                return master.LastReceived().find("+FAIL " + line + "\r\n") != std::string::npos;
            })) << master.LastReceived();
            ExpectStillOnTenThirty(line);
        }
    }

    // The station playout on the control link, in control; a refused line gets no answer
    // there, so each line is followed by a status question.
    void GrantStationPlayout(Peer& station) {
        Network.SetMasterMode(cNetworkControl::MasterStationPlayout);
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        ASSERT_TRUE(station.ConnectTo(Manager->lumNetControl().ListeningPort()));
        station.Write("HELLO STUDIO\r\nREQUEST\r\n");
        ASSERT_TRUE(station.WaitFor("GRANT\r\n")) << station.Received;
    }
    void StationLinesChangeNothing(Peer& station, const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            const std::size_t before = station.Received.size();
            station.Write("MSG " + line + "\r\nSTATUS?\r\n");
            ASSERT_TRUE(
                WaitUntil([&] { return station.Received.find("STATUS.\r\n", before) != std::string::npos; }));
            EXPECT_TRUE(CommLogHas("PrcMsg:[F:Lumora]:" + line)) << Manager->CommLogText();
            ExpectStillOnTenThirty(line);
        }
    }

    static constexpr float kTenThirty = 10 * 3600 + 30 * 60;
};

TEST_F(cNetworkManagerMinuteCueTest, AGreetedSlavesCueThatFindsNoBreakFailsAndChangesNothing) {
    LoadMinuteStation();
    std::unique_ptr<Peer> slave = GreetedSlave();
    SlaveLinesFail(*slave, NoBreakCues());
}

TEST_F(cNetworkManagerMinuteCueTest, TheMastersCueThatFindsNoBreakFailsAndChangesNothing) {
    LoadMinuteStation();
    Master master;
    GreetMaster(master);
    MasterLinesFail(master, NoBreakCues());
}

TEST_F(cNetworkManagerMinuteCueTest, TheStationPlayoutsCueThatFindsNoBreakChangesNothing) {
    LoadMinuteStation();
    Peer station;
    GrantStationPlayout(station);
    StationLinesChangeNothing(station, NoBreakCues());
}

TEST_F(cNetworkManagerMinuteCueTest, TheSerialMastersCueThatFindsNoBreakChangesNothing) {
    LoadMinuteStation();
    cSerialMasterLink& link = Manager->SerialMasterLink();
    link.Coordinator = nullptr;
    Network.SerialProfileMode = 11;
    for (const char* packet : {"Y 00:00:01 000", "Y 06:00:30 000"}) {
        link.twcommSerial_DataArrival(packet, cNetworkManager::MasterLink);
        EXPECT_EQ(link.SerialDataBuffer, "") << packet;
        ExpectStillOnTenThirty(packet);
    }
    // A break that is there is cued.
    link.twcommSerial_DataArrival("Y 10:45:00 000", cNetworkManager::MasterLink);
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), SDate{kDay, 10 * 3600 + 45 * 60}));
}

// The serial master's kill stops the break on air: it was left out on purpose, and by the serial
// master, so that a later start names it as that link's doing and not as a break missed.
TEST_F(cNetworkManagerMinuteCueTest, ABreakTheSerialMastersKillStopsOnAirIsLeftOutByTheSerialMaster) {
    LoadMinuteStation();
    cSerialMasterLink& link = Manager->SerialMasterLink();
    link.Coordinator = nullptr;
    Network.SerialProfileMode = 1;
    Network.SerialStartCode = "S";
    Network.SerialEndCode = "E";
    Network.SerialControlString = "SKIE=KI ";
    const SDate tenThirty{kDay, kTenThirty};
    ASSERT_TRUE(Splits->BreakPlay(tenThirty, 0));
    PlayFor(1);
    ASSERT_EQ(Splits->AiredBreaks()->LeftOutBy(1, tenThirty), cAiredBreaks::By::None);

    link.twcommSerial_DataArrival("SKIE", cNetworkManager::MasterLink);

    EXPECT_FALSE(Splits->LogRunning());
    EXPECT_EQ(Splits->AiredBreaks()->LeftOutBy(1, tenThirty), cAiredBreaks::By::SerialMaster);
}

TEST_F(cNetworkManagerMinuteCueTest, AGreetedSlavesPlayOfATimeWithNoBreakFailsAndChangesNothing) {
    LoadMinuteStation();
    std::unique_ptr<Peer> slave = GreetedSlave();
    SlaveLinesFail(*slave, NoBreakPlays());
    // The break the station stands on is still the one it names.
    slave->Write("GET LOG TIME\r\n");
    EXPECT_TRUE(slave->WaitFor("SET LOG TIME 2026-12-14T10:30:00Z\r\n")) << slave->Received;
}

TEST_F(cNetworkManagerMinuteCueTest, TheMastersPlayOfATimeWithNoBreakFailsAndChangesNothing) {
    LoadMinuteStation();
    Master master;
    GreetMaster(master);
    MasterLinesFail(master, NoBreakPlays());
}

TEST_F(cNetworkManagerMinuteCueTest, TheStationPlayoutsPlayOfATimeWithNoBreakChangesNothing) {
    LoadMinuteStation();
    Peer station;
    GrantStationPlayout(station);
    StationLinesChangeNothing(station, NoBreakPlays());
}

// A peer's cue of the break on air, or of the one before it that aired, while the break plays.
struct AiredBreakCue {
    const char* Name;
    bool FromMaster;
    // The form's second field: ",1" loads the players, ",0" (a master after its operator's
    // jump) does not.
    const char* Form;
    int32_t MinutesBefore;
};

void PrintTo(const AiredBreakCue& cue, std::ostream* out) {
    *out << cue.Name;
}

class cNetworkManagerAiredCueTest : public cNetworkManagerMinuteCueTest,
                                    public ::testing::WithParamInterface<AiredBreakCue> {};

TEST_P(cNetworkManagerAiredCueTest, APeersCueOfABreakThatAiredGivesWayToTheNextBreak) {
    LoadMinuteStation();
    std::unique_ptr<Peer> slave;
    Master master;
    if (GetParam().FromMaster) {
        GreetMaster(master);
    } else {
        slave = GreetedSlave();
    }
    // The 10:29 break airs, then the 10:30 break plays.
    ASSERT_TRUE(Splits->BreakPlay(SDate{kDay, kTenThirty - 60}, 0));
    PlayFor(6);
    ASSERT_TRUE(Splits->BreakPlay(SDate{kDay, kTenThirty}, 0));

    const SDate named{kDay, kTenThirty - 60.0f * static_cast<float>(GetParam().MinutesBefore)};
    const std::string cue = "LOG CUE " + twGeneral::FormatISODateTime(named, true, true) + GetParam().Form;
    if (GetParam().FromMaster) {
        master.Write(cue + "\r\n");
    } else {
        slave->Write(cue + "\r\n");
    }
    ASSERT_TRUE(WaitUntil([&] { return DateTimeHelper::IsEqualSD(Splits->QueuedCue(), named); })) << cue;
    PlayFor(6);

    EXPECT_FALSE(Splits->LogRunning());
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Splits->GetCurrentBreakDate(), SDate{kDay, kTenThirty + 60}))
        << DateTimeHelper::FormatSD(Splits->GetCurrentBreakDate(), 2);
}

INSTANTIATE_TEST_SUITE_P(Peers, cNetworkManagerAiredCueTest,
                         ::testing::Values(AiredBreakCue{"SlaveOnAir", false, ",1", 0},
                                           AiredBreakCue{"SlavePrevious", false, ",1", 1},
                                           AiredBreakCue{"MasterOnAir", true, ",0", 0},
                                           AiredBreakCue{"MasterPrevious", true, ",0", 1}),
                         [](const ::testing::TestParamInfo<AiredBreakCue>& info) { return info.param.Name; });

} // namespace
