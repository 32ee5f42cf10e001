// The start-up's word on a break that passed before it, after an earlier run aired it, cut it, or
// left it out: the report counts what the log player plays of the break, names a break once,
// and names a break a command left out as such, with who gave it, without warning the operator.
#include "MainWindowTest.h"

#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "mainwindow/IEditorsServices.h"
#include "mainwindow/cMenuCommands.h"
#include "mainwindow/cStartupBreakReport.h"
#include "network/cNetworkManager.h"
#include "network/cSplitsCommandTarget.h"
#include "platform/BufferedLogWriter.h"

#include <gmock/gmock.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The break every case is about, and the one after it, which lies ahead at the start.
constexpr float kBreak = 10 * 3600 + 10;
constexpr float kNextBreak = 10 * 3600 + 5 * 60;

// What an earlier run did while the break passed.
enum class Act {
    AirWhole,
    KillInIt,
    DropLate,
    OperatorDumpsOnAir,
    MasterDumpsOnAir,
    OperatorRecuesOnAir,
    MasterCuesPast,
    OperatorJumpsOver,
    StopBeforeIt,
    MasterCuesPastAndBack,
    MasterDumpsThenPlaysAgainAndKill,
};

struct ReportCase {
    const char* Name;
    Act EarlierRun;
    // The break's log holds a cart the library marks excluded, after its first.
    bool ExcludedCart;
    // The application-log line the start names the break with ("" for none); the notice names
    // it too when it warns.
    std::string Line;
    bool Warns;
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.Name;
}

class cStartupBreakReportTest : public MainWindowTest, public ::testing::WithParamInterface<ReportCase> {
protected:
    // Two splits with the break at 10:00:10 (three carts of two seconds, or four with the
    // excluded one) and one at 10:05, played by the clock; the clock at 10:00.
    void Station(bool excludedCart) {
        ConfigureSplits(2);
        for (const char* cart : {"100", "101", "102", "103", "199"}) {
            AddCart(cart, "Advert", 2.0);
        }
        WriteFile("Media/199.ini", "[Item]\r\nTitle=Withdrawn\r\nExcluded=1\r\n");
        const std::string carts =
            excludedCart
                ? Line(kBreak, "100") + Line(kBreak, "199") + Line(kBreak, "101") + Line(kBreak, "102")
                : Line(kBreak, "100") + Line(kBreak, "101") + Line(kBreak, "102");
        for (int16_t n = 1; n <= 2; ++n) {
            WriteLog(n, kDay, carts + "\r\n" + Line(kNextBreak, "103"), 100);
        }
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), Tools45_Common::AppLogDaily));
        Settings->AutoPlayLogItems = true;
        LoadProfile(kDay);
        OpenWindows(2);
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
        Menu.Editors = &Editors;
        Menu.Network = &Net;
    }

    void RunFor(double seconds) {
        RunAutomation(*Loop, seconds, [](const SDate&) {});
    }

    // The program stops as a kill stops it, and starts again at 10:01:30: its report.
    void StopAndStart() {
        Loop.reset();
        RestartCoordinator();
        SetNowLocal(2026, 12, 14, 10, 1, 30);
        LoadProfile(kDay);
        cStartupBreakReport::Report(Coordinator(), DateTimeHelper::NowSD());
    }

    void EarlierRun(Act act) {
        const SDate next{kDay, kNextBreak};
        switch (act) {
        case Act::AirWhole:
            RunFor(20);
            break;
        case Act::KillInIt:
            RunFor(13);
            break;
        case Act::DropLate:
            Settings->AutoPlayLogItems = false;
            Settings->DropLateLogItems = 1;
            RunFor(72);
            break;
        case Act::OperatorDumpsOnAir:
            RunFor(13);
            Main.PlayoutButtons.cmdDumpBreak_Click();
            RunFor(2);
            break;
        case Act::MasterDumpsOnAir:
            RunFor(13);
            Master.BreakDump(true, cNetworkManager::MasterLink);
            RunFor(2);
            break;
        case Act::OperatorRecuesOnAir:
            RunFor(13);
            Main.PlayoutButtons.cmdReCueBreak_Click();
            RunFor(2);
            break;
        case Act::MasterCuesPast:
            RunFor(3);
            Master.BreakCueSD(next, false, true, cNetworkManager::MasterLink, true);
            RunFor(17);
            break;
        case Act::OperatorJumpsOver:
            RunFor(3);
            Editors.Picked = SDate{kDay, kNextBreak - 60};
            Menu.mnuJump_Click();
            RunFor(17);
            break;
        case Act::StopBeforeIt:
            RunFor(3);
            break;
        case Act::MasterCuesPastAndBack:
            // Nobody plays it once it is back: the station stands on it at its time.
            Settings->AutoPlayLogItems = false;
            RunFor(2);
            Master.BreakCueSD(next, false, true, cNetworkManager::MasterLink, true);
            RunFor(1);
            Master.BreakCueSD(SDate{kDay, kBreak}, false, true, cNetworkManager::MasterLink, true);
            RunFor(17);
            break;
        case Act::MasterDumpsThenPlaysAgainAndKill:
            RunFor(13);
            Master.BreakDump(true, cNetworkManager::MasterLink);
            RunFor(1);
            Master.BreakPlay(SDate{kDay, kBreak}, cNetworkManager::MasterLink);
            RunFor(3);
            break;
        }
    }

    // The application-log lines that hold the text, without their time.
    static std::vector<std::string> AppLogLinesWith(const std::string& text) {
        BufferedLogWriter::FlushAll();
        std::ifstream in(Tools45_Common::AppLogFileName(), std::ios::binary);
        std::vector<std::string> found;
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find(text);
            if (at != std::string::npos) {
                found.push_back(line.substr(at, line.find_last_not_of('\r') + 1 - at));
            }
        }
        return found;
    }
    std::vector<std::string> Notices() const {
        std::vector<std::string> texts;
        for (const MessageService::Message& message : Messages.Messages) {
            if (message.Cause == cStartupBreakReport::NoticeCause) {
                texts.push_back(message.Text);
            }
        }
        return texts;
    }

    std::unique_ptr<cAutomationLoop> Loop;
    cSplitsCommandTarget Master;
    FakeDatePicker Editors;
    cMenuCommands Menu;
};

TEST_P(cStartupBreakReportTest, TheStartNamesTheBreakAsItsEarlierRunLeftIt) {
    const ReportCase& c = GetParam();
    Station(c.ExcludedCart);
    EarlierRun(c.EarlierRun);
    StopAndStart();

    const std::string when = DateTimeHelper::FormatSD(SDate{kDay, kBreak}, 2);
    std::vector<std::string> named;
    for (const char* code : {"[Code:ADT3]", "[Code:ADT4]", "[Code:ADT6]"}) {
        for (const std::string& line : AppLogLinesWith(code)) {
            named.push_back(line);
        }
    }
    if (c.Line.empty()) {
        EXPECT_THAT(named, IsEmpty());
    } else {
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(named);
        EXPECT_EQ(named[0], "[Code:" + c.Line.substr(0, 4) + "] The " + when + " break " + c.Line.substr(5));
    }
    const std::vector<std::string> notices = Notices();
    if (c.Warns) {
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_THAT(notices[0], HasSubstr("\n10:00:10 "));
    } else {
        EXPECT_THAT(notices, IsEmpty());
    }

    // Started again: nothing of it is named again.
    Messages.CloseNotices();
    Messages.Messages.clear();
    StopAndStart();
    std::size_t namedAgain = 0;
    for (const char* code : {"[Code:ADT3]", "[Code:ADT4]", "[Code:ADT6]"}) {
        namedAgain += AppLogLinesWith(code).size();
    }
    EXPECT_EQ(namedAgain, named.size());
    EXPECT_THAT(Notices(), IsEmpty());
}

const std::string kBothSplits = "split 1: items 2-3 of 3 (101, 102); split 2: items 2-3 of 3 (101, 102)";
const std::string kWholeOfBoth =
    "split 1: items 1-3 of 3 (100, 101, 102); split 2: items 1-3 of 3 (100, 101, 102)";

INSTANTIATE_TEST_SUITE_P(
    Cases, cStartupBreakReportTest,
    ::testing::Values(
        ReportCase{"AiredWhole", Act::AirWhole, false, "", false},
        ReportCase{"CutShort", Act::KillInIt, false,
                   "ADT4 was cut short before this start; not aired: " + kBothSplits, true},
        // The log player leaves the excluded cart out, and numbers what it plays without it.
        ReportCase{"ExcludedCartAiredWhole", Act::AirWhole, true, "", false},
        ReportCase{"ExcludedCartCutShort", Act::KillInIt, true,
                   "ADT4 was cut short before this start; not aired: " + kBothSplits, true},
        // Named when the automation dropped it.
        ReportCase{"DroppedLateAndNamed", Act::DropLate, false, "", false},
        ReportCase{"DumpedByTheOperator", Act::OperatorDumpsOnAir, false,
                   "ADT6 was cut short by the operator before this start; not aired: " + kBothSplits, false},
        ReportCase{"DumpedByAMaster", Act::MasterDumpsOnAir, false,
                   "ADT6 was cut short by the network master before this start; not aired: " + kBothSplits,
                   false},
        ReportCase{"ReCuedOnAirByTheOperator", Act::OperatorRecuesOnAir, false,
                   "ADT6 was cut short by the operator before this start; not aired: " + kBothSplits, false},
        ReportCase{"CuedPastByAMaster", Act::MasterCuesPast, false,
                   "ADT6 was left out by the network master before this start; not aired: " + kWholeOfBoth,
                   false},
        ReportCase{"JumpedOverByTheOperator", Act::OperatorJumpsOver, false,
                   "ADT6 was left out by the operator before this start; not aired: " + kWholeOfBoth, false},
        ReportCase{"NeverBegan", Act::StopBeforeIt, false,
                   "ADT3 did not air before this start; not aired: " + kWholeOfBoth, true},
        // Cued back to before its time, it was the station's to play again.
        ReportCase{"CuedPastAndBackThenNotPlayed", Act::MasterCuesPastAndBack, false,
                   "ADT3 did not air before this start; not aired: " + kWholeOfBoth, true},
        // Played again after the dump: the stop cut that play.
        ReportCase{"DumpedThenPlayedAgainAndCut", Act::MasterDumpsThenPlaysAgainAndKill, false,
                   "ADT4 was cut short before this start; not aired: " + kBothSplits, true}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.Name); });

} // namespace
