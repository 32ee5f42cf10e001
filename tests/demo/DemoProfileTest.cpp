// The demo station builder: a second build starts a fresh day, with everything the last day
// left (logs, working copies, reconcile and error files, play logs) kept aside, never deleted.
#include "demo/DemoProfile.h"

#include "demo/StationFiles.h"
#include "support/TestDataRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// 15 December 2026, 10:30:05 local time.
constexpr int32_t kDay = 46371;
const SDate kBuilt{kDay, 10 * 3600 + 30 * 60 + 5};

class DemoProfileTest : public PlatformTest {
protected:
    void BuildStation() {
        DemoProfile::Options options;
        options.Now = kBuilt;
        options.BreakCount = 3;
        options.ShortCarts = true;
        DemoProfile::Station station;
        std::string error;
        ASSERT_TRUE(DemoProfile::Build(options, station, error)) << error;
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    const std::string m_log = StationFiles::LogName(kDay, "log");
    const std::string m_reconcile = StationFiles::LogName(kDay, "rec");
    const std::string m_errors = StationFiles::LogName(kDay, "ERR");
    const std::string m_playLog = "ProgramData/Tarnwell/Playout/Logs/PlayLog-2026-12-15.tsv";
    const std::string m_aired =
        "ProgramData/Quillmarsh/Profiles/Demo/Lumora Network v4.5/AiredBreaks/2026-12-15.txt";
};

TEST_F(DemoProfileTest, ANewBuildKeepsTheLastDaysRecordsAsideAndStartsAFreshDay) {
    BuildStation();
    // What a day of the program leaves: records, an error line, a working copy, a play log.
    WriteFile("Demo/src1/" + m_reconcile, "played 1\r\n");
    WriteFile("Demo/src3/" + m_errors, "error 3\r\n");
    WriteFile("Demo/work2/" + m_log, "edited\r\n");
    WriteFile(m_playLog, "#Fields: x\r\n");
    WriteFile(m_aired, "B\t1\t36000\r\n");
    const std::string sourceLog = ReadFile("Demo/src1/" + m_log);

    std::string movedTo;
    std::string error;
    ASSERT_TRUE(DemoProfile::MoveEarlierDay(kBuilt, movedTo, error)) << error;
    EXPECT_EQ(movedTo, Path("Demo/old/2026-12-15-103005"));
    EXPECT_EQ(ReadFile("Demo/old/2026-12-15-103005/src1/" + m_reconcile), "played 1\r\n");
    EXPECT_EQ(ReadFile("Demo/old/2026-12-15-103005/src3/" + m_errors), "error 3\r\n");
    EXPECT_EQ(ReadFile("Demo/old/2026-12-15-103005/work2/" + m_log), "edited\r\n");
    EXPECT_EQ(ReadFile("Demo/old/2026-12-15-103005/src1/" + m_log), sourceLog);
    EXPECT_EQ(ReadFile("Demo/old/2026-12-15-103005/PlayLogs/PlayLog-2026-12-15.tsv"), "#Fields: x\r\n");
    EXPECT_FALSE(Exists(Path("Demo/src1/" + m_reconcile)));
    EXPECT_FALSE(Exists(Path(m_playLog)));
    // A new day's break at a time the old one aired is not taken for aired.
    EXPECT_EQ(ReadFile("Demo/old/2026-12-15-103005/AiredBreaks/2026-12-15.txt"), "B\t1\t36000\r\n");
    EXPECT_FALSE(Exists(Path(m_aired)));

    // The new build's day holds only its own logs; the settings stay where the program reads them.
    BuildStation();
    EXPECT_TRUE(Exists(Path("Demo/src1/" + m_log)));
    EXPECT_FALSE(Exists(Path("Demo/src1/" + m_reconcile)));
    EXPECT_FALSE(Exists(Path("Demo/src3/" + m_errors)));
    EXPECT_FALSE(Exists(Path("Demo/work2/" + m_log)));
    EXPECT_TRUE(Exists(Path("ProgramData/Quillmarsh/Profiles/Demo/Lumora Network v4.5/Settings.ini")));

    // A third build in the same second gets a folder of its own: the first is left as it is.
    WriteFile("Demo/src1/" + m_reconcile, "played again\r\n");
    ASSERT_TRUE(DemoProfile::MoveEarlierDay(kBuilt, movedTo, error)) << error;
    EXPECT_EQ(movedTo, Path("Demo/old/2026-12-15-103005-2"));
    EXPECT_TRUE(Exists(Path("Demo/old/2026-12-15-103005-2/src1/" + m_log)));
    EXPECT_EQ(ReadFile("Demo/old/2026-12-15-103005/src1/" + m_reconcile), "played 1\r\n");
}

TEST_F(DemoProfileTest, ABuildThatNothingPlayedFromHasNothingToKeepAside) {
    std::string movedTo = "unset";
    std::string error;
    ASSERT_TRUE(DemoProfile::MoveEarlierDay(kBuilt, movedTo, error)) << error;
    EXPECT_TRUE(movedTo.empty());
    // The demo's own source logs alone: the next build writes them again.
    BuildStation();
    ASSERT_TRUE(DemoProfile::MoveEarlierDay(kBuilt, movedTo, error)) << error;
    EXPECT_TRUE(movedTo.empty());
    EXPECT_FALSE(Exists(Path("Demo/old")));
}

TEST_F(DemoProfileTest, WithEqualLengthsEveryBreakIsAsLongOnEverySplitButEveryTenthOnSplitTwo) {
    DemoProfile::Options options;
    options.Now = kBuilt;
    options.EqualLengths = true;
    options.BreakCount = 12;
    DemoProfile::Station station;
    std::string error;
    ASSERT_TRUE(DemoProfile::Build(options, station, error)) << error;
    ASSERT_EQ(station.SplitBreaks.size(), static_cast<std::size_t>(DemoProfile::kSplits));
    int longer = 0;
    // The first break of the stretch split is asked to play a second longer.
    EXPECT_EQ(station.SplitBreaks[DemoProfile::kStretchSplit - 1][0].Seconds,
              station.SplitBreaks[0][0].Seconds + options.StretchSeconds);
    for (std::size_t b = 1; b < station.Breaks.size(); ++b) {
        const double first = station.SplitBreaks[0][b].Seconds;
        for (std::size_t split = 1; split < station.SplitBreaks.size(); ++split) {
            const double seconds = station.SplitBreaks[split][b].Seconds;
            if (split == 1 && seconds != first) {
                ++longer;
                EXPECT_GT(seconds, first) << b;
            } else {
                EXPECT_EQ(seconds, first) << "break " << b << ", split " << split + 1;
            }
            // Of other carts than split 1's.
            EXPECT_NE(station.SplitBreaks[split][b].Carts, station.SplitBreaks[0][b].Carts) << b;
        }
    }
    EXPECT_EQ(longer, 1);
}

// The demo's station comes into being with its build: its day starts at the first break, so
// the program does not report the hours before as breaks that never aired; a test station on
// the grid from midnight keeps them.
TEST_F(DemoProfileTest, TheDemosDayStartsAtItsFirstBreakATestStationsAtMidnight) {
    for (const bool fromFirst : {true, false}) {
        SCOPED_TRACE(fromFirst ? "from the first break" : "from midnight");
        DemoProfile::Options options;
        options.Now = kBuilt;
        options.DayFromFirstBreak = fromFirst;
        DemoProfile::Station station;
        std::string error;
        ASSERT_TRUE(DemoProfile::Build(options, station, error)) << error;
        ASSERT_FALSE(station.Breaks.empty());
        if (fromFirst) {
            EXPECT_EQ(station.Breaks.front().Seconds, station.FirstBreak.Seconds);
        } else {
            EXPECT_LT(station.Breaks.front().Seconds, static_cast<float>(DemoProfile::kBreakSpacingSeconds));
        }
        EXPECT_EQ(station.Breaks.back().Seconds,
                  86400.0f - 180.0f + std::fmod(station.FirstBreak.Seconds, 180.0f));
    }
}

} // namespace
