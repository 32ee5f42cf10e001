// The date picker's rules without its widgets: layout widths, field arithmetic, start values,
// answers and the date texts.
#include "editors/DatePickerRules.h"
#include "support/TestDataRoot.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace DatePickerRules;

// Pins the default locale for each test, because the date texts are read and expected under it.
// The locale is process-wide state, so it is set after the base set-up and put back before the
// base tear-down.
class DatePickerRulesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override {
        // Runs after a failed assertion too, so the United States locale that one test switches to
        // cannot leak into later tests.
        QLocale::setDefault(QLocale::c());
        PlatformTest::TearDown();
    }
};

TEST_F(DatePickerRulesTest, PanelWidthsWithAndWithoutTheTimePanel) {
    struct Case {
        int32_t Fields;
        int32_t Inner, Outer;
        bool Time, Minutes;
    };
    // Fields is a sum of bits: 1 the day, 2 the hours, 4 the minutes. 5 asks for minutes without
    // hours, which gives the narrow layout with no time panel, just as 1 does.
    for (const Case& c : {Case{1, 4095, 4455, false, false}, Case{3, 8595, 8955, true, false},
                          Case{7, 8595, 8955, true, true}, Case{5, 4095, 4455, false, false}}) {
        const Layout layout = LayoutFor(c.Fields);
        EXPECT_EQ(layout.InnerWidth, c.Inner) << c.Fields;
        EXPECT_EQ(layout.OuterWidth, c.Outer) << c.Fields;
        EXPECT_EQ(layout.TimePanelVisible, c.Time) << c.Fields;
        EXPECT_EQ(layout.MinutesEditable, c.Minutes) << c.Fields;
        // Cancel 240 twips in from the right edge, OK 120 to its left.
        EXPECT_EQ(layout.CancelLeft + ButtonWidth + 240, layout.ClientWidth);
        EXPECT_EQ(layout.OkLeft + ButtonWidth + 120, layout.CancelLeft);
    }
    // The outer width of 4455 plus 240.
    EXPECT_EQ(LayoutFor(1).ClientWidth, 4695);
}

TEST_F(DatePickerRulesTest, FieldArithmeticStopsAtTheEnds) {
    struct Case {
        std::string Text;
        int32_t Step, High;
        std::string Result;
    };
    // An empty text counts as 0, so one step up gives "01"; "5x" counts as 5 and steps down to
    // "04". Stepping by 0 only limits: "99" becomes the field's highest value.
    for (const Case& c : {Case{"23", 1, 23, "23"}, Case{"00", -1, 23, "00"}, Case{"59", 1, 59, "59"},
                          Case{"07", 1, 23, "08"}, Case{"", 1, 59, "01"}, Case{"5x", -1, 59, "04"},
                          Case{"99", 0, 23, "23"}, Case{"99", 0, 59, "59"}}) {
        EXPECT_EQ(StepField(c.Text, c.Step, c.High), c.Result) << c.Text << " " << c.Step;
    }
    EXPECT_EQ(LimitField("99", 23), "23");
    // Reading stops at the first character that is not a digit, and gives 0 when there is none
    // before it.
    EXPECT_EQ(FieldValue("12ab3"), 12);
    EXPECT_EQ(FieldValue("x1"), 0);
    EXPECT_GT(FieldValue("99999999999999999999"), 23); // no overflow into a small number
    EXPECT_EQ(BarValueForHours("17"), 17);
    EXPECT_EQ(BarValueForHours("99"), 23);
    EXPECT_TRUE(HoursAcceptable("23"));
    EXPECT_TRUE(HoursAcceptable(""));
    EXPECT_FALSE(HoursAcceptable("24"));
}

TEST_F(DatePickerRulesTest, StartFieldsFromTheStartOrFromNow) {
    // 27930 seconds is 7 hours, 45 minutes and 30 seconds; the odd seconds are dropped.
    const StartFields fields = StartFrom(SDate{40524, 27930.0f}, SDate{46000, 100.0f});
    EXPECT_EQ(fields.Day, 40524);
    EXPECT_EQ(fields.Hours, "07");
    EXPECT_EQ(fields.Minutes, "45");
    // Half seconds round to the even whole second: 3599.5 is 3600, the next hour.
    EXPECT_EQ(StartFrom(SDate{40524, 3599.5f}, SDate{}).Hours, "01");
    EXPECT_EQ(StartFrom(SDate{40524, 3598.5f}, SDate{}).Minutes, "59");
    // Day 0 with negative seconds means no start is given, so the second argument is used. Its
    // 59.9 seconds are cut, not rounded, or the minutes would read "06".
    const StartFields now = StartFrom(SDate{0, -1.0f}, SDate{46000, 13 * 3600 + 5 * 60 + 59.9f});
    EXPECT_EQ(now.Day, 46000);
    EXPECT_EQ(now.Hours, "13");
    EXPECT_EQ(now.Minutes, "05");
}

TEST_F(DatePickerRulesTest, AnswersByTheFieldsAsked) {
    struct Case {
        int32_t Fields;
        std::string Hours, Minutes;
        float Seconds;
    };
    // Parts not asked for count as zero: 07:45 gives 27900 with minutes, 25200 with hours only and
    // 0 for the day alone. Minutes of "99" are limited to 59.
    for (const Case& c : {Case{7, "07", "45", 27900}, Case{3, "07", "45", 25200}, Case{1, "07", "45", 0},
                          Case{7, "23", "99", 23 * 3600 + 59 * 60}}) {
        const SDate answer = Answer(40524, c.Hours, c.Minutes, c.Fields);
        EXPECT_EQ(answer.Day, 40524);
        EXPECT_EQ(answer.Seconds, c.Seconds) << c.Fields << " " << c.Hours << ":" << c.Minutes;
    }
    EXPECT_EQ(Cancelled().Day, 0);
    EXPECT_EQ(Cancelled().Seconds, 0.0f);
}

TEST_F(DatePickerRulesTest, DateTextsAndTheirReading) {
    EXPECT_EQ(DateText(40524), "12 Dec 2010");
    EXPECT_EQ(DayName(40524), "Sun");
    int32_t day = 0;
    EXPECT_TRUE(ParseDateText("12 Dec 2010", day));
    EXPECT_EQ(day, 40524);
    EXPECT_TRUE(ParseDateText(" 1 Mar 2011 ", day));
    EXPECT_EQ(day, 40603);
    EXPECT_TRUE(ParseDateText("2010-12-13", day));
    EXPECT_EQ(day, 40525);
    // A refused text must leave the caller's day untouched, so 7 has to survive all three
    // failures.
    day = 7;
    EXPECT_FALSE(ParseDateText("31 Feb 2010", day));
    EXPECT_FALSE(ParseDateText("", day));
    EXPECT_FALSE(ParseDateText("soon", day));
    EXPECT_EQ(day, 7);

    // A locale whose short date has a two-digit year: this century's year.
    SetNowLocal(2010, 12, 12, 10, 0, 0);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(ParseDateText("12/13/10", day));
    EXPECT_EQ(day, 40525);
}

} // namespace
