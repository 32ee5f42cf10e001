// The account of the day's breaks on a station of two splits whose automation plays by the clock,
// each break known by scheduler references of its own: whatever ends a break that runs past the
// next one's time, that one airs late (or is dropped by the late rule and named); a break that
// aired or was left out does not air again where a delivery moves it, also after a start; a break
// delivered ahead of a break a master cued airs at its time on a station of its own clock and is
// left out by the master on one that waits for it; a cued break dumped before its time is left
// out at once; a break delivered after its time is named.
#include "MainWindowTest.h"

#include "coordinator/cBreakAccount.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "mainwindow/cAutomationLoop.h"
#include "mainwindow/cStartupBreakReport.h"
#include "platform/BackgroundWriter.h"
#include "platform/BufferedLogWriter.h"
#include "platform/FileHelper.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kTenOClock = 10 * 3600;

// A break of the station's logs: seconds after 10:00, its name (its scheduler references are
// the name and the split's number), and whether its cart runs 150 s.
struct AccountBreak {
    float At;
    std::string Name;
    bool Long = false;
};

class BreakAccountTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
        AddCart("200", "Long advert", 150.0);
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), 6));
    }
    void TearDown() override {
        Loop.reset();
        MainWindowTest::TearDown();
    }

    static std::string Lines(const std::vector<AccountBreak>& breaks, int16_t split) {
        std::string lines;
        for (const AccountBreak& b : breaks) {
            lines += AdvertLog_FN::MakeLogLineAtTime(kTenOClock + b.At, "", b.Long ? "200" : "100", "T",
                                                     b.Name + "-" + std::to_string(split), b.Long ? 150 : 5,
                                                     false, "", 0) +
                     "\r\n";
        }
        return lines;
    }
    // The station at 09:59:50 on these logs, standing on the first break at or after now.
    void Station(const std::vector<AccountBreak>& breaks, bool ownClock = true, int16_t dropLateMinutes = 0) {
        for (int16_t n = 1; n <= 2; ++n) {
            WriteLog(n, kDay, Lines(breaks, n), 100);
        }
        SetNowLocal(2026, 12, 14, 9, 59, 50);
        Start(ownClock, dropLateMinutes);
    }
    // The program started (again) now: as its start does it.
    void Start(bool ownClock, int16_t dropLateMinutes) {
        Loop.reset();
        RestartCoordinator();
        LoadProfile(kDay);
        Settings->AutoPlayLogItems = ownClock;
        Settings->DropLateLogItems = dropLateMinutes;
        const SDate started = DateTimeHelper::NowSD();
        Coordinator().BreakAccount().Started(started);
        ASSERT_TRUE(Coordinator().BreakCueSD(Coordinator().NextBreak(), false, true, 0, false));
        cStartupBreakReport::Report(Coordinator(), started);
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
        ClearRecords();
    }
    void Deliver(const std::vector<AccountBreak>& breaks) {
        for (int16_t n = 1; n <= 2; ++n) {
            Touch(WorkingLog(n, kDay), -(60 + ++m_deliveries));
            WriteLog(n, kDay, Lines(breaks, n), -m_deliveries);
        }
        ASSERT_TRUE(CheckLogFiles());
    }
    void Run(double seconds) {
        RunAutomation(*Loop, seconds, [this](const SDate& aired) {
            Started.push_back({aired, DateTimeHelper::NowSD()});
        });
    }
    // A command of by's, as every source's link gives it.
    bool Command(cAiredBreaks::By by, const std::function<bool()>& command) {
        const cBreakAccount::Command scope(&Coordinator(), by);
        const bool running = Coordinator().LogRunning();
        const bool done = command();
        if (!running && Coordinator().LogRunning()) {
            Started.push_back({Coordinator().GetCurrentBreakDate(), DateTimeHelper::NowSD()});
        }
        return done;
    }
    static SDate At(float seconds) { return SDate{kDay, kTenOClock + seconds}; }

    std::string StartsText() const {
        std::string text;
        for (const auto& [aired, clock] : Started) {
            text += " " + DateTimeHelper::FormatSD(aired, 2).substr(11) + " at " +
                    DateTimeHelper::FormatSD(clock, 2).substr(11);
        }
        return text.empty() ? " none" : text;
    }
    // The starts of the break, and how late the first of them was.
    int StartsOf(float seconds, double* late = nullptr) const {
        int count = 0;
        for (const auto& [aired, clock] : Started) {
            if (DateTimeHelper::IsEqualSD(aired, At(seconds))) {
                if (count++ == 0 && late != nullptr) {
                    *late = DateTimeHelper::SecondsSince(aired) - DateTimeHelper::SecondsSince(clock);
                }
            }
        }
        return count;
    }
    // The application-log lines written since the station was built that hold the text.
    std::vector<std::string> AppLogLinesWith(const std::string& text) const {
        BufferedLogWriter::FlushAll();
        BackgroundWriter::SettleAllForTests();
        std::vector<std::string> found;
        for (const std::string& line : TraceTexts()) {
            if (line.rfind("AppLog: ", 0) == 0 && line.find(text) != std::string::npos) {
                found.push_back(line.substr(line.find("[Code:")));
            }
        }
        return found;
    }
    // What a start after a stop reads of the note.
    cAiredBreaks::Break NoteRead(float seconds) {
        BackgroundWriter::SettleAllForTests();
        cAiredBreaks note(FileHelper::JoinPath(ToolDataFolder, "AiredBreaks"));
        const cAiredBreaks::Break* entry = note.NoteOf(At(seconds));
        return entry != nullptr ? *entry : cAiredBreaks::Break{};
    }

    std::unique_ptr<cAutomationLoop> Loop;
    std::vector<std::pair<SDate, SDate>> Started;
    int32_t m_deliveries = 0;
};

// ---- A break that runs past the next break's time, ended by a command ----

enum class BreakEnding { None, ReCue, Dump, Kill };
struct PastTheNext {
    const char* Name;
    BreakEnding How;
    cAiredBreaks::By By;
    // Seconds after 10:01:00 (b2's time) at which the command comes.
    float After;
    int16_t DropLateMinutes;
    // b2 airs (late, right after the command or b1's end), or is dropped and named.
    bool B2Airs;
};
void PrintTo(const PastTheNext& c, std::ostream* out) {
    *out << c.Name;
}

class BreakAccountPastTheNextTest : public BreakAccountTest,
                                    public ::testing::WithParamInterface<PastTheNext> {};

TEST_P(BreakAccountPastTheNextTest, TheBreakThatFellDueAsItPlayedAirsLateOrIsNamed) {
    const PastTheNext& c = GetParam();
    // b1 at 10:00:00 runs 150 s, past b2's time (10:01:00); b3 at 10:05:00.
    Station({{0, "b1", true}, {60, "b2"}, {300, "b3"}}, true, c.DropLateMinutes);
    Run(10 + 60 + c.After);
    ASSERT_EQ(StartsOf(0), 1) << StartsText();
    ASSERT_TRUE(Coordinator().LogRunning());
    const auto bySource = [&](const std::function<bool()>& command) { ASSERT_TRUE(Command(c.By, command)); };
    switch (c.How) {
    case BreakEnding::ReCue:
        bySource([&] { return Coordinator().BreakReCueCurrent(2); });
        break;
    case BreakEnding::Dump:
        bySource([&] { return Coordinator().BreakDump(true, 2); });
        break;
    case BreakEnding::Kill:
        bySource([&] { return Coordinator().KillAllOutput(2); });
        break;
    case BreakEnding::None:
        break;
    }
    Run(240);
    double late = 0;
    if (c.B2Airs) {
        ASSERT_EQ(StartsOf(60, &late), 1) << c.Name << StartsText();
        // Right after the command, or after b1's end (150 s) without one.
        EXPECT_LE(late, (c.How == BreakEnding::None ? 90.0 : c.After) + 0.3) << c.Name << StartsText();
        EXPECT_TRUE(AppLogLinesWith("[Code:ADT1]").empty());
    } else {
        EXPECT_EQ(StartsOf(60), 0) << c.Name << StartsText();
        EXPECT_THAT(AppLogLinesWith("[Code:ADT1]"),
                    ::testing::ElementsAre(cAutomationLoop::DroppedBreakText(At(60))));
        EXPECT_TRUE(NoteRead(60).AnyNamed());
    }
    ASSERT_EQ(StartsOf(300, &late), 1) << c.Name << StartsText();
    EXPECT_LE(late, 0.2) << c.Name << StartsText();
    EXPECT_EQ(Started.size(), 3u - (c.B2Airs ? 0 : 1)) << c.Name << StartsText();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, BreakAccountPastTheNextTest,
    ::testing::Values(
        PastTheNext{"NoCommand", BreakEnding::None, cAiredBreaks::By::None, 10, 0, true},
        PastTheNext{"MastersReCue", BreakEnding::ReCue, cAiredBreaks::By::Master, 10, 0, true},
        PastTheNext{"SlavesReCue", BreakEnding::ReCue, cAiredBreaks::By::Slave, 10, 0, true},
        PastTheNext{"RemotesReCue", BreakEnding::ReCue, cAiredBreaks::By::RemoteControl, 10, 0, true},
        PastTheNext{"OperatorsReCue", BreakEnding::ReCue, cAiredBreaks::By::Operator, 10, 0, true},
        PastTheNext{"ReCueWithAnAllowance", BreakEnding::ReCue, cAiredBreaks::By::Master, 10, 5, true},
        PastTheNext{"ReCueHalfASecondAfter", BreakEnding::ReCue, cAiredBreaks::By::Slave, 0.5f, 0, true},
        PastTheNext{"Dump", BreakEnding::Dump, cAiredBreaks::By::Slave, 10, 0, true},
        PastTheNext{"Kill", BreakEnding::Kill, cAiredBreaks::By::Master, 10, 0, true},
        // Re-cued 70 s after b2's time, past its one-minute allowance: dropped, named.
        PastTheNext{"ReCuePastTheAllowance", BreakEnding::ReCue, cAiredBreaks::By::Master, 70, 1, false}),
    [](const ::testing::TestParamInfo<PastTheNext>& info) { return info.param.Name; });

// ---- A break the scheduler moves after it aired or was left out ----

TEST_F(BreakAccountTest, ABreakThatAiredDoesNotAirAgainWhereADeliveryMovesItAlsoAfterAStart) {
    Station({{30, "b1"}, {90, "b2"}});
    Run(52);
    ASSERT_EQ(StartsOf(30), 1) << StartsText();
    // 10:00:42: the same lines, b1 30 s later.
    Deliver({{60, "b1"}, {90, "b2"}});
    Run(30);
    EXPECT_EQ(StartsOf(60), 0) << StartsText();
    EXPECT_THAT(AppLogLinesWith("[Code:ADT7]"),
                ::testing::Contains(cBreakAccount::MovedText(At(30), At(60), cBreakAccount::Outcome::Aired,
                                                             cAiredBreaks::By::None)));
    // Stopped and started again: nothing airs twice, and the start names nothing as missed.
    Start(true, 0);
    Run(40);
    EXPECT_EQ(StartsOf(60), 0) << StartsText();
    EXPECT_EQ(StartsOf(90), 1) << StartsText();
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3]").empty());
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT4]").empty());
    // What a start reads: the break at its new time is the one that aired.
    EXPECT_TRUE(NoteRead(60).AnyBegan);
}

TEST_F(BreakAccountTest, ABreakLeftOutDoesNotAirWhereADeliveryMovesIt) {
    Station({{30, "b1"}, {60, "b2"}, {120, "b3"}});
    // The master dumps b1 before its time, then the scheduler moves it after b2.
    ASSERT_TRUE(Command(cAiredBreaks::By::Master, [&] { return Coordinator().BreakDump(true, 2); }));
    EXPECT_EQ(NoteRead(30).AnyLeftOutBy(), cAiredBreaks::By::Master);
    Deliver({{60, "b2"}, {90, "b1"}, {120, "b3"}});
    Run(140);
    EXPECT_EQ(StartsOf(90), 0) << StartsText();
    EXPECT_EQ(StartsOf(30), 0) << StartsText();
    EXPECT_EQ(StartsOf(60), 1) << StartsText();
    EXPECT_EQ(StartsOf(120), 1) << StartsText();
    EXPECT_EQ(NoteRead(90).AnyLeftOutBy(), cAiredBreaks::By::Master);
}

TEST_F(BreakAccountTest, ABreakPutAtTheTimeOfOneMovedAwayIsAnotherAndAirs) {
    Station({{30, "b1"}, {90, "b2"}});
    Run(45);
    ASSERT_EQ(StartsOf(30), 1) << StartsText();
    // b1 goes to 10:01:00, and a new break takes 10:00:50.
    Deliver({{50, "b9"}, {60, "b1"}, {90, "b2"}});
    Run(60);
    EXPECT_EQ(StartsOf(50), 1) << StartsText();
    EXPECT_EQ(StartsOf(60), 0) << StartsText();
    EXPECT_EQ(StartsOf(90), 1) << StartsText();
}

// ---- A delivery that moves the next break later ----

// Before, a split that took its log in before the other did was told the next break over the
// other's old log, the moved break's old time, and waited there with none until that time came:
// the station stood on, and answered, a time that held no break.
TEST_F(BreakAccountTest, ADeliveryMovingTheNextBreakLaterPutsEverySplitOnItAtOnce) {
    Station({{30, "b1"}, {90, "b2"}});
    Run(5);
    Deliver({{50, "b1"}, {90, "b2"}});
    // The automation's next tick follows the logs taken in.
    Run(0.5);
    for (int16_t n = 1; n <= 2; ++n) {
        const cSplit* split = Coordinator().Split(n);
        ASSERT_NE(split, nullptr);
        EXPECT_TRUE(DateTimeHelper::IsEqualSD(split->GetCurrentBreakDate(), At(50)))
            << "split " << n << " stands on " << DateTimeHelper::FormatSD(split->GetCurrentBreakDate(), 2);
        EXPECT_GT(split->GetCurrentBreakIndex(), 0) << "split " << n << " waits with no break";
    }
    Run(100);
    double late = 0;
    EXPECT_EQ(StartsOf(30), 0) << StartsText();
    ASSERT_EQ(StartsOf(50, &late), 1) << StartsText();
    EXPECT_LE(late, 0.2);
    EXPECT_EQ(StartsOf(90), 1) << StartsText();
}

// ---- A break delivered ahead of a break a master cued ----

TEST_F(BreakAccountTest, ABreakDeliveredAheadOfAMastersCueAirsOnAStationOfItsOwnClock) {
    Station({{0, "b0"}, {30, "b2"}, {600, "b9"}});
    Run(5);
    ASSERT_TRUE(Command(cAiredBreaks::By::Master,
                        [&] { return Coordinator().BreakCueSD(At(30), false, true, 2, true); }));
    Run(3);
    Deliver({{0, "b0"}, {15, "b1"}, {30, "b2"}, {600, "b9"}});
    Run(40);
    double late = 0;
    EXPECT_EQ(StartsOf(0), 0) << StartsText();
    ASSERT_EQ(StartsOf(15, &late), 1) << StartsText();
    EXPECT_LE(late, 0.2);
    ASSERT_EQ(StartsOf(30, &late), 1) << StartsText();
    EXPECT_LE(late, 0.2);
    EXPECT_EQ(NoteRead(0).AnyLeftOutBy(), cAiredBreaks::By::Master);
}

TEST_F(BreakAccountTest, ABreakDeliveredAheadOfAMastersCueIsLeftOutByItWhereTheStationWaitsForIt) {
    Station({{0, "b0"}, {30, "b2"}, {600, "b9"}}, false, 1);
    Run(5);
    ASSERT_TRUE(Command(cAiredBreaks::By::Master,
                        [&] { return Coordinator().BreakCueSD(At(30), false, true, 2, true); }));
    Deliver({{0, "b0"}, {15, "b1"}, {30, "b2"}, {600, "b9"}});
    EXPECT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), At(30)));
    Run(30);
    EXPECT_TRUE(Started.empty()) << StartsText();
    EXPECT_EQ(NoteRead(15).AnyLeftOutBy(), cAiredBreaks::By::Master);
}

// ---- A cued break dumped before its time ----

TEST_F(BreakAccountTest, ACuedBreakASlaveDumpsBeforeItsTimeIsLeftOutAtOnceAndNothingButItsNameBringsItBack) {
    Station({{30, "b1"}, {60, "b2"}, {120, "b3"}, {600, "b9"}});
    Run(46);
    ASSERT_EQ(StartsOf(30), 1) << StartsText();
    // 10:00:36: b1 has aired; the station stands on b2, and the slave dumps it 24 s before its time.
    ASSERT_TRUE(DateTimeHelper::IsEqualSD(Coordinator().GetCurrentBreakDate(), At(60)));
    ASSERT_TRUE(Command(cAiredBreaks::By::Slave, [&] { return Coordinator().BreakDump(true, 2); }));
    EXPECT_EQ(NoteRead(60).AnyLeftOutBy(), cAiredBreaks::By::Slave);
    ASSERT_TRUE(Command(cAiredBreaks::By::Slave, [&] { return Coordinator().BreakPlay(At(120), 2); }));
    Run(6);
    Deliver({{30, "b1"}, {60, "b2"}, {120, "b3"}, {600, "b9"}});
    Run(60);
    EXPECT_EQ(StartsOf(60), 0) << StartsText();
    // A command that names it brings it back.
    ASSERT_TRUE(Command(cAiredBreaks::By::Master, [&] { return Coordinator().BreakPlay(At(60), 2); }));
    EXPECT_EQ(StartsOf(60), 1) << StartsText();
}

// ---- A break delivered after its time ----

TEST_F(BreakAccountTest, ABreakDeliveredAfterItsTimeIsNamedAndDoesNotAir) {
    Station({{30, "b1"}, {600, "b9"}});
    Run(130);
    // 10:02:00: the scheduler adds a break of 10:01:00.
    Deliver({{30, "b1"}, {60, "b2"}, {600, "b9"}});
    Run(10);
    EXPECT_EQ(StartsOf(60), 0) << StartsText();
    // Each split's part, alike.
    EXPECT_THAT(AppLogLinesWith("[Code:ADT8]"),
                ::testing::ElementsAre(cBreakAccount::DeliveredLateText(At(60)),
                                       cBreakAccount::DeliveredLateText(At(60))));
    EXPECT_TRUE(NoteRead(60).AnyNamed());
}

} // namespace
