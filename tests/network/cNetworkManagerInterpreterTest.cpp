// The command interpreter with a recording coordinator: which lines are carried out, refused
// or dropped, what the LOG and CG commands ask of the coordinator, and where each line is
// relayed, seen by a master and by slaves on real sockets.
#include "NetworkManagerTest.h"
#include "RecordingCommandTarget.h"

#include "foundation/twGeneral.h"
#include "platform/Clock.h"

using namespace SocketTest;

namespace {

// Sources as the interpreter numbers them.
constexpr int32_t kPlayout = -1;
constexpr int32_t kMaster = 2;
constexpr int32_t kSlaveA = 3;
constexpr int32_t kSlaveB = 4;
constexpr int32_t kStranger = 5; // connected, never greeted

// The rights of the sources, as the network settings give them.
struct Rights {
    bool MasterPlay = true;
    bool MasterOther = true;
    bool SlavePlay = true;
    bool SlaveOther = true;
};

class cNetworkManagerInterpreterTest : public NetworkManagerTest {
protected:
    void SetUp() override {
        NetworkManagerTest::SetUp();
        Manager->CommandTarget = &Target;
        Grant(Rights{});
        ASSERT_TRUE(TheMaster.Listen());
        Network.SetMasterMode(cNetworkControl::MasterNetwork);
        Network.MasterAddress = "127.0.0.1:" + std::to_string(TheMaster.Port());
        ASSERT_TRUE(Manager->InitialiseNetworkSockets());
        ASSERT_TRUE(
            WaitUntil([&] { return TheMaster.LastReceived().find("SET SYS NM,2") != std::string::npos; }));
        SlaveA = ConnectPeer();
        Greet(*SlaveA, "{A}");
        SlaveB = ConnectPeer();
        Greet(*SlaveB, "{B}");
        Stranger = ConnectPeer();
        ASSERT_EQ(Manager->GetConnection(kSlaveA).GUID, "{A}");
        ASSERT_EQ(Manager->GetConnection(kSlaveB).GUID, "{B}");
        ASSERT_TRUE(Manager->IsUnidentifiedConnection(kStranger));
        ASSERT_TRUE(WaitUntil([&] { return Manager->GetConnectionCount() >= kStranger; }));
        Flush();
    }

    void Grant(const Rights& rights) {
        Network.RespondMasterPlayCommands = rights.MasterPlay;
        Network.RespondMasterOtherCommands = rights.MasterOther;
        Network.RespondSlavePlayCommands = rights.SlavePlay;
        Network.RespondSlaveOtherCommands = rights.SlaveOther;
    }
    void Greet(Peer& peer, const std::string& guid) {
        peer.Write("+Connected AppName=\"LumoraNet4\" Version=\"4.5.0\" GUID=\"" + guid + "\"\r\n");
        ASSERT_TRUE(peer.WaitFor("GET STATUSXML\r\n"));
    }

    // Marks every link and waits until each peer has the mark: what was sent before has then
    // arrived. Clears what the peers received, the mark included.
    void Flush() {
        const std::string mark = "MARK " + std::to_string(++m_marks) + "\r\n";
        Manager->twCommRemote().Send(mark, 0);
        for (Peer* peer : {SlaveA.get(), SlaveB.get(), Stranger.get()}) {
            EXPECT_TRUE(peer->WaitFor(mark));
        }
        EXPECT_TRUE(WaitUntil([&] { return TheMaster.LastReceived().find(mark) != std::string::npos; }));
        Received = {{"M", Before(TheMaster.LastReceived(), mark)},
                    {"A", Before(SlaveA->Received, mark)},
                    {"B", Before(SlaveB->Received, mark)},
                    {"U", Before(Stranger->Received, mark)}};
        TheMaster.Received.back().clear();
        for (Peer* peer : {SlaveA.get(), SlaveB.get(), Stranger.get()}) {
            peer->Received.clear();
        }
    }
    static std::string Before(const std::string& text, const std::string& mark) {
        return text.substr(0, text.find(mark));
    }
    // Which of the master (M), the slaves (A, B) and the stranger (U) received the text, as
    // "M,A,B,U" in that order; "" nobody.
    std::string ReceiversOf(const std::string& text) const {
        std::string who;
        for (const auto& [name, received] : Received) {
            if (received.find(text) != std::string::npos) {
                who += (who.empty() ? "" : ",") + name;
            }
        }
        return who;
    }

    bool Process(const std::string& line, int32_t source, bool failNotification = false) {
        Target.Calls.clear();
        return Manager->ProcessMessage("[F:test]", line, true, source, failNotification);
    }

    RecordingCommandTarget Target;
    Master TheMaster;
    std::unique_ptr<Peer> SlaveA;
    std::unique_ptr<Peer> SlaveB;
    std::unique_ptr<Peer> Stranger;
    std::vector<std::pair<std::string, std::string>> Received;

private:
    int m_marks = 0;
};

TEST_F(cNetworkManagerInterpreterTest, EachVerbIsCarriedOutRefusedAndRelayedByItsSource) {
    struct Case {
        const char* name;
        int32_t source;
        std::string line;
        bool result;
        std::vector<std::string> calls;
        std::string relayedTo; // who received the line itself
        Rights rights = Rights{};
    };
    const std::vector<Case> cases = {
        {"ping answer", kMaster, "*", true, {}, ""},
        {"empty line", kMaster, "", false, {}, ""},
        {"reply word", kMaster, "+OK", true, {}, ""},
        {"cart command from the master", kMaster, "CART PLAY 1", false, {}, "A,B,U"},
        {"cart command from a slave", kSlaveA, "CART PLAY 1", false, {}, "M"},
        {"range names edited", kMaster, "CGR EDITED", true, {}, "A,B,U"},
        {"range names edited, small letters", kSlaveA, "cgr edited", true, {}, "M"},
        {"range command not known", kMaster, "CGR FOO", false, {}, "A,B,U"},
        {"system line for the content servers", kMaster, "SYSTEM X", true, {"SendToKVT SYSTEM X"}, ""},
        {"unknown verb from the master",
         kMaster,
         "NOWPLAYING 1,2",
         true,
         {"SendToKVT NOWPLAYING 1,2"},
         "A,B,U"},
        {"unknown verb from the station playout",
         kPlayout,
         "NOWPLAYING 1",
         true,
         {"SendToKVT NOWPLAYING 1"},
         "M,A,B,U"},
        {"unknown verb from a slave", kSlaveA, "NOWPLAYING 1", false, {}, ""},
        {"system line from a slave", kSlaveA, "SYSTEM X", false, {}, ""},
        {"unknown verb from the master without rights",
         kMaster,
         "NOWPLAYING 1",
         false,
         {},
         "",
         Rights{true, false, true, true}},
        {"kill from the master", kMaster, "KILL", true, {"KillAllOutput 2"}, "A,B,U"},
        {"kill from the station playout", kPlayout, "KILL", true, {"KillAllOutput -1"}, "M,A,B,U"},
        {"kill from a permitted slave", kSlaveA, "KILL", true, {"KillAllOutput 3"}, "M"},
        {"kill from a slave without rights", kSlaveA, "KILL", false, {}, "", Rights{true, true, true, false}},
        {"kill from the master without rights",
         kMaster,
         "KILL",
         false,
         {},
         "",
         Rights{true, false, true, true}},
        {"kill from an unidentified peer", kStranger, "KILL", false, {}, ""},
        {"play from the master",
         kMaster,
         "LOG PLAY 2026-12-14T10:22:00Z",
         true,
         {"BreakPlay 2026-12-14T10:22:00Z 2"},
         "A,B,U"},
        {"play from a permitted slave",
         kSlaveB,
         "LOG PLAY 2026-12-14T10:22:00Z",
         true,
         {"BreakPlay 2026-12-14T10:22:00Z 4"},
         "M"},
        {"play from a slave without play rights",
         kSlaveB,
         "LOG PLAY 2026-12-14T10:22:00Z",
         false,
         {},
         "",
         Rights{true, true, false, true}},
        {"play the master may not give",
         kMaster,
         "CG PLAY 3",
         false,
         {},
         "",
         Rights{false, true, true, true}},
        {"cue while the master may not play",
         kMaster,
         "CG DUMPALL",
         true,
         {"CartGroupDumpAll 2"},
         "A,B,U",
         Rights{false, true, true, true}},
        {"play from an unidentified peer", kStranger, "CG PLAY 3", false, {}, ""},
        {"notification from a slave", kSlaveA, "LOG PLAYED 2026-12-14T10:00:00Z", false, {}, ""},
        {"notification from the master", kMaster, "CG PLAYCOMPLETE 3", false, {}, ""},
        {"break notification from the master",
         kMaster,
         "LOG PLAYENDING 2026-12-14T10:00:00Z,9",
         false,
         {},
         ""},
        {"group notification from a slave", kSlaveB, "CG DUMPED ALL", false, {}, ""},
        {"log object not known here", kMaster, "LOG DUMPALL", false, {}, "A,B,U"},
        {"group object not known here", kSlaveA, "CG STATUS", false, {}, "M"},
        {"object not known here from a slave without rights",
         kSlaveA,
         "CG STATUS",
         false,
         {},
         "",
         Rights{true, true, true, false}},
        {"group edits", kSlaveA, "CG EDITED", true, {}, ""},
        {"log edits from a slave go up as this system's own",
         kSlaveA,
         "LOG EDITED",
         true,
         {"NotifyMasterBreaksChanged 0"},
         ""},
        {"log edits from the master", kMaster, "LOG EDITED", true, {}, ""},
        {"page base from the master", kMaster, "DIS CG RG,40", true, {}, "A,B,U"},
        {"page base without a number", kMaster, "DIS CG RG", false, {}, "A,B,U"},
        {"page base from an unidentified peer", kStranger, "DIS CG RG,40", false, {}, ""},
        {"page base without rights", kMaster, "DIS CG RG,40", false, {}, "", Rights{true, false, true, true}},
        {"display line not known here", kMaster, "DIS FOO", false, {}, "A,B,U"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grant(c.rights);
        EXPECT_EQ(Process(c.line, c.source), c.result);
        EXPECT_EQ(Target.Calls, c.calls);
        Flush();
        if (!c.line.empty() && c.line != "*") {
            EXPECT_EQ(ReceiversOf(c.line + "\r\n"), c.relayedTo);
        }
    }
    EXPECT_EQ(StatusBar.PageCalls, (std::vector<std::pair<int16_t, bool>>{{40, false}}));
    // Relays are not logged; the ping answer is neither logged nor parsed.
    EXPECT_FALSE(CommLogHas("MsgOut:[T:All]:CART PLAY 1"));
    EXPECT_FALSE(CommLogHas("PrcMsg:[F:test]:*\r\n"));
    EXPECT_TRUE(CommLogHas("PrcMsg:[F:test]:CART PLAY 1\r\n"));
}

TEST_F(cNetworkManagerInterpreterTest, APingIsAnsweredToItsSenderOnlyAndNotLogged) {
    for (const int32_t source : {kSlaveA, kStranger, kMaster}) {
        SCOPED_TRACE(source);
        EXPECT_TRUE(Process("?", source));
        Flush();
        const std::string expected = source == kSlaveA ? "A" : source == kStranger ? "U" : "M";
        EXPECT_EQ(ReceiversOf("*\r\n"), expected);
        EXPECT_EQ(ReceiversOf("?"), "");
    }
    EXPECT_FALSE(CommLogHas("?"));
}

TEST_F(cNetworkManagerInterpreterTest, AFailureNotificationIsLoggedAndChangesNothing) {
    for (const std::string line : {"LOG PLAY 2026-12-14T10:00:00Z", "KILL", "CG PLAY 1", "NOWPLAYING 1",
                                   "CART PLAY 1", "DIS CG RG,40", "SET LOG CURRENTITEMS"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(Process(line, kMaster, true));
        EXPECT_TRUE(Target.Calls.empty());
        Flush();
        EXPECT_EQ(ReceiversOf(line), "");
        EXPECT_TRUE(CommLogHas("PrcMsg:[F:test]:" + line + "\r\n"));
    }
    // Range edits and the ping are answered whatever came back.
    EXPECT_TRUE(Process("CGR EDITED", kMaster, true));
    Flush();
    EXPECT_EQ(ReceiversOf("CGR EDITED"), "");
    EXPECT_TRUE(StatusBar.PageCalls.empty());
}

TEST_F(cNetworkManagerInterpreterTest, WhileALoopIsDetectedOnlyConfigurationAndGetPass) {
    Manager->LoopDetected = true;
    struct Case {
        std::string line;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"GET TIME", true},
        {"CFG NOTHING", true},
        {"CONFIG NOTHING", true},
        {"REQUEST TIME", false},
        {"?", false},
        {"LOG PLAY", false},
        {"CG PLAY 1", false},
        {"KILL", false},
        {"SET LOG CURRENTITEMS", false},
        {"NOWPLAYING 1", false},
        {"DIS CG RG,40", false},
        {"CGR EDITED", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Process(c.line, kMaster);
        EXPECT_TRUE(Target.Calls.empty());
        EXPECT_EQ(TracedContaining("ProcessMessage: network loop detected, dropped [F:test]:" + c.line),
                  !c.passes);
        Flush();
        EXPECT_EQ(ReceiversOf(c.line), "");
        EXPECT_EQ(ReceiversOf("*\r\n"), "");
    }
    // A dropped command is refused, so the master hears "+FAIL".
    EXPECT_FALSE(Process("LOG PLAY", kMaster));
    EXPECT_FALSE(Process("?", kMaster));
}

TEST_F(cNetworkManagerInterpreterTest, TheLogCommandsAskTheCoordinatorForTheirBreak) {
    struct Case {
        std::string line;
        bool result;
        std::vector<std::string> calls;
        bool coordinatorAgrees = true;
    };
    const std::string current = "2026-12-14T10:00:00Z";
    const std::string other = "2026-12-14T10:22:00Z";
    const std::vector<Case> cases = {
        {"LOG PLAY", true, {"BreakPlay " + current + " 2"}},
        {"LOG GO", true, {"BreakPlay " + current + " 2"}},
        {"LOG PLAY " + other, true, {"BreakPlay " + other + " 2"}},
        {"log play " + other, true, {"BreakPlay " + other + " 2"}},
        {"LOG PLAY " + other, false, {"BreakPlay " + other + " 2"}, false},
        {"LOG CUE " + other,
         true,
         {"BreakCueSD " + other + " force=0 display=1 2 queue=1", "BreakCueInPlayers 2"}},
        {"LOG CUE " + other + ",1",
         true,
         {"BreakCueSD " + other + " force=0 display=1 2 queue=1", "BreakCueInPlayers 2"}},
        {"LOG CUE " + other + ",0", true, {"BreakCueSD " + other + " force=0 display=1 2 queue=1"}},
        {"LOG CUE " + other + ",0.4", true, {"BreakCueSD " + other + " force=0 display=1 2 queue=1"}},
        {"LOG CUE " + other, false, {"BreakCueSD " + other + " force=0 display=1 2 queue=1"}, false},
        {"LOG CUE", false, {}},
        {"LOG CUE " + other + ",40000", false, {}},
        {"LOG RECUE", true, {"BreakReCueCurrent 2"}},
        {"LOG DUMP", true, {"BreakDump next=1 2"}},
        {"LOG DUMP " + current, true, {"BreakDump next=1 2"}},
        {"LOG CLOSE " + current, true, {"BreakDump next=1 2"}},
        {"LOG KILL " + current, true, {"BreakDump next=1 2"}},
        {"LOG DUMP " + other, false, {}},
        {"LOG KILL " + other, false, {}},
        {"LOG DUMPALL", false, {}},
        {"LOG DUMPED " + current, false, {}},
        {"LOG PLAYENDING " + current + ",9.5", false, {}},
        {"LOG PLAYCOMPLETE " + current, false, {}},
        {"LOG", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Target.Result = c.coordinatorAgrees;
        EXPECT_EQ(Process(c.line, kMaster), c.result);
        EXPECT_EQ(Target.Calls, c.calls);
    }
}

// A date that is there but cannot be read meant some break: taken as no date it played or
// dumped the current break early. Such a line is refused, traced and not passed on.
TEST_F(cNetworkManagerInterpreterTest, ALogCommandWhoseDateCannotBeReadIsRefusedNotTakenAsNoDate) {
    struct Case {
        std::string line;
        std::string date; // as the trace names it
    };
    const std::vector<Case> cases = {
        {"LOG PLAY 2026-13-45T99:99:99Z", "2026-13-45T99:99:99Z"},
        {"LOG GO 2026-12-14T10:22:00Q", "2026-12-14T10:22:00Q"},
        {"LOG PLAY not a date", "not a date"},
        // The whole arguments text is the date: with a comma it is none that can be read.
        {"LOG PLAY 2026-12-14T10:22:00Z,1", "2026-12-14T10:22:00Z,1"},
        {"LOG CUE 2026-02-30T10:00:00Z,1", "2026-02-30T10:00:00Z"},
        {"LOG CUE soon", "soon"},
        {"LOG DUMP 2026-12-14T24:00:00Z", "2026-12-14T24:00:00Z"},
        {"LOG CLOSE not a date", "not a date"},
        {"LOG KILL 2026-12-14 10:00:00", "2026-12-14 10:00:00"},
    };
    for (const int32_t source : {kMaster, kPlayout, kSlaveA}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.line + " from " + std::to_string(source));
            EXPECT_FALSE(Process(c.line, source));
            EXPECT_EQ(Target.Calls, std::vector<std::string>{});
            EXPECT_TRUE(TracedContaining(c.line + "\": the date \"" + c.date + "\" cannot be read"));
            Flush();
            EXPECT_EQ(ReceiversOf(c.line), "");
        }
    }
    // Over the master's link the refusal is answered, and nothing has played.
    TheMaster.Write("LOG PLAY 2026-13-45T99:99:99Z\r\n");
    EXPECT_TRUE(WaitUntil([&] {
        return TheMaster.LastReceived().find("+FAIL LOG PLAY 2026-13-45T99:99:99Z\r\n") != std::string::npos;
    }));
    EXPECT_EQ(Target.Calls, std::vector<std::string>{});
    // Without a date the current break is still meant.
    EXPECT_TRUE(Process("LOG PLAY", kMaster));
    EXPECT_EQ(Target.Calls, std::vector<std::string>{"BreakPlay 2026-12-14T10:00:00Z 2"});
}

// A line read only up to a stray character obeyed a line the peer never sent ("CG PLAY 5x" played
// group 5, "LOG CUE <date>,0x" cued without loading the players). Such a line is refused,
// traced, passed on to no one and changes nothing; the same line well formed is still obeyed.
TEST_F(cNetworkManagerInterpreterTest, ALineThatCannotBeReadWholeIsRefusedAndPassedOnToNoOne) {
    const std::string date = "2026-12-14T10:22:00Z";
    const struct {
        std::string line;       // refused
        std::string wellFormed; // obeyed
        std::vector<std::string> calls;
    } cases[] = {
        {"CG PLAY 5x", "CG PLAY 5", {"CartGroupPlay 5 2"}},
        {"CG PLAY 5 5", "CG PLAY 5", {"CartGroupPlay 5 2"}},
        {"CG PLAY 0x5", "CG PLAY 5", {"CartGroupPlay 5 2"}},
        {"CG PLAY 5,1x", "CG PLAY 5,1", {"CartGroupPlay 5 2"}},
        {"CG PLAY 5,1,2", "CG PLAY 5,1", {"CartGroupPlay 5 2"}},
        {"CG CUE 7.5.1", "CG CUE 7.5", {"CartGroupCue 8 2"}},
        {"CG DUMP 7;", "CG DUMP 7", {"CartGroupDump 7 2"}},
        {"CG DUMPALL now", "CG DUMPALL", {"CartGroupDumpAll 2"}},
        {"CG DUMPALLCUED x", "CG DUMPALLCUED", {"CartGroupDumpAllCued 2"}},
        {"LOG CUE " + date + ",0x",
         "LOG CUE " + date + ",0",
         {"BreakCueSD " + date + " force=0 display=1 2 queue=1"}},
        {"LOG CUE " + date + ",x",
         "LOG CUE " + date + ",1",
         {"BreakCueSD " + date + " force=0 display=1 2 queue=1", "BreakCueInPlayers 2"}},
        {"LOG CUE " + date + ",",
         "LOG CUE " + date,
         {"BreakCueSD " + date + " force=0 display=1 2 queue=1", "BreakCueInPlayers 2"}},
        {"LOG CUE " + date + ",1,x",
         "LOG CUE " + date + ",1",
         {"BreakCueSD " + date + " force=0 display=1 2 queue=1", "BreakCueInPlayers 2"}},
        {"LOG RECUE now", "LOG RECUE", {"BreakReCueCurrent 2"}},
        {"DIS CG RG,40x", "DIS CG RG,40", {}},
        {"DIS CG RG,40,x", "DIS CG RG,40", {}},
    };
    for (const int32_t source : {kMaster, kPlayout, kSlaveA}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line + " from " + std::to_string(source));
            const std::size_t pages = StatusBar.PageCalls.size();
            EXPECT_FALSE(Process(c.line, source));
            EXPECT_EQ(Target.Calls, std::vector<std::string>{});
            EXPECT_EQ(StatusBar.PageCalls.size(), pages);
            EXPECT_TRUE(TracedContaining(c.line + "\": it cannot be read whole, so the line is refused"));
            Flush();
            EXPECT_EQ(ReceiversOf(c.line + "\r\n"), "");
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wellFormed);
        const std::size_t pages = StatusBar.PageCalls.size();
        EXPECT_TRUE(Process(c.wellFormed, kMaster));
        EXPECT_EQ(Target.Calls, c.calls);
        if (c.calls.empty()) {
            EXPECT_EQ(StatusBar.PageCalls.size(), pages + 1);
        }
    }
    // Over the master's link the refusal is answered as every refusal is.
    TheMaster.Write("CG PLAY 5x\r\n");
    EXPECT_TRUE(WaitUntil(
        [&] { return TheMaster.LastReceived().find("+FAIL CG PLAY 5x\r\n") != std::string::npos; }));
    EXPECT_EQ(Target.Calls, std::vector<std::string>{});
}

// The protocol's zero date is "no date": a master with no current break of its own sends it on
// the operator's Play, and the slave plays its current break as for a line with no date.
TEST_F(cNetworkManagerInterpreterTest, TheZeroDateIsNoDate) {
    const struct {
        std::string line;
        std::vector<std::string> calls;
    } cases[] = {
        {"LOG PLAY 1899-12-29T00:00:00Z", {"BreakPlay 2026-12-14T10:00:00Z 2"}},
        {"LOG PLAY 1899-12-30T00:00:00", {"BreakPlay 2026-12-14T10:00:00Z 2"}},
        {"LOG GO 1899-12-30T00:00:00Z", {"BreakPlay 2026-12-14T10:00:00Z 2"}},
        {"LOG DUMP 1899-12-29T00:00:00Z", {"BreakDump next=1 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Target.Calls.clear();
        EXPECT_TRUE(Process(c.line, kMaster));
        EXPECT_EQ(Target.Calls, c.calls);
        EXPECT_FALSE(TracedContaining(c.line + "\": the date"));
    }
    // Another day of 1899 is a date, and no break's: still refused as one that names no break
    // this side has, not played as the current one.
    Target.Calls.clear();
    EXPECT_FALSE(Process("LOG PLAY 1899-12-28T00:00:00Z", kMaster));
    EXPECT_EQ(Target.Calls, std::vector<std::string>{});
}

// 25 October 2026: 01:30 local happens twice, and a time with its zone names one of them. A
// cue or a play names it before it is carried out, in either pass, so that what the break
// reports names the instant the master named.
TEST_F(cNetworkManagerInterpreterTest, ACueOrPlayInUtcNamesItsInstantBeforeItIsCarriedOut) {
    const struct {
        std::string line;
        std::vector<std::string> named; // the break's local time, and the instant named
        std::string call;
    } cases[] = {
        {"LOG CUE 2026-10-25T01:30:00Z,1", {"2026-10-25T01:30:00 at 1792891800000"}, "BreakCueSD "},
        {"LOG CUE 2026-10-25T00:30:00Z,0", {"2026-10-25T01:30:00 at 1792888200000"}, "BreakCueSD "},
        {"LOG CUE 2026-12-14T10:22:00Z", {"2026-12-14T10:22:00 at 1797243720000"}, "BreakCueSD "},
        {"LOG PLAY 2026-10-25T00:30:00Z", {"2026-10-25T01:30:00 at 1792888200000"}, "BreakPlay "},
        {"LOG GO 2026-10-25T01:30:00Z", {"2026-10-25T01:30:00 at 1792891800000"}, "BreakPlay "},
        // A local time names no instant of its own (a text that is no date is refused), nor
        // does a play without a date.
        {"LOG CUE 2026-10-25T01:30:00", {}, "BreakCueSD "},
        {"LOG PLAY 2026-10-25T01:30:00", {}, "BreakPlay "},
        {"LOG PLAY", {}, "BreakPlay "},
    };
    for (const int pass : {1, 2}) {
        SetNowLocal(2026, 10, 25, 1, 20, 0);
        Clock::Advance(3600 * (pass - 1));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line + " in pass " + std::to_string(pass));
            Target.Calls.clear();
            Target.NamedInstants.clear();
            Process(c.line, kMaster);
            EXPECT_EQ(Target.NamedInstants, c.named);
            ASSERT_FALSE(Target.Calls.empty());
            EXPECT_EQ(Target.Calls.front().rfind(c.call, 0), 0u) << Target.Calls.front();
        }
    }
}

TEST_F(cNetworkManagerInterpreterTest, TheGroupCommandsReadTheirGroupByTheNumberRule) {
    struct Case {
        std::string line;
        bool result;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"CG PLAY 5", true, {"CartGroupPlay 5 2"}},
        {"CARTGROUP PLAY 5", true, {"CartGroupPlay 5 2"}},
        {"CG PLAY 5,1", true, {"CartGroupPlay 5 2"}},
        {"CG PLAY 2.5", true, {"CartGroupPlay 2 2"}},
        {"CG PLAY 3.5", true, {"CartGroupPlay 4 2"}},
        // No digits read as 0, which the coordinator refuses itself.
        {"CG PLAY", true, {"CartGroupPlay 0 2"}},
        // A field that holds no number read whole names no group: refused before the coordinator.
        {"CG PLAY first", false, {}},
        {"CG PLAY 32768", false, {}},
        {"CG PLAY -32769", false, {}},
        {"CG CUE 7", true, {"CartGroupCue 7 2"}},
        {"CG DUMP 7", true, {"CartGroupDump 7 2"}},
        {"CG CLOSE 7", true, {"CartGroupDump 7 2"}},
        {"cg kill 7", true, {"CartGroupDump 7 2"}},
        {"CG DUMPALL", true, {"CartGroupDumpAll 2"}},
        {"CG DUMPALLCUED", true, {"CartGroupDumpAllCued 2"}},
        {"CG EDITED", true, {}},
        {"CG DUMPED ALL", false, {}},
        {"CG PLAYENDING 5,3", false, {}},
        {"CG PLAYED 5", false, {}},
        {"CG STATUS", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Process(c.line, kMaster), c.result);
        EXPECT_EQ(Target.Calls, c.calls);
    }
    // The page base takes the same numbers.
    EXPECT_TRUE(Process("DIS CG RG,40.5", kMaster));
    EXPECT_FALSE(Process("DIS CG RG,99999", kMaster));
    EXPECT_EQ(StatusBar.PageCalls, (std::vector<std::pair<int16_t, bool>>{{40, false}}));
}

TEST_F(cNetworkManagerInterpreterTest, EachSourceGivesOnlyTheCommandsItsSettingsAllow) {
    struct Case {
        int32_t source;
        Rights rights;
        bool playObeyed;
        bool otherObeyed;
    };
    const std::vector<Case> cases = {
        {kMaster, {true, true, false, false}, true, true},
        {kMaster, {true, false, true, true}, true, false},
        {kMaster, {false, true, true, true}, false, true},
        {kPlayout, {true, false, false, false}, true, false},
        {kPlayout, {false, true, false, false}, false, true},
        {kSlaveA, {true, true, false, false}, false, false},
        {kSlaveA, {false, false, true, false}, true, false},
        {kSlaveA, {false, false, false, true}, false, true},
        {kStranger, {true, true, true, true}, false, false},
        {0, {true, true, true, true}, false, false},
    };
    const std::vector<std::pair<std::string, bool>> commands = {
        {"LOG PLAY", true},    {"LOG GO", true},
        {"CG PLAY 1", true},   {"LOG CUE 2026-12-14T10:00:00Z", false},
        {"LOG RECUE", false},  {"LOG DUMP", false},
        {"CG CUE 1", false},   {"CG DUMP 1", false},
        {"CG DUMPALL", false}, {"CG DUMPALLCUED", false},
        {"KILL", false},
    };
    for (const Case& c : cases) {
        Grant(c.rights);
        for (const auto& [line, play] : commands) {
            SCOPED_TRACE(std::to_string(c.source) + " " + line);
            const bool obeyed = play ? c.playObeyed : c.otherObeyed;
            EXPECT_EQ(Process(line, c.source), obeyed);
            EXPECT_EQ(Target.Calls.empty(), !obeyed);
        }
    }
}

TEST_F(cNetworkManagerInterpreterTest, RefusedLinesComeBackToTheirSenderAndGoNowhereElse) {
    Grant(Rights{true, true, true, false});
    SlaveA->Write("KILL\r\nCG DUMPALL\r\nNOWPLAYING 1\r\n");
    Stranger->Write("KILL\r\nLOG PLAY\r\nDIS CG RG,20\r\n");
    ASSERT_TRUE(SlaveA->WaitFor("+FAIL NOWPLAYING 1\r\n"));
    ASSERT_TRUE(Stranger->WaitFor("+FAIL DIS CG RG,20\r\n"));
    const std::string slaveAnswers = SlaveA->Received;
    const std::string strangerAnswers = Stranger->Received;
    SlaveA->Received.clear();
    Stranger->Received.clear();
    Flush();
    EXPECT_EQ(slaveAnswers, "+FAIL KILL\r\n+FAIL CG DUMPALL\r\n+FAIL NOWPLAYING 1\r\n");
    EXPECT_EQ(strangerAnswers, "+FAIL KILL\r\n+FAIL LOG PLAY\r\n+FAIL DIS CG RG,20\r\n");
    EXPECT_TRUE(Target.Calls.empty());
    EXPECT_EQ(ReceiversOf("KILL"), "");
    EXPECT_EQ(ReceiversOf("LOG PLAY"), "");
    EXPECT_TRUE(StatusBar.PageCalls.empty());

    // A permitted slave's play goes up to the master unchanged and is not answered.
    SlaveA->Write("log play\r\n");
    ASSERT_TRUE(
        WaitUntil([&] { return TheMaster.LastReceived().find("log play\r\n") != std::string::npos; }));
    EXPECT_EQ(Target.Calls, std::vector<std::string>{"BreakPlay 2026-12-14T10:00:00Z 3"});
    Flush();
    EXPECT_EQ(ReceiversOf("log play\r\n"), "M");
    EXPECT_EQ(ReceiversOf("+FAIL"), "");
}

TEST_F(cNetworkManagerInterpreterTest, TheFixedCommandsGoToEveryConnection) {
    const SDate breakDate{46370, 36000.0f};
    Manager->SendBreakCue(breakDate, true);
    Manager->SendBreakCue(breakDate, false);
    Manager->SendBreakDumpAll();
    Manager->SendCGDumpAllCued();
    Manager->SendCGDump(12);
    Manager->SendCGPlay(400);
    Manager->SendCGCue(7);
    EXPECT_TRUE(Manager->SendMessageToSlaves("CG EDITED"));
    Flush();
    const std::string lines = "LOG CUE 2026-12-14T10:00:00Z,1\r\nLOG CUE 2026-12-14T10:00:00Z,0\r\n"
                              "LOG DUMPALL\r\nCG DUMPALLCUED\r\nCG DUMP 12\r\nCG PLAY 400\r\nCG CUE 7\r\n"
                              "CG EDITED\r\n";
    EXPECT_EQ(ReceiversOf(lines), "M,A,B,U");
    EXPECT_TRUE(CommLogHas("MsgOut:[T:All]:LOG CUE 2026-12-14T10:00:00Z,0\r\n"));
    EXPECT_TRUE(CommLogHas("MsgOut:[T:All]:CG PLAY 400\r\n"));
}

TEST_F(cNetworkManagerInterpreterTest, TargetTextsAndTheCountsDuringALoop) {
    StartCoordinator();
    // A destination without a host name is logged by its number.
    EXPECT_TRUE(Manager->SendMessageToNetwork("LOG EDITED", 9, true));
    EXPECT_TRUE(CommLogHas("MsgOut:[T:009]:LOG EDITED\r\n"));
    EXPECT_TRUE(Manager->SendMessageToNetwork("CG EDITED", kSlaveA, true));
    EXPECT_TRUE(CommLogHas("MsgOut:[T:127.0.0.1]:CG EDITED\r\n"));

    auto director = ConnectPeer();
    director->Write("+Connected AppName=\"LumoraNetDir3\" Version=\"3.0.0\" GUID=\"{D}\"\r\n");
    ASSERT_TRUE(director->WaitFor("SET SPLITS COUNTALL,"));
    Flush();
    ASSERT_EQ(ReceiversOf("SET SPLITS COUNTALL,0,2\r\n"), "M");

    // While a loop is detected the master hears nothing; a director still gets the counts.
    Manager->LoopDetected = true;
    director->Received.clear();
    Manager->SendSlaveInfoToMaster();
    EXPECT_TRUE(director->WaitFor("SET SPLITS COUNTALL,0,2\r\n"));
    Flush();
    EXPECT_EQ(ReceiversOf("SET SPLITS COUNTALL"), "");
    EXPECT_EQ(ReceiversOf("SET SLAVES GUIDS"), "");
}

TEST_F(cNetworkManagerInterpreterTest, WithoutACoordinatorEveryPlayoutCommandIsRefused) {
    Manager->CommandTarget = nullptr;
    ASSERT_EQ(Splits, nullptr);
    for (const std::string line :
         {"LOG PLAY", "LOG CUE 2026-12-14T10:00:00Z", "LOG DUMP", "CG PLAY 1", "CG DUMPALL", "KILL"}) {
        EXPECT_FALSE(Process(line, kMaster)) << line;
    }
    EXPECT_TRUE(Process("NOWPLAYING 1", kMaster));
    EXPECT_TRUE(TracedContaining("Exit KillAllOutput - No Splits Object"));
}

} // namespace
