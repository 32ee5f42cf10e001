// General Settings confirmed just before a break on the real program with twelve splits of
// full-day logs (a break every minute from midnight), shown on an X display the test starts and
// driven from the keys, as an operator does it: OK a second before a break, and again a quarter
// of a second before the next. Each break airs at its time on every split, and the settings are
// written and applied (after the break, where their files were still being read when it fell
// due).
#include "demo/DemoProfile.h"
#include "endtoend/DisplayProgramTest.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/MinuteStation.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/XvfbDisplay.h"
#include "support/scenario/ProgramStation.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using SocketTest::WaitUntil;
using namespace EndToEnd;

constexpr const char* kApplyMainTitle = "^Lumora Network ZE by";
constexpr const char* kApplySettingsTitle = "^General Settings: every split$";
constexpr int16_t kTwelveSplits = 12;
// Each wait ends as soon as its condition holds; a break comes round every minute.
constexpr int kApplyMinuteWaitMs = 150000;

double ClockNow() {
    return Scenario::RealLocalNow().Seconds;
}

class SettingsApplyTest : public DisplayProgramTest {
protected:
    std::size_t WaitForOutput(const std::string& text, std::size_t from, int timeoutMs) {
        std::size_t at = std::string::npos;
        WaitUntil(
            [&] {
                m_output += m_program.Output();
                at = m_output.find(text, from);
                return at != std::string::npos;
            },
            timeoutMs);
        return at;
    }

    int WindowCounts() {
        m_output += m_program.Output();
        return Occurrences(m_output, "split windows open.");
    }

    std::string PlayLog() const { return ReadWhole(Path(PlayLogPath(m_station.Breaks.front().Day))); }

    // Whether every split has begun the break of the minute.
    bool Aired(int minute) const {
        const auto starts = MinuteBreakStarts(PlayLog());
        for (int split = 1; split <= kTwelveSplits; ++split) {
            if (starts.count({split, minute}) == 0) {
                return false;
            }
        }
        return true;
    }

    // Opens General Settings between two breaks and presses OK `lead` seconds before the next
    // break is due; the minute of that break, or -1 where a busy machine brought the OK no
    // earlier than the break (the step is then tried again). Once the OK came before the
    // break, waits until the settings are applied, closing the box that says they wait where
    // the break was on air by the time they were saved.
    int OkBeforeABreak(const std::string& main, double lead) {
        const std::string settingsFile = m_station.ToolDataFolder + "/Settings.ini";
        const auto second = [] { return static_cast<int>(ClockNow()) % 60; };
        if (!WaitUntil([&] { return second() >= 25 && second() <= 45; }, kApplyMinuteWaitMs)) {
            ADD_FAILURE() << "the clock never came between two breaks";
            return -1;
        }
        // A key the save removes (its value is the default): gone, it tells the file was written.
        IniRegistryHelper::WriteIniString("General", "TimeStretchAdjustMS", "0", settingsFile);
        const int countsBefore = WindowCounts();
        m_x.Press(main, {"alt+g", "l"});
        if (!m_x.WaitForWindow(kApplySettingsTitle, true)) {
            ADD_FAILURE() << "the settings dialog did not open\n" << m_output;
            return -1;
        }
        const int minute = static_cast<int>(ClockNow() / 60) + 1;
        WaitUntil([&] { return ClockNow() >= minute * 60.0 - lead; }, kApplyMinuteWaitMs);
        const double pressedAt = ClockNow();
        m_x.Press(m_x.Window(kApplySettingsTitle), {"Return"});
        EXPECT_TRUE(m_x.WaitForWindow(kApplySettingsTitle, false));
        const bool inTime = pressedAt < minute * 60.0;
        std::printf("OK pressed %.3f s before the break of minute %d\n", minute * 60.0 - pressedAt, minute);
        // Applied, after a box that says the settings wait for the break where it came.
        const bool applied = WaitUntil(
            [&] {
                if (m_x.Windows(kApplyMainTitle).size() > 1) {
                    m_x.CloseOtherWindow(kApplyMainTitle, main);
                }
                return WindowCounts() > countsBefore;
            },
            kApplyMinuteWaitMs);
        EXPECT_TRUE(applied) << "the settings were not applied\n" << m_output;
        EXPECT_EQ(IniRegistryHelper::ReadIniString("General", "TimeStretchAdjustMS", "none", settingsFile),
                  "none")
            << "the settings were not written";
        return inTime ? minute : -1;
    }

    std::string m_output;
};

TEST_F(SettingsApplyTest, OkJustBeforeABreakLeavesItOnTimeOnEverySplit) {
    Scenario::ProgramStationOptions options;
    options.Splits = kTwelveSplits;
    options.MasterMode = 0;
    options.SlavePort = SocketTest::FreePort();
    options.WavFolder = Path("wav");
    std::string error;
    ASSERT_TRUE(BuildMinuteStation(options, 1, m_station, error)) << error;
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 0,
                                m_x.ProgramEnvironment(Path("lsan.supp"))));
    ASSERT_NE(WaitForOutput("Ctrl+C ends the program cleanly.", 0, kLongWaitMs), std::string::npos)
        << m_output;
    ASSERT_TRUE(m_x.WaitForWindow(kApplyMainTitle, true)) << m_output;
    const std::string main = m_x.Window(kApplyMainTitle);
    // The start names the day's breaks before it (none aired): the notice is closed first.
    ASSERT_TRUE(m_x.CloseOtherWindow(kApplyMainTitle, main)) << m_output;

    // A second before a break, as the operator who met the fault did; a quarter of a second
    // before one, where the reads of twelve full-day logs are still under way when it falls due.
    std::map<int, double> minutes;
    for (const double lead : {1.0, 0.25}) {
        int minute = -1;
        for (int attempt = 0; attempt < 3 && minute < 0 && !HasFailure(); ++attempt) {
            minute = OkBeforeABreak(main, lead);
        }
        ASSERT_GE(minute, 0) << "the OK never came before the break";
        minutes[minute] = lead;
    }
    for (const auto& entry : minutes) {
        const int minute = entry.first;
        m_program.WaitWhileRunning([&] { return Aired(minute); }, 60);
    }
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();

    const auto starts = MinuteBreakStarts(PlayLog());
    for (const auto& [minute, lead] : minutes) {
        for (int16_t split = 1; split <= kTwelveSplits; ++split) {
            SCOPED_TRACE("split " + std::to_string(split) + ", OK " + std::to_string(lead) +
                         " s before the break of minute " + std::to_string(minute));
            const auto found = starts.find({split, minute});
            ASSERT_NE(found, starts.end()) << "the break did not air";
            const double start = *std::min_element(found->second.begin(), found->second.end());
            const double late = start - minute * 60.0;
            EXPECT_GE(late, -0.05) << "it started early";
            const double beyond = LateBeyondWaitsAt(m_program.Waits, minute * 60.0, late);
            EXPECT_LE(beyond, kMinuteLateBound)
                << "it started " << late << " s late, " << beyond << " s not waiting for a processor";
            if (split == 1) {
                std::printf("OK %.2f s before: the break started %.3f s after its time (%.3f s besides waits "
                            "for a processor)\n",
                            lead, late, beyond);
            }
        }
    }
}

} // namespace
