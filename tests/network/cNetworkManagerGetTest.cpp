// The GET and REQUEST questions as a peer on the slave port asks them: each answer in the word
// form of the question, lengths as single-precision texts, refused questions answered once.
#include "NetworkSplitsTest.h"
#include "RecordingCommandTarget.h"

#include "foundation/cCartGroup.h"
#include "foundation/cCartGroups.h"
#include "foundation/twGeneral.h"
#include "network/SlicedAnswer.h"
#include "network/cCommandLine.h"
#include "platform/DateTimeHelper.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <locale>

using namespace SocketTest;

namespace {

constexpr float kTenThirty = 37800;
constexpr float kEleven = 39600;

// An answer line of many megabytes built a quarter of a MiB a step, that counts what it built.
class HugeAnswer : public SlicedAnswer {
public:
    explicit HugeAnswer(std::size_t total, std::size_t& built) : m_total(total), m_built(built) {}
    bool Step(std::chrono::nanoseconds) override {
        const std::size_t piece = std::min<std::size_t>(256 * 1024, m_total - m_built);
        m_line.append(piece, 'x');
        m_built += piece;
        return m_built == m_total;
    }
    bool Refused() const override { return false; }
    std::string TakeLine() override { return std::move(m_line); }
    std::string TakeStart() override { return std::exchange(m_line, std::string()); }

private:
    std::size_t m_total;
    std::size_t& m_built;
    std::string m_line = "SET HUGE,";
};

class cNetworkManagerGetTest : public NetworkSplitsTest {
protected:
    // Splits "North" and "South": at 10:30 North 20 + 10 s and South 12.5 s, at 11:00 both 15 s;
    // groups 5 and 7 named, ranges 1 and 3 named and the others without a name.
    void LoadStation() {
        AddCart("A20", 20);
        AddCart("A10", 10);
        AddCart("B12", 12.5);
        AddCart("C15", 15);
        WriteLog(1, {{kTenThirty, "A20"}, {kTenThirty, "A10"}, {kEleven, "C15"}});
        WriteLog(2, {{kTenThirty, "B12"}, {kEleven, "C15"}});
        LoadSplits({"North", "South"});
        cCartGroups& groups = *Splits->CartGroups();
        groups.CartGroup(5)->GroupName = "News, Sport";
        groups.CartGroup(7)->GroupName = "Traffic";
        for (int16_t range = 1; range <= 20; ++range) {
            groups.SetCartGroupRangeName(range, "");
        }
        groups.SetCartGroupRangeName(1, "Morning");
        groups.SetCartGroupRangeName(3, "Drive & Ads");
    }

    void Connect() {
        Manager->InitialiseNetworkSockets();
        m_peer = ConnectPeer();
        Sync(*m_peer);
    }

    // What the peer receives for the line, without the answers of the syncs.
    std::string Ask(const std::string& line) {
        const std::size_t before = m_peer->Received.size();
        m_peer->Write(line + "\r\n");
        Sync(*m_peer);
        return WithoutSyncs(m_peer->Received.substr(before));
    }

    std::unique_ptr<Peer> m_peer;
};

TEST_F(cNetworkManagerGetTest, EveryQuestionIsAnsweredInTheFormItWasAsked) {
    LoadStation();
    Connect();
    const std::string at1030 = "2026-12-14T10:30:00Z";
    const std::string at1100 = "2026-12-14T11:00:00Z";
    SDate start = DateTimeHelper::ParseSD("2026-12-14T10:00:00Z");
    SDate end = DateTimeHelper::ParseSD("2026-12-14T12:00:00Z");
    const std::string rangeXML = Splits->GetBreakLengthsRangeXML(start, end);
    std::string allRanges = "SET CARTGROUPRANGE INFOS,1|Morning,2|,3|Drive%20%26%20Ads";
    for (int range = 4; range <= 20; ++range) {
        allRanges += "," + std::to_string(range) + "|";
    }

    struct Case {
        std::string question;
        std::string answer; // every line, CR LF included
    };
    const std::vector<Case> cases = {
        {"GET TIME", "SET TIME 2026-12-14T10:00:00Z\r\n"},
        {"REQUEST TIME", "SET TIME 2026-12-14T10:00:00Z\r\n"},
        {"GET STATUSXML", "SET STATUSXML " + Splits->GetStatusXML() + "\r\n"},
        {"GET SYS NM", "SET SYS NM,0\r\n"},
        {"GET SYSTEM NETMASTER", "SET SYS NM,0\r\n"},
        {"GET SYS", "+FAIL GET SYS\r\n"},
        {"GET SYS OTHER,1", "+FAIL GET SYS OTHER,1\r\n"},
        {"GET SPLITS", "+FAIL GET SPLITS\r\n"},
        {"GET SPLITS NAMES", "SET SPLITS NAMES,North,South\r\n"},
        {"GET SERVICES COUNT", "SET SPLITS COUNT,2\r\n"},
        {"GET SPLITS COUNTALL", "SET SPLITS COUNTALL,2,0\r\n"},
        {"GET SPLITS OTHER", "+FAIL GET SPLITS OTHER\r\n"},
        {"GET LOG TIME", "SET LOG TIME " + at1030 + "\r\n"},
        {"GET LOG MODE", "+FAIL GET LOG MODE\r\n"},
        {"GET LOG ITEMCOLOURS", "+FAIL GET LOG ITEMCOLOURS\r\n"},
        {"GET LOG CURRENTITEMS", "SET LOG CURRENTITEMS,\r\n"},
        {"GET LOG PLAYERSTATUSXML", "SET LOG PLAYERSTATUSXML," + Splits->GetLogPlayerStatusXML() + "\r\n"},
        // A local date-time without "Z" comes back as the network date text.
        {"GET LOG BL,2026-12-14T10:30:00", "SET LOG BL," + at1030 + ",12.5,30,-1\r\n"},
        {"GET LOG BREAKLENGTH," + at1100, "SET LOG BREAKLENGTH," + at1100 + ",15,15,-1\r\n"},
        // A date that cannot be read is refused: answered, it would come back as another day.
        {"GET LOG BL,not a date", "+FAIL GET LOG BL,not a date\r\n"},
        {"GET LOG BL,2026-13-45T99:99:99Z", "+FAIL GET LOG BL,2026-13-45T99:99:99Z\r\n"},
        {"GET LOG BL,", "+FAIL GET LOG BL,\r\n"},
        {"GET LOG BL", "+FAIL GET LOG BL\r\n"},
        // Each date-time comes back exactly as it was asked; one that cannot be read comes
        // back as it was sent, with no break at it.
        {"GET LOG BLS,2026-12-14T10:30:00,2026-12-14T11:00:00Z,tomorrow",
         "SET LOG BLS,2026-12-14T10:30:00|12.5|30|-1,2026-12-14T11:00:00Z|15|15|-1,tomorrow|0|0|-1\r\n"},
        {"GET LOG BREAKLENGTHS," + at1030, "SET LOG BREAKLENGTHS," + at1030 + "|12.5|30|-1\r\n"},
        {"GET LOG BLS", "+FAIL GET LOG BLS\r\n"},
        {"GET LOG BLSR,2026-12-14T10:00:00Z,2026-12-14T12:00:00Z",
         "SET LOG BLS," + at1030 + "|12.5|30|30," + at1100 + "|15|15|15\r\n"},
        {"GET LOG BREAKLENGTHSRANGE,2026-12-14T10:00:00Z,2026-12-14T12:00:00Z",
         "SET LOG BREAKLENGTHS," + at1030 + "|12.5|30|30," + at1100 + "|15|15|15\r\n"},
        {"GET LOG BLSR,2026-12-14T10:00:00Z", "+FAIL GET LOG BLSR,2026-12-14T10:00:00Z\r\n"},
        {"GET LOG BLSRXML,2026-12-14T10:00:00Z,2026-12-14T12:00:00Z", "SET LOG BLSRXML," + rangeXML + "\r\n"},
        {"GET LOG BREAKLENGTHSRANGEXML,2026-12-14T10:00:00Z,2026-12-14T12:00:00Z",
         "SET LOG BLSRXML," + rangeXML + "\r\n"},
        // A range is at most a year and a day wide and of two readable dates; anything else
        // would hold the playout while every day of it is read.
        {"GET LOG BLSRXML,1900-01-01T00:00:00Z,9999-12-31T00:00:00Z",
         "+FAIL GET LOG BLSRXML,1900-01-01T00:00:00Z,9999-12-31T00:00:00Z\r\n"},
        {"GET LOG BLSR,2026-01-01T00:00:00,2027-01-02T00:00:01",
         "+FAIL GET LOG BLSR,2026-01-01T00:00:00,2027-01-02T00:00:01\r\n"},
        {"GET LOG BLSRXML,not a date,2026-12-14T12:00:00Z",
         "+FAIL GET LOG BLSRXML,not a date,2026-12-14T12:00:00Z\r\n"},
        {"GET LOG BLSR,2026-12-14T10:00:00Z,never", "+FAIL GET LOG BLSR,2026-12-14T10:00:00Z,never\r\n"},
        {"GET LOG BLSR,2026-01-01T00:00:00,2027-01-02T00:00:00",
         "SET LOG BLS," + at1030 + "|12.5|30|30," + at1100 + "|15|15|15\r\n"},
        {"GET CG INFOXML", "SET CG INFOXML," + Splits->GetCGInfoXML() + "\r\n"},
        {"GET CG PLAYERSTATUSXML", "SET CG PLAYERSTATUSXML," + Splits->GetCGPlayerStatusXML(0) + "\r\n"},
        {"GET CG IN,5", "SET CG IN,5,0,0,News%2C%20Sport,-1\r\n"},
        {"GET CARTGROUP INFO,7", "SET CARTGROUP INFO,7,0,0,Traffic,-1\r\n"},
        {"GET CG IN,400", "SET CG IN,400,0,0,,-1\r\n"},
        {"GET CG IN,401", "+FAIL GET CG IN,401\r\n"},
        {"GET CG INS,1,400", "SET CG INS,1|0|0||-1,400|0|0||-1\r\n"},
        {"GET CG IN,INUSE", "SET CG IN,5,0,0,News%2C%20Sport,-1\r\nSET CG IN,7,0,0,Traffic,-1\r\n"},
        {"GET CG INS,5,401,7", "SET CG INS,5|0|0|News%2C%20Sport|-1,7|0|0|Traffic|-1\r\n"},
        {"GET CARTGROUP INFOS,INUSE", "SET CARTGROUP INFOS,5|0|0|News%2C%20Sport|-1,7|0|0|Traffic|-1\r\n"},
        {"GET CG INS,7,5,7,0,5",
         "SET CG "
         "INS,7|0|0|Traffic|-1,5|0|0|News%2C%20Sport|-1,7|0|0|Traffic|-1,5|0|0|News%2C%20Sport|-1\r\n"},
        {"GET CG INS,401", "SET CG INS\r\n"},
        // A field that is no number whole is a question this side cannot read: refused, not
        // answered for the groups it could read, nor for the number at the field's start.
        {"GET CG INS,5,7x", "+FAIL GET CG INS,5,7x\r\n"},
        {"GET CG INS,5,", "+FAIL GET CG INS,5,\r\n"},
        {"GET CG IN,5x", "+FAIL GET CG IN,5x\r\n"},
        // More groups than one piece of work takes: the line comes whole, in the order asked.
        {"GET CG INS,7,5,1,2,3,4,6,8,9,10,7,5,7",
         "SET CG INS,7|0|0|Traffic|-1,5|0|0|News%2C%20Sport|-1,1|0|0||-1,"
         "2|0|0||-1,3|0|0||-1,4|0|0||-1,6|0|0||-1,8|0|0||-1,9|0|0||-1,"
         "10|0|0||-1,7|0|0|Traffic|-1,5|0|0|News%2C%20Sport|-1,"
         "7|0|0|Traffic|-1\r\n"},
        {"GET CG INS", "+FAIL GET CG INS\r\n"},
        {"GET CGR INS,INUSE", "SET CGR INS,1|Morning,3|Drive%20%26%20Ads\r\n"},
        {"GET CARTGROUPRANGE INFOS", allRanges + "\r\n"},
        {"GET CGR INFOXML", "SET CGR INFOXML," + Splits->GetCGRangesInfoXML() + "\r\n"},
        {"GET CGR OTHER", "+FAIL GET CGR OTHER\r\n"},
        {"GET OTHER THING", "+FAIL GET OTHER THING\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        EXPECT_EQ(Ask(c.question), c.answer);
    }
    // The time is polled all day long: its answer stays out of the communication log.
    EXPECT_FALSE(CommLogHas("SET TIME"));
    EXPECT_TRUE(CommLogHas("MsgOut:[T:127.0.0.1]:SET SPLITS NAMES,North,South"));
}

// 25 October 2026, when the clocks go back: 01:30 local happens at 00:30 UTC and again at
// 01:30 UTC. A time asked with its zone names one of those instants and is answered as that
// instant in either pass; a local time is answered as the instant of the pass now is in, which
// is when the log's break at that time falls due.
TEST_F(cNetworkManagerGetTest, InTheRepeatedHourATimeWithItsZoneIsAnsweredAsThatInstant) {
    LoadStation();
    const int32_t autumn = DateTimeHelper::DayFromYMD(2026, 10, 25);
    const auto logOf = [](const std::vector<std::pair<float, std::string>>& items) {
        std::string text;
        for (const auto& [time, cart] : items) {
            text +=
                AdvertLog_FN::MakeLogLineAtTime(time, "", cart, "Advert", "REF", 30, false, "", 0) + "\r\n";
        }
        return text;
    };
    WriteFile("src1/AD261025.log", logOf({{5400, "A20"}, {5400, "A10"}, {10800, "C15"}}));
    WriteFile("src2/AD261025.log", logOf({{5400, "B12"}, {10800, "C15"}}));
    ASSERT_TRUE(Splits->OpenLogFileByDate(autumn));
    Network.RespondSlavePlayCommands = true;
    Network.RespondSlaveOtherCommands = true;
    Connect();
    m_peer->Write("+Connected AppName=\"LumoraNet4\" Version=\"4.5.0\" GUID=\"{A}\"\r\n");
    ASSERT_TRUE(m_peer->WaitFor("GET STATUSXML\r\n"));
    Sync(*m_peer);

    const std::string first = "2026-10-25T00:30:00Z";
    const std::string second = "2026-10-25T01:30:00Z";
    const std::string lengths = ",12.5,30,-1\r\n";
    const auto rangeXML = [](const std::string& start, const std::string& end, const std::string& item) {
        return "SET LOG BLSRXML,<logBreaksRange start=\"" + start + "\" end=\"" + end +
               "\"><break><itemDate>" + item +
               "</itemDate><itemLength><shortest>12.5</shortest><longest>30</longest></itemLength></break>"
               "</logBreaksRange>\r\n";
    };
    for (const int pass : {1, 2}) {
        SetNowLocal(2026, 10, 25, 1, 10, 0);
        Clock::Advance(3600 * (pass - 1));
        const std::string now = pass == 1 ? "2026-10-25T00:10:00Z" : "2026-10-25T01:10:00Z";
        const std::string due = pass == 1 ? first : second;
        struct Case {
            std::string question;
            std::string answer;
        };
        const std::vector<Case> cases = {
            {"GET LOG BL," + first, "SET LOG BL," + first + lengths},
            {"GET LOG BL," + second, "SET LOG BL," + second + lengths},
            {"GET LOG BREAKLENGTH," + first, "SET LOG BREAKLENGTH," + first + lengths},
            {"GET LOG BREAKLENGTH," + second, "SET LOG BREAKLENGTH," + second + lengths},
            {"GET LOG BL,2026-10-25T01:30:00", "SET LOG BL," + due + lengths},
            // The range's ends as asked; its break at its time in the pass now is in.
            {"GET LOG BLSRXML,2026-10-25T00:15:00Z,2026-10-25T01:45:00Z",
             rangeXML("2026-10-25T00:15:00Z", "2026-10-25T01:45:00Z", due)},
            {"GET TIME", "SET TIME " + now + "\r\n"},
            // The break a cue named with its zone is the instant named, whichever pass that is.
            {"LOG CUE " + first + ",0\r\nGET LOG TIME", "SET LOG TIME " + first + "\r\n"},
            {"LOG CUE " + second + ",0\r\nGET LOG TIME", "SET LOG TIME " + second + "\r\n"},
            {"LOG CUE 2026-10-25T01:30:00,0\r\nGET LOG TIME", "SET LOG TIME " + due + "\r\n"},
            {"LOG CUE 2026-10-25T03:00:00Z,0\r\nGET LOG TIME", "SET LOG TIME 2026-10-25T03:00:00Z\r\n"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.question + " in pass " + std::to_string(pass));
            EXPECT_EQ(Ask(c.question), c.answer);
        }
    }
}

TEST_F(cNetworkManagerGetTest, LengthsKeepAPointAsDecimalMarkUnderACommaLocale) {
    LoadStation();
    Connect();
    const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    const std::locale oldGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
    const std::string answer = Ask("GET LOG BLS,2026-12-14T10:30:00Z");
    std::locale::global(oldGlobal);
    std::setlocale(LC_ALL, oldLocale.c_str());
    EXPECT_EQ(answer, "SET LOG BLS,2026-12-14T10:30:00Z|12.5|30|-1\r\n");
}

TEST_F(cNetworkManagerGetTest, LengthsHaveSevenSignificantDigitsAtMost) {
    AddCart("A20", 20);
    AddCart("E10", 80001.0 / 8000); // 10.000125 s
    WriteLog(1, {{kTenThirty, "E10"}, {kEleven, "A20"}});
    LoadSplits({"North"});
    Connect();
    EXPECT_EQ(Ask("GET LOG BLS,2026-12-14T10:30:00Z,2026-12-14T11:00:00Z"),
              "SET LOG BLS,2026-12-14T10:30:00Z|10.00012|10.00012|-1,2026-12-14T11:00:00Z|20|20|-1\r\n");
}

TEST_F(cNetworkManagerGetTest, ARetiredLengthQuestionIsRefusedOnceAndTraced) {
    LoadStation();
    Connect();
    EXPECT_EQ(Ask("GET CG LENGTH,5"), "+FAIL GET CG LENGTH,5\r\n");
    EXPECT_EQ(Ask("GET CG GLS,5,7"), "+FAIL GET CG GLS,5,7\r\n");
    EXPECT_TRUE(TracedContaining("GET CG LENGTH/GL v3 legacy command not supported in Lumora Network v4"));
    EXPECT_TRUE(TracedContaining("GET CG LENGTHS/GLS v3 legacy command not supported in Lumora Network v4"));
    // The refusal is the answer itself, kept out of the communication log.
    EXPECT_FALSE(CommLogHas("MsgOut:[T:127.0.0.1]:+FAIL GET CG LENGTH"));
}

// A range refused for a date this side cannot read says so in the trace, whichever end it is,
// rather than that the range is too long.
TEST_F(cNetworkManagerGetTest, ARangeWithADateThatCannotBeReadIsTracedAsSuch) {
    LoadStation();
    Connect();
    for (const std::string question :
         {"GET LOG BLSR,2026-12-14T10:00:00Z,never", "GET LOG BLSR,never,2026-12-14T10:00:00Z",
          "GET LOG BLSRXML,2026-12-14T10:00:00Z,never", "GET LOG BLSRXML,never,2026-12-14T10:00:00Z"}) {
        SCOPED_TRACE(question);
        EXPECT_EQ(Ask(question), "+FAIL " + question + "\r\n");
        EXPECT_TRUE(TracedContaining(question + "\": the date \"never\" cannot be read"));
    }
}

TEST_F(cNetworkManagerGetTest, WithoutAProfileTheQuestionsGetTheEmptyValues) {
    StartCoordinator();
    Connect();
    EXPECT_EQ(Ask("GET SPLITS NAMES"), "SET SPLITS NAMES\r\n");
    EXPECT_EQ(Ask("GET LOG BL,2026-12-14T10:30:00Z"), "SET LOG BL,2026-12-14T10:30:00Z,0,0,-1\r\n");
    EXPECT_EQ(Ask("GET LOG BLSR,2026-12-14T10:00:00Z,2026-12-14T12:00:00Z"),
              "+FAIL GET LOG BLSR,2026-12-14T10:00:00Z,2026-12-14T12:00:00Z\r\n");
    EXPECT_EQ(Ask("GET CG IN,INUSE"), "+FAIL GET CG IN,INUSE\r\n");
}

// The answers of the break-length questions over several days, as the program gave them before
// a question of many dates read each log and each cart once: the open day, the next day's log
// (read from the file), a day only one split has a log for, a day without logs, a date asked
// twice, dates between breaks, local and UTC texts, and texts that are no date.
TEST_F(cNetworkManagerGetTest, BreakLengthsOfManyDaysAnswerAsTheyAlwaysHave) {
    LoadStation();
    const auto logOf = [](const std::vector<std::pair<float, std::string>>& items) {
        std::string text;
        for (const auto& [time, cart] : items) {
            text +=
                AdvertLog_FN::MakeLogLineAtTime(time, "", cart, "Advert", "REF", 30, false, "", 0) + "\r\n";
        }
        return text;
    };
    WriteFile("src1/AD261215.log", logOf({{kTenThirty, "A10"}, {kEleven, "A20"}, {kEleven, "C15"}}));
    WriteFile("src2/AD261215.log", logOf({{kTenThirty, "A20"}, {kEleven, "B12"}}));
    WriteFile("src2/AD261217.log", logOf({{kEleven, "C15"}, {kEleven, "A10"}}));
    Connect();

    struct Case {
        std::string question;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"GET LOG BLS,2026-12-14T10:30:00,2026-12-15T10:30:00,2026-12-15T11:00:00Z,2026-12-14T11:00:00Z,"
         "2026-12-15T10:30:00,2026-12-15T10:45:00,2026-12-16T10:30:00,2026-12-17T11:00:00,"
         "2026-12-17T11:00:00Z,2026-12-17T10:30:00,never,2026-02-30T10:30:00",
         "SET LOG "
         "BLS,2026-12-14T10:30:00|12.5|30|-1,2026-12-15T10:30:00|10|20|-1,2026-12-15T11:00:00Z|12.5|35|-1,"
         "2026-12-14T11:00:00Z|15|15|-1,2026-12-15T10:30:00|10|20|-1,2026-12-15T10:45:00|0|0|-1,2026-12-"
         "16T10:30:00|0|0|-1,2026-12-17T11:00:00|0|25|-1,2026-12-17T11:00:00Z|0|25|-1,2026-12-17T10:30:00|0|"
         "0|-1,never|0|0|-1,2026-02-30T10:30:00|0|0|-1\r\n"},
        {"GET LOG BREAKLENGTHS,2026-12-15T11:00:00,2026-12-17T11:00:00",
         "SET LOG BREAKLENGTHS,2026-12-15T11:00:00|12.5|35|-1,2026-12-17T11:00:00|0|25|-1\r\n"},
        {"GET LOG BLSR,2026-12-14T00:00:00,2026-12-18T00:00:00",
         "SET LOG "
         "BLS,2026-12-14T10:30:00Z|12.5|30|30,2026-12-14T11:00:00Z|15|15|15,2026-12-15T10:30:00Z|10|20|20,"
         "2026-12-15T11:00:00Z|12.5|35|35,2026-12-17T11:00:00Z|0|25|25\r\n"},
        {"GET LOG BLSR,2026-12-15T10:45:00Z,2026-12-17T10:59:59Z",
         "SET LOG BLS,2026-12-15T11:00:00Z|12.5|35|35\r\n"},
        {"GET LOG BREAKLENGTHSRANGE,2026-12-14T10:30:00,2026-12-17T11:00:00",
         "SET LOG "
         "BREAKLENGTHS,2026-12-14T10:30:00Z|12.5|30|30,2026-12-14T11:00:00Z|15|15|15,2026-12-15T10:30:00Z|10|"
         "20|20,2026-12-15T11:00:00Z|12.5|35|35,2026-12-17T11:00:00Z|0|25|25\r\n"},
        {"GET LOG BLSRXML,2026-12-14T00:00:00,2026-12-18T00:00:00",
         "SET LOG BLSRXML,<logBreaksRange start=\"2026-12-14T00:00:00Z\" "
         "end=\"2026-12-18T00:00:00Z\"><break><itemDate>2026-12-14T10:30:00Z</"
         "itemDate><itemLength><shortest>12.5</shortest><longest>30</longest></itemLength></"
         "break><break><itemDate>2026-12-14T11:00:00Z</itemDate><itemLength><shortest>15</shortest></"
         "itemLength></break><break><itemDate>2026-12-15T10:30:00Z</itemDate><itemLength><shortest>10</"
         "shortest><longest>20</longest></itemLength></break><break><itemDate>2026-12-15T11:00:00Z</"
         "itemDate><itemLength><shortest>12.5</shortest><longest>35</longest></itemLength></"
         "break><break><itemDate>2026-12-17T11:00:00Z</itemDate><itemLength><shortest>0</"
         "shortest><longest>25</longest></itemLength></break></logBreaksRange>\r\n"},
        {"GET LOG BREAKLENGTHSRANGEXML,2026-12-15T10:30:00Z,2026-12-17T11:00:00Z",
         "SET LOG BLSRXML,<logBreaksRange start=\"2026-12-15T10:30:00Z\" "
         "end=\"2026-12-17T11:00:00Z\"><break><itemDate>2026-12-15T10:30:00Z</"
         "itemDate><itemLength><shortest>10</shortest><longest>20</longest></itemLength></"
         "break><break><itemDate>2026-12-15T11:00:00Z</itemDate><itemLength><shortest>12.5</"
         "shortest><longest>35</longest></itemLength></break><break><itemDate>2026-12-17T11:00:00Z</"
         "itemDate><itemLength><shortest>0</shortest><longest>25</longest></itemLength></break></"
         "logBreaksRange>\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(c.question), c.answer) << c.question;
    }
    // Worked out in the smallest slices, a turn of the event loop for each log, break or date,
    // every answer is the same line.
    Manager->AnswerSlice = std::chrono::nanoseconds(0);
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(c.question), c.answer) << "in slices: " << c.question;
    }
}

// A year of break lengths worked out a slice a turn: the asking peer's next question is
// answered after it, another peer is answered meanwhile, and a peer that leaves before its
// answer is complete loses it and nothing else.
TEST_F(cNetworkManagerGetTest, ALongAnswerLetsTheOtherPeersBeHeardAndKeepsItsPeersOrder) {
    LoadStation();
    Connect();
    Manager->AnswerSlice = std::chrono::nanoseconds(0);
    const std::string year = "GET LOG BLSR,2026-01-01T00:00:00Z,2027-01-01T00:00:00Z";
    const std::string lengths =
        "SET LOG BLS,2026-12-14T10:30:00Z|12.5|30|30,2026-12-14T11:00:00Z|15|15|15\r\n";

    std::unique_ptr<Peer> other = ConnectPeer();
    Sync(*other);
    const std::size_t before = m_peer->Received.size();
    m_peer->Write(year + "\r\nGET LOG TIME\r\n");
    ASSERT_TRUE(WaitUntil([this] { return Manager->AnswersPending(); }));
    other->Write("GET LOG TIME\r\n");
    ASSERT_TRUE(other->WaitFor("SET LOG TIME"));
    EXPECT_TRUE(Manager->AnswersPending()) << "the year was answered before the other peer was heard";
    ASSERT_TRUE(m_peer->WaitFor("SET LOG TIME"));
    const std::string answers = m_peer->Received.substr(before);
    EXPECT_EQ(answers.find(lengths), 0u) << answers;
    EXPECT_NE(answers.find("SET LOG TIME", lengths.size()), std::string::npos) << answers;

    other->Write(year + "\r\n");
    ASSERT_TRUE(WaitUntil([this] { return Manager->AnswersPending(); }));
    other->Socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([this] { return !Manager->AnswersPending(); }));
    EXPECT_TRUE(TracedContaining("closed before its answer to \"" + year + "\" was complete"));

    // Splits replaced while an answer reads them: it is refused rather than read from the old.
    m_peer->Write(year + "\r\n");
    ASSERT_TRUE(WaitUntil([this] { return Manager->AnswersPending(); }));
    cSplits* const splits = Splits;
    Splits = nullptr;
    const bool ended = WaitUntil([this] { return !Manager->AnswersPending(); });
    Splits = splits;
    ASSERT_TRUE(ended);
    EXPECT_TRUE(m_peer->WaitFor("+FAIL " + year + "\r\n"));
    EXPECT_EQ(Ask("GET LOG BLSR,2026-12-14T10:00:00Z,2026-12-14T12:00:00Z"), lengths);
}

// A command that changes what plays is carried out in the turn it arrives, though the peer's
// long questions before it are still being answered; every reply leaves in the order of the
// lines, the command's own among them. Every form of such a command is carried out ahead.
TEST_F(cNetworkManagerGetTest, APlayCommandBehindLongAnswersTakesEffectAtOnceAndItsReplyKeepsItsPlace) {
    LoadStation();
    Network.RespondSlavePlayCommands = true;
    Network.RespondSlaveOtherCommands = true;
    Connect();
    m_peer->Write("+Connected AppName=\"LumoraNet4\" Version=\"4.5.0\" GUID=\"{A}\"\r\n");
    ASSERT_TRUE(m_peer->WaitFor("GET STATUSXML\r\n"));
    Sync(*m_peer);
    RecordingCommandTarget target;
    target.Result = false; // refused: the reply shows where it leaves
    Manager->CommandTarget = &target;
    Manager->AnswerSlice = std::chrono::nanoseconds(0);

    std::string questions;
    std::string answers;
    for (int n = 1; n <= 4; ++n) {
        const std::string start = "2026-01-0" + std::to_string(n) + "T00:00:00Z";
        const std::string end = "2027-01-0" + std::to_string(n) + "T00:00:00Z";
        questions += "GET LOG BLSRXML," + start + "," + end + "\r\n";
        SDate from = DateTimeHelper::ParseSD(start);
        SDate to = DateTimeHelper::ParseSD(end);
        answers += "SET LOG BLSRXML," + Splits->GetBreakLengthsRangeXML(from, to) + "\r\n";
    }
    const std::string play = "LOG PLAY 2026-12-14T10:30:00Z";
    const std::size_t before = m_peer->Received.size();
    m_peer->Write(questions + play + "\r\nGET LOG TIME\r\n");
    ASSERT_TRUE(WaitUntil([&] { return !target.Calls.empty(); }));
    EXPECT_EQ(target.Calls, std::vector<std::string>{"BreakPlay 2026-12-14T10:30:00Z 3"});
    EXPECT_TRUE(Manager->AnswersPending()) << "the play waited for the answers before it";
    EXPECT_EQ(m_peer->Received.find("SET LOG BLSRXML", before), std::string::npos);

    ASSERT_TRUE(m_peer->WaitFor("SET LOG TIME 2026-12-14T10:30:00Z\r\n"));
    EXPECT_EQ(m_peer->Received.substr(before),
              answers + "+FAIL " + play + "\r\nSET LOG TIME 2026-12-14T10:30:00Z\r\n");

    struct Case {
        std::string line;
        std::string call;
    };
    const std::vector<Case> cases = {
        {"LOG CUE 2026-12-14T11:00:00Z,0", "BreakCueSD 2026-12-14T11:00:00Z force=0 display=1 3 queue=1"},
        {"LOG DUMP", "BreakDump next=1 3"},
        {"CG PLAY 5", "CartGroupPlay 5 3"},
        {"CARTGROUP DUMP 5", "CartGroupDump 5 3"},
        {"CG DUMPALL", "CartGroupDumpAll 3"},
        {"KILL", "KillAllOutput 3"},
    };
    for (const Case& c : cases) {
        target.Calls.clear();
        m_peer->Write("GET LOG BLSR,2026-01-01T00:00:00Z,2027-01-01T00:00:00Z\r\n" + c.line + "\r\n");
        ASSERT_TRUE(WaitUntil([&] { return !target.Calls.empty(); })) << c.line;
        EXPECT_EQ(target.Calls.front(), c.call) << c.line;
        EXPECT_TRUE(Manager->AnswersPending()) << c.line;
        ASSERT_TRUE(WaitUntil([&] { return !Manager->AnswersPending(); })) << c.line;
    }

    // What the command makes the program tell its peers goes at once; only its reply waits.
    target.DuringCartGroupPlay = [this] { Manager->SendMessageToNetwork("SET CG PLAYING,5", 3, true); };
    Sync(*m_peer);
    const std::size_t from = m_peer->Received.size();
    m_peer->Write("GET LOG BLSR,2026-01-01T00:00:00Z,2027-01-01T00:00:00Z\r\nCG PLAY 5\r\n");
    ASSERT_TRUE(
        WaitUntil([&] { return m_peer->Received.find("+FAIL CG PLAY 5\r\n", from) != std::string::npos; }));
    const std::string after = m_peer->Received.substr(from);
    EXPECT_LT(after.find("SET CG PLAYING,5\r\n"), after.find("SET LOG BLS,")) << after;
    EXPECT_LT(after.find("SET LOG BLS,"), after.find("+FAIL CG PLAY 5\r\n")) << after;
}

// A peer that asks for a long answer and reads nothing pins no more of it than the
// connection's output bound: the answer is built only as fast as the peer takes it.
TEST_F(cNetworkManagerGetTest, APeerThatDoesNotReadPinsNoMoreThanTheOutputBound) {
    Manager->InitialiseNetworkSockets();
    const int raw = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(raw, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(SlavePort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(raw, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(WaitUntil([this] { return !Manager->twCommRemote().ConnectionAddress(3).empty(); }));

    constexpr std::size_t kTotal = 64u * 1024 * 1024;
    std::size_t built = 0;
    ASSERT_TRUE(Manager->AnswerInSlices(std::make_unique<HugeAnswer>(kTotal, built), "GET HUGE", 3));
    ASSERT_TRUE(WaitUntil(
        [this] { return Manager->twCommRemote().OutputFull(3) || !Manager->AnswersPending(); }, 20000));
    Settle(500);
    const int64_t unsent = Manager->twCommRemote().UnsentBytes(3);
    std::printf("[ figures  ] a peer that reads nothing: %lld bytes held for it, %zu of %zu bytes of its "
                "answer built\n",
                static_cast<long long>(unsent), built, kTotal);
    EXPECT_LE(unsent, 6 * 1024 * 1024);
    EXPECT_LT(built, kTotal);
    EXPECT_TRUE(Manager->AnswersPending());

    // It leaves: its answer goes with it.
    ::close(raw);
    EXPECT_TRUE(WaitUntil([this] { return !Manager->AnswersPending(); }));
}

} // namespace
