// The remote-control command interpreter: how a line is taken apart, the queries and their
// replies, the subscriptions, the permissions, the coordinator calls (through a recording
// coordinator) and commands whose coordinator call waits while events are handled; then the
// commands end to end on the real coordinator and players.
#include "RemoteTest.h"

#include "foundation/cAiredBreaks.h"
#include "foundation/cCartGroups.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "splitdisplay/IRemoteCoordinator.h"
#include "splitdisplay/RemoteCommands.h"

#include <gmock/gmock.h>

#include <QLocale>

#include <functional>
#include <optional>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

// Records every call with its arguments as one text; During runs inside each call, as the
// coordinator's waits handle events.
class SpyCoordinator : public IRemoteCoordinator {
public:
    std::vector<std::string> Calls;
    bool Result = true;
    SDate CurrentBreak;
    cCartGroups* Groups = nullptr;
    std::function<void()> During;

    bool CartGroupPlay(int16_t GroupNo, int32_t CommReference) override {
        return Note("CartGroupPlay " + N(GroupNo) + " ref " + N(CommReference));
    }
    bool CartGroupCue(int16_t GroupNo, int32_t CommReference) override {
        return Note("CartGroupCue " + N(GroupNo) + " ref " + N(CommReference));
    }
    bool CartGroupDump(int16_t GroupNo, int32_t CommReference) override {
        return Note("CartGroupDump " + N(GroupNo) + " ref " + N(CommReference));
    }
    bool CartGroupDumpAll(int32_t CommReference) override {
        return Note("CartGroupDumpAll ref " + N(CommReference));
    }
    bool CartGroupDumpAllCued(int32_t CommReference) override {
        return Note("CartGroupDumpAllCued ref " + N(CommReference));
    }
    bool BreakPlay(const SDate& sdBreak, int32_t CommReference) override {
        return Note("BreakPlay " + Date(sdBreak) + " ref " + N(CommReference));
    }
    bool BreakCueSD(const SDate& sdBreakDate, bool ForceSet, bool bUpdateDisplay, int32_t CommReference,
                    bool QueueIfLogRunning) override {
        return Note("BreakCueSD " + Date(sdBreakDate) + " force " + N(ForceSet) + " display " +
                    N(bUpdateDisplay) + " ref " + N(CommReference) + " queue " + N(QueueIfLogRunning));
    }
    bool BreakCueInPlayers(int32_t CommReference) override {
        return Note("BreakCueInPlayers ref " + N(CommReference));
    }
    bool BreakReCueCurrent(int32_t CommReference) override {
        return Note("BreakReCueCurrent ref " + N(CommReference));
    }
    bool BreakDump(bool bCueNextBreak, int32_t CommReference) override {
        return Note("BreakDump next " + N(bCueNextBreak) + " ref " + N(CommReference));
    }
    SDate GetCurrentBreakDate() const override { return CurrentBreak; }
    cCartGroups* CartGroups() override { return Groups; }

private:
    static std::string N(int64_t value) { return std::to_string(value); }
    static std::string Date(const SDate& date) { return DateTimeHelper::FormatSD(date, 2); }
    bool Note(const std::string& call) {
        Calls.push_back(call);
        if (During) {
            During();
        }
        return Result;
    }
};

class RemoteCommandsTest : public RemoteTest {
protected:
    // Group 3 (named, a 12.5 s cart in split 1) and group 5 (a cart, no name of its own).
    void BeforeLoad() override {
        AddCart("102", "Jingle", 12.5);
        WriteFile("Profiles/Studio/Lumora Network v4.5/CartGroups.ini",
                  "[General]\r\n[CartGroup3]\r\nName=Morning, jingle\r\nMute=0\r\nRequiredLengthms=0\r\n");
        WriteFile("Profiles/Studio/Lumora Network v4.5/SplitCartGroups1.ini",
                  "[General]\r\nReloadNeeded=0\r\n[CartGroup3]\r\nHDReference1=102\r\n"
                  "[CartGroup5]\r\nHDReference1=100\r\n");
    }
    void SetUp() override {
        RemoteTest::SetUp();
        Remote = Connect();
    }

    // Feeds the line to the remote's connection (reference 3) and returns the lines it got for it.
    std::vector<std::string> Ask(const std::string& line, std::size_t replies = 1) {
        const std::size_t before = Remote->Lines().size();
        Feed(3, line + "\r");
        if (replies == 0) {
            SocketTest::Settle(100);
            return Remote->LinesAfter(before);
        }
        EXPECT_TRUE(Remote->WaitForLines(before + replies)) << line;
        SocketTest::Settle(50);
        return Remote->LinesAfter(before);
    }
    void UseSpy() {
        Spy.Groups = Coordinator().CartGroups();
        Window->Commands().SetCoordinator(&Spy);
    }
    RemoteConnection& Row3() { return Server().RemoteConnections[3]; }
    static std::size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

    std::unique_ptr<RemoteClient> Remote;
    SpyCoordinator Spy;
};

// ---- Taking a line apart ----

TEST(RemoteCommandsParse, VerbObjectAndArguments) {
    struct Case {
        std::string line, verb, object, text;
        std::vector<std::string> arguments;
        bool noAction;
    };
    const std::vector<Case> cases = {
        {"GET", "GET", "", "", {}, true},
        {"GET  ", "GET", "", "", {}, true},
        {"get time", "GET", "TIME", "", {}, false},
        {"GET CG INS,3, 999 ,3", "GET", "CG", "INS,3, 999 ,3", {"INS", "3", " 999 ", "3"}, false},
        {"LOG CUE   2024-03-01T11:00:00 , 0  ",
         "LOG",
         "CUE",
         "2024-03-01T11:00:00 , 0",
         {"2024-03-01T11:00:00 ", " 0"},
         false},
        {"REQUEST LOGITEMS ,", "REQUEST", "LOGITEMS", ",", {"", ""}, false},
    };
    for (const Case& c : cases) {
        const RemoteCommands::Line line = RemoteCommands::Parse(c.line);
        EXPECT_EQ(line.Verb, c.verb) << c.line;
        EXPECT_EQ(line.Object, c.object) << c.line;
        EXPECT_EQ(line.ArgumentText, c.text) << c.line;
        EXPECT_EQ(line.Arguments, c.arguments) << c.line;
        EXPECT_EQ(line.NoAction, c.noAction) << c.line;
    }
}

TEST(RemoteCommandsParse, NumbersAreRoundedHalfToEvenWithinSixteenBits) {
    const std::vector<std::pair<std::string, std::optional<int16_t>>> cases = {
        {"5", 5},
        {"2.5", 2},
        {"3.5", 4},
        {"-1", -1},
        {" 7 ", 7},
        {"+3", 3},
        {"32767", 32767},
        {"-32768", -32768},
        {"40000", {}},
        {"-32769", {}},
        {"99999", {}},
        // Only a field that is a number whole is one: never the number at its start.
        {"12abc", {}},
        {"1 2", {}},
        {"0x10", {}},
        {"START", {}},
        {"", {}},
        {"-", {}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(RemoteCommands::Number16(text), expected) << text;
    }
}

// ---- Queries ----

TEST_F(RemoteCommandsTest, AVerbAloneIsTracedAndRefused) {
    ClearRecords();
    EXPECT_THAT(Ask("GET"), ElementsAre("+FAIL GET"));
    const std::vector<std::string> trace = NewTraceTexts();
    EXPECT_THAT(trace, Contains("ProcessRemoteMessage GET, SourceRef=3"));
    EXPECT_THAT(trace, Contains("Failed - no Action command (i.e. Play/Cue/Set/Flash etc.)"));
    EXPECT_THAT(trace, Contains("ProcessRemoteMessage End"));
}

TEST_F(RemoteCommandsTest, ControlBytesOfTheLineAreTracedEscaped) {
    ClearRecords();
    Ask("GET LOG SCRIPT\x01");
    EXPECT_TRUE(Traced("ProcessRemoteMessage GET LOG SCRIPT{01}, SourceRef=3"));
}

TEST_F(RemoteCommandsTest, TimeAndNumberOfPlayers) {
    Clock::SetManual(1709301909000); // 2024-03-01 14:05:09, winter: local time is UTC
    EXPECT_THAT(Ask("GET TIME"), ElementsAre("SET TIME 2024-03-01T14:05:09"));
    EXPECT_THAT(Ask("GET NUMBERPLAYERS"), ElementsAre("SET NUMBERPLAYERS 5"));

    Window->SetSplit(nullptr);
    EXPECT_FALSE(Window->Commands().ProcessRemoteMessage("GET NUMBERPLAYERS", 3));
    EXPECT_FALSE(Window->Commands().ProcessRemoteMessage("GET PLAYER STATUS", 3));
}

TEST_F(RemoteCommandsTest, PlayerStatuses) {
    const std::vector<std::string> all = Ask("GET PLAYER STATUS", 10);
    EXPECT_THAT(all, SizeIs(10));
    EXPECT_EQ(CountStarting(all, "SET PLAYER STATUS,"), 5u);
    EXPECT_EQ(CountStarting(all, "SET PLAYER POSITIONVOLUME,"), 5u);

    EXPECT_THAT(Ask("GET PLAYER STATUS,6"), ElementsAre("+FAIL GET PLAYER STATUS,6"));
    const std::vector<std::string> one = Ask("GET PLAYER STATUSXML,2");
    ASSERT_THAT(one, SizeIs(1));
    EXPECT_THAT(one[0], StartsWith("SET PLAYER STATUSXML,"));
    EXPECT_THAT(Ask("GET PLAYER"), ElementsAre("+FAIL GET PLAYER"));
}

TEST_F(RemoteCommandsTest, SplitGroupListsWriteLengthsWithAPointInAnyLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string group3 = "3|12.5|12.5|Morning%2C%20jingle";
    EXPECT_THAT(Ask("GET CG INS,3,999,3"), ElementsAre("SET CG INS," + group3 + "," + group3));
    EXPECT_THAT(Ask("GET CARTGROUP INFOS,0"), ElementsAre("SET CARTGROUP INFOS"));
    const std::vector<std::string> inUse = Ask("GET CG INFOS,INUSE");
    ASSERT_THAT(inUse, SizeIs(1));
    EXPECT_THAT(inUse[0], StartsWith("SET CARTGROUP INFOS," + group3 + ",5|30|30|"));
    EXPECT_EQ(inUse[0].find(",6|"), std::string::npos);
    EXPECT_THAT(Ask("GET CG INS"), ElementsAre("+FAIL GET CG INS"));
}

TEST_F(RemoteCommandsTest, RangeLists) {
    for (int16_t r = 1; r <= 20; ++r) {
        Coordinator().CartGroups()->SetCartGroupRangeName(r, "");
    }
    Coordinator().CartGroups()->SetCartGroupRangeName(2, "Drive time");
    Coordinator().CartGroups()->SetCartGroupRangeName(20, "Late");
    EXPECT_THAT(Ask("GET CGR INFOS,INUSE"), ElementsAre("SET CARTGROUPRANGE INFOS,2|Drive%20time,20|Late"));
    const std::vector<std::string> all = Ask("GET CARTGROUPRANGE INS");
    ASSERT_THAT(all, SizeIs(1));
    std::string expected = "SET CGR INS";
    for (int r = 1; r <= 20; ++r) {
        expected += "," + std::to_string(r) + "|" + (r == 2 ? "Drive%20time" : r == 20 ? "Late" : "");
    }
    EXPECT_EQ(all[0], expected);
}

TEST_F(RemoteCommandsTest, LogStatusItemsAndColours) {
    SplitAt(1).SplitName = "North, East";
    const std::vector<std::string> status = Ask("GET LOG STATUS");
    EXPECT_THAT(status,
                ElementsAre("SET LOG STATUS," + GeneralHelper::EscapeText(SplitAt(1).CurrentLogFileName) +
                            ",North%2C%20East"));

    // A one-off list without a subscription: 20 items asked for while it is built, none kept.
    int16_t countWhileSending = -1;
    Window->SendCurrentLogItemInformation = [&](int32_t destination) {
        countWhileSending = Row3().LogItemCount;
        Feeds().SendCurrentLogItemInformation(destination);
    };
    const std::vector<std::string> items = Ask("GET LOG CURRENTITEMS");
    ASSERT_THAT(items, SizeIs(1));
    EXPECT_THAT(items[0], StartsWith("SET LOG CURRENTITEMS,"));
    EXPECT_EQ(countWhileSending, 20);
    EXPECT_EQ(Row3().LogItemCount, 0);

    const std::vector<std::string> xml = Ask("GET LOG CURRENTITEMSXML");
    ASSERT_THAT(xml, SizeIs(1));
    EXPECT_THAT(xml[0], StartsWith("SET LOG CURRENTITEMSXML,<logItems>"));
    EXPECT_EQ(Row3().LogItemXMLCount, 0);

    // The advert renderer's back colour (the fake gives 0x10 + its number).
    EXPECT_THAT(Ask("GET LOG ITEMCOLOURS"), ElementsAre("SET LOG ITEMCOLOURS,AdvertsColour=19"));
}

TEST_F(RemoteCommandsTest, QueriesNotServedAreRefused) {
    for (const std::string line : {"GET LOG MODE", "GET LOG SCRIPT", "GET CG INFO,3", "GET INSTANTCART",
                                   "GET NOTHING", "GET DIS", "REQUEST LOGITEMS"}) {
        EXPECT_THAT(Ask(line), ElementsAre("+FAIL " + line));
    }
    EXPECT_THAT(Ask("GET DIS CGR"), ElementsAre("SET DIS CGR,0"));
}

TEST_F(RemoteCommandsTest, DisplayPageBase) {
    ClearRecords();
    EXPECT_THAT(Ask("DIS CG RANGE,20", 0), IsEmpty());
    EXPECT_THAT(MainWindow.Calls, ElementsAre("SetDisplayCartGroupRangeBase 20"));
    EXPECT_THAT(Network.Calls, IsEmpty());
    // Both ends of the range are pages.
    MainWindow.Calls.clear();
    EXPECT_THAT(Ask("DIS CG RANGE,0", 0), IsEmpty());
    EXPECT_THAT(Ask("DIS CG RANGE,400", 0), IsEmpty());
    EXPECT_THAT(MainWindow.Calls,
                ElementsAre("SetDisplayCartGroupRangeBase 0", "SetDisplayCartGroupRangeBase 400"));
    MainWindow.Calls.clear();

    // The main window has no page at 400: that is a refusal, not a success.
    MainWindow.SetRangeBaseResult = false;
    EXPECT_THAT(Ask("DISPLAY CGR RG,400"), ElementsAre("+FAIL DISPLAY CGR RG,400"));
    MainWindow.Calls.clear();
    MainWindow.SetRangeBaseResult = true;
    EXPECT_THAT(Ask("DIS CG RANGE,401"), ElementsAre("+FAIL DIS CG RANGE,401"));
    EXPECT_THAT(Ask("DIS CG RANGE,-1"), ElementsAre("+FAIL DIS CG RANGE,-1"));
    EXPECT_THAT(Ask("DIS CG PAGE,20"), ElementsAre("+FAIL DIS CG PAGE,20"));
    EXPECT_THAT(MainWindow.Calls, IsEmpty());
}

// ---- Subscriptions ----

TEST_F(RemoteCommandsTest, LogItemSubscriptions) {
    const std::vector<std::string> first = Ask("REQUEST LOGITEMS START");
    EXPECT_THAT(first, ElementsAre(StartsWith("SET LOG CURRENTITEMS,")));
    EXPECT_EQ(Row3().LogItemCount, 20);
    // Fewer items than before: nothing is sent again.
    EXPECT_THAT(Ask("REQUEST LOGITEMS 10", 0), IsEmpty());
    EXPECT_EQ(Row3().LogItemCount, 10);
    // The XML form sends every time (the text list comes along: the remote holds that feed too).
    EXPECT_THAT(Ask("REQUEST LOGITEMSXML 10", 2),
                ElementsAre(StartsWith("SET LOG CURRENTITEMS,"), StartsWith("SET LOG CURRENTITEMSXML,")));
    EXPECT_EQ(Row3().LogItemXMLCount, 10);
    EXPECT_THAT(Ask("REQUEST LOGITEMSXML 10", 2), Contains(StartsWith("SET LOG CURRENTITEMSXML,")));

    EXPECT_THAT(Ask("REQUEST LOGITEMS 40000"), ElementsAre("+FAIL REQUEST LOGITEMS 40000"));
    EXPECT_EQ(Row3().LogItemCount, 10);
    // An argument not understood switches the feed off and still succeeds.
    EXPECT_THAT(Ask("REQUEST LOGITEMS MAYBE", 0), IsEmpty());
    EXPECT_EQ(Row3().LogItemCount, 0);
}

TEST_F(RemoteCommandsTest, PlayerSubscriptions) {
    const std::vector<std::string> events = Ask("REQUEST PLAYEREVENTS START", 10);
    EXPECT_EQ(CountStarting(events, "SET PLAYER STATUS,"), 5u);
    EXPECT_EQ(Row3().PlayerEventFormat, 1);
    // Already in text form: the interval is set, no statuses are sent again.
    EXPECT_THAT(Ask("REQUEST PLAYERPOSITIONS 5", 0), IsEmpty());
    EXPECT_EQ(Row3().PositionInterval, 5);
    // The XML form switches the row to XML and sends every player's element.
    EXPECT_THAT(Ask("REQUEST PLAYERVOLUMESXML 1"), ElementsAre(StartsWith("SET PLAYER STATUSES,<players>")));
    EXPECT_EQ(Row3().PlayerEventFormat, 2);
    EXPECT_TRUE(Row3().SendVolumes);
    // Switching positions off leaves the format alone.
    EXPECT_THAT(Ask("REQUEST PLAYERPOSITIONS 0", 0), IsEmpty());
    EXPECT_EQ(Row3().PositionInterval, 0);
    EXPECT_EQ(Row3().PlayerEventFormat, 2);
    // -1 is "every position": on, not off.
    EXPECT_THAT(Ask("REQUEST PLAYERPOSITIONSXML -1", 0), IsEmpty());
    EXPECT_EQ(Row3().PositionInterval, -1);
    EXPECT_THAT(Ask("REQUEST PLAYERPOSITIONS 0", 0), IsEmpty());
    EXPECT_EQ(Row3().PositionInterval, 0);
    EXPECT_THAT(Ask("REQUEST PLAYERPOSITIONS 32768"), ElementsAre("+FAIL REQUEST PLAYERPOSITIONS 32768"));
    EXPECT_THAT(Ask("REQUEST PLAYEREVENTS 0", 0), IsEmpty());
    EXPECT_EQ(Row3().PlayerEventFormat, 0);

    EXPECT_THAT(Ask("REQUEST DIS 1"), ElementsAre("SET DIS CGR,0"));
    EXPECT_TRUE(Row3().DisplayFeed);
    EXPECT_THAT(Ask("REQUEST DISPLAY STOP", 0), IsEmpty());
    EXPECT_FALSE(Row3().DisplayFeed);
    EXPECT_THAT(Ask("REQUEST NOTHING 1"), ElementsAre("+FAIL REQUEST NOTHING 1"));
}

// ---- Commands on every split, through the coordinator ----

TEST_F(RemoteCommandsTest, SplitGroupCommandsCarryTheLocalReferenceAndNeedTheirPermission) {
    UseSpy();
    NetworkControl->RespondSplitConnPlayCommands = false;
    EXPECT_THAT(Ask("CG PLAY 5"), ElementsAre("+FAIL CG PLAY 5"));
    EXPECT_THAT(Ask("LOG PLAY"), ElementsAre("+FAIL LOG PLAY"));
    EXPECT_THAT(Ask("CG CUE 5", 0), IsEmpty());
    EXPECT_THAT(Spy.Calls, ElementsAre("CartGroupCue 5 ref 0"));

    NetworkControl->RespondSplitConnPlayCommands = true;
    NetworkControl->RespondSplitConnOtherCommands = false;
    Spy.Calls.clear();
    for (const std::string line : {"CG CUE 5", "CG DUMP 5", "CARTGROUP DUMPALL", "LOG RECUE", "LOG DUMP"}) {
        EXPECT_THAT(Ask(line), ElementsAre("+FAIL " + line));
    }
    EXPECT_THAT(Spy.Calls, IsEmpty());

    NetworkControl->RespondSplitConnOtherCommands = true;
    for (const std::string line :
         {"CG PLAY 5", "CARTGROUP CUE 7.5", "CG KILL 9", "CG CLOSE 9", "CG DUMPALL", "CG DUMPALLCUED"}) {
        EXPECT_THAT(Ask(line, 0), IsEmpty()) << line;
    }
    EXPECT_THAT(Spy.Calls,
                ElementsAre("CartGroupPlay 5 ref 0", "CartGroupCue 8 ref 0", "CartGroupDump 9 ref 0",
                            "CartGroupDump 9 ref 0", "CartGroupDumpAll ref 0", "CartGroupDumpAllCued ref 0"));

    Spy.Calls.clear();
    EXPECT_THAT(Ask("CG PLAY 40000"), ElementsAre("+FAIL CG PLAY 40000"));
    EXPECT_THAT(Ask("CG FLASH 5"), ElementsAre("+FAIL CG FLASH 5"));
    EXPECT_THAT(Spy.Calls, IsEmpty());
    Spy.Result = false;
    EXPECT_THAT(Ask("CG PLAY 5"), ElementsAre("+FAIL CG PLAY 5"));
}

TEST_F(RemoteCommandsTest, BreakCommandsCarryTheSourceReference) {
    UseSpy();
    const std::string current = DateTimeHelper::FormatSD(SplitAt(1).GetCurrentBreakDate(), 2);
    EXPECT_THAT(Ask("LOG PLAY", 0), IsEmpty());
    EXPECT_THAT(Ask("LOG GO " + DateText(kDay, 12, 0), 0), IsEmpty());
    // A date that is there but cannot be read is refused, not taken as the current break.
    for (const std::string line :
         {"LOG PLAY soon", "LOG GO 2026-13-45T99:99:99Z", "LOG CUE soon,1", "LOG CUE 2026-02-30T10:00:00Z"}) {
        EXPECT_THAT(Ask(line), ElementsAre("+FAIL " + line));
    }
    // The protocol's zero date is no date: the current break.
    EXPECT_THAT(Ask("LOG PLAY 1899-12-29T00:00:00Z", 0), IsEmpty());
    EXPECT_THAT(Ask("LOG RECUE", 0), IsEmpty());
    const std::string noon = DateTimeHelper::FormatSD(DateTimeHelper::MakeSD(kDay, 12 * 3600), 2);
    EXPECT_THAT(Spy.Calls, ElementsAre("BreakPlay " + current + " ref 3", "BreakPlay " + noon + " ref 3",
                                       "BreakPlay " + current + " ref 3", "BreakReCueCurrent ref 3"));

    // Only the current break is dumped.
    Spy.Calls.clear();
    Spy.CurrentBreak = DateTimeHelper::MakeSD(kDay, 11 * 3600);
    EXPECT_THAT(Ask("LOG DUMP " + DateText(kDay, 12, 0)),
                ElementsAre("+FAIL LOG DUMP " + DateText(kDay, 12, 0)));
    EXPECT_THAT(Spy.Calls, IsEmpty());
    EXPECT_THAT(Ask("LOG KILL " + DateText(kDay, 11, 0), 0), IsEmpty());
    EXPECT_THAT(Ask("LOG DUMP", 0), IsEmpty());
    EXPECT_THAT(Spy.Calls, ElementsAre("BreakDump next 1 ref 3", "BreakDump next 1 ref 3"));

    // A cue into the coordinator only with a second argument 0; a failed cue is a failure.
    Spy.Calls.clear();
    EXPECT_THAT(Ask("LOG CUE " + DateText(kDay, 12, 0) + ",0", 0), IsEmpty());
    EXPECT_THAT(Ask("LOG CUE " + DateText(kDay, 12, 0), 0), IsEmpty());
    const std::string cue = "BreakCueSD " + noon + " force 0 display 1 ref 0 queue 1";
    EXPECT_THAT(Spy.Calls, ElementsAre(cue, cue, "BreakCueInPlayers ref 3"));
    EXPECT_THAT(Ask("LOG CUE"), ElementsAre("+FAIL LOG CUE"));
    Spy.Calls.clear();
    Spy.Result = false;
    EXPECT_THAT(Ask("LOG CUE " + DateText(kDay, 12, 0)),
                ElementsAre("+FAIL LOG CUE " + DateText(kDay, 12, 0)));
    EXPECT_THAT(Spy.Calls, ElementsAre(cue));
}

// A line read only up to a stray character was obeyed as a line the remote never sent: "LOG PLAY
// <date>,1x" played the break, "CG PLAY 5x" group 5, "LOG CUE <date>,0x" cued without loading
// the players. Each is refused ("+FAIL " + the line) and changes nothing; well formed, obeyed.
TEST_F(RemoteCommandsTest, ALineThatCannotBeReadWholeIsRefusedAndChangesNothing) {
    UseSpy();
    Spy.CurrentBreak = DateTimeHelper::MakeSD(kDay, 12 * 3600);
    const std::string date = DateText(kDay, 12, 0);
    const std::string noon = DateTimeHelper::FormatSD(Spy.CurrentBreak, 2);
    const std::string play = "BreakPlay " + noon + " ref 3";
    const std::string cue = "BreakCueSD " + noon + " force 0 display 1 ref 0 queue 1";
    const struct {
        std::string line;       // refused
        std::string wellFormed; // obeyed
        std::vector<std::string> calls;
    } cases[] = {
        {"LOG PLAY " + date + ",1x", "LOG PLAY " + date + ",1", {play}},
        {"LOG PLAY " + date + ",x", "LOG PLAY " + date, {play}},
        {"LOG GO " + date + ",1,2", "LOG GO " + date + ",1", {play}},
        {"LOG CUE " + date + ",0x", "LOG CUE " + date + ",0", {cue}},
        {"LOG CUE " + date + ",", "LOG CUE " + date + ",1", {cue, "BreakCueInPlayers ref 3"}},
        {"LOG CUE " + date + ",1,2x", "LOG CUE " + date + ",1,2", {cue, "BreakCueInPlayers ref 3"}},
        {"LOG DUMP " + date + ",1x", "LOG DUMP " + date, {"BreakDump next 1 ref 3"}},
        {"LOG KILL " + date + ",now", "LOG KILL " + date + ",1", {"BreakDump next 1 ref 3"}},
        {"LOG RECUE x", "LOG RECUE", {"BreakReCueCurrent ref 3"}},
        {"CG PLAY 5x", "CG PLAY 5", {"CartGroupPlay 5 ref 0"}},
        {"CG PLAY 5,1x", "CG PLAY 5,1", {"CartGroupPlay 5 ref 0"}},
        {"CG CUE 5 5", "CG CUE 5", {"CartGroupCue 5 ref 0"}},
        {"CG DUMPALL x", "CG DUMPALL", {"CartGroupDumpAll ref 0"}},
    };
    for (const auto& c : cases) {
        Spy.Calls.clear();
        ClearRecords();
        EXPECT_THAT(Ask(c.line), ElementsAre("+FAIL " + c.line));
        EXPECT_THAT(Spy.Calls, IsEmpty()) << c.line;
        EXPECT_THAT(NewTraceTexts(), Contains(StartsWith("Failed - "))) << c.line;
        EXPECT_THAT(Ask(c.wellFormed, 0), IsEmpty()) << c.wellFormed;
        EXPECT_EQ(Spy.Calls, c.calls) << c.wellFormed;
    }
    // The queries, the page and the subscriptions read their numbers whole too.
    ClearRecords();
    for (const std::string line :
         {"DIS CG RANGE,20x", "DIS CG RANGE,20,x", "GET PLAYER STATUS,1x", "GET CG INS,3,5x",
          "REQUEST LOGITEMS 10x", "REQUEST PLAYERPOSITIONS 5,x"}) {
        EXPECT_THAT(Ask(line), ElementsAre("+FAIL " + line));
    }
    EXPECT_THAT(MainWindow.Calls, IsEmpty());
    EXPECT_EQ(Row3().LogItemCount, 0);
    EXPECT_EQ(Row3().PositionInterval, 0);
    EXPECT_THAT(Ask("DIS CG RANGE,20", 0), IsEmpty());
    EXPECT_THAT(MainWindow.Calls, ElementsAre("SetDisplayCartGroupRangeBase 20"));
    EXPECT_THAT(Ask("REQUEST LOGITEMS 10"), ElementsAre(StartsWith("SET LOG CURRENTITEMS,")));
    EXPECT_EQ(Row3().LogItemCount, 10);
    // A word still switches a feed off, as it always did.
    EXPECT_THAT(Ask("REQUEST LOGITEMS STOP", 0), IsEmpty());
    EXPECT_EQ(Row3().LogItemCount, 0);
}

TEST_F(RemoteCommandsTest, TheZeroDateIsNoDateForEveryBreakCommand) {
    UseSpy();
    Spy.CurrentBreak = DateTimeHelper::MakeSD(kDay, 11 * 3600);
    const std::string current = DateTimeHelper::FormatSD(SplitAt(1).GetCurrentBreakDate(), 2);
    const std::string play = "BreakPlay " + current + " ref 3";
    const std::string dump = "BreakDump next 1 ref 3";
    // The protocol's zero date, as a master with no current break sends it: 1899-12-30, or
    // 1899-12-29 as a sender east of UTC writes it, at any time, with or without "Z".
    const struct {
        std::string line;
        std::vector<std::string> calls;
    } cases[] = {
        {"LOG DUMP 1899-12-30T00:00:00Z", {dump}},
        {"LOG DUMP 1899-12-29T00:00:00", {dump}},
        {"LOG KILL 1899-12-29T23:00:00Z", {dump}},
        {"LOG CLOSE 1899-12-30T06:00:00", {dump}},
        {"LOG PLAY 1899-12-30T00:00:00Z", {play}},
        {"LOG GO 1899-12-29T23:00:00", {play}},
        // A cue names the break it cues: with no date it is refused, as with none at all.
        {"LOG CUE 1899-12-30T00:00:00Z,1", {}},
        {"LOG CUE 1899-12-29T00:00:00", {}},
    };
    const auto tracedUnreadable = [&] {
        const std::vector<std::string> texts = NewTraceTexts();
        return std::any_of(texts.begin(), texts.end(),
                           [](const std::string& text) { return text.rfind("Failed - the date", 0) == 0; });
    };
    for (const auto& c : cases) {
        Spy.Calls.clear();
        ClearRecords();
        if (c.calls.empty()) {
            EXPECT_THAT(Ask(c.line), ElementsAre("+FAIL " + c.line));
        } else {
            EXPECT_THAT(Ask(c.line, 0), IsEmpty()) << c.line;
        }
        EXPECT_EQ(Spy.Calls, c.calls) << c.line;
        // Not a date that cannot be read.
        EXPECT_FALSE(tracedUnreadable()) << c.line;
    }
    // A date that is there but cannot be read names some break: a dump of it is refused too.
    Spy.Calls.clear();
    ClearRecords();
    EXPECT_THAT(Ask("LOG DUMP 1899-12-32T00:00:00Z"), ElementsAre("+FAIL LOG DUMP 1899-12-32T00:00:00Z"));
    EXPECT_THAT(Spy.Calls, IsEmpty());
    EXPECT_TRUE(Traced("Failed - the date \"1899-12-32T00:00:00Z\" cannot be read"));
}

TEST_F(RemoteCommandsTest, ALineArrivingWhileACallWaitsIsHandledOnce) {
    UseSpy();
    Clock::SetManual(1709301909000);
    Spy.Result = false;
    Spy.During = [&] {
        Spy.During = nullptr;
        // Data for the same connection while the coordinator waits; the table grows meanwhile.
        Feed(3, "GET TIME\r");
        Server().EnsureRow(40);
    };
    // The nested line is answered while the call waits, the refusal when it returns.
    const std::vector<std::string> lines = Ask("LOG RECUE", 2);
    EXPECT_THAT(lines, ElementsAre("SET TIME 2024-03-01T14:05:09", "+FAIL LOG RECUE"));
    EXPECT_THAT(Spy.Calls, ElementsAre("BreakReCueCurrent ref 3"));
}

TEST_F(RemoteCommandsTest, ARemoteGoneWhileACallWaitsGetsNoReply) {
    UseSpy();
    Spy.Result = false;
    std::unique_ptr<RemoteClient> successor;
    Spy.During = [&] {
        // The remote leaves and another takes its reference before the call returns.
        Remote->Socket.disconnectFromHost();
        ASSERT_TRUE(SocketTest::WaitUntil([&] { return Row3().Address.empty(); }));
        successor = Connect();
        ASSERT_EQ(Row3().Address, "127.0.0.1");
    };
    Feed(3, "LOG RECUE\r");
    ASSERT_NE(successor, nullptr);
    SocketTest::Settle(150);
    EXPECT_THAT(successor->LinesAfter(1), IsEmpty());
    // The newcomer's own commands are answered.
    Feed(3, "GET NUMBERPLAYERS\r");
    EXPECT_THAT(Await(*successor, 1, 1), ElementsAre("SET NUMBERPLAYERS 5"));
}

// ---- End to end on the real coordinator ----

static std::size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

class RemoteCommandsEndToEndTest : public RemoteTest {
protected:
    static std::string Send(RemoteClient& remote, const std::string& line) {
        remote.Write(line + "\r\n");
        return line;
    }
};

TEST_F(RemoteCommandsEndToEndTest, CueAndPlayReachTheSubscribers) {
    auto a = Connect();
    auto b = Connect();
    Send(*a, "REQUEST LOGITEMS START");
    ASSERT_TRUE(a->WaitFor("SET LOG CURRENTITEMS,"));
    Send(*a, "REQUEST PLAYEREVENTS 1");
    ASSERT_TRUE(SocketTest::WaitUntil([&] { return a->Starting("SET PLAYER STATUS,").size() >= 5; }));
    const std::size_t before = a->Lines().size();

    // Cued without the players, then into them.
    Send(*b, "LOG CUE " + DateText(kDay, 11, 30) + ",0");
    ASSERT_TRUE(
        SocketTest::WaitUntil([&] { return SplitAt(1).GetCurrentBreakDate().Seconds == 11.5f * 3600; }));
    EXPECT_EQ(SplitAt(1).LogStatus(), 18);
    ASSERT_TRUE(SocketTest::WaitUntil([&] {
        const std::vector<std::string> after = a->LinesAfter(before);
        return CountStartingWith(after, "SET LOG CURRENTITEMS,") >= 1;
    }));
    Send(*b, "LOG CUE " + DateText(kDay, 12, 0));
    ASSERT_TRUE(
        SocketTest::WaitUntil([&] { return SplitAt(1).GetCurrentBreakDate().Seconds == 12.0f * 3600; }));
    ASSERT_TRUE(SocketTest::WaitUntil([&] { return SplitAt(1).LogStatus() != 18; }));

    const std::size_t beforePlay = a->Lines().size();
    Send(*b, "LOG PLAY");
    ASSERT_TRUE(SocketTest::WaitUntil([&] { return Coordinator().LogRunning(); }));
    EXPECT_TRUE(SocketTest::WaitUntil(
        [&] { return CountStartingWith(a->LinesAfter(beforePlay), "SET PLAYER STATUS,") >= 1; }));
    // B subscribed to nothing: it hears no feed and no refusal.
    SocketTest::Settle(100);
    EXPECT_THAT(b->LinesAfter(1), IsEmpty());
}

// The log player moves from one item of its break to the next without a change of status:
// each subscriber still hears of every item as it starts, in its own form.
TEST_F(RemoteCommandsEndToEndTest, EveryItemOfAPlayingBreakReachesThePlayerFeed) {
    auto text = Connect();
    auto xml = Connect();
    Send(*text, "REQUEST PLAYEREVENTS 1");
    Send(*xml, "REQUEST PLAYEREVENTSXML 1");
    ASSERT_TRUE(SocketTest::WaitUntil([&] { return text->Starting("SET PLAYER STATUS,").size() >= 5; }));
    ASSERT_TRUE(xml->WaitFor("SET PLAYER STATUSES,"));

    // The 11:00 break: cart 100 for 30 seconds, then cart 101.
    ASSERT_TRUE(Coordinator().BreakCueSD(SDate{kDay, 11 * 3600}, true, false, 0, false));
    ASSERT_TRUE(SplitAt(1).BreakPlay(false));
    const std::string first = "SET PLAYER STATUS,1,5,Caption=\"Advert\" ListIndex=\"1\"," +
                              PlayerNumber(1)->CurrentHDItem()->ToText();
    ASSERT_TRUE(text->WaitFor(first + "\r\n"));
    Play(30.5);
    ASSERT_EQ(PlayerNumber(1)->CurrentHDItem()->Reference(), "101");
    ASSERT_EQ(PlayerNumber(1)->Status(), PlayerStatus::Playing);
    EXPECT_TRUE(text->WaitFor("SET PLAYER STATUS,1,5,Caption=\"Second\" ListIndex=\"2\"," +
                              PlayerNumber(1)->CurrentHDItem()->ToText() + "\r\n"));
    EXPECT_TRUE(SocketTest::WaitUntil([&] {
        for (const std::string& line : xml->Starting("SET PLAYER STATUSXML,<player index=\"1\"><status")) {
            if (line.find("<mode>playing</mode><hdItem reference=\"101\"") != std::string::npos) {
                return true;
            }
        }
        return false;
    })) << ::testing::PrintToString(xml->Lines());
}

TEST_F(RemoteCommandsEndToEndTest, ThePageReachesOnlyDisplaySubscribers) {
    auto a = Connect();
    auto b = Connect();
    auto c = Connect();
    // The main window tells every split window of a new page, as the program's does.
    MainWindow.AfterRangeBaseSet = [&] { Feeds().SendCurrentDisplayInformation(0, false); };
    Send(*a, "REQUEST DIS START");
    ASSERT_TRUE(a->WaitFor("SET DIS CGR,0\r\n"));
    Send(*b, "DIS CG RG,20");
    EXPECT_TRUE(a->WaitFor("SET DIS CGR,20\r\n"));
    SocketTest::Settle(100);
    EXPECT_THAT(c->LinesAfter(1), IsEmpty());
}

TEST_F(RemoteCommandsEndToEndTest, NoPlayWithoutThePermission) {
    auto b = Connect();
    NetworkControl->RespondSplitConnPlayCommands = false;
    Send(*b, "LOG PLAY");
    EXPECT_TRUE(b->WaitFor("+FAIL LOG PLAY\r\n"));
    EXPECT_FALSE(Coordinator().LogRunning());
    // The split's log player stays closed.
    EXPECT_EQ(SplitAt(1).LogStatus(), 18);
}

namespace {

// Split 1's log holds a break every minute from midnight; the 10:30 break is cued.
class RemoteCommandsMinuteTest : public RemoteCommandsTest {
protected:
    void BeforeLoad() override {
        RemoteCommandsTest::BeforeLoad();
        std::string lines;
        for (int32_t minute = 0; minute < 24 * 60; ++minute) {
            lines += Line(static_cast<float>(minute * 60), "100", "Advert");
        }
        WriteLog(1, kDay, lines);
    }
};

} // namespace

TEST_F(RemoteCommandsMinuteTest, ARemotesCueThatFindsNoBreakFailsAndChangesNothing) {
    const SDate tenThirty{kDay, 10 * 3600 + 30 * 60};
    ASSERT_TRUE(Coordinator().BreakCueSD(tenThirty, false, true, 0, false));
    ASSERT_TRUE(Coordinator().BreakCueInPlayers(0));
    for (const std::string date : {"2026-12-14T00:00:01Z", "2026-12-14T06:00:30Z"}) {
        const std::string cue = "LOG CUE " + date + ",1";
        EXPECT_THAT(Ask(cue), ElementsAre("+FAIL " + cue));
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(SplitAt(1).GetCurrentBreakDate(), tenThirty))
            << cue << ": " << DateTimeHelper::FormatSD(SplitAt(1).GetCurrentBreakDate(), 2);
        EXPECT_EQ(SplitAt(1).CurrentBreak()->Count(), 1) << cue;
        EXPECT_EQ(SplitAt(1).LogStatus(), PlayerStatus::Cued) << cue;
    }
}

TEST_F(RemoteCommandsMinuteTest, ARemotesCueOfABreakThatAiredGivesWayToTheNextBreak) {
    const auto minute = [](int32_t m) { return SDate{kDay, static_cast<float>(m * 60)}; };
    // The 10:29 break airs; then each row plays a break, and the remote cues a break that
    // aired while it plays.
    ASSERT_TRUE(Coordinator().BreakPlay(minute(10 * 60 + 29), 0));
    Play(31);
    const struct {
        const char* what;
        int32_t played;
        int32_t cued;
        const char* form;
    } cases[] = {
        {"the break on air", 10 * 60 + 30, 10 * 60 + 30, ",1"},
        {"the break before it, as a master cues after a jump", 10 * 60 + 31, 10 * 60 + 30, ",0"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Coordinator().BreakPlay(minute(c.played), 0)) << c.what;
        const std::string cue = "LOG CUE " + DateText(kDay, c.cued / 60, c.cued % 60) + c.form;
        EXPECT_THAT(Ask(cue, 0), IsEmpty()) << c.what;
        ASSERT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().QueuedCue(), minute(c.cued))) << c.what;
        Play(31);
        EXPECT_FALSE(Coordinator().LogRunning()) << c.what;
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(SplitAt(1).GetCurrentBreakDate(), minute(c.played + 1)))
            << c.what << ": " << DateTimeHelper::FormatSD(SplitAt(1).GetCurrentBreakDate(), 2);
    }
}

TEST_F(RemoteCommandsMinuteTest, ARemotesPlayNamingATimeWithNoBreakFailsAndChangesNothing) {
    const SDate tenThirty{kDay, 10 * 3600 + 30 * 60};
    ASSERT_TRUE(Coordinator().BreakCueSD(tenThirty, false, true, 0, false));
    ASSERT_TRUE(Coordinator().BreakCueInPlayers(0));
    const auto expectOnTenThirty = [&](const std::string& what, int32_t status) {
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(SplitAt(1).GetCurrentBreakDate(), tenThirty))
            << what << ": " << DateTimeHelper::FormatSD(SplitAt(1).GetCurrentBreakDate(), 2);
        EXPECT_EQ(SplitAt(1).CurrentLogFileName, Path(WorkingLog(1, kDay))) << what;
        EXPECT_EQ(SplitAt(1).CurrentBreak()->Count(), 1) << what;
        EXPECT_EQ(SplitAt(1).LogStatus(), status) << what;
    };
    // Another year, the day after the zero date, a day without a log, a break's time and five
    // seconds; first with the break cued, then while it plays.
    for (const int32_t status : {PlayerStatus::Cued, PlayerStatus::Playing}) {
        for (const std::string date : {"2030-01-01T00:00:00Z", "1899-12-31T00:00:00Z", "2026-12-13T10:30:00Z",
                                       "2026-12-14T10:30:05Z"}) {
            for (const std::string verb : {"PLAY", "GO"}) {
                const std::string play = "LOG " + verb + " " + date;
                EXPECT_THAT(Ask(play), ElementsAre("+FAIL " + play));
                expectOnTenThirty(play, status);
            }
        }
        if (status == PlayerStatus::Cued) {
            EXPECT_THAT(Ask("LOG PLAY", 0), IsEmpty());
            expectOnTenThirty("the play of the break cued", PlayerStatus::Playing);
        }
    }
    // The zero date dumps the break on air; the next is cued.
    EXPECT_THAT(Ask("LOG DUMP 1899-12-30T00:00:00Z", 0), IsEmpty());
    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_TRUE(
        DateTimeHelper::IsEqualSD(SplitAt(1).GetCurrentBreakDate(), SDate{kDay, 10 * 3600 + 31 * 60}));
}

// A break a remote dumps on air was left out on purpose, and by the remote control, so that a
// later start names it as the remote's doing and not as a break missed.
TEST_F(RemoteCommandsMinuteTest, ABreakARemoteDumpsOnAirIsLeftOutByTheRemoteControl) {
    const SDate tenThirty{kDay, 10 * 3600 + 30 * 60};
    ASSERT_TRUE(Coordinator().BreakPlay(tenThirty, 0));
    Play(1);
    ASSERT_EQ(Coordinator().AiredBreaks()->LeftOutBy(1, tenThirty), cAiredBreaks::By::None);

    EXPECT_THAT(Ask("LOG DUMP " + DateText(kDay, 10, 30), 0), IsEmpty());

    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_EQ(Coordinator().AiredBreaks()->LeftOutBy(1, tenThirty), cAiredBreaks::By::RemoteControl);
}
