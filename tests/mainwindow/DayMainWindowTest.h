// Fixture of the main-window tests that run on the broadcast day: its twelve splits, media,
// split groups and logs written by the day's plan, loaded into the real coordinator with the
// status lines of the day, the application log open, and the clock at 10:00 on the summer
// day with the 10:07 break current, as applying the settings leaves it.
#pragma once

#include "MainWindowTest.h"

#include "foundation/Tools45_Common.h"
#include "support/scenario/BroadcastDay.h"
#include "support/scenario/DayStation.h"

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class DayMainWindowTest : public MainWindowTest {
protected:
    // Writing the day (the carts' sound, two days of logs and the settings of twelve splits,
    // each file flushed to the disk) took most of a test's time: it is written once for the
    // suite, and each test gets its own copy.
    static void SetUpTestSuite() {
        s_written = std::make_unique<QTemporaryDir>();
        const std::string root = s_written->path().toStdString();
        s_writeError.clear();
        Scenario::BroadcastDay(DateTimeHelper::DayFromYMD(2026, 7, 14))
            .Write(root, root + "/" + kToolDataFolder, s_writeError);
    }
    static void TearDownTestSuite() { s_written.reset(); }

    void SetUp() override {
        MainWindowTest::SetUp();
        m_day = DateTimeHelper::DayFromYMD(2026, 7, 14);
        SetNowLocal(2026, 7, 14, 10, 0, 0);
        m_plan = std::make_unique<Scenario::BroadcastDay>(m_day);
        ASSERT_TRUE(s_writeError.empty()) << s_writeError;
        ASSERT_EQ(ToolDataFolder, Path(kToolDataFolder));
        std::string error;
        ASSERT_TRUE(CopyWrittenDay(s_written->path().toStdString(), Root(), error)) << error;
        Scenario::ApplyDaySettings(*Settings);
        Scenario::ConfigureDayLines();
        for (int16_t n = 1; n <= Scenario::BroadcastDay::kSplits; ++n) {
            SplitDisplays[n] = &Displays[n];
        }
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), Tools45_Common::AppLogDaily +
                                                                    Tools45_Common::AppLogComputerName));
        LoadProfile(m_day);
        // As the settings are applied: the first break at or after now is current.
        Coordinator().BreakCueSD(LumoraNet4_CommonFN::GetFirstBreak(DateTimeHelper::NowSD()), true, false, 0,
                                 false);
        ASSERT_EQ(Current().Seconds, At(10, 7));
        ClearRecords();
        Journal.clear();
    }

    static float At(int32_t hour, int32_t minute, double second = 0) {
        return static_cast<float>(hour * 3600 + minute * 60 + second);
    }
    // Moves the clock to that local time of the test day (or a later one), ticking nothing.
    void ClockAt(int32_t hour, int32_t minute, double second = 0, int32_t dayOffset = 0) {
        int32_t year = 0, month = 0, dayOfMonth = 0;
        DateTimeHelper::YMDFromDay(m_day + dayOffset, year, month, dayOfMonth);
        SetNowLocal(year, month, dayOfMonth, hour, minute, second);
    }
    SDate Current() { return Coordinator().GetCurrentBreakDate(); }

    // The fake network manager's notes of "LOG CUE" and "LOG PLAY" for a break of the test
    // day (or a later one).
    std::string CueNote(float seconds, int32_t dayOffset = 0) const {
        return "Net LOG CUE " + BreakNote(seconds, dayOffset) + ",0";
    }
    std::string PlayNote(float seconds) const { return "Net LOG PLAY " + BreakNote(seconds, 0); }
    std::string BreakNote(float seconds, int32_t dayOffset) const {
        return std::to_string(m_day + dayOffset) + "@" + std::to_string(static_cast<int>(seconds));
    }

    // The trace texts since the last ClearRecords that start with the prefix.
    std::vector<std::string> TracedWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& text : NewTraceTexts()) {
            if (text.rfind(prefix, 0) == 0) {
                found.push_back(text);
            }
        }
        return found;
    }
    int32_t TraceCount(const std::string& prefix) const {
        return static_cast<int32_t>(TracedWith(prefix).size());
    }

    int32_t m_day = 0;
    std::unique_ptr<Scenario::BroadcastDay> m_plan;

private:
    // Where the coordinator fixture keeps the tool data, below the data root.
    static constexpr const char* kToolDataFolder = "Profiles/Studio/Lumora Network v4.5";

    // Copies the day written below one data root into another. The split settings name their
    // log folders by full path, so every path of the first root in a text file becomes the
    // second's; the sound files are only read, so they are linked rather than copied.
    static bool CopyWrittenDay(const std::string& from, const std::string& to, std::string& error) {
        namespace fs = std::filesystem;
        std::error_code failed;
        for (fs::recursive_directory_iterator entry(from, failed), end; !failed && entry != end;
             entry.increment(failed)) {
            const fs::path target = fs::path(to) / fs::relative(entry->path(), from, failed);
            if (failed) {
                break;
            }
            if (entry->is_directory()) {
                fs::create_directories(target, failed);
            } else if (entry->path().extension() == ".wav") {
                fs::create_hard_link(entry->path(), target, failed);
                if (failed) {
                    failed.clear();
                    fs::copy_file(entry->path(), target, fs::copy_options::overwrite_existing, failed);
                }
            } else {
                std::ifstream in(entry->path(), std::ios::binary);
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                for (std::size_t at = text.find(from); at != std::string::npos;
                     at = text.find(from, at + to.size())) {
                    text.replace(at, from.size(), to);
                }
                std::ofstream out(target, std::ios::binary | std::ios::trunc);
                out << text;
                if (!in || !out.flush()) {
                    error = "cannot copy " + entry->path().string() + " to " + target.string();
                    return false;
                }
            }
        }
        if (failed) {
            error = "cannot copy the day from " + from + " to " + to + ": " + failed.message();
            return false;
        }
        return true;
    }

    static inline std::unique_ptr<QTemporaryDir> s_written;
    static inline std::string s_writeError;
};
