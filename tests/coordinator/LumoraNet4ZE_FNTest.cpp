// Tests of the shared playout shortcut keys: what each key sends to the slaves, what it asks
// of the coordinator and of the main window, and which keys it consumes.
#include "coordinator/LumoraNet4ZE_FN.h"

#include "CoordinatorTest.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "platform/AppInfo.h"
#include "platform/GeneralHelper.h"

#include "support/TestDataRoot.h"
#include "support/TraceLines.h"
#include "support/fakes/FakeMainWindowServices.h"
#include "support/fakes/FakeNetworkServices.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// The modifier bits as the windows pass them in: the values are the callers' side of the
// key table, so they are written out here rather than taken from the code under test.
constexpr int16_t Shift = 1;
constexpr int16_t Ctrl = 2;
constexpr int16_t Alt = 4;

// The network fake that also notes how many trace lines existed when each command went out,
// so a test can tell whether the slaves heard of a command before the coordinator acted.
class OrderedNetworkServices : public FakeNetworkServices {
public:
    std::function<std::size_t()> TraceCount;
    std::vector<std::size_t> TraceCountAtCall;

    void SendKill() override {
        Note([&] { FakeNetworkServices::SendKill(); });
    }
    void SendBreakReCue() override {
        Note([&] { FakeNetworkServices::SendBreakReCue(); });
    }
    void SendCGDumpAll() override {
        Note([&] { FakeNetworkServices::SendCGDumpAll(); });
    }
    void SendBreakPlay(const SDate& breakDate) override {
        Note([&] { FakeNetworkServices::SendBreakPlay(breakDate); });
    }
    void SendBreakDump(const SDate& breakDate) override {
        Note([&] { FakeNetworkServices::SendBreakDump(breakDate); });
    }

private:
    void Note(const std::function<void()>& send) {
        TraceCountAtCall.push_back(TraceCount ? TraceCount() : 0);
        send();
    }
};

class LumoraNet4ZE_FNTest : public PlatformTest {
protected:
    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        GeneralHelper::SetDebugLevel(5);
        m_splits = std::make_unique<cSplits>();
        Splits = m_splits.get();
        Network.TraceCount = [this] { return TraceTexts().size(); };
        NetworkServices = &Network;
        MainWindowServices = &MainWindow;
    }

    void TearDown() override {
        NetworkServices = nullptr;
        MainWindowServices = nullptr;
        Splits = nullptr;
        m_splits.reset();
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    // The texts of today's trace lines, without time, figures and indent.
    std::vector<std::string> TraceTexts() const {
        return TraceLines::TextsOf(ReadFile("Windows/DebugFiles/" + AppInfo::ExeName() + ".20261214.log"));
    }

    // The coordinator operations started from trace line `from` on, by their start lines.
    std::vector<std::string> CoordinatorStartsSince(std::size_t from) const {
        const std::vector<std::string> texts = TraceTexts();
        std::vector<std::string> starts;
        for (std::size_t i = from; i < texts.size(); ++i) {
            if (texts[i].rfind("Start ", 0) == 0) {
                starts.push_back(texts[i]);
            }
        }
        return starts;
    }

    std::string CurrentDateText() const {
        const SDate current = Splits->GetCurrentBreakDate();
        return std::to_string(current.Day) + " " + std::to_string(static_cast<int64_t>(current.Seconds));
    }

    OrderedNetworkServices Network;
    FakeMainWindowServices MainWindow;

private:
    std::unique_ptr<cSplits> m_splits;
};

TEST_F(LumoraNet4ZE_FNTest, EachShortcutSendsToTheSlavesActsAndConsumesByTheTable) {
    // "{date}" in a network call stands for the coordinator's current break date.
    const struct {
        int16_t key;
        int16_t shift;
        int16_t result;
        const char* network;     // the command the slaves get, "" none
        const char* coordinator; // the coordinator operation's start line, "" none
        const char* mainWindow;  // the main window call, "" none
    } cases[] = {
        // Without Ctrl nothing happens at all.
        {32, 0, 32, "", "", ""},
        {81, Shift | Alt, 81, "", "", ""},
        {49, 0, 49, "", "", ""},
        {38, Shift, 38, "", "", ""},
        {27, Alt, 27, "", "", ""},
        {19, Alt, 19, "", "", ""},
        // Esc: only with Alt, and the key goes on either way.
        {27, Ctrl, 27, "", "", ""},
        {27, Ctrl | Alt, 27, "KILL", "Start KillAllOutput", ""},
        // Space and Q play the current break, with or without Alt.
        {32, Ctrl, 0, "LOG PLAY {date}", "Start BreakPlay:CommReference:0", ""},
        {81, Ctrl | Alt, 0, "LOG PLAY {date}", "Start BreakPlay:CommReference:0", ""},
        // Backspace re-cues; with Alt it does nothing but is still consumed.
        {8, Ctrl, 0, "LOG RECUE", "Start BreakReCueCurrent", ""},
        {8, Ctrl | Alt, 0, "", "", ""},
        // Pause dumps the break; with Alt it dumps every split group.
        {19, Ctrl, 0, "LOG DUMP {date}", "Start BreakDump", ""},
        {19, Ctrl | Alt, 0, "CG DUMPALL", "Start CartGroupDumpAll", ""},
        // Numeric keypad: buttons 1-10, 11-20 with Shift, Alt makes no difference.
        {97, Ctrl, 0, "", "", "hovCartGroup_Click 1"},
        {101, Ctrl | Shift, 0, "", "", "hovCartGroup_Click 15"},
        {105, Ctrl | Alt, 0, "", "", "hovCartGroup_Click 9"},
        {96, Ctrl, 0, "", "", "hovCartGroup_Click 10"},
        {96, Ctrl | Shift | Alt, 0, "", "", "hovCartGroup_Click 20"},
        // Digits: buttons without Alt, the page with Alt.
        {49, Ctrl, 0, "", "", "hovCartGroup_Click 1"},
        {57, Ctrl | Shift, 0, "", "", "hovCartGroup_Click 19"},
        {51, Ctrl | Alt, 0, "", "", "SetDisplayCartGroupRangeBase 40 notify"},
        {57, Ctrl | Alt | Shift, 0, "", "", "SetDisplayCartGroupRangeBase 160 notify"},
        {48, Ctrl, 0, "", "", "hovCartGroup_Click 10"},
        {48, Ctrl | Shift, 0, "", "", "hovCartGroup_Click 20"},
        {48, Ctrl | Alt, 48, "", "", "ToggleCartGroupRangeDisplay"},
        // Scrolling leaves the key to the window.
        {38, Ctrl, 38, "", "", "ScrollDisplayUp"},
        {40, Ctrl | Alt, 40, "", "", "ScrollDisplayDown"},
        {36, Ctrl, 36, "", "", "ScrollToCurrent"},
        // Any other key.
        {65, Ctrl, 65, "", "", ""},
        {13, Ctrl | Shift, 13, "", "", ""},
        {112, Ctrl, 112, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " shift " + std::to_string(c.shift));
        Network.Calls.clear();
        MainWindow.Calls.clear();
        const std::size_t traceBefore = TraceTexts().size();

        EXPECT_EQ(LumoraNet4ZE_FN::ProcessShortcutKey(c.key, c.shift, "", true), c.result);

        std::string network = c.network;
        const std::size_t date = network.find("{date}");
        if (date != std::string::npos) {
            network.replace(date, 6, CurrentDateText());
        }
        EXPECT_EQ(Network.Calls,
                  network.empty() ? std::vector<std::string>{} : std::vector<std::string>{network});
        const std::string coordinator = c.coordinator;
        EXPECT_EQ(CoordinatorStartsSince(traceBefore),
                  coordinator.empty() ? std::vector<std::string>{} : std::vector<std::string>{coordinator});
        const std::string mainWindow = c.mainWindow;
        EXPECT_EQ(MainWindow.Calls,
                  mainWindow.empty() ? std::vector<std::string>{} : std::vector<std::string>{mainWindow});
    }
}

TEST_F(LumoraNet4ZE_FNTest, TheSlavesHearOfACommandBeforeTheCoordinatorRefusesIt) {
    // No profile is loaded, so every local action refuses; the slaves are still told first.
    const struct {
        int16_t key;
        int16_t shift;
        const char* start;
    } cases[] = {
        {27, Ctrl | Alt, "Start KillAllOutput"},    {32, Ctrl, "Start BreakPlay:CommReference:0"},
        {8, Ctrl, "Start BreakReCueCurrent"},       {19, Ctrl, "Start BreakDump"},
        {19, Ctrl | Alt, "Start CartGroupDumpAll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Network.TraceCountAtCall.clear();
        LumoraNet4ZE_FN::ProcessShortcutKey(c.key, c.shift, "", true);

        const std::vector<std::string> texts = TraceTexts();
        ASSERT_EQ(Network.TraceCountAtCall.size(), 1u);
        const std::size_t sentAt = Network.TraceCountAtCall.front();
        ASSERT_LE(sentAt, texts.size());
        // Nothing of the local action had been traced when the command went out; it came after.
        std::vector<std::string> after(texts.begin() + static_cast<std::ptrdiff_t>(sentAt), texts.end());
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front(), c.start);
        EXPECT_EQ(after.back(), "Exit : No Splits Profile loaded");
    }
}

TEST_F(LumoraNet4ZE_FNTest, TheWindowsFlagAndMediaReferenceChangeNothing) {
    EXPECT_EQ(LumoraNet4ZE_FN::ProcessShortcutKey(101, Ctrl | Shift, "12345", false), 0);
    EXPECT_EQ(LumoraNet4ZE_FN::ProcessShortcutKey(38, Ctrl, "12345", false), 38);
    EXPECT_THAT(MainWindow.Calls, ElementsAre("hovCartGroup_Click 15", "ScrollDisplayUp"));
}

TEST_F(LumoraNet4ZE_FNTest, WithoutServicesOrCoordinatorTheKeysStillAnswerByTheTable) {
    NetworkServices = nullptr;
    MainWindowServices = nullptr;
    Splits = nullptr;
    EXPECT_EQ(LumoraNet4ZE_FN::ProcessShortcutKey(32, Ctrl, "", true), 0);
    EXPECT_EQ(LumoraNet4ZE_FN::ProcessShortcutKey(27, Ctrl | Alt, "", true), 27);
    EXPECT_EQ(LumoraNet4ZE_FN::ProcessShortcutKey(49, Ctrl, "", true), 0);
    EXPECT_EQ(LumoraNet4ZE_FN::ProcessShortcutKey(36, Ctrl, "", true), 36);
}

TEST_F(LumoraNet4ZE_FNTest, StartAndStopWriteTheirTraceStepsOnly) {
    const std::size_t before = TraceTexts().size();
    EXPECT_TRUE(LumoraNet4ZE_FN::InitialiseLumoraNetwork());
    LumoraNet4ZE_FN::TerminateLumoraNetwork();
    const std::vector<std::string> texts = TraceTexts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()),
              (std::vector<std::string>{"Started InitialiseLumoraNetwork", "Finish OK",
                                        "Starting TerminateLumoraNetwork", "Finish TerminateLumoraNetwork"}));
    EXPECT_TRUE(Network.Calls.empty());
    EXPECT_TRUE(MainWindow.Calls.empty());
}

TEST_F(LumoraNet4ZE_FNTest, RemoteCommandsAreAllRefused) {
    for (const char* command : {"PLAY 1", "", "CG PLAY 3", "HELLO world"}) {
        EXPECT_FALSE(LumoraNet4ZE_FN::ProcessRemoteCommand("[Remote]", command)) << command;
    }
    EXPECT_TRUE(Network.Calls.empty());
}

// With a profile loaded: the break keys carry the break the splits stand on.
class LumoraNet4ZE_FNPlayoutTest : public CoordinatorTest {};

TEST_F(LumoraNet4ZE_FNPlayoutTest, PlayAndDumpKeysActOnTheCurrentBreakHereAndOnTheSlaves) {
    ConfigureSplits(1);
    AddCart("100", "Advert", 5);
    WriteLog(1, kDay, Line(10 * 3600, "100") + Line(11 * 3600, "100"), 100);
    LoadProfile(kDay);
    ASSERT_EQ(Coordinator().GetCurrentBreakDate().Seconds, 10 * 3600);

    EXPECT_EQ(LumoraNet4ZE_FN::ProcessShortcutKey(81, Ctrl, "", true), 0);
    EXPECT_EQ(Network.Calls.front(), "LOG PLAY 46370 36000");
    EXPECT_TRUE(Coordinator().LogRunning());
    EXPECT_EQ(SplitAt(1).LogStatus(), 5);

    Network.Calls.clear();
    EXPECT_EQ(LumoraNet4ZE_FN::ProcessShortcutKey(19, Ctrl, "", true), 0);
    // The date is the one the dump acts on, taken before the dump moves to the next break.
    EXPECT_EQ(Network.Calls.front(), "LOG DUMP 46370 36000");
    EXPECT_FALSE(Coordinator().LogRunning());
    EXPECT_NE(SplitAt(1).LogStatus(), 5);
}

} // namespace
