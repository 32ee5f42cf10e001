// The playout buttons and the log scrolling: the network is told before the splits act, no
// break command leaves without a current break, and every split window lines up on the break
// before or after the earliest one shown.
#include "MainWindowTest.h"

#include <gmock/gmock.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr float kOneHour = 3600;

class cPlayoutButtonsTest : public MainWindowTest {
protected:
    // Splits 1..count whose logs of the day hold breaks at the given hours, each one cart of
    // five seconds; the profile loaded and the windows open.
    void Profile(const std::vector<std::vector<float>>& breaks) {
        const auto count = static_cast<int16_t>(breaks.size());
        ConfigureSplits(count);
        AddCart("100", "Advert", 5.0);
        for (int16_t n = 1; n <= count; ++n) {
            std::string lines;
            for (float hour : breaks[static_cast<std::size_t>(n - 1)]) {
                lines += Line(hour * kOneHour, "100");
            }
            if (!lines.empty()) {
                WriteLog(n, kDay, lines, 100);
            }
        }
        LoadProfile(kDay);
        OpenWindows(count);
        Journal.clear();
    }

    float CurrentHour(int16_t n) { return SplitAt(n).GetCurrentBreakDate().Seconds / kOneHour; }
    // "LOG PLAY <day> <seconds>" as the fake network manager notes it.
    static std::string At(const std::string& verb, float hour) {
        return verb + " " + std::to_string(kDay) + " " +
               std::to_string(static_cast<int32_t>(hour * kOneHour));
    }
};

// ---- Playout buttons ----

// The network manager noting the log status at the moment each break command goes out.
class StatusNotingNetwork : public FakeNetworkServices {
public:
    std::vector<int32_t> StatusAtSend;

    void SendBreakPlay(const SDate& breakDate) override {
        StatusAtSend.push_back(Splits->LogStatus());
        FakeNetworkServices::SendBreakPlay(breakDate);
    }
};

TEST_F(cPlayoutButtonsTest, PlaySendsTheCurrentBreakBeforePlayingItHere) {
    Profile({{10, 11}, {10.5f, 11}});
    StatusNotingNetwork network;
    NetworkServices = &network;
    const int32_t before = Coordinator().LogStatus();
    ASSERT_NE(before, 5);

    Main.PlayoutButtons.cmdPlayBreak_Click();

    EXPECT_THAT(network.Calls, ElementsAre(At("LOG PLAY", 10)));
    EXPECT_THAT(network.StatusAtSend, ElementsAre(before));
    EXPECT_EQ(Coordinator().LogStatus(), 5);
    NetworkServices = &Network;
    EXPECT_THAT(Journal, ElementsAre("Window1 SetFocus"));
}

TEST_F(cPlayoutButtonsTest, PlayIsSentEvenWhenTheLocalPlayIsThenRefused) {
    Profile({{10, 11}});
    Settings->IgnorePlayLogIfAlreadyPlaying = true;
    ASSERT_TRUE(Coordinator().BreakPlay(SDate{kDay, 10 * kOneHour}, 0));
    ClearRecords();

    Main.PlayoutButtons.cmdPlayBreak_Click();

    ASSERT_FALSE(Network.Calls.empty());
    EXPECT_THAT(Network.Calls.front(), StartsWith("LOG PLAY "));
    EXPECT_THAT(NewTraceTexts(), Contains("Exit : break already playing"));
}

TEST_F(cPlayoutButtonsTest, DumpSendsTheCurrentBreakThenDumpsItAndCuesTheNext) {
    Profile({{10, 11}});
    ASSERT_TRUE(Coordinator().BreakPlay(SDate{kDay, 10 * kOneHour}, 0));
    ClearRecords();

    Main.PlayoutButtons.cmdDumpBreak_Click();

    ASSERT_FALSE(Network.Calls.empty());
    EXPECT_EQ(Network.Calls.front(), At("LOG DUMP", 10));
    EXPECT_NE(Coordinator().LogStatus(), 5);
    EXPECT_EQ(CurrentHour(1), 11);
    EXPECT_THAT(Journal, ElementsAre("Window1 SetFocus"));
}

TEST_F(cPlayoutButtonsTest, WithoutACurrentBreakPlayAndDumpSendNothingAndActOnNothing) {
    // The splits have no log of the day, so nothing is current.
    Profile({{}, {}});
    ASSERT_EQ(Coordinator().GetCurrentBreakDate().Day, 0);

    Main.PlayoutButtons.cmdPlayBreak_Click();
    Main.PlayoutButtons.cmdDumpBreak_Click();

    EXPECT_THAT(Network.Calls, IsEmpty());
    EXPECT_THAT(NewTraceTexts(),
                ElementsAre("cmdPlayBreak_Click : No current break, nothing sent or played",
                            "cmdDumpBreak_Click : No current break, nothing sent or dumped"));
    EXPECT_THAT(Journal, ElementsAre("Window1 SetFocus", "Window1 SetFocus"));
}

TEST_F(cPlayoutButtonsTest, ReCueAndDumpAllGroupsAreSentBeforeTheyActHere) {
    Profile({{10, 11}});

    Main.PlayoutButtons.cmdReCueBreak_Click();
    ASSERT_FALSE(Network.Calls.empty());
    EXPECT_EQ(Network.Calls.front(), "LOG RECUE");
    EXPECT_THAT(NewTraceTexts(), Contains(StartsWith("Start BreakReCueCurrent")));

    ClearRecords();
    Main.PlayoutButtons.cmdDumpGroups_Click();
    ASSERT_FALSE(Network.Calls.empty());
    EXPECT_EQ(Network.Calls.front(), "CG DUMPALL");
    EXPECT_THAT(NewTraceTexts(), Contains(StartsWith("Start CartGroupDumpAll")));
    EXPECT_THAT(Journal, ElementsAre("Window1 SetFocus", "Window1 SetFocus"));
}

// ---- Scrolling ----

TEST_F(cPlayoutButtonsTest, ScrollingLinesEveryWindowUpOnTheBreakBeforeOrAfterTheEarliestShown) {
    Profile({{9.25f, 10, 11}, {9.25f, 9.5f, 10.5f}, {}});
    // Split 3 has no log items: its window's time does not count.
    Windows[3].Shown = 0;

    struct Case {
        float window1;
        float window2;
        bool up;
        float expected; // -1: no window moves
    };
    for (const Case& c : std::vector<Case>{
             {10, 9.5f, true, 9.25f}, // the break before 09:30, in either log
             {10, 9.5f, false, 10},   // the first break after 09:30
             {10.5f, 10.5f, false, 11},
             {11, 11, false, -1},   // nothing after the day's last break
             {9.25f, 10, true, -1}, // nothing before the day's first break
         }) {
        SCOPED_TRACE(std::to_string(c.window1) + " " + std::to_string(c.window2) + (c.up ? " up" : " down"));
        Windows[1].Shown = c.window1 * kOneHour;
        Windows[2].Shown = c.window2 * kOneHour;
        Journal.clear();

        if (c.up) {
            Main.ScrollDisplayUp();
        } else {
            Main.ScrollDisplayDown();
        }

        if (c.expected < 0) {
            EXPECT_THAT(Journal, IsEmpty());
            continue;
        }
        const std::string shown =
            "DisplayBreak " + std::to_string(static_cast<int32_t>(c.expected * kOneHour));
        EXPECT_THAT(Journal, ElementsAre("Window1 " + shown, "Window2 " + shown, "Window3 " + shown));
    }
}

TEST_F(cPlayoutButtonsTest, ScrollingWithoutAnySplitHoldingItemsChangesNothing) {
    Profile({{}, {}});
    Windows[1].Shown = 10 * kOneHour;

    Main.ScrollDisplayUp();
    Main.ScrollDisplayDown();

    EXPECT_THAT(Journal, IsEmpty());
}

TEST_F(cPlayoutButtonsTest, BackToTheCurrentBreakRedrawsEveryWindowFromIt) {
    Profile({{10}, {10}});

    Main.ScrollToCurrent();

    EXPECT_THAT(Displays[1].Calls, ElementsAre("UpdateLogDisplay 1"));
    EXPECT_THAT(Displays[2].Calls, ElementsAre("UpdateLogDisplay 1"));
}

// ---- Auto-repeat ----

class cLogScrollRepeatTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Repeat.ScrollUp = [this] { ++Up; };
        Repeat.ScrollDown = [this] { ++Down; };
    }

    // Holds the panel for the seconds given while the program's timer ticks every 50 ms,
    // then releases it with the click raised before or after the release.
    void Hold(cLogScrollRepeat::Direction panel, double seconds, bool clickFirst) {
        Repeat.MouseDown(panel);
        for (double held = 0; held < seconds - 1e-9; held += 0.05) {
            Clock::Advance(0.05);
            Repeat.Tick(Clock::NowUtcMs());
        }
        if (clickFirst) {
            Repeat.Click(panel);
            Repeat.MouseUp(panel);
        } else {
            Repeat.MouseUp(panel);
            Repeat.Click(panel);
        }
        // The timer stays off after the release.
        Clock::Advance(1);
        Repeat.Tick(Clock::NowUtcMs());
    }

    cLogScrollRepeat Repeat;
    int32_t Up = 0;
    int32_t Down = 0;
};

TEST_F(cLogScrollRepeatTest, AShortClickScrollsOnceAndAHeldPanelRepeatsWithoutTheReleasingClick) {
    struct Case {
        double seconds;
        bool clickFirst;
        int32_t steps;
    };
    for (const Case& c : std::vector<Case>{
             {0.2, false, 1},
             {0.45, true, 1},
             {0.5, false, 1}, // the first timer step, and the click adds none
             {1.0, false, 6}, // after 0.5 s, then every 0.1 s
             {1.0, true, 6},
             {2.0, false, 16},
         }) {
        SCOPED_TRACE(std::to_string(c.seconds) + (c.clickFirst ? " click first" : " release first"));
        Down = 0;
        Hold(cLogScrollRepeat::Down, c.seconds, c.clickFirst);
        EXPECT_EQ(Down, c.steps);
        EXPECT_EQ(Up, 0);
        EXPECT_FALSE(Repeat.TimerEnabled());
        EXPECT_EQ(Repeat.PanelTag(cLogScrollRepeat::Down), "");
    }
}

TEST_F(cLogScrollRepeatTest, TheTimerRunsFirstAtHalfASecondThenAtATenthInThePressedDirection) {
    Repeat.MouseDown(cLogScrollRepeat::Up);
    EXPECT_TRUE(Repeat.TimerEnabled());
    EXPECT_EQ(Repeat.TimerInterval(), 500);
    EXPECT_EQ(Repeat.TimerTag(), "0");

    Clock::Advance(0.499);
    Repeat.Tick(Clock::NowUtcMs());
    EXPECT_EQ(Up, 0);
    Clock::Advance(0.001);
    Repeat.Tick(Clock::NowUtcMs());
    EXPECT_EQ(Up, 1);
    EXPECT_EQ(Repeat.TimerInterval(), 100);
    EXPECT_EQ(Repeat.PanelTag(cLogScrollRepeat::Up), "DONE");

    // A timer event is one step however late it comes.
    Clock::Advance(0.35);
    Repeat.Tick(Clock::NowUtcMs());
    EXPECT_EQ(Up, 2);
    EXPECT_EQ(Down, 0);
}

TEST_F(cPlayoutButtonsTest, TheScrollPanelsMoveTheWindowsThroughTheMainWindow) {
    Profile({{9, 10, 11}});
    Windows[1].Shown = 10 * kOneHour;

    Main.ScrollRepeat.MouseDown(cLogScrollRepeat::Down);
    Main.ScrollRepeat.MouseUp(cLogScrollRepeat::Down);
    Main.ScrollRepeat.Click(cLogScrollRepeat::Down);
    EXPECT_EQ(Windows[1].Shown, 11 * kOneHour);

    Main.ScrollRepeat.Click(cLogScrollRepeat::Up);
    Main.ScrollRepeat.Click(cLogScrollRepeat::Up);
    EXPECT_EQ(Windows[1].Shown, 9 * kOneHour);
}

} // namespace
