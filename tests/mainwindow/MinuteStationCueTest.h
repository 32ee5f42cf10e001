// Fixture of the main-window tests on a station with a break every minute from midnight (the
// day before the test day, the test day and the next), two splits, played by the automation by
// the clock: at 11:16:01 the 11:17 break is current, and every start of a play the automation
// makes is noted with the clock then.
#pragma once

#include "MainWindowTest.h"

#include "mainwindow/cAutomationLoop.h"
#include "mainwindow/cMenuCommands.h"

#include <memory>
#include <string>
#include <vector>

constexpr int32_t kMinutesADay = 24 * 60;

class MinuteStationCueTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
        for (int16_t n = 1; n <= 2; ++n) {
            for (int32_t day : {kDay - 1, kDay, kDay + 1}) {
                std::string lines;
                for (int32_t minute = 0; minute < kMinutesADay; ++minute) {
                    lines += Line(static_cast<float>(minute * 60), "100");
                }
                WriteLog(n, day, lines, 100);
            }
        }
        LoadProfile(kDay);
        Settings->AutoPlayLogItems = true;
        ClockAt(11, 16, 1);
        // As the settings are applied: the first break at or after now is current.
        ASSERT_TRUE(Coordinator().BreakCueSD(LumoraNet4_CommonFN::GetFirstBreak(DateTimeHelper::NowSD()),
                                             true, false, 0, false));
        ASSERT_TRUE(IsAt(Coordinator().GetCurrentBreakDate(), 11, 17))
            << DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2) << " now "
            << DateTimeHelper::FormatSD(DateTimeHelper::NowSD(), 2);
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
        Menu.Network = &Net;
        Menu.Editors = &Picker;
        Journal.clear();
    }

    void ClockAt(int32_t hour, int32_t minute, double second) {
        SetNowLocal(2026, 12, 14, hour, minute, second);
    }
    static bool IsAt(const SDate& date, int32_t hour, int32_t minute, float second = 0) {
        return DateTimeHelper::IsEqualSD(date,
                                         SDate{kDay, static_cast<float>(hour * 3600 + minute * 60) + second});
    }

    // Ticks the automation every 100 ms for the seconds given, the players running, and
    // notes every start of a play: the break and the clock then.
    void Run(double seconds) {
        RunAutomation(*Loop, seconds, [this](const SDate& aired) {
            Starts.push_back({aired, DateTimeHelper::NowSD()});
        });
    }

    struct Start {
        SDate Break;
        SDate Clock;
    };
    // The starts, for a failure's message.
    std::string StartsText() const {
        std::string text;
        for (const Start& start : Starts) {
            text += " " + DateTimeHelper::FormatSD(start.Break, 2) + " at " +
                    DateTimeHelper::FormatSD(start.Clock, 2);
        }
        return text.empty() ? " none" : text;
    }
    // Start n was of the break of that minute, at its time (within the tick).
    void ExpectStart(std::size_t n, int32_t hour, int32_t minute, const std::string& what) {
        ASSERT_LT(n, Starts.size()) << what << ":" << StartsText();
        EXPECT_TRUE(IsAt(Starts[n].Break, hour, minute)) << what << ":" << StartsText();
        const double late =
            DateTimeHelper::SecondsSince(Starts[n].Break) - DateTimeHelper::SecondsSince(Starts[n].Clock);
        EXPECT_GE(late, 0.0) << what << ":" << StartsText();
        EXPECT_LE(late, 0.2) << what << ":" << StartsText();
    }
    // Only the 11:17 break started, and at its time (within the tick).
    void ExpectOnlyTheBreakDueAiredOnTime(const std::string& what) {
        ASSERT_EQ(Starts.size(), 1u) << what << ":" << StartsText();
        ExpectStart(0, 11, 17, what);
    }

    std::unique_ptr<cAutomationLoop> Loop;
    FakeDatePicker Picker;
    cMenuCommands Menu;
    std::vector<Start> Starts;
};
