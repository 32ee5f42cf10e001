// Tests of setting lines by number and by action, and of handing out line records.
#include "HardwareTest.h"

#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "support/fakes/RecordingHardwareCallback.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Starts each test with three serial cards and leaves the callback uninstalled: a test that wants
// its calls recorded points HardwareCallback at the Callback member itself. Tests then set lines
// through SetHardware or SetHardwareItem and check both the global card table and the order of the
// recorded Pre, Post and Process calls.
class Hardware3_FNOutputTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        for (int16_t n = 1; n <= 3; ++n) {
            Cards(n).Type = Hardware3_FN::CardTypeSerial;
            // Eight lines is less than the 100 records a card holds. Several tests address lines
            // beyond 8 to show that this count does not limit which lines can be set.
            Cards(n).NumberOfLines = 8;
        }
    }

    // Gives the line an action and its four parameters.
    static void Configure(int16_t card, int16_t line, int32_t type, int32_t action, int32_t a1, int32_t a2,
                          int32_t a3 = 0, int32_t a4 = 0) {
        // A reference into the global table, so the values are written to the real record.
        // ActionData counts from 1.
        HardwareLine& record = Cards(card).Lines(line);
        record.Type = type;
        record.Action = action;
        record.ActionData(1) = a1;
        record.ActionData(2) = a2;
        record.ActionData(3) = a3;
        record.ActionData(4) = a4;
    }

    // The lines the callback was asked about, as "card,line", in order.
    std::vector<std::string> PreSetLines() const {
        std::vector<std::string> lines;
        for (const std::string& call : Callback.Calls) {
            if (call.rfind("Pre ", 0) == 0) {
                // Drops the leading "Pre " and the value after the last comma: "Pre 1,90,2"
                // becomes "1,90".
                lines.push_back(call.substr(4, call.rfind(',') - 4));
            }
        }
        return lines;
    }

    RecordingHardwareCallback Callback;
};

TEST_F(Hardware3_FNOutputTest, HardwareNoAddressesCardAndLine) {
    const struct {
        int16_t hardwareNo;
        const char* pre; // the PreSetHardware call, empty when refused
    } cases[] = {
        {1, "Pre 1,1,1"},
        {8, "Pre 1,8,1"},
        {99, "Pre 1,99,1"},
        {100, "Pre 1,100,1"},
        {101, "Pre 2,1,1"},
        {200, "Pre 2,100,1"},
        {201, "Pre 3,1,1"},
        {300, "Pre 3,100,1"},
        {0, ""},
        {301, ""},
        {-1, ""},
        {-32768, ""},
    };
    HardwareCallback = &Callback;
    for (const auto& c : cases) {
        Callback.Calls.clear();
        const bool set = Hardware3_FN::SetHardware(c.hardwareNo, 1);
        EXPECT_EQ(set, c.pre[0] != '\0') << c.hardwareNo;
        if (c.pre[0] == '\0') {
            EXPECT_THAT(Callback.Calls, IsEmpty()) << c.hardwareNo;
        } else {
            // Stops the test before front() would be called on an empty list. Just the first call
            // is compared, because the later callbacks repeat the same address.
            ASSERT_FALSE(Callback.Calls.empty()) << c.hardwareNo;
            EXPECT_EQ(Callback.Calls.front(), c.pre) << c.hardwareNo;
        }
    }
    EXPECT_TRUE(Cards(1).Lines(100).State);
    EXPECT_TRUE(Cards(2).Lines(1).State);
    // Setting a line changes State but leaves PreviousState alone.
    EXPECT_FALSE(Cards(1).Lines(1).PreviousState);
}

TEST_F(Hardware3_FNOutputTest, OutputValuesSetStateFlashAndPulseEnd) {
    // Half a second before midnight, so the pulse end carries into the next day.
    SetNowLocal(2026, 12, 14, 23, 59, 59.5);
    const SDate now = DateTimeHelper::NowSD();
    // Fixes the day number that the table below counts from, so a wrong clock stops the test here
    // rather than in the pulse row.
    ASSERT_EQ(now.Day, 46370);
    // A pulse lasts one second: 86399.5 + 1 is 86400.5, which becomes day 46371 and 0.5 seconds.
    // The other values end a pulse by setting its day to 0; the seconds are left as they were,
    // hence the 100.0 in those rows.
    const struct {
        int32_t value;
        bool state;
        bool flash;
        int32_t pulseDay;
        float pulseSeconds;
    } cases[] = {
        {0, false, false, 0, 100.0f},
        {1, true, false, 0, 100.0f},
        {2, true, true, 0, 100.0f},
        {3, true, false, 46371, 0.5f},
    };
    for (const auto& c : cases) {
        HardwareLine& line = Cards(2).Lines(5);
        // A line in the opposite state with a pulse running.
        line.State = !c.state;
        line.Flash = !c.flash;
        line.PulseEnd = SDate{46000, 100.0f};
        EXPECT_TRUE(Hardware3_FN::SetHardware(105, c.value)) << c.value;
        EXPECT_EQ(line.State, c.state) << c.value;
        EXPECT_EQ(line.Flash, c.flash) << c.value;
        EXPECT_EQ(line.PulseEnd.Day, c.pulseDay) << c.value;
        EXPECT_EQ(line.PulseEnd.Seconds, c.pulseSeconds) << c.value;
    }
}

TEST_F(Hardware3_FNOutputTest, SettingAPulseAgainRestartsItsSecondAndOtherValuesEndIt) {
    const SDate start = DateTimeHelper::NowSD();
    Hardware3_FN::SetHardware(7, 3);
    // The exact comparison works because test time moves by Advance and not by itself between the
    // two readings.
    EXPECT_EQ(Cards(1).Lines(7).PulseEnd.Seconds, start.Seconds + 1.0f);
    Clock::Advance(0.5);
    Hardware3_FN::SetHardware(7, 3);
    EXPECT_EQ(Cards(1).Lines(7).PulseEnd.Day, start.Day);
    // The second pulse is counted from its own start, 0.5 + 1 = 1.5 seconds after the first, and
    // is not added to the end of the running one.
    EXPECT_EQ(Cards(1).Lines(7).PulseEnd.Seconds, start.Seconds + 1.5f);
    Hardware3_FN::SetHardware(7, 1);
    EXPECT_EQ(Cards(1).Lines(7).PulseEnd.Day, 0);
    // Value 1 ends the pulse but keeps the line on; the timer is gone, so the line no longer
    // switches off after the second.
    EXPECT_TRUE(Cards(1).Lines(7).State);
}

TEST_F(Hardware3_FNOutputTest, AnUnknownValueChangesNothingButIsStillReported) {
    HardwareCallback = &Callback;
    HardwareLine& line = Cards(1).Lines(3);
    line.State = true;
    line.Flash = true;
    line.PulseEnd = SDate{46370, 10.0f};
    // 7 is none of the values 0 to 3. The call still returns true and runs the three callbacks, so
    // a true result does not prove that the line changed.
    EXPECT_TRUE(Hardware3_FN::SetHardware(3, 7));
    EXPECT_TRUE(line.State);
    EXPECT_TRUE(line.Flash);
    EXPECT_EQ(line.PulseEnd.Day, 46370);
    EXPECT_THAT(Callback.Calls, ElementsAre("Pre 1,3,7", "Post 1,3,7", "Process 1,3"));
}

TEST_F(Hardware3_FNOutputTest, RefusalsLeaveTheLineAlone) {
    GeneralHelper::SetDebugLevel(5);
    HardwareCallback = &Callback;

    // Out of range: no callback at all.
    EXPECT_FALSE(Hardware3_FN::SetHardware(301, 1));
    EXPECT_THAT(Callback.Calls, IsEmpty());

    // Cancelled by the callback: nothing after PreSetHardware.
    Callback.CancelPreSet = true;
    EXPECT_FALSE(Hardware3_FN::SetHardware(2, 1));
    EXPECT_THAT(Callback.Calls, ElementsAre("Pre 1,2,1"));
    EXPECT_FALSE(Cards(1).Lines(2).State);

    // A disabled card: asked first, then refused without the later callbacks.
    Callback.CancelPreSet = false;
    Callback.Calls.clear();
    Cards(3).Type = Hardware3_FN::CardTypeDisabled;
    EXPECT_FALSE(Hardware3_FN::SetHardware(250, 2));
    EXPECT_THAT(Callback.Calls, ElementsAre("Pre 3,50,2"));
    EXPECT_FALSE(Cards(3).Lines(50).State);
    EXPECT_FALSE(Cards(3).Lines(50).Flash);

    // The first two refusals leave through an Exit trace that names the reason. The disabled card
    // ends with the ordinary Finish line, so the trace alone does not show that it was refused.
    EXPECT_THAT(TraceTexts(),
                ElementsAre("Start SetHardware: 301,1", "Exit SetHardware : Invalid HardwareNo",
                            "Start SetHardware: 2,1", "HWCallBack - PreSetHardware",
                            "Exit SetHardware : Cancelled by HWCallback", "Start SetHardware: 250,2",
                            "HWCallBack - PreSetHardware", "Finish SetHardware"));
}

TEST_F(Hardware3_FNOutputTest, CallbackCanChangeTheValueAndIsToldAfterTheLineChanged) {
    GeneralHelper::SetDebugLevel(5);
    HardwareCallback = &Callback;
    // The callback turns the requested 1 into 2. PreSetHardware is recorded with the original
    // value and PostSetHardware with the replacement, which is also what the line receives.
    Callback.ReplacementValue = 2;
    bool flashingWhenPosted = false;
    // Reads the table from inside the callback, which shows that the record is already updated
    // when PostSetHardware runs.
    Callback.OnPostSetHardware = [&](int16_t card, int16_t line, int32_t) {
        flashingWhenPosted = Cards(card).Lines(line).Flash;
    };
    EXPECT_TRUE(Hardware3_FN::SetHardware(120, 1));
    EXPECT_TRUE(flashingWhenPosted);
    EXPECT_TRUE(Cards(2).Lines(20).State);
    EXPECT_THAT(Callback.Calls, ElementsAre("Pre 2,20,1", "Post 2,20,2", "Process 2,20"));
    EXPECT_THAT(TraceTexts(), ElementsAre("Start SetHardware: 120,1", "HWCallBack - PreSetHardware",
                                          "HWCallBack - PostSetHardware", "HWCallBack - ProcessHardware",
                                          "Finish SetHardware"));
}

TEST_F(Hardware3_FNOutputTest, WithoutACallbackTheLineIsStillSet) {
    EXPECT_TRUE(Hardware3_FN::SetHardware(300, 1));
    EXPECT_TRUE(Cards(3).Lines(100).State);
    EXPECT_FALSE(Hardware3_FN::SetHardware(0, 1));
}

TEST_F(Hardware3_FNOutputTest, ACallbackMaySetAnotherLineFromInside) {
    HardwareCallback = &Callback;
    Callback.OnProcessHardware = [](int16_t card, int16_t line) {
        if (card == 1 && line == 1) {
            Hardware3_FN::SetHardware(2, 1);
        }
    };
    EXPECT_TRUE(Hardware3_FN::SetHardware(1, 1));
    // The inner call runs complete, Pre to Process, while the outer one is still in its own
    // Process step.
    EXPECT_THAT(Callback.Calls, ElementsAre("Pre 1,1,1", "Post 1,1,1", "Process 1,1", "Pre 1,2,1",
                                            "Post 1,2,1", "Process 1,2"));
    EXPECT_TRUE(Cards(1).Lines(2).State);
}

TEST_F(Hardware3_FNOutputTest, SetHardwareItemTakes255AsAnyValueOnlyFromTheCaller) {
    HardwareCallback = &Callback;
    // The arguments are card, line, type, action and the stored parameters. The lines are set up
    // out of order on purpose, as the results must come back by card and then by line number.
    Configure(1, 4, 2, 151, 1, 0);    // matches
    Configure(1, 2, 1, 151, 1, 9, 9); // an input, matches too
    Configure(1, 5, 2, 151, 2, 0);    // other first parameter
    Configure(1, 6, 2, 258, 1, 0);    // other action
    Configure(1, 90, 2, 151, 1, 0);   // beyond the card's 8 lines: still looked at
    Configure(2, 3, 2, 151, 1, 0);    // on a disabled card
    Cards(2).Type = Hardware3_FN::CardTypeDisabled;
    Configure(3, 1, 2, 151, 255, 0); // stored 255 is no wildcard
    Configure(3, 7, 2, 151, 1, 0, 0, 4);

    Hardware3_FN::SetHardwareItem(151, 2, 1, 255, 255, 255, false);
    EXPECT_THAT(PreSetLines(), ElementsAre("1,2", "1,4", "1,90", "3,7"));
    EXPECT_TRUE(Cards(1).Lines(4).Flash);
    // A disabled card is skipped before the callback is asked, unlike a direct SetHardware call.
    EXPECT_FALSE(Cards(2).Lines(3).State);

    Callback.Calls.clear();
    Hardware3_FN::SetHardwareItem(151, 1, 255, 255, 255, 255, false);
    EXPECT_THAT(PreSetLines(), ElementsAre("1,2", "1,4", "1,5", "1,90", "3,1", "3,7"));

    // Every given parameter must match its stored one.
    Callback.Calls.clear();
    Hardware3_FN::SetHardwareItem(151, 1, 1, 0, 0, 4, false);
    EXPECT_THAT(PreSetLines(), ElementsAre("3,7"));
}

TEST_F(Hardware3_FNOutputTest, OutputsOnlySkipsInputsButNotLinesWithoutDirection) {
    HardwareCallback = &Callback;
    Configure(1, 1, Hardware3_FN::LineTypeInput, 258, 12, 0);
    Configure(1, 2, Hardware3_FN::LineTypeOutput, 258, 12, 0);
    Configure(1, 3, Hardware3_FN::LineTypeNone, 258, 12, 0);
    Hardware3_FN::SetHardwareItem(258, 1, 12, 255, 255, 255, true);
    EXPECT_THAT(PreSetLines(), ElementsAre("1,2", "1,3"));
    Callback.Calls.clear();
    Hardware3_FN::SetHardwareItem(258, 1, 12, 255, 255, 255, false);
    EXPECT_THAT(PreSetLines(), ElementsAre("1,1", "1,2", "1,3"));
}

TEST_F(Hardware3_FNOutputTest, ActionZeroWithAnyParametersSetsEveryLineOfTheEnabledCards) {
    Cards(2).Type = Hardware3_FN::CardTypeDisabled;
    Configure(3, 50, 2, 151, 0, 0); // has an action, so not matched
    HardwareCallback = &Callback;
    Hardware3_FN::SetHardwareItem(0, 1, 255, 255, 255, 255, false);
    EXPECT_EQ(PreSetLines().size(), 199u);
    for (int16_t m = 1; m <= 100; ++m) {
        EXPECT_TRUE(Cards(1).Lines(m).State) << m;
        EXPECT_FALSE(Cards(2).Lines(m).State) << m;
        EXPECT_EQ(Cards(3).Lines(m).State, m != 50) << m;
    }
}

TEST_F(Hardware3_FNOutputTest, SetHardwareItemLooksAtEachLineAfterThePreviousCallbacks) {
    Configure(1, 1, 2, 151, 3, 0);
    Configure(1, 2, 2, 151, 3, 0);
    HardwareCallback = &Callback;
    // The first line's action takes the second one out of the item.
    Callback.OnProcessHardware = [](int16_t, int16_t line) {
        if (line == 1) {
            Cards(1).Lines(2).Action = 0;
        }
    };
    Hardware3_FN::SetHardwareItem(151, 1, 3, 255, 255, 255, false);
    EXPECT_THAT(PreSetLines(), ElementsAre("1,1"));
}

TEST_F(Hardware3_FNOutputTest, SetHardwareItemTracesTheLinesItChecks) {
    GeneralHelper::SetDebugLevel(10);
    Configure(1, 7, 2, 151, 4, 0);
    Configure(3, 100, 2, 151, 3, 0);
    Hardware3_FN::SetHardwareItem(151, 0, 4, 255, 255, 255, false);
    EXPECT_THAT(TraceTexts(), ElementsAre("SetHardwareItem:Found Line (Check Params): 1-007",
                                          "Found Line: OK", "Start SetHardware: 7,0", "Finish SetHardware",
                                          "SetHardwareItem:Found Line (Check Params): 3-100"));
}

TEST_F(Hardware3_FNOutputTest, GetHardwareLineCopiesTheRecordOrGivesAnEmptyOne) {
    Cards(1).Lines(1).Description = "first";
    Cards(1).Lines(100).Description = "hundredth";
    Cards(2).Lines(1).Description = "card two";
    Cards(3).Lines(100).Description = "last";
    Cards(3).Lines(100).State = true;
    Cards(3).Lines(100).StringData(4) = "text";
    const struct {
        int16_t hardwareNo;
        const char* description;
    } cases[] = {{1, "first"}, {100, "hundredth"}, {101, "card two"}, {300, "last"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Hardware3_FN::GetHardwareLine(c.hardwareNo).Description, c.description) << c.hardwareNo;
    }
    HardwareLine copy = Hardware3_FN::GetHardwareLine(300);
    EXPECT_TRUE(copy.State);
    EXPECT_EQ(copy.StringData(4), "text");
    // The record is returned by value, so a caller that wants to change a line has to go through
    // the card table.
    copy.Description = "changed";
    EXPECT_EQ(Cards(3).Lines(100).Description, "last");

    Cards(1).Lines(1).PulseEnd = SDate{46370, 5.0f};
    for (const int16_t outside : {int16_t{0}, int16_t{301}, int16_t{-1}}) {
        const HardwareLine empty = Hardware3_FN::GetHardwareLine(outside);
        EXPECT_EQ(empty.Type, 0);
        EXPECT_FALSE(empty.State);
        EXPECT_EQ(empty.PulseEnd.Day, 0);
        EXPECT_EQ(empty.PulseEnd.Seconds, 0.0f);
        EXPECT_EQ(empty.Description, "");
        EXPECT_EQ(empty.Action, 0);
        EXPECT_EQ(empty.ActionData(1), 0);
        EXPECT_EQ(empty.StringData(1), "");
    }
}

} // namespace
